// The default transport against a server of the test's own on 127.0.0.1, and the checker
// reading through it. Only the loopback address is ever asked; the checker's own site URL
// keeps its https-only rule and is replaced through the request factory.

#include "appkit/updates/UpdateChecker.h"
#include "appkit/updates/WebRequest.h"
#include "tests/appkit/updates/LocalHttpServer.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

using brisquel::appkit::UpdateChecker;
using verdell::test::LocalHttpServer;
using verdell::test::RefusingPort;
using Reply = LocalHttpServer::Reply;

namespace
{
// Runs the real transport, alone and under an UpdateChecker, against an HTTP server inside the
// test process. route() maps each path to one kind of answer: whole, cut short, stalled,
// redirected or an error. get() makes a bare request for such a path, and check() sends a whole
// checker run to it and pumps messages until the result is in. Two answers are kept apart
// throughout: whether a server was reached, and whether its reply arrived whole. The checker runs
// of one test share the fixture's settings, where the time of the last check is stored.
const std::string siteAnswer = R"({"schema":1,"latest":"1.2.3","outdated":true})";
// The stall tests that do not cancel have to wait this out, so a larger value makes the run
// slower.
constexpr int timeoutMs = 1000;

// The answer depends on the path alone, so repeated requests get the same reply. An unknown path
// gives a 500, which makes a mistyped path show up as a wrong status.
Reply route (const std::string& path)
{
    if (path == "/length")
        return LocalHttpServer::ok ("hello world");
    // Sent without a Content-Length, so the closing of the connection is the regular end of the
    // body and the request must count as complete.
    if (path == "/no-length")
        return LocalHttpServer::ok ("the end is the close", false);
    if (path == "/site")
        return LocalHttpServer::ok (siteAnswer);
    // Promises 100 bytes and closes after 50: the status is fine, and just the missing half shows
    // that the body is unusable.
    if (path == "/cut")
        return { "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close", std::string (50, 'x') };
    if (path == "/missing")
        return { "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close", "not found" };
    // Sends 10 of the 1000 promised bytes and then, through the third field, keeps the connection
    // open, so that a reader blocks instead of seeing an end.
    if (path == "/stall")
        return { "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close", std::string (10, 's'), true };
    if (path.rfind ("/hop/", 0) == 0)
    {
        // Skips the five characters of "/hop/"; the rest is the number of redirects still to come.
        // "/hop/3" leads over 2 and 1 to 0, which answers with the page: three redirects, four
        // requests.
        const int left = std::stoi (path.substr (5));
        if (left == 0)
            return LocalHttpServer::ok ("arrived");
        return { "HTTP/1.1 302 Found\r\nLocation: /hop/" + std::to_string (left - 1)
                     + "\r\nContent-Length: 0\r\nConnection: close",
                 "" };
    }
    return { "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close", "" };
}

// Reads until the request says the body ended; bounded.
std::string drain (UpdateChecker::Request& request)
{
    std::string body;
    char buffer[1024];
    // At most 4096 reads of 1024 bytes, 4 MiB in all, so a stream that never reports its end
    // cannot loop forever.
    for (int pass = 0; pass < 4096; ++pass)
    {
        const int n = request.read (buffer, (int) sizeof (buffer));
        // Zero or less covers both a regular end and a failure; the caller has to ask isComplete()
        // to tell them apart.
        if (n <= 0)
            break;
        body.append (buffer, (std::size_t) n);
    }
    return body;
}

// GoogleTest builds a new fixture for each test, so the server's request list and the settings
// start empty every time.
class WebRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A proxy set in the environment must not see the loopback requests.
        ::setenv ("no_proxy", "127.0.0.1", 1);
        ::setenv ("NO_PROXY", "127.0.0.1", 1);
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs without
        // its server.
        ASSERT_TRUE (server.isListening());
    }

    // The request comes back unopened; the caller calls open() before it reads.
    static std::unique_ptr<UpdateChecker::Request> get (const std::string& url, const juce::String& headers = {})
    {
        return std::make_unique<UpdateChecker::WebRequest> (url, headers, timeoutMs);
    }

    // A site-mode checker whose requests go to `url` over the real transport, with the
    // headers and time-out the checker chose.
    UpdateChecker::Config checkerConfig (const std::string& url)
    {
        UpdateChecker::Config config;
        config.name = "Verdell";
        config.version = "v1.0.0-0-g1a2b3c4";
        config.siteProductId = "verdell";
        config.timeoutMs = timeoutMs;
        // Points into the fixture, so a checker made from this config must not outlive the test
        // object. The users below keep theirs in a local scope.
        config.settings = [this] { return &settings; };
        // The URL is captured by value, because the factory is called after this function has
        // returned. The address the checker asks for is ignored, while its headers and time-out
        // are passed on.
        config.makeRequest = [url] (const juce::String&, const juce::String& headers, int timeout)
            -> std::unique_ptr<UpdateChecker::Request> {
            return std::make_unique<UpdateChecker::WebRequest> (url, headers, timeout);
        };
        return config;
    }

    // Returns an empty optional if no result arrives within 30 seconds. That is far above the
    // request time-out, so a stalled request ends by its own rule first.
    std::optional<UpdateChecker::Result> check (const std::string& url)
    {
        UpdateChecker checker (checkerConfig (url));
        std::optional<UpdateChecker::Result> answer;
        checker.checkNow ([&answer] (const UpdateChecker::Result& r) { answer = r; });
        verdell::test::pumpUntil ([&answer] { return answer.has_value(); }, 30000);
        return answer;
    }

    LocalHttpServer server { route };
    // The path is declared before the settings that are built from it: members are initialised in
    // this order and destroyed in reverse.
    juce::TemporaryFile settingsPath { ".settings" };
    juce::PropertiesFile settings { settingsPath.getFile(), juce::PropertiesFile::Options() };
};
} // namespace

TEST_F (WebRequestTest, Bodies)
{
    // Status and completeness are independent: the 404 arrives whole, while the cut answer has
    // status 200 and is not complete.
    const struct { const char* path; int status; std::string body; bool complete; } cases[] = {
        { "/length", 200, "hello world", true },
        { "/no-length", 200, "the end is the close", true },
        { "/cut", 200, std::string (50, 'x'), false },
        { "/missing", 404, "not found", true },
        { "/hop/3", 200, "arrived", true }, // three redirects are followed
    };
    for (const auto& c : cases)
    {
        auto request = get (server.url (c.path));
        ASSERT_TRUE (request->open()) << c.path;
        EXPECT_EQ (request->statusCode(), c.status) << c.path;
        EXPECT_EQ (drain (*request), c.body) << c.path;
        // Asked after the body has been drained, since whether it arrived whole is known only at
        // its end.
        EXPECT_EQ (request->isComplete(), c.complete) << c.path;
    }
}

TEST_F (WebRequestTest, AFourthRedirectFailsAfterTheServerAnswered)
{
    auto request = get (server.url ("/hop/4"));
    EXPECT_TRUE (request->open()); // a server answered: reached, though the answer is no page
    EXPECT_EQ (request->statusCode(), 302);
    drain (*request);
    EXPECT_FALSE (request->isComplete());
    // The requests are /hop/4, /hop/3, /hop/2 and /hop/1. The last one's redirect to /hop/0 is not
    // followed, and its 302 is the status seen above.
    EXPECT_EQ (server.requests().size(), 4u);
}

TEST_F (WebRequestTest, AClosedPortIsNotOpened)
{
    const RefusingPort closed;

    // The framework's stream calls a refused connection connected; only the missing
    // status tells. This is the behaviour the transport's rule exists for.
    juce::WebInputStream raw (juce::URL (closed.url ("/")), false);
    raw.withConnectionTimeout (timeoutMs);
    EXPECT_TRUE (raw.connect (nullptr));
    EXPECT_LE (raw.getStatusCode(), 0);

    auto request = get (closed.url ("/site"));
    // Unlike the raw stream above, the transport must turn the missing status into a failed open.
    // Reading after that has to give an empty body at once.
    EXPECT_FALSE (request->open());
    EXPECT_EQ (drain (*request), "");
    EXPECT_FALSE (request->isComplete());
}

TEST_F (WebRequestTest, AStalledBodyEndsAtTheTimeOut)
{
    auto request = get (server.url ("/stall"));
    ASSERT_TRUE (request->open());
    EXPECT_EQ (request->statusCode(), 200);
    EXPECT_EQ (drain (*request), std::string (10, 's')); // returns once the stream gives up
    EXPECT_FALSE (request->isComplete());
}

TEST_F (WebRequestTest, CancelEndsABlockingReadFromAnotherThread)
{
    auto request = get (server.url ("/stall"));
    ASSERT_TRUE (request->open());

    std::string body;
    // The thread writes into body, which this thread reads only after join(); the join is what
    // makes that access free of a race.
    std::thread reader ([&] { body = drain (*request); });
    // Waits until the server has sent its part, so that the cancel meets a request in the middle
    // of its body and not one still waiting for an answer.
    ASSERT_TRUE (verdell::test::pumpUntil ([&] { return server.answered() == 1; }));
    request->cancel();
    reader.join();

    // Fewer than ten bytes are allowed too, since the cancel may come before the reader has
    // fetched what was sent.
    EXPECT_LE (body.size(), 10u);
    EXPECT_FALSE (request->isComplete());
    // A cancel is final: the request cannot be opened again, and a read returns 0 even with no
    // buffer.
    EXPECT_FALSE (request->open());
    EXPECT_EQ (request->read (nullptr, 0), 0);
}

TEST_F (WebRequestTest, TheCheckerOverTheTransport)
{
    const auto answered = check (server.url ("/site"));
    ASSERT_TRUE (answered.has_value());
    EXPECT_TRUE (answered->ok);
    EXPECT_TRUE (answered->reached);
    EXPECT_EQ (answered->latestVersion, "1.2.3");

    // The header block arrives as separate lines.
    const auto head = juce::StringArray::fromLines (server.requests().back());
    // The name in front comes from config.name, so this also shows that the checker's own headers
    // reach the wire.
    EXPECT_TRUE (head.contains ("User-Agent: Verdell-UpdateChecker"));
    EXPECT_TRUE (head.contains ("Accept: application/json"));

    const RefusingPort closed;
    // The successful check has stored its time. The key is cleared so that the refused check can
    // be seen not to write it again.
    settings.removeValue ("updateLastCheckEpoch");
    settings.saveIfNeeded();
    const auto refused = check (closed.url ("/site"));
    EXPECT_FALSE (refused->ok);
    EXPECT_FALSE (refused->reached);
    EXPECT_EQ (settings.getValue ("updateLastCheckEpoch"), "") << "a server never reached is no check";

    // Too many redirects, a 404, a short body and a stalled one: in each a server did answer, so
    // the check has failed but still counts as reached.
    for (const char* path : { "/hop/4", "/missing", "/cut", "/stall" })
    {
        const auto failed = check (server.url (path));
        ASSERT_TRUE (failed.has_value()) << path;
        EXPECT_FALSE (failed->ok) << path;
        EXPECT_TRUE (failed->reached) << path;
    }
}

TEST_F (WebRequestTest, DestroyingTheCheckerEndsAStalledCheck)
{
    int calls = 0;
    {
        // The inner scope destroys the checker while its request hangs. The counter lives outside
        // it, so a late callback would still have a valid place to count.
        UpdateChecker checker (checkerConfig (server.url ("/stall")));
        checker.checkNow ([&] (const UpdateChecker::Result&) { ++calls; });
        ASSERT_TRUE (verdell::test::pumpUntil ([&] { return server.answered() == 1; }));
    }
    // A result already posted to the message loop would be delivered here; pumping gives it the
    // chance, so that a count of 0 means something.
    verdell::test::pumpMessages (100);
    EXPECT_EQ (calls, 0);
}
