#pragma once

// Counting GL calls through the renderer's function table: `countCalls<&Functions::X>`
// swaps one entry of a table for a trampoline that counts and then calls the original.
// The counts are per entry point and process-wide; `resetCount` starts one again.

#include "lumivex/gl/Functions.h"

#include <atomic>

namespace verdell::test
{
template <auto Entry>
struct CountedCall;

template <typename Result, typename... Arguments, Result (LUMIVEX_APIENTRY* lumivex::gl::Functions::*Entry) (Arguments...)>
struct CountedCall<Entry>
{
    static inline Result (LUMIVEX_APIENTRY* original) (Arguments...) = nullptr;
    static inline std::atomic<long> calls { 0 };

    static Result LUMIVEX_APIENTRY call (Arguments... arguments)
    {
        ++calls;
        return original (arguments...);
    }
};

/** Makes `table`'s entry count its calls; the count starts at 0. */
template <auto Entry>
void countCalls (lumivex::gl::Functions& table)
{
    using Counted = CountedCall<Entry>;
    if (table.*Entry != &Counted::call)
        Counted::original = table.*Entry;
    table.*Entry = &Counted::call;
    Counted::calls = 0;
}

/** How many calls the counting entry has seen. */
template <auto Entry>
long callCount()
{
    return CountedCall<Entry>::calls.load();
}

/** Starts the entry's count again at 0. */
template <auto Entry>
void resetCount()
{
    CountedCall<Entry>::calls = 0;
}
} // namespace verdell::test
