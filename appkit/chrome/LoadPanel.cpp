/*
 * Shows processing load as a history graph and one row per stage, with buttons to reset the peaks
 * and copy a text report. The timer only triggers repaints; each `paint` takes a snapshot through
 * `reading`, which brings its indices into range, and passes the stage count to `layout` for the
 * rectangles. `mouseDown` uses the same `layout`, so clicks match what is drawn. The total sits at
 * the index just after the last stage, which is why the row loops include `stages` itself.
 */
#include "appkit/chrome/LoadPanel.h"

#include "appkit/chrome/Fonts.h"
#include "appkit/chrome/TrackedText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace brisquel::appkit
{
namespace
{
using chrome::brandFont;
using chrome::drawTrackedText;
using chrome::uiFont;

constexpr int panelWidth = 340;
constexpr int rowHeight = 24;
// Everything but the stage rows, with the total row included: three stages make the panel 3 * 24 +
// 192 = 264 pixels high.
constexpr int fixedHeight = 192;
constexpr int refreshHz = 15;
constexpr float graphScale = 150.0f; // the graph's top is 150 %
constexpr float barThreshold = 0.01f;
constexpr std::size_t longestLine = 159; // bytes of one formatted report line, its line feed included

/** "%-10s %7.1f%% %7.0f%%\n" of a row, kept to `longestLine` bytes by shortening the label
    at a character boundary, so that the figures and the line feed always survive. */
std::string rowLine (const juce::String& label, float mean, float worst)
{
    char numbers[160];
    std::snprintf (numbers, sizeof (numbers), " %7.1f%% %7.0f%%\n", (double) mean, (double) worst);
    const auto numbersLength = std::strlen (numbers);

    auto name = label.toStdString();
    // Ordinary figures take 19 bytes, which leaves 140 for the label.
    const auto room = longestLine > numbersLength ? longestLine - numbersLength : 0;
    if (name.size() > room)
    {
        auto cut = room;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to where
        // that character starts. If a three-byte character begins at byte 139 and the room is 140,
        // the cut falls to 139 and drops it whole.
        while (cut > 0 && (static_cast<unsigned char> (name[cut]) & 0xc0) == 0x80)
            --cut;
        name.resize (cut);
    }
    if (name.size() < 10)
        name.append (10 - name.size(), ' ');
    return name + numbers;
}

juce::String percentText (float value, int decimals)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.*f %%", decimals, (double) value);
    return text;
}

// A stage without a configured name gets an empty label; its figures are still shown.
juce::String rowLabel (const LoadPanel::Config& config, int row, int stages)
{
    if (row == stages)
        return config.totalLabel;
    return row < config.stageNames.size() ? config.stageNames[row] : juce::String();
}
} // namespace

LoadPanel::LoadPanel (std::unique_ptr<LoadSource> source, const Config& config)
    : meter (std::move (source)), settings (config)
{
    // The height follows the stage count at construction. If the source later reports more stages,
    // the panel does not grow and `layout` squeezes the lowest strips.
    setSize (panelWidth, rowHeight * reading().stageCount + fixedHeight);
    startTimerHz (refreshHz);
}

LoadPanel::~LoadPanel()
{
    stopTimer();
}

LoadSnapshot LoadPanel::reading() const
{
    // Without a source the panel works on a default snapshot. The limit of `maxEntries - 1` stages
    // keeps one entry free for the total.
    auto snapshot = meter != nullptr ? meter->read() : LoadSnapshot();
    // A source is outside input as far as the arrays go.
    snapshot.stageCount = juce::jlimit (0, LoadSnapshot::maxEntries - 1, snapshot.stageCount);
    // `%` keeps the sign of a negative index, so the length is added and the remainder taken
    // again: -1 becomes the last slot.
    snapshot.historyIndex = ((snapshot.historyIndex % LoadSnapshot::historyLength) + LoadSnapshot::historyLength)
                            % LoadSnapshot::historyLength;
    return snapshot;
}

juce::String LoadPanel::report() const
{
    return report (reading(), settings);
}

juce::String LoadPanel::report (const LoadSnapshot& snapshot, const Config& config)
{
    // Limited again because this overload accepts a snapshot that need not have come through
    // `reading`.
    const auto stages = juce::jlimit (0, LoadSnapshot::maxEntries - 1, snapshot.stageCount);
    std::string text = (config.product + " DSP report  |  " + juce::String (snapshot.sampleRate / 1000.0, 1)
                        + " kHz  |  block " + juce::String (snapshot.blockSize) + "\n")
                           .toStdString();
    char heading[64];
    // The 8-wide headings match 7 digits plus the percent sign in `rowLine`.
    std::snprintf (heading, sizeof (heading), "%-10s %8s %8s\n", "STAGE", "MEAN", "WORST");
    text += heading;
    for (int i = 0; i <= stages; ++i)
        text += rowLine (rowLabel (config, i, stages), snapshot.mean[(std::size_t) i], snapshot.worst[(std::size_t) i]);
    text += "OVERRUNS " + std::to_string (snapshot.overruns) + "\n";
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

LoadPanel::Layout LoadPanel::layout (int stages) const
{
    Layout l;
    const auto bounds = getLocalBounds().toFloat();
    const auto X = bounds.getX() + 12.0f;
    const auto W = std::max (bounds.getWidth() - 24.0f, 0.0f);
    const auto R = std::max (bounds.getHeight() - 12.0f, 0.0f);
    auto top = bounds.getY() + 6.0f;
    auto remaining = R;

    // Cuts the next strip from the top and never more than remains, so in a panel that is too
    // short the lower strips shrink to zero height instead of running past the bottom margin.
    const auto take = [&] (float height) {
        const auto h = std::min (remaining, height);
        const juce::Rectangle<float> r (X, top, W, h);
        top += h;
        remaining -= h;
        return r;
    };
    const auto space = [&] (float height) { take (height); };

    l.title = take (24.0f);
    space (6.0f);
    l.graph = take (70.0f);
    space (8.0f);

    // The label claims width first, then worst, then mean, and the bar gets what is left. At 340
    // pixels W is 316: 92 for the label, 52 and 56 for the figures, and 224 - 108 - 12 = 104 for
    // the bar.
    l.labelWidth = std::min (W, 92.0f);
    const auto rest = W - l.labelWidth;
    l.worstWidth = std::min (rest, 52.0f);
    l.worstX = X + W - l.worstWidth;
    l.meanWidth = std::min (rest - l.worstWidth, 56.0f);
    l.meanX = l.worstX - l.meanWidth;
    l.barX = X + l.labelWidth + 6.0f;
    l.barWidth = std::max (rest - l.worstWidth - l.meanWidth - 12.0f, 0.0f);

    stages = juce::jlimit (0, LoadSnapshot::maxEntries - 1, stages);
    for (int i = 0; i <= stages; ++i)
        l.rows[(std::size_t) i] = take ((float) rowHeight);
    l.overruns = take (26.0f);

    const auto buttonWidth = std::min (W, 90.0f);
    const auto buttonHeight = std::min (R, 26.0f);
    // Placed from the bottom edge rather than with `take`, so the buttons do not move when the
    // stage count changes between painting and a click.
    const auto buttonTop = bounds.getY() + 6.0f + R - buttonHeight;
    l.resetButton = { X, buttonTop, buttonWidth, buttonHeight };
    l.copyButton = { X + W - buttonWidth, buttonTop, buttonWidth, buttonHeight };
    return l;
}

void LoadPanel::timerCallback()
{
    // Counts down the ticks for which the copy button reads COPIED.
    if (copied > 0)
        --copied;
    repaint();
}

void LoadPanel::paint (juce::Graphics& g)
{
    const auto m = reading();
    const auto n = m.stageCount;
    const auto l = layout (n);
    const auto colour = [this] (int index) { return settings.colours[(std::size_t) index]; };

    g.setColour (colour (brightText));
    drawTrackedText (g, settings.title, l.title, brandFont (13.0f), 0.12f, juce::Justification::left);
    g.setColour (colour (dimText));
    drawTrackedText (g, settings.columnsHeading, l.title, brandFont (11.0f), 0.1f, juce::Justification::right);

    // The history, oldest first, scaled so that the top is 150 %.
    const auto graph = l.graph;
    g.setColour (colour (graphBackground));
    g.fillRoundedRectangle (graph, 3.0f);
    g.setColour (colour (topLine));
    // The 100 % line: 100 of 150 is two thirds of the way up.
    g.fillRect (graph.getX(), graph.getBottom() - graph.getHeight() * 2.0f / 3.0f, graph.getWidth(), 1.0f);
    const auto slotWidth = graph.getWidth() / (float) LoadSnapshot::historyLength;
    for (int i = 0; i < LoadSnapshot::historyLength; ++i)
    {
        // `historyIndex` is the newest value, so the slot after it is the oldest and the last pass
        // reads `historyIndex` itself.
        const auto v = m.history[(std::size_t) ((m.historyIndex + i + 1) % LoadSnapshot::historyLength)];
        // Written as a negation so that NaN is skipped too.
        if (! (v > barThreshold))
            continue;
        // A value of 75 fills half the graph; above 150 the bar stays at full height.
        const auto barHeight = juce::jlimit (0.0f, 1.0f, v / graphScale) * graph.getHeight();
        g.setColour (v > 100.0f ? colour (orange) : colour (accent).withAlpha (0.75f));
        g.fillRect (graph.getX() + (float) i * slotWidth, graph.getBottom() - barHeight, std::max (slotWidth, 1.0f), barHeight);
    }

    for (int i = 0; i <= n; ++i)
    {
        const auto row = l.rows[(std::size_t) i];
        const bool total = i == n;
        const auto mean = m.mean[(std::size_t) i];
        const auto worst = m.worst[(std::size_t) i];
        const auto labelColour = colour (total ? brightText : dimText);

        g.setColour (labelColour);
        drawTrackedText (g, rowLabel (settings, i, n), row.withWidth (l.labelWidth), brandFont (11.0f), 0.1f,
                         juce::Justification::left);
        // The worst figure turns orange above 100 %, the mean already above 50 %.
        g.setColour (worst > 100.0f ? colour (orange) : colour (faintText));
        drawTrackedText (g, percentText (worst, 0), row.withX (l.worstX).withWidth (l.worstWidth), uiFont (13.0f), 0.0f,
                         juce::Justification::right);
        g.setColour (mean > 50.0f ? colour (orange) : labelColour);
        drawTrackedText (g, percentText (mean, 1), row.withX (l.meanX).withWidth (l.meanWidth), uiFont (13.0f), 0.0f,
                         juce::Justification::right);

        const juce::Rectangle<float> track (l.barX, row.getY() + 8.0f, l.barWidth, std::max (row.getHeight() - 16.0f, 0.0f));
        g.setColour (colour (controlBody));
        g.fillRoundedRectangle (track, 2.0f);
        g.setColour (total ? colour (accent) : colour (accentLight).withAlpha (0.8f));
        // Capped at the track's width, so a mean above 100 % shows as a full bar.
        g.fillRoundedRectangle (track.withWidth (l.barWidth * juce::jlimit (0.0f, 1.0f, mean / 100.0f)), 2.0f);
    }

    g.setColour (m.overruns == 0 ? colour (dimText) : colour (orange));
    drawTrackedText (g, "Overruns " + juce::String (m.overruns), l.overruns, uiFont (13.0f), 0.0f, juce::Justification::left);

    const auto button = [&] (juce::Rectangle<float> area, const juce::String& text) {
        const auto body = area.reduced (1.0f);
        g.setColour (colour (controlBody));
        g.fillRoundedRectangle (body, 4.0f);
        g.setColour (colour (topLine));
        g.drawRoundedRectangle (body, 4.0f, 1.0f);
        g.setColour (colour (brightText));
        drawTrackedText (g, text, area, brandFont (11.0f), 0.1f, juce::Justification::centred);
    };
    button (l.resetButton, "RESET");
    button (l.copyButton, copied > 0 ? "COPIED" : "COPY");
}

void LoadPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto l = layout (reading().stageCount);
    const auto at = e.position;
    if (l.resetButton.contains (at))
    {
        if (meter != nullptr)
            meter->resetPeaks();
        repaint();
    }
    else if (l.copyButton.contains (at))
    {
        // Takes a new reading, so the copied figures can be newer than those on screen.
        juce::SystemClipboard::copyTextToClipboard (report());
        copied = copiedTicksAfterCopy;
        repaint();
    }
}
} // namespace brisquel::appkit
