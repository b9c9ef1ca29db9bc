// Self-lit pucks with a brighter rim; the outline (no normal) at full colour.

uniform vec3 uColor;
uniform vec3 uEye;

in vec3 vWorld;
in vec3 vNormal;

LOC(0) out vec4 o0;

void main()
{
    float rim = 1.0;
    if (dot(vNormal, vNormal) > 0.0)
    {
        float facing = abs(dot(normalize(vNormal), normalize(uEye - vWorld)));
        rim = 0.55 + 0.45 * (1.0 - facing) * (1.0 - facing);
    }
    o0 = vec4(uColor * rim, 1.0);
}
