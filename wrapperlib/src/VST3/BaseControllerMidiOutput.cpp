// The controller's hardware-controller managers: the editors refresh on an assigned controller's
// move, and a deleted MIDI configuration ends learn's selection. The MIDI output manager's wiring
// is MidiOutputLink's, the hardware manager's installation HardwareManagerLink's.

#include "VST3/BaseController.h"

#include "Midi/OutputHWManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

namespace Velmora::WrapperLib {

const ParamDescriptor* BaseController::FindParamDescriptor(ParamId inId) const
{
    const uint32_t slot = SlotOf(inId);
    const ParameterDescriptors* set =
        slot < mSlotNb ? InstrumentParamDescArray::GetInstance().Find(GetSlotInstrumentId(slot)) : nullptr;
    return set != nullptr ? set->FindDescriptor(LocalIdOf(inId)) : nullptr;
}

void BaseController::SetMidiOutputManager(std::unique_ptr<OutputMidiManager> inManager)
{
    mMidiOutput.SetManager(std::move(inManager));
}

void BaseController::EchoAssignedChange(ParamId inTarget, int inCC, bool inHardwareMode, bool inApplied, float inValue)
{
    mMidiOutput.EchoAssignedChange(inTarget, inCC, inHardwareMode, inApplied, inValue);
}

void BaseController::SetOutputHWManager(std::unique_ptr<OutputHWManager> inManager)
{
    mHardware.SetManager(std::move(inManager));
}

void BaseController::SetPresetManager(JuceVelmoraLib::IPresetManager* inManager) noexcept
{
    mPresetManager = inManager;
    mHardware.HandTo(inManager);
}

void BaseController::RefreshSlotEditors()
{
    for (uint32_t slot = 0; slot < mSlotNb; ++slot)
        if (DeclarativeUI::UIBuilder* builder = GetUIBuilder(slot); builder != nullptr)
            if (DeclarativeUI::SmartComponent* root = builder->GetShared().GetRootView(); root != nullptr)
                root->repaint();
}

void BaseController::DeleteMidiConfig(const JuceVelmoraLib::MidiConfigId& inId)
{
    SetParamIdSelectedForMidiCCAssignment(kNoParamId, false);
    MidiConfigManager::DeleteMidiConfig(inId);
}

} // namespace Velmora::WrapperLib
