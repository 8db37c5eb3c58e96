#pragma once

// A table of fake parameters and a generator whose controllers read it and record every write.

#include "jucevelmoralib/src/declarative/IParameterController.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/product/ProductBuilderParts.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Testing {

struct FakeParameter
{
    FakeParameter(std::string inName = {}, std::vector<std::string> inItems = {}, float inValue = 0.0f,
                  float inDefault = 0.0f, size_t inDataSize = 0, int32_t inIndex = 0, std::string inValueText = {},
                  std::string inDescription = {})
        : mName(std::move(inName)),
          mItems(std::move(inItems)),
          mValue(inValue),
          mDefault(inDefault),
          mDataSize(inDataSize),
          mIndex(inIndex),
          mValueText(std::move(inValueText)),
          mDescription(std::move(inDescription))
    {
    }

    std::string mName;
    std::vector<std::string> mItems;
    float mValue = 0.0f;
    float mDefault = 0.0f;
    size_t mDataSize = 0;
    int32_t mIndex = 0;
    std::string mValueText;
    std::string mDescription;
    // The name a musician reads; the identifier when empty.
    std::string mDisplayName;
    MappingTools::PotardMappingVariant mMapping;
    std::string mUnit;
    bool mBusy = false;
    bool mPresetManagerBusy = false;
    uint64_t mBehaviourFlags = 0x3;
    bool mSamplePath = false;
    // The block of a data parameter, kept by writes when the generator stores them.
    std::vector<char> mData;
};

class FakeParameterGenerator;

class FakeParameterController : public DeclarativeUI::IParameterController
{
public:
    FakeParameterController(uint32_t inId, FakeParameterGenerator& ioOwner) : mId(inId), mOwner(ioOwner) {}

    uint32_t GetId() const noexcept { return mId; }
    void SetId(uint32_t inId) noexcept { mId = inId; }
    uint32_t GetParamId() const override { return mId; }

    float GetValue() const override { return Param().mValue; }
    DataView GetDataValue() const override { return {Param().mData.data(), Param().mData.size()}; }
    std::string GetStringValue() const override { return {}; }
    bool HasName() const override { return true; }
    bool IsDiscrete() const override { return !Param().mItems.empty(); }
    int32_t GetItemCount() const override { return static_cast<int32_t>(Param().mItems.size()); }
    int32_t GetIndex() const override { return Param().mIndex; }
    float GetDisplayValue() const override { return 0.0f; }
    uint8_t IsResetable() const override { return 1; }
    float GetDefaultValue() const override { return Param().mDefault; }
    int32_t GetProcessorIndex() const override { return 0; }
    const std::string& GetName() const override { return Param().mName; }
    const std::string& GetDisplayName() const override
    {
        return Param().mDisplayName.empty() ? Param().mName : Param().mDisplayName;
    }
    std::string GetMidiPrefixName() const override { return {}; }
    std::string GetValueText() const override { return Param().mValueText; }
    const std::string& GetTextDescription() const override { return Param().mDescription; }
    const std::string& GetUnit() const override { return Param().mUnit.empty() ? Param().mDescription : Param().mUnit; }
    std::vector<std::string> GetItems() const override { return Param().mItems; }
    const MappingTools::IPotardMapping* GetMapping() const override { return nullptr; }
    MappingTools::PotardMappingVariant GetPotardMapping() const override { return Param().mMapping; }
    bool IsMidiAssignable() const override { return true; }
    bool IsMappable() const override { return true; }
    bool IsMacroAssignable() const override { return true; }
    bool IsParamTransferTarget() const override { return false; }
    bool IsNotMeterValue() const override { return true; }
    bool IsBypass() const override { return false; }
    bool IsDataParam() const override { return Param().mDataSize != 0; }
    size_t GetDataSize() const override { return Param().mDataSize; }
    bool IsAudioSamplePath() const override { return Param().mSamplePath; }
    bool IsAudioSampleObject() const override { return false; }
    bool BeginEdit() override;
    bool EndEdit() override;
    bool SelectForMidiLearn(bool inUnselect, bool inNotify) override;
    void SetDataValue(const void* inData, size_t inSize, bool inNotify) override;
    void SetValue(bool inNotify, float inValue) override;
    bool IsSelectedForMidiLearn() const override { return false; }
    void SetMidiAssignable(DeclarativeUI::MidiAssignable* /*inState*/) override {}
    void UnselectForMidiLearn() override {}
    bool IsControllerBusy() const override { return Param().mBusy; }
    bool IsPresetManagerBusy() const override { return Param().mPresetManagerBusy; }
    uint64_t GetBehaviourFlags() const override { return Param().mBehaviourFlags; }

private:
    const FakeParameter& Param() const;

    uint32_t mId;
    FakeParameterGenerator& mOwner;
};

// Writes are recorded as texts: "value <id> <value>", "data <id> <bytes as hex>", "learn <id> <0|1>".
class FakeParameterGenerator : public DeclarativeUI::IParameterControllerGenerator
{
public:
    std::unique_ptr<DeclarativeUI::IParameterController> CreateParameterController(
        uint32_t inParamId, uint32_t, DeclarativeUI::ISmartComponentListener*) override
    {
        ++mCreated;
        return std::make_unique<FakeParameterController>(inParamId, *this);
    }
    void RetargetParameterController(DeclarativeUI::IParameterController* ioController, uint32_t inParamId) override
    {
        if (ioController == nullptr)
            return;
        static_cast<FakeParameterController*>(ioController)->SetId(inParamId);
        mRebinds.push_back(inParamId);
    }
    void DumpParametersInfos(bool) override {}

    std::map<uint32_t, FakeParameter> mParams;
    std::vector<std::string> mWrites;
    // The notify flag of every value write, in write order.
    std::vector<bool> mValueNotifies;
    // "begin <id>" and "end <id>", in call order.
    std::vector<std::string> mGestures;
    std::vector<uint32_t> mRebinds;
    int mCreated = 0;
    // Writes also change the table's value, as a real parameter would.
    bool mStoreWrites = false;
    // With mStoreWrites, a discrete parameter's written value also moves its item index.
    bool mWritesMoveIndex = false;
    // Told of each value write as it is made, inside the writer's gesture, as a controller tells the
    // parameter's other views at once.
    std::function<void(uint32_t)> mOnValueWritten;
};

inline const FakeParameter& FakeParameterController::Param() const
{
    static const FakeParameter sNone("none");
    const auto found = mOwner.mParams.find(mId);
    return found == mOwner.mParams.end() ? sNone : found->second;
}

inline bool FakeParameterController::BeginEdit()
{
    mOwner.mGestures.push_back("begin " + std::to_string(mId));
    return true;
}

inline bool FakeParameterController::EndEdit()
{
    mOwner.mGestures.push_back("end " + std::to_string(mId));
    return true;
}

inline bool FakeParameterController::SelectForMidiLearn(bool inUnselect, bool)
{
    mOwner.mWrites.push_back("learn " + std::to_string(mId) + " " + (inUnselect ? "0" : "1"));
    return true;
}

inline void FakeParameterController::SetDataValue(const void* inData, size_t inSize, bool)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string bytes;
    for (size_t i = 0; i < inSize; ++i)
    {
        const auto byte = static_cast<const unsigned char*>(inData)[i];
        bytes += kHex[byte >> 4];
        bytes += kHex[byte & 15];
    }
    mOwner.mWrites.push_back("data " + std::to_string(mId) + " " + bytes);
    if (auto found = mOwner.mParams.find(mId); found != mOwner.mParams.end() && mOwner.mStoreWrites)
        found->second.mData.assign(static_cast<const char*>(inData), static_cast<const char*>(inData) + inSize);
}

inline void FakeParameterController::SetValue(bool inNotify, float inValue)
{
    mOwner.mValueNotifies.push_back(inNotify);
    if (auto found = mOwner.mParams.find(mId); found != mOwner.mParams.end() && mOwner.mStoreWrites)
    {
        found->second.mValue = inValue;
        if (mOwner.mWritesMoveIndex && found->second.mItems.size() > 1)
            found->second.mIndex =
                static_cast<int32_t>(std::lround(inValue * static_cast<float>(found->second.mItems.size() - 1)));
    }
    mOwner.mWrites.push_back("value " + std::to_string(mId) + " " + std::to_string(inValue));
    if (mOwner.mOnValueWritten)
        mOwner.mOnValueWritten(mId);
}

// The resolver of a context that knows no parameter by name: a "param" that is a number gives that
// id, through the readers' own fallback, as in a build whose descriptions name parameters by id.
inline DeclarativeUI::SShared::ParamResolver NoParamNames()
{
    return [](std::string_view, std::string_view, bool&) { return DeclarativeUI::SShared::kUnknownParamId; };
}

// A builder (any IParameterControllerGenerator with a pure controller factory) whose controllers
// come from a fake parameter table (a FakeParameterGenerator or one derived from it).
template <class Builder, class Generator = FakeParameterGenerator> class WithFakeParameters : public Builder
{
public:
    using Builder::Builder;

    std::unique_ptr<DeclarativeUI::IParameterController> CreateParameterController(
        uint32_t inId, uint32_t inWord, DeclarativeUI::ISmartComponentListener* inListener) override
    {
        return generator.CreateParameterController(inId, inWord, inListener);
    }
    void RetargetParameterController(DeclarativeUI::IParameterController* ioController, uint32_t inId) override
    {
        generator.RetargetParameterController(ioController, inId);
    }

    Generator generator;

private:
    // Every widget family and action of the library, before the first build.
    [[maybe_unused]] const bool mPartsRegistered = (DeclarativeUI::RegisterProductBuilderParts(), true);
};

} // namespace Velmora::Testing
