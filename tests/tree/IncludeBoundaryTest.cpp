// The layers of the tree, held by what each file includes. Dependencies point one way:
// targets -> verdell -> appkit, lumivex, space, toml; the framework-free libraries never
// see the framework. A rule names the folders it binds (path prefixes from the source
// root), what they must not include, and why; a new layer or an inner rule of a library
// is one more row.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
namespace fs = std::filesystem;

/** What an include names, as the rules see it. */
struct Include
{
    std::string file; // the including file, from the source root
    int line = 0;
    std::string target; // the included path, from the source root when it is one of ours
    bool angled = false;
};

/** A forbidden include: the framework, or a folder of the tree (a path prefix). */
struct Forbidden
{
    std::string_view prefix; // empty for the framework
    [[nodiscard]] bool matches (const Include& include) const
    {
        if (prefix.empty())
        {
            const std::string_view first = std::string_view (include.target).substr (0, include.target.find ('/'));
            return first.substr (0, 5) == "juce_" || first == "JuceHeader.h";
        }
        return include.target.compare (0, prefix.size(), prefix) == 0;
    }
    [[nodiscard]] std::string name() const { return prefix.empty() ? std::string ("the framework (JUCE)") : std::string (prefix); }
};

constexpr Forbidden framework {};

struct Rule
{
    std::vector<std::string_view> folders; // the files the rule binds
    std::vector<std::string_view> except;  // folders inside those that it leaves free
    std::vector<Forbidden> forbidden;
    std::string_view why;
};

// The framework-free libraries, their tests and benchmarks.
const std::vector<std::string_view> frameworkFree { "space/", "toml/", "lumivex/", "tests/space/", "tests/toml/",
                                                    "tests/lumivex/", "bench/space/", "bench/toml/" };

const std::vector<Rule> rules {
    { frameworkFree, {}, { framework, { "appkit/" }, { "verdell/" }, { "targets/" } },
      "the engine, the TOML reader and the renderer are framework-free and below the kit and the product" },
    { { "appkit/", "tests/appkit/" }, {}, { { "verdell/" }, { "targets/" } },
      "the application kit knows nothing of the product or its deliverables" },
    { { "" }, { "targets/", "tests/clap/", "tests/targets/" }, { { "targets/" } },
      "only the deliverables' own glue (and its tests) sees the deliverables' glue" },
    // Inside the renderer: it reaches GL through its own function table, gets its files
    // from its caller, and keeps the scene, the GL backend and the rig apart.
    { { "lumivex/" }, {}, { { "GL/" }, { "EGL/" }, { "resources/" }, { "tools/" }, { "tests/" } },
      "the renderer links neither GL nor the product's files: its caller hands both in" },
    { { "lumivex/Scene." }, {}, { { "lumivex/gl/" }, { "lumivex/rig/" }, { "lumivex/passes/" }, { "lumivex/Renderer.h" } },
      "the scene model is plain tables that know nothing of GL, the rig or the renderer" },
    { { "lumivex/gl/" }, {}, { { "lumivex/rig/" }, { "lumivex/passes/" }, { "lumivex/Renderer.h" } },
      "the GL backend uploads the scene's tables but knows nothing of the passes, the rig or the renderer" },
    { { "lumivex/rig/" }, {}, { { "lumivex/gl/" }, { "lumivex/passes/" }, { "lumivex/Renderer.h" } },
      "the rig binds the scene's tables and never touches GL" },
};

bool under (std::string_view path, std::string_view folder)
{
    return path.compare (0, folder.size(), folder) == 0;
}

bool binds (const Rule& rule, std::string_view file)
{
    const auto in = [file] (std::string_view folder) { return under (file, folder); };
    return std::any_of (rule.folders.begin(), rule.folders.end(), in)
        && std::none_of (rule.except.begin(), rule.except.end(), in);
}

fs::path sourceRoot()
{
    const char* dir = std::getenv ("VERDELL_SOURCE_DIR");
    return dir != nullptr ? fs::path (dir) : fs::path();
}

bool isSource (const fs::path& path)
{
    static const std::vector<std::string> extensions { ".h", ".hpp", ".c", ".cc", ".cpp", ".inl", ".mm" };
    return std::find (extensions.begin(), extensions.end(), path.extension().string()) != extensions.end();
}

/** Every include of every source under the tree's folders (build folders left out). */
std::vector<Include> scanIncludes (const fs::path& root)
{
    static const std::regex includeLine (R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> found;
    for (const char* top : { "appkit", "bench", "lumivex", "space", "targets", "tests", "toml", "tools", "verdell" })
    {
        if (! fs::is_directory (root / top))
            continue;
        for (auto it = fs::recursive_directory_iterator (root / top); it != fs::recursive_directory_iterator(); ++it)
        {
            if (! it->is_regular_file() || ! isSource (it->path()))
                continue;
            const auto file = it->path().lexically_relative (root).generic_string();
            std::ifstream in (it->path());
            std::string text;
            for (int line = 1; std::getline (in, text); ++line)
            {
                std::smatch match;
                if (! std::regex_search (text, match, includeLine))
                    continue;
                Include include { file, line, match[2].str(), match[1].str() == "<" };
                // A quoted include beside its file names a file of that folder.
                const auto beside = it->path().parent_path() / include.target;
                if (! include.angled && include.target.find ('/') == std::string::npos && fs::exists (beside))
                    include.target = beside.lexically_relative (root).generic_string();
                found.push_back (std::move (include));
            }
        }
    }
    return found;
}

std::vector<std::string> violations (const std::vector<Include>& includes)
{
    std::vector<std::string> broken;
    for (const auto& include : includes)
        for (const auto& rule : rules)
            if (binds (rule, include.file))
                for (const auto& forbidden : rule.forbidden)
                    if (forbidden.matches (include))
                    {
                        std::ostringstream text;
                        text << include.file << ":" << include.line << " includes " << (include.angled ? '<' : '"')
                             << include.target << (include.angled ? '>' : '"') << ", which is " << forbidden.name()
                             << ": " << rule.why;
                        broken.push_back (text.str());
                    }
    return broken;
}

TEST (IncludeBoundaries, EveryLayerIncludesOnlyWhatIsBelowIt)
{
    const auto root = sourceRoot();
    ASSERT_TRUE (fs::is_directory (root / "appkit")) << "VERDELL_SOURCE_DIR must name the source tree";
    const auto includes = scanIncludes (root);

    // A rule that sees no file checks nothing; every bound folder that exists must be seen.
    for (const auto& rule : rules)
    {
        for (const auto folder : rule.folders)
        {
            if (folder.empty() || ! fs::is_directory (root / folder))
                continue;
            const bool seen = std::any_of (includes.begin(), includes.end(), [&] (const Include& i)
                                           { return binds (rule, i.file) && under (i.file, folder); });
            EXPECT_TRUE (seen) << "no include seen under " << folder;
        }
    }

    const auto broken = violations (includes);
    std::ostringstream report;
    for (const auto& line : broken)
        report << "\n  " << line;
    EXPECT_TRUE (broken.empty()) << broken.size() << " include(s) cross a layer boundary:" << report.str();
}

TEST (IncludeBoundaries, TheRulesCatchWhatTheyAreFor)
{
    struct Case { const char* file; const char* target; bool angled; bool refused; };
    const Case cases[] = {
        { "space/engines/Spring.cpp", "juce_core/juce_core.h", true, true },
        { "toml/Parser.cpp", "JuceHeader.h", true, true },
        { "lumivex/scene/Scene.cpp", "verdell/Workspace.h", false, true },
        { "space/Engine.h", "appkit/support/Numbers.h", false, true },
        { "appkit/history/CompareHistory.cpp", "verdell/Workspace.h", false, true },
        { "tests/appkit/support/NumbersTest.cpp", "verdell/Diagnostics.h", false, true },
        { "appkit/support/Paths.h", "juce_core/juce_core.h", true, false },
        { "verdell/Workspace.cpp", "targets/clap/ClapApi.h", false, true },
        { "tests/clap/ClapTestHost.h", "targets/clap/ClapApi.h", false, false },
        { "targets/clap/ClapPlugin.cpp", "verdell/VerdellProcessor.h", false, false },
        { "verdell/Workspace.h", "appkit/history/CompareHistory.h", false, false },
        { "space/engines/Spring.cpp", "space/engines/SpringLanes.h", false, false },
        { "space/engines/Spring.cpp", "vector", true, false },
        { "lumivex/gl/Program.cpp", "lumivex/passes/SceneDraw.h", false, true },
        { "lumivex/gl/TextureCache.h", "lumivex/Scene.h", false, false },
        { "lumivex/rig/Rig.cpp", "lumivex/gl/Functions.h", false, true },
        { "lumivex/Renderer.cpp", "GL/gl.h", true, true },
        { "lumivex/Renderer.cpp", "lumivex/gl/Program.h", false, false },
        { "lumivex/rig/Rig.cpp", "lumivex/Scene.h", false, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (violations ({ { c.file, 1, c.target, c.angled } }).size(), c.refused ? 1u : 0u) << c.file << " -> " << c.target;
}
} // namespace
