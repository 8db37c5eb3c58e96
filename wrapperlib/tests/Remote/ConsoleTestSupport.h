#pragma once

#include "Params/InstrumentParamDescArray.h"
#include "Params/ItemList.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamInterface.h"
#include "Params/ParamValue.h"
#include "Remote/IConsoleController.h"
#include "Remote/RemoteController.h"

#include "basictools/mapping/PotardMappings.h"

#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velmora::WrapperLib::Testing {

// Instrument keys of the console tests, unused by any instrument of the table.
inline constexpr uint32_t kConsoleInstrument = 9960;
inline constexpr uint32_t kConsolePartInstrument = 9961;

// Local ids of the main test instrument.
inline constexpr ParamId kCutoff = 0;
inline constexpr ParamId kCutoffEnv = 1;
inline constexpr ParamId kResonance = 2;
inline constexpr ParamId kMode = 3;
inline constexpr ParamId kPatchName = kInternalParamBit | 0;
inline constexpr ParamId kFreeText = kInternalParamBit | 1;
inline constexpr ParamId kMacro = kInternalParamBit | 2;

// The descriptor sets of the console tests, filled once per process: the main instrument has
// Cutoff (20..20000), "CUTOFF Env", Resonance (0..1, flipped), the 4-item "Mode", the 8-byte data
// "Patch Name", the variable-size data "Free Text" and the internal "__Macro1"; the part
// instrument has "X" and "Cutoff". The main instrument stands for the product's own.
inline void EnsureConsoleInstruments()
{
    InstrumentParamDescArray& table = InstrumentParamDescArray::GetInstance();
    ParameterDescriptors& main = table.Create(kConsoleInstrument);
    if (main.GetHostParamCount() == 0)
    {
        ParamDescriptor cutoff;
        cutoff.mName = "Cutoff";
        cutoff.mMapping.SetRange(20.0f, 20000.0f);
        main.AddDescriptor(cutoff, kCutoff);
        ParamDescriptor env;
        env.mName = "CUTOFF Env";
        main.AddDescriptor(env, kCutoffEnv);
        ParamDescriptor resonance;
        resonance.mName = "Resonance";
        resonance.mMapping.SetFlipped(true);
        main.AddDescriptor(resonance, kResonance);
        ItemList& items = main.NewItemList();
        for (int i = 0; i < 4; ++i)
        {
            items.mTexts.push_back("mode " + std::to_string(i));
            items.mProcessorValues.push_back(i);
        }
        ParamDescriptor mode;
        mode.mName = "Mode";
        mode.mHasItems = true;
        mode.mItemList = &items;
        main.AddDescriptor(mode, kMode);
        ParamDescriptor patchName;
        patchName.mName = "Patch Name";
        patchName.mDefaultValue = ParamValue(nullptr, 8);
        patchName.mDataSize = 8;
        main.AddDescriptor(patchName, kPatchName);
        ParamDescriptor freeText;
        freeText.mName = "Free Text";
        freeText.mDefaultValue = ParamValue(nullptr, 4);
        freeText.mDataSize = 16;
        freeText.mBehaviourFlags |= BehaviourFlag::kVariableSize;
        main.AddDescriptor(freeText, kFreeText);
        ParamDescriptor macro;
        macro.mName = "__Macro1";
        main.AddDescriptor(macro, kMacro);
    }
    ParameterDescriptors& part = table.Create(kConsolePartInstrument);
    if (part.GetHostParamCount() == 0)
    {
        ParamDescriptor x;
        x.mName = "X";
        part.AddDescriptor(x, 0);
        ParamDescriptor cutoff;
        cutoff.mName = "Cutoff";
        part.AddDescriptor(cutoff, 1);
    }
}

// A parameter that only holds its value.
class ConsoleParam : public ParamInterface
{
public:
    ConsoleParam(ParamId inId, ParamValue inValue) : mId(inId), mValue(std::move(inValue)) {}
    ParamId GetId() const noexcept override { return mId; }
    const ParamValue& GetValue() const noexcept override { return mValue; }
    bool IsDiscrete() const noexcept override { return false; }
    int32_t GetNbItems() const noexcept override { return 0; }
    bool IsValueSet() const noexcept override { return true; }
    void ClearValueSet() noexcept override {}
    bool IsChanged() const noexcept override { return false; }
    void SetChanged(bool) noexcept override {}
    void SetValue(const void* inBytes, size_t inSize, ParamChangeSource) override
    {
        mValue = ParamValue(inBytes, inSize);
    }
    void Set(ParamValue inValue) { mValue = std::move(inValue); }

private:
    ParamId mId;
    ParamValue mValue;
};

// The edit controller as the console sees it: three slots (the main test instrument, the part
// instrument in slot 1, nothing in slot 2), parameter values, a mapping graph, the stand-alone
// application's MIDI and the smooth-transition switch, each recorded.
class FakeConsoleController : public IConsoleController
{
public:
    struct Change
    {
        uint32_t mSource;
        ParamId mId;
        ParamValue mValue;
    };

    FakeConsoleController() { EnsureConsoleInstruments(); }

    uint32_t GetSlotCount() const override { return 3; }
    uint32_t GetSlotInstrumentId(uint32_t inSlot) const override { return inSlot < 3 ? mInstruments[inSlot] : 0; }
    const ParamDescriptor& GetParamDescriptor(ParamId inId) const override
    {
        return InstrumentParamDescArray::GetInstance().GetDescriptorOfParam(GetSlotInstrumentId(SlotOf(inId)), inId, 3);
    }
    float GetParamValue(ParamId inId) const override
    {
        const auto found = mParams.find(inId);
        if (found == mParams.end())
            return 0.0f;
        return found->second->GetValue().TryGetFloat().value_or(0.0f);
    }
    ParamInterface& GetParamInterface(ParamId inId) override
    {
        const auto found = mParams.find(inId);
        if (found == mParams.end())
            throw std::logic_error("ParamInterface " + std::to_string(inId) + " not found");
        return *found->second;
    }
    bool SetParamValue(uint32_t inSource, uint32_t inId, ParamValue& ioValue) override
    {
        mChanges.push_back({inSource, inId, ioValue});
        Param(inId, ioValue);
        return true;
    }
    JuceVelmoraLib::IPresetManager* GetConsolePresetManager() const override { return mPresetManager; }
    IPerformanceManager* GetConsolePerformanceManager() override { return mPerformanceManager; }
    void CollectMacroParamIds(std::unordered_set<ParamId>& outIds) const override
    {
        outIds.clear();
        for (const auto& [source, targets] : mMappings)
            outIds.insert(source);
    }
    bool GetMacroTarget(ParamId inSource, size_t inIndex, ParamId& outTarget) const override
    {
        const auto found = mMappings.find(inSource);
        if (found == mMappings.end() || inIndex >= found->second.size())
            return false;
        outTarget = found->second[inIndex];
        return true;
    }
    bool HasStandaloneHost() const override { return mStandalone; }
    void SendMidiToStandaloneHost(const uint8_t* inBytes, size_t inSize) override
    {
        mMidi.emplace_back(inBytes, inBytes + inSize);
    }
    void SetSmoothPresetTransition(bool inOn) override { mSmoothTransitions.push_back(inOn); }
    uint32_t GetProductInstrumentKey() const override { return mProductKey; }
    // A console without an editor; the editor commands' tests give one.
    DeclarativeUI::UIBuilder* GetMainUIBuilder() const override { return nullptr; }
    DeclarativeUI::ViewComp* GetConsoleRootView() const override { return nullptr; }

    // Gives the parameter a value (a new one starts at it).
    void Param(ParamId inId, const ParamValue& inValue)
    {
        auto& param = mParams[inId];
        if (!param)
            param = std::make_unique<ConsoleParam>(inId, inValue);
        else
            param->Set(inValue);
    }
    // The MIDI sent so far as hex texts, one per message ("B0 40 7F").
    std::vector<std::string> MidiTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& message : mMidi)
        {
            std::string text;
            static constexpr char kDigits[] = "0123456789ABCDEF";
            for (const uint8_t byte : message)
            {
                if (!text.empty())
                    text += ' ';
                text += kDigits[byte >> 4];
                text += kDigits[byte & 15];
            }
            texts.push_back(text);
        }
        return texts;
    }

    std::array<uint32_t, 3> mInstruments{kConsoleInstrument, kConsolePartInstrument, 0};
    std::map<ParamId, std::unique_ptr<ConsoleParam>> mParams;
    std::vector<Change> mChanges;
    std::map<ParamId, std::vector<ParamId>> mMappings;
    uint32_t mProductKey = kConsoleInstrument;
    bool mStandalone = true;
    std::vector<std::vector<uint8_t>> mMidi;
    std::vector<bool> mSmoothTransitions;
    JuceVelmoraLib::IPresetManager* mPresetManager = nullptr;
    IPerformanceManager* mPerformanceManager = nullptr;
};

// A console over a fake controller, without its server.
struct ConsoleFixture
{
    FakeConsoleController mController;
    RemoteController mConsole{&mController, "console-tests", false};

    std::string Run(const std::string& inLine) { return mConsole.RunCommand(inLine); }
};

} // namespace Velmora::WrapperLib::Testing
