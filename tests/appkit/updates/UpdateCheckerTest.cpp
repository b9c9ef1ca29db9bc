// The checker driven through its request factory: what it asks for, when it asks nothing,
// how it reads a body, what it stores, and how it ends. The fake requests never touch the
// network.

#include "appkit/updates/UpdateChecker.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using brisquel::appkit::UpdateChecker;
using Result = UpdateChecker::Result;

namespace
{
// Newer than the 1.0.0 build of the fixture and without a "url", so results show the configured
// product page.
const std::string siteAnswer = R"({"schema":1,"latest":"1.2.3","outdated":true,"notes":"Notes"})";
const std::string githubAnswer = R"({"tag_name":"v1.2.3","html_url":"https://github.com/q/app/releases/tag/v1.2.3","name":"Spring"})";

// What a fake request does.
struct Script
{
    // False makes the factory return null; the call is still recorded in Log::urls.
    bool makes = true;          // the factory returns a request
    bool opens = true;
    int status = 200;
    std::string body;
    bool complete = true;       // isComplete once the body is read
    bool waitsInOpen = false;   // open() blocks until cancelled or released
    bool trickles = false;      // read() hands out one byte every 5 ms, for ever
    bool ignoresCancel = false; // open() stays until released, cancelled or not
};

// Shared by the test and every fake it makes; the fakes may outlive nothing, but a
// checker's thread can still hold one while the test looks.
struct Log
{
    // Guards the three vectors and `released`. The counters are atomic instead, because tests poll
    // them while the checker's thread is still at work.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> urls;
    std::vector<std::string> headers;
    std::vector<int> timeouts;
    // Nothing resets it, so after release() later requests of the same test pass through open()
    // without waiting.
    bool released = false;
    // Counts requests handed out, while `urls` also grows when the factory returns null.
    std::atomic<int> made { 0 };
    std::atomic<int> cancels { 0 };
    // Raised on entry to open(), before any waiting, so a test can tell that the checker's thread
    // is inside the call; `opened` follows once the wait is over, whatever open() then returns.
    std::atomic<int> opening { 0 };
    std::atomic<int> opened { 0 };
    std::atomic<std::size_t> trickled { 0 };

    // The flag is set under the lock so that a waiter cannot test it, find it false and then miss
    // the notification before it sleeps.
    void release()
    {
        const std::lock_guard<std::mutex> hold (lock);
        released = true;
        changed.notify_all();
    }
};

// A request driven by a Script, used in the order open, statusCode, read until it returns 0,
// isComplete. Those run on the checker's thread, while cancel() may come from another one;
// `cancelled` is therefore atomic, and `position` needs no lock because cancel() leaves it alone.
class FakeRequest final : public UpdateChecker::Request
{
public:
    // Holds its own share of the log and its own copy of the script, so a test may change its
    // script for the next check without touching a request already made.
    FakeRequest (std::shared_ptr<Log> logToUse, Script scriptToUse)
        : log (std::move (logToUse)), script (std::move (scriptToUse)) {}

    bool open() override
    {
        ++log->opening;
        if (script.waitsInOpen)
        {
            std::unique_lock<std::mutex> hold (log->lock);
            // Bounded so that a broken checker fails the test instead of hanging it.
            log->changed.wait_for (hold, std::chrono::seconds (20), [this] {
                return (cancelled.load() && ! script.ignoresCancel) || log->released;
            });
        }
        ++log->opened;
        // A cancelled request reports failure even if the script says it opens, unless it ignores
        // its cancel; then the script alone decides.
        return script.opens && (script.ignoresCancel || ! cancelled.load());
    }

    int statusCode() override { return script.status; }

    int read (void* buffer, int maxBytes) override
    {
        // 0 means the end of the body, so a cancelled read looks like a body cut short, and
        // isComplete() is what tells the two apart.
        if ((cancelled.load() && ! script.ignoresCancel) || maxBytes <= 0)
            return 0;
        if (script.trickles)
        {
            // At 5 ms a byte, the 1048576 bytes of a full mebibyte would take about 87 minutes, so
            // a deadline of seconds is reached long before the size limit. The scripted body is
            // not used in this mode.
            juce::Thread::sleep (5);
            *static_cast<char*> (buffer) = ' ';
            ++log->trickled;
            return 1;
        }
        // The count is capped by what remains, so `position` cannot pass the size and the
        // subtraction cannot wrap. At the end it gives 0, which ends the reading.
        const auto count = std::min ((std::size_t) maxBytes, script.body.size() - position);
        std::memcpy (buffer, script.body.data() + position, count);
        position += count;
        return (int) count;
    }

    bool isComplete() override
    {
        return (script.ignoresCancel || ! cancelled.load()) && script.complete && position == script.body.size();
    }

    void cancel() override
    {
        // Set before the lock is taken: a waiter in open() either sees the flag when it tests its
        // condition or is already asleep when notify_all comes. Notifying without the lock could
        // fall between the two and leave it waiting for the full 20 s.
        cancelled.store (true);
        ++log->cancels;
        const std::lock_guard<std::mutex> hold (log->lock);
        log->changed.notify_all();
    }

private:
    std::shared_ptr<Log> log;
    Script script;
    std::size_t position = 0;
    std::atomic<bool> cancelled { false };
};

// Gives each test a settings file, a log and a script of its own, since GoogleTest makes a new
// fixture object per test. The configurations capture `this`, so a checker must be gone before its
// fixture; the tests keep theirs as locals.
class UpdateCheckerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        settings = std::make_unique<juce::PropertiesFile> (settingsPath.getFile(), options);
    }

    // Picks the source by the fields it fills: a product id and page for the site, a repository
    // for GitHub. The time-out is left at its default, which SiteRequest pins to 5000.
    UpdateChecker::Config config (bool site)
    {
        UpdateChecker::Config c;
        c.name = "Verdell";
        c.version = "v1.0.0-0-g1a2b3c4";
        if (site)
        {
            c.siteProductId = "verdell";
            c.productPage = "https://quorvane.com/brisquel/verdell";
        }
        else
            c.repository = "q/app";
        c.settings = [this] { return settings.get(); };
        // Records what was asked before deciding whether to return a request. It reads `script`
        // without a lock, so tests set the script before they start a check.
        c.makeRequest = [this] (const juce::String& url, const juce::String& headers, int timeoutMs)
            -> std::unique_ptr<UpdateChecker::Request> {
            {
                const std::lock_guard<std::mutex> hold (log->lock);
                log->urls.push_back (url.toStdString());
                log->headers.push_back (headers.toStdString());
                log->timeouts.push_back (timeoutMs);
            }
            if (! script.makes)
                return nullptr;
            ++log->made;
            return std::make_unique<FakeRequest> (log, script);
        };
        return c;
    }

    // Runs one check by hand and waits for its answer.
    std::optional<Result> check (UpdateChecker& checker)
    {
        // Stays empty if no answer comes within 20 s, so callers can tell a missing answer from a
        // failed one. The callback needs the message loop, which pumpUntil keeps running while it
        // waits.
        std::optional<Result> answer;
        checker.checkNow ([&answer] (const Result& r) { answer = r; });
        verdell::test::pumpUntil ([&answer] { return answer.has_value(); }, 20000);
        return answer;
    }

    // For tests that need just the answer: the checker is built and destroyed within the call, so
    // its constructor and teardown run each time too.
    std::optional<Result> check (UpdateChecker::Config c)
    {
        UpdateChecker checker (std::move (c));
        return check (checker);
    }

    // Reads the same PropertiesFile object that the checker gets through its configuration, so a
    // value the checker stores is visible at once. A missing key reads as "".
    juce::String stored (const char* key) const { return settings->getValue (key); }

    // Every checker reloads the file when it is made, so the test's changes go to disk.
    void put (const char* key, const juce::String& value)
    {
        settings->setValue (key, value);
        // Without this write, the reload in the next checker's constructor would bring back the
        // old file content.
        settings->saveIfNeeded();
    }

    void drop (const char* key)
    {
        settings->removeValue (key);
        settings->saveIfNeeded();
    }

    // Declared before `settings`, because members are destroyed in reverse order: the properties
    // file is let go first and the temporary file deleted afterwards.
    juce::TemporaryFile settingsPath { ".settings" };
    std::unique_ptr<juce::PropertiesFile> settings;
    std::shared_ptr<Log> log = std::make_shared<Log>();
    Script script;
};
} // namespace

TEST_F (UpdateCheckerTest, SiteRequest)
{
    script.body = siteAnswer;
    const auto answer = check (config (true));
    ASSERT_TRUE (answer.has_value());
    EXPECT_TRUE (answer->ok);
    EXPECT_TRUE (answer->reached);
    EXPECT_TRUE (answer->newer);
    EXPECT_EQ (answer->latestVersion, "1.2.3");
    EXPECT_EQ (answer->pageUrl, "https://quorvane.com/brisquel/verdell");
    EXPECT_EQ (answer->releaseName, "Notes");

    ASSERT_EQ (log->urls.size(), 1u);
    // The build calls itself v1.0.0-0-g1a2b3c4, but just the three numbers are sent.
    EXPECT_EQ (log->urls[0], "https://quorvane.com/api/latest?product=verdell&v=1.0.0");
    // The lines are joined by CR LF with none after the last one.
    EXPECT_EQ (log->headers[0], "User-Agent: Verdell-UpdateChecker\r\nAccept: application/json");
    EXPECT_EQ (log->timeouts[0], 5000);
}

TEST_F (UpdateCheckerTest, GitHubRequests)
{
    script.body = githubAnswer;
    auto latest = config (false);
    const auto answer = check (latest);
    ASSERT_TRUE (answer.has_value());
    EXPECT_TRUE (answer->ok);
    EXPECT_EQ (answer->pageUrl, "https://github.com/q/app/releases/tag/v1.2.3");

    auto list = config (false);
    // A prefix changes the question: /releases/latest could name a release of another product in
    // the same repository, so a list is fetched and searched instead. The body has to become an
    // array to match.
    list.tagPrefix = "app-";
    script.body = R"([{"tag_name":"app-v1.2.3"}])";
    EXPECT_TRUE (check (list)->ok);

    ASSERT_EQ (log->urls.size(), 2u);
    EXPECT_EQ (log->urls[0], "https://api.github.com/repos/q/app/releases/latest");
    EXPECT_EQ (log->urls[1], "https://api.github.com/repos/q/app/releases?per_page=20");
    EXPECT_EQ (log->headers[0], "User-Agent: Verdell-UpdateChecker\r\nAccept: application/vnd.github+json\r\n"
                                "X-GitHub-Api-Version: 2022-11-28");
}

TEST_F (UpdateCheckerTest, HeaderLinesAndTimeOuts)
{
    // Time-outs are held between 1000 and 30000 ms, so 200 is raised and 60000 lowered. Spaces and
    // line breaks are taken out of the name: "Bad\r\nX-Injected: 1\n" becomes "BadX-Injected:1"
    // and cannot start a header line of its own.
    const struct { const char* name; int timeoutMs; const char* agent; int sent; } cases[] = {
        { "Verdell", 200, "User-Agent: Verdell-UpdateChecker", 1000 },
        { "Kit App Pro", 60000, "User-Agent: KitAppPro-UpdateChecker", 30000 },
        { "Bad\r\nX-Injected: 1\n", 5000, "User-Agent: BadX-Injected:1-UpdateChecker", 5000 },
    };
    script.body = siteAnswer;
    for (const auto& c : cases)
    {
        auto cfg = config (true);
        cfg.name = c.name;
        cfg.timeoutMs = c.timeoutMs;
        UpdateChecker checker (std::move (cfg));
        // The limit is applied to the stored configuration and not just to the request.
        EXPECT_EQ (checker.getConfig().timeoutMs, c.sent);
        ASSERT_TRUE (check (checker).has_value());
        EXPECT_EQ (log->timeouts.back(), c.sent);
        const auto headers = juce::String (log->headers.back());
        EXPECT_EQ (headers.upToFirstOccurrenceOf ("\r\n", false, false).toStdString(), c.agent);
        // Exactly the agent and Accept lines; a line break left in the name would make a third.
        EXPECT_EQ (juce::StringArray::fromLines (headers).size(), 2);
    }
}

TEST_F (UpdateCheckerTest, InvalidProductIdsAndSiteUrlsMakeNoRequest)
{
    // The first four rows spoil the id and keep a good URL, so the host is still reported although
    // no request may follow. The others spoil the URL, which has to be lower-case https with a
    // bare host: no slash, port, user, or dot or hyphen at the start, no dot at the end, and at
    // most 253 characters.
    const struct { std::string id; std::string siteUrl; std::string host; } cases[] = {
        { std::string (65, 'a'), "https://quorvane.com", "quorvane.com" },
        { "Verdell", "https://quorvane.com", "quorvane.com" },
        { "-verdell", "https://quorvane.com", "quorvane.com" },
        { "ver_dell", "https://quorvane.com", "quorvane.com" },
        { "verdell", "https://quorvane.com/", "" },
        { "verdell", "https://quorvane.com:443", "" },
        { "verdell", "http://quorvane.com", "" },
        { "verdell", "https://Quorvane.com", "" },
        { "verdell", "https://", "" },
        { "verdell", "https://.quorvane.com", "" },
        { "verdell", "https://-quorvane.com", "" },
        { "verdell", "https://quorvane.com.", "" },
        { "verdell", "https://user@quorvane.com", "" },
        { "verdell", "https://" + std::string (254, 'a'), "" },
    };
    for (const auto& c : cases)
    {
        auto cfg = config (true);
        cfg.siteProductId = c.id;
        cfg.siteUrl = c.siteUrl;
        UpdateChecker checker (std::move (cfg));
        EXPECT_EQ (checker.requestHost().toStdString(), c.host) << c.siteUrl;
        const auto answer = check (checker);
        ASSERT_TRUE (answer.has_value());
        EXPECT_FALSE (answer->ok);
        // The callback still gets an answer, one that says no server was reached.
        EXPECT_FALSE (answer->reached);
    }
    // Counts calls of the factory, so the refusal came before any request was even asked for.
    EXPECT_EQ (log->urls.size(), 0u);

    // The longest valid id and host still ask.
    auto longest = config (true);
    // 64 and 253 are the last accepted lengths; 65 and 254 are refused in the table above.
    longest.siteProductId = std::string (64, 'z');
    longest.siteUrl = "https://" + std::string (253, 'a');
    script.body = siteAnswer;
    EXPECT_TRUE (check (longest)->ok);
    EXPECT_EQ (log->urls.size(), 1u);
}

TEST_F (UpdateCheckerTest, AnsweredFailuresCountAsReached)
{
    // Newer than the 1.0.0 build, so the constructors of the checkers below keep it, and a change
    // could come just from a failed check.
    put ("updateLastSeenLatest", "9.9.9");
    for (const int status : { 304, 404, 500 })
    {
        script.status = status;
        // A body that would pass with status 200, so the status alone makes the check fail.
        script.body = siteAnswer;

        // Removes the time a previous round wrote, so that the value read below must come from
        // this check.
        drop ("updateLastCheckEpoch");
        const auto site = check (config (true));
        ASSERT_TRUE (site.has_value());
        EXPECT_FALSE (site->ok);
        EXPECT_TRUE (site->reached);
        EXPECT_GT (stored ("updateLastCheckEpoch").getLargeIntValue(), 0) << "a site check that reached the server counts";

        drop ("updateLastCheckEpoch");
        script.body = githubAnswer;
        const auto github = check (config (false));
        EXPECT_FALSE (github->ok);
        EXPECT_TRUE (github->reached);
        EXPECT_EQ (stored ("updateLastCheckEpoch"), "") << "a GitHub check counts only when it succeeded";
    }
    EXPECT_EQ (stored ("updateLastSeenLatest"), "9.9.9") << "a failed check leaves the newest version alone";
}

TEST_F (UpdateCheckerTest, UnopenedOrMissingRequestsAreNotReached)
{
    script.opens = false;
    const auto unopened = check (config (true));
    EXPECT_FALSE (unopened->ok);
    EXPECT_FALSE (unopened->reached);
    EXPECT_EQ (stored ("updateLastCheckEpoch"), "");

    script.makes = false;
    const auto none = check (config (true));
    EXPECT_FALSE (none->ok);
    EXPECT_FALSE (none->reached);
    // Both checks asked the factory: one got a request that did not open, the other none.
    EXPECT_EQ (log->urls.size(), 2u);
}

TEST_F (UpdateCheckerTest, BodyCompleteness)
{
    // Spaces after the closing brace keep the JSON valid, so size is all that changes. `size` must
    // not be smaller than the answer, or the subtraction would wrap.
    const auto padded = [] (std::size_t size) { return siteAnswer + std::string (size - siteAnswer.size(), ' '); };
    const int mib = UpdateChecker::maxBodyBytes;

    // One byte under 1 MiB passes and exactly 1 MiB fails, even with the request calling itself
    // complete. The explicit 7 covers the zero, 0xff and " junk", which a plain literal would lose
    // at its zero. GitHub bodies are read up to that zero, while the site parser refuses one.
    const struct { bool site; std::string body; bool complete; bool ok; } cases[] = {
        { true, padded ((std::size_t) mib - 1), true, true },
        { true, padded ((std::size_t) mib), true, false },       // 1 MiB is never complete
        { true, siteAnswer, false, false },                      // a cut body
        { true, "", true, false },
        { false, githubAnswer, false, true },                    // GitHub answers need no completeness
        { false, githubAnswer + std::string ("\0\xff junk", 7), true, true }, // read up to the first zero byte
        { false, R"({"tag_name":"v1.2.3","name":"bad )" "\xc3\x28" R"("})", true, false }, // not UTF-8
        { false, "", true, false },
    };
    for (const auto& c : cases)
    {
        script.body = c.body;
        script.complete = c.complete;
        const auto answer = check (config (c.site));
        ASSERT_TRUE (answer.has_value());
        // Prints the size, since two of the bodies are about a mebibyte long.
        EXPECT_EQ (answer->ok, c.ok) << c.body.size();
        EXPECT_TRUE (answer->reached);
    }
}

TEST_F (UpdateCheckerTest, DeadlineEndsABodyThatNeverEnds)
{
    script.trickles = true;
    auto cfg = config (true);
    // The shortest time-out the checker accepts, to keep the test quick.
    cfg.timeoutMs = 1000;
    const auto answer = check (cfg);
    ASSERT_TRUE (answer.has_value());
    EXPECT_FALSE (answer->ok);
    // The status had arrived before the deadline passed, so the server counts as reached.
    EXPECT_TRUE (answer->reached);
    // Nothing else could have ended the read: the body stayed far below 1 MiB and nobody
    // cancelled the request.
    EXPECT_LT (log->trickled.load(), (std::size_t) UpdateChecker::maxBodyBytes);
    EXPECT_GT (log->trickled.load(), 0u);
    EXPECT_EQ (log->cancels.load(), 0);
}

TEST_F (UpdateCheckerTest, ASecondCheckNowJoinsTheFirst)
{
    script.body = siteAnswer;
    // Keeps the first check unfinished, so the second call cannot come after its end and start a
    // check of its own.
    script.waitsInOpen = true;
    UpdateChecker checker (config (true));

    int firstCalls = 0, secondCalls = 0;
    checker.checkNow ([&] (const Result&) { ++firstCalls; });
    checker.checkNow ([&] (const Result& r) { ++secondCalls; EXPECT_TRUE (r.ok); });
    // Waits until the checker's thread is inside open(), then lets it go.
    ASSERT_TRUE (verdell::test::pumpUntil ([&] { return log->opening.load() == 1; }));
    log->release();
    ASSERT_TRUE (verdell::test::pumpUntil ([&] { return secondCalls == 1; }, 20000));
    // Gives a late second delivery time to arrive, so that the counts below would show it.
    verdell::test::pumpMessages (50);

    // The later callback replaces the earlier one: one request, one delivery, and the first caller
    // hears nothing.
    EXPECT_EQ (firstCalls, 0);
    EXPECT_EQ (secondCalls, 1);
    EXPECT_EQ (log->made.load(), 1);
}

TEST_F (UpdateCheckerTest, ACheckAskedForFromTheCallbackRuns)
{
    script.body = siteAnswer;
    UpdateChecker checker (config (true));
    int answers = 0;
    // By the time the callback runs, the first check must be over. If it still counted as running,
    // the inner call would join it and wait for an answer already given; two requests show that a
    // new check began.
    checker.checkNow ([&] (const Result&) {
        ++answers;
        checker.checkNow ([&] (const Result&) { ++answers; });
    });
    EXPECT_TRUE (verdell::test::pumpUntil ([&] { return answers == 2; }, 20000));
    EXPECT_EQ (log->made.load(), 2);
}

TEST_F (UpdateCheckerTest, DestructionCancelsTheOpenRequest)
{
    script.body = siteAnswer;
    script.waitsInOpen = true;
    int calls = 0;
    {
        UpdateChecker checker (config (true));
        checker.checkNow ([&] (const Result&) { ++calls; });
        // Destroying the checker before the request is open might leave nothing to cancel, so the
        // test waits for open() first. The checker then goes at the closing brace.
        ASSERT_TRUE (verdell::test::pumpUntil ([&] { return log->opening.load() == 1; }));
    }
    EXPECT_EQ (log->cancels.load(), 1);
    verdell::test::pumpMessages (100);
    // An answer already queued for the message loop must be dropped along with its checker, hence
    // the pumping before this count.
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (stored ("updateLastCheckEpoch"), "");
}

TEST_F (UpdateCheckerTest, TeardownOutwaitsARequestThatIgnoresItsCancel)
{
    // The request holds the thread past the bounded wait (1000 + 3000 ms here); the
    // checker must not free what the thread still reads (ASan would see it).
    script.body = siteAnswer;
    script.waitsInOpen = true;
    script.ignoresCancel = true;
    // Declared outside the block because the thread has to keep running while the checker's
    // destructor waits inside it.
    std::thread releaser;
    int calls = 0;
    {
        auto cfg = config (true);
        cfg.timeoutMs = 1000;
        UpdateChecker checker (std::move (cfg));
        checker.checkNow ([&] (const Result&) { ++calls; });
        ASSERT_TRUE (verdell::test::pumpUntil ([&] { return log->opening.load() == 1; }));
        // Started last, just before the destructor runs. Its 4500 ms outlast the 4000 ms of the
        // bounded wait, so teardown has to go on waiting beyond it.
        releaser = std::thread ([this] {
            juce::Thread::sleep (4500);
            log->release();
        });
    }
    // `opened` rises when open() stops waiting. A 1 right after the block means the destructor did
    // not return before the request did.
    EXPECT_EQ (log->opened.load(), 1) << "the checker went before its request returned";
    // A std::thread that is still joinable when destroyed ends the program.
    releaser.join();
    verdell::test::pumpMessages (100);
    EXPECT_EQ (calls, 0);
}

TEST_F (UpdateCheckerTest, DeliveryStoresTheNewestVersionSeen)
{
    script.body = siteAnswer; // 1.2.3
    {
        UpdateChecker checker (config (true));
        // Nothing is stored yet, so the checker knows of no newer release until a check has
        // delivered one.
        EXPECT_FALSE (checker.newerReleaseKnown());
        ASSERT_TRUE (check (checker)->newer);
        EXPECT_EQ (stored ("updateLastSeenLatest"), "1.2.3");
        EXPECT_TRUE (checker.newerReleaseKnown());
    }
    // The time is in milliseconds since 1970, the unit the automatic check compares with.
    const auto written = stored ("updateLastCheckEpoch").getLargeIntValue();
    EXPECT_GT (written, 0);
    EXPECT_LE (written, juce::Time::currentTimeMillis());

    // A build at that version no longer counts it as newer, and its check removes it.
    auto current = config (true);
    current.version = "1.2.3";
    // Stored before the next line builds the checker, because the constructor is what removes it.
    put ("updateLastSeenLatest", "1.2.3");
    UpdateChecker checker (std::move (current));
    EXPECT_EQ (stored ("updateLastSeenLatest"), "") << "the constructor drops a version that is not newer";
    // Put back after construction, so that the removal expected below must come from the check's
    // delivery.
    put ("updateLastSeenLatest", "1.2.3");
    const auto answer = check (checker);
    EXPECT_TRUE (answer->ok);
    EXPECT_FALSE (answer->newer);
    EXPECT_EQ (stored ("updateLastSeenLatest"), "");
    EXPECT_FALSE (checker.newerReleaseKnown());
}

TEST_F (UpdateCheckerTest, TheConstructorKeepsOnlyANewerStoredVersion)
{
    // Equal or older versions go and a newer one stays. Text that is no version is removed as
    // well, so it cannot linger as a supposed update.
    const struct { const char* version; const char* stored; bool kept; } cases[] = {
        { "v1.2.0", "1.2.0", false },
        { "v1.2.0", "1.1.9", false },
        { "v1.2.0", "1.3.0", true },
        { "v1.0.0-0-g1a2b3c4", "1.0.0", true }, // a suffixed build counts every release as newer
        { "v1.0.0", "garbage", false },
    };
    for (const auto& c : cases)
    {
        put ("updateLastSeenLatest", c.stored);
        auto cfg = config (true);
        cfg.version = c.version;
        const UpdateChecker checker (std::move (cfg));
        EXPECT_EQ (stored ("updateLastSeenLatest").isNotEmpty(), c.kept) << c.version << " " << c.stored;
        EXPECT_EQ (checker.newerReleaseKnown(), c.kept);
    }
}

TEST_F (UpdateCheckerTest, AutomaticCheckGate)
{
    script.body = siteAnswer;
    // Taken once, so the rows are measured from the same moment; the second added to the "over a
    // day" row keeps it clear of the boundary.
    const auto now = juce::Time::currentTimeMillis();
    const juce::int64 day = 86400000;
    const juce::int64 hour = 3600000;

    // A check is due a day after the last one: an hour ago and 23 hours ago (now - day + hour)
    // block, a day and a second does not. A time slightly ahead, as after a clock change, still
    // blocks, but two days ahead is not believed and the check starts; otherwise a wrong clock
    // could hold checks off for long.
    const struct { const char* autoCheck; juce::String epoch; bool starts; } cases[] = {
        { nullptr, {}, true },                                // nothing stored: on, last check at 0
        { "0", {}, false },                                   // switched off
        { "1", juce::String (now - hour), false },            // checked an hour ago
        { "1", juce::String (now - day - 1000), true },
        { "1", juce::String (now + hour), false },            // an hour ahead: blocks for 25 hours
        { "1", juce::String (now - day + hour), false },
        { "1", "garbled", true },
        { "1", "99999999999999999999999999", true },          // past every clock: never written by a check
        { "1", juce::String (now + 2 * day), true },
        { "1", "-99999999999999999999999999", true },
    };
    for (const auto& c : cases)
    {
        // The previous row's check wrote its own time, which would block the next row. Clearing
        // also gives the first row its empty settings.
        settings->clear();
        settings->saveIfNeeded();
        if (c.autoCheck != nullptr)
            put ("updateAutoCheck", c.autoCheck);
        if (c.epoch.isNotEmpty())
            put ("updateLastCheckEpoch", c.epoch);

        // Made after the values are on disk, because it reloads the file.
        UpdateChecker checker (config (true));
        // The log counts across all rows, so each row looks at the difference.
        const int before = log->made.load();
        std::optional<Result> answer;
        EXPECT_EQ (checker.startAutomaticCheck ([&] (const Result& r) { answer = r; }), c.starts) << c.epoch;
        if (c.starts)
        {
            EXPECT_TRUE (verdell::test::pumpUntil ([&] { return answer.has_value(); }, 20000));
        }
        EXPECT_EQ (log->made.load() - before, c.starts ? 1 : 0) << c.epoch;
    }

    // No settings at all: no automatic check, though a check by hand still runs.
    auto bare = config (true);
    bare.settings = nullptr;
    UpdateChecker checker (std::move (bare));
    // Without settings there is no record of the last check or of the user's choice, so the
    // automatic check stays off.
    EXPECT_FALSE (checker.startAutomaticCheck ({}));
    EXPECT_FALSE (checker.newerReleaseKnown());
    EXPECT_TRUE (check (checker)->ok);
}
