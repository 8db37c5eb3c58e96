#pragma once

#include "jucevelmoralib/src/core/Preset/IPresetParamWrapper.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IPresetController;
class IPresetManager;

// The plug-in's parameter wrapper: moves values between preset records and the edit controller's
// parameters, through the controller's face.
//
// Writing a record: a float parameter the record does not name takes its unnamed value (the
// descriptor's default); a data parameter the record does not name keeps its bytes.
// Reading into a record: internal parameters whose value is 0 or that carry behaviour bit 8 are left
// out, and those with bit 15 go in only while the mappings changed; host parameters always go in.
class PresetParamWrapper : public IPresetParamWrapper
{
public:
    // The controller's change sources the wrapper writes with.
    static constexpr int32_t kStateRestoreSource = 4;
    static constexpr int32_t kPresetLoadSource = 8;
    // Behaviour bits of the read rules.
    static constexpr uint64_t kSkipInPresetFlag = 1ull << 8;
    static constexpr uint64_t kStoreWhileMappingChangedFlag = 1ull << 15;
    // Capture selection: 0 slot 0's values, 1 also each part's.
    static constexpr int32_t kCaptureSlot0 = 0;
    static constexpr int32_t kCaptureWithParts = 1;

    PresetParamWrapper(IPresetManager& inManager, IPresetController& inController);

    void SetChangeSourceStateRestore() override { mChangeSource = kStateRestoreSource; }
    void SetChangeSourcePresetLoad() override { mChangeSource = kPresetLoadSource; }
    int32_t GetChangeSource() const { return mChangeSource; }

    void ApplyParamFromPreset(const PresetData& inPreset, uint32_t inId) override;
    void StoreParamInPreset(PresetData& ioPreset, uint32_t inId) override;
    std::string GetParamDisplayName(uint32_t inId) const override;
    std::string GetParamName(uint32_t inId) const override;
    int32_t GetParamGroup(uint32_t inId) const override;
    std::vector<uint32_t> GetParamIds(uint32_t inSlot, int32_t inSelector = 0) const override;
    // "2.13.4.6366" for this product's instrument (key 13); "" for others.
    std::string GetInstrumentVersion(int32_t inInstrumentKey) const override;

    // The value an unnamed float parameter takes: its default.
    float GetUnnamedValue(uint32_t inId) const;

    void SetCaptureSelection(int32_t inSelection) { mCaptureSelection = inSelection; }
    int32_t GetCaptureSelection() const { return mCaptureSelection; }
    // A copy of the manager's current preset with the live values the capture selection names.
    PresetData CapturePreset();

private:
    IPresetManager& mManager;
    IPresetController& mController;
    int32_t mChangeSource = kPresetLoadSource;
    // One room for the keys a load looks up (thousands, most longer than a string holds within
    // itself); a look-up that finds it taken, by another thread's load at the same time, uses its own.
    std::string mKeyRoom;
    std::atomic<bool> mKeyRoomTaken{false};
    int32_t mCaptureSelection = kCaptureSlot0;
};

} // namespace Velmora::JuceVelmoraLib
