#pragma once

// Preset files: the schema that maps TOML keys to parameters, reading a preset with its
// issues, writing one, and comparing two sets of values for the modified mark. Plain C++
// over the TOML library, so that the factory-preset compiler can use it at build time.

#include "toml/Document.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verdell
{
/** How a schema key's value is stored in the file. */
enum class PresetKeyKind
{
    Decimal, ///< a decimal with the row's fraction digits
    Integer  ///< a whole number
};

/** One parameter a preset stores. */
struct PresetSchemaRow
{
    const char* parameterId; ///< the parameter's id, as the parameter tree knows it
    const char* key;         ///< the TOML key in the file
    PresetKeyKind kind;      ///< decimal or integer
    int digits;              ///< fraction digits written
    double min;              ///< lowest value the file may hold
    double max;              ///< highest value the file may hold
};

/** The number of parameters a preset stores. */
inline constexpr std::size_t presetRowCount = 8;

/** The preset schema, in file order. "springs" holds the number of springs (2 to 4) in the
    file and the choice index (0 to 2) in `PresetValues`. */
inline constexpr std::array<PresetSchemaRow, presetRowCount> presetSchema { {
    { "decay", "decay_s", PresetKeyKind::Decimal, 3, 0.3, 10.0 },
    { "tone", "tone_hz", PresetKeyKind::Decimal, 1, 700.0, 10000.0 },
    { "tension", "tension_pct", PresetKeyKind::Decimal, 1, 0.0, 100.0 },
    { "dwell", "dwell_pct", PresetKeyKind::Decimal, 1, 0.0, 100.0 },
    { "predelay", "predelay_ms", PresetKeyKind::Decimal, 1, 0.0, 100.0 },
    { "lowcut", "lowcut_hz", PresetKeyKind::Decimal, 1, 60.0, 2000.0 },
    { "mix", "mix_pct", PresetKeyKind::Decimal, 1, 0.0, 100.0 },
    { "springs", "springs", PresetKeyKind::Integer, 0, 2.0, 4.0 },
} };

/** The key of the display name. */
inline constexpr std::string_view presetNameKey = "name";

/** A preset's display name and the parameter plain values it holds, in schema order. */
struct PresetValues
{
    std::string name;                                           ///< UTF-8
    std::array<std::optional<double>, presetRowCount> values {}; ///< absent where the preset has none
};

/** What is wrong with a preset document. The values are stable. */
enum class PresetIssueKind : int
{
    Missing = 0,    ///< a key strict reading needs is absent
    WrongType = 1,  ///< the value has the wrong kind
    OutOfRange = 2, ///< a number outside the row's range, or one that cannot be scaled
    UnknownKey = 3, ///< a root key that is neither the name nor a schema key
    Refused = 4,    ///< code 1: an empty name in strict reading; code 2: no value at all
    Malformed = 5   ///< reserved; reading never reports it
};

/** The kind's name, such as "OutOfRange"; "Unknown" for a value outside the enum. */
[[nodiscard]] std::string_view presetIssueKindName (PresetIssueKind kind) noexcept;

/** One problem of a preset document. */
struct PresetIssue
{
    std::string kindName;   ///< a `PresetIssueKind` name, or the parse error's name
    std::string key;        ///< the key path, empty for an issue of the whole document
    toml::Position position; ///< where the problem is
    int code = 0;           ///< for `Refused` only: 1 empty name, 2 no value

    /** All fields equal. */
    bool operator== (const PresetIssue&) const = default;
};

/** A preset read from a document: its values, or every issue found. */
class PresetReading
{
public:
    /** A preset that read cleanly. */
    explicit PresetReading (PresetValues read) : preset (std::move (read)) {}
    /** A preset that was refused; `found` is not empty. */
    explicit PresetReading (std::vector<PresetIssue> found) : problems (std::move (found)) {}

    /** True when the preset read cleanly. */
    [[nodiscard]] bool ok() const noexcept { return preset.has_value(); }
    /** The values, or null when refused. */
    [[nodiscard]] const PresetValues* values() const noexcept { return preset ? &*preset : nullptr; }
    /** The issues, in the order they were found; empty when the preset read cleanly. */
    [[nodiscard]] const std::vector<PresetIssue>& issues() const noexcept { return problems; }

private:
    std::optional<PresetValues> preset;
    std::vector<PresetIssue> problems;
};

/** The size limits of preset files. */
[[nodiscard]] toml::Limits presetLimits() noexcept;

/** Reads a preset file's bytes. One leading byte-order mark is skipped; a parse failure
    becomes the one issue naming the parse error. Lenient reading (user files) lets every key
    be absent; strict reading (factory presets) needs them all and a non-empty name. */
[[nodiscard]] PresetReading parsePreset (const void* bytes, std::size_t length, bool lenient);

/** Reads a preset from a parsed document; issues come name first, then the rows in schema
    order, then unknown keys in document order. */
[[nodiscard]] PresetReading readPreset (const toml::Table& document, bool lenient);

/** The text shown for the first issue, such as "OutOfRange mix_pct at 1:11"; empty for none. */
[[nodiscard]] std::string issuesText (const std::vector<PresetIssue>& issues);

/** The preset file text: the name (when not empty), then each present value in schema
    order. Empty when writing failed (a name over the string limit, invalid UTF-8). */
[[nodiscard]] std::string writePreset (const PresetValues& values);

/** The value as a file stores it: clamped to the row's range and rounded to its digits (an
    integer row from the choice index). Nothing for a non-finite x. */
[[nodiscard]] std::optional<toml::Value> presetValue (const PresetSchemaRow& row, double x);

/** True when a row the reference holds is absent from `current` or writes differently;
    rows without a reference value never count. */
[[nodiscard]] bool presetDiffers (const PresetValues& reference, const PresetValues& current);
} // namespace verdell
