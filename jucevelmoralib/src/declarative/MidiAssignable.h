#pragma once

#include <cstdint>

#include <juce_graphics/juce_graphics.h>

namespace Velmora::JuceVelmoraLib {
class IMidiAssignmentManager;
}

namespace Velmora::DeclarativeUI {

class IParameterController;
class SmartComponent;

// How one bound parameter of a widget takes part in MIDI learn, macro mapping and parameter
// transfer: what the parameter allows, which mode is on, whether it is the current target and
// which controller it is assigned to. The owning widget's parameter controller keeps the flags
// current; the widget's paint code asks for the overlay. Message thread only; owns nothing.
class MidiAssignable
{
public:
    MidiAssignable() = default;
    virtual ~MidiAssignable() = default;
    MidiAssignable(const MidiAssignable&) = default;
    MidiAssignable& operator=(const MidiAssignable&) = default;

    // Binds the record to the manager and its owner, then attaches the target. A null owner
    // throws "Cannot have a parent null".
    void Init(JuceVelmoraLib::IMidiAssignmentManager* inManager, SmartComponent* inOwner,
              IParameterController* inTarget);
    // Follows the target (or none): its capabilities and, with a manager, its assignment in the
    // current configuration. Clears the target marks.
    void AttachTarget(IParameterController* inTarget);

    // The six mode setters; each is kept (and repaints the owner) only when its gate holds.
    void SetMapModeOn(bool inOn);
    void SetMapModeOnForTarget(bool inOn);
    void SetIsMapTarget(bool inOn);
    void SetIsMacroAssigned(bool inOn);
    void SetTransferModeOn(bool inOn);
    void SetIsTransferTarget(bool inOn);
    // Written by the owner's parameter controller, which applies the gates; each repaints.
    void SetLearnModeOn(bool inOn);
    void SetIsLearnTarget(bool inOn);
    void SetAssignedCc(int32_t inCc, int32_t inChannel);

    // The parameter a click selects for MIDI learn instead of the widget's own (all ones: none).
    static constexpr uint32_t kNoLearnTarget = 0xFFFFFFFFu;
    void SetLearnTargetId(uint32_t inParamId) noexcept { mLearnTargetId = inParamId; }
    uint32_t GetLearnTargetId() const noexcept { return mLearnTargetId; }
    bool HasLearnTarget() const noexcept { return mLearnTargetId != kNoLearnTarget; }

    static constexpr juce::uint32 kTransparentColour = 0x00FFFFFFu;
    static constexpr juce::uint32 kFreeColour = 0x808A2BE2u;
    static constexpr juce::uint32 kTakenColour = 0x80FF0000u;
    static constexpr juce::uint32 kOutlineColour = 0xFF000000u;
    // The overlay for the current modes; transparent white when none applies.
    juce::Colour GetOverlayColour() const;
    // Draws the outline of the current target and leaves the overlay colour set for the widget's
    // own fill; false, drawing nothing, when there is no overlay.
    bool PaintOverlay(juce::Graphics& ioGraphics) const;
    // Whether an overlay may show at all: an enabled owner (or one reacting to the mouse while
    // disabled) with one of the modes on.
    bool HasOverlay() const;
    // Whether a kind of assignment the parameter accepts (MIDI learn, macro mapping, parameter
    // transfer) has its mode on: the widget's presses, drags and double-clicks then belong to it.
    bool IsInAssignMode() const noexcept;

    JuceVelmoraLib::IMidiAssignmentManager* GetManager() const noexcept { return mManager; }
    SmartComponent* GetOwner() const noexcept { return mOwner; }
    IParameterController* GetTarget() const noexcept { return mTarget; }
    bool IsMidiAssignable() const noexcept { return mMidiAssignable; }
    bool IsMappable() const noexcept { return mMappable; }
    bool IsMacroMappable() const noexcept { return mMacroMappable; }
    bool IsTransferAssignable() const noexcept { return mTransferAssignable; }
    bool IsMapTarget() const noexcept { return mIsMapTarget; }
    bool IsMacroAssigned() const noexcept { return mIsMacroAssigned; }
    bool IsTransferTarget() const noexcept { return mIsTransferTarget; }
    bool IsLearnTarget() const noexcept { return mIsLearnTarget; }
    bool IsLearnModeOn() const noexcept { return mLearnModeOn; }
    bool IsMapModeOn() const noexcept { return mMapModeOn; }
    bool IsMapModeOnForTarget() const noexcept { return mMapModeOnForTarget; }
    bool IsTransferModeOn() const noexcept { return mTransferModeOn; }
    int32_t GetAssignedCc() const noexcept { return mAssignedCc; }
    int32_t GetAssignedChannel() const noexcept { return mAssignedChannel; }

private:
    void RepaintOwner();
    void Store(bool& ioField, bool inGate, bool inOn);

    bool mMidiAssignable = false;
    bool mMappable = false;
    bool mMacroMappable = false;
    bool mIsMapTarget = false;
    bool mIsMacroAssigned = false;
    bool mTransferAssignable = false;
    bool mIsTransferTarget = false;
    JuceVelmoraLib::IMidiAssignmentManager* mManager = nullptr;
    SmartComponent* mOwner = nullptr;
    bool mIsLearnTarget = false;
    bool mLearnModeOn = false;
    bool mMapModeOn = false;
    bool mMapModeOnForTarget = false;
    bool mTransferModeOn = false;
    int32_t mAssignedCc = -1;
    int32_t mAssignedChannel = -1;
    IParameterController* mTarget = nullptr;
    uint32_t mLearnTargetId = kNoLearnTarget;
};

} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {
using DeclarativeUI::MidiAssignable;
}
