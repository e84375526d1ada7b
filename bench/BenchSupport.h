#pragma once
#include <QImage>

namespace bench {

inline constexpr int PhotoWidth = 6000, PhotoHeight = 4000;

// Something like a 24-megapixel photograph: smooth shading with fine texture, so that both
// encoders work about as hard as on a real picture.
QImage Photograph();

// Messages go to the error stream: a benchmark must never wait on a dialog.
void UseConsolePlatform();

}  // namespace bench
