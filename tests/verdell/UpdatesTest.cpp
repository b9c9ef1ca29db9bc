// The process's update store and the daily gate, through the processor as the editor uses
// them. Requests come from a fake factory that answers at once; nothing touches the network.

#include "tests/appkit/gl/GlTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "verdell/BuildFacts.h"
#include "verdell/Updates.h"
#include "verdell/VerdellProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using brisquel::appkit::UpdateChecker;
using brisquel::test::ScopedEnv;
using verdell::Updates;
using verdell::VerdellProcessor;

namespace
{
// The hooked clock and the stored check times both count milliseconds, so 25 * hourMs is
// 90,000,000, one hour more than a day.
constexpr juce::int64 hourMs = 3600000;

// Answers one site request with a newer release, at once.
class AnswerRequest final : public UpdateChecker::Request
{
public:
    bool open() override { return true; }
    int statusCode() override { return 200; }
    // Hands the body out in pieces no longer than `maxBytes` and moves `position` on by what it
    // copied. The body has 45 bytes, so a 32-byte buffer would get 32, then 13, then 0, and
    // `isComplete` turns true after the second read.
    int read (void* buffer, int maxBytes) override
    {
        const auto count = std::min ((std::size_t) maxBytes, body.size() - position);
        std::memcpy (buffer, body.data() + position, count);
        position += count;
        return (int) count;
    }
    bool isComplete() override { return position == body.size(); }
    void cancel() override {}

private:
    // The tests rely on 1.2.3 being newer than the build under test; a build at or past it would
    // no longer know of a newer release.
    const std::string body = R"({"schema":1,"latest":"1.2.3","outdated":true})";
    std::size_t position = 0;
};

class UpdatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hook counts a request when it is made, not when it is answered, so a check that
        // starts wrongly shows up even if its answer is never read. It captures the fixture, so it
        // must not outlive it.
        Updates::requestHook() = [this] (const juce::String&, const juce::String&, int) {
            ++requests;
            return std::make_unique<AnswerRequest>();
        };
        Updates::clockHook() = [this] { return clock.load(); };
    }

    void TearDown() override
    {
        // Empty functions replace the lambdas, which would otherwise keep a pointer to a fixture
        // that is about to be destroyed.
        Updates::requestHook() = {};
        Updates::clockHook() = {};
    }

    // Every answer names a newer release, and its delivery stores it: `expectCheck` clears
    // that key, runs `start` and waits for the key to come back.
    template <typename Start>
    static bool expectCheck (Start&& start)
    {
        // A key left by an earlier answer would end the wait at once and pass a check that never
        // ran.
        drop ("updateLastSeenLatest");
        start();
        return verdell::test::pumpUntil ([] {
            return Updates::sharedStore()->settings().containsKey ("updateLastSeenLatest");
        }, 10000);
    }

    // Saves at once because the store may be released when this returns. The next `sharedStore`
    // call then builds a new one, which has to find the value in the file.
    static void put (const char* key, const juce::var& value)
    {
        auto store = Updates::sharedStore();
        store->settings().setValue (key, value);
        store->settings().saveIfNeeded();
    }

    static void drop (const char* key)
    {
        auto store = Updates::sharedStore();
        store->settings().removeValue (key);
        store->settings().saveIfNeeded();
    }

    // Must stay the first member: `home` and `glDir` take their paths from it, and as members are
    // destroyed in reverse order, it goes after both.
    const brisquel::test::TempFolder temp;
    const ScopedEnv home { "HOME", temp.file().getChildFile ("home").getFullPathName().toStdString() };
    const ScopedEnv glDir { "BRISQUEL_GL_DIR", temp.file().getChildFile ("settings").getFullPathName().toStdString() };
    std::atomic<int> requests { 0 };
    // Starts at the real time so the process gate, which reads this clock, and the settings gate
    // agree until a test moves one of them.
    std::atomic<juce::int64> clock { juce::Time::currentTimeMillis() };
};
} // namespace

TEST_F (UpdatesTest, SettingsFileIsTheSiblingOfViewSettings)
{
    EXPECT_EQ (Updates::settingsFileLocation().getParentDirectory(), temp.file().getChildFile ("settings"));
    EXPECT_EQ (Updates::settingsFileLocation().getFileName(), "Update.settings");
}

TEST_F (UpdatesTest, OneStorePerProcessWhileHeld)
{
    auto first = Updates::sharedStore();
    auto second = Updates::sharedStore();
    EXPECT_EQ (first.get(), second.get());
    // The flag marks this very object. Were the store merely found again after both pointers are
    // gone, the flag would still be true.
    first->started = true;
    first.reset();
    second.reset();
    EXPECT_FALSE (Updates::sharedStore()->started) << "a store made again starts afresh";
}

TEST_F (UpdatesTest, OneStoreFromManyThreads)
{
    for (int round = 0; round < 20; ++round)
    {
        // Sized before the threads start, so each thread writes its own element and nothing is
        // reallocated. The vector dies with the round and releases the store, so the next round
        // races to create it again.
        std::vector<std::shared_ptr<Updates::Store>> seen (8);
        std::vector<std::thread> threads;
        std::atomic<bool> go { false };
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back ([&seen, &go, i] {
                // Threads wait here until the last one exists; without this the first could finish
                // before the others begin, and the calls would hardly overlap.
                while (! go.load())
                    std::this_thread::yield();
                seen[i] = Updates::sharedStore();
            });
        go = true;
        for (auto& t : threads)
            t.join();
        // The elements still own their stores here, so two different stores could not pass as one
        // by reusing a freed address.
        for (const auto& store : seen)
            ASSERT_EQ (store.get(), seen.front().get()) << round;
    }
}

TEST_F (UpdatesTest, ProcessorCheckerUsesTheBuildVersionAndTheSite)
{
    VerdellProcessor p;
    const auto& config = p.updateChecker().getConfig();
    EXPECT_EQ (config.version, verdell::BuildFacts::versionText());
    EXPECT_EQ (config.name, "Verdell");
    EXPECT_EQ (config.siteProductId, "verdell");
    EXPECT_TRUE (config.productPage.endsWith ("/brisquel/verdell"));
    EXPECT_EQ (&p.updateChecker(), &p.updateChecker()) << "made once";
}

TEST_F (UpdatesTest, TwoProcessorsCheckOnceADayAndAgainAfterADay)
{
    VerdellProcessor first, second;
    ASSERT_TRUE (expectCheck ([&] { first.checkForUpdatesDaily(); }));
    EXPECT_EQ (requests.load(), 1);
    // Only the process gate holds the second editor back now.
    drop ("updateLastCheckEpoch");
    // With the stored time gone the settings gate would let this through, so a count that stays at
    // one is the process gate's work, for either processor.
    second.checkForUpdatesDaily();
    first.checkForUpdatesDaily();
    verdell::test::pumpMessages (50);
    EXPECT_EQ (requests.load(), 1);

    // 25 hours on, the process gate opens; the settings gate reads the system clock, so
    // the stored time goes back instead.
    clock += 25 * hourMs;
    put ("updateLastCheckEpoch", juce::String (juce::Time::currentTimeMillis()));
    second.checkForUpdatesDaily();
    verdell::test::pumpMessages (50);
    EXPECT_EQ (requests.load(), 1) << "the settings gate still holds";
    put ("updateLastCheckEpoch", juce::String (juce::Time::currentTimeMillis() - 25 * hourMs));
    ASSERT_TRUE (expectCheck ([&] { second.checkForUpdatesDaily(); }));
    EXPECT_EQ (requests.load(), 2);

    // A last start in the future (the clock went back) does not hold the next one.
    clock -= 48 * hourMs;
    // The clock went 25 hours forward and 48 back, so it stands 23 hours before its start, and the
    // process's last check lies 48 hours ahead of it. Dropping the stored time leaves that gate as
    // the one being tested.
    drop ("updateLastCheckEpoch");
    ASSERT_TRUE (expectCheck ([&] { first.checkForUpdatesDaily(); }));
    EXPECT_EQ (requests.load(), 3);
}

TEST_F (UpdatesTest, SwitchedOffChecksOnlyByHand)
{
    put ("updateAutoCheck", false);
    VerdellProcessor p;
    p.checkForUpdatesDaily();
    verdell::test::pumpMessages (50);
    EXPECT_EQ (requests.load(), 0);

    bool answered = false;
    // A check by hand passes the switch that stopped the daily one, yet it still records its time,
    // as the stored epoch below shows. `answered` turns true just for a good result.
    p.updateChecker().checkNow ([&answered] (const UpdateChecker::Result& r) { answered = r.ok; });
    verdell::test::pumpUntil ([&answered] { return answered; });
    EXPECT_EQ (requests.load(), 1);
    EXPECT_TRUE (Updates::sharedStore()->settings().getValue ("updateLastCheckEpoch").isNotEmpty());
    EXPECT_TRUE (p.updateChecker().newerReleaseKnown()) << "1.2.3 is newer than this build";
}

TEST_F (UpdatesTest, MissingOrUnreadableSettingsCheckAtFirstOpening)
{
    const auto file = Updates::settingsFileLocation();
    // The null entry stands for no file at all. Its cast gives the list one element type, which a
    // bare `nullptr` next to string literals would not.
    for (const char* bytes : { (const char*) nullptr, "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=", "\x01\x02 not xml" })
    {
        SCOPED_TRACE (bytes != nullptr ? bytes : "(missing)");
        file.deleteFile();
        if (bytes != nullptr)
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText (bytes));
        }
        const int before = requests.load();
        {
            // The inner scope ends the processor before the next round, so the store goes with it
            // and the next one reads the newly written file with its process gate open.
            VerdellProcessor p;
            EXPECT_TRUE (expectCheck ([&] { p.checkForUpdatesDaily(); }));
        }
        EXPECT_EQ (requests.load(), before + 1);
    }
}

TEST_F (UpdatesTest, StoredCheckTimes)
{
    const auto now = juce::Time::currentTimeMillis();
    struct Row { juce::String stored; bool checks; };
    // Text that is no number and times absurdly far off count as no time at all, so a check is
    // due. Two hours ago is within the day and holds the check back; 25 hours ago does not.
    const Row rows[] = {
        { "garbage", true },
        { "12abc", true },
        { "", true },
        { "99999999999999999999999999999", true },   // far beyond any real time
        { "-99999999999999999999999999999", true },
        { "9223372036854775807", true },
        { juce::String (now - 2 * hourMs), false },
        { juce::String (now + hourMs), false },        // a clock set back: holds for a day and an hour
        { juce::String (now - 25 * hourMs), true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.stored.toStdString());
        put ("updateLastCheckEpoch", row.stored);
        const int before = requests.load();
        {
            // A new processor for each row starts with the process gate open, so the stored time
            // alone decides.
            VerdellProcessor p;
            if (row.checks)
                EXPECT_TRUE (expectCheck ([&] { p.checkForUpdatesDaily(); }));
            else
            {
                p.checkForUpdatesDaily();
                verdell::test::pumpMessages (100);
            }
        }
        EXPECT_EQ (requests.load(), before + (row.checks ? 1 : 0));
    }
}

TEST_F (UpdatesTest, StaleLastSeenLatestIsRemovedAtStart)
{
    struct Row { const char* version; const char* stored; bool kept; };
    const Row rows[] = {
        { "v1.2.0", "1.2.0", false },        // updated to the release seen
        { "v1.3.0", "1.2.0", false },
        { "v1.1.9", "1.2.0", true },
        { "1.2.0-gabc1234", "1.2.0", true }, // a build with a commit suffix is older than any release
        { "v1.2.0", "nonsense", false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (row.version) + " / " + row.stored);
        // Stored before `Updates` is built, because its constructor does the cleaning. For v1.3.0
        // a stored 1.2.0 is no longer news and goes; for v1.1.9 it still is and stays.
        put ("updateLastSeenLatest", juce::String (row.stored));
        const Updates updates (row.version);
        // The shared pointer is a temporary, so something else has to hold the store while this
        // reference is in use.
        auto& settings = Updates::sharedStore()->settings();
        EXPECT_EQ (settings.containsKey ("updateLastSeenLatest"), row.kept);
        // No request is made in this test, so what the checker knows here comes from the stored
        // key.
        EXPECT_EQ (const_cast<Updates&> (updates).checker().newerReleaseKnown(), row.kept);
    }
}
