#include "jucevelmoralib/src/widgets/waveform/ZoomRuler.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/waveform/TimeGraduation.h"

#include <cmath>

namespace Velmora::JuceVelmoraLib {

const DeclarativeUI::SlotRow<ZoomRuler> ZoomRuler::kSlots[] = {
    {"ResetZoom", &ZoomRuler::ResetZoomSlot},
    {"NewZoom", &ZoomRuler::NewZoomSlot},
    {"SetMaxValue", &ZoomRuler::SetMaxValueSlot},
    {"SetMaxValueInt", &ZoomRuler::SetMaxValueInt},
};

ZoomRuler::ZoomRuler(const std::string& inName) : SmartComponent(inName)
{
    using namespace DeclarativeUI;
    RegisterSignal("ZoomChanged", e_void_double_double, &mZoomChanged);
    DeclarativeUI::RegisterSlots(*this, kSlots);
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

// ---- Slots ----

void ZoomRuler::ResetZoomSlot()
{
    ResetZoom();
}

void ZoomRuler::NewZoomSlot(double inVisible, double inStart)
{
    NewZoom(inVisible, inStart);
}

void ZoomRuler::SetMaxValueSlot(double inValue)
{
    SetMaxValue(inValue);
}

void ZoomRuler::SetMaxValueInt(int inValue)
{
    SetMaxValue(inValue);
}

std::unique_ptr<ZoomRuler> ZoomRuler::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    auto ruler = std::make_unique<ZoomRuler>(inName);
    ruler->mMaxValue = static_cast<float>(reader.Double("max-value", 10.0));
    const double factor = reader.Double("max-zoom-factor", 512.0);
    ruler->mMinimumSpan = factor > 0.0 ? 1.0 / factor : 1.0;
    ruler->mDisplayMouse = reader.Flag("display-mouse", false);
    return ruler;
}

void ZoomRuler::Emit()
{
    mZoomChanged(static_cast<double>(static_cast<float>(mEnd - mStart)),
                 static_cast<double>(static_cast<float>(mStart)));
}

void ZoomRuler::ResetZoom()
{
    mStart = 0.0;
    mEnd = 1.0;
    Emit();
    repaint();
}

void ZoomRuler::NewZoom(double inVisible, double inStart)
{
    mStart = inStart;
    mEnd = inStart + inVisible;
    mAnchorFraction = 0.0;
    repaint();
}

void ZoomRuler::SetMaxValue(double inValue)
{
    mMaxValue = static_cast<float>(inValue);
    repaint();
}

void ZoomRuler::InitAfterBuild()
{
    ResetZoom();
}

void ZoomRuler::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    Emit();
    repaint();
}

void ZoomRuler::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    repaint();
}

void ZoomRuler::mouseDoubleClick(const juce::MouseEvent& /*inEvent*/)
{
    ResetZoom();
}

void ZoomRuler::mouseDown(const juce::MouseEvent& inEvent)
{
    const juce::Point<int> at = inEvent.position.roundToInt();
    mAnchorFraction = getWidth() > 0 ? static_cast<double>(at.x) / getWidth() : 0.0;
    mLastX = at.x;
    mLastY = at.y;
    if (!mDisplayMouse)
        inEvent.source.enableUnboundedMouseMovement(true, false);
}

void ZoomRuler::mouseDrag(const juce::MouseEvent& inEvent)
{
    const juce::Point<int> at = inEvent.position.roundToInt();
    const int dx = mLastX - at.x;
    const int dy = at.y - mLastY;
    mLastX = at.x;
    mLastY = at.y;
    if (std::abs(dx) > std::abs(dy))
    {
        double shift = getWidth() > 0 ? dx * (mEnd - mStart) / getWidth() : 0.0;
        shift = std::max(std::min(shift, 1.0 - mEnd), -mStart);
        mStart += shift;
        mEnd += shift;
    }
    else
    {
        const double f = 1.0 + 0.01 * dy;
        if (f <= 0.0)
            return;
        const double a = mAnchorFraction;
        const double pivot = mStart + (mEnd - mStart) * a;
        const double left = std::max(a * mMinimumSpan, (pivot - mStart) / f);
        const double right = std::max((1.0 - a) * mMinimumSpan, (mEnd - pivot) / f);
        mStart = pivot - left > 0.0 ? pivot - left : 0.0;
        mEnd = pivot + right < 1.0 ? pivot + right : 1.0;
    }
    Emit();
    repaint();
}

void ZoomRuler::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!mDisplayMouse)
        WarpMouseCursor(inEvent, {}, false);
}

void ZoomRuler::PaintBackground(juce::Graphics& ioGraphics)
{
    ioGraphics.setColour(GetBackground().GetColour());
    ioGraphics.fillRect(getLocalBounds());
    if (mMaxValue == 0.0f || mStart == mEnd)
        return;
    const juce::Colour text = GetTextColour();
    const juce::Font font = GetTextPart().GetScaledFont();
    ioGraphics.setColour(text);
    ioGraphics.setFont(font);
    GraduationInput input;
    input.mSteps = DefaultGraduationSteps();
    const auto startTime = static_cast<float>(mStart * mMaxValue);
    const auto endTime = static_cast<float>(mEnd * mMaxValue);
    input.mPixelsPerUnit = static_cast<float>(getWidth() / ((mEnd - mStart) * mMaxValue));
    input.mLabelWidth = GraduationLabelWidth(font, mMaxValue);
    input.mFontHeight = font.getHeight();
    input.mHeight = getHeight();
    input.mVisible = std::make_pair(startTime, endTime);
    input.mOrigin = startTime;
    const GraduationSteps steps = ChooseGraduationSteps(input.mSteps, input.mPixelsPerUnit, input.mLabelWidth);
    std::tie(input.mFirst, input.mLast) = ZoomRulerCandidateRange(startTime, endTime, steps.mMajor);
    DrawGraduationTicks(ioGraphics, ComputeGraduationTicks(input), text, text);
}

} // namespace Velmora::JuceVelmoraLib
