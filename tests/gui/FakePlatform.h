#pragma once
#include <QStringList>
#include <memory>

#include "framework/Platform.h"

// Platform services a test controls: messages are recorded, dialogs answered at once, and the
// screen width, fonts, desktop folder and clock are what the test sets.
class FakePlatform : public framework::PlatformServices {
public:
    void messageBox(const QString& text) override { messages << text; }
    framework::DialogButton messageDialog(QWidget*, const framework::MessageDialogText& text) override {
        dialogs << text.message;
        return dialogAnswer;
    }
    int availableScreenWidth() override { return screenWidth; }
    QStringList installedFonts() override { return fonts; }
    QString desktopFolder() override { return desktop; }
    // Each reading advances the clock by clockStep.
    double microseconds() override {
        const double now = clock;
        clock += clockStep;
        return now;
    }

    QStringList messages;
    QStringList dialogs;
    framework::DialogButton dialogAnswer = framework::DialogButton::Cancel;
    int screenWidth = 800;
    QStringList fonts;
    QString desktop;
    double clock = 0;
    double clockStep = 0;
};

// Installs a FakePlatform for its lifetime.
class ScopedFakePlatform {
public:
    ScopedFakePlatform();
    ~ScopedFakePlatform();
    FakePlatform* operator->() { return fake_; }
    FakePlatform& operator*() { return *fake_; }

private:
    FakePlatform* fake_;
    std::unique_ptr<framework::PlatformServices> previous_;
};
