// The workspace's presets: identity, the default, loading, saving over a stored name, the
// user presets' order and lookup, reserved names, deleting to the trash, files that fail,
// how edits become undo steps, and a held kick that none of it touches.

#include "tests/verdell/WorkspaceFixture.h"
#include "verdell/FactoryPresets.h"
#include "verdell/PresetFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace
{
using verdell::Workspace;
using verdell::test::WorkspaceRig;

/** What a failed operation must leave alone: the live state and the undo history. */
struct Untouched
{
    // Takes a detached copy of the state, so later changes to the live tree do not reach it. Build
    // it right before the operation under test, after the setup is done.
    explicit Untouched (WorkspaceRig& r) : rig (r), state (r.params().copyState()), canUndo (r.workspace().history.canUndo()) {}
    // The comparison goes by content and includes the tree's properties, so a changed preset
    // identity fails it as well as a changed value. The undo history is empty where this is used,
    // so a single recorded step turns `canUndo` from false to true.
    void check (const char* what) const
    {
        EXPECT_TRUE (rig.params().copyState().isEquivalentTo (state)) << what;
        EXPECT_EQ (rig.workspace().history.canUndo(), canUndo) << what;
    }
    WorkspaceRig& rig;
    juce::ValueTree state;
    bool canUndo;
};
} // namespace

TEST (WorkspacePresets, SchemaRangesAreTheParameterRanges)
{
    WorkspaceRig rig;
    for (const auto& row : verdell::presetSchema)
    {
        auto* p = rig.params().getParameter (row.parameterId);
        // Stops the test rather than going on, since the pointer is used right below.
        ASSERT_NE (p, nullptr) << row.parameterId;
        const auto range = p->getNormalisableRange();
        // An integer key may count from another number in the file than the parameter does, so the
        // widths are compared and not the ends: 2 to 3 in a file would match 0 to 1 in the
        // parameter.
        if (row.kind == verdell::PresetKeyKind::Integer)
        {
            EXPECT_EQ (range.end - range.start, (float) (row.max - row.min)) << row.parameterId;
            continue;
        }
        EXPECT_EQ (range.start, (float) row.min) << row.parameterId;
        EXPECT_EQ (range.end, (float) row.max) << row.parameterId;
    }
}

TEST (WorkspacePresets, FailuresGiveTheirTextAndChangeNothing)
{
    WorkspaceRig rig;
    auto& w = rig.workspace();
    // The value is 0.05 above the top of the range. It begins at column 11, after `mix_pct`, a
    // space, the equals sign and another space, which is where the expected error text points.
    rig.writePreset ("corrupt", "mix_pct = 100.05\n");
    rig.writePreset ("kept", "mix_pct = 40\n");
    // Folders with the preset extension: the name exists on disk but is no file, so loading,
    // deleting and saving each have to tell the two apart.
    rig.presets().getChildFile ("folder.verdell").createDirectory();
    rig.presets().getChildFile ("inthewayofthefile.verdell").createDirectory();
    // One more than 65,536 characters. A name of this length is refused, unlike the 200 letters of
    // a later test, which are shortened and saved.
    const juce::String tooLong = juce::String::repeatedString ("n", 65537);

    // Each operation captures `rig`, `w` and `tooLong` by reference, so the table must not outlive
    // them.
    struct Case
    {
        const char* what;
        std::function<bool()> operation;
        const char* text;
    };
    // The save cases fail at different stages: nothing is left once blanks and separators are
    // gone, the name is reserved or too long, the text cannot be encoded, or the disk refuses.
    // 0xd800 is half of a surrogate pair and has no valid UTF-8 form.
    const Case cases[] = {
        { "load a name with a slash", [&] { return w.loadUser ("a/b"); }, "not a preset's name" },
        { "load a name with a colon", [&] { return w.loadUser ("a:b"); }, "not a preset's name" },
        { "load a device name", [&] { return w.loadUser ("nul"); }, "not a preset's name" },
        { "load a missing file", [&] { return w.loadUser ("missing"); }, "cannot open the file" },
        { "load a folder", [&] { return w.loadUser ("folder"); }, "cannot open the file" },
        { "load a corrupt file", [&] { return w.loadUser ("corrupt"); }, "OutOfRange mix_pct at 1:11" },
        { "delete a missing file", [&] { return w.deleteUser ("missing"); }, "no such file" },
        { "delete a folder", [&] { return w.deleteUser ("folder"); }, "no such file" },
        { "save a name of separators", [&] { return w.saveAs (" /\\: "); }, "no name left for a file" },
        { "save a device name", [&] { return w.saveAs ("COM3.txt"); }, "a name Windows keeps for a device" },
        { "save a name over the string limit", [&] { return w.saveAs (tooLong); }, "the name is too long" },
        { "save a name that is not text", [&] { return w.saveAs (juce::String::charToString (0xd800)); }, "cannot write the preset" },
        { "save over a folder", [&] { return w.saveAs ("inthewayofthefile"); }, "cannot write the file" },
    };
    for (const auto& c : cases)
    {
        // Taken anew for each case, so a failure is reported against the operation that caused it
        // and not against a later one.
        const Untouched before (rig);
        EXPECT_FALSE (c.operation()) << c.what;
        EXPECT_EQ (w.lastError(), c.text) << c.what;
        before.check (c.what);
    }

    // The trash refusing, or claiming success while the file stays, keeps the file.
    for (const bool claims : { false, true })
    {
        // With `claims` true the replacement reports success and moves nothing. `deleteUser` must
        // therefore look at the file itself and not trust the answer alone.
        w.moveToTrash = [claims] (const juce::File&) { return claims; };
        EXPECT_FALSE (w.deleteUser ("kept"));
        EXPECT_EQ (w.lastError(), "the trash did not take it");
        EXPECT_TRUE (rig.presets().getChildFile ("kept.verdell").existsAsFile());
    }

    // Success empties the last error.
    EXPECT_TRUE (w.loadUser ("kept"));
    EXPECT_EQ (w.lastError(), "");
}

TEST (WorkspacePresets, AFolderThatCannotBeMadeIsReported)
{
    WorkspaceRig rig;
    const auto blocker = rig.scratch.folder.getChildFile ("plain-file");
    // A folder cannot be made below a plain file, whatever rights the test runs with, so this
    // fails for root too, where a read-only folder would not.
    blocker.replaceWithText ("not a folder");
    ::setenv ("VERDELL_PRESETS_DIR", blocker.getChildFile ("Presets").getFullPathName().toRawUTF8(), 1);

    // The variable changed after the processor was built, so the failure below also shows that the
    // presets folder is looked up at the time of use and not kept from construction.
    const Untouched before (rig);
    EXPECT_FALSE (rig.workspace().saveAs ("Lead"));
    EXPECT_EQ (rig.workspace().lastError(), "cannot make the presets folder");
    before.check ("folder below a file");
    // A folder that does not exist lists as empty; it is no error.
    EXPECT_TRUE (Workspace::userPresetNames().isEmpty());
}

TEST (WorkspacePresets, AFileThatVanishesAfterListingCannotBeOpened)
{
    WorkspaceRig rig;
    rig.writePreset ("gone", "mix_pct = 40\n");
    // Listed first, so the name is known to have been valid. The load must still cope with the
    // file being gone, because a list shown to the user can be out of date.
    ASSERT_EQ (Workspace::userPresetNames(), juce::StringArray ("gone"));
    rig.presets().getChildFile ("gone.verdell").deleteFile();

    const Untouched before (rig);
    EXPECT_FALSE (rig.workspace().loadUser ("gone"));
    EXPECT_EQ (rig.workspace().lastError(), "cannot open the file");
    before.check ("vanished file");
}

TEST (WorkspacePresets, SavingOverAStoredNameKeepsItsFileName)
{
    WorkspaceRig rig;
    rig.writePreset ("lead", "mix_pct = 10\n");
    rig.set ("mix", 64.0f);

    // The typed name is trimmed and matches `lead` apart from case, so that file is written again
    // instead of a second one beside it. The typed spelling survives in the file's `name` line.
    ASSERT_TRUE (rig.workspace().saveAs (" Lead ")) << rig.workspace().lastError();
    EXPECT_EQ (Workspace::userPresetNames(), juce::StringArray ("lead"));
    const auto text = rig.presets().getChildFile ("lead.verdell").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("name = \"Lead\"\n")) << text;
    EXPECT_TRUE (text.contains ("mix_pct = 64.0\n")) << text;

    const auto identity = rig.workspace().currentPreset();
    EXPECT_EQ (identity.kind, Workspace::userKind);
    // The identity follows the file's name, `lead`, and not the `name` line just written, which
    // says `Lead`. The `presetFile` property and the undo text use the same spelling.
    EXPECT_EQ (identity.name, "lead");
    EXPECT_EQ (rig.params().state.getProperty ("presetFile").toString(), "lead");
    EXPECT_EQ (rig.workspace().history.undoDescription(), "Save as lead");
    EXPECT_FALSE (rig.workspace().isModified());
}

TEST (WorkspacePresets, ReservedNamesAreRefusedAndNearMissesSaved)
{
    WorkspaceRig rig;
    // Case does not matter, nor does what follows the first dot, nor blanks before it: `Prn .x`
    // comes down to `Prn`. The bytes c2 b9 are a superscript one, which Windows takes for a digit
    // in these names.
    for (const auto* reserved : { "COM3.txt", "lpt\xc2\xb9", "nul", "CON", "aux.verdell", "Prn .x", "com9" })
    {
        EXPECT_FALSE (rig.workspace().saveAs (juce::String::fromUTF8 (reserved))) << reserved;
        EXPECT_EQ (rig.workspace().lastError(), "a name Windows keeps for a device") << reserved;
    }
    // Near misses: zero is no device number, ten has a digit too many, and e2 81 b4 is a
    // superscript four, which does not count as a digit here. The others merely contain a reserved
    // word.
    for (const auto* allowed : { "COM0", "COM10", "CONSOLE", "NUL1", "LPT\xe2\x81\xb4", "xcom3", "con-tact" })
        EXPECT_TRUE (rig.workspace().saveAs (juce::String::fromUTF8 (allowed))) << allowed << ": " << rig.workspace().lastError();
    // The seven allowed names each made a file, and the refused ones left none behind.
    EXPECT_EQ (Workspace::userPresetNames().size(), 7);
}

TEST (WorkspacePresets, ASavedPresetLoadsBackTheSameValues)
{
    WorkspaceRig rig;
    // Some values carry more digits than a preset file stores, so the load gives back rounded
    // ones: 4567.891 returns as 4567.9 and 66.66 as 66.7, while 4.321 keeps its three decimals.
    const std::pair<const char*, float> values[] = { { "decay", 4.321f }, { "tone", 4567.891f }, { "tension", 12.34f },
                                                      { "dwell", 56.78f }, { "predelay", 9.87f }, { "lowcut", 123.45f },
                                                      { "mix", 66.66f }, { "springs", 1.0f } };
    for (const auto& [id, v] : values)
        rig.set (id, v);
    ASSERT_TRUE (rig.workspace().saveAs ("Mine"));

    // Moves the values away first; otherwise a load that did nothing would pass the checks below.
    rig.workspace().loadDefault();
    EXPECT_NEAR (rig.get ("decay"), verdell::params::defaultDecay, 1e-5f);
    ASSERT_TRUE (rig.workspace().loadUser ("Mine")) << rig.workspace().lastError();
    EXPECT_NEAR (rig.get ("decay"), 4.321f, 1e-4f);
    EXPECT_NEAR (rig.get ("tone"), 4567.9f, 1e-2f);
    EXPECT_NEAR (rig.get ("mix"), 66.7f, 1e-3f);
    EXPECT_EQ (rig.get ("springs"), 1.0f);
    EXPECT_FALSE (rig.workspace().isModified());
    EXPECT_EQ (rig.workspace().currentPreset().name, "Mine");
    EXPECT_EQ (rig.workspace().history.undoDescription(), "Load Mine");

    // A change that rounds to the same written digits is no change; a larger one is.
    rig.set ("decay", rig.get ("decay") + 0.0002f);
    EXPECT_FALSE (rig.workspace().isModified());
    rig.set ("decay", 5.0f);
    EXPECT_TRUE (rig.workspace().isModified());
    EXPECT_TRUE (rig.workspace().reloadCurrent());
    EXPECT_NEAR (rig.get ("decay"), 4.321f, 1e-4f);
}

TEST (WorkspacePresets, AUserFileSetsOnlyTheValuesItHolds)
{
    WorkspaceRig rig;
    rig.set ("decay", 7.0f);
    // The file holds one value, so decay stays at the 7.0 set before. Its `name` line disagrees
    // with the file's name on purpose: the identity has to come from the file.
    rig.writePreset ("Wet", "name = \"Something else\"\nmix_pct = 40\n");
    ASSERT_TRUE (rig.workspace().loadUser ("Wet"));
    EXPECT_NEAR (rig.get ("mix"), 40.0f, 1e-4f);
    EXPECT_NEAR (rig.get ("decay"), 7.0f, 1e-4f);
    EXPECT_EQ (rig.workspace().currentPreset().name, "Wet");
    EXPECT_FALSE (rig.workspace().isModified()) << "only the stored value counts";
}

TEST (WorkspacePresets, LoadingAFactoryPresetReleasesTheLockAndUndoBringsItBack)
{
    WorkspaceRig rig;
    // Set as a host would and not yet recorded by a tick, so the load finds a pending change and
    // has to record it before its own step.
    rig.set ("lock", 1.0f);
    rig.workspace().loadFactory (0);
    EXPECT_EQ (rig.get ("lock"), 0.0f);
    EXPECT_NEAR (rig.get ("decay"), 1.8f, 1e-5f);
    EXPECT_EQ (rig.get ("springs"), 1.0f);
    auto identity = rig.workspace().currentPreset();
    EXPECT_EQ (identity.kind, Workspace::factoryKind);
    EXPECT_EQ (identity.index, 0);
    EXPECT_EQ (identity.name, "Amp Spring");
    EXPECT_FALSE (rig.workspace().isModified());

    // Undoes the load alone. The lock comes back on because its change was recorded as a separate,
    // earlier step.
    ASSERT_TRUE (rig.workspace().history.undo());
    EXPECT_EQ (rig.get ("lock"), 1.0f);
    EXPECT_EQ (rig.workspace().currentPreset().kind, Workspace::defaultKind);

    // Loading the preset in effect again records nothing.
    ASSERT_TRUE (rig.workspace().history.redo());
    rig.workspace().loadFactory (0);
    // Had the second load added a step, this undo would land on the same preset with the lock
    // still off.
    ASSERT_TRUE (rig.workspace().history.undo());
    EXPECT_EQ (rig.get ("lock"), 1.0f);
    // Left: the host's unrecorded lock change, which the first load recorded on its own.
    EXPECT_EQ (rig.workspace().history.undoDescription(), "");
    // Takes back the lock change, the oldest step. The two redos then bring back the lock and the
    // preset in turn.
    ASSERT_TRUE (rig.workspace().history.undo());
    EXPECT_FALSE (rig.workspace().history.canUndo());
    ASSERT_TRUE (rig.workspace().history.redo());
    ASSERT_TRUE (rig.workspace().history.redo());

    // Endless Tank reaches the top of decay; indices out of range do nothing.

    rig.workspace().loadFactory (17);
    EXPECT_EQ (rig.get ("decay"), 10.0f);
    const auto before = rig.params().copyState();
    // Presets count from 0 to 17, so 18 is the first index past the end and -1 the last before the
    // start.
    rig.workspace().loadFactory (18);
    rig.workspace().loadFactory (-1);
    EXPECT_TRUE (rig.params().copyState().isEquivalentTo (before));
}

TEST (WorkspacePresets, IdentityWithoutAMatchIsUnknownAndDoesNotReload)
{
    WorkspaceRig rig;
    auto& w = rig.workspace();
    EXPECT_EQ (w.currentPreset().kind, Workspace::defaultKind);
    EXPECT_EQ (w.currentPreset().name, "Default");

    // The change is made on a copy and then committed to the active register, which makes it the
    // live state. It names a factory file that does not exist, as a session saved with another set
    // of presets might.
    auto state = rig.params().copyState();
    state.setProperty ("presetKind", "factory", nullptr);
    state.setProperty ("preset", "Old", nullptr);
    state.setProperty ("presetFile", "Gone/01-old.toml", nullptr);
    w.history.commit (w.history.activeRegister(), state, "test");
    EXPECT_EQ (w.currentPreset().kind, Workspace::unknownKind);
    EXPECT_EQ (w.currentPreset().name, "Old");
    // With no preset found there are no values to compare with, so the state counts as unmodified
    // and there is nothing to reload. The stored name is still shown.
    EXPECT_FALSE (w.isModified());
    EXPECT_FALSE (w.reloadCurrent());

    EXPECT_EQ (verdell::factoryPresetCount(), 18);
    // Lookups outside the range answer with an empty name or -1 instead of failing.
    EXPECT_EQ (verdell::factoryPresetName (18), "");
    EXPECT_EQ (verdell::factoryPresetName (0), "Amp Spring");
    EXPECT_EQ (verdell::factoryPresetCategory (-1), -1);
    EXPECT_EQ (verdell::factoryPresetCategory (13), 4);
    EXPECT_EQ (verdell::factoryCategoryNames()[4], "Dub & FX");
}

TEST (WorkspacePresets, DeletingMovesTheFileToTheTrashWithItsRecord)
{
    WorkspaceRig rig;
    for (int round = 0; round < 2; ++round)
    {
        // Both rounds delete a file of the same name. The values 10 and 11 tell the two apart in
        // the trash, where the second must not replace the first and becomes `lead 2`.
        rig.writePreset ("lead", "mix_pct = " + juce::String (10 + round) + "\n");
        ASSERT_TRUE (rig.workspace().deleteUser ("lead")) << rig.workspace().lastError();
        EXPECT_FALSE (rig.presets().getChildFile ("lead.verdell").exists());
    }
    const auto files = rig.trash().getChildFile ("files");
    const auto info = rig.trash().getChildFile ("info");
    EXPECT_EQ (files.getChildFile ("lead.verdell").loadFileAsString(), "mix_pct = 10\n");
    EXPECT_EQ (files.getChildFile ("lead 2.verdell").loadFileAsString(), "mix_pct = 11\n");

    const auto record = juce::StringArray::fromLines (info.getChildFile ("lead.verdell.trashinfo").loadFileAsString());
    ASSERT_GE (record.size(), 3);
    EXPECT_EQ (record[0], "[Trash Info]");
    // This path holds no character that needs encoding, so the record equals the plain path.
    EXPECT_EQ (record[1], "Path=" + rig.presets().getChildFile ("lead.verdell").getFullPathName());
    EXPECT_TRUE (record[2].startsWith ("DeletionDate=")) << record[2];
    EXPECT_TRUE (info.getChildFile ("lead 2.verdell.trashinfo").existsAsFile());

    // A path with spaces and non-ASCII letters is percent-encoded; a name at the length cap
    // still fits the trash with its record.
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), verdell::presetfiles::maxNameBytes / 2);
    for (const auto& name : { juce::String::fromUTF8 ("caf\xc3\xa9 night"), longName })
    {
        ASSERT_TRUE (rig.workspace().saveAs (name)) << rig.workspace().lastError();
        ASSERT_TRUE (rig.workspace().deleteUser (name)) << rig.workspace().lastError();
    }
    const auto cafe = info.getChildFile (juce::String::fromUTF8 ("caf\xc3\xa9 night.verdell.trashinfo")).loadFileAsString();
    // The letter é is the bytes c3 a9 and becomes %C3%A9, the space becomes %20, and slashes stay
    // as they are.
    EXPECT_TRUE (cafe.contains ("/caf%C3%A9%20night.verdell\n")) << cafe;
    // Two files called lead, the café one and the long one.
    EXPECT_EQ (files.getNumberOfChildFiles (juce::File::findFiles), 4);
}

TEST (WorkspacePresets, LongNamesMapToOneFileThatFitsTheFileSystem)
{
    WorkspaceRig rig;
    // 200 two-byte letters: within the framework's character cap, far past 255 bytes.
    const auto typed = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 200);
    // The name takes 400 bytes and is cut to the cap when saved. The second name differs just in
    // its last character, which the cut removes, so it writes to the same file.
    ASSERT_TRUE (rig.workspace().saveAs (typed)) << rig.workspace().lastError();
    ASSERT_TRUE (rig.workspace().saveAs (typed + "!")) << rig.workspace().lastError();

    const auto names = Workspace::userPresetNames();
    ASSERT_EQ (names.size(), 1) << "both names map to the same file";
    EXPECT_LE ((int) names[0].getNumBytesAsUTF8(), verdell::presetfiles::maxNameBytes);
    EXPECT_EQ (rig.workspace().currentPreset().name, names[0]);
    // The lookup shortens a typed name as a save does and so finds the file. `presetFile` does not
    // shorten, and gives an empty file for the same text.
    EXPECT_EQ (Workspace::existingPresetName (typed), names[0]);
    EXPECT_TRUE (rig.workspace().loadUser (names[0])) << rig.workspace().lastError();
    EXPECT_EQ (Workspace::presetFile (typed), juce::File()) << "a name too long for a file is no preset's name";
}

TEST (WorkspacePresets, AFailedWriteKeepsTheOldFile)
{
    WorkspaceRig rig;
    rig.set ("mix", 12.0f);
    ASSERT_TRUE (rig.workspace().saveAs ("Keep"));
    const auto file = rig.presets().getChildFile ("Keep.verdell");
    const auto good = file.loadFileAsString();

    // A file-size limit below the preset's length makes every write stop short, as a full
    // disk does; the old file must survive whole and no temporary file may stay behind.
    rig.set ("mix", 99.0f);
    // The new mix value makes the text to be written differ from `good`, so a save that got
    // through would be noticed.
    rlimit saved {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write return an error instead, so this must come before the limit is set.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    // Copies both limits and lowers the soft one alone. A process without special rights may raise
    // its soft limit again up to the hard one, but could not undo a lowered hard limit.
    rlimit small = saved;
    small.rlim_cur = 40;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit is back, since the test's own output could be
    // going to a file and would be cut short too.
    const bool savedAnyway = rig.workspace().saveAs ("Keep");
    ::setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (savedAnyway);
    EXPECT_EQ (rig.workspace().lastError(), "cannot write the file");
    EXPECT_EQ (file.loadFileAsString(), good);
    // Counts every entry, folders too, so a leftover temporary file would make it two.
    EXPECT_EQ (rig.presets().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (WorkspacePresets, UserPresetsListInNaturalOrderAndANameFindsItsOwnFileFirst)
{
    WorkspaceRig rig;
    // `Lead` and `lead` are two files, so the test needs a file system that tells case apart.
    for (const auto* name : { "b10", "B2", "a", "b1", "Lead", "lead", "Mix" })
        rig.writePreset (name, "mix_pct = 40\n");
    rig.presets().getChildFile ("folder.verdell").createDirectory();
    rig.presets().getChildFile ("notes.txt").replaceWithText ("not a preset");

    // Case-insensitive, digit runs as numbers; only files with the extension.
    auto names = Workspace::userPresetNames();
    // These two are equal when case is ignored, so their order is not fixed and they are left out
    // of the comparison.
    names.removeString ("Lead");
    names.removeString ("lead");
    EXPECT_EQ (names.joinIntoString (" "), "a b1 B2 b10 Mix");

    // A name that is stored as typed is found first; apart from case the first stored one;
    // typed names are trimmed as a save trims them.
    struct Row { const char* typed; const char* found; };
    // A blank inside a name is kept, so `b 10` finds nothing, while the blanks around `mix` go. An
    // empty name finds nothing either.
    const Row rows[] { { "lead", "lead" }, { "Lead", "Lead" }, { "  mix ", "Mix" }, { "B10", "b10" }, { "b 10", "" }, { "", "" } };
    for (const auto& row : rows)
        EXPECT_EQ (Workspace::existingPresetName (row.typed), row.found) << "'" << row.typed << "'";
    // Neither file is spelled this way, and the order of the two is open, so both answers are
    // right.
    const auto either = Workspace::existingPresetName ("LEAD");
    EXPECT_TRUE (either == "Lead" || either == "lead") << either;
}

TEST (WorkspacePresets, TheDefaultIsAPresetOfItsOwn)
{
    WorkspaceRig rig;
    auto& w = rig.workspace();
    auto identity = w.currentPreset();
    EXPECT_EQ (identity.kind, Workspace::defaultKind);
    // The default is in no list, so it has no index.
    EXPECT_EQ (identity.index, -1);
    EXPECT_EQ (identity.name, "Default");
    EXPECT_FALSE (w.isModified());

    // Modified against the parameters' defaults, and no longer once a value is back.
    rig.set ("tone", 3000.0f);
    EXPECT_TRUE (w.isModified());
    rig.set ("tone", verdell::params::defaultTone);
    EXPECT_FALSE (w.isModified());
    rig.set ("kick", 0.5f);
    EXPECT_FALSE (w.isModified()) << "kick is no preset value";
    rig.set ("kick", 0.0f);

    // From a factory preset, "Load Default" is one step back to every default.
    w.loadFactory (4);
    rig.set ("lock", 1.0f);
    // A change is recorded on the fourth quiet tick after the one that sees it, so six ticks make
    // the lock its own step before the default is loaded.
    rig.tick (6);
    w.loadDefault();
    EXPECT_EQ (w.history.undoDescription(), "Load Default");
    identity = w.currentPreset();
    EXPECT_EQ (identity.kind, Workspace::defaultKind);
    EXPECT_EQ (identity.name, "Default");
    EXPECT_FALSE (w.isModified());
    EXPECT_FALSE (rig.params().copyState().hasProperty ("presetFile"));
    // Goes through all of the processor's parameters, not just those a preset stores, so the lock
    // is covered too.
    for (auto* p : rig.processor->getParameters())
        EXPECT_EQ (p->getValue(), p->getDefaultValue()) << p->getName (32);

    // Loading it again while nothing changed records nothing.
    w.loadDefault();
    // A single undo reaches the factory preset with the lock on, which it could not do if the
    // second load had added a step.
    ASSERT_TRUE (w.history.undo());
    EXPECT_EQ (rig.get ("lock"), 1.0f);
    EXPECT_EQ (w.currentPreset().kind, Workspace::factoryKind);
}

TEST (WorkspaceUndo, AHeldKickSurvivesUndoRegistersAndPresetLoadsAndIsNeverAStep)
{
    WorkspaceRig rig;
    auto& w = rig.workspace();
    auto& control = rig.processor->getKickControl();
    // Gives register A one real step. The undo in the table below and the last one of the test
    // both have to hit it, which a kick recorded as a step would prevent.
    rig.set ("decay", 4.0f);
    rig.tick (6);
    ASSERT_TRUE (w.history.canUndo());

    // The press is no step: the one before it is still the one to undo.
    control.strike (0.0, 0.7f);
    rig.tick (10);
    struct Step { const char* what; std::function<void()> act; };
    // The order matters: the redo needs the undo before it, the two presets load into register 2,
    // and the last entry returns to register 0, whose decay is checked after the loop.
    const Step steps[] {
        { "an undo", [&] {
              ASSERT_TRUE (w.history.undo());
              EXPECT_NEAR (rig.get ("decay"), verdell::params::defaultDecay, 1e-5f) << "it undid the decay change";
          } },
        { "a redo", [&] { ASSERT_TRUE (w.history.redo()); } },
        { "a register selection", [&] { w.history.select (2); } },
        { "a factory preset", [&] { w.loadFactory (3); } },
        { "the default preset", [&] { w.loadDefault(); } },
        { "the first register again", [&] { w.history.select (0); } },
    };
    for (const auto& step : steps)
    {
        step.act();
        // Ten ticks are more than a pending change needs to be recorded, so a kick taken for an
        // edit would have become a step by now.
        rig.tick (10);
        EXPECT_TRUE (control.isHeld()) << step.what;
        EXPECT_NEAR (rig.get ("kick"), 0.7f, 1e-6f) << step.what;
    }
    // The two presets went into another register, so they did not reach this value.
    EXPECT_NEAR (rig.get ("decay"), 4.0f, 1e-5f) << "register A holds its own state";

    // Nor is the release: the next undo is still register A's decay change.
    control.release();
    rig.tick (10);
    EXPECT_EQ (rig.get ("kick"), 0.0f);
    ASSERT_TRUE (w.history.undo());
    EXPECT_NEAR (rig.get ("decay"), verdell::params::defaultDecay, 1e-5f);
}

TEST (WorkspaceUndo, AHostChangeBecomesOneStepAfterFourQuietTicks)
{
    WorkspaceRig rig;
    auto& history = rig.workspace().history;
    rig.tick (3);
    ASSERT_FALSE (history.canUndo());

    // Each pass changes the value and ticks once, so the quiet count never gets going and the ten
    // changes, from 3.0 to 3.9, stay one pending edit.
    for (int i = 0; i < 10; ++i)
    {
        rig.set ("decay", 3.0f + 0.1f * (float) i);
        rig.tick();
    }
    // The last tick of the loop saw the final change and is not a quiet one; these three are the
    // first that count.
    rig.tick (3);
    EXPECT_FALSE (history.canUndo()) << "three quiet ticks are not enough";
    rig.tick();
    ASSERT_TRUE (history.canUndo()) << "the fourth quiet tick records it";
    // Waits on to show that quiet ticks after the step do not record another.
    rig.tick (20);

    ASSERT_TRUE (history.undo());
    EXPECT_FALSE (history.canUndo()) << "exactly one step";
    EXPECT_NEAR (rig.get ("decay"), verdell::params::defaultDecay, 1e-5f);
}

TEST (WorkspaceUndo, GesturesBecomeNamedSteps)
{
    WorkspaceRig rig;
    auto& w = rig.workspace();

    // Wheel steps keep one gesture open while they come; it closes on the fifth quiet tick.
    for (int i = 0; i < 3; ++i)
    {
        w.beginGesture ("Mix");
        rig.set ("mix", 40.0f + (float) i);
        rig.tick (2);
    }
    EXPECT_FALSE (w.isControlGestureOpen()) << "the wheel gesture is no control gesture";
    rig.tick (2);
    EXPECT_FALSE (w.history.canUndo());
    // The fifth tick since the last wheel step. The values 40, 41 and 42 end up as one step that
    // holds 42.
    rig.tick (1);
    ASSERT_TRUE (w.history.canUndo());
    EXPECT_EQ (w.history.undoDescription(), "Mix");

    // A drag is one step named after the parameter; a wheel step during it joins it.
    w.beginControlGesture ("Decay");
    EXPECT_TRUE (w.isControlGestureOpen());
    rig.set ("decay", 5.0f);
    w.beginGesture ("Mix");
    rig.set ("mix", 50.0f);
    // Ten quiet ticks would have closed a wheel gesture. A control gesture ignores them and stays
    // open until its end is called, however long the user holds still.
    rig.tick (10);
    EXPECT_TRUE (w.isControlGestureOpen());
    rig.set ("decay", 6.0f);
    w.endControlGesture();
    EXPECT_FALSE (w.isControlGestureOpen());
    // The wheel step left no step of its own and did not rename this one.
    EXPECT_EQ (w.history.undoDescription(), "Decay");
    ASSERT_TRUE (w.history.undo());
    EXPECT_NEAR (rig.get ("decay"), verdell::params::defaultDecay, 1e-5f);
    // Both values go back in the one undo, mix from 50 to the 42 that the earlier wheel gesture
    // left.
    EXPECT_NEAR (rig.get ("mix"), 42.0f, 1e-4f);
    EXPECT_EQ (w.history.undoDescription(), "Mix");
    w.endControlGesture(); // an end without a start does nothing
    EXPECT_FALSE (w.isControlGestureOpen());
}
