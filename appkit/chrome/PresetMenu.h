#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The preset menu's model: a plain tree of items built from a plain state record. The owner
// turns the tree into a framework popup menu and handles the numbers it answers with.
namespace brisquel::appkit::presetmenu
{
/** What the menu shows about the presets; built afresh for every opening. */
struct State
{
    /** One factory preset. */
    struct Factory
    {
        int group = 0;     ///< index into `groups`
        juce::String name; ///< the preset's name

        bool operator== (const Factory&) const = default;
    };

    juce::StringArray groups;       ///< factory preset categories, in display order
    std::vector<Factory> factory;   ///< every factory preset, in factory order
    juce::StringArray user;         ///< user preset names, in the owner's (sorted) order
    int kind = 0;                   ///< current preset: `none`, `defaultKind`, `factoryKind` or `userKind`
    int index = -1;                 ///< current factory index; −1 when not a factory preset
    juce::String name;              ///< the current preset's name
    bool modified = false;          ///< the live values differ from the current preset
    juce::String defaultName { "Default" }; ///< the default settings' name
};

/** Preset kinds of `State::kind` and `Pick::kind`. */
inline constexpr int none = 0;
inline constexpr int defaultKind = 1;
inline constexpr int factoryKind = 2;
inline constexpr int userKind = 3;

/** One entry of the menu tree. */
struct Item
{
    /** What the entry is. */
    enum Kind
    {
        item = 0,
        submenu = 1,
        separator = 2,
        sectionHeader = 3
    };

    int kind = item;
    juce::String text;
    int value = 0;              ///< the id the menu answers with; 0 when none
    bool enabled = true;
    bool ticked = false;
    std::vector<Item> children; ///< a submenu's entries
};

/** A preset to load, as the preset slot's arrows choose one. */
struct Pick
{
    int kind = defaultKind; ///< `defaultKind`, `factoryKind` or `userKind`
    int index = -1;         ///< factory index, or position in the state's user names

    bool operator== (const Pick&) const = default;
};

/** The ids the menu answers with. */
inline constexpr int loadDefaultId = 1;
inline constexpr int saveAsId = 2;
inline constexpr int deleteId = 3;
inline constexpr int showFolderId = 4;
inline constexpr int revertId = 5;
inline constexpr int factoryBase = 100;   ///< + factory index
inline constexpr int userBase = 100000;   ///< + position in the user names
inline constexpr int placeholderId = -1;  ///< a disabled placeholder

/** The menu tree for `state`. */
[[nodiscard]] std::vector<Item> build (const State& state);

/** The user preset the menu's delete entry names and acts on: the current preset when it is
    a user preset listed in `state.user`; empty otherwise (the entry is then disabled). */
[[nodiscard]] juce::String deleteTarget (const State& state);

/** The tree as a framework popup menu, every level drawn with `look` (may be null). */
[[nodiscard]] juce::PopupMenu toPopupMenu (const std::vector<Item>& items, juce::LookAndFeel* look);
} // namespace brisquel::appkit::presetmenu
