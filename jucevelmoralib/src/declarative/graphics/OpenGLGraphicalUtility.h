#pragma once

// Drawing helpers for the widgets that draw with OpenGL, in immediate-mode OpenGL 2, into the
// context current on the render thread (inside the walk's scissor and viewport). Every call goes
// through the GL function table (GLFunctions.h).

#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Velmora::JuceVelmoraLib::OpenGLGraphicalUtility {

void FillRect(juce::Rectangle<float> inArea, juce::Colour inColour);
void FillEllipse(juce::Point<float> inCentre, float inRadiusX, float inRadiusY, juce::Colour inColour);
void StrokeEllipse(juce::Point<float> inCentre, float inRadiusX, float inRadiusY, float inThickness,
                   juce::Colour inColour);
void FillArcBand(int inSegments, juce::Colour inColour1, juce::Colour inColour2, juce::Point<float> inCentre,
                 float inRadius1, float inRadius2, float inStartAngle, float inEndAngle);
// A closed polyline (at least 3 points) faded from the first colour on the line to the second at
// width along the normal of the summed directions at each point.
void DrawPolylineFade(const std::vector<juce::Point<float>>& inPoints, juce::Colour inLineColour,
                      juce::Colour inEdgeColour, float inWidth);
// The texture over (0, 0)-(w, h) under an orthographic projection; flip turns it by 180 degrees.
void DrawTexture(unsigned int inTexture, int inWidth, int inHeight, bool inFlip, bool inClear);
// Bands fading from black at the given opacity at the outer edge to transparent inside.
void DrawEdgeFade(float inWidth, float inHeight, float inBandWidth, float inBandHeight, float inOpacity);

// The segment count of an ellipse: max(max(rx, ry) / 2, 20).
int EllipseSegmentCount(float inRadiusX, float inRadiusY);
// count + 1 points from start to end angle; nothing unless start < end.
void AddArcPoints(std::vector<juce::Point<float>>& ioPoints, int inCount, juce::Point<float> inCentre,
                  float inRadius, float inStartAngle, float inEndAngle);
// Cubic segments (start, control 1, control 2, end) sampled every 0.05, then the last end point.
void SampleCubicSegments(const std::vector<std::array<juce::Point<float>, 4>>& inSegments,
                         std::vector<juce::Point<float>>& outPoints);
// A band of the given width along the polyline: per segment an optional bevel triangle, then start
// left, start right, end left, end right (x, y pairs).
void PolylineToBandVertices(const std::vector<juce::Point<float>>& inPoints, std::vector<float>& outVertices,
                            float inWidth);
void PathToPolylines(const juce::Path& inPath, std::vector<std::vector<juce::Point<float>>>& outPolylines);
void AddVertex(std::vector<float>& ioVertices, juce::Point<float> inPoint);
// x, y pairs as one GL_TRIANGLE_STRIP vertex array in the current colour; nothing below two points.
void DrawTriangleStrip(const std::vector<float>& inVertices);

// The even-odd fill of any polygon through the stencil buffer; the cover draws where it is set.
void StencilFillPolygon(const float* inVertices, int inCount, int inFirst, int inStride,
                        const std::function<void()>& inCover, unsigned int inMode);
void FillPath(const std::vector<float>& inVertices, juce::Rectangle<float> inArea, juce::Colour inColour,
              unsigned int inMode);

// A long curve drawn by a fragment shader that sees up to 64 points at a time, in vertical strips
// overlapping by the margin; "start_x" tells each strip where the one before it stopped (the first
// point's x for the first). Answers the number of strips drawn.
int DrawSegmentsWithShader(const juce::Point<float>* inPoints, size_t inCount, float inMargin,
                           juce::Point<float> inAreaSize, unsigned int inProgram,
                           const std::function<void(unsigned int)>& inPerStrip);
// The same curve from x, y pairs: the vector holds the count's pairs and 128 more floats, which every
// chunk may read past its start. Draws nothing when they are missing; answers the strips drawn.
int FillPath(const std::vector<float>& inVertices, int inCount, int inExtraWidth, juce::Rectangle<float> inBounds,
             const std::function<void(unsigned int)>& inUniforms, unsigned int inProgram);

// Logs and drains every pending OpenGL error ("gui", warning).
void CheckGLError(const char* inFile, int inLine);

// An RGBA texture (linear, clamped) with the frame buffer object drawing into it, made through the
// GL function table. Render thread; the OpenGL objects are deleted only while a context is current
// (they go with their context otherwise).
class FrameBuffer
{
public:
    FrameBuffer() = default;
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // False, with nothing kept, for an empty size or a frame buffer the driver refuses.
    bool Initialise(int inWidth, int inHeight);
    void Release();
    bool IsValid() const noexcept { return mFrameBuffer != 0; }
    unsigned int GetFrameBufferID() const noexcept { return mFrameBuffer; }
    unsigned int GetTextureID() const noexcept { return mTexture; }
    int GetWidth() const noexcept { return mWidth; }
    int GetHeight() const noexcept { return mHeight; }

private:
    unsigned int mFrameBuffer = 0;
    unsigned int mTexture = 0;
    int mWidth = 0;
    int mHeight = 0;
};

// Runs the drawing into the frame buffer over its whole area, cleared to the colour first, with the
// matrix and every attribute restored afterwards. Nothing without a frame buffer.
void RenderIntoFrameBuffer(FrameBuffer* inFrameBuffer, const std::function<void()>& inDraw, juce::Colour inClear);
// Draws the source texture into the target texture (allocated w x h) through the frame buffer.
void RenderTextureIntoTexture(unsigned int inSource, unsigned int inTarget, unsigned int inFrameBuffer, int inWidth,
                              int inHeight, bool inFlip, bool inClear);

// A separable Gaussian blur of what the drawing draws: vertically into one frame buffer, then
// horizontally onto the area, through the programs "common/ConvoBlurY" and "common/ConvoBlurX".
// The frame buffers live until the area's size changes, ReleaseFrameBuffers (the owner's context
// closes) or the blur goes.
class GaussianBlur
{
public:
    float mSigma = 1.0f;
    float mGlowMultiplier = 1.0f;

    void Apply(VelmoraContext* inContext, juce::Rectangle<float> inArea, const std::function<void()>& inDraw);
    void ReleaseFrameBuffers();

private:
    // The frame buffer, made when missing; false when it cannot be made.
    bool Prepare(std::unique_ptr<FrameBuffer>& ioFrameBuffer, int inWidth, int inHeight);

    std::unique_ptr<FrameBuffer> mFrameBufferA;
    std::unique_ptr<FrameBuffer> mFrameBufferB;
    juce::Rectangle<float> mLastArea;
    bool mFailureLogged = false;
};

} // namespace Velmora::JuceVelmoraLib::OpenGLGraphicalUtility
