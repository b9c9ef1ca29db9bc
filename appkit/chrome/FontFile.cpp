/*
 * Reads a font held in memory and keeps only its metrics and the characters it can draw. `read`
 * checks the table directory and the required tables, then `readCharacterMap` picks one subtable
 * and a decoder turns it into `ranges`. The decoders discard glyph numbers at or above `glyphs`,
 * so that count must be set before they run. `read` then sorts and merges the ranges, which the
 * binary search in `maps` and the sum in `mappedCount` depend on. A refusal goes through `fail`,
 * which wipes whatever was gathered so far.
 */
#include "appkit/chrome/FontFile.h"

#include <algorithm>

namespace brisquel::appkit::chrome
{
namespace
{
// Packs four characters in the order `u32` reads bytes, so a tag in the data compares equal to it.
// Going through `uint8_t` stops a negative `char` from spreading its sign into the higher bytes.
constexpr std::uint32_t tag (char a, char b, char c, char d) noexcept
{
    return (std::uint32_t (std::uint8_t (a)) << 24) | (std::uint32_t (std::uint8_t (b)) << 16)
         | (std::uint32_t (std::uint8_t (c)) << 8) | std::uint32_t (std::uint8_t (d));
}

// Big-endian, like every number in the file: bytes 0x01 0x02 give 258. Neither this nor `u32`
// checks bounds, so callers test the size first.
std::uint16_t u16 (const std::uint8_t* p) noexcept
{
    return std::uint16_t ((p[0] << 8) | p[1]);
}

std::uint32_t u32 (const std::uint8_t* p) noexcept
{
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
}

// A view into the caller's buffer, used only while `read` runs. Null `data` means the directory
// did not list the table.
struct Table
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

constexpr std::uint32_t maxCodePoint = 0x10ffff;
} // namespace

bool FontFile::fail (const juce::String& why)
{
    ranges.clear();
    unitsPerEmValue = 0;
    glyphs = 0;
    valid = false;
    error = why;
    return false;
}

bool FontFile::read (const void* data, std::size_t size)
{
    // Drops the result of an earlier read, and leaves `error` empty for the case where this one
    // succeeds.
    fail ({});
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (bytes == nullptr || size < 12)
        return fail ("the font data is too short");

    const auto version = u32 (bytes);
    if (version != 0x00010000u && version != tag ('t', 'r', 'u', 'e') && version != tag ('O', 'T', 'T', 'O'))
        return fail ("the data is not a TrueType or OpenType font");

    const std::size_t tableCount = u16 (bytes + 4);
    if (tableCount == 0 || 12 + 16 * tableCount > size)
        return fail ("the font's table directory is truncated");

    Table head, hhea, hmtx, maxp, cmap, glyf, loca, cff;
    for (std::size_t i = 0; i < tableCount; ++i)
    {
        const auto* record = bytes + 12 + 16 * i;
        // Widened to 64 bits so that the sum below cannot wrap: in 32 bits, 0xffffffff + 2 would
        // be 1 and pass the test.
        const auto offset = std::uint64_t (u32 (record + 8));
        const auto length = std::uint64_t (u32 (record + 12));
        if (offset + length > size)
            return fail ("a font table lies outside the data");

        // If a tag occurs twice, the later record wins.
        const Table table { bytes + offset, std::size_t (length) };
        switch (u32 (record))
        {
            case tag ('h', 'e', 'a', 'd'): head = table; break;
            case tag ('h', 'h', 'e', 'a'): hhea = table; break;
            case tag ('h', 'm', 't', 'x'): hmtx = table; break;
            case tag ('m', 'a', 'x', 'p'): maxp = table; break;
            case tag ('c', 'm', 'a', 'p'): cmap = table; break;
            case tag ('g', 'l', 'y', 'f'): glyf = table; break;
            case tag ('l', 'o', 'c', 'a'): loca = table; break;
            case tag ('C', 'F', 'F', ' '): cff = table; break;
            case tag ('C', 'F', 'F', '2'): cff = table; break;
            default: break;
        }
    }

    // The size test must come first: an absent table has size 0 and null data, which must not be
    // read.
    if (head.size < 54 || u32 (head.data + 12) != 0x5f0f3cf5u)
        return fail ("the font's header is missing or damaged");
    const int upem = u16 (head.data + 18);
    if (upem < 16 || upem > 16384)
        return fail ("the font's units per em are out of range");
    if (hhea.size < 36 || hmtx.data == nullptr)
        return fail ("the font's horizontal metrics are missing");
    if (maxp.size < 6 || u16 (maxp.data + 4) == 0)
        return fail ("the font declares no glyphs");
    if ((glyf.data == nullptr || loca.data == nullptr) && cff.data == nullptr)
        return fail ("the font has no glyph outlines");
    if (cmap.data == nullptr)
        return fail ("the font has no character map");

    // Both map decoders use this count as their upper bound; if the map is refused, `fail` sets it
    // back to 0.
    const int glyphTotal = u16 (maxp.data + 4);
    glyphs = glyphTotal;
    if (! readCharacterMap (cmap.data, cmap.size))
        return false;

    std::sort (ranges.begin(), ranges.end(), [] (const Range& a, const Range& b) { return a.first < b.first; });
    std::vector<Range> merged;
    for (const auto& r : ranges)
    {
        // Joins ranges that overlap or touch: 65-90, 70-80 and 91-95 become 65-95. Taking the
        // maximum keeps a range lying inside its predecessor from shortening it.
        if (! merged.empty() && r.first <= merged.back().last + 1)
            merged.back().last = std::max (merged.back().last, r.last);
        else
            merged.push_back (r);
    }
    ranges = std::move (merged);

    unitsPerEmValue = upem;
    glyphs = glyphTotal;
    valid = true;
    return true;
}

bool FontFile::readCharacterMap (const std::uint8_t* table, std::size_t size)
{
    if (size < 4)
        return fail ("the font's character map is truncated");
    const std::size_t count = u16 (table + 2);
    if (4 + 8 * count > size)
        return fail ("the font's character map is truncated");

    // Prefer a full-range map (format 12), then a basic-plane map (format 4); both only
    // from Unicode encodings.
    const std::uint8_t* best = nullptr;
    std::size_t bestSize = 0;
    int bestRank = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto* record = table + 4 + 8 * i;
        const auto platform = u16 (record);
        const auto encoding = u16 (record + 2);
        const std::size_t offset = u32 (record + 4);
        // An entry whose format field would lie past the table is passed over, so a usable one
        // elsewhere can still be chosen.
        if (offset + 2 > size)
            continue;
        const auto format = u16 (table + offset);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        const int rank = ! unicode ? 0 : (format == 12 ? 2 : (format == 4 ? 1 : 0));
        // Strictly greater, so the first of several equally ranked maps is kept.
        if (rank > bestRank)
        {
            best = table + offset;
            // Runs to the end of the whole character map table; the subtable's own length field is
            // not consulted.
            bestSize = size - offset;
            bestRank = rank;
        }
    }

    if (best == nullptr)
        return fail ("the font has no Unicode character map");
    return bestRank == 2 ? readFormat12 (best, bestSize) : readFormat4 (best, bestSize);
}

// Extends the last run or starts a new one: 65, 66, 68 give 65-66 and 68-68. Characters must
// arrive in ascending order for the runs to stay disjoint.
void FontFile::addMapped (std::uint32_t character)
{
    if (! ranges.empty() && ranges.back().last + 1 == character)
        ranges.back().last = character;
    else
        ranges.push_back ({ character, character });
}

bool FontFile::readFormat4 (const std::uint8_t* subtable, std::size_t size)
{
    if (size < 14)
        return fail ("the font's character map is truncated");
    // The field stores twice the segment count. With 3 segments the end codes start at byte 14,
    // the start codes at 22, the deltas at 28 and the range offsets at 34, so 40 bytes are needed.
    const std::size_t segments = u16 (subtable + 6) / 2;
    const std::size_t idRangeOffsets = 16 + 6 * segments;
    if (segments == 0 || idRangeOffsets + 2 * segments > size)
        return fail ("the font's character map is truncated");

    // Segments must ascend; one that reaches back is clipped, so damaged data cannot make
    // this loop visit a character twice.
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < segments; ++i)
    {
        const std::uint32_t end = u16 (subtable + 14 + 2 * i);
        const std::uint32_t segmentStart = u16 (subtable + 16 + 2 * segments + 2 * i);
        const std::uint32_t start = std::max (segmentStart, next);
        const auto delta = u16 (subtable + 16 + 4 * segments + 2 * i);
        const std::size_t rangeOffsetAt = idRangeOffsets + 2 * i;
        const std::size_t rangeOffset = u16 (subtable + rangeOffsetAt);
        if (end < start)
            continue;
        next = end + 1;

        // 0xffff is left out even when a segment covers it.
        for (std::uint32_t c = start; c <= end && c < 0xffff; ++c)
        {
            std::uint32_t glyph = 0;
            if (rangeOffset == 0)
            {
                // The delta wraps modulo 65536, which is how it expresses negative steps:
                // character 65 with delta 65507 gives glyph 36.
                glyph = (c + delta) & 0xffffu;
            }
            else
            {
                // The offset counts from the position of its own entry, and the index from the
                // unclipped segment start. An entry at byte 34 with offset 6, for the third
                // character of the segment, leads to byte 44. A position beyond the data leaves
                // the character unmapped.
                const std::size_t at = rangeOffsetAt + rangeOffset + 2 * (c - segmentStart);
                if (at + 2 <= size)
                    if (const auto g = u16 (subtable + at); g != 0)
                        glyph = (g + delta) & 0xffffu;
            }
            if (glyph != 0 && glyph < std::uint32_t (glyphs))
                addMapped (c);
        }
    }
    return true;
}

bool FontFile::readFormat12 (const std::uint8_t* subtable, std::size_t size)
{
    if (size < 16)
        return fail ("the font's character map is truncated");
    const std::uint64_t groups = u32 (subtable + 12);
    if (16 + 12 * groups > size)
        return fail ("the font's character map is truncated");

    for (std::size_t i = 0; i < groups; ++i)
    {
        const auto* group = subtable + 16 + 12 * i;
        const std::uint64_t start = u32 (group);
        // The cap also keeps `last + 1` from overflowing during the merge.
        const std::uint64_t end = std::min<std::uint64_t> (u32 (group + 4), maxCodePoint);
        const std::uint64_t startGlyph = u32 (group + 8);
        // Rejecting start glyphs beyond the count also keeps the subtraction below from going
        // under zero.
        if (end < start || startGlyph >= std::uint64_t (glyphs))
            continue;
        // Glyph 0 is the missing glyph; glyphs past the font's count do not exist.
        const auto first = start + (startGlyph == 0 ? 1 : 0);
        // With 100 glyphs, a group 65-90 starting at glyph 90 ends at character 74, which gets
        // glyph 99.
        const auto last = std::min (end, start + (std::uint64_t (glyphs) - 1 - startGlyph));
        if (first <= last)
            ranges.push_back ({ std::uint32_t (first), std::uint32_t (last) });
    }
    return true;
}

bool FontFile::maps (juce::juce_wchar character) const noexcept
{
    const auto c = std::uint32_t (character);
    // Finds the first range starting after `c`; only the one before it can contain `c`. With no
    // ranges the result is `begin()`, hence false.
    const auto it = std::upper_bound (ranges.begin(), ranges.end(), c,
                                      [] (std::uint32_t value, const Range& r) { return value < r.first; });
    return it != ranges.begin() && c <= std::prev (it)->last;
}

bool FontFile::mapsAll (const juce::String& text) const noexcept
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Skips control characters, so a text made only of them, or an empty one, counts as
        // drawable even with no ranges.
        if (c < 0x20 || (c >= 0x7f && c < 0xa0))
            continue;
        if (! maps (c))
            return false;
    }
    return true;
}

std::size_t FontFile::mappedCount() const noexcept
{
    std::size_t n = 0;
    for (const auto& r : ranges)
        n += r.last - r.first + 1;
    return n;
}
} // namespace brisquel::appkit::chrome
