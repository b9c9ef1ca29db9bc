// What the room's load makes of its resource sets: the room data the renderer and the tank
// view read, the camera a name picks, the camera view, and every load error over sets that
// lack or spoil one thing each.

#include "lumivex/Renderer.h"
#include "tests/view/TinyRoom.h"
#include "verdell/view/Room.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
using verdell::test::makeTinyRoom;
using verdell::test::roomOptions;
using verdell::test::setsOf;
using verdell::test::TinyRoom;
using verdell::test::waitForLoad;
using verdell::view::Room;

void expectNear (lumivex::Vec3 actual, lumivex::Vec3 expected, const char* what)
{
    EXPECT_NEAR (actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR (actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR (actual.z, expected.z, 1e-5f) << what;
}

// Removes every camera of that name, so no second one of the same name can stand in for it. An
// unknown name changes nothing.
void eraseCamera (TinyRoom& room, const char* name)
{
    std::erase_if (room.scene.cameras, [name] (const auto& c) { return c.name == name; });
}
} // namespace

TEST (RoomLoad, MakesTheRoomDataTheRendererAndTheTankViewRead)
{
    const auto tiny = makeTinyRoom();
    Room room (roomOptions (setsOf (tiny)));
    const auto data = waitForLoad (room);
    // An assertion, because everything below dereferences data; the load error is printed as the
    // reason.
    ASSERT_NE (data, nullptr) << room.loadError();
    EXPECT_EQ (room.loadError(), "");

    EXPECT_EQ (data->source, "built in");
    EXPECT_GE (data->loadSeconds, 0.0);
    EXPECT_EQ (data->scene.textures.size(), 3u);
    EXPECT_EQ (data->scene.draws.size(), 2u);

    const char* names[2][3] = { { "cam_mk1_a", "cam_mk1_b", "cam_mk1_c" }, { "cam_mk2_a", "cam_mk2_b", "cam_mk2_c" } };
    for (std::size_t model = 0; model < 2; ++model)
        for (std::size_t look = 0; look < 3; ++look)
        {
            EXPECT_EQ (data->cameras[model][look].name, names[model][look]);
            // The x position serves as the camera's identity: 0.1, 0.2 and 0.3 for the first
            // model's looks, then 0.4, 0.5 and 0.6 for the second's. A camera filed under the
            // wrong look shows even if its name is right.
            EXPECT_FLOAT_EQ (data->cameras[model][look].position.x, 0.1f * static_cast<float> (model * 3 + look + 1));
        }

    ASSERT_EQ (data->shaderSources.size(), 20u);
    // Each source is expected byte for byte, carriage return included, so a load that normalised
    // line endings would fail here.
    for (const auto name : lumivex::Renderer::shaderFiles())
        EXPECT_EQ (data->shaderSources.at (std::string (name)), "// " + std::string (name) + "\r\n");
    // The table's bytes are passed on as they are; these three letters are no image, so the load
    // cannot have decoded them.
    EXPECT_EQ (std::string (data->toneMapTable.begin(), data->toneMapTable.end()), "lut");

    // The tank draw moves with the tank; the bench does not. Both rigs bind the same node.
    EXPECT_EQ (data->movingDraws, (std::vector<std::uint8_t> { 1, 0 }));
    EXPECT_TRUE (data->rigs[0].bound);
    EXPECT_TRUE (data->rigs[1].bound);
    EXPECT_FALSE (data->rigs[0].controls == data->rigs[1].controls) << "each model has its own control table";

    // tank_root stands at (1, 2, 3); the tank frame's x runs along world x, its y along
    // world −z and its z up world y.
    expectNear (data->tankMin, { 0.4f, 1.93f, 2.64f }, "tankMin");
    // Measured from tank_root, the box reaches 0.6 to both sides in x, from 0.07 below to 0.25
    // above in y, and 0.36 to both sides in z: 1 + 0.6, 2 + 0.25 and 3 + 0.36 give this corner.
    // Since the frame's y runs against world z, its upper y bound becomes the lower world z, and
    // the corners have to be sorted again after the turn.
    expectNear (data->tankMax, { 1.6f, 2.25f, 3.36f }, "tankMax");
    expectNear (data->tankPoint, { 1.0f, 2.06f, 3.0f }, "tankPoint");
}

TEST (RoomLoad, OfTwoCamerasOfOneNameTheLaterIsTaken)
{
    auto tiny = makeTinyRoom();
    // Copies the whole camera, name included, and changes only the pose and lens, so the two can
    // be told apart after the load.
    auto later = tiny.scene.cameras[0];
    later.position = { 9.0f, 8.0f, 7.0f };
    later.focalLength = 50.0f;
    tiny.scene.cameras.push_back (later);

    Room room (roomOptions (setsOf (tiny)));
    const auto data = waitForLoad (room);
    ASSERT_NE (data, nullptr) << room.loadError();
    EXPECT_EQ (data->cameras[0][0].position, (lumivex::Vec3 { 9.0f, 8.0f, 7.0f }));
    EXPECT_EQ (data->cameras[0][0].focalLength, 50.0f);
    // The second model's first camera keeps its own 0.4, so the replacement reaches only the slot
    // with the repeated name.
    EXPECT_FLOAT_EQ (data->cameras[1][0].position.x, 0.4f);
}

// The expected angle is twice the arctangent of half the sensor over the focal length. For 18 mm
// on 36 mm that is 2 * atan(18 / 18), a right angle of 1.5707964; for 50 mm on 24 mm it is 2 *
// atan(12 / 50), hence the 0.24.
TEST (RoomLoad, CameraViewTakesThePoseAndTheFieldOfViewOfTheSensor)
{
    struct Case
    {
        float focalLength;
        float sensor;
        float fov;
    };
    const Case cases[] = {
        { 35.0f, 36.0f, 2.0f * std::atan (18.0f / 35.0f) }, // the default camera: about 0.95 rad
        { 18.0f, 36.0f, 1.5707964f },
        { 50.0f, 24.0f, 2.0f * std::atan (0.24f) },
    };
    for (const auto& c : cases)
    {
        lumivex::Scene::Camera camera;
        camera.position = { 1.0f, 2.0f, 3.0f };
        // Deliberately not of unit length, so that a view which normalised the direction would
        // differ from it.
        camera.direction = { 0.0f, -2.0f, -4.0f };
        camera.up = { 0.0f, 0.0f, 1.0f };
        camera.focalLength = c.focalLength;
        camera.sensor = c.sensor;

        const auto view = Room::cameraView (camera);
        EXPECT_FLOAT_EQ (view.fov, c.fov) << c.focalLength << " mm on " << c.sensor << " mm";
        EXPECT_EQ (view.eye, camera.position);
        EXPECT_EQ (view.dir, camera.direction) << "stored as is; its users normalise it";
        EXPECT_EQ (view.up, camera.up);
        // The near and far distances are the same for every camera; neither the lens nor the
        // sensor changes them.
        EXPECT_EQ (view.near, 0.05f);
        EXPECT_EQ (view.far, 400.0f);
    }
    EXPECT_NEAR (Room::cameraView ({}).fov, 0.95f, 0.001f);
}

TEST (RoomLoad, EachLoadErrorHasItsTextAndPublishesNothing)
{
    struct Case
    {
        const char* what;
        // Changes a valid tiny room in place. It has to run before setsOf and the Room's
        // construction, since the load works from the sets made there.
        std::function<void (TinyRoom&)> spoil;
        std::string error;
    };
    // Where several things are wrong, the room's own order decides: with cam_mk2_a erased first
    // and cam_mk1_c second, cam_mk1_c is still the one named. An empty shader is reported exactly
    // like a missing one. A room without tank_root fails at MK-I, while an empty control table for
    // MK-II lets MK-I pass and fails at the second rig.
    const Case cases[] = {
        { "no room file", [] (TinyRoom& r) { r.withRoomFile = false; }, "no room built in" },
        { "a room file that is none", [] (TinyRoom& r) { r.roomFileBytes = { 'n', 'o', 't', ' ', 'a', ' ', 'r', 'o', 'o', 'm' }; },
          "not a verdell room file" },
        { "a texture the room names is missing", [] (TinyRoom& r) { r.roomFiles.erase ("tex_001.webp"); }, "texture 1 not built in" },
        { "a texture numbered past the set", [] (TinyRoom& r) { r.images[0].number = 38; }, "texture 38 not built in" },
        { "a camera missing", [] (TinyRoom& r) { eraseCamera (r, "cam_mk2_b"); }, "the room has no cam_mk2_b" },
        { "two cameras missing: the first in order", [] (TinyRoom& r) { eraseCamera (r, "cam_mk2_a"); eraseCamera (r, "cam_mk1_c"); },
          "the room has no cam_mk1_c" },
        { "a shader missing", [] (TinyRoom& r) { r.viewFiles.erase ("sky.frag"); }, "the shader sky.frag is not built in" },
        { "a shader empty", [] (TinyRoom& r) { r.viewFiles["common.glsl"].clear(); }, "the shader common.glsl is not built in" },
        { "no tone-mapping table", [] (TinyRoom& r) { r.viewFiles.erase ("agx_lut.png"); }, "the tone-mapping table is not built in" },
        { "no tank_root", [] (TinyRoom& r) { r.scene.nodes.clear(); }, "the tank's rig (MK-I): the room has no tank_root" },
        { "no draw under tank_root", [] (TinyRoom& r) { r.scene.draws[0].path = "shelf/"; }, "the tank's rig (MK-I): " },
        { "MK-II's control table empty", [] (TinyRoom& r) { r.viewFiles["spring_controls_mk2.txt"] = "\n"; },
          "the tank's rig (MK-II): the tables hold 4 lanes and 0 controls" },
    };
    for (const auto& c : cases)
    {
        auto tiny = makeTinyRoom();
        c.spoil (tiny);
        // A new log for each case, so the zero expected of started below cannot be hidden or
        // spoiled by another case's decodes.
        const auto log = std::make_shared<verdell::test::DecodeLog>();
        Room room (roomOptions (setsOf (tiny), log));
        EXPECT_EQ (waitForLoad (room), nullptr) << c.what;
        EXPECT_EQ (room.loadError(), c.error) << c.what;
        EXPECT_EQ (room.requestTextures(), Room::texturesDecoding) << c.what << ": a room that failed to load decodes nothing";
        EXPECT_EQ (room.textureError(), "") << c.what;
        EXPECT_EQ (log->started, 0) << c.what;
        // Gives back the request made above, so that the Room is destroyed with no texture request
        // outstanding.
        room.releaseTextures();
    }
}
