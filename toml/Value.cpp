/*
 * Each factory fills a default value; the type assigned to content selects the variant's
 * alternative, and kind() casts that index, so the alternatives must keep the order of ValueKind.
 */
#include "toml/Value.h"

#include <utility>

namespace toml
{
Value Value::ofString (std::string text, Position at, bool literal)
{
    Value v;
    v.content = std::move (text);
    v.position = at;
    v.literalStyle = literal;
    return v;
}

Value Value::ofInteger (std::int64_t number, Position at)
{
    Value v;
    v.content = number;
    v.position = at;
    return v;
}

Value Value::ofDecimal (Decimal number, Position at)
{
    Value v;
    v.content = number;
    v.position = at;
    return v;
}

Value Value::ofBoolean (bool flag, Position at)
{
    Value v;
    v.content = flag;
    v.position = at;
    return v;
}

Value Value::ofArray (Array elements, Position at)
{
    Value v;
    // Moved, not copied, so a caller that gives up its array hands over the elements with all they
    // contain.
    v.content = std::move (elements);
    v.position = at;
    return v;
}

Value Value::ofTable (Table table, Position at)
{
    Value v;
    v.content = std::move (table);
    v.position = at;
    return v;
}

Value Value::ofTableArray (TableArray tables, Position at)
{
    Value v;
    v.content = std::move (tables);
    v.position = at;
    return v;
}
} // namespace toml
