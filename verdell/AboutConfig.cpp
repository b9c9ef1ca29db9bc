/*
 * Fills the configuration of the version badge and supplies the function that draws its icon.
 * aboutConfig copies the identity from Updates and the commit and stamp from BuildFacts, then
 * hands over drawProductIcon as a callback, so the drawing happens later, whenever the badge calls
 * it.
 */
#include "verdell/AboutConfig.h"

#include "verdell/BuildFacts.h"
#include "verdell/ProductAssets.h"
#include "verdell/Updates.h"

namespace verdell
{
namespace
{
constexpr float iconPixels = 1024.0f;
constexpr float artworkPixels = 824.0f;

juce::String fromView (std::string_view text)
{
    // The length is passed because a string view need not end in a null byte.
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

void drawProductIcon (juce::Graphics& g, float centreX, float centreY, float size)
{
    const auto blob = assets::productIcon();
    const auto image = juce::ImageCache::getFromMemory (blob.data, (int) blob.size);
    if (! image.isValid())
        return;
    // Scales the whole image up so that the artwork inside it, not its margin, spans the size: for
    // 412 the side is 412 × 1024 / 824 = 512.
    const float side = size * iconPixels / artworkPixels;
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, juce::Rectangle<float> (side, side).withCentre ({ centreX, centreY }),
                 juce::RectanglePlacement::stretchToFit);
}

brisquel::appkit::VersionBadge::Config aboutConfig()
{
    brisquel::appkit::VersionBadge::Config config;
    const auto& identity = Updates::product();
    config.identity = identity;
    config.productLink = fromView (identity.pageUrl) + "?utm_source=" + fromView (identity.id) + "&utm_medium=plugin";

    config.commit = BuildFacts::commit();
    config.buildStamp = BuildFacts::buildStamp();
    config.dirty = false;
    config.os = "Linux";
    config.arch = "x86_64";
    config.drawIcon = drawProductIcon;

    config.components.push_back ({ "brisquel-space-core", "v0.7.0", {}, {}, {} });
    config.components.push_back ({ "lumivex", "verdell-pin-2", {}, {}, {} });
    // JUCE's version text starts with its name and a space; only what follows the space is kept.
    config.components.push_back ({ "JUCE", juce::SystemStats::getJUCEVersion().fromFirstOccurrenceOf (" ", false, false), {}, {}, {} });

    config.accent = juce::Colour (0xff9778ff);
    config.link = juce::Colour (0xffb9a6ff);
    config.highlight = juce::Colour (0xffff8a3d);
    config.text = juce::Colour (0xffdedde8);
    config.background = juce::Colour (0xff111119);
    return config;
}
} // namespace verdell
