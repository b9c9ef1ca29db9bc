#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lumivex
{
/** Three single-precision floats: a point or a direction, in metres where it is a place. */
struct Vec3
{
    float x = 0.0f; ///< first component
    float y = 0.0f; ///< second component (up, in world space)
    float z = 0.0f; ///< third component

    /** Component-wise equality. */
    friend bool operator== (const Vec3&, const Vec3&) = default;
};

/** A 4×4 single-precision matrix in column-major order, translation in elements 12 to 14. */
using Matrix = std::array<float, 16>;

/** The in-memory room: images, materials, geometry, placed objects, lights, viewpoints,
    sky and named nodes. World space is right-handed with y up, in metres. Indices into
    other tables are signed, -1 meaning "none" where the room allows it.

    A plain record with public members. It is filled once, then shared read-only; only the
    pixel buffers of the texture table change later (filled and freed by the texture
    decoder under its lock). It moves but never copies: it can hold a whole room. */
struct Scene
{
    /** One image of the room: its stated size, and pixel buffers that stay empty until
        the room's textures are decoded. */
    struct Texture
    {
        std::int32_t width = 0;           ///< pixel width as the room file states it
        std::int32_t height = 0;          ///< pixel height as the room file states it
        bool isFloat = false;             ///< stored inside the room file (the sky): float pixels
        std::vector<std::uint8_t> pixels; ///< RGBA8, straight alpha, rows from the top
        std::vector<float> floatPixels;   ///< RGBA32F, alpha 1, rows from the top

        /** Field-wise equality. */
        friend bool operator== (const Texture&, const Texture&) = default;
    };

    /** One map of a material: which image, and the uv transform uv × scale + offset. */
    struct TextureSlot
    {
        std::int32_t image = -1;                    ///< index into `textures`, -1 none
        std::array<float, 2> offset { 0.0f, 0.0f }; ///< added after scaling
        std::array<float, 2> scale { 1.0f, 1.0f };  ///< applied first

        /** Field-wise equality. */
        friend bool operator== (const TextureSlot&, const TextureSlot&) = default;
    };

    /** A surface description; the metal-roughness map has roughness in green, metalness in blue. */
    struct Material
    {
        std::string name;                  ///< material name
        std::string family;                ///< shared base material this one refines
        std::string lampSwitch;            ///< empty, or the lamp switch the emission follows
        std::array<float, 4> baseColor {}; ///< linear RGBA factor
        float metallic = 0.0f;             ///< factor, 0..1
        float roughness = 0.0f;            ///< factor on the texture's roughness
        float normalScale = 0.0f;          ///< strength of the normal map's x and y
        Vec3 emissive;                     ///< emission colour
        float emissiveStrength = 0.0f;     ///< factor on `emissive`
        float switchStrength = 0.0f;       ///< emission strength while a known switch drives it
        float coat = 0.0f;                 ///< clear-coat weight
        float coatRoughness = 0.0f;        ///< clear-coat roughness
        float transmission = 0.0f;         ///< above 0.01 the material is glass
        float alphaCutoff = 0.0f;          ///< alpha-test threshold, mask mode only
        std::int32_t alphaMode = 0;        ///< 0 opaque, 1 mask, 2 blend
        bool doubleSided = false;          ///< false: back faces are culled
        TextureSlot baseTexture;           ///< base colour map
        TextureSlot metalRoughTexture;     ///< metal-roughness map
        TextureSlot normalTexture;         ///< normal map
        TextureSlot emissiveTexture;       ///< emission map

        /** Field-wise equality. */
        friend bool operator== (const Material&, const Material&) = default;
    };

    /** A triangle list in object space with one material. */
    struct Primitive
    {
        std::vector<float> positions;       ///< 3 a vertex
        std::vector<float> normals;         ///< 3 a vertex
        std::vector<float> uvs;             ///< 2 a vertex
        std::vector<std::uint32_t> indices; ///< 3 a triangle, into the vertices
        std::int32_t material = -1;         ///< index into `materials`, -1 none
        Vec3 min;                           ///< object-space lower corner
        Vec3 max;                           ///< object-space upper corner

        /** Field-wise equality. */
        friend bool operator== (const Primitive&, const Primitive&) = default;
    };

    /** One placed instance of a mesh; its full node path is "/" + path + name + "/". */
    struct Draw
    {
        std::int32_t mesh = 0;   ///< index into `meshes`
        Matrix matrix {};        ///< object to world
        std::string name;        ///< node name of the instance
        std::string path;        ///< parent node names from the root, each followed by "/"
        std::int32_t device = 0; ///< 0 both tank models, 1 MK-I only, 2 MK-II only

        /** Field-wise equality. */
        friend bool operator== (const Draw&, const Draw&) = default;
    };

    /** A lamp of the room, or a sun. */
    struct Lamp
    {
        std::int32_t kind = 0;           ///< 0 point, 1 spot, 2 area, 3 sun
        std::string name;                ///< lamp name
        std::string lampSwitch;          ///< empty, or the switch the lamp belongs to
        Vec3 position;                   ///< world position
        Vec3 direction;                  ///< unit vector it shines along
        Vec3 right;                      ///< own x axis (an area lamp's side)
        Vec3 up;                         ///< own y axis (an area lamp's other side)
        Vec3 color { 1.0f, 1.0f, 1.0f }; ///< linear colour
        float power = 0.0f;              ///< watts; W/m² for a sun
        float spotAngle = 45.0f;         ///< full cone angle of a spot, degrees
        float spotBlend = 0.0f;          ///< soft edge, fraction of (1 − cos half angle)
        float sizeX = 0.0f;              ///< area lamp width, m
        float sizeY = 0.0f;              ///< area lamp height, m
        float radius = 0.0f;             ///< source radius of point and spot lamps, m
        bool glossy = true;              ///< shows in glossy reflections

        /** Field-wise equality. */
        friend bool operator== (const Lamp&, const Lamp&) = default;
    };

    /** A named viewpoint; field of view 2·atan(sensor / (2 · focalLength)). */
    struct Camera
    {
        std::string name;          ///< camera name
        Vec3 position;             ///< world position
        Vec3 direction;            ///< viewing direction, not necessarily unit length
        Vec3 up;                   ///< up vector
        float focalLength = 35.0f; ///< millimetres
        float sensor = 36.0f;      ///< sensor size, millimetres

        /** Field-wise equality. */
        friend bool operator== (const Camera&, const Camera&) = default;
    };

    /** A sphere drawn in the sky; spin and tilts are Euler XYZ angles in the sky's axes. */
    struct Planet
    {
        std::string name;        ///< planet name
        std::string source;      ///< name of the picture its map was made from
        Vec3 centre;             ///< world position, m
        float radius = 0.0f;     ///< m
        float albedo = 0.0f;     ///< surface reflectance
        float spin = 0.0f;       ///< rotation about the planet's z axis, radians
        float tiltX = 0.0f;      ///< radians
        float tiltY = 0.0f;      ///< radians
        std::int32_t image = -1; ///< index into `textures`, -1 none

        /** Field-wise equality. */
        friend bool operator== (const Planet&, const Planet&) = default;
    };

    /** A named axis-aligned box for volume effects ("haze", "atmo_field"). */
    struct Volume
    {
        std::string name;     ///< volume name
        Vec3 lo;              ///< lower corner
        Vec3 hi;              ///< upper corner
        float density = 0.0f; ///< per metre

        /** Field-wise equality. */
        friend bool operator== (const Volume&, const Volume&) = default;
    };

    /** An empty room: no tables, no sky image, an empty bounding box, no sunlight. */
    Scene();
    ~Scene();
    Scene (Scene&&) noexcept;
    Scene& operator= (Scene&&) noexcept;
    Scene (const Scene&) = delete;
    Scene& operator= (const Scene&) = delete;

    std::vector<Texture> textures;                 ///< one per image of the room file, in file order
    std::vector<Material> materials;               ///< the materials
    std::vector<Primitive> primitives;             ///< triangle lists
    std::vector<std::vector<std::int32_t>> meshes; ///< a mesh is the list of its primitive indices
    std::vector<Draw> draws;                       ///< placed mesh instances
    std::vector<Lamp> lamps;                       ///< point, spot and area lamps
    std::vector<Camera> cameras;                   ///< named viewpoints
    std::vector<Planet> planets;                   ///< spheres in the sky
    std::vector<Volume> volumes;                   ///< named boxes for volume effects
    Lamp sun;                                      ///< the main sun (owner of the room's shadow map)
    std::vector<Lamp> suns;                        ///< every sun that lights the room
    bool sunOn = false;                            ///< the room has sunlight
    std::map<std::string, Matrix> nodes;           ///< world matrix of every named node
    std::int32_t skyImage = -1;                    ///< index into `textures` of the sky, -1 none
    Vec3 boundsMin { 1e9f, 1e9f, 1e9f };           ///< lower corner of the room's box
    Vec3 boundsMax { -1e9f, -1e9f, -1e9f };        ///< upper corner; the defaults make an empty box
};
} // namespace lumivex
