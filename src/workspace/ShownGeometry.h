#pragma once
#include <array>

#include "document/PointLists.h"
#include "geometry/ImagePixels.h"
#include "matching/PairSnap.h"
#include "matching/SuggestionSession.h"
#include "render/KeptImage.h"

class WindowOverlay;

// The image each side of the window shows, read from its fields: the image itself (null where a
// side shows none), its frame (invalid where none), and how its file is oriented to show it (the
// camera's orientation, then the Image menu's turns).
const render::KeptImage* ShownImage(const WindowOverlay& window, int side);
std::array<geometry::ImageFrame, 2> ShownFrames(const WindowOverlay& window);
document::StoredOrientations ShownOrientations(const WindowOverlay& window);

// What the shown images are: what work made from them (the suggested pairs) belongs to.
matching::SuggestionSource ShownSourcesOf(const WindowOverlay& window);

// The shown images and their original pixels, as Snap Partner reads them.
matching::PairImages SnapImagesOf(WindowOverlay& window);
