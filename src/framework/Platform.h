#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

namespace framework {

// What a modal message dialog shows: a caution icon, a message, an explanation, and an
// affirmative (default) and a cancel button with the platform's captions.
struct MessageDialogText {
    QString message;
    QString explanation;
};

enum class DialogButton { Affirmative, Cancel };

// The answer to "save the changes first?", asked with the platform's standard buttons.
enum class SaveChoice { Save, Discard, Cancel };

// A file dialog's request: what it is for, where it starts and which files it offers
// ("Alignments (*.tessaro)", several separated by ";;").
struct FileRequest {
    QString caption;
    QString start;  // a folder, or for saving a suggested file path
    QString filters;
};

// The platform services a test must be able to control. The program reaches every one of them
// through Platform(), so a test installs its own and never blocks on a dialog.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // Modal, one text; returns when dismissed.
    virtual void messageBox(const QString& text) = 0;
    // Modal over `parent`; returns the button pressed (Cancel when dismissed another way).
    virtual DialogButton messageDialog(QWidget* parent, const MessageDialogText& text) = 0;
    // Modal over `parent`: whether to save unsaved work before it is discarded.
    virtual SaveChoice askToSave(QWidget* parent, const MessageDialogText& text) = 0;
    // Modal over `parent`, with buttons of the program's own captions, the first the default;
    // returns the index of the one pressed, or -1 when the question is dismissed (Escape).
    virtual int ask(QWidget* parent, const MessageDialogText& text, const QStringList& buttons) = 0;
    // Modal over `parent`: a number from `low` to `high` with `decimals` places, `value` at first;
    // none when cancelled.
    virtual std::optional<double> askNumber(QWidget* parent, const MessageDialogText& text, double value, double low,
                                            double high, int decimals) = 0;
    // The file dialogs; an empty path when cancelled. `filter`, when given, receives the filter
    // chosen for saving.
    virtual QString openFileName(QWidget* parent, const FileRequest& request) = 0;
    virtual QString saveFileName(QWidget* parent, const FileRequest& request, QString* filter = nullptr) = 0;
    // Width of the main screen less system areas such as docks and panels.
    virtual int availableScreenWidth() = 0;
    virtual int availableScreenHeight() = 0;
    virtual QStringList installedFonts() = 0;
    // The user's desktop folder (it may not exist).
    virtual QString desktopFolder() = 0;
    // A clock in microseconds; only differences are meaningful.
    virtual double microseconds() = 0;
};

// The real services, on Qt.
class QtPlatformServices : public PlatformServices {
public:
    void messageBox(const QString& text) override;
    DialogButton messageDialog(QWidget* parent, const MessageDialogText& text) override;
    SaveChoice askToSave(QWidget* parent, const MessageDialogText& text) override;
    int ask(QWidget* parent, const MessageDialogText& text, const QStringList& buttons) override;
    std::optional<double> askNumber(QWidget* parent, const MessageDialogText& text, double value, double low,
                                    double high, int decimals) override;
    QString openFileName(QWidget* parent, const FileRequest& request) override;
    QString saveFileName(QWidget* parent, const FileRequest& request, QString* filter) override;
    int availableScreenWidth() override;
    int availableScreenHeight() override;
    QStringList installedFonts() override;
    QString desktopFolder() override;
    double microseconds() override;
};

PlatformServices& Platform();
// Installs services and returns the previous ones (Qt's when none were installed).
std::unique_ptr<PlatformServices> SetPlatform(std::unique_ptr<PlatformServices> services);

}  // namespace framework
