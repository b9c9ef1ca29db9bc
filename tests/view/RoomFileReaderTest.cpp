// The room file reader against crafted files: each broken file gets its own exact text,
// a valid file round-trips through the writer field for field, and no prefix of a valid
// file is ever taken for a room.

#include "tests/support/AllocationCounter.h"
#include "tests/view/RoomFixture.h"
#include "verdell/view/RoomFileReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

namespace
{
using lumivex::Scene;
using verdell::test::ExactBuffer;
using verdell::test::makeRoomFixture;
using verdell::test::RoomFixture;
using verdell::test::writeRoom;
using verdell::view::readRoomFile;
using verdell::view::RoomFileImage;
using Bytes = std::vector<std::uint8_t>;

// Checked before the version, so a buffer shorter than eight bytes, or one with another magic,
// gets this text whatever follows.
const std::string notARoom = "not a verdell room file";
// One text serves several problems: a count or text length that runs past the end, a wrong end
// magic, extra bytes after it, and also a lamp or sun kind of 4, which has no text of its own.
const std::string cutOrCorrupt = "the room file is cut or corrupt";

struct Read
{
    bool ok = false;
    std::string error;
    Scene scene;
    std::vector<RoomFileImage> images;
};

Read read (const Bytes& bytes)
{
    // A vector may own spare capacity behind its last byte, where a read past the end could go
    // unnoticed; the exact-size block has none.
    const ExactBuffer buffer (bytes);
    Read r;
    r.ok = readRoomFile (buffer.data(), buffer.size(), r.scene, r.images, r.error);
    return r;
}

Bytes text (std::string_view s) { return { s.begin(), s.end() }; }

// Overwrites four bytes in place, lowest byte first: 1000, which is 0x3e8, becomes e8 03 00 00. It
// does not grow the vector, so the caller must make sure that at + 4 lies within it.
void putU32 (Bytes& bytes, std::size_t at, std::uint32_t v)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t> (v >> (8 * i));
}

void appendU32 (Bytes& bytes, std::uint32_t v)
{
    // The growth has to come first, because putU32 writes only into bytes that exist; afterwards
    // size() - 4 is where the new ones begin.
    bytes.resize (bytes.size() + 4);
    putU32 (bytes, bytes.size() - 4, v);
}

Bytes header (std::uint32_t version)
{
    auto bytes = text ("VRDROOM1");
    appendU32 (bytes, version);
    return bytes;
}

/** The fixture's file after `change` was made to the fixture. */
Bytes fixtureWith (const std::function<void (RoomFixture&)>& change)
{
    // Each call starts from a new valid fixture, so one case's change cannot reach the next. The
    // changed room still goes through the writer, so this depends on the writer storing
    // out-of-range values as given; a refusal there would fail the test in writeRoom.
    auto room = makeRoomFixture();
    change (room);
    return writeRoom (room);
}

/** The file of a default scene with no images. */
Bytes emptyRoom() { return writeRoom (RoomFixture {}); }

// Takes the vector by value and patches that copy. The length stays the same, so the offsets of
// all other fields still hold.
Bytes withU32At (Bytes bytes, std::size_t at, std::uint32_t v)
{
    putU32 (bytes, at, v);
    return bytes;
}

// Where fields of the empty room's file lie: the magic, the version, then the nine
// section counts from images to volumes, then the sun's record (kind, then its name).
constexpr std::size_t versionAt = 8;
constexpr std::size_t imageCountAt = 12;
// The ninth count, at 12 + 8 * 4. The counts lie side by side only because every section is empty;
// a record in one of them would push everything behind it further on.
constexpr std::size_t volumeCountAt = 44;
// The counts end at 48, the sun's kind takes that one byte, and the four-byte length of its name
// follows.
constexpr std::size_t sunNameLengthAt = 49;
// The sun's record takes 94 bytes from 48 on: one for the kind, four for the length of each of its
// two empty texts, 60 for five vectors, 24 for six floats and one for the glossy flag.
constexpr std::size_t sunsCountAt = 142;
// Four bytes for the count of an empty suns list and one more byte separate this from sunsCountAt.
// A lamp record of another size shifts both, and the file size asserted in
// TheLargestCountOfEverySectionIsCut then no longer matches.
constexpr std::size_t nodeCountAt = 147;
// In a room with one primitive and nothing before it, that primitive's position count.
constexpr std::size_t firstPositionCountAt = 24;

struct Case
{
    const char* what;
    // A function rather than finished bytes, so that each file is built inside the loop, under the
    // trace that names its case.
    std::function<Bytes()> bytes;
    std::string error; // empty: the file must read
};

// The rows also pin the order of the reader's checks. An image kind is judged while the records
// are read, so it is reported even when the file is cut further on. References between tables wait
// until the file's end has been confirmed, so one stray last byte hides a bad mesh. Among the
// references, meshes come before draws and the sky comes before the planets.
TEST (RoomFileReader, EachBrokenFileGetsItsOwnText)
{
    // The position count of 0x40000000 is chosen for its product: that many four-byte floats take
    // 2^32 bytes, which is 0 in 32-bit arithmetic, so a length check that multiplied in 32 bits
    // would let the array through.
    const Case cases[] = {
        { "an empty buffer", [] { return Bytes {}; }, notARoom },
        { "seven bytes of the magic", [] { return text ("VRDROOM"); }, notARoom },
        { "a wrong magic", [] { auto f = emptyRoom(); f[7] = '2'; return f; }, notARoom },
        { "the magic and two bytes", [] { return text ("VRDROOM1\x02"); }, "room file version 0, this build reads 2" },
        { "version 1", [] { return withU32At (emptyRoom(), versionAt, 1); }, "room file version 1, this build reads 2" },
        { "version 3", [] { return withU32At (emptyRoom(), versionAt, 3); }, "room file version 3, this build reads 2" },
        { "the largest version", [] { return header (0xffffffffu); }, "room file version 4294967295, this build reads 2" },
        { "a file that ends after the version", [] { return header (2); }, cutOrCorrupt },
        { "1000 images in 100 bytes", [] { auto b = header (2); appendU32 (b, 1000); b.resize (b.size() + 100); return b; }, cutOrCorrupt },
        { "a byte after the end magic", [] { auto f = emptyRoom(); f.push_back ('1'); return f; }, cutOrCorrupt },
        { "a wrong end magic", [] { auto f = emptyRoom(); f.back() = '2'; return f; }, cutOrCorrupt },
        { "a text longer than the file", [] { return withU32At (emptyRoom(), sunNameLengthAt, 0xffffffffu); }, cutOrCorrupt },
        { "a primitive's array longer than the file",
          [] { RoomFixture r; r.scene.primitives.resize (1); return withU32At (writeRoom (r), firstPositionCountAt, 0x40000000u); }, cutOrCorrupt },
        { "a lamp kind of 4", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.lamps[2].kind = 4; }); }, cutOrCorrupt },
        { "a sun kind of 4", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.sun.kind = 4; }); }, cutOrCorrupt },
        { "an image kind of 2", [] { return fixtureWith ([] (RoomFixture& r) { r.images[1].kind = 2; }); }, "an image kind out of range" },
        { "an image kind of 2 in a file cut further on",
          [] { auto f = fixtureWith ([] (RoomFixture& r) { r.images[1].kind = 2; }); f.resize (f.size() - 200); return f; },
          "an image kind out of range" },
        { "an alpha mode of 3", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.materials[1].alphaMode = 3; }); },
          "a material's alpha mode out of range" },

        // References between tables, checked once the whole file has been read.
        { "a mesh naming primitive -1", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.meshes[1] = { -1 }; }); },
          "a mesh's primitive out of range" },
        { "a mesh naming a primitive past the table", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.meshes[0] = { 0, 3 }; }); },
          "a mesh's primitive out of range" },
        { "a draw of mesh -1", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.draws[0].mesh = -1; }); }, "a draw's mesh out of range" },
        { "a draw of a mesh past the table", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.draws[1].mesh = 3; }); },
          "a draw's mesh out of range" },
        { "a draw for device 3", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.draws[1].device = 3; }); }, "a draw's device out of range" },
        { "a draw for device 0xffffffff", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.draws[0].device = -1; }); },
          "a draw's device out of range" },
        { "a material slot of -2", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.materials[0].emissiveTexture.image = -2; }); },
          "a material's texture out of range" },
        { "a material slot past the images", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.materials[1].metalRoughTexture.image = 2; }); },
          "a material's texture out of range" },
        { "a primitive of material -2", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.primitives[1].material = -2; }); },
          "a primitive's material out of range" },
        { "a primitive of a material past the table", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.primitives[2].material = 2; }); },
          "a primitive's material out of range" },
        { "8 position floats", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.primitives[0].positions.pop_back(); }); },
          "a primitive's normals, UVs or indices do not match its positions" },
        { "normals for fewer vertices", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.primitives[0].normals.resize (6); }); },
          "a primitive's normals, UVs or indices do not match its positions" },
        { "UVs for fewer vertices", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.primitives[1].uvs.resize (6); }); },
          "a primitive's normals, UVs or indices do not match its positions" },
        { "4 triangle indices", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.primitives[0].indices.push_back (0); }); },
          "a primitive's normals, UVs or indices do not match its positions" },
        { "index 3 of 3 vertices", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.primitives[0].indices[2] = 3; }); },
          "an index past its primitive's vertices" },
        { "index 0xffffffff", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.primitives[1].indices[0] = 0xffffffffu; }); },
          "an index past its primitive's vertices" },
        { "a sky image of -2", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.skyImage = -2; }); }, "the sky's image out of range" },
        { "a sky image past the images", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.skyImage = 2; }); }, "the sky's image out of range" },
        { "a planet image past the images", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.planets[1].image = 2; }); },
          "a planet's image out of range" },

        // Which problem is reported when there are several.
        { "a cut file with a bad reference",
          [] { auto f = fixtureWith ([] (RoomFixture& r) { r.scene.meshes[0] = { -1 }; }); f.push_back (0); return f; }, cutOrCorrupt },
        { "a bad mesh and a bad draw", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.meshes[0] = { 9 }; r.scene.draws[0].mesh = 9; }); },
          "a mesh's primitive out of range" },
        { "a bad planet and a bad sky", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.planets[0].image = 5; r.scene.skyImage = 5; }); },
          "the sky's image out of range" },

        // Files that must read.
        { "an empty room", [] { return emptyRoom(); }, "" },
        { "the fixture: slots of -1, devices 0 to 2, a primitive indexing 0, 1, 2", [] { return fixtureWith ([] (RoomFixture&) {}); }, "" },
        { "a primitive with index 3 of 4 vertices", [] { return fixtureWith ([] (RoomFixture& r) { r.scene.primitives[1].indices[2] = 3; }); }, "" },
    };

    for (const auto& c : cases)
    {
        // Set before c.bytes() runs, so that a failure inside writeRoom also carries the case's
        // name.
        SCOPED_TRACE (c.what);
        const auto r = read (c.bytes());
        EXPECT_EQ (r.ok, c.error.empty());
        EXPECT_EQ (r.ok ? std::string {} : r.error, c.error);
    }
}

TEST (RoomFileReader, TheLargestCountOfEverySectionIsCut)
{
    std::vector<std::size_t> countsAt;
    // Visits 12, 16 and so on up to 44; the end is inclusive because volumeCountAt is itself a
    // count to test.
    for (auto at = imageCountAt; at <= volumeCountAt; at += 4)
        countsAt.push_back (at);
    countsAt.push_back (sunsCountAt);
    countsAt.push_back (nodeCountAt);

    // The offsets above: after the node count come the sky index, the bounds and the end magic.
    ASSERT_EQ (emptyRoom().size(), nodeCountAt + 4 + 4 + 24 + 8);

    // Unbounded, the largest count would ask for gigabytes before the first record.
    for (const auto at : countsAt)
    {
        SCOPED_TRACE (at);
        const auto r = read (withU32At (emptyRoom(), at, 0xffffffffu));
        EXPECT_FALSE (r.ok);
        EXPECT_EQ (r.error, cutOrCorrupt);
    }
}

// A thousand image records cannot fit in the 100 bytes that follow the count. The reader has to
// find that out from the count and the bytes left, before it sizes a container by the count.
TEST (RoomFileReader, AHugeCountAllocatesNothing)
{
    auto bytes = header (2);
    appendU32 (bytes, 1000);
    bytes.resize (bytes.size() + 100);

    Scene scene;
    std::vector<RoomFileImage> images;
    std::string error;
    // The expected text has 31 characters, more than the usual std::string keeps inside itself, so
    // without this its assignment would be counted below.
    error.reserve (64); // so that storing the error text is no allocation either

    verdell::test::ScopedAllocationCounter counter;
    EXPECT_FALSE (readRoomFile (bytes.data(), bytes.size(), scene, images, error));
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_EQ (error, cutOrCorrupt);
}

TEST (RoomFileReader, WriterAndReaderAgreeOnEveryField)
{
    const auto room = makeRoomFixture();
    const auto bytes = writeRoom (room);

    // Start from leftovers, to see that the reader replaces them all.
    Read r;
    // A reader that only inserted into the map would keep this key. The five draws and four images
    // likewise outnumber the fixture's two of each, so appending or overwriting in part leaves a
    // wrong size.
    r.scene.nodes["stale"] = {};
    r.scene.draws.resize (5);
    r.scene.sunOn = false;
    r.images.resize (4);
    r.ok = readRoomFile (bytes.data(), bytes.size(), r.scene, r.images, r.error);
    ASSERT_TRUE (r.ok) << r.error;

    ASSERT_EQ (r.images.size(), room.images.size());
    ASSERT_EQ (r.scene.textures.size(), room.images.size());
    for (std::size_t i = 0; i < room.images.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& written = room.images[i];
        const auto& image = r.images[i];
        EXPECT_EQ (image.kind, written.kind);
        EXPECT_EQ (image.width, written.width);
        EXPECT_EQ (image.height, written.height);
        EXPECT_EQ (image.number, written.number);
        // This and the next check are assertions because the std::equal below reads
        // written.data.size() bytes from the offset without an end of its own; a wrong length or
        // offset must stop the test first.
        ASSERT_EQ (image.length, written.data.size());
        ASSERT_LE (image.offset + image.length, bytes.size());
        EXPECT_TRUE (std::equal (written.data.begin(), written.data.end(), bytes.begin() + static_cast<std::ptrdiff_t> (image.offset)));

        const auto& texture = r.scene.textures[i];
        EXPECT_EQ (texture.width, static_cast<std::int32_t> (written.width));
        EXPECT_EQ (texture.height, static_cast<std::int32_t> (written.height));
        EXPECT_EQ (texture.isFloat, written.kind == 1);
        // The reader fills in the size and the float flag but no pixels; the stored bytes are
        // reached through the image's offset and length.
        EXPECT_TRUE (texture.pixels.empty() && texture.floatPixels.empty());
    }

    const auto& want = room.scene;
    const auto& got = r.scene;
    // Floats are compared exactly here and below, which works because the file must give back the
    // same bits that were written.
    EXPECT_EQ (got.materials, want.materials);
    EXPECT_EQ (got.primitives, want.primitives);
    EXPECT_EQ (got.meshes, want.meshes);
    EXPECT_EQ (got.draws, want.draws);
    EXPECT_EQ (got.lamps, want.lamps);
    EXPECT_EQ (got.cameras, want.cameras);
    EXPECT_EQ (got.planets, want.planets);
    EXPECT_EQ (got.volumes, want.volumes);
    EXPECT_EQ (got.sun, want.sun);
    EXPECT_EQ (got.suns, want.suns);
    EXPECT_EQ (got.sunOn, want.sunOn);
    EXPECT_EQ (got.nodes, want.nodes);
    EXPECT_EQ (got.skyImage, want.skyImage);
    EXPECT_EQ (got.boundsMin, want.boundsMin);
    EXPECT_EQ (got.boundsMax, want.boundsMax);
}

TEST (RoomFileReader, ARepeatedNodeNameKeepsTheLaterMatrix)
{
    RoomFixture room;
    room.scene.nodes["node_a"].fill (1.0f);
    room.scene.nodes["node_b"].fill (2.0f);
    auto bytes = writeRoom (room);

    // The writer writes names in order, so node_b's record comes second; rename it node_a.
    const std::string_view later = "node_b";
    const auto at = std::search (bytes.begin(), bytes.end(), later.begin(), later.end());
    // The next line writes through this iterator, so a name that was not found has to end the test
    // here.
    ASSERT_NE (at, bytes.end());
    *(at + 5) = 'a';

    const auto r = read (bytes);
    ASSERT_TRUE (r.ok) << r.error;
    // Two records of one name are no error: they merge into one entry, and the 2.0 below shows
    // that the second record's matrix replaced the first's.
    ASSERT_EQ (r.scene.nodes.size(), 1u);
    EXPECT_EQ (r.scene.nodes.at ("node_a")[0], 2.0f);
}

TEST (RoomFileReader, EveryPrefixOfAValidFileIsRefused)
{
    const auto bytes = writeRoom (makeRoomFixture());
    constexpr std::size_t magicSize = 8;
    constexpr std::size_t headerSize = 12;

    // Stops one byte short of the full file, which is valid. The first pass has no bytes at all,
    // so the reader is handed a null pointer with size 0.
    for (std::size_t n = 0; n < bytes.size(); ++n)
    {
        const ExactBuffer prefix (bytes.data(), n);
        Scene scene;
        std::vector<RoomFileImage> images;
        std::string error;
        ASSERT_FALSE (readRoomFile (prefix.data(), prefix.size(), scene, images, error)) << n;
        // Prefixes of 8 to 11 bytes hold the magic but not the whole version, which is reported as
        // version 0. The conditional yields a temporary string, kept alive by the reference.
        const auto& expected = n < magicSize    ? notARoom
                             : n < headerSize   ? std::string ("room file version 0, this build reads 2")
                                                : cutOrCorrupt;
        ASSERT_EQ (error, expected) << n;
    }
}
} // namespace
