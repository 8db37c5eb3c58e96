// One strip of the feedback curve. The strip's corners arrive in the component's units (y upwards)
// as the only vertex attribute, and the component fills the viewport, so no built-in matrix is
// needed: the same source compiles as GLSL 1.10 and as the 1.50 core dialect of newer contexts.
attribute vec4 position;
uniform float total_width;
uniform float height;
varying vec2 point;

void main()
{
    point = position.xy;
    gl_Position = vec4(2.0 * position.x / max(total_width, 1.0) - 1.0, 2.0 * position.y / max(height, 1.0) - 1.0,
                       0.0, 1.0);
}
