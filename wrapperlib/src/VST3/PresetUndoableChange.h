#pragma once

#include "Params/Undo/UndoableChange.h"

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <cstdint>
#include <string>

namespace Velmora::JuceVelmoraLib {
class IPresetController;
class IPresetManager;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::WrapperLib {

// A whole preset change (a load, say) as one undo step: undo applies the preset before as the
// current one, redo the preset after, each as the end of a load gives it to the engine, the host and
// the widgets; both restore the preset's identity and the modified mark it had on that side.
// The controller's recording is off meanwhile (the history is busy), so nothing is recorded twice.
class PresetUndoableChange final : public JuceVelmoraLib::UndoableChange
{
public:
    PresetUndoableChange(JuceVelmoraLib::IPresetManager& ioManager, bool inWasModified,
                         JuceVelmoraLib::PresetData inBefore, JuceVelmoraLib::PresetData inAfter, bool inModifiedAfter,
                         int32_t inKind, std::string inNameBefore, std::string inNameAfter,
                         JuceVelmoraLib::IPresetController* ioController = nullptr);

    bool Undo() override;
    bool Redo() override;
    std::string GetDescription() const override;

    int32_t GetKind() const noexcept { return mKind; }

private:
    bool Apply(const JuceVelmoraLib::PresetData& inPreset, bool inModified);

    JuceVelmoraLib::IPresetManager& mManager;
    // The controller that feeds the engine and tells the host; none: the values are only stored.
    JuceVelmoraLib::IPresetController* mController;
    bool mWasModified;
    JuceVelmoraLib::PresetData mBefore;
    JuceVelmoraLib::PresetData mAfter;
    bool mModifiedAfter;
    int32_t mKind;
    std::string mNameBefore;
    std::string mNameAfter;
};

} // namespace Velmora::WrapperLib
