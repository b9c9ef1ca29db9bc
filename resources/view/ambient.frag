// Placeholder fragment stage: the renderer's own source replaces this file.
out vec4 o0;

void main()
{
    o0 = vec4(0.0, 0.0, 0.0, 1.0);
}
