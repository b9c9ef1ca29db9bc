// Compiles one embedded resource set from its manifest.
//
//   ResourceSetCompiler <manifest> <set> <output folder>
//
// The manifest holds one line per file, in list order: "<mode>\t<file name>\t<path>", where
// mode is "binary" (embedded as it is), "lf" or "crlf" (plain text whose line ends are
// rewritten to LF or CRLF, whatever the checkout has). The compiler writes into the output
// folder:
//   <set>_resources.s    the bytes, pulled in by the assembler's .incbin
//   <set>_resources.cpp  the name lists and the named lookup of `verdell::resources::<set>`
//   <set>/<file name>    the line-end-normalised copy of every text file (what .incbin reads)
// An output is rewritten only when its content changes, so a changed picture reassembles
// the data without recompiling the lookup. Files are never turned into numeric literals:
// a 16 MB room file as an array initialiser costs the compiler half a minute and gigabytes.

#include "resources/ResourceSets.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct Entry
{
    std::string mode;
    std::string fileName;
    fs::path source;
    std::string resourceName;
    fs::path embedded; // what .incbin reads: the source itself, or its normalised copy
};

bool fail (const std::string& what)
{
    std::fprintf (stderr, "ResourceSetCompiler: %s\n", what.c_str());
    return false;
}

bool readFile (const fs::path& path, std::string& out)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return false;
    out.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    return ! in.bad();
}

/** Writes `content` unless the file already holds exactly it, so that the build sees no
    change where there is none. */
bool writeIfChanged (const fs::path& path, const std::string& content)
{
    std::string old;
    if (readFile (path, old) && old == content)
        return true;
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (content.data(), static_cast<std::streamsize> (content.size()));
    out.close();
    return static_cast<bool> (out) || fail ("cannot write " + path.string());
}

/** Every line end (CRLF, lone CR or LF) becomes `lineEnd`. */
std::string withLineEnds (const std::string& text, std::string_view lineEnd)
{
    std::string out;
    out.reserve (text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r')
        {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += lineEnd;
        }
        else if (text[i] == '\n')
        {
            out += lineEnd;
        }
        else
        {
            out += text[i];
        }
    }
    return out;
}

/** The identifier form of a file name: "." becomes "_", and what cannot stand in an
    identifier is dropped. */
std::string resourceNameOf (std::string_view fileName)
{
    std::string name;
    for (const char c : fileName)
    {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (c == '.')
            name += '_';
        else if (letter || digit || c == '_')
            name += c;
    }
    return name;
}

std::string cString (std::string_view text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

bool readManifest (const fs::path& manifest, std::vector<Entry>& entries)
{
    std::string text;
    if (! readFile (manifest, text))
        return fail ("cannot read the manifest " + manifest.string());

    std::istringstream lines (text);
    std::string line;
    while (std::getline (lines, line))
    {
        if (line.empty())
            continue;
        const auto tab1 = line.find ('\t');
        const auto tab2 = tab1 == std::string::npos ? tab1 : line.find ('\t', tab1 + 1);
        if (tab2 == std::string::npos)
            return fail ("a manifest line is not <mode> <file name> <path>: " + line);
        Entry e;
        e.mode = line.substr (0, tab1);
        e.fileName = line.substr (tab1 + 1, tab2 - tab1 - 1);
        e.source = line.substr (tab2 + 1);
        if (e.mode != "binary" && e.mode != "lf" && e.mode != "crlf")
            return fail ("unknown mode \"" + e.mode + "\" for " + e.fileName);
        entries.push_back (std::move (e));
    }
    return true;
}

/** Names must be plain file names, unique, with unique resource names and hashes; the
    lookup tells files apart by the hash before it compares the name. */
bool checkNames (std::vector<Entry>& entries)
{
    std::set<std::string> fileNames, resourceNames;
    std::set<std::int32_t> hashes;
    for (auto& e : entries)
    {
        e.resourceName = resourceNameOf (e.fileName);
        if (e.fileName.empty() || e.fileName.find_first_of ("/\\") != std::string::npos || e.fileName[0] == '.')
            return fail ("not a plain file name: \"" + e.fileName + "\"");
        if (e.resourceName.empty())
            return fail ("\"" + e.fileName + "\" has no resource name");
        if (! fileNames.insert (e.fileName).second)
            return fail ("\"" + e.fileName + "\" is listed twice");
        if (! resourceNames.insert (e.resourceName).second)
            return fail ("two files share the resource name " + e.resourceName);
        if (! hashes.insert (verdell::resources::nameHash (e.resourceName)).second)
            return fail ("the resource name " + e.resourceName + " shares its hash with another");
    }
    return true;
}

bool prepareData (std::vector<Entry>& entries, const fs::path& copies)
{
    for (auto& e : entries)
    {
        std::string bytes;
        if (! readFile (e.source, bytes))
            return fail ("cannot read " + e.source.string() + " (" + e.fileName + ")");
        if (e.mode == "binary")
        {
            e.embedded = fs::absolute (e.source);
            continue;
        }
        e.embedded = fs::absolute (copies / e.fileName);
        if (! writeIfChanged (e.embedded, withLineEnds (bytes, e.mode == "crlf" ? "\r\n" : "\n")))
            return false;
    }
    return true;
}

std::string symbol (const std::string& set, std::size_t index)
{
    return "verdell_resources_" + set + "_" + std::to_string (index);
}

std::string assembly (const std::string& set, const std::vector<Entry>& entries)
{
    std::string s = "# Generated by the resource set compiler; do not edit.\n";
    s += "\t.section .rodata.verdell_resources_" + set + ",\"a\",@progbits\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto name = symbol (set, i);
        s += "\n# " + entries[i].fileName + "\n";
        s += "\t.balign 16\n";
        s += "\t.globl " + name + "\n\t.hidden " + name + "\n\t.type " + name + ", @object\n";
        s += name + ":\n";
        s += "\t.incbin " + cString (entries[i].embedded.string()) + "\n";
        s += name + "_end:\n";
        // A zero byte after every file, not counted, so a text can be handed on as a C string.
        s += "\t.byte 0\n";
        s += "\t.size " + name + ", . - " + name + "\n";
    }

    const auto sizes = "verdell_resources_" + set + "_sizes";
    s += "\n\t.balign 8\n";
    s += "\t.globl " + sizes + "\n\t.hidden " + sizes + "\n\t.type " + sizes + ", @object\n";
    s += sizes + ":\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
        s += "\t.quad " + symbol (set, i) + "_end - " + symbol (set, i) + "\n";
    s += "\t.size " + sizes + ", . - " + sizes + "\n";

    // No executable stack for the objects that link this.
    s += "\n\t.section .note.GNU-stack,\"\",@progbits\n";
    return s;
}

std::string lookup (const std::string& set, const std::vector<Entry>& entries)
{
    const auto n = std::to_string (entries.size());
    std::string s = "// Generated by the resource set compiler; do not edit.\n\n";
    s += "#include \"resources/ResourceSets.h\"\n\n#include <cstdint>\n#include <cstring>\n\n";

    s += "#define VERDELL_HIDDEN __attribute__ ((visibility (\"hidden\")))\n\n";
    s += "extern \"C\"\n{\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
        s += "extern const std::uint8_t " + symbol (set, i) + "[] VERDELL_HIDDEN;\n";
    s += "extern const std::uint64_t verdell_resources_" + set + "_sizes[] VERDELL_HIDDEN;\n";
    s += "}\n\n";

    s += "namespace verdell::resources::" + set + "\n{\n";
    s += "static_assert (count == " + n + ", \"the set's file list and its header disagree\");\n\n";

    s += "const std::array<const char*, count> resourceNames {\n";
    for (const auto& e : entries)
        s += "    " + cString (e.resourceName) + ",\n";
    s += "};\n\nconst std::array<const char*, count> fileNames {\n";
    for (const auto& e : entries)
        s += "    " + cString (e.fileName) + ",\n";
    s += "};\n\nnamespace\n{\n    const std::array<const std::uint8_t*, count> data {\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
        s += "        " + symbol (set, i) + ",\n";
    s += "    };\n} // namespace\n\n";

    s += "Resource namedResource (const char* resourceName) noexcept\n{\n";
    s += "    if (resourceName == nullptr || *resourceName == '\\0')\n        return {};\n\n";
    s += "    std::size_t index = 0;\n";
    s += "    switch (static_cast<std::uint32_t> (nameHash (resourceName)))\n    {\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        char hash[16];
        std::snprintf (hash, sizeof hash, "0x%08xu", static_cast<unsigned> (verdell::resources::nameHash (entries[i].resourceName)));
        s += "        case " + std::string (hash) + ": index = " + std::to_string (i) + "; break; // " + entries[i].resourceName + "\n";
    }
    s += "        default: return {};\n    }\n\n";
    s += "    // The hash only picks a candidate: an unlisted name that shares a listed name's\n";
    s += "    // hash must not get that file.\n";
    s += "    if (std::strcmp (resourceName, resourceNames[index]) != 0)\n        return {};\n";
    s += "    return { data[index], static_cast<std::size_t> (verdell_resources_" + set + "_sizes[index]) };\n";
    s += "}\n} // namespace verdell::resources::" + set + "\n";
    return s;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: ResourceSetCompiler <manifest> <set> <output folder>\n");
        return 2;
    }
    const fs::path manifest = argv[1];
    const std::string set = argv[2];
    const fs::path out = argv[3];

    if (set.empty() || resourceNameOf (set) != set || set.find ('.') != std::string::npos)
    {
        fail ("the set name must be an identifier: " + set);
        return 1;
    }

    std::vector<Entry> entries;
    std::error_code ec;
    fs::create_directories (out / set, ec);
    if (! readManifest (manifest, entries) || ! checkNames (entries) || ! prepareData (entries, out / set))
        return 1;
    if (! writeIfChanged (out / (set + "_resources.s"), assembly (set, entries))
        || ! writeIfChanged (out / (set + "_resources.cpp"), lookup (set, entries)))
        return 1;
    return 0;
}
