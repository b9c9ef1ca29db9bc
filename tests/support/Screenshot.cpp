/*
 * Draws or captures components as images, saves them as PNG and compares their pixels. A window
 * capture starts with showOnDesktop, which gives the component its peer; captureWindow then pumps
 * the message loop so the window can paint, and copies the server's pixels into a JUCE image. The
 * blank and region checks both rest on pixelsDiffering, so they share its per-channel tolerance.
 */
#include "tests/support/Screenshot.h"

#include "tests/support/MessageLoop.h"
#include "tests/support/XWindowCapture.h"

#include <cstdlib>

namespace verdell::test
{
namespace
{
// A difference equal to the tolerance is still similar: with 8, a red of 100 matches 108 but not
// 109.
bool similar (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
        && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}
} // namespace

juce::File screenshotFolder()
{
    const char* binary = std::getenv ("VERDELL_BINARY_DIR");
    // A variable that is set but empty counts as unset.
    const auto base = binary != nullptr && *binary != 0 ? juce::File (juce::String::fromUTF8 (binary))
                                                        : juce::File::getCurrentWorkingDirectory();
    auto folder = base.getChildFile ("screenshots");
    folder.createDirectory();
    return folder;
}

juce::File writePng (const juce::Image& image, const juce::String& name)
{
    if (! image.isValid())
        return {};
    auto file = screenshotFolder().getChildFile (name.endsWithIgnoreCase (".png") ? name : name + ".png");
    // A FileOutputStream appends to an existing file, so without this a second run would put its
    // PNG behind the old one's bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        return {};
    return file;
}

juce::Image snapshotOf (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

void showOnDesktop (juce::Component& component, juce::Rectangle<int> bounds)
{
    tolerateXErrors();
    component.setBounds (bounds);
    component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    component.setVisible (true);
    component.toFront (false);
}

juce::Image captureWindow (juce::Component& onDesktop, juce::String* error)
{
    const auto fail = [error] (const juce::String& why) {
        if (error != nullptr)
            *error = why;
        return juce::Image();
    };

    auto* peer = onDesktop.getPeer();
    if (peer == nullptr)
        return fail ("the component is not on the desktop");

    // Let the window map and its first paint reach the server.
    onDesktop.repaint();
    pumpMessages (150);
    // Flushes what the first round left unpainted; the second round gives the server time to show
    // it before the capture reads the window.
    peer->performAnyPendingRepaintsNow();
    pumpMessages (150);

    const auto pixels = captureXWindow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle());
    if (! pixels.error.empty())
        return fail (juce::String (pixels.error));

    // Left uncleared, because the loops below write every pixel.
    juce::Image image (juce::Image::ARGB, pixels.width, pixels.height, false);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            data.setPixelColour (x, y, juce::Colour (pixels.argb[(std::size_t) (y * pixels.width + x)]));
    return image;
}

int pixelsDiffering (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int tolerance)
{
    // With 0 for an invalid image, regionDiffers fails for a picture that was never made, as long
    // as its minimum is at least 1.
    if (! image.isValid())
        return 0;
    // Pixels outside the image are neither read nor counted: an area from x = -5 with width 10
    // covers columns 0 to 4 only.
    const auto clipped = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (! similar (data.getPixelColour (x, y), background, tolerance))
                ++count;
    return count;
}

bool isBlank (const juce::Image& image, int tolerance)
{
    if (! image.isValid() || image.getWidth() == 0 || image.getHeight() == 0)
        return true;
    const auto first = image.getPixelAt (0, 0);
    // Each pixel is compared with the first one, not with its neighbour, so a slow gradient stops
    // being blank once it drifts past the tolerance.
    return pixelsDiffering (image, image.getBounds(), first, tolerance) == 0;
}

bool regionDiffers (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int minimumPixels,
                    int tolerance)
{
    return pixelsDiffering (image, area, background, tolerance) >= minimumPixels;
}
} // namespace verdell::test
