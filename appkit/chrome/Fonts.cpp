#include "appkit/chrome/Fonts.h"

#include "appkit/chrome/ChromeAssets.h"
#include "appkit/chrome/FontFile.h"

#if JUCE_LINUX || JUCE_BSD
 #include <ft2build.h>
 #include FT_FREETYPE_H
#endif

namespace brisquel::appkit::chrome
{
namespace
{
/** An embedded typeface with the character map it was read with. */
struct EmbeddedFace
{
    juce::Typeface::Ptr typeface;
    FontFile file;
    FallbackStyle fallback = FallbackStyle::plain;
};

/** True when the platform's font engine opens the data as a face. On Linux the framework
    does not check this itself: data FreeType refuses leaves it holding a null face, which
    it then dereferences. */
bool fontEngineOpens (const void* data, std::size_t size)
{
#if JUCE_LINUX || JUCE_BSD
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;
    FT_Face face = nullptr;
    const bool opened = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0;
    if (opened)
        FT_Done_Face (face);
    FT_Done_FreeType (library);
    return opened;
#else
    juce::ignoreUnused (data, size);
    return true;
#endif
}

/** Hands checked font data to the font engine, which copies it. */
juce::Typeface::Ptr createTypeface (const void* data, std::size_t size)
{
    if (! fontEngineOpens (data, size))
        return nullptr;
    auto typeface = juce::Typeface::createSystemTypefaceFor (data, size);
    // The font engine gives an empty name to data it could not open.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;
    return typeface;
}

EmbeddedFace loadFace (assets::Blob blob, FallbackStyle fallback)
{
    EmbeddedFace face;
    face.fallback = fallback;
    if (face.file.read (blob.data, blob.size))
        face.typeface = createTypeface (blob.data, blob.size);
    return face;
}

// Thread-safe one-time initialisation: the first call may come from the GL render thread.
const EmbeddedFace& brandFace()
{
    static const EmbeddedFace face = loadFace (assets::brandFontFile(), FallbackStyle::bold);
    return face;
}

const EmbeddedFace& uiFace()
{
    static const EmbeddedFace face = loadFace (assets::uiFontFile(), FallbackStyle::plain);
    return face;
}

/** The embedded face `font` is in, or null for any other font. */
const EmbeddedFace* embeddedFaceOf (const juce::Font& font)
{
    const auto* typeface = font.getTypefacePtr().get();
    if (typeface == nullptr)
        return nullptr;
    for (const auto* face : { &brandFace(), &uiFace() })
        if (face->typeface.get() == typeface)
            return face;
    return nullptr;
}

juce::Font defaultFont (float height, FallbackStyle style)
{
    return juce::Font (height, style == FallbackStyle::bold ? juce::Font::bold : juce::Font::plain);
}
} // namespace

juce::Typeface::Ptr brandTypeface()
{
    return brandFace().typeface;
}

juce::Typeface::Ptr uiTypeface()
{
    return uiFace().typeface;
}

juce::Font fontIn (const juce::Typeface::Ptr& typeface, float height, FallbackStyle fallback)
{
    if (typeface == nullptr)
        return defaultFont (height, fallback);
    return juce::Font (typeface).withHeight (height);
}

juce::Font brandFont (float height)
{
    return fontIn (brandFace().typeface, height, FallbackStyle::bold);
}

juce::Font uiFont (float height)
{
    return fontIn (uiFace().typeface, height, FallbackStyle::plain);
}

juce::Typeface::Ptr typefaceFromFontData (const void* data, std::size_t size)
{
    FontFile file;
    return file.read (data, size) ? createTypeface (data, size) : nullptr;
}

bool embeddedFaceCanDraw (const juce::Font& font, const juce::String& text)
{
    const auto* face = embeddedFaceOf (font);
    return face == nullptr || face->file.mapsAll (text);
}

juce::Font fontForText (const juce::Font& font, const juce::String& text)
{
    const auto* face = embeddedFaceOf (font);
    if (face == nullptr || face->file.mapsAll (text))
        return font;
    return defaultFont (font.getHeight(), face->fallback).withExtraKerningFactor (font.getExtraKerningFactor());
}
} // namespace brisquel::appkit::chrome
