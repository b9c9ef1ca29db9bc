#include "targets/clap/ClapState.h"

namespace verdell::clap
{
ClapState::ClapState (juce::String rootTagToUse)
    : rootTag (std::move (rootTagToUse))
{
}

ClapState::Result ClapState::readAll (const clap_istream_t* stream, juce::MemoryBlock& data)
{
    constexpr std::size_t readRequestBytes = 16384;

    data.reset();
    if (stream == nullptr || stream->read == nullptr)
        return { false, "no stream to read from" };

    juce::MemoryOutputStream collected (data, false);
    char chunk[readRequestBytes];
    for (;;)
    {
        const auto got = stream->read (stream, chunk, sizeof (chunk));
        if (got == 0)
            break;
        if (got < 0 || static_cast<uint64_t> (got) > sizeof (chunk))
            return { false, "the host's stream reported a read error" };
        if (collected.getDataSize() + static_cast<std::size_t> (got) > maximumStateBytes)
            return { false, "the state is larger than " + juce::String (maximumStateBytes >> 20) + " MiB" };
        collected.write (chunk, static_cast<std::size_t> (got));
    }
    collected.flush();
    return { true, {} };
}

ClapState::Result ClapState::writeAll (const clap_ostream_t* stream, const juce::MemoryBlock& data)
{
    if (stream == nullptr || stream->write == nullptr)
        return { false, "no stream to write to" };

    const auto* bytes = static_cast<const char*> (data.getData());
    std::size_t done = 0;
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
    if (data.getSize() == 0 || data.getSize() > maximumStateBytes)
        return false;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), static_cast<int> (data.getSize()));
    return xml != nullptr && xml->hasTagName (rootTag);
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
    processor.setStateInformation (data.getData(), static_cast<int> (data.getSize()));
    return { true, {} };
}
} // namespace verdell::clap
