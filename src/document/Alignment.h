#pragma once
#include <QString>
#include <algorithm>
#include <array>
#include <vector>

#include "geometry/ChosenModel.h"
#include "geometry/Mapping.h"
#include "geometry/Orientation.h"
#include "geometry/Segment.h"

namespace document {

// One image file of a side, as an alignment file records it.
struct ImageRecord {
    QString path;          // absolute, when saved
    QString relativePath;  // from the alignment file's folder; empty when not known
    int width = 0, height = 0;  // the image's own pixels, upright as shown (after its turns)
    QString sha256;        // of the file's bytes, lower-case hex
    geometry::Orientation orientation;

    friend bool operator==(const ImageRecord&, const ImageRecord&) = default;
};

struct SideImages {
    std::vector<ImageRecord> files;  // in the order of the side's image menu
    int selected = -1;               // the one shown; -1 with no files

    friend bool operator==(const SideImages&, const SideImages&) = default;
};

// What a pair carries beside its points: whether it takes part in the fit, and which side's
// point the program put inside its canvas (-1 for none).
struct PairFlags {
    bool used = true;
    int placedSide = -1;
    friend bool operator==(const PairFlags&, const PairFlags&) = default;
};

// How the window shows the work; none of it changes the alignment itself.
struct ViewSettings {
    int displaySize = 256;  // 256, 512 or 1024
    int pen = 2;            // 1 to 3
    bool smoothLines = true;
    bool autoFit = true;
    bool drawReversed = false;
    int mode = 0;  // 0 Define Alignment, 1 Draw Lines, 2 Navigate

    friend bool operator==(const ViewSettings&, const ViewSettings&) = default;
};

// Everything that makes an alignment: its images, pairs, lines and parameters, with the view it
// was left in. Index [side] is 0 for blue, 1 for red. Positions are canvas fractions.
struct Alignment {
    std::array<SideImages, 2> images;
    std::array<std::vector<double>, 2> pointX, pointY;  // pair k: point k of both sides
    std::vector<PairFlags> pairFlags;                    // one per pair, or empty: all plain
    std::array<std::vector<geometry::Segment>, 2> lines;
    geometry::ParameterVector parameters = geometry::DefaultParameters;
    // The transform model chosen and its fit in force; none chosen: the parameters are the transform.
    geometry::ChosenModel model;
    // The parameter fields as shown (a typed value may not have been taken yet) and the fit's
    // read-out; empty field texts mean "the parameters, formatted".
    std::array<QString, 12> fieldTexts;
    QString fitResult;
    ViewSettings view;
    // In a recovery file: the alignment file the work was last saved as or opened from (empty for
    // untitled work), so that restored work keeps its name. Not part of the alignment itself.
    QString savedAs;

    int pairCount() const { return static_cast<int>(pointX[0].size()); }
    PairFlags flags(int k) const { return k < static_cast<int>(pairFlags.size()) ? pairFlags[k] : PairFlags{}; }
    // Equal alignments hold equal pairs, flags (an empty list and plain flags alike), lines,
    // parameters, images and view.
    friend bool operator==(const Alignment& a, const Alignment& b) {
        for (int k = 0; k < std::max(a.pairCount(), b.pairCount()); ++k)
            if (a.flags(k) != b.flags(k)) return false;
        return a.images == b.images && a.pointX == b.pointX && a.pointY == b.pointY && a.lines == b.lines &&
               a.parameters == b.parameters && a.model == b.model && a.fieldTexts == b.fieldTexts && a.fitResult == b.fitResult &&
               a.view == b.view;
    }
};

// The transform an alignment records, as those who map points through it reach it.
inline geometry::SharedMapping TransformOf(const Alignment& alignment) {
    if (geometry::SharedMapping fitted = alignment.model.mapping()) return fitted;
    return geometry::MappingOf(alignment.parameters);
}

}  // namespace document
