#pragma once

// Pieces of the plug-in state that need no processor: the device and view choice read from
// "View.settings", and reading a host state's bytes as XML without trusting them.

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace verdell
{
/** A tank model and look: device 0 "MK-I", 1 "MK-II"; view 0 "A", 1 "B", 2 "C". */
struct DeviceAndView
{
    int device = 1; ///< 0 or 1
    int view = 2;   ///< 0 to 2
};

class Workspace;

/** The processor's side of the host state: saving and restoring it through the workspace,
    a newer format's bytes kept and handed back unchanged until the user changes something,
    and the tank model and look the state carries. Host state calls come on the message
    thread or a host thread: `keptLock` serialises them with the editor's reads of the note,
    and the device and view choice is atomic. */
class PluginState
{
public:
    /** Writes the root "Verdell" with the format version, the device and view choice and the
        workspace subtree; while newer-format bytes are kept, exactly those bytes. */
    void save (Workspace& workspace, juce::MemoryBlock& destData);
    /** Restores a saved state and says whether it took it: true when it was read, or kept
        unchanged as a newer format's; false when it was ignored (unreadable, foreign, or
        nesting too deep to parse safely). */
    bool restore (Workspace& workspace, const void* data, int sizeInBytes);

    /** Whether newer-format bytes stand in for the state. */
    [[nodiscard]] bool isKept() const noexcept { return keptFlag.load(); }
    /** Frees the kept newer-format bytes (the note stays). */
    void dropKeptSession();
    /** The newer-format note with what became of the kept bytes; empty when no such state came. */
    [[nodiscard]] juce::String sessionNote();
    /** The tank model and look: the restored or chosen one, else "View.settings"'s. */
    [[nodiscard]] DeviceAndView getDeviceAndView();
    /** Chooses the tank model (clamped to 0..1) and look (clamped to 0..2). */
    void setDeviceAndView (int device, int view);

private:
    friend struct ProcessorInspector;

    std::mutex keptLock;
    juce::String stateNote;
    juce::MemoryBlock keptBytes;
    std::atomic<bool> keptFlag { false };
    std::atomic<int> deviceAndView { -1 };
};

/** The device and view a "View.settings" file names ("device" and "view", trimmed and
    upper-cased); "MK-II" and "C" for what is missing or unknown, and for a missing file. */
[[nodiscard]] DeviceAndView readViewChoice (const juce::File& settings);

/** The deepest element nesting a host state may have; deeper text is refused unread. */
inline constexpr int maxStateDepth = 256;

/** The XML of a host state in the framework's binary form (a magic number, the text's
    length, the UTF-8 text). Nothing when the bytes are not that form, when the text is not
    well-formed XML, or when it nests deeper than `maxStateDepth`: the framework's parser
    descends once per level, so such text would run the caller's stack out before failing. */
[[nodiscard]] std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int size);
} // namespace verdell
