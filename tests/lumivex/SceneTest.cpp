// A fresh scene is the empty room a reader starts from, and assigning one over a
// filled scene leaves nothing of the old room behind.

#include "lumivex/Scene.h"

#include <gtest/gtest.h>

using lumivex::Scene;
using lumivex::Vec3;

// Builds Scene and several of its nested types with no arguments and compares their fields with
// the expected defaults, then fills some members of a scene, overwrites it with a temporary and
// looks for leftovers. The two tests share no state and need no GL context.
TEST (Scene, DefaultIsAnEmptyRoom)
{
    const Scene scene;
    EXPECT_TRUE (scene.textures.empty() && scene.materials.empty() && scene.primitives.empty()
                 && scene.meshes.empty() && scene.draws.empty() && scene.lamps.empty()
                 && scene.cameras.empty() && scene.planets.empty() && scene.volumes.empty()
                 && scene.suns.empty() && scene.nodes.empty());
    EXPECT_EQ (scene.skyImage, -1);
    EXPECT_FALSE (scene.sunOn);
    // The box starts inverted on each axis, so it encloses no point. Taking the component-wise
    // minimum and maximum with a first point gives exactly that point, whereas a box starting at
    // zero would keep the origin inside.
    EXPECT_GT (scene.boundsMin.x, scene.boundsMax.x);
    EXPECT_GT (scene.boundsMin.y, scene.boundsMax.y);
    EXPECT_GT (scene.boundsMin.z, scene.boundsMax.z);

    const auto& sun = scene.sun;
    EXPECT_EQ (sun.kind, 0);
    EXPECT_TRUE (sun.name.empty() && sun.lampSwitch.empty());
    EXPECT_TRUE (sun.position == Vec3 {} && sun.direction == Vec3 {} && sun.right == Vec3 {} && sun.up == Vec3 {});
    EXPECT_EQ (sun.color, (Vec3 { 1.0f, 1.0f, 1.0f }));
    EXPECT_EQ (sun.power, 0.0f);
    EXPECT_EQ (sun.spotAngle, 45.0f);
    EXPECT_EQ (sun.spotBlend, 0.0f);
    EXPECT_TRUE (sun.sizeX == 0.0f && sun.sizeY == 0.0f && sun.radius == 0.0f);
    EXPECT_TRUE (sun.glossy);

    // Indices into other tables start as "none"; a texture slot is the identity transform.
    const Scene::TextureSlot slot;
    EXPECT_EQ (slot.image, -1);
    EXPECT_EQ (slot.offset, (std::array<float, 2> { 0.0f, 0.0f }));
    EXPECT_EQ (slot.scale, (std::array<float, 2> { 1.0f, 1.0f }));
    EXPECT_EQ (Scene::Primitive {}.material, -1);
    EXPECT_EQ (Scene::Planet {}.image, -1);
    EXPECT_EQ (Scene::Camera {}.focalLength, 35.0f);
    EXPECT_EQ (Scene::Camera {}.sensor, 36.0f);
}

TEST (Scene, AssigningAFreshSceneClearsEveryMember)
{
    Scene scene;
    scene.textures.resize (2);
    scene.meshes.push_back ({ 0 });
    scene.suns.resize (1);
    scene.nodes["tank_root"] = {};
    scene.skyImage = 1;
    scene.sunOn = true;
    scene.sun.name = "sun";
    // Zero differs from the default of 1e9, so the check after the assignment can tell a reset
    // member from one left alone.
    scene.boundsMin = {};

    // The temporary carries the default of each member, so the assignment has to replace
    // containers, flags and the nested sun alike.
    scene = Scene {};
    EXPECT_TRUE (scene.textures.empty() && scene.meshes.empty() && scene.suns.empty() && scene.nodes.empty());
    EXPECT_EQ (scene.skyImage, -1);
    EXPECT_FALSE (scene.sunOn);
    EXPECT_TRUE (scene.sun.name.empty());
    EXPECT_EQ (scene.boundsMin, (Vec3 { 1e9f, 1e9f, 1e9f }));
}
