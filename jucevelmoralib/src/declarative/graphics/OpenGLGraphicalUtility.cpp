#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"

#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/ShaderPrograms.h"

#include "basictools/CLog.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <type_traits>
#include <cmath>

namespace Velmora::JuceVelmoraLib::OpenGLGraphicalUtility {

namespace {

using namespace juce::gl;
using Point = juce::Point<float>;

void SetColour(juce::Colour inColour)
{
    constexpr float kScale = 1.0f / 255.0f;
    GL().Color4f(inColour.getRed() * kScale, inColour.getGreen() * kScale, inColour.getBlue() * kScale,
                 inColour.getAlpha() * kScale);
}

// A quad with texture coordinates (0, 0), (0, 1), (1, 1), (1, 0) at its corners (x0, y0), (x0, y1),
// (x1, y1), (x1, y0); flipped, the texture is turned by 180 degrees.
void TexturedQuad(float inX0, float inY0, float inX1, float inY1, bool inFlip = false)
{
    const auto& gl = GL();
    const auto corner = [&](float inS, float inT, float inX, float inY)
    {
        gl.TexCoord2f(inFlip ? 1.0f - inS : inS, inFlip ? 1.0f - inT : inT);
        gl.Vertex2f(inX, inY);
    };
    gl.Begin(GL_QUADS);
    corner(0.0f, 0.0f, inX0, inY0);
    corner(0.0f, 1.0f, inX0, inY1);
    corner(1.0f, 1.0f, inX1, inY1);
    corner(1.0f, 0.0f, inX1, inY0);
    gl.End();
}

void DrawVertexArray(const std::vector<float>& inVertices, unsigned int inMode)
{
    const auto& gl = GL();
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.VertexPointer(2, GL_FLOAT, 0, inVertices.data());
    gl.DrawArrays(inMode, 0, static_cast<int>(inVertices.size() / 2));
    gl.DisableClientState(GL_VERTEX_ARRAY);
}

// The ellipse's outline from its top, turned step by step; the first point again at the end.
std::vector<Point> EllipsePoints(Point inCentre, float inRadiusX, float inRadiusY, int inSegments)
{
    const int n = inSegments;
    const float step = juce::MathConstants<float>::twoPi / static_cast<float>(n);
    const float sine = std::sin(step);
    const float cosine = std::cos(step);
    float s = 0.0f, c = 1.0f; // sin, cos of the angle from the top
    std::vector<Point> points;
    points.reserve(size_t(n) + 1);
    for (int i = 0; i < n; ++i)
    {
        points.emplace_back(inCentre.x + s * inRadiusX, inCentre.y + c * inRadiusY);
        const float nextS = s * cosine + c * sine;
        c = c * cosine - s * sine;
        s = nextS;
    }
    points.push_back(points.front());
    return points;
}

Point Unit(Point inVector)
{
    const float length = inVector.getDistanceFromOrigin();
    return length > 0.0f ? inVector / length : Point();
}

Point Normal(Point inDirection)
{
    return {-inDirection.y, inDirection.x};
}

float Dot(Point inA, Point inB)
{
    return inA.x * inB.x + inA.y * inB.y;
}

// The offset at P between the directions in and out: mitred, or the out-normal for sharp turns.
Point JoinOffset(Point inIn, Point inOut, float inHalfWidth, bool& outSharp)
{
    const Point m = Normal(inOut);
    outSharp = Dot(inIn, inOut) < -0.75f;
    if (outSharp)
        return m * inHalfWidth;
    const Point n = Unit(Normal(inIn + inOut));
    const float along = Dot(n, m);
    return along != 0.0f ? n * (inHalfWidth / along) : m * inHalfWidth;
}

} // namespace

int EllipseSegmentCount(float inRadiusX, float inRadiusY)
{
    return static_cast<int>(std::max(std::max(inRadiusX, inRadiusY) / 2.0f, 20.0f));
}

void FillRect(juce::Rectangle<float> inArea, juce::Colour inColour)
{
    SetColour(inColour);
    const std::vector<float> vertices{inArea.getX(),     inArea.getY(),      inArea.getRight(), inArea.getY(),
                                      inArea.getRight(), inArea.getBottom(), inArea.getX(),     inArea.getBottom()};
    DrawVertexArray(vertices, GL_QUADS);
}

void FillEllipse(Point inCentre, float inRadiusX, float inRadiusY, juce::Colour inColour)
{
    SetColour(inColour);
    std::vector<float> vertices;
    AddVertex(vertices, inCentre);
    for (const Point& point : EllipsePoints(inCentre, inRadiusX, inRadiusY, EllipseSegmentCount(inRadiusX, inRadiusY)))
        AddVertex(vertices, point);
    DrawVertexArray(vertices, GL_TRIANGLE_FAN);
}

void StrokeEllipse(Point inCentre, float inRadiusX, float inRadiusY, float inThickness, juce::Colour inColour)
{
    SetColour(inColour);
    const float half = inThickness / 2.0f;
    // Both rings take the count of the stroke's own radii, so that their points pair up.
    const int n = EllipseSegmentCount(inRadiusX, inRadiusY);
    const auto outer = EllipsePoints(inCentre, inRadiusX + half, inRadiusY + half, n);
    const auto inner = EllipsePoints(inCentre, inRadiusX - half, inRadiusY - half, n);
    std::vector<float> vertices;
    for (size_t i = 0; i < outer.size() && i < inner.size(); ++i)
    {
        AddVertex(vertices, outer[i]);
        AddVertex(vertices, inner[i]);
    }
    DrawVertexArray(vertices, GL_QUAD_STRIP);
}

void FillArcBand(int inSegments, juce::Colour inColour1, juce::Colour inColour2, Point inCentre, float inRadius1,
                 float inRadius2, float inStartAngle, float inEndAngle)
{
    std::vector<Point> arc1, arc2;
    AddArcPoints(arc1, inSegments, inCentre, inRadius1, inStartAngle, inEndAngle);
    AddArcPoints(arc2, inSegments, inCentre, inRadius2, inStartAngle, inEndAngle);
    if (arc1.size() < 2)
        return;
    const auto& gl = GL();
    gl.Begin(GL_QUADS);
    for (size_t i = 0; i + 1 < arc1.size(); ++i)
    {
        SetColour(inColour1);
        gl.Vertex2f(arc1[i].x, arc1[i].y);
        gl.Vertex2f(arc1[i + 1].x, arc1[i + 1].y);
        SetColour(inColour2);
        gl.Vertex2f(arc2[i + 1].x, arc2[i + 1].y);
        gl.Vertex2f(arc2[i].x, arc2[i].y);
    }
    gl.End();
}

void DrawEdgeFade(float inWidth, float inHeight, float inBandWidth, float inBandHeight, float inOpacity)
{
    const float alpha = inOpacity <= 0.0f ? 0.0f
                        : inOpacity >= 1.0f ? 1.0f
                                            : std::round(inOpacity * 255.0f) / 255.0f;
    const juce::Colour edge = juce::Colours::black.withAlpha(alpha);
    const juce::Colour inside = juce::Colours::transparentBlack;
    const auto& gl = GL();
    const auto quad = [&](Point inA, Point inB, Point inC, Point inD)
    {
        // a, b on the outer edge; c, d on the inner one
        SetColour(edge);
        gl.Vertex2f(inA.x, inA.y);
        gl.Vertex2f(inB.x, inB.y);
        SetColour(inside);
        gl.Vertex2f(inC.x, inC.y);
        gl.Vertex2f(inD.x, inD.y);
    };
    const float w = inWidth, h = inHeight, bx = inBandWidth, by = inBandHeight;
    gl.Begin(GL_QUADS);
    quad({0, 0}, {0, h}, {bx, h}, {bx, 0});
    quad({w, h}, {w, 0}, {w - bx, 0}, {w - bx, h});
    quad({0, h}, {w, h}, {w, h - by}, {0, h - by});
    quad({w, 0}, {0, 0}, {0, by}, {w, by});
    gl.End();
}

void DrawPolylineFade(const std::vector<Point>& inPoints, juce::Colour inLineColour, juce::Colour inEdgeColour,
                      float inWidth)
{
    const size_t n = inPoints.size();
    if (n < 3)
        return;
    // A closed polyline repeats its first point at the end: its neighbours wrap past that point.
    const bool closed = inPoints.front().getDistanceFrom(inPoints.back()) < 0.0001f;
    const auto& gl = GL();
    gl.Begin(GL_QUAD_STRIP);
    for (size_t i = 0; i < n; ++i)
    {
        const Point p = inPoints[i];
        const Point previous = i > 0 ? inPoints[i - 1] : (closed ? inPoints[n - 2] : p);
        const Point next = i + 1 < n ? inPoints[i + 1] : (closed ? inPoints[1] : p);
        const Point normal = Unit(Normal(Unit(p - previous) + Unit(next - p)));
        SetColour(inLineColour);
        gl.Vertex2f(p.x, p.y);
        SetColour(inEdgeColour);
        gl.Vertex2f(p.x + normal.x * inWidth, p.y + normal.y * inWidth);
    }
    gl.End();
}

void DrawTexture(unsigned int inTexture, int inWidth, int inHeight, bool inFlip, bool inClear)
{
    const auto& gl = GL();
    const auto w = static_cast<float>(inWidth);
    const auto h = static_cast<float>(inHeight);
    gl.Ortho(0.0, inWidth, 0.0, inHeight, -1.0, 1.0);
    gl.BindTexture(GL_TEXTURE_2D, inTexture);
    if (inClear)
        gl.Clear(GL_COLOR_BUFFER_BIT);
    TexturedQuad(0.0f, 0.0f, w, h, inFlip);
}

void AddArcPoints(std::vector<Point>& ioPoints, int inCount, Point inCentre, float inRadius, float inStartAngle,
                  float inEndAngle)
{
    // No segments means no step between the points (a division by zero).
    if (!(inStartAngle < inEndAngle) || inCount <= 0)
        return;
    for (int i = 0; i <= inCount; ++i)
    {
        const float a = inStartAngle + static_cast<float>(i) * (inEndAngle - inStartAngle) / static_cast<float>(inCount);
        ioPoints.emplace_back(inCentre.x + inRadius * std::cos(a), inCentre.y + inRadius * std::sin(a));
    }
}

void SampleCubicSegments(const std::vector<std::array<Point, 4>>& inSegments, std::vector<Point>& outPoints)
{
    outPoints.clear();
    for (const auto& segment : inSegments)
        for (float t = 0.0f; t < 1.0f; t += 0.05f)
        {
            const float u = 1.0f - t;
            outPoints.push_back(segment[0] * (u * u * u) + segment[1] * (3.0f * u * u * t) +
                                segment[2] * (3.0f * u * t * t) + segment[3] * (t * t * t));
        }
    if (!inSegments.empty())
        outPoints.push_back(inSegments.back()[3]);
}

void PolylineToBandVertices(const std::vector<Point>& inPoints, std::vector<float>& outVertices, float inWidth)
{
    outVertices.clear();
    const size_t count = inPoints.size();
    if (count < 2)
        return;
    const float half = inWidth / 2.0f;
    std::vector<Point> e;
    e.reserve(count + 2);
    if (count >= 3 && inPoints.front().getDistanceFrom(inPoints.back()) < 0.0001f)
    {
        e.push_back(inPoints[count - 2]);
        e.insert(e.end(), inPoints.begin(), inPoints.end());
        e.back() = inPoints.front();
        e.push_back(inPoints[1]);
    }
    else
    {
        e.push_back(inPoints[0] * 2.0f - inPoints[1]);
        e.insert(e.end(), inPoints.begin(), inPoints.end());
        e.push_back(inPoints[count - 1] * 2.0f - inPoints[count - 2]);
    }
    // The given points sit at e[1] .. e[count], each with both neighbours: one segment per pair.
    for (size_t i = 1; i < count; ++i)
    {
        const Point a = e[i - 1], p = e[i], b = e[i + 1], c = e[i + 2];
        const Point d1 = Unit(p - a), d2 = Unit(b - p);
        bool sharp = false;
        const Point offset = JoinOffset(d1, d2, half, sharp);
        if (sharp)
        {
            const float side = a.y * d2.x - a.x * d2.y >= 0.0f ? 1.0f : -1.0f;
            AddVertex(outVertices, p + Normal(d1) * (half * side));
            AddVertex(outVertices, p + Normal(d2) * (half * side));
            AddVertex(outVertices, p);
        }
        AddVertex(outVertices, p + offset);
        AddVertex(outVertices, p - offset);
        bool sharpAtB = false;
        const Point offsetB = JoinOffset(d2, Unit(c - b), half, sharpAtB);
        AddVertex(outVertices, b + offsetB);
        AddVertex(outVertices, b - offsetB);
    }
}

void PathToPolylines(const juce::Path& inPath, std::vector<std::vector<Point>>& outPolylines)
{
    juce::PathFlatteningIterator it(inPath);
    bool first = true;
    while (it.next())
    {
        if (first)
        {
            outPolylines.emplace_back();
            first = false;
        }
        outPolylines.back().emplace_back(it.x1, it.y1);
        if (it.closesSubPath)
        {
            outPolylines.back().emplace_back(it.x2, it.y2);
            outPolylines.emplace_back();
        }
    }
}

void AddVertex(std::vector<float>& ioVertices, Point inPoint)
{
    ioVertices.push_back(inPoint.x);
    ioVertices.push_back(inPoint.y);
}

void DrawTriangleStrip(const std::vector<float>& inVertices)
{
    if (inVertices.size() >= 4)
        DrawVertexArray(inVertices, GL_TRIANGLE_STRIP);
}

void StencilFillPolygon(const float* inVertices, int inCount, int inFirst, int inStride,
                        const std::function<void()>& inCover, unsigned int inMode)
{
    if (inVertices == nullptr || inCount <= 0)
        return;
    const auto& gl = GL();
    gl.Enable(GL_STENCIL_TEST);
    gl.ClearStencil(0);
    gl.Clear(GL_STENCIL_BUFFER_BIT);
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl.StencilFunc(GL_NEVER, 0, 1);
    gl.StencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.VertexPointer(2, GL_FLOAT, inStride, inVertices);
    gl.DrawArrays(inMode, inFirst, inCount);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.StencilFunc(GL_EQUAL, 1, 1);
    gl.StencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    inCover();
    gl.Disable(GL_STENCIL_TEST);
    gl.Clear(GL_STENCIL_BUFFER_BIT);
}

void FillPath(const std::vector<float>& inVertices, juce::Rectangle<float> inArea, juce::Colour inColour,
              unsigned int inMode)
{
    StencilFillPolygon(inVertices.data(), static_cast<int>(inVertices.size() / 2), 0, 0,
                       [&] { FillRect(inArea, inColour); }, inMode);
}

int DrawSegmentsWithShader(const Point* inPoints, size_t inCount, float inMargin, Point inAreaSize,
                           unsigned int inProgram, const std::function<void(unsigned int)>& inPerStrip)
{
    constexpr size_t kChunk = 64;
    const auto& gl = GL();
    const auto uniform = [&](const char* inName) { return gl.GetUniformLocation(inProgram, inName); };
    size_t s = 0;
    int strips = 0;
    // Where the previous strip stopped: a shader that blends can leave the overlap to it.
    float startX = inPoints != nullptr && inCount > 0 ? inPoints[0].x : 0.0f;
    while (inPoints != nullptr && s < inCount)
    {
        const size_t remaining = inCount - s;
        const float offsetX = inPoints[s].x;
        const size_t n = std::min(remaining, kChunk);
        size_t e = s + n - 1;
        float right = 0.0f;
        if (remaining <= kChunk)
            right = inPoints[e].x + inMargin;
        else
        {
            const size_t last = e;
            while (e > s && inPoints[last].x - inPoints[e].x < inMargin)
                --e;
            right = inPoints[e].x;
        }
        std::array<float, 2 * kChunk> segments{};
        for (size_t i = 0; i < n; ++i)
        {
            segments[2 * i] = inPoints[s + i].x;
            segments[2 * i + 1] = inPoints[s + i].y;
        }
        gl.Uniform1fv(uniform("segments"), int(segments.size()), segments.data());
        gl.Uniform1i(uniform("nb_segments"), int(n));
        const float width = right - offsetX;
        gl.Uniform1fv(uniform("width"), 1, &width);
        gl.Uniform1fv(uniform("total_width"), 1, &inAreaSize.x);
        gl.Uniform1fv(uniform("offset_x"), 1, &offsetX);
        gl.Uniform1fv(uniform("height"), 1, &inAreaSize.y);
        gl.Uniform1fv(uniform("start_x"), 1, &startX);
        gl.Uniform1i(uniform("iter"), strips);
        if (inPerStrip)
            inPerStrip(inProgram);
        TexturedQuad(offsetX, 0.0f, right, inAreaSize.y);
        startX = right;
        ++strips;
        if (n >= remaining)
            break;
        size_t next = e;
        while (next > s && right - inPoints[next].x < inMargin)
            --next;
        // A margin wider than the chunk would step back to s again and never end.
        s = std::max(next, s + 1);
    }
    return strips;
}

int FillPath(const std::vector<float>& inVertices, int inCount, int inExtraWidth, juce::Rectangle<float> inBounds,
             const std::function<void(unsigned int)>& inUniforms, unsigned int inProgram)
{
    static_assert(sizeof(Point) == 2 * sizeof(float) && std::is_standard_layout_v<Point>);
    if (inCount <= 0 || inVertices.size() < 2 * static_cast<size_t>(inCount) + 128)
        return 0;
    return DrawSegmentsWithShader(reinterpret_cast<const Point*>(inVertices.data()), static_cast<size_t>(inCount),
                                  static_cast<float>(inExtraWidth), {inBounds.getWidth(), inBounds.getHeight()},
                                  inProgram, inUniforms);
}

void CheckGLError(const char* inFile, int inLine)
{
    for (unsigned int error = GL().GetError(); error != 0; error = GL().GetError())
    {
        const char* name = error == 0x0500   ? "GL_INVALID_ENUM"
                           : error == 0x0501 ? "GL_INVALID_VALUE"
                           : error == 0x0502 ? "GL_INVALID_OPERATION"
                           : error == 0x0505 ? "GL_OUT_OF_MEMORY"
                                             : "Unknown error";
        VLOG("gui", CLog::kWarning, "[OpenGL Error] ", error, ": ", name, " at ", inFile, ": ", inLine);
    }
}

FrameBuffer::~FrameBuffer()
{
    Release();
}

bool FrameBuffer::Initialise(int inWidth, int inHeight)
{
    Release();
    if (inWidth <= 0 || inHeight <= 0)
        return false;
    const auto& gl = GL();
    gl.GenTextures(1, &mTexture);
    gl.BindTexture(GL_TEXTURE_2D, mTexture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, inWidth, inHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.GenFramebuffers(1, &mFrameBuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, mFrameBuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTexture, 0);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete)
    {
        Release();
        return false;
    }
    mWidth = inWidth;
    mHeight = inHeight;
    return true;
}

void FrameBuffer::Release()
{
    const auto& gl = GL();
    if ((mFrameBuffer != 0 || mTexture != 0) && gl.IsContextActive())
    {
        if (mFrameBuffer != 0)
            gl.DeleteFramebuffers(1, &mFrameBuffer);
        if (mTexture != 0)
            gl.DeleteTextures(1, &mTexture);
    }
    mFrameBuffer = 0;
    mTexture = 0;
    mWidth = 0;
    mHeight = 0;
}

void RenderIntoFrameBuffer(FrameBuffer* inFrameBuffer, const std::function<void()>& inDraw, juce::Colour inClear)
{
    if (inFrameBuffer == nullptr)
        return;
    const auto& gl = GL();
    gl.PushMatrix();
    gl.PushAttrib(GL_ALL_ATTRIB_BITS);
    const bool bound = inFrameBuffer->IsValid();
    const int width = bound ? inFrameBuffer->GetWidth() : 0;
    const int height = bound ? inFrameBuffer->GetHeight() : 0;
    if (bound)
        gl.BindFramebuffer(GL_FRAMEBUFFER, inFrameBuffer->GetFrameBufferID());
    gl.Viewport(0, 0, width, height);
    gl.Scissor(0, 0, width, height);
    gl.Enable(GL_SCISSOR_TEST);
    gl.LoadIdentity();
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
    constexpr float kScale = 1.0f / 255.0f;
    gl.ClearColor(inClear.getRed() * kScale, inClear.getGreen() * kScale, inClear.getBlue() * kScale,
                  inClear.getAlpha() * kScale);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    if (inDraw)
        inDraw();
    if (bound)
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.PopAttrib();
    gl.PopMatrix();
}

void RenderTextureIntoTexture(unsigned int inSource, unsigned int inTarget, unsigned int inFrameBuffer, int inWidth,
                              int inHeight, bool inFlip, bool inClear)
{
    const auto& gl = GL();
    gl.ActiveTexture(GL_TEXTURE0);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.BindFramebuffer(GL_FRAMEBUFFER, inFrameBuffer);
    gl.BindTexture(GL_TEXTURE_2D, inTarget);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, inWidth, inHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, inTarget, 0);
    DrawTexture(inSource, inWidth, inHeight, inFlip, inClear);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.PopMatrix();
}

namespace {

// Selects the pass's program and, when it is built, hands it the pass length, the source texture
// unit, sigma in device pixels and the glow multiplier.
void SelectBlurPass(VelmoraContext& ioContext, const std::string& inProgram, const char* inLengthName, float inLength,
                    float inSigma, float inGlowMultiplier)
{
    LoadOpenGLShaderProgram(ioContext, inProgram);
    const unsigned int program = GetShaderProgramId(ioContext, inProgram);
    if (ioContext.mCurrentShaderProgram.empty() || program == 0)
        return;
    const auto& gl = GL();
    gl.Uniform1f(gl.GetUniformLocation(program, inLengthName), inLength);
    gl.Uniform1i(gl.GetUniformLocation(program, "sourceTexture"), 0);
    gl.Uniform1f(gl.GetUniformLocation(program, "sigma"), inSigma * ioContext.mRenderScale);
    gl.Uniform1f(gl.GetUniformLocation(program, "glowMultiplier"), inGlowMultiplier);
}

} // namespace

bool GaussianBlur::Prepare(std::unique_ptr<FrameBuffer>& ioFrameBuffer, int inWidth, int inHeight)
{
    if (ioFrameBuffer == nullptr)
    {
        auto made = std::make_unique<FrameBuffer>();
        if (!made->Initialise(inWidth, inHeight))
        {
            // Drawing through a missing frame buffer would put the unblurred drawing or an
            // untextured quad on screen; the blur is left out until one can be made.
            if (!mFailureLogged)
                VLOG("gui", CLog::kWarning, "Gaussian blur: no frame buffer of ", inWidth, " x ", inHeight);
            mFailureLogged = true;
            return false;
        }
        ioFrameBuffer = std::move(made);
    }
    mFailureLogged = false;
    return true;
}

void GaussianBlur::Apply(VelmoraContext* inContext, juce::Rectangle<float> inArea, const std::function<void()>& inDraw)
{
    if (inContext == nullptr)
        return;
    if (inArea.getWidth() != mLastArea.getWidth() || inArea.getHeight() != mLastArea.getHeight())
        ReleaseFrameBuffers();
    mLastArea = inArea;
    const float w = inArea.getWidth();
    const float h = inArea.getHeight();
    const int width = static_cast<int>(w);
    const int height = static_cast<int>(h);
    const auto& gl = GL();

    if (!Prepare(mFrameBufferA, width, height))
        return;
    RenderIntoFrameBuffer(mFrameBufferA.get(), inDraw, juce::Colours::transparentBlack);

    if (!Prepare(mFrameBufferB, width, height))
        return;
    RenderIntoFrameBuffer(
        mFrameBufferB.get(),
        [&]
        {
            gl.Ortho(0.0, w, 0.0, h, -1.0, 1.0);
            SelectBlurPass(*inContext, "common/ConvoBlurY", "height", h, mSigma, mGlowMultiplier);
            SetColour(juce::Colours::white);
            gl.BindTexture(GL_TEXTURE_2D, mFrameBufferA->GetTextureID());
            TexturedQuad(0.0f, 0.0f, w, h);
            LoadOpenGLShaderProgram(*inContext, "common/Default");
        },
        juce::Colours::transparentBlack);

    SelectBlurPass(*inContext, "common/ConvoBlurX", "width", w, mSigma, mGlowMultiplier);
    SetColour(juce::Colours::white);
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, mFrameBufferB->GetTextureID());
    TexturedQuad(inArea.getX(), inArea.getY(), inArea.getRight(), inArea.getBottom());
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.Disable(GL_TEXTURE_2D);
    LoadOpenGLShaderProgram(*inContext, "common/Default");
}

void GaussianBlur::ReleaseFrameBuffers()
{
    mFrameBufferA.reset();
    mFrameBufferB.reset();
}

} // namespace Velmora::JuceVelmoraLib::OpenGLGraphicalUtility
