// The OpenGL drawing helpers with their calls recorded: ellipse segment counts, arcs, cubic
// samples, band vertices with mitred and bevelled joins, path polylines, the stencil fill, the
// strips of the curve shader (which always move on), the error log, frame buffers and the blur.

#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"

#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include "basictools/testing/LogCapture.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
namespace GLU = Velmora::JuceVelmoraLib::OpenGLGraphicalUtility;
using Point = juce::Point<float>;

namespace {

TEST(OpenGLGraphicalUtility, EllipsesUseTheirSegmentCount)
{
    const struct
    {
        float rx, ry;
        int segments;
    } cases[] = {{10, 30, 20}, {100, 60, 50}, {41, 3, 20}, {43, 3, 21}};
    for (const auto& c : cases)
    {
        Testing::GLRecorder gl;
        EXPECT_EQ(GLU::EllipseSegmentCount(c.rx, c.ry), c.segments);
        GLU::FillEllipse({50, 50}, c.rx, c.ry, juce::Colours::red);
        ASSERT_EQ(gl.mDrawnVertices.size(), 1u);
        // The centre, then the outline closed on its first point.
        const auto& v = gl.mDrawnVertices[0];
        ASSERT_EQ(v.size(), size_t(2 * (c.segments + 2)));
        EXPECT_FLOAT_EQ(v[2], 50.0f);
        EXPECT_FLOAT_EQ(v[3], 50.0f + c.ry);
        EXPECT_FLOAT_EQ(v[v.size() - 2], v[2]);
        EXPECT_FLOAT_EQ(v[v.size() - 1], v[3]);
    }
    Testing::GLRecorder gl;
    GLU::StrokeEllipse({0, 0}, 10, 10, 2, juce::Colour(0x80FF0000u));
    EXPECT_EQ(gl.Calls().front(), "Color4f(1,0,0,0.501961)");
    ASSERT_EQ(gl.mDrawnVertices[0].size(), size_t(2 * 2 * 21));
    EXPECT_FLOAT_EQ(gl.mDrawnVertices[0][1], 11.0f); // outer radius at the top
    EXPECT_FLOAT_EQ(gl.mDrawnVertices[0][3], 9.0f);  // inner radius
}

TEST(OpenGLGraphicalUtility, ArcPointsAndCubicSamples)
{
    std::vector<Point> arc;
    GLU::AddArcPoints(arc, 4, {0, 0}, 10, 0.0f, juce::MathConstants<float>::pi);
    ASSERT_EQ(arc.size(), 5u);
    EXPECT_NEAR(arc.front().x, 10.0f, 1e-5);
    EXPECT_NEAR(arc.back().x, -10.0f, 1e-4);
    GLU::AddArcPoints(arc, 4, {0, 0}, 10, 1.0f, 1.0f);
    EXPECT_EQ(arc.size(), 5u);

    std::vector<Point> samples;
    GLU::SampleCubicSegments({{Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0)}}, samples);
    ASSERT_EQ(samples.size(), 21u);
    EXPECT_EQ(samples.front(), Point(0, 0));
    EXPECT_EQ(samples.back(), Point(10, 0));
}

TEST(OpenGLGraphicalUtility, BandVerticesMitreCornersAndBevelHairpins)
{
    std::vector<float> vertices;
    GLU::PolylineToBandVertices({{0, 0}, {10, 0}}, vertices, 2.0f);
    EXPECT_EQ(vertices, (std::vector<float>{0, 1, 0, -1, 10, 1, 10, -1}));

    // A closed square: four segments of four vertices, every corner mitred at half width √2.
    GLU::PolylineToBandVertices({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, vertices, 2.0f);
    ASSERT_EQ(vertices.size(), 4u * 4u * 2u);
    EXPECT_NEAR(std::hypot(vertices[0], vertices[1]), std::sqrt(2.0f), 1e-5);

    // A hairpin turn: one bevel triangle before the second segment.
    GLU::PolylineToBandVertices({{0, 0}, {10, 0}, {0, 0.5f}}, vertices, 2.0f);
    EXPECT_EQ(vertices.size(), (4u + 3u + 4u) * 2u);
    GLU::PolylineToBandVertices({{0, 0}}, vertices, 2.0f);
    EXPECT_TRUE(vertices.empty());
}

TEST(OpenGLGraphicalUtility, PathPolylinesSplitAtClosedSubPaths)
{
    std::vector<std::vector<Point>> polylines;
    GLU::PathToPolylines(juce::Path(), polylines);
    EXPECT_TRUE(polylines.empty());
    juce::Path path;
    path.addTriangle(0, 0, 10, 0, 0, 10);
    GLU::PathToPolylines(path, polylines);
    ASSERT_GE(polylines.size(), 1u);
    EXPECT_EQ(polylines[0].size(), 4u);
    EXPECT_EQ(polylines[0].front(), polylines[0].back());
}

TEST(OpenGLGraphicalUtility, StencilFillCoversOnlyInside)
{
    using namespace juce::gl;
    Testing::GLRecorder gl;
    GLU::FillPath({0, 0, 10, 0, 0, 10}, {0, 0, 10, 10}, juce::Colours::white, GL_TRIANGLES);
    const auto& calls = gl.Calls();
    const auto position = [&](const std::string& inCall)
    { return std::find(calls.begin(), calls.end(), inCall) - calls.begin(); };
    // Odd coverage marks the stencil with colour writes off; the cover then draws where it is set.
    EXPECT_LT(position("StencilOp(5386,5386,5386)"), position("DrawArrays(4,0,3)"));
    EXPECT_LT(position("DrawArrays(4,0,3)"), position("StencilFunc(514,1,1)"));
    EXPECT_LT(position("StencilFunc(514,1,1)"), position("DrawArrays(7,0,4)"));
    EXPECT_EQ(calls.back(), "Clear(1024)");
    gl.Clear();
    GLU::StencilFillPolygon(
        nullptr, 3, 0, 0, [] {}, GL_TRIANGLES);
    EXPECT_TRUE(gl.Calls().empty());
}

std::vector<Point> Curve(size_t inCount, float inStep = 1.0f)
{
    std::vector<Point> points;
    for (size_t i = 0; i < inCount; ++i)
        points.emplace_back(static_cast<float>(i) * inStep, 10.0f);
    return points;
}

TEST(OpenGLGraphicalUtility, CurveStripsOverlapAndAlwaysMoveOn)
{
    {
        Testing::GLRecorder gl;
        const auto points = Curve(40);
        int perStrip = 0;
        EXPECT_EQ(GLU::DrawSegmentsWithShader(points.data(), points.size(), 5.0f, {400, 100}, 7,
                                              [&](unsigned int inProgram) { perStrip += inProgram == 7; }),
                  1);
        EXPECT_EQ(perStrip, 1);
        // One strip from the first point to the last point's x plus the margin.
        EXPECT_EQ(gl.CallsStartingWith("Vertex2f"),
                  (std::vector<std::string>{"Vertex2f(0,0)", "Vertex2f(0,100)", "Vertex2f(44,100)", "Vertex2f(44,0)"}));
        EXPECT_EQ(gl.CallsStartingWith("Uniform1i"),
                  (std::vector<std::string>{"Uniform1i(nb_segments,40)", "Uniform1i(iter,0)"}));
    }
    {
        Testing::GLRecorder gl;
        const auto points = Curve(100);
        EXPECT_GE(GLU::DrawSegmentsWithShader(points.data(), points.size(), 5.0f, {400, 100}, 7, nullptr), 2);
        EXPECT_EQ(gl.CallsStartingWith("Uniform1i(iter,1)").size(), 1u);
        // The first strip stops 5 before its last point (63); the second starts 5 before that and
        // is told where the first stopped.
        EXPECT_EQ(gl.CallsStartingWith("Uniform1fv(offset_x"),
                  (std::vector<std::string>{"Uniform1fv(offset_x,1,0)", "Uniform1fv(offset_x,1,53)"}));
        EXPECT_EQ(gl.CallsStartingWith("Uniform1fv(start_x"),
                  (std::vector<std::string>{"Uniform1fv(start_x,1,0)", "Uniform1fv(start_x,1,58)"}));
    }
    // A margin wider than a chunk: every strip still moves on by at least one point.
    const struct
    {
        size_t count;
        float margin;
    } wide[] = {{100, 500.0f}, {1000, 64.0f}, {300, 1e9f}};
    for (const auto& c : wide)
    {
        Testing::GLRecorder gl;
        const auto points = Curve(c.count);
        const int strips = GLU::DrawSegmentsWithShader(points.data(), points.size(), c.margin, {400, 100}, 7, nullptr);
        EXPECT_GE(strips, 1);
        EXPECT_LE(strips, int(c.count)) << c.count;
    }
}

TEST(OpenGLGraphicalUtility, FadesAndTextures)
{
    {
        Testing::GLRecorder gl;
        // A closed square: every edge point moves outward (or inward) along its corner's diagonal.
        GLU::DrawPolylineFade({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, juce::Colours::white,
                              juce::Colours::transparentBlack, std::sqrt(2.0f));
        const auto vertices = gl.CallsStartingWith("Vertex2f");
        ASSERT_EQ(vertices.size(), 10u);
        EXPECT_EQ(vertices[2], "Vertex2f(10,0)");
        EXPECT_EQ(vertices[3], "Vertex2f(9,1)");
        gl.Clear();
        GLU::DrawPolylineFade({{0, 0}, {10, 0}}, juce::Colours::white, juce::Colours::black, 1.0f);
        EXPECT_TRUE(gl.Calls().empty());
    }
    for (const bool flip : {false, true})
    {
        Testing::GLRecorder gl;
        GLU::DrawTexture(5, 64, 32, flip, true);
        EXPECT_EQ(gl.Calls().front(), "Ortho(0,64,0,32,-1,1)");
        EXPECT_EQ(gl.CallsStartingWith("BindTexture"), std::vector<std::string>{"BindTexture(3553,5)"});
        EXPECT_EQ(gl.CallsStartingWith("Clear"), std::vector<std::string>{"Clear(16384)"});
        const auto coordinates = gl.CallsStartingWith("TexCoord2f");
        ASSERT_EQ(coordinates.size(), 4u);
        EXPECT_EQ(coordinates[0], flip ? "TexCoord2f(1,1)" : "TexCoord2f(0,0)");
        EXPECT_EQ(coordinates[2], flip ? "TexCoord2f(0,0)" : "TexCoord2f(1,1)");
    }
}

TEST(OpenGLGraphicalUtility, ErrorsAreLoggedByName)
{
    Testing::LogCapture log;
    Testing::GLRecorder gl;
    gl.mErrors = {0x0501, 0x0999};
    GLU::CheckGLError("Scope.cpp", 12);
    EXPECT_TRUE(log.Contains("[OpenGL Error] 1281: GL_INVALID_VALUE at Scope.cpp: 12"));
    EXPECT_TRUE(log.Contains("2457: Unknown error"));
    log.Clear();
    GLU::CheckGLError("Scope.cpp", 13);
    EXPECT_TRUE(log.Lines().empty());
}

using Calls = std::vector<std::string>;

const std::string kFrameBufferTarget = std::to_string(juce::gl::GL_FRAMEBUFFER);

// Where the call is in the record; the record's size when it is not there.
size_t IndexOf(const Calls& inCalls, const std::string& inCall, size_t inFrom = 0)
{
    return size_t(std::find(inCalls.begin() + std::ptrdiff_t(inFrom), inCalls.end(), inCall) - inCalls.begin());
}

TEST(OpenGLGraphicalUtility, FrameBuffersLiveWithTheirContext)
{
    Testing::GLRecorder gl;
    {
        GLU::FrameBuffer buffer;
        ASSERT_TRUE(buffer.Initialise(64, 32));
        EXPECT_EQ(gl.Calls(),
                  (Calls{"GenTextures(1)", "BindTexture(3553,1)", "TexParameteri(3553,10241,9729)",
                         "TexParameteri(3553,10240,9729)", "TexParameteri(3553,10242,33071)",
                         "TexParameteri(3553,10243,33071)", "TexImage2D(3553,0,6408,64,32,0,6408,5121,null)",
                         "BindTexture(3553,0)", "GenFramebuffers(2)", "BindFramebuffer(36160,2)",
                         "FramebufferTexture2D(36160,36064,3553,1,0)", "CheckFramebufferStatus(36160)",
                         "BindFramebuffer(36160,0)"}));
        EXPECT_EQ(buffer.GetTextureID(), 1u);
        EXPECT_EQ(buffer.GetFrameBufferID(), 2u);
        EXPECT_EQ(buffer.GetWidth(), 64);
        gl.Clear();
    }
    EXPECT_EQ(gl.Calls(), (Calls{"DeleteFramebuffers(2)", "DeleteTextures(1)"}));

    struct Case
    {
        const char* what;
        int width, height;
        unsigned int status;
        Calls deleted;
    };
    const Case refused[] = {
        {"empty", 0, 10, 0x8CD5, {}},
        {"incomplete", 8, 8, 0x8CDD, {"DeleteFramebuffers(4)", "DeleteTextures(3)"}},
    };
    for (const Case& c : refused)
    {
        gl.Clear();
        gl.mFramebufferStatus = c.status;
        GLU::FrameBuffer buffer;
        EXPECT_FALSE(buffer.Initialise(c.width, c.height)) << c.what;
        EXPECT_FALSE(buffer.IsValid()) << c.what;
        EXPECT_EQ(buffer.GetWidth(), 0) << c.what;
        EXPECT_EQ(gl.CallsStartingWith("Delete"), c.deleted) << c.what;
    }

    // Without a current context the names are dropped, not deleted: they go with their context.
    gl.mFramebufferStatus = 0x8CD5;
    {
        GLU::FrameBuffer buffer;
        ASSERT_TRUE(buffer.Initialise(4, 4));
        gl.Clear();
        gl.mContextActive = false;
    }
    EXPECT_TRUE(gl.Calls().empty());
}

TEST(OpenGLGraphicalUtility, RenderingIntoAFrameBufferRestoresEverything)
{
    Testing::GLRecorder gl;
    GLU::FrameBuffer buffer;
    ASSERT_TRUE(buffer.Initialise(64, 32));
    const std::string pushAttrib = "PushAttrib(" + std::to_string(juce::gl::GL_ALL_ATTRIB_BITS) + ")";
    const auto draw = [&] { gl.Add("draw"); };

    gl.Clear();
    GLU::RenderIntoFrameBuffer(&buffer, draw, juce::Colour(0x80FF0000));
    EXPECT_EQ(gl.Calls(), (Calls{"PushMatrix()", pushAttrib, "BindFramebuffer(36160,2)", "Viewport(0,0,64,32)",
                                 "Scissor(0,0,64,32)", "Enable(3089)", "LoadIdentity()", "Enable(3042)",
                                 "BlendFuncSeparate(770,771,773,1)", "ClearColor(1,0,0,0.501961)", "Clear(16384)",
                                 "draw", "BindFramebuffer(36160,0)", "PopAttrib()", "PopMatrix()"}));

    // A frame buffer that was never made binds nothing and draws over no pixel.
    gl.Clear();
    GLU::FrameBuffer unmade;
    GLU::RenderIntoFrameBuffer(&unmade, draw, juce::Colours::transparentBlack);
    EXPECT_TRUE(gl.CallsStartingWith("BindFramebuffer").empty());
    EXPECT_EQ(gl.CallsStartingWith("Viewport"), Calls{"Viewport(0,0,0,0)"});
    EXPECT_EQ(gl.Calls().back(), "PopMatrix()");

    gl.Clear();
    GLU::RenderIntoFrameBuffer(nullptr, draw, juce::Colours::black);
    EXPECT_TRUE(gl.Calls().empty());

    GLU::RenderTextureIntoTexture(7, 9, 4, 32, 16, true, true);
    const Calls& calls = gl.Calls();
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + 10),
              (Calls{"ActiveTexture(33984)", "PushMatrix()", "LoadIdentity()", "BindFramebuffer(36160,4)",
                     "BindTexture(3553,9)", "TexParameteri(3553,10241,9729)", "TexParameteri(3553,10240,9729)",
                     "TexImage2D(3553,0,6408,32,16,0,6408,5121,null)", "BindTexture(3553,0)",
                     "FramebufferTexture2D(36160,36064,3553,9,0)"}));
    // The source is drawn flipped over the target's size before the default frame buffer comes back.
    EXPECT_EQ(calls[10], "Ortho(0,32,0,16,-1,1)");
    EXPECT_EQ(calls[11], "BindTexture(3553,7)");
    EXPECT_EQ(gl.CallsStartingWith("TexCoord2f").front(), "TexCoord2f(1,1)");
    EXPECT_EQ(Calls(calls.end() - 2, calls.end()), (Calls{"BindFramebuffer(36160,0)", "PopMatrix()"}));
}

TEST(OpenGLGraphicalUtility, BlurPassesGoThroughTwoFrameBuffers)
{
    Testing::LogCapture log;
    Testing::GLRecorder gl;
    JuceVelmoraLib::VelmoraContext context;
    GLU::GaussianBlur blur;
    const auto scene = [&] { gl.Add("scene"); };

    blur.Apply(nullptr, {10, 20, 64, 32}, scene);
    EXPECT_TRUE(gl.Calls().empty());

    blur.Apply(&context, {10, 20, 64, 32}, scene);
    {
        const Calls& calls = gl.Calls();
        // A (texture 1, frame buffer 2) receives the scene; B (3, 4) the vertical pass over A.
        EXPECT_EQ(gl.CallsStartingWith("GenFramebuffers"), (Calls{"GenFramebuffers(2)", "GenFramebuffers(4)"}));
        const size_t intoA =
            IndexOf(calls, "BindFramebuffer(36160,2)", IndexOf(calls, "CheckFramebufferStatus(36160)") + 1);
        const size_t drawn = IndexOf(calls, "scene");
        ASSERT_LT(intoA, drawn);
        EXPECT_LT(drawn, IndexOf(calls, "BindFramebuffer(36160,0)", drawn));
        const size_t intoB = IndexOf(calls, "BindFramebuffer(36160,4)", IndexOf(calls, "GenFramebuffers(4)") + 3);
        ASSERT_LT(intoB, calls.size());
        EXPECT_LT(IndexOf(calls, "Ortho(0,64,0,32,-1,1)", intoB), IndexOf(calls, "BindTexture(3553,1)", intoB));
        // The horizontal pass draws B's texture over the area itself.
        const size_t onScreen = IndexOf(calls, "BindTexture(3553,3)", intoB);
        ASSERT_LT(onScreen, calls.size());
        EXPECT_EQ(calls[onScreen - 1], "Enable(3553)");
        const Calls quad(calls.begin() + std::ptrdiff_t(onScreen) + 1, calls.begin() + std::ptrdiff_t(onScreen) + 11);
        EXPECT_EQ(quad, (Calls{"Begin(7)", "TexCoord2f(0,0)", "Vertex2f(10,20)", "TexCoord2f(0,1)", "Vertex2f(10,52)",
                               "TexCoord2f(1,1)", "Vertex2f(74,52)", "TexCoord2f(1,0)", "Vertex2f(74,20)", "End()"}));
        EXPECT_EQ(calls[onScreen + 11], "BindTexture(3553,0)");
        EXPECT_EQ(calls[onScreen + 12], "Disable(3553)");
        // No blur program can be built without a driver: no uniform is set for a missing program.
        EXPECT_TRUE(gl.CallsStartingWith("Uniform").empty());
        EXPECT_EQ(context.mCurrentShaderProgram, "common/Default");
    }

    // The same size keeps both frame buffers; another size replaces them.
    gl.Clear();
    blur.Apply(&context, {0, 0, 64, 32}, scene);
    EXPECT_TRUE(gl.CallsStartingWith("GenFramebuffers").empty());
    gl.Clear();
    blur.Apply(&context, {0, 0, 65, 32}, scene);
    EXPECT_EQ(gl.CallsStartingWith("DeleteFramebuffers"), (Calls{"DeleteFramebuffers(2)", "DeleteFramebuffers(4)"}));
    EXPECT_EQ(gl.CallsStartingWith("GenFramebuffers").size(), 2u);
    gl.Clear();
    blur.ReleaseFrameBuffers();
    EXPECT_EQ(gl.CallsStartingWith("DeleteFramebuffers").size(), 2u);

    // Without a frame buffer nothing is drawn (not the unblurred scene), and that is logged once.
    const std::pair<unsigned int, juce::Rectangle<float>> failing[] = {
        {0x8CDDu, {0, 0, 64, 32}}, {0x8CDDu, {0, 0, 64, 32}}, {0x8CD5u, {0, 0, 0.5f, 32}}};
    for (const auto& [status, area] : failing)
    {
        gl.Clear();
        gl.mFramebufferStatus = status;
        blur.Apply(&context, area, scene);
        EXPECT_EQ(IndexOf(gl.Calls(), "scene"), gl.Calls().size());
        EXPECT_TRUE(gl.CallsStartingWith("Begin").empty());
    }
    const Calls lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& inLine)
                            { return inLine.find("Gaussian blur") != std::string::npos; }),
              1);
}

} // namespace
