/*
 * Builds a table of a processor's parameters and translates between it and a CLAP host: ids, plain
 * and normalised values, and texts. build fills entries in the processor's order and byId as a
 * sorted index into them; the lookups then only read both. Entry addresses go out to the host as
 * cookies through describe and come back through find, so they are usable only until build runs
 * again. Values convert through the parameter's own range, or pass as normalised numbers where
 * there is none.
 */
#include "targets/clap/ClapParameters.h"

#include <algorithm>
#include <cmath>

namespace verdell::clap
{
namespace
{
// A parameter whose plain values are whole numbers a step apart is shown to the host
// as stepped, so it offers integer values only (choices, switches, counts).
bool hasIntegerSteps (const juce::RangedAudioParameter& ranged)
{
    if (! ranged.isDiscrete())
        return false;
    const auto& range = ranged.getNormalisableRange();
    // A range from 0 in steps of 1 qualifies; steps of 0.5, or steps of 1 starting at 0.5, do not,
    // since they produce fractions.
    return range.interval >= 1.0f && std::floor (range.interval) == range.interval
        && std::floor (range.start) == range.start;
}

void copyText (const juce::String& text, char* destination, std::size_t size)
{
    // The byte limit includes the terminator, so a long text is cut short and still ends in zero.
    text.copyToUTF8 (destination, size);
}
} // namespace

clap_id ClapParameters::idForString (const juce::String& parameterId)
{
    constexpr uint32_t fnvOffsetBasis = 2166136261u;
    constexpr uint32_t fnvPrime = 16777619u;

    uint32_t hash = fnvOffsetBasis;
    for (auto* p = parameterId.toRawUTF8(); *p != 0; ++p)
    {
        // The XOR comes before the multiplication, as FNV-1a requires, and the product wraps at 32
        // bits: the string "a" gives 3826002220. Changing any of this changes the ids that hosts
        // keep with saved automation.
        hash ^= static_cast<uint8_t> (*p);
        hash *= fnvPrime;
    }
    // The one value a host reads as "no parameter" is moved to its neighbour.
    return hash == CLAP_INVALID_ID ? CLAP_INVALID_ID - 1 : hash;
}

bool ClapParameters::build (juce::AudioProcessor& processor, juce::String& error)
{
    entries.clear();
    byId.clear();

    const auto& parameters = processor.getParameters();
    entries.reserve (static_cast<std::size_t> (parameters.size()));
    for (auto* parameter : parameters)
    {
        Entry entry;
        entry.parameter = parameter;
        entry.ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        entry.index = parameter->getParameterIndex();
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            entry.id = idForString (withId->getParameterID());
        else
            entry.id = static_cast<clap_id> (entry.index); // no string id: the index is all there is
        entries.push_back (entry);
    }

    byId.reserve (entries.size());
    for (uint32_t i = 0; i < entries.size(); ++i)
        byId.emplace_back (entries[i].id, i);
    // Pairs sort by id and then by index, so equal ids end up side by side and one pass over
    // neighbours finds them.
    std::sort (byId.begin(), byId.end());

    for (std::size_t i = 1; i < byId.size(); ++i)
    {
        if (byId[i].first == byId[i - 1].first)
        {
            error = "parameters \"" + entries[byId[i - 1].second].parameter->getName (64) + "\" and \""
                  + entries[byId[i].second].parameter->getName (64) + "\" share the CLAP id "
                  + juce::String (byId[i].first);
            // A failed build leaves both tables empty, so no lookup can return one of two
            // ambiguous parameters.
            entries.clear();
            byId.clear();
            return false;
        }
    }
    return true;
}

const ClapParameters::Entry* ClapParameters::atIndex (uint32_t index) const noexcept
{
    return index < entries.size() ? &entries[index] : nullptr;
}

const ClapParameters::Entry* ClapParameters::find (clap_id id, const void* cookie) const noexcept
{
    // A cookie is trusted only when it points into our own table at an entry of this id.
    if (cookie != nullptr && ! entries.empty())
    {
        const auto* first = entries.data();
        const auto* candidate = static_cast<const Entry*> (cookie);
        if (candidate >= first && candidate < first + entries.size() && candidate->id == id)
            return candidate;
    }

    const auto it = std::lower_bound (byId.begin(), byId.end(), id,
                                      [] (const auto& item, clap_id wanted) { return item.first < wanted; });
    return it != byId.end() && it->first == id ? &entries[it->second] : nullptr;
}

bool ClapParameters::describe (uint32_t index, clap_param_info_t& info) const
{
    const auto* entry = atIndex (index);
    if (entry == nullptr)
        return false;

    info = {};
    info.id = entry->id;
    info.cookie = const_cast<Entry*> (entry);
    if (entry->parameter->isAutomatable())
        info.flags |= CLAP_PARAM_IS_AUTOMATABLE;
    if (entry->ranged != nullptr && hasIntegerSteps (*entry->ranged))
        info.flags |= CLAP_PARAM_IS_STEPPED;

    // getName limits characters and copyText limits bytes, so a name with multi-byte characters
    // can pass the first limit and still be cut by the second.
    copyText (entry->parameter->getName (CLAP_NAME_SIZE - 1), info.name, sizeof (info.name));
    info.module[0] = 0;

    // The ends of the normalised range give the plain limits: for a parameter from 20 to 20000, 0
    // gives 20 and 1 gives 20000.
    info.min_value = toPlain (*entry, 0.0f);
    info.max_value = toPlain (*entry, 1.0f);
    info.default_value = toPlain (*entry, entry->parameter->getDefaultValue());
    return true;
}

double ClapParameters::toPlain (const Entry& entry, float normalised) noexcept
{
    if (entry.ranged == nullptr)
        return normalised;
    return entry.ranged->convertFrom0to1 (normalised);
}

float ClapParameters::toNormalised (const Entry& entry, double plain) noexcept
{
    // NaN would slip through the clamp, as every comparison with it is false, so the plain value
    // at normalised 0 takes its place.
    if (std::isnan (plain))
        plain = toPlain (entry, 0.0f);
    if (entry.ranged == nullptr)
        return juce::jlimit (0.0f, 1.0f, static_cast<float> (plain));
    const auto& range = entry.ranged->getNormalisableRange();
    // The range conversion expects a value inside the range; on a range from 0 to 10, a plain 12
    // becomes 10 and then 1.
    const auto clamped = juce::jlimit (range.start, range.end, static_cast<float> (plain));
    return entry.ranged->convertTo0to1 (clamped);
}

double ClapParameters::currentPlain (const Entry& entry) noexcept
{
    return toPlain (entry, entry.parameter->getValue());
}

bool ClapParameters::valueToText (const Entry& entry, double plain, char* display, uint32_t size)
{
    if (display == nullptr || size == 0)
        return false;
    const auto text = entry.parameter->getText (toNormalised (entry, plain), static_cast<int> (size) - 1);
    copyText (text, display, size);
    return true;
}

double ClapParameters::textToValue (const Entry& entry, const char* text)
{
    return toPlain (entry, entry.parameter->getValueForText (juce::String::fromUTF8 (text)));
}
} // namespace verdell::clap
