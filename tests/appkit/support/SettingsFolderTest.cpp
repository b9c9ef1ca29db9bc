// The settings folder: an override first, then "BRISQUEL_GL_DIR" when absolute, then the
// user's application data.

#include "appkit/support/SettingsFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using brisquel::appkit::support::settingsFolder;

// This is the same JUCE lookup for both tests' expectations, so no home directory path is written
// into them.
juce::File applicationData()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

TEST (SettingsFolder, EnvironmentFolderIsUsedOnlyWhenAbsolute)
{
    struct Row { const char* dir; bool used; };
    const Row rows[] = { { "/opt/gl", true }, { "relative/gl", false }, { "C:/gl", false }, { "~/gl", false }, { "", false } };
    // The fallback nests the maker's folder first and the product's folder inside it.
    const auto fallback = applicationData().getChildFile ("Maker").getChildFile ("Thing");
    for (const auto& row : rows)
    {
        ::setenv ("BRISQUEL_GL_DIR", row.dir, 1);
        // The conditional builds a juce::File only for the used rows. JUCE asserts on a relative
        // path, so "relative/gl" must not reach that constructor.
        EXPECT_EQ (settingsFolder ("Maker", "Thing"), row.used ? juce::File (row.dir) : fallback) << row.dir;
    }
    ::unsetenv ("BRISQUEL_GL_DIR");
    // An unset variable must end at the same folder as the empty string in the last row.
    EXPECT_EQ (settingsFolder ("Maker", "Thing"), fallback);
}

TEST (SettingsFolder, AnOverrideWinsOverTheEnvironment)
{
    const juce::File chosen ("/tmp/chosen-settings");
    ::setenv ("BRISQUEL_GL_DIR", "/opt/gl", 1);
    EXPECT_EQ (settingsFolder ("Maker", "Thing", chosen), chosen);
    EXPECT_EQ (settingsFolder ("Maker", "Thing", {}), juce::File ("/opt/gl")) << "an empty override is no override";
    ::unsetenv ("BRISQUEL_GL_DIR");
    // With the variable gone the override still wins, so it doesn't depend on the environment.
    EXPECT_EQ (settingsFolder ("Maker", "Thing", chosen), chosen);
}
} // namespace
