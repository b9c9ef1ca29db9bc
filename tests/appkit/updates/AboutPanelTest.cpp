// The about panel on a real checker whose requests come from a fake factory (nothing
// touches the network): the update section's sequence, the build stamp and its copy, the
// panel's size, and the overlay that holds it.

#include "appkit/updates/AboutPanel.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

using namespace brisquel::appkit;
using Panel = VersionBadge::Panel;

namespace
{
// What a fake request will answer. Each request takes its own copy when it is made, so a change
// here reaches only checks started afterwards.
struct Script
{
    // False makes open() fail, which stands for having no connection; the body is then irrelevant.
    bool opens = true;
    std::string body;
};

// Serves the scripted body from memory with status 200. The position is the only state that moves,
// and it decides both what read() returns next and whether the answer is complete.
class ScriptedRequest final : public UpdateChecker::Request
{
public:
    explicit ScriptedRequest (Script s) : script (std::move (s)) {}
    bool open() override { return script.opens; }
    int statusCode() override { return 200; }
    int read (void* buffer, int maxBytes) override
    {
        // The count is the smaller of the buffer and what is left, so a ten-byte body read four
        // bytes at a time gives 4, 4, 2 and then 0, which marks the end.
        const auto count = std::min ((std::size_t) maxBytes, script.body.size() - position);
        std::memcpy (buffer, script.body.data() + position, count);
        position += count;
        return (int) count;
    }
    bool isComplete() override { return position == script.body.size(); }
    void cancel() override {}

private:
    Script script;
    std::size_t position = 0;
};

// The answer says "outdated" for whatever version is given, and its URL differs from the product
// page, so a test can tell which of the two a link came from.
std::string siteAnswer (const char* latest)
{
    return std::string (R"({"schema":1,"latest":")") + latest + R"(","outdated":true,"url":"https://quorvane.com/dl"})";
}

const ProductInfo product { "Quorvane", "Verdell", "verdell", "https://quorvane.com/brisquel/verdell",
                            "verdell", "Verdell", "", juce::Colour (0xff9778ff) };

class AboutPanelTest : public ::testing::Test
{
protected:
    // The settings live in a temporary file, so each test starts without a stored version or
    // switch and leaves the user's own settings alone.
    AboutPanelTest()
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        settings = std::make_unique<juce::PropertiesFile> (settingsPath.getFile(), options);
    }

    // The callbacks capture the fixture, so a checker must not outlive it; the tests keep theirs
    // as locals. The default version carries a commit suffix, which makes it a development build
    // rather than a release.
    std::unique_ptr<UpdateChecker> makeChecker (const juce::String& version = "1.0.0-g42bc298")
    {
        UpdateChecker::Config c;
        c.name = "Verdell";
        c.version = version;
        c.siteProductId = "verdell";
        c.productPage = "https://quorvane.com/brisquel/verdell";
        c.settings = [this] { return settings.get(); };
        c.makeRequest = [this] (const juce::String&, const juce::String&, int) -> std::unique_ptr<UpdateChecker::Request> {
            // The count goes up when a request is made, before it is opened, so failed checks are
            // counted too.
            ++requests;
            return std::make_unique<ScriptedRequest> (script);
        };
        return std::make_unique<UpdateChecker> (std::move (c));
    }

    // The configuration most tests share: three components without repositories, so their tags and
    // commits get no links. Tests that need links, a note or no support line change a copy.
    static VersionBadge::Config badgeConfig()
    {
        VersionBadge::Config c;
        c.identity = product;
        c.productLink = "https://quorvane.com/brisquel/verdell?utm_source=verdell&utm_medium=plugin";
        c.commit = "42bc298";
        c.buildStamp = 20261217163718;
        c.os = "Linux";
        c.arch = "x86_64";
        c.dirty = false;
        c.components = { { "brisquel-space-core", "v0.7.0", {}, {}, {} }, { "lumivex", "verdell-pin-2", {}, {}, {} },
                         { "JUCE", "v7.0.5", {}, {}, {} } };
        return c;
    }

    // Runs "Check for updates" and waits for its answer.
    void runCheck (Panel& panel)
    {
        // The button goes off within the call and comes back on with the answer, so its enabled
        // state marks the end of the check. Messages must be pumped meanwhile, or the answer could
        // not reach the panel.
        panel.runCheck();
        EXPECT_FALSE (panel.checkButton().isEnabled());
        EXPECT_TRUE (verdell::test::pumpUntil ([&panel] { return panel.checkButton().isEnabled(); }, 10000));
    }

    // Members are destroyed in reverse order, so the settings object goes before the temporary
    // file. PropertiesFile may still save in its destructor, which needs the path to be there.
    juce::TemporaryFile settingsPath { ".settings" };
    std::unique_ptr<juce::PropertiesFile> settings;
    // Set this before a check starts, since the factory copies it into the request.
    Script script;
    std::atomic<int> requests { 0 };
};
} // namespace

TEST_F (AboutPanelTest, UpdateSectionSequence)
{
    auto checker = makeChecker();
    VersionBadge badge (*checker, badgeConfig(), "Standalone");
    Panel panel (badge, badge.getConfig(), "Standalone", nullptr, "en");
    EXPECT_EQ (panel.resultText(), "") << "no newer release known: an empty result line";

    script.body = siteAnswer ("1.2.3");
    // Called directly rather than through the fixture's runCheck(), because the text and colour
    // shown during the check have to be read before any message is pumped.
    panel.runCheck();
    EXPECT_EQ (panel.resultText(), "Checking for updates");
    EXPECT_EQ (panel.statusColour(), juce::Colour (0xff9a9aa4));
    ASSERT_TRUE (verdell::test::pumpUntil ([&panel] { return panel.checkButton().isEnabled(); }, 10000));
    // A build with a commit suffix is not a release, so the wording is not "Update available".
    EXPECT_EQ (panel.resultText(), "Latest release: v1.2.3, download");
    EXPECT_TRUE (panel.showsDownload());
    // While the panel that ran the check is open, it links to the URL from the answer.
    EXPECT_EQ (panel.downloadUrl(), "https://quorvane.com/dl");

    // A failed check after a success shows the release it found again.
    script.opens = false;
    // The second check fails on open(), yet the result line returns to v1.2.3 instead of reporting
    // an error. The request count of 2 shows that the check really ran and no earlier answer was
    // reused.
    runCheck (panel);
    EXPECT_EQ (panel.resultText(), "Latest release: v1.2.3, download");
    EXPECT_EQ (requests.load(), 2);

    // A new panel starts from the stored newest version with the release page.
    Panel reopened (badge, badge.getConfig(), "Standalone", nullptr, "en");
    EXPECT_EQ (reopened.resultText(), "Latest release: v1.2.3, download");
    // The version came back from the settings, but the answer's "/dl" address did not, so the link
    // falls back to the product page.
    EXPECT_EQ (reopened.downloadUrl(), "https://quorvane.com/brisquel/verdell");
}

TEST_F (AboutPanelTest, FailedFirstCheckAndUpToDate)
{
    {
        auto checker = makeChecker();
        VersionBadge badge (*checker, badgeConfig(), "VST3");
        Panel panel (badge, badge.getConfig(), "VST3", nullptr, "en");
        // No release is known yet, so here a failure has nothing to fall back on and must show its
        // own text, without a download link.
        script.opens = false;
        runCheck (panel);
        EXPECT_EQ (panel.resultText(), "Could not check (offline?)");
        EXPECT_EQ (panel.statusColour(), juce::Colour (0xffb0b0b8));
        EXPECT_FALSE (panel.showsDownload());
    }
    {
        // A release build that is current; the same texts in German.
        auto checker = makeChecker ("v1.2.3");
        VersionBadge badge (*checker, badgeConfig(), "VST3");
        Panel panel (badge, badge.getConfig(), "VST3", nullptr, "de");
        // Assigning the whole script also sets "opens" back to true, which the first block had
        // turned off.
        script = { true, siteAnswer ("1.2.3") };
        runCheck (panel);
        // The answer claims "outdated", but its 1.2.3 equals the running v1.2.3, so the panel has
        // to report that it is current.
        EXPECT_EQ (panel.resultText(), "Aktuell");
        EXPECT_EQ (panel.statusColour(), juce::Colour (0xff7be29a));
        script.body = siteAnswer ("1.3.0");
        runCheck (panel);
        // A release build gets the update wording here, unlike the suffixed build in the sequence
        // test. Only the start of the German text is compared.
        EXPECT_TRUE (panel.resultText().startsWith ("Update verf")) << panel.resultText();
    }
}

TEST_F (AboutPanelTest, AnswerAfterThePanelClosedIsDropped)
{
    auto checker = makeChecker();
    VersionBadge badge (*checker, badgeConfig(), "VST3");
    script.body = siteAnswer ("1.2.3");
    auto panel = std::make_unique<Panel> (badge, badge.getConfig(), "VST3", nullptr, "en");
    panel->runCheck();
    // The panel goes while its check is still pending. The checker outlives it, so the answer must
    // still be handled without touching the deleted panel.
    panel.reset();
    // The stored key is the sign that the answer arrived. Without this wait the test could end
    // before the case it is about had happened.
    EXPECT_TRUE (verdell::test::pumpUntil ([this] { return settings->containsKey ("updateLastSeenLatest"); }, 10000));
}

TEST_F (AboutPanelTest, BuildStampTableAndCopy)
{
    auto checker = makeChecker();
    VersionBadge badge (*checker, badgeConfig(), "Standalone");
    Panel panel (badge, badge.getConfig(), "Standalone", nullptr, "en");

    const auto rows = panel.rowTexts();
    // One row for the product and one for each of the three components. The columns are name,
    // version, state, commit and build time.
    ASSERT_EQ (rows.size(), 4u);
    EXPECT_EQ (rows[0][0], "Verdell");
    EXPECT_EQ (rows[0][1], "v1.0.0");
    EXPECT_EQ (rows[0][2], "");
    EXPECT_EQ (rows[0][3], "g42bc298");
    // Only the first nine characters are compared, which leaves the last digit of the day open.
    EXPECT_TRUE (rows[0][4].startsWith ("2026-12-1")) << rows[0][4];
    // The tag "verdell-pin-2" is shown without its "-pin-2" ending.
    EXPECT_EQ (rows[2][1], "verdell");
    EXPECT_EQ (rows[3][1], "v7.0.5");

    juce::StringArray lines;
    lines.addLines (panel.buildStampText());
    ASSERT_EQ (lines.size(), 7); // four rows, info line, platform line, product page
    // An empty state column adds nothing; every other column is padded to its longest + 2.
    EXPECT_TRUE (lines[0].startsWith ("Verdell              v1.0.0   g42bc298  2026-12-1")) << lines[0];
    // The name column is 21 wide: 19 characters of "brisquel-space-core" plus 2. "Verdell"
    // therefore gets 14 spaces above. Nothing follows the version here, so the empty columns leave
    // no trailing spaces.
    EXPECT_EQ (lines[1], "brisquel-space-core  v0.7.0");
    EXPECT_EQ (lines[2], "lumivex              verdell");
    EXPECT_EQ (lines[3], "JUCE                 v7.0.5");
    EXPECT_EQ (lines[5], juce::String::fromUTF8 ("Standalone \xc2\xb7 Linux x86_64"));
    EXPECT_EQ (lines[6], "https://quorvane.com/brisquel/verdell?utm_source=verdell&utm_medium=plugin");

    // A known text goes in first, so that a stamp left on the clipboard by an earlier run can't
    // make the comparison pass.
    juce::SystemClipboard::copyTextToClipboard ("before");
    panel.copyBuildStamp();
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), panel.buildStampText());
    // The copied message stays through 26 ticks and goes on the 27th. Driving tick() by hand makes
    // this exact, with no real time involved.
    for (int tick = 1; tick < 27; ++tick)
    {
        panel.tick();
        ASSERT_TRUE (panel.showsCopied()) << tick;
    }
    panel.tick();
    EXPECT_FALSE (panel.showsCopied());

    // The badge configuration sets no support URL, so this is the default one with the product,
    // platform and lower-case format added as its query.
    EXPECT_EQ (panel.supportPageUrl(), "https://quorvane.com/feed-the-quorvane?from=verdell&platform=linux&format=standalone");
}

TEST_F (AboutPanelTest, RowsWithARepositoryLinkTheirTagAndCommit)
{
    auto checker = makeChecker();
    auto config = badgeConfig();
    config.dirty = true;
    // A described version is split for display: the tag "v0.7.0" goes to the version column and
    // "gdeadbee" to the commit column.
    config.coreVersion = "v0.7.0-3-gdeadbee";
    config.coreRepository = "quorvane/space-core";
    config.components = { { "lumivex", "verdell-pin-2", "quorvane/lumivex", "gfeedbac", "local" } };
    // This URL already has a query, so the added parameters must continue it with "&" instead of
    // starting a second one with "?".
    config.supportUrl = "https://quorvane.com/feed?x=1";
    VersionBadge badge (*checker, config, "VST3");
    Panel panel (badge, badge.getConfig(), "VST3", nullptr, "en");

    const auto rows = panel.rowTexts();
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0][2], "dirty");
    EXPECT_EQ (rows[1][0], "core") << "the core row's name loses its trailing space";
    EXPECT_EQ (rows[1][1], "v0.7.0");
    EXPECT_EQ (rows[1][3], "gdeadbee");
    EXPECT_EQ (rows[2][2], "local");
    EXPECT_EQ (rows[2][3], "gfeedbac");

    // The links in their order: tag and commit of each row that has a repository, then the product
    // link, the release page and the support page. Commit links drop the leading "g" that the rows
    // show, and the product's own row adds no link.
    const juce::StringArray expected {
        "https://github.com/quorvane/space-core/releases/tag/v0.7.0",
        "https://github.com/quorvane/space-core/commit/deadbee",
        "https://github.com/quorvane/lumivex/releases/tag/verdell",
        "https://github.com/quorvane/lumivex/commit/feedbac",
        "https://quorvane.com/brisquel/verdell?utm_source=verdell&utm_medium=plugin",
        "https://quorvane.com/brisquel/verdell",
        "https://quorvane.com/feed?x=1&from=verdell&platform=linux&format=vst3",
    };
    // Joining the lists compares count, order and content at once, and a failure prints both lists
    // whole.
    EXPECT_EQ (panel.linkUrls().joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

TEST_F (AboutPanelTest, SizeWithoutSupportLineOrWithANote)
{
    auto checker = makeChecker();
    VersionBadge badge (*checker, badgeConfig(), "VST3");
    Panel full (badge, badge.getConfig(), "VST3", nullptr, "en");
    // Four rows of 18 and 346 for everything else give 418. A change to the layout has to be
    // matched here.
    EXPECT_EQ (full.getHeight(), 18 * 4 + 346);
    EXPECT_EQ (full.getWidth(), 560);

    auto plain = badge.getConfig();
    plain.supportUrl = {};
    Panel noSupport (badge, plain, "VST3", nullptr, "en");
    // Without a support URL the line and its space go together, so the panel shrinks to 346 and
    // leaves no gap.
    EXPECT_EQ (noSupport.getHeight(), full.getHeight() - 72);
    EXPECT_EQ (noSupport.supportPageUrl(), "");

    auto noted = badge.getConfig();
    noted.note = "A note.";
    Panel withNote (badge, noted, "VST3", nullptr, "en");
    // The height of the note isn't fixed here; the panel only has to grow by more than 18.
    EXPECT_GT (withNote.getHeight(), full.getHeight() + 18);
}

namespace
{
// Builds a left press by hand, with the position relative to the component, so that a test can
// call a mouse handler directly without a real pointer.
juce::MouseEvent mouseDownAt (juce::Component& component, juce::Point<int> position)
{
    const auto now = juce::Time::getCurrentTime();
    const auto at = position.toFloat();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now,
                             at, now, 1, false);
}

// A hover event with no button and no useful position; for the hover line only the component it
// names matters.
juce::MouseEvent mouseEventOn (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, juce::MouseInputSource::defaultPressure,
                             0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, {}, now, 0, false);
}

// Counts direct children only. Checking the parent itself, not just the badge's pointer, reveals
// an overlay that was replaced but left behind.
int overlaysIn (juce::Component& parent)
{
    int count = 0;
    for (auto* child : parent.getChildren())
        count += dynamic_cast<VersionBadge::AboutOverlay*> (child) != nullptr ? 1 : 0;
    return count;
}
} // namespace

TEST_F (AboutPanelTest, OverlayFollowsItsParentAndClosesLater)
{
    auto checker = makeChecker();
    juce::Component editor;
    editor.setSize (900, 700);
    VersionBadge badge (*checker, badgeConfig(), "VST3");
    editor.addChildComponent (badge);

    badge.showAbout (&editor);
    // The second call comes before any message is pumped, so the first overlay must be replaced
    // within the call itself.
    badge.showAbout (&editor);
    ASSERT_NE (badge.overlay(), nullptr);
    EXPECT_EQ (overlaysIn (editor), 1) << "a second opening replaces the first";
    // This pointer is good only until the overlay closes; it has to be fetched again after each
    // opening.
    auto* overlay = badge.overlay();
    EXPECT_EQ (overlay->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (overlay->panel().getBounds().getCentre(), editor.getLocalBounds().getCentre());
    EXPECT_TRUE (overlay->panel().closeButton().isVisible());

    // Nothing calls the overlay here: it must notice its parent's new size by itself and centre
    // the panel again.
    editor.setSize (1200, 840);
    EXPECT_EQ (overlay->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (overlay->panel().getBounds().getCentre(), editor.getLocalBounds().getCentre());

    // Keys other than Escape are reported as unused, so they can still go to someone else.
    EXPECT_FALSE (overlay->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // The overlay is still there after the handler returns. Deleting it at once would destroy the
    // object whose keyPressed() is running.
    EXPECT_EQ (badge.overlay(), overlay) << "closing waits for a later message";
    verdell::test::pumpUntil ([&badge] { return badge.overlay() == nullptr; }, 2000);
    EXPECT_EQ (badge.overlay(), nullptr);
    EXPECT_EQ (overlaysIn (editor), 0);

    // A click on the panel keeps it; a click beside it closes it.
    badge.showAbout (&editor);
    overlay = badge.overlay();
    const auto onPanel = overlay->panel().getBounds().getCentre();
    overlay->mouseDown (mouseDownAt (*overlay, onPanel));
    // Closing is delayed, so an immediate check would pass even if the click had asked for it.
    // Pumping gives such a request time to act.
    verdell::test::pumpMessages (30);
    ASSERT_EQ (badge.overlay(), overlay);
    // The panel is 560 wide and centred in 1200, so it starts at x = 320 and the point (5, 5) lies
    // well beside it.
    overlay->mouseDown (mouseDownAt (*overlay, { 5, 5 }));
    verdell::test::pumpUntil ([&badge] { return badge.overlay() == nullptr; }, 2000);
    EXPECT_EQ (badge.overlay(), nullptr);

    // The Close button's handler returns before the overlay goes.
    badge.showAbout (&editor);
    // triggerClick() posts its click as a message, so both the click and the later close happen
    // while messages are pumped.
    badge.overlay()->panel().closeButton().triggerClick();
    verdell::test::pumpUntil ([&badge] { return badge.overlay() == nullptr; }, 2000);
    EXPECT_EQ (badge.overlay(), nullptr);

    // A badge that goes first takes its overlay with it; a pending close finds nothing.
    auto shortLived = std::make_unique<VersionBadge> (*checker, badgeConfig(), "VST3");
    editor.addChildComponent (*shortLived);
    shortLived->showAbout (&editor);
    // Escape leaves a close pending, and the badge is deleted before that message is delivered.
    EXPECT_TRUE (shortLived->overlay()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    shortLived.reset();
    EXPECT_EQ (overlaysIn (editor), 0);
    // Delivers the pending close after both the badge and its overlay are gone; it must not reach
    // either of them.
    verdell::test::pumpMessages (30);
}

TEST_F (AboutPanelTest, HoverLineShowsTheUrlUnderTheMouse)
{
    auto checker = makeChecker();
    VersionBadge badge (*checker, badgeConfig(), "VST3");
    Panel panel (badge, badge.getConfig(), "VST3", nullptr, "en");

    // Takes the first visible link among the panel's direct children, whichever it is, and
    // compares with its own urlText(), so the test doesn't depend on the order of links.
    Panel::Link* pageLink = nullptr;
    for (auto* child : panel.getChildren())
        if (auto* link = dynamic_cast<Panel::Link*> (child); link != nullptr && link->isVisible() && pageLink == nullptr)
            pageLink = link;
    ASSERT_NE (pageLink, nullptr);
    EXPECT_EQ (pageLink->getTooltip(), "") << "links lose their default tooltip";

    // The handler is called on the panel with an event that names the link, and the panel takes
    // the URL from that component.
    panel.mouseEnter (mouseEventOn (*pageLink));
    EXPECT_EQ (panel.hoverLine(), pageLink->urlText());
    panel.mouseExit (mouseEventOn (*pageLink));
    EXPECT_EQ (panel.hoverLine(), "");
    panel.mouseEnter (mouseEventOn (panel.checkButton()));
    EXPECT_EQ (panel.hoverLine(), "") << "a button has no URL";
}

TEST_F (AboutPanelTest, DailyToggleReadsAndWritesTheSwitch)
{
    // The switch is stored before the checker and panel exist, so the toggle has to start from the
    // settings, not from a default.
    settings->setValue ("updateAutoCheck", false);
    auto checker = makeChecker();
    VersionBadge badge (*checker, badgeConfig(), "VST3");
    Panel panel (badge, badge.getConfig(), "VST3", nullptr, "en");
    EXPECT_FALSE (panel.dailyToggle().getToggleState());

    panel.dailyToggle().triggerClick();
    // The click arrives as a message, so the toggle and the stored value change only while
    // messages are pumped.
    verdell::test::pumpUntil ([&panel] { return panel.dailyToggle().getToggleState(); }, 2000);
    EXPECT_TRUE (settings->getBoolValue ("updateAutoCheck", false));
    // A second PropertiesFile reads the same path afresh, so the value must have reached the disk
    // and not just the first object's memory.
    EXPECT_TRUE (juce::PropertiesFile (settingsPath.getFile(), {}).getBoolValue ("updateAutoCheck", false)) << "saved";
    EXPECT_EQ (requests.load(), 0) << "the switch starts no check";
}

TEST_F (AboutPanelTest, CallOutHoldsAPanelWithoutClose)
{
    auto checker = makeChecker();
    juce::Component window;
    VersionBadge badge (*checker, badgeConfig(), "VST3");
    // The badge sits in a window that is shown on the desktop, and the call-out is then looked for
    // among that window's children.
    window.addAndMakeVisible (badge);
    badge.setBounds (20, 20, 100, 30);
    verdell::test::showOnDesktop (window, { 40, 40, 900, 700 });

    // A click on the badge itself opens the call-out, later.
    badge.mouseUp (mouseDownAt (badge, { 10, 10 }));
    juce::CallOutBox* box = nullptr;
    verdell::test::pumpUntil ([&] {
        for (auto* child : window.getChildren())
            if (auto* b = dynamic_cast<juce::CallOutBox*> (child))
                box = b;
        return box != nullptr;
    }, 2000);
    ASSERT_NE (box, nullptr);
    Panel* panel = nullptr;
    for (auto* child : box->getChildren())
        if (auto* p = dynamic_cast<Panel*> (child))
            panel = p;
    ASSERT_NE (panel, nullptr);
    // In the call-out the panel hides its Close button, and the badge reports no overlay: the two
    // ways of showing it are separate.
    EXPECT_FALSE (panel->closeButton().isVisible());
    EXPECT_EQ (badge.overlay(), nullptr);

    box->dismiss();
    // dismiss() only posts a message. Pumping lets the box go while the badge and window, which
    // are locals here, still exist.
    verdell::test::pumpMessages (50);
    window.removeFromDesktop();
}
