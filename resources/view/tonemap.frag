// HDR to display: exposure and bloom, the log2 encoding round middle grey, one lookup in
// the 3D tone-mapping table, and a dither against banding.

uniform sampler2D uHdr;       // unit 0
uniform sampler2D uBloom;     // unit 1: bloom level 0, or black
uniform sampler3D uLut;       // unit 2
uniform float uExposure;      // stops
uniform float uBloomStrength;

in vec2 vUV;

LOC(0) out vec4 o0;

const float ENCODING_LO = -12.47393;
const float ENCODING_HI = 12.5260688;

void main()
{
    vec3 c = texture(uHdr, vUV).rgb + uBloomStrength * texture(uBloom, vUV).rgb;
    c = max(c * exp2(uExposure), vec3(1e-10));
    vec3 s = clamp((log2(c / 0.18) - ENCODING_LO) / (ENCODING_HI - ENCODING_LO), 0.0, 1.0);
    vec3 o = texture(uLut, s * (63.0 / 64.0) + 0.5 / 64.0).rgb; // texel centres of the 64^3 table
    float n = fract(sin(gl_FragCoord.x * 12.9898 + gl_FragCoord.y * 78.233) * 43758.5453);
    o0 = vec4(o + (n - 0.5) / 255.0, 1.0);
}
