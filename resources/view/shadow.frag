// Depth-only passes: just the alpha test of masked materials.

uniform sampler2D uBase;  // unit 0
uniform vec4 uBaseColor;
uniform vec4 uBaseST;
uniform vec4 uPBR;        // alpha cutoff in w, -1 none

in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;

LOC(0) out vec4 o0;

void main()
{
    if (uPBR.w >= 0.0 && uBaseColor.a * texture(uBase, vUV * uBaseST.xy + uBaseST.zw).a < uPBR.w)
        discard;
    o0 = vec4(1.0);
}
