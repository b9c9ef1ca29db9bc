// A veil of haze inside one box: the image becomes image * T + glow * (1 - T) with the
// pass's blending, T the transmittance along the view ray's stretch inside the box.

uniform sampler2D gDepth;   // unit 3
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uLo;
uniform vec3 uHi;
uniform float uSigma;       // density per metre
uniform vec3 uGlow;

in vec2 vUV;

LOC(0) out vec4 o0;

void main()
{
    float d = texture(gDepth, vUV).r;
    vec3 far = worldAt(vUV, min(d, 0.999999), uInvViewProj);
    vec3 dir = normalize(far - uEye);
    float maxT = d < 1.0 ? length(far - uEye) : 1e5;

    vec3 t0 = (uLo - uEye) / dir;
    vec3 t1 = (uHi - uEye) / dir;
    vec3 lo = min(t0, t1);
    vec3 hi = max(t0, t1);
    float a = max(max(max(lo.x, lo.y), lo.z), 0.0);
    float b = min(min(min(hi.x, hi.y), hi.z), maxT);

    float T = exp(-uSigma * max(b - a, 0.0));
    o0 = vec4(uGlow * (1.0 - T), T);
}
