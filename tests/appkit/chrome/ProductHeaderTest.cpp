// The product header: its parts and theme, the row layout with slots that come, hide, show
// and go, a narrow header, where clicks land, and the blister and underline outlines.

#include "appkit/chrome/Fonts.h"
#include "appkit/chrome/ProductHeader.h"
#include "appkit/chrome/RowLayout.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

#include <memory>

namespace chrome = brisquel::appkit::chrome;
using chrome::ProductHeader;

namespace
{
const brisquel::appkit::ProductInfo product { "Quorvane", "Verdell", "verdell", "https://maker.example/verdell",
                                              "verdell", "Verdell", "", juce::Colour (0xff9778ff) };

constexpr chrome::BlisterShape editorShape { 30.0f, 50.0f, false };

std::unique_ptr<ProductHeader> makeHeader (chrome::BlisterShape shape = editorShape, chrome::ChromeTheme theme = {})
{
    return std::make_unique<ProductHeader> (product, nullptr, theme, shape, 4);
}

/** A slot component whose bounds the header sets. */
std::unique_ptr<juce::Component> slotThing()
{
    auto c = std::make_unique<juce::Component>();
    c->setVisible (true);
    return c;
}

/** The first point of a path. */
juce::Point<float> firstPoint (const juce::Path& path)
{
    juce::Path::Iterator it (path);
    return it.next() ? juce::Point<float> (it.x1, it.y1) : juce::Point<float>();
}
} // namespace

TEST (ProductHeader, BuildsItsPartsWithTheCompletedTheme)
{
    auto header = makeHeader();
    EXPECT_EQ (header->theme().typeface, chrome::brandTypeface());
    EXPECT_FLOAT_EQ (header->theme().tracking, 0.06f);
    EXPECT_EQ (header->menuLook().theme().typeface, chrome::brandTypeface());

    ASSERT_EQ (header->getNumChildComponents(), 4);
    EXPECT_EQ (header->getChildComponent (0), &header->blister());
    EXPECT_EQ (header->getChildComponent (1), &header->compareCell());
    EXPECT_EQ (header->getChildComponent (2), &header->presetSlot());
    EXPECT_EQ (header->getChildComponent (3), &header->underline());
    EXPECT_EQ (header->blister().content(), &header->mark());
    EXPECT_EQ (header->underline().followed(), &header->blister());
    EXPECT_EQ (header->compareCell().registerCount(), 4);
    ASSERT_TRUE (header->mark().leftInset.has_value());
    EXPECT_FLOAT_EQ (*header->mark().leftInset, 5.0f);
    EXPECT_EQ (header->mark().layoutFor (50.0f).icon, juce::Rectangle<float>()); // compact: no icon square

    // A theme that brings its own face keeps it and its tracking.
    chrome::ChromeTheme own;
    own.typeface = chrome::uiTypeface();
    own.tracking = 0.02f;
    auto curved = makeHeader ({ 30.0f, 50.0f, true }, own);
    EXPECT_EQ (curved->theme().typeface, chrome::uiTypeface());
    EXPECT_FLOAT_EQ (curved->theme().tracking, 0.02f);
    EXPECT_FLOAT_EQ (*curved->mark().leftInset, 47.0f);
    EXPECT_EQ (curved->blisterWidth() - header->blisterWidth(), 42);
    EXPECT_EQ (header->blisterWidth(), 42 + header->mark().idealWidth (50) + 10);
}

TEST (ProductHeader, RowLayoutWithSlots)
{
    auto header = makeHeader();
    header->setSize (1000, 50);
    auto stamp = slotThing(), load = slotThing(), setup = slotThing();
    header->setSlot (0, stamp.get(), 60);
    header->setSlot (1, load.get(), 100);
    header->setSlot (3, setup.get(), 30);
    EXPECT_EQ (header->getChildComponent (header->getNumChildComponents() - 1), &header->underline()); // stays on top
    EXPECT_EQ (header->underline().getBounds(), header->getLocalBounds());

    const auto blister = header->blisterWidth();
    struct Case
    {
        const char* what;
        std::function<void()> change;
        juce::Rectangle<int> stamp, load, setup;
        int free; ///< right end of the space left of the slots
    };
    const Case cases[] = {
        { "all three slots", [] {}, { 792, 4, 56, 22 }, { 858, 4, 96, 22 }, { 964, 4, 26, 22 }, 784 },
        // Hiding relays out through the listener: the hidden slot takes no width.
        { "the load run hidden", [&] { load->setVisible (false); }, { 898, 4, 56, 22 }, { 858, 4, 96, 22 },
          { 964, 4, 26, 22 }, 890 },
        { "shown again", [&] { load->setVisible (true); }, { 792, 4, 56, 22 }, { 858, 4, 96, 22 }, { 964, 4, 26, 22 }, 784 },
        { "a wider load run", [&] { header->setSlot (1, load.get(), 120); }, { 772, 4, 56, 22 }, { 838, 4, 116, 22 },
          { 964, 4, 26, 22 }, 764 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change();
        EXPECT_EQ (stamp->getBounds(), c.stamp);
        EXPECT_EQ (load->getBounds(), c.load);
        EXPECT_EQ (setup->getBounds(), c.setup);
        EXPECT_EQ (header->blister().getBounds(), juce::Rectangle<int> (0, 0, blister, 50));

        // The compare cell and the preset slot: one row, 30 high, between the blister and the
        // slots, the cell first, at most 40 apart, centred in the free space when it can be.
        const auto cell = header->compareCell().getBounds();
        const auto slot = header->presetSlot().getBounds();
        EXPECT_EQ (cell.getWidth(), 4 * 26 + 56);
        EXPECT_EQ (cell.getY(), 0);
        EXPECT_EQ (cell.getHeight(), 30);
        EXPECT_EQ (slot.getWidth(), header->presetSlot().slotWidth() + 48);
        const auto gap = slot.getX() - cell.getRight();
        EXPECT_GE (gap, 14);
        EXPECT_LE (gap, 40);
        EXPECT_GE (cell.getX(), blister);
        EXPECT_LE (slot.getRight(), c.free - 8);
        const auto used = slot.getRight() - cell.getX();
        EXPECT_NEAR (cell.getX(), std::max (blister, blister + (c.free - blister - used) / 2), 0) << cell.getX();
    }
}

TEST (ProductHeader, SlotsThatGoOrAreReplaced)
{
    auto header = makeHeader();
    header->setSize (1000, 50);
    auto stamp = slotThing(), setup = slotThing();
    auto load = slotThing();
    header->setSlot (0, stamp.get(), 60);
    header->setSlot (1, load.get(), 100);
    header->setSlot (3, setup.get(), 30);
    ASSERT_EQ (stamp->getX(), 792);

    // Deleted elsewhere: the slot empties and the row closes up.
    load.reset();
    EXPECT_EQ (header->slotComponent (1), nullptr);
    EXPECT_EQ (stamp->getBounds(), juce::Rectangle<int> (898, 4, 56, 22));

    // Replaced: the old component leaves the header and no longer moves the row.
    auto other = slotThing();
    header->setSlot (0, other.get(), 40);
    EXPECT_EQ (stamp->getParentComponent(), nullptr);
    EXPECT_EQ (other->getBounds(), juce::Rectangle<int> (918, 4, 36, 22));
    stamp->setVisible (false);
    EXPECT_EQ (other->getBounds(), juce::Rectangle<int> (918, 4, 36, 22));
    header->setSlot (0, nullptr, 0);
    EXPECT_EQ (other->getParentComponent(), nullptr);
    EXPECT_EQ (header->slotComponent (0), nullptr);
    header->setSlot (7, stamp.get(), 10); // no such slot: nothing
    EXPECT_EQ (stamp->getParentComponent(), nullptr);

    // A slot component that outlives the header is let go.
    header.reset();
    setup->setVisible (false);
    setup->setVisible (true);
    EXPECT_EQ (setup->getParentComponent(), nullptr);
}

TEST (ProductHeader, ANarrowHeaderSlidesTheRowLeft)
{
    struct Case
    {
        int width;
        bool slides;
    };
    for (const auto& c : { Case { 1400, false }, Case { 1000, false }, Case { 400, true }, Case { 200, true } })
    {
        SCOPED_TRACE (c.width);
        auto header = makeHeader();
        {
            brisquel::appkit::presetmenu::State s;
            s.groups = { "Guitar" };
            s.factory = { { 0, "Amp Spring" }, { 0, "A Rather Long Factory Name" } };
            s.kind = brisquel::appkit::presetmenu::factoryKind;
            s.index = 0;
            s.name = "Amp Spring";
            header->presetSlot().setState (s);
        }
        auto stamp = slotThing(), load = slotThing(), setup = slotThing();
        header->setSlot (0, stamp.get(), 60);
        header->setSlot (1, load.get(), 100);
        header->setSlot (3, setup.get(), 30);
        header->setSize (c.width, 50);

        const auto blister = header->blisterWidth();
        const auto l = c.width - 8 - (66 + 106 + 36) - (4 * 26 + 56);
        const auto natural = header->presetSlot().naturalWidth();
        const auto nameWidth = std::max (48, std::min (l - blister - 70, natural));
        const auto overflow = std::min (l - (nameWidth + 48) - blister - 22, 0);
        EXPECT_EQ (overflow < 0, c.slides);
        EXPECT_EQ (header->presetSlot().slotWidth(), nameWidth);
        EXPECT_EQ (header->blister().getX(), overflow);
        if (c.slides)
        {
            EXPECT_EQ (nameWidth, 48);
            EXPECT_LT (header->blister().getX(), 0);
        }
        else
        {
            EXPECT_EQ (nameWidth, natural); // room for the longest factory name
        }
        // The slots stay at the right edge whatever the overflow.
        EXPECT_EQ (setup->getRight(), c.width - 8 - 2);
        EXPECT_GE (header->compareCell().getX(), header->blister().getRight());
    }
}

TEST (ProductHeader, BelowTheBandOnlyTheBlisterTakesClicks)
{
    auto header = makeHeader();
    header->setSize (1000, 50);
    header->setVisible (true);
    const auto blister = header->blister().getBounds();
    struct Case
    {
        juce::Point<int> at;
        bool hits;
    };
    const Case cases[] = {
        { { 500, 10 }, true },   // on the band
        { { 999, 29 }, true },   // the band's last row
        { { 500, 30 }, false },  // under the band, beside the blister
        { { 500, 45 }, false },
        { { 10, 40 }, true },    // inside the blister
        { { blister.getRight() - 1, 49 }, true },
        { { blister.getRight(), 40 }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (header->hitTest (c.at.x, c.at.y), c.hits) << c.at.toString();

    // A click inside the blister reaches the brand mark; neither blister nor underline takes it.
    EXPECT_EQ (header->getComponentAt (10, 40), &header->mark());
    EXPECT_EQ (header->getComponentAt (500, 45), nullptr);
    bool self = true, children = true;
    header->underline().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

TEST (ProductHeader, StraightLeftSideOfTheBlisterAndItsUnderline)
{
    const juce::Colour band (0xff202030);
    for (const bool curved : { false, true })
    {
        SCOPED_TRACE (curved);
        chrome::ChromeTheme theme;
        theme.background = band;
        theme.hairline = juce::Colours::white;
        auto header = makeHeader ({ 30.0f, 50.0f, curved }, theme);
        header->setSize (1000, 50);
        const auto blister = header->blister().getBounds();
        ASSERT_LE (blister.getX(), 0);

        const auto path = header->underline().linePath();
        const auto start = firstPoint (path);
        if (curved)
        {
            EXPECT_EQ (start, juce::Point<float> ((float) std::min (blister.getX(), 0), 30.0f));
        }
        else
        {
            // From the blister's bottom-left corner, straight along its bottom.
            EXPECT_EQ (start, juce::Point<float> ((float) blister.getX(), 49.0f));
        }
        EXPECT_FLOAT_EQ (path.getBounds().getBottom(), 49.0f);
        EXPECT_FLOAT_EQ (path.getBounds().getRight(), 1000.0f);

        // The fill: with a straight side the corner below the band is filled, with a curve not.
        const auto image = header->createComponentSnapshot (header->getLocalBounds(), true, 1.0f);
        // (Row 47 lies below the brand mark's drawing, which ends 6 px above the bottom.)
        EXPECT_EQ (image.getPixelAt (1, 47) == band, ! curved);
        EXPECT_EQ (image.getPixelAt (blister.getCentreX(), 47), band);
        EXPECT_EQ (image.getPixelAt (blister.getRight() - 2, 47).getAlpha(), 0); // the right curve has risen
        // The hairline along the band's lower edge beyond the blister.
        EXPECT_GT (image.getPixelAt (blister.getRight() + 100, 30).getBrightness(), 0.3f);
    }
}

TEST (ProductHeader, UnderlineOfABlisterRightOfTheEdge)
{
    chrome::BlisterShape shape { 30.0f, 50.0f, false };
    chrome::ChromeTheme theme;
    juce::Component parent;
    parent.setSize (400, 50);
    chrome::BrandBlister blister (shape, theme);
    chrome::ChromeUnderline underline (shape, theme);
    parent.addAndMakeVisible (blister);
    parent.addAndMakeVisible (underline);
    underline.setBounds (parent.getLocalBounds());
    blister.setBounds (20, 0, 150, 50);
    underline.follow (&blister);

    // Along the band from the left edge to the blister, then down its straight side.
    const auto path = underline.linePath();
    juce::Path::Iterator it (path);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (juce::Point<float> (it.x1, it.y1), juce::Point<float> (0.0f, 30.0f));
    ASSERT_TRUE (it.next());
    EXPECT_EQ (juce::Point<float> (it.x1, it.y1), juce::Point<float> (20.0f, 30.0f));
    ASSERT_TRUE (it.next());
    EXPECT_EQ (juce::Point<float> (it.x1, it.y1), juce::Point<float> (20.0f, 49.0f));

    // The blister gone: the underline forgets it and draws nothing.
    {
        chrome::BrandBlister temporary (shape, theme);
        underline.follow (&temporary);
    }
    EXPECT_EQ (underline.followed(), nullptr);
    EXPECT_TRUE (underline.linePath().isEmpty());
}

TEST (RowLayout, CentreGroupSpreadsAndClamps)
{
    using chrome::RowItem;
    const auto centre = [] (int w) { return RowItem { RowItem::Side::centre, w, 0, true, 0, 0, 0 }; };
    struct Case
    {
        const char* what;
        std::vector<RowItem> items;
        int width;
        int preferred;
        std::vector<juce::Rectangle<int>> expected;
    };
    const Case cases[] = {
        { "two items spread 40 apart, centred", { centre (100), centre (100) }, 600, 0, { { 180, 0, 100, 30 }, { 320, 0, 100, 30 } } },
        { "the preferred start wins over centring", { centre (100), centre (100) }, 600, 250, { { 250, 0, 100, 30 }, { 390, 0, 100, 30 } } },
        { "a tight row closes the gap to what fits", { centre (100), centre (100) }, 220, 0, { { 4, 0, 100, 30 }, { 116, 0, 100, 30 } } },
        { "one item gets no gap", { centre (50) }, 100, 0, { { 25, 0, 50, 30 } } },
        { "a right item bounds the group", { centre (100), RowItem { RowItem::Side::right, 60, 6, true, 0, 2, 4 } }, 300, 200,
          { { 126, 0, 100, 30 }, { 242, 4, 56, 22 } } },
        { "a hidden right item is not placed", { centre (100), RowItem { RowItem::Side::right, 60, 6, false, 0, 2, 4 } }, 300, 0,
          { { 100, 0, 100, 30 }, {} } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        chrome::RowSpacing spacing;
        spacing.preferredStart = c.preferred;
        const auto placed = chrome::placeRow (c.items, { 0, 0, c.width, 30 }, 30, spacing);
        ASSERT_EQ (placed.size(), c.expected.size());
        for (std::size_t i = 0; i < placed.size(); ++i)
            EXPECT_EQ (placed[i].value_or (juce::Rectangle<int>()), c.expected[i]) << i;
    }
}
