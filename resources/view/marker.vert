// Marker pucks, the outline and the atmosphere field: world position and normal by uModel
// (the normal by its upper 3 x 3, not inverted).

uniform mat4 uModel;
uniform mat4 uViewProj;

in vec3 aPos;
in vec3 aNrm;

out vec3 vWorld;
out vec3 vNormal;

void main()
{
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(uModel) * aNrm;
    gl_Position = uViewProj * world;
}
