#include "jucevelmoralib/src/widgets/legacy/SliderVariants.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/legacy/SliderCreation.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/legacy/SliderVariants.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

bool IsPopupClick(const juce::ModifierKeys& inMods)
{
    return inMods.isCtrlDown() || inMods.isRightButtonDown();
}

} // namespace

// ---- DoubleSlider ----

std::unique_ptr<DoubleSlider> DoubleSlider::Create(const XmlNode& inNode, const std::string& inName,
                                                   IMidiAssignmentManager* inMidiManager,
                                                   DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params = SliderCreation::ReadParams(inNode, inName, ioShared);
    // A gesture switches to the second parameter: it must be there.
    if (params.mParamIds.size() < 2)
        VELMORA_THROW_FILE("The double slider " + inName + " needs two parameters.");
    const SSliderAttribute record = ReadSliderAttributes(inNode, ioShared);
    auto slider =
        std::make_unique<DoubleSlider>(inName, record, ioShared.GetParameterControllerGenerator(), params.mParamIds);
    SliderCreation::LoadImage(*slider, record, inName, "double slider");
    slider->FitSizeToImage("image");
    SliderCreation::BindParameters(*slider, inNode, inName, inMidiManager, ioShared, params);
    // The switch a gesture makes would fail inside a mouse handler; fail here instead.
    if (slider->mDiscreteValueOffset != 0)
        for (size_t index = 0; index < 2; ++index)
            if (!slider->GetParamControllerAt(index).IsDiscrete())
                VELMORA_THROW_FILE(
                    "The slider attribute discrete-value-offset can be used only for discrete parameters.");
    return slider;
}

void DoubleSlider::SelectParam(int32_t inIndex)
{
    SetMainParamIndex(inIndex);
    auto& main = GetParamController();
    if (main.IsDiscrete())
        mNbSteps = main.GetItemCount();
    else if (mDiscreteValueOffset != 0)
        VELMORA_THROW_FILE("The slider attribute discrete-value-offset can be used only for discrete parameters.");
    else
        mNbSteps = 0;
}

void DoubleSlider::SelectForGesture(const juce::MouseEvent& inEvent)
{
    if (IsPopupClick(inEvent.mods))
    {
        GetParamController().SelectForMidiLearn(true, false);
        SelectParam(1);
    }
    if (inEvent.mods.isShiftDown())
    {
        SelectParam(1);
        GetParamController().SelectForMidiLearn(IsPopupClick(inEvent.mods), false);
    }
}

void DoubleSlider::mouseDown(const juce::MouseEvent& inEvent)
{
    SelectForGesture(inEvent);
    Slider::mouseDown(inEvent);
}

void DoubleSlider::mouseUp(const juce::MouseEvent& inEvent)
{
    SelectForGesture(inEvent);
    Slider::mouseUp(inEvent);
    SelectParam(0);
}

void DoubleSlider::mouseDoubleClick(const juce::MouseEvent& /*inEvent*/)
{
    // Disabled, or pressed for a learn or a mapping, it keeps both values as the legacy slider does.
    if (IsBlocked() || IsInAssignMode())
        return;
    ResetToDefault(true);
}

float DoubleSlider::GetDragSensitivity(const juce::MouseEvent& inEvent)
{
    if (!inEvent.mods.isCtrlDown())
    {
        mFineMode = false;
        return 250.0f;
    }
    return Slider::GetDragSensitivity(inEvent);
}

// ---- HoverableSlider ----

std::unique_ptr<HoverableSlider> HoverableSlider::Create(const XmlNode& inNode, const std::string& inName,
                                                         IMidiAssignmentManager* inMidiManager,
                                                         DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params = SliderCreation::ReadParams(inNode, inName, ioShared);
    const SSliderAttribute record = ReadSliderAttributes(inNode, ioShared);
    auto slider =
        std::make_unique<HoverableSlider>(inName, record, ioShared.GetParameterControllerGenerator(), params.mParamIds);
    if (!slider->SetImageStripAttribute("image", record.image))
        VELMORA_THROW_FILE("Can't find image strip " + record.image + " for slider " + inName);
    SliderCreation::BindParameters(*slider, inNode, inName, inMidiManager, ioShared, params);

    const WidgetAttributeReader reader(inNode, ioShared);
    reader.Required("hover-image", "", VELMORA_FILE, __LINE__);
    // A hover strip that does not load is accepted: the normal strip then fills the slider.
    slider->SetImageStripAttribute("hover-image", reader.Text("hover-image"));
    if (const float radius = reader.Number("hit-radius", 1.0f); radius > 0.0f)
        slider->mHitRadius = radius;

    int normalWidth = 0;
    int hoverWidth = 0;
    int height = 0;
    slider->GetImageStripFrameSize("image", 1, normalWidth, height);
    slider->GetImageStripFrameSize("hover-image", 1, hoverWidth, height);
    slider->FitSizeToImage(hoverWidth < normalWidth ? "image" : "hover-image");
    return slider;
}

void HoverableSlider::mouseEnter(const juce::MouseEvent& /*inEvent*/)
{
    mCurrentImageName = "hover-image";
}

void HoverableSlider::mouseExit(const juce::MouseEvent& /*inEvent*/)
{
    mCurrentImageName = "image";
}

bool HoverableSlider::hitTest(int inX, int inY)
{
    const float halfWidth = static_cast<float>(getWidth()) * 0.5f;
    const float dx = static_cast<float>(inX) - halfWidth;
    const float dy = static_cast<float>(inY) - static_cast<float>(getHeight()) * 0.5f;
    if (dx * dx + dy * dy >= halfWidth * halfWidth * mHitRadius)
        return false;
    return Slider::hitTest(inX, inY);
}

juce::Rectangle<int> HoverableSlider::GetPictureBounds()
{
    const juce::Rectangle<int> all = getLocalBounds();
    if (mCurrentImageName != "image")
        return all;
    const juce::Image normal = GetImageFromStrip("image", mCurrentFrame);
    const juce::Image hover = GetImageFromStrip("hover-image", mCurrentFrame);
    // Without a hover picture there is nothing to be smaller than: the picture fills the slider.
    if (!hover.isValid() || hover.getWidth() <= 0)
        return all;
    const float k =
        normal.isValid() ? static_cast<float>(normal.getWidth()) / static_cast<float>(hover.getWidth()) : 0.0f;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    return {static_cast<int>((0.5f - 0.5f * k) * w), static_cast<int>((0.5f - 0.5f * k) * h), static_cast<int>(k * w),
            static_cast<int>(k * h)};
}

void HoverableSlider::PaintBackground(juce::Graphics& ioGraphics)
{
    const juce::Image picture = GetImageFromStrip(mCurrentImageName, mCurrentFrame);
    if (!picture.isValid())
        return;
    const juce::Rectangle<int> target = GetPictureBounds();
    ioGraphics.setOpacity(1.0f);
    ioGraphics.drawImage(picture, target.toFloat());
    if (PaintOverlay(ioGraphics))
        DrawSilhouette(ioGraphics, picture, target);
    ioGraphics.setColour(GetForeground().GetColour());
    DrawSilhouette(ioGraphics, picture, target);
}

} // namespace Velmora::JuceVelmoraLib
