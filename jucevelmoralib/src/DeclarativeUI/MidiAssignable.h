#pragma once

#include <array>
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

    // The marks painted over the component, set by the target's controller; each repaints.
    void SetLearnModeMark(bool inOn);
    void SetSelectedMark(bool inSelected);
    // The first word is -1 when the parameter has no MIDI assignment.
    void SetAssignment(int32_t inFirst, int32_t inSecond);
    bool GetLearnModeMark() const noexcept { return mLearnMode; }
    bool GetSelectedMark() const noexcept { return mSelected; }
    std::array<int32_t, 2> GetAssignment() const noexcept { return mAssignment; }

private:
    void Repaint();

    JuceVelmoraLib::IMidiAssignmentManager* mManager = nullptr;
    SmartComponent* mComponent = nullptr;
    IParameterController* mTarget = nullptr;
    bool mLearnable = false;
    bool mLearnMode = false;
    bool mSelected = false;
    std::array<int32_t, 2> mAssignment{-1, 0};
};

} // namespace Velmora::DeclarativeUI
