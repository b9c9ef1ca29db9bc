#include "appkit/updates/UpdateChecker.h"

#include "appkit/support/Numbers.h"

#include "appkit/updates/ReleaseAnswers.h"
#include "appkit/updates/Utf8.h"
#include "appkit/updates/Versions.h"
#include "appkit/updates/WebRequest.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace brisquel::appkit
{
namespace
{
constexpr int shortestTimeoutMs = 1000;
constexpr int longestTimeoutMs = 30000;
constexpr int extraTeardownWaitMs = 3000;
constexpr int readChunkBytes = 1024;
constexpr int maxProductIdLength = 64;
constexpr int maxHostLength = 253;
const juce::String https { "https://" };

UpdateChecker::Config withClampedTimeout (UpdateChecker::Config config)
{
    config.timeoutMs = juce::jlimit (shortestTimeoutMs, longestTimeoutMs, config.timeoutMs);
    return config;
}

bool isLowerAlnum (juce::juce_wchar c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isValidProductId (const juce::String& id)
{
    if (id.isEmpty() || id.length() > maxProductIdLength || id.startsWithChar ('-'))
        return false;
    for (auto p = id.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isLowerAlnum (*p) && *p != '-')
            return false;
    return true;
}

// A stored time is text in a file anyone can edit: read it like `atol`, but saturating at
// the 64-bit limits where the framework's conversion wraps around.
juce::int64 readEpoch (const juce::String& text)
{
    return (juce::int64) support::parseIntegerSaturating (text.toStdString());
}

juce::int64 saturatingDifference (juce::int64 a, juce::int64 b) noexcept
{
    constexpr auto most = std::numeric_limits<juce::int64>::max();
    constexpr auto least = std::numeric_limits<juce::int64>::min();
    if (b < 0 && a > most + b)
        return most;
    if (b > 0 && a < least + b)
        return least;
    return a - b;
}

// Whether the last check, stored as `last`, still holds automatic checks back at `now`. A
// time up to one interval ahead (a clock set back) holds them until now passes it by the
// interval; a time further ahead was never written by a check and would hold them for good.
bool lastCheckHoldsBack (juce::int64 now, juce::int64 last, juce::int64 intervalMs) noexcept
{
    if (saturatingDifference (last, now) > intervalMs)
        return false;
    return saturatingDifference (now, last) < intervalMs;
}

// Header values go on a line of their own: no line breaks, no other control characters.
juce::String headerToken (const juce::String& text)
{
    juce::String token;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p > ' ' && *p != 0x7f)
            token << juce::String::charToString (*p);
    return token;
}

// Reads the body until it ends, reaches `maxBodyBytes`, the thread must exit or the deadline
// passes. Only a body that ended by itself in time is complete.
bool readBody (UpdateChecker::Request& request, std::string& body, int timeoutMs,
               const std::function<bool()>& mustExit)
{
    const double deadline = juce::Time::getMillisecondCounterHiRes() + 2.0 * timeoutMs;
    char buffer[readChunkBytes];

    while ((int) body.size() < UpdateChecker::maxBodyBytes && ! mustExit()
           && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        const int wanted = std::min (readChunkBytes, UpdateChecker::maxBodyBytes - (int) body.size());
        const int count = request.read (buffer, wanted);
        if (count <= 0)
            return request.isComplete() && juce::Time::getMillisecondCounterHiRes() < deadline;
        body.append (buffer, (size_t) std::min (count, wanted));
    }
    return false;
}
} // namespace

UpdateChecker::UpdateChecker (Config configToUse)
    : juce::Thread (configToUse.name + " UpdateChecker"),
      config (withClampedTimeout (std::move (configToUse)))
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* file = settingsFile())
    {
        file->reload();
        const auto stored = file->getValue (config.keyLastSeenLatest);
        if (stored.isNotEmpty() && ! isNewer (config.version, stored))
        {
            file->removeValue (config.keyLastSeenLatest);
            file->saveIfNeeded();
        }
    }
}

UpdateChecker::~UpdateChecker()
{
    JUCE_ASSERT_MESSAGE_THREAD

    signalThreadShouldExit();
    {
        const juce::ScopedLock lock (requestLock);
        if (activeRequest != nullptr)
            activeRequest->cancel();
    }

    // A request that ignores its cancel keeps the thread in this object's members; going on
    // would free them under it, so after the bounded wait the only safe course is to wait on.
    if (! waitForThreadToExit (config.timeoutMs + extraTeardownWaitMs))
        waitForThreadToExit (-1);

    cancelPendingUpdate();
}

void UpdateChecker::checkNow (Callback newCallback)
{
    JUCE_ASSERT_MESSAGE_THREAD

    callback = std::move (newCallback);
    if (isThreadRunning() || isUpdatePending())
        return;

    if (! startThread())
        if (auto taken = std::exchange (callback, nullptr))
            taken (Result {});
}

bool UpdateChecker::startAutomaticCheck (Callback newCallback)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto* file = settingsFile();
    if (file == nullptr || ! file->getBoolValue (config.keyAutoCheck, true))
        return false;

    if (const auto* again = settingsFile())
    {
        const auto last = readEpoch (again->getValue (config.keyLastCheckEpoch, "0"));
        if (lastCheckHoldsBack (juce::Time::currentTimeMillis(), last, config.intervalMs))
            return false;
    }

    checkNow (std::move (newCallback));
    return true;
}

bool UpdateChecker::newerReleaseKnown() const
{
    const auto* file = settingsFile();
    const auto stored = file != nullptr ? file->getValue (config.keyLastSeenLatest) : juce::String();
    return stored.isNotEmpty() && isNewer (config.version, stored);
}

juce::String UpdateChecker::requestHost() const
{
    if (! isSiteMode())
        return githubWebHost;

    const auto& url = config.siteUrl;
    if (! url.startsWith (https))
        return {};

    const auto host = url.substring (https.length());
    if (host.isEmpty() || host.length() > maxHostLength)
        return {};
    if (host.startsWithChar ('.') || host.startsWithChar ('-') || host.endsWithChar ('.'))
        return {};
    for (auto p = host.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isLowerAlnum (*p) && *p != '-' && *p != '.')
            return {};
    return host;
}

juce::String UpdateChecker::releasePageUrl() const
{
    if (isSiteMode())
        return config.productPage.isNotEmpty() ? config.productPage : config.siteUrl;

    return https + githubWebHost + "/" + config.repository
           + (config.tagPrefix.isNotEmpty() ? "/releases" : "/releases/latest");
}

juce::String UpdateChecker::siteRequestUrl() const
{
    if (! isValidProductId (config.siteProductId) || requestHost().isEmpty())
        return {};
    return config.siteUrl + "/api/latest?product=" + config.siteProductId + "&v=" + normaliseVersion (config.version);
}

juce::String UpdateChecker::requestHeaders() const
{
    juce::StringArray lines { "User-Agent: " + headerToken (config.name) + "-UpdateChecker" };
    if (isSiteMode())
        lines.add ("Accept: application/json");
    else
    {
        lines.add ("Accept: application/vnd.github+json");
        lines.add ("X-GitHub-Api-Version: 2022-11-28");
    }
    return lines.joinIntoString ("\r\n"); // the stream ends the block with its own CR LF
}

juce::PropertiesFile* UpdateChecker::settingsFile() const
{
    return config.settings ? config.settings() : nullptr;
}

UpdateChecker::Result UpdateChecker::fetch()
{
    Result failed;
    const bool site = isSiteMode();

    juce::String url;
    if (site)
    {
        url = siteRequestUrl();
        if (url.isEmpty())
            return failed;
    }
    else
    {
        // The repository comes from the product's own configuration, not from outside.
        url = https + githubApiHost + "/repos/" + config.repository
              + (config.tagPrefix.isNotEmpty() ? "/releases?per_page=20" : "/releases/latest");
    }

    const auto headers = requestHeaders();
    std::unique_ptr<Request> request = config.makeRequest
                                           ? config.makeRequest (url, headers, config.timeoutMs)
                                           : std::make_unique<WebRequest> (url, headers, config.timeoutMs);
    if (request == nullptr)
        return failed;

    {
        const juce::ScopedLock lock (requestLock);
        if (threadShouldExit())
            return failed;
        activeRequest = request.get();
    }

    const bool opened = request->open();
    std::string body;
    bool complete = false;
    if (opened && request->statusCode() == 200)
        complete = readBody (*request, body, config.timeoutMs, [this] { return threadShouldExit(); });

    {
        const juce::ScopedLock lock (requestLock);
        activeRequest = nullptr;
    }
    request.reset();

    failed.reached = opened;
    if (threadShouldExit() || body.empty())
        return failed;

    Result result;
    if (site)
    {
        if (! complete)
            return failed;
        result = parseSiteAnswer (*this, body);
    }
    else
    {
        const std::string_view text (body.data(), std::min (body.size(), body.find ('\0')));
        if (! utf8::isWellFormed (text))
            return failed;
        result = parseReleases (*this, text, config.tagPrefix.isNotEmpty());
    }
    result.reached = true;
    return result;
}

void UpdateChecker::run()
{
    auto result = fetch();
    if (threadShouldExit())
        return;
    pending = std::move (result);
    triggerAsyncUpdate();
}

void UpdateChecker::handleAsyncUpdate()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The thread triggers this as the last thing it does. Until it has ended a new check
    // could not start it again, so one asked for from the callback would never run.
    waitForThreadToExit (config.timeoutMs + extraTeardownWaitMs);

    const Result result = pending;
    const auto now = juce::String (juce::Time::currentTimeMillis());

    if (result.ok)
    {
        if (auto* file = settingsFile())
        {
            if (result.newer && result.latestVersion.isNotEmpty())
            {
                file->setValue (config.keyLastSeenLatest, result.latestVersion);
                file->setValue (config.keyLastCheckEpoch, now);
            }
            else
                file->removeValue (config.keyLastSeenLatest);
            file->saveIfNeeded();
        }
    }

    // A site check that reached the server counts as done even when its answer was bad; a
    // GitHub check only when it succeeded.
    if (result.ok || (isSiteMode() && result.reached))
    {
        if (auto* file = settingsFile())
        {
            file->setValue (config.keyLastCheckEpoch, now);
            file->saveIfNeeded();
        }
    }

    if (auto taken = std::exchange (callback, nullptr))
        taken (result);
}
} // namespace brisquel::appkit
