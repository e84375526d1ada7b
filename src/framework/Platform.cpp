#include "framework/Platform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGuiApplication>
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
    return box.exec() == QMessageBox::Ok ? DialogButton::Affirmative : DialogButton::Cancel;
}

int QtPlatformServices::availableScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : 0;
}

QStringList QtPlatformServices::installedFonts() { return QFontDatabase::families(); }

QString QtPlatformServices::desktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

double QtPlatformServices::microseconds() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return static_cast<double>(clock.nsecsElapsed()) / 1000.0;
}

PlatformServices& Platform() { return *Current(); }

std::unique_ptr<PlatformServices> SetPlatform(std::unique_ptr<PlatformServices> services) {
    std::swap(Current(), services);
    if (!Current()) Current() = std::make_unique<QtPlatformServices>();
    return services;
}

}  // namespace framework
