#pragma once
#include <QString>

#include "framework/Picture.h"

class QIODevice;

namespace PNGu {

// Writes `picture` as a PNG file into `device`. No gamma is stored, whatever `gamma` says. On
// failure returns false and, when `error` is given, the reason.
bool SavePicture(QIODevice& device, const framework::Picture& picture, float gamma = 0.0f,
                 QString* error = nullptr);

}  // namespace PNGu
