#pragma once

// Pieces of the plug-in state that need no processor: the device and view choice read from
// "View.settings", and reading a host state's bytes as XML without trusting them.

#include <juce_core/juce_core.h>

#include <memory>

namespace verdell
{
/** A tank model and look: device 0 "MK-I", 1 "MK-II"; view 0 "A", 1 "B", 2 "C". */
struct DeviceAndView
{
    int device = 1; ///< 0 or 1
    int view = 2;   ///< 0 to 2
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
