// Geometry in world space for the G-buffer, shadow and glass stages.

uniform mat4 uModel;
uniform mat4 uViewProj;

in vec3 aPos;
in vec3 aNrm;
in vec2 aUV;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;

void main()
{
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = transpose(inverse(mat3(uModel))) * aNrm;
    vUV = aUV;
    gl_Position = uViewProj * world;
}
