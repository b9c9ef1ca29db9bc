#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string_view>

namespace brisquel::appkit
{
/** The constant identity of a product, from which its header, its version badge and its
    update check are configured. The texts are views of static text. */
struct ProductInfo
{
    std::string_view maker;      ///< the maker's name
    std::string_view name;       ///< the product's name
    std::string_view id;         ///< the product's id
    std::string_view pageUrl;    ///< the product's page
    std::string_view updateId;   ///< the product's id on the maker's update site
    std::string_view updateName; ///< the product's name for the update checker
    std::string_view extra;      ///< a seventh text, free for the product
    juce::Colour accent;         ///< the product's accent colour
};
} // namespace brisquel::appkit
