#pragma once

#include <cstdint>

namespace toml
{
/** The size limits a caller chooses for one parse or write; the defaults are those of preset files. */
struct Limits
{
    /** The longest input text, and the longest canonical text, in bytes. */
    std::uint64_t documentBytes = 1048576;
    /** The longest string value after unescaping, in bytes. */
    std::uint64_t stringBytes = 65536;
};

/** Limits fixed by the format itself, whatever the caller's limits. */
namespace fixedLimits
{
    /** Input texts are at most this long whatever documentBytes says, so positions fit 32 bits. */
    inline constexpr std::uint64_t inputBytes = 4294967294u;
    /** The longest key part in bytes. */
    inline constexpr std::uint64_t keyBytes = 256;
    /** The most key parts along one path, from the header down through nested inline tables. */
    inline constexpr std::uint64_t depth = 16;
    /** The most elements in one array or array of tables. */
    inline constexpr std::uint64_t arrayElements = 65536;
    /** The most entries in one document. */
    inline constexpr std::uint64_t entries = 65536;
} // namespace fixedLimits
} // namespace toml
