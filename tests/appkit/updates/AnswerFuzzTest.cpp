// Mutated and cut answers never crash the readers (run under ASan and UBSan), and whatever
// they accept still keeps the rules: a plain version, a page that passes the page rule.

#include "appkit/updates/JsonShape.h"
#include "appkit/updates/ReleaseAnswers.h"
#include "appkit/updates/StrictJsonReader.h"
#include "appkit/updates/Versions.h"
#include "tests/support/Random.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace brisquel::appkit;

namespace
{
// Complete, well-formed answers that the mutations start from. Between them they cover escapes, a
// surrogate pair, an exponent, null and an unknown key.
const std::vector<std::string> siteSeeds {
    R"({"schema":1,"latest":"1.2.3","outdated":false})",
    R"({ "schema": 1, "latest": "2.10.0", "outdated": true, "url": "https://quorvane.com/brisquel/verdell?v=2.10.0#notes",
        "notes": "Fixes:\r\n\t\u2022 springs \"ring\" \ud83c\udfb8\n", "extra": -1.5e-3, "flag": null })",
};

// The first seed is a single release and the second a list. In the list, releases of another
// prefix and a prerelease stand among the "app-" tags.
const std::vector<std::string> githubSeeds {
    R"({"tag_name":"v1.3.0","html_url":"https://github.com/q/app/releases/tag/v1.3.0","name":"Spring \u00e9 \ud83c\udfb8",
        "draft":false,"prerelease":false,"id":123456789,"assets":[{"id":1,"uploader":{"login":"q","site_admin":false}}],
        "body":"- [x] done\n- ] not a bracket"})",
    R"([{"tag_name":"app-v1.2.0","draft":false,"prerelease":false},{"tag_name":"app-v1.2.5","name":"C","html_url":"https://github.com/c"},
        {"tag_name":"app-1.3.0","prerelease":true},{"tag_name":"other-v9.0.0"}])",
};

// Bytes that matter to JSON, and a few that must be refused.
constexpr char alphabetBytes[] = "{}[]\",:\\-+.eE0123456789tfnaurlsux \t\r\n\x00\x01\x7f\x80\xbf\xc3\xe2\xed\xf0\xf4\xff";
// The explicit length keeps the zero byte inside the alphabet. Built from the pointer alone, the
// string would end there and lose the bytes after it. The minus one drops the terminator.
const std::string alphabet (alphabetBytes, sizeof (alphabetBytes) - 1);

// Applies one to four edits to its own copy. Each edit works on the result of the one before, so
// the text can become empty on the way.
std::string mutate (std::string text, verdell::test::Random& random)
{
    const int edits = 1 + (int) random.below (4);
    for (int i = 0; i < edits; ++i)
    {
        // An empty text has no position to draw, so 0 is used. Inserting there is still valid,
        // while the edits that need an existing byte check for emptiness first.
        const std::size_t at = text.empty() ? 0 : random.below (text.size());
        switch (random.below (6))
        {
            case 0: // change a byte
                if (! text.empty())
                    text[at] = alphabet[random.below (alphabet.size())];
                break;
            case 1: // insert a byte
                text.insert (at, 1, alphabet[random.below (alphabet.size())]);
                break;
            case 2: // delete a run
                // A run that reaches past the end is fine, because erase() stops at the end of the
                // text.
                if (! text.empty())
                    text.erase (at, 1 + random.below (8));
                break;
            case 3: // repeat a slice
                if (! text.empty())
                    text.insert (at, text.substr (at, 1 + random.below (16)));
                break;
            case 4: // a long digit run, which the framework's reader would overflow on
                // The run is 15 to 24 digits long. A signed 64-bit integer holds at most 19, so
                // the draws fall on both sides of that limit.
                text.insert (at, std::string (15 + random.below (10), '9'));
                break;
            default: // cut
                text.resize (at);
                break;
        }
    }
    return text;
}

// Refusing an answer is always sound, so only accepted ones are examined. The page must be either
// the checker's own release page, which is the fallback, or one that passes the page rule for this
// host.
void expectSound (const UpdateChecker& checker, const UpdateChecker::Result& result, const juce::String& pageHost)
{
    if (! result.ok)
        return;
    EXPECT_TRUE (isPlainVersion (result.latestVersion));
    EXPECT_FALSE (result.latestVersion.startsWithIgnoreCase ("v"));
    const auto page = result.pageUrl.toStdString();
    EXPECT_TRUE (page == checker.releasePageUrl().toStdString() || isAcceptedPageUrl (page, pageHost.toStdString())) << page;
}

// These checkers only give the parsers their configuration, so they have no settings or request
// factory. The flag chooses between a site product and a repository.
std::unique_ptr<UpdateChecker> makeChecker (bool site, const juce::String& tagPrefix = {})
{
    UpdateChecker::Config config;
    config.version = "v1.0.0-0-g1a2b3c4";
    if (site)
        config.siteProductId = "verdell";
    else
        config.repository = "q/app";
    config.tagPrefix = tagPrefix;
    return std::make_unique<UpdateChecker> (std::move (config));
}
} // namespace

TEST (AnswerFuzz, EveryCutOfTheSeeds)
{
    const auto site = makeChecker (true);
    const auto latest = makeChecker (false);
    const auto list = makeChecker (false, "app-");

    // The range includes both the empty text and the whole seed. Each seed closes its outermost
    // bracket with its last byte, so only the full length may be read as complete.
    for (const auto& seed : siteSeeds)
        for (std::size_t n = 0; n <= seed.size(); ++n)
        {
            const auto cut = seed.substr (0, n);
            expectSound (*site, parseSiteAnswer (*site, cut), site->requestHost());
            EXPECT_EQ (StrictJsonReader::readObject (cut).has_value(), n == seed.size()) << n;
        }

    // Both seeds go through both readers, so each reader also meets the wrong outer shape: a list
    // where one release is expected, and the reverse.
    for (const auto& seed : githubSeeds)
        for (std::size_t n = 0; n <= seed.size(); ++n)
        {
            const auto cut = seed.substr (0, n);
            expectSound (*latest, parseReleases (*latest, cut, false), UpdateChecker::githubWebHost);
            expectSound (*list, parseReleases (*list, cut, true), UpdateChecker::githubWebHost);
            EXPECT_EQ (isShallowJson (cut, maxReleaseJsonDepth), n == seed.size()) << n;
        }
}

TEST (AnswerFuzz, MutatedAnswers)
{
    const auto site = makeChecker (true);
    const auto latest = makeChecker (false);
    const auto list = makeChecker (false, "app-");
    // A fixed seed repeats the same mutations on every run, so a failing round can be reproduced.
    verdell::test::Random random (0x5eed0038);
    int accepted = 0;

    for (int round = 0; round < 20000; ++round)
    {
        const auto& siteSeed = siteSeeds[random.below (siteSeeds.size())];
        const auto siteBody = mutate (siteSeed, random);
        const auto siteResult = parseSiteAnswer (*site, siteBody);
        expectSound (*site, siteResult, site->requestHost());
        accepted += siteResult.ok ? 1 : 0;
        (void) cleanNotes (siteBody);

        const auto& githubSeed = githubSeeds[random.below (githubSeeds.size())];
        const auto githubBody = mutate (githubSeed, random);
        const auto latestResult = parseReleases (*latest, githubBody, false);
        const auto listResult = parseReleases (*list, githubBody, true);
        expectSound (*latest, latestResult, UpdateChecker::githubWebHost);
        expectSound (*list, listResult, UpdateChecker::githubWebHost);
        // The conditional applies to the whole "or", so a GitHub answer counts once even if both
        // readers accept it. A round adds at most 2, which makes 40000 the upper bound.
        accepted += latestResult.ok || listResult.ok ? 1 : 0;
    }

    // The mutations are light enough that some answers survive them; a fuzz run that only
    // ever fails at the first byte would prove nothing.
    EXPECT_GT (accepted, 1000);
}
