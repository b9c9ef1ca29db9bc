// The DSP-load badge and the load report over a meter of the test's own: texts, colours,
// sizes, buttons, the "COPIED" countdown in ticks, the report text and the history bars.

#include "appkit/chrome/LoadPanel.h"
#include "appkit/chrome/PerfBadge.h"
#include "tests/appkit/chrome/SyntheticMouse.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

#include <memory>

using brisquel::appkit::LoadPanel;
using brisquel::appkit::LoadSnapshot;
using brisquel::appkit::PerfBadge;
using verdell::test::mouseEventAt;

namespace
{
/** A meter whose figures the test sets; counts resets. */
struct FakeMeter
{
    // Tests edit this in place; each read() hands the panel a copy of its current state.
    LoadSnapshot snapshot;
    int resets = 0;
};

// Refers to the test's meter instead of owning it. The panel owns the source, so the test can
// still set figures and count resets through the meter after handing the source over.
class FakeSource final : public brisquel::appkit::LoadSource
{
public:
    explicit FakeSource (FakeMeter& m) : meter (m) {}
    LoadSnapshot read() const override { return meter.snapshot; }
    void resetPeaks() override { ++meter.resets; }

private:
    FakeMeter& meter;
};

// The meter must outlive the returned panel, whose source keeps a reference to it; the tests
// declare the meter first, so it is destroyed last.
std::unique_ptr<LoadPanel> panelOn (FakeMeter& meter, LoadPanel::Config config = {})
{
    auto panel = std::make_unique<LoadPanel> (std::make_unique<FakeSource> (meter), config);
    return panel;
}

// Compares each channel, alpha included, on its own. The default tolerance of 2 absorbs rounding
// in blended colours; flat colours are compared exactly instead.
bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// Draws the component and its children into a cleared image without a window, so untouched pixels
// stay transparent.
juce::Image painted (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST (PerfBadge, TextAndColourFollowTheStats)
{
    PerfBadge badge ({ "DSP load: click for more" });
    EXPECT_EQ (PerfBadge::text (badge.stats()), "0 smp  0.0%");
    EXPECT_EQ (badge.getTooltip(), "DSP load: click for more");
    EXPECT_EQ (badge.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    struct Case
    {
        int latency;
        float load;
        const char* text;
        std::size_t level;
    };
    // The rows sit on both sides of each limit: 49.9 is still level 0, 50.0 is level 1, 79.94 is
    // still level 1 and 80.0 is level 2. The load is rounded to one decimal, 3.44 to 3.4 and 3.46
    // to 3.5, and is not capped at 100.
    const Case cases[] = {
        { 512, 3.44f, "512 smp  3.4%", 0 }, { 512, 3.46f, "512 smp  3.5%", 0 }, { 0, 49.9f, "0 smp  49.9%", 0 },
        { 64, 50.0f, "64 smp  50.0%", 1 },  { 64, 79.94f, "64 smp  79.9%", 1 }, { 8192, 80.0f, "8192 smp  80.0%", 2 },
        { 1, 250.0f, "1 smp  250.0%", 2 },
    };
    for (const auto& c : cases)
    {
        badge.setStats ({ c.latency, 0.0f, c.load });
        EXPECT_EQ (PerfBadge::text (badge.stats()), c.text);
        EXPECT_EQ (badge.textColour(), badge.levelColours[c.level]) << c.text;
    }
    // The loop compares with the badge's own table, so the default colours are pinned here
    // separately.
    EXPECT_EQ (badge.levelColours[0].getARGB(), 0xff70707au);
    EXPECT_EQ (badge.levelColours[1].getARGB(), 0xffe0b020u);
    EXPECT_EQ (badge.levelColours[2].getARGB(), 0xffe06060u);
}

TEST (PerfBadge, DrawsRightAlignedAndClicksOnlyInside)
{
    PerfBadge badge ({});
    badge.setSize (120, 22);
    badge.setStats ({ 512, 10.0f, 3.4f });
    const auto image = painted (badge);
    const auto textWidth = PerfBadge::font().getStringWidthFloat ("512 smp  3.4%");
    EXPECT_GT (verdell::test::pixelsDiffering (image, { 120 - (int) textWidth, 0, (int) textWidth, 22 }, juce::Colours::transparentBlack), 40);
    // Left of the text nothing may be drawn. The 2 px of slack cover the fraction lost when the
    // text width is cut to an int and the softened edge of the first glyph.
    EXPECT_EQ (verdell::test::pixelsDiffering (image, { 0, 0, 120 - (int) textWidth - 2, 22 }, juce::Colours::transparentBlack), 0);

    int clicks = 0;
    badge.onClick = [&] { ++clicks; };
    // Only the release position decides: mouseUp is called without a mouseDown, and of the three
    // points only the first lies within the 120 × 22 badge.
    badge.mouseUp (mouseEventAt (badge, { 60.0f, 11.0f }));
    badge.mouseUp (mouseEventAt (badge, { 130.0f, 11.0f })); // released outside
    badge.mouseUp (mouseEventAt (badge, { 60.0f, -1.0f }));
    EXPECT_EQ (clicks, 1);
}

TEST (LoadPanel, SizeFollowsTheStageCount)
{
    // The height is 192 plus 24 per stage, with the count held to 0 to 8: 2 stages give 240, 20
    // count as 8 and give 384, and -3 counts as 0.
    const std::pair<int, int> cases[] = { { 0, 192 }, { 2, 240 }, { 8, 384 }, { 20, 384 }, { -3, 192 } };
    for (const auto& [stages, height] : cases)
    {
        FakeMeter meter;
        meter.snapshot.stageCount = stages;
        const auto panel = panelOn (meter);
        EXPECT_EQ (panel->getWidth(), 340) << stages;
        EXPECT_EQ (panel->getHeight(), height) << stages;
    }

    // Zero stages: only the total row, and the buttons at the bottom.
    FakeMeter meter;
    const auto panel = panelOn (meter);
    const auto l = panel->layout (0);
    // The numbers fit the 340 × 192 panel: 12 px side margins leave 316, the copy button ends at
    // 328 = 340 - 12, and both buttons end at 186, 6 px above the bottom.
    EXPECT_EQ (l.title, juce::Rectangle<float> (12, 6, 316, 24));
    EXPECT_EQ (l.graph, juce::Rectangle<float> (12, 36, 316, 70));
    EXPECT_EQ (l.rows[0], juce::Rectangle<float> (12, 114, 316, 24));
    EXPECT_TRUE (l.rows[1].isEmpty());
    EXPECT_EQ (l.overruns, juce::Rectangle<float> (12, 138, 316, 26));
    EXPECT_EQ (l.resetButton, juce::Rectangle<float> (12, 160, 90, 26));
    EXPECT_EQ (l.copyButton, juce::Rectangle<float> (238, 160, 90, 26));
    EXPECT_FLOAT_EQ (l.worstX, 276.0f);
    EXPECT_FLOAT_EQ (l.meanX, 220.0f);
    EXPECT_FLOAT_EQ (l.barX, 110.0f);
    EXPECT_FLOAT_EQ (l.barWidth, 104.0f);
}

TEST (LoadPanel, ResetButtonOnlyResets)
{
    FakeMeter meter;
    meter.snapshot.stageCount = 2;
    const auto panel = panelOn (meter);
    // The layout is asked for the same stage count as the snapshot's, so the points below match
    // what the panel uses.
    const auto l = panel->layout (2);
    struct Case
    {
        juce::Point<float> at;
        int resets;
    };
    // The top-left corner counts as inside the button. The gap point is 20 px past the button's
    // right edge, well short of the copy button.
    const Case cases[] = {
        { l.resetButton.getCentre(), 1 },
        { { l.resetButton.getRight() + 20.0f, l.resetButton.getCentreY() }, 0 }, // the gap between the buttons
        { l.graph.getCentre(), 0 },
        { l.rows[2].getCentre(), 0 },
        { l.resetButton.getTopLeft(), 1 },
    };
    for (const auto& c : cases)
    {
        // Cleared before each press, so every case counts only its own resets.
        meter.resets = 0;
        panel->mouseDown (mouseEventAt (*panel, c.at));
        EXPECT_EQ (meter.resets, c.resets) << c.at.toString();
        // A reset must not start the "COPIED" countdown, which would show as a tick count above 0.
        EXPECT_EQ (panel->copiedTicks(), 0);
    }
}

TEST (LoadPanel, ReportText)
{
    FakeMeter meter;
    auto& s = meter.snapshot;
    s.stageCount = 3;
    // With three stages the fourth entry is the total. Means print with one decimal and worsts
    // with none; the exact halves 1.25 and 130.5 come out as 1.2 and 130, so they go to the even
    // digit.
    s.mean = { 1.25f, 40.0f, 0.0f, 41.3f };
    s.worst = { 9.6f, 120.4f, 0.0f, 130.5f };
    s.overruns = 7;
    s.sampleRate = 44100.0;
    s.blockSize = 256;
    LoadPanel::Config config;
    config.product = "Thing";
    config.stageNames = { "TANK", "OTHER" }; // the third stage has no name
    config.totalLabel = "TOTAL";
    const auto panel = panelOn (meter, config);
    // A stage without a name keeps its row and figures behind a blank label.
    EXPECT_EQ (panel->report(),
               "Thing DSP report  |  44.1 kHz  |  block 256\n"
               "STAGE          MEAN    WORST\n"
               "TANK           1.2%      10%\n"
               "OTHER         40.0%     120%\n"
               "               0.0%       0%\n"
               "TOTAL         41.3%     130%\n"
               "OVERRUNS 7\n");

    // A label too long for a line is cut at a character boundary; its figures stay.
    juce::String longName;
    for (int i = 0; i < 80; ++i)
        longName << juce::String::fromUTF8 ("\xc3\xa9"); // two bytes each
    // With no stages the total takes the first entry, 1.25 and 9.6, and its row is the third line,
    // after the title and the column heads.
    s.stageCount = 0;
    config.totalLabel = longName;
    const auto text = LoadPanel::report (s, config);
    const auto lines = juce::StringArray::fromLines (text);
    const auto row = lines[2];
    EXPECT_TRUE (row.endsWith ("   1.2%      10%")) << row;
    // The 1 stands for the newline that fromLines removed. The figures take 16 bytes, so 71 whole
    // two-byte letters make 142 + 16 + 1 = 159. The lower limit of 158 allows for a byte left over
    // where another letter would not fit.
    EXPECT_LE (row.getNumBytesAsUTF8() + 1, 159u);
    EXPECT_GE (row.getNumBytesAsUTF8() + 1, 158u);
    EXPECT_TRUE (row.startsWith (juce::String::fromUTF8 ("\xc3\xa9\xc3\xa9")));
    // A cut through the middle of a two-byte letter would make the text invalid UTF-8.
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
}

TEST (LoadPanel, HistoryBarsStandWhereTheLayoutSays)
{
    FakeMeter meter;
    auto& s = meter.snapshot;
    s.stageCount = 2;
    s.historyIndex = 9; // the oldest slot is 10: bar i shows slot (10 + i) mod 120
    // The history is a ring, and historyIndex is the newest slot: bar 0 shows slot 10, the oldest,
    // and bar 119 shows slot 129 mod 120 = 9, the newest.
    const auto slotOf = [] (int bar) { return (std::size_t) ((10 + bar) % 120); };
    struct Bar
    {
        int bar;
        float value;
    };
    const Bar bars[] = { { 0, 200.0f }, { 20, 120.0f }, { 40, 75.0f }, { 60, 0.01f }, { 80, 0.0f }, { 119, 150.0f } };
    for (const auto& b : bars)
        s.history[slotOf (b.bar)] = b.value;

    const auto panel = panelOn (meter);
    const auto l = panel->layout (2);
    const auto image = painted (*panel);
    const juce::Colour orange (0xffff8a3d), background (0xff08080d);
    // Samples the middle of a bar, since a bar is only about 2.6 px wide (316 / 120) and its edges
    // may be blended with the neighbours.
    const auto column = [&] (int bar) { return (int) (l.graph.getX() + ((float) bar + 0.5f) * l.graph.getWidth() / 120.0f); };
    const auto bottom = (int) l.graph.getBottom() - 1;
    const auto top = (int) l.graph.getY();

    // Above 100 %: orange; 200 % is clipped at the graph's top, 120 % reaches 4/5 of it.
    EXPECT_EQ (image.getPixelAt (column (0), top + 1), orange);
    EXPECT_EQ (image.getPixelAt (column (0), bottom), orange);
    EXPECT_EQ (image.getPixelAt (column (119), top + 1), orange);
    // The full 70 px stand for 150 %, so 120 % is 56 px high: 50 px up is inside the bar and 60 px
    // up is above it.
    EXPECT_EQ (image.getPixelAt (column (20), bottom - 50), orange);
    EXPECT_NE (image.getPixelAt (column (20), bottom - 60), orange);
    // Up to 100 %: the accent at 0.75 over the graph, half height at 75 %.
    const auto accentBar = background.overlaidWith (juce::Colour (0xff9778ff).withAlpha (0.75f));
    // The bar is translucent, so the renderer's blend may differ from overlaidWith by a rounding
    // step; near allows that. 75 % is 35 px high, which puts the sample 30 px up inside the bar
    // and the one at 40 above it.
    EXPECT_TRUE (near (image.getPixelAt (column (40), bottom - 30), accentBar))
        << image.getPixelAt (column (40), bottom - 30).toString() << " " << accentBar.toString();
    EXPECT_EQ (image.getPixelAt (column (40), bottom - 40), background);
    // 0.01 % and less: no bar at all.
    for (const int bar : { 60, 80, 100 })
        EXPECT_EQ (image.getPixelAt (column (bar), bottom), background) << bar;
    // The 100 % line, two thirds up: a faint accent on the graph there and nowhere near.
    const auto lineY = (int) (l.graph.getBottom() - l.graph.getHeight() * 2.0f / 3.0f);
    // Bar 100 was never given a value, so the line is seen there against the bare graph.
    const auto line = image.getPixelAt (column (100), lineY);
    EXPECT_FALSE (near (line, background));
    EXPECT_GT (line.getBlue(), line.getGreen());
    EXPECT_EQ (image.getPixelAt (column (100), lineY - 3), background);
    EXPECT_EQ (image.getPixelAt (column (100), lineY + 4), background);
}
