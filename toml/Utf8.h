#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/** Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. */
namespace toml::utf8
{
/** The length of the valid sequence that starts at `at`, or 0 when none starts there. */
[[nodiscard]] std::size_t sequenceLength (std::string_view text, std::size_t at) noexcept;

/** True when the whole text is valid UTF-8. */
[[nodiscard]] bool isValid (std::string_view text) noexcept;

/** The number of bytes `codePoint` takes (1 to 4); the caller passes a scalar value. */
[[nodiscard]] std::size_t encodedLength (std::uint32_t codePoint) noexcept;

/** Appends `codePoint`, a scalar value (not a surrogate, at most U+10FFFF), as UTF-8. */
void append (std::string& out, std::uint32_t codePoint);
} // namespace toml::utf8
