/*
 * Builds the preset menu in two steps: build turns a state record into a plain item tree, and
 * toPopupMenu walks that tree recursively into a framework menu. The ids put into the tree are
 * what the menu answers with, so they have to lead back to positions in the same state. Entries
 * that cannot act are kept but disabled, which leaves the menu's order the same for every state.
 */
#include "appkit/chrome/PresetMenu.h"

#include <algorithm>

namespace brisquel::appkit::presetmenu
{
namespace
{
Item entry (juce::String text, int value, bool enabled = true, bool ticked = false)
{
    Item i;
    i.text = std::move (text);
    i.value = value;
    i.enabled = enabled;
    i.ticked = ticked;
    return i;
}

Item ofKind (int kind, juce::String text = {})
{
    Item i;
    i.kind = kind;
    i.text = std::move (text);
    return i;
}

Item submenuOf (juce::String text, std::vector<Item> children)
{
    auto menu = ofKind (Item::submenu, std::move (text));
    // A ticked child ticks its submenu too, so the current preset can be traced from the top
    // level. This has to be read before the children are moved away.
    menu.ticked = std::any_of (children.begin(), children.end(), [] (const Item& c) { return c.ticked; });
    menu.children = std::move (children);
    return menu;
}

juce::String quoted (const juce::String& name)
{
    return "\"" + name + "\"";
}
} // namespace

juce::String deleteTarget (const State& state)
{
    // A user preset that is current but no longer listed gives an empty name, which disables the
    // delete entry.
    return state.kind == userKind && state.user.contains (state.name) ? state.name : juce::String();
}

std::vector<Item> build (const State& state)
{
    std::vector<Item> items;
    items.push_back (entry (state.defaultName, loadDefaultId, true, state.kind == defaultKind));
    items.push_back (ofKind (Item::separator));
    items.push_back (ofKind (Item::sectionHeader, "Factory"));

    for (int g = 0; g < state.groups.size(); ++g)
    {
        // Ids count positions in the whole factory list, not within the group: the preset at index
        // 7 gets 107 whichever submenu shows it.
        std::vector<Item> presets;
        for (std::size_t i = 0; i < state.factory.size(); ++i)
            if (state.factory[i].group == g)
                presets.push_back (entry (state.factory[i].name, factoryBase + (int) i, true,
                                          state.kind == factoryKind && state.index == (int) i));
        items.push_back (submenuOf (state.groups[g], std::move (presets)));
    }
    if (state.groups.isEmpty())
        items.push_back (entry ("(none yet)", placeholderId, false));

    items.push_back (ofKind (Item::separator));
    std::vector<Item> user;
    // User presets are matched by name, as `index` describes factory presets only. The third name
    // gets id 100002.
    for (int i = 0; i < state.user.size(); ++i)
        user.push_back (entry (state.user[i], userBase + i, true, state.kind == userKind && state.user[i] == state.name));
    if (user.empty())
        user.push_back (entry ("(none saved yet)", placeholderId, false));
    items.push_back (submenuOf ("User", std::move (user)));

    items.push_back (ofKind (Item::separator));
    // Without a current preset there is no name to quote, so revert and delete appear bare and
    // disabled. With one, revert is enabled only while the values are modified.
    const bool known = state.kind != none;
    items.push_back (known ? entry ("Revert to " + quoted (state.name), revertId, state.modified)
                           : entry ("Revert", revertId, false));
    items.push_back (entry ("Save as...", saveAsId));
    items.push_back (known ? entry ("Delete " + quoted (state.name), deleteId, deleteTarget (state).isNotEmpty())
                           : entry ("Delete", deleteId, false));
    items.push_back (entry ("Show the presets folder", showFolderId));
    return items;
}

juce::PopupMenu toPopupMenu (const std::vector<Item>& items, juce::LookAndFeel* look)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (look);
    for (const auto& i : items)
    {
        switch (i.kind)
        {
            case Item::submenu:
                // The empty icon pointer is there only to reach the tick argument behind it.
                menu.addSubMenu (i.text, toPopupMenu (i.children, look), i.enabled,
                                 std::unique_ptr<juce::Drawable>(), i.ticked);
                break;
            case Item::separator: menu.addSeparator(); break;
            case Item::sectionHeader: menu.addSectionHeader (i.text); break;
            default: menu.addItem (i.value, i.text, i.enabled, i.ticked); break;
        }
    }
    return menu;
}
} // namespace brisquel::appkit::presetmenu
