#pragma once

#include "lumivex/Scene.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivex::verdell
{
/** What moves on one tank model: where the live springs lie, which parts are controls and
    how each turns or slides, which scene draws belong to the tank and to each control, and
    the matrix from the tank's own frame into the room.

    The tank frame is right-handed, in metres: x along the tank (IN transducer at −x), y
    across it (front at −y), z up (floor contact at z = 0). Built once on the room's loader
    thread, then shared read-only. */
struct Rig
{
    /** One moving part of the tank. `lo`, `hi` and `shown` are degrees for a turning part
        and millimetres for a sliding one. */
    struct Control
    {
        std::string name;    ///< node name "ctl_<control>_<part>", "_mk1"/"_mk2" for one model's part
        Vec3 pivot;          ///< pivot point in the tank frame, m
        Vec3 axis;           ///< unit axis in the tank frame; turns follow the right-hand rule
        bool rotate = false; ///< true: turns about the axis through the pivot; false: slides along it
        float lo = 0.0f;     ///< lower end of travel
        float hi = 0.0f;     ///< upper end of travel
        float shown = 0.0f;  ///< the travel the part stands at in the room's draws and the stills

        /** Field-wise equality. */
        friend bool operator== (const Control&, const Control&) = default;
    };

    /** `drawControl` entry of a draw that is not part of the tank. */
    static constexpr std::int32_t notTank = -2;

    /** `drawControl` entry of a tank draw that belongs to no control. */
    static constexpr std::int32_t tankOnly = -1;

    /** Reads the lane table and the model's control table into `rig`, then binds it to
        `scene`: `moving` is resized to the draw count and holds 1 for every tank draw.
        Returns false with `error` set when a table is of the wrong size or the scene has no
        "tank_root"; a scene whose tank has no draw also fails, with `error` left empty.
        Never throws for bad table content. */
    [[nodiscard]] static bool build (Rig& rig,
                                     const Scene& scene,
                                     std::string_view lanesText,
                                     std::string_view controlsText,
                                     std::vector<std::uint8_t>& moving);

    bool bound = false;                  ///< true after a binding that found a tank draw
    float laneZ = 0.019f;                ///< height of the spring axes above the floor contact, m
    float coilMeanRadius = 0.002075f;    ///< mean radius of a spring's helix, m
    float wireRadius = 0.000175f;        ///< radius of the spring wire, m
    float pitch = 0.0005f;               ///< helix advance along x per turn, m
    float coilEndX = 0.161525f;          ///< each coil runs x = −coilEndX … +coilEndX, m
    std::vector<Vec3> laneIn;            ///< per lane, the hook point on the IN crossbar (tank frame)
    std::vector<Vec3> laneOut;           ///< per lane, the hook point on the OUT crossbar (tank frame)
    std::vector<Control> controls;       ///< the model's moving parts, in table order
    std::string error;                   ///< the last error of reading or binding
    Matrix tank { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 }; ///< tank frame to world
    std::vector<std::int32_t> drawControl; ///< per scene draw: `notTank`, `tankOnly` or a control index
    std::function<void (const std::string&)> log = writeToStandardError; ///< receives the binding's summary line

private:
    static void writeToStandardError (const std::string& line);
    [[nodiscard]] bool readTables (std::string_view lanesText, std::string_view controlsText);
    [[nodiscard]] bool bind (const Scene& scene, std::vector<std::uint8_t>& moving);
};
} // namespace lumivex::verdell
