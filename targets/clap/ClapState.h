#pragma once

#include "targets/clap/ClapApi.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace verdell::clap
{
/** The processor's state through the host's streams. The host's streams may move any
    number of bytes per call, so both directions loop until the host says the data is
    done. A load hands the processor only data it can read: the framework's binary XML
    whose root carries the processor's state tag. */
class ClapState
{
public:
    /** The largest state a load accepts; a stream that goes on past it is refused
        rather than read until memory runs out. */
    static constexpr std::size_t maximumStateBytes = std::size_t (64) << 20;

    /** Outcome of a transfer: ok, or the reason it failed. */
    struct Result
    {
        bool ok = false;     ///< whether the transfer worked
        juce::String error;  ///< why it did not
    };

    /** Hands a state to the processor; returns whether the processor took it. */
    using RestoreFunction = bool (*) (juce::AudioProcessor&, const void* data, int size);

    /** `rootTag` is the root element's tag of the processor's state; `restore`, when not
        null, reports whether the processor took a state (else it is trusted to have). */
    explicit ClapState (juce::String rootTag, RestoreFunction restore = nullptr);

    /** Writes the processor's state into the host's stream. */
    [[nodiscard]] Result save (juce::AudioProcessor& processor, const clap_ostream_t* stream) const;

    /** Reads the host's stream to its end and, when it holds a state the processor can
        read, hands it over. A state of a newer format is handed over too: keeping or
        refusing its content is the processor's choice, and it is still the processor's
        own data. Anything else leaves the processor as it was, and so does a state the
        processor refuses: both fail the load. */
    [[nodiscard]] Result load (juce::AudioProcessor& processor, const clap_istream_t* stream) const;

    /** Reads a stream to its end into `data`. */
    [[nodiscard]] static Result readAll (const clap_istream_t* stream, juce::MemoryBlock& data);

    /** Writes all of `data` into a stream. */
    [[nodiscard]] static Result writeAll (const clap_ostream_t* stream, const juce::MemoryBlock& data);

    /** Whether `data` is framed as the framework's binary XML and its first element has
        this root tag. A flat scan: the framework's XML parser recurses once per nesting
        level, so the full parse is left to the processor's own guarded reader. */
    [[nodiscard]] bool isReadableState (const juce::MemoryBlock& data) const;

private:
    juce::String rootTag;
    RestoreFunction restore = nullptr;
};
} // namespace verdell::clap
