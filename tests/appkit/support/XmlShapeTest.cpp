// The flat XML shape check, over texts the framework's writer makes and texts built to
// mislead or exhaust its parser.

#include "appkit/support/XmlShape.h"
#include "tests/support/XmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using brisquel::appkit::support::isShallowXml;
using verdell::test::nestedText;

TEST (XmlShape, TextThatWouldRunTheParserDownIsRefused)
{
    // The limit is inclusive: 256 nested elements pass and 257 are refused, as the first two cases
    // check.
    constexpr int maxDepth = 256;

    struct Case
    {
        const char* what;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        { "the deepest nesting allowed", nestedText (maxDepth, "<a>", "</a>"), true },
        { "one level more", nestedText (maxDepth + 1, "<a>", "</a>"), false },
        { "a declaration, comments and attributes", "<?xml version=\"1.0\"?><!-- c --><a x='1' y=\"&amp;\"><b/><![CDATA[<c>]]><!--<d>--></a> junk", true },
        { "unmatched tags", "<a><b></a></b>", false },
        { "an unclosed element", "<a><b/>", false },
        { "a document type", "<!DOCTYPE a [<!ENTITY e \"<a>\">]><a>&e;</a>", false },
        { "a stray quote before deep nesting", "<r><a \">" + nestedText (100, "<a>", "</a>") + "</r>", false },
        { "a tag inside an attribute", "<a x=\"<b>\"/>", false },
        { "no element", "just text", false },
    };
    // The length is passed along with the pointer because the check takes a range of bytes, not a
    // terminated string.
    for (const auto& c : cases)
        EXPECT_EQ (isShallowXml (c.text.data(), c.text.size(), maxDepth), c.accepted) << c.what;
    EXPECT_FALSE (isShallowXml (nullptr, 0, maxDepth));

    // The explicit 8 counts four bytes of "<a/>", the zero and three bytes of "<b>". Without it
    // the string would stop at the zero and the unclosed "<b>" would never be in the range.
    const std::string zeroInside ("<a/>\0<b>", 8);
    EXPECT_TRUE (isShallowXml (zeroInside.data(), zeroInside.size(), maxDepth)) << "a zero byte ends the text";
    // Five bytes reach only "<a></", so the element counts as unclosed although the closing tag is
    // complete in memory.
    EXPECT_FALSE (isShallowXml ("<a></a>", 5, maxDepth)) << "the length ends the text";
}

TEST (XmlShape, DeepTextIsCheckedWithoutRecursion)
{
    // A check that used one call frame per level would be likely to exhaust the stack at this
    // depth.
    constexpr int levels = 1000000;
    const auto text = nestedText (levels, "<a>", "</a>");
    EXPECT_TRUE (isShallowXml (text.data(), text.size(), levels));
    // Lowering the limit by one refuses the same text, so the depth is still counted exactly at a
    // million levels.
    EXPECT_FALSE (isShallowXml (text.data(), text.size(), levels - 1));
}
} // namespace
