#pragma once

namespace framework {

// The system pointer shapes a canvas can show.
enum class MouseCursor { StandardPointer, HandOpen, InvisibleCursor };

}  // namespace framework
