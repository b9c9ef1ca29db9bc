// The embedded typefaces, the fonts made from them and their fallbacks, and the theme
// record that carries a typeface into every widget.

#include "appkit/chrome/ChromeTheme.h"
#include "appkit/chrome/Fonts.h"
#include "appkit/chrome/TrackedText.h"

#include <gtest/gtest.h>

namespace chrome = brisquel::appkit::chrome;

TEST (Typefaces, LoadOnceAndAreTheSameObjectEveryCall)
{
    const auto brand = chrome::brandTypeface();
    const auto ui = chrome::uiTypeface();
    ASSERT_NE (brand, nullptr);
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (brand->getName(), "Michroma");
    EXPECT_EQ (ui->getName(), "Science Gothic");
    EXPECT_NE (brand.get(), ui.get());

    // Counted while `brand` holds a reference, so the later checks compare differences and do not
    // depend on how many references exist elsewhere.
    const auto count = brand->getReferenceCount();
    {
        const auto again = chrome::brandTypeface();
        EXPECT_EQ (again.get(), brand.get());
        EXPECT_EQ (brand->getReferenceCount(), count + 1); // every caller gets its own reference
    }
    EXPECT_EQ (brand->getReferenceCount(), count);
    EXPECT_EQ (chrome::uiTypeface().get(), ui.get());
}

TEST (Typefaces, FontsUseTheEmbeddedFacesAtTheGivenPixelHeight)
{
    for (const float height : { 9.0f, 13.0f, 100.0f })
    {
        const auto brand = chrome::brandFont (height);
        const auto ui = chrome::uiFont (height);
        // Compares the objects, not the names: the font has to carry the embedded face itself and
        // not one the system finds under the same name.
        EXPECT_EQ (brand.getTypefacePtr().get(), chrome::brandTypeface().get());
        EXPECT_EQ (ui.getTypefacePtr().get(), chrome::uiTypeface().get());
        EXPECT_FLOAT_EQ (brand.getHeight(), height);
        EXPECT_FLOAT_EQ (ui.getHeight(), height);
        EXPECT_EQ (brand.getTypefaceName(), "Michroma");
    }
}

TEST (Typefaces, MissingTypefaceFallsBackToTheDefaultFace)
{
    // The fallback style matters only because the typeface is null. Bold and plain are the two
    // styles that the brand and text fonts fall back to further below.
    const auto bold = chrome::fontIn (nullptr, 17.0f, chrome::FallbackStyle::bold);
    const auto plain = chrome::fontIn (nullptr, 13.0f, chrome::FallbackStyle::plain);
    EXPECT_TRUE (bold.isBold());
    EXPECT_FLOAT_EQ (bold.getHeight(), 17.0f);
    EXPECT_FALSE (plain.isBold());
    EXPECT_FLOAT_EQ (plain.getHeight(), 13.0f);
    EXPECT_EQ (plain.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    // The first four bytes are a valid TrueType version, so a check of the version alone would
    // accept this. The next two, a space and an "n", read as 0x206e or 8302 tables, far more than
    // the data can hold. An array with `sizeof` is needed because the text begins with a zero
    // byte.
    const char junk[] = "\x00\x01\x00\x00 nothing after the version";
    EXPECT_EQ (chrome::typefaceFromFontData (junk, sizeof junk), nullptr);
    EXPECT_EQ (chrome::typefaceFromFontData (nullptr, 0), nullptr);
}

TEST (Typefaces, TextTheEmbeddedFaceCannotDrawFallsBackWhole)
{
    struct Case
    {
        const char* text;
        bool brandDraws, uiDraws;
    };
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, so "\x9f" and "e" would merge into one. In the Chinese row two unmapped characters
    // send the whole text to the fallback, the Latin part included, so one line never mixes faces.
    // An empty text has nothing that could be missing.
    const Case cases[] = {
        { "VERDELL", true, true },
        { "Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 \xc4\x9f" "e\xc8\x99", true, true }, // Polish, Turkish, Romanian letters
        { "\xd0\x97\xd0\xb0\xd0\xba\xd1\x80\xd0\xb8\xd1\x82\xd0\xb8", false, true }, // Закрити
        { "Mix \xe6\xb7\xb7\xe5\x90\x88", false, false },                            // CJK inside Latin
        { "", true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto text = juce::String::fromUTF8 (c.text);
        const auto brand = chrome::brandFont (20.0f);
        const auto ui = chrome::uiFont (20.0f);
        EXPECT_EQ (chrome::embeddedFaceCanDraw (brand, text), c.brandDraws);
        EXPECT_EQ (chrome::embeddedFaceCanDraw (ui, text), c.uiDraws);

        const auto forBrand = chrome::fontForText (brand, text);
        const auto forUi = chrome::fontForText (ui, text);
        // Works both ways: drawable text keeps the very same typeface, and undrawable text must
        // get a different one.
        EXPECT_EQ (forBrand.getTypefacePtr() == brand.getTypefacePtr(), c.brandDraws);
        EXPECT_EQ (forUi.getTypefacePtr() == ui.getTypefacePtr(), c.uiDraws);
        EXPECT_FLOAT_EQ (forBrand.getHeight(), 20.0f);
        EXPECT_FLOAT_EQ (forUi.getHeight(), 20.0f);
        // The fallback keeps the character of the font it replaces: bold for the brand face, plain
        // for the text face, both at the height asked for.
        if (! c.brandDraws)
        {
            EXPECT_TRUE (forBrand.isBold());
        }
        if (! c.uiDraws)
        {
            EXPECT_FALSE (forUi.isBold());
        }
    }

    // Other fonts are left to the framework.
    const juce::Font other (15.0f);
    // The answer is true even for a Chinese character, because the character maps are consulted
    // only for the two embedded faces.
    EXPECT_TRUE (chrome::embeddedFaceCanDraw (other, juce::String::fromUTF8 ("\xe6\xb7\xb7")));
}

TEST (ChromeTheme, DefaultsAndTypefaceReferences)
{
    const chrome::ChromeTheme defaults;
    EXPECT_EQ (defaults.background.getARGB(), 0xff0e1014u);
    // The first two digits are the alpha: 0x12 is white at about 7 percent, 0x99 in the dim text
    // 60 percent.
    EXPECT_EQ (defaults.hairline.getARGB(), 0x12ffffffu);
    EXPECT_EQ (defaults.accent.getARGB(), 0xff9778ffu);
    EXPECT_EQ (defaults.accentAlt.getARGB(), 0xffff8a3du);
    EXPECT_EQ (defaults.text.getARGB(), 0xffd8d8d8u);
    EXPECT_EQ (defaults.textDim.getARGB(), 0x99ffffffu);
    EXPECT_EQ (defaults.textBright.getARGB(), 0xffffffffu);
    EXPECT_EQ (defaults.typeface, nullptr);
    EXPECT_EQ (defaults.tracking, 0.0f);

    const auto typeface = chrome::uiTypeface();
    // Taken with one reference held here, so the object outlives the block and its count can still
    // be read at the end.
    const auto base = typeface->getReferenceCount();
    {
        chrome::ChromeTheme theme;
        theme.typeface = typeface;
        theme.tracking = 0.06f;
        EXPECT_EQ (typeface->getReferenceCount(), base + 1);

        auto& self = theme; // through a reference, so the compiler sees no self-assignment
        // Self-assignment must leave the count alone: one release too many or one reference too
        // many would show in the next line.
        theme = self;
        EXPECT_EQ (typeface->getReferenceCount(), base + 1);
        EXPECT_EQ (theme.typeface.get(), typeface.get());

        const auto copy = theme;
        EXPECT_EQ (typeface->getReferenceCount(), base + 2);
        EXPECT_FLOAT_EQ (copy.tracking, 0.06f);
    }
    // Both the theme and its copy are gone here, so each must have given back exactly one
    // reference.
    EXPECT_EQ (typeface->getReferenceCount(), base);
}

TEST (TypographicApostrophes, ReplacesEachPlainApostrophe)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Two apostrophes in a row become two separate marks and are not joined into a double quote.
    // The accented row has multi-byte letters on both sides of the apostrophe, which shows that
    // replacing it does not cut into its neighbours.
    const Case cases[] = {
        { "it's", "it\xe2\x80\x99s" },
        { "Verdell", "Verdell" },
        { "''", "\xe2\x80\x99\xe2\x80\x99" },
        { "", "" },
        { "d\xc3\xa9j\xc3\xa0 l'\xc3\xa9t\xc3\xa9", "d\xc3\xa9j\xc3\xa0 l\xe2\x80\x99\xc3\xa9t\xc3\xa9" }, // other bytes untouched
    };
    for (const auto& c : cases)
        EXPECT_EQ (chrome::typographicApostrophes (c.in), juce::String::fromUTF8 (c.out)) << c.in;

    // Four bytes go in; the apostrophe's single byte becomes three.
    EXPECT_EQ (chrome::typographicApostrophes ("it's").getNumBytesAsUTF8(), 6u); // two bytes longer
}
