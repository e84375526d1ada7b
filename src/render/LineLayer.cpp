/*
 * Keeps each canvas's Draw Lines picture current. update compares a LinesKey with the one the
 * picture was drawn for, then either appends newly recorded segments or has rebuild repaint
 * everything through PaintCanvas. UpdateBoth refreshes the two canvases, in parallel when both are
 * stale.
 */
#include "render/LineLayer.h"

#include <thread>

#include "render/LinePainter.h"

namespace render {

bool LineLayer::update(const CanvasScene& scene, const LinesKey& key) {
    if (freshFor(key)) return false;
    const int own = scene.side, other = 1 - own;
    // Counts are last indices, so their differences are the segments added: going from {2, -1} to
    // {4, -1} adds two on side 0.
    const int addedOwn = key.counts[own] - key_.counts[own], addedOther = key.counts[other] - key_.counts[other];
    LinesKey appended = key_;
    appended.lines = key.lines;
    appended.counts = key.counts;
    // Appending is allowed only when nothing but the revision and counts changed and the revision
    // rose by one per new segment. Other-side segments may arrive only while this side has none,
    // since they must lie under its own.
    const bool onlyAppended = valid_ && appended == key && addedOwn >= 0 && addedOther >= 0 &&
                              key.lines - key_.lines == static_cast<unsigned>(addedOwn + addedOther) &&
                              (addedOther == 0 || key.counts[own] < 0);
    if (!onlyAppended) {
        rebuild(scene, key);
        return true;
    }
    framework::Graphics g = picture_.graphics();
    auto draw = [&](int side, int from, int to, const geometry::Mapping* mapping) {
        if (from > to) return;
        const LineStyle style{scene.sideColors[side], scene.penSize, scene.notSmoothLines, scene.canvasSize};
        DrawSegments(g, scene.lines[side].subspan(from, to - from + 1), side, mapping, style);
    };
    // The other side is drawn first, mapped, and the own side last, the order in which a full
    // paint layers them.
    draw(other, key_.counts[other] + 1, key.counts[other], scene.mapping.get());
    draw(own, key_.counts[own] + 1, key.counts[own], nullptr);
    key_ = key;
    return false;
}

void LineLayer::rebuild(const CanvasScene& scene, const LinesKey& key) {
    const double ratio = scene.background ? scene.background->ratio() : 1.0;
    // The picture is reallocated only when the canvas size or the background's pixel ratio
    // changed.
    if (picture_.unitWidth() != scene.canvasSize || picture_.ratio() != ratio)
        picture_ = framework::Picture(scene.canvasSize, scene.canvasSize, ratio);
    CanvasScene lines = scene;
    lines.mode = 1;
    framework::Graphics g = picture_.graphics();
    PaintCanvas(g, lines);
    key_ = key;
    valid_ = true;
}

LinesKey LinesKeyOf(const CanvasScene& scene, unsigned backgroundRevision) {
    return LinesKey{backgroundRevision,
                    scene.linesRevision,
                    {static_cast<int>(scene.lines[0].size()) - 1, static_cast<int>(scene.lines[1].size()) - 1},
                    scene.mapping,
                    scene.penSize,
                    scene.notSmoothLines,
                    scene.canvasSize};
}

void UpdateBoth(LineLayer& blue, LineLayer& red, const std::array<CanvasScene, 2>& scenes,
                const std::array<LinesKey, 2>& keys) {
    std::array<LineLayer*, 2> layers{&blue, &red};
    const bool stale0 = !layers[0]->freshFor(keys[0]), stale1 = !layers[1]->freshFor(keys[1]);
    if (stale0 && stale1) {
        // The thread takes references to the arrays, so it is joined before they can go.
        std::thread other([&] { layers[1]->update(scenes[1], keys[1]); });
        layers[0]->update(scenes[0], keys[0]);
        other.join();
        return;
    }
    if (stale0) layers[0]->update(scenes[0], keys[0]);
    if (stale1) layers[1]->update(scenes[1], keys[1]);
}

}  // namespace render
