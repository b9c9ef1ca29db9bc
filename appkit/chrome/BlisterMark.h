#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace brisquel::appkit::chrome
{
/** A component that sits in the header's brand blister and tells the blister how wide it
    wants to be. */
class BlisterMark : public juce::Component
{
public:
    /** The width this mark needs at `height`, without the blister's own margins. */
    [[nodiscard]] virtual int idealWidth (int height) const = 0;

    /** Where the mark's content starts from its left edge; set by the blister that holds it. */
    std::optional<float> leftInset;
};
} // namespace brisquel::appkit::chrome
