/*
 * Draws text as line segments and measures it in the same units. A table of polyline strings is
 * parsed once, on first use, into strokes that later calls share; drawText looks up each character
 * there, scales its points from the grid to pixels and hands each segment to the image. Measuring
 * and drawing both take a sixth of the size as one grid unit, so the alignment worked out from
 * textWidth matches what is drawn.
 */
#include "tools/room/Font.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace roomgen
{
namespace
{
// Glyphs on a grid 4 wide and 6 high, y up from the baseline: polylines separated by "|",
// points by spaces, coordinates by a comma.
const std::map<char, const char*>& glyphSource()
{
    // A dot is a stroke 0.01 long, because a stroke needs two points before it draws a segment.
    // The comma and the tail of Q reach below the baseline with negative y.
    static const std::map<char, const char*> glyphs {
        { 'A', "0,0 2,6 4,0|0.7,2 3.3,2" },
        { 'B', "0,0 0,6 3,6 4,5 4,4 3,3.1 0,3.1|3,3.1 4,2.2 4,1 3,0 0,0" },
        { 'C', "4,5.1 3,6 1,6 0,5 0,1 1,0 3,0 4,0.9" },
        { 'D', "0,0 0,6 2.4,6 4,4.4 4,1.6 2.4,0 0,0" },
        { 'E', "4,6 0,6 0,0 4,0|0,3.1 3,3.1" },
        { 'F', "4,6 0,6 0,0|0,3.1 3,3.1" },
        { 'G', "4,5.1 3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,2.8 2.3,2.8" },
        { 'H', "0,0 0,6|4,0 4,6|0,3.1 4,3.1" },
        { 'I', "2,0 2,6|0.9,6 3.1,6|0.9,0 3.1,0" },
        { 'J', "3.4,6 3.4,1.2 2.4,0 1,0 0,1.2" },
        { 'K', "0,0 0,6|4,6 0,2.2|1.4,3.3 4,0" },
        { 'L', "0,6 0,0 4,0" },
        { 'M', "0,0 0,6 2,2.4 4,6 4,0" },
        { 'N', "0,0 0,6 4,0 4,6" },
        { 'O', "1,0 0,1 0,5 1,6 3,6 4,5 4,1 3,0 1,0" },
        { 'P', "0,0 0,6 3,6 4,5 4,3.8 3,2.8 0,2.8" },
        { 'Q', "1,0 0,1 0,5 1,6 3,6 4,5 4,1 3,0 1,0|2.5,1.5 4,-0.4" },
        { 'R', "0,0 0,6 3,6 4,5 4,3.9 3,2.9 0,2.9|2,2.9 4,0" },
        { 'S', "4,5.1 3,6 1,6 0,5 0,4 1,3.1 3,2.9 4,2 4,1 3,0 1,0 0,0.9" },
        { 'T', "0,6 4,6|2,6 2,0" },
        { 'U', "0,6 0,1 1,0 3,0 4,1 4,6" },
        { 'V', "0,6 2,0 4,6" },
        { 'W', "0,6 1,0 2,4 3,0 4,6" },
        { 'X', "0,0 4,6|0,6 4,0" },
        { 'Y', "0,6 2,3 4,6|2,3 2,0" },
        { 'Z', "0,6 4,6 0,0 4,0" },
        { '0', "1,0 0,1.2 0,4.8 1,6 3,6 4,4.8 4,1.2 3,0 1,0" },
        { '1', "1,4.8 2.3,6 2.3,0|1,0 3.6,0" },
        { '2', "0,5 1,6 3,6 4,5 4,3.8 0,0 4,0" },
        { '3', "0,5.1 1,6 3,6 4,5 4,4 3,3.1 1.6,3.1|3,3.1 4,2.2 4,1 3,0 1,0 0,0.9" },
        { '4', "3,0 3,6 0,1.8 4,1.8" },
        { '5', "4,6 0.3,6 0,3.3 3,3.5 4,2.5 4,1 3,0 1,0 0,0.9" },
        { '6', "3.8,5.5 3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,2.4 3,3.4 1,3.4 0,2.4" },
        { '7', "0,6 4,6 1.5,0" },
        { '8', "1,3.2 0,4.1 0,5 1,6 3,6 4,5 4,4.1 3,3.2 1,3.2 0,2.2 0,1 1,0 3,0 4,1 4,2.2 3,3.2" },
        { '9', "4,3.6 3,2.6 1,2.6 0,3.6 0,5 1,6 3,6 4,5 4,1 3,0 1,0 0.2,0.5" },
        { '-', "0.8,3 3.2,3" },
        { '.', "2,0 2,0.01" },
        { ',', "2,0.3 1.5,-0.8" },
        { '/', "0,0 4,6" },
        { '+', "2,1.2 2,4.8|0.2,3 3.8,3" },
        { ':', "2,1 2,1.01|2,4 2,4.01" },
        { '\'', "2,6 2,4.6" },
        { '%', "0,0 4,6|0.8,5 0.8,5.01|3.2,1 3.2,1.01" },
    };
    return glyphs;
}

using Stroke = std::vector<V2>;

const std::map<char, std::vector<Stroke>>& glyphs()
{
    static const std::map<char, std::vector<Stroke>> parsed = []
    {
        std::map<char, std::vector<Stroke>> out;
        for (const auto& [c, text] : glyphSource())
        {
            // One empty stroke stands ready, so back() is valid before the first point is read.
            std::vector<Stroke> strokes (1);
            const std::string s (text);
            std::size_t i = 0;
            while (i < s.size())
            {
                if (s[i] == '|')
                {
                    strokes.emplace_back();
                    ++i;
                    continue;
                }
                if (s[i] == ' ')
                {
                    ++i;
                    continue;
                }
                char* end = nullptr;
                const float x = std::strtof (s.c_str() + i, &end);
                // After x, `end` stands on the comma, so y starts one character on; this call then
                // leaves `end` just past y, where the next round resumes.
                const float y = std::strtof (end + 1, &end);
                strokes.back().push_back ({ x, y });
                i = static_cast<std::size_t> (end - s.c_str());
            }
            out[c] = std::move (strokes);
        }
        return out;
    }();
    return parsed;
}

constexpr float advanceUnits = 5.6f; // glyph width 4 plus the gap
} // namespace

float textWidth (std::string_view text, float size, float tracking)
{
    // Without tracking, the formula below would give an empty text a negative width, as it takes
    // off the gap after a last letter.
    if (text.empty())
        return 0.0f;
    const float unit = size / 6.0f;
    // The last letter has no gap after it: two letters at size 6 without tracking are 2 × 5.6 -
    // 1.6 = 9.6 pixels wide.
    return (static_cast<float> (text.size()) * (advanceUnits + tracking) - (advanceUnits + tracking - 4.0f)) * unit;
}

void drawText (Image& image, std::string_view text, float x, float y, float size, V3 colour, Align align, float weight,
               float tracking, float alpha)
{
    const float unit = size / 6.0f, width = textWidth (text, size, tracking);
    float left = x;
    if (align == Align::centre)
        left = x - width * 0.5f;
    else if (align == Align::right)
        left = x - width;

    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto found = glyphs().find (text[i]);
        // The position comes from the index, so a character with no glyph still takes its full
        // advance.
        const float ox = left + static_cast<float> (i) * (advanceUnits + tracking) * unit;
        if (found == glyphs().end())
            continue;
        // Glyph y runs up and image y runs down, hence the subtraction. Lines are size × weight
        // thick: size 50 at weight 0.12 gives 6 pixels.
        for (const auto& stroke : found->second)
            for (std::size_t k = 0; k + 1 < stroke.size(); ++k)
                image.line (ox + stroke[k].x * unit, y - stroke[k].y * unit, ox + stroke[k + 1].x * unit, y - stroke[k + 1].y * unit,
                            size * weight, colour, alpha);
    }
}
} // namespace roomgen
