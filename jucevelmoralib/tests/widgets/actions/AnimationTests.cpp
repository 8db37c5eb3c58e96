// Frame animations on one component, ticked by hand on a clock the test sets, with strips written
// by the skin's strip writer.

#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/widgets/GLAnimatedImage.h"
#include "jucevelmoralib/src/widgets/actions/Animation.h"

#include "jucevelmoralib/tests/declarative/ActionTestSupport.h"
#include "jucevelmoralib/tests/declarative/AnimationTestSupport.h"
#include "jucevelmoralib/tests/declarative/SkinTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;
using namespace std::chrono_literals;

namespace {

class Toggle : public ButtonBase
{
public:
    using ButtonBase::ButtonBase;
    bool IsToggled() const override { return mOn; }
    void SetToggled(bool inOn) override { mOn = inOn; }
    bool mOn = false;
};

class Animations : public Testing::ActionFixture
{
protected:
    Animations()
    {
        Resources::GetInstance().AddNewResourcesPath(std::filesystem::canonical(folder.Path()).string());
        std::vector<Testing::Bytes> frames;
        for (int i = 0; i < 10; ++i)
            frames.push_back(Testing::FlatPng(juce::Colour(0xFF000000u | uint32_t(i * 20))));
        Testing::WriteFile(folder.Path() / "strip.astr", Testing::MakeStrip(frames, 4, 3));
        component = Add(std::make_unique<SmartComponent>("c"));
        button = static_cast<Toggle*>(Add(std::make_unique<Toggle>("b")));
    }

    SmartComponent* Add(std::unique_ptr<SmartComponent> inComponent)
    {
        SmartComponent* component = root.AddSmartChild(std::move(inComponent));
        component->setBounds(0, 0, 20, 20);
        builder.GetShared().GetComponents()[component->getName().toStdString()] = component;
        return component;
    }

    Animation& Build(const std::string& inAttributes, const std::string& inComponent = "c",
                     const std::string& inTitle = "an")
    {
        auto& animation = BuildAction<Animation>("<animation title=\"" + inTitle + "\" component=\"" + inComponent +
                                                 "\" " + inAttributes + "/>");
        animation.SetClock([this] { return now; });
        log.Record(animation, {"AnimationStarted", "AnimationLastStep", "AnimationEnded"});
        return animation;
    }

    void Tick(Animation& ioAnimation, std::chrono::milliseconds inStep)
    {
        now += inStep;
        ioAnimation.timerCallback();
    }

    // The centre of the component as it paints: the blue of the strip frame shown (frame k is
    // (k - 1) * 20), or -1 when nothing is drawn.
    static int PaintedBlue(juce::Component& inComponent)
    {
        const juce::Colour pixel = inComponent.createComponentSnapshot(inComponent.getLocalBounds()).getPixelAt(10, 10);
        return pixel.getAlpha() == 0 ? -1 : pixel.getBlue();
    }

    Testing::TempFolder folder{"animations"};
    SmartComponent* component = nullptr;
    Toggle* button = nullptr;
    Testing::SignalLog log;
    std::chrono::steady_clock::time_point now{};
};

TEST_F(Animations, AShowFadesInOverItsFramesAndEndsOnePeriodAfterTheLast)
{
    auto& animation = Build(R"(time-ms="400" nb-step="5" type="show" alpha-fading="1")");
    // The first request only records the state; hiding is no run for a show animation.
    component->setVisible(true);
    component->setVisible(false);
    EXPECT_FALSE(component->isVisible());
    EXPECT_TRUE(log.Take().empty());

    component->setVisible(true);
    EXPECT_TRUE(component->isVisible());
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"AnimationStarted"}));
    EXPECT_NEAR(component->getAlpha(), 0.0f, 0.005f);
    EXPECT_EQ(animation.getTimerInterval(), 100);
    for (float alpha : {0.25f, 0.5f, 0.75f, 1.0f})
    {
        Tick(animation, 100ms);
        EXPECT_NEAR(component->getAlpha(), alpha, 0.005f);
    }
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"AnimationLastStep"}));
    Tick(animation, 100ms);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"AnimationEnded"}));
    EXPECT_FALSE(animation.isTimerRunning());
    EXPECT_TRUE(component->isVisible());
}

TEST_F(Animations, TheExtensionAndTheEasingAreTakenAsWritten)
{
    // Under the older syntax text constants whose names occur in them would rewrite them ("astr" to
    // "bstr", InQuad to InCubic).
    builder.GetShared().SetSyntaxVersion(1);
    builder.GetShared().GetStringConstants()["a"] = "b";
    builder.GetShared().GetStringConstants()["Quad"] = "Cubic";
    auto& animation = Build(
        R"(time-ms="400" nb-step="5" type="show" alpha-fading="1" easing="InQuad" img-path="strip" img-ext="astr")",
        "c", "x");
    component->setVisible(true);
    component->setVisible(false);
    component->setVisible(true);
    for (float alpha : {0.0625f, 0.25f, 0.5625f, 1.0f})
    {
        Tick(animation, 100ms);
        EXPECT_NEAR(component->getAlpha(), alpha, 0.005f);
    }
}

TEST_F(Animations, AReversedStripStartsAtItsLastFrameAndOneFrameShowsAtOnce)
{
    component->setVisible(true);
    auto& reversed = Build(R"(time-ms="900" nb-step="10" type="hide" img-path="strip" img-ext="astr" reverse="1"
        trig-even-on-first-time="1")");
    // A hide run refuses the hide, plays, and hides at its end.
    component->setVisible(false);
    EXPECT_TRUE(component->isVisible());
    EXPECT_EQ(reversed.GetShownFrame(), 10);
    Tick(reversed, 100ms);
    EXPECT_EQ(reversed.GetShownFrame(), 9);
    for (int i = 0; i < 9; ++i)
        Tick(reversed, 100ms);
    EXPECT_FALSE(component->isVisible());
    EXPECT_EQ(reversed.GetShownFrame(), 0);

    auto& single = BuildAction<Animation>(R"(<animation title="one" component="b" time-ms="100" nb-step="1"
        type="show" alpha-fading="1" trig-even-on-first-time="1"/>)");
    Testing::SignalLog singleLog;
    singleLog.Record(single, {"AnimationStarted", "AnimationLastStep", "AnimationEnded"});
    button->setVisible(true);
    EXPECT_EQ(singleLog.Take(), (std::vector<std::string>{"AnimationStarted", "AnimationLastStep"}));
    EXPECT_NEAR(button->getAlpha(), 1.0f, 0.005f);
    EXPECT_EQ(single.getTimerInterval(), 100);
    single.timerCallback();
    EXPECT_EQ(singleLog.Take(), (std::vector<std::string>{"AnimationEnded"}));
}

TEST_F(Animations, SignalsTriggerReverseAndPauseRuns)
{
    auto& animation =
        Build(R"(time-ms="900" nb-step="10" type="show" img-path="strip" img-ext=".astr" trig-on-signal="1")");
    component->setVisible(false);
    // Showing waits for the signal; hiding goes at once.
    component->setVisible(true);
    EXPECT_FALSE(component->isVisible());
    Testing::CallSlot<void()>(animation, "TrigAnimation");
    EXPECT_TRUE(component->isVisible());
    EXPECT_EQ(animation.GetShownFrame(), 1);
    Tick(animation, 100ms);
    Tick(animation, 100ms);
    ASSERT_EQ(animation.GetStep(), 3);
    Testing::CallSlot<void(int)>(animation, "SetReversed", 1);
    EXPECT_EQ(animation.GetStep(), 6);

    Testing::CallSlot<void(double)>(animation, "SetRelativeSpeed", 2.0);
    Tick(animation, 50ms);
    EXPECT_EQ(animation.getTimerInterval(), 50);
    Testing::CallSlot<void(double)>(animation, "SetRelativeSpeed", 0.0);
    EXPECT_FALSE(animation.isTimerRunning());
    const int frozen = animation.GetShownFrame();
    Testing::CallSlot<void(double)>(animation, "SetRelativeSpeed", 1.0);
    EXPECT_EQ(animation.GetShownFrame(), frozen - 1);

    // A cancelled start is refused once.
    Testing::CallSlot<void()>(animation, "CancelAnimation");
    EXPECT_FALSE(animation.Start(true));
    EXPECT_TRUE(animation.Start(false));
}

TEST_F(Animations, InRealTimeLateFramesAreSkipped)
{
    auto& animation = Build(R"(time-ms="900" nb-step="10" type="show" img-path="strip" img-ext="astr" real-time="1"
        trig-even-on-first-time="1")");
    component->setVisible(true);
    EXPECT_EQ(animation.GetShownFrame(), 1);
    // 350 ms of 900 is frame 3 of 0..9; the run ends at the first tick at or after the time.
    Tick(animation, 350ms);
    EXPECT_EQ(animation.GetShownFrame(), 4);
    Tick(animation, 549ms);
    EXPECT_EQ(animation.GetShownFrame(), 10);
    EXPECT_TRUE(log.Take().back() == "AnimationLastStep");
    Tick(animation, 1ms);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"AnimationEnded"}));
}

TEST_F(Animations, AnOnAnimationPlaysWhenItsButtonTurnsOn)
{
    auto& animation = Build(R"(time-ms="200" nb-step="3" type="on" img-path="strip" img-ext=".astr")", "b");
    button->SetToggled(false);
    animation.onSmartComponentToggled(button);
    EXPECT_FALSE(animation.isTimerRunning());
    button->SetToggled(true);
    animation.onSmartComponentToggled(button);
    EXPECT_TRUE(animation.isTimerRunning());
    EXPECT_EQ(animation.GetShownFrame(), 1);
    // A deleted component stops the run.
    root.DeleteChildEntry(button);
    EXPECT_FALSE(animation.isTimerRunning());
    animation.timerCallback();
}

TEST_F(Animations, CreationRefusesWhatCannotPlay)
{
    const struct
    {
        const char* attributes;
        const char* error;
    } cases[] = {
        {R"(time-ms="100" nb-step="2" type="on")", "an should be a button to have access to type on or off"},
        {R"(time-ms="100" nb-step="2" type="show" img-path="nope")", "Can't find image strip nope for slider c"},
        {R"(time-ms="100" nb-step="-1" type="show")", "[Animation] an: time-ms and nb-step must not be negative"},
        {R"(time-ms="-5" nb-step="3" type="show")", "[Animation] an: time-ms and nb-step must not be negative"},
        {R"(nb-step="3" type="show")", "Attribute (time-ms) required not defined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThrownText([&] { Build(c.attributes); }), c.error) << c.attributes;
}

// Of two bad attributes the error names the one read first: the fading and image ones come before
// the trigger ones.
TEST_F(Animations, OfTwoBadAttributesTheFirstReadIsReported)
{
    const std::pair<const char*, const char*> cases[] = {
        {"reset-step-at-end", "alpha-fading"}, {"alpha-fading", "preload-images"}, {"draw-as-image", "alpha-begin"},
        {"alpha-begin", "trig-on-signal"},     {"alpha-end", "real-time"},
    };
    for (const auto& [first, second] : cases)
    {
        // Each bad value is its own, so the error shows whose it is.
        const std::string attributes =
            std::string(R"(time-ms="100" nb-step="2" type="show" )") + first + R"(="(oops" )" + second + R"(="(nope")";
        const std::string error = ThrownText([&] { Build(attributes); });
        EXPECT_NE(error.find("oops"), std::string::npos) << first << ": " << error;
        EXPECT_EQ(error.find("nope"), std::string::npos) << first << ": " << error;
    }
}

// A speed given while no run plays is kept for the next run: the frames do not play again unasked.
TEST_F(Animations, ASpeedGivenAtRestWaitsForTheNextRun)
{
    auto& animation = Build(R"(time-ms="400" nb-step="5" type="show" alpha-fading="1")");
    component->setVisible(true);
    component->setVisible(false);
    component->setVisible(true);
    for (int tick = 0; tick < 5; ++tick)
        Tick(animation, 100ms);
    ASSERT_FALSE(animation.isTimerRunning());
    log.Take();
    for (double speed : {2.0, 0.0, 2.0})
    {
        Testing::CallSlot<void(double)>(animation, "SetRelativeSpeed", speed);
        EXPECT_FALSE(animation.isTimerRunning()) << speed;
        EXPECT_NEAR(component->getAlpha(), 1.0f, 0.005f) << speed;
        EXPECT_TRUE(log.Take().empty()) << speed;
    }
    component->setVisible(false);
    component->setVisible(true);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"AnimationStarted"}));
    EXPECT_NEAR(component->getAlpha(), 0.0f, 0.005f);
    EXPECT_EQ(animation.getTimerInterval(), 50);
    Tick(animation, 50ms);
    EXPECT_NEAR(component->getAlpha(), 0.25f, 0.005f);
}

// Reversed while paused, a hide run goes on from the mirrored frame and still hides its component
// at its end.
TEST_F(Animations, APausedRunReversedGoesOnFromTheMirroredFrame)
{
    component->setVisible(true);
    auto& animation = Build(R"(time-ms="900" nb-step="10" type="hide" img-path="strip" img-ext="astr"
        trig-even-on-first-time="1")");
    component->setVisible(false);
    Tick(animation, 100ms);
    Tick(animation, 100ms);
    ASSERT_EQ(animation.GetStep(), 3);
    Testing::CallSlot<void(double)>(animation, "SetRelativeSpeed", 0.0);
    log.Take();
    Testing::CallSlot<void(int)>(animation, "SetReversed", 1);
    EXPECT_EQ(animation.GetStep(), 6);
    EXPECT_TRUE(log.Take().empty());
    Testing::CallSlot<void(double)>(animation, "SetRelativeSpeed", 1.0);
    EXPECT_EQ(animation.GetShownFrame(), 4);
    for (int tick = 0; tick < 4; ++tick)
        Tick(animation, 100ms);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"AnimationLastStep", "AnimationEnded"}));
    EXPECT_FALSE(component->isVisible());
}

// A run of no time or of no frame plays to its end: no time ticks every millisecond, or in real time
// stands at its last frame at once; no frame ends at the first tick without asking the strip for one.
TEST_F(Animations, RunsOfNoTimeOrNoFrameEndWithTheirLastFrameShown)
{
    const std::vector<int> upward{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10};
    const std::vector<int> downward{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1};
    const std::vector<std::string> played{"AnimationStarted", "AnimationLastStep", "AnimationEnded"};
    const std::vector<std::string> empty{"AnimationStarted", "AnimationEnded"};
    const struct
    {
        const char* attributes;
        std::vector<int> frames; // shown at the start, then after each tick of the run
        int interval;            // of the timer after the start; 0 when the run has ended already
        std::vector<std::string> signals;
        int painted; // at the end
    } cases[] = {
        {R"(time-ms="0" nb-step="10")", upward, 1, played, 180},
        {R"(time-ms="0" nb-step="10" reverse="1")", downward, 1, played, 0},
        {R"(time-ms="0" nb-step="10" real-time="1")", {10}, 0, played, 180},
        {R"(time-ms="0" nb-step="10" real-time="1" reverse="1")", {1}, 0, played, 0},
        {R"(time-ms="100" nb-step="0")", {0}, 0, empty, -1},
        {R"(time-ms="100" nb-step="0" reverse="1")", {0}, 0, empty, -1},
        {R"(time-ms="100" nb-step="0" real-time="1")", {0}, 0, empty, -1},
        {R"(time-ms="0" nb-step="0")", {0}, 0, empty, -1},
        {R"(time-ms="0" nb-step="0" real-time="1" reverse="1")", {0}, 0, empty, -1},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        const std::string name = "z" + std::to_string(index++);
        auto* target = Add(std::make_unique<SmartComponent>(name));
        auto& animation = Build(std::string(c.attributes) + R"( type="show" img-path="strip" img-ext="astr"
            trig-even-on-first-time="1" reset-step-at-end="0")",
                                name, "run-" + name);
        target->setVisible(true);
        EXPECT_TRUE(target->isVisible());
        EXPECT_EQ(animation.getTimerInterval(), c.interval);
        std::vector<int> frames{animation.GetShownFrame()};
        for (int tick = 0; tick < 20 && animation.isTimerRunning(); ++tick)
        {
            Tick(animation, 1ms);
            frames.push_back(animation.GetShownFrame());
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_FALSE(animation.isTimerRunning());
        EXPECT_EQ(log.Take(), c.signals);
        EXPECT_EQ(PaintedBlue(*target), c.painted);
    }
}

// Looping a run that ends within its own start would start it again inside that start, without end:
// it starts again at the next tick, one period later.
TEST_F(Animations, ALoopOfNoFrameOrNoTimeStartsAgainAtTheNextTick)
{
    auto& empty = Build(R"(time-ms="100" nb-step="0" type="show" loop="1" trig-even-on-first-time="1")");
    component->setVisible(true);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"AnimationStarted", "AnimationEnded"}));
    EXPECT_EQ(empty.getTimerInterval(), 100);
    // Reversing the pending restart mirrors no frame.
    Testing::CallSlot<void(int)>(empty, "SetReversed", 1);
    Tick(empty, 100ms);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"AnimationStarted", "AnimationEnded"}));
    EXPECT_EQ(empty.GetShownFrame(), 0);
    EXPECT_EQ(empty.GetStep(), 0);

    auto& instant = Build(R"(time-ms="0" nb-step="10" type="hide" loop="1" real-time="1" img-path="strip" img-ext="astr"
        trig-even-on-first-time="1")",
                          "b", "instant");
    Testing::SignalLog instantLog;
    instantLog.Record(instant, {"AnimationStarted", "AnimationLastStep", "AnimationEnded"});
    button->setVisible(true);
    button->setVisible(false);
    EXPECT_FALSE(button->isVisible());
    const std::vector<std::string> run{"AnimationStarted", "AnimationLastStep", "AnimationEnded"};
    EXPECT_EQ(instantLog.Take(), run);
    EXPECT_EQ(instant.getTimerInterval(), 1);
    instant.timerCallback();
    EXPECT_EQ(instantLog.Take(), run);
    EXPECT_TRUE(instant.isTimerRunning());
}

// The slots that show a frame outside a run ask for none the strip lacks and leave the component's
// image when there is none to show.
TEST_F(Animations, SlotsShowNoFrameOutsideTheStrip)
{
    auto& empty = Build(R"(time-ms="100" nb-step="0" type="show" img-path="strip" img-ext="astr")");
    juce::Image own(juce::Image::ARGB, 20, 20, true);
    own.clear(own.getBounds(), juce::Colour(0xFF0000FFu));
    component->SetReplacementImage(own);
    Testing::CallSlot<void(const std::string&)>(empty, "SetImgPath", std::string("strip"));
    EXPECT_EQ(empty.GetShownFrame(), 0);
    EXPECT_EQ(PaintedBlue(*component), 255);

    // Reversed after its last frame, a run ends at its next tick on that frame.
    auto& strip = Build(R"(time-ms="900" nb-step="10" type="show" img-path="strip" img-ext="astr"
        trig-even-on-first-time="1" reset-step-at-end="0")",
                        "b", "strip");
    button->setVisible(true);
    for (int i = 0; i < 9; ++i)
        Tick(strip, 100ms);
    ASSERT_EQ(strip.GetShownFrame(), 10);
    Testing::CallSlot<void(int)>(strip, "SetReversed", 1);
    EXPECT_EQ(strip.GetStep(), 10);
    Tick(strip, 100ms);
    EXPECT_FALSE(strip.isTimerRunning());
    EXPECT_EQ(strip.GetShownFrame(), 10);
    EXPECT_EQ(PaintedBlue(*button), 180);
}

// A button toggled while its animation is paused shows the first frame and waits for a speed, even
// over no time, whose period over a zero speed means nothing.
TEST_F(Animations, ARunToggledWhilePausedWaitsForASpeed)
{
    auto& animation = Build(R"(time-ms="0" nb-step="3" type="on" img-path="strip" img-ext="astr")", "b");
    Testing::CallSlot<void(double)>(animation, "SetRelativeSpeed", 0.0);
    button->SetToggled(true);
    animation.onSmartComponentToggled(button);
    EXPECT_EQ(animation.GetShownFrame(), 1);
    EXPECT_FALSE(animation.isTimerRunning());
    Testing::CallSlot<void(double)>(animation, "SetRelativeSpeed", 1.0);
    EXPECT_EQ(animation.GetShownFrame(), 2);
    EXPECT_EQ(animation.getTimerInterval(), 1);
}

// The OpenGL image takes the frames as its image: the animation's turns over the strip upload each
// frame once, and the reset at the end clears the image.
TEST_F(Animations, AnOpenGLImageReceivesEveryFrameAndUploadsEachOnce)
{
    auto* image = static_cast<GLAnimatedImage*>(Add(std::make_unique<GLAnimatedImage>("gl")));
    struct CountingTexture : GLAnimatedImage::Texture
    {
        explicit CountingTexture(int& ioLoads) : mLoads(ioLoads) {}
        void Load(const juce::Image&) override { ++mLoads; }
        void Draw(int, int) override {}
        int& mLoads;
    };
    int loads = 0;
    image->SetTextureFactory([&] { return std::make_unique<CountingTexture>(loads); });
    auto& animation = Build(R"(time-ms="900" nb-step="10" type="show" img-path="strip" img-ext="astr"
        trig-even-on-first-time="1" reset-step-at-end="1")",
                            "gl");
    for (int run = 0; run < 2; ++run)
    {
        image->setVisible(false);
        image->setVisible(true);
        image->RenderImage();
        for (int frame = 1; frame < 10; ++frame)
        {
            Tick(animation, 100ms);
            image->RenderImage();
        }
        EXPECT_EQ(image->GetTextureCount(), 10u) << "run " << run;
        Tick(animation, 100ms);
        EXPECT_EQ(animation.GetShownFrame(), 0);
    }
    EXPECT_EQ(loads, 10) << "the second run draws the cached frames";
    // The run's end left no frame: nothing more is drawn or uploaded.
    image->RenderImage();
    EXPECT_EQ(loads, 10);
}

} // namespace
