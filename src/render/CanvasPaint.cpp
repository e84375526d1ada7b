/*
 * Paints one canvas of the window overlay: first the kept background, then content chosen by the
 * selected tab. One tab shows a marker pair for each point: the other side's point mapped through
 * the transform and ringed in grey, this side's ring in its colour. The other tab shows the drawn
 * line segments, the other side's mapped and this side's as drawn. The transform's terms are
 * derived once per call and passed to every point or segment.
 */
#include <QTabWidget>
#include <cmath>

#include "framework/Numbers.h"
#include "geometry/Transform.h"
#include "workspace/WindowOverlay.h"

using framework::ToInteger;

void WindowOverlay::CVbr_Paint(int s, framework::Graphics& g) {
    const int o = 1 - s;
    const double S = CanvasSize;
    g.drawPicture(CVbackground[s], 0, 0);

    switch (TP->currentIndex()) {
        case 0: {
            g.useOldRenderer = false;
            g.penWidth = 3;
            g.penHeight = 3;
            const int R = PointsCircleSize;
            const framework::Color grey{153, 153, 153};
            // As ShiftPoint, with the transform's terms derived once for all points.
            const geometry::TransformTerms terms = geometry::TransformTerms::From(EFvalue.data());
            for (std::size_t k = 0; k < PointBRx[s].size(); ++k) {
                double ox = PointBRx[o][k], oy = PointBRy[o][k];
                geometry::MapPoint(terms, ox, oy, o);
                ox *= S;
                oy *= S;
                const double px = PointBRx[s][k] * S, py = PointBRy[s][k] * S;
                g.foreColor = grey;
                double dx = ox - px, dy = oy - py;
                const double d = std::sqrt(dx * dx + dy * dy);
                // The joining line is drawn only when the rings do not touch, with each end pulled
                // back by R so it stops at the ring edges; with R 5 and distance 20, the offset
                // shrinks to a quarter.
                if (2 * R + 1 < d) {
                    dx = dx * R / d;
                    dy = dy * R / d;
                    g.drawLine(ToInteger(std::round(ox - dx)), ToInteger(std::round(oy - dy)),
                               ToInteger(std::round(px + dx)), ToInteger(std::round(py + dy)));
                }
                g.drawOval(ToInteger(ox - R), ToInteger(oy - R), 2 * R + 1, 2 * R + 1);
                g.foreColor = BRcolors[s];
                g.drawOval(ToInteger(px - R), ToInteger(py - R), 2 * R + 1, 2 * R + 1);
            }
            break;
        }
        case 1:
            DrawLinesBR(g, o, true);
            DrawLinesBR(g, s, false);
            break;
        default:
            break;  // Navigate: the background only
    }
}

void WindowOverlay::DrawLinesBR(framework::Graphics& g, int c, bool apply) {
    // The transform's terms are the same for every segment: derive them once.
    const geometry::TransformTerms terms = geometry::TransformTerms::From(EFvalue.data());
    // Inclusive bound: segments 0 through BRCount[c] are drawn.
    for (int n = 0; n <= BRCount[c]; ++n) DrawSegment(g, c, apply ? &terms : nullptr, n);
}

void WindowOverlay::DrawOneBR(framework::Graphics& g, int c, bool apply, int n) {
    const geometry::TransformTerms terms = geometry::TransformTerms::From(EFvalue.data());
    DrawSegment(g, c, apply ? &terms : nullptr, n);
}

void WindowOverlay::DrawSegment(framework::Graphics& g, int c, const geometry::TransformTerms* mapping,
                                int n) {
    g.penWidth = PenSize;
    g.penHeight = PenSize;
    g.foreColor = BRcolors[c];
    // The colour uses c as given, while the stored lines and the mapping direction use c % 2.
    const int t = c % 2;
    const auto& segment = BRLines[t][n];
    double x1 = segment[0], y1 = segment[1], x2 = segment[2], y2 = segment[3];
    if (mapping) {
        geometry::MapPoint(*mapping, x1, y1, t);
        geometry::MapPoint(*mapping, x2, y2, t);
    }
    g.useOldRenderer = NotSmoothLines;
    const double S = CanvasSize;
    // Shifts by half the extra pen width so a thick line stays centred on its points; a PenSize of
    // 3 shifts by one pixel.
    const double h = (PenSize - 1) / 2.0;
    g.drawLine(ToInteger(x1 * S - h), ToInteger(y1 * S - h), ToInteger(x2 * S - h), ToInteger(y2 * S - h));
}
