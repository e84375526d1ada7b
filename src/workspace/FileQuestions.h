#pragma once
#include <QString>
#include <array>
#include <vector>

#include "document/Alignment.h"
#include "render/KeptImage.h"

class QWidget;

// The questions the window's file commands ask, over `parent`: which file (the dialog opens in
// the folder last used), whether to replace one, and where the images of an alignment went.

QString ChooseFile(QWidget* parent, const QString& caption, const QString& filters, bool saving,
                   QString* filter = nullptr, const QString& suggestedName = {});
bool ConfirmReplace(QWidget* parent, const QString& path);
// A name typed without a suffix gets `suffix`; when a file of that name exists, whether to
// replace it is asked (the save dialog asked only about the name as typed). False: not to be written.
bool CompleteSaveName(QWidget* parent, QString& path, const QString& suffix);
// Loads the images an alignment names, asking to locate those missing or changed or to go on
// without them; `kept` is the alignment with the images found. False: the user cancelled.
bool LoadAlignmentImages(QWidget* parent, const document::Alignment& alignment, const QString& alignmentFile,
                         document::Alignment& kept, std::array<std::vector<render::KeptImage>, 2>& images);
