#include "appkit/updates/WebRequest.h"

namespace brisquel::appkit
{
UpdateChecker::WebRequest::WebRequest (const juce::String& url, const juce::String& headers, int timeoutMs)
    : stream (juce::URL (url), false)
{
    stream.withExtraHeaders (headers)
        .withConnectionTimeout (timeoutMs)
        .withNumRedirectsToFollow (maxRedirects);
}

bool UpdateChecker::WebRequest::open()
{
    if (cancelled.load())
        return false;

    // The framework's curl stream reports a connection that was refused or timed out as
    // connected, with no status; only a status shows that a server answered.
    return stream.connect (nullptr) && ! cancelled.load() && stream.getStatusCode() > 0;
}

int UpdateChecker::WebRequest::statusCode()
{
    return stream.getStatusCode();
}

int UpdateChecker::WebRequest::read (void* buffer, int maxBytes)
{
    if (cancelled.load())
        return 0;
    const int count = stream.read (buffer, maxBytes);
    if (count > 0)
        bytesRead += count;
    return count;
}

bool UpdateChecker::WebRequest::isComplete()
{
    if (cancelled.load() || stream.isError() || ! stream.isExhausted())
        return false;

    const auto total = stream.getTotalLength();
    if (total < 0)
        return true; // no length was given: the end of the stream is the end of the body

    // An encoded body is counted before decoding by the server and after it by the stream.
    const auto encoding = stream.getResponseHeaders().getValue ("Content-Encoding", {}).trim();
    if (encoding.isNotEmpty() && ! encoding.equalsIgnoreCase ("identity"))
        return true;

    return bytesRead >= total;
}

void UpdateChecker::WebRequest::cancel()
{
    cancelled.store (true);
    stream.cancel();
}
} // namespace brisquel::appkit
