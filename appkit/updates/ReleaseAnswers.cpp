/*
 * Turns the body of an update answer into an `UpdateChecker::Result`. A site body is read by
 * `StrictJsonReader`; a GitHub body must pass `isShallowJson` before `juce::JSON` parses it. Both
 * paths return a default result, with `ok` false, as soon as a required part is refused, and set
 * `ok` once the version text has passed its check. A refused page address does not fail the
 * answer: the checker's own `releasePageUrl` takes its place. `reached` is left for `fetch` to
 * set.
 */
#include "appkit/updates/ReleaseAnswers.h"

#include "appkit/updates/JsonShape.h"
#include "appkit/updates/StrictJsonReader.h"
#include "appkit/updates/Versions.h"

#include <vector>

namespace brisquel::appkit
{
namespace
{
constexpr std::size_t maxPageUrlBytes = 2048;
constexpr std::string_view https = "https://";

bool isUrlCharacter (char c) noexcept
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // ':' and '@' are let through because they may stand in a path or query; directly after the
    // host the last test of `isAcceptedPageUrl` refuses them. Spaces, quotes, backslashes, control
    // characters and non-ASCII bytes fail here.
    return std::string_view ("#%&+,-./:=?@_~").find (c) != std::string_view::npos;
}

char lowerAscii (char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c;
}

// The view borrows the string's own bytes, so `text` must outlive it and stay unchanged.
std::string_view bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

juce::String textOf (std::string_view bytes)
{
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}
} // namespace

bool isAcceptedPageUrl (std::string_view url, std::string_view host)
{
    // The lower bound on the size keeps every index of the host comparison below inside `url`.
    if (host.empty() || url.size() > maxPageUrlBytes || url.size() < host.size() + https.size())
        return false;
    if (url.substr (0, https.size()) != https)
        return false;
    for (const char c : url)
        if (! isUrlCharacter (c))
            return false;
    for (std::size_t i = 0; i < host.size(); ++i)
        if (lowerAscii (url[https.size() + i]) != lowerAscii (host[i]))
            return false;

    // With the host "github.com", `after` is 8 + 10 = 18. A '.' at index 18 would continue into a
    // longer host name and ':' would start a port, so both are refused. When the URL ends there,
    // the size test comes first and nothing is read past the end.
    const std::size_t after = https.size() + host.size();
    return after == url.size() || url[after] == '/' || url[after] == '?' || url[after] == '#';
}

bool isSiteLatestForm (std::string_view text)
{
    std::size_t pos = 0;
    bool allZero = true;
    for (int group = 0; group < 3; ++group)
    {
        // The index moves past the dot as it is tested. "1.2" fails here on the third group,
        // because no text is left.
        if (group > 0 && (pos >= text.size() || text[pos++] != '.'))
            return false;
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        const std::size_t digits = pos - start;
        // "1.02.3" fails on its second group: two digits, the first a zero. The test for no digits
        // comes first, so `text[start]` is in range here and below.
        if (digits < 1 || digits > 6 || (digits > 1 && text[start] == '0'))
            return false;
        // A group that starts with '0' can only be "0" by now, so its first digit tells whether
        // the whole group is zero.
        allZero = allZero && text[start] == '0';
    }
    return pos == text.size() && ! allZero;
}

UpdateChecker::Result parseSiteAnswer (const UpdateChecker& checker, std::string_view body)
{
    using Kind = StrictJsonReader::Kind;
    const auto object = StrictJsonReader::readObject (body);
    if (! object)
        return {};

    // These pointers lead into `object`, which must stay alive and unchanged while they are used.
    const auto* schema = StrictJsonReader::find (*object, "schema");
    const auto* latest = StrictJsonReader::find (*object, "latest");
    const auto* outdated = StrictJsonReader::find (*object, "outdated");
    const auto* url = StrictJsonReader::find (*object, "url");
    const auto* notes = StrictJsonReader::find (*object, "notes");

    if (schema == nullptr || schema->kind != Kind::integer || schema->integer != 1)
        return {};
    if (latest == nullptr || latest->kind != Kind::string || ! isSiteLatestForm (latest->text))
        return {};
    if (outdated == nullptr || outdated->kind != Kind::boolean)
        return {};
    // Notes of a wrong kind refuse the whole answer, while a `url` of a wrong kind only leads to
    // the fallback page.
    if (notes != nullptr && notes->kind != Kind::string && notes->kind != Kind::null)
        return {};

    UpdateChecker::Result result;
    result.ok = true;
    result.latestVersion = textOf (latest->text);

    const auto host = checker.requestHost();
    if (url != nullptr && url->kind == Kind::string && isAcceptedPageUrl (url->text, bytesOf (host)))
        result.pageUrl = textOf (url->text);
    else
        result.pageUrl = checker.releasePageUrl();

    if (notes != nullptr && notes->kind == Kind::string)
        result.releaseName = cleanNotes (notes->text);

    // `newer` comes from comparing the two versions, not from the answer's "outdated", which only
    // has to be a boolean.
    result.newer = isNewer (checker.getConfig().version, result.latestVersion);
    return result;
}

UpdateChecker::Result parseReleases (const UpdateChecker& checker, std::string_view body, bool listMode)
{
    if (! isShallowJson (body, maxReleaseJsonDepth))
        return {};

    juce::var parsed;
    if (juce::JSON::parse (textOf (body), parsed).failed())
        return {};

    // A missing member, or an element that is not an object, reads as empty text here and as false
    // in `flagMember`.
    const auto textMember = [] (const juce::var& object, const char* name) {
        return object.getProperty (name, {}).toString();
    };
    const auto flagMember = [] (const juce::var& object, const char* name) {
        return static_cast<bool> (object.getProperty (name, false));
    };

    juce::var release;
    juce::String versionText;

    if (listMode)
    {
        const auto* list = parsed.getArray();
        if (list == nullptr)
            return {};

        const auto& prefix = checker.getConfig().tagPrefix;
        std::vector<TagCandidate> candidates;
        candidates.reserve ((size_t) list->size());
        // Each element adds one candidate, even an unusable one, so the index from `bestTag` fits
        // both `candidates` and `list`. Skipping elements here would pair a version with the wrong
        // release.
        for (const auto& element : *list)
            candidates.push_back ({ textMember (element, "tag_name").trim(),
                                    ! flagMember (element, "draft") && ! flagMember (element, "prerelease") });

        const int best = bestTag (candidates, prefix);
        if (best < 0)
            return {};
        release = list->getReference (best);
        // With the prefix "synth-", 6 characters long, the tag "synth-1.4.0" leaves "1.4.0".
        versionText = candidates[(size_t) best].tag.substring (prefix.length());
    }
    else
    {
        release = parsed;
        versionText = textMember (release, "tag_name");
    }

    if (! release.isObject())
        return {};

    UpdateChecker::Result result;
    result.latestVersion = tagVersionText (versionText);
    if (! isPlainVersion (result.latestVersion))
        return {};

    result.ok = true;

    // The page comes from the network too: only a page on the GitHub web site is opened.
    const auto page = textMember (release, "html_url");
    // A missing "html_url" is empty text, too short to be accepted, and so gives the fallback
    // page.
    result.pageUrl = isAcceptedPageUrl (bytesOf (page), UpdateChecker::githubWebHost) ? page : checker.releasePageUrl();
    result.releaseName = textMember (release, "name");
    result.newer = isNewer (checker.getConfig().version, result.latestVersion);
    return result;
}
} // namespace brisquel::appkit
