#pragma once
#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>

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
    framework::SaveChoice askToSave(QWidget*, const framework::MessageDialogText& text) override {
        saveQuestions << text.message;
        return saveAnswer;
    }
    int ask(QWidget*, const framework::MessageDialogText& text, const QStringList& buttons) override {
        questions << text.message;
        questionButtons << buttons;
        if (answers.isEmpty()) return -1;
        return answers.takeFirst();
    }
    std::optional<double> askNumber(QWidget*, const framework::MessageDialogText& text, double, double low,
                                    double high, int) override {
        questions << text.message;
        if (numbers.isEmpty()) return std::nullopt;
        return std::clamp(numbers.takeFirst(), low, high);
    }
    QString openFileName(QWidget*, const framework::FileRequest& request) override {
        fileRequests << request.caption;
        return openNames.isEmpty() ? QString() : openNames.takeFirst();
    }
    QString saveFileName(QWidget*, const framework::FileRequest& request, QString* filter) override {
        fileRequests << request.caption;
        if (filter) *filter = saveFilter;
        return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
    }
    int availableScreenWidth() override { return screenWidth; }
    int availableScreenHeight() override { return screenHeight; }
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
    // Questions asked, and the answers given in turn (by button index; -1, dismissed, when none
    // is left); file dialogs answered from the lists, cancelled when they run out.
    QStringList saveQuestions;
    framework::SaveChoice saveAnswer = framework::SaveChoice::Cancel;
    QStringList questions;
    QList<QStringList> questionButtons;
    QList<int> answers;
    QList<double> numbers;  // numbers asked for, given in turn (cancelled when none is left)
    QStringList fileRequests;
    QStringList openNames, saveNames;
    QString saveFilter;
    framework::DialogButton dialogAnswer = framework::DialogButton::Cancel;
    int screenWidth = 800;
    int screenHeight = 100000;  // tall enough for every size, unless a test says otherwise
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
