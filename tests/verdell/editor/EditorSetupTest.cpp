// The editor's GL start on a scripted room and the real guard, without OpenGL: the mode
// that refuses, the textures it waits for, the tick's own timer, and the setup menu with
// its mode items, its retry and the lines it shows only when they apply.

#include "EditorFixture.h"
#include "tests/support/DiagLogFolder.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

namespace
{
using namespace verdell;
using namespace verdell::test;

// Before anything reads the switch: the log is on for the whole program.
DiagLogFolder diagFolder;

// A copy of what a menu item shows, so the lines can be checked after the menu itself is gone.
struct MenuLine
{
    int id = 0;
    juce::String text;
    bool enabled = false, ticked = false, header = false;
};

// Walks the top level in menu order, so an index into the result is a position in the menu.
// Submenus are not entered.
std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSectionHeader });
    }
    return lines;
}

// Returns the first match as a pointer into `lines`, or null. The vector must outlive the pointer:
// a temporary from linesOf is good only until the end of the same statement.
const MenuLine* find (const std::vector<MenuLine>& lines, const juce::String& startsWith)
{
    for (const auto& line : lines)
        if (line.text.startsWith (startsWith))
            return &line;
    return nullptr;
}

// Moves on by one character after each hit, so overlapping matches count too.
int count (const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find (what); at != std::string::npos; at = text.find (what, at + 1))
        ++n;
    return n;
}

TEST (EditorGlStart, ModeOffNeverAttachesAndShowsTheStoredReason)
{
    EditorRig rig ({ false, "off" });
    // The record has to be on disk before the editor opens, since the opening is what reads it.
    brisquel::test::writeSettings (rig.settingsFolder(), { { "fallback", "this GPU is too slow for it (9 fps)" } });
    auto& editor = rig.open();
    EXPECT_FALSE (editor.getGpuHost().isAttached());
    EXPECT_FALSE (editor.isGlStartPending());
    // The refusal comes before the textures are asked for, so the room sees no request at all.
    EXPECT_EQ (rig.room->requests, 0) << "no textures are decoded for a refused start";
    EXPECT_EQ (editor.getTankView().getLiveOffReason(), "this GPU is too slow for it (9 fps)");
    EXPECT_TRUE (editor.isOwnTimerRunning());
    // The whole log line is pinned. Mode 2 here is "off", which the setup menu numbers 3: the log
    // counts from 0, the menu items from 1.
    EXPECT_NE (diagFolder.log().find ("attach no, paced 1, drawing 0, mode 2, note 'this GPU is too slow for it (9 fps)'"),
               std::string::npos);
}

// The scripted room decodes nothing by itself. Its status changes only when the test sets it, so
// each tick can be checked on its own.
TEST (EditorGlStart, DecodingTexturesLeaveTheStartPendingOnTheOwnTimer)
{
    EditorRig rig ({ false, "live" });
    auto& editor = rig.open();
    EXPECT_TRUE (editor.isGlStartPending());
    EXPECT_FALSE (editor.getGpuHost().isAttached());
    EXPECT_TRUE (editor.isOwnTimerRunning());
    EXPECT_EQ (rig.room->requests, 1);

    // Still decoding: the tick waits.
    editor.tick();
    EXPECT_TRUE (editor.isGlStartPending());

    // The decode failed: the tick starts once more and the pictures stay for good.
    rig.room->status = 2;
    editor.tick();
    EXPECT_FALSE (editor.isGlStartPending());
    EXPECT_FALSE (editor.getGpuHost().isAttached());
    editor.tick(); // the view notices the failure and gives up the live picture
    EXPECT_TRUE (editor.getTankView().getLiveOffReason().contains ("textures"));
    EXPECT_TRUE (editor.isOwnTimerRunning());
    // After a failed decode a new start must not go back to waiting, or the editor would stay
    // pending for textures that never come.
    editor.startGl();
    EXPECT_FALSE (editor.getGpuHost().isAttached()) << "a later start returns at once";
    EXPECT_FALSE (editor.isGlStartPending());
}

TEST (EditorSetup, TheFallbackLineAndRetryShowInModeAutoAndTheRetryClearsTheRecord)
{
    EditorRig rig ({ false, "auto" });
    // Three keys make up one record, and the retry has to remove all of them.
    brisquel::test::writeSettings (rig.settingsFolder(), { { "fallback", "no frame in 3 s" },
                                                           { "fallbackVersion", "1.0.0" },
                                                           { "fallbackRenderer", "llvmpipe" } });
    auto& editor = rig.open();
    EXPECT_EQ (editor.getTankView().getLiveOffReason(), "no frame in 3 s");
    auto lines = linesOf (editor.setupMenu());
    // The heading comes first and the mode items follow, with "auto" as the first of them. The
    // size is asserted because the lines are then read by index.
    ASSERT_GE (lines.size(), 4u);
    EXPECT_TRUE (lines[0].header);
    EXPECT_EQ (lines[0].text, "The tank (this machine)");
    EXPECT_EQ (lines[1].text, "Live where GL works");
    EXPECT_TRUE (lines[1].ticked);
    EXPECT_FALSE (lines[2].ticked);
    const auto* note = find (lines, "GL fell back on this machine: ");
    ASSERT_NE (note, nullptr);
    EXPECT_EQ (note->text, "GL fell back on this machine: no frame in 3 s");
    // The note only informs, so it cannot be chosen.
    EXPECT_FALSE (note->enabled);
    const auto* retry = find (lines, "Try the live tank again");
    ASSERT_NE (retry, nullptr);
    EXPECT_EQ (find (lines, "Input ("), nullptr) << "a plug-in has no input section";
    EXPECT_EQ (find (lines, "Session: "), nullptr) << "no session lines without a session note";

    // The id is taken from the line that was found, so the test does not depend on its number.
    editor.setupMenuChosen (retry->id);
    for (const char* key : { "fallback", "fallbackVersion", "fallbackRenderer" })
        EXPECT_FALSE (brisquel::test::readSetting (rig.settingsFolder(), key).has_value()) << key;
    EXPECT_TRUE (rig.settingsFolder().getChildFile ("GL.log").loadFileAsString().contains ("tried again by hand"));
    // With the record gone the guard lets GL start: the view waits for its textures.
    EXPECT_TRUE (editor.isGlStartPending());
    // The menu is built anew here, because `lines` still holds the items from before the retry.
    EXPECT_EQ (find (linesOf (editor.setupMenu()), "Try the live tank again"), nullptr);
}

TEST (EditorSetup, ModeOffHidesTheFallbackLinesAndAModeChangeRestartsOnlyWhenItChanges)
{
    EditorRig rig ({ false, "off" });
    brisquel::test::writeSettings (rig.settingsFolder(), { { "fallback", "no frame in 3 s" } });
    auto& editor = rig.open();
    auto lines = linesOf (editor.setupMenu());
    EXPECT_EQ (find (lines, "GL fell back"), nullptr);
    EXPECT_EQ (find (lines, "Try the live tank again"), nullptr);
    EXPECT_TRUE (find (lines, "Picture (no GL)")->ticked);

    // The log is shared by the whole program and already holds lines from other tests, so only the
    // difference from `before` counts.
    const auto starts = [] { return count (diagFolder.log(), "attach "); };
    const int before = starts();
    editor.setupMenuChosen (3); // off again
    EXPECT_EQ (starts(), before) << "choosing the mode already set restarted GL";
    EXPECT_EQ (brisquel::test::readSetting (rig.settingsFolder(), "mode").value_or (juce::String()), "off");

    editor.setupMenuChosen (2); // live: starts, waiting for the textures
    EXPECT_EQ (brisquel::test::readSetting (rig.settingsFolder(), "mode").value_or (juce::String()), "live");
    EXPECT_TRUE (editor.isGlStartPending());
    // Going live clears the reason that is shown but not the stored record, which is why the same
    // text is back after the change to off below.
    EXPECT_TRUE (editor.getTankView().getLiveOffReason().isEmpty());
    EXPECT_TRUE (find (linesOf (editor.setupMenu()), "Live (GL)")->ticked);

    editor.setupMenuChosen (3); // off: the picture with the stored reason
    EXPECT_FALSE (editor.isGlStartPending());
    // The change to live and the one back to off add a single attach line between them.
    EXPECT_EQ (starts(), before + 1);
    EXPECT_EQ (editor.getTankView().getLiveOffReason(), "no frame in 3 s");
}

// The menu answers asynchronously, so its answer can arrive when the editor no longer exists. It
// must then touch nothing.
TEST (EditorSetup, AMenuAnsweredAfterTheEditorWentDoesNothing)
{
    EditorRig rig ({ false, "off" });
    auto& editor = rig.open();
    showOnDesktop (editor, { 40, 40, 600, 360 });
    editor.showSetup();
    // Without this wait the editor could go before the menu was up, and the case would not be
    // tested.
    ASSERT_TRUE (pumpUntil ([] { return openMenuWindow() != nullptr; }, 3000));
    rig.editor.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    // Gives the dismissed menu time to deliver its answer. The mode on disk must still be the one
    // the rig started with.
    pumpMessages (100);
    EXPECT_EQ (brisquel::test::readSetting (rig.settingsFolder(), "mode").value_or (juce::String()), "off");
}
} // namespace
