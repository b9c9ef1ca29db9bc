#pragma once

#include <juce_core/juce_core.h>

#include <compare>
#include <cstdint>
#include <string_view>
#include <vector>

namespace brisquel::appkit
{
/** A release version: major, minor and patch, compared in that order. */
struct VersionTriple
{
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;

    /** Whether this is 0.0.0, which no release carries. */
    [[nodiscard]] bool isZero() const noexcept { return major == 0 && minor == 0 && patch == 0; }

    auto operator<=> (const VersionTriple&) const = default;
};

/** The leading numbers of a version text: one "v"/"V" skipped, then up to three groups of
    digits split by "."; reading ends at any other character, missing groups are 0, and a
    group of seven or more digits makes the whole result 0.0.0. 'v1.0.0-0-g1a2b3c4' gives
    1.0.0 and '2.5' gives 2.5.0. */
[[nodiscard]] VersionTriple parseVersion (const juce::String& text);

/** The three numbers of `parseVersion` in decimal, joined by ".". */
[[nodiscard]] juce::String normaliseVersion (const juce::String& text);

/** Whether a text is a plain version: an optional "v"/"V", then exactly three groups of 1 to
    6 digits split by ".", and nothing else. */
[[nodiscard]] bool isPlainVersion (const juce::String& text);

/** Whether `candidate` is a release newer than `current`: the candidate must be plain and
    not 0.0.0; a current text that is empty or not plain (a build with a commit suffix) is
    older than every such release; otherwise the triples decide. */
[[nodiscard]] bool isNewer (const juce::String& current, const juce::String& candidate);

/** A release tag as a version text: trimmed, and without its leading "v"/"V" when the rest
    is plain; any other tag is returned trimmed. */
[[nodiscard]] juce::String tagVersionText (const juce::String& tag);

/** One release of a list, as `bestTag` weighs it. */
struct TagCandidate
{
    juce::String tag;      ///< the release's tag, trimmed
    bool eligible = false; ///< neither a draft nor a prerelease
};

/** The index of the newest eligible release whose tag is `prefix` followed by a plain
    version that is not 0.0.0 (the earlier of equal versions), or −1 when there is none. */
[[nodiscard]] int bestTag (const std::vector<TagCandidate>& releases, const juce::String& prefix);

/** Release notes made safe to show: decoded up to the first malformed UTF-8 sequence, at
    most 1000 code points kept, tab and CR turned into spaces, other control characters and
    the invisible direction and formatting marks dropped, spaces and LFs trimmed from both
    ends. */
[[nodiscard]] juce::String cleanNotes (std::string_view utf8);
} // namespace brisquel::appkit
