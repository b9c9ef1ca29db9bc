// One step down the bloom chain: a five-tap filter of the larger level.

uniform sampler2D uSrc;   // unit 0
uniform vec2 uTexel;      // one texel of the source
uniform int uFirst;       // 1 for the first level

in vec2 vUV;

LOC(0) out vec4 o0;

vec3 tap(vec2 uv)
{
    vec3 s = texture(uSrc, uv).rgb;
    // A single blazing texel must not flood the frame.
    return uFirst == 1 ? min(s, vec3(200.0)) : s;
}

void main()
{
    vec2 h = uTexel;
    vec3 s = 4.0 * tap(vUV) + tap(vUV + vec2(h.x, h.y)) + tap(vUV + vec2(-h.x, h.y))
             + tap(vUV + vec2(h.x, -h.y)) + tap(vUV + vec2(-h.x, -h.y));
    o0 = vec4(s / 8.0, 1.0);
}
