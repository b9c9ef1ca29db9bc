/*
 * Gives typed names to the enumerated values and bit masks passed to the entries of the
 * `Functions` table. They are plain unsigned integers, so the compiler cannot tell one group from
 * another, and some groups share values: ZERO, POINTS and NONE are all 0. An entry that takes its
 * value as GLint, such as TexParameteri, needs a conversion.
 */
#pragma once

#include "lumivex/gl/GlTypes.h"

// The GL enumerants the renderer uses, with their values from the OpenGL registry. They
// drop the GL_ prefix so that a file which also sees the system's GL macros still compiles.
// Only the renderer's own sources include this; its public headers do not.

namespace lumivex::gl
{
// Errors, strings and queries
inline constexpr GLenum INVALID_ENUM = 0x0500;
inline constexpr GLenum INVALID_VALUE = 0x0501;
inline constexpr GLenum INVALID_OPERATION = 0x0502;
inline constexpr GLenum OUT_OF_MEMORY = 0x0505;
inline constexpr GLenum INVALID_FRAMEBUFFER_OPERATION = 0x0506;
inline constexpr GLenum VENDOR = 0x1F00;
inline constexpr GLenum RENDERER = 0x1F01;
inline constexpr GLenum VERSION = 0x1F02;
inline constexpr GLenum EXTENSIONS = 0x1F03;
// A core profile rejects EXTENSIONS in GetString, so this count is read first and the names are
// then fetched one by one through GetStringi.
inline constexpr GLenum NUM_EXTENSIONS = 0x821D;
inline constexpr GLenum MAJOR_VERSION = 0x821B;
inline constexpr GLenum MINOR_VERSION = 0x821C;
inline constexpr GLenum MAX_TEXTURE_SIZE = 0x0D33;
// Only one query of this target can be active at a time, so timed spans cannot nest.
inline constexpr GLenum TIME_ELAPSED = 0x88BF;
inline constexpr GLenum QUERY_RESULT = 0x8866;
// Asking for this does not wait, whereas reading QUERY_RESULT blocks until the GPU has finished.
inline constexpr GLenum QUERY_RESULT_AVAILABLE = 0x8867;

// Shaders and programs
inline constexpr GLenum FRAGMENT_SHADER = 0x8B30;
inline constexpr GLenum VERTEX_SHADER = 0x8B31;
inline constexpr GLenum COMPILE_STATUS = 0x8B81;
inline constexpr GLenum LINK_STATUS = 0x8B82;
inline constexpr GLenum INFO_LOG_LENGTH = 0x8B84;

// Capabilities and state
inline constexpr GLenum BLEND = 0x0BE2;
inline constexpr GLenum CULL_FACE = 0x0B44;
inline constexpr GLenum DEPTH_TEST = 0x0B71;
inline constexpr GLenum SCISSOR_TEST = 0x0C11;
inline constexpr GLenum POLYGON_OFFSET_FILL = 0x8037;
inline constexpr GLenum TEXTURE_CUBE_MAP_SEAMLESS = 0x884F;
inline constexpr GLenum FRONT = 0x0404;
inline constexpr GLenum BACK = 0x0405;
inline constexpr GLenum CW = 0x0900;
inline constexpr GLenum CCW = 0x0901;
// The comparisons combine three low bits, 1 for less, 2 for equal and 4 for greater: LEQUAL is
// 0x0200 + 1 + 2 = 0x0203.
inline constexpr GLenum NEVER = 0x0200;
inline constexpr GLenum LESS = 0x0201;
inline constexpr GLenum EQUAL = 0x0202;
inline constexpr GLenum LEQUAL = 0x0203;
inline constexpr GLenum GREATER = 0x0204;
inline constexpr GLenum GEQUAL = 0x0206;
inline constexpr GLenum ALWAYS = 0x0207;
inline constexpr GLenum ZERO = 0;
inline constexpr GLenum ONE = 1;
inline constexpr GLenum SRC_ALPHA = 0x0302;
inline constexpr GLenum ONE_MINUS_SRC_ALPHA = 0x0303;
// The buffer masks are combined with a bitwise or: colour and depth together give 0x4100.
inline constexpr GLbitfield COLOR_BUFFER_BIT = 0x00004000;
inline constexpr GLbitfield DEPTH_BUFFER_BIT = 0x00000100;
inline constexpr GLbitfield STENCIL_BUFFER_BIT = 0x00000400;

// Buffers and drawing
inline constexpr GLenum ARRAY_BUFFER = 0x8892;
// This binding is stored in the bound vertex array, while ARRAY_BUFFER is context state.
inline constexpr GLenum ELEMENT_ARRAY_BUFFER = 0x8893;
inline constexpr GLenum STATIC_DRAW = 0x88E4;
inline constexpr GLenum DYNAMIC_DRAW = 0x88E8;
inline constexpr GLenum STREAM_DRAW = 0x88E0;
inline constexpr GLenum POINTS = 0x0000;
inline constexpr GLenum LINES = 0x0001;
inline constexpr GLenum LINE_LOOP = 0x0002;
inline constexpr GLenum TRIANGLES = 0x0004;
inline constexpr GLenum TRIANGLE_STRIP = 0x0005;
inline constexpr GLenum TRIANGLE_FAN = 0x0006;
inline constexpr GLenum BYTE = 0x1400;
inline constexpr GLenum UNSIGNED_BYTE = 0x1401;
inline constexpr GLenum UNSIGNED_SHORT = 0x1403;
inline constexpr GLenum INT = 0x1404;
inline constexpr GLenum UNSIGNED_INT = 0x1405;
inline constexpr GLenum FLOAT = 0x1406;
inline constexpr GLenum HALF_FLOAT = 0x140B;

// Textures
inline constexpr GLenum TEXTURE_2D = 0x0DE1;
inline constexpr GLenum TEXTURE_3D = 0x806F;
inline constexpr GLenum TEXTURE_CUBE_MAP = 0x8513;
// The six faces have consecutive values in the order +x, −x, +y, −y, +z, −z, so a loop may add the
// face index: −z is 0x8515 + 5 = 0x851A.
inline constexpr GLenum TEXTURE_CUBE_MAP_POSITIVE_X = 0x8515;
// Unit n is TEXTURE0 + n for ActiveTexture, but a sampler uniform takes the plain n.
inline constexpr GLenum TEXTURE0 = 0x84C0;
inline constexpr GLenum TEXTURE_MIN_FILTER = 0x2801;
inline constexpr GLenum TEXTURE_MAG_FILTER = 0x2800;
inline constexpr GLenum TEXTURE_WRAP_S = 0x2802;
inline constexpr GLenum TEXTURE_WRAP_T = 0x2803;
inline constexpr GLenum TEXTURE_WRAP_R = 0x8072;
inline constexpr GLenum TEXTURE_BASE_LEVEL = 0x813C;
inline constexpr GLenum TEXTURE_MAX_LEVEL = 0x813D;
inline constexpr GLenum TEXTURE_COMPARE_MODE = 0x884C;
inline constexpr GLenum TEXTURE_COMPARE_FUNC = 0x884D;
inline constexpr GLenum COMPARE_REF_TO_TEXTURE = 0x884E;
// Anisotropic filtering is an extension in GL 3.2, so support must be established before this is
// set.
inline constexpr GLenum TEXTURE_MAX_ANISOTROPY = 0x84FE;
inline constexpr GLenum NEAREST = 0x2600;
inline constexpr GLenum LINEAR = 0x2601;
// Valid for the minifying filter only; the texture needs its mipmap levels, or it is incomplete.
inline constexpr GLenum LINEAR_MIPMAP_LINEAR = 0x2703;
inline constexpr GLenum REPEAT = 0x2901;
inline constexpr GLenum CLAMP_TO_EDGE = 0x812F;
inline constexpr GLenum RED = 0x1903;
inline constexpr GLenum RGB = 0x1907;
inline constexpr GLenum RGBA = 0x1908;
inline constexpr GLenum DEPTH_COMPONENT = 0x1902;
inline constexpr GLenum RGBA8 = 0x8058;
// Sampling converts red, green and blue to linear values; alpha is stored linear.
inline constexpr GLenum SRGB8_ALPHA8 = 0x8C43;
inline constexpr GLenum RGBA16F = 0x881A;
inline constexpr GLenum RGBA32F = 0x8814;
inline constexpr GLenum DEPTH_COMPONENT24 = 0x81A6;
inline constexpr GLenum DEPTH_COMPONENT32F = 0x8CAC;
inline constexpr GLenum DEPTH24_STENCIL8 = 0x88F0;
inline constexpr GLenum PACK_ALIGNMENT = 0x0D05;
// The default is 4, so tightly packed rows need 1 when their byte length is not a multiple of 4:
// three RGB byte pixels take 9 bytes, but GL would step 12.
inline constexpr GLenum UNPACK_ALIGNMENT = 0x0CF5;

// Framebuffers
inline constexpr GLenum FRAMEBUFFER = 0x8D40;
// Binding to FRAMEBUFFER replaces both the read and the draw binding; a blit needs the two set
// separately.
inline constexpr GLenum READ_FRAMEBUFFER = 0x8CA8;
inline constexpr GLenum DRAW_FRAMEBUFFER = 0x8CA9;
inline constexpr GLenum RENDERBUFFER = 0x8D41;
inline constexpr GLenum FRAMEBUFFER_COMPLETE = 0x8CD5;
inline constexpr GLenum COLOR_ATTACHMENT0 = 0x8CE0;
inline constexpr GLenum DEPTH_ATTACHMENT = 0x8D00;
inline constexpr GLenum DEPTH_STENCIL_ATTACHMENT = 0x821A;
inline constexpr GLenum NONE = 0;
// Queries the draw binding alone, so restoring it through FRAMEBUFFER also changes the read
// binding.
inline constexpr GLenum FRAMEBUFFER_BINDING = 0x8CA6;
inline constexpr GLenum VIEWPORT = 0x0BA2;
} // namespace lumivex::gl
