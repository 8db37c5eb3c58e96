#pragma once

#include <array>
#include <cstdint>

#include <juce_graphics/juce_graphics.h>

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
    bool IsMappable() const noexcept { return mMappable; }
    bool IsMacroAssignable() const noexcept { return mMacroAssignable; }
    bool IsParamTransferTarget() const noexcept { return mTransferTarget; }

    // The parameter a click selects for MIDI learn instead of the widget's own (all ones: none).
    static constexpr uint32_t kNoLearnTarget = 0xFFFFFFFFu;
    void SetLearnTargetId(uint32_t inParamId) noexcept { mLearnTargetId = inParamId; }
    uint32_t GetLearnTargetId() const noexcept { return mLearnTargetId; }
    bool HasLearnTarget() const noexcept { return mLearnTargetId != kNoLearnTarget; }

    // The marks painted over the component, set by the target's controller; each repaints.
    void SetLearnModeMark(bool inOn);
    void SetSelectedMark(bool inSelected);
    // The first word is -1 when the parameter has no MIDI assignment.
    void SetAssignment(int32_t inFirst, int32_t inSecond);
    bool GetLearnModeMark() const noexcept { return mLearnMode; }
    bool GetSelectedMark() const noexcept { return mSelected; }
    std::array<int32_t, 2> GetAssignment() const noexcept { return mAssignment; }

    // The mapping marks; each is kept (and repaints) only when the target's flags allow it: the
    // map-assign mark for a mappable or macro-assignable target, the map-assign-mode, map-target
    // and macro-assigned marks for a macro-assignable one, the transfer marks for a transfer target.
    void SetMapAssignMark(bool inOn);
    void SetMapAssignModeMark(bool inOn);
    void SetMapTargetMark(bool inOn);
    void SetMacroAssignedMark(bool inOn);
    void SetTransferModeMark(bool inOn);
    void SetTransferSourceMark(bool inOn);
    bool GetMapAssignMark() const noexcept { return mMapAssign; }
    bool GetMapAssignModeMark() const noexcept { return mMapAssignMode; }
    bool GetMapTargetMark() const noexcept { return mMapTarget; }
    bool GetMacroAssignedMark() const noexcept { return mMacroAssigned; }
    bool GetTransferModeMark() const noexcept { return mTransferMode; }
    bool GetTransferSourceMark() const noexcept { return mTransferSource; }

    // The learn-state colours, drawn at half alpha over a widget while a learn mode applies.
    static constexpr juce::uint32 kLearnDefaultColour = 0xFF3A8EE6u;
    static constexpr juce::uint32 kLearnHoverColour = 0xFF7CC0FFu;
    static constexpr juce::uint32 kLearnAssignedColour = 0xFF3CC878u;
    static constexpr juce::uint32 kLearnSelectedColour = 0xFFFF9A2Eu;
    static constexpr juce::uint32 kLearnFrameColour = 0xFFFFFFFFu;
    // True while one of the learn modes the target accepts is on.
    bool IsInLearnState() const noexcept;
    // The overlay for the current learn state; transparent white when none applies or the widget
    // is disabled.
    juce::Colour GetOverlayColour() const;
    // Frames a selected widget and sets the overlay colour, leaving the fill to the caller; false,
    // drawing nothing, when there is no overlay to draw.
    bool PaintOverlay(juce::Graphics& ioGraphics) const;

private:
    void Repaint();
    void StoreMark(bool& ioMark, bool inAllowed, bool inOn);

    JuceVelmoraLib::IMidiAssignmentManager* mManager = nullptr;
    SmartComponent* mComponent = nullptr;
    IParameterController* mTarget = nullptr;
    bool mLearnable = false;
    bool mMappable = false;
    bool mMacroAssignable = false;
    bool mTransferTarget = false;
    uint32_t mLearnTargetId = kNoLearnTarget;
    bool mMapAssign = false;
    bool mMapAssignMode = false;
    bool mMapTarget = false;
    bool mMacroAssigned = false;
    bool mTransferMode = false;
    bool mTransferSource = false;
    bool mLearnMode = false;
    bool mSelected = false;
    std::array<int32_t, 2> mAssignment{-1, 0};
};

} // namespace Velmora::DeclarativeUI
