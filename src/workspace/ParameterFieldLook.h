#pragma once
#include <QString>

// A parameter field's look, plain or showing a refused value, and its tooltip (its unit).
QString FieldStyle(bool refused);
QString FieldTip(int index);
