#pragma once
#include "app/CommandLine.h"

// Runs `tessaro --apply` without a display: reads the alignment, finds its images as opening it
// would (recorded path, else relative to the alignment file), and writes the aligned image.
// Returns the exit code: 0 done, 1 a file that cannot be read or written (said on the error
// stream).
int RunApply(const ApplyRequest& request);
