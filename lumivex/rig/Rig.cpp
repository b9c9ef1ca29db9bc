#include "lumivex/rig/Rig.h"

#include "lumivex/MatrixMath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace lumivex::verdell
{
namespace
{
    /** Reads one table line token by token. The first token that is missing or cannot be
        read as what is asked yields 0 (or an empty word), and so does every token after it
        on the line: a broken value never shifts the later ones into the wrong fields. */
    class LineReader
    {
    public:
        explicit LineReader (std::string_view lineText) : rest (lineText) {}

        /** The next token as it stands. */
        std::string_view word()
        {
            const auto token = next();
            if (token.empty())
                failed = true;
            return failed ? std::string_view {} : token;
        }

        /** The next token as a finite decimal number. */
        float decimal()
        {
            auto token = word();
            if (token.size() > 1 && token[0] == '+')
                token.remove_prefix (1);
            float value = 0.0f;
            const auto [end, status] = std::from_chars (token.data(), token.data() + token.size(), value);
            if (failed || status != std::errc {} || end != token.data() + token.size() || ! std::isfinite (value))
            {
                failed = true;
                return 0.0f;
            }
            return value;
        }

        /** The next token as a decimal integer. */
        int integer()
        {
            const auto token = word();
            int value = 0;
            const auto [end, status] = std::from_chars (token.data(), token.data() + token.size(), value);
            if (failed || status != std::errc {} || end != token.data() + token.size())
            {
                failed = true;
                return 0;
            }
            return value;
        }

        /** Three decimals. */
        Vec3 point()
        {
            const float x = decimal();
            const float y = decimal();
            const float z = decimal();
            return { x, y, z };
        }

    private:
        std::string_view next()
        {
            constexpr std::string_view space = " \t\r\f\v";
            const auto start = rest.find_first_not_of (space);
            if (start == std::string_view::npos)
            {
                rest = {};
                return {};
            }
            rest.remove_prefix (start);
            const auto end = std::min (rest.find_first_of (space), rest.size());
            const auto token = rest.substr (0, end);
            rest.remove_prefix (end);
            return token;
        }

        std::string_view rest;
        bool failed = false;
    };

    /** Calls `visit` with every line of `text`, split at LF. */
    template <typename Visit>
    void forEachLine (std::string_view text, Visit&& visit)
    {
        while (! text.empty())
        {
            const auto end = std::min (text.find ('\n'), text.size());
            visit (text.substr (0, end));
            text.remove_prefix (std::min (end + 1, text.size()));
        }
    }

    /** Takes a tank-frame point (x, y, z), z up, to the room's y-up axes: (x, z, −y). */
    constexpr Matrix tankToWorldAxes { 1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1 };

    constexpr std::size_t laneCount = 4;
    constexpr std::size_t fewestControls = 15;
} // namespace

void Rig::writeToStandardError (const std::string& line)
{
    std::fputs (line.c_str(), stderr);
}

bool Rig::build (Rig& rig,
                 const Scene& scene,
                 std::string_view lanesText,
                 std::string_view controlsText,
                 std::vector<std::uint8_t>& moving)
{
    const Rig defaults;
    rig.laneZ = defaults.laneZ;
    rig.coilMeanRadius = defaults.coilMeanRadius;
    rig.wireRadius = defaults.wireRadius;
    rig.pitch = defaults.pitch;
    rig.coilEndX = defaults.coilEndX;
    rig.laneIn.clear();
    rig.laneOut.clear();
    rig.controls.clear();
    rig.error.clear();

    return rig.readTables (lanesText, controlsText) && rig.bind (scene, moving);
}

bool Rig::readTables (std::string_view lanesText, std::string_view controlsText)
{
    forEachLine (lanesText, [this] (std::string_view line)
    {
        LineReader read (line);
        const auto key = read.word();
        if (key == "lane_z")
            laneZ = read.decimal();
        else if (key == "coil_mean_radius")
            coilMeanRadius = read.decimal();
        else if (key == "wire_radius")
            wireRadius = read.decimal();
        else if (key == "pitch")
            pitch = read.decimal();
        else if (key == "coil_end_x")
            coilEndX = read.decimal();
        else if (key == "lane")
        {
            // The lane number and the "in" / "out" words are read past, not checked: the
            // lines' order places the lanes.
            (void) read.integer();
            (void) read.word();
            const auto in = read.point();
            (void) read.word();
            const auto out = read.point();
            laneIn.push_back (in);
            laneOut.push_back (out);
        }
    });

    forEachLine (controlsText, [this] (std::string_view line)
    {
        if (! line.starts_with ("ctl_"))
            return;
        LineReader read (line);
        Control c;
        c.name = std::string (read.word());
        (void) read.word();
        c.pivot = read.point();
        (void) read.word();
        c.axis = read.point();
        c.rotate = read.word() == "rotate";
        (void) read.word(); // the unit, which the motion already implies
        c.lo = read.decimal();
        c.hi = read.decimal();
        (void) read.word();
        c.shown = read.decimal();
        controls.push_back (std::move (c));
    });

    if (laneIn.size() != laneCount || controls.size() < fewestControls)
    {
        error = "the tables hold " + std::to_string (laneIn.size()) + " lanes and "
                + std::to_string (controls.size()) + " controls";
        return false;
    }
    return true;
}

bool Rig::bind (const Scene& scene, std::vector<std::uint8_t>& moving)
{
    const auto root = scene.nodes.find ("tank_root");
    if (root == scene.nodes.end())
    {
        error = "the room has no tank_root";
        return false;
    }
    tank = multiply (root->second, tankToWorldAxes);

    moving.assign (scene.draws.size(), 0);
    drawControl.assign (scene.draws.size(), notTank);

    std::vector<std::string> framedNames;
    framedNames.reserve (controls.size());
    for (const auto& c : controls)
        framedNames.push_back ("/" + c.name + "/");

    int tankDraws = 0;
    std::string path;
    for (std::size_t j = 0; j < scene.draws.size(); ++j)
    {
        const auto& draw = scene.draws[j];
        path = "/" + draw.path + draw.name + "/";
        if (path.find ("/tank_root/") == std::string::npos)
            continue;

        moving[j] = 1;
        drawControl[j] = tankOnly;
        ++tankDraws;
        // The last control whose slash-framed name occurs in the path wins.
        for (std::size_t k = 0; k < framedNames.size(); ++k)
            if (path.find (framedNames[k]) != std::string::npos)
                drawControl[j] = static_cast<std::int32_t> (k);
    }

    if (log)
    {
        char line[128];
        std::snprintf (line, sizeof line, "rig: %d moving draws, %zu controls, %zu lanes\n",
                       tankDraws, controls.size(), laneIn.size());
        log (line);
    }

    // A tank_root with no draw under it fails without an error text: the room reports the
    // failed build with whatever the rig says.
    bound = tankDraws > 0;
    return bound;
}
} // namespace lumivex::verdell
