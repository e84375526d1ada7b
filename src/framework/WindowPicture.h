#pragma once
#include <QWidget>

#include "framework/Picture.h"

namespace framework {

// The window's content with all its controls, as shown, drawn into a new picture at (0, 0).
Picture DrawWindowIntoPicture(QWidget* content);

}  // namespace framework
