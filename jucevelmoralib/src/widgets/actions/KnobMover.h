#pragma once

// A short show or hide transition played over copies of a panel's knobs and components, so the
// panel itself is never touched: copied knobs sweep their drawn values while copied components
// fade. The copies sit, hidden, in a container shown only during the transition. Message thread only.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {
class Slider;
}

namespace Velmora::DeclarativeUI {

// A copy of a legacy slider that draws its source's image at a value of its own.
class FakeSlider : public SmartComponent
{
public:
    explicit FakeSlider(JuceVelmoraLib::Slider* inSource);
    void PaintBackground(juce::Graphics& ioGraphics) override;
    // The strip frame (from 1) the copy draws at its value.
    int GetFrame() const;

    float mEndValue = 0.0f;
    float mStartValue = 1.0f;
    float mValue = 1.0f;
    // The source may go before its copy.
    juce::Component::SafePointer<JuceVelmoraLib::Slider> mSlider;
};

// A copy of a component that paints its source's background at its own place.
class FakeComponent : public SmartComponent
{
public:
    explicit FakeComponent(SmartComponent* inSource);
    void PaintBackground(juce::Graphics& ioGraphics) override;

    juce::Component::SafePointer<SmartComponent> mComponent;
};

class KnobMover : public ISmartComponentListener, public Slots, public Signals, public juce::Timer
{
public:
    struct Timing
    {
        int mTimeMs = 0;
        int mNbStep = 0;
        std::string mType;
    };

    static std::unique_ptr<KnobMover> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             SmartComponent* inContainer, SShared& ioShared);
    static Timing ReadAttributes(const rapidxml::xml_node<>& inNode);
    KnobMover(const std::string& inName, SmartComponent* inComponent, int inTimeMs, int inNbStep,
              const std::string& inType);
    ~KnobMover() override;

    void GetComponents(const rapidxml::xml_node<>& inNode, SShared& ioShared);
    void StartAnimation();
    void StopAnimation();

    void timerCallback() override;
    void onSmartComponentDeleted(SmartComponent* inComponent) override;

    SmartComponent* GetContainer() const noexcept { return mComponent; }
    const std::vector<std::unique_ptr<FakeSlider>>& GetFakeSliders() const noexcept { return mFakeSliders; }
    const std::vector<std::unique_ptr<FakeComponent>>& GetFakeComponents() const noexcept { return mFakeComponents; }
    int GetStep() const noexcept { return mStep; }

private:
    void DeleteCopies();

    SmartComponent* mComponent;
    int mTimeMs;
    int mNbStep;
    std::string mType;
    std::vector<std::unique_ptr<FakeSlider>> mFakeSliders;
    std::vector<std::unique_ptr<FakeComponent>> mFakeComponents;
    int mStep = 0;
    boost::signals2::signal<void()> mAnimationEnded;
    boost::signals2::signal<void()> mAnimationLastStep;
};

} // namespace Velmora::DeclarativeUI
