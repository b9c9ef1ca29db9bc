// The load report over the processor's load meter fed with chosen blocks: its text, RESET,
// COPY and the "COPIED" countdown, and a picture of the panel with the history bars where
// the layout puts them.

#include "appkit/chrome/LoadPanel.h"
#include "tests/appkit/chrome/SyntheticMouse.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/Screenshot.h"
#include "verdell/LoadMeter.h"
#include "verdell/ui/LoadMeterSource.h"

#include <gtest/gtest.h>

#include <memory>

using brisquel::appkit::LoadPanel;
using verdell::LoadMeter;

namespace
{
/** One block whose engine and whole times are given in milliseconds. */
void pushBlock (LoadMeter& meter, int samples, double engineMs, double wallMs)
{
    const double stages[] { engineMs / 1000.0, std::max (wallMs - engineMs, 0.0) / 1000.0 };
    meter.push (stages, wallMs / 1000.0, samples);
}

/** One 0.1-s period at 48 kHz whose whole-block load is `percent`: one history slot. */
void pushPeriod (LoadMeter& meter, double percent)
{
    pushBlock (meter, 4800, 0.3 * percent, percent); // 100 ms of budget: 1 ms per percent
}

std::unique_ptr<LoadPanel> panelOn (LoadMeter& meter)
{
    return std::make_unique<LoadPanel> (std::make_unique<verdell::ui::LoadMeterSource> (meter), verdell::ui::loadPanelConfig());
}

/** Two blocks at 48 kHz: 10 / 40 / 50 %, then 90 / 30 / 120 % (an overrun). */
void feedKnownBlocks (LoadMeter& meter)
{
    meter.prepare (48000.0, 480);
    pushBlock (meter, 480, 1.0, 5.0);
    pushBlock (meter, 480, 9.0, 12.0);
}
} // namespace

TEST (LoadReport, TextOfAMeterFedKnownBlocks)
{
    LoadMeter meter;
    feedKnownBlocks (meter);
    const auto panel = panelOn (meter);
    EXPECT_EQ (panel->getHeight(), 24 * 2 + 192);
    EXPECT_EQ (panel->report(),
               "Verdell DSP report  |  48.0 kHz  |  block 480\n"
               "STAGE          MEAN    WORST\n"
               "TANK           1.0%      90%\n"
               "OTHER          0.7%      40%\n"
               "TOTAL          1.7%     120%\n"
               "OVERRUNS 1\n");

    // Before the meter is prepared: a rate of 0 and empty figures, still well formed.
    LoadMeter fresh;
    EXPECT_EQ (panelOn (fresh)->report(),
               "Verdell DSP report  |  0.0 kHz  |  block 0\n"
               "STAGE          MEAN    WORST\n"
               "TANK           0.0%       0%\n"
               "OTHER          0.0%       0%\n"
               "TOTAL          0.0%       0%\n"
               "OVERRUNS 0\n");
}

TEST (LoadReport, ResetClearsPeaksAndHistoryButKeepsTheMeans)
{
    LoadMeter meter;
    feedKnownBlocks (meter);
    for (int i = 0; i < 5; ++i)
        pushPeriod (meter, 30.0 + i);
    const float means[] = { meter.mean (0), meter.mean (1), meter.mean (2) };
    ASSERT_GT (meter.worst (2), 100.0f);
    ASSERT_GT (meter.history (meter.historyIndex()), 0.0f);

    const auto panel = panelOn (meter);
    const auto before = juce::StringArray::fromLines (panel->report());
    panel->mouseDown (verdell::test::mouseEventAt (*panel, panel->layout (2).resetButton.getCentre()));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (meter.mean (i), means[i]) << i;
        EXPECT_EQ (meter.worst (i), 0.0f) << i;
    }
    EXPECT_EQ (meter.overruns(), 0);
    for (int i = 0; i < LoadMeter::historyLength; ++i)
        EXPECT_EQ (meter.history (i), 0.0f) << i;
    // In the report: the same means, no worst values, no overruns.
    const auto after = juce::StringArray::fromLines (panel->report());
    for (int line = 2; line <= 4; ++line)
    {
        EXPECT_EQ (after[line].substring (0, 19), before[line].substring (0, 19)) << after[line];
        EXPECT_TRUE (after[line].endsWith ("       0%")) << after[line];
    }
    EXPECT_EQ (after[5], "OVERRUNS 0");
}

TEST (LoadReport, CopyFillsTheClipboardAndShowsCopiedForTwentyFourTicks)
{
    LoadMeter meter;
    feedKnownBlocks (meter);
    const auto panel = panelOn (meter);
    const auto copy = panel->layout (2).copyButton;
    juce::SystemClipboard::copyTextToClipboard ("something else");

    panel->mouseDown (verdell::test::mouseEventAt (*panel, copy.getCentre()));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), panel->report());
    EXPECT_EQ (panel->copiedTicks(), LoadPanel::copiedTicksAfterCopy);
    EXPECT_EQ (LoadPanel::copiedTicksAfterCopy, 24);

    // The countdown runs on the panel's ticks alone: 10 ticks, a second copy, 23 more ticks
    // still show "COPIED"; the 24th after the second copy ends it.
    for (int i = 0; i < 10; ++i)
        panel->timerCallback();
    EXPECT_EQ (panel->copiedTicks(), 14);
    panel->mouseDown (verdell::test::mouseEventAt (*panel, copy.getCentre()));
    for (int i = 0; i < 23; ++i)
        panel->timerCallback();
    EXPECT_EQ (panel->copiedTicks(), 1);
    panel->timerCallback();
    EXPECT_EQ (panel->copiedTicks(), 0);
    panel->timerCallback();
    EXPECT_EQ (panel->copiedTicks(), 0);

    // What the button reads: the pictures of the two states differ only inside it.
    const auto picture = [&panel] { return panel->createComponentSnapshot (panel->getLocalBounds(), false, 1.0f); };
    const auto plain = picture();
    panel->mouseDown (verdell::test::mouseEventAt (*panel, copy.getCentre()));
    const auto copied = picture();
    int inside = 0, outside = 0;
    for (int y = 0; y < plain.getHeight(); ++y)
        for (int x = 0; x < plain.getWidth(); ++x)
            if (plain.getPixelAt (x, y) != copied.getPixelAt (x, y))
                ++(copy.contains ((float) x, (float) y) ? inside : outside);
    EXPECT_GT (inside, 20);
    EXPECT_EQ (outside, 0);
}

TEST (LoadReport, PictureOfThePanel)
{
    LoadMeter meter;
    meter.prepare (48000.0, 480);
    for (int i = 0; i < 200; ++i) // 20 periods exactly, overwritten below
        pushBlock (meter, 480, 3.0, 4.2);
    // Twelve seconds of history: a slow rise, two bursts over 100 % (one clipped at 150 %),
    // and quiet periods of 0.01 % and 0 that draw nothing.
    for (int i = 0; i < LoadMeter::historyLength; ++i)
    {
        double v = 8.0 + 0.35 * i;
        if (i == 40)
            v = 130.0;
        if (i == 41)
            v = 400.0;
        if (i >= 80 && i < 90)
            v = (i % 2 == 0) ? 0.01 : 0.0;
        pushPeriod (meter, v);
    }

    // The panel paints no background of its own (the call-out box does in the editor).
    auto panel = panelOn (meter);
    struct Backed final : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff16161f)); }
    } window;
    window.setOpaque (true);
    window.addAndMakeVisible (*panel);
    panel->setTopLeftPosition (0, 0);
    verdell::test::showOnDesktop (window, { 40, 40, panel->getWidth(), panel->getHeight() });
    juce::String error;
    const auto image = verdell::test::captureWindow (window, &error);
    window.removeFromDesktop();
    ASSERT_TRUE (image.isValid()) << error;
    EXPECT_NE (verdell::test::writePng (image, "load_report_panel"), juce::File());
    EXPECT_FALSE (verdell::test::isBlank (image));

    // Bar i shows the oldest slot first; the history's last write is the newest bar (119).
    const auto l = panel->layout (2);
    const auto g = l.graph;
    const juce::Colour orange (0xffff8a3d), graph (0xff08080d);
    const auto column = [&] (int bar) { return (int) (g.getX() + ((float) bar + 0.5f) * g.getWidth() / 120.0f); };
    const auto near = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
            && std::abs (a.getBlue() - b.getBlue()) <= 3;
    };
    const int top = (int) g.getY(), bottom = (int) g.getBottom() - 1;
    EXPECT_TRUE (near (image.getPixelAt (column (41), top + 1), orange));      // 400 %: clipped at the top
    EXPECT_TRUE (near (image.getPixelAt (column (40), bottom - 55), orange));  // 130 %: 60.7 px high
    EXPECT_FALSE (near (image.getPixelAt (column (40), bottom - 64), orange));
    for (int bar = 80; bar < 90; ++bar)
        EXPECT_TRUE (near (image.getPixelAt (column (bar), bottom), graph)) << bar; // 0.01 % and 0: no bar
    EXPECT_FALSE (near (image.getPixelAt (column (30), bottom), graph));       // 18.5 %: an accent bar
    EXPECT_FALSE (near (image.getPixelAt (column (30), bottom), orange));
    // The rows' labels, figures and bars, and both buttons' text.
    for (int row = 0; row < 3; ++row)
    {
        const auto r = l.rows[(std::size_t) row].toNearestInt();
        EXPECT_TRUE (verdell::test::regionDiffers (image, r.withWidth ((int) l.labelWidth), juce::Colour (0xff16161f), 20)) << row;
        EXPECT_TRUE (verdell::test::regionDiffers (image, r.withX ((int) l.meanX).withWidth ((int) l.meanWidth), juce::Colour (0xff16161f), 20)) << row;
        EXPECT_TRUE (verdell::test::regionDiffers (image, r.withX ((int) l.barX).withWidth ((int) l.barWidth), juce::Colour (0xff16161f), 20)) << row;
    }
    for (const auto& b : { l.resetButton, l.copyButton })
        EXPECT_TRUE (verdell::test::regionDiffers (image, b.reduced (6.0f).toNearestInt(), juce::Colour (0xff191926), 30));
}
