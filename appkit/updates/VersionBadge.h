#pragma once

#include "appkit/ProductInfo.h"
#include "appkit/updates/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brisquel::appkit
{
/** A two-line version badge that opens the about panel, over a parent component or in a
    call-out box. It keeps the about configuration the product hands it and the update
    checker (not owned). Message thread only. */
class VersionBadge : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    /** One row of the about panel's component table. */
    struct ComponentRow
    {
        juce::String name;           ///< the component's name
        juce::String version;        ///< a build stamp text, such as 'v1.0.0-0-gabc1234'
        juce::String repository;     ///< GitHub owner/name; links only when set
        juce::String commitOverride; ///< shown instead of the parsed commit when set
        juce::String stateOverride;  ///< shown instead of the parsed state when set
    };

    /** Draws an icon or logo centred on (x, y) in a square of `size`. */
    using SquarePainter = std::function<void (juce::Graphics&, float centreX, float centreY, float size)>;

    /** The GitHub privacy line, the default of `Config::privacyShort`. */
    static constexpr const char* githubPrivacyShort = "Asks GitHub for the latest release. Nothing is sent to us.";

    /** The GitHub privacy tooltip, the default of `Config::privacyLong`. */
    static constexpr const char* githubPrivacyLong =
        "The request goes to github.com, which sees your IP address and this product's name and version. "
        "Nothing reaches the maker, and the versions are compared here on your machine.";

    /** What a product hands the badge and its about panel. */
    struct Config
    {
        juce::String productName;                       ///< filled from `identity` when empty
        juce::String makerLine { "by Quorvane" };       ///< title's maker line without an identity
        juce::String productLink;                       ///< product page with its tracking query
        juce::String makerSite { UpdateChecker::makerSiteUrl }; ///< link of the maker line
        juce::String commit;                            ///< the build's short commit hash
        juce::int64 buildStamp = 0;                     ///< build time, YYYYMMDDhhmmss in UTC
        bool dirty = false;                             ///< the build had uncommitted changes
        juce::String os;                                ///< platform line: the system's name
        juce::String arch;                              ///< platform line: the architecture
        juce::String platformSuffix;                    ///< appended to the platform line when set
        juce::String infoLine;                          ///< first line under the table
        std::vector<ComponentRow> components;           ///< rows after the product's
        juce::String coreName { "core " };              ///< name of the optional core row
        juce::String coreVersion;                       ///< the core row exists only when this is set
        juce::String coreRepository;                    ///< repository of the core row
        SquarePainter drawIcon;                         ///< the product icon; a default one when empty
        SquarePainter drawMakerLogo;                    ///< the maker's logo in the title
        std::optional<ProductInfo> identity;            ///< the product's identity, for the brand mark
        juce::Colour brandColour { 0xffac93ff };        ///< brand mark: first colour
        juce::Colour brandColour2 { 0xffffffff };       ///< brand mark: second colour
        std::optional<juce::Colour> markColour;         ///< brand mark: mark colour (0xffff8a3d when absent)
        juce::Colour accent { 0xff7c4dff };             ///< outline, table frame, separators
        juce::Colour link { 0xff9778ff };               ///< link texts and the toggle's tick
        juce::Colour highlight { 0xffff8822 };          ///< download and support links, paw, "copied", dots
        juce::Colour text { 0xffd8d8d8 };               ///< main texts, close cross, hover line
        juce::Colour background { 0xff111119 };         ///< panel background
        juce::String privacyShort { githubPrivacyShort }; ///< privacy line
        juce::String privacyLong { githubPrivacyLong };   ///< privacy tooltip
        juce::String note;                              ///< optional note at the foot of the panel
        juce::String supportPrompt { "Like the app?" }; ///< support line label
        juce::String supportLinkText { "Feed the Quorvane" }; ///< support link text, never translated
        juce::String supportUrl { juce::String (UpdateChecker::makerSiteUrl) + "/feed-the-quorvane" }; ///< support page
    };

    /** A page of the about panel; 0 is the about page. */
    using Page = int;

    /** The about page. */
    static constexpr Page aboutPage = 0;

    class Panel;
    class AboutOverlay;

    /** Keeps the checker (which must outlive the badge), the configuration and the format name. */
    VersionBadge (UpdateChecker& checker, Config config, const juce::String& formatName);

    /** Closes an open overlay first. */
    ~VersionBadge() override;

    /** Lays the about panel over `parent` (the badge's top-level component when null),
        replacing an open one; a call-out box when there is no such parent. */
    void showAbout (juce::Component* parent, Page page = aboutPage);

    /** Opens the about panel in a call-out box at the badge. */
    void showAboutInCallOut (Page page = aboutPage);

    /** The panel title's typeface; null: the kit's display face. */
    void setTypeface (juce::Typeface::Ptr typeface);

    /** The language of the panel's texts, a code of the localisation table; empty follows
        the interface language. */
    void setLanguage (const juce::String& code);

    /** The open overlay, or null. */
    [[nodiscard]] AboutOverlay* overlay() const noexcept { return openOverlay.get(); }

    /** The configuration, with the product name filled in. */
    [[nodiscard]] const Config& getConfig() const noexcept { return config; }

    /** The checker. */
    [[nodiscard]] UpdateChecker& getChecker() const noexcept { return checker; }

    /** The format name. */
    [[nodiscard]] const juce::String& formatName() const noexcept { return format; }

    /** The panel language (empty: the interface language). */
    [[nodiscard]] const juce::String& language() const noexcept { return panelLanguage; }

    /** The panel title's typeface, or null. */
    [[nodiscard]] juce::Typeface::Ptr typeface() const { return titleTypeface; }

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    [[nodiscard]] std::unique_ptr<Panel> makePanel (Page page);
    void closeOverlay();

    UpdateChecker& checker;
    Config config;
    juce::String format;
    juce::Typeface::Ptr titleTypeface;
    juce::String panelLanguage;
    std::unique_ptr<AboutOverlay> openOverlay;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VersionBadge)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionBadge)
};

/** Dims its parent, holds the about panel centred on it, follows the parent's bounds and
    calls `onDismiss` on Escape or a click beside the panel. */
class VersionBadge::AboutOverlay : public juce::Component,
                                   private juce::ComponentListener
{
public:
    /** Takes the panel and the parent's bounds, and listens to the parent. */
    AboutOverlay (std::unique_ptr<Panel> panel, juce::Component& parent);
    ~AboutOverlay() override;

    /** Called when the overlay wants to close; the owner closes it later. */
    std::function<void()> onDismiss;

    /** The panel. */
    [[nodiscard]] Panel& panel() const noexcept { return *content; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    std::unique_ptr<Panel> content;
    juce::Component::SafePointer<juce::Component> parentComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlay)
};
} // namespace brisquel::appkit
