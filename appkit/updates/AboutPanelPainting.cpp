// The about panel's painting: the frame, the title without a brand mark, the default
// icon, the close cross, the build stamp frame, the paw, "copied" and the hover line.

#include "appkit/updates/AboutPanel.h"

#include "appkit/chrome/Fonts.h"
#include "appkit/chrome/Logo.h"

#include <cmath>

namespace brisquel::appkit
{
namespace
{
const juce::Colour defaultMark { 0xffff8a3d };
// Both are in panel coordinates: the rule above row r lies at firstRowY + r * rowHeight, so row 1
// gets y 115 and row 2 gets y 133.
constexpr int rowHeight = 18;
constexpr int firstRowY = 97;

juce::Font textFont (float height = 13.0f)
{
    return juce::Font (height);
}

float textWidth (const juce::String& text, const juce::Font& font)
{
    return font.getStringWidthFloat (text);
}
} // namespace

// The shapes are laid out on a 40-unit grid and scaled to the square, so a 66 px square gives a
// scale of 1.65 and every stroke width grows with it.
void VersionBadge::Panel::paintDefaultIcon (juce::Graphics& g, juce::Rectangle<float> square) const
{
    const auto scale = square.getWidth() / 40.0f;
    const auto at = [&] (float px, float py) { return juce::Point<float> (square.getX() + px * scale, square.getY() + py * scale); };
    const bool hot = titleHovered();
    g.setColour (juce::Colour (0xff0b0b11));
    g.fillEllipse (square);
    g.setColour (juce::Colour (0xff9778ff).brighter (hot ? 0.2f : 0.0f));
    g.drawEllipse (square.withSizeKeepingCentre (37 * scale, 37 * scale), 2 * scale);
    g.setColour (juce::Colour (0xffb9a6ff));
    g.drawEllipse (square.withSizeKeepingCentre (24 * scale, 24 * scale), 1.6f * scale);
    // Three points per chevron, with the tip in the middle pair. Each tip is the point nearest the
    // grid centre (20, 20), so all four point inwards.
    const float chevrons[4][6] = { { 16, 6, 20, 10, 24, 6 }, { 16, 34, 20, 30, 24, 34 }, { 6, 16, 10, 20, 6, 24 }, { 34, 16, 30, 20, 34, 24 } };
    for (const auto& c : chevrons)
    {
        juce::Path p;
        p.startNewSubPath (at (c[0], c[1]));
        p.lineTo (at (c[2], c[3]));
        p.lineTo (at (c[4], c[5]));
        g.strokePath (p, juce::PathStrokeType (2 * scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.setColour (defaultMark);
    g.fillEllipse (square.withSizeKeepingCentre (7 * scale, 7 * scale));
}

// Splits titleArea into halves: the icon and product name go left, the maker logo goes right. A
// drawing callback in the config takes precedence over the built-in icon or logo.
void VersionBadge::Panel::paintTitle (juce::Graphics& g)
{
    const auto header = titleArea.toFloat();
    const auto left = header.withWidth (header.getWidth() * 0.5f);
    const auto right = header.withTrimmedLeft (header.getWidth() * 0.5f);
    const auto iconSquare = left.withWidth (66.0f).withSizeKeepingCentre (66.0f, 66.0f).withX (left.getX());
    if (config.drawIcon)
        config.drawIcon (g, iconSquare.getCentreX(), iconSquare.getCentreY(), 66.0f);
    else
        paintDefaultIcon (g, iconSquare);

    auto titleFont = chrome::fontIn (titleTypeface != nullptr ? titleTypeface : chrome::brandTypeface(), 36.0f,
                                     chrome::FallbackStyle::bold);
    // The 74 px are the 66 px icon plus a gap of 8 px; the text is drawn with the same inset.
    const float room = left.getWidth() - 74.0f;
    const float widest = juce::jmax (textWidth (config.productName, titleFont), textWidth (config.makerLine, titleFont));
    // Text width grows about linearly with font height, so the width measured at 36 gives the
    // height that fills the room. With 226 px of room and a widest text of 300 px the height is
    // 27.12; a widest text of 100 px would give 81.36 and is held at 44.64. The longer of the two
    // lines decides, so a long maker line shrinks the product name too. Empty texts measure 0 and
    // keep 36, which avoids a division by zero.
    const float size = juce::jlimit (15.84f, 44.64f, widest > 0.0f ? 36.0f * room / widest : 36.0f);
    titleFont = titleFont.withHeight (size);
    const bool hot = titleHovered();
    g.setColour (hot ? config.text.brighter (0.35f) : config.text);
    g.setFont (titleFont);
    // The last argument allows an ellipsis, needed when the name is still too wide at the smallest
    // height.
    g.drawText (config.productName, left.withTrimmedLeft (74.0f), juce::Justification::centredLeft, true);

    // Half of 66 is 33, so the logo square ends flush with the right edge of the header.
    const auto logoSquare = juce::Rectangle<float> (66.0f, 66.0f).withCentre ({ right.getRight() - 33.0f, right.getCentreY() });
    if (config.drawMakerLogo)
        config.drawMakerLogo (g, logoSquare.getCentreX(), logoSquare.getCentreY(), 66.0f);
    else if (const auto* logo = chrome::logoDrawable (juce::Colours::white))
        logo->drawWithin (g, logoSquare.withSizeKeepingCentre (62.0f, 62.0f), juce::RectanglePlacement::centred, 1.0f);
}

// Paints two soft discs, the larger first, and then the paw over them. All three follow one pulse
// value taken from the phase.
void VersionBadge::Panel::paintPaw (juce::Graphics& g)
{
    const auto square = pawSquare.toFloat();
    const float s = square.getWidth();
    // The sine is mapped to 0..1 and hovering adds 0.45, capped at 1 so the alphas and brightness
    // below stay in range. At phase 0 the value is 0.5, or 0.95 with the mouse over.
    const float p = juce::jmin (std::sin (phase) * 0.5f + 0.5f + (paw.isMouseOver() ? 0.45f : 0.0f), 1.0f);
    g.setColour (config.highlight.withAlpha (p * 0.1f + 0.06f));
    g.fillEllipse (square.expanded (0.55f * s));
    g.setColour (config.highlight.withAlpha (p * 0.14f + 0.1f));
    g.fillEllipse (square.expanded (0.22f * s));

    struct Part { float w, h, cx, cy, angle; };
    // Width, height, centre and angle in radians on a 40-unit grid. The four small ellipses are
    // mirrored about x = 20, for example 9 and 31, so a change to one side needs the same change
    // on the other.
    static constexpr Part parts[] = { { 19, 14, 20, 26, 0 }, { 6.6f, 9.4f, 9, 15, -0.55f }, { 6.6f, 9.4f, 31, 15, 0.55f },
                                      { 6.6f, 9.4f, 15.6f, 9.6f, -0.18f }, { 6.6f, 9.4f, 24.4f, 9.6f, 0.18f } };
    juce::Path shape;
    for (const auto& part : parts)
    {
        juce::Path ellipse;
        // Centred on the origin so that the rotation turns the ellipse about its own middle before
        // it is moved into place.
        ellipse.addEllipse (-part.w * 0.5f, -part.h * 0.5f, part.w, part.h);
        ellipse.applyTransform (juce::AffineTransform::rotation (part.angle).translated (part.cx, part.cy));
        shape.addPath (ellipse);
    }
    const float scale = s / 40.0f;
    // The grid's centre (20, 20) lands on the centre of the square; both offsets assume the
    // 40-unit grid.
    shape.applyTransform (juce::AffineTransform::scale (scale).translated (square.getCentreX() - 20.0f * scale,
                                                                            square.getCentreY() - 20.0f * scale));
    g.setColour (config.highlight.withBrightness (config.highlight.getBrightness() * (p * 0.14f + 0.86f)));
    g.fillPath (shape);
}

// Later drawing covers earlier drawing, so the background must come first and the texts last.
// Child components paint after this method, on top of it.
void VersionBadge::Panel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    if (inOverlay)
    {
        // The inset of 1 px keeps the outline, which straddles the rectangle's edge, from being
        // clipped at the component's bounds.
        const auto inner = bounds.reduced (1.0f);
        g.setColour (config.background);
        g.fillRoundedRectangle (inner, 8.0f);
        g.setColour (config.accent.withAlpha (0.35f));
        g.drawRoundedRectangle (inner, 8.0f, 1.0f);
    }
    if (mark == nullptr)
        paintTitle (g);

    if (close.isVisible())
    {
        // The button itself paints nothing, so its cross is drawn here from its bounds. A 20 by 20
        // button loses 6 px on each side and leaves a cross of 8 by 8.
        const auto cross = close.getBounds().toFloat().reduced ((float) close.getWidth() * 0.3f);
        g.setColour (config.text.withAlpha (close.isMouseOver() ? 1.0f : 0.55f));
        g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, 1.6f);
        g.drawLine ({ cross.getTopRight(), cross.getBottomLeft() }, 1.6f);
    }

    const auto frame = stampFrame.toFloat();
    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.fillRoundedRectangle (frame, 5.0f);
    g.setColour (config.accent.withAlpha (0.16f));
    // Starts at 1 because rules only separate rows: the first has none above it, and an empty
    // table draws none.
    for (size_t r = 1; r < rows.size(); ++r)
    {
        const float y = (float) (firstRowY + (int) r * rowHeight);
        g.drawHorizontalLine ((int) y, frame.getX() + 6.0f, frame.getRight() - 6.0f);
    }
    // Drawn after the fill and the rules so that the outline stays on top of both.
    g.setColour (config.accent.withAlpha (0.28f));
    g.drawRoundedRectangle (frame, 5.0f, 1.0f);

    if (config.supportUrl.isNotEmpty())
        paintPaw (g);

    if (copied)
    {
        g.setColour (config.highlight);
        g.setFont (textFont());
        // Set in the frame's bottom right corner, inside its border, and without an ellipsis.
        g.drawText (tr ("copied"), stampFrame.reduced (10, 4), juce::Justification::bottomRight, false);
    }
    if (hoverText.isNotEmpty())
    {
        g.setColour (config.text.withAlpha (0.62f));
        g.setFont (textFont());
        g.drawText (hoverText, hoverArea, juce::Justification::centredLeft, true);
    }
}
} // namespace brisquel::appkit
