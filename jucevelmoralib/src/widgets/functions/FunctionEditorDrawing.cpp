// How a function editor looks: the grid and the mode overlays painted in software, the curve and
// the engine's position drawn by the curve shader from a snapshot the message thread hands over.

#include "jucevelmoralib/src/widgets/functions/FunctionEditor.h"

#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/GridLines.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/src/declarative/graphics/ShaderPrograms.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib
{

namespace
{
// The render's chunks read 128 floats from each chunk start.
constexpr size_t kCurvePadding = 128;
constexpr float kCurvedTension = 0.0001f;
} // namespace

// ---- Software painting ----

void FunctionEditor::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float m = margin;
    // The grid is inset by the margin on each side: an editor with no room inside it draws no grid.
    if (w < 2.0f * m || h < 2.0f * m)
        return;
    const uint64_t columns = std::max<uint64_t>(1, mGridColumnsShown);
    juce::Colour colour = mGridColour;
    for (uint64_t i = 0; i <= columns; ++i)
    {
        colour = ScaleAlpha(mGridColour, GridColumnWeight(columns, i));
        ioGraphics.setColour(colour);
        ioGraphics.drawRect(m + static_cast<float>(i) * (w - 2.0f * m) / static_cast<float>(columns), m, 2.0f,
                            h - 2.0f * m, 1.0f);
    }
    ioGraphics.setColour(colour);
    ioGraphics.drawRect(m, m, w - 2.0f * m, 2.0f, 1.0f);
    ioGraphics.drawRect(m, h - m, w - 2.0f * m, 2.0f, 1.0f);
    if (mBipolar)
        ioGraphics.drawRect(m, m + (h - 2.0f * m) / 2.0f, w - 2.0f * m, 2.0f, 1.0f);
    ioGraphics.setColour(ScaleAlpha(mGridColour, 0.35f));
    const uint64_t rows = std::max<uint64_t>(1, mGridRowsShown);
    for (uint64_t j = 1; j < rows; ++j)
        ioGraphics.drawRect(m, m + static_cast<float>(j) * (h - 2.0f * m) / static_cast<float>(rows), w - 2.0f * m,
                            2.0f, 1.0f);
}

void FunctionEditor::PaintSelectionOverlay(juce::Graphics& ioGraphics)
{
    const float m = margin;
    const auto h = static_cast<float>(getHeight());
    if (mMode == kLoopableMode)
        PaintLoop(*mStartPin, *mEndPin, ioGraphics, static_cast<int>(h - 2.0f * m),
                  static_cast<int>((2.0f * m - static_cast<float>(mStartPin->getHeight())) / 2.0f));
    else if (mMode == kEnvelopeMode)
    {
        const float x = static_cast<float>(mEndPin->getX()) + m - std::max(mPinLineSize / 2.0f, 1.0f);
        ioGraphics.setColour(mPinColour);
        ioGraphics.drawLine(x, m, x, h - m, mPinLineSize);
    }
}

// ---- The curve ----

FunctionEditor::Vertices FunctionEditor::BuildVertices() const
{
    Vertices vertices;
    std::vector<float>& data = vertices.mData;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float fx = mPoints.width > 0.0f ? w / mPoints.width : 1.0f;
    const float fy = mPoints.height > 0.0f ? h / mPoints.height : 1.0f;
    const float m = margin * fx;
    const auto push = [&](float inX, float inY)
    {
        data.push_back(inX);
        data.push_back(h - std::clamp(inY, m, std::max(m, h - m)));
    };
    const size_t n = mPoints.size();
    const auto position = [&](size_t inIndex)
    {
        const juce::Point<int> centre = mPoints[inIndex].mPoint->GetCentre();
        return juce::Point<float>(static_cast<float>(centre.x) * fx, static_cast<float>(centre.y) * fy);
    };
    const auto tension = [&](size_t inIndex)
    {
        const BendableSegment* segment = mPoints[inIndex].mSegment.get();
        return std::clamp(segment != nullptr ? segment->GetBend() : 0.0f, -mMaxTension, mMaxTension);
    };
    const auto curved = [&](float inTension) { return mPoints.mSmoothShape || std::abs(inTension) >= kCurvedTension; };
    const auto sample = [&](juce::Point<float> inStart, juce::Point<float> inEnd, float inFrom, float inTo, float inT)
    {
        if (inEnd.x == inStart.x || !curved(inT))
            return;
        for (float x = inFrom; x <= inTo; x += 1.0f)
            push(x, mPoints.CurveValue(inStart.x, inStart.y, inEnd.x, inEnd.y, x, inT));
    };
    if (n <= 1)
    {
        const float y = n == 1 ? position(0).y : h / 2.0f;
        push(m, y);
        push(w - m, y);
    }
    else
    {
        const float span = w - 2.0f * m;
        const juce::Point<float> first = position(0);
        const juce::Point<float> last = position(n - 1);
        if (mEdgeContinuity)
        {
            const juce::Point<float> before(last.x - span, last.y);
            const float t = tension(n - 1);
            // A wrap segment of no width (the last point on the right edge) gives its start value, so the
            // jump from the last level to the first one is drawn at the left margin.
            push(m, mPoints.CurveValue(before.x, before.y, first.x, first.y, m, t));
            sample(before, first, m + 1.0f, first.x, t);
        }
        push(first.x, first.y);
        for (size_t k = 0; k + 1 < n; ++k)
        {
            const juce::Point<float> a = position(k);
            const juce::Point<float> b = position(k + 1);
            sample(a, b, a.x + 1.0f, b.x, tension(k));
            push(b.x, b.y);
        }
        if (mEdgeContinuity)
        {
            const juce::Point<float> after(first.x + span, first.y);
            const float start = std::ceil(last.x);
            const float right = w - m;
            if (start < std::floor(right - 1.0f))
            {
                const float t = tension(n - 1);
                if (curved(t))
                    sample(last, after, start, right, t);
                else
                    push(right, mPoints.CurveValue(last.x, last.y, after.x, after.y, right, 0.0f));
            }
        }
    }
    vertices.mCount = static_cast<int>(data.size() / 2);
    data.insert(data.end(), kCurvePadding, 0.0f);
    return vertices;
}

std::optional<juce::Point<float>> FunctionEditor::FeedbackMarker(bool inAdditional) const
{
    const int32_t j = inAdditional ? mFeedbackSegment2 : mFeedbackSegment;
    const float phase = inAdditional ? mFeedbackPhase2 : mFeedbackPhase;
    const auto n = static_cast<int32_t>(mPoints.size());
    if (j <= 0 || j > n)
        return std::nullopt;
    const float span = width - 2.0f * margin;
    const FunctionPoint& start = mPoints[static_cast<size_t>(j - 1)];
    const FunctionPoint& end = mPoints[static_cast<size_t>(j % n)];
    const float x0 = start.mScreenX;
    const float y0 = start.mScreenY;
    const float x1 = j == n ? end.mScreenX + span : end.mScreenX;
    const float y1 = end.mScreenY;
    float x = x0 + (x1 - x0) * phase;
    float y = 0.0f;
    if (x0 == x1 || x == x1)
        y = y1;
    else if (x == x0)
        y = y0;
    else
    {
        const float t = std::clamp(start.mSegment != nullptr ? start.mSegment->GetBend() : 0.0f, -mMaxTension,
                                   mMaxTension);
        y = mPoints.CurveValue(x0, y0, x1, y1, x, t);
    }
    if (x > std::ceil(width - margin))
        x -= span;
    else if (x < margin)
        x += span;
    return juce::Point<float>(x, y);
}

float FunctionEditor::FeedbackWidthPixels() const
{
    const float value = mFeedbackWidth < 0.0f ? static_cast<float>(getWidth()) * 0.1f : GetScale() * mFeedbackWidth;
    return std::max(value, 1.0f);
}

FunctionEditor::GLSnapshot FunctionEditor::BuildSnapshot() const
{
    GLSnapshot s;
    s.mVertices = BuildVertices();
    if (getParentComponent() != nullptr)
        s.mBoundsInParent = getBoundsInParent().toFloat();
    else
        s.mBoundsInParent = getLocalBounds().toFloat();
    s.mSelection = mSelectionRect;
    s.mCurve = mCurveColour;
    s.mFeedback = mFeedbackColour;
    s.mScale = GetScale();
    s.mFeedbackWidth = FeedbackWidthPixels();
    s.mMarker = FeedbackMarker(false);
    s.mMarker2 = mStereoFeedback ? FeedbackMarker(true) : std::nullopt;
    s.mFeedbackX0 = s.mMarker ? std::floor(s.mMarker->x) : 0.0f;
    s.mFeedbackX1 = s.mMarker2 ? std::floor(s.mMarker2->x) : 0.0f;
    s.mMarginBottom = static_cast<float>(mPointSize) * 0.43f * s.mScale;
    s.mPointRadius = static_cast<float>(mFeedbackPointSize) * 0.5f * s.mScale;
    s.mLooped = mEdgeContinuity;
    s.mBipolar = mBipolar;
    s.mFeedbackOn = mFeedbackSegment != 0;
    s.mStereo = mStereoFeedback;
    s.mFeedbackType = mFeedbackType == 3 ? 0 : mFeedbackType;
    return s;
}

void FunctionEditor::PublishSnapshot()
{
    GLSnapshot snapshot = BuildSnapshot();
    {
        const std::lock_guard<std::mutex> lock(mSnapshotMutex);
        std::swap(mPending, snapshot);
        mHasPending = true;
    }
    mCurveDirty = false;
    TriggerOpenGLRepaint();
}

void FunctionEditor::RenderOpenGLWithinParentContext()
{
    {
        const std::lock_guard<std::mutex> lock(mSnapshotMutex);
        if (mHasPending)
        {
            std::swap(mRendered, mPending);
            mHasPending = false;
        }
    }
    const GLSnapshot& s = mRendered;
    VelmoraContext* context = GetContext();
    if (context == nullptr || s.mVertices.mCount == 0)
        return;
    const auto& gl = GL();
    const float w = s.mBoundsInParent.getWidth();
    const float h = s.mBoundsInParent.getHeight();
    LoadOpenGLShaderProgram(*context, "common/FunctionTracer");
    gl.MatrixMode(juce::gl::GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(0.0, w, 0.0, h, -w, w);
    const auto now = std::chrono::steady_clock::now();
    mTime += static_cast<float>(std::chrono::duration_cast<std::chrono::microseconds>(now - mLastFrameTime).count()) *
             0.000001f;
    mLastFrameTime = now;
    const float thickness = std::max(s.mScale * 2.4f, 1.0f);
    const float glow = s.mScale * 6.0f;
    const unsigned int program = GetShaderProgramId(*context, "common/FunctionTracer");
    OpenGLGraphicalUtility::FillPath(
        s.mVertices.mData, s.mVertices.mCount, static_cast<int>(std::ceil(glow)), s.mBoundsInParent,
        [&](unsigned int inProgram)
        {
            const auto uniform = [&](const char* inName) { return gl.GetUniformLocation(inProgram, inName); };
            const auto colour4 = [&](const char* inName, juce::Colour inColour)
            {
                gl.Uniform4f(uniform(inName), inColour.getFloatRed(), inColour.getFloatGreen(), inColour.getFloatBlue(),
                             inColour.getFloatAlpha());
            };
            gl.Uniform1f(uniform("time"), mTime + mTimeOffset);
            gl.Uniform1i(uniform("looped"), s.mLooped ? 1 : 0);
            gl.Uniform1f(uniform("thickness"), thickness);
            gl.Uniform1f(uniform("glow_size"), glow);
            gl.Uniform1i(uniform("fill_under_curve"), 1);
            gl.Uniform1i(uniform("alpha_fill"), 1);
            gl.Uniform1i(uniform("bipolar"), s.mBipolar ? 1 : 0);
            colour4("color", s.mCurve);
            gl.Uniform1i(uniform("curve_feedback"), s.mFeedbackOn ? 1 : 0);
            gl.Uniform1i(uniform("fill_feedback"), s.mFeedbackOn ? 1 : 0);
            gl.Uniform1f(uniform("feedback_width"), s.mFeedbackWidth);
            gl.Uniform1f(uniform("feedback_x0"), s.mFeedbackX0);
            gl.Uniform1f(uniform("feedback_x1"), s.mFeedbackX1);
            colour4("feedback_color", s.mFeedback);
            gl.Uniform1i(uniform("feedback_type"), s.mFeedbackType);
            gl.Uniform1i(uniform("stereo"), s.mStereo ? 1 : 0);
            gl.Uniform1f(uniform("margin_bottom"), s.mMarginBottom);
        },
        program);
    LoadOpenGLShaderProgram(*context, "common/Default");
    if (s.mSelection.getWidth() > 0 && s.mSelection.getHeight() > 0)
    {
        const auto x = static_cast<float>(s.mSelection.getX());
        const auto y = static_cast<float>(s.mSelection.getY());
        gl.Color4f(1.0f, 1.0f, 1.0f, 0.5f);
        gl.Rectf(x, h - y, x + static_cast<float>(s.mSelection.getWidth()),
                 h - y - static_cast<float>(s.mSelection.getHeight()));
    }
    if (mFeedbackType == 3)
        for (const auto& marker : {s.mMarker, s.mMarker2})
            if (marker)
                OpenGLGraphicalUtility::FillEllipse({marker->x, h - marker->y}, s.mPointRadius, s.mPointRadius,
                                                    s.mCurve);
}

} // namespace Velmora::JuceVelmoraLib
