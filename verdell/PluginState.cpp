// The plug-in state the host saves and restores: the root "Verdell" with its format
// version, the device and view choice, and the workspace subtree. A state of a newer format
// is kept as it came and handed back unchanged until the user changes something.

#include "verdell/PluginState.h"

#include "verdell/Diagnostics.h"
#include "verdell/Workspace.h"

#include <array>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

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

    /** A strict reading of XML's shape that never recurses: it accepts what the framework's
        writer produces and refuses anything the framework's parser might read differently,
        so that the depth it counts is the depth that parser would descend. */
    class XmlShape
    {
    public:
        XmlShape (const char* t, std::size_t length) noexcept : text (t), end (length)
        {
            if (const void* zero = std::memchr (t, 0, length))
                end = (std::size_t) (static_cast<const char*> (zero) - t);
        }

        bool check (int maxDepth)
        {
            // The prolog: declarations and comments only. A document type could define
            // entities that the parser expands into elements, so it is refused.
            for (;;)
            {
                skipBlanks();
                if (at ("<?"))
                {
                    if (! skipPast ("?>"))
                        return false;
                }
                else if (at ("<!--"))
                {
                    pos += 4;
                    if (! skipPast ("-->"))
                        return false;
                }
                else
                {
                    break;
                }
            }
            if (! at ("<"))
                return false;

            std::vector<std::string_view> open;
            for (;;)
            {
                ++pos; // the '<' of a start tag
                const auto tag = name();
                if (tag.empty())
                    return false;

                bool selfClosed = false;
                for (;;)
                {
                    const auto before = pos;
                    skipBlanks();
                    if (at ("/>"))
                    {
                        pos += 2;
                        selfClosed = true;
                        break;
                    }
                    if (at (">"))
                    {
                        ++pos;
                        break;
                    }
                    if (pos == before || ! attribute())
                        return false;
                }
                if (! selfClosed)
                {
                    if ((int) open.size() >= maxDepth)
                        return false;
                    open.push_back (tag);
                }

                // Content up to the next child's start tag, closing elements on the way.
                for (;;)
                {
                    if (open.empty())
                        return true; // what follows the root element is never read
                    while (pos < end && text[pos] != '<')
                        ++pos;
                    if (pos >= end)
                        return false;
                    if (at ("</"))
                    {
                        pos += 2;
                        if (name() != open.back())
                            return false;
                        open.pop_back();
                        skipBlanks();
                        if (! at (">"))
                            return false;
                        ++pos;
                    }
                    else if (at ("<!--"))
                    {
                        pos += 4;
                        if (! skipPast ("-->"))
                            return false;
                    }
                    else if (at ("<![CDATA["))
                    {
                        pos += 9;
                        if (! skipPast ("]]>"))
                            return false;
                    }
                    else if (at ("<?"))
                    {
                        pos += 2;
                        if (! skipPast ("?>"))
                            return false;
                    }
                    else if (at ("<!"))
                    {
                        return false;
                    }
                    else
                    {
                        break;
                    }
                }
            }
        }

    private:
        static bool isNameCharacter (unsigned char c) noexcept
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
                || c == ':' || c == '.' || c >= 0x80;
        }

        bool at (std::string_view piece) const noexcept
        {
            return end - pos >= piece.size() && std::memcmp (text + pos, piece.data(), piece.size()) == 0;
        }

        bool skipPast (std::string_view piece) noexcept
        {
            const std::string_view rest (text + pos, end - pos);
            const auto found = rest.find (piece);
            if (found == std::string_view::npos)
                return false;
            pos += found + piece.size();
            return true;
        }

        void skipBlanks() noexcept
        {
            while (pos < end && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
                ++pos;
        }

        std::string_view name() noexcept
        {
            const auto start = pos;
            while (pos < end && isNameCharacter ((unsigned char) text[pos]))
                ++pos;
            return { text + start, pos - start };
        }

        bool attribute() noexcept
        {
            if (name().empty())
                return false;
            skipBlanks();
            if (! at ("="))
                return false;
            ++pos;
            skipBlanks();
            if (pos >= end || (text[pos] != '"' && text[pos] != '\''))
                return false;
            const char quote = text[pos++];
            while (pos < end && text[pos] != quote)
                if (text[pos++] == '<')
                    return false;
            if (pos >= end)
                return false;
            ++pos;
            return true;
        }

        const char* text;
        std::size_t end;
        std::size_t pos = 0;
    };
} // namespace

bool isShallowXml (const char* text, std::size_t length, int maxDepth) noexcept
{
    if (text == nullptr)
        return false;
    try
    {
        return XmlShape (text, length).check (maxDepth);
    }
    catch (...)
    {
        return false; // out of memory for the stack of open tags
    }
}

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
    if (! isShallowXml (bytes + headerBytes, (std::size_t) std::min (size - headerBytes, length), maxStateDepth))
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
                                                        diag::parseInteger (xml->getStringAttribute ("version").toRawUTF8()));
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
