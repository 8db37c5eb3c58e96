// The OpenGL drawing helpers with their calls recorded: ellipse segment counts, arcs, cubic
// samples, band vertices with mitred and bevelled joins, path polylines, the stencil fill, the
// strips of the curve shader (which always move on), and the error log.

#include "jucevelmoralib/src/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/tests/graphics/GLRecorder.h"

#include "basictools/testing/LogCapture.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <cmath>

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
    GLU::StencilFillPolygon(nullptr, 3, 0, 0, [] {}, GL_TRIANGLES);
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

} // namespace
