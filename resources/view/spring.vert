// One spring lane as a ribbon of 257 points, two vertices each, that faces the eye (or the
// light, in depth mode) and follows the coil's displaced centre line. The helix itself is
// found per pixel.

uniform vec3 uA;            // hook points of the lane
uniform vec3 uB;
uniform vec3 uUp;
uniform vec4 uCoil;         // mean radius, wire radius, pitch, half length
uniform sampler2D uDisp;    // unit 0: per lane 256 texels of (across, up, glow half width, glow strength)
uniform int uLane;
uniform vec4 uRay;          // direction, 1 in depth mode
uniform vec3 uEye;
uniform float uPix;         // a pixel's angle, radians
uniform mat4 uViewProj;

out vec3 vPos;
out vec3 vC;
out vec3 vT;
out float vS;
out float vGlowWidth;
out float vGlowStrength;

vec4 disp(float s)
{
    float x = clamp(s / uCoil.w * 0.5 + 0.5, 0.0, 1.0) * 255.0;
    float j = min(floor(x), 254.0);
    vec4 a = texelFetch(uDisp, ivec2(int(j), uLane), 0);
    vec4 b = texelFetch(uDisp, ivec2(int(j) + 1, uLane), 0);
    return mix(a, b, x - j); // beyond the coil the end texels hold
}

void main()
{
    int i = gl_VertexID / 2;
    float side = (gl_VertexID % 2) == 0 ? -1.0 : 1.0;

    float len = length(uB - uA);
    vec3 T0 = (uB - uA) / len;
    vec3 U = normalize(uUp - T0 * dot(uUp, T0));
    vec3 W = cross(T0, U);

    float ext = len / 2.0 + 2.0 * uCoil.x; // past the hook loops
    float ds = 2.0 * ext / 256.0;
    float s = -ext + ds * float(i);

    vec4 d0 = disp(s);
    vec4 dm = disp(s - ds);
    vec4 dp = disp(s + ds);
    vec3 C = (uA + uB) / 2.0 + T0 * s + W * d0.x + U * d0.y;
    vec3 T = normalize(T0 * 2.0 * ds + W * (dp.x - dm.x) + U * (dp.y - dm.y));

    bool depthMode = uRay.w > 0.5;
    vec3 facing = depthMode ? -uRay.xyz : normalize(uEye - C);
    float pix = depthMode ? 0.0 : uPix * length(uEye - C);
    // Seen exactly along its axis the ribbon has no side of its own: take the lane's up.
    vec3 across = cross(T, facing);
    vec3 S = dot(across, across) > 1e-12 ? normalize(across) : U;
    float hw = uCoil.x + uCoil.y + d0.z + 2.0 * pix;

    vec3 vertex = C + S * hw * side;
    vPos = vertex;
    vC = C;
    vT = T;
    vS = s;
    vGlowWidth = d0.z;
    vGlowStrength = d0.w;
    gl_Position = uViewProj * vec4(vertex, 1.0);
}
