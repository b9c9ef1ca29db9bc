#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brisquel::appkit::chrome
{
/** What the kit needs to know of a TrueType or OpenType file held in memory: whether its
    table directory is sound enough to hand to the platform's font engine, and which
    characters its character map draws with a real glyph (not the missing-glyph box).

    The framework's font engine trusts its input; this reader checks every offset against
    the data first, so bad bytes are refused here instead of reaching it. */
class FontFile
{
public:
    /** Reads the table directory, the header and the Unicode character map. False, with
        `lastError`, when the data is not a font the kit can use; nothing is kept then. */
    bool read (const void* data, std::size_t size);

    /** Why the last `read` failed; empty after a success. */
    [[nodiscard]] const juce::String& lastError() const noexcept { return error; }

    /** True once a `read` has succeeded. */
    [[nodiscard]] bool isValid() const noexcept { return valid; }

    /** The design units per em from the font's header; 0 before a successful read. */
    [[nodiscard]] int unitsPerEm() const noexcept { return unitsPerEmValue; }

    /** Number of glyphs the font declares; 0 before a successful read. */
    [[nodiscard]] int glyphCount() const noexcept { return glyphs; }

    /** True when the character map gives `character` a glyph other than glyph 0. */
    [[nodiscard]] bool maps (juce::juce_wchar character) const noexcept;

    /** True when every character of `text` is mapped; control characters need no glyph. */
    [[nodiscard]] bool mapsAll (const juce::String& text) const noexcept;

    /** Number of characters the character map gives a glyph. */
    [[nodiscard]] std::size_t mappedCount() const noexcept;

private:
    /** A run of consecutive mapped characters, both ends included. */
    struct Range
    {
        std::uint32_t first, last;
    };

    bool fail (const juce::String& why);
    bool readCharacterMap (const std::uint8_t* table, std::size_t size);
    bool readFormat4 (const std::uint8_t* subtable, std::size_t size);
    bool readFormat12 (const std::uint8_t* subtable, std::size_t size);
    void addMapped (std::uint32_t character);

    std::vector<Range> ranges; // sorted, disjoint
    juce::String error;
    int unitsPerEmValue = 0;
    int glyphs = 0;
    bool valid = false;
};
} // namespace brisquel::appkit::chrome
