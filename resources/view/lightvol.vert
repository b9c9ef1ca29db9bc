// The light stage's geometry: the full-screen triangle for suns (uVolume 0), or a lamp's
// volume mesh (sphere or cone) placed by uModel.

uniform int uVolume;
uniform mat4 uViewProj;
uniform mat4 uModel;

in vec3 aPos;

void main()
{
    if (uVolume == 0)
    {
        vec2 p = vec2(float((gl_VertexID * 2) & 2), float(gl_VertexID & 2));
        gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
    }
    else
        gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
}
