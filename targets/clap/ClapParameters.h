#pragma once

#include "targets/clap/ClapApi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace verdell::clap
{
/** The processor's parameters as a CLAP host sees them: stable 32-bit ids, plain
    values in the parameters' own ranges, texts, and the lookup from a host event to
    the framework parameter. Built once on the main thread; every lookup afterwards is
    free of allocation and locks, so the audio thread may use it. */
class ClapParameters
{
public:
    /** One parameter: the framework object and its CLAP id. */
    struct Entry
    {
        juce::AudioProcessorParameter* parameter = nullptr; ///< the framework parameter
        juce::RangedAudioParameter* ranged = nullptr;       ///< the same with its range, when it has one
        clap_id id = CLAP_INVALID_ID;                       ///< its CLAP id
        int index = -1;                                     ///< its index in the processor
    };

    /** The CLAP id of a parameter with this string id: 32-bit FNV-1a of its UTF-8
        bytes, never CLAP_INVALID_ID. It depends on the string alone, so the id stays
        the same when parameters are added, removed or reordered. */
    [[nodiscard]] static clap_id idForString (const juce::String& parameterId);

    /** Reads the processor's parameters. False (with `error` set) when two of them end
        up with the same CLAP id, which would make host automation ambiguous. */
    bool build (juce::AudioProcessor& processor, juce::String& error);

    /** Number of parameters. */
    [[nodiscard]] uint32_t count() const noexcept { return static_cast<uint32_t> (entries.size()); }

    /** The entry at a parameter index, or null. */
    [[nodiscard]] const Entry* atIndex (uint32_t index) const noexcept;

    /** The entry of a host event: the cookie when it is one of ours for this id, else
        a search by id. Null for an unknown id. */
    [[nodiscard]] const Entry* find (clap_id id, const void* cookie = nullptr) const noexcept;

    /** Fills the host's description of one parameter. */
    bool describe (uint32_t index, clap_param_info_t& info) const;

    /** Plain value of a normalised one (the identity for a parameter without range). */
    [[nodiscard]] static double toPlain (const Entry& entry, float normalised) noexcept;

    /** Normalised value of a plain one, clamped to the range. */
    [[nodiscard]] static float toNormalised (const Entry& entry, double plain) noexcept;

    /** Current plain value. */
    [[nodiscard]] static double currentPlain (const Entry& entry) noexcept;

    /** The parameter's own text for a plain value, cut to `size` bytes (UTF-8, with
        the terminator). False when the buffer is unusable. */
    static bool valueToText (const Entry& entry, double plain, char* display, uint32_t size);

    /** The plain value the parameter reads from a text. */
    [[nodiscard]] static double textToValue (const Entry& entry, const char* text);

private:
    std::vector<Entry> entries;
    std::vector<std::pair<clap_id, uint32_t>> byId; // sorted by id, for the search
};
} // namespace verdell::clap
