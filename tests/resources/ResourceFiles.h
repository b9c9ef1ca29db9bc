#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace verdell::test
{
/** One line of a set's manifest: how a file is embedded, its name, where the build took it from. */
struct ManifestEntry
{
    std::string mode;     ///< "binary", "lf" or "crlf"
    std::string fileName; ///< the file name in the set
    std::string path;     ///< the file the build embedded
};

/** The whole content of a file, empty when it cannot be read. */
inline std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

/** The entries of a manifest the build wrote, in list order. */
inline std::vector<ManifestEntry> manifest (const std::string& path)
{
    std::vector<ManifestEntry> entries;
    std::istringstream lines (readFile (path));
    std::string line;
    while (std::getline (lines, line))
    {
        const auto a = line.find ('\t');
        const auto b = a == std::string::npos ? a : line.find ('\t', a + 1);
        if (b != std::string::npos)
            entries.push_back ({ line.substr (0, a), line.substr (a + 1, b - a - 1), line.substr (b + 1) });
    }
    return entries;
}

/** `text` with every CR removed, to compare texts whatever their line ends. */
inline std::string withoutCr (std::string text)
{
    std::erase (text, '\r');
    return text;
}
} // namespace verdell::test
