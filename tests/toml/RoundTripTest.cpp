// Reading what the writer wrote gives the document back, and writing what the parser read
// is canonical: a second round changes nothing.

#include "tests/toml/DocumentCorpus.h"
#include "toml/Parser.h"
#include "toml/Writer.h"

#include <gtest/gtest.h>

namespace
{
// Goes from document to text and back, then to text again. Comparing the second text as well as
// the documents also catches a change in how a value is written.
TEST (TomlRoundTrip, ParsingWrittenTextGivesTheDocumentBack)
{
    for (const auto& [name, document] : verdell::test::writableCorpus())
    {
        const auto text = toml::write (document);
        // The text is optional and is dereferenced on the next line, so a refusal by the writer
        // has to end the test here.
        ASSERT_TRUE (text.has_value()) << name;
        const auto read = toml::parse (*text);
        ASSERT_TRUE (read.ok()) << name << ": " << toml::errorKindName (read.error().kind) << " at "
                                << read.error().position.line << ":" << read.error().position.column << "\n" << *text;
        EXPECT_EQ (*read.document(), document) << name << "\n" << *text;
        EXPECT_EQ (toml::write (*read.document()), text) << name;
    }
}

// The input is loosely spaced, so it is not compared with the output; the first written text
// becomes the reference the second must match.
TEST (TomlRoundTrip, WritingParsedTextIsCanonical)
{
    const char* texts[] = {
        "name=\"Amp Spring\"   # the name\r\ndecay_s =1.800\n\n\nsprings= 3",
        "a.b.c = 1\na.d = \"x\"\n",
        "x = '''\nC:\\path\n'''\ny = \"\"\"\\\n   trimmed\"\"\"\n",
        "[ t ]\n  k = [ 1,\n 2, # c\n ]\n[t.\"sub key\"]\n[[rows]]\nv = {a.b=1,c=[{d=1}]}\n[[rows]]\n",
        "p = [ {x = 1}, {y = \"two\"}, {} ]\nq = [\"a\", '''\nb''']\n",
        "[a.b]\n[a]\nz = -0.0\n[a.c.d]\ne = +0.5\n",
        "s = \"tab\\there \\u0001 \\U0001F3B8 \\\"q\\\"\"\nm = \"\"\"\nline \"\"quoted\"\" \\\"\"\"\"\n",
        "\"\" = 1\n\"a.b\" = 2\n\"a\tb\" = 3\n",
    };
    for (const auto* text : texts)
    {
        const auto first = toml::parse (text);
        ASSERT_TRUE (first.ok()) << text;
        const auto canonical = toml::write (*first.document());
        ASSERT_TRUE (canonical.has_value()) << text;
        const auto second = toml::parse (*canonical);
        ASSERT_TRUE (second.ok()) << *canonical;
        EXPECT_EQ (*second.document(), *first.document()) << *canonical;
        EXPECT_EQ (toml::write (*second.document()), canonical) << text;
    }
    // The loop would also pass if both writes made the same mistake, so one result is spelled out:
    // comment and blank lines go, 1.800 keeps its zeros, and the last line gains a line feed.
    EXPECT_EQ (toml::write (*toml::parse ("name=\"Amp Spring\"   # the name\r\ndecay_s =1.800\n\n\nsprings= 3").document()),
               "name = \"Amp Spring\"\ndecay_s = 1.800\nsprings = 3\n");
}
} // namespace
