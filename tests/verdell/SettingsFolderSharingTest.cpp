// "View.settings" and the GL guard's "GL.settings" always share one folder, whatever
// "BRISQUEL_GL_DIR" says.

#include "appkit/gl/GlGuard.h"
#include "tests/appkit/gl/GlTestSupport.h"
#include "verdell/Diagnostics.h"

#include <gtest/gtest.h>

using brisquel::test::ScopedEnv;

TEST (SettingsFolderSharing, ViewAndGlSettingsResolveToTheSameFolder)
{
    const brisquel::test::TempFolder temp;
    const auto home = temp.file().getChildFile ("home");
    const auto config = home.getChildFile (".config");
    const auto named = temp.file().getChildFile ("named");
    // The application-data folder is ~/.config, so a home of the test's own keeps the
    // guard from making folders in the real one.
    const ScopedEnv homeFolder ("HOME", home.getFullPathName().toStdString());

    struct Row { std::optional<std::string> dir; juce::File folder; };
    const Row rows[] = { { named.getFullPathName().toStdString(), named },
                         { "relative/gl", config.getChildFile ("Quorvane/Verdell") },
                         { std::nullopt, config.getChildFile ("Quorvane/Verdell") } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.dir.value_or ("(unset)"));
        const ScopedEnv glDir ("BRISQUEL_GL_DIR", row.dir);
        const brisquel::appkit::GlGuard guard ("Quorvane", "Verdell", "1.0.0", {}, 3, 3000);
        EXPECT_EQ (guard.getSettingsFile().getFullPathName(), row.folder.getChildFile ("GL.settings").getFullPathName());
        EXPECT_EQ (verdell::viewSettingsFile().getFullPathName(), row.folder.getChildFile ("View.settings").getFullPathName());
        EXPECT_TRUE (row.folder.isDirectory()); // the guard makes its folder
    }
}
