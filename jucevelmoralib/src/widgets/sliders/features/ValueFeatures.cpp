#include "jucevelmoralib/src/widgets/sliders/features/ValueFeatures.h"

#include "basictools/mapping/MappingDisplay.h"

#include <algorithm>

namespace Velmora::DeclarativeUI {

namespace {

// Each feature's errors name its own unit.
constexpr std::string_view kSecondaryParamPlace = "widgets/sliders/features/WithSecondaryParam";
constexpr std::string_view kParamSumPlace = "widgets/sliders/features/WithParamSum";

constexpr int kSecondaryModifiers =
    juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier;
} // namespace

// ---- WithSecondaryParam ----

void WithSecondaryParam::AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap)
{
    using F = WithSecondaryParam;
    ioMap.DefReadWrite<F, bool>("show-both-params", &F::mShowBoth, false)
        .DefReadWrite<F, juce::Colour>("secondary-color", &F::mSecondaryColour, juce::Colour(0xFFFFFFFFu))
        .DefReadWrite<F, bool>("hide-secondary-tooltip", &F::mHideSecondaryTooltip, false);
}

void WithSecondaryParam::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                                       const SParameterAttribute& inParams)
{
    mSecondaryIndex =
        RequireTitledParam(inParams, "secondary", inName, "WithSecondaryParam", kSecondaryParamPlace, __LINE__);
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    mHideSecondaryTooltip = read.Flag("hide-secondary-tooltip", mHideSecondaryTooltip);
    mShowBoth = read.Flag("show-both-params", mShowBoth);
    mSecondaryColour = read.Colour("secondary-color", mSecondaryColour);
}

uint32_t WithSecondaryParam::SecondaryId() const
{
    return MutableSlider(*this).GetParamIdFromIdx(mSecondaryIndex);
}

void WithSecondaryParam::Paint(juce::Graphics& ioGraphics) const
{
    if (!mShowBoth)
        return;
    ISlider& slider = MutableSlider(*this);
    const uint32_t id = SecondaryId();
    slider.PaintValueMarker(ioGraphics, mSecondaryColour, slider.LearnOverlayColour(id), id, slider.GetSliderValue(id));
}

bool WithSecondaryParam::HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId)
{
    ISlider& slider = GetSlider();
    if (ioParamId != slider.GetParamIdFromIdx(0))
        return false;
    const bool modified = (inEvent.mods.getRawFlags() & kSecondaryModifiers) != 0;
    if (inKind == ISlider::MouseEventKind::Up)
    {
        if (mEditingSecondary && !mShowBoth)
            slider.SetParamIdxToPaint(0);
        // The release still ends the gesture begun at the press: the slider ends the ids it began.
        if (mEditingSecondary)
            ioParamId = SecondaryId();
        mEditingSecondary = false;
        return false;
    }
    if (inKind == ISlider::MouseEventKind::Down && modified)
    {
        mEditingSecondary = true;
        if (!mShowBoth)
            slider.SetParamIdxToPaint(static_cast<size_t>(mSecondaryIndex));
    }
    if (mEditingSecondary || (inKind == ISlider::MouseEventKind::DoubleClick && modified))
        ioParamId = SecondaryId();
    return false;
}

float WithSecondaryParam::AdjustDrag(const juce::MouseEvent& inEvent, uint32_t inParamId, float) const
{
    if (inParamId == SecondaryId() && !inEvent.mods.isCtrlDown())
        return MutableSlider(*this).mSensitivity;
    return ISlider::kNoOverride;
}

void WithSecondaryParam::GetTooltipEntries(std::vector<ParameterInfo>& ioEntries) const
{
    if (mHideSecondaryTooltip)
        return;
    ISlider& slider = MutableSlider(*this);
    const uint32_t id = SecondaryId();
    ParameterInfo info = TooltipLine(slider, id, slider.GetParamValueText(id), kNoOverlay);
    info.mFlag = mEditingSecondary;
    ioEntries.push_back(std::move(info));
}

void WithSecondaryParam::UpdateFromParam(uint32_t inParamId)
{
    if (!mShowBoth || inParamId != SecondaryId())
        return;
    ISlider& slider = GetSlider();
    const float value = slider.GetSliderValue(inParamId);
    if (value == mLastSecondaryValue)
        return;
    slider.RepaintValueChange(mLastSecondaryValue, value);
    mLastSecondaryValue = value;
}

// ---- WithGhost ----

void WithGhost::AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap)
{
    ioMap.DefReadWrite<WithGhost, juce::Colour>("ghost-color", &WithGhost::mGhostColour, juce::Colour(0x3FFFFFFFu));
}

void WithGhost::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string&, SShared& ioShared,
                              const SParameterAttribute&)
{
    mGhostColour = JuceVelmoraLib::AttributeReader(inNode, ioShared).Colour("ghost-color", mGhostColour);
}

void WithGhost::Paint(juce::Graphics& ioGraphics) const
{
    ISlider& slider = MutableSlider(*this);
    const float ghost = slider.mGhostValue;
    const uint32_t main = slider.GetMainParamId();
    // Nothing to span from on a slider built without a parameter; the look-up's error would end the
    // paint before the features drawn after the ghost.
    if (ghost < 0.0f || !slider.HasBoundController(main))
        return;
    const float value = slider.GetSliderValue(main);
    slider.PaintValueSpan(ioGraphics, mGhostColour, slider.LearnOverlayColour(main), false, value, ghost - value);
}

void WithGhost::SetGhostValue(float /*inValue*/)
{
    GetSlider().repaint();
}

// ---- WithParamSum ----

void WithParamSum::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                                 const SParameterAttribute& inParams)
{
    mBaseIndex = TitledParamIndex(inParams, "sum-base");
    mOffsetIndex = TitledParamIndex(inParams, "sum-offset");
    mResultIndex = std::max(TitledParamIndex(inParams, "sum-result"), 0);
    if (mBaseIndex == -1 || mOffsetIndex == -1)
        throw CException("(" + inName +
                             ") WithParamSum misses multiple-param with title \"sum-base\" or \"sum-offset\"",
                         kParamSumPlace, __LINE__);
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    mSumMappedValues = read.Flag("sum-mapped-values", mSumMappedValues);
    const std::string type = read.Text("sum-offset-type");
    if (type == "positive")
        mOffsetType = OffsetType::kPositive;
    else if (type == "negative")
        mOffsetType = OffsetType::kNegative;
    else if (type == "bipolar")
        mOffsetType = OffsetType::kBipolar;
    else if (!type.empty())
        throw CException("(" + inName + ") WithParamSum invalid offset type " + type, kParamSumPlace, __LINE__);
}

int32_t WithParamSum::IndexOf(Role inRole) const
{
    switch (inRole)
    {
    case Role::kBase:
        return mBaseIndex;
    case Role::kOffset:
        return mOffsetIndex;
    case Role::kResult:
        return mResultIndex;
    }
    return -1;
}

// Summands are read from and written as the parameters' own values: a reversed slider shows them
// mirrored, but the sum holds between the values themselves.
float WithParamSum::Summand(Role inRole)
{
    ISlider& slider = GetSlider();
    auto& controller = slider.GetParamController(slider.GetParamIdFromIdx(IndexOf(inRole)));
    const float raw = controller.GetValue();
    if (mSumMappedValues)
        return ISlider::MapValue(controller.GetPotardMapping(), raw);
    if (inRole != Role::kOffset)
        return raw;
    switch (mOffsetType)
    {
    case OffsetType::kPositive:
        return raw;
    case OffsetType::kNegative:
        return raw - 1.0f;
    case OffsetType::kBipolar:
        return 2.0f * raw - 1.0f;
    }
    return raw;
}

void WithParamSum::WriteSummand(Role inRole, float inSummand)
{
    ISlider& slider = GetSlider();
    const uint32_t id = slider.GetParamIdFromIdx(IndexOf(inRole));
    auto& controller = slider.GetParamController(id);
    float raw = inSummand;
    if (mSumMappedValues)
        raw = MappingTools::MappedToNormalized(controller.GetPotardMapping(), inSummand);
    else if (inRole == Role::kOffset && mOffsetType == OffsetType::kNegative)
        raw = inSummand + 1.0f;
    else if (inRole == Role::kOffset && mOffsetType == OffsetType::kBipolar)
        raw = inSummand / 2.0f + 0.5f;
    raw = std::clamp(raw, 0.0f, 1.0f);
    if (raw == controller.GetValue())
        return;
    bool& guard = inRole == Role::kOffset ? mWritingOffset : mWritingResult;
    guard = true;
    try
    {
        WriteRaw(slider, id, raw);
    }
    catch (...)
    {
        guard = false;
        throw;
    }
    guard = false;
}

void WithParamSum::UpdateFromParam(uint32_t inParamId)
{
    if (mWritingResult || mWritingOffset)
        return;
    ISlider& slider = GetSlider();
    if (inParamId == slider.GetParamIdFromIdx(mOffsetIndex))
    {
        WriteSummand(Role::kResult, Summand(Role::kBase) + Summand(Role::kOffset));
        return;
    }
    if (slider.GetParamController(slider.GetMainParamId()).IsControllerBusy())
        return;
    if (inParamId == slider.GetParamIdFromIdx(mBaseIndex) || inParamId == slider.GetParamIdFromIdx(mResultIndex))
        WriteSummand(Role::kOffset, Summand(Role::kResult) - Summand(Role::kBase));
}

} // namespace Velmora::DeclarativeUI
