#include "jucevelmoralib/src/widgets/organ/VisoldeWaveDrawer.h"

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"
#include "basictools/InputLimits.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/VisoldeWaveDrawer.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {
constexpr std::string_view kSource = VELMORA_LOCATION;
} // namespace

std::unique_ptr<VisoldeWaveDrawer> VisoldeWaveDrawer::Create(const XmlNode& inNode, const std::string& inName,
                                                             DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const AttributeReader reader(&inNode, ioShared, false);
    // The places these errors have always named.
    const std::string image = reader.RequiredRaw("image", {}, kSource, 206);
    // A plain decimal (leading blanks and a sign, up to the first non-digit), as atol reads it: a
    // count beyond the int the slider count is is refused below, at the type's limit.
    const long sliders = CNumber<long>::Ato(reader.RequiredRaw("nb-sliders", {}, kSource, 210));
    // A count below 0 cannot cut the parameter list to it, and the count is an int.
    if (sliders < 0)
        throw CException(inName + ": nb-sliders must not be negative, not " + std::to_string(sliders), kSource,
                         __LINE__);
    if (sliders > std::numeric_limits<int32_t>::max())
        throw CException(
            InputLimits::LimitRefusal(inName + ": nb-sliders", sliders, std::numeric_limits<int32_t>::max()), kSource,
            __LINE__);
    std::vector<uint32_t> ids = params.mParamIds;
    if (ids.empty())
        ids.push_back(params.mParamId);
    return std::make_unique<VisoldeWaveDrawer>(inName, ioShared.GetParameterControllerGenerator(), ids,
                                               static_cast<int32_t>(sliders), image);
}

VisoldeWaveDrawer::VisoldeWaveDrawer(const std::string& inName,
                                     DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                     const std::vector<uint32_t>& inParamIds, int32_t inSliderCount,
                                     std::string inImage)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      mParamIds(inParamIds),
      mSliderCount(inSliderCount),
      mPreviewMode(static_cast<size_t>(inSliderCount) != inParamIds.size()),
      mImage(std::move(inImage))
{
    if (mPreviewMode)
    {
        mParamIds.resize(static_cast<size_t>(inSliderCount));
        for (size_t i = 0; i < mParamIds.size(); ++i)
            mParamIds[i] = static_cast<uint32_t>(i);
    }
}

void VisoldeWaveDrawer::InitAfterBuild()
{
    if (!mChildrenLoaded)
        CreateSliders();
}

void VisoldeWaveDrawer::CreateSliders()
{
    mReferenceWidth = getWidth();
    const std::string name = getName().toStdString();
    for (int32_t i = 0; i < mSliderCount; ++i)
    {
        const std::string number = std::to_string(i + 1);
        auto owned = std::make_unique<DeclarativeUI::SmartComponent>(name + "Slider" + number);
        const std::string frame = mImage + "[" + number + "]";
        // A slider without its frame is not kept: the drawer holds only the sliders made before it.
        if (!owned->SetImageAttribute("bg-image", frame, true) || !owned->GetImage("bg-image").isValid())
            throw CException("Can't find image " + frame + " for visolde-wavedrawer " + name,
                             "UpdateAfterChildrenLoading", 48);
        owned->SetSizeFromImage("bg-image");
        owned->setInterceptsMouseClicks(false, false);
        DeclarativeUI::SmartComponent* slider = AddSmartChild(std::move(owned));
        addAndMakeVisible(slider);
        const uint32_t id = mParamIds[static_cast<size_t>(i)];
        mSliders[id] = slider;
        mSliderBaseX[id] = static_cast<int>(std::round(
            static_cast<float>(i) * 0.98f * static_cast<float>(mReferenceWidth) / static_cast<float>(mSliderCount)));
    }
    mChildrenLoaded = true;
}

void VisoldeWaveDrawer::LayoutChildren()
{
    if (!mChildrenLoaded || mSliderCount == 0)
        return;
    // A drawer built at zero width keeps its sliders unscaled.
    const float scale =
        mReferenceWidth > 0 ? static_cast<float>(getWidth()) / static_cast<float>(mReferenceWidth) : 1.0f;
    for (const uint32_t id : mParamIds)
    {
        mSliders[id]->setTransform(juce::AffineTransform::scale(scale));
        UpdateSliderPosition(id);
    }
}

void VisoldeWaveDrawer::UpdateSliderPosition(uint32_t inId)
{
    const auto slider = mSliders.find(inId);
    if (slider == mSliders.end())
        return;
    const float value = mPreviewMode ? 0.5f : GetParamController(inId).GetValue();
    const float c = 1.0f - value;
    const int x = static_cast<int>((0.015f * c + 1.0f) * static_cast<float>(mSliderBaseX[inId]));
    const float range = getWidth() > 0 ? static_cast<float>(getHeight()) * static_cast<float>(mReferenceWidth) /
                                             static_cast<float>(getWidth())
                                       : static_cast<float>(getHeight());
    DeclarativeUI::SmartComponent& child = *slider->second;
    const int y = static_cast<int>((range - static_cast<float>(child.getHeight())) * c);
    child.setBounds(x, y, child.getWidth(), child.getHeight());
}

void VisoldeWaveDrawer::OnParamChanged(uint32_t inParamId)
{
    if (!Ready() || std::find(mParamIds.begin(), mParamIds.end(), inParamId) == mParamIds.end())
        return;
    UpdateSliderPosition(inParamId);
}

size_t VisoldeWaveDrawer::FindNearestSlider(float inX, float inY) const
{
    if (mSliderCount <= 0 || !mChildrenLoaded || getWidth() <= 0 || getHeight() <= 0)
        return 0;
    const float lean = 0.015f * inY / static_cast<float>(getHeight()) + 1.0f;
    const float m = static_cast<float>(mReferenceWidth) * inX / static_cast<float>(getWidth());
    size_t best = 0;
    float bestDistance = 0.0f;
    for (size_t i = 0; i < mParamIds.size(); ++i)
    {
        const auto base = mSliderBaseX.find(mParamIds[i]);
        const float p = std::trunc(static_cast<float>(base == mSliderBaseX.end() ? 0 : base->second) * lean);
        const float distance = std::abs(m - p);
        if (i == 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return std::min(best, static_cast<size_t>(mSliderCount - 1));
}

float VisoldeWaveDrawer::ValueAt(float inY) const
{
    const float r = getHeight() > 0 ? std::min(inY / static_cast<float>(getHeight()), 1.0f) : 1.0f;
    return r < 0.0f ? 1.0f : 1.0f - r;
}

size_t VisoldeWaveDrawer::ChooseSlider(const juce::MouseEvent& inEvent)
{
    // The key as it is now, not as the event recorded it: pressing or releasing it mid-drag counts
    // at the next event. On Linux the command key is Ctrl.
    const bool locked = juce::ModifierKeys::getCurrentModifiersRealtime().isCommandDown();
    if (mDraggedSlider >= 0 && mDraggedSlider < mSliderCount)
    {
        if (locked)
            return static_cast<size_t>(mDraggedSlider);
        mDraggedSlider = -1;
    }
    const size_t nearest = FindNearestSlider(inEvent.position.x, inEvent.position.y);
    if (locked)
        mDraggedSlider = static_cast<int32_t>(nearest);
    return nearest;
}

void VisoldeWaveDrawer::SetFromPointer(size_t inIndex, float inY)
{
    SetValueOf(mParamIds[inIndex], ValueAt(inY), true);
}

void VisoldeWaveDrawer::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!Ready())
        return;
    const size_t index = ChooseSlider(inEvent);
    for (const uint32_t id : mParamIds)
        GetParamController(id).BeginEdit();
    SetFromPointer(index, inEvent.position.y);
}

void VisoldeWaveDrawer::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!Ready())
        return;
    SetFromPointer(ChooseSlider(inEvent), inEvent.position.y);
}

void VisoldeWaveDrawer::mouseUp(const juce::MouseEvent& /*inEvent*/)
{
    if (!Ready())
        return;
    for (const uint32_t id : mParamIds)
        GetParamController(id).EndEdit();
}

void VisoldeWaveDrawer::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    if (!Ready())
        return;
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown())
    {
        for (const uint32_t id : mParamIds)
            SetValueOf(id, GetParamController(id).GetDefaultValue(), true);
        return;
    }
    const uint32_t id = mParamIds[FindNearestSlider(inEvent.position.x, inEvent.position.y)];
    SetValueOf(id, GetParamController(id).GetDefaultValue(), true);
}

DeclarativeUI::SmartComponent* VisoldeWaveDrawer::GetSlider(size_t inIndex) const
{
    if (inIndex >= mParamIds.size())
        return nullptr;
    const auto found = mSliders.find(mParamIds[inIndex]);
    return found == mSliders.end() ? nullptr : found->second;
}

int VisoldeWaveDrawer::GetSliderBaseX(size_t inIndex) const
{
    if (inIndex >= mParamIds.size())
        return 0;
    const auto found = mSliderBaseX.find(mParamIds[inIndex]);
    return found == mSliderBaseX.end() ? 0 : found->second;
}

} // namespace Velmora::JuceVelmoraLib
