// The plug-in state: round trips of parameters, registers and identity, newer formats kept
// unchanged, older states, device and view, foreign trees, restores off the message thread
// and state text that would run the parser's stack out.

#include "tests/support/MessageLoop.h"
#include "tests/support/Random.h"
#include "tests/support/XmlText.h"
#include "tests/verdell/WorkspaceFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using verdell::Workspace;
using verdell::test::WorkspaceRig;
using verdell::test::binaryXmlBlob;

// Uses the call a host makes, so comparing two results with EXPECT_EQ compares the saved bytes
// themselves and not just the values in them.
juce::MemoryBlock saveOf (verdell::VerdellProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return b;
}

// Runs the restore on the calling thread. The processor treats a call on the message thread
// differently from one on another thread, so tests pick between this helper and restoreOffThread
// on purpose.
void restore (verdell::VerdellProcessor& p, const juce::MemoryBlock& b)
{
    p.setStateInformation (b.getData(), (int) b.getSize());
}

// Joins before returning, so the restore call has finished and the captured references are still
// valid. The calling thread is blocked in the join meanwhile, so when it is the message thread,
// work posted to it has not run yet when this returns. Several tests check exactly that in-between
// state.
void restoreOffThread (verdell::VerdellProcessor& p, const juce::MemoryBlock& b)
{
    std::thread host ([&] { restore (p, b); });
    host.join();
}

/** The framework's binary form of an XML text. */
juce::MemoryBlock blobOf (const juce::String& xmlText)
{
    juce::MemoryBlock b;
    const auto xml = juce::parseXML (xmlText);
    // EXPECT and not ASSERT, because gtest's fatal assertions can't be used in a function that
    // returns a value. Hence the separate null check below: malformed text fails the test and
    // yields an empty block.
    EXPECT_NE (xml, nullptr) << xmlText;
    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*xml, b);
    return b;
}

// Gives the tag and version in one string, such as "Verdell 2", which is enough to tell this
// build's own save from kept foreign or newer bytes. Data that can't be decoded gives an empty
// string.
juce::String rootOf (const juce::MemoryBlock& b)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (b.getData(), (int) b.getSize());
    return xml == nullptr ? juce::String() : xml->getTagName() + " " + xml->getStringAttribute ("version");
}

/** All parameters' plain values, each rounded to six significant digits, so that two
    processors compare equal when their values agree to single precision. */
std::vector<juce::String> valuesOf (WorkspaceRig& rig)
{
    std::vector<juce::String> v;
    // The id goes into the text so that a failed comparison names its parameter. The second
    // argument of String is a count of decimal places: a mix of 77 becomes "mix=77.000000".
    for (const auto* id : verdell::params::ids)
        v.push_back (juce::String (id) + "=" + juce::String (rig.get (id), 6));
    return v;
}

// Flattens the whole tree to one line of text, so a comparison covers the order of elements and
// attributes as well as their values.
juce::String registersOf (Workspace& w)
{
    return w.history.toTree().toXmlString (juce::XmlElement::TextFormat().singleLine());
}

// An empty register is a Snap without children and a filled one has a single child, so the sum
// counts filled registers. The active register's Snap stays empty, because its content is held in
// the live state: three registers in use count as 2 here.
int filledRegisters (Workspace& w)
{
    int n = 0;
    for (const auto& snap : w.history.toTree().getChildWithName ("Snaps"))
        n += snap.getNumChildren();
    return n;
}

// Undo is asked of each register in turn, since an inactive one can hold steps of its own. The
// final line then covers undo and redo of the history as a whole.
bool historyEmpty (Workspace& w)
{
    for (int i = 0; i < w.history.registerCount(); ++i)
        if (w.history.registerHasUndo (i))
            return false;
    return ! w.history.canUndo() && ! w.history.canRedo();
}

/** A source with content in three registers: A factory preset 1; C preset 5 with a change
    of its own; B, active, preset 9 changed and locked. */
void fillWorkspace (WorkspaceRig& rig)
{
    auto& w = rig.workspace();
    // Set before the load on purpose: preset 1 replaces it, and the round-trip test later finds
    // that preset's 3.2 in register A, not this 3.0.
    rig.set ("decay", 3.0f);
    w.loadFactory (1);
    // Registers count from 0, so 2 is C and 1 is B. Leaving a register stores its content, which
    // is why the change to mix comes before the next select.
    w.history.select (2);
    w.loadFactory (5);
    rig.set ("mix", 77.0f);
    rig.tick (6);
    w.history.select (1);
    // The preset is loaded first and changed afterwards. The other way round, the load would
    // replace the tone and the register would not count as modified.
    w.loadFactory (9);
    rig.set ("tone", 3333.0f);
    rig.set ("lock", 1.0f);
    rig.tick (6);
}

// These two endings are appended to newerNote to give the complete session note. The tests compare
// the whole text, so any rewording in the processor has to be repeated here.
const juce::String saveDropped = "; this Verdell's settings are saved now";
const juce::String saveKept = ", kept as it is (a save writes it back unchanged)";
const juce::String newerNote = "a session saved by a newer Quorvane Verdell (format 3, this one reads 2): not loaded";
} // namespace

TEST (PluginState, ASavedStateRestoresIntoAFreshProcessor)
{
    WorkspaceRig source;
    fillWorkspace (source);
    const auto saved = saveOf (*source.processor);
    EXPECT_EQ (rootOf (saved), "Verdell 2");

    WorkspaceRig target;
    // Gives the target a value and possible undo steps of its own, so that the checks below show
    // the restore replacing the one and clearing the other.
    target.set ("dwell", 90.0f);
    target.tick (6);
    restore (*target.processor, saved);

    EXPECT_EQ (valuesOf (target), valuesOf (source));
    EXPECT_EQ (target.workspace().history.activeRegister(), 1);
    // Must be compared before any select below, because selecting moves content between the live
    // state and the registers.
    EXPECT_EQ (registersOf (target.workspace()), registersOf (source.workspace()));
    EXPECT_EQ (filledRegisters (target.workspace()), 2);
    const auto identity = target.workspace().currentPreset();
    EXPECT_EQ (identity.kind, Workspace::factoryKind);
    EXPECT_EQ (identity.index, 9);
    // The modified mark survives because the state carries the preset's reference values beside
    // the current ones. Here the tone of 3333 differs from that of preset 9.
    EXPECT_TRUE (target.workspace().isModified());
    EXPECT_TRUE (historyEmpty (target.workspace()));

    // The other registers hold their presets and their own changes.
    target.workspace().history.select (2);
    EXPECT_EQ (target.workspace().currentPreset().index, 5);
    EXPECT_NEAR (target.get ("mix"), 77.0f, 1e-4f);
    target.workspace().history.select (0);
    EXPECT_EQ (target.workspace().currentPreset().index, 1);
    EXPECT_NEAR (target.get ("decay"), 3.2f, 1e-4f);

    // Saving what was restored gives the same bytes.
    WorkspaceRig again;
    // A new processor is needed: the selects above left register A active in the target, so its
    // save would no longer match.
    restore (*again.processor, saved);
    EXPECT_EQ (saveOf (*again.processor), saved);
}

namespace
{
/** The first place where two XML trees differ in layout or values (numbers compared to six
    significant digits, texts exactly), or an empty text when they agree. */
juce::String firstDifference (const juce::XmlElement& a, const juce::XmlElement& b, const juce::String& path = {})
{
    const auto here = path + "/" + a.getTagName();
    if (a.getTagName() != b.getTagName())
        return here + ": element " + b.getTagName() + " where " + a.getTagName() + " was expected";
    // Equal counts are required before the loop, so that each index is valid in both elements. The
    // same check on the children below protects the dereferences in the recursion.
    if (a.getNumAttributes() != b.getNumAttributes())
        return here + ": " + juce::String (b.getNumAttributes()) + " attributes, " + juce::String (a.getNumAttributes()) + " expected";
    for (int i = 0; i < a.getNumAttributes(); ++i)
    {
        const auto name = a.getAttributeName (i);
        if (b.getAttributeName (i) != name)
            return here + ": attribute " + b.getAttributeName (i) + " where " + name + " was expected";
        const auto want = a.getAttributeValue (i), got = b.getAttributeValue (i);
        // Lets "3" match "3.0". A value with any other character, an exponent included, is
        // compared as text.
        const bool numbers = want.containsOnly ("0123456789.-") && got.containsOnly ("0123456789.-");
        // The tolerance is absolute up to 1 and relative above it: 0.000001 for a value of 0.25,
        // but 0.0045 for one of 4500.
        if (numbers ? std::abs (want.getDoubleValue() - got.getDoubleValue()) > 1e-6 * std::max (1.0, std::abs (want.getDoubleValue()))
                    : want != got)
            return here + "@" + name + ": " + got + " where " + want + " was expected";
    }
    if (a.getNumChildElements() != b.getNumChildElements())
        return here + ": " + juce::String (b.getNumChildElements()) + " children, " + juce::String (a.getNumChildElements()) + " expected";
    for (int i = 0; i < a.getNumChildElements(); ++i)
        if (const auto d = firstDifference (*a.getChildElement (i), *b.getChildElement (i), here); d.isNotEmpty())
            return d;
    return {};
}

/** One PARAM child of a saved register, as it is written. */
juce::String param (const char* id, const char* value)
{
    return juce::String ("<PARAM id=\"") + id + "\" value=\"" + value + "\"/>";
}

/** A state's parameters in the order the tree keeps them; kick only in the live state. */
juce::String stateParams (const char* decay, const char* dwell, const char* mix, const char* springs, const char* tone,
                          const char* kick = nullptr)
{
    // The order is alphabetical by id. Lock, lowcut, predelay and tension are written as constants
    // because they are the same in every register the layout test builds. A test that changes one
    // of them needs another argument here.
    return param ("decay", decay) + param ("dwell", dwell) + (kick != nullptr ? param ("kick", kick) : juce::String())
         + param ("lock", "0") + param ("lowcut", "250") + param ("mix", mix) + param ("predelay", "0")
         + param ("springs", springs) + param ("tension", "50") + param ("tone", tone);
}
} // namespace

// A host keeps saved states for years: their layout is an interface, fixed here element by
// element, so that a change that would still round-trip through this build fails.
TEST (PluginState, ASavedStateHasItsFixedLayout)
{
    WorkspaceRig rig;
    rig.processor->setDeviceAndView (0, 1);
    // This decay reaches registers A and C, while the kick set next must show up in the live state
    // alone.
    rig.set ("decay", 3.0f);
    rig.set ("kick", 0.25f);
    auto& history = rig.workspace().history;
    // Copies A into C without selecting C, so both are expected to hold the same parameters and
    // neither has a preset identity.
    history.copyRegister (0, 2);
    // Leaving A stores it. D is then given the factory preset, and selecting B stores D before the
    // mix changes, so D keeps the preset's mix of 22 while the live state has 40.
    history.select (3);
    rig.workspace().loadFactory (0);
    history.select (1);
    rig.set ("mix", 40.0f);
    rig.set ("springs", 1.0f);
    rig.tick (6);

    // Register B was empty when it was selected, so it went on from D's state: the factory
    // preset with its identity, changed by the host since.
    const juce::String factory = "preset=\"Amp Spring\" presetKind=\"factory\" presetFile=\"Guitar/01-amp-spring.toml\"";
    // The preset's own values, stored with the state so that changes can be recognised after a
    // restore. They don't follow later edits: mix stays 22 here beside a live mix of 40. Their
    // order is that of the preset schema, not the alphabetical order of the PARAM elements.
    const juce::String reference = "<PresetRef decay=\"1.8\" tone=\"4500\" tension=\"50\" dwell=\"20\" predelay=\"0\""
                                   " lowcut=\"250\" mix=\"22\" springs=\"1\"/>";
    const auto defaults = stateParams ("3", "0", "30", "2", "10000");
    // Snap 1 is expected empty because B is active and its content stands under Live. The kick of
    // 0.25 appears there and in no Snap.
    const juce::String expected =
        "<Verdell version=\"2\" device=\"MK-I\" view=\"B\">"
          "<Workspace schema=\"1\" count=\"4\" active=\"1\">"
            "<Live><Verdell " + factory + ">" + stateParams ("1.8", "20", "40", "1", "4500", "0.25") + reference + "</Verdell></Live>"
            "<Snaps>"
              "<Snap i=\"0\"><Verdell>" + defaults + "</Verdell></Snap>"
              "<Snap i=\"1\"/>"
              "<Snap i=\"2\"><Verdell>" + defaults + "</Verdell></Snap>"
              "<Snap i=\"3\"><Verdell " + factory + ">" + stateParams ("1.8", "20", "22", "1", "4500") + reference + "</Verdell></Snap>"
            "</Snaps>"
          "</Workspace>"
        "</Verdell>";

    const auto saved = saveOf (*rig.processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    const auto want = juce::parseXML (expected);
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (want, nullptr);
    EXPECT_EQ (firstDifference (*want, *xml), "") << xml->toString();
}

TEST (PluginState, ANewerFormatIsKeptUntilTheUserChangesSomething)
{
    // Carries an attribute and a register count that this build would not write itself, so the
    // kept bytes can't be mistaken for a state that was loaded and saved again.
    const auto newer = blobOf ("<Verdell version=\"3\" device=\"MK-I\" future=\"yes\"><Workspace count=\"9\"/></Verdell>");

    struct Case
    {
        const char* what;
        std::function<void (WorkspaceRig&)> act;
        bool drops;
    };
    std::vector<Case> cases;
    // A gesture is how the interface announces a change by the user, and beginning one is enough
    // to give up the kept bytes. The kick is the exception. The id doubles as the case's name,
    // which lets the loop below find the parameter. It is turned into a std::string because
    // comparing two char pointers would compare addresses.
    for (const auto* id : verdell::params::ids)
        cases.push_back ({ id, [id] (WorkspaceRig& r) { r.params().getParameter (id)->beginChangeGesture(); }, std::string (id) != "kick" });
    // The same kind of value change without a gesture, followed by enough ticks for any delayed
    // handling: automation by the host must not cost the user the newer session.
    cases.push_back ({ "host automation alone", [] (WorkspaceRig& r) { r.set ("decay", 4.0f); r.tick (8); }, false });
    cases.push_back ({ "a preset load", [] (WorkspaceRig& r) { r.workspace().loadFactory (3); }, true });
    cases.push_back ({ "the setup menu", [] (WorkspaceRig& r) { r.processor->dropKeptSession(); }, true });
    cases.push_back ({ "a kick strike", [] (WorkspaceRig& r) { r.processor->getKickControl().strike (0.0, 1.0f); r.processor->getKickControl().release(); }, false });

    for (const auto& c : cases)
    {
        // Each case gets its own rig, since dropping the kept bytes can't be undone within one.
        WorkspaceRig rig;
        rig.set ("decay", 5.0f);
        restore (*rig.processor, newer);
        EXPECT_NEAR (rig.get ("decay"), 5.0f, 1e-5f) << c.what << ": nothing of a newer state is loaded";
        // The newer state names MK-I, which would be device 0. Still finding 1 shows that its
        // device was not taken over either.
        EXPECT_EQ (rig.processor->getDeviceAndView().device, 1) << c.what;
        EXPECT_EQ (saveOf (*rig.processor), newer) << c.what;
        EXPECT_EQ (rig.processor->sessionNote(), newerNote + saveKept) << c.what;

        c.act (rig);
        // Closes the gesture opened by a parameter case, as JUCE expects begin and end in pairs.
        // The other cases have names that are no parameter id, so the lookup gives null and
        // nothing happens.
        if (auto* p = rig.params().getParameter (c.what))
            p->endChangeGesture();
        if (c.drops)
        {
            EXPECT_EQ (rootOf (saveOf (*rig.processor)), "Verdell 2") << c.what;
            EXPECT_EQ (rig.processor->sessionNote(), newerNote + saveDropped) << c.what;
        }
        else
        {
            EXPECT_EQ (saveOf (*rig.processor), newer) << c.what;
            EXPECT_EQ (rig.processor->sessionNote(), newerNote + saveKept) << c.what;
        }
    }

    // Any readable state clears the note.
    WorkspaceRig rig;
    restore (*rig.processor, newer);
    restore (*rig.processor, blobOf ("<Verdell/>"));
    EXPECT_EQ (rig.processor->sessionNote(), "");
}

TEST (PluginState, AStateWithoutAWorkspaceLoadsIntoRegisterA)
{
    WorkspaceRig rig;
    // Moves away from register A and changes the tone, so that the checks below can tell a real
    // reset from values that were never touched.
    rig.workspace().history.select (3);
    rig.set ("tone", 5000.0f);
    rig.tick (6);

    // No "version" counts as version 0; missing parameters take their defaults.
    restore (*rig.processor, blobOf ("<Verdell><PARAM id=\"decay\" value=\"5.0\"/><PARAM id=\"mix\" value=\"44\"/></Verdell>"));
    EXPECT_NEAR (rig.get ("decay"), 5.0f, 1e-5f);
    EXPECT_NEAR (rig.get ("mix"), 44.0f, 1e-5f);
    EXPECT_EQ (rig.get ("tone"), verdell::params::defaultTone);
    EXPECT_EQ (rig.workspace().history.activeRegister(), 0);
    // Zero although A has content: A is active, so its content is the live state, and the earlier
    // content of D is gone.
    EXPECT_EQ (filledRegisters (rig.workspace()), 0);
    EXPECT_TRUE (historyEmpty (rig.workspace()));
    EXPECT_EQ (rig.workspace().currentPreset().kind, Workspace::defaultKind);
}

TEST (PluginState, DeviceAndViewComeFromTheStateOrTheSettingsFile)
{
    struct Case
    {
        const char* attributes;
        int device, view;
    };
    const Case cases[] = {
        { "device=\"MK-I\" view=\"A\"", 0, 0 },
        { "device=\"mk-i\" view=\"B\"", 1, 1 }, // the state is compared exactly
        { "device=\"MK-II\" view=\"c\"", 1, 2 },
        { "", 1, 2 },
    };
    for (const auto& c : cases)
    {
        WorkspaceRig rig;
        // Starts from the choice that differs from the defaults in both parts. A missing attribute
        // must give device 1 and view 2, and not leave the current 0 and 0 in place.
        rig.processor->setDeviceAndView (0, 0);
        restore (*rig.processor, blobOf (juce::String ("<Verdell version=\"2\" ") + c.attributes + "/>"));
        const auto choice = rig.processor->getDeviceAndView();
        EXPECT_EQ (choice.device, c.device) << c.attributes;
        EXPECT_EQ (choice.view, c.view) << c.attributes;
    }

    // With nothing restored, the first save takes the settings file, trimmed and upper-cased.
    WorkspaceRig rig;
    const auto settings = rig.scratch.folder.getChildFile ("settings/View.settings");
    settings.getParentDirectory().createDirectory();
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile file (settings, options);
        // The blanks and the lower case are deliberate. The settings file is read tolerantly,
        // whereas the same "mk-i" in a saved state is not recognised and falls back to device 1.
        file.setValue ("device", " mk-i ");
        file.setValue ("view", "b");
        ASSERT_TRUE (file.save());
    }
    // Both temporary blocks live until the end of the full expression, so the data pointer stays
    // valid while it is parsed. Taking the size from a second save works because two saves in a
    // row have the same length.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saveOf (*rig.processor).getData(), (int) saveOf (*rig.processor).getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("device"), "MK-I");
    EXPECT_EQ (xml->getStringAttribute ("view"), "B");

    // A missing file gives the same defaults as a state without the attributes: device 1 and view
    // 2.
    EXPECT_EQ (verdell::readViewChoice (rig.scratch.folder.getChildFile ("none")).device, 1);
    EXPECT_EQ (verdell::readViewChoice (rig.scratch.folder.getChildFile ("none")).view, 2);
    // Numbers outside the range are clamped and not refused: 7 becomes device 1, and -3 becomes
    // view 0.
    rig.processor->setDeviceAndView (7, -3);
    EXPECT_EQ (rig.processor->getDeviceAndView().device, 1);
    EXPECT_EQ (rig.processor->getDeviceAndView().view, 0);
}

TEST (PluginState, ForeignTreesChangeNothing)
{
    // No parameter in the rig is ever set to 9, so a decay of 9 in a live state would mean that a
    // foreign tree had been read.
    const juce::String param = "<PARAM id=\"decay\" value=\"9.0\"/>";
    const std::pair<const char*, juce::String> foreign[] = {
        { "a foreign root", "<Other version=\"2\">" + param + "</Other>" },
        { "a foreign live state", "<Verdell version=\"2\" device=\"MK-I\"><Workspace><Live><Foreign>" + param + "</Foreign></Live></Workspace></Verdell>" },
        { "an empty live", "<Verdell version=\"2\"><Workspace><Live/><Snaps/></Workspace></Verdell>" },
        { "no live", "<Verdell version=\"2\"><Workspace active=\"1\"/></Verdell>" },
    };
    const auto newer = blobOf ("<Verdell version=\"7\"/>");
    for (const auto& [what, text] : foreign)
    {
        WorkspaceRig rig;
        rig.set ("decay", 4.0f);
        rig.processor->setDeviceAndView (1, 1);
        // Puts kept bytes in place first, so the test also shows that an unusable state doesn't
        // push out a newer session.
        restore (*rig.processor, newer);
        // Read after the newer restore, so that the two foreign restores alone could raise it.
        const int changes = rig.workspace().changeCount.load();

        restore (*rig.processor, blobOf (text));
        // The second path matters separately: off the message thread a restore can be left
        // pending, and the save below would then return the pending bytes instead of the newer
        // ones.
        restoreOffThread (*rig.processor, blobOf (text));
        EXPECT_NEAR (rig.get ("decay"), 4.0f, 1e-5f) << what;
        EXPECT_EQ (rig.workspace().changeCount.load(), changes) << what;
        EXPECT_EQ (saveOf (*rig.processor), newer) << what << ": the kept bytes stay";
        rig.processor->dropKeptSession();
        EXPECT_EQ (rootOf (saveOf (*rig.processor)), "Verdell 2") << what << ": no restore is pending";
        // View 1 was set by hand and is not the default of 2, so it also shows that no foreign
        // state reset the view.
        EXPECT_EQ (rig.processor->getDeviceAndView().view, 1) << what;
    }

    // A foreign register is left empty; the rest of the state is read; non-finite values
    // become the defaults.
    WorkspaceRig rig;
    restore (*rig.processor, blobOf ("<Verdell version=\"2\"><Workspace active=\"0\"><Live><Verdell>"
                                     "<PARAM id=\"decay\" value=\"nan\"/><PARAM id=\"tone\" value=\"inf\"/>"
                                     "<PARAM id=\"mix\" value=\"61\"/></Verdell></Live><Snaps>"
                                     "<Snap i=\"1\"><Foreign>" + param + "</Foreign></Snap>"
                                     "<Snap i=\"2\"><Verdell>" + param + "</Verdell></Snap></Snaps></Workspace></Verdell>"));
    EXPECT_NEAR (rig.get ("mix"), 61.0f, 1e-5f);
    EXPECT_NEAR (rig.get ("decay"), verdell::params::defaultDecay, 1e-5f);
    EXPECT_EQ (rig.get ("tone"), verdell::params::defaultTone);
    const auto snaps = rig.workspace().history.toTree().getChildWithName ("Snaps");
    // The child index equals the register number, because the tree holds a Snap for every
    // register, empty ones too, even though the restored text listed just two.
    EXPECT_EQ (snaps.getChild (1).getNumChildren(), 0);
    ASSERT_EQ (snaps.getChild (2).getNumChildren(), 1);
    // The text is still "9.0" and not "9": a register that isn't selected keeps its stored values
    // as they were written.
    EXPECT_EQ (snaps.getChild (2).getChild (0).getChildWithProperty ("id", "decay").getProperty ("value").toString(), "9.0");
}

TEST (PluginState, OffTheMessageThreadParametersComeAtOnceAndTheRestLater)
{
    WorkspaceRig source;
    fillWorkspace (source);
    const auto saved = saveOf (*source.processor);

    WorkspaceRig rig;
    // The count rises when the message thread applies a restore, so a later difference marks the
    // end of the pending phase.
    const int before = rig.workspace().changeCount.load();
    restoreOffThread (*rig.processor, saved);

    EXPECT_EQ (valuesOf (rig), valuesOf (source)) << "the parameters are set at once";
    EXPECT_EQ (rig.workspace().currentPreset().kind, Workspace::defaultKind) << "the identity follows later";
    EXPECT_EQ (saveOf (*rig.processor), saved) << "a save while pending hands back the pending bytes";
    // Repeats the save from a second thread, because hosts may save from there too and must get
    // the same pending bytes.
    std::thread otherHost ([&] { EXPECT_EQ (saveOf (*rig.processor), saved); });
    otherHost.join();

    // Waits for the change itself and not for a set time. ASSERT ends the test here on a timeout,
    // as the checks below would be meaningless without the applied restore.
    ASSERT_TRUE (verdell::test::pumpUntil ([&] { return rig.workspace().changeCount.load() != before; }));
    EXPECT_EQ (rig.workspace().currentPreset().index, 9);
    EXPECT_EQ (registersOf (rig.workspace()), registersOf (source.workspace()));
    EXPECT_TRUE (historyEmpty (rig.workspace()));
    EXPECT_EQ (saveOf (*rig.processor), saved);
}

TEST (PluginState, ARestoreFromAHostThreadSetsEveryParameterAtOnceKickIncludedWithoutAStrike)
{
    // As a validator does it: random values, a save, other random values, a restore from the
    // host's own thread, then every parameter read straight away. A kick the interface holds
    // stays held.
    const auto randomise = [] (WorkspaceRig& rig, verdell::test::Random& random)
    {
        // Keeps the top 24 bits of a 64-bit draw and divides by 2 to the 24th. A float holds 24
        // bits exactly, so the value is never rounded up to 1 and stays within the normalised
        // range.
        for (auto* p : rig.processor->getParameters())
            p->setValueNotifyingHost ((float) (random.next() >> 40) / (float) (1 << 24));
    };
    const auto plainValues = [] (WorkspaceRig& rig)
    {
        std::vector<float> v;
        for (const auto* id : verdell::params::ids)
        {
            const auto* p = rig.params().getParameter (id);
            v.push_back (p->convertFrom0to1 (p->getValue()));
        }
        return v;
    };
    // Plays three silent blocks, so that a strike waiting to be picked up gets its chance, and
    // returns the running count. Equal results before and after a restore mean that it caused no
    // strike.
    const auto blocksStrikes = [] (WorkspaceRig& rig)
    {
        for (int i = 0; i < 3; ++i)
        {
            juce::AudioBuffer<float> b (2, 256);
            b.clear();
            juce::MidiBuffer midi;
            rig.processor->processBlock (b, midi);
        }
        return rig.processor->getActivity().read().strikes;
    };
    const auto kickIndex = (size_t) verdell::params::kickIndex;

    for (std::uint64_t seed = 1; seed <= 24; ++seed)
    {
        // One seed in four, so 6 of the 24 runs, restores while the kick is held.
        const bool held = seed % 4 == 0;
        SCOPED_TRACE (testing::Message() << "seed " << seed << (held ? ", kick held" : ""));
        verdell::test::Random random (seed);
        WorkspaceRig source;
        randomise (source, random);
        const auto saved = saveOf (*source.processor);
        const auto wanted = plainValues (source);

        WorkspaceRig rig;
        rig.processor->prepareToPlay (48000.0, 256);
        randomise (rig, random);
        if (held)
            rig.processor->getKickControl().strike (verdell::VerdellProcessor::clockSeconds(), 0.7f);
        // Taken after the held strike has been played, so that strike is part of the baseline. The
        // held value is also read before the restore, which must leave it alone.
        const auto strikes = blocksStrikes (rig);
        const float heldKick = rig.get ("kick");

        restoreOffThread (*rig.processor, saved);
        auto expected = wanted;
        // The held kick is the one value that does not come from the saved state.
        if (held)
            expected[kickIndex] = heldKick;
        const auto expectRestored = [&] (const char* when)
        {
            const auto now = plainValues (rig);
            for (size_t i = 0; i < now.size(); ++i)
                EXPECT_NEAR (now[i], expected[i], 1e-5f * std::max (1.0f, std::abs (expected[i])))
                    << verdell::params::ids[i] << " " << when;
        };
        expectRestored ("right after the restore");
        // Nothing has been pumped since the restore, so this is still the count from before the
        // message thread applies the rest.
        const int changes = rig.workspace().changeCount.load();
        ASSERT_TRUE (verdell::test::pumpUntil ([&] { return rig.workspace().changeCount.load() != changes; }));
        // The same values are checked again because the message thread's part must neither
        // overwrite them nor let go of a held kick.
        expectRestored ("once the rest applied");
        EXPECT_EQ (blocksStrikes (rig), strikes) << "a restore never strikes";
        if (held)
            rig.processor->getKickControl().release();
    }
}

TEST (PluginState, OfTwoQuickRestoresOnlyTheSecondApplies)
{
    WorkspaceRig first, second;
    first.workspace().loadFactory (0);
    first.set ("kick", 0.5f);
    second.workspace().loadFactory (7);
    second.workspace().history.select (3);
    const auto a = saveOf (*first.processor), b = saveOf (*second.processor);

    WorkspaceRig rig;
    std::vector<float> setAtOnce, applied;
    // The processor's own handler is kept and called from the wrapper, so the restore still works
    // as usual while its kicks are recorded.
    auto applyKick = rig.workspace().onRestoredKick;
    rig.workspace().onRestoredKick = [&] (float k)
    {
        (juce::MessageManager::existsAndIsCurrentThread() ? applied : setAtOnce).push_back (k);
        applyKick (k);
    };
    // No messages run between the two calls, so the second arrives while the first is still
    // pending and has to replace it.
    restoreOffThread (*rig.processor, a);
    restoreOffThread (*rig.processor, b);
    EXPECT_EQ (saveOf (*rig.processor), b);
    EXPECT_EQ (setAtOnce, (std::vector<float> { 0.5f, 0.0f })) << "each restore sets its kick at once";

    // Pumps for a set time and not until the first change, because the test has to see that no
    // second restore follows.
    verdell::test::pumpMessages (100);
    EXPECT_EQ (applied, std::vector<float> { 0.0f }) << "one restore applied, the second";
    EXPECT_EQ (rig.workspace().currentPreset().index, 7);
    EXPECT_EQ (rig.workspace().history.activeRegister(), 3);
    EXPECT_EQ (saveOf (*rig.processor), b) << "published once both counted down";
}

TEST (PluginState, AutomationAfterAnOffThreadRestoreSurvives)
{
    WorkspaceRig source;
    source.set ("decay", 6.0f);
    source.set ("mix", 12.0f);
    const auto saved = saveOf (*source.processor);

    WorkspaceRig rig;
    restoreOffThread (*rig.processor, saved);
    // This must come before any message is pumped. Decay was already restored to 6, so a late pass
    // that wrote the stored values once more would turn the 7 back into 6.
    rig.set ("decay", 7.0f); // the host automates before the message thread catches up
    verdell::test::pumpMessages (100);
    EXPECT_NEAR (rig.get ("decay"), 7.0f, 1e-5f);
    EXPECT_NEAR (rig.get ("mix"), 12.0f, 1e-5f);

    // On the message thread the stored values apply.
    rig.set ("decay", 7.0f);
    restore (*rig.processor, saved);
    EXPECT_NEAR (rig.get ("decay"), 6.0f, 1e-5f);
}

TEST (PluginState, StateTextThatWouldRunTheParserDownIsRefused)
{
    // Nesting that would exhaust the stack reaches no parser and changes nothing.
    WorkspaceRig rig;
    rig.set ("decay", 4.0f);
    const auto before = saveOf (*rig.processor);
    // Uses binaryXmlBlob and not blobOf, because blobOf parses its text first and would itself run
    // out of stack at a million levels.
    restore (*rig.processor, binaryXmlBlob ("<Verdell version=\"2\">" + verdell::test::nestedText (1000000, "<a>", "</a>") + "</Verdell>"));
    EXPECT_EQ (saveOf (*rig.processor), before);
}
