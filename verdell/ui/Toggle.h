#pragma once

#include "verdell/ui/ParamBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace verdell::ui
{
/** A round on/off switch bound to a two-state parameter (the lock): a padlock that closes
    when on, flipped by a click. Message thread only. */
class Toggle final : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** A switch for `parameterId` of `tree`, titled `label`, showing `onText` or `offText`. */
    Toggle (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& label,
            const juce::String& onText, const juce::String& offText);

    /** The binding, for the editor's gesture hook. */
    [[nodiscard]] ParamBinding& getBinding() noexcept { return binding; }
    /** Whether the switch shows on. */
    [[nodiscard]] bool isShownOn() const noexcept { return shownOn; }

    /** Reads the parameter and repaints when its state changed. */
    void refresh();

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    ParamBinding binding;
    juce::String label;
    juce::String onText;
    juce::String offText;
    bool shownOn = false;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};
} // namespace verdell::ui
