// Compiles the factory preset texts into constant TOML documents for the program.
//
//   FactoryPresetCompiler <presets folder> <output .cpp>
//
// The folder holds one sub-folder per category, named as the category list names them;
// each holds the category's presets as "*.toml" files, listed in byte order of their
// names. Every file must be a preset that strict reading accepts, written exactly as the
// canonical writer writes it, with only scalar values at the root. Anything else stops the
// build with the file's name and the reason, so no factory preset can go missing unnoticed.

#include "verdell/FactoryPresets.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct Compiled
{
    std::uint32_t category = 0;
    std::string path;
    toml::Table document;
};

bool fail (const std::string& what)
{
    std::fprintf (stderr, "FactoryPresetCompiler: %s\n", what.c_str());
    return false;
}

std::string cppString (std::string_view text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char> (c);
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += c;
        }
        else if (byte < 0x20 || byte >= 0x7f || c == '?')
        {
            char escaped[8];
            std::snprintf (escaped, sizeof escaped, "\\%03o", byte);
            out += escaped;
        }
        else
        {
            out += c;
        }
    }
    return out + "\"";
}

std::string cppCharacters (std::string_view text)
{
    std::string out;
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char> (c);
        out += out.empty() ? "'" : ", '";
        if (c == '\'' || c == '\\')
            out += std::string ("\\") + c;
        else if (byte < 0x20 || byte >= 0x7f)
        {
            char escaped[8];
            std::snprintf (escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        }
        else
            out += c;
        out += "'";
    }
    return out;
}

bool readFile (const fs::path& file, std::string& text)
{
    std::ifstream in (file, std::ios::binary);
    if (! in)
        return false;
    text.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    return ! in.bad();
}

bool compileOne (const fs::path& file, std::uint32_t category, const std::string& path, std::vector<Compiled>& out)
{
    std::string text;
    if (! readFile (file, text))
        return fail (path + ": cannot read the file");

    const auto parsed = toml::parse (text, verdell::presetLimits());
    if (! parsed.ok())
    {
        const auto e = parsed.error();
        return fail (path + ": " + std::string (toml::errorKindName (e.kind)) + " at " + std::to_string (e.position.line)
                     + ":" + std::to_string (e.position.column));
    }

    const auto reading = verdell::readPreset (*parsed.document(), false);
    if (! reading.ok())
        return fail (path + ": " + verdell::issuesText (reading.issues()));

    if (toml::write (*parsed.document(), verdell::presetLimits()).value_or ("") != text)
        return fail (path + ": not written as the canonical writer writes it");

    for (const auto& entry : *parsed.document())
    {
        const auto kind = entry.value.kind();
        if (kind != toml::ValueKind::String && kind != toml::ValueKind::Integer && kind != toml::ValueKind::Decimal
            && kind != toml::ValueKind::Boolean)
            return fail (path + ": only scalar values belong in a preset");
    }

    out.push_back ({ category, path, *parsed.document() });
    return true;
}

bool collect (const fs::path& folder, std::vector<Compiled>& out)
{
    const auto& categories = verdell::factoryCategoryNamesInOrder;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator (folder, error))
    {
        const auto name = entry.path().filename().string();
        if (! entry.is_directory()
            || std::find_if (categories.begin(), categories.end(), [&] (const char* c) { return name == c; }) == categories.end())
            return fail (entry.path().string() + ": not a category folder");
    }
    if (error)
        return fail (folder.string() + ": cannot list the folder");

    for (std::uint32_t category = 0; category < categories.size(); ++category)
    {
        const fs::path categoryFolder = folder / categories[category];
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator (categoryFolder, error))
        {
            const auto name = entry.path().filename().string();
            if (! entry.is_regular_file() || entry.path().extension() != ".toml")
                return fail (entry.path().string() + ": not a preset file");
            names.push_back (name);
        }
        if (error)
            return fail (categoryFolder.string() + ": cannot list the folder");
        std::sort (names.begin(), names.end());
        for (const auto& name : names)
            if (! compileOne (categoryFolder / name, category, std::string (categories[category]) + "/" + name, out))
                return false;
    }
    return true;
}

/** Writes one document: its pool (string values, then keys, in entry order), its nodes
    (the root, then one per entry) and its index (the root, then the entries by key). */
void emitDocument (std::ostringstream& cpp, const Compiled& preset, std::size_t n)
{
    const auto& entries = preset.document.entries();
    std::string pool;
    std::vector<std::uint32_t> stringOffsets (entries.size()), keyOffsets (entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        if (const auto* s = entries[i].value.asString())
        {
            stringOffsets[i] = static_cast<std::uint32_t> (pool.size());
            pool += *s;
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        keyOffsets[i] = static_cast<std::uint32_t> (pool.size());
        pool += entries[i].key;
    }

    std::vector<std::uint32_t> byKey (entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        byKey[i] = static_cast<std::uint32_t> (i);
    std::sort (byKey.begin(), byKey.end(), [&] (std::uint32_t a, std::uint32_t b) { return entries[a].key < entries[b].key; });

    const auto id = std::to_string (n);
    cpp << "// " << preset.path << "\n";
    cpp << "constexpr char pool" << id << "[] = { " << cppCharacters (pool) << " };\n";
    cpp << "constexpr const char* pools" << id << "[] = { pool" << id << " };\n";
    cpp << "constexpr std::uint64_t poolLengths" << id << "[] = { sizeof (pool" << id << ") };\n";
    cpp << "constexpr toml::CompiledNode nodes" << id << "[] = {\n";
    cpp << "    { 5, 0, 0, 0, 0, { 0, 0, 0 }, 0, { 0, 0 }, 0, { 0, 0 }, 0, 1, " << entries.size() << ", 1, 1, 1, 1 },\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        const auto& v = e.value;
        int scale = 0, negativeZero = 0;
        long long number = 0;
        std::size_t stringLength = 0;
        if (const auto* s = v.asString())
            stringLength = s->size();
        else if (const auto* integer = v.asInteger())
            number = *integer;
        else if (const auto* d = v.asDecimal())
        {
            number = d->mantissa;
            scale = d->scale;
            negativeZero = d->negativeZero ? 1 : 0;
        }
        else if (const auto* b = v.asBoolean())
            number = *b ? 1 : 0;

        cpp << "    { " << static_cast<int> (v.kind()) << ", 0, " << (v.literalStyle ? 1 : 0) << ", " << scale << ", " << negativeZero
            << ", { 0, 0, 0 }, " << number << "LL, { 0, " << keyOffsets[i] << " }, " << e.key.size() << ", { 0, "
            << stringOffsets[i] << " }, " << stringLength << ", 0, 0, " << v.position.line << ", " << v.position.column << ", "
            << e.keyPosition.line << ", " << e.keyPosition.column << " }, // " << e.key << "\n";
    }
    cpp << "};\n";
    cpp << "constexpr std::uint32_t sortedIndex" << id << "[] = { 0";
    for (const auto i : byKey)
        cpp << ", " << (i + 1);
    cpp << " };\n";
    cpp << "constexpr toml::CompiledDocument document" << id << " { nodes" << id << ", sortedIndex" << id << ", "
        << (entries.size() + 1) << ", pools" << id << ", poolLengths" << id << ", 1 };\n\n";
}

std::string emit (const std::vector<Compiled>& presets)
{
    std::ostringstream cpp;
    cpp << "// Made by FactoryPresetCompiler from the factory preset texts. Do not edit.\n\n"
        << "#include \"verdell/FactoryPresets.h\"\n\n"
        << "namespace verdell\n{\nnamespace\n{\n";
    for (std::size_t i = 0; i < presets.size(); ++i)
        emitDocument (cpp, presets[i], i);
    cpp << "constexpr FactoryPresetSource sources[] = {\n";
    for (std::size_t i = 0; i < presets.size(); ++i)
        cpp << "    { " << presets[i].category << ", " << cppString (presets[i].path) << ", &document" << i << " },\n";
    cpp << "};\n} // namespace\n\n"
        << "std::span<const FactoryPresetSource> factoryPresetSources() noexcept\n{\n    return sources;\n}\n"
        << "} // namespace verdell\n";
    return cpp.str();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: FactoryPresetCompiler <presets folder> <output .cpp>\n");
        return 2;
    }

    std::vector<Compiled> presets;
    if (! collect (argv[1], presets))
        return 1;
    if (presets.empty())
    {
        fail ("no factory presets found");
        return 1;
    }

    const auto text = emit (presets);
    std::ofstream out (argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (! out)
    {
        fail (std::string (argv[2]) + ": cannot write the file");
        return 1;
    }
    return 0;
}
