// The value-shaping features (mapped sensitivity, discretization, constrainer, custom reset), the
// appearance features (hiding at the default, varying colour) and the modifier words they read.

#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "jucevelmoralib/src/widgets/sliders/features/AppearanceFeatures.h"
#include "jucevelmoralib/src/widgets/sliders/features/ShapingFeatures.h"

#include "basictools/mapping/MappingFactory.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

constexpr int kShift = juce::ModifierKeys::shiftModifier;
constexpr int kCtrl = juce::ModifierKeys::ctrlModifier;

TEST(SliderModifierWords, WordsJoinAndUnknownOnesFail)
{
    // "cmd" keeps its own flag 8 in a mask; held, the command key is ctrl on Linux.
    EXPECT_EQ(juce::ModifierKeys::commandModifier, kCtrl);
    EXPECT_EQ(ISlider::HeldModifierMask(ISlider::ParseMouseModifiers("shift+cmd")), kShift | kCtrl);
    const std::pair<const char*, int> accepted[] = {
        {"shift", kShift},
        {"shift+cmd", 9},
        {"ctrl+cmd", kCtrl | 8},
        {"alt+left+right+middle", juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier |
                                      juce::ModifierKeys::rightButtonModifier |
                                      juce::ModifierKeys::middleButtonModifier},
        {"ctrl+any+alt", juce::ModifierKeys::altModifier},
        {"any", 0},
        // An empty text is no modifier; an empty word between separators is refused below.
        {"", 0},
    };
    for (const auto& [text, flags] : accepted)
        EXPECT_EQ(ISlider::ParseMouseModifiers(text), flags) << text;
    const std::pair<const char*, const char*> refused[] = {
        {"shift++cmd", "unknown mouse modifier ''"},
        {"shift+", "unknown mouse modifier ''"},
        {"+shift", "unknown mouse modifier ''"},
        {"Shift", "unknown mouse modifier 'Shift'"},
        {"shift + cmd", "unknown mouse modifier 'shift '"},
    };
    for (const auto& [text, message] : refused)
        EXPECT_EQ(ThrownText([&, &text = text] { ISlider::ParseMouseModifiers(text); }), message) << text;
}

class ShapingFeatures : public Testing::SliderFixture
{
protected:
    ShapingFeatures()
    {
        generator.mParams[1] = {"Level", {}, 0.2f, 0.5f};
        generator.mParams[2] = {"Upper", {}, 0.8f};
        generator.mParams[3] = {"Lower", {}, 0.1f};
    }

    std::unique_ptr<ISlider> Typed(const std::string& inType, const std::string& inAttributes = {},
                                   const std::string& inChildren = {})
    {
        return Build(R"(<slider param="1" type=")" + inType + "\" " + inAttributes + ">" + inChildren + "</slider>");
    }

    float Sensitivity(ISlider& ioSlider, float inValue,
                      juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        generator.mParams[1].mValue = inValue;
        return ioSlider.GetDragSensitivity(MakeMouseEvent(ioSlider, kPress, inMods, kPress), 1, inValue);
    }
};

TEST_F(ShapingFeatures, TheMappedSensitivityFollowsTheValue)
{
    auto slider = Typed("mapped_sensitivity", R"(min-sensitivity="0.001" max-sensitivity="0.01")");
    EXPECT_FLOAT_EQ(Sensitivity(*slider, 0.0f), 0.001f);
    EXPECT_FLOAT_EQ(Sensitivity(*slider, 1.0f), 0.01f);
    EXPECT_FLOAT_EQ(Sensitivity(*slider, 1.0f, juce::ModifierKeys(kCtrl | juce::ModifierKeys::leftButtonModifier)),
                    0.01f * 0.0625f);
    EXPECT_FLOAT_EQ(Sensitivity(*slider, 1.0f, juce::ModifierKeys::rightButtonModifier), 0.01f * 0.0625f);

    // A drag of 10 pixels from 0 moves by the sensitivity at 0.
    generator.mParams[1].mValue = 0.0f;
    Press(*slider);
    DragUp(*slider, 10.0f);
    Release(*slider, 10.0f);
    EXPECT_NEAR(Value(1), 0.01f, 1e-6f);

    // Bipolar: measured from the default 0.5 on either side.
    auto bipolar =
        Typed("mapped_sensitivity", R"(min-sensitivity="0.001" max-sensitivity="0.01" bipolar-sensitivity="true")");
    EXPECT_FLOAT_EQ(Sensitivity(*bipolar, 0.5f), 0.001f);
    EXPECT_FLOAT_EQ(Sensitivity(*bipolar, 0.0f), 0.01f);
    EXPECT_FLOAT_EQ(Sensitivity(*bipolar, 1.0f), 0.01f);
    EXPECT_FLOAT_EQ(Sensitivity(*bipolar, 0.75f), 0.0055f);
    // A default at the top leaves the upper side no length (no division by zero).
    generator.mParams[1].mDefault = 1.0f;
    EXPECT_FLOAT_EQ(Sensitivity(*bipolar, 1.0f), 0.001f);

    // A minimum above the maximum is accepted: the sensitivity falls as the value rises.
    auto falling = Typed("mapped_sensitivity", R"(min-sensitivity="0.01" max-sensitivity="0.001")");
    EXPECT_FLOAT_EQ(Sensitivity(*falling, 0.0f), 0.01f);
    EXPECT_FLOAT_EQ(Sensitivity(*falling, 1.0f), 0.001f);
}

TEST_F(ShapingFeatures, DiscretizationRoundsToEquallySpacedDisplayValues)
{
    auto slider = Typed("discretized", R"(steps="5")");
    struct Case
    {
        float mStart, mDelta, mValue;
        bool mReanchor;
    };
    for (const auto& c : {Case{0.2f, 0.1f, 0.25f, true}, Case{0.2f, 0.2f, 0.5f, true}, Case{0.25f, 0.1f, 0.25f, false},
                          Case{0.3f, 0.0f, 0.3f, false}})
    {
        const auto [value, reanchor] = slider->ComputeNewValue(1, c.mStart, c.mDelta);
        EXPECT_FLOAT_EQ(value, c.mValue) << c.mStart << " + " << c.mDelta;
        EXPECT_EQ(reanchor, c.mReanchor) << c.mStart << " + " << c.mDelta;
    }
    // Fewer than two steps: no opinion, also on a still drag, so a feature after it may answer;
    // the slot changes the count.
    for (const char* steps : {"1", "-1"})
    {
        auto plain = Typed("discretized", std::string("steps=\"") + steps + "\"");
        EXPECT_FLOAT_EQ(plain->ComputeNewValue(1, 0.2f, 0.1f).value, 0.3f) << steps;
        const auto& feature = dynamic_cast<const WithDiscretization&>(*plain);
        EXPECT_EQ(feature.ComputeNewValue(1, 0.2f, 0.0f), (NewValue{-1.0f, false})) << steps;
    }
    Testing::CallSlot<void(int)>(*slider, "SetNbDiscretizationSteps", 3);
    EXPECT_FLOAT_EQ(slider->ComputeNewValue(1, 0.2f, 0.1f).value, 0.5f);

    // A display range [20, 20000] with 3 steps rounds to multiples of 9990 (0 and 19980 clamped in).
    generator.mParams[1].mMapping = MappingTools::CreatePotardMapping(1, -1, 20.0f, 20000.0f, 1.0f, 0.5f);
    auto wide = Typed("discretized", R"(steps="3")");
    const auto normalized = [](float inDisplay) { return (inDisplay - 20.0f) / 19980.0f; };
    EXPECT_FLOAT_EQ(wide->ComputeNewValue(1, 0.0f, 0.1f).value, 0.0f);
    EXPECT_FLOAT_EQ(wide->ComputeNewValue(1, 0.0f, 0.3f).value, normalized(9990.0f));
    EXPECT_FLOAT_EQ(wide->ComputeNewValue(1, 0.0f, 0.9f).value, normalized(19980.0f));

    // An empty display range has no steps: the drag is left to the slider.
    generator.mParams[1].mMapping = MappingTools::CreatePotardMapping(1, -1, 5.0f, 5.0f, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(wide->ComputeNewValue(1, 0.2f, 0.1f).value, 0.3f);
    generator.mParams[1].mMapping = MappingTools::CreatePotardMapping(1, -1, 20.0f, 20000.0f, 1.0f, 0.5f);

    // A slow drag climbs through the steps: re-anchoring only on a new step, it does not stall.
    generator.mParams[1].mValue = 0.0f;
    Press(*wide);
    for (float pixels = 5.0f; pixels <= 250.0f; pixels += 5.0f)
        DragUp(*wide, pixels);
    Release(*wide, 250.0f);
    EXPECT_FLOAT_EQ(Value(1), normalized(19980.0f));
}

TEST_F(ShapingFeatures, DiscretizationCanWaitForAModifier)
{
    const juce::ModifierKeys saved = juce::ModifierKeys::currentModifiers;
    auto slider = Typed("discretized", R"(steps="5" apply-discretization-only-on="shift+cmd")");
    const std::pair<int, float> cases[] = {
        {0, 0.3f}, {kShift, 0.25f}, {kCtrl, 0.25f}, {juce::ModifierKeys::altModifier, 0.3f}};
    for (const auto& [mods, value] : cases)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(mods);
        EXPECT_FLOAT_EQ(slider->ComputeNewValue(1, 0.2f, 0.1f).value, value) << mods;
    }
    // A zero delta keeps the start whatever the step, while the condition holds.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(kShift);
    EXPECT_EQ(slider->ComputeNewValue(1, 0.3f, 0.0f), (NewValue{0.3f, false}));
    // "any" alone leaves no condition.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    auto always = Typed("discretized", R"(steps="5" apply-discretization-only-on="any")");
    EXPECT_FLOAT_EQ(always->ComputeNewValue(1, 0.2f, 0.1f).value, 0.25f);
    juce::ModifierKeys::currentModifiers = saved;
}

TEST_F(ShapingFeatures, TheConstrainerKeepsTheValueBetweenItsParameters)
{
    const std::string both = R"(<multiple_params param="2" title="constrain-upper"/>
                                <multiple_params param="3" title="constrain-lower"/>)";
    auto slider = Typed("constrained", R"(constrain-upper-margin="0.1" constrain-lower-margin="0.05")", both);
    // Until the constraining parameters report, the limits are the range's ends.
    EXPECT_FLOAT_EQ(slider->ComputeNewValue(1, 0.2f, 0.9f).value, 1.0f);
    EXPECT_FLOAT_EQ(slider->ComputeNewValue(1, 0.2f, -0.9f).value, 0.0f);
    slider->UpdateFromParam(2);
    slider->UpdateFromParam(3);
    Press(*slider);
    DragUp(*slider, 200.0f);
    EXPECT_NEAR(Value(1), 0.7f, 1e-6f);
    DragUp(*slider, -200.0f);
    EXPECT_NEAR(Value(1), 0.15f, 1e-6f);
    Release(*slider, -200.0f);
    // The constraining parameters themselves are dragged freely.
    EXPECT_FLOAT_EQ(slider->ComputeNewValue(2, 0.8f, 0.15f).value, 0.95f);
    // Crossed limits: the lower one wins.
    generator.mParams[3].mValue = 0.8f;
    slider->UpdateFromParam(3);
    EXPECT_FLOAT_EQ(slider->ComputeNewValue(1, 0.2f, 0.1f).value, 0.85f);

    // Only a lower parameter: the upper limit stays 1.
    generator.mParams[3].mValue = 0.1f;
    auto lower = Typed("constrained", {}, R"(<multiple_params param="3" title="constrain-lower"/>)");
    lower->UpdateFromParam(3);
    EXPECT_FLOAT_EQ(lower->ComputeNewValue(1, 0.9f, 0.5f).value, 1.0f);
    EXPECT_FLOAT_EQ(lower->ComputeNewValue(1, 0.3f, -0.25f).value, 0.1f);

    // Reversed, the limits are in the slider's direction.
    auto reversed = Typed("constrained", R"(reverse="true" constrain-upper-margin="0.1")", both);
    reversed->UpdateFromParam(2);
    EXPECT_FLOAT_EQ(reversed->ComputeNewValue(1, 0.0f, 0.5f).value, 0.1f);
}

TEST_F(ShapingFeatures, TheCustomResetTakesOverTheDoubleClick)
{
    auto slider = Typed("customreset");
    const auto doubleClick = [&](juce::ModifierKeys inMods)
    { slider->mouseDoubleClick(MakeMouseEvent(*slider, kPress, inMods, kPress, 0, 2)); };
    doubleClick(juce::ModifierKeys::leftButtonModifier);
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    // Ctrl leaves the double-click to the slider, which keeps the value.
    generator.mParams[1].mValue = 0.3f;
    doubleClick(juce::ModifierKeys(kCtrl | juce::ModifierKeys::leftButtonModifier));
    EXPECT_FLOAT_EQ(Value(1), 0.3f);
    // Switched off, the slider's own reset to the default applies.
    generator.mParams[1].mDefault = 0.9f;
    Testing::CallSlot<void(int)>(*slider, "UseCustomReset", 0);
    doubleClick(juce::ModifierKeys::leftButtonModifier);
    EXPECT_FLOAT_EQ(Value(1), 0.9f);
    Testing::CallSlot<void(int)>(*slider, "UseCustomReset", 1);
    auto own = Typed("customreset", R"(custom-reset-value="0.125")");
    own->mouseDoubleClick(MakeMouseEvent(*own, kPress, juce::ModifierKeys::leftButtonModifier, kPress, 0, 2));
    EXPECT_FLOAT_EQ(Value(1), 0.125f);
}

TEST_F(ShapingFeatures, TheAttributeMapsReachTheFeatures)
{
    auto slider = Typed("discretizedmappedsensitivity");
    const auto& map = slider->GetAttributesMap();
    const auto set = [&](const char* inName, const std::string& inText)
    {
        const auto& definition = map.GetAttribute(inName);
        definition.mSetter(*slider, definition.mParser ? definition.mParser(inText, "s")
                                                       : JuceVelmoraLib::AttributeValue(std::stof(inText)));
    };
    set("apply-discretization-only-on", "shift+alt");
    EXPECT_EQ(dynamic_cast<WithDiscretization&>(*slider).mModifiers, kShift | juce::ModifierKeys::altModifier);
    EXPECT_EQ(ThrownText([&] { set("apply-discretization-only-on", "alt+"); }), "unknown mouse modifier ''");
    // An empty text through the map clears the condition: rounding applies again without a key.
    set("apply-discretization-only-on", "");
    EXPECT_EQ(dynamic_cast<WithDiscretization&>(*slider).mModifiers, 0);
    EXPECT_EQ(map.GetAttribute("type").mGetter(*slider).operator std::string_view(), "discretizedmappedsensitivity");
    for (const char* name : {"steps", "bipolar-sensitivity"})
        EXPECT_NO_THROW(map.GetAttribute(name)) << name;
    auto appearance = Typed("hiddenandvarying");
    for (const char* name : {"hidding-color", "min-alpha", "max-alpha", "alpha-origin", "positive-color",
                             "neutral-color", "negative-color"})
        EXPECT_NO_THROW(appearance->GetAttributesMap().GetAttribute(name)) << name;
}

TEST_F(ShapingFeatures, BuildErrorsNameTheSlider)
{
    const std::pair<std::string, std::string> cases[] = {
        {R"(<slider param="1" type="mapped_sensitivity" min-sensitivity="0"/>)",
         "(s) WithMappedSensitivity: Invalid min sensitivity"},
        {R"(<slider param="1" type="mapped_sensitivity" max-sensitivity="-1"/>)",
         "(s) WithMappedSensitivity: Invalid max sensitivity"},
        {R"(<slider param="1" type="mapped_sensitivity" sensitivity-mapping="curvy"/>)",
         "Not well formed mapping tag curvy"},
        {R"(<slider param="1" type="constrained"/>)",
         "(s) WithParamConstrainer requires at least a multiple-param with title \"constrain-upper\" or "
         "\"constrain-lower\""},
        {R"(<slider param="1" type="discretized" apply-discretization-only-on="shift++cmd"/>)",
         "unknown mouse modifier ''"},
        {R"(<slider param="1" type="hiddenandvarying" min-alpha="1.2"/>)", "(s) WithVaryingColor: Invalid min alpha"},
        {R"(<slider param="1" type="hiddenandvarying" min-alpha="0.5" max-alpha="0.3"/>)",
         "(s) WithVaryingColor: Invalid max alpha"},
        {R"(<slider param="1" type="hiddenandvarying" alpha-origin="-0.1"/>)",
         "(s) WithVaryingColor: Invalid alpha origin"},
    };
    for (const auto& [xml, message] : cases)
        EXPECT_EQ(ThrownText([&, &xml = xml] { Build(xml); }), message) << xml;
}

// An error names the feature that refused the slider, not the file the feature is written in.
TEST_F(ShapingFeatures, BuildErrorsNameTheirFeature)
{
    const std::pair<std::string, std::string> cases[] = {
        {R"(<slider param="1" type="mapped_sensitivity" max-sensitivity="0"/>)",
         "widgets/sliders/features/WithMappedSensitivity"},
        {R"(<slider param="1" type="constrained"/>)", "widgets/sliders/features/WithParamConstrainer"},
        {R"(<slider param="1" type="hiddenandvarying" min-alpha="1.2"/>)", "widgets/sliders/features/WithVaryingColor"},
        {R"(<slider param="1" type="mouseupnotifier"/>)", "widgets/sliders/features/WithNotifyOnMouseUp"},
        {R"(<slider param="1" type="mousedownparam"/>)", "widgets/sliders/features/WithMouseDownParam"},
    };
    for (const auto& [xml, place] : cases)
        EXPECT_EQ(Testing::ThrownLocation([&, &xml = xml] { Build(xml); }), place) << xml;
}

class AppearanceFeatures : public ShapingFeatures
{
protected:
    juce::Colour Fill(ISlider& ioSlider) { return ioSlider.GetNormalDrawable().GetBackground().GetColour(); }
    void Set(ISlider& ioSlider, float inValue)
    {
        generator.mParams[1].mValue = inValue;
        ioSlider.UpdateFromParam(1);
    }
};

TEST_F(AppearanceFeatures, AtTheDefaultTheSliderIsCoveredOrTransparent)
{
    auto covered = Build(R"(<slider param="1" type="hiddenandvarying"/>)", 20, 20);
    auto& hide = dynamic_cast<WithHideOnDefaultValue&>(*covered);
    generator.mParams[1].mValue = 0.5f;
    EXPECT_EQ(hide.CoverColour(), juce::Colour(0xFF555555u));
    const juce::Image image = Testing::RenderComponent(*covered);
    EXPECT_EQ(image.getPixelAt(0, 0).getARGB(), 0xFF555555u);
    EXPECT_EQ(image.getPixelAt(19, 19).getARGB(), 0xFF555555u);
    generator.mParams[1].mValue = 0.6f;
    EXPECT_EQ(Testing::RenderComponent(*covered).getPixelAt(10, 10).getAlpha(), 0);

    auto transparent = Build(R"(<slider param="1" type="hiddenandvarying" hide-component-mode="true"/>)");
    Set(*transparent, 0.5f);
    EXPECT_EQ(transparent->getAlpha(), 0.0f);
    Set(*transparent, 0.3f);
    EXPECT_EQ(transparent->getAlpha(), 1.0f);

    // Reversed, the parameter's own value is compared with its default: hidden at the default.
    generator.mParams[1].mDefault = 0.2f;
    auto reversed = Build(R"(<slider param="1" reverse="true" type="hiddenandvarying" hide-component-mode="true"/>)");
    Set(*reversed, 0.2f);
    EXPECT_EQ(reversed->getAlpha(), 0.0f);
    Set(*reversed, 0.8f);
    EXPECT_EQ(reversed->getAlpha(), 1.0f);
}

TEST_F(AppearanceFeatures, TheVaryingColourBlendsOrFadesWithTheValue)
{
    auto slider = Build(R"(<slider param="1" type="hiddenandvarying" neutral-color="FF808080"
                                   positive-color="FFFF0000" negative-color="FF0000FF"/>)");
    const std::pair<float, juce::uint32> blends[] = {
        {0.5f, 0xFF808080u}, {1.0f, 0xFFFF0000u}, {0.0f, 0xFF0000FFu}, {0.75f, 0xFFBF4040u}};
    for (const auto& [value, colour] : blends)
    {
        Set(*slider, value);
        EXPECT_EQ(Fill(*slider).getARGB(), colour) << value;
    }

    // Without colours, the drawable's own colour with an alpha growing away from the origin.
    struct Case
    {
        const char* mAttributes;
        float mValue;
        juce::uint8 mAlpha;
    };
    const Case fades[] = {
        {"", 0.5f, 128},
        {"", 0.0f, 255},
        {"", 1.0f, 255},
        {"", 0.25f, 191},
        {R"(min-alpha="0.2" alpha-origin="0")", 0.0f, 51},
        {R"(min-alpha="0.2" alpha-origin="0")", 0.5f, 153},
        {R"(min-alpha="0.2" alpha-origin="0")", 1.0f, 255},
        // An origin with no span left: the minimum everywhere.
        {R"(min-alpha="0" max-alpha="0" alpha-origin="0")", 0.7f, 0},
    };
    for (const auto& c : fades)
    {
        auto fading = Build(std::string(R"(<slider param="1" type="hiddenandvarying" )") + c.mAttributes + "/>");
        fading->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF336699u));
        Set(*fading, c.mValue);
        EXPECT_EQ(Fill(*fading), juce::Colour(0xFF336699u).withAlpha(c.mAlpha)) << c.mAttributes << " " << c.mValue;
    }
}

} // namespace
