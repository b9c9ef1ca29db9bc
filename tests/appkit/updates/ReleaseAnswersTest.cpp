// The strict JSON reader, the shape check before the framework's JSON parser, the page rule
// and the two kinds of answer, as tables.

#include "appkit/updates/JsonShape.h"
#include "appkit/updates/ReleaseAnswers.h"
#include "appkit/updates/StrictJsonReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace brisquel::appkit;
using Kind = StrictJsonReader::Kind;

namespace
{
// Page given to the site checkers built below; the site tests expect it back whenever an answer
// offers no page that passes the page rule.
const std::string productPage = "https://quorvane.com/brisquel/verdell";

// The default version carries a commit suffix, which makes a release count as newer; a test that
// needs a plain comparison passes a bare version such as "1.2.3". Leaving repository empty keeps
// this a site checker.
std::unique_ptr<UpdateChecker> siteChecker (const juce::String& version = "v1.0.0-0-g1a2b3c4")
{
    UpdateChecker::Config config;
    config.name = "Verdell";
    config.version = version;
    config.siteProductId = "verdell";
    config.productPage = productPage;
    return std::make_unique<UpdateChecker> (std::move (config));
}

// Sets a repository and no product id, so the page fallbacks are GitHub pages. The prefix selects
// tags in a list; whether a body is read as a list or as one release is the last argument of
// parseReleases, which each test has to match to the body it passes.
std::unique_ptr<UpdateChecker> githubChecker (const juce::String& tagPrefix, const juce::String& version = "1.2.0")
{
    UpdateChecker::Config config;
    config.name = "Kit App";
    config.version = version;
    config.repository = "quorvane/kit-app";
    config.tagPrefix = tagPrefix;
    return std::make_unique<UpdateChecker> (std::move (config));
}

// Builds an object with exactly `count` members, to probe the member limit: membersOf (2) gives
// {"k0":0,"k1":1}. The keys all differ, so the rule against duplicate keys cannot be what refuses
// a body, and 0 gives {}.
std::string membersOf (int count)
{
    std::string body = "{";
    for (int i = 0; i < count; ++i)
        body += (i > 0 ? ",\"k" : "\"k") + std::to_string (i) + "\":" + std::to_string (i);
    return body + "}";
}

// The three members shown are enough for an accepted answer; SiteAnswersRefused drops "schema" and
// "outdated" in turn and expects a refusal each time.
const std::string minimalAnswer = R"({"schema":1,"latest":"1.2.3","outdated":false})";
} // namespace

TEST (StrictJsonReader, AcceptsAndRefuses)
{
    // The bodies are std::string so that a zero byte can be part of one: the literal {"a":1} has 7
    // characters, and the explicit length 8 takes in the zero after it. Limits come in pairs, the
    // last accepted value beside the first refused one: 9007199254740991 (2^53 - 1) and
    // 9007199254740992, or 32 and 33 members.
    const struct { std::string body; bool accepted; } cases[] = {
        { "{}", true },
        { " \t\r\n{ } \n", true },
        { R"({"a":"x","b":-0,"c":1.5e-3,"d":true,"e":false,"f":null})", true },
        { R"({"a":9007199254740991,"b":-9007199254740991})", true },
        { R"({"a":9007199254740992})", false },
        { R"({"a":-9007199254740992})", false },
        { R"({"a":123456789012345678901234567890})", false },
        { R"({"a":1e400})", true },  // an other number: accepted, not kept
        { R"({"a":[]})", false },
        { R"({"a":{}})", false },
        { "[]", false },
        { R"("text")", false },
        { R"({"a":1,})", false },
        { R"({,"a":1})", false },
        { R"({"a":1 "b":2})", false },
        { R"({"a" 1})", false },
        { R"({a:1})", false },
        { R"({"a":1}x)", false },
        { R"({"a":1}{})", false },
        { R"({"a":tru})", false },
        { R"({"a":truex})", false },
        { R"({"a":nul)", false },
        { R"({"a":01})", false },
        { R"({"a":-})", false },
        { R"({"a":1.})", false },
        { R"({"a":.5})", false },
        { R"({"a":1e})", false },
        { R"({"a":+1})", false },
        { R"({"a":1x})", false },
        { R"({"a":"x","a":"y"})", false },
        { R"({"a":1,"\u0061":2})", false },  // the same key once unescaped
        { std::string ("{\"a\":\"x\0\"}", 9), false },
        { std::string ("{\"a\":1}\0", 8), false },
        { "{\"a\":\"tab\there\"}", false },
        { R"({"a":"\q"})", false },
        { R"({"a":"\u12"})", false },
        { R"({"a":"\u0000"})", false },
        { R"({"a":"\ud83d"})", false },
        { R"({"a":"\ude00"})", false },
        { R"({"a":"\ud83d\u0041"})", false },
        { R"({"a":"\ud83d\ude00"})", true },
        { "{\"a\":\"\xc3\xa9\"}", true },
        { "{\"a\":\"\xc3\"}", false },
        { "{\"a\":\"\xe0\x80\xaf\"}", false },  // overlong
        { "{\"a\":\"\xed\xa0\x80\"}", false },  // surrogate
        { "{\"a\":\"\xf4\x90\x80\x80\"}", false }, // above U+10FFFF
        { "{\"a\":\"\x80\"}", false },
        { "{\"a\":\"x", false },
        { "{\"a\":", false },
        { "{", false },
        { "", false },
        { membersOf (32), true },
        { membersOf (33), false },
    };
    // A plain EXPECT lets the remaining rows run after a mismatch, and the printed body tells
    // which row failed.
    for (const auto& c : cases)
        EXPECT_EQ (StrictJsonReader::readObject (c.body).has_value(), c.accepted) << c.body;
}

TEST (StrictJsonReader, KeepsValues)
{
    // In the raw string the backslashes reach the reader as they stand, so the reader does the
    // unescaping and not the C++ compiler.
    const auto object = StrictJsonReader::readObject (
        R"({"s":"a\"\\\/\b\f\n\r\tz\u00e9\ud83d\ude00","i":-42,"o":2.5,"t":true,"f":false,"n":null})");
    // Stops here on a refusal, since the lines below dereference the optional.
    ASSERT_TRUE (object.has_value());
    // The null and the fraction count as members too, so all six are found again by key even where
    // no value is kept.
    ASSERT_EQ (object->size(), 6u);

    const auto* s = StrictJsonReader::find (*object, "s");
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->kind, Kind::string);
    EXPECT_EQ (s->text, "a\"\\/\b\f\n\r\tz\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ (StrictJsonReader::find (*object, "i")->integer, -42);
    // A number with a fraction gets its own kind, so a caller that wants an integer must check the
    // kind and cannot take 2.5 for one.
    EXPECT_EQ (StrictJsonReader::find (*object, "o")->kind, Kind::otherNumber);
    EXPECT_TRUE (StrictJsonReader::find (*object, "t")->boolean);
    // The kind is checked as well because a false flag alone would not show that the member was
    // read as a boolean.
    EXPECT_EQ (StrictJsonReader::find (*object, "f")->kind, Kind::boolean);
    EXPECT_FALSE (StrictJsonReader::find (*object, "f")->boolean);
    EXPECT_EQ (StrictJsonReader::find (*object, "n")->kind, Kind::null);
    EXPECT_EQ (StrictJsonReader::find (*object, "missing"), nullptr);
}

TEST (JsonShape, RefusesWhatTheFrameworkParserCannotTakeSafely)
{
    // Number limits go by digits and not by value: 18 digits always fit a signed 64-bit integer
    // and pass, 19 are refused. An exponent of six digits passes and one of seven is refused, even
    // 1e-0000001, whose value is just 0.1. Nesting passes at 32 levels and fails at 33; the last
    // row opens 1048576 brackets, which has to end in a plain refusal.
    const struct { std::string text; bool accepted; } cases[] = {
        { "[]", true },
        { "{}", true },
        { R"([{"a":[1,2,{"b":null}],"c":"]}"}, -1.5e+10, true, false, "x"])", true },
        { " [ 1 , 2 ] ", true },
        { "[1,]", false },
        { "[,1]", false },
        { "[1 2]", false },
        { "[1]]", false },
        { "[[1]", false },
        { "{\"a\":1]", false },
        { "[\"a\":1]", false },
        { "{\"a\"}", false },
        { R"({"":1})", false },
        { "['single']", false },
        { "[-]", false },
        { "[-", false },
        { "[- 1]", false },
        { "[999999999999999999]", true },
        { "[9999999999999999999]", false },        // 19 digits overflow the framework's reader
        { "[1.5e999999]", true },
        { "[1.5e9999999]", false },
        { "[1e-0000001]", false },
        { "[\"\\a\"]", false },
        { "[\"x\"", false },
        { std::string ("[1]\0", 4), false },
        { "[1] [2]", false },
        { "", false },
        { std::string (32, '[') + std::string (32, ']'), true },
        { std::string (33, '[') + std::string (33, ']'), false },
        { std::string (1 << 20, '['), false },
    };
    // The message is cut to 80 characters because one row is a mebibyte long.
    for (const auto& c : cases)
        EXPECT_EQ (isShallowJson (c.text, maxReleaseJsonDepth), c.accepted) << c.text.substr (0, 80);
}

TEST (ReleaseAnswers, PageRule)
{
    const std::string host = "quorvane.com";
    const struct { std::string url; bool accepted; } cases[] = {
        { "https://quorvane.com", true },
        { "https://quorvane.com/", true },
        { "https://QUORVANE.com/brisquel/verdell?x=1&y=%20#top", true },
        { "https://quorvane.com?x", true },
        { "https://quorvane.com#x", true },
        { "https://quorvane.com/a,b+c~d_e@f:g=h", true },
        { "http://quorvane.com/", false },
        { "HTTPS://quorvane.com/", false },
        { "https://quorvane.com.evil.example/", false },
        { "https://quorvane.com@evil.example/", false },
        { "https://quorvane.com:8443/", false },
        { "https://quorvane.co/", false },
        { "https://xquorvane.com/", false },
        { "https://quorvane.com/a b", false },
        { "https://quorvane.com/\xc3\xa9", false },
        { "https://quorvane.com/<script>", false },
        { "https://quorvane.com/\"", false },
        { "https://quorvane.com/" + std::string (2048 - 21, 'a'), true },
        { "https://quorvane.com/" + std::string (2048 - 20, 'a'), false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isAcceptedPageUrl (c.url, host), c.accepted) << c.url.substr (0, 80);
    // An empty host must match nothing: requestHost() gives an empty string for a site URL it
    // refuses, and that must not open the rule to every page.
    EXPECT_FALSE (isAcceptedPageUrl ("https://quorvane.com/", ""));
}

TEST (ReleaseAnswers, SiteLatestForm)
{
    // Three numbers without leading zeros, and not all of them zero. 999999 has six digits and
    // passes, 1234567 has seven and does not. Nothing is trimmed or stripped here, so a leading
    // "v" or space is refused, unlike in a GitHub tag.
    const struct { const char* text; bool accepted; } cases[] = {
        { "1.2.3", true }, { "0.0.1", true }, { "10.0.0", true }, { "999999.0.0", true },
        { "0.0.0", false }, { "01.2.3", false }, { "1.02.3", false }, { "v1.2.3", false },
        { "1.2", false }, { "1.2.3.4", false }, { "1.2.3-rc", false }, { "1234567.0.0", false },
        { " 1.2.3", false }, { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isSiteLatestForm (c.text), c.accepted) << c.text;
}

TEST (ReleaseAnswers, MinimalSiteAnswer)
{
    const auto checker = siteChecker();
    // The checker is passed for its configuration: its version decides `newer`, and its product
    // page stands in when the answer has no "url".
    const auto result = parseSiteAnswer (*checker, minimalAnswer);
    EXPECT_TRUE (result.ok);
    EXPECT_TRUE (result.newer); // this build's version carries a commit suffix
    EXPECT_EQ (result.latestVersion, "1.2.3");
    EXPECT_EQ (result.pageUrl.toStdString(), productPage);
    EXPECT_EQ (result.releaseName, "");
    EXPECT_FALSE (result.reached); // the fetch sets it, not the parser
}

TEST (ReleaseAnswers, SiteAnswersRefused)
{
    const auto checker = siteChecker();
    // Every row breaks one rule. "notes" may be absent, null or a string, so 5 is refused, while
    // unknown members are tolerated as long as the strict reader takes them. In the last row
    // substr cuts the closing brace of a 30-member object so that three members can follow: 30 + 3
    // = 33, one over the limit.
    const std::string refused[] = {
        R"({"schema":1,"latest":"01.2.3","outdated":false})",
        R"({"schema":1,"latest":"v1.2.3","outdated":false})",
        R"({"schema":1,"latest":"0.0.0","outdated":false})",
        R"({"schema":1,"latest":1.2,"outdated":false})",
        R"({"schema":2,"latest":"1.2.3","outdated":false})",
        R"({"schema":1.0,"latest":"1.2.3","outdated":false})",
        R"({"schema":"1","latest":"1.2.3","outdated":false})",
        R"({"latest":"1.2.3","outdated":false})",
        R"({"schema":1,"latest":"1.2.3"})",
        R"({"schema":1,"latest":"1.2.3","outdated":"no"})",
        R"({"schema":1,"latest":"1.2.3","outdated":false,"notes":5})",
        R"({"schema":1,"latest":"1.2.3","outdated":false,"notes":["a"]})",
        R"({"schema":1,"latest":"1.2.3","latest":"1.2.4","outdated":false})",
        R"({"schema":1,"latest":"1.2.3","outdated":false,"extra":[]})",
        R"({"schema":1,"latest":"1.2.3","outdated":false,"big":9007199254740992})",
        minimalAnswer + std::string (1, '\0'),
        R"({"schema":1,"latest":"1.2.3","outdated":false,"url":"https://quorvane.com/","other":{"x":1}})",
        membersOf (30).substr (0, membersOf (30).size() - 1) + R"(,"schema":1,"latest":"1.2.3","outdated":true})",
    };
    for (const auto& body : refused)
        EXPECT_FALSE (parseSiteAnswer (*checker, body).ok) << body;

    // The counterparts that pass: the largest integer, a null "notes", a "url" that is no string,
    // and 29 + 3 = 32 members. A wrong "url" costs the answer its page and not its validity.
    const std::string accepted[] = {
        R"({"schema":1,"latest":"1.2.3","outdated":false,"big":9007199254740991})",
        R"({"schema":1,"latest":"1.2.3","outdated":false,"notes":null,"url":5,"other":-2.5e3})",
        membersOf (29).substr (0, membersOf (29).size() - 1) + R"(,"schema":1,"latest":"1.2.3","outdated":true})",
    };
    for (const auto& body : accepted)
        EXPECT_TRUE (parseSiteAnswer (*checker, body).ok) << body;
}

TEST (ReleaseAnswers, SiteAnswerPageAndNotes)
{
    // A plain version one step below the answer's 1.2.4, so `newer` here comes from comparing
    // numbers and not from a commit suffix.
    const auto checker = siteChecker ("1.2.3");
    // `extra` is either empty or starts with its own comma, since it is placed directly before the
    // closing brace.
    const auto answer = [] (const std::string& extra) {
        return R"({"schema":1,"latest":"1.2.4","outdated":true)" + extra + "}";
    };

    // A page that fails the rule is replaced by the product page and the answer stays valid. An
    // accepted one is kept as written, capitals included. The last row needs the delimiter x
    // because its text contains )" and would end an ordinary raw string early.
    const struct { std::string extra; std::string page; } pages[] = {
        { R"(,"url":"https://quorvane.com/brisquel/verdell/1.2.4")", "https://quorvane.com/brisquel/verdell/1.2.4" },
        { R"(,"url":"https://Quorvane.COM/x")", "https://Quorvane.COM/x" },
        { R"(,"url":"https://quorvane.com.evil.example/x")", productPage },
        { R"(,"url":"http://quorvane.com/x")", productPage },
        { R"(,"url":"https://quorvane.com:444/x")", productPage },
        { R"(,"url":null)", productPage },
        { R"x(,"url":"javascript:alert(1)")x", productPage },
    };
    for (const auto& c : pages)
    {
        const auto result = parseSiteAnswer (*checker, answer (c.extra));
        ASSERT_TRUE (result.ok) << c.extra;
        EXPECT_EQ (result.pageUrl.toStdString(), c.page) << c.extra;
        EXPECT_TRUE (result.newer);
    }

    const auto noted = parseSiteAnswer (*checker, answer (R"(,"notes":" \tHello\r\nworld \n")"));
    // The leading space and tab and the trailing space and line feed are trimmed. Inside the text
    // the carriage return turns into a space and the line feed stays, which explains the space
    // before \n.
    EXPECT_EQ (noted.releaseName, "Hello \nworld");
    // U+202E, the right-to-left override, is dropped, as it could make the shown notes read in a
    // different order.
    EXPECT_EQ (parseSiteAnswer (*checker, answer (R"(,"notes":"\u202eevil")")).releaseName, "evil");

    // The answer says "outdated":true, yet an equal version is not newer: the flag must be present
    // but does not decide the result.
    EXPECT_FALSE (parseSiteAnswer (*siteChecker ("1.2.4"), answer ("")).newer);

    // Without a product page the site root is the fallback.
    UpdateChecker::Config config;
    config.siteProductId = "verdell";
    const UpdateChecker bare (std::move (config));
    EXPECT_EQ (parseSiteAnswer (bare, answer ("")).pageUrl, "https://quorvane.com");
}

TEST (ReleaseAnswers, LatestRelease)
{
    const auto checker = githubChecker ("");
    // The nested "assets" would be refused by the strict site reader; release bodies go through
    // the shape check and the framework's parser, which take nesting. The escaped quotes in the
    // name check that it is unescaped.
    const auto release = [] (const std::string& tag, const std::string& url) {
        return R"({"tag_name":")" + tag + R"(","html_url":")" + url
               + R"(","name":"Kit App \"Spring\"","draft":false,"prerelease":false,"assets":[{"uploader":{"id":1}}]})";
    };
    const std::string page = "https://github.com/quorvane/kit-app/releases/tag/v1.3.0";
    const std::string fallback = "https://github.com/quorvane/kit-app/releases/latest";

    // Tags are trimmed and lose one "v" or "V", and then need three numbers, so "v1.3" fails. A
    // page on a host other than github.com, its api subdomain included, or without https gives way
    // to the fallback and the release still counts.
    const struct { std::string body; bool ok; std::string latest; std::string page; } cases[] = {
        { release ("v1.3.0", page), true, "1.3.0", page },
        { release ("V1.3.0", page), true, "1.3.0", page },
        { release ("  1.3.0 ", page), true, "1.3.0", page },
        { release ("v1.3.0", ""), true, "1.3.0", fallback },
        { release ("v1.3.0", "https://github.com.evil.example/x"), true, "1.3.0", fallback },
        { release ("v1.3.0", "http://github.com/quorvane/kit-app"), true, "1.3.0", fallback },
        { release ("v1.3.0", "https://api.github.com/x"), true, "1.3.0", fallback },
        { release ("release-1.3", page), false, "", "" },
        { release ("v1.3", page), false, "", "" },
        { release ("", page), false, "", "" },
        { R"({"html_url":"x"})", false, "", "" },
        { R"([{"tag_name":"v1.3.0"}])", false, "", "" },
        { R"({"tag_name":"v1.3.0",})", false, "", "" },
        { "", false, "", "" },
    };
    for (const auto& c : cases)
    {
        const auto result = parseReleases (*checker, c.body, false);
        EXPECT_EQ (result.ok, c.ok) << c.body;
        // A refused body has nothing more to compare; the empty strings in those rows are
        // placeholders.
        if (! c.ok)
            continue;
        EXPECT_EQ (result.latestVersion.toStdString(), c.latest);
        EXPECT_EQ (result.pageUrl.toStdString(), c.page) << c.body;
        EXPECT_EQ (result.releaseName, "Kit App \"Spring\"");
        EXPECT_TRUE (result.newer);
    }

    // The leading "v" is ignored on the build's side too, so v1.3.0 and 1.3.0 are equal and not
    // newer.
    EXPECT_FALSE (parseReleases (*githubChecker ("", "v1.3.0"), release ("1.3.0", page), false).newer);
    // Deep nesting has to come back as an ordinary failure from the public entry as well, before a
    // recursive parser gets to see it.
    EXPECT_FALSE (parseReleases (*checker, "[" + std::string (1 << 20, '['), false).ok);
}

TEST (ReleaseAnswers, ReleaseListPicksByPrefix)
{
    const auto checker = githubChecker ("app-");
    // B is a prerelease, F a draft, D has another prefix, and the last three entries are no
    // objects. That leaves 1.2.0, 1.2.5 and 1.2.5 again, so the order of the list decides between
    // C and E and the earlier one, C, wins.
    const std::string list = R"([
        {"tag_name":"app-v1.2.0","name":"A","html_url":"https://github.com/a","draft":false,"prerelease":false},
        {"tag_name":"app-1.3.0","name":"B","html_url":"https://github.com/b","draft":false,"prerelease":true},
        {"tag_name":" app-v1.2.5 ","name":"C","html_url":"https://github.com/c","draft":false,"prerelease":false},
        {"tag_name":"other-v9.0.0","name":"D","html_url":"https://github.com/d"},
        {"tag_name":"app-v1.2.5","name":"E","html_url":"https://github.com/e"},
        {"tag_name":"app-v9.9.9","name":"F","draft":true},
        "not a release", 7, null
    ])";

    const auto result = parseReleases (*checker, list, true);
    ASSERT_TRUE (result.ok);
    EXPECT_EQ (result.latestVersion, "1.2.5");
    EXPECT_EQ (result.releaseName, "C");
    EXPECT_EQ (result.pageUrl, "https://github.com/c");
    EXPECT_TRUE (result.newer);

    // A list with nothing usable is a failure and not "no update". The last row shows that missing
    // "draft" and "prerelease" members count as false.
    const struct { std::string body; bool ok; } cases[] = {
        { "[]", false },
        { R"({"tag_name":"app-v1.2.0"})", false }, // list mode wants an array
        { R"([{"tag_name":"app-v1.2.0","prerelease":true},{"tag_name":"app-v0.0.0"}])", false },
        { R"([{"tag_name":"app-v1.2.0"}])", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseReleases (*checker, c.body, true).ok, c.ok) << c.body;

    // No page in the chosen release: the list's page.
    const auto bare = parseReleases (*checker, R"([{"tag_name":"app-v1.2.0"}])", true);
    // This fallback is the release list, whereas a single release falls back to /releases/latest.
    EXPECT_EQ (bare.pageUrl, "https://github.com/quorvane/kit-app/releases");
    EXPECT_FALSE (bare.newer); // 1.2.0 is this build
}
