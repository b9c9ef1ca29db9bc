/*
 * Draws the version badge and opens the about panel in one of two hosts: an overlay that the badge
 * owns, or a call-out box that takes the panel over. Both ways build the panel through makePanel,
 * which passes on the typeface and language stored at that moment. In the overlay, the panel's
 * onClose and the overlay's onDismiss share one callback, which posts a message that ends in
 * closeOverlay.
 */
#include "appkit/updates/VersionBadge.h"

#include "appkit/l10n/Localisation.h"
#include "appkit/support/ThreadRules.h"
#include "appkit/updates/AboutPanel.h"
#include "appkit/updates/VersionStamp.h"

namespace brisquel::appkit
{
namespace
{
const juce::Colour plainVersionColour { 0xff8a8a92 };

juce::Font boldFont (float height)
{
    return juce::Font (height, juce::Font::bold);
}
} // namespace

VersionBadge::VersionBadge (UpdateChecker& checkerToUse, Config configToUse, const juce::String& formatName)
    : checker (checkerToUse), config (std::move (configToUse)), format (formatName)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // Runs before the tooltip below, which reads the name. A name set by the product wins over the
    // identity's.
    if (config.productName.isEmpty() && config.identity.has_value())
        config.productName = juce::String::fromUTF8 (config.identity->name.data(), (int) config.identity->name.size());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (l10n::fillPlaceholders (l10n::translate ("{product} {version} ({format}). Click for updates"),
                                        { { "product", config.productName },
                                          { "version", displayVersion (checker.getConfig().version) },
                                          { "format", format } }));
}

VersionBadge::~VersionBadge()
{
    // Reset in the body, while the badge is still a complete VersionBadge, because the panel was
    // built with a reference to it.
    openOverlay.reset();
}

void VersionBadge::setTypeface (juce::Typeface::Ptr typeface)
{
    titleTypeface = std::move (typeface);
}

void VersionBadge::setLanguage (const juce::String& code)
{
    panelLanguage = code;
}

std::unique_ptr<VersionBadge::Panel> VersionBadge::makePanel (Page page)
{
    auto panel = std::make_unique<Panel> (*this, config, format, titleTypeface, panelLanguage);
    panel->setPage (page);
    return panel;
}

void VersionBadge::showAbout (juce::Component* parent, Page page)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (parent == nullptr)
        parent = getTopLevelComponent();
    // A badge without a parent is its own top-level component and cannot carry an overlay over
    // itself, so it falls back to the call-out box.
    if (parent == nullptr || parent == this)
    {
        showAboutInCallOut (page);
        return;
    }

    auto panel = makePanel (page);
    // The pointer is moved into the overlay below, so this reference is what remains for setting
    // the panel up.
    auto& panelRef = *panel;
    openOverlay.reset();
    openOverlay = std::make_unique<AboutOverlay> (std::move (panel), *parent);

    // Closing waits for a later message, so a click handler never destroys the panel it
    // runs in, and a badge gone by then is left alone.
    auto closeLater = [safe = juce::Component::SafePointer<VersionBadge> (this)] {
        juce::MessageManager::callAsync ([safe] {
            if (safe != nullptr)
                safe->closeOverlay();
        });
    };
    panelRef.onClose = closeLater;
    openOverlay->onDismiss = closeLater;
    panelRef.setInOverlay (true);

    // The overlay is a child of the parent, not of the badge, and would otherwise inherit the
    // parent's look. ~AboutOverlay takes it off again.
    openOverlay->setLookAndFeel (&getLookAndFeel());
    parent->addAndMakeVisible (*openOverlay);
    openOverlay->toFront (true);
    // Escape reaches keyPressed only while the overlay or a child of it has the focus, and a
    // component must be showing before it can take the focus, so this comes last.
    openOverlay->grabKeyboardFocus();
}

void VersionBadge::closeOverlay()
{
    openOverlay.reset();
}

void VersionBadge::showAboutInCallOut (Page page)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    auto panel = makePanel (page);
    panel->setInOverlay (false);
    panel->setLookAndFeel (&getLookAndFeel());
    auto* top = getTopLevelComponent();
    // A call-out box reads its target area in the parent's coordinates, or in screen coordinates
    // when the parent is null, so each branch converts the badge's bounds to match.
    if (top != nullptr && top != this)
        juce::CallOutBox::launchAsynchronously (std::move (panel), top->getLocalArea (this, getLocalBounds()), top);
    else
        juce::CallOutBox::launchAsynchronously (std::move (panel), getScreenBounds(), nullptr);
}

void VersionBadge::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool newer = checker.newerReleaseKnown();
    const auto version = displayVersion (checker.getConfig().version);
    // At a height of 50 the version row gets 28 and the format row the remaining 22.
    const auto top = bounds.withHeight (bounds.getHeight() * 0.56f);
    const auto bottom = bounds.withTrimmedTop (top.getHeight());

    g.setFont (boldFont (14.0f));
    g.setColour (newer ? config.link : plainVersionColour);
    g.drawText (version, top, juce::Justification::centredLeft, true);

    g.setFont (boldFont (10.0f));
    g.setColour (config.accent.withAlpha (0.9f));
    g.drawText (format, bottom, juce::Justification::centredLeft, true);

    if (newer)
    {
        g.setColour (config.highlight);
        const float x = bounds.getX() + boldFont (14.0f).getStringWidthFloat (version) + 4.0f;
        // 0.28 is half of 0.56, so the dot is centred on the version row: at a height of 50 it
        // spans 11 to 17 around 14.
        g.fillEllipse (x, bounds.getY() + 0.28f * bounds.getHeight() - 3.0f, 6.0f, 6.0f);
    }
}

void VersionBadge::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that was pressed, wherever the mouse is by then, so
    // dragging off the badge cancels the click.
    if (getLocalBounds().contains (e.getPosition()))
        showAboutInCallOut (aboutPage);
}

//==============================================================================
VersionBadge::AboutOverlay::AboutOverlay (std::unique_ptr<Panel> panel, juce::Component& parent)
    : content (std::move (panel)), parentComponent (&parent)
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (*content);
    // Can call resized at once, which uses the content, so the panel must already be in place.
    setBounds (parent.getLocalBounds());
    parent.addComponentListener (this);
}

VersionBadge::AboutOverlay::~AboutOverlay()
{
    // The safe pointer turns null when the parent is deleted first, and then there is no listener
    // to remove.
    if (parentComponent != nullptr)
        parentComponent->removeComponentListener (this);
    setLookAndFeel (nullptr);
    content.reset();
}

void VersionBadge::AboutOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.22f));
}

void VersionBadge::AboutOverlay::resized()
{
    // Moves the panel without changing its size.
    content->setCentrePosition (getLocalBounds().getCentre());
}

bool VersionBadge::AboutOverlay::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets JUCE offer other keys to the components further up.
    if (key != juce::KeyPress::escapeKey)
        return false;
    if (onDismiss)
        onDismiss();
    return true;
}

void VersionBadge::AboutOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == this && ! content->getBounds().contains (e.getPosition()) && onDismiss)
        onDismiss();
}

void VersionBadge::AboutOverlay::componentMovedOrResized (juce::Component& component, bool, bool)
{
    // Local bounds start at (0, 0), so a parent that only moves leaves the overlay's bounds as
    // they were.
    if (&component == parentComponent.getComponent())
        setBounds (component.getLocalBounds());
}
} // namespace brisquel::appkit
