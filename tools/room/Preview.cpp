#include "tools/room/Preview.h"

#include "tools/room/Geometry.h"
#include "tools/room/Image.h"
#include "tools/room/Parallel.h"
#include "tools/room/Sky.h"
#include "tools/room/TankLayout.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace roomgen
{
namespace
{
using Scene = lumivex::Scene;

V3 v3 (lumivex::Vec3 v) { return { v.x, v.y, v.z }; }

struct Tri
{
    V3 p[3];
    V3 n[3];
    V2 uv[3];
    int material = -1; // -2: a spring stand-in
};

constexpr int springMaterial = -2;

/** The triangles of every draw the model shows, in world space, and the four springs. */
std::vector<Tri> gather (const Scene& scene, int model, bool springs, float maxY = 1e9f)
{
    std::vector<Tri> tris;
    for (const auto& d : scene.draws)
    {
        if (d.device != 0 && d.device != model + 1)
            continue;
        M4 m;
        m.m = d.matrix;
        for (const int pi : scene.meshes[static_cast<std::size_t> (d.mesh)])
        {
            const auto& p = scene.primitives[static_cast<std::size_t> (pi)];
            // Glass is left out: the preview looks straight through windows.
            if (p.material >= 0)
            {
                const auto& material = scene.materials[static_cast<std::size_t> (p.material)];
                if (material.transmission > 0.01f || material.alphaMode == 2)
                    continue;
            }
            for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3)
            {
                Tri t;
                t.material = p.material;
                for (int k = 0; k < 3; ++k)
                {
                    const std::size_t v = p.indices[i + static_cast<std::size_t> (k)];
                    t.p[k] = m.point ({ p.positions[v * 3], p.positions[v * 3 + 1], p.positions[v * 3 + 2] });
                    t.n[k] = m.normal ({ p.normals[v * 3], p.normals[v * 3 + 1], p.normals[v * 3 + 2] });
                    t.uv[k] = { p.uvs[v * 2], p.uvs[v * 2 + 1] };
                }
                if ((t.p[0].y + t.p[1].y + t.p[2].y) / 3.0f < maxY)
                    tris.push_back (t);
            }
        }
    }
    const auto root = scene.nodes.find ("tank_root");
    if (springs && root != scene.nodes.end())
    {
        M4 r;
        r.m = root->second;
        const M4 frame = r * M4::basis ({ 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 }, {});
        for (const float y : tank::laneY)
        {
            Part coil = rod ({ -tank::barX, y, tank::laneZ }, { tank::barX, y, tank::laneZ }, tank::coilOuterRadius * 0.92f, 10);
            Part world;
            world.append (coil, frame);
            for (std::size_t i = 0; i + 2 < world.indices.size(); i += 3)
            {
                Tri t;
                t.material = springMaterial;
                for (int k = 0; k < 3; ++k)
                {
                    const std::size_t v = world.indices[i + static_cast<std::size_t> (k)];
                    t.p[k] = { world.positions[v * 3], world.positions[v * 3 + 1], world.positions[v * 3 + 2] };
                    t.n[k] = { world.normals[v * 3], world.normals[v * 3 + 1], world.normals[v * 3 + 2] };
                }
                tris.push_back (t);
            }
        }
    }
    return tris;
}

/** A camera: perspective (fov across the width) or orthographic (a box of half sizes). */
struct View
{
    V3 eye, forward, right, up;
    bool ortho = false;
    float tanX = 1.0f, tanY = 1.0f;
    float halfW = 1.0f, halfH = 1.0f;
    float near = 0.02f;

    static View perspective (V3 eye, V3 direction, V3 upHint, float fov, float aspect)
    {
        View v;
        v.eye = eye;
        v.forward = normalize (direction);
        v.right = normalize (cross (v.forward, upHint));
        v.up = cross (v.right, v.forward);
        v.tanX = std::tan (fov * 0.5f);
        v.tanY = v.tanX / aspect;
        return v;
    }

    static View orthographic (V3 centre, V3 forward, V3 up, float halfW, float halfH, float depth)
    {
        View v;
        v.forward = normalize (forward);
        v.up = normalize (up);
        v.right = normalize (cross (v.forward, v.up));
        v.up = cross (v.right, v.forward);
        v.eye = centre - v.forward * depth;
        v.ortho = true;
        v.halfW = halfW;
        v.halfH = halfH;
        return v;
    }

    /** The view-space point: x right, y up, z the distance along forward. */
    [[nodiscard]] V3 toView (V3 p) const
    {
        const V3 d = p - eye;
        return { dot (d, right), dot (d, up), dot (d, forward) };
    }
};

struct Fragment
{
    float depth = 1e30f;
    int tri = -1;
    float b1 = 0.0f, b2 = 0.0f;
};

struct ClipVertex
{
    V3 q;    // view space
    V3 bary; // against the source triangle
};

/** Rasterises every triangle into a buffer of nearest fragments. `mirror` draws the world
    mirrored in the deck's plane and keeps only what stands above the deck. */
std::vector<Fragment> rasterise (const std::vector<Tri>& tris, const View& view, int width, int height, int threads, bool mirror = false)
{
    std::vector<Fragment> buffer (static_cast<std::size_t> (width) * static_cast<std::size_t> (height));
    const int bands = std::max (1, threads * 4);
    parallelFor (bands, threads, [&] (int band)
    {
        const int y0 = band * height / bands, y1 = (band + 1) * height / bands;
        std::vector<ClipVertex> poly, clipped;
        for (std::size_t t = 0; t < tris.size(); ++t)
        {
            const Tri& tri = tris[t];
            poly.clear();
            for (int k = 0; k < 3; ++k)
            {
                V3 p = tri.p[k];
                if (mirror)
                    p.y = -p.y;
                poly.push_back ({ view.toView (p), { k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f } });
            }
            if (! view.ortho)
            {
                clipped.clear();
                for (std::size_t i = 0; i < poly.size(); ++i)
                {
                    const auto& a = poly[i];
                    const auto& b = poly[(i + 1) % poly.size()];
                    const bool ina = a.q.z >= view.near, inb = b.q.z >= view.near;
                    if (ina)
                        clipped.push_back (a);
                    if (ina != inb)
                    {
                        const float s = (view.near - a.q.z) / (b.q.z - a.q.z);
                        clipped.push_back ({ lerp (a.q, b.q, s), lerp (a.bary, b.bary, s) });
                    }
                }
                poly.swap (clipped);
                if (poly.size() < 3)
                    continue;
            }
            // Screen positions and the reciprocal depths that perspective-correct the weights.
            struct S
            {
                float x, y, invw, z;
            };
            S s[8];
            const std::size_t n = std::min<std::size_t> (poly.size(), 8);
            float minY = 1e30f, maxY = -1e30f;
            for (std::size_t i = 0; i < n; ++i)
            {
                const V3 q = poly[i].q;
                if (view.ortho)
                    s[i] = { (q.x / view.halfW * 0.5f + 0.5f) * static_cast<float> (width), (0.5f - q.y / view.halfH * 0.5f) * static_cast<float> (height), 1.0f, q.z };
                else
                    s[i] = { (q.x / q.z / view.tanX * 0.5f + 0.5f) * static_cast<float> (width), (0.5f - q.y / q.z / view.tanY * 0.5f) * static_cast<float> (height), 1.0f / q.z, q.z };
                minY = std::min (minY, s[i].y);
                maxY = std::max (maxY, s[i].y);
            }
            if (maxY < static_cast<float> (y0) || minY > static_cast<float> (y1))
                continue;
            for (std::size_t f = 1; f + 1 < n; ++f)
            {
                const S a = s[0], b = s[f], c = s[f + 1];
                const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                if (std::abs (area) < 1e-12f)
                    continue;
                const int bx0 = std::max (0, static_cast<int> (std::floor (std::min ({ a.x, b.x, c.x }))));
                const int bx1 = std::min (width - 1, static_cast<int> (std::ceil (std::max ({ a.x, b.x, c.x }))));
                const int by0 = std::max (y0, static_cast<int> (std::floor (std::min ({ a.y, b.y, c.y }))));
                const int by1 = std::min (y1 - 1, static_cast<int> (std::ceil (std::max ({ a.y, b.y, c.y }))));
                for (int y = by0; y <= by1; ++y)
                    for (int x = bx0; x <= bx1; ++x)
                    {
                        const float px = static_cast<float> (x) + 0.5f, py = static_cast<float> (y) + 0.5f;
                        const float l0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                        const float l1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                        const float l2 = 1.0f - l0 - l1;
                        if (l0 < 0.0f || l1 < 0.0f || l2 < 0.0f)
                            continue;
                        const float w0 = l0 * a.invw, w1 = l1 * b.invw, w2 = l2 * c.invw, sum = w0 + w1 + w2;
                        const float depth = view.ortho ? l0 * a.z + l1 * b.z + l2 * c.z : 1.0f / sum;
                        auto& frag = buffer[static_cast<std::size_t> (y) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x)];
                        if (depth >= frag.depth || depth < 0.0f)
                            continue;
                        const V3 bary = (poly[0].bary * w0 + poly[f].bary * w1 + poly[f + 1].bary * w2) / sum;
                        if (mirror && tri.p[0].y * bary.x + tri.p[1].y * bary.y + tri.p[2].y * bary.z < 0.006f)
                            continue;
                        frag = { depth, static_cast<int> (t), bary.y, bary.z };
                    }
            }
        }
    });
    return buffer;
}

// The palette the renderer starts with ("nebula"): group colour and strength.
struct Group
{
    V3 colour;
    float strength;
};

const std::map<std::string, Group> palette { { "line", { { 0.42f, 0.1f, 1.0f }, 1.0f } },
                                             { "bar", { { 0.5f, 0.35f, 1.0f }, 0.7f } },
                                             { "dot", { { 1.0f, 0.05f, 0.03f }, 1.0f } },
                                             { "work", { { 1.0f, 0.2f, 0.25f }, 0.03f } } };

float srgbToLinear (float s) { return s <= 0.04045f ? s / 12.92f : std::pow ((s + 0.055f) / 1.055f, 2.4f); }

float linearToSrgb (float l)
{
    l = std::clamp (l, 0.0f, 1.0f);
    return l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow (l, 1.0f / 2.4f) - 0.055f;
}

struct Shader
{
    const Scene& scene;
    const std::vector<Tri>& tris;
    View sunRoom, sunFocus;
    std::vector<Fragment> roomMap, focusMap;
    int mapSize = 2048;

    /** Bilinear, repeating; colour textures are decoded from sRGB. */
    std::array<float, 4> sample (const Scene::TextureSlot& slot, V2 uv, bool srgb) const
    {
        if (slot.image < 0 || static_cast<std::size_t> (slot.image) >= scene.textures.size())
            return { 1, 1, 1, 1 };
        const auto& t = scene.textures[static_cast<std::size_t> (slot.image)];
        if (t.pixels.empty())
            return { 1, 1, 1, 1 };
        const float u = (uv.x * slot.scale[0] + slot.offset[0]) * static_cast<float> (t.width) - 0.5f;
        const float v = (uv.y * slot.scale[1] + slot.offset[1]) * static_cast<float> (t.height) - 0.5f;
        const int x0 = static_cast<int> (std::floor (u)), y0 = static_cast<int> (std::floor (v));
        const float fx = u - std::floor (u), fy = v - std::floor (v);
        std::array<float, 4> out {};
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
            {
                const int x = ((x0 + i) % t.width + t.width) % t.width, y = ((y0 + j) % t.height + t.height) % t.height;
                const float w = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
                const auto* p = t.pixels.data() + (static_cast<std::size_t> (y) * static_cast<std::size_t> (t.width) + static_cast<std::size_t> (x)) * 4;
                for (int c = 0; c < 4; ++c)
                {
                    const float value = static_cast<float> (p[c]) / 255.0f;
                    out[static_cast<std::size_t> (c)] += w * (srgb && c < 3 ? srgbToLinear (value) : value);
                }
            }
        return out;
    }

    float shadow (const View& map, const std::vector<Fragment>& depth, V3 p, V3 n, float bias) const
    {
        const V3 q = map.toView (p + n * bias);
        const float fx = (q.x / map.halfW * 0.5f + 0.5f) * static_cast<float> (mapSize), fy = (0.5f - q.y / map.halfH * 0.5f) * static_cast<float> (mapSize);
        if (fx < 1 || fy < 1 || fx >= static_cast<float> (mapSize - 1) || fy >= static_cast<float> (mapSize - 1))
            return -1.0f;
        float lit = 0.0f;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
            {
                const auto& f = depth[static_cast<std::size_t> (static_cast<int> (fy) + j) * static_cast<std::size_t> (mapSize) + static_cast<std::size_t> (static_cast<int> (fx) + i)];
                lit += q.z <= f.depth + bias ? 1.0f : 0.0f;
            }
        return lit / 9.0f;
    }

    V3 sky (V3 dir) const
    {
        V3 colour {};
        if (scene.skyImage >= 0)
        {
            const auto& t = scene.textures[static_cast<std::size_t> (scene.skyImage)];
            if (! t.floatPixels.empty())
            {
                const float bx = dir.x, by = -dir.z, bz = dir.y;
                const float u = 0.5f - std::atan2 (by, bx) / (2.0f * pi), v = 0.5f + std::asin (std::clamp (bz, -1.0f, 1.0f)) / pi;
                // Bilinear, as the renderer's sampler reads it.
                const float fx = u * static_cast<float> (t.width) - 0.5f, fy = (1.0f - v) * static_cast<float> (t.height) - 0.5f;
                const int x0 = static_cast<int> (std::floor (fx)), y0 = static_cast<int> (std::floor (fy));
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i)
                    {
                        const int x = ((x0 + i) % t.width + t.width) % t.width, y = std::clamp (y0 + j, 0, t.height - 1);
                        const float w = (i ? fx - std::floor (fx) : 1 - (fx - std::floor (fx))) * (j ? fy - std::floor (fy) : 1 - (fy - std::floor (fy)));
                        const float* p = t.floatPixels.data() + (static_cast<std::size_t> (y) * static_cast<std::size_t> (t.width) + static_cast<std::size_t> (x)) * 4;
                        colour = colour + V3 { p[0], p[1], p[2] } * w;
                    }
            }
        }
        // Planets as the sky shader draws them: spheres lit by the main sun.
        const V3 sunDir = normalize (v3 (scene.sun.direction));
        for (std::size_t i = 0; i < std::min<std::size_t> (scene.planets.size(), 3); ++i)
        {
            const auto& pl = scene.planets[i];
            const V3 c = v3 (pl.centre);
            const float dist = length (c), r = pl.radius / dist, b = dot (dir, c / dist);
            const float h = b * b - (1.0f - r * r);
            if (h < 0.0f || b < 0.0f)
                continue;
            const float t = b - std::sqrt (h);
            const V3 nrm = normalize (dir * t - c / dist);
            // The map, as the renderer reads it, without the spin and tilts (small here).
            const V3 q { nrm.x, -nrm.z, nrm.y };
            const V2 uv { std::atan2 (q.y, q.x) / (2.0f * pi) + 0.5f, 1.0f - (0.5f + std::asin (std::clamp (q.z, -1.0f, 1.0f)) / pi) };
            Scene::TextureSlot s;
            s.image = pl.image;
            const auto a = sample (s, uv, true);
            const float lit = std::max (dot (nrm, -sunDir), 0.0f) / pi * scene.sun.power * pl.albedo;
            const float edge = std::clamp (h / (0.02f * r * r), 0.0f, 1.0f);
            const V3 sc = v3 (scene.sun.color);
            colour = lerp (colour, V3 { a[0] * sc.x, a[1] * sc.y, a[2] * sc.z } * lit, edge);
        }
        return colour;
    }

    V3 shade (const Fragment& f, const View& view, bool mirror) const
    {
        const Tri& t = tris[static_cast<std::size_t> (f.tri)];
        const float b0 = 1.0f - f.b1 - f.b2;
        const V3 p = t.p[0] * b0 + t.p[1] * f.b1 + t.p[2] * f.b2;
        V3 n = normalize (t.n[0] * b0 + t.n[1] * f.b1 + t.n[2] * f.b2);
        const V2 uv { t.uv[0].x * b0 + t.uv[1].x * f.b1 + t.uv[2].x * f.b2, t.uv[0].y * b0 + t.uv[1].y * f.b1 + t.uv[2].y * f.b2 };
        V3 eye = view.eye;
        if (mirror)
            eye.y = -eye.y;
        const V3 toEye = view.ortho ? -view.forward : normalize (eye - p);
        if (dot (n, toEye) < 0.0f)
            n = -n;

        V3 albedo { 0.6f, 0.61f, 0.62f }, emission {};
        float metal = 1.0f, rough = 0.3f;
        if (t.material >= 0)
        {
            const auto& m = scene.materials[static_cast<std::size_t> (t.material)];
            const auto base = sample (m.baseTexture, uv, true);
            albedo = { m.baseColor[0] * base[0], m.baseColor[1] * base[1], m.baseColor[2] * base[2] };
            const auto mr = sample (m.metalRoughTexture, uv, false);
            metal = std::clamp (m.metallic * mr[2], 0.0f, 1.0f);
            rough = std::clamp (m.roughness * mr[1], 0.03f, 1.0f);
            emission = v3 (m.emissive) * m.emissiveStrength;
            const auto group = palette.find (m.lampSwitch);
            if (group != palette.end())
            {
                albedo = group->second.colour;
                emission = group->second.colour * (m.switchStrength * group->second.strength);
            }
        }

        const V3 diffuse = albedo * (1.0f - metal) + albedo * (metal * 0.3f);
        // The sun, shadowed by the focus map near the tank and the room map elsewhere.
        const V3 toSun = -normalize (v3 (scene.sun.direction));
        float sunLit = std::max (dot (n, toSun), 0.0f);
        if (sunLit > 0.0f && scene.sunOn)
        {
            float s = shadow (sunFocus, focusMap, p, n, 0.0015f);
            if (s < 0.0f)
                s = shadow (sunRoom, roomMap, p, n, 0.02f);
            sunLit *= std::max (s, 0.0f);
        }
        V3 light = v3 (scene.sun.color) * (scene.sun.power * sunLit);
        V3 highlight = v3 (scene.sun.color) * (scene.sun.power * sunLit * std::pow (std::max (dot (n, normalize (toSun + toEye)), 0.0f), 2.0f / std::max (rough * rough, 0.002f)) * 0.25f);
        for (const auto& l : scene.lamps)
        {
            V3 colour = v3 (l.color);
            float power = l.power;
            const auto group = palette.find (l.lampSwitch);
            if (group != palette.end())
            {
                colour = group->second.colour;
                power *= group->second.strength;
            }
            const V3 d = v3 (l.position) - p;
            const float dd = std::max (dot (d, d), 1e-4f), dist = std::sqrt (dd);
            const V3 L = d / dist;
            const float cs = std::max (dot (n, L), 0.0f);
            float e = 0.0f;
            const float cl = -dot (L, v3 (l.direction));
            if (l.kind == 2)
                e = power / pi * std::max (cl, 0.0f);
            else if (l.kind == 1)
            {
                const float cosHalf = std::cos (radians (l.spotAngle) * 0.5f);
                const float width = std::max ((1.0f - cosHalf) * l.spotBlend, 1e-4f);
                e = power / (4.0f * pi) * std::clamp ((cl - cosHalf) / width, 0.0f, 1.0f);
            }
            else
                e = power / (4.0f * pi);
            light = light + colour * (e * cs / dd);
        }
        light = light + V3 { 0.05f, 0.05f, 0.06f } * (0.6f + 0.4f * n.y);
        V3 colour = emission + V3 { diffuse.x * light.x, diffuse.y * light.y, diffuse.z * light.z } / pi + highlight * (0.04f + metal * 0.5f);
        return colour;
    }
};

std::vector<std::uint8_t> toneMap (const std::vector<V3>& hdr)
{
    std::vector<std::uint8_t> out (hdr.size() * 3);
    for (std::size_t i = 0; i < hdr.size(); ++i)
    {
        const float c[3] = { hdr[i].x, hdr[i].y, hdr[i].z };
        for (int k = 0; k < 3; ++k)
        {
            const float x = std::max (c[k], 0.0f) * 1.6f;
            const float y = (x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f);
            out[i * 3 + static_cast<std::size_t> (k)] = static_cast<std::uint8_t> (std::lround (linearToSrgb (y) * 255.0f));
        }
    }
    return out;
}

Shader makeShader (const Scene& scene, const std::vector<Tri>& tris, int threads)
{
    Shader s { scene, tris, {}, {}, {}, {} };
    const V3 d = normalize (v3 (scene.sun.direction));
    const V3 up = std::abs (d.y) > 0.95f ? V3 { 1, 0, 0 } : V3 { 0, 1, 0 };
    const V3 lo = v3 (scene.boundsMin), hi = v3 (scene.boundsMax), centre = (lo + hi) * 0.5f;
    const float radius = length (hi - centre);
    s.sunRoom = View::orthographic (centre, d, up, radius, radius, radius * 2.0f);
    s.sunFocus = View::orthographic ({ 0.04f, 0.05f, 0.0f }, d, up, 0.6f, 0.6f, 20.0f);
    s.roomMap = rasterise (tris, s.sunRoom, s.mapSize, s.mapSize, threads);
    s.focusMap = rasterise (tris, s.sunFocus, s.mapSize, s.mapSize, threads);
    return s;
}

std::vector<std::uint8_t> render (const Shader& shader, const View& view, int width, int height, int threads, bool withSky)
{
    const auto frags = rasterise (shader.tris, view, width, height, threads);
    const auto mirror = view.ortho ? std::vector<Fragment> {} : rasterise (shader.tris, view, width, height, threads, true);
    std::vector<V3> hdr (frags.size());
    parallelFor (height, threads, [&] (int y)
    {
        for (int x = 0; x < width; ++x)
        {
            const std::size_t i = static_cast<std::size_t> (y) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x);
            const auto& f = frags[i];
            if (f.tri < 0)
            {
                const float sx = ((static_cast<float> (x) + 0.5f) / static_cast<float> (width) * 2.0f - 1.0f) * view.tanX;
                const float sy = (1.0f - (static_cast<float> (y) + 0.5f) / static_cast<float> (height) * 2.0f) * view.tanY;
                hdr[i] = withSky ? shader.sky (normalize (view.forward + view.right * sx + view.up * sy)) : V3 { 0.9f, 0.9f, 0.92f };
                continue;
            }
            V3 c = shader.shade (f, view, false);
            const Tri& t = shader.tris[static_cast<std::size_t> (f.tri)];
            if (! mirror.empty() && t.material >= 0)
            {
                const auto& m = shader.scene.materials[static_cast<std::size_t> (t.material)];
                const float b0 = 1.0f - f.b1 - f.b2;
                const V3 p = t.p[0] * b0 + t.p[1] * f.b1 + t.p[2] * f.b2;
                const V3 n = normalize (t.n[0] * b0 + t.n[1] * f.b1 + t.n[2] * f.b2);
                if (m.coat > 0.0f && n.y > 0.7f && std::abs (p.y) < 0.03f)
                {
                    const float nv = std::max (dot (n, normalize (view.eye - p)), 1e-4f);
                    const float fresnel = 0.04f + 0.96f * std::pow (1.0f - nv, 5.0f);
                    const auto& mf = mirror[i];
                    V3 reflected;
                    if (mf.tri >= 0)
                        reflected = shader.shade (mf, view, true);
                    else
                    {
                        const float sx = ((static_cast<float> (x) + 0.5f) / static_cast<float> (width) * 2.0f - 1.0f) * view.tanX;
                        const float sy = (1.0f - (static_cast<float> (y) + 0.5f) / static_cast<float> (height) * 2.0f) * view.tanY;
                        V3 dir = normalize (view.forward + view.right * sx + view.up * sy);
                        dir.y = -dir.y;
                        reflected = shader.sky (dir);
                    }
                    c = c + reflected * (m.coat * fresnel);
                }
            }
            hdr[i] = c;
        }
    });
    return toneMap (hdr);
}

int tankModelFor (const std::string& cameraName) { return cameraName.find ("mk2") != std::string::npos ? 1 : 0; }
} // namespace

bool fillSkyPixels (Scene& scene, const std::vector<std::uint8_t>& png)
{
    if (scene.skyImage < 0)
        return false;
    auto& t = scene.textures[static_cast<std::size_t> (scene.skyImage)];
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (! png_image_begin_read_from_memory (&image, png.data(), png.size()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgbe (PNG_IMAGE_SIZE (image));
    if (! png_image_finish_read (&image, nullptr, rgbe.data(), 0, nullptr) || static_cast<int> (image.width) != t.width
        || static_cast<int> (image.height) != t.height)
        return false;
    t.floatPixels.resize (rgbe.size());
    for (std::size_t i = 0; i < rgbe.size(); i += 4)
    {
        const V3 c = decodeRgbe (rgbe.data() + i);
        t.floatPixels[i] = c.x;
        t.floatPixels[i + 1] = c.y;
        t.floatPixels[i + 2] = c.z;
        t.floatPixels[i + 3] = 1.0f;
    }
    return true;
}

std::vector<std::uint8_t> renderPreview (const Scene& scene, const Scene::Camera& camera, int model, int width, int height, int threads)
{
    const auto tris = gather (scene, model, true);
    const Shader shader = makeShader (scene, tris, threads);
    const float fov = 2.0f * std::atan (camera.sensor * 0.5f / camera.focalLength);
    const View view = View::perspective (v3 (camera.position), v3 (camera.direction), v3 (camera.up), fov,
                                         static_cast<float> (width) / static_cast<float> (height));
    return render (shader, view, width, height, threads, true);
}

bool writePreviews (const Scene& scene, const std::string& folder, int threads)
{
    const auto save = [&] (const std::string& name, const std::vector<std::uint8_t>& rgb, int w, int h)
    {
        std::vector<std::uint8_t> png;
        return encodePng (rgb, w, h, false, png) && writeFile (folder + "/" + name, png);
    };
    bool ok = true;
    for (int model = 0; model < 2; ++model)
    {
        const auto tris = gather (scene, model, true);
        const Shader shader = makeShader (scene, tris, threads);
        for (const auto& c : scene.cameras)
        {
            if (tankModelFor (c.name) != model)
                continue;
            const float fov = 2.0f * std::atan (c.sensor * 0.5f / c.focalLength);
            const View view = View::perspective (v3 (c.position), v3 (c.direction), v3 (c.up), fov, 2.0f);
            ok = save ("preview_" + c.name + ".png", render (shader, view, 1200, 600, threads, true), 1200, 600) && ok;
        }
        // The tank drawn from above and from the front, orthographic.
        const char* modelName = model == 0 ? "mk1" : "mk2";
        const View top = View::orthographic ({ 0.045f, 0.1f, -0.0f }, { 0, -1, 0 }, { 0, 0, -1 }, 0.32f, 0.16f, 1.0f);
        ok = save (std::string ("preview_tank_top_") + modelName + ".png", render (shader, top, 1400, 700, threads, false), 1400, 700) && ok;
        const View front = View::orthographic ({ 0.045f, 0.045f, 0.0f }, { 0, 0, -1 }, { 0, 1, 0 }, 0.32f, 0.06f, 1.0f);
        ok = save (std::string ("preview_tank_front_") + modelName + ".png", render (shader, front, 1600, 300, threads, false), 1600, 300) && ok;
    }

    // A plan of the room below the beams, with the lamps and cameras marked.
    const auto tris = gather (scene, 1, true, 2.3f);
    const Shader shader = makeShader (scene, tris, threads);
    const V3 lo = v3 (scene.boundsMin), hi = v3 (scene.boundsMax);
    const float halfW = (hi.x - lo.x) * 0.5f, halfH = (hi.z - lo.z) * 0.5f;
    constexpr int planW = 832;
    const int planH = static_cast<int> (static_cast<float> (planW) * halfH / halfW);
    const View plan = View::orthographic ({ (lo.x + hi.x) * 0.5f, 2.4f, (lo.z + hi.z) * 0.5f }, { 0, -1, 0 }, { 0, 0, -1 }, halfW, halfH, 1.0f);
    const auto rgb = render (shader, plan, planW, planH, threads, false);
    Image marks (planW, planH);
    for (std::size_t i = 0; i < rgb.size() / 3; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            marks.pixels[i * 4 + k] = static_cast<float> (rgb[i * 3 + k]) / 255.0f;
    const auto toPlan = [&] (V3 p) { return V2 { (p.x - lo.x) / (hi.x - lo.x) * static_cast<float> (planW), (p.z - lo.z) / (hi.z - lo.z) * static_cast<float> (planH) }; };
    for (const auto& l : scene.lamps)
    {
        const V2 at = toPlan (v3 (l.position));
        marks.disc (at.x, at.y, l.kind == 2 ? 5.0f : 7.0f, l.kind == 2 ? V3 { 0.3f, 0.5f, 1.0f } : V3 { 1.0f, 0.85f, 0.2f });
    }
    for (const auto& c : scene.cameras)
    {
        const V2 at = toPlan (v3 (c.position)), to = toPlan (v3 (c.position) + normalize (v3 (c.direction)) * 0.4f);
        marks.line (at.x, at.y, to.x, to.y, 2.0f, { 1.0f, 0.2f, 0.2f });
        marks.disc (at.x, at.y, 4.0f, { 1.0f, 0.2f, 0.2f });
    }
    const V2 sunFrom = toPlan (V3 { 0, 0, 0 } - normalize (v3 (scene.sun.direction)) * 3.0f), sunTo = toPlan ({ 0, 0, 0 });
    marks.line (sunFrom.x, sunFrom.y, sunTo.x, sunTo.y, 3.0f, { 1.0f, 0.6f, 0.1f });
    std::vector<std::uint8_t> planRgb (static_cast<std::size_t> (planW) * static_cast<std::size_t> (planH) * 3);
    for (std::size_t i = 0; i < planRgb.size() / 3; ++i)
        for (int k = 0; k < 3; ++k)
            planRgb[i * 3 + static_cast<std::size_t> (k)] = static_cast<std::uint8_t> (std::lround (std::clamp (marks.pixels[i * 4 + static_cast<std::size_t> (k)], 0.0f, 1.0f) * 255.0f));
    ok = save ("preview_plan.png", planRgb, planW, planH) && ok;
    return ok;
}
} // namespace roomgen
