// One step up the bloom chain: a tent filter of the smaller level, added to the larger.

uniform sampler2D uSrc;   // unit 0
uniform vec2 uTexel;      // one texel of the smaller level

in vec2 vUV;

LOC(0) out vec4 o0;

void main()
{
    vec2 h = uTexel;
    vec3 s = texture(uSrc, vUV + vec2(2.0 * h.x, 0.0)).rgb + texture(uSrc, vUV - vec2(2.0 * h.x, 0.0)).rgb
             + texture(uSrc, vUV + vec2(0.0, 2.0 * h.y)).rgb + texture(uSrc, vUV - vec2(0.0, 2.0 * h.y)).rgb
             + 2.0 * (texture(uSrc, vUV + vec2(h.x, h.y)).rgb + texture(uSrc, vUV + vec2(-h.x, h.y)).rgb
                      + texture(uSrc, vUV + vec2(h.x, -h.y)).rgb + texture(uSrc, vUV + vec2(-h.x, -h.y)).rgb);
    o0 = vec4(s / 12.0, 1.0);
}
