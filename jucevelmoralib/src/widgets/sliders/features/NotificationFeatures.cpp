#include "jucevelmoralib/src/widgets/sliders/features/NotificationFeatures.h"

#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

namespace Velmora::DeclarativeUI {

namespace {
// Each feature's refusal names the feature, not this file (which holds both).
constexpr std::string_view kNotifyOnMouseUpPlace = "widgets/sliders/features/WithNotifyOnMouseUp";
constexpr std::string_view kMouseDownParamPlace = "widgets/sliders/features/WithMouseDownParam";
} // namespace

void WithNotifyOnMouseUp::SetAttributes(const rapidxml::xml_node<>*, const std::string& inName, SShared&,
                                        const SParameterAttribute& inParams)
{
    mParamIndex =
        RequireTitledParam(inParams, "secondary", inName, "WithNotifyOnMouseUp", kNotifyOnMouseUpPlace, __LINE__);
}

bool WithNotifyOnMouseUp::HandleMouseEvent(int inKind, const juce::MouseEvent&, uint32_t& ioParamId)
{
    ISlider& slider = GetSlider();
    if (inKind == ISlider::MouseEventKind::Up)
    {
        const uint32_t target = slider.GetParamIdFromIdx(mParamIndex);
        WriteRaw(slider, target, slider.GetParamController(ioParamId).GetValue());
        slider.EndOpenGestures();
        return true;
    }
    if (inKind == ISlider::MouseEventKind::DoubleClick)
    {
        // The default itself, as the slider's own reset writes it, also on a reversed slider.
        const uint32_t target = slider.GetParamIdFromIdx(mParamIndex);
        WriteRaw(slider, target, slider.GetParamDefaultValue(ioParamId));
    }
    return false;
}

void WithMouseDownParam::SetAttributes(const rapidxml::xml_node<>*, const std::string& inName, SShared&,
                                       const SParameterAttribute& inParams)
{
    // The mouse-up notifier's wording: the message users already know for a missing title.
    mParamIndex =
        RequireTitledParam(inParams, "mouse-down-param", inName, "WithNotifyOnMouseUp", kMouseDownParamPlace, __LINE__);
}

bool WithMouseDownParam::HandleMouseEvent(int inKind, const juce::MouseEvent&, uint32_t&)
{
    ISlider& slider = GetSlider();
    if (slider.GetParamSlots().size() < 2 ||
        (inKind != ISlider::MouseEventKind::Down && inKind != ISlider::MouseEventKind::Up))
        return false;
    const float pressed = inKind == ISlider::MouseEventKind::Down ? 1.0f : 0.0f;
    uint32_t target = slider.GetParamIdFromIdx(mParamIndex);
    if (target == IViewControlled::kNoParamId)
        target = slider.GetMainParamId();
    // Written as a value, not a position: a reversed slider still holds the parameter at 1 while pressed.
    WriteRaw(slider, target, slider.ComputeNewValue(target, pressed, 0.0f).value);
    return false;
}

} // namespace Velmora::DeclarativeUI
