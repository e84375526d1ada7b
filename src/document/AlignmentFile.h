#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "document/Alignment.h"

namespace document {

// The alignment file: JSON with a format name and a version first. Readers ignore members they
// do not know, and refuse a newer version. Version 2 added the transform model; a file with none
// chosen is still written as version 1, which every reader reads.
inline const QString FormatName = QStringLiteral("Tessaro alignment");
inline constexpr int FormatVersion = 2;
inline constexpr int PlainFormatVersion = 1;
inline const QString FileSuffix = QStringLiteral("tessaro");
// Bounds that no real alignment reaches; a file beyond them is refused before it takes memory.
// Pairs: as many as the window serves without a wait one notices (every pair is fitted, drawn and
// listed on each change: 20,000 answer within about a third of a second).
inline constexpr int MaxPairs = 20'000;
inline constexpr qint64 MaxFileBytes = qint64{256} << 20;

// The file's text for `alignment` saved at `filePath`, whose folder the images' relative paths
// start from. Every number is written so that it reads back bit for bit.
QByteArray EncodeAlignment(const Alignment& alignment, const QString& filePath);

struct DecodedAlignment {
    std::optional<Alignment> alignment;
    QString error;  // what is wrong with the text, when it is refused
};
DecodedAlignment DecodeAlignment(const QByteArray& text);

// What in `alignment` the reader would refuse (a number that is not finite, a count or size out of
// its range), named as the reader would name it; empty when it can be written. No writer writes
// what its reader refuses.
QString Unwritable(const Alignment& alignment);

// Reading and writing files. Errors name what went wrong, not the file: the caller names it.
DecodedAlignment ReadAlignmentFile(const QString& path);
// Writes through a temporary file that replaces `path` only once complete, so a failed write
// leaves the previous file as it was. An alignment that is Unwritable is not written. Returns an empty text on success, else the reason.
QString WriteAlignmentFile(const QString& path, const Alignment& alignment);

// Where an image's file may be now: its recorded absolute path, then the place its relative path
// names from the alignment file's folder (the two moved together); only files that exist.
QStringList ImageCandidates(const ImageRecord& image, const QString& alignmentPath);
// The first of those whose bytes are the recorded ones (any, when no SHA-256 was recorded); empty
// when none is, with `changed` telling whether a candidate exists whose bytes differ.
QString FindImage(const ImageRecord& image, const QString& alignmentPath, bool* changed = nullptr);

}  // namespace document
