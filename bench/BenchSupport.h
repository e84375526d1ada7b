#pragma once
#include <QImage>

namespace bench {

inline constexpr int PhotoWidth = 6000, PhotoHeight = 4000;

// Something like a 24-megapixel photograph: smooth shading with fine texture, so that both
// encoders work about as hard as on a real picture.
QImage Photograph();

// Runs the registered benchmarks on Qt's offscreen platform, with messages going to the error
// stream (a benchmark must never wait on a dialog) and the program's image limits.
int RunBenchmarks(int argc, char** argv);

}  // namespace bench
