#pragma once

#include "appkit/ProductInfo.h"
#include "appkit/chrome/BrandBlister.h"
#include "appkit/chrome/BrandMark.h"
#include "appkit/chrome/ChromeTheme.h"
#include "appkit/chrome/ChromeUnderline.h"
#include "appkit/chrome/CompareCell.h"
#include "appkit/chrome/MenuLook.h"
#include "appkit/chrome/PresetSlotCell.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace brisquel::appkit::chrome
{
/** The bar across the top of the editor: the brand blister with the brand mark on the left,
    the compare cell and the preset slot as a centred group, up to four of the owner's
    components in slots at the right, and the hairline under the band and around the
    blister. It also owns the look every popup menu of the product uses.

    Below the band only the blister takes clicks; the rest lets them through to whatever
    lies beneath. Message thread only. */
class ProductHeader : public juce::Component, private juce::ComponentListener
{
public:
    /** Number of right-hand slots. */
    static constexpr int slotCount = 4;

    /** Builds every part from the product record; a theme without a typeface gets the brand
        typeface and tracking 0.06, and every part gets that completed theme. */
    ProductHeader (const ProductInfo& product, BrandMark::IconPainter iconPainter, const ChromeTheme& theme,
                   const BlisterShape& shape, int registerCount);
    ~ProductHeader() override;

    [[nodiscard]] BrandMark& mark() noexcept { return brandMark; }
    [[nodiscard]] CompareCell& compareCell() noexcept { return compare; }
    [[nodiscard]] PresetSlotCell& presetSlot() noexcept { return slot; }
    [[nodiscard]] MenuLook& menuLook() noexcept { return look; }
    [[nodiscard]] BrandBlister& blister() noexcept { return brandBlister; }
    [[nodiscard]] ChromeUnderline& underline() noexcept { return line; }
    /** The completed theme every part was built with. */
    [[nodiscard]] const ChromeTheme& theme() const noexcept { return chromeTheme; }
    /** The band and blister shape. */
    [[nodiscard]] const BlisterShape& shape() const noexcept { return blisterShape; }

    /** Puts `component` (not owned; may be null) into slot `index` (0..3) with `width` px, in
        place of the slot's previous component, and lays the row out again. A slot component
        that hides, shows or is deleted relays the row out by itself. */
    void setSlot (int index, juce::Component* component, int width);
    /** The component in slot `index`, or null. */
    [[nodiscard]] juce::Component* slotComponent (int index) const;
    /** The width of slot `index`. */
    [[nodiscard]] int slotWidth (int index) const;

    /** The blister's width for the current content. */
    [[nodiscard]] int blisterWidth() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool hitTest (int x, int y) override;

private:
    struct Slot
    {
        juce::Component* component = nullptr;
        int width = 0;
    };

    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;

    ChromeTheme chromeTheme;
    BlisterShape blisterShape;
    BrandMark brandMark;
    BrandBlister brandBlister;
    CompareCell compare;
    PresetSlotCell slot;
    ChromeUnderline line;
    MenuLook look;
    std::array<Slot, slotCount> slots {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductHeader)
};
} // namespace brisquel::appkit::chrome
