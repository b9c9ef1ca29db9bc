// The GL guard's decisions and records: the mode, software renderers, starts that another
// process left unfinished, version changes, trials shared by two guards, and the GL.log
// line. No display: the context check is fed its renderer name through the environment.

#include "appkit/gl/GlGuard.h"
#include "appkit/gl/GlLog.h"
#include "appkit/gl/ProcessProbe.h"
#include "tests/appkit/gl/GlTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <regex>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

using brisquel::appkit::GlGuard;
using namespace brisquel::test;
namespace process = brisquel::appkit::process;
namespace gllog = brisquel::appkit::gllog;

namespace
{
// The version a guard gets unless a test names another. Fallbacks are stored with a version, so it
// decides which records apply to the guard.
constexpr const char* version = "1.0.0";

// Each call makes a new guard over the same folder, which lets a test play a later start of the
// application, or two guards side by side, through the files alone.
std::unique_ptr<GlGuard> makeGuard (const TempFolder& folder, const char* guardVersion = version)
{
    return std::make_unique<GlGuard> ("Quorvane", "Verdell", guardVersion, folder.path(), 3, 3000);
}

/** The id of a child process that has exited and been reaped: a process that no longer runs. */
long long reapedChildPid()
{
    // The child leaves through _exit so that it does not run the test program's exit handlers or
    // flush its copied output buffers.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit (0);
    // Until it is waited for, an exited child remains as a zombie whose id still answers the null
    // signal, and would pass as running.
    int status = 0;
    ::waitpid (child, &status, 0);
    return child;
}

// Group 1 is the offset or Z and group 2 the text after the two spaces. The dot does not match a
// line break, so a body with a break inside it fails the shape.
const std::regex logLineShape (R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}([+-]\d{2}:\d{2}|Z)  (.*)\r\n$)");

/** A log line without its time and line end; empty when the shape is wrong. */
std::string logLineBody (const juce::String& line)
{
    std::smatch match;
    // Kept in a variable because the match holds iterators into this string.
    const auto text = line.toStdString();
    return std::regex_match (text, match, logLineShape) ? match[2].str() : std::string();
}
} // namespace

TEST (GlGuardRules, ModeIsLiveOrOffInAnyCaseAndBlanksElseAutomatic)
{
    struct Row { const char* text; GlGuard::Mode mode; };
    // Blanks count only at the ends: " LIVE " is live, but "l ive" is not. The whole word must
    // match, so "lively" falls to automatic, as does the empty text.
    const Row rows[] = { { "live", GlGuard::Mode::live }, { " LIVE ", GlGuard::Mode::live },
                         { "\tLive\n", GlGuard::Mode::live }, { "off", GlGuard::Mode::off },
                         { " Off", GlGuard::Mode::off }, { "auto", GlGuard::Mode::automatic },
                         { "", GlGuard::Mode::automatic }, { "lively", GlGuard::Mode::automatic },
                         { "l ive", GlGuard::Mode::automatic }, { "on", GlGuard::Mode::automatic },
                         { "0", GlGuard::Mode::automatic } };
    for (const auto& row : rows)
        EXPECT_EQ (GlGuard::parseMode (row.text), row.mode) << '"' << row.text << '"';

    const TempFolder folder;
    const auto guard = makeGuard (folder);
    EXPECT_EQ (guard->readMode(), GlGuard::Mode::automatic); // no file yet
    writeSettings (folder.file(), { { "mode", " OFF " } });
    EXPECT_EQ (guard->readMode(), GlGuard::Mode::off);       // read again from disk
}

TEST (GlGuardRules, SoftwareRenderersAreFoundInAnyCaseOfAToZ)
{
    struct Row { const char* name; bool software; };
    // A known name may stand anywhere in the text, as softpipe does at the end of its row, but it
    // has to be whole: "llvm pipe" with its space does not count.
    const Row rows[] = {
        { "llvmpipe (LLVM 15.0.6, 256 bits)", true }, { "LLVMPIPE", true }, { "Gallium 0.4 on softpipe", true },
        { "Google SwiftShader", true }, { "apple software renderer", true }, { "GDI GENERIC", true },
        { "Microsoft Basic Render Driver", true },
        { "NVIDIA GeForce RTX 3080/PCIe/SSE2", false }, { "Mesa Intel(R) UHD Graphics 620", false },
        { "llvm pipe", false }, { "", false },
        { "LLVMP\xc4\xb0PE", false }, // a dotted capital I is not an I: only A to Z fold
    };
    for (const auto& row : rows)
        EXPECT_EQ (GlGuard::isSoftwareRenderer (juce::String::fromUTF8 (row.name)), row.software) << row.name;
}

TEST (GlGuardRules, ASoftwareRendererIsRefusedInAutoAndAcceptedInLive)
{
    const ScopedEnv renderer ("BRISQUEL_GL_RENDERER", "llvmpipe (LLVM 15.0.6, 256 bits)");
    const ScopedEnv fail ("BRISQUEL_GL_FAIL", std::nullopt);

    const TempFolder folder;
    auto guard = makeGuard (folder);
    // There is no context and no window to watch, so the test itself makes the calls that judge
    // the start.
    guard->watch (nullptr, nullptr);
    EXPECT_FALSE (guard->checkContext());
    EXPECT_EQ (guard->rendererName(), "llvmpipe (LLVM 15.0.6, 256 bits)");
    // No message loop runs here, so the tick is called by hand; the fallback and its records are
    // looked for after it.
    guard->tick();
    EXPECT_TRUE (guard->hasFallenBack());
    EXPECT_EQ (readSetting (folder.file(), "fallback"), "a software renderer: llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_EQ (readSetting (folder.file(), "fallbackRenderer"), "llvmpipe (LLVM 15.0.6, 256 bits)");

    // The fallback from the first half is still in the file. The live mode has to accept the same
    // renderer name all the same.
    writeSettings (folder.file(), { { "mode", "live" } });
    guard = makeGuard (folder);
    guard->watch (nullptr, nullptr);
    EXPECT_TRUE (guard->checkContext());
}

TEST (GlGuardProcess, AReapedChildIsGoneAndLiveProcessesRun)
{
    EXPECT_FALSE (process::isRunning (reapedChildPid()));
    EXPECT_TRUE (process::isRunning (process::currentId()));
    EXPECT_TRUE (process::isRunning (1)); // owned by root: EPERM when not root, still alive
}

TEST (GlGuardProcess, IdsThatAreNoSingleProcessAreNeverProbed)
{
    // Static, so that the probe below can use them without a capture, which a lambda must not have
    // if it is to become a plain function pointer.
    static int probes = 0;
    static int answer = 0;
    const process::NullSignal countingProbe = [] (long long) noexcept { ++probes; return answer; };

    // Zero and negative ids address groups of processes, not one. The large ones would change when
    // cut to 32 bits: 4294967297 is 2^32 + 1 and would become 1, and LLONG_MIN would become 0.
    for (const long long pid : { 0LL, -1LL, -4294967295LL, 4294967297LL, (long long) INT32_MAX + 1, LLONG_MAX, LLONG_MIN })
        EXPECT_FALSE (process::isRunning (pid, countingProbe)) << pid;
    EXPECT_EQ (probes, 0);

    struct Row { int error; bool running; };
    // The probe answers with an error number. EPERM means that the process exists but may not be
    // signalled, so it counts as running; ESRCH means that there is none.
    for (const auto row : { Row { 0, true }, Row { EPERM, true }, Row { ESRCH, false } })
    {
        answer = row.error;
        EXPECT_EQ (process::isRunning (12345, countingProbe), row.running) << row.error;
    }
    // One probe for each of the three rows, so the answer is neither cached nor asked for twice.
    EXPECT_EQ (probes, 3);
}

TEST (GlGuardTrial, AStartThatADeadProcessLeftIsRecordedAsAFallback)
{
    const TempFolder folder;
    const auto pid = juce::String (reapedChildPid());
    // The trial's version is left empty, so the version stored with the fallback below has to come
    // from the guard that finds it.
    writeSettings (folder.file(), { { "trialPid", pid }, { "trialTime", "2024-01-02T03:04:05.678+01:00" },
                                    { "trialVersion", "" }, { "trialRenderer", "Some GPU" } });

    const auto guard = makeGuard (folder);
    // One call does both: it first turns the dead process's trial into a fallback for version
    // 1.0.0, then finds that fallback and refuses to start.
    EXPECT_FALSE (guard->shouldStart()); // the fallback is this version's now

    // The stored time is quoted as it stands, with its own offset.
    const auto reason = "the last start with GL did not finish (process " + pid + ", 2024-01-02T03:04:05.678+01:00)";
    EXPECT_EQ (readSetting (folder.file(), "fallback"), reason);
    EXPECT_EQ (readSetting (folder.file(), "fallbackVersion"), version);
    EXPECT_EQ (readSetting (folder.file(), "fallbackRenderer"), "Some GPU");
    // The trial keys have to go, or the next start would record the same unfinished start once
    // more.
    for (const auto* key : { "trialPid", "trialTime", "trialVersion", "trialRenderer" })
        EXPECT_FALSE (readSetting (folder.file(), key).has_value()) << key;

    const auto lines = logLines (folder.file());
    ASSERT_EQ (lines.size(), 1);
    // The renderer in the line is the one the dead process had stored.
    EXPECT_EQ (logLineBody (lines[0]), ("Verdell 1.0.0  Some GPU  " + reason).toStdString());
    EXPECT_EQ (guard->fallbackReason(), reason);
}

TEST (GlGuardTrial, ALiveModeStartsButStillRecordsADeadTrial)
{
    const TempFolder folder;
    // Mode live overrides the answer, not the record: the start goes ahead and the fallback is
    // written all the same.
    writeSettings (folder.file(), { { "mode", "live" }, { "trialPid", juce::String (reapedChildPid()) } });
    EXPECT_TRUE (makeGuard (folder)->shouldStart());
    EXPECT_TRUE (readSetting (folder.file(), "fallback").has_value());
}

TEST (GlGuardTrial, AStoredPidThatIsNoProcessCountsAsGoneAndOnlyNoneOrARunningOneDoesNot)
{
    // The framework's integer reader would wrap "4294967297" to 1 and "-4294967295" to 1
    // (a running process), and pass -1 on, for which the null signal probes every process.
    struct Row { juce::String pid; bool recorded; };
    // Text that is no usable id, such as "abc" or a number too large for 64 bits, still shows that
    // a trial was left, so it is recorded. Only an empty text or "0" means no trial. This process
    // and its parent are running, so their trials may still end by themselves.
    const Row rows[] = { { "4294967297", true }, { "-4294967295", true }, { "-1", true }, { "2147483648", true },
                         { "99999999999999999999", true }, { "abc", true }, { "", false }, { "0", false },
                         { juce::String (process::currentId()), false }, { juce::String ((int) ::getppid()), false } };
    for (const auto& row : rows)
    {
        // A new folder for each row, so that a fallback recorded for one cannot be found by the
        // next.
        const TempFolder folder;
        writeSettings (folder.file(), { { "trialPid", row.pid }, { "trialTime", "t" } });
        (void) makeGuard (folder)->shouldStart();
        const auto fallback = readSetting (folder.file(), "fallback");
        EXPECT_EQ (fallback.has_value(), row.recorded) << row.pid;
        if (row.recorded && fallback.has_value())
        {
            // The reason repeats the id as it was stored, not as a parsed number: the row "abc"
            // gives "(process abc, t)".
            EXPECT_EQ (*fallback, "the last start with GL did not finish (process " + row.pid + ", t)");
        }
    }
}

TEST (GlGuardVersions, AFallbackStopsItsOwnVersionAndANewVersionLogsClearsAndStarts)
{
    const TempFolder folder;
    writeSettings (folder.file(), { { "fallback", "no frame 3.0 s after the attach" }, { "fallbackVersion", "1.0.0" },
                                    { "fallbackRenderer", "Old GPU" } });

    // The version matches the stored one, so the fallback holds. Being stopped by it again writes
    // no log line.
    EXPECT_FALSE (makeGuard (folder, "1.0.0")->shouldStart());
    EXPECT_FALSE (folder.file().getChildFile ("GL.log").exists());

    // A different version writes the line first in the log with both numbers and the old renderer,
    // and drops all three keys.
    EXPECT_TRUE (makeGuard (folder, "1.1.0")->shouldStart());
    for (const auto* key : { "fallback", "fallbackVersion", "fallbackRenderer" })
        EXPECT_FALSE (readSetting (folder.file(), key).has_value()) << key;
    const auto lines = logLines (folder.file());
    ASSERT_EQ (lines.size(), 1);
    EXPECT_EQ (logLineBody (lines[0]), "Verdell 1.1.0  Old GPU  a new version (1.1.0, was 1.0.0): GL is tried again");

    EXPECT_TRUE (makeGuard (folder, "1.0.0")->shouldStart()); // cleared for every version
}

TEST (GlGuardVersions, AFallbackClearedByAnotherWriterIsGoneForTheNextDecision)
{
    const TempFolder folder;
    // Made before the file is written and used throughout, so the checks also show that it reads
    // the settings anew for each decision.
    const auto guard = makeGuard (folder);
    writeSettings (folder.file(), { { "fallback", "x" }, { "fallbackVersion", version } });
    EXPECT_FALSE (guard->shouldStart());
    EXPECT_EQ (guard->fallbackReason(), "x");

    // A second settings object plays the other writer. It removes only the fallback itself and
    // leaves fallbackVersion, so a version without a fallback must not stop a start.
    auto other = openSettings (folder.file());
    other->removeValue ("fallback");
    other->save();
    EXPECT_EQ (guard->fallbackReason(), "");
    EXPECT_TRUE (guard->shouldStart());
}

TEST (GlGuardVersions, AnUnreadableSettingsFileReadsAsEmptyAndIsWrittenAnew)
{
    const TempFolder folder;
    // Cut off inside an attribute, so the file cannot be parsed as XML. It has to act like a
    // missing file, and the trial written by watch must then be readable from it.
    folder.file().getChildFile ("GL.settings").replaceWithText ("<PROPERTIES><VALUE name=\"mode\" val");
    const auto guard = makeGuard (folder);
    EXPECT_EQ (guard->readMode(), GlGuard::Mode::automatic);
    EXPECT_TRUE (guard->shouldStart());
    guard->watch (nullptr, nullptr);
    EXPECT_EQ (readSetting (folder.file(), "trialVersion"), version);
}

TEST (GlGuardVersions, OffNeverStartsAndLiveStartsOverAFallback)
{
    const TempFolder folder;
    EXPECT_TRUE (makeGuard (folder)->shouldStart());
    writeSettings (folder.file(), { { "mode", "off" } });
    EXPECT_FALSE (makeGuard (folder)->shouldStart());
    // The stored fallback is for this very version and would stop an automatic start. Mode live
    // passes over it and leaves it in the file.
    writeSettings (folder.file(), { { "mode", "live" }, { "fallback", "x" }, { "fallbackVersion", version } });
    EXPECT_TRUE (makeGuard (folder)->shouldStart());
    EXPECT_EQ (readSetting (folder.file(), "fallback"), "x");
}

TEST (GlGuardTrial, AWatchWritesTheTrialAndTwoGuardsOfOneFolderEndItTogether)
{
    const TempFolder folder;
    // A renderer name from an earlier trial. A new watch must remove it, as the new trial has no
    // name yet and a later fallback would be recorded with the wrong one.
    writeSettings (folder.file(), { { "trialRenderer", "left from before" } });

    auto first = makeGuard (folder);
    auto second = makeGuard (folder);
    first->watch (nullptr, nullptr);
    EXPECT_EQ (readSetting (folder.file(), "trialPid"), juce::String (process::currentId()));
    EXPECT_EQ (readSetting (folder.file(), "trialVersion"), version);
    EXPECT_FALSE (readSetting (folder.file(), "trialRenderer").has_value());
    const auto time = readSetting (folder.file(), "trialTime").value_or ("").toStdString();
    EXPECT_TRUE (std::regex_match (time, std::regex (R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}([+-]\d\d:\d\d|Z))"))) << time;

    // Both guards belong to this process and share one set of trial keys. The keys may go only
    // when the last of them has ended its watch, or a crash during the second start would leave no
    // trace.
    second->watch (nullptr, nullptr);
    first->endWatch();
    EXPECT_FALSE (first->isWatching());
    EXPECT_TRUE (readSetting (folder.file(), "trialPid").has_value()); // the second still judges its start

    second.reset(); // a guard that goes while watching ends its trial too
    for (const auto* key : { "trialPid", "trialTime", "trialVersion", "trialRenderer" })
        EXPECT_FALSE (readSetting (folder.file(), key).has_value()) << key;
}

TEST (GlGuardTrial, AnEndedTrialLeavesAnotherProcessesTrialKeys)
{
    const TempFolder folder;
    auto guard = makeGuard (folder);
    guard->watch (nullptr, nullptr);
    // The parent's id stands in for the other process. The keys are no longer this process's own,
    // so ending the watch must leave them alone.
    writeSettings (folder.file(), { { "trialPid", juce::String ((int) ::getppid()) } }); // another process started since
    guard->endWatch();
    EXPECT_EQ (readSetting (folder.file(), "trialPid"), juce::String ((int) ::getppid()));
}

TEST (GlLogLine, TimeHasMillisecondsAndTheOffsetOrZ)
{
    struct Row { juce::int64 ms; int offset; const char* text; };
    // 1709622489123 ms is 07:08:09.123 UTC on 5 March 2024. An offset of 19800 s is 5:30 and gives
    // 12:38:09; -36000 s goes back to the day before. With -1800 s the hours are zero, so the
    // minus sign must not be taken from them. One millisecond before zero has to round down to
    // second 59 with 999 ms, not towards zero.
    const Row rows[] = { { 0, 0, "1970-01-01T00:00:00.000Z" },
                         { 1709622489123, 3600, "2024-03-05T08:08:09.123+01:00" },
                         { 1709622489123, 19800, "2024-03-05T12:38:09.123+05:30" },
                         { 1709622489123, -1800, "2024-03-05T06:38:09.123-00:30" },
                         { 1709622489123, -36000, "2024-03-04T21:08:09.123-10:00" },
                         { -1, 0, "1969-12-31T23:59:59.999Z" } };
    for (const auto& row : rows)
        EXPECT_EQ (gllog::isoTime (row.ms, row.offset), row.text) << row.ms << " " << row.offset;
}

TEST (GlLogLine, FieldsAreJoinedTrimmedAndEndInCrLf)
{
    // Line breaks become " / ", blank lines between them vanish and each piece is trimmed, so
    // "Mesa\r\n\r\nllvmpipe\n" gives "Mesa / llvmpipe". A field with nothing left, such as the
    // renderer " \n ", gets the text for an unknown one.
    EXPECT_EQ (gllog::formatLine ("T", "Verdell", "1.0.0", "Mesa\r\n\r\nllvmpipe\n", "  first\n \nsecond  "),
               "T  Verdell 1.0.0  Mesa / llvmpipe  first / second\r\n");
    EXPECT_EQ (gllog::formatLine ("T", "Verdell", "1.0.0", " \n ", "why"), "T  Verdell 1.0.0  (renderer unknown)  why\r\n");

    const TempFolder folder;
    const auto guard = makeGuard (folder);
    guard->appendGlLog ("one", "", "");
    // The arguments here run reason, renderer, version, the reverse of their order in formatLine.
    guard->appendGlLog ("two\nlines", "GPU", "2.0.0");
    const auto lines = logLines (folder.file());
    // The break inside the second reason must not make a third line.
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (logLineBody (lines[0]), "Verdell 1.0.0  (renderer unknown)  one"); // the guard's version for none
    EXPECT_EQ (logLineBody (lines[1]), "Verdell 2.0.0  GPU  two / lines");
}
