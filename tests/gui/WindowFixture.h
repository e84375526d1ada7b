#pragma once
#include <gtest/gtest.h>

#include "gui/QtPrinters.h"

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <memory>

#include "gui/FakePlatform.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

// The twelve parameter fields' texts, and what they show by default.
inline QStringList FieldTexts(const WindowOverlay& w) {
    QStringList texts;
    for (const QLineEdit* field : w.EF) texts << field->text();
    return texts;
}
inline const QStringList DefaultTexts{"0.0", "0.0", "0.0", "100.0", "100.0", "0.0",
                                      "100.0", "100.0", "0.0", "0.0", "0.0", "0.0"};

// A main window opened on a screen of the chosen available width.
class WindowFixture : public testing::Test {
protected:
    void open(int screenWidth = 800) {
        platform->screenWidth = screenWidth;
        window = std::make_unique<WindowOverlay>();
        window->show();
        QApplication::processEvents();
    }
    // Position and size of a control in window coordinates (the content area's).
    QRect windowRect(const QWidget* control) const {
        return QRect(control->mapTo(window->content(), QPoint(0, 0)), control->size());
    }

    ScopedFakePlatform platform;
    std::unique_ptr<WindowOverlay> window;
};
