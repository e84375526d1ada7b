#include "app/GlobalUniversal.h"

namespace GlobalUniversal {
QString AppAuthor;
QString AppName;
QString AppDescription;
}  // namespace GlobalUniversal
