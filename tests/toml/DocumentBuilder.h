#pragma once

// Short hands for building documents in tests: t ({ { "key", i (1) } }) reads as the
// document it makes.

#include "toml/Value.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace verdell::test::toml_build
{
using toml::Decimal;
using toml::Table;
using toml::Value;

using Pairs = std::initializer_list<std::pair<std::string, Value>>;

/** A table of `pairs` in this order. */
inline Table table (Pairs pairs, bool isInline = false)
{
    Table result;
    result.isInline = isInline;
    result.origin = isInline ? toml::TableOrigin::Inline : toml::TableOrigin::Header;
    for (const auto& [key, value] : pairs)
        result.insert (key, value, {});
    return result;
}

inline Value s (std::string text, bool literal = false) { return Value::ofString (std::move (text), {}, literal); }
inline Value i (std::int64_t number) { return Value::ofInteger (number); }
inline Value d (std::int64_t mantissa, int scale, bool negativeZero = false)
{
    return Value::ofDecimal ({ mantissa, static_cast<std::uint8_t> (scale), negativeZero });
}
inline Value b (bool flag) { return Value::ofBoolean (flag); }
inline Value a (std::initializer_list<Value> elements) { return Value::ofArray (elements); }
/** A sub-table written under a header. */
inline Value t (Pairs pairs) { return Value::ofTable (table (pairs)); }
/** An inline table. */
inline Value it (Pairs pairs) { return Value::ofTable (table (pairs, true)); }
/** An array of tables. */
inline Value at (std::initializer_list<Table> tables) { return Value::ofTableArray (tables); }
} // namespace verdell::test::toml_build
