#pragma once

#include "appkit/chrome/BlisterMark.h"
#include "appkit/chrome/ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brisquel::appkit::chrome
{
/** The shape of the header's band and of the blister that hangs below it. */
struct BlisterShape
{
    float lineY = 30.0f;    ///< height of the header band; the underline runs at this y
    float height = 50.0f;   ///< height of the blister and of the mark inside it (below the band)
    bool curvedLeft = true; ///< false: the blister's left side drops straight down at its left edge
};

/** A filled band whose lower edge bulges down around the brand mark it holds. It ignores
    clicks on itself and passes them to its content. */
class BrandBlister : public juce::Component, private juce::ComponentListener
{
public:
    /** How far each curved end of the lower edge reaches in from the blister's side. */
    static constexpr int curveReach = 42;

    BrandBlister (const BlisterShape& shape, const ChromeTheme& theme);
    ~BrandBlister() override;

    /** Makes `content` (not owned; may be null) the blister's content, filling the blister
        and starting its drawing past the left curve. */
    void setContent (BlisterMark* content);

    /** The content, or null. */
    [[nodiscard]] BlisterMark* content() const noexcept { return mark; }

    /** Appends the lower edge for a blister at `x0`, `width` wide, from the band line `top` down
        to `bottom`: a curve (or a straight drop when not `curvedLeft`) at the left, the bottom,
        and a curve back up at the right. */
    static void appendContour (juce::Path& path, float x0, float width, float top, float bottom, bool curvedLeft);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void componentBeingDeleted (juce::Component& component) override;

    BlisterShape shape;
    ChromeTheme theme;
    BlisterMark* mark = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrandBlister)
};
} // namespace brisquel::appkit::chrome
