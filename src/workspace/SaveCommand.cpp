/*
 * Saves a picture of the whole window into the desktop folder, then reports a failure in a message
 * box with the path and the error, or a success in the transient notice.
 */
#include <QDir>

#include "export/SaveAsImage.h"
#include "framework/Platform.h"
#include "framework/TransientNotice.h"
#include "framework/PaintedPanel.h"
#include "framework/WindowPicture.h"
#include "workspace/WindowOverlay.h"

void WindowOverlay::_FileSaveAsImage_Action() {
    notice_->dismiss();  // the window is saved as the user sees it, without the last notice
    const framework::Picture picture = framework::DrawWindowIntoPicture(content_);
    const exporter::SaveResult result =
        exporter::SaveAlignmentPicture(framework::Platform().desktopFolder(), picture);
    // On failure the notice stays dismissed; on success it shows the path with native separators,
    // such as backslashes on Windows.
    if (!result.saved) {
        framework::Platform().messageBox(QStringLiteral("The window could not be saved as %1: %2.")
                                             .arg(QDir::toNativeSeparators(result.path), result.error));
        return;
    }
    notice_->showMessage(QStringLiteral("Saved the window as %1").arg(QDir::toNativeSeparators(result.path)));
}
