/*
 * Checks and writes UTF-8 one sequence at a time. sequenceLength does the checking: the lead byte
 * fixes the length and the range of the second byte, and isValid steps through a text by these
 * lengths. append goes the other way, with encodedLength choosing how many bytes to write, and
 * does not check its code point.
 */
#include "toml/Utf8.h"

namespace toml::utf8
{
std::size_t sequenceLength (std::string_view text, std::size_t at) noexcept
{
    if (at >= text.size())
        return 0;

    const auto byte = [&] (std::size_t i) { return static_cast<unsigned char> (text[at + i]); };
    const auto lead = byte (0);
    if (lead < 0x80u)
        return 1;

    std::size_t length = 0;
    unsigned char low = 0x80u, high = 0xbfu; // the range of the second byte
    // The leads c0 and c1 are left out because they could only begin overlong two-byte forms.
    if (lead >= 0xc2u && lead <= 0xdfu)
        length = 2;
    else if (lead >= 0xe0u && lead <= 0xefu)
    {
        length = 3;
        if (lead == 0xe0u)
            low = 0xa0u; // below is overlong
        else if (lead == 0xedu)
            high = 0x9fu; // above are the surrogates
    }
    else if (lead >= 0xf0u && lead <= 0xf4u)
    {
        length = 4;
        if (lead == 0xf0u)
            low = 0x90u; // below is overlong
        else if (lead == 0xf4u)
            high = 0x8fu; // above is past U+10FFFF
    }
    else
        return 0;

    // A sequence cut off by the end of the text counts as invalid; the check also keeps the reads
    // below inside it.
    if (text.size() - at < length)
        return 0;
    if (byte (1) < low || byte (1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte (i) & 0xc0u) != 0x80u)
            return 0;
    return length;
}

bool isValid (std::string_view text) noexcept
{
    for (std::size_t at = 0; at < text.size();)
    {
        if (static_cast<unsigned char> (text[at]) < 0x80u)
        {
            ++at;
            continue;
        }
        const auto length = sequenceLength (text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::size_t encodedLength (std::uint32_t codePoint) noexcept
{
    return codePoint < 0x80u ? 1 : codePoint < 0x800u ? 2 : codePoint < 0x10000u ? 3 : 4;
}

void append (std::string& out, std::uint32_t c)
{
    const auto put = [&] (std::uint32_t byte) { out.push_back (static_cast<char> (byte)); };
    switch (encodedLength (c))
    {
        case 1: put (c); break;
        case 2: put (0xc0u | (c >> 6)); put (0x80u | (c & 0x3fu)); break;
        // U+20AC becomes e2 82 ac: the top 4 bits go in the lead, then 6 bits in each following
        // byte.
        case 3: put (0xe0u | (c >> 12)); put (0x80u | ((c >> 6) & 0x3fu)); put (0x80u | (c & 0x3fu)); break;
        default:
            put (0xf0u | (c >> 18));
            put (0x80u | ((c >> 12) & 0x3fu));
            put (0x80u | ((c >> 6) & 0x3fu));
            put (0x80u | (c & 0x3fu));
            break;
    }
}
} // namespace toml::utf8
