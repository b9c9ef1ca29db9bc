// The renderer's pure pieces, without GL: palettes and lamp-switch groups, the render size,
// the log sink, the GL-check countdown, and a renderer that was never uploaded.

#include "lumivex/Palette.h"
#include "lumivex/RenderSize.h"
#include "lumivex/Renderer.h"
#include "lumivex/gl/GlCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using lumivex::Renderer;
using lumivex::Vec3;

TEST (Palette, IndicesAreClampedAndGroupsMatchExactly)
{
    EXPECT_EQ (lumivex::paletteAt (9).name, "alert");
    // Addresses are compared, so an index out of range must give the very same entry and not an
    // equal copy. An index above 7 reads as 7 and one below 0 as 0.
    EXPECT_EQ (&lumivex::paletteAt (9), &lumivex::paletteAt (7));
    EXPECT_EQ (&lumivex::paletteAt (-3), &lumivex::paletteAt (0));
    EXPECT_EQ (lumivex::paletteAt (1).name, "nebula");

    struct Case
    {
        const char* lampSwitch;
        bool isGroup;
    };
    const Case cases[] = {
        { "line", true }, { "bar", true }, { "dot", true }, { "work", true },
        { "", false }, { "Work", false }, { "work ", false }, { "wor", false }, { "lines", false },
    };
    // "wor" and "lines" would pass a match on prefixes, "Work" one that ignores case and "work "
    // one that trims. A null result means the lamp belongs to no group.
    for (const Case& c : cases)
        EXPECT_EQ (lumivex::paletteGroup (lumivex::paletteAt (1), c.lampSwitch) != nullptr, c.isGroup) << '"' << c.lampSwitch << '"';
}

TEST (Palette, AGroupReplacesALampsColourAndScalesItsPower)
{
    const auto work = lumivex::tintLamp (1, "work", { 0.3f, 0.3f, 0.3f }, 500.0f);
    EXPECT_EQ (work.color, (Vec3 { 1.0f, 0.2f, 0.25f }));
    // The group's factor is applied to the lamp's own power, 0.03 * 500 = 15. The product may be
    // rounded, hence the tolerant comparison; a lamp outside the groups has to come back exactly
    // as given.
    EXPECT_FLOAT_EQ (work.power, 15.0f); // 3 % of 500 W

    const auto own = lumivex::tintLamp (1, "desk", { 0.3f, 0.4f, 0.5f }, 500.0f);
    EXPECT_EQ (own.color, (Vec3 { 0.3f, 0.4f, 0.5f }));
    EXPECT_EQ (own.power, 500.0f);

    // Palette 9 reads as palette 7 here too.
    EXPECT_EQ (lumivex::tintLamp (9, "bar", {}, 10.0f).color, (Vec3 { 0.9f, 0.12f, 0.08f }));
    EXPECT_FLOAT_EQ (lumivex::tintLamp (9, "bar", {}, 10.0f).power, 5.0f);
    EXPECT_EQ (lumivex::paletteAt (3).haze, (Vec3 { 0.7f, 0.95f, 1.0f }));
}

TEST (RenderSize, FollowsTheScaleWithASixteenPixelMinimum)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        int width, height;
        float scale;
        int renderWidth, renderHeight;
    };
    const Case cases[] = {
        { 800, 600, 1.0f, 800, 600 },
        { 800, 600, 0.5f, 400, 300 },
        { 101, 51, 0.5f, 51, 26 },  // halves round away from zero
        { 100, 50, 0.1f, 16, 16 },
        { 100, 50, nan, 100, 50 },  // not finite: scale 1
        { 100, 50, inf, 100, 50 },
        { 100, 50, -inf, 100, 50 },
        { 100, 50, 0.0f, 16, 16 },  // 0 or negative: the minimum
        { 100, 50, -2.0f, 16, 16 },
        { 0, 480, 1.0f, 16, 480 },
        { 1000, 1000, 1e30f, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max() },
    };
    // Each side is scaled, rounded and then held at 16 or more: 101 * 0.5 = 50.5 gives 51, while
    // 50 * 0.1 = 5 gives 16. At a scale of 1e30 the product is far outside int and has to be
    // limited before the conversion, which is undefined for such values.
    for (const Case& c : cases)
    {
        const auto size = lumivex::renderSize (c.width, c.height, c.scale);
        EXPECT_EQ (size, (lumivex::RenderSize { c.renderWidth, c.renderHeight }))
            << c.width << "x" << c.height << " at " << c.scale;
    }
    EXPECT_EQ (lumivex::usableScale (nan), 1.0f);
    // Only values that are not finite are replaced by 1. A negative scale passes through here, and
    // it is renderSize that turns it into the minimum.
    EXPECT_EQ (lumivex::usableScale (-2.0f), -2.0f);
}

TEST (LogSink, FormatsOnlyWhenThereIsASink)
{
    // %n stores how many characters were formatted so far: it shows whether formatting ran.
    int formatted = -1;
    lumivex::logFormatted ({}, "abc%n\n", &formatted);
    // Still -1, so with an empty sink the arguments were never formatted.
    EXPECT_EQ (formatted, -1);

    std::vector<std::string> lines;
    lumivex::logFormatted ([&] (const std::string& line) { lines.push_back (line); }, "abc%n %d\n", &formatted, 7);
    // Three characters, "abc", came before the %n; the 7 is formatted after it and does not count.
    EXPECT_EQ (formatted, 3);
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0], "abc 7\n");

    // The renderer's own sink: empty means nothing is formatted either.
    Renderer renderer { lumivex::gl::Functions {} };
    // A new renderer starts with a sink of its own, so it has to be emptied for this case.
    renderer.log = {};
    // Set back because the call with a sink left 3 here.
    formatted = -1;
    renderer.logf ("abc%n\n", &formatted);
    EXPECT_EQ (formatted, -1);

    // Lines are cut at 511 characters.
    lines.clear();
    const std::string longText (600, 'x');
    lumivex::logFormatted ([&] (const std::string& line) { lines.push_back (line); }, "%s", longText.c_str());
    // The 600 characters arrive as one shortened line; the rest is dropped and not sent as a
    // second one.
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0].size(), 511u);
}

TEST (GlCheckCountdown, CoversTwoFramesAndStopsAtZero)
{
    // The default is two frames: the check is still active after the first countdown and off after
    // the second.
    lumivex::gl::resetGlCheckCountdown();
    EXPECT_TRUE (lumivex::gl::glCheckActive());
    lumivex::gl::countDownGlCheck();
    EXPECT_TRUE (lumivex::gl::glCheckActive());
    lumivex::gl::countDownGlCheck();
    EXPECT_FALSE (lumivex::gl::glCheckActive());

    // Further frames leave it at zero: one reset brings back exactly two checked frames.
    for (int i = 0; i < 5; ++i)
        lumivex::gl::countDownGlCheck();
    // A count can be given in place of the default; with 1 the very next frame ends the checking.
    lumivex::gl::resetGlCheckCountdown (1);
    EXPECT_TRUE (lumivex::gl::glCheckActive());
    lumivex::gl::countDownGlCheck();
    EXPECT_FALSE (lumivex::gl::glCheckActive());
    // The countdown outlives this test, so it is left at its default for the others.
    lumivex::gl::resetGlCheckCountdown();
}

TEST (GlCheckCountdown, FramesOnManyThreadsNeverPassBelowZero)
{
    lumivex::gl::resetGlCheckCountdown (1000);
    std::vector<std::thread> threads;
    // Eight threads make 8000 countdowns against a start of 1000. If testing for zero and
    // subtracting were two separate steps, two threads could both see 1 and take it to -1.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([] {
            for (int i = 0; i < 1000; ++i)
                lumivex::gl::countDownGlCheck();
        });
    // All threads must be done before the state is read, or a countdown could still be under way.
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE (lumivex::gl::glCheckActive());

    // Had it gone below zero, one frame's reset would not bring the check back.
    lumivex::gl::resetGlCheckCountdown (1);
    EXPECT_TRUE (lumivex::gl::glCheckActive());
    lumivex::gl::resetGlCheckCountdown();
}

// A table of null entries: any GL call would crash, so these tests show the calls not made.
TEST (Renderer, WithoutAnUploadMakesNoGlCallAndRefusesEveryPartialFrame)
{
    Renderer renderer { lumivex::gl::Functions {} };
    std::vector<std::string> lines;
    renderer.log = [&] (const std::string& line) { lines.push_back (line); };

    const lumivex::View view;
    // Returns without drawing: the refusal has to come before the first use of the table,
    // framebuffer binding included.
    renderer.render (view, 64, 48, 0, {}, {});
    EXPECT_FALSE (renderer.renderSky (view, 64, 48, 0, {}, {}));
    EXPECT_EQ (renderer.refusal, "no scene");
    EXPECT_EQ (renderer.fullFrameReason (view, 64, 48, {}, {}), "no scene");
    EXPECT_EQ (renderer.gpuMs, 0.0);
    EXPECT_EQ (renderer.planetsShown, 0);
    // With nothing uploaded there is nothing to delete, so this too must get by without GL.
    renderer.release();
    EXPECT_TRUE (lines.empty());
    EXPECT_TRUE (renderer.problems.empty());
}

TEST (Renderer, AnIncompleteTableFailsTheUploadInsteadOfCallingNull)
{
    Renderer renderer { lumivex::gl::Functions {} };
    const lumivex::Scene scene;
    // The table is checked before anything is made from it, so the caller gets false and one line
    // of text where a call through a null pointer would end the process.
    EXPECT_FALSE (renderer.upload (scene, {}));
    EXPECT_EQ (renderer.problems, "the GL function table is incomplete\n");
    renderer.release();
}

TEST (Renderer, StartsWithTheDocumentedInputs)
{
    const Renderer renderer { lumivex::gl::Functions {} };
    const Renderer::Settings& s = renderer.settings;
    EXPECT_EQ (s.palette, 1);
    // Exact comparison is meant here: the default is stored unchanged, so the same literal must
    // come back bit for bit.
    EXPECT_EQ (s.bloom, 0.01f);
    EXPECT_EQ (s.haze, 0.12f);
    EXPECT_EQ (s.ambient, 0.0005f);
    EXPECT_EQ (s.roomMapSize, 4096);
    EXPECT_EQ (s.envFaceSize, 256);
    EXPECT_FALSE (s.fxaa || s.focus || s.env);
    EXPECT_TRUE (renderer.lampShadows && renderer.areaLamps && renderer.smallLamps);
    // The log is set from the start, so messages go somewhere even if the caller never assigns a
    // sink.
    EXPECT_TRUE (static_cast<bool> (renderer.log));
    EXPECT_EQ (renderer.springs.halfLength, 0.161525f);
    EXPECT_EQ (lumivex::View {}.eye, (Vec3 { 0.0f, 1.7f, 0.0f }));

    // The settings compare exactly: a value that is not a number never equals itself.
    Renderer::Settings a;
    Renderer::Settings b;
    EXPECT_EQ (a, b);
    b.scale = std::numeric_limits<float>::quiet_NaN();
    // Both now hold a copy of the same NaN and still differ. Code that compares settings to find a
    // change will therefore see one each time while such a value is in them.
    a.scale = b.scale;
    EXPECT_NE (a, b);
}

TEST (Renderer, ListsTheTwentyShaderFilesInCollectionOrder)
{
    // The order is part of what is tested, so a file added in the middle moves the entries after
    // it and changes the index checked below.
    const auto files = Renderer::shaderFiles();
    ASSERT_EQ (files.size(), 20u);
    EXPECT_EQ (files.front(), "common.glsl");
    EXPECT_EQ (files[7], "fullscreen.vert");
    EXPECT_EQ (files.back(), "fxaa.frag");

    // Every stage of every program is in the list.
    for (const auto& spec : lumivex::gl::programSpecs())
    {
        EXPECT_NE (std::find (files.begin(), files.end(), spec.vertexFile), files.end()) << spec.name;
        EXPECT_NE (std::find (files.begin(), files.end(), spec.fragmentFile), files.end()) << spec.name;
    }
}
