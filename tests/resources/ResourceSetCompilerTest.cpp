// The resource set compiler on manifests of its own: text gets the line ends its mode asks
// for from any checkout, binary bytes are embedded from their file untouched, and lists
// the lookup could not tell apart stop the build.

#include "tests/resources/ResourceFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using verdell::test::readFile;

// Runs the real compiler program on small manifests written into a temporary folder that each test
// gets for itself. SetUp makes the folder, write() fills it with input files, and compile() writes
// the manifest, starts the program through the shell and reduces its exit status to a bool. The
// tests then read back what appeared under "out", or only ask whether the run was refused.
// TearDown deletes the folder.
class ResourceSetCompiler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place and creates the folder, so it needs a writable
        // string, and the folder's name is known only afterwards.
        std::string pattern = (fs::temp_directory_path() / "verdell_rsc_XXXXXX").string();
        ASSERT_NE (mkdtemp (pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override
    {
        // With an error code, remove_all reports a failed deletion there and not by an exception.
        std::error_code ec;
        fs::remove_all (folder, ec);
    }

    std::string write (const std::string& name, const std::string& bytes)
    {
        const auto path = (folder / name).string();
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the compiler starts.
        std::ofstream (path, std::ios::binary) << bytes;
        return path;
    }

    /** Runs the compiler on `manifest` into "out"; true when it succeeded. */
    bool compile (const std::string& manifest)
    {
        // The quotes keep paths with spaces whole. "demo" is the set's name, which reappears in
        // the output paths.
        const auto command = std::string ("\"") + VERDELL_RESOURCE_SET_COMPILER + "\" \"" + write ("set.manifest", manifest)
                             + "\" demo \"" + (folder / "out").string() + "\" 2>/dev/null";
        return std::system (command.c_str()) == 0;
    }

    fs::path folder;
};
} // namespace

TEST_F (ResourceSetCompiler, NormalisesTextAndLeavesBinaryAlone)
{
    // One LF, one CRLF, one lone CR and no final line end: each of the three breaks must become
    // exactly one, and none may be added after "d".
    const std::string mixed = "a\nb\r\nc\rd";
    // The explicit length keeps the zero byte and the CR after it; without it the string would end
    // after two bytes.
    const std::string binary = std::string ("\r\n\0\r", 4);
    const auto shader = write ("shader.frag", mixed);
    const auto table = write ("table.txt", mixed + "\r\n");
    const auto data = write ("data.bin", binary);
    ASSERT_TRUE (compile ("crlf\tshader.frag\t" + shader + "\nlf\ttable.txt\t" + table + "\nbinary\tdata.bin\t" + data + "\n"));

    EXPECT_EQ (readFile ((folder / "out/demo/shader.frag").string()), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ (readFile ((folder / "out/demo/table.txt").string()), "a\nb\nc\nd\n");
    EXPECT_FALSE (fs::exists (folder / "out/demo/data.bin")) << "binary files are embedded from where they are";

    const auto assembly = readFile ((folder / "out/demo_resources.s").string());
    EXPECT_NE (assembly.find (".incbin \"" + fs::absolute (data).string() + "\""), std::string::npos);
    EXPECT_NE (assembly.find (".incbin \"" + (folder / "out/demo/shader.frag").string() + "\""), std::string::npos);
    const auto lookup = readFile ((folder / "out/demo_resources.cpp").string());
    for (const char* name : { "\"shader_frag\"", "\"table_txt\"", "\"data_bin\"", "\"data.bin\"" })
        EXPECT_NE (lookup.find (name), std::string::npos) << name;
}

TEST_F (ResourceSetCompiler, RefusesListsTheLookupCannotServe)
{
    const auto file = write ("file", "x");
    // Each manifest has one fault. For the hash case, 31 · 65 + 97 and 31 · 66 + 66 are both 2112,
    // and the equal endings keep the hashes equal.
    const struct
    {
        const char* what;
        std::string manifest;
    } cases[] = {
        { "a file listed twice", "binary\ta.bin\t" + file + "\nbinary\ta.bin\t" + file + "\n" },
        { "two files with one resource name", "binary\ta.bin\t" + file + "\nbinary\ta_bin\t" + file + "\n" },
        // "Aa" and "BB" have the same hash, so these resource names do too.
        { "two resource names with one hash", "binary\tAa.bin\t" + file + "\nbinary\tBB.bin\t" + file + "\n" },
        { "a path for a file name", "binary\tsub/a.bin\t" + file + "\n" },
        { "a name with no identifier characters", "binary\t-\t" + file + "\n" },
        { "a file that is not there", "binary\ta.bin\t" + (folder / "missing").string() + "\n" },
        { "an unknown mode", "utf16\ta.txt\t" + file + "\n" },
        { "a line without its fields", "binary a.bin\n" },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (compile (c.manifest)) << c.what;
    // The counterpart to the refusals: compile() also returns false when the program cannot start,
    // so one accepted manifest is needed to give them meaning.
    EXPECT_TRUE (compile ("binary\ta.bin\t" + file + "\n")) << "the same file alone is fine";
}
