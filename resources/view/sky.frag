// The sky where the G-buffer holds nothing, with up to three planets hit as true spheres.

uniform sampler2D gDepth;     // unit 3
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform sampler2D uSky;       // unit 4: equirectangular, in the sky frame
uniform int uPlanets;         // how many planets, at most 3
uniform vec4 uPlanet0;        // centre, radius
uniform vec4 uPlanet1;
uniform vec4 uPlanet2;
uniform vec4 uPlanetRot0;     // albedo, spin, tilt x, tilt y
uniform vec4 uPlanetRot1;
uniform vec4 uPlanetRot2;
uniform vec3 uPlanetTurn;     // each planet's extra turn about its own axis
uniform sampler2D uPlanetMap0; // units 5..7
uniform sampler2D uPlanetMap1;
uniform sampler2D uPlanetMap2;
uniform float uPixAngle;      // a pixel's angle, 0: maps at level 0
uniform vec3 uSunDir;
uniform vec3 uSunColor;

in vec2 vUV;

LOC(0) out vec4 o0;

vec4 planet(vec3 dir, vec4 sphere, vec4 rot, float turn, sampler2D map)
{
    vec3 C = sphere.xyz - uEye;
    float dist = length(C);
    vec3 c = C / dist;
    float r = sphere.w / dist; // the sine of the angular radius
    float b = dot(dir, c);
    float h = b * b - (1.0 - r * r);
    if (h < 0.0 || b < 0.0)
        return vec4(0.0);

    float t = b - sqrt(h);
    vec3 nrm = normalize(dir * t - c); // on a unit sphere scaled by dist

    // Undo the planet's Euler XYZ orientation, then its own turn.
    vec3 q = skyFrame(nrm);
    float spin = rot.y;
    float tiltX = rot.z;
    float tiltY = rot.w;
    q = vec3(cos(spin) * q.x + sin(spin) * q.y, -sin(spin) * q.x + cos(spin) * q.y, q.z);
    q = vec3(cos(tiltY) * q.x - sin(tiltY) * q.z, q.y, sin(tiltY) * q.x + cos(tiltY) * q.z);
    q = vec3(q.x, cos(tiltX) * q.y + sin(tiltX) * q.z, -sin(tiltX) * q.y + cos(tiltX) * q.z);
    q = vec3(cos(turn) * q.x + sin(turn) * q.y, -sin(turn) * q.x + cos(turn) * q.y, q.z);

    vec2 uv = vec2(atan(q.y, q.x) / (2.0 * PI) + 0.5, 0.5 + asin(clamp(q.z, -1.0, 1.0)) / PI);

    // The map's texels under one pixel where the ray lands, growing toward the limb;
    // worked out, since screen derivatives break at the map's seam.
    float level = 0.0;
    if (uPixAngle != 0.0)
    {
        float W = float(textureSize(map, 0).x);
        level = max(log2(W / (2.0 * PI) * t * uPixAngle / r / sqrt(max(dot(nrm, -dir), 0.05))), 0.0);
    }
    vec3 albedo = textureLod(map, vec2(uv.x, 1.0 - uv.y), level).rgb * rot.x;
    float edge = clamp(h / (0.02 * r * r), 0.0, 1.0);
    return vec4(albedo * uSunColor * max(dot(nrm, -uSunDir), 0.0) / PI, edge);
}

void main()
{
    if (texture(gDepth, vUV).r < 1.0)
        discard;
    vec3 dir = normalize(worldAt(vUV, 1.0, uInvViewProj) - uEye);
    vec2 st = equirect(skyFrame(dir));
    vec3 colour = textureLod(uSky, vec2(st.x, 1.0 - st.y), 0.0).rgb + vec3(0.0015, 0.0018, 0.003);

    if (uPlanets > 0)
    {
        vec4 p = planet(dir, uPlanet0, uPlanetRot0, uPlanetTurn.x, uPlanetMap0);
        colour = mix(colour, p.rgb, p.a);
    }
    if (uPlanets > 1)
    {
        vec4 p = planet(dir, uPlanet1, uPlanetRot1, uPlanetTurn.y, uPlanetMap1);
        colour = mix(colour, p.rgb, p.a);
    }
    if (uPlanets > 2)
    {
        vec4 p = planet(dir, uPlanet2, uPlanetRot2, uPlanetTurn.z, uPlanetMap2);
        colour = mix(colour, p.rgb, p.a);
    }
    o0 = vec4(colour, 0.0);
}
