// A vertical blur of the snapshot: a triangle-weighted average over blurSize pixels either side,
// brightened by bloom. The texture holds premultiplied colour.
uniform sampler2D texture0;
uniform float height;
uniform float blurSize;
uniform float bloom;
varying vec2 texCoord;

void main()
{
    float radius = max(blurSize, 1.0);
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -32; i <= 32; ++i)
    {
        float offset = float(i) * radius / 32.0;
        float weight = 1.0 - abs(float(i)) / 33.0;
        sum += texture2D(texture0, texCoord + vec2(0.0, offset / max(height, 1.0))) * weight;
        total += weight;
    }
    gl_FragColor = min(sum / total * bloom, vec4(1.0));
}
