#pragma once
#include <QString>

// Program-wide constants, set when the application opens.
namespace GlobalUniversal {
extern QString AppAuthor;
extern QString AppName;
extern QString AppDescription;
}  // namespace GlobalUniversal
