// A function curve through up to 64 points (x, y pairs in component units, y upwards): a line of the
// given thickness with an optional glow, the area under it, and the playback scanner around
// feedback_x0..feedback_x1 (0 a soft band, 1 a hard band, 2 a vertical bar). Strips overlap by the
// margin; each paints from start_x on.
uniform float segments[128];
uniform int nb_segments;
uniform float height;
uniform float time;
uniform int looped;
uniform float thickness;
uniform float glow_size;
uniform int fill_under_curve;
uniform int alpha_fill;
uniform int bipolar;
uniform vec4 color;
uniform int curve_feedback;
uniform int fill_feedback;
uniform float feedback_width;
uniform float feedback_x0;
uniform float feedback_x1;
uniform vec4 feedback_color;
uniform int feedback_type;
uniform int stereo;
uniform float margin_bottom;
uniform float start_x;
varying vec2 point;

float distanceToSegment(vec2 p, vec2 a, vec2 b)
{
    vec2 ab = b - a;
    float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
    return length(p - (a + t * ab));
}

// How much of the scanner covers x: 1 at the marker, fading over the width behind it.
float scanner(float x)
{
    if (feedback_width <= 0.0)
        return 0.0;
    if (feedback_type == 2)
        return abs(x - feedback_x1) <= 1.0 ? 1.0 : 0.0;
    float behind = feedback_x1 - x;
    if (behind < 0.0 || behind > feedback_width)
        return 0.0;
    float f = 1.0 - behind / feedback_width;
    return feedback_type == 1 ? 1.0 : f * f;
}

void main()
{
    vec2 p = point;
    // The previous strip painted up to here: blending it twice would darken the overlap.
    if (p.x < start_x)
        discard;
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
    float alpha = max(line, glow);
    float s = scanner(p.x);
    vec3 rgb = color.rgb;
    if (curve_feedback != 0)
        rgb = mix(rgb, feedback_color.rgb, line * s * feedback_color.a);
    float outAlpha = alpha * color.a;
    if (fill_under_curve != 0 && curveY >= 0.0)
    {
        float base = bipolar != 0 ? height * 0.5 : margin_bottom;
        bool inside = (p.y <= curveY && p.y >= base) || (p.y >= curveY && p.y <= base);
        if (inside)
        {
            float fill = alpha_fill != 0 ? 0.1 + 0.15 * (p.y / max(height, 1.0)) : 0.25;
            if (fill_feedback != 0)
                fill = max(fill, 0.5 * s * feedback_color.a);
            if (fill > outAlpha)
            {
                rgb = mix(rgb, feedback_color.rgb, fill_feedback != 0 ? s : 0.0);
                outAlpha = fill;
            }
        }
    }
    gl_FragColor = vec4(rgb, 1.0) * outAlpha;
}
