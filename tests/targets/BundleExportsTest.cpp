// What the two built plug-in modules export: their entry points and nothing else, so that a
// host that loads them beside other plug-ins binds to none of their code, and a dlclose
// really unloads them (GNU-unique symbols would pin a module in memory).

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{
/** The names of the symbols a shared object defines in its dynamic symbol table (what
    `nm -D --defined-only` lists), with "(unique)" after a GNU-unique one; empty when the
    file is not a 64-bit ELF object. */
std::set<std::string> definedDynamicSymbols (const std::string& path)
{
    std::ifstream file (path, std::ios::binary | std::ios::ate);
    std::vector<char> bytes (file ? static_cast<std::size_t> (file.tellg()) : 0u);
    file.seekg (0);
    file.read (bytes.data(), static_cast<std::streamsize> (bytes.size()));
    std::set<std::string> names;
    if (! file)
        return names;

    const auto fits = [&bytes] (std::size_t offset, std::size_t size) { return offset <= bytes.size() && size <= bytes.size() - offset; };
    if (! fits (0, sizeof (Elf64_Ehdr)) || std::memcmp (bytes.data(), ELFMAG, SELFMAG) != 0 || bytes[EI_CLASS] != ELFCLASS64)
        return names;
    Elf64_Ehdr header;
    std::memcpy (&header, bytes.data(), sizeof (header));

    std::vector<Elf64_Shdr> sections (header.e_shnum);
    if (header.e_shentsize != sizeof (Elf64_Shdr) || ! fits (header.e_shoff, sections.size() * sizeof (Elf64_Shdr)))
        return names;
    std::memcpy (sections.data(), bytes.data() + header.e_shoff, sections.size() * sizeof (Elf64_Shdr));

    for (const auto& section : sections)
    {
        if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size() || ! fits (section.sh_offset, section.sh_size))
            continue;
        const auto& strings = sections[section.sh_link];
        if (! fits (strings.sh_offset, strings.sh_size))
            continue;
        for (std::size_t at = 0; at + sizeof (Elf64_Sym) <= section.sh_size; at += sizeof (Elf64_Sym))
        {
            Elf64_Sym symbol;
            std::memcpy (&symbol, bytes.data() + section.sh_offset + at, sizeof (symbol));
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= strings.sh_size)
                continue;
            const char* name = bytes.data() + strings.sh_offset + symbol.st_name;
            const std::string text (name, strnlen (name, strings.sh_size - symbol.st_name));
            if (text.empty())
                continue;
            names.insert (ELF64_ST_BIND (symbol.st_info) == STB_GNU_UNIQUE ? text + " (unique)" : text);
        }
    }
    return names;
}
} // namespace

TEST (BundleExports, EachModuleExportsItsEntryPointsOnly)
{
    struct Row
    {
        const char* what;
        const char* path;
        std::set<std::string> exports;
    };
    const Row rows[] = {
        { "the VST3 module", VERDELL_VST3_BINARY, { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
        { "the CLAP bundle", VERDELL_CLAP_BUNDLE, { "clap_entry" } },
        // The test fixture exports two test hooks besides: the reader sees what is there.
        { "the CLAP test fixture", VERDELL_CLAP_FIXTURE, { "clap_entry", "verdell_fixture_edit", "verdell_fixture_fail_next_save" } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (definedDynamicSymbols (row.path), row.exports) << row.what << ": " << row.path;
}
