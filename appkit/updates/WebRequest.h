#pragma once

#include "appkit/updates/UpdateChecker.h"

#include <atomic>

namespace brisquel::appkit
{
/** The checker's default request: a GET over the framework's web input stream (libcurl),
    following at most three redirects. `cancel` may come from another thread while `open` or
    `read` blocks. */
class UpdateChecker::WebRequest final : public UpdateChecker::Request
{
public:
    /** The most redirects followed; one more fails the request. */
    static constexpr int maxRedirects = 3;

    /** Prepares a GET of `url` with the extra header lines and the connection time-out. */
    WebRequest (const juce::String& url, const juce::String& headers, int timeoutMs);

    /** Connects; true only once an HTTP status has arrived. */
    bool open() override;

    /** The stream's HTTP status. */
    int statusCode() override;

    /** Reads from the stream, counting the bytes. */
    int read (void* buffer, int maxBytes) override;

    /** Whether the stream ended without error and with every byte its length announced
        (an answer without a length, or with a content encoding, counts once it ended). */
    bool isComplete() override;

    /** Sets the cancelled flag, then cancels the stream. */
    void cancel() override;

private:
    juce::WebInputStream stream;
    std::atomic<bool> cancelled { false };
    juce::int64 bytesRead = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebRequest)
};
} // namespace brisquel::appkit
