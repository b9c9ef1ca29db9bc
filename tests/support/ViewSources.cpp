#include "tests/support/ViewSources.h"

#include <filesystem>
#include <fstream>
#include <iterator>

// The shaders are read from the source tree and given the set's CRLF line ends; the table
// from the build tree, where the build bakes it.

namespace verdell::test
{
namespace
{
std::string readFile (const std::filesystem::path& path)
{
    std::ifstream file (path, std::ios::binary);
    if (! file)
        return {};
    return { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
}
} // namespace

std::string viewShaderText (std::string_view fileName)
{
    const std::string text = readFile (std::filesystem::path (VERDELL_TEST_SOURCE_DIR) / "resources" / "view" / fileName);
    std::string crlf;
    crlf.reserve (text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            crlf += '\r';
        crlf += text[i];
    }
    return crlf;
}

std::vector<std::uint8_t> toneMapTableFile()
{
    const std::string bytes = readFile (std::filesystem::path (VERDELL_TEST_BINARY_DIR) / "resources" / "view" / "agx_lut.png");
    return { bytes.begin(), bytes.end() };
}

lumivex::Renderer::Sources viewSources()
{
    lumivex::Renderer::Sources sources;
    for (const std::string_view name : lumivex::Renderer::shaderFiles())
        sources.shaderSources.emplace (std::string (name), viewShaderText (name));
    sources.toneMapTable = toneMapTableFile();
    sources.source = "the view set";
    return sources;
}

std::string pictureFolder()
{
    const auto folder = std::filesystem::path (VERDELL_TEST_BINARY_DIR) / "test-pictures";
    std::filesystem::create_directories (folder);
    return folder.string();
}
} // namespace verdell::test
