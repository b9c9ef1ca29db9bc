/*
 * Turns a table tree into TOML text by walking it recursively and sending every piece through
 * `emit`, which counts the bytes against the limit and appends them when there is a text to fill.
 * `body` handles a table with its own header or the root, while `lineValue`, `innerValue` and
 * `scalar` handle what follows an equals sign. Each step returns false on the first problem, and
 * that false travels straight up to `write` or `measure`, which then give nothing. The byte and
 * entry counts run over the whole document, so a writer serves one document only.
 */
#include "toml/Writer.h"

#include "toml/Utf8.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace toml
{
namespace
{
/** The number of the deepest key part a path may reach. */
constexpr std::uint64_t maxKeyDepth = fixedLimits::depth;

bool isBareKeyCharacter (char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool isScalar (const Value& v) noexcept
{
    return v.kind() == ValueKind::String || v.kind() == ValueKind::Integer
        || v.kind() == ValueKind::Decimal || v.kind() == ValueKind::Boolean;
}

// True for an empty array as well, so callers have to test for emptiness themselves.
bool allInline (const Value::TableArray& tables) noexcept
{
    return std::all_of (tables.begin(), tables.end(), [] (const Table& t) { return t.isInline; });
}

/** Written among the key/value lines; the rest get headers of their own. */
bool isKeyValueEntry (const Value& v) noexcept
{
    if (const auto* table = v.asTable())
        return table->isInline;
    // An empty table array counts as no key/value entry, which sends it to the last pass of
    // `body`, where it is refused.
    if (const auto* tables = v.asTableArray())
        return ! tables->empty() && allInline (*tables);
    return true;
}

bool isControl (unsigned char byte) noexcept { return byte < 0x20u || byte == 0x7fu; }

/**
    One writer serves both `write` and `measure`: it counts every byte it would append and
    appends only when given a text, so the two can never disagree.
*/
class CanonicalWriter
{
public:
    CanonicalWriter (const Limits& l, std::string* text) : limits (l), out (text) {}

    [[nodiscard]] bool document (const Table& root) { return body (root, 0, {}); }

    [[nodiscard]] std::uint64_t length() const noexcept { return written; }

private:
    bool emit (std::string_view piece)
    {
        // Subtracting keeps the test free of overflow: `written` never exceeds the limit, so the
        // difference cannot wrap. With a limit of 10 and 8 bytes written, a piece of 3 is refused
        // and one of 2 still fits.
        if (piece.size() > limits.documentBytes - written)
            return false;
        written += piece.size();
        if (out != nullptr)
            out->append (piece);
        return true;
    }

    bool emit (char c) { return emit (std::string_view (&c, 1)); }

    bool countEntry() noexcept { return ++entries <= fixedLimits::entries; }

    // Writes one table in three passes: key/value lines, then sub-tables, then arrays of tables.
    // The lines must come first, because in TOML a line after a header belongs to that header's
    // table. Within each pass the entries keep their insertion order.
    bool body (const Table& table, std::uint64_t depth, const std::string& prefix)
    {
        if (depth > maxKeyDepth)
            return false;

        for (const auto& entry : table)
        {
            if (! isKeyValueEntry (entry.value))
                continue;
            // Keys in this table are part number `depth + 1`, so a table at the deepest level may
            // have a header but no lines of its own.
            if (depth == maxKeyDepth || ! countEntry())
                return false;
            if (! key (entry.key) || ! emit (" = ") || ! lineValue (entry.value, depth + 1) || ! emit ('\n'))
                return false;
        }

        for (const auto& entry : table)
        {
            const auto* sub = entry.value.asTable();
            if (sub == nullptr || sub->isInline)
                continue;
            std::string path;
            if (! joinPath (prefix, entry.key, path))
                return false;
            // The blank line separates a header from what came before, and is left out when the
            // header opens the text.
            if ((written > 0 && ! emit ('\n')) || ! emit ('[') || ! emit (path) || ! emit ("]\n"))
                return false;
            // The full path becomes the prefix for the next level, so table `b` inside `a` gets
            // the header `[a.b]`.
            if (! body (*sub, depth + 1, path))
                return false;
        }

        for (const auto& entry : table)
        {
            const auto* tables = entry.value.asTableArray();
            // One element that is not inline is enough to bring the whole array here, and then its
            // inline elements get `[[path]]` headers too.
            if (tables == nullptr || isKeyValueEntry (entry.value))
                continue;
            if (tables->empty() || tables->size() > fixedLimits::arrayElements)
                return false;
            std::string path;
            if (! joinPath (prefix, entry.key, path))
                return false;
            for (const auto& element : *tables)
            {
                if (! countEntry())
                    return false;
                if ((written > 0 && ! emit ('\n')) || ! emit ("[[") || ! emit (path) || ! emit ("]]\n"))
                    return false;
                // The element's own sub-tables must be written before the next `[[path]]`, since a
                // TOML reader attaches them to the latest element.
                if (! body (element, depth + 1, path))
                    return false;
            }
        }
        return true;
    }

    static bool isValidKey (std::string_view k) noexcept
    {
        return k.size() <= fixedLimits::keyBytes && utf8::isValid (k);
    }

    static bool isBareKey (std::string_view k) noexcept
    {
        // The empty key needs the explicit test: `all_of` would accept it, yet it can only be
        // written as a pair of quotes.
        return ! k.empty() && std::all_of (k.begin(), k.end(), isBareKeyCharacter);
    }

    // Builds a dotted header path, for example `a` and `b c` into `a."b c"`. The prefix is already
    // quoted where needed and is copied unchanged. It is empty only below the root, because even
    // an empty key adds its two quotes.
    bool joinPath (const std::string& prefix, std::string_view k, std::string& path)
    {
        if (! isValidKey (k))
            return false;
        path = prefix;
        if (! path.empty())
            path += '.';
        if (isBareKey (k))
            path += k;
        else
            appendQuoted (path, k);
        return true;
    }

    bool key (std::string_view k)
    {
        if (! isValidKey (k))
            return false;
        if (isBareKey (k))
            return emit (k);
        std::string quotedKey;
        appendQuoted (quotedKey, k);
        return emit (quotedKey);
    }

    /** Appends one byte as a quoted string writes it. */
    static void appendEscaped (std::string& to, unsigned char byte)
    {
        static constexpr std::string_view hex = "0123456789ABCDEF";
        switch (byte)
        {
            case 0x08: to += "\\b"; return;
            case 0x0a: to += "\\n"; return;
            case 0x0c: to += "\\f"; return;
            case 0x0d: to += "\\r"; return;
            case 0x22: to += "\\\""; return;
            case 0x5c: to += "\\\\"; return;
            // A tab may stand unescaped in a quoted string, so it is caught here before the
            // control character test below.
            case 0x09: to += '\t'; return;
            default: break;
        }
        if (isControl (byte))
        {
            to += "\\u00";
            to += hex[byte >> 4];
            to += hex[byte & 0x0fu];
            return;
        }
        // Bytes from 0x80 up pass through unchanged, so multi-byte UTF-8 characters stay whole.
        to += static_cast<char> (byte);
    }

    static void appendQuoted (std::string& to, std::string_view text)
    {
        to += '"';
        for (const auto c : text)
            appendEscaped (to, static_cast<unsigned char> (c));
        to += '"';
    }

    bool isValidString (std::string_view text) const noexcept
    {
        return text.size() <= limits.stringBytes && utf8::isValid (text);
    }

    bool quoted (std::string_view text)
    {
        if (! isValidString (text))
            return false;
        std::string piece;
        piece.reserve (text.size() + 2);
        appendQuoted (piece, text);
        return emit (piece);
    }

    // A literal string has no escapes, so a text with a triple quote or a control character other
    // than tab and newline has to take one of the other forms.
    static bool suitsLiteral (std::string_view text) noexcept
    {
        if (text.find ("'''") != std::string_view::npos)
            return false;
        return std::none_of (text.begin(), text.end(), [] (char c)
        {
            const auto byte = static_cast<unsigned char> (c);
            return isControl (byte) && byte != '\t' && byte != '\n';
        });
    }

    /** A string of a key/value line, where the multi-line forms are allowed. */
    bool lineString (const Value& v, std::string_view text)
    {
        if (! isValidString (text))
            return false;

        std::string piece;
        piece.reserve (text.size() + 8);
        if (v.literalStyle && suitsLiteral (text))
        {
            // A TOML reader drops a newline directly after the opening quotes, so this one adds
            // nothing to the value and a text that itself starts with a newline keeps it.
            piece += "'''\n";
            piece += text;
            piece += "'''";
        }
        else if (text.find ('\n') != std::string_view::npos)
        {
            piece += "\"\"\"\n";
            for (std::size_t i = 0; i < text.size(); ++i)
            {
                const auto byte = static_cast<unsigned char> (text[i]);
                // A quote is escaped only where it could run into a closing triple quote.
                const bool quoteMayClose = byte == '"' && (i + 1 == text.size() || text[i + 1] == '"');
                // Newlines bypass `appendEscaped`, which would turn them into `\n`. In `a""b` the
                // first quote is followed by another and is escaped, the second is not, giving
                // `a\""b`.
                if (byte == '\n' || (byte == '"' && ! quoteMayClose))
                    piece += static_cast<char> (byte);
                else
                    appendEscaped (piece, byte);
            }
            piece += "\"\"\"";
        }
        else
        {
            appendQuoted (piece, text);
        }
        return emit (piece);
    }

    bool integer (std::int64_t number)
    {
        std::array<char, 24> digits {};
        // Negating as unsigned also works for the lowest 64-bit value, whose magnitude does not
        // fit the signed type.
        auto magnitude = number < 0 ? 0u - static_cast<std::uint64_t> (number) : static_cast<std::uint64_t> (number);
        auto end = digits.size();
        // Fills the buffer from the back, lowest digit first. The body runs at least once, so zero
        // comes out as `0`.
        do
        {
            digits[--end] = static_cast<char> ('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (number < 0)
            digits[--end] = '-';
        return emit (std::string_view (digits.data() + end, digits.size() - end));
    }

    bool decimal (const Decimal& d)
    {
        if (! d.isValid())
            return false;

        // Ten to the power of the scale splits the mantissa into its whole and fractional parts.
        // Mantissa -1205 with scale 2 gives power 100, whole part 12 and remainder 5, written as
        // `-12.05`.
        std::uint64_t power = 1;
        for (int i = 0; i < d.scale; ++i)
            power *= 10;
        const auto magnitude = d.mantissa < 0 ? 0u - static_cast<std::uint64_t> (d.mantissa) : static_cast<std::uint64_t> (d.mantissa);

        std::string piece;
        // A mantissa of zero carries no sign, so negative zero needs its own flag.
        if (d.mantissa < 0 || d.negativeZero)
            piece += '-';
        piece += std::to_string (magnitude / power);
        piece += '.';
        const auto fraction = std::to_string (magnitude % power);
        // Restores the leading zeros that the remainder lost as a number: 5 at scale 2 becomes
        // `05`.
        piece.append (d.scale - fraction.size(), '0');
        piece += fraction;
        return emit (piece);
    }

    /** A string, number or boolean as it stands inside an array or an inline table. */
    bool scalar (const Value& v)
    {
        switch (v.kind())
        {
            case ValueKind::String: return quoted (*v.asString());
            case ValueKind::Integer: return integer (*v.asInteger());
            case ValueKind::Decimal: return decimal (*v.asDecimal());
            case ValueKind::Boolean: return emit (*v.asBoolean() ? "true" : "false");
            default: return false;
        }
    }

    bool array (const Value::Array& elements)
    {
        if (elements.size() > fixedLimits::arrayElements)
            return false;
        if (! emit ('['))
            return false;
        for (std::size_t i = 0; i < elements.size(); ++i)
        {
            const auto& element = elements[i];
            // Elements must be scalars of the same kind as the first, so an integer next to a
            // decimal is refused. An empty array skips the loop and comes out as `[]`.
            if (! isScalar (element) || element.kind() != elements.front().kind())
                return false;
            if ((i > 0 && ! emit (", ")) || ! scalar (element))
                return false;
        }
        return emit (']');
    }

    /** An inline table whose keys are key part number `keyDepth`. */
    bool inlineTable (const Table& table, std::uint64_t keyDepth)
    {
        // Tested before the depth, because an empty table adds no key part and is allowed even
        // below the deepest level.
        if (table.empty())
            return emit ("{}");
        if (keyDepth > maxKeyDepth || ! emit ("{ "))
            return false;
        bool first = true;
        for (const auto& entry : table)
        {
            if (! countEntry())
                return false;
            if ((! first && ! emit (", ")) || ! key (entry.key) || ! emit (" = ") || ! innerValue (entry.value, keyDepth))
                return false;
            first = false;
        }
        return emit (" }");
    }

    /** A value inside an inline table whose keys are part number `keyDepth`. */
    bool innerValue (const Value& v, std::uint64_t keyDepth)
    {
        if (const auto* elements = v.asArray())
            return array (*elements);
        // The table's `isInline` flag is not consulted: inside an inline table there is no place
        // for a header, so nested tables are written inline either way.
        if (const auto* table = v.asTable())
            return inlineTable (*table, keyDepth + 1);
        if (const auto* tables = v.asTableArray())
        {
            if (tables->empty() || tables->size() > fixedLimits::arrayElements || ! emit ('['))
                return false;
            for (std::size_t i = 0; i < tables->size(); ++i)
                if (! countEntry() || (i > 0 && ! emit (", ")) || ! inlineTable ((*tables)[i], keyDepth + 1))
                    return false;
            return emit (']');
        }
        // Strings here take the one-line quoted form, with newlines escaped, whatever their
        // `literalStyle` says.
        return scalar (v);
    }

    /** The value of a key/value line whose key is part number `keyDepth`. */
    bool lineValue (const Value& v, std::uint64_t keyDepth)
    {
        if (const auto* text = v.asString())
            return lineString (v, *text);
        if (const auto* tables = v.asTableArray())
        {
            // Reached only for a non-empty array of inline tables: one element per line.
            if (tables->size() > fixedLimits::arrayElements || ! emit ("[\n"))
                return false;
            // Every element ends with a comma, the last one included, which TOML allows in arrays.
            for (const auto& element : *tables)
                if (! countEntry() || ! emit ("    ") || ! inlineTable (element, keyDepth + 1) || ! emit (",\n"))
                    return false;
            return emit (']');
        }
        return innerValue (v, keyDepth);
    }

    // Held by reference, so the limits must outlive the writer.
    const Limits& limits;
    std::string* out;
    std::uint64_t written = 0;
    std::uint64_t entries = 0;
};
} // namespace

std::optional<std::string> write (const Table& root, const Limits& limits)
{
    std::string text;
    CanonicalWriter writer (limits, &text);
    // A failed run may leave text behind that was already appended; it is dropped with the local
    // string.
    if (! writer.document (root))
        return std::nullopt;
    return text;
}

// Runs the same walk with the same checks as `write`, but without collecting the document's text.
std::optional<std::uint64_t> measure (const Table& root, const Limits& limits)
{
    CanonicalWriter writer (limits, nullptr);
    if (! writer.document (root))
        return std::nullopt;
    return writer.length();
}
} // namespace toml
