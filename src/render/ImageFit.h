#pragma once

namespace render {

struct PixelRect {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Where an image of width x height is drawn on a square canvas of edge `canvasSize`: the longer
// edge fills the canvas, the aspect ratio is kept, the image is centred along its shorter edge;
// each value is computed in double precision and rounded to the nearest integer.
PixelRect FitIntoSquare(double width, double height, int canvasSize);

// The same place unrounded: where the mapping between canvas fractions and image pixels puts
// the image, and so where it is drawn (a copy of FitIntoSquare's size stretched onto it).
struct PlacedRect {
    double left = 0, top = 0, width = 0, height = 0;
};
PlacedRect ExactPlace(double width, double height, int canvasSize);

}  // namespace render
