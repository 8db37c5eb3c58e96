// The knob mover over two legacy knobs and a panel, its timer ticked by hand.

#include "jucevelmoralib/src/widgets/actions/KnobMover.h"
#include "jucevelmoralib/src/widgets/legacy/Slider.h"

#include "jucevelmoralib/tests/declarative/ActionTestSupport.h"
#include "jucevelmoralib/tests/declarative/AnimationTestSupport.h"

#include "jucevelmoralib/tests/declarative/SkinTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;

namespace {

class KnobMovers : public Testing::ActionFixture
{
protected:
    KnobMovers()
    {
        builder.generator.mParams[1] = Testing::FakeParameter("Cutoff", {}, 0.2f);
        builder.generator.mParams[2] = Testing::FakeParameter("Mode", {"a", "b", "c", "d"}, 2.0f / 3.0f);
        container = Add(std::make_unique<SmartComponent>("container"));
        container->setBounds(0, 0, 200, 100);
        JuceVelmoraLib::Slider::SSliderAttribute attributes;
        attributes.imageNb = 10;
        attributes.reverse = true;
        reversed = static_cast<JuceVelmoraLib::Slider*>(
            Add(std::make_unique<JuceVelmoraLib::Slider>("k1", attributes, &builder, std::vector<uint32_t>{1})));
        reversed->setBounds(10, 20, 30, 30);
        attributes.reverse = false;
        discrete = static_cast<JuceVelmoraLib::Slider*>(
            Add(std::make_unique<JuceVelmoraLib::Slider>("k2", attributes, &builder, std::vector<uint32_t>{2})));
        Testing::CallSlot<void(int)>(*discrete, "SetNbDiscretizationSteps", 4);
        panel = Add(std::make_unique<SmartComponent>("panel"));
        panel->setBounds(50, 5, 40, 20);
    }

    SmartComponent* Add(std::unique_ptr<SmartComponent> inComponent)
    {
        SmartComponent* component = root.AddSmartChild(std::move(inComponent));
        component->setVisible(true);
        builder.GetShared().GetComponents()[component->getName().toStdString()] = component;
        return component;
    }

    KnobMover& Build(const std::string& inAttributes)
    {
        auto& mover = BuildAction<KnobMover>(R"(<knob-mover title="m" component="container" )" + inAttributes +
                                             R"(><knob title="k1"/><knob title="k2"/><smartcomponent title="panel"/>
                                             </knob-mover>)");
        log.Record(mover, {"AnimationLastStep", "AnimationEnded"});
        return mover;
    }

    SmartComponent* container = nullptr;
    JuceVelmoraLib::Slider* reversed = nullptr;
    JuceVelmoraLib::Slider* discrete = nullptr;
    SmartComponent* panel = nullptr;
    Testing::SignalLog log;
};

TEST_F(KnobMovers, CopiesWaitHiddenInTheContainerAtTheirSourcesPlaces)
{
    auto& mover = Build(R"(time-ms="500" nb-step="10" type="show")");
    ASSERT_EQ(mover.GetFakeSliders().size(), 2u);
    ASSERT_EQ(mover.GetFakeComponents().size(), 1u);
    const FakeSlider& copy = *mover.GetFakeSliders()[0];
    EXPECT_EQ(copy.getName(), "Fake k1");
    EXPECT_EQ(copy.getParentComponent(), container);
    EXPECT_EQ(copy.getBounds(), reversed->getBounds());
    EXPECT_FALSE(copy.isVisible());
    EXPECT_FALSE(container->isVisible());

    Testing::CallSlot<void()>(mover, "StartAnimation");
    EXPECT_TRUE(container->isVisible());
    EXPECT_EQ(mover.getTimerInterval(), 50);
    // A reversed source at 0.2 ends near 0.8; four positions at item 2 sweep to 2/3.
    EXPECT_FLOAT_EQ(copy.mEndValue, 0.8f);
    EXPECT_FLOAT_EQ(mover.GetFakeSliders()[1]->mEndValue, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(copy.mValue, 0.5f);
    EXPECT_EQ(mover.GetFakeComponents()[0]->getAlpha(), 0.0f);
    for (int i = 0; i < 9; ++i)
        mover.timerCallback();
    // One step short of the end value, and the components at (n - 2) / n just before the end.
    EXPECT_NEAR(copy.mValue, 0.5f + 9 * 0.3f / 10, 1e-5f);
    EXPECT_NEAR(mover.GetFakeComponents()[0]->getAlpha(), 0.8f, 0.005f);
    EXPECT_EQ(copy.GetFrame(), 1 + int(10 * copy.mValue));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"AnimationLastStep"}));
    mover.timerCallback();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"AnimationEnded"}));
    EXPECT_FALSE(container->isVisible());
    EXPECT_FALSE(mover.isTimerRunning());
}

TEST_F(KnobMovers, TwoStepsGiveTheLastStepThenTheEnd)
{
    auto& mover = Build(R"(time-ms="100" nb-step="2" type="hide")");
    mover.StartAnimation();
    EXPECT_FLOAT_EQ(mover.GetFakeSliders()[0]->mStartValue, 0.8f);
    EXPECT_EQ(mover.GetFakeComponents()[0]->getAlpha(), 1.0f);
    mover.timerCallback();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"AnimationLastStep"}));
    mover.timerCallback();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"AnimationEnded"}));
    EXPECT_EQ(mover.GetStep(), 0);

    // Stopped half-way, the copies stay over the panel.
    mover.StartAnimation();
    mover.timerCallback();
    mover.StopAnimation();
    EXPECT_TRUE(container->isVisible());
    EXPECT_EQ(mover.GetStep(), 1);
}

// A single step ends the transition at the first tick; a period below a millisecond is JUCE's least.
TEST_F(KnobMovers, ShortTransitionsEndAtOnceOrTickAtTheLeastPeriod)
{
    auto& single = Build(R"(time-ms="100" nb-step="1" type="show")");
    single.StartAnimation();
    EXPECT_EQ(single.getTimerInterval(), 100);
    single.timerCallback();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"AnimationEnded"}));
    EXPECT_FALSE(container->isVisible());
    EXPECT_FALSE(single.GetFakeSliders()[0]->isVisible());

    auto& fast = BuildAction<KnobMover>(
        R"(<knob-mover title="fast" component="container" time-ms="5" nb-step="10" type="hide"/>)");
    fast.StartAnimation();
    EXPECT_TRUE(fast.isTimerRunning());
    EXPECT_EQ(fast.getTimerInterval(), 1);
}

TEST_F(KnobMovers, DeletedSourcesAndContainersAreLetGo)
{
    auto& mover = Build(R"(time-ms="100" nb-step="4" type="show")");
    root.DeleteChildEntry(reversed);
    mover.StartAnimation();
    EXPECT_FLOAT_EQ(mover.GetFakeSliders()[0]->mEndValue, 0.5f);
    EXPECT_EQ(mover.GetFakeSliders()[0]->GetFrame(), 1);
    root.DeleteChildEntry(container);
    EXPECT_TRUE(mover.GetFakeSliders().empty());
    EXPECT_EQ(mover.GetContainer(), nullptr);
    EXPECT_FALSE(mover.isTimerRunning());
    mover.StartAnimation();
    mover.timerCallback();
}

TEST_F(KnobMovers, CreationChecksItsAttributesAndChildren)
{
    const struct
    {
        const char* xml;
        const char* error;
    } cases[] = {
        {R"(<knob-mover title="a" component="container" time-ms="100" nb-step="2" type="up"/>)",
         "Invalid type for knob mover: valid types are 'show' and 'hide'."},
        {R"(<knob-mover title="b" component="container" time-ms="100" nb-step="0" type="show"/>)",
         "[Fake Animator] nb-step must be at least 1 in b"},
        {R"(<knob-mover title="c" component="container" nb-step="2" type="show"/>)",
         "Attribute (time-ms) required not defined"},
        {R"(<knob-mover title="d" component="nope" time-ms="100" nb-step="2" type="show"/>)",
         "Widget (nope) not found on node d"},
        {R"(<knob-mover title="e" component="container" time-ms="100" nb-step="2" type="show"><knob title="panel"/>
            </knob-mover>)",
         "The child component panel is not a slider."},
        {R"(<knob-mover title="f" component="container" time-ms="100" nb-step="2" type="show"><knob title="x"/>
            </knob-mover>)",
         "The child component x has not been found."},
        {R"(<knob-mover title="g" component="container" time-ms="100" nb-step="2" type="show"><group/></knob-mover>)",
         "[Fake Animator] Unknown node group"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThrownText([&] { BuildAction<KnobMover>(c.xml); }), c.error) << c.xml;
}

// The copy draws the source's strip frame for its own value.
TEST_F(KnobMovers, ACopiedKnobDrawsTheFrameOfItsValue)
{
    Testing::TempFolder folder{"knob-mover"};
    Resources::GetInstance().AddNewResourcesPath(std::filesystem::canonical(folder.Path()).string());
    std::vector<Testing::Bytes> frames;
    for (uint32_t i = 0; i < 10; ++i)
        frames.push_back(Testing::FlatPng(juce::Colour(0xFF000000u | (i * 20u))));
    Testing::WriteFile(folder.Path() / "knob.astr", Testing::MakeStrip(frames, 4, 3));
    ASSERT_TRUE(reversed->SetImageStripAttribute("image", "knob.astr"));
    auto& mover = Build(R"(time-ms="100" nb-step="4" type="show")");
    mover.StartAnimation();
    FakeSlider& copy = *mover.GetFakeSliders()[0];
    ASSERT_EQ(copy.GetFrame(), 6);
    juce::Image picture(juce::Image::ARGB, copy.getWidth(), copy.getHeight(), true);
    {
        juce::Graphics graphics(picture);
        copy.PaintBackground(graphics);
    }
    EXPECT_EQ(Testing::CentreColour(picture), 0xFF000000u | 100u);
}

// A fader without frames draws its whole image, scaled to the copy's width (or height), along the
// track at the copy's own value.
TEST_F(KnobMovers, ACopiedFaderDrawsItsWholeImageAlongItsTrack)
{
    Testing::TempFolder folder{"knob-mover-fader"};
    Resources::GetInstance().AddNewResourcesPath(std::filesystem::canonical(folder.Path()).string());
    Testing::WriteFile(folder.Path() / "vcap.png", Testing::FlatPng(juce::Colours::red, 60, 20));
    Testing::WriteFile(folder.Path() / "hcap.png", Testing::FlatPng(juce::Colours::blue, 20, 60));
    JuceVelmoraLib::Slider::SSliderAttribute attributes;
    attributes.style = JuceVelmoraLib::SliderStyle::kVerticalFader;
    auto* vertical = static_cast<JuceVelmoraLib::Slider*>(
        Add(std::make_unique<JuceVelmoraLib::Slider>("v", attributes, &builder, std::vector<uint32_t>{1})));
    vertical->setBounds(0, 0, 30, 40);
    ASSERT_TRUE(vertical->SetImageAttribute("image", "vcap.png", false));
    attributes.style = JuceVelmoraLib::SliderStyle::kHorizontalFader;
    auto* horizontal = static_cast<JuceVelmoraLib::Slider*>(
        Add(std::make_unique<JuceVelmoraLib::Slider>("h", attributes, &builder, std::vector<uint32_t>{1})));
    horizontal->setBounds(0, 50, 40, 30);
    ASSERT_TRUE(horizontal->SetImageAttribute("image", "hcap.png", false));

    auto& mover =
        BuildAction<KnobMover>(R"(<knob-mover title="f" component="container" time-ms="100" nb-step="4" type="show">)"
                               R"(<knob title="v"/><knob title="h"/></knob-mover>)");
    const auto paint = [](FakeSlider& ioCopy, float inValue)
    {
        ioCopy.mValue = inValue;
        juce::Image picture(juce::Image::ARGB, ioCopy.getWidth(), ioCopy.getHeight(), true);
        juce::Graphics graphics(picture);
        ioCopy.PaintBackground(graphics);
        return picture;
    };
    const auto opaque = [](const juce::Image& inPicture, int inX, int inY)
    { return inPicture.getPixelAt(inX, inY).getAlpha() == 255; };

    // 30 wide: the 60 x 20 cap is drawn 10 high; at 0.25 it sits 22 rows down the 30 left.
    const juce::Image up = paint(*mover.GetFakeSliders()[0], 0.25f);
    EXPECT_FALSE(opaque(up, 15, 21));
    EXPECT_TRUE(opaque(up, 15, 22));
    EXPECT_TRUE(opaque(up, 15, 31));
    EXPECT_FALSE(opaque(up, 15, 32));
    EXPECT_EQ(up.getPixelAt(15, 26).getARGB(), juce::Colours::red.getARGB());
    // 30 high: the 20 x 60 cap is drawn 10 wide; at 0.25 it starts 7 columns in.
    const juce::Image side = paint(*mover.GetFakeSliders()[1], 0.25f);
    EXPECT_FALSE(opaque(side, 6, 15));
    EXPECT_TRUE(opaque(side, 7, 15));
    EXPECT_TRUE(opaque(side, 16, 15));
    EXPECT_FALSE(opaque(side, 17, 15));
    EXPECT_EQ(side.getPixelAt(11, 15).getARGB(), juce::Colours::blue.getARGB());
}

} // namespace
