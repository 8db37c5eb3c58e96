#include "jucevelmoralib/src/declarative/Skin/Cable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmora::JuceVelmoraLib {

namespace {

struct Vec
{
    double x = 0.0, y = 0.0;
};

// A vector shorter than 1e-4 counts as zero.
Vec Unit(double inX, double inY)
{
    const double length = std::sqrt(inX * inX + inY * inY);
    if (length < 1e-4)
        return {};
    return {inX / length, inY / length};
}

} // namespace

// ---- CableStyle ----

CableStyle::CableStyle(const std::string& inName) : SmartComponent(inName)
{
    mRamp.fill(juce::Colour(0x00000000u));
    setInterceptsMouseClicks(false, false);
}

void CableStyle::SetWidth(int inThickness)
{
    mThickness = inThickness;
}

void CableStyle::AddSegmentAreas(juce::RectangleList<int>& ioArea) const
{
    const int t = mThickness;
    for (size_t i = 1; i < mPixelPoints.size(); ++i)
    {
        const auto a = mPixelPoints[i - 1];
        const auto b = mPixelPoints[i];
        const juce::Rectangle<int> r(std::min(a.x, b.x) - getX() - t, std::min(a.y, b.y) - getY() - t,
                                     std::abs(b.x - a.x) + 2 * t, std::abs(b.y - a.y) + 2 * t);
        if (!r.isEmpty())
            ioArea.add(r);
    }
}

void CableStyle::SetPoints(const std::vector<CablePoint>& inPoints)
{
    juce::RectangleList<int> area;
    AddSegmentAreas(area);

    mPixelPoints.clear();
    int minX = std::numeric_limits<int>::max(), minY = std::numeric_limits<int>::max(), maxX = 0, maxY = 0;
    for (const CablePoint& point : inPoints)
    {
        const juce::Point<int> p(static_cast<int>(point.mX + 0.5), static_cast<int>(point.mY + 0.5));
        mPixelPoints.push_back(p);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    if (mPixelPoints.empty())
        return;
    const juce::Rectangle<int> box(minX, minY, maxX - minX, maxY - minY);
    const auto near = [](int inA, int inB) { return std::abs(inA - inB) <= 5; };
    const juce::Rectangle<int> bounds = getBounds();
    if (!(near(box.getX(), bounds.getX()) && near(box.getY(), bounds.getY()) &&
          near(box.getRight(), bounds.getRight()) && near(box.getBottom(), bounds.getBottom())))
        setBounds(box.expanded(10));

    mPath.clear();
    const auto origin = getPosition();
    mPath.startNewSubPath((mPixelPoints.front() - origin).toFloat());
    for (size_t i = 1; i < mPixelPoints.size(); ++i)
        mPath.lineTo((mPixelPoints[i] - origin).toFloat());

    AddSegmentAreas(area);
    if (isVisible())
        for (const auto& r : area)
            repaint(r.getIntersection(GetLocalPaintBounds()));
}

void CableStyle::SetColour(juce::Colour inColour)
{
    const float h = inColour.getHue();
    const float s = inColour.getSaturation();
    const float v = inColour.getBrightness();
    const float a = inColour.getFloatAlpha();
    const juce::Colour dark = juce::Colour::fromHSV(h, s, std::min(1.0f, 0.5f * v), a);
    const juce::Colour bright = juce::Colour::fromHSV(h, s, std::min(1.0f, 2.0f * v), a);
    const juce::Colour light = juce::Colour::fromHSV(bright.getHue(), std::min(1.0f, 0.5f * bright.getSaturation()),
                                                     bright.getBrightness(), bright.getFloatAlpha());
    const auto channel = [](int inLight, int inDark, int inIndex)
    { return static_cast<juce::uint8>(inLight - static_cast<int>((inLight - inDark) * (255 - inIndex) / 255.0)); };
    for (int i = 0; i < 256; ++i)
        mRamp[size_t(i)] = juce::Colour(channel(light.getRed(), dark.getRed(), i),
                                        channel(light.getGreen(), dark.getGreen(), i),
                                        channel(light.getBlue(), dark.getBlue(), i), light.getAlpha());
}

std::vector<CableStyle::Stroke> CableStyle::GetStrokes() const
{
    std::vector<Stroke> strokes;
    const float t = static_cast<float>(mThickness);
    for (int k = 0; static_cast<float>(k) < t / 2.0f; ++k)
    {
        // Thickness 2 divides 0 by 0 for the first stroke: it takes the dark end of the ramp.
        int index = 0;
        if (mThickness != 2)
            index = std::clamp(static_cast<int>(std::floor(512.0f * static_cast<float>(k) / (t - 2.0f))), 0, 255);
        juce::Colour colour = mRamp[size_t(index)];
        if (k == 0)
            colour = colour.withAlpha(static_cast<juce::uint8>(128));
        strokes.push_back({t * 0.6666667f - static_cast<float>(k), index, colour});
    }
    return strokes;
}

void CableStyle::PaintBackground(juce::Graphics& ioGraphics)
{
    for (const Stroke& stroke : GetStrokes())
    {
        ioGraphics.setColour(stroke.mColour);
        ioGraphics.strokePath(mPath, juce::PathStrokeType(stroke.mWidth, juce::PathStrokeType::beveled,
                                                          juce::PathStrokeType::rounded));
    }
}

// ---- Cable ----

Cable::Cable(const std::string& inName, const CableParameters* inParameters, double inX1, double inY1, double inX2,
             double inY2)
    : mStyle(inName), mParameters(inParameters)
{
    Reset(inX1, inY1, inX2, inY2);
}

void Cable::Reset(double inX1, double inY1, double inX2, double inY2)
{
    mPoints.assign(kPointCount, CablePoint());
    const double mass = mParameters != nullptr ? mParameters->mMass : 0.0;
    for (int i = 0; i < kPointCount; ++i)
    {
        CablePoint& point = mPoints[size_t(i)];
        const double t = static_cast<double>(i) / (kPointCount - 1);
        point.mX = inX1 + t * (inX2 - inX1);
        point.mY = inY1 + t * (inY2 - inY1);
        point.mMass = mass;
        point.mInverseMass = mass > 1e-25 ? 1.0 / mass : 0.0;
    }
    mPoints.front().mMovable = false;
    mPoints.back().mMovable = false;
}

int Cable::Step(int64_t inNowMs)
{
    const double elapsed = static_cast<double>(inNowMs - mLastStepMs) * 0.1;
    int substeps = 1;
    if (elapsed >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
        elapsed <= static_cast<double>(std::numeric_limits<int32_t>::max()))
        substeps = std::clamp(static_cast<int>(elapsed), 1, 100);
    mLastStepMs = inNowMs;
    if (mParameters == nullptr)
        return substeps;
    Fade(inNowMs);
    for (int i = 0; i < substeps; ++i)
    {
        BendingPass();
        ForcePass();
        ForcePass();
        for (CablePoint& point : mPoints)
        {
            point.mX += mParameters->mDeltaTime * point.mVelocityX;
            point.mY += mParameters->mDeltaTime * point.mVelocityY;
            point.mForceX = point.mForceY = 0.0;
        }
    }
    return substeps;
}

void Cable::Fade(int64_t inNowMs)
{
    const CableParameters& p = *mParameters;
    if (p.mFingerActive || mMouseDown)
        return;
    float nearest = std::numeric_limits<float>::max();
    for (const CablePoint& point : mPoints)
        nearest = std::min(nearest, static_cast<float>(std::hypot(point.mX - p.mFingerX, point.mY - p.mFingerY)));
    const auto far = [&](const CablePoint& inPoint)
    { return std::hypot(inPoint.mX - p.mFingerX, inPoint.mY - p.mFingerY) > 20.0; };
    float alpha = mStyle.getAlpha();
    if (nearest < static_cast<float>(p.mFingerStrength) && far(mPoints.front()) && far(mPoints.back()))
    {
        if (inNowMs - mLastFadeInMs >= 301)
            alpha = std::max(0.2f, alpha - 0.1f);
    }
    else
    {
        mLastFadeInMs = inNowMs;
        alpha = std::min(0.8f, alpha + 0.1f);
    }
    mStyle.setAlpha(alpha);
}

void Cable::BendingPass()
{
    const size_t n = mPoints.size();
    for (size_t i = 0; i < n; ++i)
    {
        const CablePoint& point = mPoints[i];
        const double b = point.mBendingStiffness;
        if (b == 0.0)
            continue;
        // A missing neighbour counts as a point one pixel below.
        const Vec previous = i > 0 ? Vec{mPoints[i - 1].mX, mPoints[i - 1].mY} : Vec{point.mX, point.mY + 1.0};
        const Vec next = i + 1 < n ? Vec{mPoints[i + 1].mX, mPoints[i + 1].mY} : Vec{point.mX, point.mY + 1.0};
        const Vec u = Unit(point.mX - previous.x, point.mY - previous.y);
        const Vec w = Unit(next.x - point.mX, next.y - point.mY);
        const double c = (u.x * w.y - u.y * w.x) * b;
        if (i + 1 < n)
        {
            mPoints[i + 1].mForceX += w.y * c;
            mPoints[i + 1].mForceY += -w.x * c;
        }
        const Vec v = Unit(previous.x - point.mX, previous.y - point.mY);
        const Vec z = Unit(point.mX - next.x, point.mY - next.y);
        const double c2 = (z.x * v.y - z.y * v.x) * b;
        if (i > 0)
        {
            mPoints[i - 1].mForceX += v.y * c2;
            mPoints[i - 1].mForceY += -v.x * c2;
        }
    }
}

void Cable::ForcePass()
{
    const CableParameters& p = *mParameters;
    const size_t n = mPoints.size();
    for (size_t i = 1; i + 1 < n; ++i)
    {
        CablePoint& point = mPoints[i];
        if (!point.mMovable)
            continue;
        const CablePoint& previous = mPoints[i - 1];
        const CablePoint& next = mPoints[i + 1];
        double fx = point.mForceX + p.mSpringStrength * (previous.mX - point.mX) +
                    p.mSpringStrength * (next.mX - point.mX);
        double fy = point.mForceY + p.mSpringStrength * (previous.mY - point.mY) +
                    p.mSpringStrength * (next.mY - point.mY);
        fx -= p.mAirDamping * point.mVelocityX;
        fy -= p.mAirDamping * point.mVelocityY;
        fy += point.mMass * p.mGravity * point.mGravityFactor;
        if (p.mFingerActive)
        {
            const double radius =
                std::sqrt(std::abs(previous.mY - next.mY) + std::abs(previous.mX - next.mX)) * p.mFingerSize;
            const double dx = point.mX - p.mFingerX;
            const double dy = point.mY - p.mFingerY;
            const double d2 = dx * dx + dy * dy;
            if (d2 < radius * radius && d2 > 1e-25)
            {
                const double d = std::sqrt(d2);
                const double push = (1.0 - d / radius) * p.mFingerStrength / d;
                fx += push * dx;
                fy += push * dy;
            }
        }
        point.mVelocityX += point.mInverseMass * p.mDeltaTime * fx;
        point.mVelocityY += point.mInverseMass * p.mDeltaTime * fy;
        point.mLastForceX = fx;
        point.mLastForceY = fy;
    }
}

} // namespace Velmora::JuceVelmoraLib
