// Placeholder vertex stage: the renderer's own source replaces this file.
in vec3 aPos;

void main()
{
    gl_Position = vec4(aPos, 1.0);
}
