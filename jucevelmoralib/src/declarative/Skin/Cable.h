#pragma once

// A patch cable: a chain of simulated points with springs, gravity, damping and a push away from
// the mouse, pinned at both ends, and the widget that draws it as a shaded tube. The cable screen
// owns the cables and their shared parameters and steps them from its timer (message thread).

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// The physics shared by all cables of one screen.
struct CableParameters
{
    double mGravity = 500.0;
    double mAirDamping = 0.04;
    double mSpringStrength = 15.0;
    double mDeltaTime = 0.01;
    double mMass = 0.01;
    bool mFingerActive = true;
    double mFingerX = -40.0;
    double mFingerY = -40.0;
    double mFingerStrength = 50.0;
    double mFingerSize = 20.0;
};

struct CablePoint
{
    double mForceX = 0.0, mForceY = 0.0;
    double mLastForceX = 0.0, mLastForceY = 0.0;
    double mGravityFactor = 1.0;
    double mBendingStiffness = 0.0;
    double mX = 0.0, mY = 0.0;
    double mVelocityX = 0.0, mVelocityY = 0.0;
    double mMass = 0.0;
    double mInverseMass = 0.0;
    bool mMovable = true;
};

// Draws the chain: bounds follow the points, a colour ramp from dark rim to light core.
class CableStyle : public DeclarativeUI::SmartComponent
{
public:
    struct Stroke
    {
        float mWidth;
        int mRampIndex;
        juce::Colour mColour;
    };

    explicit CableStyle(const std::string& inName);

    void SetPoints(const std::vector<CablePoint>& inPoints);
    // The ramp from one colour: entry 0 dark, 255 light.
    void SetColour(juce::Colour inColour);
    // The width of a cable widget is its thickness: its size follows the chain.
    void SetWidth(int inThickness) override;
    int GetThickness() const noexcept { return mThickness; }
    const std::array<juce::Colour, 256>& GetRamp() const noexcept { return mRamp; }
    const juce::Path& GetPath() const noexcept { return mPath; }
    const std::vector<juce::Point<int>>& GetPixelPoints() const noexcept { return mPixelPoints; }
    // The strokes PaintBackground draws, widest first.
    std::vector<Stroke> GetStrokes() const;

    void PaintBackground(juce::Graphics& ioGraphics) override;

private:
    void AddSegmentAreas(juce::RectangleList<int>& ioArea) const;

    std::array<juce::Colour, 256> mRamp{};
    int mThickness = 5;
    std::vector<juce::Point<int>> mPixelPoints;
    juce::Path mPath;
};

class Cable
{
public:
    static constexpr int kPointCount = 40;

    Cable(const std::string& inName, const CableParameters* inParameters, double inX1, double inY1, double inX2,
          double inY2);

    // Lays the chain out straight between the two ends, at rest.
    void Reset(double inX1, double inY1, double inX2, double inY2);
    // Advances the simulation to now (milliseconds) and fades the widget under the mouse; answers the
    // number of substeps run (one per 10 ms, 1 to 100).
    int Step(int64_t inNowMs);

    void SetMouseDown(bool inDown) noexcept { mMouseDown = inDown; }
    CableStyle& GetStyle() noexcept { return mStyle; }
    const std::vector<CablePoint>& GetPoints() const noexcept { return mPoints; }
    std::vector<CablePoint>& GetPoints() noexcept { return mPoints; }

private:
    void Fade(int64_t inNowMs);
    void BendingPass();
    void ForcePass();

    CableStyle mStyle;
    std::vector<CablePoint> mPoints;
    const CableParameters* mParameters;
    int64_t mLastStepMs = 0;
    int64_t mLastFadeInMs = 0;
    bool mMouseDown = false;
};

} // namespace Velmora::JuceVelmoraLib
