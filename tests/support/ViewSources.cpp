/*
 * Assembles the renderer's sources from the embedded view resources and provides the folder for
 * test pictures.
 */
#include "tests/support/ViewSources.h"

#include "resources/ResourceSets.h"

#include <filesystem>

namespace verdell::test
{
std::string viewShaderText (std::string_view fileName)
{
    return resources::viewResourceText (fileName);
}

std::vector<std::uint8_t> toneMapTableFile()
{
    const auto table = resources::viewResource ("agx_lut.png");
    if (table.data == nullptr)
        return {};
    return { table.data, table.data + table.size };
}

lumivex::Renderer::Sources viewSources()
{
    lumivex::Renderer::Sources sources;
    // The renderer's own list drives the loop, so a name the set lacks still gets an entry, with
    // empty text.
    for (const std::string_view name : lumivex::Renderer::shaderFiles())
        sources.shaderSources.emplace (std::string (name), viewShaderText (name));
    sources.toneMapTable = toneMapTableFile();
    sources.source = "the view set";
    return sources;
}

std::string pictureFolder()
{
    const auto folder = std::filesystem::path (VERDELL_TEST_BINARY_DIR) / "test-pictures";
    // An existing folder is fine here; a failure to create one throws.
    std::filesystem::create_directories (folder);
    return folder.string();
}
} // namespace verdell::test
