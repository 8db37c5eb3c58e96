// How the mouse and tooltip hooks of a composition meet over the bar, with a knob-centre row where
// the knob's gate keeps the features out: the custom reset, the highlighted region against the
// main value and the modulation amount, the notifiers, magnet tooltips beside other entries, and
// the timed features.

#include "jucevelmoralib/tests/widgets/SliderInterplaySupport.h"

#include "jucevelmoralib/src/widgets/Highlightable.h"
#include "jucevelmoralib/src/widgets/sliders/features/AutoFade.h"
#include "jucevelmoralib/src/widgets/sliders/features/FaderFeatures.h"
#include "jucevelmoralib/src/widgets/sliders/features/MagnetFeatures.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;

namespace {

using Testing::SliderInterplay;

constexpr auto kLeft = juce::ModifierKeys::leftButtonModifier;
constexpr int kCtrl = juce::ModifierKeys::ctrlModifier;

void DoubleClick(ISlider& ioSlider, juce::ModifierKeys inMods = kLeft)
{
    ioSlider.mouseDoubleClick(MakeMouseEvent(ioSlider, {50, 100}, inMods, {50, 100}, 0, 2));
}

TEST_F(SliderInterplay, TheCustomResetTakesTheDoubleClickBeforeTheFaderAndTheView)
{
    generator.mParams[1] = {"Main", {}, 0.4f, 0.9f};
    struct Row
    {
        const char* mView;
        const char* mType;
        const char* mAttributes;
        int mMods;
        bool mUseCustomReset;
        float mValue;
    };
    const Row rows[] = {
        {"softbar", "customreset", "", kLeft, true, 0.5f},
        {"softbar", "customresetfader", "", kLeft, true, 0.5f},
        {"softknob", "customreset", "", kLeft, true, 0.5f},
        {"softbar", "customreset", R"(custom-reset-value="0.2" reverse="true")", kLeft, true, 0.8f},
        // Ctrl, or the slot switching it off, leaves the double-click to the slider's own handling:
        // it resets to the default, and a ctrl double-click keeps the value.
        {"softbar", "customreset", "", kLeft | kCtrl, true, 0.4f},
        {"softbar", "customresetfader", "", kLeft | kCtrl, true, 0.4f},
        {"softbar", "customreset", "", kLeft, false, 0.9f},
        // Over a knob's visible centre the gate keeps the feature out.
        {"softknob", "customreset", R"(center-color="FF000000")", kLeft, true, 0.9f},
        // Unless the knob lets its features take the centre.
        {"softknob", "customreset", R"(center-color="FF000000" features-intercept-center="true")", kLeft, true, 0.5f},
    };
    for (const auto& row : rows)
    {
        generator.mParams[1].mValue = 0.4f;
        auto slider = Small(row.mView, row.mType, row.mAttributes);
        if (std::string(row.mAttributes).find("center-color") != std::string::npos)
            PointAtCentre(*slider);
        Testing::CallSlot<void(int)>(*slider, "UseCustomReset", row.mUseCustomReset ? 1 : 0);
        DoubleClick(*slider, juce::ModifierKeys(row.mMods));
        EXPECT_FLOAT_EQ(Value(1), row.mValue) << row.mView << " " << row.mType << " " << row.mAttributes;
    }

    // A parameter the slider does not hold raises the controller's error from the reset permission's
    // look-up (the double-click handler's guard logs it), and nothing is written.
    auto slider = Small("softbar", "customreset");
    generator.mParams[1].mValue = 0.4f;
    uint32_t foreign = 77;
    EXPECT_EQ(Testing::ThrownText(
                  [&] {
                      slider->HandleMouseEvent(ISlider::MouseEventKind::DoubleClick, MakeMouseEvent(*slider, kPress),
                                               foreign);
                  }),
              "An IViewControlled does not have its IParameterController param_id 77");
    EXPECT_FLOAT_EQ(Value(1), 0.4f);
}

class Regions : public SliderInterplay
{
protected:
    Regions() { generator.mParams[1] = {"Main", {}, 0.5f, 0.25f}; }

    void SetRegion(ISlider& ioSlider, float inLow, float inHigh)
    {
        const float bounds[2] = {inLow, inHigh};
        auto& data = generator.mParams[8].mData;
        data.resize(sizeof(bounds));
        std::memcpy(data.data(), bounds, sizeof(bounds));
        ioSlider.UpdateFromParam(8);
    }
    std::pair<float, float> StoredRegion() const
    {
        float bounds[2] = {};
        std::memcpy(bounds, generator.mParams.at(8).mData.data(), sizeof(bounds));
        return {bounds[0], bounds[1]};
    }
    // The parameter a plain press on the slider begins to edit.
    std::string PressEdits(ISlider& ioSlider, juce::ModifierKeys inMods = kLeft)
    {
        generator.mGestures.clear();
        ioSlider.mouseDown(MakeMouseEvent(ioSlider, kPress, inMods, kPress));
        ioSlider.mouseUp(MakeMouseEvent(ioSlider, kPress, inMods, kPress));
        const auto begun = Begun();
        return begun.empty() ? "" : begun.front();
    }
};

TEST_F(Regions, TheRegionTheMainValueAndTheAmountShareThePress)
{
    for (const char* type : {"highlight", "modulationhighlight", "modulationhighlightdiscretized",
                             "magneticmodulationhighlight", "magneticmodulationhighlightdiscretized"})
    {
        auto slider = Matrix("softbar", type);
        // Editable (the matrix's edit switch is on): a plain press drags an end of the region.
        SetRegion(*slider, 0.2f, 0.6f);
        EXPECT_EQ(PressEdits(*slider), "8") << type;
        EXPECT_FLOAT_EQ(Value(1), 0.5f) << type;
        // No region: the press edits the main value.
        SetRegion(*slider, -1.0f, -1.0f);
        EXPECT_EQ(PressEdits(*slider), "1") << type;
        if (dynamic_cast<ModulationManagerDest*>(slider.get()) == nullptr)
            continue;
        // Assigning: the modulation hook comes first and the press edits the amount.
        SetRegion(*slider, 0.2f, 0.6f);
        SetAssigning(*slider, true);
        EXPECT_EQ(PressEdits(*slider), "5") << type;
        EXPECT_EQ(StoredRegion(), std::make_pair(0.2f, 0.6f)) << type;
    }

    // Over a knob's visible centre the gate keeps the region out: the main value.
    auto knob = Matrix("softknob", "highlight", R"(center-color="FF000000")");
    SetRegion(*knob, 0.2f, 0.6f);
    PointAtCentre(*knob);
    EXPECT_EQ(PressEdits(*knob), "1");
}

TEST_F(Regions, AddedRegionsStartAtTheValue)
{
    const struct
    {
        float mValue;
        const char* mAttributes;
        std::pair<float, float> mRegion;
    } rows[] = {{0.5f, "", {0.5f, 0.75f}}, {0.97f, "", {0.95f, 1.0f}}, {0.3f, R"(reverse="true")", {0.7f, 0.95f}}};
    for (const auto& row : rows)
    {
        generator.mParams[1].mValue = row.mValue;
        auto slider = Matrix("softbar", "modulationhighlight", row.mAttributes);
        SetRegion(*slider, -1.0f, -1.0f);
        dynamic_cast<Highlightable&>(*slider).AddHighlight();
        const auto [low, high] = StoredRegion();
        EXPECT_NEAR(low, row.mRegion.first, 1e-6f) << row.mValue;
        EXPECT_NEAR(high, row.mRegion.second, 1e-6f) << row.mValue;
    }
}

TEST_F(Regions, ABlockThatIsNoRegionIsNone)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> bad[] = {{kNaN, 0.5f}, {0.2f, kInf},  {-kInf, 0.3f},
                                           {0.2f, 1.5f}, {-0.1f, 0.4f}, {-1.0f, 0.5f}};
    for (const auto& [low, high] : bad)
    {
        auto slider = Matrix("softbar", "highlight");
        SetRegion(*slider, low, high);
        // No region to edit: the press edits the main value, and a paint draws none.
        EXPECT_EQ(PressEdits(*slider), "1") << low << " " << high;
        (void)Testing::RenderComponent(*slider);
        // Adding one writes the default region, finite, in place of the block.
        dynamic_cast<Highlightable&>(*slider).AddHighlight();
        const auto [storedLow, storedHigh] = StoredRegion();
        EXPECT_TRUE(std::isfinite(storedLow) && std::isfinite(storedHigh)) << low << " " << high;
        EXPECT_NEAR(storedLow, 0.5f, 1e-6f) << low << " " << high;
    }
}

TEST_F(SliderInterplay, NotifiersOverTheBarAndNotOverTheKnobsCentre)
{
    generator.mParams[1] = {"Main", {}, 0.4f, 0.5f};
    // The release writes the secondary parameter once, ends the one gesture and answers true.
    auto notifier = Matrix("softbar", "mouseupnotifier");
    generator.mWrites.clear();
    notifier->mouseDown(MakeMouseEvent(*notifier, kPress, kLeft, kPress));
    notifier->mouseDrag(MakeMouseEvent(*notifier, kPress.translated(0, -25), kLeft, kPress));
    uint32_t id = 1;
    EXPECT_TRUE(notifier->HandleMouseEvent(ISlider::MouseEventKind::Up,
                                           MakeMouseEvent(*notifier, kPress.translated(0, -25), kLeft, kPress), id));
    EXPECT_EQ(WritesTo(2).size(), 1u);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));

    auto down = Matrix("softbar", "mousedownparam");
    generator.mWrites.clear();
    Press(*down);
    Release(*down);
    EXPECT_EQ(WritesTo(13), (std::vector<float>{1.0f, 0.0f}));

    // Over a knob's visible centre neither feature is asked.
    for (const char* type : {"mouseupnotifier", "mousedownparam"})
    {
        auto knob = Matrix("softknob", type, R"(center-color="FF000000")");
        PointAtCentre(*knob);
        generator.mWrites.clear();
        Press(*knob);
        DragUp(*knob, 25);
        Release(*knob, 25);
        EXPECT_TRUE(WritesTo(2).empty()) << type;
        EXPECT_TRUE(WritesTo(13).empty()) << type;
        EXPECT_FALSE(WritesTo(1).empty()) << type;
    }

    // Over the knob's centre the magnet records no press either: a drag there is the plain one.
    auto magnetic = Matrix("softknob", "magnetic", R"(center-color="FF000000")");
    PointAtCentre(*magnetic);
    Press(*magnetic);
    EXPECT_EQ(dynamic_cast<WithMagnetism&>(*magnetic).mValueAtMouseDown, -1.0f);
    Release(*magnetic);
    dynamic_cast<SoftKnob&>(*magnetic).mPointerZone = SoftKnob::PointerZone::Ring;
    Press(*magnetic);
    EXPECT_FLOAT_EQ(dynamic_cast<WithMagnetism&>(*magnetic).mValueAtMouseDown, Value(1));
    Release(*magnetic);

    // The random fader's deviation reset exists only with a "deviation" parameter.
    SignalInfo info;
    EXPECT_TRUE(Matrix("softbar", "radomfaderandtooltip")->GetSlot("ResetDeviation", info));
    auto without = Small("softbar", "radomfaderandtooltip", "", R"(<multiple_params param="14" title="rand-amount"/>)");
    EXPECT_FALSE(without->GetSlot("ResetDeviation", info));
}

class MagnetTooltips : public SliderInterplay
{
protected:
    MagnetTooltips()
    {
        generator.mParams[1] = {"Main", {}, 0.3f, 0.5f, 0, 0, "30 %"};
        generator.mParams[2] = {"Second", {}, 0.6f, 0.5f, 0, 0, "60 %"};
    }
    std::vector<uint32_t> Entries(ISlider& ioSlider, float inValue)
    {
        generator.mParams[1].mValue = inValue;
        std::vector<ParameterInfo> infos;
        ioSlider.GetParameterInfos(infos);
        std::vector<uint32_t> ids;
        for (const auto& info : infos)
            ids.push_back(static_cast<uint32_t>(info.mParamId));
        return ids;
    }
    static constexpr const char* kSecondary = R"(<multiple_params param="2" title="secondary"/>)";
};

TEST_F(MagnetTooltips, AZoneWithoutALabelLeavesTheOtherEntries)
{
    using Ids = std::vector<uint32_t>;
    // No label anywhere: the slider's own entry, then the secondary one.
    auto plain =
        Small("softbar", "doublemagnetic", "", std::string(kSecondary) + R"(<zone val-to="0.5"/><zone val-to="1"/>)");
    EXPECT_EQ(Entries(*plain, 0.3f), (Ids{1, 2}));
    // Labels: the slider's own entry is off; a labelled zone adds its entry after the secondary one,
    // an unlabelled one keeps the secondary one.
    auto labelled = Small("softbar", "doublemagnetic", "",
                          std::string(kSecondary) + R"(<zone val-to="0.5" tooltip="low"/><zone val-to="1"/>)");
    EXPECT_EQ(Entries(*labelled, 0.3f), (Ids{2, 1}));
    EXPECT_EQ(Entries(*labelled, 0.7f), (Ids{2}));
    // Where the magnet is the first entries hook nothing changes.
    auto first = Small("softbar", "magnetic", "", R"(<zone val-to="0.5"/><zone val-to="1"/>)");
    EXPECT_EQ(Entries(*first, 0.3f), (Ids{1}));

    // While assigning, the amount's entry stands whatever the zone.
    generator.mParams[5] = {"Amount", {}, 0.7f, 0.5f, 0, 0, "+40 %"};
    auto modulation = Small("softbar", "magneticmodulation", "",
                            R"(<multiple_params param="5" title="mod-amount"/><zone val-to="0.5" tooltip="low"/>
                               <zone val-to="1"/>)");
    SetAssigning(*modulation, true);
    EXPECT_EQ(Entries(*modulation, 0.3f), (Ids{1, 5}));
    EXPECT_EQ(Entries(*modulation, 0.7f), (Ids{5}));
}

TEST_F(SliderInterplay, TransparentSlidersStillTakeHits)
{
    generator.mParams[1] = {"Main", {}, 0.5f, 0.5f};
    // Hidden at its default and faded out before any change: opacity 0, still hit.
    auto hidden = Small("softbar", "hiddenandvarying", R"(hide-component-mode="true")");
    hidden->UpdateFromParam(1);
    auto faded = Small("softbar", "autofade");
    for (ISlider* slider : {hidden.get(), faded.get()})
    {
        EXPECT_EQ(slider->getAlpha(), 0.0f) << slider->GetTypeName();
        EXPECT_TRUE(slider->hitTest(50, 100)) << slider->GetTypeName();
    }
}

TEST_F(SliderInterplay, TheTimedFeaturesRunOnTheInjectedClock)
{
    using namespace std::chrono;
    generator.mParams[1] = {"Main", {}, 0.5f, 0.5f};
    steady_clock::time_point now{};
    auto fadeSlider = Small("softbar", "autofade");
    auto& fade = dynamic_cast<WithAutoFade&>(*fadeSlider);
    fade.mFadeTimer->mNow = [&] { return now; };
    generator.mParams[1].mValue = 0.6f;
    fadeSlider->UpdateFromParam(1);
    now += milliseconds(101);
    fade.mFadeTimer->timerCallback();
    EXPECT_EQ(fadeSlider->getAlpha(), 1.0f);
    // Idle, it fades out; a change on the way turns back from where it is, without a jump.
    now += milliseconds(101);
    fade.mFadeTimer->timerCallback();
    now += milliseconds(50);
    fade.mFadeTimer->timerCallback();
    const float halfway = fadeSlider->getAlpha();
    EXPECT_NEAR(halfway, 0.5f, 1.0f / 255.0f);
    generator.mParams[1].mValue = 0.7f;
    fadeSlider->UpdateFromParam(1);
    fade.mFadeTimer->timerCallback();
    EXPECT_NEAR(fadeSlider->getAlpha(), halfway, 1.0f / 255.0f);
    now += milliseconds(60);
    fade.mFadeTimer->timerCallback();
    EXPECT_EQ(fadeSlider->getAlpha(), 1.0f);
    // Deleted while its timer runs: no tick afterwards (a sanitizer would see one).
    ASSERT_TRUE(fade.mFadeTimer->isTimerRunning());
    fadeSlider.reset();
    Testing::PumpFor(milliseconds(30));

    // The fold eases to half way at half the time.
    auto foldSlider = Small("softbar", "autofold", R"(fader-padding-width="0" fader-padding-fold-width="8")");
    auto& fold = dynamic_cast<WithAutoFoldFader&>(*foldSlider);
    fold.mNow = [&] { return now; };
    EXPECT_EQ(fold.mPaddingWidth, 8);
    fold.StartFold(true);
    now += milliseconds(250);
    fold.FoldStep();
    EXPECT_EQ(fold.mPaddingWidth, 4);
    foldSlider.reset();
    Testing::PumpFor(milliseconds(30));
}

TEST_F(SliderInterplay, ForcedFadeInFromAnotherThreadIsPostedToTheMessageThread)
{
    generator.mParams[1] = {"Main", {}, 0.5f, 0.5f};
    auto slider = Small("softbar", "autofade");
    auto& fade = dynamic_cast<WithAutoFade&>(*slider);
    SignalInfo info;
    ASSERT_TRUE(slider->GetSlot("SetForceFadeIn", info));
    const auto force = boost::any_cast<std::function<void(int)>>(info.value);

    std::thread([&] { force(1); }).join();
    EXPECT_FALSE(fade.mFadeTimer->mForced);
    EXPECT_TRUE(Testing::PumpUntil([&] { return fade.mFadeTimer->mForced; }, std::chrono::seconds(2)));

    // Posted, then the slider is gone before the message thread gets to it: nothing runs on it.
    std::thread([&] { force(0); }).join();
    slider.reset();
    Testing::PumpFor(std::chrono::milliseconds(20));
}

} // namespace
