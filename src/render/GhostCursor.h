#pragma once
#include "framework/Picture.h"

// The ghost pointer of the navigate mode: a light arrow of 11 x 16 pixels on pure white, whose
// pixel (1, 1) is the tip. Drawn in transparent mode, the white around it is left out.
framework::Picture GhostCursorPicture(double ratio = 1.0);
