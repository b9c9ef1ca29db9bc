// Shared by every stage of every program, after the prelude that names the stage.

const float PI = 3.14159265;
const float DIELECTRIC_F0 = 0.04;

// Schlick's Fresnel.
vec3 fresnel(vec3 f0, float c)
{
    return f0 + (vec3(1.0) - f0) * pow(1.0 - c, 5.0);
}

// GGX normal distribution.
float ggx(float nh, float a)
{
    float a2 = a * a;
    float d = nh * nh * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

// Height-correlated Smith visibility with 1 / (4 nl nv) folded in.
float smithVisibility(float nv, float nl, float a)
{
    float a2 = a * a;
    float gv = nl * sqrt(nv * nv * (1.0 - a2) + a2);
    float gl = nv * sqrt(nl * nl * (1.0 - a2) + a2);
    return 0.5 / max(gv + gl, 1e-5);
}

// Radiance toward V for unit irradiance from L, times n.l. `widen` is the source's angular
// size: the lobe widens from a to aw and is scaled by (a / aw)^2, which spreads a small
// source's highlight and keeps its energy.
vec3 brdf(vec3 N, vec3 V, vec3 L, vec3 albedo, float metal, float rough,
          float coat, float coatRough, float widen, float specOn)
{
    float nl = dot(N, L);
    if (nl <= 0.0)
        return vec3(0.0);
    float nv = max(dot(N, V), 1e-4);
    vec3 H = normalize(L + V);
    float nh = max(dot(N, H), 0.0);
    float vh = max(dot(V, H), 0.0);

    float a = max(rough * rough, 0.002);
    float aw = clamp(a + widen, 0.002, 1.0);
    vec3 f0 = mix(vec3(DIELECTRIC_F0), albedo, metal);
    vec3 F = fresnel(f0, vh);
    float lobe = (a / aw) * (a / aw);
    vec3 specular = F * ggx(nh, aw) * smithVisibility(nv, nl, aw) * lobe * specOn;
    vec3 diffuse = (vec3(1.0) - F) * (1.0 - metal) * albedo / PI;
    vec3 colour = (diffuse + specular) * nl;

    if (coat > 0.0)
    {
        float ac = max(coatRough * coatRough, 0.002);
        float acw = clamp(ac + widen, 0.002, 1.0);
        float Fc = 0.04 + 0.96 * pow(1.0 - vh, 5.0);
        float sc = Fc * ggx(nh, acw) * smithVisibility(nv, nl, acw) * (ac / acw) * (ac / acw);
        colour = colour * (1.0 - coat * Fc) + vec3(coat * sc * nl * specOn);
    }
    return colour;
}

// World position of a pixel from its uv and depth under the inverse view-projection M.
vec3 worldAt(vec2 uv, float depth, mat4 M)
{
    vec4 p = M * vec4(2.0 * uv - 1.0, 2.0 * depth - 1.0, 1.0);
    return p.xyz / p.w;
}

// The sky's z-up frame of a y-up world direction.
vec3 skyFrame(vec3 g)
{
    return vec3(g.x, -g.z, g.y);
}

// Equirectangular coordinates of a sky-frame direction; v = 1 is straight up.
vec2 equirect(vec3 b)
{
    return vec2(0.5 - atan(b.y, b.x) / (2.0 * PI), 0.5 + asin(clamp(b.z, -1.0, 1.0)) / PI);
}

// The split-sum environment factor of GGX, the analytic fit for mobile (Karis).
vec3 envBRDF(vec3 f0, float rough, float nv)
{
    vec4 r = rough * vec4(-1.0, -0.0275, -0.572, 0.022) + vec4(1.0, 0.0425, 1.04, -0.04);
    float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
    return f0 * ab.x + ab.y;
}

#ifdef FRAGMENT
// Normal mapping without tangents, from the screen derivatives of position and uv.
vec3 perturb(vec3 N, vec3 p, vec2 uv, vec3 tn)
{
    vec3 dp1 = dFdx(p);
    vec3 dp2 = dFdy(p);
    vec2 du1 = dFdx(uv);
    vec2 du2 = dFdy(uv);
    vec3 dp2perp = cross(dp2, N);
    vec3 dp1perp = cross(N, dp1);
    vec3 T = dp2perp * du1.x + dp1perp * du2.x;
    vec3 B = dp2perp * du1.y + dp1perp * du2.y;
    float m = max(dot(T, T), dot(B, B));
    if (m < 1e-20)
        return N;
    float k = inversesqrt(m);
    return normalize(T * k * tn.x + B * k * tn.y + N * tn.z);
}

// The mean of 3 x 3 depth comparisons round c, `spacing` apart in texture coordinates.
float compare3x3(sampler2DShadow map, vec3 c, vec2 spacing)
{
    float sum = 0.0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
            sum += texture(map, vec3(c.xy + vec2(float(i), float(j)) * spacing, c.z));
    return sum / 9.0;
}
#endif
