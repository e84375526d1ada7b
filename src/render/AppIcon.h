#pragma once
#include <QImage>

namespace render {

// The program's icon at `size` x `size` pixels: a blue and a red square overlapping, the two
// images being aligned. The same drawing as data/icons/org.tessaro.Tessaro.svg.
QImage AppIcon(int size);

}  // namespace render
