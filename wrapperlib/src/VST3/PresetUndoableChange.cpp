#include "VST3/PresetUndoableChange.h"

#include "jucevelmoralib/src/Preset/IPresetManager.h"
#include "jucevelmoralib/src/Preset/IPresetParamWrapper.h"

namespace Velmora::WrapperLib {

PresetUndoableChange::PresetUndoableChange(JuceVelmoraLib::IPresetManager& ioManager, bool inWasModified,
                                           JuceVelmoraLib::PresetData inBefore, JuceVelmoraLib::PresetData inAfter,
                                           int32_t inKind, std::string inNameBefore, std::string inNameAfter)
    : mManager(ioManager), mWasModified(inWasModified), mBefore(std::move(inBefore)), mAfter(std::move(inAfter)),
      mKind(inKind), mNameBefore(std::move(inNameBefore)), mNameAfter(std::move(inNameAfter))
{
}

bool PresetUndoableChange::Apply(const JuceVelmoraLib::PresetData& inPreset, bool inModified)
{
    // The wrapper writes the values straight into the parameters; without one the manager applies
    // the record as the host's state would.
    if (JuceVelmoraLib::IPresetParamWrapper* wrapper = mManager.GetPresetParamWrapper(); wrapper != nullptr)
        wrapper->ApplyPreset(inPreset, 0, false);
    else
        mManager.ApplyPresetData(inPreset);
    mManager.SetCurrentPresetId(inPreset.mId, inPreset.mId.mInstrumentKey);
    mManager.SetPresetModified(inModified);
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
