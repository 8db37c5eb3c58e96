// A snapshot drawn through a one-direction blur: fixed-function vertices and texture coordinates.
varying vec2 texCoord;

void main()
{
    texCoord = gl_MultiTexCoord0.xy;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
