// One sun or lamp over the G-buffer, added to the lit image.

uniform sampler2D gAlbedo;  // unit 0
uniform sampler2D gNormal;  // unit 1
uniform sampler2D gCoat;    // unit 2
uniform sampler2D gDepth;   // unit 3
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec2 uInvSize;

uniform int uKind;          // 0 point, 1 spot, 2 area, 3 sun
uniform vec3 uPos;
uniform vec3 uDir;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uColor;
uniform float uRange;
uniform vec4 uSpot;         // cos of the half angle, blend width, source radius, 0
uniform vec4 uArea;         // size x, size y, most samples, 0
uniform float uSpec;        // 0: diffuse only

uniform int uShadowKind;    // 0 none, 1 2D map, 2 cube
uniform mat4 uSpotShadowMat;
uniform vec2 uCubeRange;    // near, far
uniform vec4 uLampBias;     // constant offset, offset per metre, lookup spacing in texels, 0
uniform sampler2DShadow uSpotShadow;   // unit 6
uniform samplerCubeShadow uCubeShadow; // unit 7

uniform mat4 uShadowMat;
uniform sampler2DShadow uShadow;       // unit 5: the room map
uniform vec4 uSunShadow;    // room-map texel, focus texel, has a focus map, owns the room map
uniform mat4 uFocusMat;
uniform sampler2DShadow uFocus;        // unit 8

LOC(0) out vec4 o0;

float fade(float d)
{
    float x = d / uRange;
    float w = clamp(1.0 - x * x * x * x, 0.0, 1.0);
    return w * w;
}

float lampShadow(vec3 P, vec3 N, float dist)
{
    vec3 q = P + N * (uLampBias.x + uLampBias.y * dist);
    if (uShadowKind == 1)
    {
        vec4 s = uSpotShadowMat * vec4(q, 1.0);
        vec3 c = s.xyz / s.w;
        float spacing = uLampBias.z / float(textureSize(uSpotShadow, 0).x);
        return compare3x3(uSpotShadow, c, vec2(spacing));
    }
    if (uShadowKind == 2)
    {
        vec3 d = q - uPos;
        vec3 ad = abs(d);
        float m = max(ad.x, max(ad.y, ad.z));
        float n = uCubeRange.x;
        float f = uCubeRange.y;
        float ref = 0.5 * ((f + n) / (f - n) - 2.0 * f * n / ((f - n) * m)) + 0.5;
        vec3 up = abs(d.y) < 0.9 * length(d) ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
        vec3 t1 = normalize(cross(d, up));
        vec3 t2 = cross(normalize(d), t1);
        float r = 0.004 * m;
        return 0.25 * (texture(uCubeShadow, vec4(d + t1 * r, ref)) + texture(uCubeShadow, vec4(d - t1 * r, ref))
                       + texture(uCubeShadow, vec4(d + t2 * r, ref)) + texture(uCubeShadow, vec4(d - t2 * r, ref)));
    }
    return 1.0;
}

float sunShadow(vec3 P, vec3 N)
{
    if (uSunShadow.z > 0.5)
    {
        // 1.5 focus texels off the surface: a fraction of a millimetre at the tank.
        vec3 f = (uFocusMat * vec4(P + N * 1.5 * uSunShadow.y, 1.0)).xyz;
        if (f.x > 0.002 && f.y > 0.002 && f.x < 0.998 && f.y < 0.998 && f.z < 1.0)
            return compare3x3(uFocus, f, vec2(1.0) / vec2(textureSize(uFocus, 0)));
    }
    if (uSunShadow.w < 0.5)
        return 1.0;
    vec3 c = (uShadowMat * vec4(P + N * 0.03, 1.0)).xyz; // 3 cm off the surface
    return compare3x3(uShadow, c, vec2(1.0) / vec2(textureSize(uShadow, 0)));
}

void main()
{
    vec2 uv = gl_FragCoord.xy * uInvSize;
    float depth = texture(gDepth, uv).r;
    if (depth >= 1.0)
        discard;
    vec3 P = worldAt(uv, depth, uInvViewProj);

    // Out-of-reach pixels leave before the G-buffer is read.
    if (uKind != 3)
    {
        vec3 l0 = uPos - P;
        if (dot(l0, l0) > uRange * uRange)
            discard;
        if (uKind == 1 && dot(normalize(-l0), uDir) <= uSpot.x)
            discard;
        if (uKind == 2 && dot(-l0, uDir) <= 0.0)
            discard;
    }

    vec4 a = texture(gAlbedo, uv);
    vec4 n = texture(gNormal, uv);
    vec4 c = texture(gCoat, uv);
    vec3 N = normalize(n.xyz);
    vec3 V = normalize(uEye - P);
    vec3 sum = vec3(0.0);

    if (uKind == 3)
    {
        sum = brdf(N, V, -uDir, a.rgb, a.a, n.w, c.r, c.g, 0.0, 1.0) * uColor * sunShadow(P, N);
    }
    else if (uKind == 2)
    {
        bool alongRight = uArea.x >= uArea.y;
        vec3 axis = alongRight ? uRight : uUp;
        float len = alongRight ? uArea.x : uArea.y;
        float ns = clamp(ceil(2.0 * len / max(length(uPos - P), 0.1)), 1.0, uArea.z);
        float segA = uArea.x * uArea.y / ns;
        float rs = sqrt(segA / PI);
        for (int i = 0; i < 8; ++i)
        {
            if (float(i) >= ns)
                break;
            vec3 q = uPos + axis * ((float(i) + 0.5) / ns - 0.5) * len;
            vec3 l = q - P;
            float dd = max(dot(l, l), segA / 4.0);
            float dist = sqrt(dd);
            vec3 L = l / dist;
            float cl = -dot(L, uDir);
            if (cl <= 0.0)
                continue;
            sum += brdf(N, V, L, a.rgb, a.a, n.w, c.r, c.g, rs / (2.0 * dist), uSpec) * uColor * segA * cl / dd * fade(dist);
        }
        if (uShadowKind == 1 && any(notEqual(sum, vec3(0.0))))
            sum *= lampShadow(P, N, length(uPos - P));
    }
    else
    {
        vec3 l = uPos - P;
        float dd = max(dot(l, l), 1e-4);
        float dist = sqrt(dd);
        vec3 L = l / dist;
        float att = 1.0;
        if (uKind == 1)
        {
            float cd = -dot(L, uDir);
            if (cd <= uSpot.x)
                discard;
            float t = cd - uSpot.x;
            if (uSpot.y > 0.0 && t < uSpot.y)
                att = smoothstep(0.0, 1.0, t / uSpot.y);
        }
        sum = brdf(N, V, L, a.rgb, a.a, n.w, c.r, c.g, uSpot.z / (2.0 * dist), uSpec) * uColor * att / dd * fade(dist);
        if (uShadowKind > 0 && any(notEqual(sum, vec3(0.0))))
            sum *= lampShadow(P, N, dist);
    }

    o0 = vec4(sum, 0.0);
}
