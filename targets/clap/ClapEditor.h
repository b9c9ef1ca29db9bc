#pragma once

#include "targets/clap/ClapApi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace verdell::clap
{
/** The processor's editor embedded in a host's X11 window. A holder component owns the
    editor and becomes a child window of the host's window; sizes cross the boundary in
    physical pixels, as the X11 window API counts them. Main thread only. */
class ClapEditor
{
public:
    /** Asks the host for a new physical size; true when the host took it. */
    using ResizeRequest = std::function<bool (uint32_t width, uint32_t height)>;

    /** Creates the processor's editor; `isValid` tells whether that worked. */
    ClapEditor (juce::AudioProcessor& processor, ResizeRequest requestResize);

    /** Deletes the editor and takes its window out of the host's window. */
    ~ClapEditor();

    /** Whether an editor exists. */
    [[nodiscard]] bool isValid() const noexcept { return editor != nullptr; }

    /** Current size in physical pixels. */
    [[nodiscard]] bool getSize (uint32_t& width, uint32_t& height) const;

    /** Whether the editor lets its size change. */
    [[nodiscard]] bool canResize() const;

    /** How the host may resize the window. */
    bool getResizeHints (clap_gui_resize_hints_t& hints) const;

    /** The nearest size the editor accepts to the one given (physical pixels). */
    bool adjustSize (uint32_t& width, uint32_t& height) const;

    /** Takes a size from the host (physical pixels). */
    bool setSize (uint32_t width, uint32_t height);

    /** Embeds the editor's window in the host's X11 window. */
    bool setParent (const clap_window_t& window);

    /** Shows or hides the editor's window. */
    bool setVisible (bool shouldBeVisible);

private:
    class Holder;

    [[nodiscard]] double physicalScale() const;
    [[nodiscard]] juce::Rectangle<int> constrainedLogical (uint32_t width, uint32_t height) const;

    ResizeRequest requestResize;
    std::unique_ptr<Holder> holder;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace verdell::clap
