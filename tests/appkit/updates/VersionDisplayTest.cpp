// What the version stamp, the badge and the about panel make of version and build texts:
// display versions, stamp labels, build stamp texts, release tags and build times; and the
// stamp following the shared settings file.

#include "appkit/updates/BuildStamp.h"
#include "appkit/updates/VersionStamp.h"

#include <gtest/gtest.h>

#include <memory>

using namespace brisquel::appkit;

// Checks the version and build texts as tables of input and expected output, and then a stamp
// against a live settings object. Most tables call one text function directly; the label table
// goes through an UpdateChecker, because a VersionStamp gets its version from the checker it is
// built on. The last test keeps one PropertiesFile that both it and the checker use. It changes
// the stored key behind the stamp's back and calls poll() after each such change, before it
// expects the stamp to differ.
TEST (VersionDisplay, DisplayVersion)
{
    const std::pair<const char*, const char*> cases[] = {
        { "", "" }, { "   ", "" }, { "V2.0.1", "v2.0.1" }, { " v1.0.0 ", "v1.0.0" },
        { "1.2.3-gabc", "v1.2.3-gabc" }, { "beta", "beta" }, { "verdell-pin-2", "verdell-pin-2" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (displayVersion (text), expected) << '"' << text << '"';
}

TEST (VersionDisplay, StampLabels)
{
    // A plain three-number version is shown as it is. Otherwise the leading numbers are kept and a
    // plus is added: "v1.2" gives "v1.2+", and a text without leading numbers gives "v0.0.0+". The
    // bytes C2 B7 are the middle dot in UTF-8; the space after them also ends the hex escape,
    // which would otherwise swallow the C of "CLAP".
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "V2.0.1", "CLAP", "v2.0.1 \xc2\xb7 CLAP" },
        { "", "VST3", "v0.0.0+ \xc2\xb7 VST3" },
        { "1.0.0-g42bc298", "Standalone", "v1.0.0+ \xc2\xb7 Standalone" },
        { "v1.0.0-0-gabc1234-dirty", "VST3", "v1.0.0+ \xc2\xb7 VST3" },
        { "v1.2", "CLAP", "v1.2+ \xc2\xb7 CLAP" },
        { "-gabc", "CLAP", "v0.0.0+ \xc2\xb7 CLAP" },
    };
    for (const auto& [version, format, expected] : cases)
    {
        UpdateChecker::Config config;
        config.name = "Verdell";
        config.version = version;
        UpdateChecker checker (std::move (config));
        const VersionStamp stamp (checker, format);
        // The expected text holds a non-ASCII character, so it must be decoded with fromUTF8; the
        // plain juce::String constructor expects ASCII.
        EXPECT_EQ (stamp.fullText(), juce::String::fromUTF8 (expected)) << '"' << version << '"';
    }
}

TEST (VersionDisplay, ParseBuildStamp)
{
    struct Case { const char* text; const char* tag; const char* state; const char* commit; };
    // The tag is what stands before the first hyphen or space, so "verdell-pin-2" yields
    // "verdell". The state joins "local" from the brackets and "dirty" from the suffix, in that
    // order, and the commit keeps its leading g. The count between tag and commit in
    // "v1.0.0-0-gabc1234" is reported nowhere.
    const Case cases[] = {
        { "v1.0.0-0-gabc1234-dirty (local)", "v1.0.0", "local+dirty", "gabc1234" },
        { "v1.0.0-0-gabc1234", "v1.0.0", "", "gabc1234" },
        { "1.0.0-g42bc298-dirty", "1.0.0", "dirty", "g42bc298" },
        { "v1.0.0 (local)", "v1.0.0", "local", "" },
        { "v9.0.5", "v9.0.5", "", "" },
        { "verdell-pin-2", "verdell", "", "" },
        { "  ", "", "", "" },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseBuildStamp (c.text);
        EXPECT_EQ (parsed.tag, c.tag) << c.text;
        EXPECT_EQ (parsed.state, c.state) << c.text;
        EXPECT_EQ (parsed.commit, c.commit) << c.text;
    }
}

TEST (VersionDisplay, ReleaseTag)
{
    // Three leading numbers are enough to cut off the rest and put a small v in front. "v1.2-beta"
    // has just two and comes back unchanged, and an empty version stays empty instead of becoming
    // v0.0.0.
    const std::pair<const char*, const char*> cases[] = {
        { "1.0.0-g42bc298", "v1.0.0" }, { "V2.0.1", "v2.0.1" }, { "v1.2.3+build5", "v1.2.3" },
        { "v1.2-beta", "v1.2-beta" }, { "", "" },
    };
    for (const auto& [version, expected] : cases)
        EXPECT_EQ (releaseTag (version), expected) << version;
}

TEST (VersionDisplay, ZonesAndBuildTimes)
{
    // Offsets are in minutes east of UTC. Minutes are written when they are not zero: 330 is 5 *
    // 60 + 30, so "+5:30". For -570 hours and minutes must both come from the magnitude, 9 * 60 +
    // 30, with the sign put in front once.
    const std::pair<int, const char*> zones[] = { { 0, "UTC" }, { 60, "UTC+1" }, { -300, "UTC-5" },
                                                  { 330, "UTC+5:30" }, { -570, "UTC-9:30" }, { 840, "UTC+14" } };
    for (const auto& [minutes, expected] : zones)
        EXPECT_EQ (zoneText (minutes), expected) << minutes;

    struct Case { juce::int64 stamp; int offset; const char* expected; };
    // A stamp is a decimal number read as year, month, day, hour, minute and second in UTC:
    // 20261217163718 is 17 December 2026, 16:37:18, and the seconds are checked but not shown. A
    // number that is no real date and time comes back as its own digits. 2100 is no leap year,
    // being divisible by 100 but not by 400, while 2000 is one.
    const Case cases[] = {
        { 20261217163718, 0, "2026-12-17 16:37 (UTC)" },
        { 20261217163718, 60, "2026-12-17 17:37 (UTC+1)" },
        { 20261217033718, -300, "2026-12-16 22:37 (UTC-5)" },   // back over midnight
        { 20261231233000, 330, "2027-01-01 05:00 (UTC+5:30)" }, // over the new year
        { 20240229120000, 0, "2024-02-29 12:00 (UTC)" },
        { 20230229120000, 0, "20230229120000" },                // no 29 February in 2023
        { 21000229120000, 0, "21000229120000" },
        { 20000229120000, 0, "2000-02-29 12:00 (UTC)" },
        { 20261317000000, 0, "20261317000000" },                // month 13
        { 20261200000000, 0, "20261200000000" },
        { 20261217240000, 0, "20261217240000" },
        { 20261217236000, 0, "20261217236000" },
        { 20261217235960, 0, "20261217235960" },
        { 0, 0, "0" },
        { 9999999999999, 0, "9999999999999" },
        { -20261217163718, 0, "-20261217163718" },
    };
    // The offset is passed in as a function, so these rows give the same result in whatever zone
    // the machine runs.
    for (const auto& c : cases)
        EXPECT_EQ (formatBuildTime (c.stamp, [&c] (juce::int64) { return c.offset; }), c.expected) << c.stamp;

    // The system's own zone gives the same text form.
    EXPECT_TRUE (formatBuildTime (20261217163718).matchesWildcard ("2026-12-1? ??:?? (UTC*)", false));
}

TEST (VersionDisplay, StampFollowsTheSharedSettings)
{
    // Declared before the settings, so it is destroyed after them: a save from the PropertiesFile
    // destructor still finds its path, and the temporary file is deleted last.
    juce::TemporaryFile path (".settings");
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile settings (path.getFile(), options);
    // Must be stored before the stamp is built, since the first expectation below is made without
    // a poll.
    settings.setValue ("updateLastSeenLatest", "1.2.3");

    UpdateChecker::Config config;
    config.name = "Verdell";
    config.version = "1.0.0-g42bc298";
    // Hands out a pointer to the local settings object, which is declared earlier and so outlives
    // both the checker and the stamp.
    config.settings = [&settings] { return &settings; };
    UpdateChecker checker (std::move (config));

    VersionStamp stamp (checker, "Standalone");
    EXPECT_TRUE (stamp.showsNewerRelease()) << "a newer release stored before shows at once";
    EXPECT_EQ (stamp.getTooltip(), "A newer release is available. Click for version and updates");

    // Another instance removes the key from the shared file object.
    settings.removeValue ("updateLastSeenLatest");
    // Nothing tells the stamp about the removal; poll() makes it look at the settings again.
    stamp.poll();
    EXPECT_FALSE (stamp.showsNewerRelease());
    EXPECT_EQ (stamp.getTooltip(), "Version, build stamp and updates");

    // The full text when it fits, the label alone when not; the dot takes 13 pixels.
    const int fullWidth = (int) std::ceil (stamp.textWidth (stamp.fullText()));
    // The width is rounded up, so the full text just fits while no dot is shown. Once the key is
    // back, the same width is 13 pixels short and the label alone must appear; 13 more pixels
    // bring the full text back, without another poll.
    stamp.setSize (fullWidth, 14);
    EXPECT_EQ (stamp.shownText(), stamp.fullText());
    settings.setValue ("updateLastSeenLatest", "1.2.3");
    stamp.poll();
    EXPECT_EQ (stamp.shownText(), stamp.label());
    stamp.setSize (fullWidth + 13, 14);
    EXPECT_EQ (stamp.shownText(), stamp.fullText());
}
