#include "jucevelmoralib/src/widgets/sliders/features/RangeFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velmora::DeclarativeUI {

namespace {

// Each feature's errors name its own unit.
constexpr std::string_view kSwitchPlace = "widgets/sliders/features/WithSwitch";
constexpr std::string_view kHighlightedRegionPlace = "widgets/sliders/features/WithHighlightedRegion";

constexpr int kOtherEndModifiers =
    juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier;

} // namespace

// ---- WithSwitch ----

void WithSwitch::AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap)
{
    using F = WithSwitch;
    using JuceVelmoraLib::AttributesMap;
    using JuceVelmoraLib::AttributeValue;
    ioMap.DefImage("switch-img");
    ioMap.DefReadWrite<F, float>("switch-sensitivity", &F::mSwitchSensitivity, 0.0f)
        .DefReadWrite<F, bool>("switch-on-min", &F::mSwitchOnMin, true)
        .Def(
            "switch-on-state", JuceVelmoraLib::AttributeType::Float, AttributeValue(1.0f),
            [](const JuceVelmoraLib::AttributesHolder& inHolder)
            { return AttributeValue(AttributesMap::Cast<F>(inHolder).GetOnState()); },
            [](JuceVelmoraLib::AttributesHolder& ioHolder, const AttributeValue& inValue)
            { AttributesMap::Cast<F>(ioHolder).SetOnState(JuceVelmoraLib::AttributeCast<bool>(inValue)); })
        .DefReadWrite<F, std::string>("tooltip-on", &F::mTooltipOn, std::string())
        .DefReadWrite<F, std::string>("tooltip-off", &F::mTooltipOff, std::string());
}

void WithSwitch::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                               const SParameterAttribute& inParams)
{
    ISlider& slider = GetSlider();
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    if (read.Has("switch-img"))
    {
        // The message quotes the text as written, so the author finds it in the file.
        if (!slider.SetImageAttribute("switch-img", read.Text("switch-img"), true))
            throw CException("Can't find switch image " + read.Raw("switch-img") + " for component " + inName,
                             kSwitchPlace, __LINE__);
    }
    const bool onMin = read.Has("switch-on-min");
    const bool onMax = read.Has("switch-on-max");
    if (onMin && onMax)
        throw CException("Can't have both switch-on-min & switch-on-max in Switch Slider " + inName, kSwitchPlace,
                         __LINE__);
    if (onMin)
        mSwitchOnMin = read.Flag("switch-on-min", mSwitchOnMin);
    if (onMax)
        mSwitchOnMin = !read.Flag("switch-on-max", !mSwitchOnMin);
    mOnValue = read.Number("switch-on-state", 1.0f);
    mOffValue = mOnValue == 1.0f ? 0.0f : 1.0f;
    mSwitchSensitivity = read.Number("switch-sensitivity", 0.15f);
    mSwitchParamIdx = TitledParamIndex(inParams, "Switch");
    if (mSwitchParamIdx == -1)
        throw CException("Can't find switch parameter for component " + inName, kSwitchPlace, __LINE__);
    mTooltipOn = read.Text("tooltip-on", mTooltipOn);
    mTooltipOff = read.Text("tooltip-off", mTooltipOff);
}

uint32_t WithSwitch::SwitchId() const
{
    return MutableSlider(*this).GetParamIdFromIdx(mSwitchParamIdx);
}

float WithSwitch::PointerPosition(juce::Point<float> inScreen) const
{
    // Upwards counts as positive on a vertical slider.
    return MutableSlider(*this).IsHorizontal() ? inScreen.x : -inScreen.y;
}

void WithSwitch::BeginSwitchGesture(juce::Point<float> inScreen)
{
    mLastPos = PointerPosition(inScreen);
    // Ended with the slider's own gestures at the release, whatever happens meanwhile.
    GetSlider().BeginGesture(SwitchId());
    mPressSeen = true;
}

float WithSwitch::MainValue()
{
    ISlider& slider = GetSlider();
    return slider.GetSliderValue(slider.GetMainParamId());
}

void WithSwitch::SetEngaged(bool inEngaged)
{
    ISlider& slider = GetSlider();
    mEngaged = inEngaged;
    // The switch value is in the slider's orientation, as the main value is.
    const uint32_t id = SwitchId();
    slider.ApplyValue(id, slider.GetParamController(id).GetPotardMapping(), false, inEngaged ? mOnValue : mOffValue);
    slider.mDisplayState = inEngaged ? 1 : 0;
}

bool WithSwitch::HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId)
{
    ISlider& slider = GetSlider();
    const uint32_t switchId = SwitchId();
    if (ioParamId == switchId)
        return false;
    const float end = mSwitchOnMin ? 0.0f : 1.0f;
    switch (inKind)
    {
    case ISlider::MouseEventKind::Down:
        BeginSwitchGesture(inEvent.getScreenPosition().toFloat());
        return false;
    case ISlider::MouseEventKind::Up:
        // A click the fader took still writes the off value inside a gesture of the switch.
        if (!mPressSeen)
            BeginSwitchGesture(inEvent.getMouseDownScreenPosition().toFloat());
        mPressSeen = false;
        if (!inEvent.mouseWasDraggedSinceMouseDown())
            SetEngaged(false);
        return false;
    case ISlider::MouseEventKind::Drag:
    {
        // A press taken before the switch (a fader's jump) left the last gesture's position here.
        if (!mPressSeen)
            BeginSwitchGesture(inEvent.getMouseDownScreenPosition().toFloat());
        const float position = PointerPosition(inEvent.getScreenPosition().toFloat());
        const uint32_t main = slider.GetMainParamId();
        const float value = MainValue();
        const float delta = slider.GetDragSensitivity(inEvent, main, value) * (position - mLastPos);
        if (mEngaged)
        {
            if ((mSwitchOnMin ? delta : -delta) > mSwitchSensitivity)
            {
                mLastPos = position;
                SetEngaged(false);
            }
        }
        else
        {
            const float proposal = std::clamp(slider.ComputeNewValue(main, value, delta).value, 0.0f, 1.0f);
            if (proposal == end && value == end && std::abs(delta) > mSwitchSensitivity)
            {
                mLastPos = position;
                SetEngaged(true);
            }
            else
            {
                slider.ApplyValueWithMapping(main, true, false, proposal);
                if (proposal != value)
                    mLastPos = position;
            }
        }
        slider.repaint();
        return true;
    }
    case ISlider::MouseEventKind::DoubleClick:
        if (mEngaged)
            SetEngaged(false);
        return false;
    case ISlider::MouseEventKind::WheelDrag:
    {
        const float value = MainValue();
        const float step = slider.GetDragOffset(inEvent);
        if (mEngaged)
        {
            if (value == end)
                return false;
            mLastPos = PointerPosition(inEvent.getScreenPosition().toFloat());
            SetEngaged(false);
            return true;
        }
        if ((mSwitchOnMin && value == 0.0f && step <= 0.0f) || (!mSwitchOnMin && value == 1.0f && step > 0.0f))
        {
            mLastPos = PointerPosition(inEvent.getScreenPosition().toFloat());
            SetEngaged(true);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void WithSwitch::UpdateFromParam(uint32_t inParamId)
{
    ISlider& slider = GetSlider();
    if (inParamId != SwitchId())
        return;
    mEngaged = slider.GetSliderValue(inParamId) == mOnValue;
    const float end = mSwitchOnMin ? 0.0f : 1.0f;
    if (mEngaged && MainValue() != end)
        slider.ApplyValueWithMapping(slider.GetMainParamId(), true, false, end);
    slider.mDisplayState = mEngaged ? 1 : 0;
    slider.repaint();
}

void WithSwitch::GetTooltipEntries(std::vector<ParameterInfo>& ioEntries) const
{
    ISlider& slider = MutableSlider(*this);
    const uint32_t id = SwitchId();
    const bool on = slider.GetSliderValue(id) != 0.0f;
    const std::string& text = on ? mTooltipOn : mTooltipOff;
    if (text.empty())
        return;
    if (!ioEntries.empty())
        ioEntries.pop_back();
    ioEntries.push_back(TooltipLine(slider, id, text, kNoOverlay));
}

void WithSwitch::Paint(juce::Graphics& ioGraphics) const
{
    if (!mEngaged)
        return;
    const ISlider& slider = MutableSlider(*this);
    const juce::Image image = slider.GetImage("switch-img");
    if (!image.isValid())
        return;
    ioGraphics.setColour(juce::Colours::white);
    ioGraphics.drawImage(image, 0, 0, slider.getWidth(), slider.getHeight(), 0, 0, image.getWidth(), image.getHeight());
}

// ---- WithHighlightedRegion ----

void WithHighlightedRegion::AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap)
{
    using F = WithHighlightedRegion;
    ioMap.DefReadWrite<F, juce::Colour>("highlight-color", &F::mColour, juce::Colour(0xFFFFFF00u))
        .DefReadWrite<F, bool>("highlight-edit-range", &F::mEditRange, true)
        .DefReadWrite<F, bool>("highlight-display-extremities", &F::mDisplayExtremities, true);
}

void WithHighlightedRegion::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName,
                                          SShared& ioShared, const SParameterAttribute& inParams)
{
    ISlider& slider = GetSlider();
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    mColour = read.Colour("highlight-color", mColour);
    mEditRange = read.Flag("highlight-edit-range", true);
    mDisplayExtremities = read.Flag("highlight-display-extremities", true);
    mRegionParamIdx = TitledParamIndex(inParams, "highlighted-region");
    if (mRegionParamIdx == -1)
        throw CException("WithHighlightedRegion: Can't find highlighted-region parameter for component " + inName,
                         kHighlightedRegionPlace, __LINE__);
    const auto& controller = slider.GetParamController(GetHighlightParamId());
    if (!controller.IsDataParam() || controller.GetDataSize() != sizeof(float) * 2)
        throw CException(
            "WithHighlightedRegion: highlighted-region parameter must be a data of size 8. (min value & max "
            "value)" +
                inName,
            kHighlightedRegionPlace, __LINE__);
    mOnParamIdx = TitledParamIndex(inParams, "highlight-on");
    mEditParamIdx = TitledParamIndex(inParams, "highlight-edit");
    mHoverParamIdx = TitledParamIndex(inParams, "highlight-hover");
    slider.RegisterSignal("HasHighlight", e_void_int, &mHasHighlightSignal);
    slider.RegisterSlot("RemoveHighlight", e_void_void, std::function<void()>([this] { RemoveHighlight(); }));
}

uint32_t WithHighlightedRegion::GetHighlightParamId() const
{
    return MutableSlider(*this).GetParamIdFromIdx(mRegionParamIdx);
}

WithHighlightedRegion::Region WithHighlightedRegion::ReadRegion() const
{
    const auto data = MutableSlider(*this).GetParamController(GetHighlightParamId()).GetDataValue();
    if (data.mData == nullptr || data.mSize != sizeof(float) * 2)
        return kNoRegion;
    float bounds[2] = {};
    std::memcpy(bounds, data.mData, sizeof(bounds));
    const Region region{bounds[0], bounds[1]};
    // The block comes from presets and automation: anything but two ends in [0, 1] is no region.
    return region == kNoRegion || IsRegionInRange(region) ? region : kNoRegion;
}

// Switches are read in the slider's orientation, as its value is.
float WithHighlightedRegion::SwitchValue(int32_t inIndex) const
{
    ISlider& slider = MutableSlider(*this);
    return slider.GetSliderValue(slider.GetParamIdFromIdx(inIndex));
}

bool WithHighlightedRegion::SwitchAbove(int32_t inIndex, float inThreshold) const
{
    return inIndex != -1 && SwitchValue(inIndex) > inThreshold;
}

bool WithHighlightedRegion::IsShown() const
{
    return mOnParamIdx == -1 || SwitchAbove(mOnParamIdx, 0.5f) || SwitchAbove(mHoverParamIdx, 0.5f);
}

bool WithHighlightedRegion::IsEditable() const
{
    return IsShown() && SwitchAbove(mEditParamIdx, 0.5f);
}

bool WithHighlightedRegion::IsHovered() const
{
    return mHoverParamIdx != -1 && SwitchValue(mHoverParamIdx) != 0.0f;
}

WithHighlightedRegion::Region WithHighlightedRegion::DefaultRegion(bool inForDoubleClick)
{
    ISlider& slider = GetSlider();
    const float value = slider.GetSliderValue(slider.GetMainParamId());
    const float high = std::min(value + 0.25f, 1.0f);
    const float low = inForDoubleClick ? (high == 1.0f ? 0.95f : value) : (value > 0.95f ? 0.95f : value);
    return {low, high};
}

void WithHighlightedRegion::SetRegion(const Region& inRegion)
{
    if (inRegion == mRegion || (inRegion != kNoRegion && !IsRegionInRange(inRegion)))
        return;
    mRegion = inRegion;
    ISlider& slider = GetSlider();
    const float bounds[2] = {inRegion.first, inRegion.second};
    slider.SetDataOf(GetHighlightParamId(), bounds, sizeof(bounds), 1);
    slider.repaint();
}

void WithHighlightedRegion::AddHighlight()
{
    if (ReadRegion() == kNoRegion)
        SetRegion(DefaultRegion(false));
}

void WithHighlightedRegion::RemoveHighlight()
{
    SetRegion(kNoRegion);
}

void WithHighlightedRegion::UpdateFromParam(uint32_t inParamId)
{
    ISlider& slider = GetSlider();
    const auto id = [&](int32_t inIndex)
    { return inIndex == -1 ? IViewControlled::kNoParamId : slider.GetParamIdFromIdx(inIndex); };
    if (inParamId == GetHighlightParamId())
    {
        const Region region = ReadRegion();
        if (region != mRegion)
        {
            mRegion = region;
            slider.repaint();
        }
    }
    else if (inParamId == id(mOnParamIdx) || inParamId == id(mHoverParamIdx) || inParamId == id(mEditParamIdx))
    {
        slider.repaint();
    }
    else
    {
        return;
    }
    const Region held = ReadRegion();
    const bool state = (IsEditable() || IsHovered()) && (held.first != -1.0f || held.second != -1.0f);
    if (state != mHasHighlight)
    {
        mHasHighlight = state;
        mHasHighlightSignal(state ? 1 : 0);
    }
}

bool WithHighlightedRegion::HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId)
{
    ISlider& slider = GetSlider();
    const Region held = ReadRegion();
    const uint32_t painted = slider.GetParamIdFromIdx(static_cast<int32_t>(slider.mParamIdxToPaint));
    if (!IsEditable() || !mEditRange || ioParamId != painted || held == kNoRegion)
        return false;
    const uint32_t regionId = GetHighlightParamId();
    const bool low = (inEvent.mods.getRawFlags() & kOtherEndModifiers) != 0;
    auto [from, to] = mRegion;
    switch (inKind)
    {
    case ISlider::MouseEventKind::Down:
        slider.BeginDrag(inEvent, regionId, low ? from : to);
        mLastEditLow = low;
        return true;
    case ISlider::MouseEventKind::Drag:
    case ISlider::MouseEventKind::WheelDrag:
    {
        const bool restart = low != mLastEditLow;
        const float dragged = slider.Drag(inEvent, regionId, false, restart, low ? from : to, 0.004f);
        if (low)
        {
            from = dragged;
            if (from > to - kMinimumWidth)
            {
                to = std::min(from + kMinimumWidth, 1.0f);
                if (to == 1.0f)
                    from = 1.0f - kMinimumWidth;
            }
        }
        else
        {
            to = dragged;
            if (from > to - kMinimumWidth)
            {
                from = std::max(to - kMinimumWidth, 0.0f);
                if (from == 0.0f)
                    to = kMinimumWidth;
            }
        }
        SetRegion({from, to});
        mLastEditLow = low;
        return true;
    }
    case ISlider::MouseEventKind::DoubleClick:
        SetRegion(DefaultRegion(true));
        return true;
    default:
        ioParamId = regionId;
        return false;
    }
}

void WithHighlightedRegion::Paint(juce::Graphics& ioGraphics) const
{
    if (!IsShown() || mRegion == kNoRegion)
        return;
    MutableSlider(*this).PaintRegion(ioGraphics, mColour, juce::Colour(kNoOverlay), IsEditable() && mDisplayExtremities,
                                     IsHovered(), mRegion.first, mRegion.second);
}

} // namespace Velmora::DeclarativeUI
