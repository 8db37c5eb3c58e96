// A snapshot drawn through a one-direction blur, stretched over the component.
// The quad's corners arrive in the component's units (y upwards) as the only vertex attribute and
// the component fills the viewport, so no built-in matrix is needed: the same source compiles as
// GLSL 1.10 and as the 1.50 core dialect of newer contexts.
attribute vec4 position;
uniform vec2 areaSize;
varying vec2 texCoord;

void main()
{
    texCoord = position.xy / max(areaSize, vec2(1.0));
    gl_Position = vec4(2.0 * texCoord - 1.0, 0.0, 1.0);
}
