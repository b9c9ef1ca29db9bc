/*
 * Turns preset text into parameter values and back, with the schema rows deciding keys, types and
 * ranges. Bytes go through the TOML parser to a table, then row by row through a decimal or count
 * reader; refusals gather in one issue list, and a single issue discards the values. Writing goes
 * the other way: a value is clamped and rounded to what a file can hold, then put in a table. The
 * comparison uses that same conversion, so two present values differ only if their file forms do.
 * The functions share constants but no mutable state.
 */
#include "verdell/Preset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace verdell
{
namespace
{
    /** The largest integer a decimal row accepts: scaled by ten it must stay within a
        decimal mantissa (⌊2^53 / 10⌋). */
    constexpr std::int64_t largestScalableInteger = toml::Decimal::maxMantissa / 10;

    /** The document positions issues of the whole document point at. */
    constexpr toml::Position documentStart { 1, 1 };

    // Index n holds 10^n, each exact in a double; a scale or digit count above 9 would index past
    // the end.
    constexpr std::array<double, 10> powersOfTen { 1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9 };

    /** The springs row stores a count; the parameter holds an index into these. */
    constexpr std::array<std::int64_t, 3> springCounts { 2, 3, 4 };

    bool isBareKey (std::string_view key) noexcept
    {
        return ! key.empty() && std::all_of (key.begin(), key.end(), [] (char c)
        {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        });
    }

    /** A key as an issue names it: bare when it can be, else quoted as the writer quotes. */
    std::string keyPath (std::string_view key)
    {
        if (isBareKey (key))
            return std::string (key);

        static constexpr char hexDigits[] = "0123456789ABCDEF";
        std::string quoted = "\"";
        for (const char c : key)
        {
            // Unsigned, because plain char may be signed: a byte such as 0xC3 would turn negative
            // and pass for a control character.
            const auto byte = static_cast<unsigned char> (c);
            switch (byte)
            {
                case 0x08: quoted += "\\b"; break;
                case 0x0a: quoted += "\\n"; break;
                case 0x0c: quoted += "\\f"; break;
                case 0x0d: quoted += "\\r"; break;
                case 0x22: quoted += "\\\""; break;
                case 0x5c: quoted += "\\\\"; break;
                default:
                    if (byte != 0x09 && (byte < 0x20 || byte == 0x7f))
                    {
                        quoted += "\\u00";
                        quoted += hexDigits[byte >> 4];
                        quoted += hexDigits[byte & 0x0f];
                    }
                    else
                    {
                        quoted += c;
                    }
            }
        }
        quoted += '"';
        return quoted;
    }

    /** An issue; `key` is the key path as shown, empty for the whole document. */
    PresetIssue issue (PresetIssueKind kind, std::string_view key, toml::Position at, int code = 0)
    {
        return { std::string (presetIssueKindName (kind)), std::string (key), at, code };
    }

    bool isSchemaKey (std::string_view key) noexcept
    {
        return std::any_of (presetSchema.begin(), presetSchema.end(), [key] (const PresetSchemaRow& row) { return key == row.key; });
    }

    /** A decimal row's value, or the issue that refuses it. */
    std::optional<double> readDecimal (const PresetSchemaRow& row, const toml::Value& value, std::vector<PresetIssue>& issues)
    {
        toml::Decimal number;
        if (const auto* integer = value.asInteger())
        {
            // Checked before the multiplication by ten below, which could otherwise overflow or
            // leave a mantissa too large for an exact double.
            if (*integer < -largestScalableInteger || *integer > largestScalableInteger)
            {
                issues.push_back (issue (PresetIssueKind::OutOfRange, row.key, value.position));
                return {};
            }
            // A whole number such as 45 becomes mantissa 450 with scale 1, so it takes the same
            // division as 45.0 and yields 45.
            number = { *integer * 10, 1, false };
        }
        else if (const auto* decimal = value.asDecimal())
        {
            if (! decimal->isValid())
            {
                issues.push_back (issue (PresetIssueKind::OutOfRange, row.key, value.position));
                return {};
            }
            number = *decimal;
        }
        else
        {
            issues.push_back (issue (PresetIssueKind::WrongType, row.key, value.position));
            return {};
        }

        // Both operands are exact doubles, so the quotient is the correctly rounded value.
        const double x = number.negativeZero ? -0.0 : static_cast<double> (number.mantissa) / powersOfTen[number.scale];
        if (x < row.min || x > row.max)
        {
            issues.push_back (issue (PresetIssueKind::OutOfRange, row.key, value.position));
            return {};
        }
        return x;
    }

    /** The springs row's choice index, or the issue that refuses it. */
    std::optional<double> readCount (const PresetSchemaRow& row, const toml::Value& value, std::vector<PresetIssue>& issues)
    {
        const auto* integer = value.asInteger();
        if (integer == nullptr)
        {
            issues.push_back (issue (PresetIssueKind::WrongType, row.key, value.position));
            return {};
        }
        // The position of the match is the choice index: 2, 3 and 4 springs give 0, 1 and 2. The
        // row's own min and max are not consulted here, so they must be kept in step with the
        // table.
        const auto found = std::find (springCounts.begin(), springCounts.end(), *integer);
        if (found == springCounts.end())
        {
            issues.push_back (issue (PresetIssueKind::OutOfRange, row.key, value.position));
            return {};
        }
        return static_cast<double> (found - springCounts.begin());
    }
} // namespace

std::string_view presetIssueKindName (PresetIssueKind kind) noexcept
{
    switch (kind)
    {
        case PresetIssueKind::Missing:    return "Missing";
        case PresetIssueKind::WrongType:  return "WrongType";
        case PresetIssueKind::OutOfRange: return "OutOfRange";
        case PresetIssueKind::UnknownKey: return "UnknownKey";
        case PresetIssueKind::Refused:    return "Refused";
        case PresetIssueKind::Malformed:  return "Malformed";
    }
    return "Unknown";
}

toml::Limits presetLimits() noexcept
{
    // 1 MiB for the document and 64 KiB for a string. Reading and writing both pass these limits,
    // so a change moves what can be loaded and what can be saved together.
    constexpr std::uint64_t documentBytes = 1048576;
    constexpr std::uint64_t stringBytes = 65536;
    return { documentBytes, stringBytes };
}

PresetReading parsePreset (const void* bytes, std::size_t length, bool lenient)
{
    constexpr unsigned char byteOrderMark[] = { 0xef, 0xbb, 0xbf };
    const auto* text = static_cast<const char*> (bytes);
    // A null pointer counts as an empty document whatever `length` says, so nothing below reads
    // through it.
    if (text == nullptr)
        length = 0;
    if (length > 2 && std::equal (byteOrderMark, byteOrderMark + 3, reinterpret_cast<const unsigned char*> (text)))
    {
        text += 3;
        length -= 3;
    }

    const auto parsed = toml::parse (std::string_view (text, length), presetLimits());
    if (! parsed.ok())
    {
        const auto error = parsed.error();
        return PresetReading (std::vector<PresetIssue> { { std::string (toml::errorKindName (error.kind)), {}, error.position, 0 } });
    }
    return readPreset (*parsed.document(), lenient);
}

// Collects every issue before deciding, so the order of the steps is the order of the list. An
// empty document gives nine `Missing` issues in strict reading (the name and eight rows) but one
// `Refused` with code 2 in lenient reading.
PresetReading readPreset (const toml::Table& document, bool lenient)
{
    std::vector<PresetIssue> issues;
    PresetValues preset;

    if (const auto* name = document.find (presetNameKey))
    {
        if (const auto* text = name->asString())
        {
            preset.name = *text;
            constexpr int emptyNameCode = 1;
            if (! lenient && text->empty())
                issues.push_back (issue (PresetIssueKind::Refused, presetNameKey, name->position, emptyNameCode));
        }
        else
        {
            issues.push_back (issue (PresetIssueKind::WrongType, presetNameKey, name->position));
        }
    }
    else if (! lenient)
    {
        issues.push_back (issue (PresetIssueKind::Missing, presetNameKey, documentStart));
    }

    for (std::size_t i = 0; i < presetRowCount; ++i)
    {
        const auto& row = presetSchema[i];
        const auto* value = document.find (row.key);
        if (value == nullptr)
        {
            if (! lenient)
                issues.push_back (issue (PresetIssueKind::Missing, row.key, documentStart));
            continue;
        }
        // A refused value comes back empty and has added its issue, so an empty slot without an
        // issue can only mean an absent key in lenient reading.
        preset.values[i] = row.kind == PresetKeyKind::Decimal ? readDecimal (row, *value, issues)
                                                              : readCount (row, *value, issues);
    }

    // Unknown keys refuse the preset in lenient reading too. Their issues point at the key, while
    // type and range issues point at the value.
    for (const auto& entry : document)
        if (entry.key != presetNameKey && ! isSchemaKey (entry.key))
            issues.push_back (issue (PresetIssueKind::UnknownKey, keyPath (entry.key), entry.keyPosition));

    if (! issues.empty())
        return PresetReading (std::move (issues));

    // Only lenient reading can fail here, since strict reading has already reported any absent
    // row. A document holding nothing but a name ends up here.
    const bool anyValue = std::any_of (preset.values.begin(), preset.values.end(), [] (const auto& v) { return v.has_value(); });
    if (! anyValue)
    {
        constexpr int noValueCode = 2;
        return PresetReading (std::vector<PresetIssue> { issue (PresetIssueKind::Refused, {}, documentStart, noValueCode) });
    }
    return PresetReading (std::move (preset));
}

std::string issuesText (const std::vector<PresetIssue>& issues)
{
    if (issues.empty())
        return {};
    const auto& first = issues.front();
    std::string text = first.kindName;
    if (! first.key.empty())
        text += " " + first.key;
    text += " at " + std::to_string (first.position.line) + ":" + std::to_string (first.position.column);
    return text;
}

std::optional<toml::Value> presetValue (const PresetSchemaRow& row, double x)
{
    // Must come first: NaN passes through the clamping below unchanged, and converting it to an
    // integer is undefined.
    if (! std::isfinite (x))
        return {};

    if (row.kind == PresetKeyKind::Integer)
    {
        // Here x is a choice index, not a count: 1.4 rounds to 1 and stores 3 springs, -2 stores 2
        // and 7 stores 4. The bounds keep the cast index inside the table.
        const double index = std::min (std::round (std::max (x, 0.0)), static_cast<double> (springCounts.size() - 1));
        return toml::Value::ofInteger (springCounts[static_cast<std::size_t> (index)]);
    }

    const auto digits = static_cast<std::size_t> (std::clamp (row.digits, 0, 9));
    // Clamped before scaling: a decay of 2.34567 with 3 digits becomes 2345.67, rounds to 2346 and
    // is stored as 2.346, while 12 is first cut to 10.
    const double clamped = std::clamp (x, row.min, row.max);
    // Rounding the magnitude half away from zero is rounding it half up.
    const double magnitude = std::round (std::abs (clamped) * powersOfTen[digits]);
    // Keeps the cast in range and the mantissa exact. The schema's rows stay far below this, the
    // largest being tone_hz, whose 10000.0 scales to 100000.
    if (magnitude > static_cast<double> (toml::Decimal::maxMantissa))
        return {};
    const auto m = static_cast<std::int64_t> (magnitude);
    // A zero is written without a sign, whatever the sign of x.
    return toml::Value::ofDecimal ({ clamped < 0.0 ? -m : m, static_cast<std::uint8_t> (digits), false });
}

std::string writePreset (const PresetValues& values)
{
    toml::Table root;
    if (! values.name.empty())
        root.insert (std::string (presetNameKey), toml::Value::ofString (values.name), {});
    for (std::size_t i = 0; i < presetRowCount; ++i)
    {
        if (! values.values[i].has_value())
            continue;
        // A non-finite value gives nothing and its key is left out, while the other rows are still
        // written.
        if (auto value = presetValue (presetSchema[i], *values.values[i]))
            root.insert (presetSchema[i].key, std::move (*value), {});
    }
    return toml::write (root, presetLimits()).value_or (std::string {});
}

bool presetDiffers (const PresetValues& reference, const PresetValues& current)
{
    // Values are compared as written: decays of 2.3461 and 2.3459 both store 2.346 and count as
    // equal, while 2.3466 stores 2.347 and differs. The name takes no part.
    for (std::size_t i = 0; i < presetRowCount; ++i)
    {
        if (! reference.values[i].has_value())
            continue;
        if (! current.values[i].has_value())
            return true;
        const auto stored = presetValue (presetSchema[i], *reference.values[i]);
        const auto now = presetValue (presetSchema[i], *current.values[i]);
        // One non-finite side counts as a difference, two do not. Settling that here also ensures
        // that `now` holds a value when it is dereferenced below.
        if (stored.has_value() != now.has_value())
            return true;
        if (stored.has_value() && ! (*stored == *now))
            return true;
    }
    return false;
}
} // namespace verdell
