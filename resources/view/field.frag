// The atmosphere field across the open door: a faint blue veil, brighter toward its
// edges, with nine horizontal bands; blended premultiplied.

uniform vec3 uLo;
uniform vec3 uHi;

in vec3 vWorld;
in vec3 vNormal;

LOC(0) out vec4 o0;

void main()
{
    vec2 g = vec2((vWorld.x - uLo.x) / (uHi.x - uLo.x), (vWorld.y - uLo.y) / (uHi.y - uLo.y));
    float ex = pow(abs(g.x - 0.5) * 2.0, 14.0);
    float ez = pow(abs(g.y - 0.5) * 2.0, 5.0);
    float bands = 0.5 + 0.5 * sin(g.y * 9.0 * 2.0 * PI);
    float f = clamp(max(ex, ez) * 0.09 + bands * 0.0015 + 0.0035, 0.0, 1.0);
    o0 = vec4(vec3(0.55, 0.72, 1.0) * 0.5 * f, f);
}
