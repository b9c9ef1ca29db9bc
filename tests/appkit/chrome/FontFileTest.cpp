// The font file reader guards the font engine: it must refuse damaged data without
// reading past it, and must tell mapped characters from those that fall to glyph 0.

#include "appkit/chrome/ChromeAssets.h"
#include "appkit/chrome/FontFile.h"
#include "appkit/chrome/Fonts.h"
#include "tests/support/Random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using brisquel::appkit::chrome::FontFile;
namespace assets = brisquel::appkit::chrome::assets;

namespace
{
// A copy of its own, because the tests overwrite bytes and the embedded data must stay intact.
std::vector<std::uint8_t> bytesOf (assets::Blob blob)
{
    return { blob.data, blob.data + blob.size };
}

// Font files store numbers with the highest byte first. Nothing is checked here: `at + 3` must lie
// inside the data.
std::uint32_t u32At (const std::vector<std::uint8_t>& d, std::size_t at)
{
    return (std::uint32_t (d[at]) << 24) | (std::uint32_t (d[at + 1]) << 16) | (std::uint32_t (d[at + 2]) << 8) | d[at + 3];
}

// The inverse of `u32At`: the shift runs 24, 16, 8, 0, so 0x01020304 is stored as 01 02 03 04.
void putU32 (std::vector<std::uint8_t>& d, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + (std::size_t) i] = std::uint8_t (v >> (24 - 8 * i));
}

/** The directory record of table `tag`, or 0 when there is none. */
std::size_t recordOf (const std::vector<std::uint8_t>& d, const char* tag)
{
    // The number of tables is in bytes 4 and 5. Records of 16 bytes follow from byte 12: tag,
    // checksum, offset at +8 and length at +12. The third record thus starts at 44, and 0 can
    // never be a real one.
    const std::size_t count = (std::size_t (d[4]) << 8) | d[5];
    for (std::size_t i = 0; i < count; ++i)
        if (std::memcmp (d.data() + 12 + 16 * i, tag, 4) == 0)
            return 12 + 16 * i;
    return 0;
}
} // namespace

TEST (FontFile, ReadsTheEmbeddedFacesAndTheirCharacterMaps)
{
    FontFile brand, ui;
    ASSERT_TRUE (brand.read (assets::brandFontFile().data, assets::brandFontFile().size)) << brand.lastError();
    ASSERT_TRUE (ui.read (assets::uiFontFile().data, assets::uiFontFile().size)) << ui.lastError();
    EXPECT_EQ (brand.unitsPerEm(), 2048);
    EXPECT_EQ (ui.unitsPerEm(), 2000);

    // latin and latin-ext in both; Cyrillic only in the text face
    for (const juce::juce_wchar c : { (juce::juce_wchar) 'A', (juce::juce_wchar) 'z', (juce::juce_wchar) 0x0141 /* Ł */,
                                      (juce::juce_wchar) 0x021b /* ț */, (juce::juce_wchar) 0x2019 /* ’ */ })
    {
        EXPECT_TRUE (brand.maps (c)) << (int) c;
        EXPECT_TRUE (ui.maps (c)) << (int) c;
    }
    for (const juce::juce_wchar c : { (juce::juce_wchar) 0x0416 /* Ж */, (juce::juce_wchar) 0x0457 /* ї */,
                                      (juce::juce_wchar) 0x0491 /* ґ */ })
    {
        EXPECT_FALSE (brand.maps (c)) << (int) c;
        EXPECT_TRUE (ui.maps (c)) << (int) c;
    }
    EXPECT_FALSE (ui.maps (0x4e00));  // CJK: in neither
    EXPECT_FALSE (ui.maps (0x1f600)); // beyond the basic plane
    EXPECT_GT (ui.mappedCount(), brand.mappedCount());

    // The tab and the line break have no visible shape and must not make the whole text count as
    // unmapped.
    EXPECT_TRUE (ui.mapsAll (juce::String::fromUTF8 ("Перевірити\tоновлення\n")));
    EXPECT_FALSE (brand.mapsAll (juce::String::fromUTF8 ("Закрити")));
}

TEST (FontFile, RefusesDamagedDataAndTheFontHelpersGiveNull)
{
    // Each case copies these bytes before changing them, so no damage carries over into the next.
    const auto good = bytesOf (assets::uiFontFile());
    struct Case
    {
        const char* name;
        std::function<std::vector<std::uint8_t>()> make;
    };
    // The table past the end starts 2 bytes before the end of the file, so its length runs over.
    // The overflowing length makes offset plus length wrap in 32 bits: 0x100 + 0xfffffff0 gives
    // 0xf0, which a careless check would accept. Renaming a tag to "xxxx" hides a required table
    // while the directory stays well formed. The last case claims 0x7fff subtables, whose 8-byte
    // records alone need 262136 bytes.
    const Case cases[] = {
        { "empty", [] { return std::vector<std::uint8_t>(); } },
        { "shorter than a header", [&] { return std::vector<std::uint8_t> (good.begin(), good.begin() + 11); } },
        { "table directory cut off", [&] { return std::vector<std::uint8_t> (good.begin(), good.begin() + 40); } },
        { "last byte missing", [&] { return std::vector<std::uint8_t> (good.begin(), good.end() - 1); } },
        { "web font, not TrueType", [&] { auto d = good; std::memcpy (d.data(), "wOF2", 4); return d; } },
        { "text", [] { const char t[] = "not a font at all, just some words in a row"; return std::vector<std::uint8_t> (t, t + sizeof t); } },
        { "table past the end", [&] { auto d = good; putU32 (d, recordOf (d, "name") + 8, (std::uint32_t) d.size() - 2); return d; } },
        { "table length overflows", [&] { auto d = good; putU32 (d, recordOf (d, "cmap") + 12, 0xfffffff0u); return d; } },
        { "no outlines", [&] { auto d = good; std::memcpy (d.data() + recordOf (d, "glyf"), "xxxx", 4); return d; } },
        { "no character map", [&] { auto d = good; std::memcpy (d.data() + recordOf (d, "cmap"), "xxxx", 4); return d; } },
        { "header magic broken", [&] { auto d = good; putU32 (d, u32At (d, recordOf (d, "head") + 8) + 12, 0); return d; } },
        { "character map subtables past its end",
          [&] { auto d = good; const auto at = u32At (d, recordOf (d, "cmap") + 8); d[at + 2] = 0x7f; d[at + 3] = 0xff; return d; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto data = c.make();
        FontFile file;
        EXPECT_FALSE (file.read (data.data(), data.size()));
        EXPECT_TRUE (file.lastError().isNotEmpty());
        EXPECT_FALSE (file.isValid());
        EXPECT_FALSE (file.maps ('A'));
        // The same bytes go through the helper, which must return null and not a typeface built on
        // damaged data.
        EXPECT_EQ (brisquel::appkit::chrome::typefaceFromFontData (data.data(), data.size()), nullptr);
    }

    // A failed read forgets an earlier good one.
    FontFile file;
    ASSERT_TRUE (file.read (good.data(), good.size()));
    // The header takes 12 bytes, so 11 fail at the first step. Even such an early refusal has to
    // clear the character map and the units of the good read.
    EXPECT_FALSE (file.read (good.data(), 11));
    EXPECT_FALSE (file.maps ('A'));
    EXPECT_EQ (file.unitsPerEm(), 0);
}

TEST (FontFile, SurvivesRandomDamage)
{
    // Under the sanitizers this shows that no damage makes the reader, or the font engine
    // behind `typefaceFromFontData`, read outside the data.
    const auto good = bytesOf (assets::uiFontFile());
    // A fixed seed repeats the same damage on every run, so a failing round can be reproduced.
    verdell::test::Random random (37);
    int accepted = 0;
    for (int round = 0; round < 150; ++round)
    {
        auto data = good;
        // Every third round overwrites 1 to 64 bytes, the others 1 to 4. Light damage gets past
        // the first checks more often and so reaches deeper code.
        const auto flips = 1 + random.below (round % 3 == 0 ? 64 : 4);
        // Most damage goes to the directory and the small tables at the front.
        for (std::size_t i = 0; i < flips; ++i)
            data[random.below (round % 2 == 0 ? std::min<std::size_t> (data.size(), 2048) : data.size())] = std::uint8_t (random.next());
        // Every fifth round also cuts the file at a random length, possibly to nothing, so offsets
        // that were good now point past the end.
        if (round % 5 == 0)
            data.resize (random.below (data.size()));

        FontFile file;
        if (file.read (data.data(), data.size()))
        {
            ++accepted;
            (void) file.maps ('A');
        }
        // Tried whatever the reader said above, since the helper has to refuse bad data by itself.
        // 'A' is used here as a glyph number, 65, not as a character; the outline is thrown away,
        // as only the walk through the glyph data matters.
        if (auto typeface = brisquel::appkit::chrome::typefaceFromFontData (data.data(), data.size()))
        {
            juce::Path glyph;
            (void) typeface->getOutlineForGlyph ('A', glyph);
        }
    }
    // If every file were refused, the rounds would never get as far as the character map lookup,
    // and the test would pass while showing little.
    EXPECT_GT (accepted, 0); // damage inside glyph data leaves a readable file
}
