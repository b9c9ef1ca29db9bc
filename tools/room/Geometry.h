#pragma once

// Small vector and matrix types and the triangle lists the room is built from. Everything
// is single precision, as the room file stores it, and computed in a fixed order so that
// two runs give the same bytes.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace roomgen
{
constexpr float pi = 3.14159265358979f;

/** Degrees to radians. */
constexpr float radians (float degrees) { return degrees * pi / 180.0f; }

/** A point or direction. */
struct V3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;

    friend V3 operator+ (V3 a, V3 b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
    friend V3 operator- (V3 a, V3 b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
    friend V3 operator- (V3 a) { return { -a.x, -a.y, -a.z }; }
    friend V3 operator* (V3 a, float s) { return { a.x * s, a.y * s, a.z * s }; }
    friend V3 operator* (float s, V3 a) { return a * s; }
    friend V3 operator/ (V3 a, float s) { return { a.x / s, a.y / s, a.z / s }; }
    friend bool operator== (const V3&, const V3&) = default;
};

/** A point in a plane (outlines, texture coordinates). */
struct V2
{
    float x = 0.0f, y = 0.0f;
};

[[nodiscard]] inline float dot (V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
[[nodiscard]] inline V3 cross (V3 a, V3 b) { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }
[[nodiscard]] inline float length (V3 a) { return std::sqrt (dot (a, a)); }
[[nodiscard]] inline V3 lerp (V3 a, V3 b, float t) { return a + (b - a) * t; }

/** `a` scaled to unit length; a zero vector stays zero. */
[[nodiscard]] inline V3 normalize (V3 a)
{
    const float l = length (a);
    return l > 0.0f ? a / l : V3 {};
}

/** A 4×4 matrix in column-major order (translation in elements 12 to 14), as the room
    file stores it. */
struct M4
{
    std::array<float, 16> m { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

    [[nodiscard]] static M4 identity() { return {}; }
    [[nodiscard]] static M4 translate (V3 t);
    [[nodiscard]] static M4 scale (V3 s);
    /** A turn of `angle` radians about `axis` (right-hand rule). */
    [[nodiscard]] static M4 rotate (V3 axis, float angle);
    /** The frame whose x, y and z axes are the given columns, placed at `origin`. */
    [[nodiscard]] static M4 basis (V3 x, V3 y, V3 z, V3 origin);
    /** A frame at `origin` whose z axis is `zAxis`; its x axis is as close to `xHint` as
        the z axis allows. */
    [[nodiscard]] static M4 alongZ (V3 origin, V3 zAxis, V3 xHint);
    /** A turn of `angle` radians about the line through `pivot` along `axis`. */
    [[nodiscard]] static M4 rotateAbout (V3 pivot, V3 axis, float angle);

    [[nodiscard]] V3 point (V3 p) const;
    [[nodiscard]] V3 direction (V3 d) const;
    /** A normal taken through the matrix (the inverse transpose of its upper 3×3), unit length. */
    [[nodiscard]] V3 normal (V3 n) const;
    /** True when the matrix mirrors (its upper 3×3 has a negative determinant). */
    [[nodiscard]] bool mirrors() const;

    friend M4 operator* (const M4& a, const M4& b);
};

/** A triangle list of one material: positions, normals and texture coordinates per
    vertex, counter-clockwise front faces. */
struct Part
{
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> uvs;
    std::vector<std::uint32_t> indices;

    [[nodiscard]] std::uint32_t vertexCount() const { return static_cast<std::uint32_t> (positions.size() / 3); }
    [[nodiscard]] std::size_t triangleCount() const { return indices.size() / 3; }
    [[nodiscard]] bool empty() const { return indices.empty(); }

    /** Appends one vertex and returns its index. */
    std::uint32_t vertex (V3 p, V3 n, V2 uv);
    void triangle (std::uint32_t a, std::uint32_t b, std::uint32_t c);
    /** Two triangles a b c and a c d. */
    void quad (std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
    /** Appends `other` taken through `transform` (a mirroring transform keeps the faces
        turned outwards). */
    void append (const Part& other, const M4& transform = M4::identity());
    /** Turns every face round (for surfaces seen from inside). */
    void flip();
};

// ---- shapes, in their own local frames; uv in metres times `uvScale` unless stated ----

/** An axis-aligned box. */
[[nodiscard]] Part box (V3 lo, V3 hi, float uvScale = 1.0f);

/** A box whose edges are rounded with `radius` (swept sphere), smooth across the bends. */
[[nodiscard]] Part roundedBox (V3 lo, V3 hi, float radius, int arcSegments = 3, float uvScale = 1.0f);

/** One point of a lathe profile: radius and height along z; `crease` splits the normal
    there (a hard edge). */
struct ProfilePoint
{
    float r = 0.0f;
    float z = 0.0f;
    bool crease = false;
};

/** A solid of revolution about z through `segments` steps, u round the axis, v along the
    profile in metres times `uvScale`. A profile point at radius 0 closes the shape. */
[[nodiscard]] Part lathe (const std::vector<ProfilePoint>& profile, int segments, float uvScale = 1.0f,
                          float startAngle = 0.0f, float sweep = 2.0f * pi);

/** A closed cylinder along z from z0 to z1. */
[[nodiscard]] Part cylinder (float radius, float z0, float z1, int segments, bool caps = true, float uvScale = 1.0f);

/** A cylinder of `radius` from `a` to `b`. */
[[nodiscard]] Part rod (V3 a, V3 b, float radius, int segments, bool caps = true, float uvScale = 1.0f);

/** A prism: a simple outline in the xy plane (counter-clockwise) swept from z0 to z1.
    `smooth` gives the sides shared normals (for curved outlines). */
[[nodiscard]] Part extrude (const std::vector<V2>& outline, float z0, float z1, bool caps = true, bool smooth = false,
                            float uvScale = 1.0f);

/** A round tube of `radius` along a polyline (cables, rails), ends closed. */
[[nodiscard]] Part tube (const std::vector<V3>& path, float radius, int segments, float uvScale = 1.0f);

/** A sphere about the origin. */
[[nodiscard]] Part sphere (float radius, int segments, int rings, float uvScale = 1.0f);

/** A flat rectangle from `corner` spanning `a` and `b`, facing a × b, uv 0..1 over it
    (times uvRepeat). */
[[nodiscard]] Part panel (V3 corner, V3 a, V3 b, V2 uvRepeat = { 1.0f, 1.0f });

/** The corners of a rounded rectangle (counter-clockwise), for extrusions. */
[[nodiscard]] std::vector<V2> roundedRect (float width, float height, float radius, int arcSegments = 4);

/** Fills a simple counter-clockwise polygon with triangles (ear clipping). */
[[nodiscard]] std::vector<std::array<std::uint32_t, 3>> triangulate (const std::vector<V2>& outline);
} // namespace roomgen
