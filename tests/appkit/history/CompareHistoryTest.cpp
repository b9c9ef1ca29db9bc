// Compare registers and their undo histories, driven through small state trees of the
// test's own: a "State" with a value "v" and one child that follows it, so that every
// comparison is a deep one.

#include "appkit/history/CompareHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using brisquel::appkit::CompareHistory;
using Reason = CompareHistory::Reason;

namespace
{
// The child's "value" is half of v, so makeState (3) holds 1.5 there. Two calls with the same v
// give separate but equivalent trees, which lets a test commit "the same state" without sharing a
// node.
juce::ValueTree makeState (int v)
{
    juce::ValueTree state { "State" };
    state.setProperty ("v", v, nullptr);
    juce::ValueTree param { "PARAM" };
    param.setProperty ("id", "x", nullptr);
    param.setProperty ("value", v * 0.5, nullptr);
    state.appendChild (param, nullptr);
    return state;
}

// A "Workspace" tree as the history writes it: Snap children listed as {index, value},
// value −1 for a Snap without a child.
juce::ValueTree makeWorkspace (const juce::var& active, int liveValue, std::vector<std::pair<juce::var, int>> snaps)
{
    // The count is fixed at 4, the register count these tests see with the default configuration.
    // A test that needs another count overwrites the property afterwards.
    juce::ValueTree workspace { "Workspace" };
    workspace.setProperty ("schema", 1, nullptr);
    workspace.setProperty ("count", 4, nullptr);
    workspace.setProperty ("active", active, nullptr);
    juce::ValueTree live { "Live" };
    live.appendChild (makeState (liveValue), nullptr);
    workspace.appendChild (live, nullptr);
    juce::ValueTree snapList { "Snaps" };
    for (const auto& [index, value] : snaps)
    {
        // A void index leaves "i" out altogether, which is how a case describes a Snap with a
        // missing index. Indices are written as given, so text, doubles and values out of range
        // reach the reader unchanged.
        juce::ValueTree snap { "Snap" };
        if (! index.isVoid())
            snap.setProperty ("i", index, nullptr);
        if (value >= 0)
            snap.appendChild (makeState (value), nullptr);
        snapList.appendChild (snap, nullptr);
    }
    workspace.appendChild (snapList, nullptr);
    return workspace;
}

// Plays the owner of a CompareHistory: `live` is the state in effect, which the history reads
// through the provider and replaces through the applier, both counted. Tests change `live` behind
// the history's back with setLive() and then see what tick(), undo() and the other calls make of
// it. The members are public because the case tables hold lambdas that reach them through a
// CompareHistoryTest reference, which protected access would not allow from a derived test class.
class CompareHistoryTest : public ::testing::Test
{
public:
    void SetUp() override { build ({}); }

    // Replaces the history with a fresh one but leaves `live`, the counters and the hooks alone. A
    // test that rebuilds therefore sets the live value first and clears the counts afterwards.
    void build (CompareHistory::Config config)
    {
        history = std::make_unique<CompareHistory> (
            [this]
            {
                ++provided;
                // The hook is taken out before it runs, so it fires once and cannot start itself
                // again when it calls back into the history. An empty hook afterwards also proves
                // that the callback was reached.
                if (auto hook = std::exchange (onProvide, nullptr))
                    hook();
                // A ValueTree is a reference to shared data, so both directions hand over copies;
                // otherwise an edit on one side would silently alter the other.
                return live.createCopy();
            },
            [this] (const juce::ValueTree& state)
            {
                ++applied;
                // The new state is in place before the hook runs, so a nested call made from the
                // applier meets the state already applied.
                live = state.createCopy();
                if (auto hook = std::exchange (onApply, nullptr))
                    hook();
            },
            config);
        // The two callbacks are kept apart because they report different things: onChange names
        // the operation, while onChanged also counts steps recorded without a name, such as a
        // settled change.
        history->onChange = [this] (Reason reason) { reasons.push_back (reason); };
        history->onChanged = [this] { ++changed; };
    }

    // The history is not told; it learns of the new value only when it next asks the provider.
    void setLive (int v) { live = makeState (v); }
    [[nodiscard]] int liveValue() const { return live["v"]; }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            history->tick();
    }

    void clearCounts()
    {
        reasons.clear();
        changed = provided = applied = 0;
    }

    // The value stored in register i as the written tree shows it, −1 when empty.
    [[nodiscard]] int storedValue (int i) const
    {
        // Looks the Snap up by its position, not by its "i", which works because the written tree
        // lists all registers in order. The active register is written without a child, since its
        // state is under Live, so it reads as −1 too.
        const auto snap = history->toTree().getChildWithName ("Snaps").getChild (i);
        return snap.getNumChildren() > 0 ? (int) snap.getChild (0)["v"] : -1;
    }

    // Everything an observer can see of the history, as one text.
    [[nodiscard]] juce::String fingerprint() const
    {
        // The tree holds no undo entries, so the marks after it add them: u or - for each
        // register, then U and R for the active one and its two descriptions. Only the active
        // register's redo list shows.
        auto text = history->toTree().toXmlString();
        for (int i = 0; i < history->registerCount(); ++i)
            text << (history->registerHasUndo (i) ? "u" : "-");
        text << (history->canUndo() ? "U" : "-") << (history->canRedo() ? "R" : "-")
             << "|" << history->undoDescription() << "|" << history->redoDescription();
        return text;
    }

    // Undoes every step of the active register; returns how many there were.
    int undoAll()
    {
        // Ends because undo() returns false when nothing is left. An unrecorded live change would
        // be recorded by the first undo() and counted as one more step.
        int steps = 0;
        while (history->undo())
            ++steps;
        return steps;
    }

    juce::ValueTree live = makeState (0);
    std::unique_ptr<CompareHistory> history;
    std::function<void()> onProvide;
    std::function<void()> onApply;
    std::vector<Reason> reasons;
    int changed = 0;
    int provided = 0;
    int applied = 0;
};

//==============================================================================
TEST_F (CompareHistoryTest, CoalescingTickMakesOneStepPerQuietBurst)
{
    std::vector<int> burst;
    for (int v = 1; v <= 20; ++v)
        burst.push_back (v); // two seconds of change at ten ticks a second

    // Puts the same burst in front of each tail, so those cases differ only in the number of quiet
    // ticks after it.
    const auto then = [&burst] (std::vector<int> tail)
    {
        auto values = burst;
        values.insert (values.end(), tail.begin(), tail.end());
        return values;
    };

    struct Case
    {
        const char* name;
        std::vector<int> livePerTick;
        int steps;
    };
    // A change is recorded at the fourth tick in a row that sees no further change. The burst's
    // last tick first sees 20, so a tail of four records it and a tail of three does not. In the
    // two-change case the first tick sees 1, the next four are quiet, and the same follows for 2.
    // In the last case the value that settles is the recorded 0, so there is no step.
    const Case cases[] {
        { "a burst, then four quiet ticks", then ({ 20, 20, 20, 20 }), 1 },
        { "a burst, then only three quiet ticks", then ({ 20, 20, 20 }), 0 },
        { "a burst, then a long pause", then ({ 20, 20, 20, 20, 20, 20, 20, 20, 20 }), 1 },
        { "two changes, each with its pause", { 1, 1, 1, 1, 1, 2, 2, 2, 2, 2 }, 2 },
        { "a change undone before it settled", { 1, 2, 0, 0, 0, 0, 0, 0 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setLive (0);
        build ({});
        clearCounts();

        for (const auto v : c.livePerTick)
        {
            setLive (v);
            history->tick();
        }

        EXPECT_EQ (changed, c.steps);
        EXPECT_TRUE (reasons.empty()); // automatic steps are not named changes
        EXPECT_EQ (history->undoDescription(), "");

        EXPECT_EQ (history->canUndo(), c.steps > 0);
        // Undo is tried only where a step is expected: with three quiet ticks the value 20 is
        // still pending, and undo() would record it first and then succeed.
        if (c.steps > 0)
        {
            EXPECT_EQ (undoAll(), c.steps);
            EXPECT_EQ (liveValue(), 0);
        }
    }
}

TEST_F (CompareHistoryTest, ChangeBeforePresetLoadIsItsOwnStep)
{
    setLive (5); // not yet seen by any tick
    history->commit (0, makeState (9), "Load Nine");

    EXPECT_EQ (liveValue(), 9);
    EXPECT_EQ (reasons, std::vector<Reason> ({ Reason::Commit }));
    // One notification for the step from 0 to 5, which the commit records first, and one for the
    // commit from 5 to 9. Only the second has a reason.
    EXPECT_EQ (changed, 2);
    EXPECT_EQ (history->undoDescription(), "Load Nine");

    ASSERT_TRUE (history->undo());
    EXPECT_EQ (liveValue(), 5);
    EXPECT_EQ (history->undoDescription(), "");
    EXPECT_EQ (history->redoDescription(), "Load Nine");
    ASSERT_TRUE (history->undo());
    EXPECT_EQ (liveValue(), 0);
    EXPECT_FALSE (history->undo());
}

TEST_F (CompareHistoryTest, UndoFirstRecordsAnUnrecordedChange)
{
    // No tick has seen the 3, so there is nothing on the undo list yet. The call records the step
    // from 0 to 3 and then takes it back, which is why redo can return to 3 afterwards.
    setLive (3);
    ASSERT_TRUE (history->undo());
    EXPECT_EQ (liveValue(), 0);
    ASSERT_TRUE (history->redo());
    EXPECT_EQ (liveValue(), 3);
    EXPECT_EQ (reasons, std::vector<Reason> ({ Reason::Undo, Reason::Redo }));
}

TEST_F (CompareHistoryTest, TransactionBecomesOneNamedStepWhenItCloses)
{
    setLive (1); // an unrecorded change before the transaction stays a step of its own
    history->beginTransaction ("Tone");
    setLive (2);
    ticks (10);
    // Transactions nest: the inner end closes only its own level and records nothing, and the name
    // "Inner" is never used. The ten ticks on either side would be enough to settle a change if no
    // transaction were open.
    history->beginTransaction ("Inner");
    setLive (3);
    history->endTransaction();
    ticks (10);
    EXPECT_EQ (changed, 1) << "only the change before the transaction is recorded while it is open";

    history->endTransaction();
    EXPECT_EQ (changed, 2);
    EXPECT_TRUE (reasons.empty());
    EXPECT_EQ (history->undoDescription(), "Tone");

    // One undo goes from 3 straight to 1, as the 2 in the middle of the transaction was never a
    // step.
    ASSERT_TRUE (history->undo());
    EXPECT_EQ (liveValue(), 1);
    ASSERT_TRUE (history->undo());
    EXPECT_EQ (liveValue(), 0);

    // Changed and changed back within a transaction: nothing to record.
    clearCounts();
    // The live value is 0 again at this point. The states at the start and the end are what
    // counts, so the 8 in between leaves no trace.
    history->beginTransaction ("Mix");
    setLive (8);
    setLive (0);
    history->endTransaction();
    EXPECT_EQ (changed, 0);
    EXPECT_EQ (history->undoDescription(), "");
}

TEST_F (CompareHistoryTest, SixtyFifthStepDropsTheOldest)
{
    // The commits make the steps 0 to 1, 1 to 2 and so on up to 64 to 65. With 64 kept, the step
    // from 0 to 1 goes, so undoing everything ends at 1 and the next redo is the step from 1 to 2.
    constexpr int steps = 65;
    for (int v = 1; v <= steps; ++v)
        history->commit (0, makeState (v), "Step " + juce::String (v));

    EXPECT_EQ (undoAll(), 64);
    EXPECT_EQ (liveValue(), 1) << "the step away from 0 was dropped";
    EXPECT_EQ (history->redoDescription(), "Step 2");

    int redone = 0;
    while (history->redo())
        ++redone;
    EXPECT_EQ (redone, 64);
    EXPECT_EQ (liveValue(), steps);
}

TEST_F (CompareHistoryTest, UndoThenRedoReturnsExactlyTheStateBefore)
{
    history->commit (0, makeState (1), "One");
    auto two = makeState (2);
    // Exists only in the child, so a copy or comparison that looked at the root's own properties
    // would miss its loss.
    two.getChild (0).setProperty ("extra", "deep", nullptr);
    history->commit (0, two, "Two");
    const auto before = live.createCopy();

    ASSERT_TRUE (history->undo());
    EXPECT_EQ (liveValue(), 1);
    ASSERT_TRUE (history->redo());
    EXPECT_TRUE (live.isEquivalentTo (before));
    EXPECT_EQ (history->undoDescription(), "Two");
}

TEST_F (CompareHistoryTest, NewChangeClearsRedoAndRedoDoesNot)
{
    struct Case
    {
        const char* name;
        std::function<void (CompareHistoryTest&)> change;
    };
    // Each entry has to leave 7 live and a cleared redo list. The five ticks of the first are one
    // that sees the change and four quiet ones. In the last, redo() records the pending 7 first,
    // which clears the list it was about to use, so it returns false and the 7 stays.
    const Case cases[] {
        { "a settled automatic change", [] (CompareHistoryTest& t) { t.setLive (7); t.ticks (5); } },
        { "a snapshot", [] (CompareHistoryTest& t) { t.setLive (7); t.history->snapshot(); } },
        { "a commit", [] (CompareHistoryTest& t) { t.history->commit (0, makeState (7), "Seven"); } },
        { "a transaction", [] (CompareHistoryTest& t)
          {
              t.history->beginTransaction ("Drag");
              t.setLive (7);
              t.history->endTransaction();
          } },
        { "an unrecorded change before redo", [] (CompareHistoryTest& t)
          {
              t.setLive (7);
              EXPECT_FALSE (t.history->redo());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setLive (0);
        build ({});
        for (int v = 1; v <= 3; ++v)
            history->commit (0, makeState (v), "Step");
        // From 3, two undos lead to 1 and one redo to 2, so the step to 3 is still on the redo
        // list when the case makes its change.
        ASSERT_TRUE (history->undo());
        ASSERT_TRUE (history->undo());
        ASSERT_TRUE (history->redo());
        EXPECT_TRUE (history->canRedo()) << "a redo keeps the rest of the redo list";

        c.change (*this);
        EXPECT_FALSE (history->canRedo());
        EXPECT_EQ (liveValue(), 7);
    }
}

TEST_F (CompareHistoryTest, ConfigurationBelowOneIsRaisedToOne)
{
    // Zero everywhere would mean no register, no quiet tick and no undo step; the checks below
    // show that each limit acts as one.
    build ({ 0, 0, 0 });
    EXPECT_EQ (history->registerCount(), 1);

    setLive (1);
    ticks (2); // one tick sees the value, one quiet tick records it
    EXPECT_EQ (changed, 1);
    // With room for one step, this one pushes out the step from 0 to 1, so undo stops at 1 and
    // cannot reach 0.
    history->commit (0, makeState (2), "Two");
    EXPECT_EQ (undoAll(), 1);
    EXPECT_EQ (liveValue(), 1);
}

//==============================================================================
TEST_F (CompareHistoryTest, RegistersKeepTheirOwnHistories)
{
    history->commit (0, makeState (1), "A one");

    history->select (1); // B is empty: it takes over the live state as it is
    // The one call comes from the commit above; selecting an empty register does not go through
    // the applier.
    EXPECT_EQ (applied, 1);
    EXPECT_EQ (liveValue(), 1);
    EXPECT_EQ (history->activeRegister(), 1);
    EXPECT_FALSE (history->canUndo());
    EXPECT_TRUE (history->registerHasUndo (0));
    EXPECT_EQ (storedValue (0), 1);

    history->commit (1, makeState (2), "B two");
    history->select (0);
    EXPECT_EQ (liveValue(), 1);
    EXPECT_EQ (storedValue (1), 2);
    EXPECT_EQ (history->undoDescription(), "A one");

    // From here A is live at 0 while B is stored at 2 with one step of its own, the values that
    // the copies below start from.
    ASSERT_TRUE (history->undo());
    EXPECT_EQ (liveValue(), 0);
    EXPECT_TRUE (history->registerHasUndo (1)) << "undo in A leaves B's history alone";

    // Copy into an empty register: it takes the state without an undo entry.
    history->copyRegister (1, 2);
    EXPECT_EQ (storedValue (2), 2);
    EXPECT_FALSE (history->registerHasUndo (2));

    // Copy the live state over a stored one: undoable in the target register.
    history->copyRegister (0, 1);
    EXPECT_EQ (storedValue (1), 0);
    history->select (1);
    EXPECT_EQ (liveValue(), 0);
    // B now holds two steps, 1 to 2 from its commit and 2 to 0 from the copy made while it was not
    // active, so both can be undone after selecting it.
    ASSERT_TRUE (history->undo());
    EXPECT_EQ (liveValue(), 2);
    ASSERT_TRUE (history->undo());
    EXPECT_EQ (liveValue(), 1);

    // Copy into the active register: applied, and undoable there.
    history->copyRegister (2, 1);
    EXPECT_EQ (liveValue(), 2);
    ASSERT_TRUE (history->undo());
    EXPECT_EQ (liveValue(), 1);

    // One for each of the three select() calls; copying, even into the active register, is not
    // reported as a selection.
    EXPECT_EQ (std::count (reasons.begin(), reasons.end(), Reason::SelectRegister), 3);
}

TEST_F (CompareHistoryTest, CallsThatChangeNothingCallNothing)
{
    history->commit (0, makeState (1), "One");
    ASSERT_TRUE (history->undo()); // A: live 0, nothing to undo, one redo
    // C and D get equal states through separate trees, so copying one over the other must be
    // recognised as no change by content.
    history->commit (2, makeState (5), "Fill C");
    history->commit (3, makeState (5), "Fill D"); // B stays empty

    // The Live child is complete, so the root's type is the only ground for refusing this tree. It
    // is copied because a node can have only one parent.
    juce::ValueTree renamed { "Workspaces" };
    renamed.appendChild (makeWorkspace (1, 3, {}).getChildWithName ("Live").createCopy(), nullptr);
    // This tree and the next carry a Snap for the empty register B. If a restore read the Snaps
    // before it refused the tree, the fingerprint would show a 4 there.
    auto withoutLive = makeWorkspace (1, 3, { { 1, 4 } });
    withoutLive.removeChild (withoutLive.getChildWithName ("Live"), nullptr);
    auto emptyLive = makeWorkspace (1, 3, { { 1, 4 } });
    emptyLive.getChildWithName ("Live").removeAllChildren (nullptr);

    struct Case
    {
        const char* name;
        std::function<void (CompareHistory&)> call;
        // False demands that the provider is not called at all; true only permits it, as the check
        // below tests one direction.
        bool readsLive;
        bool applies;
    };
    // The two flags differ most in the commits: committing the state in effect still calls the
    // applier once although no step is recorded, while a stored register is only compared. Undo
    // with nothing left reads the live state because it first looks for an unrecorded change.
    const Case cases[] {
        { "copy from an empty register", [] (CompareHistory& h) { h.copyRegister (1, 2); }, false, false },
        { "copy onto itself", [] (CompareHistory& h) { h.copyRegister (0, 0); }, false, false },
        { "copy to a register out of range", [] (CompareHistory& h) { h.copyRegister (0, 4); }, false, false },
        { "copy from a register out of range", [] (CompareHistory& h) { h.copyRegister (-1, 2); }, false, false },
        { "copy a state equal to the target's", [] (CompareHistory& h) { h.copyRegister (2, 3); }, true, false },
        { "select out of range", [] (CompareHistory& h) { h.select (4); }, false, false },
        { "select the active register", [] (CompareHistory& h) { h.select (0); }, false, false },
        { "commit out of range", [] (CompareHistory& h) { h.commit (-1, makeState (6), "x"); }, false, false },
        { "commit an invalid tree", [] (CompareHistory& h) { h.commit (0, {}, "x"); }, false, false },
        { "commit the state in effect", [] (CompareHistory& h) { h.commit (0, makeState (0), "x"); }, true, true },
        { "commit a stored register's own state", [] (CompareHistory& h) { h.commit (2, makeState (5), "x"); }, true, false },
        { "undo with nothing left", [] (CompareHistory& h) { EXPECT_FALSE (h.undo()); }, true, false },
        { "end a transaction never begun", [] (CompareHistory& h) { h.endTransaction(); }, false, false },
        { "restore a wrong root type", [&renamed] (CompareHistory& h) { h.restore (renamed); }, false, false },
        { "restore without Live", [&withoutLive] (CompareHistory& h) { h.restore (withoutLive); }, false, false },
        { "restore a Live without a child", [&emptyLive] (CompareHistory& h) { h.restore (emptyLive); }, false, false },
        { "restore an invalid tree", [] (CompareHistory& h) { h.restore ({}); }, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Taken before the counts are cleared, and compared last, so that provider calls made by
        // writing the tree are not blamed on the call under test. The cases share one history, so
        // each also relies on the earlier ones having left it alone.
        const auto before = fingerprint();
        clearCounts();

        c.call (*history);

        EXPECT_EQ (changed, 0);
        EXPECT_TRUE (reasons.empty());
        EXPECT_EQ (applied, c.applies ? 1 : 0);
        if (! c.readsLive)
        {
            EXPECT_EQ (provided, 0);
        }
        EXPECT_EQ (fingerprint(), before);
    }
}

//==============================================================================
TEST_F (CompareHistoryTest, RestoreReadsRegistersAndEmptiesEveryHistory)
{
    const auto snapsOf = [] (std::vector<std::pair<juce::var, int>> snaps) { return makeWorkspace (0, 30, std::move (snaps)); };
    // Snaps for both 0 and 1 tell the outcomes apart. If active becomes 0, Snap 0 is ignored and
    // register 1 holds 11; if a number were cut to 32 bits and became 1, register 0 would hold 10
    // and register 1 would be empty.
    const auto withActive = [] (const juce::var& active) { return makeWorkspace (active, 30, { { 0, 10 }, { 1, 11 } }); };

    struct Case
    {
        const char* name;
        juce::ValueTree tree;
        int active;
        std::vector<int> stored; // −1: empty
    };
    // An active value that is out of range or unreadable ends as 0, so 7 does not become the last
    // register, 3. Unlike that, a bad Snap index drops the Snap: "4294967297" is 2 to the 32nd
    // plus 1 and must not land in register 1, whereas the double 3.0 is a valid index.
    const Case cases[] {
        { "active as text, three stored registers", makeWorkspace ("2", 30, { { 0, 10 }, { 1, 11 }, { 3, 13 } }), 2, { 10, 11, -1, 13 } },
        { "a later duplicate replaces an earlier one", snapsOf ({ { 1, 11 }, { 1, 21 } }), 0, { -1, 21, -1, -1 } },
        { "a later duplicate without a child keeps the earlier", snapsOf ({ { 1, 11 }, { 1, -1 } }), 0, { -1, 11, -1, -1 } },
        { "a Snap for the active register is ignored", makeWorkspace (1, 30, { { 1, 11 }, { 2, 12 } }), 1, { -1, -1, 12, -1 } },
        { "indices out of range, missing or unreadable are skipped",
          snapsOf ({ { 4, 14 }, { -1, 15 }, { "x", 16 }, { juce::var(), 17 }, { "4294967297", 18 }, { 3.0, 13 } }), 0, { -1, -1, -1, 13 } },
        { "active 7 of four", withActive (7), 0, { -1, 11, -1, -1 } },
        { "active -1", withActive (-1), 0, { -1, 11, -1, -1 } },
        { "active that wraps to 1 as a 32-bit int", withActive ("4294967297"), 0, { -1, 11, -1, -1 } },
        { "active as a 64-bit int that wraps to 1", withActive ((juce::int64) 0x100000001LL), 0, { -1, 11, -1, -1 } },
        { "active at the most negative int", withActive ("-2147483648"), 0, { -1, 11, -1, -1 } },
        { "active too large for an int", withActive (1.0e30), 0, { -1, 11, -1, -1 } },
        { "active as text that is no number", withActive ("one"), 0, { -1, 11, -1, -1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setLive (0);
        build ({});
        // Every register gets an undo and a redo entry for the restore to remove. The values rise
        // with r so that no commit equals the state it replaces, as that would record nothing:
        // register 0 ends at 1, register 1 takes that over, goes to 2 and 3, and is undone to 2.
        for (int r = 0; r < 4; ++r)
        {
            history->select (r);
            history->commit (r, makeState (r + 1), "Step");
            history->commit (r, makeState (r + 2), "Step");
            ASSERT_TRUE (history->undo()); // a redo entry in every register as well
        }
        // Never ended here. If the restore kept it open, the five quiet ticks further down would
        // record nothing.
        history->beginTransaction ("Left open");
        clearCounts();

        history->restore (c.tree);

        EXPECT_EQ (reasons, std::vector<Reason> ({ Reason::Restore }));
        EXPECT_EQ (changed, 1);
        EXPECT_EQ (applied, 1);
        EXPECT_EQ (liveValue(), 30);
        EXPECT_EQ (history->activeRegister(), c.active);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (storedValue (i), c.stored[(size_t) i]) << "register " << i;
            EXPECT_FALSE (history->registerHasUndo (i)) << "register " << i;
        }
        EXPECT_FALSE (history->canRedo());

        // The transaction left open before the restore is gone: a change settles as a step.
        setLive (31);
        ticks (5);
        EXPECT_TRUE (history->canUndo());
        EXPECT_EQ (history->undoDescription(), "");

        // canRedo() answers for the active register only, so each has to be selected in turn. This
        // comes last because selecting an empty register fills it with the live state.
        for (int i = 0; i < 4; ++i)
        {
            history->select (i);
            EXPECT_FALSE (history->canRedo()) << "register " << i;
        }
    }
}

TEST_F (CompareHistoryTest, WrittenTreeReadsBackTheSame)
{
    // Register 2 is active, so its Snap has no child, just like the one of the empty register 1.
    // That is the form the history writes, which is why this tree is both the input and the
    // expected output.
    const auto wellFormed = makeWorkspace (2, 30, { { 0, 10 }, { 1, -1 }, { 2, -1 }, { 3, 13 } });
    auto oversized = makeWorkspace (7, 30, { { 0, -1 }, { 1, 11 }, { 2, -1 }, { 3, 13 } });
    oversized.setProperty ("count", 9, nullptr);
    auto clamped = makeWorkspace (0, 30, { { 0, -1 }, { 1, 11 }, { 2, -1 }, { 3, 13 } });
    // Out of order, with no Snap for the empty register 2 and one for a register 5 that does not
    // exist. The written tree has to sort them, add the missing entries and leave out the 5.
    auto shuffled = makeWorkspace (1, 30, { { 3, 13 }, { 0, 10 }, { 5, 15 } });
    auto ordered = makeWorkspace (1, 30, { { 0, 10 }, { 1, -1 }, { 2, -1 }, { 3, 13 } });

    struct Case
    {
        const char* name;
        juce::ValueTree input;
        juce::ValueTree expected;
        bool throughXml;
    };
    const Case cases[] {
        { "a well-formed tree", wellFormed, wellFormed, false },
        { "the same after XML, where numbers are text", wellFormed, wellFormed, true },
        { "active clamped, count the register count", oversized, clamped, false },
        { "Snaps rewritten in register order", shuffled, ordered, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto input = c.input;
        if (c.throughXml)
            input = juce::ValueTree::fromXml (input.toXmlString());

        history->restore (input);
        // Compared as text, because after XML a property may hold the string "2" where the
        // expected tree holds the number 2.
        EXPECT_EQ (history->toTree().toXmlString(), c.expected.toXmlString());
    }
}

//==============================================================================
TEST_F (CompareHistoryTest, OperationsFromInsideCallbacksAreIgnored)
{
    struct Nested
    {
        const char* name;
        std::function<std::optional<bool> (CompareHistory&)> call; // a bool operation's result
    };
    // Each call would leave a trace if it took effect: a value of 99 or 50, a filled register B,
    // another active register or a further reason. Six ticks are more than a pending change needs
    // to settle, and a transaction opened here would never close, so the later change to 60 would
    // not become a step.
    const Nested nested[] {
        { "tick", [] (CompareHistory& h) { for (int i = 0; i < 6; ++i) h.tick(); return std::optional<bool>(); } },
        { "snapshot", [] (CompareHistory& h) { return std::optional<bool> (h.snapshot()); } },
        { "beginTransaction", [] (CompareHistory& h) { h.beginTransaction ("Nested"); return std::optional<bool>(); } },
        { "commit to the active register", [] (CompareHistory& h) { h.commit (h.activeRegister(), makeState (99), "Nested"); return std::optional<bool>(); } },
        { "commit to another register", [] (CompareHistory& h) { h.commit (1, makeState (99), "Nested"); return std::optional<bool>(); } },
        { "copyRegister", [] (CompareHistory& h) { h.copyRegister (2, 1); return std::optional<bool>(); } },
        { "select", [] (CompareHistory& h) { h.select (2); return std::optional<bool>(); } },
        { "undo", [] (CompareHistory& h) { return std::optional<bool> (h.undo()); } },
        { "redo", [] (CompareHistory& h) { return std::optional<bool> (h.redo()); } },
        { "restore", [] (CompareHistory& h) { h.restore (makeWorkspace (3, 50, {})); return std::optional<bool>(); } },
    };

    // B empty, C stored, A with two steps, one of them undone by the operation under test;
    // afterwards a settled change must still become a step of its own.
    const auto run = [this] (std::function<void()> arm)
    {
        setLive (0);
        build ({});
        history->commit (2, makeState (7), "Fill C");
        history->commit (0, makeState (1), "One");
        history->commit (0, makeState (2), "Two");
        clearCounts();
        // The hook is set only now because it fires once: set earlier, the commits above would use
        // it up instead of the undo under test.
        arm();
        // Undo reaches both callbacks, the provider to look for an unrecorded change and the
        // applier to put the older state back, so one operation serves both variants.
        EXPECT_TRUE (history->undo()) << "the operation holding the mark runs normally";
        EXPECT_FALSE (onProvide || onApply) << "the callback was reached";
        setLive (60);
        ticks (5);
        return std::make_pair (fingerprint(), reasons);
    };

    // The run without a hook is the yardstick. Its only reason is the undo, as the change to 60
    // settles as an unnamed step.
    const auto expected = run ([] {});
    ASSERT_EQ (expected.second, std::vector<Reason> ({ Reason::Undo }));

    for (const auto& n : nested)
    {
        for (const bool fromApplier : { false, true })
        {
            SCOPED_TRACE (juce::String (n.name) + (fromApplier ? " from the applier" : " from the provider"));
            std::optional<bool> result;
            const auto call = [this, &n, &result] { result = n.call (*history); };

            const auto seen = run ([&] { (fromApplier ? onApply : onProvide) = call; });

            EXPECT_EQ (seen.first, expected.first);
            EXPECT_EQ (seen.second, expected.second);
            // Empty for operations without a return value; those that have one must report failure
            // rather than be dropped silently.
            if (result.has_value())
            {
                EXPECT_FALSE (*result);
            }
        }
    }
}
} // namespace
