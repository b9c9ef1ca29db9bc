#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <string>

namespace brisquel::appkit
{
/** Asks, on a thread of its own, whether a newer release of a product exists, and hands the
    answer to the message thread.

    Two services can answer: the maker's update site (one GET of "/api/latest" for a product
    id; chosen when `Config::siteProductId` is set) and the GitHub REST API (the latest
    release or the release list of `Config::repository`). Every failure is a `Result` with
    `ok` false; the caller chooses its own words for it. The check time and the newest
    version seen go into the properties file the configuration's provider returns.

    Construction, the checks, delivery and destruction belong to the message thread. */
class UpdateChecker : private juce::Thread,
                      private juce::AsyncUpdater
{
public:
    /** The HTTP GET the checker reads an answer through. */
    class Request
    {
    public:
        virtual ~Request() = default;

        /** Connects and sends the request; false when cancelled or when no HTTP answer came. */
        virtual bool open() = 0;

        /** The answer's HTTP status. */
        virtual int statusCode() = 0;

        /** Reads up to `maxBytes` of the body; 0 or less at the end or on failure. */
        virtual int read (void* buffer, int maxBytes) = 0;

        /** Whether the body ended with nothing known to be missing. */
        virtual bool isComplete() = 0;

        /** Ends a blocking `open` or `read` from another thread; later calls then fail. */
        virtual void cancel() = 0;
    };

    /** The default request, over the framework's web input stream (WebRequest.h). */
    class WebRequest;

    /** Builds the request for a URL, the extra header lines (joined with CR LF) and the
        connection time-out in milliseconds; nothing means no check. */
    using RequestFactory = std::function<std::unique_ptr<Request> (const juce::String& url,
                                                                   const juce::String& headers,
                                                                   int timeoutMs)>;

    /** Returns the properties file holding the checker's keys, or null. */
    using SettingsProvider = std::function<juce::PropertiesFile*()>;

    /** The host of the GitHub web site, named in privacy texts and release pages. */
    static constexpr const char* githubWebHost = "github.com";

    /** The host of the GitHub REST API. */
    static constexpr const char* githubApiHost = "api.github.com";

    /** The maker's site root, the default base of site requests. */
    static constexpr const char* makerSiteUrl = "https://quorvane.com";

    /** The most body bytes read; a body that reaches this is never complete. */
    static constexpr int maxBodyBytes = 1 << 20;

    /** What the checker is built from; the product fills the names and the version from
        its identity. */
    struct Config
    {
        juce::String repository;  ///< GitHub repository as owner/name (GitHub mode)
        juce::String tagPrefix;   ///< non-empty: GitHub mode reads the release list and picks by prefix
        juce::String name;        ///< product name, for the thread name and the User-Agent
        juce::String version;     ///< this build's version text, compared with releases
        SettingsProvider settings; ///< asked each time the keys are read or written; may be empty
        juce::String keyLastSeenLatest { "updateLastSeenLatest" }; ///< key of the newest version seen
        juce::String keyLastCheckEpoch { "updateLastCheckEpoch" }; ///< key of the last check's time
        juce::String keyAutoCheck { "updateAutoCheck" };           ///< key of the automatic-check switch
        juce::int64 intervalMs = 86400000;  ///< least time between two automatic checks
        int timeoutMs = 5000;               ///< connection time-out; clamped to 1000..30000
        juce::String siteProductId;         ///< product id on the maker's site; non-empty selects site mode
        juce::String siteUrl { makerSiteUrl }; ///< base of site requests; also the last fallback page
        juce::String productPage;           ///< the product's page, the preferred fallback page in site mode
        RequestFactory makeRequest;         ///< when empty the checker builds a `WebRequest`
    };

    /** The answer of one check. */
    struct Result
    {
        bool ok = false;            ///< a valid answer was read
        bool newer = false;         ///< the answer's version is newer than this build's
        juce::String latestVersion; ///< the answer's version as X.Y.Z
        juce::String pageUrl;       ///< the page to open for the release
        juce::String releaseName;   ///< the release's name (GitHub) or its cleaned notes (site)
        bool reached = false;       ///< the service answered the request
    };

    /** Receives the answer on the message thread. */
    using Callback = std::function<void (const Result&)>;

    /** Takes the configuration, clamps its time-out, reloads the properties file and drops a
        stored newest version that is not newer than this build. */
    explicit UpdateChecker (Config config);

    /** Cancels a running check and waits for its thread; no callback follows. */
    ~UpdateChecker() override;

    /** Checks now. While a check runs or waits for delivery this only replaces the callback,
        which then receives that check's answer. */
    void checkNow (Callback callback);

    /** Checks when the automatic check is on and the interval has passed since the last
        check; true when a check was asked for. */
    bool startAutomaticCheck (Callback callback);

    /** Whether the newest version stored is newer than this build. */
    [[nodiscard]] bool newerReleaseKnown() const;

    /** The host the check talks to: the site's host (empty when the site URL is not
        "https://" and a plain host name) or the GitHub web host. */
    [[nodiscard]] juce::String requestHost() const;

    /** The page to open when no answer named one. */
    [[nodiscard]] juce::String releasePageUrl() const;

    /** Whether the maker's site is asked (else GitHub). */
    [[nodiscard]] bool isSiteMode() const noexcept { return config.siteProductId.isNotEmpty(); }

    /** The configuration as the checker keeps it (time-out clamped). */
    [[nodiscard]] const Config& getConfig() const noexcept { return config; }

    /** The site URL's request for this build, or empty when the product id or the site URL
        is not valid (site mode only). */
    [[nodiscard]] juce::String siteRequestUrl() const;

    /** The header lines every request sends, joined with CR LF. */
    [[nodiscard]] juce::String requestHeaders() const;

private:
    void run() override;
    void handleAsyncUpdate() override;

    [[nodiscard]] Result fetch();
    [[nodiscard]] juce::PropertiesFile* settingsFile() const;

    const Config config;
    Callback callback;
    Result pending;
    juce::CriticalSection requestLock;
    Request* activeRequest = nullptr; // guarded by requestLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};
} // namespace brisquel::appkit
