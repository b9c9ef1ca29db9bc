// The product's about panel as a window shows it, in English and in German, with the
// product's own configuration and icon; the PNGs go to <build>/screenshots. Also the
// embedded icon itself. No check touches the network.

#include "appkit/updates/AboutPanel.h"
#include "appkit/updates/VersionStamp.h"
#include "tests/support/Screenshot.h"
#include "verdell/AboutConfig.h"
#include "verdell/BuildFacts.h"
#include "verdell/ProductAssets.h"
#include "verdell/Updates.h"

#include <gtest/gtest.h>

#include <memory>

using brisquel::appkit::UpdateChecker;
using brisquel::appkit::VersionBadge;

namespace
{
const juce::Colour backdrop (0xff1c1f26);

class Editor final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (backdrop); }
};

struct Shot
{
    juce::Image image;
    juce::Rectangle<int> panel; // in the image
    juce::StringArray texts;
};

Shot shoot (const juce::String& language)
{
    juce::TemporaryFile settingsPath (".settings");
    verdell::Updates::Store store (settingsPath.getFile());
    auto config = verdell::Updates::checkerConfig (verdell::BuildFacts::versionText(), store);
    config.makeRequest = [] (const juce::String&, const juce::String&, int) { return std::unique_ptr<UpdateChecker::Request>(); };
    UpdateChecker checker (std::move (config));

    Editor editor;
    editor.setOpaque (true);
    VersionBadge badge (checker, verdell::aboutConfig(), "Standalone");
    badge.setLanguage (language);
    editor.addChildComponent (badge);
    verdell::test::showOnDesktop (editor, { 30, 30, 680, 560 });
    badge.showAbout (&editor);

    Shot shot;
    shot.panel = badge.overlay()->panel().getBoundsInParent();
    shot.texts = badge.overlay()->panel().shownTexts();
    juce::String error;
    shot.image = verdell::test::captureWindow (editor, &error);
    EXPECT_TRUE (shot.image.isValid()) << error;
    if (shot.image.isValid())
    {
        EXPECT_NE (verdell::test::writePng (shot.image, "about_panel_" + language), juce::File());
    }
    editor.removeFromDesktop();
    return shot;
}
} // namespace

TEST (AboutScreenshots, EnglishAndGerman)
{
    const auto english = shoot ("en");
    const auto german = shoot ("de");
    ASSERT_TRUE (english.image.isValid());
    ASSERT_TRUE (german.image.isValid());

    for (const auto* shot : { &english, &german })
    {
        EXPECT_FALSE (verdell::test::isBlank (shot->image));
        const auto& p = shot->panel;
        // The brand mark with the icon, the build stamp table and the update section.
        EXPECT_TRUE (verdell::test::regionDiffers (shot->image, { p.getX() + 14, p.getY() + 12, p.getWidth() - 28, 72 },
                                                   juce::Colour (0xff111119), 500));
        EXPECT_TRUE (verdell::test::regionDiffers (shot->image, { p.getX() + 14, p.getY() + 97, p.getWidth() - 28, 72 },
                                                   juce::Colour (0xff111119), 300));
    }

    // The update section's rows ("Check for updates", the daily switch, the privacy line)
    // read differently in the two languages, in text and in pixels.
    EXPECT_NE (english.texts.joinIntoString ("|"), german.texts.joinIntoString ("|"));
    EXPECT_TRUE (german.texts.contains ("Automatisch, einmal am Tag")) << german.texts.joinIntoString ("|");
    const auto& p = english.panel;
    const juce::Rectangle<int> section (p.getX() + 14, p.getY() + 97 + 18 * 4 + 11 + 36 + 8, p.getWidth() - 28, 26 + 2 + 18);
    ASSERT_EQ (english.panel, german.panel);
    int differing = 0;
    for (int y = section.getY(); y < section.getBottom(); ++y)
        for (int x = section.getX(); x < section.getRight(); ++x)
            differing += english.image.getPixelAt (x, y) != german.image.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 200);
}

TEST (AboutScreenshots, ProductIcon)
{
    const auto blob = verdell::assets::productIcon();
    const auto icon = juce::ImageFileFormat::loadFrom (blob.data, blob.size);
    ASSERT_TRUE (icon.isValid());
    EXPECT_EQ (icon.getWidth(), 1024);
    EXPECT_EQ (icon.getHeight(), 1024);
    // Transparent outside the 824-pixel artwork, opaque inside it.
    EXPECT_EQ (icon.getPixelAt (50, 50).getAlpha(), 0);
    EXPECT_EQ (icon.getPixelAt (1023 - 50, 512).getAlpha(), 0);
    EXPECT_EQ (icon.getPixelAt (512, 120).getAlpha(), 255);
    EXPECT_EQ (icon.getPixelAt (512, 512).getAlpha(), 255);

    // Drawn at size 100, the artwork spans 100 pixels: the icon's square is 1024/824 larger.
    juce::Image canvas (juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g (canvas);
        verdell::drawProductIcon (g, 100.0f, 100.0f, 100.0f);
    }
    EXPECT_EQ (canvas.getPixelAt (100, 100).getAlpha(), 255);
    EXPECT_GT (canvas.getPixelAt (100, 52).getAlpha(), 200);
    EXPECT_EQ (canvas.getPixelAt (100, 45).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (45, 100).getAlpha(), 0);
}

TEST (AboutScreenshots, StampAndBadge)
{
    // The stamp without and with a known newer release, and the badge beside them.
    juce::TemporaryFile settingsPath (".settings");
    verdell::Updates::Store store (settingsPath.getFile());
    UpdateChecker checker (verdell::Updates::checkerConfig (verdell::BuildFacts::versionText(), store));

    Editor editor;
    editor.setOpaque (true);
    // The plain stamp's checker has no settings, so its 2 Hz poll can never find the key.
    auto bare = verdell::Updates::checkerConfig (verdell::BuildFacts::versionText(), store);
    bare.settings = {};
    UpdateChecker bareChecker (std::move (bare));
    brisquel::appkit::VersionStamp plain (bareChecker, "Standalone");
    store.settings().setValue ("updateLastSeenLatest", "1.2.3");
    brisquel::appkit::VersionStamp hinted (checker, "Standalone");
    VersionBadge badge (checker, verdell::aboutConfig(), "Standalone");
    for (auto* stamp : { &plain, &hinted })
        stamp->setSize ((int) std::ceil (stamp->textWidth (stamp->fullText())) + 14, 16);
    plain.setTopLeftPosition (20, 12);
    hinted.setTopLeftPosition (20, 40);
    badge.setBounds (20, 68, 200, 36);
    editor.addAndMakeVisible (plain);
    editor.addAndMakeVisible (hinted);
    editor.addAndMakeVisible (badge);
    verdell::test::showOnDesktop (editor, { 30, 30, 260, 120 });
    juce::String error;
    const auto image = verdell::test::captureWindow (editor, &error);
    ASSERT_TRUE (image.isValid()) << error;
    EXPECT_NE (verdell::test::writePng (image, "about_stamp_and_badge"), juce::File());
    editor.removeFromDesktop();

    EXPECT_TRUE (hinted.showsNewerRelease());
    EXPECT_TRUE (verdell::test::regionDiffers (image, plain.getBounds(), backdrop, 30));
    EXPECT_TRUE (verdell::test::regionDiffers (image, badge.getBounds(), backdrop, 60));
    // The warm dot sits left of the hinted stamp's text.
    const float textLeft = (float) hinted.getWidth() - hinted.textWidth (hinted.shownText());
    const juce::Rectangle<int> dot (hinted.getX() + (int) textLeft - 10, hinted.getBounds().getCentreY() - 4, 8, 8);
    EXPECT_TRUE (verdell::test::regionDiffers (image, dot, backdrop, 10));
    EXPECT_FALSE (verdell::test::regionDiffers (image, dot.translated (0, -28), backdrop, 10)) << "no dot without a newer release";
}
