#include "jucevelmoralib/src/DeclarativeUI/MidiAssignable.h"

#include "jucevelmoralib/src/DeclarativeUI/IParameterController.h"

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

} // namespace Velmora::DeclarativeUI
