#include "jucevelmoralib/src/widgets/sliders/features/ShapingFeatures.h"

#include "basictools/CException.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/mapping/MappingFactory.h"

#include <algorithm>
#include <cmath>

namespace Velmora::DeclarativeUI {

namespace {

// Each feature's errors name the feature rather than this file.
constexpr std::string_view kMappedSensitivityPlace = "widgets/sliders/features/WithMappedSensitivity";
constexpr std::string_view kParamConstrainerPlace = "widgets/sliders/features/WithParamConstrainer";

} // namespace

// ---- WithMappedSensitivity ----

void WithMappedSensitivity::AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap)
{
    ioMap.DefReadWrite<WithMappedSensitivity, bool>("bipolar-sensitivity", &WithMappedSensitivity::mBipolar, false);
}

void WithMappedSensitivity::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName,
                                          SShared& ioShared, const SParameterAttribute&)
{
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    const float minimum = read.Number("min-sensitivity", 0.004f);
    if (!(minimum > 0.0f))
        throw CException("(" + inName + ") WithMappedSensitivity: Invalid min sensitivity", kMappedSensitivityPlace,
                         __LINE__);
    const float maximum = read.Number("max-sensitivity", 0.004f);
    if (!(maximum > 0.0f))
        throw CException("(" + inName + ") WithMappedSensitivity: Invalid max sensitivity", kMappedSensitivityPlace,
                         __LINE__);
    mSensitivityMapping =
        MappingTools::CreatePotardMappingFromTag(read.Text("sensitivity-mapping", "linear"), -1, minimum, maximum);
    mBipolar = read.Flag("bipolar-sensitivity", mBipolar);
}

float WithMappedSensitivity::AdjustDrag(const juce::MouseEvent& inEvent, uint32_t inParamId, float) const
{
    ISlider& slider = MutableSlider(*this);
    float position = slider.GetSliderValue(inParamId);
    if (mBipolar && slider.GetParamController(inParamId).IsResetable() != 0)
    {
        // Measured from the default on either side; a default at an end leaves that side no length.
        const float centre = slider.GetParamDefaultValue(inParamId);
        if (position >= centre)
            position = centre < 1.0f ? (position - centre) / (1.0f - centre) : 0.0f;
        else
            position = (centre - position) / centre;
    }
    float sensitivity = MappingTools::ToMapped(mSensitivityMapping, position);
    if ((inEvent.mods.getRawFlags() & ISlider::kFineModifiers) != 0)
        sensitivity *= 0.0625f;
    return sensitivity;
}

// ---- WithDiscretization ----

void WithDiscretization::AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap)
{
    using F = WithDiscretization;
    ioMap.DefReadWrite<F, int32_t>("steps", &F::mSteps, -1)
        .DefReadWrite<F, int>("apply-discretization-only-on", &F::mModifiers, 0, MouseModifiersParser());
}

void WithDiscretization::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string&, SShared& ioShared,
                                       const SParameterAttribute&)
{
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    mSteps = read.Integer("steps", -1);
    if (const std::string modifiers = read.Text("apply-discretization-only-on"); !modifiers.empty())
        mModifiers = ISlider::ParseMouseModifiers(modifiers);
    GetSlider().RegisterSlot("SetNbDiscretizationSteps", e_void_int,
                             std::function<void(int)>([this](int inSteps) { mSteps = inSteps; }));
}

NewValue WithDiscretization::ComputeNewValue(uint32_t, float inStart, float inDelta) const
{
    const int held = juce::ModifierKeys::currentModifiers.getRawFlags();
    if (mModifiers != 0 && (held & ISlider::HeldModifierMask(mModifiers)) == 0)
        return {-1.0f, false};
    // Without steps there is no opinion, even on a still drag: a feature after this one decides.
    if (mSteps < 2)
        return {-1.0f, false};
    if (inDelta == 0.0f)
        return {inStart, false};
    const auto mapping = MutableSlider(*this).GetParamController().GetPotardMapping();
    const float top = MappingTools::ToMapped(mapping, 1.0f);
    const float bottom = MappingTools::ToMapped(mapping, 0.0f);
    // An empty display range has no steps to round to.
    if (top == bottom)
        return {-1.0f, false};
    const float factor = static_cast<float>(mSteps - 1) / (top - bottom);
    const float rounded = std::roundf(MappingTools::ToMapped(mapping, inStart + inDelta) * factor) / factor;
    const float value = MappingTools::MappedToNormalized(mapping, rounded);
    // Re-anchored when the value moved to another step: both sides normalized, so that a display
    // range other than [0, 1] does not re-anchor (and stall) on every event.
    return {value, value != inStart};
}

// ---- WithParamConstrainer ----

void WithParamConstrainer::AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap)
{
    using F = WithParamConstrainer;
    ioMap.DefReadWrite<F, float>("constrain-upper-margin", &F::mUpperMargin, 0.0f)
        .DefReadWrite<F, float>("constrain-lower-margin", &F::mLowerMargin, 0.0f);
}

void WithParamConstrainer::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName,
                                         SShared& ioShared, const SParameterAttribute& inParams)
{
    mUpperIndex = TitledParamIndex(inParams, "constrain-upper");
    mLowerIndex = TitledParamIndex(inParams, "constrain-lower");
    if (mUpperIndex == -1 && mLowerIndex == -1)
        throw CException("(" + inName +
                             ") WithParamConstrainer requires at least a multiple-param with title \"constrain-upper\" "
                             "or \"constrain-lower\"",
                         kParamConstrainerPlace, __LINE__);
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    mUpperMargin = read.Number("constrain-upper-margin", mUpperMargin);
    mLowerMargin = read.Number("constrain-lower-margin", mLowerMargin);
}

uint32_t WithParamConstrainer::IdAt(int32_t inIndex) const
{
    return inIndex == -1 ? IViewControlled::kNoParamId : MutableSlider(*this).GetParamIdFromIdx(inIndex);
}

void WithParamConstrainer::UpdateFromParam(uint32_t inParamId)
{
    ISlider& slider = GetSlider();
    if (inParamId == IdAt(mUpperIndex))
        mUpperLimit = slider.GetSliderValue(inParamId) - mUpperMargin;
    else if (inParamId == IdAt(mLowerIndex))
        mLowerLimit = slider.GetSliderValue(inParamId) + mLowerMargin;
}

NewValue WithParamConstrainer::ComputeNewValue(uint32_t inParamId, float inStart, float inDelta) const
{
    if (inParamId == IdAt(mUpperIndex) || inParamId == IdAt(mLowerIndex))
        return {-1.0f, false};
    return {std::max(mLowerLimit, std::min(inStart + inDelta, mUpperLimit)), false};
}

// ---- WithCustomResetValue ----

void WithCustomResetValue::AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap)
{
    ioMap.DefReadWrite<WithCustomResetValue, float>("custom-reset-value", &WithCustomResetValue::mCustomResetValue,
                                                    0.5f);
}

void WithCustomResetValue::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string&, SShared& ioShared,
                                         const SParameterAttribute&)
{
    mCustomResetValue =
        JuceVelmoraLib::AttributeReader(inNode, ioShared).Number("custom-reset-value", mCustomResetValue);
    GetSlider().RegisterSlot("UseCustomReset", e_void_int,
                             std::function<void(int)>([this](int inOn) { mUseCustomReset = inOn > 0; }));
}

bool WithCustomResetValue::HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId)
{
    ISlider& slider = GetSlider();
    // A parameter the slider does not hold raises the controller's error to the mouse guard.
    if (inKind != ISlider::MouseEventKind::DoubleClick || !mUseCustomReset ||
        slider.GetParamController(ioParamId).IsResetable() == 0 || inEvent.mods.isCtrlDown())
        return false;
    slider.ApplyValue(ioParamId, slider.GetMappingFor(ioParamId), false, mCustomResetValue);
    return true;
}

} // namespace Velmora::DeclarativeUI
