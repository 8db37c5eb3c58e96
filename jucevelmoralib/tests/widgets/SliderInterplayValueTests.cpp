// How the drag and value hooks of a composition meet: the fader's drag rule in every fader tag,
// the constrainer (and the magnet answering before it), discretization against magnets, and which
// parameter a press edits when the secondary parameter and the modulation amount share a slider.

#include "jucevelmoralib/tests/widgets/SliderInterplaySupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <set>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

using Testing::SliderInterplay;

constexpr auto kLeft = juce::ModifierKeys::leftButtonModifier;
constexpr int kCtrl = juce::ModifierKeys::ctrlModifier;
constexpr int kShift = juce::ModifierKeys::shiftModifier;
constexpr int kRight = juce::ModifierKeys::rightButtonModifier;

TEST_F(SliderInterplay, TheFaderRuleSetsTheDragOfEveryFaderTag)
{
    generator.mParams[1].mItems = {"a", "b", "c", "d", "e"};
    struct Row
    {
        const char* mView;
        const char* mType;
        const char* mAttributes;
        int mMods;
        float mSensitivity;
    };
    const Row rows[] = {
        // 0.5 over 200 px for a vertical drag of a discrete parameter.
        {"softbar", "fader", "", kLeft, 0.0025f},
        {"softknob", "fader", "", kLeft, 0.0025f},
        {"softbar", "fader", "", kLeft | kCtrl, 1000.0f},
        {"softbar", "fader", "", juce::ModifierKeys::rightButtonModifier, 1000.0f},
        {"softbar", "fader", R"(horizontal="true")", kLeft, 1000.0f},
        {"softbar", "fader", R"(follow-mouse="true")", kLeft, 1000.0f},
        {"softbar", "ghostfader", "", kLeft, 0.0025f},
        {"softbar", "faderfeedback", "", kLeft, 0.0025f},
        {"softbar", "magneticfader", "", kLeft, 0.0025f},
        {"softbar", "magneticmodfader", "", kLeft, 0.0025f},
        {"softbar", "modfader", "", kLeft, 0.0025f},
        {"softbar", "doublemodfader", "", kLeft, 0.0025f},
        {"softbar", "customresetfader", "", kLeft, 0.0025f},
        {"softbar", "constrainedfader", "", kLeft, 0.0025f},
        {"softbar", "magneticconstrainedfader", "", kLeft, 0.0025f},
        {"softbar", "magneticfaderswitch", "", kLeft, 0.0025f},
        {"softbar", "randomfader", "", kLeft, 0.0025f},
        {"softbar", "magneticrandomfader", "", kLeft, 0.0025f},
        {"softbar", "radomfaderandtooltip", "", kLeft, 0.0025f},
        {"softbar", "autofold", "", kLeft, 0.0025f},
        {"curveslopeslider", "fader", "", kLeft, 0.0025f},
        // No fader: the slider's own sensitivity.
        {"softbar", "ghost", "", kLeft, 1000.0f},
        {"softbar", "magnetic", "", kLeft, 1000.0f},
        {"softbar", "discretized", "", kLeft, 1000.0f},
        {"softbar", "switch", "", kLeft, 1000.0f},
    };
    for (const auto& row : rows)
    {
        auto slider = Matrix(row.mView, row.mType, row.mAttributes);
        const auto event = MakeMouseEvent(*slider, kPress, juce::ModifierKeys(row.mMods), kPress);
        EXPECT_FLOAT_EQ(slider->AdjustDrag(event, 1, 0.4f), row.mSensitivity)
            << row.mView << " " << row.mType << " " << row.mAttributes << " " << row.mMods;
    }

    // A continuous parameter keeps the slider's own sensitivity.
    generator.mParams[1].mItems.clear();
    auto continuous = Matrix("softbar", "fader");
    EXPECT_FLOAT_EQ(continuous->AdjustDrag(MakeMouseEvent(*continuous, kPress, kLeft, kPress), 1, 0.4f), 1000.0f);

    // An id the slider does not hold: the item count's look-up raises the controller's error, before
    // the horizontal and follow-mouse tests, and only fine or right-button drags skip it.
    auto horizontal = Matrix("softbar", "fader", R"(horizontal="true")");
    EXPECT_EQ(ThrownText([&] { horizontal->AdjustDrag(MakeMouseEvent(*horizontal, kPress, kLeft, kPress), 99, 0.4f); }),
              "An IViewControlled does not have its IParameterController param_id 99");
    EXPECT_FLOAT_EQ(horizontal->AdjustDrag(
                        MakeMouseEvent(*horizontal, kPress, juce::ModifierKeys(kLeft | kCtrl), kPress), 99, 0.4f),
                    1000.0f);
}

class Constraints : public SliderInterplay
{
protected:
    Constraints()
    {
        generator.mParams[1] = {"Main", {}, 0.5f, 0.5f};
        generator.mParams[2] = {"Upper", {}, 0.8f};
        generator.mParams[3] = {"Lower", {}, 0.2f};
    }

    std::unique_ptr<ISlider> Constrained(const std::string& inType, const std::string& inChildren = {})
    {
        auto slider = Small("softbar", inType, R"(constrain-upper-margin="0.1" constrain-lower-margin="0.1")",
                            R"(<multiple_params param="2" title="constrain-upper"/>
                               <multiple_params param="3" title="constrain-lower"/>)" +
                                inChildren);
        slider->UpdateFromParam(2);
        slider->UpdateFromParam(3);
        return slider;
    }
};

TEST_F(Constraints, TheLimitsHoldInTheConstrainedTagsButNotOverTheMagnet)
{
    // One zone over the whole travel: the magnet answers every drag of the main value itself.
    const std::string zone = R"(<zone val-to="1"/>)";
    for (const char* type : {"constrained", "constrainedfader"})
    {
        auto slider = Constrained(type, zone);
        const auto answer = [&](float inStart, float inDelta) { return slider->ComputeNewValue(1, inStart, inDelta); };
        EXPECT_FLOAT_EQ(answer(0.6f, 0.3f).value, 0.7f) << type;
        EXPECT_FLOAT_EQ(answer(0.4f, -0.3f).value, 0.3f) << type;
        EXPECT_FLOAT_EQ(answer(0.4f, 0.1f).value, 0.5f) << type;
        EXPECT_FALSE(answer(0.6f, 0.3f).reanchor) << type;
        // A constraining parameter dragged through the slider is not limited.
        EXPECT_FLOAT_EQ(answer(0.0f, 0.0f).value, 0.3f) << type;
        EXPECT_FLOAT_EQ(slider->ComputeNewValue(2, 0.8f, 0.15f).value, 0.95f) << type;

        // Crossed limits answer the lower one.
        generator.mParams[2].mValue = 0.4f;
        generator.mParams[3].mValue = 0.4f;
        slider->UpdateFromParam(2);
        slider->UpdateFromParam(3);
        EXPECT_FLOAT_EQ(answer(0.45f, 0.0f).value, 0.5f) << type;
        EXPECT_FLOAT_EQ(answer(0.1f, 0.9f).value, 0.5f) << type;
        generator.mParams[2].mValue = 0.8f;
        generator.mParams[3].mValue = 0.2f;
    }

    // The magnet answers the painted parameter first, and its answer is taken as it is: the limits
    // (0.3 .. 0.7) are not applied to it. A constraining parameter still goes by the constrainer.
    auto whole = Constrained("magneticconstrainedfader", zone);
    EXPECT_FLOAT_EQ(whole->ComputeNewValue(1, 0.6f, 0.3f).value, 0.9f);
    EXPECT_FLOAT_EQ(whole->ComputeNewValue(1, 0.4f, -0.3f).value, 0.1f);
    EXPECT_FLOAT_EQ(whole->ComputeNewValue(2, 0.8f, 0.15f).value, 0.95f);
    // A dead zone still holds its value.
    auto magnetic = Constrained("magneticconstrainedfader", R"(<zone val-to="0.45"/><zone val="0.5" size="0.2"/>
                                                             <zone val-to="1"/>)");
    EXPECT_FLOAT_EQ(magnetic->ComputeNewValue(1, 0.5f, 0.01f).value, 0.5f);

    EXPECT_EQ(ThrownText([&] { Small("softbar", "constrainedfader"); }),
              "(s) WithParamConstrainer requires at least a multiple-param with title \"constrain-upper\" or "
              "\"constrain-lower\"");
}

TEST_F(SliderInterplay, DiscretizationRoundsUnlessAMagnetAnswersFirst)
{
    generator.mParams[1] = {"Main", {}, 0.4f, 0.5f};
    const std::set<float> steps{0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (const char* type : {"discretized", "ghostfader", "modulationdiscretized", "modulationhighlightdiscretized",
                             "magneticmodulationhighlightdiscretized"})
    {
        auto slider = Matrix("softbar", type);
        for (float delta = -0.45f; delta <= 0.6f; delta += 0.07f)
            EXPECT_EQ(steps.count(slider->ComputeNewValue(1, 0.4f, delta).value), 1u) << type << " " << delta;
    }

    // The magnet's answer for a drag from 0.4, with the matrix element's magnets at 0.25 and 0.75.
    auto magnetic = Matrix("softbar", "magnetic");
    const float magnet = magnetic->ComputeNewValue(1, 0.4f, 0.13f).value;
    ASSERT_EQ(steps.count(magnet), 0u) << magnet;

    // "magneticdiscretized" asks the magnet first, and its answer is never rounded.
    EXPECT_FLOAT_EQ(Matrix("softbar", "magneticdiscretized")->ComputeNewValue(1, 0.4f, 0.13f).value, magnet);
    // MMHD asks the discretization first: in force it answers the step and the magnet is left out...
    auto mmhd = Matrix("softbar", "magneticmodulationhighlightdiscretized");
    EXPECT_FLOAT_EQ(mmhd->ComputeNewValue(1, 0.4f, 0.13f).value, 0.5f);
    // ...waiting for shift, it gives no answer and the magnet decides.
    auto waiting =
        Matrix("softbar", "magneticmodulationhighlightdiscretized", R"(apply-discretization-only-on="shift")");
    EXPECT_FLOAT_EQ(waiting->ComputeNewValue(1, 0.4f, 0.13f).value, magnet);
}

// Which parameter a press edits where the secondary parameter and the modulation amount meet
// (default click settings), in every tag of the three groups, over the bar and the knob.
TEST_F(SliderInterplay, TheEditedParameterTable)
{
    generator.mParams[1] = {"Main", {}, 0.4f, 0.5f};
    const std::string kMain = "1", kSecond = "2", kAmount = "5";
    struct Situation
    {
        bool mAssigning;
        int mMods;
        std::string mDouble, mModulation, mBoth;
    };
    const Situation situations[] = {
        {false, 0, kMain, kMain, kMain},          {false, kShift, kSecond, kMain, kSecond},
        {false, kCtrl, kSecond, kMain, kSecond},  {false, kRight, kSecond, kMain, kSecond},
        {true, 0, kMain, kAmount, kAmount},       {true, kShift, kSecond, kMain, kSecond},
        {true, kCtrl, kSecond, kAmount, kAmount}, {true, kRight, kSecond, kAmount, kAmount},
    };
    struct Tag
    {
        const char* mType;
        std::string Situation::*mColumn;
    };
    const Tag tags[] = {{"double", &Situation::mDouble},       {"modulation", &Situation::mModulation},
                        {"modfader", &Situation::mModulation}, {"modulationdiscretized", &Situation::mModulation},
                        {"doubleandmod", &Situation::mBoth},   {"doublemodfader", &Situation::mBoth}};
    for (const char* view : {"softbar", "softknob"})
        for (const auto& tag : tags)
            for (const auto& situation : situations)
            {
                // The fader keeps out of the way: a press off its handle does not jump.
                auto slider = Matrix(view, tag.mType, R"(jump-to-mouse="false")");
                if (dynamic_cast<ModulationManagerDest*>(slider.get()) != nullptr)
                    SetAssigning(*slider, situation.mAssigning);
                generator.mGestures.clear();
                const juce::ModifierKeys mods(situation.mMods | (situation.mMods == kRight ? 0 : kLeft));
                slider->mouseDown(MakeMouseEvent(*slider, kPress, mods, kPress));
                slider->mouseDrag(MakeMouseEvent(*slider, kPress.translated(0, -30), mods, kPress));
                slider->mouseUp(MakeMouseEvent(*slider, kPress.translated(0, -30), mods, kPress));
                EXPECT_EQ(Begun(), std::vector<std::string>{situation.*tag.mColumn})
                    << view << " " << tag.mType << " assigning " << situation.mAssigning << " mods " << situation.mMods;
                // Every gesture begun is ended.
                EXPECT_EQ(generator.mGestures.size(), 2u) << view << " " << tag.mType;
            }
}

} // namespace
