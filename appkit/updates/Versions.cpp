/*
 * Reads and compares three-part versions, picks the best release tag and cleans release notes for
 * display. parseVersion is lenient and takes the numbers it finds at the front, while
 * isPlainVersion accepts nothing but a complete version. isNewer and bestTag therefore ask
 * isPlainVersion before they trust a parsed number. No state is kept between calls.
 */
#include "appkit/updates/Versions.h"

#include "appkit/updates/Utf8.h"

#include <string>

namespace brisquel::appkit
{
namespace
{
// A group reaches at most 999999, so the sum in parseVersion cannot overflow 32 bits.
constexpr int maxGroupDigits = 6;
constexpr std::size_t maxNoteCodePoints = 1000;

bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

// Whether a code point is left out of shown notes: C0 and C1 controls except tab, LF and
// CR, and the invisible marks that can reorder or hide text.
bool isDroppedFromNotes (char32_t c) noexcept
{
    if (c < 0x20)
        return c != '\t' && c != '\n' && c != '\r';
    return (c >= 0x7f && c <= 0x9f)
           || c == 0x061c
           || c == 0x200b || c == 0x200e || c == 0x200f
           || (c >= 0x2028 && c <= 0x202e)
           || (c >= 0x2066 && c <= 0x2069)
           || c == 0xfeff
           || (c >= 0xe0000 && c <= 0xe007f);
}
} // namespace

VersionTriple parseVersion (const juce::String& text)
{
    std::uint32_t groups[3] {};
    int group = 0;
    int digits = 0;

    auto p = text.getCharPointer();
    if (*p == 'v' || *p == 'V')
        ++p;

    // 'v1.2.3-4-gabc' gives 1, 2, 3 and '1.2' gives 1, 2, 0. A seventh digit in a group, leading
    // zeros included, makes the whole result zero.
    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (isDigit (c))
        {
            if (++digits > maxGroupDigits)
                return {};
            groups[group] = groups[group] * 10 + static_cast<std::uint32_t> (c - '0');
        }
        else if (c == '.' && group < 2)
        {
            ++group;
            digits = 0;
        }
        else
            break; // a third "." or any other character
    }

    return { groups[0], groups[1], groups[2] };
}

juce::String normaliseVersion (const juce::String& text)
{
    const auto v = parseVersion (text);
    return juce::String (v.major) + "." + juce::String (v.minor) + "." + juce::String (v.patch);
}

bool isPlainVersion (const juce::String& text)
{
    auto p = text.getCharPointer();
    if (*p == 'v' || *p == 'V')
        ++p;

    for (int group = 0; group < 3; ++group)
    {
        if (group > 0)
        {
            // For '1.2' this meets the terminator and returns before the pointer can step past the
            // end.
            if (*p != '.')
                return false;
            ++p;
        }
        int digits = 0;
        while (isDigit (*p))
        {
            ++p;
            ++digits;
        }
        if (digits < 1 || digits > maxGroupDigits)
            return false;
    }
    return p.isEmpty();
}

bool isNewer (const juce::String& current, const juce::String& candidate)
{
    if (candidate.isEmpty() || ! isPlainVersion (candidate))
        return false;
    const auto offered = parseVersion (candidate);
    if (offered.isZero())
        return false;
    // A current version that is not plain has no rank here, so a plain, non-zero candidate counts
    // as newer whatever its numbers: '1.2.0' is newer than '1.3.0-2-gabc'.
    if (current.isEmpty() || ! isPlainVersion (current))
        return true;
    return offered > parseVersion (current);
}

juce::String tagVersionText (const juce::String& tag)
{
    const auto trimmed = tag.trim();
    // 'v1.2.0' loses its letter; 'v1.2.0-rc1' keeps it.
    if ((trimmed.startsWithChar ('v') || trimmed.startsWithChar ('V')) && isPlainVersion (trimmed))
        return trimmed.substring (1);
    return trimmed;
}

int bestTag (const std::vector<TagCandidate>& releases, const juce::String& prefix)
{
    int best = -1;
    juce::String bestVersion;

    for (int i = 0; i < (int) releases.size(); ++i)
    {
        const auto& release = releases[(size_t) i];
        if (! release.eligible)
            continue;
        if (! release.tag.startsWith (prefix) || release.tag.length() <= prefix.length())
            continue;

        const auto rest = release.tag.substring (prefix.length());
        if (! isPlainVersion (rest) || parseVersion (rest).isZero())
            continue;

        // Only a strictly newer version replaces the best, so the first of two equal tags wins.
        // bestVersion is plain once set, so isNewer compares numbers here.
        if (best < 0 || isNewer (bestVersion, rest))
        {
            best = i;
            bestVersion = rest;
        }
    }
    return best;
}

juce::String cleanNotes (std::string_view utf8)
{
    std::string kept;
    std::size_t count = 0;
    std::size_t pos = 0;
    char32_t c = 0;

    // Malformed input ends the loop and the text before it is kept. Dropped code points do not
    // count towards the limit.
    while (count < maxNoteCodePoints && utf8::decode (utf8, pos, c))
    {
        if (c == '\t' || c == '\r')
            c = ' ';
        else if (isDroppedFromNotes (c))
            continue;
        utf8::append (kept, c);
        ++count;
    }

    // Comparing single bytes is enough, as neither value occurs inside a multi-byte sequence, and
    // tabs and CRs are spaces by now.
    const auto isTrimmed = [] (char b) { return b == ' ' || b == '\n'; };
    std::size_t begin = 0, end = kept.size();
    while (begin < end && isTrimmed (kept[begin]))
        ++begin;
    while (end > begin && isTrimmed (kept[end - 1]))
        --end;

    // At most 1000 code points of 4 bytes each, so the length fits an int.
    return juce::String::fromUTF8 (kept.data() + begin, (int) (end - begin));
}
} // namespace brisquel::appkit
