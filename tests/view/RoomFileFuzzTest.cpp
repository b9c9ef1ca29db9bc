// Deterministic mutation fuzzing of the room file reader. Every mutated file must either
// read into a scene whose references all hold, or be refused with one of the reader's
// texts; under the address and undefined-behaviour sanitizers, any read outside the
// buffer, any overflow and any runaway allocation fails the run.

#include "tests/support/Random.h"
#include "tests/view/RoomFixture.h"
#include "verdell/view/RoomFileReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace
{
using lumivex::Scene;
using verdell::test::ExactBuffer;
using verdell::view::RoomFileImage;
using Bytes = std::vector<std::uint8_t>;

using verdell::test::Random;

/** Values that sit on the edges of counts, lengths and indices. */
std::uint32_t edgyWord (Random& random, std::size_t fileSize)
{
    // Besides the limits of signed and unsigned words, the list has the file's own size and the
    // counts of 4 and 16 byte items that would just fill it: 100 and 25 for a file of 400 bytes.
    const std::uint32_t words[] = { 0u, 1u, 2u, 3u, 4u, 0x7fu, 0x80u, 0xffu, 0x7fffffffu, 0x80000000u,
                                    0xfffffffeu, 0xffffffffu, static_cast<std::uint32_t> (fileSize),
                                    static_cast<std::uint32_t> (fileSize / 4), static_cast<std::uint32_t> (fileSize / 16) };
    constexpr std::size_t wordCount = sizeof (words) / sizeof (words[0]);
    // The one pick past the end of the table stands for a wholly random word.
    const auto pick = random.below (wordCount + 1);
    return pick < wordCount ? words[pick] : static_cast<std::uint32_t> (random.next());
}

// Makes one random change in place. The file may already be empty from an earlier truncation, so
// each kind has to cope with no bytes, if only by doing nothing.
void mutate (Bytes& bytes, Random& random)
{
    enum Kind { flipBit, setByte, setWord, insertBytes, eraseBytes, truncate, copyChunk, kindCount };
    const auto at = bytes.empty() ? 0 : random.below (bytes.size());
    // Works the iterator out afresh from an index, since an insertion can move the buffer and
    // leave older iterators invalid.
    const auto iteratorAt = [&bytes] (std::size_t i) { return bytes.begin() + static_cast<std::ptrdiff_t> (i); };
    switch (random.below (kindCount))
    {
        case flipBit:
            if (! bytes.empty())
                bytes[at] ^= static_cast<std::uint8_t> (1u << random.below (8));
            break;
        case setByte:
            if (! bytes.empty())
                bytes[at] = static_cast<std::uint8_t> (random.next());
            break;
        case setWord:
        {
            // Writes the word low byte first, as the format does, at any position and not just at
            // the start of a field. Near the end of the file only the bytes that fit are written.
            const auto word = edgyWord (random, bytes.size());
            for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
                bytes[at + i] = static_cast<std::uint8_t> (word >> (8 * i));
            break;
        }
        case insertBytes:
        {
            // An insertion shifts what follows, so later fields are read from the wrong bytes. The
            // position is also valid in an empty file, where it is the end.
            const auto count = 1 + random.below (8);
            for (std::size_t i = 0; i < count; ++i)
                bytes.insert (iteratorAt (at), static_cast<std::uint8_t> (random.next()));
            break;
        }
        case eraseBytes:
        {
            // Cut to what is left after the position; for an empty file that is zero bytes, and
            // the erase does nothing.
            const auto count = std::min (bytes.size() - at, 1 + random.below (8));
            bytes.erase (iteratorAt (at), iteratorAt (at + count));
            break;
        }
        case truncate:
            // The position lies before the end, so a file with any bytes loses at least one, and
            // position 0 empties it.
            bytes.resize (at);
            break;
        case copyChunk:
        {
            if (bytes.empty())
                break;
            const auto from = random.below (bytes.size());
            const auto count = std::min ({ bytes.size() - from, bytes.size() - at, 1 + random.below (32) });
            std::copy_n (iteratorAt (from), count, iteratorAt (at));
            break;
        }
        default:
            break;
    }
}

// Only −1 means "none"; −2 is as wrong as an index past the end. The sign is tested before the
// cast, which would turn a negative index into a huge one.
bool isNoneOr (std::int32_t index, std::size_t count)
{
    return index == -1 || (index >= 0 && static_cast<std::size_t> (index) < count);
}

/** What an accepted room promises its users, checked without the reader's own code. */
std::string brokenPromise (const Scene& scene, const std::vector<RoomFileImage>& images, std::size_t fileSize)
{
    // Image indices are checked against `images` below, so the two lists must have equal length
    // for those checks to cover the textures too.
    if (images.size() != scene.textures.size())
        return "image list and texture table differ";
    // Compares the length with the room left after the offset, because adding the two could wrap
    // round. In a file of 100 bytes, offset 90 with length 20 fails, as 20 is more than 10.
    for (const auto& image : images)
        if (image.offset > fileSize || image.length > fileSize - image.offset)
            return "image data outside the file";
    for (const auto& mesh : scene.meshes)
        for (const auto p : mesh)
            if (p < 0 || static_cast<std::size_t> (p) >= scene.primitives.size())
                return "mesh primitive";
    for (const auto& d : scene.draws)
        if (d.mesh < 0 || static_cast<std::size_t> (d.mesh) >= scene.meshes.size() || d.device < 0 || d.device > 2)
            return "draw";
    for (const auto& m : scene.materials)
        if (m.alphaMode < 0 || m.alphaMode > 2
            || ! (isNoneOr (m.baseTexture.image, images.size()) && isNoneOr (m.metalRoughTexture.image, images.size())
                  && isNoneOr (m.normalTexture.image, images.size()) && isNoneOr (m.emissiveTexture.image, images.size())))
            return "material";
    for (const auto& p : scene.primitives)
    {
        // The division rounds down, so multiplying back finds a list that isn't whole: 10 floats
        // give 3 vertices, and 9 is not 10.
        const auto vertices = p.positions.size() / 3;
        if (! isNoneOr (p.material, scene.materials.size()) || p.positions.size() != vertices * 3
            || p.normals.size() != vertices * 3 || p.uvs.size() != vertices * 2 || p.indices.size() % 3 != 0)
            return "primitive";
        // With no vertices, even index 0 is out of range.
        for (const auto i : p.indices)
            if (i >= vertices)
                return "primitive index";
    }
    for (const auto& lamp : scene.lamps)
        if (lamp.kind < 0 || lamp.kind > 3)
            return "lamp kind";
    if (! isNoneOr (scene.skyImage, images.size()))
        return "sky";
    for (const auto& planet : scene.planets)
        if (! isNoneOr (planet.image, images.size()))
            return "planet";
    return {};
}

// The fixed texts must match in full. The version text carries a number from the file, so it is
// taken apart instead.
bool isReaderText (const std::string& error)
{
    static const std::set<std::string> texts {
        "not a verdell room file",
        "the room file is cut or corrupt",
        "an image kind out of range",
        "a material's alpha mode out of range",
        "a mesh's primitive out of range",
        "a draw's mesh out of range",
        "a draw's device out of range",
        "a material's texture out of range",
        "a primitive's material out of range",
        "a primitive's normals, UVs or indices do not match its positions",
        "an index past its primitive's vertices",
        "the sky's image out of range",
        "a planet's image out of range",
    };
    const std::string versionStart = "room file version ";
    const std::string versionEnd = ", this build reads 2";
    if (error.starts_with (versionStart) && error.ends_with (versionEnd))
    {
        // The start holds no comma and the end begins with one, so they can't overlap and the
        // length can't go below zero. "room file version 7, this build reads 2" leaves "7".
        const auto number = error.substr (versionStart.size(), error.size() - versionStart.size() - versionEnd.size());
        const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
        // A complaint about version 2 would contradict itself, so that number is refused along
        // with an empty or non-digit one.
        return ! number.empty() && number != "2" && std::all_of (number.begin(), number.end(), isDigit);
    }
    return texts.contains (error);
}

TEST (RoomFileFuzz, MutatedFilesReadCleanlyOrFailWithAReaderText)
{
    constexpr int caseCount = 500000;
    // A fixed seed gives the same sequence on each run, so the case number in a failure message is
    // enough to find the file again.
    constexpr std::uint64_t seed = 0x5eed0f600du;
    constexpr std::size_t mostMutations = 4;

    // One seed has the fixture's content, the other is a default-constructed room.
    std::vector<Bytes> seeds;
    seeds.push_back (verdell::test::writeRoom (verdell::test::makeRoomFixture()));
    seeds.push_back (verdell::test::writeRoom (verdell::test::RoomFixture {}));

    Random random (seed);
    std::map<std::string, int> outcomes;
    for (int i = 0; i < caseCount; ++i)
    {
        // A copy, so that the changes to one case don't build up in the seeds.
        auto bytes = seeds[random.below (seeds.size())];
        const auto mutations = 1 + random.below (mostMutations);
        for (std::size_t m = 0; m < mutations; ++m)
            mutate (bytes, random);

        const ExactBuffer file (bytes);
        Scene scene;
        std::vector<RoomFileImage> images;
        std::string error;
        if (verdell::view::readRoomFile (file.data(), file.size(), scene, images, error))
        {
            // A changed file may still be a valid room, for instance when only a number's value
            // changed, so success is allowed as long as the references hold.
            const auto broken = brokenPromise (scene, images, file.size());
            ASSERT_TRUE (broken.empty()) << "case " << i << " read a room with a broken " << broken;
            ++outcomes["(read)"];
        }
        else
        {
            ASSERT_TRUE (isReaderText (error)) << "case " << i << ": \"" << error << "\"";
            // The version number varies with the mutation; one shared key keeps the table short.
            ++outcomes[error.starts_with ("room file version") ? "room file version …" : error];
        }
    }

    std::printf ("%d mutated room files:\n", caseCount);
    for (const auto& [outcome, count] : outcomes)
        std::printf ("  %7d  %s\n", count, outcome.c_str());

    // The fuzz is only worth its time if it reaches past the header into the checks.
    EXPECT_GT (outcomes["(read)"], 0);
    // These two texts belong to checks on the content behind the header. Looking up a text that
    // never came up adds a zero entry, which is harmless now that the table is printed.
    EXPECT_GT (outcomes["a mesh's primitive out of range"] + outcomes["an index past its primitive's vertices"], 0);
}
} // namespace
