// The editor's header refresh, the periodic stats of the load badge, the load run with the
// standalone application's input button, and the load report.

#include "verdell/VerdellEditor.h"

#include "appkit/standalone/StandaloneInputs.h"
#include "appkit/support/ThreadRules.h"
#include "verdell/ui/LoadMeterSource.h"
#include "verdell/ui/PresetMenuCommands.h"

#include <algorithm>
#include <cmath>

namespace verdell
{
namespace held = brisquel::appkit::standalone_inputs_held;

namespace
{
// One font serves both painting and measuring; changing it in one place only would make the
// computed widths disagree with the drawn text.
juce::Font slotFont()
{
    return juce::Font (11.0f, juce::Font::bold);
}

int textWidth (const juce::String& text)
{
    // Rounds up so that a fraction of a pixel is not cut off: 40.2 becomes 41.
    return (int) std::ceil (slotFont().getStringWidthFloat (text));
}
} // namespace

//==============================================================================
void VerdellEditor::refreshHeader()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    auto& history = processor.getWorkspace().history;
    brisquel::appkit::chrome::CompareCell::State state;
    state.active = history.activeRegister();
    // Limits the loop to the registers the cell's state has room for, even if the history holds
    // more.
    const int filled = std::min (history.registerCount(), brisquel::appkit::chrome::CompareCell::maxRegisters);
    for (int i = 0; i < filled; ++i)
        state.filled[(std::size_t) i] = history.registerHasUndo (i);
    state.canUndo = history.canUndo();
    state.canRedo = history.canRedo();
    state.undoText = history.undoDescription();
    state.redoText = history.redoDescription();
    header.compareCell().setState (state);

    const auto presets = presetMenuState();
    lastModified = presets.modified;
    // The header is laid out again only when the slot reports that its new state calls for it.
    if (header.presetSlot().setState (presets))
        header.resized();
}

brisquel::appkit::presetmenu::State VerdellEditor::presetMenuState() const
{
    return ui::presetMenuState (processor.getWorkspace());
}

void VerdellEditor::updateStats()
{
    // The badge is refreshed on the first call and every eighth after it, about four times a
    // second at 30 Hz; the steps below run on each call.
    if (statsTick++ % 8 == 0)
    {
        const auto& meter = processor.getLoadMeter();
        brisquel::appkit::PerfBadge::Stats stats;
        stats.latencySamples = processor.getLatencySamples();
        const double rate = meter.sampleRate();
        // For example, 480 samples at 48000 Hz give 10 ms. A rate of zero, as before playback is
        // prepared, gives 0 instead of a division by zero.
        stats.latencyMs = rate > 0.0 ? (float) (stats.latencySamples * 1000.0 / rate) : 0.0f;
        const int stages = meter.stageCount();
        stats.loadPercent = stages >= 0 ? meter.mean (stages) : 0.0f;
        const auto& shown = loadBadge.stats();
        // One decimal is what the badge shows: a change below it repaints nothing.
        if (stats.latencySamples != shown.latencySamples
            || juce::String (stats.loadPercent, 1) != juce::String (shown.loadPercent, 1))
            loadBadge.setStats (stats);
    }

    updateFullScreenLayout();

    if (standalone)
    {
        const auto label = inputButtonLabel();
        // The text is compared first, so the header is laid out again only when the choice of
        // inputs changes.
        if (label != inputButton.label)
        {
            inputButton.label = label;
            header.setSlot (1, &loadRun, loadRun.slotWidth());
            header.resized();
            // Called explicitly because JUCE skips `resized` when a component's size stays the
            // same, and the label may change without changing the slot's width.
            loadRun.resized();
            inputButton.repaint();
        }
    }
}

juce::String VerdellEditor::inputButtonLabel()
{
    juce::String text;
    if (auto* picker = held::StandaloneInputs::Picker::current(); picker != nullptr && picker->channelsShown() > 0)
        text = inputLabelFor (picker->playing());
    // The dash is not ASCII, so its bytes go through `CharPointer_UTF8`; a plain `juce::String`
    // constructor expects ASCII.
    return text.isNotEmpty() ? text : juce::String (juce::CharPointer_UTF8 ("IN \xe2\x80\x93"));
}

juce::String VerdellEditor::inputLabelFor (const held::Choice& choice)
{
    // Inputs count from 0 and show from 1: first 0 and second 1 read "IN 1 + IN 2" when summed and
    // "IN 1, IN 2" as a pair. In any other mode the second input is ignored.
    const auto first = "IN " + juce::String (choice.first + 1);
    const auto second = "IN " + juce::String (choice.second + 1);
    if (choice.mode == held::Choice::summed)
        return first + " + " + second;
    if (choice.mode == held::Choice::pair)
        return first + ", " + second;
    return first;
}

int VerdellEditor::loadBadgeWidth()
{
    // Measured from a wide sample text instead of the current values, so the header does not shift
    // as the numbers change.
    return textWidth ("8888 smp  100.0%") + 2;
}

int VerdellEditor::inputButtonWidth (const InputButton& button)
{
    // "IN 88" sets a minimum, so going from input 1 to input 12 does not move the header. The
    // extra 14 pixels cover the 10 that `paint` reserves for the arrow, plus 4 to spare.
    return std::max (textWidth ("IN 88"), textWidth (button.label)) + 14;
}

void VerdellEditor::showLoadReport()
{
    auto panel = std::make_unique<brisquel::appkit::LoadPanel> (
        std::make_unique<ui::LoadMeterSource> (processor.getLoadMeter()), ui::loadPanelConfig());
    // The box takes ownership of the panel. The badge's area is converted to the editor's
    // coordinates because the editor is the box's parent.
    juce::CallOutBox::launchAsynchronously (std::move (panel), getLocalArea (&loadBadge, loadBadge.getLocalBounds()),
                                            this);
}

//==============================================================================
VerdellEditor::LoadRun::LoadRun (brisquel::appkit::PerfBadge& badgeToHold) : badge (&badgeToHold)
{
    addAndMakeVisible (*badge);
}

void VerdellEditor::LoadRun::setInput (InputButton* button)
{
    input = button;
    if (input != nullptr)
        addAndMakeVisible (*input);
    resized();
}

int VerdellEditor::LoadRun::slotWidth() const
{
    // Must agree with `resized`: the 22 is the 18 pixel gap placed there plus 4 left free at the
    // right, the same 4 as without an input.
    const int width = input != nullptr ? loadBadgeWidth() + inputButtonWidth (*input) + 22 : loadBadgeWidth() + 4;
    return std::max (0, width);
}

void VerdellEditor::LoadRun::resized()
{
    const int inputWidth = input != nullptr ? inputButtonWidth (*input) : 0;
    if (input != nullptr)
        input->setBounds (0, 0, inputWidth, getHeight());
    badge->setBounds (input != nullptr ? inputWidth + 18 : 0, 0, loadBadgeWidth(), getHeight());
}

//==============================================================================
void VerdellEditor::InputButton::paint (juce::Graphics& g)
{
    // The colour is read from the mouse state at paint time, which is why `mouseEnter` and
    // `mouseExit` only need to repaint.
    const auto colour = colours[isMouseOver (false) ? 1 : 0];
    g.setColour (colour);
    g.setFont (slotFont());
    const auto bounds = getLocalBounds();
    const int e = std::min (bounds.getWidth(), 10);
    g.drawText (label, bounds.withTrimmedRight (e), juce::Justification::centredLeft, true);

    // Centres the arrow in the strip kept free of text: at a width of 60 the strip starts at 50
    // and the centre is 55.
    const float cx = (float) (bounds.getX() + bounds.getWidth() - e) + (float) e / 2.0f;
    const float cy = (float) bounds.getY() + (float) bounds.getHeight() / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (cx - 3.5f, cy - 1.5f, cx + 3.5f, cy - 1.5f, cx, cy + 2.5f);
    g.fillPath (arrow);
}

void VerdellEditor::InputButton::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void VerdellEditor::InputButton::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void VerdellEditor::InputButton::mouseUp (const juce::MouseEvent& e)
{
    // Releasing the mouse outside the button cancels the click, and an unset `onClick` is skipped
    // because calling an empty `std::function` throws.
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}
} // namespace verdell
