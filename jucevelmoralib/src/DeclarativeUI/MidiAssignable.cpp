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
}

void MidiAssignable::Repaint()
{
    if (mComponent != nullptr)
        mComponent->repaint();
}

void MidiAssignable::SetLearnModeMark(bool inOn)
{
    mLearnMode = inOn;
    Repaint();
}

void MidiAssignable::SetSelectedMark(bool inSelected)
{
    mSelected = inSelected;
    Repaint();
}

void MidiAssignable::SetAssignment(int32_t inFirst, int32_t inSecond)
{
    mAssignment = {inFirst, inSecond};
    Repaint();
}

} // namespace Velmora::DeclarativeUI
