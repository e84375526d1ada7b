#pragma once
#include <vector>

#include "framework/MenuBar.h"

// The program's menu bar: File, Edit, Image and Size, item by item in menu order.
const std::vector<framework::MenuItemDefinition>& MenuBar1Items();
