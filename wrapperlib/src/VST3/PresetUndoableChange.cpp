#include "VST3/PresetUndoableChange.h"

#include "jucevelmoralib/src/core/Preset/IPresetController.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetParamWrapper.h"

namespace Velmora::WrapperLib {


PresetUndoableChange::PresetUndoableChange(JuceVelmoraLib::IPresetManager& ioManager, bool inWasModified,
                                           JuceVelmoraLib::PresetData inBefore, JuceVelmoraLib::PresetData inAfter,
                                           int32_t inKind, std::string inNameBefore, std::string inNameAfter,
                                           JuceVelmoraLib::IPresetController* ioController)
    : mManager(ioManager), mController(ioController), mWasModified(inWasModified), mBefore(std::move(inBefore)), mAfter(std::move(inAfter)),
      mKind(inKind), mNameBefore(std::move(inNameBefore)), mNameAfter(std::move(inNameAfter))
{
}

bool PresetUndoableChange::Apply(const JuceVelmoraLib::PresetData& inPreset, bool inModified)
{
    // The wrapper writes the values straight into the parameters; without one the manager applies
    // the record as the host's state would.
    JuceVelmoraLib::IPresetParamWrapper* wrapper = mManager.GetPresetParamWrapper();
    if (wrapper != nullptr)
        wrapper->ApplyPreset(inPreset, 0, false);
    else
        mManager.ApplyPresetData(inPreset);
    mManager.SetCurrentPresetId(inPreset.mId, inPreset.mId.mInstrumentKey);
    if (wrapper != nullptr && mController != nullptr)
    {
        // As at the end of a load: the engine takes the whole preset at once.
        mController->SetSlotProcessingLock(true, 0);
        mController->ApplyPresetToEngines(0);
        mController->SetSlotProcessingLock(false, 0);
    }
    mManager.SetPresetModified(inModified);
    // The toolbar and the browser show the preset that is current again; the end of the change, as a
    // load's end, has the host read every value again (a load still running ends by itself).
    mManager.NotifyListeners(JuceVelmoraLib::IPresetManager::kEventCurrentPresetChanged);
    if (!mManager.IsPresetLoading())
        mManager.SetPresetLoading(false, 0);
    return true;
}

bool PresetUndoableChange::Undo()
{
    return Apply(mBefore, mWasModified);
}

bool PresetUndoableChange::Redo()
{
    // A preset just applied is unmodified.
    return Apply(mAfter, false);
}

std::string PresetUndoableChange::GetDescription() const
{
    return mNameAfter.empty() ? std::string("Preset change") : "Preset change: " + mNameAfter;
}

} // namespace Velmora::WrapperLib
