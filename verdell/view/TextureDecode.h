#pragma once

#include "lumivex/Scene.h"
#include "resources/ResourceSets.h"
#include "verdell/view/RoomResources.h"

#include <array>
#include <cstdint>
#include <string>

namespace verdell::view
{
/** Where the decoder finds the pixels of one image of the room. */
struct TextureJob
{
    bool inFile = false;      ///< true for the sky, whose PNG lies inside the room file
    std::uint32_t number = 0; ///< a WebP texture's number in its file name "tex_%03u.webp"
    std::uint64_t offset = 0; ///< where the image's bytes start in the room file
    std::uint64_t length = 0; ///< how many bytes they are

    /** Field-wise equality. */
    friend bool operator== (const TextureJob&, const TextureJob&) = default;
};

/** The name of texture `number` in the room set: "tex_%03u.webp". */
[[nodiscard]] std::string textureFileName (std::uint32_t number);

/** One RGBE pixel as linear RGBA: black when e is 0, else (c + 0.5) · 2^(e − 136) for each
    colour channel; alpha 1. */
[[nodiscard]] std::array<float, 4> linearFromRgbe (std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t e) noexcept;

/** One premultiplied pixel, as the framework keeps ARGB, as straight RGBA bytes: all zero
    for alpha 0, else min(255, c · 255 / alpha) for each colour channel in integers. */
[[nodiscard]] std::array<std::uint8_t, 4> straightFromPremultiplied (std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) noexcept;

/** Decodes one image into `texture`'s pixels: the sky from its bytes inside `roomFile` into
    `floatPixels`, a WebP texture from its file in the room set into `pixels` (rows from the
    top). Returns an empty text, or "the sky does not decode", "a texture does not decode"
    or "a texture's size is not the room's"; on failure the buffers may be partly filled. */
[[nodiscard]] std::string decodeTexture (const RoomResources& sets,
                                         const resources::Resource& roomFile,
                                         const TextureJob& job,
                                         lumivex::Scene::Texture& texture);

/** Frees the pixel buffers of every texture of `scene` (their memory too). */
void freeTexturePixels (lumivex::Scene& scene) noexcept;
} // namespace verdell::view
