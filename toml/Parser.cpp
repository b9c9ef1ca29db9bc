/*
 * Turns a text into a tree of tables by recursive descent, or into the one error that refuses it.
 * The text is first checked for size and scanned for encoding problems, then read line by line: a
 * header picks the table that the following key lines fill, and each value is read completely
 * before it is inserted. Reading functions share one cursor, one recorded failure and one entry
 * count, and a false return must go straight up to the caller. The origin stored in each table
 * decides whether later lines may open or extend it. Finally the canonical length of the result is
 * measured against the caller's limit.
 */
#include "toml/Parser.h"

#include "toml/EncodingScan.h"
#include "toml/ScalarReader.h"
#include "toml/Writer.h"

#include <utility>
#include <vector>

namespace toml
{
namespace
{
using Kind = ParseErrorKind;

bool isBareKeyCharacter (char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

/** One part of a dotted key. */
struct KeyPart
{
    std::string text;
    std::size_t offset = 0;
    Position position;
};

using KeyPath = std::vector<KeyPart>;

/** The structure of a document: lines, headers, keys, inline tables, arrays, and where each value goes. */
class DocumentParser : public ScalarReader
{
public:
    using ScalarReader::ScalarReader;

    bool document (Table& root)
    {
        // The table that key lines fill, and the number of key parts in its header. Lines before
        // the first header go to the root with base 0.
        Table* table = &root;
        std::uint64_t base = 0;
        for (;;)
        {
            skipBlankLines();
            if (atEnd())
                return true;
            if (current() == '[')
            {
                if (! header (root, table, base))
                    return false;
            }
            else if (! keyValueLine (*table, base))
            {
                return false;
            }
        }
    }

private:
    /** Only blanks and a comment may follow on the line. */
    bool endOfLine()
    {
        skipBlanks();
        skipComment();
        // The line break is left in place for skipBlankLines; a last line without one is accepted
        // too.
        if (atEnd() || atLineBreak())
            return true;
        return failHere (Kind::TrailingCharacters);
    }

    bool countEntry (std::size_t offset)
    {
        // Tested before counting, so exactly 65536 entries pass and the next one fails.
        if (entries == fixedLimits::entries)
            return fail (Kind::EntryLimit, offset);
        ++entries;
        return true;
    }

    // ---- lines --------------------------------------------------------------------------

    bool keyValueLine (Table& table, std::uint64_t base)
    {
        KeyPath parts;
        if (! keyPath (parts, base, false))
            return false;
        if (current() != '=')
            return failHere (Kind::ExpectedEquals);
        ++at;
        skipBlanks();
        Value v;
        // The value's depth counts the header's parts too: under [a.b], the value of c.d is at 2 +
        // 2 = 4. As the line end is checked before the insert, trailing characters are reported
        // ahead of a duplicate key.
        if (! value (v, base + parts.size()) || ! endOfLine())
            return false;
        return insertDotted (table, parts, std::move (v));
    }

    bool header (Table& root, Table*& opened, std::uint64_t& base)
    {
        const auto headerPosition = positionOf (at);
        ++at;
        // No blanks are skipped between the two brackets, here or at the closing pair, so "[ [a]]"
        // is not read as an array header.
        const bool isArray = current() == '[';
        if (isArray)
            ++at;

        KeyPath parts;
        if (! keyPath (parts, 0, false))
            return false;
        if (current() != ']')
            return failHere (Kind::ExpectedHeaderEnd);
        ++at;
        if (isArray)
        {
            if (current() != ']')
                return failHere (Kind::ExpectedHeaderEnd);
            ++at;
        }
        if (! endOfLine())
            return false;

        Table* table = &root;
        // Walks to the parent of the last part, creating missing tables on the way. An array of
        // tables is entered through its newest element, so [a.b] after two [[a]] headers puts b in
        // the second one.
        for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        {
            const auto& part = parts[i];
            auto* v = table->find (part.text);
            if (v == nullptr)
            {
                if (! countEntry (part.offset))
                    return false;
                v = insertTable (*table, part, TableOrigin::Implicit);
            }
            if (auto* sub = v->asTable(); sub != nullptr && ! sub->isInline)
                table = sub;
            else if (auto* tables = v->asTableArray(); tables != nullptr && ! tables->empty() && ! tables->back().isInline)
                table = &tables->back();
            else
                return fail (Kind::TableValueConflict, part.offset);
        }

        const auto& last = parts.back();
        auto* v = table->find (last.text);
        if (isArray)
        {
            if (v == nullptr)
            {
                // The array itself is no entry of the document; each of its elements is.
                table->insert (last.text, Value::ofTableArray ({}, headerPosition), last.position);
                v = table->find (last.text);
            }
            auto* tables = v->asTableArray();
            // An array whose elements were written as inline tables is closed and cannot grow
            // through headers.
            if (tables == nullptr || (! tables->empty() && tables->back().isInline))
                return fail (Kind::TableValueConflict, last.offset);
            if (tables->size() == fixedLimits::arrayElements)
                return fail (Kind::ArrayLimit, last.offset);
            if (! countEntry (last.offset))
                return false;
            tables->emplace_back();
            tables->back().origin = TableOrigin::Header;
            tables->back().position = headerPosition;
            // Set after the array has grown, since growth may move its elements. The caller's
            // earlier table pointer is replaced here and must not be used again.
            opened = &tables->back();
        }
        else
        {
            if (v == nullptr)
            {
                if (! countEntry (last.offset))
                    return false;
                // Created as Implicit so that the origin check below accepts it, just like a table
                // that only a longer header has named so far.
                v = insertTable (*table, last, TableOrigin::Implicit);
            }
            auto* sub = v->asTable();
            if (sub == nullptr || sub->isInline)
                return fail (Kind::TableValueConflict, last.offset);
            // After [a.b], a is Implicit and [a] may still open it once. A second [a] finds the
            // origin Header and is refused, as is a table made by a dotted key.
            if (sub->origin != TableOrigin::Implicit)
                return fail (Kind::RedefinedTable, last.offset);
            sub->origin = TableOrigin::Header;
            // An implicit table carried the position of a key part; table and value now both take
            // that of the header's bracket.
            sub->position = headerPosition;
            v->position = headerPosition;
            opened = sub;
        }
        base = parts.size();
        return true;
    }

    // ---- keys ---------------------------------------------------------------------------

    bool keyPath (KeyPath& parts, std::uint64_t base, bool insideInlineTable)
    {
        parts.clear();
        for (;;)
        {
            skipBlanks();
            // Checked before the key is read, so a cut-off inline table is reported as
            // unterminated and not as a missing key. After a trailing comma, '}' is no stop and
            // gives ExpectedKey.
            if (insideInlineTable && atInlineStop())
                return failHere (Kind::UnterminatedInlineTable);
            // Counts the parts above this key as well: with base 15 one part fits, and a second
            // one fails because 15 + 1 reaches 16.
            if (base + parts.size() >= fixedLimits::depth)
                return failHere (Kind::DepthLimit);

            KeyPart part;
            part.offset = at;
            part.position = positionOf (at);
            if (current() == '"')
            {
                if (! basicString (part.text, fixedLimits::keyBytes, Kind::KeyLimit))
                    return false;
            }
            else if (! bareKey (part.text))
            {
                return false;
            }
            parts.push_back (std::move (part));

            skipBlanks();
            if (current() != '.')
                return true;
            ++at;
        }
    }

    bool bareKey (std::string& out)
    {
        const auto start = at;
        while (isBareKeyCharacter (current()))
        {
            // Reached only when another key character follows, so a key of 256 bytes passes and
            // the error falls on byte 257.
            if (at - start == fixedLimits::keyBytes)
                return failHere (Kind::KeyLimit);
            ++at;
        }
        // Also catches a leading, doubled or trailing dot and a single-quoted key, since none of
        // them starts with a bare key character.
        if (at == start)
            return failHere (Kind::ExpectedKey);
        out.assign (text.substr (start, at - start));
        return true;
    }

    // ---- values -------------------------------------------------------------------------

    bool value (Value& v, std::uint64_t depth)
    {
        if (atEnd())
            return failHere (Kind::ExpectedValue);
        if (current() == '{')
            return inlineTable (v, depth);
        if (current() == '[')
            return array (v, depth);
        return scalar (v);
    }

    bool inlineTable (Value& v, std::uint64_t depth)
    {
        const auto position = positionOf (at);
        Table table;
        table.isInline = true;
        table.origin = TableOrigin::Inline;
        table.position = position;

        ++at;
        // Only blanks are skipped between the parts of an inline table, so a line break or comment
        // there ends in UnterminatedInlineTable. An array inside it may still span lines.
        skipBlanks();
        if (current() == '}')
        {
            ++at;
            v = Value::ofTable (std::move (table), position);
            return true;
        }

        KeyPath parts;
        for (;;)
        {
            if (! keyPath (parts, depth, true))
                return false;
            if (atInlineStop())
                return failHere (Kind::UnterminatedInlineTable);
            if (current() != '=')
                return failHere (Kind::ExpectedEquals);
            ++at;
            skipBlanks();
            if (atInlineStop())
                return failHere (Kind::UnterminatedInlineTable);

            Value inner;
            // The inner value goes into the local table under the same rules as a key line, and
            // counts towards the same document-wide entry limit.
            if (! value (inner, depth + parts.size()) || ! insertDotted (table, parts, std::move (inner)))
                return false;

            skipBlanks();
            if (current() == '}')
            {
                ++at;
                break;
            }
            if (current() == ',')
            {
                ++at;
                continue;
            }
            if (atInlineStop())
                return failHere (Kind::UnterminatedInlineTable);
            return failHere (Kind::ExpectedInlineTableSeparator);
        }
        v = Value::ofTable (std::move (table), position);
        return true;
    }

    bool array (Value& v, std::uint64_t depth)
    {
        const auto position = positionOf (at);
        ++at;

        Value::Array scalars;
        Value::TableArray tables;
        skipBlankLines();
        while (current() != ']')
        {
            if (atEnd())
                return failHere (Kind::UnterminatedArray);

            const auto elementOffset = at;
            // Tested only when another element follows, so a full array may still close.
            if (scalars.size() + tables.size() == fixedLimits::arrayElements)
                return failHere (Kind::ArrayLimit);
            if (current() == '[')
                return failHere (Kind::UnsupportedValue);

            Value element;
            if (current() == '{')
            {
                // An element is an entry but adds no key part, so the depth is passed on
                // unchanged: in a = [{ b = 1 }], b is the second part of its path.
                if (! countEntry (elementOffset) || ! inlineTable (element, depth))
                    return false;
                if (! scalars.empty())
                    return fail (Kind::MixedArray, elementOffset);
                tables.push_back (std::move (*element.asTable()));
            }
            else
            {
                if (! scalar (element))
                    return false;
                // The first element sets the kind for the whole array: [1, "x"] fails at the
                // offset of "x". The element is read first, so an error inside it wins over
                // MixedArray.
                if (! tables.empty() || (! scalars.empty() && element.kind() != scalars.front().kind()))
                    return fail (Kind::MixedArray, elementOffset);
                scalars.push_back (std::move (element));
            }

            skipBlankLines();
            if (current() == ',')
            {
                ++at;
                // The loop condition then sees a ']' directly, which is what permits a trailing
                // comma.
                skipBlankLines();
            }
            else if (current() != ']')
            {
                return atEnd() ? failHere (Kind::UnterminatedArray) : failHere (Kind::ExpectedArraySeparator);
            }
        }
        ++at;

        if (! tables.empty())
            v = Value::ofTableArray (std::move (tables), position);
        else
            v = Value::ofArray (std::move (scalars), position);
        return true;
    }

    // ---- building -----------------------------------------------------------------------

    static Value* insertTable (Table& into, const KeyPart& part, TableOrigin origin)
    {
        Table table;
        table.origin = origin;
        table.position = part.position;
        into.insert (part.text, Value::ofTable (std::move (table), part.position), part.position);
        // Looked up again after the insert, because the local table has been moved from and
        // callers need the stored value.
        return into.find (part.text);
    }

    /** Inserts `v` under the dotted key `parts` into `table`. */
    bool insertDotted (Table& table, const KeyPath& parts, Value v)
    {
        Table* into = &table;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        {
            const auto& part = parts[i];
            auto* existing = into->find (part.text);
            if (existing == nullptr)
            {
                if (! countEntry (part.offset))
                    return false;
                existing = insertTable (*into, part, TableOrigin::Dotted);
            }
            auto* sub = existing->asTable();
            if (sub == nullptr || sub->isInline)
                return fail (Kind::TableValueConflict, part.offset);
            // After [a.b] and then [a], the line b.c = 1 is refused, because b was already opened
            // by its own header.
            if (sub->origin == TableOrigin::Header)
                return fail (Kind::RedefinedTable, part.offset);
            // An Implicit table becomes Dotted here, so a later header can no longer open it.
            sub->origin = TableOrigin::Dotted;
            into = sub;
        }

        // Trying the insert first spares a second descent of the index for every new key.
        const auto& last = parts.back();
        // When the document is full the insert is skipped, but the lookup below still runs: a
        // repeated key is reported as such, and only a new one as EntryLimit.
        const bool full = entries == fixedLimits::entries;
        if (! full && into->insert (last.text, std::move (v), last.position))
        {
            ++entries;
            return true;
        }
        if (const auto* existing = into->find (last.text))
        {
            const auto* sub = existing->asTable();
            const auto* tables = existing->asTableArray();
            // After a.b = 1, a = 2 gives TableValueConflict; after a = 1 or an inline table, it
            // gives DuplicateKey.
            const bool isTable = (sub != nullptr && ! sub->isInline) || (tables != nullptr && ! tables->empty() && ! tables->back().isInline);
            return fail (isTable ? Kind::TableValueConflict : Kind::DuplicateKey, last.offset);
        }
        return fail (Kind::EntryLimit, last.offset);
    }

    // Counts the whole document, tables included: a.b = 1 adds two entries, one for a and one for
    // b.
    std::uint64_t entries = 0;
};
} // namespace

ParseResult parse (std::string_view text, const Limits& limits)
{
    const auto documentLimit = std::min (limits.documentBytes, fixedLimits::inputBytes);
    if (text.size() > documentLimit)
    {
        PositionCounter positions (text);
        // Placed at the first byte past the limit.
        return ParseResult (ParseError { Kind::DocumentLimit, positions.at (static_cast<std::size_t> (documentLimit)) });
    }

    const auto problem = scanEncoding (text);
    const auto visible = problem.found ? text.substr (0, problem.offset) : text;
    // The parser reads only the visible part but gets the whole text for positions, so the offset
    // of the problem itself can be located.
    DocumentParser parser (visible, problem.found, text, limits);

    Table root;
    const bool parsed = parser.document (root);
    // A syntax error before the encoding problem wins. One at the cut gives way, since the missing
    // text may have caused it.
    if (problem.found && (parsed || parser.failed().offset >= problem.offset))
        return ParseResult (ParseError { problem.kind, parser.positionOf (problem.offset) });
    if (! parsed)
        return ParseResult (ParseError { parser.failed().kind, parser.positionOf (parser.failed().offset) });

    // The canonical text can differ in length from the input, so it is checked separately. With no
    // single place to blame, the error is put at the end of the text.
    const auto length = measure (root, limits);
    if (! length || *length > limits.documentBytes)
        return ParseResult (ParseError { Kind::CanonicalLimit, parser.positionOf (text.size()) });
    return ParseResult (std::move (root));
}
} // namespace toml
