/*
 * Sets up a program to read the G-buffer and draws one triangle over the target; callers do the
 * first, add their own uniforms and textures from unit 4 up, then draw.
 */
#include "lumivex/passes/FullScreen.h"

#include "lumivex/gl/GlEnums.h"

namespace lumivex::passes
{
void useGBufferReader (const gl::Functions& gl, gl::Program& program, const gl::TargetSet& targets, const ViewSetup& setup)
{
    gl.UseProgram (program.id());
    const gl::GLuint textures[4] { targets.albedo.get(), targets.normal.get(), targets.coat.get(), targets.depth.get() };
    const char* names[4] { "gAlbedo", "gNormal", "gCoat", "gDepth" };
    for (gl::GLuint unit = 0; unit < 4; ++unit)
    {
        gl.ActiveTexture (gl::TEXTURE0 + unit);
        gl.BindTexture (gl::TEXTURE_2D, textures[unit]);
        program.set (gl, names[unit], static_cast<gl::GLint> (unit));
    }
    program.setMatrix (gl, "uInvViewProj", setup.invViewProj);
    program.set (gl, "uEye", setup.eye.x, setup.eye.y, setup.eye.z);
    // The casts matter: integer division would give 0 for sizes above 1.
    program.set (gl, "uInvSize", 1.0f / static_cast<float> (targets.width), 1.0f / static_cast<float> (targets.height));
}

void drawFullScreen (const gl::Functions& gl, gl::GLuint emptyArray)
{
    // No vertex data is read, but a core-profile context still needs a vertex array bound to draw.
    gl.BindVertexArray (emptyArray);
    gl.DrawArrays (gl::TRIANGLES, 0, 3);
    gl.BindVertexArray (0);
}
} // namespace lumivex::passes
