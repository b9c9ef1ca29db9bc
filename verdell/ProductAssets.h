#pragma once

#include <cstddef>

// The product's own embedded files, made by the build: the application icon drawn by
// tools/icon/ProductIconTool.cpp and compiled in through tools/embed_files.py.
namespace verdell::assets
{
/** One embedded file: its bytes, followed by a zero byte that `size` does not count. */
struct Blob
{
    const unsigned char* data; ///< first byte
    std::size_t size;          ///< number of bytes
};

/** "Verdell-macOS-1024.png": the application icon, 1024 pixels square with its artwork
    spanning the middle 824. */
[[nodiscard]] Blob productIcon();
} // namespace verdell::assets
