#pragma once
#include <array>

#include "framework/Picture.h"
#include "geometry/Mapping.h"
#include "geometry/Segment.h"
#include "render/CanvasPainter.h"

namespace render {

// What a canvas's "Draw Lines" picture depends on: its background, the lines of both sides, the
// transform (which places the other side's lines), the pen and the size.
struct LinesKey {
    unsigned background = 0;            // the background's revision
    unsigned lines = 0;                 // the line store's revision
    std::array<int, 2> counts{-1, -1};  // and its last segments
    geometry::SharedMapping mapping;    // null: none yet
    int pen = 0;
    bool notSmooth = false;
    int size = 0;
    friend bool operator==(const LinesKey& a, const LinesKey& b) {
        const bool sameMapping = a.mapping == b.mapping || (a.mapping && b.mapping && a.mapping->sameAs(*b.mapping));
        return sameMapping && a.background == b.background && a.lines == b.lines && a.counts == b.counts &&
               a.pen == b.pen && a.notSmooth == b.notSmooth && a.size == b.size;
    }
};

// The "Draw Lines" picture of one canvas, kept: the background with the other side's lines mapped
// over it and the side's own lines over those, drawn by the very routines the canvas paint uses,
// so that showing it gives the pixels a full paint would. It is drawn again only when what it
// depends on changes, and segments recorded since are added over it when that gives the same.
class LineLayer {
public:
    bool freshFor(const LinesKey& key) const { return valid_ && key_ == key; }
    // Brings the picture up to `key` for the scene (its mode taken as "Draw Lines"): when only
    // segments were recorded since, and each lands on top of what is drawn (the side's own
    // lines, or the other side's while this side has none), those are drawn over it; else the
    // whole picture is drawn anew. Returns whether it was drawn anew.
    bool update(const CanvasScene& scene, const LinesKey& key);
    void invalidate() { valid_ = false; }
    const framework::Picture& picture() const { return picture_; }

private:
    void rebuild(const CanvasScene& scene, const LinesKey& key);

    framework::Picture picture_;
    LinesKey key_;
    bool valid_ = false;
};

// What the "Draw Lines" picture of `scene` depends on, its background at `backgroundRevision`.
LinesKey LinesKeyOf(const CanvasScene& scene, unsigned backgroundRevision);

// Brings both canvases' pictures up to their keys; when both are to be drawn anew (the transform
// moved the other side's lines on each) they are drawn at once, one on another thread.
void UpdateBoth(LineLayer& blue, LineLayer& red, const std::array<CanvasScene, 2>& scenes,
                const std::array<LinesKey, 2>& keys);

}  // namespace render
