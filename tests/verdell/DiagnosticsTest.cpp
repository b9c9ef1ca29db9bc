// The diagnostics switch and log, the settings location and the first-frame hold.

#include "tests/support/DiagLogFolder.h"
#include "verdell/Diagnostics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
using namespace verdell;

// Before any test runs, so the process-wide switch (read once) sees it.
const verdell::test::DiagLogFolder logFolder;

// Loads the whole file afresh on each call, so a test sees what was appended since its last look.
juce::String readLog()
{
    return diagLogFile().loadFileAsString();
}

/** Splits the log into CRLF-terminated lines; fails on a line feed without its CR. */
std::vector<std::string> logLines (const juce::String& log)
{
    std::vector<std::string> lines;
    const std::string text = log.toStdString();
    size_t start = 0;
    while (start < text.size())
    {
        const auto end = text.find ('\n', start);
        // A tail without a line feed fails the test and is left out of the result, so a caller's
        // line count covers finished lines only.
        if (end == std::string::npos)
        {
            ADD_FAILURE() << "unterminated tail: " << text.substr (start);
            break;
        }
        // The line keeps its terminator, which lets the callers check the CRLF themselves:
        // "a\r\nb\r\n" gives "a\r\n" and "b\r\n".
        lines.push_back (text.substr (start, end + 1 - start));
        start = end + 1;
    }
    return lines;
}

// Seconds with three decimals, a tag three characters wide ("gl" is padded with a space), then the
// text. The dot matches neither CR nor LF, so a stray one inside the text fails the match.
const std::regex lineShape (R"(^\d+\.\d{3} (msg|gl ) .*\r\n$)");

TEST (Diagnostics, OnlyTheTextOneSwitchesDiagnosticsOn)
{
    struct Row { const char* text; bool on; };
    const Row rows[] = { { "1", true }, { nullptr, false }, { "", false }, { "0", false }, { "01", false },
                         { "true", false }, { "1 ", false }, { " 1", false }, { "yes", false } };
    // The comparison is exact: a leading or trailing space, or a further digit, leaves the switch
    // off.
    for (const auto& row : rows)
        EXPECT_EQ (diag::switchOn (row.text), row.on) << (row.text != nullptr ? row.text : "(unset)");
    EXPECT_TRUE (diagEnabled());
}

TEST (Diagnostics, FirstFrameHoldIsClampedAndSaturates)
{
    struct Row { const char* text; int ms; };
    // Leading blanks and a plus sign are accepted and trailing letters ignored, so "  +120ms"
    // gives 120. Results stay within 0 to 2000, and numbers too long for an integer end at the
    // nearer limit instead of wrapping.
    const Row rows[] = { { nullptr, 0 }, { "0", 0 }, { "750", 750 }, { "5000", 2000 }, { "-3", 0 },
                         { "letters", 0 }, { "  +120ms", 120 }, { "2000", 2000 }, { "2001", 2000 },
                         { "99999999999999999999999999", 2000 }, { "-99999999999999999999999999", 0 } };
    // The null row needs its own label, because a null char pointer must not be streamed.
    for (const auto& row : rows)
        EXPECT_EQ (diag::firstFrameCheckFrom (row.text), row.ms) << (row.text != nullptr ? row.text : "(unset)");
}

TEST (Diagnostics, OnlyALeadingSlashMakesASettingsFolderAbsolute)
{
    struct Row { const char* dir; bool used; };
    // Drive letters, UNC paths and "~" count as relative here, and an empty value acts like an
    // unset variable.
    const Row rows[] = { { "/opt/gl", true }, { "relative/gl", false }, { "C:/gl", false },
                         { "\\\\server\\gl", false }, { "~/gl", false }, { "", false } };
    const auto fallback = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Quorvane/Verdell/View.settings");
    for (const auto& row : rows)
    {
        ::setenv ("BRISQUEL_GL_DIR", row.dir, 1);
        // The conditional builds a juce::File from row.dir for the accepted row alone; JUCE
        // expects an absolute path there.
        const auto expected = row.used ? juce::File (row.dir).getChildFile ("View.settings") : fallback;
        EXPECT_EQ (viewSettingsFile(), expected) << row.dir;
    }
    ::unsetenv ("BRISQUEL_GL_DIR");
    // The answer changes within one process, so the variable is read on each call and not cached
    // as the diagnostics switch is.
    EXPECT_EQ (viewSettingsFile(), fallback);
}

TEST (Diagnostics, ASingleLineHasTimeTagAndCrLf)
{
    // The tests share one log file, so each that counts lines deletes it first.
    diagLogFile().deleteFile();
    diagLog ("prepareToPlay #1");
    const auto lines = logLines (readLog());
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_TRUE (std::regex_match (lines[0], lineShape)) << lines[0];
    EXPECT_NE (lines[0].find (" msg prepareToPlay #1\r\n"), std::string::npos) << lines[0];
    // std::stod reads the leading seconds and stops at the space before the tag. The clock starts
    // with the process's first logged line, so this bound relies on no earlier test having logged
    // long before.
    EXPECT_LT (std::stod (lines[0]), 1.0) << "the first line of the process starts the clock";

    // The tag follows the calling thread: the test's own thread gave "msg", this one gives "gl ".
    // Joining at once makes sure the line is written before the log is read.
    std::thread ([] { diagLog ("from another thread"); }).join();
    const auto more = logLines (readLog());
    ASSERT_EQ (more.size(), 2u);
    EXPECT_TRUE (std::regex_match (more[1], lineShape)) << more[1];
    EXPECT_NE (more[1].find (" gl  from another thread\r\n"), std::string::npos) << more[1];
}

TEST (Diagnostics, InnerLineFeedsBecomeSeveralCrLfLines)
{
    // Time and tag go on the first line only, and the continuation lines are bare. The cases below
    // show that an empty text still makes a line and that the time is rounded, 12.3456 to 12.346.
    EXPECT_EQ (diag::formatLines (1.5, "gl ", "first\nsecond\nthird"), "1.500 gl  first\r\nsecond\r\nthird\r\n");
    EXPECT_EQ (diag::formatLines (0.0, "msg", ""), "0.000 msg \r\n");
    EXPECT_EQ (diag::formatLines (12.3456, "msg", "x"), "12.346 msg x\r\n");

    diagLogFile().deleteFile();
    diagLog ("a\nb");
    const auto lines = logLines (readLog());
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_TRUE (std::regex_match (lines[0], lineShape));
    // The second line has no time or tag, so it is compared whole instead of against lineShape.
    EXPECT_EQ (lines[1], "b\r\n");
}

TEST (Diagnostics, LinesFromEightThreadsNeverInterleave)
{
    constexpr int threads = 8;
    constexpr int linesEach = 200;
    diagLogFile().deleteFile();

    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back ([t]
        {
            // Sixty copies of the writer's own digit, so a piece of another thread's line would
            // show up as a foreign digit. With eight threads the number stays one digit long, as
            // the pattern below expects.
            const auto payload = juce::String::repeatedString (juce::String (t), 60);
            for (int i = 0; i < linesEach; ++i)
                diagLog ("writer " + juce::String (t) + " line " + juce::String (i) + " " + payload);
        });
    for (auto& w : writers)
        w.join();

    const auto lines = logLines (readLog());
    ASSERT_EQ (lines.size(), (size_t) threads * linesEach);
    // The last group repeats and captures just its final digit, so the pattern alone can't tell
    // whether the payload is uniform. The search for expectedPayload below settles that, with the
    // space and CRLF around it fixing the length at 60.
    const std::regex whole (R"(^\d+\.\d{3} gl  writer (\d) line \d+ (\d)+\r\n$)");
    for (const auto& line : lines)
    {
        std::smatch m;
        ASSERT_TRUE (std::regex_match (line, m, whole)) << line;
        const auto expectedPayload = std::string (60, m[1].str()[0]);
        EXPECT_NE (line.find (" " + expectedPayload + "\r\n"), std::string::npos) << line;
    }
}

TEST (Diagnostics, APlantedLinkOrForeignFileIsRefused)
{
    const juce::File dir (logFolder.path());
    const auto target = dir.getChildFile ("victim.txt");
    ASSERT_TRUE (target.replaceWithText ("untouched"));
    const auto planted = dir.getChildFile ("planted.log");
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), planted.getFullPathName().toRawUTF8()), 0);

    EXPECT_FALSE (diag::appendToLog (planted, "0.000 msg x\r\n"));
    // The target's text is read back because a refusal that came after truncating or writing would
    // still return false.
    EXPECT_EQ (target.loadFileAsString(), "untouched");

    const auto hardLink = dir.getChildFile ("hard.log");
    // A hard link is an ordinary name for the same file, so a check for symbolic links alone would
    // let this one through.
    ASSERT_EQ (::link (target.getFullPathName().toRawUTF8(), hardLink.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (diag::appendToLog (hardLink, "0.000 msg x\r\n"));
    EXPECT_EQ (target.loadFileAsString(), "untouched");

    const auto folderInPlace = dir.getChildFile ("folder.log");
    ASSERT_TRUE (folderInPlace.createDirectory());
    EXPECT_FALSE (diag::appendToLog (folderInPlace, "x\r\n"));

    const auto own = dir.getChildFile ("own.log");
    // The first call creates the file and the second adds to it, which shows that the refusals
    // above don't stop normal logging. Each line is 13 bytes, hence the size of 26.
    EXPECT_TRUE (diag::appendToLog (own, "0.000 msg x\r\n"));
    EXPECT_TRUE (diag::appendToLog (own, "0.001 msg y\r\n"));
    EXPECT_EQ (own.loadFileAsString(), "0.000 msg x\r\n0.001 msg y\r\n");
    EXPECT_EQ (own.getSize(), 26);
}
} // namespace
