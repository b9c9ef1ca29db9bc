#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace verdell::test
{
/** Points the temporary folder at a fresh folder and switches the diagnostics log on.
    Construct it as a global of the test program, so that it comes before anything reads
    the switch (read once per process); the destructor removes the folder. */
class DiagLogFolder
{
public:
    DiagLogFolder()
    {
        char pattern[] = "/tmp/verdell-diag-XXXXXX";
        if (const char* made = ::mkdtemp (pattern))
            folder = made;
        ::setenv ("TMPDIR", folder.c_str(), 1);
        ::setenv ("VERDELL_DIAG", "1", 1);
    }

    ~DiagLogFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    DiagLogFolder (const DiagLogFolder&) = delete;
    DiagLogFolder& operator= (const DiagLogFolder&) = delete;

    /** The folder. */
    [[nodiscard]] const std::string& path() const noexcept { return folder; }

    /** The log's text so far; empty while there is none. */
    [[nodiscard]] std::string log() const
    {
        std::ifstream in (folder + "/VerdellDiag.log");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string folder;
};
} // namespace verdell::test
