/*
 * Builds, lays out and runs the about panel of a version badge: a table of component versions,
 * update controls, and optional note and support lines. The constructor runs the build steps,
 * computes the size from what they measured, and starts the timer behind the animation. Clicks on
 * links go out through one openUrl handler. A check goes from runCheck() through the badge's
 * checker to deliver(), which shows either the status label or the download link in the same
 * place. Callbacks that run later first test that the panel or the badge still exists.
 */
#include "appkit/updates/AboutPanel.h"

#include "appkit/chrome/Fonts.h"
#include "appkit/chrome/Logo.h"
#include "appkit/l10n/Localisation.h"
#include "appkit/support/ThreadRules.h"
#include "appkit/updates/VersionStamp.h"
#include "appkit/updates/Versions.h"

#include <cmath>

namespace brisquel::appkit
{
namespace
{
const juce::Colour dimText { 0xff9a9aa4 };
const juce::Colour faintText { 0xff6f6f79 };
const juce::Colour privacyText { 0xff60606a };
const juce::Colour upToDateText { 0xff7be29a };
const juce::Colour offlineText { 0xffb0b0b8 };
const juce::Colour defaultMark { 0xffff8a3d };

constexpr int rowHeight = 18;
// The first row sits 5 pixels below the top of the stamp frame, which resized() sets at 92; move
// the two together.
constexpr int firstRowY = 97;
constexpr int supportLineHeight = 72;
// At 24 ticks a second, 27 ticks keep the copied state for about 1.1 seconds.
constexpr int copiedTickCount = 27;
constexpr int timerHz = 24;
constexpr float pawSize = 34.0f;
// At 24 ticks a second this adds 3.36 radians a second, so one pulse lasts about 1.9 seconds.
constexpr float phaseStep = 0.14f;

juce::Font textFont (float height = 13.0f)
{
    return juce::Font (height);
}

float textWidth (const juce::String& text, const juce::Font& font = textFont())
{
    return font.getStringWidthFloat (text);
}

juce::String fromView (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// Lower case, a-z, 0-9 and "-" only, runs of "-" collapsed, no leading "-" and one
// trailing "-" dropped.
juce::String slug (const juce::String& text)
{
    juce::String out;
    for (auto c : text.toLowerCase())
    {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        // Dropped characters leave nothing behind, so "Foo Bar" gives "foobar", while "Foo - Bar"
        // gives "foo-bar". The test on out blocks a leading dash and a repeated one: "--A--b-"
        // becomes "a-b-" in this loop and "a-b" after the trim below.
        if (! keep || (c == '-' && (out.isEmpty() || out.endsWithChar ('-'))))
            continue;
        out << juce::String::charToString (c);
    }
    if (out.endsWithChar ('-'))
        out = out.dropLastCharacters (1);
    return out;
}

juce::String formatSlug (const juce::String& format)
{
    juce::String out;
    for (auto c : format.toLowerCase())
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out << juce::String::charToString (c);
    return out;
}

juce::String padded (const juce::String& text, int width)
{
    return width > 0 ? text.paddedRight (' ', width) : text;
}
} // namespace

//==============================================================================
VersionBadge::Panel::Link::Link (const juce::String& shownText, const juce::String& urlToUse)
    : juce::HyperlinkButton (shownText, juce::URL (urlToUse)), url (urlToUse)
{
    // HyperlinkButton sets the address as its tooltip; it is cleared because the panel already
    // tracks the address as hover text.
    setTooltip ({});
}

// setURL() puts the address back into the tooltip, so the tooltip has to be cleared after it, not
// before.
void VersionBadge::Panel::Link::setUrlText (const juce::String& newUrl)
{
    url = newUrl;
    setURL (juce::URL (newUrl));
    setTooltip ({});
}

// Does not call the base class, which would launch the browser itself. The click goes to onOpen
// instead, and does nothing when onOpen is empty.
void VersionBadge::Panel::Link::clicked()
{
    if (onOpen)
        onOpen (juce::URL (url));
}

//==============================================================================
class VersionBadge::Panel::TitleHit : public juce::Component
{
public:
    TitleHit (Panel& owner, juce::String urlToUse) : url (std::move (urlToUse)), panel (owner) {}

    const juce::String url;

    void mouseEnter (const juce::MouseEvent&) override { panel.repaint(); }
    void mouseExit (const juce::MouseEvent&) override { panel.repaint(); }
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (getLocalBounds().contains (e.getPosition()) && url.isNotEmpty() && panel.openUrl)
            panel.openUrl (juce::URL (url));
    }

private:
    Panel& panel;
};

//==============================================================================
// One row of the table: five cells. Clicks outside a link go through to the panel.
class VersionBadge::Panel::Row : public juce::Component
{
public:
    std::array<juce::String, 5> texts;
    std::array<std::unique_ptr<juce::Component>, 5> cells;

    Row() { setInterceptsMouseClicks (false, true); }

    // starts are in panel coordinates while the cells are children of the row, so panelLeft is
    // taken off: a column at 24 in a row at 14 lands at 10.
    void place (const std::array<int, 5>& starts, const std::array<int, 5>& widths, int panelLeft)
    {
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i] != nullptr)
            {
                auto width = widths[i];
                // A link is cut to its text plus 4 pixels, so a click in the empty rest of the
                // column copies the stamp instead of opening the link.
                if (dynamic_cast<Link*> (cells[i].get()) != nullptr)
                    width = juce::jmin (width, (int) std::ceil (textWidth (texts[i])) + 4);
                cells[i]->setBounds (starts[i] - panelLeft, 0, width, getHeight());
            }
    }
};

//==============================================================================
VersionBadge::Panel::Panel (VersionBadge& owner, const Config& configToUse, const juce::String& formatName,
                            juce::Typeface::Ptr typeface, const juce::String& languageCode)
    : badge (&owner),
      config (configToUse),
      format (formatName),
      titleTypeface (std::move (typeface)),
      language (languageCode),
      releasePage (owner.getChecker().releasePageUrl())
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    openUrl = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

    // buildRows() starts stampText and buildLines() appends to it, so these two must keep this
    // order.
    buildRows();
    buildLines();
    buildHeader();
    buildUpdateSection();
    buildSupport();

    close.setTooltip (tr ("Close"));
    close.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    close.onClick = [this] {
        if (onClose)
            onClose();
    };
    addChildComponent (close);

    if (config.note.isNotEmpty())
    {
        addLabel (noteLabel, config.note, faintText, textFont()).setJustificationType (juce::Justification::topLeft);
        // Keeps the label from squeezing the text sideways, since the height below is measured for
        // unsqueezed text.
        noteLabel.setMinimumHorizontalScale (1.0f);
    }

    // A newer release found earlier is shown from the settings, without a new request. This must
    // follow the build steps: showLatest() calls resized(), which uses the title area, the
    // download link and the support link without a null test of their own.
    if (owner.getChecker().newerReleaseKnown())
        if (auto* file = owner.getChecker().getConfig().settings ? owner.getChecker().getConfig().settings() : nullptr)
            showLatest (file->getValue (owner.getChecker().getConfig().keyLastSeenLatest), releasePage);

    // An empty column has width 0 and gets no gap. Widths 100, 60, 0, 80 and 0 give 100 + 74 + 94
    // = 268; with 48 for the margins that is 316, so the minimum of 560 wins.
    int columnsWidth = 0;
    for (size_t i = 0; i < columnWidth.size(); ++i)
        columnsWidth += columnWidth[i] + (columnWidth[i] > 0 && i > 0 ? 14 : 0);
    const int width = juce::jmax (columnsWidth + 48, 560);
    if (config.note.isNotEmpty())
    {
        // Measured at the width resized() gives the label, width - 28. The added 18 is the gap
        // above the note, which resized() takes off again for the label's height.
        juce::AttributedString paragraph (config.note);
        paragraph.setFont (textFont());
        paragraph.setJustification (juce::Justification::horizontallyJustified);
        juce::TextLayout layout;
        layout.createLayout (paragraph, (float) (width - 28));
        noteHeight = (int) std::ceil (layout.getHeight()) + 18;
    }
    // 346 covers the fixed parts, including the support line's 72. Three rows without a note give
    // 54 + 346 = 400, or 328 without a support address. A changed height in resized() needs a
    // matching change here.
    const int height = rowHeight * (int) rows.size() + noteHeight + 346 - (config.supportUrl.isEmpty() ? supportLineHeight : 0);
    setSize (width, height);

    startTimerHz (timerHz);
}

// Defined here because Row and TitleHit are complete types only in this file, and the unique
// pointers to them need that for deletion.
VersionBadge::Panel::~Panel() = default;

juce::String VersionBadge::Panel::tr (const char* english) const
{
    return language.isEmpty() ? l10n::translate (english) : l10n::translateTo (language.toStdString(), english);
}

juce::Label& VersionBadge::Panel::addLabel (juce::Label& label, const juce::String& text, juce::Colour colour,
                                            const juce::Font& font)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, colour);
    label.setFont (font);
    label.setBorderSize ({});
    label.setJustificationType (juce::Justification::centredLeft);
    // Clicks fall through to the panel, whose mouseDown() handles them.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    return label;
}

// Replaces whatever slot holds. openUrl is read at the time of the click, so a handler set after
// construction still applies. The panel listens to the link's mouse events to show its address as
// hover text.
VersionBadge::Panel::Link& VersionBadge::Panel::addLink (std::unique_ptr<Link>& slot, const juce::String& text,
                                                         const juce::String& url, juce::Colour colour,
                                                         const juce::Font& font)
{
    slot = std::make_unique<Link> (text, url);
    slot->setFont (font, false, juce::Justification::centredLeft);
    slot->setColour (juce::HyperlinkButton::textColourId, colour);
    slot->onOpen = [this] (const juce::URL& u) {
        if (openUrl)
            openUrl (u);
    };
    slot->addMouseListener (this, false);
    addAndMakeVisible (*slot);
    return *slot;
}

void VersionBadge::Panel::buildRows()
{
    auto& checker = badge->getChecker();
    const auto& checkerConfig = checker.getConfig();
    const auto version = checkerConfig.version;

    std::vector<ComponentRow> entries;
    // In site mode the repository is left empty, which is what keeps links out of this row below.
    entries.push_back ({ config.productName, version, checker.isSiteMode() ? juce::String() : checkerConfig.repository, {}, {} });
    if (config.coreVersion.isNotEmpty())
        entries.push_back ({ config.coreName.trimEnd(), config.coreVersion, config.coreRepository, {}, {} });
    for (const auto& c : config.components)
        entries.push_back (c);

    // Decides the wording in showLatest(): "Update available" when the version as displayed equals
    // its release tag, "Latest release" otherwise.
    isRelease = releaseTag (version) == displayVersion (version.trim());

    const auto githubRoot = juce::String ("https://") + UpdateChecker::githubWebHost + "/";
    std::array<int, 5> longest {};
    std::array<float, 5> widest {};
    for (size_t r = 0; r < entries.size(); ++r)
    {
        const auto& entry = entries[r];
        auto parsed = parseBuildStamp (entry.version);
        if (entry.commitOverride.isNotEmpty())
            parsed.commit = entry.commitOverride;
        if (entry.stateOverride.isNotEmpty())
            parsed.state = entry.stateOverride;
        juce::String time;
        // The first row is the product itself. Its dirty flag and commit come from the config and
        // win over the parsed ones. It alone has a build time, so the fifth column is empty in the
        // other rows.
        if (r == 0)
        {
            parsed.tag = releaseTag (entry.version);
            if (config.dirty)
                parsed.state = "dirty";
            // The "g" prefix is what the commit link below strips again: "gabc123" is shown,
            // "abc123" goes into the address.
            if (config.commit.isNotEmpty())
                parsed.commit = "g" + config.commit;
            time = formatBuildTime (config.buildStamp);
        }

        auto row = std::make_unique<Row>();
        row->texts = { entry.name, parsed.tag, parsed.state, parsed.commit, time };
        const juce::Colour plainColours[] = { r == 0 ? config.text : dimText, dimText, faintText, faintText, faintText };
        for (size_t i = 0; i < 5; ++i)
        {
            const auto& text = row->texts[i];
            const bool tagLink = i == 1 && entry.repository.isNotEmpty() && text.isNotEmpty();
            const bool commitLink = i == 3 && entry.repository.isNotEmpty() && text.isNotEmpty();
            if (tagLink || commitLink)
            {
                const auto url = githubRoot + entry.repository
                                 + (tagLink ? "/releases/tag/" + text : "/commit/" + text.fromFirstOccurrenceOf ("g", false, false));
                auto link = std::make_unique<Link> (text, url);
                link->setFont (textFont(), false, juce::Justification::centredLeft);
                link->setColour (juce::HyperlinkButton::textColourId, tagLink ? config.link : faintText.brighter (0.35f));
                link->onOpen = [this] (const juce::URL& u) {
                    if (openUrl)
                        openUrl (u);
                };
                link->addMouseListener (this, false);
                row->cells[i] = std::move (link);
            }
            else
            {
                // Anything else, empty text included, gets a label, so a finished row has no null
                // cell. Labels let clicks through, so these reach the panel and copy the stamp.
                auto label = std::make_unique<juce::Label> (juce::String(), text);
                label->setFont (textFont());
                label->setColour (juce::Label::textColourId, plainColours[i]);
                label->setBorderSize ({});
                label->setJustificationType (juce::Justification::centredLeft);
                label->setInterceptsMouseClicks (false, false);
                row->cells[i] = std::move (label);
            }
            row->addAndMakeVisible (*row->cells[i]);
            widest[i] = juce::jmax (widest[i], textWidth (text));
            longest[i] = juce::jmax (longest[i], text.length());
        }
        addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }

    // A widest text of 80.2 gives a column of 81 + 10 = 91, and the next one starts at 24 + 91 +
    // 14 = 129. An empty column takes no room.
    int x = 24;
    for (size_t i = 0; i < 5; ++i)
    {
        columnWidth[i] = widest[i] > 0.0f ? (int) std::ceil (widest[i]) + 10 : 0;
        columnStart[i] = x;
        if (columnWidth[i] > 0)
            x += columnWidth[i] + 14;
    }

    // Pads by character count, so the copy lines up in a fixed-width font: names of 3 and 6
    // characters are both padded to 8. A state or commit column that is empty in all rows is left
    // out.
    juce::StringArray lines;
    for (const auto& row : rows)
    {
        juce::String line;
        line << padded (row->texts[0], longest[0] + 2) << padded (row->texts[1], longest[1] + 2)
             << (longest[2] > 0 ? padded (row->texts[2], longest[2] + 2) : juce::String())
             << (longest[3] > 0 ? padded (row->texts[3], longest[3] + 2) : juce::String()) << row->texts[4];
        lines.add (line.trimEnd());
    }
    stampText = lines.joinIntoString ("\n");
}

void VersionBadge::Panel::buildLines()
{
    addLabel (info, config.infoLine, dimText, textFont());
    juce::String platformLine = format + juce::String::fromUTF8 (" \xc2\xb7 ") + config.os + " " + config.arch;
    if (config.platformSuffix.isNotEmpty())
        platformLine << juce::String::fromUTF8 (" \xc2\xb7 ") << config.platformSuffix;
    addLabel (platform, platformLine, dimText, textFont());

    stampText << "\n" << config.infoLine << "\n" << platformLine;
    if (config.productLink.isNotEmpty())
    {
        // Only the shown text loses the query and one final slash: "site/app/?a=1" is shown as
        // "site/app". The click and the copied stamp keep the full link.
        auto shown = config.productLink.upToFirstOccurrenceOf ("?", false, false);
        if (shown.endsWithChar ('/'))
            shown = shown.dropLastCharacters (1);
        addLink (productPageLink, shown, config.productLink, config.link, textFont())
            .setJustificationType (juce::Justification::centredRight);
        productPageLink->setFont (textFont(), false, juce::Justification::centredRight);
        stampText << "\n" << config.productLink;
    }
}

void VersionBadge::Panel::buildHeader()
{
    // Either the brand mark or the maker link with the title area exists, never both. resized()
    // relies on this: when mark is null it uses titleHit untested.
    if (config.identity.has_value())
    {
        auto iconPainter = [draw = config.drawIcon] (juce::Graphics& g, juce::Rectangle<float> square, bool) {
            if (draw)
                draw (g, square.getCentreX(), square.getCentreY(), square.getWidth());
        };
        mark = std::make_unique<chrome::BrandMark> (*config.identity, iconPainter);
        mark->setColours (config.brandColour, config.brandColour2);
        mark->setLogoTint (config.markColour.value_or (defaultMark));
        mark->onLink = [this] (const juce::URL& url) {
            if (openUrl)
                openUrl (url);
        };
        mark->addMouseListener (this, false);
        addAndMakeVisible (*mark);
        return;
    }

    const auto makerTarget = config.makerSite.isNotEmpty() ? config.makerSite : config.productLink;
    addLink (makerLink, config.makerLine, makerTarget, config.link, textFont (19.0f));
    titleHit = std::make_unique<TitleHit> (*this, config.productLink);
    titleHit->addMouseListener (this, false);
    addAndMakeVisible (*titleHit);
}

void VersionBadge::Panel::buildUpdateSection()
{
    auto& checker = badge->getChecker();
    check.setButtonText (tr ("Check for updates"));
    check.onClick = [this] { runCheck(); };
    addAndMakeVisible (check);

    daily.setButtonText (tr ("Automatically, once a day"));
    daily.setColour (juce::ToggleButton::textColourId, dimText);
    daily.setColour (juce::ToggleButton::tickColourId, config.link);
    daily.setColour (juce::ToggleButton::tickDisabledColourId, dimText.withAlpha (0.5f));
    const auto& checkerConfig = checker.getConfig();
    // settings may be an empty function or return null; both count as no file. The daily check
    // then shows as on, as it does when the file has no value for the key.
    auto* file = checkerConfig.settings ? checkerConfig.settings() : nullptr;
    daily.setToggleState (file == nullptr || file->getBoolValue (checkerConfig.keyAutoCheck, true), juce::dontSendNotification);
    // Runs later, so the badge is tested and the settings file is fetched again rather than
    // captured. Saving at once keeps the choice even if the process ends abruptly.
    daily.onClick = [this] {
        if (badge == nullptr)
            return;
        const auto& c = badge->getChecker().getConfig();
        if (auto* f = c.settings ? c.settings() : nullptr)
        {
            f->setValue (c.keyAutoCheck, daily.getToggleState());
            f->saveIfNeeded();
        }
    };
    addAndMakeVisible (daily);

    juce::String shortText = config.privacyShort, longText = config.privacyLong;
    const auto site = checker.requestHost();
    // Only the built-in wording is translated, or replaced in site mode by one naming the site; a
    // text of the product's own is shown as given.
    if (config.privacyShort == githubPrivacyShort)
        shortText = checker.isSiteMode() ? l10n::fillPlaceholders (tr ("Asks {site} for the latest release."), { { "site", site } })
                                         : tr (githubPrivacyShort);
    // Outside site mode the translation key is put together with the host name in a temporary
    // string. The temporary lives until tr() has returned, so the pointer passed to it stays
    // valid.
    if (config.privacyLong == githubPrivacyLong)
    {
        if (checker.isSiteMode())
            longText = l10n::fillPlaceholders (
                tr ("The request goes to {site}, the maker's site, which sees your IP address and this product's name "
                    "and version. Nothing else is sent, and the versions are compared here on your machine."),
                { { "site", site } });
        else
            longText = tr ((juce::String ("The request goes to ") + UpdateChecker::githubWebHost
                            + ", which sees your IP address and this product's name and version. Nothing reaches the "
                              "maker, and the versions are compared here on your machine.")
                               .toRawUTF8());
    }
    addLabel (privacy, shortText, privacyText, textFont());
    privacy.setTooltip (longText);
    privacy.setInterceptsMouseClicks (true, false); // for its tooltip
    daily.setTooltip (longText);

    addLabel (status, {}, dimText, textFont());
    addLink (download, tr ("Download"), releasePage, config.highlight, textFont().withStyle (juce::Font::underlined));
    // Created now even though hidden: resultText(), downloadUrl() and resized() use it without a
    // null test.
    download->setVisible (false);
}

void VersionBadge::Panel::buildSupport()
{
    if (config.supportUrl.isEmpty())
        return;

    const auto prompt = config.supportPrompt == "Like the app?" ? tr ("Like the app?") : config.supportPrompt;
    addLabel (supportPromptLabel, prompt, dimText, textFont (18.0f));

    const auto name = config.identity.has_value() ? fromView (config.identity->updateName) : config.productName;
    juce::StringArray query;
    // For the name "Foo - Bar" and the format "VST3" the query is
    // from=foo-bar&platform=linux&format=vst3. A name or format with no usable characters is left
    // out instead of sent empty.
    if (const auto from = slug (name); from.isNotEmpty())
        query.add ("from=" + from);
    query.add ("platform=linux");
    if (const auto f = formatSlug (format); f.isNotEmpty())
        query.add ("format=" + f);
    supportPage = config.supportUrl + (config.supportUrl.containsChar ('?') ? "&" : "?") + query.joinIntoString ("&");

    paw.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    paw.onClick = [this] {
        if (openUrl)
            openUrl (juce::URL (supportPage));
    };
    paw.addMouseListener (this, false);
    addAndMakeVisible (paw);
    addLink (support, config.supportLinkText, supportPage, config.highlight, textFont (18.0f).boldened());
}

void VersionBadge::Panel::setPage (Page) {}

bool VersionBadge::Panel::titleHovered() const
{
    return titleHit != nullptr && titleHit->isMouseOver();
}

void VersionBadge::Panel::setInOverlay (bool shown)
{
    inOverlay = shown;
    close.setVisible (shown);
    repaint();
}

//==============================================================================
void VersionBadge::Panel::setStatus (const juce::String& text, juce::Colour colour)
{
    status.setText (text, juce::dontSendNotification);
    status.setColour (juce::Label::textColourId, colour);
}

// Swaps the status label for the download link. The version and address are remembered so that
// deliver() can bring the link back after a failed check. resized() must run because the link's
// width follows its text.
void VersionBadge::Panel::showLatest (const juce::String& version, const juce::String& url)
{
    status.setVisible (false);
    const auto wording = isRelease ? tr ("Update available: v{version}, download") : tr ("Latest release: v{version}, download");
    download->setButtonText (l10n::fillPlaceholders (wording, { { "version", version } }));
    latestVersion = version;
    latestUrl = url;
    download->setUrlText (url);
    download->setVisible (true);
    resized();
}

void VersionBadge::Panel::runCheck()
{
    // Stays off until deliver(), so a second check cannot be started from this button meanwhile.
    check.setEnabled (false);
    if (badge == nullptr)
        return;

    setStatus (tr ("Checking for updates"), dimText);
    download->setVisible (false);
    status.setVisible (true);
    resized();

    // The result may arrive after the panel is gone, so the callback holds a SafePointer and drops
    // the result in that case.
    badge->getChecker().checkNow ([safe = juce::Component::SafePointer<Panel> (this)] (const UpdateChecker::Result& result) {
        if (safe != nullptr)
            safe->deliver (result);
    });
}

// A newer release shows the link, a good answer without one shows "Up to date", a failure restores
// the link of a release already known, and a failure with none known shows the offline message.
void VersionBadge::Panel::deliver (const UpdateChecker::Result& result)
{
    check.setEnabled (true);
    if (badge != nullptr)
        badge->repaint();

    if (result.ok && result.newer)
    {
        showLatest (result.latestVersion, result.pageUrl.isNotEmpty() ? result.pageUrl : releasePage);
        return;
    }
    if (result.ok)
    {
        // Forgotten, so that a later failed check does not bring back an outdated link.
        latestVersion = {};
        latestUrl = {};
        setStatus (tr ("Up to date"), upToDateText);
    }
    else if (latestVersion.isNotEmpty())
    {
        showLatest (latestVersion, latestUrl);
        return;
    }
    else
        setStatus (tr ("Could not check (offline?)"), offlineText);

    download->setVisible (false);
    status.setVisible (true);
    resized();
}

// Reads whichever of the two is visible, as showLatest() and deliver() keep exactly one in view.
juce::String VersionBadge::Panel::resultText() const
{
    return download->isVisible() ? download->getButtonText() : status.getText();
}

juce::Colour VersionBadge::Panel::statusColour() const
{
    return status.findColour (juce::Label::textColourId);
}

bool VersionBadge::Panel::showsDownload() const
{
    return download->isVisible();
}

juce::String VersionBadge::Panel::downloadUrl() const
{
    return download->urlText();
}

juce::StringArray VersionBadge::Panel::shownTexts() const
{
    juce::StringArray texts;
    for (const auto& row : rows)
        for (const auto& t : row->texts)
            texts.add (t);
    for (const auto* label : { &info, &platform, &privacy, &status, &supportPromptLabel, &noteLabel })
        texts.add (label->getText());
    for (const auto* link : { productPageLink.get(), makerLink.get(), download.get(), support.get() })
        if (link != nullptr)
            texts.add (link->getButtonText());
    texts.add (check.getButtonText());
    texts.add (daily.getButtonText());
    return texts;
}

// Includes the download address even while its link is hidden. The brand mark and the paw are not
// Links and do not appear.
juce::StringArray VersionBadge::Panel::linkUrls() const
{
    juce::StringArray urls;
    for (const auto& row : rows)
        for (const auto& cell : row->cells)
            if (const auto* link = dynamic_cast<const Link*> (cell.get()))
                urls.add (link->urlText());
    for (const auto* link : { productPageLink.get(), makerLink.get(), download.get(), support.get() })
        if (link != nullptr)
            urls.add (link->urlText());
    return urls;
}

std::vector<juce::StringArray> VersionBadge::Panel::rowTexts() const
{
    std::vector<juce::StringArray> out;
    for (const auto& row : rows)
    {
        juce::StringArray cells;
        for (const auto& t : row->texts)
            cells.add (t);
        out.push_back (cells);
    }
    return out;
}

//==============================================================================
void VersionBadge::Panel::copyBuildStamp()
{
    juce::SystemClipboard::copyTextToClipboard (stampText);
    copied = true;
    copiedTicks = copiedTickCount;
    repaint();
}

void VersionBadge::Panel::tick()
{
    if (copied && --copiedTicks <= 0)
    {
        copied = false;
        copiedTicks = 0;
        repaint (stampFrame);
    }
    phase += phaseStep;
    if (phase >= juce::MathConstants<float>::twoPi)
        phase -= juce::MathConstants<float>::twoPi;
    if (support != nullptr && support->isVisible())
    {
        // The sine is mapped from -1..1 to 0..1 and then to 0.86..1, so the link dims by at most
        // 14 percent and never exceeds its own brightness.
        const auto pulse = (std::sin (phase) * 0.5f + 0.5f) * 0.14f + 0.86f;
        support->setColour (juce::HyperlinkButton::textColourId,
                            config.highlight.withBrightness (config.highlight.getBrightness() * pulse));
        repaint (supportArea);
    }
}

void VersionBadge::Panel::timerCallback()
{
    tick();
}

void VersionBadge::Panel::mouseDown (const juce::MouseEvent& e)
{
    // Events of the children the panel listens to arrive here too, with positions relative to the
    // child, so they must be dropped before the test against stampFrame.
    if (e.eventComponent != this)
        return;
    if (! stampFrame.contains (e.getPosition()))
        return;
    if (e.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        menu.addItem (1, tr ("Copy build stamp"));
        // A one-pixel target opens the menu at the pointer. The menu outlives this call, hence the
        // SafePointer; dismissing it gives 0, not 1, and copies nothing.
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ e.getScreenX(), e.getScreenY(), 1, 1 }),
                            [safe = juce::Component::SafePointer<Panel> (this)] (int chosen) {
                                if (safe != nullptr && chosen == 1)
                                    safe->copyBuildStamp();
                            });
        return;
    }
    copyBuildStamp();
}

juce::String VersionBadge::Panel::hoverTextFor (const juce::Component* component) const
{
    // With null handled here, comparing against an absent title area or mark below can never
    // match.
    if (component == nullptr || component == this)
        return {};
    if (const auto* link = dynamic_cast<const Link*> (component))
        return link->urlText();
    if (component == titleHit.get())
        return config.productLink;
    if (component == mark.get() && config.identity.has_value())
        return fromView (config.identity->pageUrl);
    if (component == &paw)
        return supportPage;
    return {};
}

void VersionBadge::Panel::setHover (const juce::String& text)
{
    if (text == hoverText)
        return;
    hoverText = text;
    repaint (hoverArea);
}

void VersionBadge::Panel::mouseEnter (const juce::MouseEvent& e)
{
    setHover (hoverTextFor (e.eventComponent));
    if (e.eventComponent == &close || e.eventComponent == &paw)
        repaint();
}

void VersionBadge::Panel::mouseExit (const juce::MouseEvent& e)
{
    // The panel itself has no hover text, so leaving it has nothing to clear.
    if (e.eventComponent != this)
        setHover ({});
    if (e.eventComponent == &close || e.eventComponent == &paw)
        repaint();
}

//==============================================================================
void VersionBadge::Panel::placeMark (juce::Rectangle<int> header)
{
    const int room = header.getWidth() - 26;
    int height = 77;
    // Tries heights from 77 down until the mark fits, counting 13 percent of the content height
    // for the icon's overhang. It stops at 25 even if the mark is still too wide; the width is
    // then capped at the header's.
    while (height > 25 && mark->layoutFor ((float) height).icon.getRight() + 0.13f * mark->layoutFor ((float) height).contentHeight > (float) room)
        --height;
    const auto layout = mark->layoutFor ((float) height);
    // The icon is drawn a little larger than its square (its artwork spans the square), so
    // the mark gets room past the square's right edge as well as the logo's left inset.
    const int width = juce::jmin ((int) std::ceil (layout.icon.getRight() + layout.contentHeight * 0.13f), header.getWidth());
    // Centres the text, not the whole mark. With a header from 14 to 546, a text centre of 120 and
    // a width of 300, x is 280 - 120 = 160, within the right limit of 546 - 26 - 300 = 220.
    const float textCentre = layout.textX + juce::jmax (layout.makerWidth, layout.productWidth) * 0.5f;
    int x = juce::roundToInt ((float) header.getCentreX() - textCentre);
    x = juce::jmin (x, header.getRight() - 26 - width);
    // The left limit is applied last, so it wins when the mark is too wide for both.
    x = juce::jmax (x, header.getX());
    mark->setBounds (x, header.getCentreY() - height / 2, width, height);
}

// Places the header, table and update controls downward from the top edge, and the hover line,
// note and support line upward from the bottom edge.
void VersionBadge::Panel::resized()
{
    const int W = getWidth(), H = getHeight(), C = W - 28, x = 14;
    const juce::Rectangle<int> header (14, 12, C, 72);
    titleArea = header;
    close.setBounds (W - 34, 8, 26, 26);
    if (mark != nullptr)
        placeMark (header);
    else
    {
        const auto right = header.withTrimmedLeft (header.getWidth() / 2);
        if (makerLink != nullptr)
            makerLink->setBounds (right.withTrimmedTop (header.getHeight() / 2).withTrimmedLeft (8));
        titleHit->setBounds (header.withWidth (header.getWidth() / 2));
    }

    for (size_t r = 0; r < rows.size(); ++r)
    {
        rows[r]->setBounds (x, firstRowY + (int) r * rowHeight, C, rowHeight);
        rows[r]->place (columnStart, columnWidth, x);
    }
    // Leaves five pixels above and below the rows. mouseDown() takes clicks inside this frame as a
    // request to copy.
    stampFrame = { 8, 92, W - 16, rowHeight * (int) rows.size() + 10 };

    int y = firstRowY + rowHeight * (int) rows.size() + 11;
    if (productPageLink != nullptr)
    {
        const int linkWidth = juce::jmin (C, (int) std::ceil (textWidth (productPageLink->getButtonText())) + 10);
        productPageLink->setBounds (x + C - linkWidth, y, linkWidth, 18);
        info.setBounds (x, y, C - linkWidth, 18);
    }
    else
        info.setBounds (x, y, C, 18);
    y += 18;
    platform.setBounds (x, y, C, 18);
    y += 18 + 8;
    const int checkWidth = juce::jmin (C, 220);
    check.setBounds (x, y, checkWidth, 26);
    daily.setBounds (x + checkWidth + 14, y, juce::jmax (0, C - checkWidth - 14), 26);
    y += 26 + 2;
    privacy.setBounds (x, y, C, 18);
    y += 18 + 2;
    status.setBounds (x, y, C, 20);
    download->setBounds (x, y, juce::jmin (C, (int) std::ceil (textWidth (download->getButtonText())) + 10), 20);

    hoverArea = { 14, H - 24, C, 18 };
    // The lower edge of the space still free. With n rows, a support line and no note, the status
    // line ends at 220 + 18n and the support line starts at 250 + 18n, which leaves 30 pixels
    // between them.
    int bottom = hoverArea.getY();
    if (config.note.isNotEmpty())
    {
        noteLabel.setBounds (x, bottom - noteHeight + 18, C, noteHeight - 18);
        bottom -= noteHeight;
    }
    if (config.supportUrl.isNotEmpty())
    {
        supportArea = { x, bottom - supportLineHeight, C, supportLineHeight };
        const int promptWidth = (int) std::ceil (textWidth (supportPromptLabel.getText(), textFont (18.0f))) + 16;
        supportPromptLabel.setBounds (supportArea.withWidth (promptWidth));
        // The paw takes the room the prompt leaves, between 0 and 102 pixels.
        const int pawWidth = juce::jmin (juce::jmax (0, C - promptWidth), 102);
        paw.setBounds (x + promptWidth, supportArea.getY(), pawWidth, supportLineHeight);
        pawSquare = juce::Rectangle<int> ((int) pawSize, (int) pawSize).withCentre (paw.getBounds().getCentre());
        // Measured in the same bold font that buildSupport() gives the link; change both together
        // or the text is cut.
        const int linkWidth = (int) std::ceil (textWidth (config.supportLinkText, textFont (18.0f).boldened())) + 10;
        support->setBounds (paw.getRight() + 16, supportArea.getY(), linkWidth, supportLineHeight);
    }
}

} // namespace brisquel::appkit
