#pragma once
#include <QImage>

#include "matching/SuggestedPairs.h"

// An image's grey levels at about a megapixel (never enlarged): the copy features are found on,
// which full-size detection would take seconds and gigabytes for.
inline constexpr int WorkingPixels = 1'000'000;
matching::GreyImage WorkingCopy(const QImage& image);
