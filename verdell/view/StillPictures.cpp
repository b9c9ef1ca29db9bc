/*
 * Maps a model and look to a file name and decodes that file from the view set.
 */
#include "verdell/view/StillPictures.h"

#include "appkit/support/ImageLoader.h"
#include "resources/ResourceSets.h"

#include <algorithm>

namespace verdell::view
{
juce::String stillFileName (int model, int look)
{
    // A look outside the range takes the nearest letter: −1 gives a, 5 gives c.
    const char lookLetter = static_cast<char> ('a' + std::clamp (look, 0, 2));
    return juce::String ("verdell_still_mk") + (model == 0 ? "1" : "2") + "_" + juce::String::charToString (lookLetter)
           + ".webp";
}

juce::Image stillFor (int model, int look)
{
    const auto file = resources::viewResource (stillFileName (model, look).toStdString());
    if (file.data == nullptr)
        return {};
    return brisquel::appkit::support::loadImage (file.data, file.size);
}
} // namespace verdell::view
