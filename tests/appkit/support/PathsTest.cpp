// The absolute-path rule: on POSIX a leading "/" and nothing else.

#include "appkit/support/Paths.h"

#include <gtest/gtest.h>

namespace
{
TEST (Paths, OnlyALeadingSlashIsAbsolute)
{
    struct Row { const char* path; bool absolute; };
    const Row rows[] = { { "/opt/gl", true }, { "/", true }, { "relative/gl", false }, { "C:/gl", false },
                         { "\\\\server\\gl", false }, { "~/gl", false }, { "", false }, { " /lead", false } };
    for (const auto& row : rows)
        EXPECT_EQ (brisquel::appkit::support::isAbsolutePath (row.path), row.absolute) << row.path;
}
} // namespace
