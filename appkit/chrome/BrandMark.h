#pragma once

#include "appkit/ProductInfo.h"
#include "appkit/chrome/BlisterMark.h"

#include <functional>
#include <optional>

namespace brisquel::appkit::chrome
{
/** The maker's logo beside two lines of text, the maker's name above the product's, sized
    so that both lines come out about the same width and the block fits the mark's height.
    A click opens the product's page. Message thread only. */
class BrandMark : public BlisterMark
{
public:
    /** Draws the product's icon in a square; `hovered` is true while the mouse is over the mark. */
    using IconPainter = std::function<void (juce::Graphics&, juce::Rectangle<float>, bool hovered)>;

    /** The ink of one line of text laid out at height 100, relative to its baseline. */
    struct InkMetrics
    {
        float width = 0.0f;   ///< ink width
        float ascent = 0.0f;  ///< how far the ink reaches above the baseline
        float descent = 0.0f; ///< how far the ink reaches below the baseline (never negative)
    };

    /** Where everything goes at one height; nothing is drawn when `valid` is false. */
    struct Layout
    {
        bool valid = false;
        float contentHeight = 0.0f;   ///< H: the mark's height less its 11-px margins
        float makerHeight = 0.0f;     ///< u: font height of the maker's line
        float productScale = 0.0f;    ///< s: product line height over maker line height
        float productHeight = 0.0f;   ///< P: font height of the product's line
        float makerBaseline = 0.0f;   ///< from the text block's top
        float productBaseline = 0.0f; ///< from the text block's top
        float makerWidth = 0.0f;      ///< ink width of the maker's line
        float productWidth = 0.0f;    ///< ink width of the product's line
        float textX = 0.0f;           ///< left edge of both lines' ink
        juce::Rectangle<float> logo;  ///< the logo's square
        juce::Rectangle<float> icon;  ///< the icon's square (empty in the compact layout)
    };

    /** Takes the names and page from `product` and measures both lines once. */
    BrandMark (const ProductInfo& product, IconPainter iconPainter);

    /** Called with the product's page on a click; opens it in the default browser unless replaced. */
    std::function<void (const juce::URL&)> onLink;

    /** Sets the two text colours; repaints unless both are unchanged. */
    void setColours (juce::Colour maker, juce::Colour product);

    /** Sets the colours of the two lines under the mouse; none means the colour brighter by 0.3. */
    void setHoverColours (std::optional<juce::Colour> maker, std::optional<juce::Colour> product);

    /** Tints the logo; white shows the logo in its own colours. */
    void setLogoTint (juce::Colour tint);

    /** The compact layout leaves out the icon square and sets the text closer to the logo. */
    void setCompact (bool compact);

    /** The largest product-to-maker line height; ignored unless finite and at least 0.9. */
    void setScaleLimit (float limit);

    /** The current scale limit (1.6 at first). */
    [[nodiscard]] float scaleLimit() const noexcept { return limit; }

    /** The maker line's ink at height 100. */
    [[nodiscard]] InkMetrics makerMetrics() const noexcept { return makerInk; }

    /** The product line's ink at height 100. */
    [[nodiscard]] InkMetrics productMetrics() const noexcept { return productInk; }

    /** The maker's name as shown. */
    [[nodiscard]] const juce::String& makerText() const noexcept { return makerName; }

    /** The product's name as shown. */
    [[nodiscard]] const juce::String& productText() const noexcept { return productName; }

    /** True while the mouse is over the mark. */
    [[nodiscard]] bool isHovered() const noexcept { return hovered; }

    /** The layout for a mark `height` pixels high. */
    [[nodiscard]] Layout layoutFor (float height) const;

    [[nodiscard]] int idealWidth (int height) const override;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void drawLine (juce::Graphics& g, const juce::String& text, float height, float x, float baselineY) const;

    juce::Colour makerColour { juce::Colours::white };
    juce::Colour productColour { juce::Colours::white };
    juce::String makerName;
    juce::String productName;
    juce::String pageUrl;
    IconPainter iconPainter;
    InkMetrics makerInk;
    InkMetrics productInk;
    juce::Colour logoTint { juce::Colours::white };
    bool compact = false;
    std::optional<juce::Colour> makerHoverColour;
    std::optional<juce::Colour> productHoverColour;
    float ascentRatio = 0.0f;
    float descentRatio = 0.0f;
    float limit = 1.6f;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrandMark)
};
} // namespace brisquel::appkit::chrome
