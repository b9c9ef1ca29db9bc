#include "space/engines/SimdSupport.h"

#include <cstdlib>
#include <cstring>

namespace brisquel::space::engines
{
bool processorRunsAvx2() noexcept
{
#if BRISQUEL_SPACE_AVX2
    // Also true only where the operating system saves the wide registers (the compiler's
    // check includes it). Initialising first makes the answer right even before the
    // runtime's own start-up code has run.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}

VectorPath widestVectorPath() noexcept
{
    if (const char* forced = std::getenv ("VERDELL_ENGINE_SIMD"); forced != nullptr && std::strcmp (forced, "sse2") == 0)
        return VectorPath::sse2;
    return processorRunsAvx2() ? VectorPath::avx2 : VectorPath::sse2;
}

const char* vectorPathName (VectorPath path) noexcept
{
    return path == VectorPath::avx2 ? "avx2" : "sse2";
}
} // namespace brisquel::space::engines
