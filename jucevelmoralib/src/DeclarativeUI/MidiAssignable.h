#pragma once

#include <cstdint>

namespace Velmora::JuceVelmoraLib {
class IMidiAssignmentManager;
}

namespace Velmora::DeclarativeUI {

class IParameterController;
class SmartComponent;

// The MIDI-learn record of one parameter slot of a view: which manager and component it belongs to
// and which controller it follows. The learn gestures themselves belong to the MIDI assignment
// editor; this record only keeps what they need.
class MidiAssignable
{
public:
    MidiAssignable() = default;

    // Binds the record to the manager and its component, then attaches the controller. A null
    // component throws "Cannot have a parent null".
    void Init(JuceVelmoraLib::IMidiAssignmentManager* inManager, SmartComponent* inComponent,
              IParameterController* inController);
    // Follows the controller (or none) and caches whether its parameter can be learned.
    void AttachTarget(IParameterController* inController);

    JuceVelmoraLib::IMidiAssignmentManager* GetManager() const noexcept { return mManager; }
    SmartComponent* GetComponent() const noexcept { return mComponent; }
    IParameterController* GetTarget() const noexcept { return mTarget; }
    bool IsLearnable() const noexcept { return mLearnable; }

private:
    JuceVelmoraLib::IMidiAssignmentManager* mManager = nullptr;
    SmartComponent* mComponent = nullptr;
    IParameterController* mTarget = nullptr;
    bool mLearnable = false;
};

} // namespace Velmora::DeclarativeUI
