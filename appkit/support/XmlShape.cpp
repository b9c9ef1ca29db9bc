/*
 * Walks an XML text once from front to back and reports whether it is one well-nested element
 * within a depth limit. isShallowXml() wraps the walk and turns a null text or an exception into
 * false. The walk moves a single position forward through small helpers and keeps the names of the
 * open elements in a vector, so deep input costs heap memory rather than call stack.
 */
#include "appkit/support/XmlShape.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace brisquel::appkit::support
{
namespace
{
/** A strict reading of XML's shape that never recurses: it accepts what the framework's
    writer produces and refuses anything the framework's parser might read differently,
    so that the depth it counts is the depth that parser would descend. */
class XmlShape
{
public:
    XmlShape (const char* t, std::size_t length) noexcept : text (t), end (length)
    {
        // The text ends at a zero byte even when length says more, so nothing after it is scanned.
        if (const void* zero = std::memchr (t, 0, length))
            end = (std::size_t) (static_cast<const char*> (zero) - t);
    }

    bool check (int maxDepth)
    {
        // The prolog: declarations and comments only. A document type could define
        // entities that the parser expands into elements, so it is refused.
        for (;;)
        {
            skipBlanks();
            if (at ("<?"))
            {
                if (! skipPast ("?>"))
                    return false;
            }
            else if (at ("<!--"))
            {
                // Step over the opener first, so that its own dashes cannot serve as the closer:
                // "<!-->" is still an open comment.
                pos += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else
            {
                break;
            }
        }
        if (! at ("<"))
            return false;

        // The views point into text, so text must outlive the walk; no name is copied.
        std::vector<std::string_view> open;
        for (;;)
        {
            ++pos; // the '<' of a start tag
            const auto tag = name();
            if (tag.empty())
                return false;

            bool selfClosed = false;
            for (;;)
            {
                const auto before = pos;
                skipBlanks();
                if (at ("/>"))
                {
                    pos += 2;
                    selfClosed = true;
                    break;
                }
                if (at (">"))
                {
                    ++pos;
                    break;
                }
                // An attribute needs a blank before it. In <a b="1"c="2"> nothing is skipped
                // before c, so pos equals before and the tag is refused.
                if (pos == before || ! attribute())
                    return false;
            }
            if (! selfClosed)
            {
                // The stack holds the ancestors at this point. With maxDepth 2, <a><b><c> is
                // refused at c, when a and b are already open.
                if ((int) open.size() >= maxDepth)
                    return false;
                open.push_back (tag);
            }

            // Content up to the next child's start tag, closing elements on the way.
            for (;;)
            {
                if (open.empty())
                    return true; // what follows the root element is never read
                while (pos < end && text[pos] != '<')
                    ++pos;
                if (pos >= end)
                    return false;
                if (at ("</"))
                {
                    pos += 2;
                    // open is not empty here, as the top of the loop would have returned, so
                    // back() is valid. <a><b></a> fails on this test.
                    if (name() != open.back())
                        return false;
                    open.pop_back();
                    skipBlanks();
                    if (! at (">"))
                        return false;
                    ++pos;
                }
                else if (at ("<!--"))
                {
                    pos += 4;
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (at ("<![CDATA["))
                {
                    pos += 9;
                    if (! skipPast ("]]>"))
                        return false;
                }
                else if (at ("<?"))
                {
                    pos += 2;
                    if (! skipPast ("?>"))
                        return false;
                }
                else if (at ("<!"))
                {
                    // Comments and CDATA were taken above, so what is left here is a declaration
                    // such as a document type.
                    return false;
                }
                else
                {
                    // pos stays on the '<' of a child's start tag, which the outer loop steps
                    // over.
                    break;
                }
            }
        }
    }

private:
    static bool isNameCharacter (unsigned char c) noexcept
    {
        // Bytes from 0x80 up pass undecoded, which lets UTF-8 names through.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
            || c == ':' || c == '.' || c >= 0x80;
    }

    bool at (std::string_view piece) const noexcept
    {
        // pos never passes end, so the subtraction cannot wrap.
        return end - pos >= piece.size() && std::memcmp (text + pos, piece.data(), piece.size()) == 0;
    }

    bool skipPast (std::string_view piece) noexcept
    {
        const std::string_view rest (text + pos, end - pos);
        const auto found = rest.find (piece);
        if (found == std::string_view::npos)
            return false;
        pos += found + piece.size();
        return true;
    }

    void skipBlanks() noexcept
    {
        while (pos < end && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
            ++pos;
    }

    std::string_view name() noexcept
    {
        const auto start = pos;
        while (pos < end && isNameCharacter ((unsigned char) text[pos]))
            ++pos;
        return { text + start, pos - start };
    }

    bool attribute() noexcept
    {
        if (name().empty())
            return false;
        skipBlanks();
        if (! at ("="))
            return false;
        ++pos;
        skipBlanks();
        if (pos >= end || (text[pos] != '"' && text[pos] != '\''))
            return false;
        const char quote = text[pos++];
        // The other quote character and '>' may stand in a value; a '<' may not.
        while (pos < end && text[pos] != quote)
            if (text[pos++] == '<')
                return false;
        if (pos >= end)
            return false;
        ++pos;
        return true;
    }

    const char* text;
    std::size_t end;
    std::size_t pos = 0;
};
} // namespace

bool isShallowXml (const char* text, std::size_t length, int maxDepth) noexcept
{
    if (text == nullptr)
        return false;
    // The function is noexcept, so an exception from the growing stack would end the process if it
    // left here.
    try
    {
        return XmlShape (text, length).check (maxDepth);
    }
    catch (...)
    {
        return false; // out of memory for the stack of open tags
    }
}
} // namespace brisquel::appkit::support
