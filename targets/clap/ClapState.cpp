/*
 * Carries a processor's state between memory and the host's CLAP streams. Saving takes the whole
 * state from the processor first and then writes it out; loading collects the whole stream, checks
 * its framing and root tag, and only then touches the processor. Each step reports through a
 * `Result`, and the first failure ends the transfer with its reason. The object itself keeps
 * nothing from one transfer to the next.
 */
#include "targets/clap/ClapState.h"

#include <algorithm>
#include <string_view>

namespace verdell::clap
{
ClapState::ClapState (juce::String rootTagToUse, RestoreFunction restoreToUse)
    : rootTag (std::move (rootTagToUse)), restore (restoreToUse)
{
}

ClapState::Result ClapState::readAll (const clap_istream_t* stream, juce::MemoryBlock& data)
{
    constexpr std::size_t readRequestBytes = 16384;

    data.reset();
    if (stream == nullptr || stream->read == nullptr)
        return { false, "no stream to read from" };

    // `false` means the block is overwritten from its start, not appended to.
    juce::MemoryOutputStream collected (data, false);
    char chunk[readRequestBytes];
    for (;;)
    {
        const auto got = stream->read (stream, chunk, sizeof (chunk));
        if (got == 0)
            break;
        // A count above the chunk's size would make the write below read past the array, so it is
        // treated like a negative one, which is an error in CLAP.
        if (got < 0 || static_cast<uint64_t> (got) > sizeof (chunk))
            return { false, "the host's stream reported a read error" };
        // Tested before the bytes are stored, so the block stays within the limit. The limit is 64
        // << 20 = 67108864 bytes: a state of exactly that size passes, one byte more fails.
        if (collected.getDataSize() + static_cast<std::size_t> (got) > maximumStateBytes)
            return { false, "the state is larger than " + juce::String (maximumStateBytes >> 20) + " MiB" };
        collected.write (chunk, static_cast<std::size_t> (got));
    }
    // The stream grows its block ahead of what was written; flushing trims it, so `data.getSize()`
    // is the number of bytes read.
    collected.flush();
    return { true, {} };
}

ClapState::Result ClapState::writeAll (const clap_ostream_t* stream, const juce::MemoryBlock& data)
{
    if (stream == nullptr || stream->write == nullptr)
        return { false, "no stream to write to" };

    const auto* bytes = static_cast<const char*> (data.getData());
    std::size_t done = 0;
    // Offers whatever is left each time: of 10000 bytes, a stream that takes 4096 is next offered
    // 5904. Empty data skips the loop and succeeds.
    while (done < data.getSize())
    {
        const auto wrote = stream->write (stream, bytes + done, data.getSize() - done);
        // A stream that takes nothing would never finish; it counts as failed.
        if (wrote <= 0 || static_cast<uint64_t> (wrote) > data.getSize() - done)
            return { false, "the host's stream reported a write error" };
        done += static_cast<std::size_t> (wrote);
    }
    return { true, {} };
}

bool ClapState::isReadableState (const juce::MemoryBlock& data) const
{
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;
    constexpr std::size_t headerBytes = 8;
    // Needs at least one byte of text after the header, which also keeps the two header reads
    // below inside the block.
    if (data.getSize() <= headerBytes || data.getSize() > maximumStateBytes)
        return false;

    const auto* bytes = static_cast<const char*> (data.getData());
    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return false;
    const auto declared = static_cast<std::size_t> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (declared == 0 || declared > 0x7fffffff)
        return false;
    // The declared length may exceed what arrived, so the shorter one counts: 500 declared in a
    // block of 108 bytes gives a view of 100.
    const std::string_view text (bytes + headerBytes, std::min (declared, data.getSize() - headerBytes));

    // Past the declaration, comments and white space to the first element's name.
    std::size_t at = 0;
    for (;;)
    {
        at = text.find ('<', at);
        if (at == std::string_view::npos)
            return false;
        const auto rest = text.substr (at);
        std::size_t skipTo = std::string_view::npos;
        if (rest.starts_with ("<?"))
            skipTo = text.find ("?>", at);
        else if (rest.starts_with ("<!--"))
            skipTo = text.find ("-->", at);
        else
            break;
        if (skipTo == std::string_view::npos)
            return false;
        // Lands just past "?>", or on the last character of "-->", which the next search for '<'
        // steps over. In "<?xml?><A/>" the "?>" is at 5, so the search resumes at 7, the start of
        // the element.
        at = skipTo + 2;
    }
    const auto nameStart = at + 1;
    // A name with no delimiter after it may be cut short, so it is refused instead of compared. A
    // document type declaration is not skipped: its name is read as "!DOCTYPE".
    const auto nameEnd = text.find_first_of (" \t\r\n/>", nameStart);
    if (nameEnd == std::string_view::npos)
        return false;
    return text.substr (nameStart, nameEnd - nameStart) == rootTag.toStdString();
}

ClapState::Result ClapState::save (juce::AudioProcessor& processor, const clap_ostream_t* stream) const
{
    juce::MemoryBlock data;
    processor.getStateInformation (data);
    return writeAll (stream, data);
}

ClapState::Result ClapState::load (juce::AudioProcessor& processor, const clap_istream_t* stream) const
{
    juce::MemoryBlock data;
    if (auto read = readAll (stream, data); ! read.ok)
        return read;
    if (! isReadableState (data))
        return { false, data.getSize() == 0 ? juce::String ("the state is empty")
                                            : "the data is not a " + rootTag + " state" };
    // The size check has capped the data at 64 MiB, so it fits an int.
    const auto size = static_cast<int> (data.getSize());
    // `setStateInformation` returns nothing, so without a restore function the load counts as
    // successful once the data is handed over.
    if (restore == nullptr)
        processor.setStateInformation (data.getData(), size);
    else if (! restore (processor, data.getData(), size))
        return { false, "the processor could not read the state" };
    return { true, {} };
}
} // namespace verdell::clap
