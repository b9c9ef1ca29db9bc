// Pictures of the control strip as a window on the X server shows it, at the editor's
// 1000-pixel width: at rest, in use, and drawn at twice the size as a full-screen editor
// scales it. The PNGs go to <build>/screenshots; the checks fail when a control draws
// nothing or a knob does not follow its value.

#include "tests/support/Screenshot.h"
#include "tests/verdell/ui/StripFixture.h"
#include "verdell/ui/Palette.h"
#include "verdell/ui/Panel.h"

using namespace verdell::test;
using verdell::ui::Panel;
namespace palette = verdell::ui::palette;

namespace
{
/** The strip at 1000 × 100 as the editor lays it out at its own size. */
class StripPicture : public StripTest
{
protected:
    void SetUp() override
    {
        panel = std::make_unique<Panel> (tree);
        panel->setReservedRight (18);
        // Low on the screen, clear of the windows the other drawing tests put near the top
        // left, since the X server shows only what no other window covers.
        showOnDesktop (*panel, { 560, 860, 1000, 100 });
    }

    void TearDown() override { panel->removeFromDesktop(); }

    /** What the window shows now, also written as `name`. */
    juce::Image shoot (const juce::String& name)
    {
        juce::String error;
        auto image = captureWindow (*panel, &error);
        EXPECT_TRUE (image.isValid()) << error;
        if (image.isValid())
        {
            EXPECT_EQ (image.getBounds(), panel->getLocalBounds());
            EXPECT_NE (writePng (image, name), juce::File()) << name;
        }
        return image;
    }

    /** Every control, with a name for the messages. */
    [[nodiscard]] std::vector<std::pair<juce::String, juce::Component*>> controls()
    {
        std::vector<std::pair<juce::String, juce::Component*>> all;
        for (int i = 0; i < Panel::knobCount; ++i)
            all.emplace_back (panel->getKnob (i).getLabel(), &panel->getKnob (i));
        all.emplace_back ("springs", &panel->getSprings());
        all.emplace_back ("lock", &panel->getLock());
        all.emplace_back ("kick", &panel->getKickPad());
        all.emplace_back ("tank", &panel->getLookPicker());
        return all;
    }

    std::unique_ptr<Panel> panel;
};

/** How many pixels of `area` differ between two pictures of the same size. */
int pixelsChanged (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            changed += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return changed;
}

/** How many pixels of `area` are close to `colour` in hue and strength. */
int pixelsLike (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    const auto clipped = area.getIntersection (image.getBounds());
    return clipped.getWidth() * clipped.getHeight() - pixelsDiffering (image, clipped, colour, tolerance);
}
} // namespace

TEST_F (StripPicture, EveryControlDrawsOnThePanel)
{
    const auto image = shoot ("strip_1000");
    ASSERT_TRUE (image.isValid());
    EXPECT_FALSE (isBlank (image));
    // The margin left of the first knob is bare panel.
    EXPECT_EQ (pixelsDiffering (image, { 0, 2, 20, 96 }, palette::panel, 1), 0);

    for (const auto& [name, control] : controls())
    {
        SCOPED_TRACE (name);
        const auto area = control->getBounds();
        // Caption, body and value: a few hundred pixels unlike the panel, in each strip.
        EXPECT_GT (pixelsDiffering (image, area, palette::panel, 12), 400);
        EXPECT_GT (pixelsDiffering (image, area.withHeight (17), palette::panel, 40), 20);           // title
        EXPECT_GT (pixelsDiffering (image, area.withTrimmedTop (17).withTrimmedBottom (19), palette::panel, 6), 200);
        if (control != &panel->getLookPicker())
        {
            EXPECT_GT (pixelsDiffering (image, area.withTrimmedTop (area.getHeight() - 19), palette::panel, 40), 20); // value
        }
    }
    // The default selections are lit in the accent: "4" springs, the MK-II model, look A.
    EXPECT_GT (pixelsLike (image, panel->getSprings().getBounds(), palette::panel.overlaidWith (palette::accent.withAlpha (0.6f)), 6), 300);
    EXPECT_GT (pixelsLike (image, panel->getLookPicker().getBounds(), palette::panel.overlaidWith (palette::accent.withAlpha (0.6f)), 6), 600);
}

TEST_F (StripTest, AKnobRedrawsWhenItsValueChanges)
{
    // The strip's own drawing, which windows of other tests on the shared display cannot touch.
    Panel panel (tree);
    panel.setBounds (0, 0, 1000, 100);
    panel.setReservedRight (18);
    setValue ("decay", 0.1f);
    setValue ("mix", 0.3f);
    panel.refresh();
    const auto before = snapshotOf (panel);
    setValue ("decay", 0.9f);
    panel.refresh();
    const auto after = snapshotOf (panel);
    EXPECT_NE (writePng (after, "strip_1000_decay_90"), juce::File());

    const auto decay = panel.getKnob (Panel::decayKnob).getBounds();
    const auto mix = panel.getKnob (Panel::mixKnob).getBounds();
    EXPECT_GT (pixelsChanged (before, after, decay.withTrimmedTop (17).withTrimmedBottom (19)), 150); // arc and pointer
    EXPECT_GT (pixelsChanged (before, after, decay.withTrimmedTop (decay.getHeight() - 19)), 20);     // its value text
    EXPECT_EQ (pixelsChanged (before, after, decay.withHeight (17)), 0);                               // not its title
    EXPECT_EQ (pixelsChanged (before, after, mix), 0);
}

TEST_F (StripPicture, ControlsInUse)
{
    // A knob hovered, another typed into, the lock on, the kick pad pressed with three
    // segments lit, and the pointer over a segment and over a look.
    auto& tone = panel->getKnob (Panel::toneKnob);
    tone.mouseEnter (mouseEvent (tone, { 37.0f, 40.0f }, { 37.0f, 40.0f }, {}));
    setValue ("tone", 0.62f);
    setValue ("lock", 1.0f);
    setValue ("springs", 0.5f);
    panel->refresh();
    auto& decay = panel->getKnob (Panel::decayKnob);
    press (decay, { 37.0f, 80.0f });
    ASSERT_NE (decay.getInlineEditor(), nullptr);
    auto& kick = panel->getKickPad();
    press (kick, { 36.0f, 44.0f });
    kick.setLevel (0.6f);
    auto& springs = panel->getSprings();
    springs.mouseMove (mouseEvent (springs, springs.segmentBounds (0).getCentre(), springs.segmentBounds (0).getCentre(), {}));
    auto& picker = panel->getLookPicker();
    const auto lookC = picker.itemBounds (1, 2).getCentre();
    picker.mouseMove (mouseEvent (picker, lookC, lookC, {}));

    const auto image = shoot ("strip_1000_in_use");
    ASSERT_TRUE (image.isValid());
    const auto orange = pixelsLike (image, kick.getBounds(), palette::orange, 30);
    EXPECT_GT (orange, 300); // the lit body and ring
    EXPECT_GT (pixelsLike (image, panel->getLock().getBounds(), palette::accent, 30), 300);
    // The inline editor: its ink field, outlined in the accent, over the value strip.
    const auto field = decay.getInlineEditor()->getBounds() + decay.getPosition();
    EXPECT_GT (pixelsLike (image, field.reduced (2), palette::ink, 3), 300);
    EXPECT_GT (pixelsLike (image, field.withHeight (1), palette::accent, 30), 50);
    release (kick, { 36.0f, 44.0f }, { 36.0f, 44.0f });

    // A fully lit ring on a released pad: the ring's orange alone.
    kick.setLevel (1.0f);
    const auto ringOnly = shoot ("strip_1000_ring");
    EXPECT_GT (pixelsLike (ringOnly, kick.getBounds(), palette::orange, 30), 60);
    EXPECT_LT (pixelsLike (ringOnly, kick.getBounds(), palette::orange, 30), orange);
}

TEST_F (StripTest, TheStripScaledTwiceForAFullScreenEditor)
{
    Panel panel (tree);
    panel.setBounds (0, 0, 1000, 100);
    panel.setReservedRight (18);
    const auto image = snapshotOf (panel, 2.0f);
    ASSERT_EQ (image.getWidth(), 2000);
    EXPECT_NE (writePng (image, "strip_2000"), juce::File());
    for (int i = 0; i < Panel::knobCount; ++i)
    {
        const auto area = panel.getKnob (i).getBounds() * 2;
        EXPECT_GT (pixelsDiffering (image, area, palette::panel, 12), 1600) << i;
    }
}
