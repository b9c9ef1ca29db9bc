// The headless GL context that tests and tools draw with: no display, OpenGL 3.2 core or
// later, an offscreen framebuffer that reads back what was drawn. A machine without the
// context fails here; nothing is skipped.

#include "lumivex/gl/GlEnums.h"
#include "tools/headless/HeadlessGl.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gle = lumivex::gl;
using verdell::tools::HeadlessGl;

TEST (HeadlessGl, OpensWithoutADisplayAndReadsBackWhatWasDrawn)
{
    unsetenv ("DISPLAY");
    HeadlessGl context;
    ASSERT_TRUE (context.open (64, 48)) << context.lastError();
    const auto& gl = context.functions();
    EXPECT_TRUE (gl.complete());

    gle::GLint major = 0;
    gle::GLint minor = 0;
    gl.GetIntegerv (gle::MAJOR_VERSION, &major);
    gl.GetIntegerv (gle::MINOR_VERSION, &minor);
    EXPECT_GE (major * 10 + minor, 32) << context.rendererName();

    gl.BindFramebuffer (gle::FRAMEBUFFER, context.framebuffer());
    gl.ClearColor (1.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear (gle::COLOR_BUFFER_BIT);
    // The lower half in blue, so the read-back's row order shows.
    gl.Enable (gle::SCISSOR_TEST);
    gl.Scissor (0, 0, 64, 24);
    gl.ClearColor (0.0f, 0.0f, 1.0f, 1.0f);
    gl.Clear (gle::COLOR_BUFFER_BIT);
    gl.Disable (gle::SCISSOR_TEST);

    const auto pixels = context.readPixels();
    ASSERT_EQ (pixels.size(), 64u * 48u * 4u);
    EXPECT_EQ (pixels[0], 255); // the top row is red
    EXPECT_EQ (pixels[2], 0);
    const std::size_t bottom = (47u * 64u) * 4u;
    EXPECT_EQ (pixels[bottom], 0); // the bottom row is blue
    EXPECT_EQ (pixels[bottom + 2], 255);
    EXPECT_EQ (gl.GetError(), 0u);

    ASSERT_TRUE (context.resize (160, 90)) << context.lastError();
    EXPECT_EQ (context.readPixels().size(), 160u * 90u * 4u);
    EXPECT_FALSE (context.resize (0, 90));
    EXPECT_FALSE (context.lastError().empty());
}

TEST (HeadlessGl, TwoContextsLiveSideBySide)
{
    HeadlessGl first;
    HeadlessGl second;
    ASSERT_TRUE (first.open (64, 48)) << first.lastError();
    ASSERT_TRUE (second.open (80, 60)) << second.lastError();
    ASSERT_TRUE (first.makeCurrent()) << first.lastError();
    EXPECT_EQ (first.readPixels().size(), 64u * 48u * 4u);
    EXPECT_EQ (first.functions().GetError(), 0u);
}
