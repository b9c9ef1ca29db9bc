/*
 * Converts between UTF-8 bytes and code points by hand. decode is the strict reader, isWellFormed
 * runs it to the end of the text or the first failure, and append is the writer, which checks
 * nothing itself. decode writes its two outputs only after the whole sequence has passed, so a
 * caller can loop on it and find the position still at the offending byte when it stops.
 */
#include "appkit/updates/Utf8.h"

namespace brisquel::appkit::utf8
{
bool decode (std::string_view text, std::size_t& pos, char32_t& codePoint) noexcept
{
    if (pos >= text.size())
        return false;

    const auto byteAt = [&text] (std::size_t i) { return static_cast<unsigned char> (text[i]); };
    const unsigned char lead = byteAt (pos);

    if (lead < 0x80)
    {
        codePoint = lead;
        ++pos;
        return true;
    }

    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf; // allowed range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0; // shorter forms exist
        else if (lead == 0xed)
            high = 0x9f; // D800-DFFF are surrogates
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f; // beyond U+10FFFF
    }
    else
        return false; // a continuation byte, C0, C1 or F5-FF

    // The position is below the size here, so the subtraction cannot wrap, and the reads below
    // stay inside the text.
    if (text.size() - pos < length)
        return false;

    const unsigned char second = byteAt (pos + 1);
    if (second < low || second > high)
        return false;

    // The mask keeps the payload bits of the lead byte, 0x0f for a length of 3. E2 82 AC gives 2,
    // then 0x82, then 0x20AC.
    char32_t value = lead & (0xff >> (length + 1));
    for (std::size_t i = 1; i < length; ++i)
    {
        const unsigned char next = byteAt (pos + i);
        if ((next & 0xc0) != 0x80)
            return false;
        value = (value << 6) | (next & 0x3f);
    }

    codePoint = value;
    pos += length;
    return true;
}

bool isWellFormed (std::string_view text) noexcept
{
    std::size_t pos = 0;
    char32_t ignored = 0;
    while (pos < text.size())
        if (! decode (text, pos, ignored))
            return false;
    return true;
}

void append (std::string& out, char32_t codePoint)
{
    const auto put = [&out] (char32_t bits) { out.push_back (static_cast<char> (bits)); };
    if (codePoint < 0x80)
        put (codePoint);
    else if (codePoint < 0x800)
    {
        // U+00E9 becomes C3 A9: 0xc0 | 3, then 0x80 | 0x29.
        put (0xc0 | (codePoint >> 6));
        put (0x80 | (codePoint & 0x3f));
    }
    else if (codePoint < 0x10000)
    {
        put (0xe0 | (codePoint >> 12));
        put (0x80 | ((codePoint >> 6) & 0x3f));
        put (0x80 | (codePoint & 0x3f));
    }
    else
    {
        put (0xf0 | (codePoint >> 18));
        put (0x80 | ((codePoint >> 12) & 0x3f));
        put (0x80 | ((codePoint >> 6) & 0x3f));
        put (0x80 | (codePoint & 0x3f));
    }
}
} // namespace brisquel::appkit::utf8
