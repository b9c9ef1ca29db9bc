#pragma once

// The engine's vector code uses SSE2 only (part of every x86-64 processor); elsewhere the
// same arithmetic runs as plain scalar code, with identical results.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #include <emmintrin.h>
    #define BRISQUEL_SPACE_SSE2 1
#else
    #define BRISQUEL_SPACE_SSE2 0
#endif
