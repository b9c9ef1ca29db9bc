#pragma once

#include "appkit/chrome/BrandMark.h"
#include "appkit/updates/BuildStamp.h"
#include "appkit/updates/VersionBadge.h"

#include <array>

namespace brisquel::appkit
{
/** The about panel: the brand mark, the build stamp table of the product and its
    components, the platform line, the update section, the support line and the hover line.
    It lives in an overlay or a call-out box. Message thread only. */
class VersionBadge::Panel : public juce::Component,
                            private juce::Timer
{
public:
    /** A transparent area with a URL, opened on a click. */
    class TitleHit;

    /** A button that paints nothing; the panel draws over it. */
    class BareButton : public juce::Button
    {
    public:
        BareButton() : juce::Button ({}) {}
        void paintButton (juce::Graphics&, bool, bool) override {}
    };

    /** A link that hands its URL to the panel instead of opening it itself. */
    class Link : public juce::HyperlinkButton
    {
    public:
        Link (const juce::String& text, const juce::String& url);
        std::function<void (const juce::URL&)> onOpen; ///< called on a click
        [[nodiscard]] const juce::String& urlText() const noexcept { return url; }
        void setUrlText (const juce::String& newUrl);

    protected:
        void clicked() override;

    private:
        juce::String url;
    };

    /** Builds the about page from the badge's configuration, format name and typeface. */
    Panel (VersionBadge& badge, const Config& config, const juce::String& formatName, juce::Typeface::Ptr typeface,
           const juce::String& language);
    ~Panel() override;

    /** Called by the Close button; the overlay sets it. */
    std::function<void()> onClose;

    /** Opens a URL; the default opens it in the browser. */
    std::function<void (const juce::URL&)> openUrl;

    /** Shows a page; only the about page exists. */
    void setPage (Page page);

    /** Marks the panel as shown in an overlay: it paints its background and shows Close. */
    void setInOverlay (bool inOverlay);

    /** The "Check for updates" action. */
    void runCheck();

    /** Puts the build stamp text on the clipboard and shows "copied" for 27 ticks. */
    void copyBuildStamp();

    /** One tick of the 24 Hz timer. */
    void tick();

    /** The text "Copy build stamp" puts on the clipboard. */
    [[nodiscard]] const juce::String& buildStampText() const noexcept { return stampText; }

    /** The build stamp frame in panel coordinates. */
    [[nodiscard]] juce::Rectangle<int> buildStampFrame() const noexcept { return stampFrame; }

    /** Whether "copied" shows. */
    [[nodiscard]] bool showsCopied() const noexcept { return copied; }

    /** The result line as shown: the Download link's text when it is visible, else the status. */
    [[nodiscard]] juce::String resultText() const;

    /** The colour of the status label. */
    [[nodiscard]] juce::Colour statusColour() const;

    /** Whether the Download link shows, and its URL. */
    [[nodiscard]] bool showsDownload() const;
    [[nodiscard]] juce::String downloadUrl() const;

    /** Every text the panel shows in a label, a link or a button, top to bottom. */
    [[nodiscard]] juce::StringArray shownTexts() const;

    /** The URL of every link, table links first, then the product page, maker, Download
        and support links that exist. */
    [[nodiscard]] juce::StringArray linkUrls() const;

    /** The cell texts of each table row. */
    [[nodiscard]] std::vector<juce::StringArray> rowTexts() const;

    /** The support page with its query, or empty without a support line. */
    [[nodiscard]] const juce::String& supportPageUrl() const noexcept { return supportPage; }

    /** The text of the hover line. */
    [[nodiscard]] const juce::String& hoverLine() const noexcept { return hoverText; }

    /** The "Check for updates" button, the daily toggle and Close. */
    [[nodiscard]] juce::Button& checkButton() noexcept { return check; }
    [[nodiscard]] juce::Button& dailyToggle() noexcept { return daily; }
    [[nodiscard]] juce::Button& closeButton() noexcept { return close; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    class Row;

    void timerCallback() override;
    [[nodiscard]] juce::String tr (const char* english) const;
    void buildRows();
    void buildLines();
    void buildHeader();
    void buildUpdateSection();
    void buildSupport();
    void showLatest (const juce::String& version, const juce::String& url);
    void setStatus (const juce::String& text, juce::Colour colour);
    void deliver (const UpdateChecker::Result& result);
    void setHover (const juce::String& text);
    [[nodiscard]] juce::String hoverTextFor (const juce::Component* component) const;
    void placeMark (juce::Rectangle<int> header);
    [[nodiscard]] bool titleHovered() const;
    void paintTitle (juce::Graphics& g);
    void paintPaw (juce::Graphics& g);
    void paintDefaultIcon (juce::Graphics& g, juce::Rectangle<float> square) const;
    Link& addLink (std::unique_ptr<Link>& slot, const juce::String& text, const juce::String& url,
                                 juce::Colour colour, const juce::Font& font);
    juce::Label& addLabel (juce::Label& label, const juce::String& text, juce::Colour colour,
                                         const juce::Font& font);

    juce::Component::SafePointer<VersionBadge> badge;
    Config config;
    juce::String format;
    juce::Typeface::Ptr titleTypeface;
    juce::String language;
    juce::String releasePage;
    juce::String latestVersion, latestUrl;
    juce::String stampText;
    juce::Rectangle<int> stampFrame;
    bool copied = false;
    int copiedTicks = 0;
    float phase = 0.0f;
    bool isRelease = false;
    std::vector<std::unique_ptr<Row>> rows;
    std::unique_ptr<TitleHit> titleHit;
    std::unique_ptr<chrome::BrandMark> mark;
    juce::Label status, privacy, info, platform, supportPromptLabel, noteLabel;
    std::unique_ptr<Link> makerLink, productPageLink, download, support;
    BareButton paw, close;
    juce::ToggleButton daily;
    juce::TextButton check;
    juce::String supportPage;
    juce::String hoverText;
    juce::Rectangle<int> hoverArea, titleArea, pawSquare, supportArea;
    bool inOverlay = false;
    std::array<int, 5> columnStart {};
    std::array<int, 5> columnWidth {};
    int noteHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
} // namespace brisquel::appkit
