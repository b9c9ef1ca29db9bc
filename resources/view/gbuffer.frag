// Surface data into the four G-buffer targets: albedo and metalness, normal and roughness,
// coat, and emission (or the world position in a bounce capture).

uniform float uClipY;
uniform sampler2D uBase;      // unit 0
uniform sampler2D uMR;        // unit 1: roughness in green, metalness in blue
uniform sampler2D uNormal;    // unit 2
uniform sampler2D uEmissive;  // unit 3
uniform vec4 uBaseColor;
uniform vec4 uBaseST;         // per slot: scale xy, offset zw
uniform vec4 uMRST;
uniform vec4 uNormalST;
uniform vec4 uEmissiveST;
uniform vec4 uPBR;            // metallic, roughness, normal scale, alpha cutoff (-1 none)
uniform vec4 uHas;            // 1 per slot that has a texture: base, MR, normal, emissive
uniform vec2 uCoat;           // coat weight, coat roughness
uniform vec3 uEmissiveColor;
uniform float uRsm;           // 1 in a bounce capture

in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;

LOC(0) out vec4 o0;
LOC(1) out vec4 o1;
LOC(2) out vec4 o2;
LOC(3) out vec4 o3;

void main()
{
    if (vWorld.y < uClipY)
        discard;

    vec4 base = uBaseColor * texture(uBase, vUV * uBaseST.xy + uBaseST.zw);
    if (uPBR.w >= 0.0 && base.a < uPBR.w)
        discard;

    vec4 mr = texture(uMR, vUV * uMRST.xy + uMRST.zw);
    float roughness = clamp(uPBR.y * mr.g, 0.03, 1.0);
    float metalness = clamp(uPBR.x * mr.b, 0.0, 1.0);

    vec3 N = normalize(vNormal);
    if (!gl_FrontFacing)
        N = -N;

    if (uHas.z > 0.5)
    {
        vec2 nuv = vUV * uNormalST.xy + uNormalST.zw;
        vec3 tn = texture(uNormal, nuv).rgb * 2.0 - 1.0;
        tn.xy *= uPBR.z;
        tn.y = -tn.y; // the texture's v runs down the image, its normals' +y up
        N = perturb(N, vWorld, nuv, normalize(tn));
    }

    vec3 emission = uEmissiveColor * texture(uEmissive, vUV * uEmissiveST.xy + uEmissiveST.zw).rgb;

    o0 = vec4(base.rgb, metalness);
    o1 = vec4(N, roughness);
    o2 = vec4(uCoat.x, uCoat.y, 0.0, 1.0);
    o3 = uRsm > 0.5 ? vec4(vWorld, 1.0) : vec4(emission, 1.0);
}
