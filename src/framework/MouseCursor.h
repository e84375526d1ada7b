#pragma once

namespace framework {

// The system pointer shapes a canvas can show.
// DeleteOnRelease: a point dragged off its canvas, which a release there deletes.
enum class MouseCursor { StandardPointer, HandOpen, InvisibleCursor, DeleteOnRelease };

}  // namespace framework
