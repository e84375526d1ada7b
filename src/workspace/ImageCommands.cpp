/*
 * Adds, clears and turns the images each canvas can show. Dropped files are loaded in file-name
 * order, and each one is appended to its side's list and popup, made current, and drawn as the
 * background. Files that fail to load are reported together in one box after the drop. Clearing
 * empties a side's popup, pictures and compositor image. Turning reorients every image of a side,
 * records the combined orientation, and swaps width and height on quarter turns.
 */
#include <QComboBox>
#include <QFileInfo>
#include <QTimer>

#include "document/FileHash.h"
#include "framework/Platform.h"
#include "render/FileTypes.h"
#include "render/ImageLoader.h"
#include "render/Rotation.h"
#include "workspace/WindowComponents.h"
#include "workspace/WindowOverlay.h"

// The canvas accepts only the drop types that FileTypes lists for canvases.
void WindowOverlay::CVbr_Open(int side) { CVbr[side]->acceptDrops(true, FileTypes::CanvasDropTypes()); }

void WindowOverlay::CVbr_DropObject(int side, const std::vector<framework::DropItem>& items) {
    QStringList files;
    for (const framework::DropItem& item : items)
        if (item.isFile) files << item.path;
    // The sort is stable and by file name alone, so equal names keep their drop order; QString
    // compares by code unit, which puts "B.png" before "a.png".
    std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).fileName() < QFileInfo(b).fileName();
    });

    QStringList refused;
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        render::LoadedImage loaded = render::LoadImageFile(path);
        if (loaded.image.isNull()) {
            refused << QStringLiteral("%1: %2").arg(name, loaded.error);
            continue;
        }
        ++BRpcount[side];
        // Both sides' vectors grow to at least this side's count, and neither is ever shrunk here.
        for (auto& pictures : BRpictures)
            if (static_cast<int>(pictures.size()) < BRpcount[side]) pictures.resize(BRpcount[side]);
        // The new image takes the slot at count − 1 with an empty orientation, meaning as loaded.
        BRpictures[side][BRpcount[side] - 1] =
            render::KeptImage{framework::Picture(loaded.image), loaded.size.width(), loaded.size.height(),
                              QFileInfo(path).absoluteFilePath(), document::Sha256Later::Of(path), {}};
        POPbr[side]->addItem(name);
        // The newest image becomes the current one, so a drop of several files ends showing the
        // last one in name order.
        POPbr[side]->setCurrentIndex(BRpcount[side] - 1);
        DrawBackground(side);
        CVbr[side]->refresh();
        updateCanvasTips();
        noteChange();
    }
    if (refused.isEmpty()) return;
    // The first ten, so that the box fits on the screen.
    constexpr int Listed = 10;
    QString message = (refused.size() == 1 ? QStringLiteral("This file could not be opened:\n\n")
                                           : QStringLiteral("These files could not be opened:\n\n")) +
                      refused.mid(0, Listed).join('\n');
    // With 13 files refused, the first 10 are listed, followed by "and 3 more".
    if (refused.size() > Listed) message += QStringLiteral("\nand %1 more").arg(refused.size() - Listed);
    // Shown once the drop has ended, so that the program the files came from is not held.
    QTimer::singleShot(0, this, [message] { framework::Platform().messageBox(message); });
}

void WindowOverlay::ClearImages(int side) {
    const bool had = BRpcount[side] > 0;
    POPbr[side]->clear();
    BRpcount[side] = 0;
    // The count drops to 0 but the vector keeps its length; each slot is emptied instead.
    for (render::KeptImage& image : BRpictures[side]) image = {};  // the memory goes back at once
    components_->compositors[side].forgetImage();
    DrawBackground(side);
    CVbr[side]->refresh();
    updateCanvasTips();
    // Clearing a side that had no images is not noted as a change.
    if (had) noteChange();
}

framework::Picture WindowOverlay::RotatePic(const framework::Picture& picture, int code) {
    // A code that is not an orientation shows a message, and the picture is returned as it was.
    if (!render::IsOrientationCode(code)) {
        framework::Platform().messageBox("Cannot rotate arbitrary angle.");
        return picture;
    }
    const QImage turned = render::Reoriented(picture.image(), code);
    // A null result becomes a null Picture, which the caller counts as a failure.
    return turned.isNull() ? framework::Picture() : framework::Picture(turned);
}

void WindowOverlay::RotateMirrorMenu(int side, int code) {
    int failed = 0;
    for (int k = 0; k < BRpcount[side]; ++k) {
        render::KeptImage& image = BRpictures[side][k];
        framework::Picture turned = RotatePic(image.picture, code);
        if (turned.isNull()) {
            ++failed;  // not enough memory for the copy: this image stays as it was
            continue;
        }
        image.picture = std::move(turned);
        // The new code is composed onto the orientation already recorded, so turns add up and can
        // be applied again when the alignment is loaded.
        image.orientation = image.orientation.then(code);
        // Only the two quarter turns swap width and height; any other code keeps them.
        if (code == render::RotateRight90 || code == render::RotateLeft90) std::swap(image.width, image.height);
    }
    if (failed > 0) {
        framework::Platform().messageBox(
            QStringLiteral("There was not enough memory to turn %1 of the images; they are left as they were.")
                .arg(failed));
    }
    DrawBackground(side);
    CVbr[side]->refresh();
    // The change is noted only when at least one image turned; a side with no images notes
    // nothing.
    if (BRpcount[side] > failed) noteChange();
}
