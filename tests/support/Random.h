#pragma once

#include <cstddef>
#include <cstdint>

namespace verdell::test
{
/** splitmix64: the same sequence on every platform and standard library, so a seeded fuzz
    run is the same run everywhere. */
class Random
{
public:
    explicit Random (std::uint64_t seed) noexcept : state (seed) {}

    /** The next 64 random bits. */
    std::uint64_t next() noexcept
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }

    /** Uniform enough in [0, n), n > 0. */
    std::size_t below (std::size_t n) noexcept { return static_cast<std::size_t> (next() % n); }

private:
    std::uint64_t state;
};
} // namespace verdell::test
