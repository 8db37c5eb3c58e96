#pragma once

// The widget-free half of a "save as" dialog: the identity that will be written and the fixed order of
// checks and confirmations that decides whether the save goes ahead now.

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;

// A mix-in: its owner is always destroyed through the deriving class, hence no virtual destructor.
class PresetSaveAsHelper
{
public:
    // Seconds since the epoch.
    using Clock = std::function<int64_t()>;

    explicit PresetSaveAsHelper(IPresetManager* inPresetManager, Clock inClock = {});

    // The working identity with the save time, the factory flag and, for a factory preset saved as a
    // user one, the bank and name it came from. Overrides call this body first.
    virtual PresetDataId BuildPresetDataId();
    // True when the identity is invalid and the user has been told.
    virtual bool ReportInvalidPreset(const PresetDataId& inId) = 0;
    // True when the save is refused.
    virtual bool RefuseCaseOnlyOverwrite(const PresetDataId& inId) = 0;
    // True when a confirmation has taken the save over.
    virtual bool ConfirmFactoryOverwrite(const PresetDataId& inId) = 0;
    virtual bool ConfirmOverwrite(const PresetDataId& inId) = 0;

    // The identity to save now; nothing when a check refused or a confirmation will save on its own.
    std::optional<PresetDataId> PrepareSave();

    const PresetDataId& GetWorkingId() const { return mWorkingId; }
    void SetWorkingId(const PresetDataId& inId) { mWorkingId = inId; }

protected:
    ~PresetSaveAsHelper() = default;

    IPresetManager* mPresetManager = nullptr;
    PresetDataId mWorkingId;

private:
    Clock mClock;
};

} // namespace Velmora::JuceVelmoraLib
