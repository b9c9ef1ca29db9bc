// The two embedded sets through their lookups: the lists in their order, every listed name
// finding its own file and nothing else finding one, and the embedded bytes equal to the
// files the build took them from, with the line ends each kind of text must have.

#include "resources/ResourceSets.h"
#include "tests/resources/ResourceFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace res = verdell::resources;
using verdell::test::manifest;
using verdell::test::withoutCr;

// Walks both embedded sets through their generated name lists and compares them with lists spelled
// out here, with the lookups by resource name and by file name, and with the source files named in
// the build's manifests. Files and resource names are parallel arrays, paired by index throughout.
// One generic check runs over both sets, using forged names with equal hashes to show that a
// lookup compares more than the hash. A lookup that finds nothing must give an empty Resource,
// which bytesOf turns into an empty string.
std::vector<std::string> expectedRoomFiles()
{
    std::vector<std::string> names { "verdell_room.bin" };
    // The room file comes first, then tex_000 to tex_037. A change in the number of textures must
    // be made here, in the "tex_038.webp" lookup below and in the room generator's test, which
    // counts 39 files.
    for (int i = 0; i < 38; ++i)
    {
        char name[16];
        std::snprintf (name, sizeof name, "tex_%03d.webp", i);
        names.emplace_back (name);
    }
    return names;
}

// Order counts as well as content. The twenty shaders must stay in front, because the line end
// test takes the first twenty names as the shaders.
const std::vector<std::string> expectedViewFiles {
    "ambient.frag", "bloom_down.frag", "bloom_up.frag", "common.glsl", "field.frag", "fullscreen.vert",
    "fxaa.frag", "gbuffer.frag", "gbuffer.vert", "glass.frag", "haze.frag", "light.frag", "lightvol.vert",
    "marker.frag", "marker.vert", "shadow.frag", "sky.frag", "spring.frag", "spring.vert", "tonemap.frag",
    "agx_lut.png", "spring_lanes.txt", "spring_controls_mk1.txt", "spring_controls_mk2.txt",
    "verdell_still_mk1_a.webp", "verdell_still_mk1_b.webp", "verdell_still_mk1_c.webp",
    "verdell_still_mk2_a.webp", "verdell_still_mk2_b.webp", "verdell_still_mk2_c.webp",
    "verdell_splash_sky.webp",
};

template <std::size_t N>
std::vector<std::string> list (const std::array<const char*, N>& names)
{
    return { names.begin(), names.end() };
}

std::string bytesOf (res::Resource r)
{
    // The size is passed on, so zero bytes inside binary content do not cut the string short.
    return r.data == nullptr ? std::string {} : std::string (reinterpret_cast<const char*> (r.data), r.size);
}

/** A name with the same hash as `name` but other bytes: raising one byte by 1 and lowering
    the next by 31 leaves 31·h + c unchanged. */
std::string sameHashAs (std::string name)
{
    // Takes the first pair of bytes where both stay printable after the change. For "agx_lut_png",
    // "ag" becomes "bH": 31 · 97 + 103 and 31 · 98 + 72 are both 3110. A digit cannot be the
    // second byte, since '0' is 48 and would drop to 17.
    for (std::size_t i = 0; i + 1 < name.size(); ++i)
        if (name[i + 1] - 31 > ' ' && name[i] < '~')
        {
            ++name[i];
            name[i + 1] = static_cast<char> (name[i + 1] - 31);
            return name;
        }
    // No pair could be changed; the caller asserts that this does not happen for a listed name.
    return {};
}

// Requires each CR to be followed by LF and each LF to be preceded by CR. "a\r\nb" passes,
// "\r\r\n" fails at its first byte. Text with no line end at all passes too, even when empty.
bool onlyCrlf (const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // The end test comes before the look at the next byte, so a CR in last place is refused
        // without reading beyond the text.
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
    }
    return true;
}
} // namespace

TEST (ResourceSets, ListTheFilesInTheirOrderWithIdentifierNames)
{
    EXPECT_EQ (list (res::room::fileNames), expectedRoomFiles());
    EXPECT_EQ (list (res::view::fileNames), expectedViewFiles);

    const std::vector<std::pair<std::string, std::string>> cases {
        { "tex_000.webp", "tex_000_webp" },
        { "verdell_room.bin", "verdell_room_bin" },
        { "spring_controls_mk1.txt", "spring_controls_mk1_txt" },
        { "agx_lut.png", "agx_lut_png" },
        { "bloom_down.frag", "bloom_down_frag" },
    };
    const auto all = [] (const auto& files, const auto& resources)
    {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (std::size_t i = 0; i < files.size(); ++i)
            pairs.emplace_back (files[i], resources[i]);
        return pairs;
    };
    auto pairs = all (res::room::fileNames, res::room::resourceNames);
    const auto viewPairs = all (res::view::fileNames, res::view::resourceNames);
    pairs.insert (pairs.end(), viewPairs.begin(), viewPairs.end());
    // These few pairs are written out literally; the loop after this one applies the general rule,
    // dots to underscores, to each entry of both sets.
    for (const auto& expected : cases)
        EXPECT_NE (std::find (pairs.begin(), pairs.end(), expected), pairs.end()) << expected.first;
    for (const auto& [file, resource] : pairs)
    {
        auto dotless = file;
        std::replace (dotless.begin(), dotless.end(), '.', '_');
        EXPECT_EQ (resource, dotless);
    }
}

TEST (ResourceSets, EveryListedNameFindsItsOwnFileAndNothingElseDoes)
{
    // Generic because the two sets' arrays differ in length and so in type. An assertion that
    // fails in here leaves only the lambda, so the other set is still checked.
    const auto check = [] (const auto& resourceNames, const auto& fileNames, auto named, auto byFile)
    {
        std::set<std::int32_t> hashes;
        // Start addresses, so that two names served from the same bytes are noticed even when each
        // lookup succeeds.
        std::set<const std::uint8_t*> files;
        for (std::size_t i = 0; i < resourceNames.size(); ++i)
        {
            const auto r = named (resourceNames[i]);
            ASSERT_NE (r.data, nullptr) << resourceNames[i];
            EXPECT_GT (r.size, 0u) << resourceNames[i];
            // One past the stated size: the embedded data carries a closing zero that size does
            // not count, and callers may rely on it.
            EXPECT_EQ (r.data[r.size], 0) << "the zero byte after " << resourceNames[i];
            EXPECT_EQ (byFile (fileNames[i]), r) << fileNames[i];
            hashes.insert (res::nameHash (resourceNames[i]));
            files.insert (r.data);

            // A name that shares the hash of a listed one is still not listed.
            const auto twin = sameHashAs (resourceNames[i]);
            ASSERT_FALSE (twin.empty());
            ASSERT_EQ (res::nameHash (twin), res::nameHash (resourceNames[i])) << twin;
            EXPECT_EQ (named (twin.c_str()), res::Resource {}) << twin;
        }
        // A set drops duplicates, so equal counts mean that no two names share a hash, and the
        // line below says the same of the data.
        EXPECT_EQ (hashes.size(), resourceNames.size());
        EXPECT_EQ (files.size(), resourceNames.size());

        // Null, empty, a file name where a resource name belongs, a prefix, a longer name.
        for (const char* unknown : { static_cast<const char*> (nullptr), "", "tex_000.webp", "common.glsl", "tex_00",
                                     "tex_000_webpx", "Tex_000_webp", "no_such_file" })
            EXPECT_EQ (named (unknown), res::Resource {}) << (unknown ? unknown : "(null)");
    };
    check (res::room::resourceNames, res::room::fileNames, res::room::namedResource, res::roomResource);
    check (res::view::resourceNames, res::view::fileNames, res::view::namedResource, res::viewResource);
}

TEST (ResourceSets, FileNameLookupsMatchExactlyOrGiveNothing)
{
    const auto room = res::roomResource ("verdell_room.bin");
    // Must hold before the substr below, which would still work on an empty string but would hide
    // a failed lookup behind a wrong signature.
    ASSERT_NE (room.data, nullptr);
    EXPECT_EQ (bytesOf (room).substr (0, 8), "VRDROOM1");

    // The texture number after the last, a resource name, other case, a path, empty.
    for (const char* unknown : { "tex_038.webp", "verdell_room_bin", "VERDELL_ROOM.BIN", "room/verdell_room.bin", "" })
        EXPECT_EQ (res::roomResource (unknown), res::Resource {}) << unknown;
    EXPECT_EQ (res::viewResource ("verdell_room.bin"), res::Resource {}) << "a room file is not a view file";
    // The text lookup has no separate sign for a missing file: it gives the same empty string as a
    // file without content.
    EXPECT_EQ (res::viewResourceText ("no_such.frag"), "");
    EXPECT_EQ (res::viewResourceText (""), "");
}

TEST (ResourceSets, EmbeddedBytesAreTheBuildsFilesWithTheirLineEnds)
{
    // Both pairs must have one type to form a list, which works because the two lookups share a
    // signature.
    for (const auto& [path, byFile] : { std::pair { VERDELL_ROOM_MANIFEST, &res::roomResource },
                                        std::pair { VERDELL_VIEW_MANIFEST, &res::viewResource } })
    {
        const auto entries = manifest (path);
        // readFile gives an empty string for a file it cannot open, so a missing manifest would
        // otherwise pass with no entry compared.
        ASSERT_FALSE (entries.empty()) << path;
        for (const auto& e : entries)
        {
            const auto source = verdell::test::readFile (e.path);
            // Guards the comparison below: an unreadable source and a failed lookup would both be
            // empty, and so equal.
            ASSERT_FALSE (source.empty()) << e.path;
            const auto embedded = bytesOf (byFile (e.fileName));
            // Binary entries must match byte for byte. Text may differ in its line ends, so both
            // sides lose their CRs first, and the line ends are checked on their own further down.
            if (e.mode == "binary")
                EXPECT_EQ (embedded, source) << e.fileName << " from " << e.path;
            else
                EXPECT_EQ (withoutCr (embedded), withoutCr (source)) << e.fileName << " from " << e.path;
        }
    }

    // Shaders carry CRLF, the rig tables LF, whatever line ends the checkout has.
    const auto common = res::viewResourceText ("common.glsl");
    // onlyCrlf accepts text without line ends, so this file must also have content and at least
    // one CRLF.
    ASSERT_FALSE (common.empty());
    EXPECT_NE (common.find ("\r\n"), std::string::npos);
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_TRUE (onlyCrlf (res::viewResourceText (res::view::fileNames[i]))) << res::view::fileNames[i];
    for (const char* table : { "spring_lanes.txt", "spring_controls_mk1.txt", "spring_controls_mk2.txt" })
    {
        const auto text = res::viewResourceText (table);
        EXPECT_FALSE (text.empty()) << table;
        EXPECT_EQ (text.find ('\r'), std::string::npos) << table;
    }

    // Binary content comes back unchanged, zero bytes and all.
    const auto lut = res::viewResourceText ("agx_lut.png");
    EXPECT_EQ (lut, bytesOf (res::viewResource ("agx_lut.png")));
    // The PNG signature holds both a CRLF and a lone LF, so a conversion of line ends in either
    // direction would damage it. The length is given since the bytes are compared as data.
    EXPECT_EQ (lut.substr (0, 8), std::string ("\x89PNG\r\n\x1a\n", 8));
}
