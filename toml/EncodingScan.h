#pragma once

#include "toml/ParseError.h"

#include <cstddef>
#include <string_view>

namespace toml
{
/** The first encoding problem of a text; a parse sees only the bytes before it. */
struct EncodingProblem
{
    /** False for a clean text. */
    bool found = false;
    /** Bom, InvalidControl, BareCarriageReturn or InvalidUtf8. */
    ParseErrorKind kind = ParseErrorKind::InvalidUtf8;
    /** The offset of the offending byte. */
    std::size_t offset = 0;
};

/** Scans the whole text once: a leading byte-order mark, control bytes, lone CRs and bad UTF-8. */
[[nodiscard]] EncodingProblem scanEncoding (std::string_view text) noexcept;
} // namespace toml
