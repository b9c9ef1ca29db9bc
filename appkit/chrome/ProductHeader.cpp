/*
 * Builds the header bar and lays its parts out in one row. The constructor completes the theme
 * before any part is built from it, then puts the brand mark into the blister and adds the visible
 * children. setSlot() and the listener callbacks all end in resized(), which measures the blister
 * and the shown slot components, decides how much room the preset name gets and lets placeRow()
 * turn the widths into bounds. The header only listens to the slot components, so a deleted one
 * has to be forgotten before the next layout.
 */
#include "appkit/chrome/ProductHeader.h"

#include "appkit/chrome/Fonts.h"
#include "appkit/chrome/RowLayout.h"

#include <cmath>

namespace brisquel::appkit::chrome
{
namespace
{
constexpr int registerWidth = 26;
constexpr int compareArrows = 56;
constexpr int slotGap = 6;
// Kept free at the bar's right edge, and again between the centred group and the right-hand slots.
constexpr int rightMargin = 8;
constexpr int minimumSlot = 48;
constexpr int slotArrows = 48; // the preset slot's arrows and dot around its name

// Works on a copy. The caller's tracking is replaced together with the missing typeface; a theme
// that brings a typeface keeps its own tracking.
ChromeTheme completed (ChromeTheme theme)
{
    if (theme.typeface == nullptr)
    {
        theme.typeface = brandTypeface();
        theme.tracking = 0.06f;
    }
    return theme;
}
} // namespace

// The class declares chromeTheme and blisterShape ahead of the parts, so both are ready when the
// parts are constructed from them; keep that order.
ProductHeader::ProductHeader (const ProductInfo& product, BrandMark::IconPainter iconPainter, const ChromeTheme& theme,
                              const BlisterShape& shape, int registerCount)
    : chromeTheme (completed (theme)),
      blisterShape (shape),
      brandMark (product, std::move (iconPainter)),
      brandBlister (blisterShape, chromeTheme),
      compare (registerCount, chromeTheme),
      slot (chromeTheme),
      line (blisterShape, chromeTheme),
      look (chromeTheme)
{
    line.follow (&brandBlister);
    brandBlister.setContent (&brandMark);

    const juce::Colour link (0xffac93ff);
    brandMark.setColours (link, juce::Colours::white);
    brandMark.setHoverColours (link, juce::Colour (0xffff8a3d));
    brandMark.setLogoTint (juce::Colours::white);
    brandMark.setCompact (true);

    addAndMakeVisible (brandBlister);
    addAndMakeVisible (compare);
    addAndMakeVisible (slot);
    addAndMakeVisible (line);
}

// Slot components can outlive the header, so it stops listening here; otherwise they would call
// back into a destroyed object.
ProductHeader::~ProductHeader()
{
    for (auto& s : slots)
        if (s.component != nullptr)
            s.component->removeComponentListener (this);
}

void ProductHeader::setSlot (int index, juce::Component* component, int width)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (index < 0 || index >= slotCount)
        return;
    auto& s = slots[(std::size_t) index];
    // A component set again into its own slot is not taken out first, so a call can change just
    // the width.
    if (s.component != nullptr && s.component != component)
    {
        s.component->removeComponentListener (this);
        removeChildComponent (s.component);
    }
    s.component = component;
    if (component != nullptr)
    {
        addAndMakeVisible (component);
        component->addComponentListener (this);
    }
    // A newly added child lands on top of its siblings, so the hairline is raised again; false
    // leaves the keyboard focus alone.
    line.toFront (false);
    s.width = width;
    resized();
}

juce::Component* ProductHeader::slotComponent (int index) const
{
    return index >= 0 && index < slotCount ? slots[(std::size_t) index].component : nullptr;
}

int ProductHeader::slotWidth (int index) const
{
    return index >= 0 && index < slotCount ? slots[(std::size_t) index].width : 0;
}

int ProductHeader::blisterWidth() const
{
    // The right curve always counts, the left one only when the shape has it. The sum is rounded
    // up so that a fraction of a pixel is not cut off: 150.2 becomes 151.
    auto width = (blisterShape.curvedLeft ? 2.0 : 1.0) * BrandBlister::curveReach;
    if (const auto* content = brandBlister.content())
        width += content->idealWidth ((int) blisterShape.height) + 10;
    return (int) std::ceil (width);
}

void ProductHeader::paint (juce::Graphics& g)
{
    g.setColour (chromeTheme.background);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), blisterShape.lineY));
}

void ProductHeader::resized()
{
    const auto W = getWidth();
    const auto blister = blisterWidth();

    // Must take off the same widths and gaps as placeRow() does for the right items, or the name
    // width worked out below would not fit the space found there.
    auto avail = W - rightMargin;
    for (const auto& s : slots)
        if (s.component != nullptr && s.component->isVisible())
            avail -= s.width + slotGap;

    const auto compareWidth = compare.registerCount() * registerWidth + compareArrows;
    const auto l = avail - compareWidth;
    // The 70 is slotArrows plus 22, which is the smallest centre gap (14) and the right margin
    // (8). With W = 600, no slots, four registers and a 150 px blister, l is 592 - 160 = 432, so
    // the name may take up to 212 px.
    const auto nameWidth = std::max (minimumSlot, std::min (l - blister - 70, slot.naturalWidth()));
    const auto cellWidth = nameWidth + slotArrows;
    // Negative only once the name is at its minimum. With W = 400 in the same example, l is 232
    // and the name 48, so overflow is 232 - 96 - 150 - 22 = -36: the row starts 36 px left of the
    // bar and the blister gives way, not the cells.
    const auto overflow = std::min (l - cellWidth - blister - 22, 0);

    std::vector<RowItem> items;
    // Filled in step with items, so that the rectangle at index i belongs to components[i]. A
    // hidden slot gets no rectangle and keeps its old bounds.
    std::vector<juce::Component*> components;
    const auto add = [&] (juce::Component* c, RowItem item) {
        items.push_back (item);
        components.push_back (c);
    };
    add (&brandBlister, { RowItem::Side::left, blister, 0, true, (int) blisterShape.height, 0, 0 });
    add (&compare, { RowItem::Side::centre, compareWidth, 0, true, 0, 0, 0 });
    add (&slot, { RowItem::Side::centre, cellWidth, 0, true, 0, 0, 0 });
    for (const auto& s : slots)
        if (s.component != nullptr)
            add (s.component, { RowItem::Side::right, s.width, slotGap, s.component->isVisible(), 0, 2, 4 });

    if (nameWidth != slot.slotWidth())
        slot.setSlotWidth (nameWidth);

    const auto row = (int) blisterShape.lineY;
    RowSpacing spacing;
    spacing.rightMargin = rightMargin;
    spacing.preferredStart = blister + overflow;
    const auto placed = placeRow (items, { overflow, 0, W - overflow - rightMargin, row }, row, spacing);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (placed[i].has_value())
            components[i]->setBounds (*placed[i]);

    line.setBounds (getLocalBounds());
}

bool ProductHeader::hitTest (int x, int y)
{
    // Below the band the blister's whole rectangle counts, including the corners outside its
    // curves.
    if ((float) y < blisterShape.lineY)
        return true;
    return brandBlister.getBounds().contains (x, y);
}

void ProductHeader::componentVisibilityChanged (juce::Component&)
{
    resized();
}

void ProductHeader::componentBeingDeleted (juce::Component& component)
{
    // The pointer is cleared before the layout runs, so neither resized() nor the destructor
    // touches the dying component.
    for (auto& s : slots)
        if (s.component == &component)
            s.component = nullptr;
    resized();
}
} // namespace brisquel::appkit::chrome
