#include "resources/ResourceSets.h"

namespace verdell::resources
{
namespace
{
    /** The file-name lookup both sets share: a linear search from the start of the list for
        an exact match, then the named lookup with the resource name at that place. */
    template <typename Names>
    Resource byFileName (const Names& fileNames,
                         const Names& resourceNames,
                         Resource (*named) (const char*) noexcept,
                         std::string_view fileName) noexcept
    {
        for (std::size_t i = 0; i < fileNames.size(); ++i)
            if (fileName == fileNames[i])
                return named (resourceNames[i]);
        return {};
    }
} // namespace

Resource roomResource (std::string_view fileName) noexcept
{
    return byFileName (room::fileNames, room::resourceNames, &room::namedResource, fileName);
}

Resource viewResource (std::string_view fileName) noexcept
{
    return byFileName (view::fileNames, view::resourceNames, &view::namedResource, fileName);
}

std::string viewResourceText (std::string_view fileName)
{
    const auto file = viewResource (fileName);
    if (file.data == nullptr)
        return {};
    return { reinterpret_cast<const char*> (file.data), file.size };
}
} // namespace verdell::resources
