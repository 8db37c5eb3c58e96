#include "VST3/PresetUndoableChange.h"

#include "jucevelmoralib/src/core/Preset/IPresetController.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetParamWrapper.h"

#include <algorithm>

namespace Velmora::WrapperLib {

namespace {

// The parts of a multi-part record that have slots of their own (1 and 2).
constexpr size_t kPartSlots = 2;

} // namespace

PresetUndoableChange::PresetUndoableChange(JuceVelmoraLib::IPresetManager& ioManager, bool inWasModified,
                                           JuceVelmoraLib::PresetData inBefore, JuceVelmoraLib::PresetData inAfter,
                                           bool inModifiedAfter, int32_t inKind, std::string inNameBefore,
                                           std::string inNameAfter, JuceVelmoraLib::IPresetController* ioController)
    : mManager(ioManager),
      mController(ioController),
      mWasModified(inWasModified),
      mBefore(std::move(inBefore)),
      mAfter(std::move(inAfter)),
      mModifiedAfter(inModifiedAfter),
      mKind(inKind),
      mNameBefore(std::move(inNameBefore)),
      mNameAfter(std::move(inNameAfter))
{
}

bool PresetUndoableChange::Apply(const JuceVelmoraLib::PresetData& inPreset, bool inModified)
{
    // The wrapper writes the values straight into the parameters; without one the manager applies
    // the record as the host's state would.
    JuceVelmoraLib::IPresetParamWrapper* wrapper = mManager.GetPresetParamWrapper();
    // A multi-part record's values are those of its parts' instruments: each part plays its
    // instrument again first (a load under way owns the sets it fills and ends with its own).
    const bool withParts =
        wrapper != nullptr && mController != nullptr && inPreset.mId.mMode == 1 && !mManager.IsPresetLoading();
    if (withParts)
        for (size_t part = 0; part < std::min(inPreset.mChildren.size(), kPartSlots); ++part)
            mController->SetSlotInstrument(static_cast<uint32_t>(part + 1),
                                           static_cast<uint32_t>(std::max(inPreset.mChildren[part].mInstrumentKey, 0)));
    if (wrapper != nullptr)
        wrapper->ApplyPreset(inPreset, 0, false);
    else
        mManager.ApplyPresetData(inPreset);
    // With its parts the whole record is current again: what the live parts cannot give back (a
    // part whose instrument is missing) is saved as this record holds it.
    if (withParts)
        mManager.mCurrentPreset = inPreset;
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
    // The mark the change ended with: a part's load or a load "as modified" leaves it on.
    return Apply(mAfter, mModifiedAfter);
}

std::string PresetUndoableChange::GetDescription() const
{
    return mNameAfter.empty() ? std::string("Preset change") : "Preset change: " + mNameAfter;
}

} // namespace Velmora::WrapperLib
