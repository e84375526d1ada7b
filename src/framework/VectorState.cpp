/*
 * Built with GCC or Clang on x86-64, issues vzeroupper when the processor supports AVX; elsewhere
 * it does nothing.
 */
#include "framework/VectorState.h"

namespace framework {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The target attribute lets the AVX builtin compile in this one function, and the runtime check
// keeps processors without AVX from executing it.
__attribute__((target("avx"))) static void ZeroUpper() { __builtin_ia32_vzeroupper(); }

void ClearUpperVectorState() {
    if (__builtin_cpu_supports("avx")) ZeroUpper();
}
#else
void ClearUpperVectorState() {}
#endif

}  // namespace framework
