// The component flasher over one colour attribute, its timer ticked by hand.

#include "jucevelmoralib/src/declarative/ComponentFlasher.h"

#include "jucevelmoralib/tests/declarative/ActionTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using JuceVelmoraLib::AttributeFlags;
using JuceVelmoraLib::AttributeType;
using JuceVelmoraLib::AttributeValue;
using Testing::ThrownText;

namespace {

// A component with a colour attribute nobody may write.
class FixedColour : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap sMap = [this]
        {
            AttributesMap map("fixed", SmartComponent::GetAttributesMap());
            map.Def(
                "a", AttributeType::Colour, juce::Colour(0xFF000000u),
                [](const JuceVelmoraLib::AttributesHolder&) { return AttributeValue(juce::Colour(0xFF000000u)); },
                [](JuceVelmoraLib::AttributesHolder&, const AttributeValue&) {}, {}, AttributeFlags::ReadOnly);
            return map;
        }();
        return sMap;
    }
};

constexpr const char* kAttribute = "bg-disable-color";
const juce::Colour kBase(0xFF000000u);

class Flashers : public Testing::ActionFixture
{
protected:
    Flashers()
    {
        for (const char* name : {"c", "d"})
        {
            auto componentOwned = std::make_unique<SmartComponent>(name);
            auto* component = componentOwned.get();
            root.AddSmartChild(std::move(componentOwned));
            builder.GetShared().GetComponents()[name] = component;
            Write(*component, kBase);
        }
        auto fixedOwned = std::make_unique<FixedColour>("fixed");
        auto* fixed = fixedOwned.get();
        root.AddSmartChild(std::move(fixedOwned));
        builder.GetShared().GetComponents()["fixed"] = fixed;
    }

    SmartComponent& Component(const char* inName) { return *builder.GetShared().GetComponents().at(inName); }
    static juce::Colour Read(SmartComponent& inComponent)
    {
        return inComponent.GetAttributesMap().GetAttribute(kAttribute).mGetter(inComponent).operator juce::Colour();
    }
    static void Write(SmartComponent& ioComponent, juce::Colour inColour)
    {
        ioComponent.GetAttributesMap().GetAttribute(kAttribute).mSetter(ioComponent, AttributeValue(inColour));
    }

    // The colour after the start and after each tick while the timer runs.
    std::vector<juce::Colour> Run(ComponentFlasher& ioFlasher, SmartComponent& inComponent)
    {
        std::vector<juce::Colour> colours{Read(inComponent)};
        for (int guard = 0; guard < 100 && ioFlasher.isTimerRunning(); ++guard)
        {
            ioFlasher.timerCallback();
            if (ioFlasher.isTimerRunning())
                colours.push_back(Read(inComponent));
        }
        return colours;
    }
};

std::vector<juce::Colour> Amounts(juce::Colour inBase, juce::Colour inFlash, const std::vector<float>& inAmounts)
{
    std::vector<juce::Colour> colours;
    for (float amount : inAmounts)
        colours.push_back(inBase.interpolatedWith(inFlash, amount));
    return colours;
}

TEST_F(Flashers, DefaultsFadeOutOverTwentyTicksOfFiftyMilliseconds)
{
    auto& flasher = BuildAction<ComponentFlasher>(
        R"(<component-flasher title="f"><smartcomponent title="c" flash-type="bg-disable-color"/></component-flasher>)");
    EXPECT_EQ(flasher.mFadeOutSteps, 20u);
    EXPECT_EQ(flasher.mFadeInSteps, 0u);
    EXPECT_EQ(flasher.mHoldSteps, 0u);
    SignalInfo info;
    ASSERT_TRUE(flasher.GetSlot("FlashComponents", info));
    boost::any_cast<std::function<void()>>(info.value)();
    EXPECT_EQ(flasher.getTimerInterval(), 50);
    std::vector<float> amounts;
    for (int step = 20; step >= 0; --step)
        amounts.push_back(float(step) / 20.0f);
    EXPECT_EQ(Run(flasher, Component("c")), Amounts(kBase, juce::Colours::white, amounts));
    EXPECT_EQ(Read(Component("c")), kBase);
}

TEST_F(Flashers, FadeInHoldAndFadeOutGiveTheirStepCounts)
{
    auto& flasher = BuildAction<ComponentFlasher>(R"(<component-flasher title="f" fade-in="100" hold="200"
        fade-out="100" flash-color="#80FF0000"><smartcomponent title="c" flash-type="bg-disable-color"/>
        </component-flasher>)");
    EXPECT_EQ(flasher.mFadeInSteps, 2u);
    EXPECT_EQ(flasher.mHoldSteps, 4u);
    EXPECT_EQ(flasher.mFadeOutSteps, 2u);
    EXPECT_FLOAT_EQ(flasher.mFlashAlpha, 128.0f / 255.0f);
    EXPECT_EQ(flasher.mFlashColour, 0xFFFF0000u);
    flasher.FlashComponents();
    const float a = 128.0f / 255.0f;
    EXPECT_EQ(Run(flasher, Component("c")),
              Amounts(kBase, juce::Colours::red, {0.0f, a / 2, a, a, a, a, a, a / 2, 0.0f}));
}

TEST_F(Flashers, ShortFadesTakeOneStepAndEntriesMayHaveTheirOwnColour)
{
    auto& flasher = BuildAction<ComponentFlasher>(R"(<component-flasher title="f" fade-out="30">
        <smartcomponent title="c" flash-type="bg-disable-color" flash-color="#00FFFFFF"/>
        <smartcomponent title="d" flash-type="hover-color"/>
        <smartcomponent title="d" flash-type="bg-disable-color" flash-color="#FF00FF00"/></component-flasher>)");
    EXPECT_EQ(flasher.mFadeOutSteps, 1u);
    ASSERT_EQ(flasher.GetEntries().size(), 2u);
    const auto& own = flasher.GetEntries().at(&Component("d"));
    EXPECT_EQ(own.mAttributeName, "bg-disable-color");
    EXPECT_EQ(own.mFlashColour, juce::Colour(0xFF00FF00u));
    // Transparent white means the flasher's own colour.
    EXPECT_EQ(flasher.GetEntries().at(&Component("c")).mFlashColour, juce::Colours::white);
}

TEST_F(Flashers, AnotherWriterKeepsItsColourAndARestartRestoresTheBase)
{
    auto& flasher = BuildAction<ComponentFlasher>(
        R"(<component-flasher title="f"><smartcomponent title="c" flash-type="bg-disable-color"/>
           <smartcomponent title="d" flash-type="bg-disable-color"/></component-flasher>)");
    flasher.FlashComponents();
    flasher.timerCallback();
    const juce::Colour other(0xFF336699u);
    Write(Component("d"), other);
    for (int i = 0; i < 5; ++i)
        flasher.timerCallback();
    EXPECT_EQ(Read(Component("d")), other);
    EXPECT_NE(Read(Component("c")), kBase);
    // A new flash writes the base colour of the active entries back, then starts again.
    flasher.FlashComponents();
    EXPECT_EQ(Read(Component("c")), juce::Colours::white);
    SignalInfo info;
    ASSERT_TRUE(flasher.GetSlot("FinishFlash", info));
    boost::any_cast<std::function<void()>>(info.value)();
    EXPECT_FALSE(flasher.isTimerRunning());
    EXPECT_EQ(Read(Component("c")), kBase);
    // A deleted component leaves the flash.
    root.DeleteChildEntry(&Component("c"));
    EXPECT_EQ(flasher.GetEntries().size(), 1u);
    flasher.FlashComponents();
    flasher.timerCallback();
}

TEST_F(Flashers, CreationChecksTheComponentAndItsAttribute)
{
    const struct
    {
        const char* child;
        const char* error;
    } cases[] = {
        {R"(title="zz" flash-type="a")", "[ComponentFlasher] Unknown component zz"},
        {R"(title="c" flash-type="nope")", "[ComponentFlasher] Unknown flash-type in component-flasher f: nope"},
        {R"(title="fixed" flash-type="a")",
         "[ComponentFlasher] Attribute a for SmartComponent fixed is not a color or is read only"},
        {R"(title="c" flash-type="disable")",
         "[ComponentFlasher] Attribute disable for SmartComponent c is not a color or is read only"},
        {R"(title="c")", "Attribute (flash-type) required not defined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThrownText(
                      [&]
                      {
                          BuildAction<ComponentFlasher>(
                              std::string(R"(<component-flasher title="f"><smartcomponent )") + c.child +
                              "/></component-flasher>");
                      }),
                  c.error)
            << c.child;
}

} // namespace
