/*
 * Keeps a set of registers, each with its own undo and redo lists, around one live state that is
 * read through a provider and written through an applier. Ticks compare the live state with the
 * active register's baseline and record an edit once it has settled, while a transaction records
 * its edits as one step when it closes. Commits, copies, register switches, undo and redo first
 * close an open transaction and record pending edits, so nothing is lost when the state is
 * replaced. The busy flag turns away editing calls made from inside the provider, the applier or a
 * callback.
 */
#include "appkit/history/CompareHistory.h"

#include "appkit/support/Numbers.h"
#include "appkit/support/ThreadRules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace brisquel::appkit
{
namespace
{
const juce::Identifier workspaceType { "Workspace" };
const juce::Identifier liveType { "Live" };
const juce::Identifier snapsType { "Snaps" };
const juce::Identifier snapType { "Snap" };
const juce::Identifier schemaProperty { "schema" };
const juce::Identifier countProperty { "count" };
const juce::Identifier activeProperty { "active" };
const juce::Identifier indexProperty { "i" };

// The layout version written into every tree; reading does not need it.
constexpr int workspaceSchema = 1;

// Any negative value is outside every register range.
constexpr int notAnIndex = -1;

// Reads an index property of a saved tree. Saved states come back from XML with their
// numbers as text, and the framework's own conversion wraps large values around (and
// overflows on the most negative one), which could turn a corrupt index into a valid one.
// Here a number too large for int is out of range, and a value that is no number at all
// reads as `fallback`. Like the framework, text is read up to its first non-digit and
// fractions are truncated.
int readIndex (const juce::var& value, int fallback)
{
    constexpr auto lowest = (juce::int64) std::numeric_limits<int>::min();
    constexpr auto highest = (juce::int64) std::numeric_limits<int>::max();

    if (value.isInt())
        return static_cast<int> (value);

    if (value.isBool())
        return static_cast<bool> (value) ? 1 : 0;

    if (value.isInt64())
    {
        const auto wide = static_cast<juce::int64> (value);
        // Plain narrowing would turn 4294967296 into 0, a valid index; here it becomes -1 and
        // fails the range check in restore().
        return wide >= lowest && wide <= highest ? static_cast<int> (wide) : notAnIndex;
    }

    if (value.isDouble())
    {
        const auto real = static_cast<double> (value);
        // The limits are one wider than int because the cast truncates: 2147483647.5 still becomes
        // 2147483647, while 2147483648.0 does not fit and casting it would be undefined.
        if (! std::isfinite (real) || real <= (double) lowest - 1.0 || real >= (double) highest + 1.0)
            return notAnIndex;
        return static_cast<int> (real);
    }

    if (value.isString())
    {
        const auto number = support::parseIntegerStrict (value.toString().toRawUTF8());
        if (! number.has_value())
            return fallback;
        return *number >= lowest && *number <= highest ? static_cast<int> (*number) : notAnIndex;
    }

    return fallback;
}
} // namespace

// Each count is raised to at least 1, so there is an active slot even for a config of zeros. The
// provider is already called here, through rebase(), and must be ready by then.
CompareHistory::CompareHistory (LiveProvider liveProvider, Applier stateApplier, Config config)
    : provider (std::move (liveProvider)),
      applier (std::move (stateApplier)),
      registers (std::max (1, config.registers)),
      depth (std::max (1, config.depth)),
      coalesce (std::max (1, config.coalesce)),
      contents ((size_t) registers),
      slots ((size_t) registers)
{
    rebase();
}

//==============================================================================
juce::ValueTree CompareHistory::live() const
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    const BusyScope scope { busy };
    return fetchLive();
}

// Records an edit only after it has stayed unchanged for the coalesce count of ticks. With a count
// of 3, a change seen on tick 5 sets quietTicks to 0; if ticks 6, 7 and 8 see the same state, tick
// 8 records it.
void CompareHistory::tick()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (busy)
        return;
    const BusyScope scope { busy };

    const auto now = fetchLive();
    auto& slot = activeSlot();

    if (! slot.baseline.isValid())
    {
        slot.baseline = slot.pending = now;
        slot.quietTicks = 0;
    }
    else if (transactionDepth > 0)
    {
        slot.pending = now; // the transaction's close records it
    }
    else if (! now.isEquivalentTo (slot.pending))
    {
        slot.pending = now;
        slot.quietTicks = 0;
    }
    else if (! now.isEquivalentTo (slot.baseline) && ++slot.quietTicks >= coalesce)
    {
        record (slot, { slot.baseline, {}, Reason::Automatic });
        slot.baseline = now;
        slot.quietTicks = 0;
        reportChanged();
    }
}

bool CompareHistory::snapshot()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (busy)
        return false;
    const BusyScope scope { busy };
    return snapshotChange();
}

void CompareHistory::beginTransaction (const juce::String& description)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (busy)
        return;
    const BusyScope scope { busy };

    if (transactionDepth++ == 0)
    {
        // Edits made before the gesture become their own step, otherwise they would be recorded
        // under its description. Nested begins only raise the depth, so the outermost description
        // is the one used.
        snapshotChange();
        rebase();
        pendingDescription = description;
    }
}

void CompareHistory::endTransaction()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (busy)
        return;
    const BusyScope scope { busy };

    // An end without a matching begin is ignored. That happens in normal use, because select(),
    // undo() and others close an open transaction before its owner ends it.
    if (transactionDepth > 0 && --transactionDepth == 0)
        flush();
}

void CompareHistory::commit (int index, const juce::ValueTree& tree, const juce::String& description)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (busy)
        return;
    const BusyScope scope { busy };

    if (! inRange (index) || ! tree.isValid())
        return;

    closeTransaction();
    changeRegister (index, tree, description);
}

void CompareHistory::copyRegister (int from, int to)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (busy)
        return;
    const BusyScope scope { busy };

    if (! inRange (from) || ! inRange (to) || from == to)
        return;
    if (from != active && ! contents[(size_t) from].isValid())
        return;

    closeTransaction();
    // The active register's entry in contents is empty, as its state is the live one, so that has
    // to be fetched; other registers are read from contents.
    const auto source = from == active ? fetchLive() : contents[(size_t) from];
    if (source.isValid())
        changeRegister (to, source, {});
}

void CompareHistory::select (int index)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (busy)
        return;
    const BusyScope scope { busy };

    if (! inRange (index) || index == active)
        return;

    closeTransaction();
    snapshotChange();

    // Going from register 0 to 1 stores the live state in contents[0], then empties contents[1]
    // and applies what it held. The active register's entry in contents thus stays empty. The copy
    // keeps later edits of the live tree out of the stored one.
    contents[(size_t) active] = fetchLive().createCopy();
    active = index;

    // An empty register takes over the live state as it is.
    const auto incoming = std::exchange (contents[(size_t) index], {});
    if (incoming.isValid())
        apply (incoming);

    rebase();
    reportChange (Reason::SelectRegister);
}

bool CompareHistory::undo() { return step (&Slot::undo, &Slot::redo, Reason::Undo); }

bool CompareHistory::redo() { return step (&Slot::redo, &Slot::undo, Reason::Redo); }

// Undo and redo are one move with the lists swapped. With state A on the undo list and B live,
// undo applies A and puts B on the redo list; redo applies B and puts A back.
bool CompareHistory::step (std::vector<Entry> Slot::*from, std::vector<Entry> Slot::*to, Reason reason)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (busy)
        return false;
    const BusyScope scope { busy };

    closeTransaction();
    // An edit not yet recorded becomes the newest undo step, so undo reverts that edit first. As
    // recording clears the redo list, a redo after such an edit finds nothing and returns false.
    snapshotChange();

    auto& slot = activeSlot();
    auto& source = slot.*from;
    if (source.empty())
        return false;

    auto entry = std::move (source.back());
    source.pop_back();
    auto& target = slot.*to;
    target.push_back ({ fetchLive(), entry.description, entry.reason });
    trim (target);

    apply (entry.state);
    rebase();
    reportChange (reason);
    return true;
}

//==============================================================================
juce::ValueTree CompareHistory::toTree() const
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    const BusyScope scope { busy };

    juce::ValueTree workspace { workspaceType };
    workspace.setProperty (schemaProperty, workspaceSchema, nullptr);
    workspace.setProperty (countProperty, registers, nullptr);
    workspace.setProperty (activeProperty, juce::jlimit (0, registers - 1, active), nullptr);

    juce::ValueTree liveNode { liveType };
    // Appended without a copy: a ValueTree has at most one parent, so the provider must return a
    // tree that is not already inside another.
    if (auto now = fetchLive(); now.isValid())
        liveNode.appendChild (now, nullptr);
    workspace.appendChild (liveNode, nullptr);

    juce::ValueTree snaps { snapsType };
    for (int i = 0; i < registers; ++i)
    {
        juce::ValueTree snap { snapType };
        snap.setProperty (indexProperty, i, nullptr);
        if (const auto& stored = contents[(size_t) i]; i != active && stored.isValid())
            snap.appendChild (stored.createCopy(), nullptr);
        snaps.appendChild (snap, nullptr);
    }
    workspace.appendChild (snaps, nullptr);
    return workspace;
}

void CompareHistory::restore (const juce::ValueTree& tree)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (busy)
        return;

    // Both checks come before any member is touched, so a foreign tree or one without a live state
    // leaves everything as it was.
    if (! tree.hasType (workspaceType))
        return;
    const auto liveNode = tree.getChildWithName (liveType);
    if (liveNode.getNumChildren() < 1)
        return;

    const BusyScope scope { busy };

    transactionDepth = 0;
    pendingDescription = {};

    active = readIndex (tree.getProperty (activeProperty, 0), 0);
    if (! inRange (active))
        active = 0;

    for (auto& stored : contents)
        stored = {};

    const auto snaps = tree.getChildWithName (snapsType);
    for (int n = 0; n < snaps.getNumChildren(); ++n)
    {
        const auto snap = snaps.getChild (n);
        const auto i = readIndex (snap.getProperty (indexProperty, notAnIndex), notAnIndex);
        // Snaps are matched by index, not by position or saved count: with 4 registers, one with
        // index 6 is dropped, and of two with the same index the later one that has a child wins.
        if (inRange (i) && i != active && snap.getNumChildren() > 0)
            contents[(size_t) i] = snap.getChild (0).createCopy();
    }

    apply (liveNode.getChild (0).createCopy());

    // Saved trees carry no undo lists, so every register restarts with an empty history. This
    // clears the baselines as well, which is why rebase() has to follow.
    for (auto& slot : slots)
        slot = {};

    rebase();
    reportChange (Reason::Restore);
}

//==============================================================================
bool CompareHistory::canUndo() const noexcept
{
    return ! activeSlot().undo.empty();
}

bool CompareHistory::canRedo() const noexcept
{
    return ! activeSlot().redo.empty();
}

juce::String CompareHistory::undoDescription() const
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    const auto& list = activeSlot().undo;
    return list.empty() ? juce::String() : list.back().description;
}

juce::String CompareHistory::redoDescription() const
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    const auto& list = activeSlot().redo;
    return list.empty() ? juce::String() : list.back().description;
}

bool CompareHistory::registerHasUndo (int index) const noexcept
{
    return inRange (index) && ! slots[(size_t) index].undo.empty();
}

//==============================================================================
juce::ValueTree CompareHistory::fetchLive() const
{
    return provider ? provider() : juce::ValueTree();
}

void CompareHistory::apply (const juce::ValueTree& state)
{
    if (applier)
        applier (state);
}

// Makes the current live state the point from which edits are measured. Without it after apply(),
// a later tick would record the applied state as a new edit.
void CompareHistory::rebase()
{
    auto& slot = activeSlot();
    slot.baseline = slot.pending = fetchLive();
    slot.quietTicks = 0;
}

void CompareHistory::record (Slot& slot, Entry entry)
{
    slot.undo.push_back (std::move (entry));
    trim (slot.undo);
    slot.redo.clear();
}

void CompareHistory::trim (std::vector<Entry>& list) const
{
    if (list.size() > (size_t) depth)
        list.erase (list.begin(), list.begin() + (std::ptrdiff_t) (list.size() - (size_t) depth));
}

bool CompareHistory::snapshotChange()
{
    auto& slot = activeSlot();
    if (! slot.baseline.isValid())
        return false;

    const auto now = fetchLive();
    if (now.isEquivalentTo (slot.baseline))
        return false;

    record (slot, { slot.baseline, {}, Reason::Automatic });
    slot.baseline = slot.pending = now;
    slot.quietTicks = 0;
    reportChanged();
    return true;
}

void CompareHistory::flush()
{
    auto& slot = activeSlot();
    if (slot.baseline.isValid())
    {
        if (const auto now = fetchLive(); ! now.isEquivalentTo (slot.baseline))
        {
            record (slot, { slot.baseline, pendingDescription, Reason::Gesture });
            slot.baseline = slot.pending = now;
            slot.quietTicks = 0;
            reportChanged();
        }
    }
    pendingDescription = {};
}

void CompareHistory::closeTransaction()
{
    if (transactionDepth == 0)
        return;
    transactionDepth = 0;
    flush();
}

void CompareHistory::changeRegister (int index, const juce::ValueTree& tree, const juce::String& description)
{
    constexpr auto reason = Reason::Commit;

    snapshotChange();

    if (index == active)
    {
        // The undo entry and the comparison use what the provider returns before and after, not
        // the given tree, since the applier may take over only part of it.
        const auto before = fetchLive();
        apply (tree);
        const auto after = fetchLive();
        if (after.isEquivalentTo (before))
            return;

        auto& slot = activeSlot();
        slot.baseline = slot.pending = after;
        slot.quietTicks = 0;
        record (slot, { before, description, reason });
        reportChange (reason);
        return;
    }

    auto& stored = contents[(size_t) index];
    if (stored.isValid() && stored.isEquivalentTo (tree))
        return;

    // An empty register takes the state without an undo entry.
    if (stored.isValid())
        record (slots[(size_t) index], { stored, description, reason });
    stored = tree.createCopy();
    reportChange (reason);
}

// onChange hears only of commits, register switches, undo, redo and restore. Steps recorded by
// ticks, snapshots and transactions go straight to reportChanged(), so a listener for those needs
// onChanged.
void CompareHistory::reportChange (Reason reason)
{
    if (onChange)
        onChange (reason);
    reportChanged();
}

void CompareHistory::reportChanged()
{
    if (onChanged)
        onChanged();
}
} // namespace brisquel::appkit
