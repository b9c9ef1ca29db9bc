#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace verdell::test
{
/** A blob in the framework's binary-XML framing around any text, well-formed or not, so a
    test can hand a state reader exactly the text it wants to try. */
inline juce::MemoryBlock binaryXmlBlob (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356); // the framework's binary-XML magic
    out.writeInt ((int) text.size() + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace verdell::test
