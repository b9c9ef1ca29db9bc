#pragma once

#include <cstddef>

namespace verdell::test
{
/** Counts heap allocations made through operator new on the current thread while
    an instance is alive. A test binary that uses it gets the counting operator new,
    which costs one thread-local read per allocation otherwise. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();
    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    /** Allocations counted so far on this thread. */
    [[nodiscard]] std::size_t count() const;

private:
    bool wasCounting;
    std::size_t before;
};
} // namespace verdell::test
