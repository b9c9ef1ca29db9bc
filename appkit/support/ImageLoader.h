#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace brisquel::appkit::support
{
/** Decodes a picture held in memory: WebP, PNG or JPEG, recognised by its opening bytes.
    The result is ARGB, premultiplied as the framework keeps it, with alpha 255 where the
    file has none. Bytes that are no such picture, cut or damaged, give an invalid image;
    nothing is thrown. Any thread; the bytes are only read. */
[[nodiscard]] juce::Image loadImage (const void* data, std::size_t size);
} // namespace brisquel::appkit::support
