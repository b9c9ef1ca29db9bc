// Bounce light from the probe grid, the flat ambient, reflections from the probe, and the
// deck's planar mirror, added to the lit image.

uniform sampler2D gAlbedo;  // unit 0
uniform sampler2D gNormal;  // unit 1
uniform sampler2D gCoat;    // unit 2
uniform sampler2D gDepth;   // unit 3
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec2 uInvSize;

uniform vec3 uAmbient;      // flat ambient radiance
uniform float uBounce;      // weight of the probe grid, 0 without one
uniform vec3 uProbeLo;
uniform vec3 uProbeHi;
uniform vec3 uProbeN;       // probes per axis
uniform sampler3D uProbe0;  // units 8..13: +x, -x, +y, -y, +z, -z
uniform sampler3D uProbe1;
uniform sampler3D uProbe2;
uniform sampler3D uProbe3;
uniform sampler3D uProbe4;
uniform sampler3D uProbe5;

uniform float uReflOn;      // mirror strength, 0 without a mirror image
uniform sampler2D uRefl;    // unit 4: the mirror image with its mipmaps
uniform sampler2D uReflDepth; // unit 5
uniform mat4 uReflInv;
uniform float uPixPerRad;
uniform vec2 uReflTexel;

uniform samplerCube uEnv;   // unit 14: the reflection probe
uniform vec2 uEnvOn;        // 1 when the probe is used; its top mip level

LOC(0) out vec4 o0;

vec3 bounce(vec3 P, vec3 N)
{
    vec3 n = uProbeN;
    // Texel centres of the first and last probe.
    vec3 t = clamp((P + N * 0.4 - uProbeLo) / (uProbeHi - uProbeLo), 0.0, 1.0) * (n - 1.0) / n + 0.5 / n;
    vec3 ex = N.x > 0.0 ? texture(uProbe0, t).rgb : texture(uProbe1, t).rgb;
    vec3 ey = N.y > 0.0 ? texture(uProbe2, t).rgb : texture(uProbe3, t).rgb;
    vec3 ez = N.z > 0.0 ? texture(uProbe4, t).rgb : texture(uProbe5, t).rgb;
    return N.x * N.x * ex + N.y * N.y * ey + N.z * N.z * ez;
}

vec3 blurred(vec2 uv, float lod)
{
    vec2 o = uReflTexel * exp2(lod) * 0.6;
    return 0.25 * (textureLod(uRefl, uv + vec2(o.x, 0.3 * o.y), lod).rgb
                   + textureLod(uRefl, uv - vec2(o.x, 0.3 * o.y), lod).rgb
                   + textureLod(uRefl, uv + vec2(-0.3 * o.x, o.y), lod).rgb
                   + textureLod(uRefl, uv + vec2(0.3 * o.x, -o.y), lod).rgb);
}

void main()
{
    vec2 uv = gl_FragCoord.xy * uInvSize;
    float depth = texture(gDepth, uv).r;
    if (depth >= 1.0)
        discard;
    vec3 P = worldAt(uv, depth, uInvViewProj);
    vec4 a = texture(gAlbedo, uv);
    vec4 n = texture(gNormal, uv);
    vec4 c = texture(gCoat, uv);
    vec3 N = normalize(n.xyz);
    vec3 V = normalize(uEye - P);
    float nv = max(dot(N, V), 1e-4);
    vec3 albedo = a.rgb;
    float metal = a.a;
    float rough = n.w;

    vec3 E = uAmbient * PI + bounce(P, N) * uBounce;
    bool deck = uReflOn > 0.0 && N.y > 0.7 && abs(P.y) < 0.03;
    vec3 colour = albedo * (1.0 - metal) * E / PI;
    vec3 f0 = mix(vec3(DIELECTRIC_F0), albedo, metal);

    if (uEnvOn.x > 0.5 && !deck)
    {
        vec3 R = reflect(-V, N);
        colour += textureLod(uEnv, R, sqrt(rough) * uEnvOn.y).rgb * envBRDF(f0, rough, nv);
        if (c.r > 0.0)
        {
            float Fc = 0.04 + 0.96 * pow(1.0 - nv, 5.0);
            colour = colour * (1.0 - c.r * Fc) + c.r * Fc * textureLod(uEnv, R, sqrt(c.g) * uEnvOn.y).rgb;
        }
    }
    else
        colour += f0 * E / PI * 0.25;

    if (deck)
    {
        float F = 0.04 + 0.96 * pow(1.0 - nv, 5.0);
        vec2 ruv = uv + N.xz * 0.015; // the surface's tilt displaces the reflection
        float dm = texture(uReflDepth, ruv).r;
        float dist = max(length(uEye - P), 0.5);
        float L = dm >= 1.0 ? 1e4 : length(worldAt(ruv, dm, uReflInv) - P);
        float spread = L / (dist + L);
        float ac = max(c.g * c.g, 0.012); // the coat stays nearly a mirror
        float ab = max(rough * rough, 0.03);
        vec3 sharp = blurred(ruv, clamp(log2(max(1.0, ac * spread * uPixPerRad)), 0.0, 7.0));
        vec3 soft = blurred(ruv, clamp(log2(max(1.0, ab * spread * uPixPerRad)), 0.0, 7.0));
        float k = c.r * F;
        colour += (k * sharp + (1.0 - k) * F * (1.0 - rough) * (1.0 - rough) * 0.5 * soft) * uReflOn;
    }

    o0 = vec4(colour, 0.0);
}
