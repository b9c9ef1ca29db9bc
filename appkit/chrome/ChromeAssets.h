#pragma once

#include <cstddef>

// The chrome's embedded files. The build makes them (the two typefaces converted from
// their font packages, the logo drawn by tools/make_logo.py) and compiles them in through
// tools/embed_files.py; none of them is kept in the repository.
namespace brisquel::appkit::chrome::assets
{
/** One embedded file: its bytes, followed by a zero byte that `size` does not count. */
struct Blob
{
    const unsigned char* data; ///< first byte
    std::size_t size;          ///< number of bytes
};

/** Michroma Regular as one TrueType file. */
[[nodiscard]] Blob brandFontFile();

/** Science Gothic Regular (the static 400 instance) as one TrueType file. */
[[nodiscard]] Blob uiFontFile();

/** The licence that Michroma is distributed under (SIL Open Font License 1.1). */
[[nodiscard]] Blob brandFontLicence();

/** The licence that Science Gothic is distributed under (SIL Open Font License 1.1). */
[[nodiscard]] Blob uiFontLicence();

/** The maker's logo as SVG text. */
[[nodiscard]] Blob logoSvg();
} // namespace brisquel::appkit::chrome::assets
