#pragma once

#include "jucevelmoralib/src/core/Preset/IPresetController.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"

#include "basictools/testing/ManualMessageQueue.h"

#include <nlohmann/json.hpp>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib::Testing {

// The message thread of a test: the thread that made it.
using TestMessageQueue = Velmora::Testing::ManualMessageQueue;

// A listener that writes down what it was told and on which thread.
class RecordingListener : public IPresetManager::IListener
{
public:
    struct Call
    {
        const RecordingListener* mListener;
        std::string mWhat;
        PresetDataId mId;
        int mSlot = 0;
        int mPart = 0;
        std::thread::id mThread;
    };

    explicit RecordingListener(std::vector<Call>& ioCalls) : mCalls(ioCalls) {}

    void OnPresetManagerChanged() override { Record("manager"); }
    void OnCurrentPresetChanged() override { Record("current"); }
    void OnPresetLoadingDone() override { Record("loadingDone"); }
    void OnPresetPartChanged(const PresetDataId& inId, int inSlot, int inPart) override
    {
        Record("part", inId, inSlot, inPart);
    }
    void OnPresetModifiedChanged() override { Record("modified"); }

    std::function<void()> mOnCall;

private:
    void Record(std::string inWhat, const PresetDataId& inId = {}, int inSlot = 0, int inPart = 0)
    {
        mCalls.push_back({this, std::move(inWhat), inId, inSlot, inPart, std::this_thread::get_id()});
        if (mOnCall)
            mOnCall();
    }

    std::vector<Call>& mCalls;
};

// The edit controller's face with a table of parameters. Identifiers follow the controller's rule
// (slot x 1,000,000 + index, top bit for internal parameters).
class FakePresetController : public IPresetController
{
public:
    static constexpr uint32_t kInternalBit = 0x80000000u;

    struct Param
    {
        PresetParamInfo mInfo;
        float mValue = 0.0f;
        std::string mBytes;
        int32_t mItems = 0;
    };
    struct Write
    {
        uint32_t mId;
        float mValue;
        std::string mBytes;
        int32_t mSource;
        bool operator==(const Write&) const = default;
    };

    // Adds a float parameter to the slot's table.
    uint32_t AddParam(uint32_t inSlot, std::string inName, float inValue, float inDefault = 0.0f,
                      bool inInternal = false, uint64_t inFlags = 0, int32_t inItems = 0)
    {
        const uint32_t id =
            (inInternal ? kInternalBit : 0u) + inSlot * 1'000'000u + static_cast<uint32_t>(mSlotIds[inSlot].size());
        Param param;
        param.mInfo.mName = std::move(inName);
        param.mInfo.mDisplayName = "Display " + param.mInfo.mName;
        param.mInfo.mGroup = 3;
        param.mInfo.mBehaviourFlags = inFlags;
        param.mInfo.mInternal = inInternal;
        param.mInfo.mDefaultValue = inDefault;
        param.mValue = inValue;
        param.mItems = inItems;
        mParams[id] = std::move(param);
        mSlotIds[inSlot].push_back(id);
        return id;
    }
    uint32_t AddDataParam(uint32_t inSlot, std::string inName, std::string inBytes)
    {
        const uint32_t id = AddParam(inSlot, std::move(inName), 0.0f);
        mParams[id].mInfo.mIsData = true;
        mParams[id].mBytes = std::move(inBytes);
        return id;
    }

    //--- IPresetController
    void SetPresetLoadingFlag(bool inLoading) override
    {
        mLoading = inLoading;
        mCalls.push_back(inLoading ? "loading on" : "loading off");
    }
    bool IsPresetLoadingFlagSet() const override { return mLoading; }
    // Builders live above this library: the fake only records the ask.
    void NewUIBuilder(int32_t inSlot, DeclarativeUI::SmartComponent& /*ioRoot*/,
                      std::unique_ptr<DeclarativeUI::UIBuilder>& /*outBuilder*/) override
    {
        mCalls.push_back("builder " + std::to_string(inSlot));
    }
    DeclarativeUI::UIBuilder* GetCurrentUIBuilder() const override { return mCurrentUIBuilder; }
    bool IsRestoringState() const override { return mRestoring; }
    bool IsEngineChanging() const override { return mEngineChanging; }
    void BeginPresetChangeRecord(int32_t inKind) override { mCalls.push_back("begin " + std::to_string(inKind)); }
    void EndPresetChangeRecord() override { mCalls.push_back("end"); }

    std::optional<uint32_t> FindParamIdByName(std::string_view inName, uint32_t inSlot) const override
    {
        for (const uint32_t id : SlotIds(inSlot))
            if (mParams.at(id).mInfo.mName == inName)
                return id;
        return std::nullopt;
    }
    std::optional<uint32_t> FindReservedInternalParamId(uint32_t inNumber, uint32_t inSlot) const override
    {
        const auto found = mReserved.find({inNumber, inSlot});
        return found != mReserved.end() ? std::optional<uint32_t>(found->second) : std::nullopt;
    }
    std::vector<uint32_t> GetParamIds(uint32_t inSlot) const override { return SlotIds(inSlot); }
    std::optional<PresetParamInfo> GetParamInfo(uint32_t inId) const override
    {
        const auto found = mParams.find(inId);
        return found != mParams.end() ? std::optional<PresetParamInfo>(found->second.mInfo) : std::nullopt;
    }
    int32_t GetParamItemCount(uint32_t inId) const override
    {
        const auto found = mParams.find(inId);
        return found != mParams.end() ? found->second.mItems : 0;
    }
    std::optional<float> GetParamFloat(uint32_t inId) const override
    {
        const auto found = mParams.find(inId);
        return found != mParams.end() ? std::optional<float>(found->second.mValue) : std::nullopt;
    }
    std::optional<std::string> GetParamBytes(uint32_t inId) const override
    {
        const auto found = mParams.find(inId);
        return found != mParams.end() ? std::optional<std::string>(found->second.mBytes) : std::nullopt;
    }
    bool SetParamFloat(uint32_t inId, float inValue, int32_t inSource) override
    {
        mWrites.push_back({inId, inValue, {}, inSource});
        if (auto found = mParams.find(inId); found != mParams.end())
            found->second.mValue = inValue;
        return true;
    }
    bool SetParamBytes(uint32_t inId, std::string_view inBytes, int32_t inSource) override
    {
        mWrites.push_back({inId, 0.0f, std::string(inBytes), inSource});
        if (auto found = mParams.find(inId); found != mParams.end())
            found->second.mBytes = std::string(inBytes);
        return true;
    }
    bool IsMappingChanged() const override { return mMappingChanged; }
    // No samples here: an export lists none, an import places none.
    void ExportPresetSamples(PresetData&, std::vector<PresetFileToExport>&, bool) override {}
    void ImportPresetSamples(PresetData&, std::vector<PresetFileToImport>&) override {}

    bool GetStringPreference(std::string_view inKey, std::string& outValue, uint32_t inSlot) const override
    {
        const auto found = mStringPrefs.find({inSlot, std::string(inKey)});
        if (found == mStringPrefs.end())
            return false;
        outValue = found->second;
        return true;
    }
    void SetStringPreference(std::string_view inKey, std::string_view inValue, uint32_t inSlot) override
    {
        mStringPrefs[{inSlot, std::string(inKey)}] = std::string(inValue);
    }
    bool GetFloatPreference(std::string_view inKey, float& outValue, uint32_t inSlot) const override
    {
        const auto found = mFloatPrefs.find({inSlot, std::string(inKey)});
        if (found == mFloatPrefs.end())
            return false;
        outValue = found->second;
        return true;
    }
    void SetFloatPreference(std::string_view inKey, float inValue, uint32_t inSlot) override
    {
        mFloatPrefs[{inSlot, std::string(inKey)}] = inValue;
    }
    void OnNamedValueChanged(std::string_view inKey, uint32_t inSlot) override
    {
        mCalls.push_back("changed " + std::string(inKey) + " " + std::to_string(inSlot));
    }
    bool SaveParamsToPreferences(uint32_t inSlot) override
    {
        mCalls.push_back("save " + std::to_string(inSlot));
        return true;
    }

    bool GetProductInformation(nlohmann::json& outInfo, int32_t inRecord) const override
    {
        if (inRecord != 13)
            return false;
        outInfo = {{"ResourcesUrl", "https://example.invalid/reinstall"}};
        return true;
    }
    void OnCurrentSlotSelected(int32_t inSlot) override { mCalls.push_back("slot " + std::to_string(inSlot)); }
    std::string GetSlotInstrumentName(uint32_t inSlot) const override
    {
        return inSlot == 0 ? "Tessary 2" : std::string();
    }

    // The rest answers as a controller with nothing to give: no engines, no instrument description,
    // no macros, no editor and no product hooks.
    IUndoSystem* FindUndoSystem() override { return nullptr; }
    IUndoSystemGetter* FindUndoSystemGetter() override { return nullptr; }
    void PrepareEnginesForLoad(uint32_t /*inSlot*/) override {}
    void SetSlotInstrument(uint32_t /*inSlot*/, uint32_t /*inInstrumentKey*/) override {}
    uint32_t WaitEndOfEngineSwap(const std::array<uint32_t, 3>& /*inInstruments*/, int32_t /*inTableSet*/) override
    {
        return 0;
    }
    uint32_t WaitEndOfSlotEngineSwap(uint32_t /*inSlot*/, uint32_t /*inInstrumentId*/, int32_t /*inTableSet*/) override
    {
        return 0;
    }
    void ReleaseSpareEngines() override {}
    void SwapLoadedSlotTables(uint32_t /*inSlot*/) override {}
    void SetSlotProcessingLock(bool /*inLock*/, uint32_t /*inSlot*/) override {}
    bool ApplyPresetToEngines(uint32_t /*inSlot*/) override { return true; }
    void CheckAllSamples(uint32_t /*inSlot*/) override {}
    void ReloadSlotMidiSettings(uint32_t /*inSlot*/) override {}
    void RequestSlotRefresh(uint32_t /*inSlot*/, int32_t /*inSource*/) override {}
    bool LoadInstrumentParameterFile(int32_t /*inInstrumentKey*/) override { return false; }
    std::string GetParameterDisplayName(int32_t /*inInstrumentKey*/, std::string_view inName) const override
    {
        return std::string(inName);
    }
    bool DescribeSampleValue(std::string_view /*inBytes*/, std::string& /*outText*/, int32_t& /*outFirst*/,
                             int32_t& /*outSecond*/) const override
    {
        return false;
    }
    std::optional<std::pair<std::string, std::string>> GetParameterDisplayNameAndValue(
        int32_t /*inInstrumentKey*/, std::string_view /*inName*/, float /*inValue*/,
        std::string_view /*inVersion*/) const override
    {
        return std::nullopt;
    }
    std::string GetParamNameFromDisplayName(std::string_view /*inDisplayName*/) const override { return {}; }
    bool ApplyPresetAsState(const PresetData& /*inPreset*/) override { return false; }
    void BeginBrowserLoad(int32_t /*inValue*/) override {}
    bool RepairMacroValues(int32_t /*inInstrumentKey*/) override { return false; }
    bool GenerateMacrosForPart(int32_t /*inPart*/, int32_t /*inMacro*/, bool /*inSingle*/) override { return false; }
    bool ReloadMacrosForPart(int32_t /*inPart*/, int32_t /*inMacro*/, bool /*inSingle*/) override { return false; }
    bool LoadCurrentMappingSlot() override { return false; }
    IControllerView* GetControllerView() const override { return nullptr; }
    void SelectMidiControllerByName(std::string_view /*inName*/) override {}
    bool HidesCharacteristicSets() const override { return false; }
    bool AreRecommendationsAvailable() const override { return false; }
    std::unique_ptr<ISysexConverter> CreateSysexConverter() const override { return nullptr; }
    void DumpNks2Description() override {}
    void ShowNKS2Viewer() override {}
    void ShowHardwareText(std::string_view /*inText*/) override {}
    void SetDemoSongUrl(std::string_view /*inUrl*/) override {}
    void UpdatePurchasablePacks() override {}
    void NotifyPresetDatabaseChanged() override {}

    std::map<uint32_t, Param> mParams;
    std::map<uint32_t, std::vector<uint32_t>> mSlotIds;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> mReserved;
    std::map<std::pair<uint32_t, std::string>, std::string> mStringPrefs;
    std::map<std::pair<uint32_t, std::string>, float> mFloatPrefs;
    std::vector<Write> mWrites;
    std::vector<std::string> mCalls;
    bool mLoading = false;
    bool mRestoring = false;
    DeclarativeUI::UIBuilder* mCurrentUIBuilder = nullptr;
    bool mEngineChanging = false;
    bool mMappingChanged = false;

private:
    std::vector<uint32_t> SlotIds(uint32_t inSlot) const
    {
        const auto found = mSlotIds.find(inSlot);
        return found != mSlotIds.end() ? found->second : std::vector<uint32_t>{};
    }
};

} // namespace Velmora::JuceVelmoraLib::Testing
