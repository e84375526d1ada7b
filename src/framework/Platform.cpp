/*
 * Implements the platform services on Qt and holds the process-wide slot that Platform() and
 * SetPlatform() share. The slot is a function-local static, filled with QtPlatformServices on
 * first use, so Platform() always has an object to return. Each dialog method builds a modal Qt
 * dialog, runs it with exec(), and maps Qt's result onto the framework's enums, an index or an
 * optional.
 */
#include "framework/Platform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <algorithm>
#include <vector>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>

namespace framework {
namespace {
std::unique_ptr<PlatformServices>& Current() {
    static std::unique_ptr<PlatformServices> services = std::make_unique<QtPlatformServices>();
    return services;
}
}  // namespace

void QtPlatformServices::messageBox(const QString& text) {
    // The box takes whatever window is active at the call as its parent; with none it is shown
    // top-level.
    QMessageBox box(QApplication::activeWindow());
    box.setText(text);
    box.exec();
}

DialogButton QtPlatformServices::messageDialog(QWidget* parent, const MessageDialogText& text) {
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(text.message);
    box.setInformativeText(text.explanation);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    // Any result other than Ok, including closing the box, counts as Cancel.
    return box.exec() == QMessageBox::Ok ? DialogButton::Affirmative : DialogButton::Cancel;
}

SaveChoice QtPlatformServices::askToSave(QWidget* parent, const MessageDialogText& text) {
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(text.message);
    box.setInformativeText(text.explanation);
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // The Mac's key for "Don't Save", on every platform.
    box.button(QMessageBox::Discard)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // The default branch covers Cancel, Escape and closing the window.
    switch (box.exec()) {
    case QMessageBox::Save: return SaveChoice::Save;
    case QMessageBox::Discard: return SaveChoice::Discard;
    default: return SaveChoice::Cancel;
    }
}

std::optional<double> QtPlatformServices::askNumber(QWidget* parent, const MessageDialogText& text, double value,
                                                    double low, double high, int decimals) {
    bool ok = false;
    // QInputDialog has a single label, so the explanation is appended after a blank line, and only
    // when it is non-empty.
    const QString label = text.explanation.isEmpty() ? text.message : text.message + "\n\n" + text.explanation;
    const double chosen = QInputDialog::getDouble(parent, QString(), label, value, low, high, decimals, &ok);
    // ok is false when the user cancels; the returned number is then ignored.
    if (!ok) return std::nullopt;
    return chosen;
}

int QtPlatformServices::ask(QWidget* parent, const MessageDialogText& text, const QStringList& buttons) {
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    box.setText(text.message);
    box.setInformativeText(text.explanation);
    std::vector<QAbstractButton*> added;
    for (const QString& caption : buttons)
        added.push_back(box.addButton(caption, added.empty() ? QMessageBox::AcceptRole : QMessageBox::ActionRole));
    // addButton with a caption creates a push button, so the cast holds.
    if (!added.empty()) box.setDefaultButton(static_cast<QPushButton*>(added.front()));
    // Escape dismisses without choosing: no button is the escape button.
    box.exec();
    // When the box is dismissed, clickedButton is none of the added buttons, so find fails and -1
    // is returned. With {"Keep", "Replace"}, clicking Replace gives 1.
    const auto it = std::find(added.begin(), added.end(), box.clickedButton());
    return it == added.end() ? -1 : static_cast<int>(it - added.begin());
}

QString QtPlatformServices::openFileName(QWidget* parent, const FileRequest& request) {
    return QFileDialog::getOpenFileName(parent, request.caption, request.start, request.filters);
}

QString QtPlatformServices::saveFileName(QWidget* parent, const FileRequest& request, QString* filter) {
    return QFileDialog::getSaveFileName(parent, request.caption, request.start, request.filters, filter);
}

int QtPlatformServices::availableScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the available size is reported as 0.
    return screen ? screen->availableGeometry().width() : 0;
}

int QtPlatformServices::availableScreenHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : 0;
}

QStringList QtPlatformServices::installedFonts() { return QFontDatabase::families(); }

QString QtPlatformServices::desktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

double QtPlatformServices::microseconds() {
    // The lambda-initialised static starts the clock on the first call, so later readings count
    // from that moment; 2,500,000 ns elapsed reads as 2500.0.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return static_cast<double>(clock.nsecsElapsed()) / 1000.0;
}

PlatformServices& Platform() { return *Current(); }

std::unique_ptr<PlatformServices> SetPlatform(std::unique_ptr<PlatformServices> services) {
    // After the swap, `services` holds the previous object, which goes back to the caller. A null
    // argument would leave the slot empty, so Qt's services are put in its place.
    std::swap(Current(), services);
    if (!Current()) Current() = std::make_unique<QtPlatformServices>();
    return services;
}

}  // namespace framework
