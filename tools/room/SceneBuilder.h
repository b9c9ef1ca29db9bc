#pragma once

// Collects the room while it is built: materials by name, meshes made from models (one
// triangle list per material), placed draws, lamps, cameras and the image records the
// room file lists. Counts what it made for the tool's report.

#include "lumivex/Scene.h"
#include "tools/room/Geometry.h"
#include "verdell/view/RoomFileWriter.h"

#include <map>
#include <string>
#include <vector>

namespace roomgen
{
/** A colour given as sRGB bytes, in the linear values the renderer works in. */
[[nodiscard]] V3 srgb (int r, int g, int b);

/** The device field of a draw: shared by both tank models, or one model's own. */
enum Device : int
{
    bothModels = 0,
    mk1Only = 1,
    mk2Only = 2,
};

/** A mesh being made: one triangle list per material index. */
struct Model
{
    std::map<int, Part> parts;

    /** Appends `part`, taken through `transform`, to the list of `material`. */
    void add (int material, const Part& part, const M4& transform = M4::identity());
    /** Appends every list of `other` through `transform`. */
    void add (const Model& other, const M4& transform = M4::identity());
    [[nodiscard]] std::size_t triangleCount() const;
    [[nodiscard]] bool empty() const;
};

/** A texture slot of a material: texture number `image`, repeated `repeat` times. */
[[nodiscard]] lumivex::Scene::TextureSlot slot (int image, V2 repeat = { 1.0f, 1.0f }, V2 offset = { 0.0f, 0.0f });

/** A material with the fields most surfaces need; the rest at their defaults. */
[[nodiscard]] lumivex::Scene::Material surface (const std::string& name, const std::string& family, V3 colour, float roughness,
                                                float metallic = 0.0f);

class SceneBuilder
{
public:
    /** Adds a material and returns its index; names must be unique. */
    int material (const lumivex::Scene::Material& m);

    /** The index of the material named `name`; -1 when there is none. */
    [[nodiscard]] int materialIndex (const std::string& name) const;

    /** Adds `model` as a mesh (its lists in material order) and one draw of it. Returns
        the draw's index, or -1 for an empty model (nothing is added). */
    int draw (const Model& model, const M4& matrix, const std::string& name, const std::string& path, int device = bothModels);

    /** Sets a named node's world matrix. */
    void node (const std::string& name, const M4& matrix);

    void lamp (const lumivex::Scene::Lamp& lamp) { scene.lamps.push_back (lamp); }

    /** A camera at `eye` looking at `target`, up the world's y. */
    void camera (const std::string& name, V3 eye, V3 target, float focalLength, float sensor = 36.0f);

    /** Adds an image record and returns its index in the texture table. */
    int image (verdell::view::RoomFileImageSource record);

    [[nodiscard]] std::size_t triangleCount() const { return triangles; }
    [[nodiscard]] std::size_t vertexCount() const { return vertices; }

    lumivex::Scene scene;                                   ///< what the room file will hold
    std::vector<verdell::view::RoomFileImageSource> images; ///< the image records, in table order

private:
    std::map<std::string, int> materialsByName;
    std::size_t triangles = 0;
    std::size_t vertices = 0;
};
} // namespace roomgen
