#pragma once

#include "appkit/updates/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brisquel::appkit
{
/** A version text trimmed and given a lower-case "v": a leading "V" becomes "v", a text
    beginning with a digit gets one; empty stays empty and any other text is unchanged. */
[[nodiscard]] juce::String displayVersion (const juce::String& text);

/** A one-line version label such as 'v1.0.0+ · Standalone', with a warm dot when a newer
    release is known. A click calls `onClick`; the owner opens the about panel. Message
    thread only. */
class VersionStamp : public juce::Component,
                     public juce::SettableTooltipClient,
                     private juce::Timer
{
public:
    /** Takes the label from the checker's version; the checker must outlive the stamp. */
    VersionStamp (UpdateChecker& checker, const juce::String& formatName);
    ~VersionStamp() override;

    /** Called with the mouse position on a click inside the stamp. */
    std::function<void (int x, int y)> onClick;

    /** The label alone: 'v1.0.0+' for a build that is not a plain release. */
    [[nodiscard]] static juce::String labelFor (const juce::String& version);

    /** The label. */
    [[nodiscard]] const juce::String& label() const noexcept { return labelText; }

    /** The label, " · " and the format name. */
    [[nodiscard]] const juce::String& fullText() const noexcept { return full; }

    /** Whether a newer release is known (as last polled). */
    [[nodiscard]] bool showsNewerRelease() const noexcept { return newer; }

    /** The text drawn at the current width: the full text when it fits, else the label. */
    [[nodiscard]] juce::String shownText() const;

    /** The text's width in the stamp's font, letters spaced by the tracking. */
    [[nodiscard]] float textWidth (const juce::String& text) const;

    /** Sets the typeface (null: the default font) and tracking; lays the parent out again. */
    void setTypeface (juce::Typeface::Ptr typeface, float tracking);

    /** Sets the text, hover and dot colours; repaints when one changed. */
    void setColours (juce::Colour text, juce::Colour hover, juce::Colour hint);

    /** Polls the checker now, as the 2 Hz timer does. */
    void poll();

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void timerCallback() override;
    void applyNewer (bool isNewer);
    [[nodiscard]] juce::Font font() const;
    void relayoutParent();

    UpdateChecker& checker;
    juce::String labelText;
    juce::String full;
    bool newer = false;
    juce::Typeface::Ptr face;
    float tracking = 0.0f;
    juce::Colour colour { 0x6bffffff };
    juce::Colour hoverColour { 0xffd8d8d8 };
    juce::Colour hintColour { 0xffff8a3d };
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionStamp)
};
} // namespace brisquel::appkit
