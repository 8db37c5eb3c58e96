#include "jucevelmoralib/src/declarative/MidiAssignable.h"

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"
#include "jucevelmoralib/src/declarative/IParameterController.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "basictools/CException.h"

#include <algorithm>

namespace Velmora::DeclarativeUI {

void MidiAssignable::Init(JuceVelmoraLib::IMidiAssignmentManager* inManager, SmartComponent* inOwner,
                          IParameterController* inTarget)
{
    if (inOwner == nullptr)
        throw CException("Cannot have a parent null", "Init", __LINE__);
    mManager = inManager;
    mOwner = inOwner;
    if (inTarget != nullptr)
        AttachTarget(inTarget);
}

void MidiAssignable::AttachTarget(IParameterController* inTarget)
{
    mTarget = inTarget;
    mMidiAssignable = inTarget != nullptr && mOwner != nullptr && inTarget->IsMidiAssignable();
    if (inTarget != nullptr)
        inTarget->SetMidiAssignable(this);
    if (mManager != nullptr && inTarget != nullptr)
    {
        const uint32_t id = inTarget->GetParamId();
        const JuceVelmoraLib::MidiConfig& config = mManager->GetCurrentMidiConfig(false);
        const std::vector<std::pair<int, int>> all = config.GetAssignmentsOfParam(id, false);
        if (all.empty())
        {
            mAssignedCc = -1;
            mAssignedChannel = -1;
        }
        else
        {
            const std::vector<std::pair<int, int>> shared = config.GetAssignmentsOfParam(id, true);
            if (shared.empty())
                std::tie(mAssignedCc, mAssignedChannel) = all.front();
            else
            {
                // The exclusive assignment is the one the overlay stands for; with only shared
                // ones the record keeps what it showed.
                const auto own =
                    std::find_if(all.begin(), all.end(),
                                 [&](const std::pair<int, int>& inEntry)
                                 { return std::find(shared.begin(), shared.end(), inEntry) == shared.end(); });
                if (own != all.end())
                    std::tie(mAssignedCc, mAssignedChannel) = *own;
            }
        }
    }
    if (mMidiAssignable && mOwner != nullptr)
        RepaintOwner();
    mMappable = inTarget != nullptr && inTarget->IsMappable();
    mMacroMappable = inTarget != nullptr && inTarget->IsMacroAssignable();
    mTransferAssignable = inTarget != nullptr && inTarget->IsParamTransferTarget();
    mIsMapTarget = false;
    mIsLearnTarget = false;
}

bool MidiAssignable::HasOverlay() const
{
    if (mOwner == nullptr)
        return false;
    if (!mOwner->isEnabled() && !mOwner->IsReactingToMouseWhenDisabled())
        return false;
    return mLearnModeOn || mMapModeOn || mMapModeOnForTarget || mTransferModeOn;
}

bool MidiAssignable::IsInAssignMode() const noexcept
{
    return (mMidiAssignable && mLearnModeOn) || ((mMappable || mMacroMappable) && mMapModeOn) ||
           (mTransferAssignable && mTransferModeOn);
}

juce::Colour MidiAssignable::GetOverlayColour() const
{
    juce::uint32 colour = kTransparentColour;
    if (!HasOverlay())
        return juce::Colour(colour);
    if (mMacroMappable && (mMapModeOn || mMapModeOnForTarget))
        colour = mIsMacroAssigned || mIsMapTarget ? kTakenColour : kFreeColour;
    if (mLearnModeOn && mMidiAssignable)
        colour = mAssignedCc == -1 ? kFreeColour : kTakenColour;
    if (mTransferAssignable && mTransferModeOn)
        colour = mIsTransferTarget ? kTakenColour : kFreeColour;
    return juce::Colour(colour);
}

bool MidiAssignable::PaintOverlay(juce::Graphics& ioGraphics) const
{
    if (mManager == nullptr || mOwner == nullptr || !HasOverlay())
        return false;
    if (mIsLearnTarget || mIsMapTarget)
    {
        ioGraphics.setColour(juce::Colour(kOutlineColour));
        ioGraphics.drawRoundedRectangle(1.0f, 1.0f, static_cast<float>(mOwner->getWidth() - 2),
                                        static_cast<float>(mOwner->getHeight() - 2), 1.0f, 2.0f);
    }
    ioGraphics.setColour(GetOverlayColour());
    return true;
}

void MidiAssignable::RepaintOwner()
{
    if (mOwner != nullptr)
        mOwner->repaint(mOwner->getLocalBounds());
}

void MidiAssignable::Store(bool& ioField, bool inGate, bool inOn)
{
    if (!inGate)
        return;
    ioField = inOn;
    RepaintOwner();
}

void MidiAssignable::SetMapModeOn(bool inOn)
{
    Store(mMapModeOn, mMappable || mMacroMappable, inOn);
}

void MidiAssignable::SetMapModeOnForTarget(bool inOn)
{
    Store(mMapModeOnForTarget, mMacroMappable, inOn);
}

void MidiAssignable::SetIsMapTarget(bool inOn)
{
    Store(mIsMapTarget, mMacroMappable, inOn);
}

void MidiAssignable::SetIsMacroAssigned(bool inOn)
{
    Store(mIsMacroAssigned, mMacroMappable, inOn);
}

void MidiAssignable::SetTransferModeOn(bool inOn)
{
    Store(mTransferModeOn, mTransferAssignable, inOn);
}

void MidiAssignable::SetIsTransferTarget(bool inOn)
{
    Store(mIsTransferTarget, mTransferAssignable, inOn);
}

void MidiAssignable::SetLearnModeOn(bool inOn)
{
    Store(mLearnModeOn, true, inOn);
}

void MidiAssignable::SetIsLearnTarget(bool inOn)
{
    Store(mIsLearnTarget, true, inOn);
}

void MidiAssignable::SetAssignedCc(int32_t inCc, int32_t inChannel)
{
    mAssignedCc = inCc;
    mAssignedChannel = inChannel;
    RepaintOwner();
}

} // namespace Velmora::DeclarativeUI
