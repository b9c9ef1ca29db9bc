#pragma once

#include "appkit/chrome/BrandBlister.h"
#include "appkit/chrome/ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brisquel::appkit::chrome
{
/** The 1-px hairline along the header band's lower edge that dips around the blister's
    outline. It covers the whole header, lies on top and ignores every click. */
class ChromeUnderline : public juce::Component, private juce::ComponentListener
{
public:
    ChromeUnderline (const BlisterShape& shape, const ChromeTheme& theme);
    ~ChromeUnderline() override;

    /** Follows `blister` (not owned; may be null): repaints when it moves or resizes. */
    void follow (BrandBlister* blister);

    /** The blister followed, or null once it is gone. */
    [[nodiscard]] BrandBlister* followed() const noexcept { return target; }

    /** The line as drawn, in this component's coordinates; empty without a blister. */
    [[nodiscard]] juce::Path linePath() const;

    void paint (juce::Graphics& g) override;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& component) override;

    BlisterShape shape;
    ChromeTheme theme;
    BrandBlister* target = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChromeUnderline)
};
} // namespace brisquel::appkit::chrome
