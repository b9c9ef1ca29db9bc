// The plug-in state the host saves and restores: the root "Verdell" with its format
// version, the device and view choice, and the workspace subtree. A state of a newer format
// is kept as it came and handed back unchanged until the user changes something.

#include "verdell/PluginState.h"

#include "appkit/support/Numbers.h"
#include "appkit/support/XmlShape.h"
#include "verdell/Diagnostics.h"
#include "verdell/Workspace.h"

#include <array>
#include <limits>

namespace verdell
{
namespace
{
    constexpr int stateVersion = 2;
    constexpr std::array<const char*, 2> deviceNames { "MK-I", "MK-II" };
    constexpr std::array<const char*, 3> viewNames { "A", "B", "C" };

    template <std::size_t n>
    int indexIn (const std::array<const char*, n>& names, const juce::String& text, int fallback)
    {
        for (std::size_t i = 0; i < n; ++i)
            if (text == names[i])
                return (int) i;
        return fallback;
    }

    int packChoice (DeviceAndView choice) noexcept
    {
        return choice.view + 3 * choice.device;
    }

} // namespace

std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int size)
{
    // The framework's binary XML: a marker, the text's length, then the text.
    constexpr juce::uint32 binaryXmlMarker = 0x21324356;
    constexpr int headerBytes = 8;
    if (data == nullptr || size <= headerBytes || juce::ByteOrder::littleEndianInt (data) != binaryXmlMarker)
        return {};
    const auto* bytes = static_cast<const char*> (data);
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};
    if (! brisquel::appkit::support::isShallowXml (bytes + headerBytes, (std::size_t) std::min (size - headerBytes, length), maxStateDepth))
        return {};
    return juce::AudioProcessor::getXmlFromBinary (data, size);
}

DeviceAndView readViewChoice (const juce::File& settings)
{
    if (! settings.existsAsFile())
        return {};

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    const juce::PropertiesFile file (settings, options);
    const auto device = file.getValue ("device").trim().toUpperCase();
    const auto view = file.getValue ("view").trim().toUpperCase();
    return { indexIn (deviceNames, device, 1), indexIn (viewNames, view, 2) };
}

//==============================================================================
void PluginState::save (Workspace& workspace, juce::MemoryBlock& destData)
{
    {
        const std::lock_guard<std::mutex> guard (keptLock);
        if (keptFlag.load())
        {
            destData = keptBytes;
            return;
        }
    }

    juce::ValueTree root ("Verdell");
    root.setProperty ("version", stateVersion, nullptr);
    const auto choice = getDeviceAndView();
    root.setProperty ("device", deviceNames[(std::size_t) choice.device], nullptr);
    root.setProperty ("view", viewNames[(std::size_t) choice.view], nullptr);
    workspace.save (destData, root);
}

bool PluginState::restore (Workspace& workspace, const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName ("Verdell"))
        return false;

    // Read without the framework's integer reader, which overflows on long digit runs.
    const auto version = (int) juce::jlimit<long long> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                                        brisquel::appkit::support::parseIntegerSaturating (xml->getStringAttribute ("version").toRawUTF8()));
    if (version > stateVersion)
    {
        const std::lock_guard<std::mutex> guard (keptLock);
        stateNote = "a session saved by a newer Quorvane Verdell (format " + juce::String (version) + ", this one reads "
                  + juce::String (stateVersion) + "): not loaded";
        keptBytes.replaceAll (data, (size_t) sizeInBytes);
        keptFlag.store (true);
        return true;
    }

    // Checked before anything changes: a state whose live part is not this processor's is
    // ignored as a whole, exactly like one with a foreign root.
    const auto tree = juce::ValueTree::fromXml (*xml);
    auto restorable = workspace.readHostState (tree);
    if (! restorable.has_value())
        return false;

    {
        const std::lock_guard<std::mutex> guard (keptLock);
        stateNote.clear();
        keptFlag.store (false);
        keptBytes.reset();
    }
    const DeviceAndView choice { indexIn (deviceNames, tree.getProperty ("device").toString(), 1),
                                 indexIn (viewNames, tree.getProperty ("view").toString(), 2) };
    deviceAndView.store (packChoice (choice));
    workspace.restore (data, sizeInBytes, std::move (*restorable));
    return true;
}

juce::String PluginState::sessionNote()
{
    const std::lock_guard<std::mutex> guard (keptLock);
    if (stateNote.isEmpty())
        return {};
    return stateNote + (keptFlag.load() ? ", kept as it is (a save writes it back unchanged)" : "; this Verdell's settings are saved now");
}

DeviceAndView PluginState::getDeviceAndView()
{
    int choice = deviceAndView.load();
    if (choice < 0)
    {
        const int fromSettings = packChoice (readViewChoice (viewSettingsFile()));
        // A choice made meanwhile on another thread wins; `choice` then holds it.
        if (deviceAndView.compare_exchange_strong (choice, fromSettings))
            choice = fromSettings;
    }
    return { choice / 3, choice % 3 };
}

void PluginState::setDeviceAndView (int device, int view)
{
    deviceAndView.store (packChoice ({ juce::jlimit (0, 1, device), juce::jlimit (0, 2, view) }));
}

void PluginState::dropKeptSession()
{
    const std::lock_guard<std::mutex> guard (keptLock);
    keptFlag.store (false);
    keptBytes.reset();
}
} // namespace verdell
