#pragma once

#include "VelmoraProcessor/IParametersModifier.h"

#include "Params/ParamId.h"
#include "Params/ParamInterface.h"
#include "Params/ParamValue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velmora::WrapperLib::Testing {

// A parameter object as the controller keeps one: a value with its two marks.
class FakeParam : public ParamInterface
{
public:
    FakeParam(ParamId inId, ParamValue inValue) : mId(inId), mValue(std::move(inValue)) {}

    ParamId GetId() const noexcept override { return mId; }
    const ParamValue& GetValue() const noexcept override { return mValue; }
    bool IsDiscrete() const noexcept override { return false; }
    int32_t GetNbItems() const noexcept override { return 0; }
    bool IsValueSet() const noexcept override { return mValueSet; }
    void ClearValueSet() noexcept override { mValueSet = false; }
    bool IsChanged() const noexcept override { return mChanged; }
    void SetChanged(bool inChanged) noexcept override { mChanged = inChanged; }
    void SetValue(const void* inBytes, size_t inSize, ParamChangeSource inSource) override;

    // Gives the object a value, as a preset load does: the value-set mark goes up.
    void Set(ParamValue inValue);

private:
    ParamId mId;
    ParamValue mValue;
    bool mValueSet = false;
    bool mChanged = false;
};

// The edit controller as the engine host sees it: per slot, one parameter object for every
// descriptor of the slot's instrument, starting at the descriptor's default, and the settings the
// host asks for.
class FakeParametersModifier : public IParametersModifier
{
public:
    static constexpr uint32_t kSlotCount = 3;

    // Objects for every parameter of the instrument, whose descriptor set must exist.
    void AddSlot(uint32_t inSlot, uint32_t inInstrumentKey);
    SlotContext GetSlotContext(uint32_t inSlot) const;
    // The object of a plug-in-wide identifier; null when there is none.
    FakeParam* Find(ParamId inId) const;

    // Float values asked for these identifiers are refused, as for a parameter the controller lacks.
    std::set<ParamId> mMissing;
    // Identifiers asked for, in order.
    mutable std::vector<ParamId> mAsked;

    std::array<bool, kSlotCount> mWantsSecondList{};
    int32_t mRecordSet = 0;
    // [record set][slot]
    std::array<std::array<ParamId, kSlotCount>, 2> mPresetLoadingIds{
        {{kNoParamId, kNoParamId, kNoParamId}, {kNoParamId, kNoParamId, kNoParamId}}};
    std::array<const PolyLimiter*, kSlotCount> mPolyLimiters{};

    std::optional<float> GetParamFloatForSlot(ParamId inId, const SlotContext& inSlot) const override;
    float GetParamValue(ParamId inId) const override;
    float GetParamValueAndChanged(ParamId inId, bool& outChanged) const override;
    const void* GetParamData(ParamId inId, size_t& outSize) const override;
    bool GetParamValue(ParamId inId, int32_t& outKind, const void*& outData, size_t& outSize) const override;
    // No preset files here.
    bool InitDefaultPreset(const std::string& /*inBank*/) override { return false; }
    bool SlotHasInstrument(uint32_t inSlot) const override { return GetSlotInstrumentId(inSlot) != 0; }
    uint32_t GetSlotInstrumentId(uint32_t inSlot) const override;
    bool WantsSecondStateList(uint32_t inSlot) const override;
    int32_t GetCurrentRecordSet() const override { return mRecordSet; }
    ParamId GetPresetLoadingParamId(int32_t inRecordSet, uint32_t inSlot) const override;
    const PolyLimiter* GetPolyLimiter(uint32_t inSlot) const override;

private:
    struct Slot
    {
        uint32_t mInstrumentKey = 0;
        std::vector<std::unique_ptr<FakeParam>> mInternal;
        std::vector<std::unique_ptr<FakeParam>> mHost;
        std::vector<ParamInterface*> mInternalView;
        std::vector<ParamInterface*> mHostView;
    };
    std::array<Slot, kSlotCount> mSlots;
};

} // namespace Velmora::WrapperLib::Testing
