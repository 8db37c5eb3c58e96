// The texel as it is: the texture holds premultiplied colour.
uniform sampler2D texture0;
varying vec2 texCoord;

void main()
{
    gl_FragColor = texture2D(texture0, texCoord);
}
