#pragma once

#include "Params/Undo/UndoableChange.h"

#include "jucevelmoralib/src/Preset/PresetData.h"

#include <cstdint>
#include <string>

namespace Velmora::JuceVelmoraLib {
class IPresetManager;
}

namespace Velmora::WrapperLib {

// A whole preset change (a load, say) as one undo step: undo applies the preset before as the
// current one, redo the preset after; both restore the preset's identity and its modified mark.
// The controller's recording is off meanwhile (the history is busy), so nothing is recorded twice.
class PresetUndoableChange final : public JuceVelmoraLib::UndoableChange
{
public:
    PresetUndoableChange(JuceVelmoraLib::IPresetManager& ioManager, bool inWasModified,
                         JuceVelmoraLib::PresetData inBefore, JuceVelmoraLib::PresetData inAfter, int32_t inKind,
                         std::string inNameBefore, std::string inNameAfter);

    bool Undo() override;
    bool Redo() override;
    std::string GetDescription() const override;

    int32_t GetKind() const noexcept { return mKind; }

private:
    bool Apply(const JuceVelmoraLib::PresetData& inPreset, bool inModified);

    JuceVelmoraLib::IPresetManager& mManager;
    bool mWasModified;
    JuceVelmoraLib::PresetData mBefore;
    JuceVelmoraLib::PresetData mAfter;
    int32_t mKind;
    std::string mNameBefore;
    std::string mNameAfter;
};

} // namespace Velmora::WrapperLib
