#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace brisquel::appkit
{
/** A small set of compare registers, each with its own undo and redo history, over
    snapshots of a state tree.

    One register is active: its content is the live state, which the owner hands out
    through the provider and puts into effect through the applier. The other registers
    hold stored copies. Bursts of automatic change are coalesced into one step by `tick`,
    transactions become one step when they close, and named operations are steps of their
    own. Message thread only (asserted in debug builds); no locks. */
class CompareHistory
{
public:
    /** Why a change happened; passed to `onChange` and kept with every history entry. */
    enum class Reason : int
    {
        Automatic = 0,      ///< found by the coalescing tick, or by a snapshot before another operation
        SelectRegister = 1, ///< another register was made active
        Undo = 2,           ///< an undo step was taken
        Redo = 3,           ///< a redo step was taken
        Commit = 4,         ///< a named change: preset load, save, register copy
        Restore = 5,        ///< the registers were restored from a saved tree
        Gesture = 6         ///< a transaction closed with a change
    };

    /** Sizes fixed at construction; each value below 1 is raised to 1. */
    struct Config
    {
        int registers = 4; ///< number of compare registers
        int depth = 64;    ///< most entries kept in each undo list and in each redo list
        int coalesce = 4;  ///< quiet ticks before an automatic change becomes a step
    };

    /** Returns a fresh copy of the live state on every call. */
    using LiveProvider = std::function<juce::ValueTree()>;

    /** Puts a state into effect as the live state. */
    using Applier = std::function<void (const juce::ValueTree&)>;

    /** Takes the live state as register 0's starting point; every register starts empty. */
    CompareHistory (LiveProvider liveProvider, Applier applier, Config config);

    /** Called after every named change, register selection, undo, redo and restore. */
    std::function<void (Reason)> onChange;

    /** Called after everything `onChange` reports, and after automatic and transaction steps. */
    std::function<void()> onChanged;

    /** The provider's current live state. */
    [[nodiscard]] juce::ValueTree live() const;

    /** The coalescing step, called by the owner's timer: a change becomes one undo step once
        the live state has stayed the same for `coalesce` ticks. */
    void tick();

    /** Records a live change not recorded yet as an automatic step; true when one was. */
    bool snapshot();

    /** Opens an edit transaction (nestable); the outermost one names the step it makes. */
    void beginTransaction (const juce::String& description);

    /** Closes a transaction; closing the outermost records its changes as one step. */
    void endTransaction();

    /** Changes register `index` to `tree` as a named step; on the active register it applies it. */
    void commit (int index, const juce::ValueTree& tree, const juce::String& description);

    /** Copies register `from` (the live state when active) into register `to` as a named step. */
    void copyRegister (int from, int to);

    /** Makes register `index` active: stores the live state in the one left, applies the new one. */
    void select (int index);

    /** Takes one undo step in the active register; false when there was none to take. */
    bool undo();

    /** Takes one redo step in the active register; false when there was none to take. */
    bool redo();

    /** The "Workspace" tree holding the live state and every stored register. */
    [[nodiscard]] juce::ValueTree toTree() const;

    /** Reads a "Workspace" tree back; every register's history starts empty afterwards. */
    void restore (const juce::ValueTree& tree);

    /** Number of registers, fixed at construction. */
    [[nodiscard]] int registerCount() const noexcept { return registers; }

    /** Index of the active register. */
    [[nodiscard]] int activeRegister() const noexcept { return active; }

    /** Whether the active register has an undo step. */
    [[nodiscard]] bool canUndo() const noexcept;

    /** Whether the active register has a redo step. */
    [[nodiscard]] bool canRedo() const noexcept;

    /** Description of the active register's newest undo step, or empty. */
    [[nodiscard]] juce::String undoDescription() const;

    /** Description of the active register's newest redo step, or empty. */
    [[nodiscard]] juce::String redoDescription() const;

    /** Whether register `index` has an undo step; false outside the range. */
    [[nodiscard]] bool registerHasUndo (int index) const noexcept;

private:
    struct Entry
    {
        juce::ValueTree state; // as it was before the change
        juce::String description;
        Reason reason = Reason::Automatic;
    };

    struct Slot
    {
        std::vector<Entry> undo; // oldest first
        std::vector<Entry> redo; // oldest first
        juce::ValueTree baseline; // the state the last recorded step left
        juce::ValueTree pending;  // the live state as the tick last saw it
        int quietTicks = 0;
    };

    // Marks an operation that calls back into the owner, restoring the previous mark on exit
    // so that nested read-only calls (live, toTree) leave an outer operation's mark alone.
    class BusyScope
    {
    public:
        explicit BusyScope (bool& flagToSet) noexcept : flag (flagToSet), previous (flagToSet) { flag = true; }
        ~BusyScope() { flag = previous; }
        BusyScope (const BusyScope&) = delete;
        BusyScope& operator= (const BusyScope&) = delete;

    private:
        bool& flag;
        bool previous;
    };

    [[nodiscard]] bool inRange (int index) const noexcept { return index >= 0 && index < registers; }
    [[nodiscard]] Slot& activeSlot() { return slots[(size_t) active]; }
    [[nodiscard]] const Slot& activeSlot() const { return slots[(size_t) active]; }

    juce::ValueTree fetchLive() const;
    void apply (const juce::ValueTree& state);
    void rebase();
    void record (Slot& slot, Entry entry);
    void trim (std::vector<Entry>& list) const;
    /** Undo or redo: moves the newest entry of `from` into effect, the live state onto `to`. */
    bool step (std::vector<Entry> Slot::*from, std::vector<Entry> Slot::*to, Reason reason);
    bool snapshotChange();
    void flush();
    void closeTransaction();
    void changeRegister (int index, const juce::ValueTree& tree, const juce::String& description);
    void reportChange (Reason reason);
    void reportChanged();

    LiveProvider provider;
    Applier applier;
    int registers;
    int depth;
    int coalesce;

    std::vector<juce::ValueTree> contents; // invalid = empty; the active register's is always empty
    std::vector<Slot> slots;
    int active = 0;

    int transactionDepth = 0;
    juce::String pendingDescription;

    mutable bool busy = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareHistory)
};
} // namespace brisquel::appkit
