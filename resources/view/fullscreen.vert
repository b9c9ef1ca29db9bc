// One triangle that covers the target, made from the vertex index; uv runs 0..1 over it.

out vec2 vUV;

void main()
{
    vec2 p = vec2(float((gl_VertexID * 2) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
}
