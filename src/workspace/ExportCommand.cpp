/*
 * Asks how and where to export an image aligned with the other, then runs the export in the
 * background. The action requires an image on both sides, asks for a direction and an
 * interpolation, then asks for a file and completes its suffix from the chosen filter.
 * exportAlignedImage takes the current alignment into an ExportRequest and starts exportJob with a
 * progress dialog whose Cancel cancels the job. The job's progress and completion callbacks are
 * re-posted onto the window's thread, where the dialog is disposed of, the outcome reported and
 * the result stored as lastExport.
 */
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QProgressDialog>
#include <thread>

#include "framework/Platform.h"
#include "framework/TransientNotice.h"
#include "workspace/WindowComponents.h"
#include "workspace/FileQuestions.h"
#include "workspace/WindowOverlay.h"

// File › Export Aligned Image: one image resampled into the other's full-resolution pixels, on a
// thread of its own with a progress bar and Cancel, the window responsive meanwhile.

namespace {

// Which way and how: the two choices of the export besides the file.
struct ExportChoices {
    // False resamples the red image into the blue image's pixels, which is the first item of the
    // direction list.
    bool reverse = false;
    fullres::Interpolation interpolation = fullres::Interpolation::Bilinear;
};

bool AskExportChoices(QWidget* parent, ExportChoices& choices) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Export Aligned Image"));
    auto* direction = new QComboBox(&dialog);
    direction->addItems({QStringLiteral("The red image in the blue image's pixels"),
                         QStringLiteral("The blue image in the red image's pixels")});
    auto* interpolation = new QComboBox(&dialog);
    interpolation->addItems({QStringLiteral("Bilinear"), QStringLiteral("Bicubic"), QStringLiteral("Lanczos")});
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Resample"), direction);
    form->addRow(QStringLiteral("Interpolation"), interpolation);
    form->addRow(buttons);
    // Cancel or closing the dialog leaves the choices untouched and exports nothing.
    if (dialog.exec() != QDialog::Accepted) return false;
    choices.reverse = direction->currentIndex() == 1;
    // The index is cast straight to the enum, so the list's order must follow the enum's order:
    // Bilinear, Bicubic, Lanczos.
    choices.interpolation = static_cast<fullres::Interpolation>(interpolation->currentIndex());
    return true;
}

}  // namespace

void WindowOverlay::_FileExportAlignedImage_Action() {
    if (BRpcount[0] == 0 || BRpcount[1] == 0) {
        framework::Platform().messageBox("Open an image on both sides to export one aligned with the other.");
        return;
    }
    ExportChoices choices;
    if (!AskExportChoices(this, choices)) return;
    QString filter;
    QString path = ChooseFile(this, QStringLiteral("Export Aligned Image"),
                              QStringLiteral("PNG (*.png);;TIFF (*.tif *.tiff);;JPEG (*.jpg *.jpeg)"), true, &filter,
                              QStringLiteral("aligned.png"));
    if (path.isEmpty()) return;
    // The suffix follows the filter's leading word, png otherwise; with the TIFF filter, a name
    // typed as "scan" is completed with "tif".
    if (!CompleteSaveName(this, path, filter.startsWith("TIFF")   ? QStringLiteral("tif")
                                : filter.startsWith("JPEG") ? QStringLiteral("jpg")
                                                            : QStringLiteral("png")))
        return;
    exportAlignedImage(path, choices.reverse, choices.interpolation);
}

void WindowOverlay::exportAlignedImage(const QString& path, bool reverse, fullres::Interpolation interpolation,
                                       bool wait) {
    // While a job runs, a second request returns at once with nothing shown, even when the caller
    // asked to wait.
    if (components_->exportJob.busy()) return;  // one at a time
    fullres::ExportRequest request;
    // The alignment is taken now, so edits made while the job runs do not reach this export.
    request.alignment = currentAlignment();
    request.output = QFileInfo(path).absoluteFilePath();
    request.reverse = reverse;
    request.interpolation = interpolation;
    auto* progress = new QProgressDialog(QStringLiteral("Exporting %1…").arg(QFileInfo(path).fileName()),
                                         QStringLiteral("Cancel"), 0, 100, this);
    progress->setWindowModality(Qt::WindowModal);
    // The dialog appears only when the job lasts over 300 ms; with auto close and reset off it
    // stays at 100 until onDone deletes it.
    progress->setMinimumDuration(300);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    connect(progress, &QProgressDialog::canceled, this, [this] { components_->exportJob.cancel(); });

    // The job reports from its own thread: each report is passed on to this one.
    const auto onProgress = [progress](int percent) {
        // invokeMethod with a functor posts the call to the progress dialog's thread, so the
        // widget is only touched there.
        QMetaObject::invokeMethod(progress, [progress, percent] { progress->setValue(percent); });
    };
    // The request travels with the callback, so the output path is still at hand when the result
    // comes back.
    const auto onDone = [this, request, progress](const fullres::ExportResult& result) {
        QMetaObject::invokeMethod(this, [this, result, request, progress] {
            components_->exportJob.collect();
            progress->deleteLater();
            if (result.ok) {
                notice_->showMessage(QStringLiteral("Exported %1").arg(QDir::toNativeSeparators(request.output)));
            } else if (!result.cancelled) {
                framework::Platform().messageBox(QStringLiteral("The aligned image could not be exported to “%1”: %2.")
                                                     .arg(QDir::toNativeSeparators(request.output), result.error));
            }
            components_->lastExport = result;
        });
    };
    components_->exportJob.start(request, onProgress, onDone);
    // The queued progress and completion calls run inside this loop, which waits for events up to
    // 50 ms at a time until the job is no longer busy.
    if (wait)
        while (components_->exportJob.busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}
