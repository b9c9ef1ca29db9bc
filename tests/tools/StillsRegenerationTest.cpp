// The committed still pictures are what the stills tool makes from the room and renderer of
// this build: one of them rendered again matches the embedded file. llvmpipe pins its vector
// width in the tool, and lossy WebP coding adds its own small error, so the pixels are
// compared within a tolerance rather than the files byte for byte. When this fails after a
// change to the room, the renderer or the view, run `ninja verdell_stills_update`.

#include "tests/tools/StillPictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

std::string readFile (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}
} // namespace

TEST (StillsRegeneration, MK1LookAAgainMatchesTheEmbeddedStill)
{
    const auto folder = fs::temp_directory_path() / ("verdell_stills_" + std::to_string (::getpid()));
    fs::create_directories (folder);
    const std::string command = std::string ("\"") + VERDELL_STILLS_TOOL + "\" \"" + folder.string() + "\" mk1_a";
    ASSERT_EQ (std::system (command.c_str()), 0) << command;

    const auto again = verdell::test::decodeWebp (readFile (folder / "verdell_still_mk1_a.webp"));
    fs::remove_all (folder);
    const auto embedded = verdell::test::embeddedPicture ("verdell_still_mk1_a.webp");
    ASSERT_EQ (again.width, 2000);
    ASSERT_EQ (again.height, 1000);
    ASSERT_EQ (embedded.rgb.size(), again.rgb.size());

    const auto d = verdell::test::differenceOf (embedded, again);
    std::printf ("rendered again: mean difference %.4f levels, %.4f %% of the samples more than 32 apart\n", d.mean,
                 d.farShare * 100.0);
    EXPECT_LE (d.mean, 0.5);
    EXPECT_LE (d.farShare, 0.001);
}
