/*
 * Reads a flat JSON object in one forward pass of a `JsonLexer` over the body. `readObject` checks
 * the punctuation and the keys and hands each value to `readValue`; the first refusal ends the
 * pass and drops the members gathered so far. Callers then look members up with `find` and must
 * check a value's `kind` before using its other fields.
 */
#include "appkit/updates/StrictJsonReader.h"

#include "appkit/updates/JsonLexer.h"

#include <algorithm>

namespace brisquel::appkit
{
namespace
{
// The first character picks the kind, which is set before the text is fully checked. After a false
// return `value` may be half filled and must be dropped.
bool readValue (JsonLexer& lexer, StrictJsonReader::Value& value)
{
    using Kind = StrictJsonReader::Kind;
    const char first = lexer.peek();

    if (first == '"')
    {
        value.kind = Kind::string;
        return lexer.readString (&value.text);
    }

    if (first == '-' || (first >= '0' && first <= '9'))
    {
        JsonLexer::Number number;
        if (! lexer.readNumber (number))
            return false;
        // A number such as 1.0 is accepted but not as an integer, so "schema": 1.0 passes here and
        // is refused by `parseSiteAnswer`.
        if (! number.integer)
        {
            value.kind = Kind::otherNumber;
            return true;
        }
        // Testing the magnitude before the cast keeps both the conversion and the negation within
        // the signed 64-bit range.
        if (number.magnitude > StrictJsonReader::maxIntegerMagnitude)
            return false;
        value.kind = Kind::integer;
        const auto magnitude = static_cast<std::int64_t> (number.magnitude);
        value.integer = number.negative ? -magnitude : magnitude;
        return true;
    }

    if (first == 't' || first == 'f')
    {
        value.kind = Kind::boolean;
        value.boolean = first == 't';
        return lexer.readLiteral (value.boolean ? "true" : "false");
    }

    value.kind = Kind::null;
    return lexer.readLiteral ("null"); // objects and arrays end up here too, and are refused
}
} // namespace

std::optional<StrictJsonReader::Object> StrictJsonReader::readObject (std::string_view body)
{
    // `fetch` cuts a GitHub body at its first zero byte but passes a site body whole, so the
    // search covers all of it, even what follows the object.
    if (body.find ('\0') != std::string_view::npos)
        return std::nullopt;

    JsonLexer lexer (body);
    Object object;

    lexer.skipWhitespace();
    if (! lexer.take ('{'))
        return std::nullopt;
    lexer.skipWhitespace();

    if (! lexer.take ('}'))
    {
        for (;;)
        {
            // The 32nd member is still read; a 33rd is refused before its key is.
            if (object.size() == maxMembers)
                return std::nullopt;

            Member member;
            lexer.skipWhitespace();
            // A comma must be followed by another key, so the '}' after a trailing comma is
            // refused here.
            if (lexer.peek() != '"' || ! lexer.readString (&member.key))
                return std::nullopt;
            // Keys are compared after decoding, so an escaped spelling of an earlier key counts as
            // a duplicate too.
            if (find (object, member.key) != nullptr)
                return std::nullopt;

            lexer.skipWhitespace();
            if (! lexer.take (':'))
                return std::nullopt;
            lexer.skipWhitespace();
            if (! readValue (lexer, member.value))
                return std::nullopt;
            object.push_back (std::move (member));

            lexer.skipWhitespace();
            if (lexer.take ('}'))
                break;
            if (! lexer.take (','))
                return std::nullopt;
        }
    }

    lexer.skipWhitespace();
    if (! lexer.atEnd())
        return std::nullopt;
    return object;
}

// The result points into `object` and is valid only until that vector is changed or destroyed.
const StrictJsonReader::Value* StrictJsonReader::find (const Object& object, std::string_view key) noexcept
{
    const auto found = std::find_if (object.begin(), object.end(), [key] (const Member& m) { return m.key == key; });
    return found != object.end() ? &found->value : nullptr;
}
} // namespace brisquel::appkit
