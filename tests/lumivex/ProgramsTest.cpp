// The 14 shader programs against a real GL context: they all build from the view set,
// problems read as one line each, and uniform locations are asked of GL once.

#include "lumivex/Renderer.h"
#include "lumivex/gl/GlCheck.h"
#include "lumivex/gl/GlEnums.h"
#include "tests/support/GlCallCounter.h"
#include "tests/support/ViewSources.h"
#include "tools/headless/HeadlessGl.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gle = lumivex::gl;
using gle::Functions;
using gle::ProgramId;
using lumivex::Renderer;
using verdell::test::callCount;
using verdell::test::countCalls;

namespace
{
// Opens a 64 by 48 context and loads the shader sources anew for each test, so a test may erase or
// break entries in its own copy.
class Programs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (context.open (64, 48)) << context.lastError();
        gle::resetGlCheckCountdown();
        sources = verdell::test::viewSources();
    }

    // One test runs the process-wide countdown to zero; this restores it for whatever runs next.
    void TearDown() override { gle::resetGlCheckCountdown(); }

    // Builds every program of a set from `map` and gives the set and the problems.
    int buildAll (gle::ProgramSet& set, const Renderer::Sources& from, std::string& problems) const
    {
        // Goes on after a failure, so the count and the problems cover all programs and not just
        // those up to the first bad one.
        int built = 0;
        for (std::size_t i = 0; i < gle::programCount; ++i)
            built += set.build (context.functions(), static_cast<ProgramId> (i), from.shaderSources, problems) ? 1 : 0;
        return built;
    }

    verdell::tools::HeadlessGl context;
    Renderer::Sources sources;
    lumivex::Scene scene;
};
} // namespace

TEST_F (Programs, AllFourteenBuildFromTheViewSet)
{
    // at() throws for a name that is not in the map, so a missing file is caught here as well as
    // an empty one.
    for (const auto name : Renderer::shaderFiles())
        ASSERT_FALSE (sources.shaderSources.at (std::string (name)).empty()) << name;
    // The sources must really hold Windows line endings, or the build below would not show that
    // such text compiles.
    ASSERT_NE (sources.shaderSources.at ("common.glsl").find ("\r\n"), std::string::npos);

    Renderer renderer { context.functions() };
    // Far below the default of 4096, which keeps the shadow maps small.
    renderer.settings.roomMapSize = 256;
    std::vector<std::string> lines;
    renderer.log = [&] (const std::string& line) { lines.push_back (line); };
    ASSERT_TRUE (renderer.upload (scene, sources)) << renderer.problems;
    EXPECT_EQ (renderer.problems, "");
    for (std::size_t i = 0; i < gle::programCount; ++i)
        EXPECT_NE (renderer.program (static_cast<ProgramId> (i)).id(), 0u) << gle::programSpecs()[i].name;

    // A GL error left pending by the upload would be logged now as a second line, so the single
    // line expected next rules that out too.
    renderer.checkGl ("upload");
    ASSERT_EQ (lines.size(), 1u) << "the upload reports its batches, and no GL error";
    EXPECT_EQ (lines[0].rfind ("batches: ", 0), 0u) << lines[0];
    renderer.release();
}

TEST_F (Programs, AMissingCommonFileNamesItOncePerProgram)
{
    sources.shaderSources.erase ("common.glsl");
    Renderer renderer { context.functions() };
    EXPECT_FALSE (renderer.upload (scene, sources));

    std::string expected;
    // Each of the 14 programs needs the common file, and the upload goes on to the next after each
    // failure, so the same line comes 14 times.
    for (int i = 0; i < 14; ++i)
        expected += "no shader common.glsl\n";
    EXPECT_EQ (renderer.problems, expected);
    renderer.release();
}

TEST_F (Programs, AMissingFxaaStageFailsOnlyFxaa)
{
    sources.shaderSources.erase ("fxaa.frag");
    Renderer renderer { context.functions() };
    EXPECT_FALSE (renderer.upload (scene, sources));
    EXPECT_EQ (renderer.problems, "no shader fxaa.frag\n");
    // A failed upload still keeps the programs that did build: 14 less the one that uses the
    // erased stage.
    int built = 0;
    for (std::size_t i = 0; i < gle::programCount; ++i)
        built += renderer.program (static_cast<ProgramId> (i)).id() != 0 ? 1 : 0;
    EXPECT_EQ (built, 13);
    EXPECT_EQ (renderer.program (ProgramId::fxaa).id(), 0u);
    renderer.release();
}

TEST_F (Programs, AFragmentStageThatDoesNotCompileGivesItsOneLine)
{
    sources.shaderSources["gbuffer.frag"] = "void main() { this is not glsl; }\r\n";
    Renderer renderer { context.functions() };
    EXPECT_FALSE (renderer.upload (scene, sources));

    // The text after this prefix comes from the driver and differs between machines, so only its
    // presence is tested.
    const std::string start = "gbuffer.vert + gbuffer.frag: fragment: ";
    ASSERT_EQ (renderer.problems.rfind (start, 0), 0u) << renderer.problems;
    EXPECT_GT (renderer.problems.size(), start.size() + 1); // the driver's log
    EXPECT_EQ (renderer.problems.back(), '\n');
    // The search begins after the prefix, which holds a " + " itself. Another one would belong to
    // a second program's line.
    EXPECT_EQ (renderer.problems.find (" + ", start.size()), std::string::npos) << "only one program failed";
    EXPECT_EQ (renderer.program (ProgramId::gbuffer).id(), 0u);
    // The shadow program shares gbuffer.vert, so this shows that the broken fragment stage did not
    // spoil the vertex stage for others.
    EXPECT_NE (renderer.program (ProgramId::shadow).id(), 0u);
    renderer.release();
}

TEST_F (Programs, AVertexStageThatDoesNotCompileLeavesTheFragmentStageAlone)
{
    sources.shaderSources["gbuffer.vert"] = "void main() { gl_Position = nothing; }\r\n";
    // Taken by value, so the counting goes into this test's own table and leaves the context's as
    // it was.
    Functions gl = context.functions();
    countCalls<&Functions::CreateShader> (gl);
    countCalls<&Functions::CompileShader> (gl);

    gle::ProgramSet set;
    std::string problems;
    EXPECT_FALSE (set.build (gl, ProgramId::gbuffer, sources.shaderSources, problems));
    // One shader created and one compiled: the build stops at the broken vertex stage and never
    // reaches the fragment stage.
    EXPECT_EQ (callCount<&Functions::CreateShader>(), 1);
    EXPECT_EQ (callCount<&Functions::CompileShader>(), 1);
    EXPECT_EQ (problems.rfind ("gbuffer.vert + gbuffer.frag: vertex: ", 0), 0u) << problems;

    // The three programs on that vertex stage fail; the other eleven build.
    problems.clear();
    // The gbuffer, shadow and glass programs share the broken stage: 14 - 3 = 11. The problems
    // were cleared first so that the line from the single build above is not mixed in.
    EXPECT_EQ (buildAll (set, sources, problems), 11);
    EXPECT_NE (problems.find ("gbuffer.vert + shadow.frag: vertex: "), std::string::npos);
    EXPECT_NE (problems.find ("gbuffer.vert + glass.frag: vertex: "), std::string::npos);
    set.release (gl);
}

TEST_F (Programs, AFailedRebuildKeepsTheProgramItHad)
{
    const Functions& gl = context.functions();
    gle::ProgramSet set;
    std::string problems;
    ASSERT_EQ (buildAll (set, sources, problems), 14) << problems;
    const gle::GLuint fxaa = set[ProgramId::fxaa].id();
    const gle::GLuint tonemap = set[ProgramId::tonemap].id();
    // Puts one entry in the cache, so that the check after the failed rebuild can tell a kept
    // cache from an emptied one.
    set[ProgramId::fxaa].location (gl, "uSrc");

    sources.shaderSources["fxaa.frag"] = "broken";
    EXPECT_EQ (buildAll (set, sources, problems), 13);
    // The replacement has to be complete before the old program is given up, so a broken source
    // leaves both the program and its cached locations usable.
    EXPECT_EQ (set[ProgramId::fxaa].id(), fxaa);
    EXPECT_EQ (set[ProgramId::fxaa].cachedCount(), 1u);
    // The ids differ because the new program is created while the old one still exists; after an
    // earlier delete GL could hand out the same number again.
    EXPECT_NE (set[ProgramId::tonemap].id(), tonemap);
    set.release (gl);
    EXPECT_EQ (set[ProgramId::fxaa].id(), 0u);
}

TEST_F (Programs, AUniformIsAskedOfGlOncePerProgramAndName)
{
    Functions gl = context.functions();
    gle::ProgramSet set;
    std::string problems;
    ASSERT_EQ (buildAll (set, sources, problems), 14) << problems;
    // Counted from here on, after the build, so queries made while building do not disturb the
    // numbers below.
    countCalls<&Functions::GetUniformLocation> (gl);
    countCalls<&Functions::Uniform1f> (gl);

    gle::Program& tonemap = set[ProgramId::tonemap];
    // glUniform1f writes to the program in use, so without this the set call would raise a GL
    // error.
    gl.UseProgram (tonemap.id());
    const gle::GLint exposure = tonemap.location (gl, "uExposure");
    EXPECT_GE (exposure, 0);
    EXPECT_EQ (tonemap.location (gl, "uExposure"), exposure);
    tonemap.set (gl, "uExposure", 0.5f);
    // Two calls of location and one of set led to a single query.
    EXPECT_EQ (callCount<&Functions::GetUniformLocation>(), 1);
    EXPECT_EQ (callCount<&Functions::Uniform1f>(), 1);

    // A name the program does not use: -1, cached like any other; setting it does nothing.
    EXPECT_EQ (tonemap.location (gl, "uNotThere"), -1);
    tonemap.set (gl, "uNotThere", 1.0f);
    tonemap.set (gl, "uNotThere", 2.0f);
    // The three uses of the unknown name add one query and no uniform call: set skips a location
    // of -1.
    EXPECT_EQ (callCount<&Functions::GetUniformLocation>(), 2);
    EXPECT_EQ (callCount<&Functions::Uniform1f>(), 1);
    EXPECT_EQ (gl.GetError(), 0u);

    // Another program asks for itself; a rebuilt program starts a new cache.
    set[ProgramId::bloomDown].location (gl, "uExposure");
    EXPECT_EQ (callCount<&Functions::GetUniformLocation>(), 3);
    // A new link may place uniforms elsewhere, so the old locations must not survive it. The
    // reference tonemap stays valid, as the set rebuilds the program in place.
    ASSERT_TRUE (set.build (gl, ProgramId::tonemap, sources.shaderSources, problems));
    EXPECT_EQ (tonemap.cachedCount(), 0u);
    tonemap.location (gl, "uExposure");
    EXPECT_EQ (callCount<&Functions::GetUniformLocation>(), 4);
    // GL only marks a program for deletion while it is in use. Unbinding it first lets the release
    // really free it.
    gl.UseProgram (0);
    set.release (gl);
}

TEST_F (Programs, ReleaseDeletesWhatTheUploadMade)
{
    Functions gl = context.functions();
    // The counters go in before the renderer gets the table, so that its upload and its release
    // are both counted.
    countCalls<&Functions::CreateProgram> (gl);
    countCalls<&Functions::DeleteProgram> (gl);
    countCalls<&Functions::GenTextures> (gl);
    countCalls<&Functions::DeleteTextures> (gl);

    Renderer renderer { gl };
    renderer.settings.roomMapSize = 256;
    ASSERT_TRUE (renderer.upload (scene, sources)) << renderer.problems;
    EXPECT_EQ (callCount<&Functions::CreateProgram>(), 14);
    EXPECT_EQ (callCount<&Functions::DeleteProgram>(), 0);
    renderer.release();
    EXPECT_EQ (callCount<&Functions::DeleteProgram>(), 14);
    // These are numbers of calls, not of textures, so each generating call needs one deleting call
    // of its own.
    EXPECT_EQ (callCount<&Functions::DeleteTextures>(), callCount<&Functions::GenTextures>());
    // After the release the renderer is back in the state it had before any upload.
    EXPECT_EQ (renderer.fullFrameReason ({}, 64, 48, {}, {}), "no scene");
}

TEST_F (Programs, ANeverUploadedRendererLeavesTheTargetUntouched)
{
    const Functions& gl = context.functions();
    // A known colour goes in first, so that even a clear to black by the renderer would show up.
    gl.BindFramebuffer (gle::FRAMEBUFFER, context.framebuffer());
    gl.ClearColor (0.2f, 0.4f, 0.6f, 1.0f);
    gl.Clear (gle::COLOR_BUFFER_BIT);
    const auto before = context.readPixels();

    Renderer renderer { gl };
    const lumivex::View view;
    renderer.render (view, 64, 48, context.framebuffer(), {}, {});
    EXPECT_FALSE (renderer.renderSky (view, 64, 48, context.framebuffer(), {}, {}));
    EXPECT_EQ (renderer.refusal, "no scene");
    EXPECT_EQ (context.readPixels(), before);
    renderer.release();
}

TEST_F (Programs, AnUploadedRendererRefusesPartialFramesUntilAFullOne)
{
    Renderer renderer { context.functions() };
    renderer.settings.roomMapSize = 256;
    ASSERT_TRUE (renderer.upload (scene, sources)) << renderer.problems;
    // The scene is uploaded now, so the reason is no longer "no scene". A partial frame builds on
    // what a full frame left behind, and none has been drawn.
    EXPECT_FALSE (renderer.renderSky ({}, 64, 48, context.framebuffer(), {}, {}));
    EXPECT_EQ (renderer.refusal, "no full frame since the shaders were made");
    renderer.release();
}

TEST_F (Programs, TheGlCheckLogsEachErrorWhileTheCountdownRuns)
{
    const Functions& gl = context.functions();
    Renderer renderer { gl };
    std::vector<std::string> lines;
    renderer.log = [&] (const std::string& line) { lines.push_back (line); };

    // Each check follows its own bad call directly, since GL only keeps the error code and the
    // stage name comes from the check that reads it.
    gl.BindTexture (0x1234, 0); // not a texture target
    renderer.checkGl ("gbuffer");
    gl.Viewport (0, 0, -1, -1); // a negative size
    renderer.checkGl ("lights");
    // Reading an error clears it, so this third check must add no line.
    renderer.checkGl ("ambient"); // nothing pending
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (lines[0], "GL error 0x500 at gbuffer\n");
    EXPECT_EQ (lines[1], "GL error 0x501 at lights\n");

    // After two full frames nothing is read, not even from a renderer built later.
    gle::countDownGlCheck();
    gle::countDownGlCheck();
    lines.clear();
    // The countdown belongs to the process and not to a renderer, so a new one does not start
    // checking again.
    Renderer later { gl };
    later.log = renderer.log;
    gl.BindTexture (0x1234, 0);
    later.checkGl ("lights");
    EXPECT_TRUE (lines.empty());
    // This call also clears the error, so none is left pending in the context.
    EXPECT_EQ (gl.GetError(), gle::INVALID_ENUM) << "the error was left unread";
}
