// The preset menu's tree for the states that matter, its framework popup form, and the
// menu look's colours and fonts.

#include "appkit/chrome/Fonts.h"
#include "appkit/chrome/MenuLook.h"
#include "appkit/chrome/PresetMenu.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

#include <vector>

namespace chrome = brisquel::appkit::chrome;
namespace presetmenu = brisquel::appkit::presetmenu;

namespace
{
/** One line per entry: kind, id, text and flags; a submenu's entries follow it indented. */
void describe (const std::vector<presetmenu::Item>& items, std::vector<std::string>& out, const std::string& indent = {})
{
    // Walks the tree depth first, so a submenu's own line comes before its children and out keeps
    // the order seen on screen. New lines are appended; out isn't cleared here.
    for (const auto& i : items)
    {
        std::string line = indent;
        switch (i.kind)
        {
            // The continue acts on the for loop, not the switch, so separators and section headers
            // get no flags and no descent into children.
            case presetmenu::Item::separator: out.push_back (line + "---"); continue;
            case presetmenu::Item::sectionHeader: out.push_back (line + "## " + i.text.toStdString()); continue;
            case presetmenu::Item::submenu: line += "> " + i.text.toStdString(); break;
            // The value goes in front of the text, so a wrong command number fails the comparison
            // as surely as a wrong caption. Submenus print no value.
            default: line += std::to_string (i.value) + " " + i.text.toStdString(); break;
        }
        // The flag order is fixed, "(off)" before "[x]", because the expected strings are compared
        // as whole lines.
        if (! i.enabled)
            line += " (off)";
        if (i.ticked)
            line += " [x]";
        out.push_back (line);
        // A leaf has no children, so the call adds nothing. Each level indents by two more spaces:
        // Surf inside Guitar becomes "  102 Surf [x]".
        describe (i.children, out, indent + "  ");
    }
}

std::vector<std::string> describe (const std::vector<presetmenu::Item>& items)
{
    // Gives the comparisons a value to use directly. The call below passes two arguments, so it
    // picks the appending overload instead of calling itself.
    std::vector<std::string> out;
    describe (items, out);
    return out;
}

/** Two groups and four factory presets, the second group listed first in factory order. */
presetmenu::State factoryState()
{
    presetmenu::State s;
    // The number in each factory entry indexes this list: { 1, "Snare" } belongs to Drums. Mixing
    // the groups shows that an entry's value follows its place in the factory list and not its
    // place in the menu.
    s.groups = { "Guitar", "Drums" };
    s.factory = { { 1, "Snare" }, { 0, "Amp Spring" }, { 0, "Surf" }, { 1, "Kit" } };
    return s;
}

/** The same menu popup form, one line per entry, for comparison with `describe`. */
void describe (const juce::PopupMenu& menu, std::vector<std::string>& out, const std::string& indent = {})
{
    // next() has to succeed before getItem() may be read, which is why it stands in the loop
    // condition.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        if (i.isSeparator)
        {
            out.push_back (indent + "---");
            continue;
        }
        if (i.isSectionHeader)
        {
            out.push_back (indent + "## " + i.text.toStdString());
            continue;
        }
        // The prefixes and flags have to match the tree form character for character, as the two
        // lists are compared for equality. A submenu shows no item ID, just as the tree form shows
        // no value.
        std::string line = indent + (i.subMenu != nullptr ? "> " + i.text.toStdString()
                                                          : std::to_string (i.itemID) + " " + i.text.toStdString());
        if (! i.isEnabled)
            line += " (off)";
        if (i.isTicked)
            line += " [x]";
        out.push_back (line);
        // The pointer is null for an ordinary entry, so it has to be tested before it is followed.
        if (i.subMenu != nullptr)
            describe (*i.subMenu, out, indent + "  ");
    }
}
} // namespace

// Factory entries are numbered 100 plus their place in the factory list, so Guitar holds 101 and
// 102 while Drums holds 100 and 103. User entries are numbered 100000 plus their place in the user
// list.
TEST (PresetMenu, TreeForAFactoryPresetWithUserPresets)
{
    auto s = factoryState();
    s.user = { "Alpha", "Beta" };
    s.kind = presetmenu::factoryKind;
    // Counts in factory order, so 2 is Surf, value 102. The tick is expected on that entry and on
    // the Guitar submenu around it, to lead the eye to it.
    s.index = 2;
    s.name = "Surf";
    // Makes the Revert entry available. Delete stays off, since the loaded preset is a factory
    // one.
    s.modified = true;
    const std::vector<std::string> expected = {
        "1 Default",
        "---",
        "## Factory",
        "> Guitar [x]",
        "  101 Amp Spring",
        "  102 Surf [x]",
        "> Drums",
        "  100 Snare",
        "  103 Kit",
        "---",
        "> User",
        "  100000 Alpha",
        "  100001 Beta",
        "---",
        "5 Revert to \"Surf\"",
        "2 Save as...",
        "3 Delete \"Surf\" (off)",
        "4 Show the presets folder",
    };
    EXPECT_EQ (describe (presetmenu::build (s)), expected);
    // An empty string means that nothing can be deleted, in agreement with the disabled Delete
    // entry above.
    EXPECT_EQ (presetmenu::deleteTarget (s), juce::String());
}

TEST (PresetMenu, TreesForTheEdgeStates)
{
    struct Case
    {
        const char* what;
        presetmenu::State state;
        std::vector<std::string> expected;
    };
    presetmenu::State empty; // no factory presets, no user presets, the default loaded
    // With the default loaded and unmodified, its entry is ticked and Revert is off, though both
    // Revert and Delete still name it.
    empty.kind = presetmenu::defaultKind;
    empty.name = "Default";

    auto quotedUser = factoryState();
    quotedUser.groups = {};
    quotedUser.factory = {};
    quotedUser.user = { "A \"loud\" one", "Zed" };
    // No index is set for a user preset: the entry to tick is found by its name.
    quotedUser.kind = presetmenu::userKind;
    quotedUser.name = "A \"loud\" one";
    quotedUser.modified = true;

    presetmenu::State unknown;
    // The user list holds the same name, yet nothing is ticked and Revert and Delete name no
    // preset. The kind decides, so a matching name alone is not enough.
    unknown.kind = presetmenu::none;
    unknown.name = "Lost";
    unknown.user = { "Lost" };

    presetmenu::State gone; // a user preset whose file is no longer listed
    // The kind says user but the list lacks the name, so there is no tick and nothing to delete,
    // while the captions still show "Gone".
    gone.kind = presetmenu::userKind;
    gone.name = "Gone";
    gone.user = { "Other" };

    // An empty factory or user list leaves a disabled placeholder with the value -1, outside the
    // ranges that presets use. The factory placeholder stands directly under its header, the user
    // one inside its submenu.
    const Case cases[] = {
        { "nothing stored, default unchanged", empty,
          { "1 Default [x]", "---", "## Factory", "-1 (none yet) (off)", "---", "> User", "  -1 (none saved yet) (off)", "---",
            "5 Revert to \"Default\" (off)", "2 Save as...", "3 Delete \"Default\" (off)", "4 Show the presets folder" } },
        { "a user preset with quotes in its name", quotedUser,
          { "1 Default", "---", "## Factory", "-1 (none yet) (off)", "---", "> User [x]", "  100000 A \"loud\" one [x]",
            "  100001 Zed", "---", "5 Revert to \"A \"loud\" one\"", "2 Save as...", "3 Delete \"A \"loud\" one\"",
            "4 Show the presets folder" } },
        { "an unknown preset", unknown,
          { "1 Default", "---", "## Factory", "-1 (none yet) (off)", "---", "> User", "  100000 Lost", "---", "5 Revert (off)",
            "2 Save as...", "3 Delete (off)", "4 Show the presets folder" } },
        { "a user preset no longer listed", gone,
          { "1 Default", "---", "## Factory", "-1 (none yet) (off)", "---", "> User", "  100000 Other", "---",
            "5 Revert to \"Gone\" (off)", "2 Save as...", "3 Delete \"Gone\" (off)", "4 Show the presets folder" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (describe (presetmenu::build (c.state)), c.expected) << c.what;

    // The name comes back as stored, with its inner quotes and without the pair that the menu
    // caption puts around it.
    EXPECT_EQ (presetmenu::deleteTarget (quotedUser), "A \"loud\" one");
    EXPECT_EQ (presetmenu::deleteTarget (unknown), juce::String());
    EXPECT_EQ (presetmenu::deleteTarget (gone), juce::String());
}

TEST (PresetMenu, PopupFormMatchesTheTree)
{
    auto s = factoryState();
    s.user = { "Alpha" };
    s.kind = presetmenu::userKind;
    s.name = "Alpha";
    const auto items = presetmenu::build (s);
    // Declared before the menu that is given its address, so it is destroyed after that menu.
    chrome::MenuLook look ({});
    const auto menu = presetmenu::toPopupMenu (items, &look);

    std::vector<std::string> popup;
    // The argument type selects the overload that reads the framework menu. This state yields
    // separators, a header, submenus, ticks and a disabled entry, so each branch of both
    // describers is compared.
    describe (menu, popup);
    EXPECT_EQ (popup, describe (items));
}

TEST (MenuLook, ColoursAndFontsComeFromTheTheme)
{
    // The four colours differ, so a menu colour taken from the wrong theme field fails.
    chrome::ChromeTheme theme;
    theme.background = juce::Colour (0xff101020);
    theme.text = juce::Colour (0xffe0e0e0);
    theme.textDim = juce::Colour (0x80ffffff);
    theme.accent = juce::Colour (0xff9778ff);
    chrome::MenuLook plain (theme);
    // The menu background is a brightened form of the theme's background, not the same colour.
    EXPECT_EQ (plain.findColour (juce::PopupMenu::backgroundColourId), theme.background.brighter (0.25f));
    EXPECT_EQ (plain.findColour (juce::PopupMenu::textColourId), theme.text);
    EXPECT_EQ (plain.findColour (juce::PopupMenu::headerTextColourId), theme.textDim);
    EXPECT_EQ (plain.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(),
               theme.accent.withAlpha (0.35f).getARGB());
    // Highlighted text is plain white and does not follow the theme's text colour, here
    // 0xffe0e0e0.
    EXPECT_EQ (plain.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colours::white);

    // Without a typeface: the default font, and the framework's popup font.
    EXPECT_EQ (plain.font (13.0f).getTypefaceName(), juce::Font (13.0f).getTypefaceName());
    EXPECT_FLOAT_EQ (plain.font (13.0f).getHeight(), 13.0f);
    EXPECT_EQ (plain.getPopupMenuFont(), juce::LookAndFeel_V4().getPopupMenuFont());

    theme.typeface = chrome::brandTypeface();
    // Stops the test here on null, because the pointer comparisons below would prove nothing
    // without a real typeface.
    ASSERT_NE (theme.typeface, nullptr);
    theme.tracking = 0.06f;
    chrome::MenuLook branded (theme);
    const auto f = branded.font (12.0f);
    EXPECT_EQ (f.getTypefacePtr(), theme.typeface);
    EXPECT_FLOAT_EQ (f.getHeight(), 12.0f);
    // The kerning factor is a proportion of the font height, so 0.06 at height 12 adds 0.72 units
    // after a character.
    EXPECT_FLOAT_EQ (f.getExtraKerningFactor(), 0.06f);
    EXPECT_EQ (branded.getPopupMenuFont().getTypefacePtr(), theme.typeface);
    // The popup font has its own height of 14 once a typeface is set, whatever height font() was
    // last asked for.
    EXPECT_FLOAT_EQ (branded.getPopupMenuFont().getHeight(), 14.0f);
}

TEST (MenuLook, SectionHeaderSitsBottomLeftInTheHeaderColour)
{
    chrome::ChromeTheme theme;
    theme.typeface = chrome::brandTypeface();
    theme.textDim = juce::Colour (0xffff0000); // easy to find
    chrome::MenuLook look (theme);
    // The last argument clears the image to transparent, so a pixel that differs from transparent
    // was drawn by the header.
    juce::Image image (juce::Image::ARGB, 200, 30, true);
    {
        // The inner scope ends the Graphics object before the pixels are read, so the drawing is
        // finished by then.
        juce::Graphics g (image);
        look.drawPopupMenuSectionHeader (g, { 0, 0, 200, 30 }, "FACTORY");
    }
    // Ink only right of x = 12 and within the top 80 % of the area, reaching its lower half.
    EXPECT_EQ (verdell::test::pixelsDiffering (image, { 0, 0, 11, 30 }, juce::Colours::transparentBlack), 0);
    // 80 % of 30 is 24, so text may fill rows 0 to 23. The check starts at row 25 and leaves one
    // row for soft edges.
    EXPECT_EQ (verdell::test::pixelsDiffering (image, { 0, 25, 200, 5 }, juce::Colours::transparentBlack), 0);
    EXPECT_GT (verdell::test::pixelsDiffering (image, { 12, 12, 120, 12 }, juce::Colours::transparentBlack), 20);
    // The top four rows stay empty, which text aligned to the top or filling the full height would
    // break.
    EXPECT_EQ (verdell::test::pixelsDiffering (image, { 12, 0, 188, 4 }, juce::Colours::transparentBlack), 0);
    int reddish = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 200)
            {
                // Just the nearly opaque pixels are judged, since the faint edges of antialiased
                // glyphs say little about the colour.
                EXPECT_GT (p.getRed(), 200);
                EXPECT_LT (p.getGreen(), 40);
                ++reddish;
            }
    // Without this count the colour checks would also pass on an image with no solid pixel at all.
    EXPECT_GT (reddish, 10);
}
