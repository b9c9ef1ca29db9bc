// Windows and skylights: clear, with a faint Fresnel sheen, blended premultiplied.

uniform float uClipY;
uniform vec3 uEye;
uniform sampler2D uSky;   // unit 4; set by the pass, unused here
uniform vec4 uBaseColor;  // set by the pass, unused here
uniform float uRough;     // set by the pass, unused here

in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;

LOC(0) out vec4 o0;

void main()
{
    if (vWorld.y < uClipY)
        discard;
    vec3 V = normalize(uEye - vWorld);
    vec3 N = normalize(vNormal);
    if (dot(N, V) < 0.0)
        N = -N;
    float F = 0.04 + 0.96 * pow(1.0 - max(dot(N, V), 0.0), 5.0);
    o0 = vec4(vec3(0.004 * F), 0.6 * F);
}
