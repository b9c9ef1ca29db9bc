#include "appkit/updates/JsonShape.h"

#include "appkit/updates/JsonLexer.h"

#include <vector>

namespace brisquel::appkit
{
namespace
{
// Beyond these the framework's number reader overflows a signed integer.
constexpr std::size_t maxIntegerDigits = 18;
constexpr std::size_t maxExponentDigits = 6;

bool readKey (JsonLexer& lexer)
{
    lexer.skipWhitespace();
    std::string key;
    if (lexer.peek() != '"' || ! lexer.readString (&key) || key.empty())
        return false; // the framework refuses an empty property name only after asserting
    lexer.skipWhitespace();
    if (! lexer.take (':'))
        return false;
    lexer.skipWhitespace();
    return true;
}

bool readScalar (JsonLexer& lexer)
{
    const char first = lexer.peek();
    if (first == '"')
        return lexer.readString (nullptr);
    if (first == '-' || (first >= '0' && first <= '9'))
    {
        JsonLexer::Number number;
        return lexer.readNumber (number) && number.integerDigits <= maxIntegerDigits
               && number.exponentDigits <= maxExponentDigits;
    }
    if (first == 't')
        return lexer.readLiteral ("true");
    if (first == 'f')
        return lexer.readLiteral ("false");
    return lexer.readLiteral ("null");
}
} // namespace

bool isShallowJson (std::string_view text, int maxDepth)
{
    if (maxDepth < 1)
        return false;

    JsonLexer lexer (text);
    std::vector<char> open; // the closing bracket each open container waits for
    open.reserve (static_cast<std::size_t> (maxDepth));

    lexer.skipWhitespace();
    for (;;)
    {
        // A value is expected here.
        const char first = lexer.peek();
        if (first == '{' || first == '[')
        {
            if (open.size() == static_cast<std::size_t> (maxDepth))
                return false;
            (void) lexer.take (first);
            open.push_back (first == '{' ? '}' : ']');
            lexer.skipWhitespace();
            if (lexer.take (open.back()))
                open.pop_back(); // empty: the value is complete
            else
            {
                if (open.back() == '}' && ! readKey (lexer))
                    return false;
                continue;
            }
        }
        else if (! readScalar (lexer))
            return false;

        // A value is complete: close what it completes, then find where the next one goes.
        for (;;)
        {
            lexer.skipWhitespace();
            if (open.empty())
                return lexer.atEnd();
            if (lexer.take (open.back()))
            {
                open.pop_back();
                continue;
            }
            if (! lexer.take (','))
                return false;
            if (open.back() == '}' && ! readKey (lexer))
                return false;
            lexer.skipWhitespace();
            break;
        }
    }
}
} // namespace brisquel::appkit
