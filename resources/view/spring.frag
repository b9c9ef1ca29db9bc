// The live spring per pixel: the view ray against the coil's cylinder, the helix's wire
// where a turn spans enough pixels and an averaged coil where it does not, the hook loops
// at the ends, and the motion glow; blended premultiplied. In depth mode (the focus maps)
// only the coil's depth is written.

uniform vec3 uA;
uniform vec3 uB;
uniform vec3 uUp;
uniform vec4 uCoil;          // mean radius, wire radius, pitch, half length
uniform vec4 uRay;           // direction, 1 in depth mode
uniform vec3 uEye;
uniform float uPix;          // a pixel's angle, radians
uniform mat4 uViewProj;
uniform vec3 uSteel;
uniform float uRough;
uniform vec3 uGlowColor;

uniform int uSuns;           // 0..2
uniform vec3 uSunDir[2];
uniform vec3 uSunColor[2];
uniform int uFocusN;         // focus maps drawn this frame
uniform mat4 uFocusMat[2];
uniform float uFocusTexel;
uniform sampler2DShadow uFocus0; // unit 1
uniform sampler2DShadow uFocus1; // unit 2

uniform int uLamps;          // 0..8
uniform vec4 uLampPos[8];    // position, kind (0 point, 1 spot, 2 area)
uniform vec4 uLampDir[8];    // direction, cos of a spot's half angle or an area lamp's size
uniform vec3 uLampCol[8];

uniform samplerCube uEnv;    // unit 3: the reflection probe
uniform vec2 uEnvOn;         // 1 when the probe is used; its top mip level

in vec3 vPos;
in vec3 vC;
in vec3 vT;
in float vS;
in float vGlowWidth;
in float vGlowStrength;

LOC(0) out vec4 o0;

float focusLit(int i, vec3 P, vec3 n)
{
    if (i >= uFocusN)
        return 1.0;
    vec3 f = (uFocusMat[i] * vec4(P + n * 1.5 * uFocusTexel, 1.0)).xyz;
    if (f.x < 0.002 || f.x > 0.998 || f.y < 0.002 || f.y > 0.998 || f.z >= 1.0)
        return 1.0;
    if (i == 0)
        return compare3x3(uFocus0, f, vec2(1.0) / vec2(textureSize(uFocus0, 0)));
    return compare3x3(uFocus1, f, vec2(1.0) / vec2(textureSize(uFocus1, 0)));
}

// Direct light on the wire, a metal of colour uSteel.
vec3 direct(vec3 P, vec3 n, vec3 V, float rough, float sun0, float sun1)
{
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 2; ++i)
    {
        if (i >= uSuns)
            break;
        sum += brdf(n, V, -uSunDir[i], uSteel, 1.0, rough, 0.0, 0.0, 0.0, 1.0) * uSunColor[i] * (i == 0 ? sun0 : sun1);
    }
    for (int i = 0; i < 8; ++i)
    {
        if (i >= uLamps)
            break;
        vec3 l = uLampPos[i].xyz - P;
        float dd = max(dot(l, l), 1e-4);
        float dist = sqrt(dd);
        vec3 L = l / dist;
        float c = -dot(L, uLampDir[i].xyz);
        float att = 1.0 / dd;
        float widen = 0.0;
        if (uLampPos[i].w > 1.5)
        {
            att *= max(c, 0.0);
            widen = uLampDir[i].w / (2.0 * dist);
        }
        else if (uLampPos[i].w > 0.5)
            att *= smoothstep(uLampDir[i].w, uLampDir[i].w + 0.05, c);
        sum += brdf(n, V, L, uSteel, 1.0, rough, 0.0, 0.0, widen, 1.0) * uLampCol[i] * att;
    }
    return sum;
}

vec3 mirrored(vec3 n, vec3 V, float rough)
{
    if (uEnvOn.x < 0.5)
        return vec3(0.0);
    return textureLod(uEnv, reflect(-V, n), sqrt(rough) * uEnvOn.y).rgb * envBRDF(uSteel, rough, max(dot(n, V), 1e-3));
}

float depthOf(vec3 P)
{
    vec4 clip = uViewProj * vec4(P, 1.0);
    return clip.z / clip.w * 0.5 + 0.5;
}

void main()
{
    bool depthMode = uRay.w > 0.5;
    vec3 rd = depthMode ? uRay.xyz : normalize(vPos - uEye);
    vec3 ro = depthMode ? vPos - rd : uEye;
    float R = uCoil.x;
    float wr = uCoil.y;
    float pitch = uCoil.z;
    float Ro = R + wr;
    float pw = depthMode ? 1e-7 : uPix * length(vPos - uEye); // a pixel's width in metres

    vec3 C = vC;
    vec3 T = normalize(vT);
    float s = vS;
    vec3 T0 = normalize(uB - uA);
    vec3 U = normalize(uUp - T0 * dot(uUp, T0));
    vec3 W = cross(T0, U);

    // The ray against the cylinder of radius Ro round the local axis (C, T).
    vec3 oc = ro - C;
    float rt = dot(rd, T);
    float ot = dot(oc, T);
    float a = max(1.0 - rt * rt, 1e-6);
    float b = dot(oc, rd) - ot * rt;
    float c = dot(oc, oc) - ot * ot - Ro * Ro;
    float h = b * b - a * c;
    float tc = -b / a;
    vec3 Q = ro + rd * tc - C;
    float sQ = s + dot(Q, T);
    float dl = length(Q - T * dot(Q, T));

    float sx = (fwidth(s) + 1e-9) / pitch; // turns of the helix per pixel along the axis

    float alpha = 0.0;
    vec3 colour = vec3(0.0);
    vec3 P = C + Q;

    if (abs(sQ) <= uCoil.w)
    {
        if (h >= 0.0 || !depthMode)
        {
            float t = h >= 0.0 ? (-b - sqrt(h)) / a : tc;
            P = ro + rd * t;
            alpha = clamp((Ro - dl) / pw + 0.5, 0.0, 1.0); // the silhouette over one pixel

            if (!depthMode && alpha > 0.0)
            {
                vec3 pc = P - C;
                float s1 = s + dot(pc, T);
                vec3 rad = normalize(pc - T * dot(pc, T));
                float phi = atan(dot(rad, W), dot(rad, U));
                float q = s1 / pitch - phi / (2.0 * PI); // turns; the wire's centre at the integers
                float d = (fract(q + 0.5) - 0.5) * pitch;
                float cover = min(1.0, 2.0 * wr / pitch);
                float kk = smoothstep(0.2, 0.4, sx);
                vec3 V = -rd;

                float sun0 = uSuns > 0 ? focusLit(0, P, rad) : 0.0;
                float sun1 = uSuns > 1 ? focusLit(1, P, rad) : 0.0;

                vec3 resolved = vec3(0.0);
                if (kk < 1.0)
                {
                    bool onWire = abs(d) < wr;
                    vec3 n = onWire ? normalize(rad * sqrt(max(wr * wr - d * d, 0.0)) + T * d) : rad;
                    resolved = (direct(P, n, V, uRough, sun0, sun1) + mirrored(n, V, uRough)) * (onWire ? 1.0 : 0.12);
                }

                vec3 averaged = vec3(0.0);
                if (kk > 0.0)
                {
                    // Every turn tilts its normals through -90..90 degrees along the axis,
                    // so it glints toward every light; the gaps show the coil's dark inside.
                    float rough = max(uRough, 0.5);
                    vec3 sum = vec3(0.0);
                    float weights = 0.0;
                    for (int k = -2; k <= 2; ++k)
                    {
                        float theta = 0.42 * float(k);
                        vec3 n = normalize(rad * cos(theta) + T * sin(theta));
                        if (dot(n, V) <= 0.0)
                            continue;
                        float weight = cos(theta);
                        sum += weight * (direct(P, n, V, rough, sun0, sun1) + mirrored(n, V, rough));
                        weights += weight;
                    }
                    averaged = sum / max(weights, 1e-3) * (cover + (1.0 - cover) * 0.12);
                }
                colour = mix(resolved, averaged, kk);
            }
        }
    }
    else
    {
        // The hook loop: a torus of radius R in the lane's vertical plane, centred R past
        // the coil's end.
        float side = sign(sQ);
        float wd = dot(rd, W);
        if (abs(wd) > 1e-4)
        {
            float tp = dot(C - ro, W) / wd;
            vec3 Pp = ro + rd * tp;
            vec3 centre = C + T * (side * (uCoil.w + R) - s);
            vec3 rq = Pp - centre;
            float rl = length(rq);
            float e = rl - R;
            if (abs(e) < wr + pw)
            {
                vec3 n = normalize((rq / max(rl, 1e-6)) * e - W * sign(wd) * sqrt(max(wr * wr - e * e, 0.0)));
                P = Pp;
                alpha = clamp((wr - abs(e)) / pw + 0.5, 0.0, 1.0);
                if (!depthMode)
                {
                    float sun0 = uSuns > 0 ? focusLit(0, P, n) : 0.0;
                    float sun1 = uSuns > 1 ? focusLit(1, P, n) : 0.0;
                    colour = direct(P, n, -rd, uRough, sun0, sun1) + mirrored(n, -rd, uRough);
                }
            }
        }
    }

    if (depthMode)
    {
        if (alpha < 0.5)
            discard;
        gl_FragDepth = depthOf(P);
        o0 = vec4(0.0);
        return;
    }

    vec3 glow = vec3(0.0);
    if (vGlowWidth > 1e-6)
    {
        float g = clamp(1.0 - max(dl - Ro, 0.0) / vGlowWidth, 0.0, 1.0);
        glow = uGlowColor * g * g * vGlowStrength;
    }

    if (alpha <= 0.002 && all(equal(glow, vec3(0.0))))
        discard;
    gl_FragDepth = depthOf(alpha > 0.002 ? P : C + Q);
    // A hair under the coverage: some drivers drop fragments whose colour is premultiplied
    // by exactly the alpha they write when the shader also writes depth.
    o0 = vec4(colour * alpha + glow, 0.999 * alpha);
}
