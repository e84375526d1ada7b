#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "geometry/ImagePixels.h"
#include "geometry/Orientation.h"

namespace document {

// Pairs as a point list carries them, in canvas fractions: pair k is point k of both sides.
struct PointList {
    std::array<std::vector<double>, 2> x, y;
    std::vector<bool> used;  // whether each pair takes part in the fit; empty: all of them
    // Where the transform puts each blue point on the red canvas (fractions; NaN: nowhere, and
    // those columns are left empty), for the residual columns of ground control points; empty:
    // those columns hold 0.
    std::vector<double> mappedX, mappedY;
    int size() const { return static_cast<int>(x[0].size()); }
    bool isUsed(int k) const { return k >= static_cast<int>(used.size()) || used[k]; }
};

// The images the pixel columns refer to, per side; an invalid frame has no pixel columns.
using Frames = std::array<geometry::ImageFrame, 2>;
// Per side, how the file's stored pixel grid is oriented to give the image as shown (its camera
// orientation, then the turns and mirror of the Image menu).
using StoredOrientations = std::array<geometry::Orientation, 2>;

// A CSV file with a header row: pair number, blue x, blue y, red x, red y in each image's own
// pixels (empty when a side has no image), then the four canvas fractions, which read back bit
// for bit, and whether the pair is used in the fit (1 or 0).
QByteArray WritePointsCsv(const PointList& points, const Frames& frames);

// The ground control point layout of GIS georeferencers ("mapX,mapY,sourceX,sourceY,enable,dX,
// dY,residual"): the blue image is the map and the red image the source raster; both are plain
// pixel grids, so their rows are written negative (y grows upward there). Positions are in each
// file's own stored pixel grid, as a GIS tool opens the raster, not as Tessaro shows it turned.
// Needs both frames.
QByteArray WriteGcpPoints(const PointList& points, const Frames& frames, const StoredOrientations& stored = {});

struct ImportedPoints {
    std::optional<PointList> points;
    QString error;      // "line 7: ..." when refused
    int disabled = 0;   // rows marked as not used in the fit (they come as unused pairs)
};

// Reads both layouts above and CSV from spreadsheets: comma or semicolon separated (with a
// decimal comma then), CRLF line ends, a byte-order mark, quoted fields, a header row or none
// (then four columns are blue x, blue y, red x, red y in pixels, five begin with the pair
// number). Every row is checked before anything is returned.
// Ground control points are read in the files' stored grids, as they are written.
ImportedPoints ReadPointList(const QByteArray& text, const Frames& frames, const StoredOrientations& stored = {});

}  // namespace document
