#include "jucevelmoralib/src/DeclarativeUI/MidiAssignable.h"

#include "jucevelmoralib/src/DeclarativeUI/IParameterController.h"
#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include "basictools/CException.h"

namespace Velmora::DeclarativeUI {

void MidiAssignable::Init(JuceVelmoraLib::IMidiAssignmentManager* inManager, SmartComponent* inComponent,
                          IParameterController* inController)
{
    if (inComponent == nullptr)
        VELMORA_THROW("Cannot have a parent null");
    mManager = inManager;
    mComponent = inComponent;
    AttachTarget(inController);
}

void MidiAssignable::AttachTarget(IParameterController* inController)
{
    mTarget = inController;
    mLearnable = inController != nullptr && inController->IsMidiAssignable();
    mMappable = inController != nullptr && inController->IsMappable();
    mMacroAssignable = inController != nullptr && inController->IsMacroAssignable();
    mTransferTarget = inController != nullptr && inController->IsParamTransferTarget();
}

bool MidiAssignable::IsInLearnState() const noexcept
{
    return (mLearnMode && mLearnable) || mMapAssignMode || mTransferMode;
}

juce::Colour MidiAssignable::GetOverlayColour() const
{
    if (mComponent == nullptr || !mComponent->isEnabled() || !IsInLearnState())
        return juce::Colour(0x00FFFFFFu);
    juce::uint32 colour = kLearnDefaultColour;
    if (mSelected)
        colour = kLearnSelectedColour;
    else if (mAssignment[0] != -1 || mMacroAssigned)
        colour = kLearnAssignedColour;
    else if (mComponent->IsHovered())
        colour = kLearnHoverColour;
    return juce::Colour(colour).withAlpha(0.5f);
}

bool MidiAssignable::PaintOverlay(juce::Graphics& ioGraphics) const
{
    if (mTarget == nullptr || mComponent == nullptr)
        return false;
    const juce::Colour overlay = GetOverlayColour();
    if (overlay.getAlpha() == 0)
        return false;
    if (mSelected)
    {
        ioGraphics.setColour(juce::Colour(kLearnFrameColour));
        ioGraphics.drawRoundedRectangle(mComponent->getLocalBounds().toFloat().reduced(1.0f), 1.0f, 2.0f);
    }
    ioGraphics.setColour(overlay);
    return true;
}

void MidiAssignable::Repaint()
{
    if (mComponent != nullptr)
        mComponent->repaint();
}

void MidiAssignable::StoreMark(bool& ioMark, bool inAllowed, bool inOn)
{
    if (!inAllowed)
        return;
    ioMark = inOn;
    Repaint();
}

void MidiAssignable::SetMapAssignMark(bool inOn)
{
    StoreMark(mMapAssign, mMappable || mMacroAssignable, inOn);
}

void MidiAssignable::SetMapAssignModeMark(bool inOn)
{
    StoreMark(mMapAssignMode, mMacroAssignable, inOn);
}

void MidiAssignable::SetMapTargetMark(bool inOn)
{
    StoreMark(mMapTarget, mMacroAssignable, inOn);
}

void MidiAssignable::SetMacroAssignedMark(bool inOn)
{
    StoreMark(mMacroAssigned, mMacroAssignable, inOn);
}

void MidiAssignable::SetTransferModeMark(bool inOn)
{
    StoreMark(mTransferMode, mTransferTarget, inOn);
}

void MidiAssignable::SetTransferSourceMark(bool inOn)
{
    StoreMark(mTransferSource, mTransferTarget, inOn);
}

void MidiAssignable::SetLearnModeMark(bool inOn)
{
    StoreMark(mLearnMode, true, inOn);
}

void MidiAssignable::SetSelectedMark(bool inSelected)
{
    StoreMark(mSelected, true, inSelected);
}

void MidiAssignable::SetAssignment(int32_t inFirst, int32_t inSecond)
{
    mAssignment = {inFirst, inSecond};
    Repaint();
}

} // namespace Velmora::DeclarativeUI
