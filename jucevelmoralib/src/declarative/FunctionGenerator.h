#pragma once

// Drives a parameter with a periodic function of time (square, ramps, sines, random) on a timer; an
// optional second parameter sets the period. Runs from its creation. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace juce {
class Random;
}

namespace Velmora::DeclarativeUI {

class FunctionGenerator : public IViewControlled, public ISmartComponentListener, public Slots, public juce::Timer
{
public:
    enum class Shape
    {
        Square,
        Linear,
        Exponential,
        Sine,
        Cosine,
        PureSine,
        PureCosine,
        Random,
    };

    struct Settings
    {
        int mIncrementTime = 0;
        int mFunctionTime = 0;
        int mMaxTime = 10000;
        bool mReverse = false;
        float mMinVal = 0.0f;
        float mMaxVal = 1.0f;
        Shape mType = Shape::Square;
    };

    static std::unique_ptr<FunctionGenerator> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     SShared& ioShared);
    FunctionGenerator(const std::string& inName, IParameterControllerGenerator* inGenerator,
                      const std::vector<uint32_t>& inParamIds, const Settings& inSettings);
    ~FunctionGenerator() override;

    void timerCallback() override;
    void OnParamChanged(uint32_t) override {}

    // The random shape's source; the process-wide one (seeded on first use) when null.
    void SetRandomGenerator(juce::Random* inRandom) noexcept { mRandom = inRandom; }

    int GetFunctionTime() const noexcept { return mFunctionTime; }
    int GetStepCount() const noexcept { return mNbSteps; }
    Shape GetShape() const noexcept { return mFunctionType; }
    float GetCurrentValue() const noexcept { return mCurrentValue; }
    float GetMinValue() const noexcept { return mMinVal; }
    float GetMaxValue() const noexcept { return mMaxVal; }

private:
    void UpdatePeriod();
    float StartValue();
    float ValueAt(int inStep);

    std::vector<uint32_t> mParamIds;
    int mIncrementTime;
    int mFunctionTime;
    int mMaxTime;
    bool mReverse;
    float mMinVal;
    float mMaxVal;
    Shape mConfiguredType;
    Shape mFunctionType;
    int mNbSteps = 0;
    int mStep = 0;
    float mCurrentValue;
    juce::Random* mRandom = nullptr;
};

} // namespace Velmora::DeclarativeUI
