/*
 * Parses the embedded SVG on the first request and hands out one recoloured copy per tint, cached
 * by the tint's ARGB value. A request passes from logoDrawable to the singleton cache, which
 * copies the untouched original and recolours the copy's shapes from the top down. The cache owns
 * the drawables, so a caller must not delete the pointer it gets or keep it past framework
 * shutdown.
 */
#include "appkit/chrome/Logo.h"

#include "appkit/chrome/ChromeAssets.h"

#include <cmath>
#include <map>
#include <memory>

namespace brisquel::appkit::chrome
{
namespace
{
const juce::Colour lightTone { 0xffffffff };
const juce::Colour middleTone { 0xff999999 };
const juce::Colour darkTone { 0xff444444 };

// Scales RGB and keeps alpha, rounding to nearest: 255 × 0.45 = 114.75 becomes 115. The factor
// must stay within 0 to 1 for the result to fit the byte.
juce::Colour scaled (juce::Colour tint, float factor)
{
    const auto channel = [factor] (juce::uint8 c) { return (juce::uint8) std::lround ((float) c * factor); };
    return juce::Colour (channel (tint.getRed()), channel (tint.getGreen()), channel (tint.getBlue()), tint.getAlpha());
}

/** Recolours every tone at once, so a tint that equals one of the tones is not changed
    a second time. */
void recolour (juce::Drawable& drawable, juce::Colour tint)
{
    if (auto* shape = dynamic_cast<juce::DrawableShape*> (&drawable))
    {
        const auto fill = shape->getFill();
        if (fill.isColour())
        {
            // Equality includes alpha, so a half-transparent white matches no tone and keeps its
            // colour.
            const auto c = fill.colour;
            if (c == lightTone)
                shape->setFill (scaled (tint, 1.0f));
            else if (c == middleTone)
                shape->setFill (scaled (tint, 0.8f));
            else if (c == darkTone)
                shape->setFill (scaled (tint, 0.45f));
        }
    }
    for (auto* child : drawable.getChildren())
        if (auto* d = dynamic_cast<juce::Drawable*> (child))
            recolour (*d, tint);
}

/** The parsed logo and its tinted copies, freed when the framework shuts down. */
class LogoCache : private juce::DeletedAtShutdown
{
public:
    // Resets the static instance pointer, which would otherwise dangle after shutdown deletes the
    // object.
    ~LogoCache() override { clearSingletonInstance(); }

    const juce::Drawable* get (juce::Colour tint)
    {
        if (! parsed)
        {
            // Set before parsing, so that a failed parse is remembered and not retried on every
            // call.
            parsed = true;
            if (auto xml = juce::parseXML (logoSvgText()))
                plain = juce::Drawable::createFromSVG (*xml);
        }
        if (plain == nullptr || tint == lightTone)
            return plain.get();

        auto& entry = tinted[tint.getARGB()];
        if (entry == nullptr)
        {
            entry = plain->createCopy();
            recolour (*entry, tint);
        }
        return entry.get();
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (LogoCache)

private:
    std::unique_ptr<juce::Drawable> plain;
    std::map<juce::uint32, std::unique_ptr<juce::Drawable>> tinted;
    bool parsed = false;
};

JUCE_IMPLEMENT_SINGLETON (LogoCache)
} // namespace

juce::String logoSvgText()
{
    const auto blob = assets::logoSvg();
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (blob.data), (int) blob.size);
}

const juce::Drawable* logoDrawable (juce::Colour tint)
{
    JUCE_ASSERT_MESSAGE_THREAD
    return LogoCache::getInstance()->get (tint);
}
} // namespace brisquel::appkit::chrome
