// The feedback curve through up to 64 points (x, y pairs in component units, y upwards): a line of
// the given thickness with an optional glow, an optional fill under it and a slow pulse.
uniform float segments[128];
uniform int nb_segments;
uniform float total_width;
uniform float height;
uniform float time;
uniform float thickness;
uniform float glow_size;
uniform int white_right;
uniform int curve_gradient_opacity;
uniform int fill_with_alpha;
uniform int fill_gradient_opacity;
uniform int pulse;
uniform int bipolar;
uniform vec4 color;
varying vec2 point;

float distanceToSegment(vec2 p, vec2 a, vec2 b)
{
    vec2 ab = b - a;
    float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
    return length(p - (a + t * ab));
}

void main()
{
    vec2 p = point;
    float nearest = 1e9;
    float curveY = -1.0;
    for (int i = 0; i < 63; ++i)
    {
        if (i + 1 >= nb_segments)
            break;
        vec2 a = vec2(segments[2 * i], segments[2 * i + 1]);
        vec2 b = vec2(segments[2 * i + 2], segments[2 * i + 3]);
        nearest = min(nearest, distanceToSegment(p, a, b));
        if (p.x >= a.x && p.x <= b.x && b.x > a.x)
            curveY = mix(a.y, b.y, (p.x - a.x) / (b.x - a.x));
    }
    float halfWidth = thickness * 0.5;
    float line = 1.0 - smoothstep(halfWidth, halfWidth + 1.0, nearest);
    float glow = glow_size > 0.0 ? (1.0 - smoothstep(0.0, glow_size, nearest - halfWidth)) * 0.35 : 0.0;
    float along = total_width > 0.0 ? p.x / total_width : 1.0;
    float fade = curve_gradient_opacity != 0 ? along : 1.0;
    vec3 rgb = white_right != 0 ? mix(color.rgb, vec3(1.0), line * along * 0.35) : color.rgb;
    float alpha = max(line * fade, glow);
    if (fill_with_alpha != 0 && curveY >= 0.0)
    {
        float base = bipolar != 0 ? height * 0.5 : 0.0;
        bool inside = (p.y <= curveY && p.y >= base) || (p.y >= curveY && p.y <= base);
        float fill = fill_gradient_opacity != 0 ? 0.35 * along : 0.25;
        if (inside)
            alpha = max(alpha, fill);
    }
    if (pulse != 0)
        alpha *= 0.85 + 0.15 * sin(time * 6.2831853);
    gl_FragColor = vec4(rgb, 1.0) * (alpha * color.a);
}
