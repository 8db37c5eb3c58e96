#pragma once

// What the hardware-controller tests share: a clock moved by hand behind every controller timer, and
// a recording edit controller with its browser.

#include "Midi/Controllers/ControllerTimers.h"
#include "Midi/HardwareControllerHost.h"

#include "Params/ItemList.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamListenerRegistry.h"

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib::Testing {

// Installed for its lifetime: every controller timer made meanwhile runs on this clock. Periodic
// like JUCE's; timers due at the same time fire in the order they were started.
class ManualControllerClock final : public ControllerTimers::Source
{
public:
    ManualControllerClock() { ControllerTimers::SetSource(this); }
    ~ManualControllerClock() override { ControllerTimers::SetSource(nullptr); }
    ManualControllerClock(const ManualControllerClock&) = delete;
    ManualControllerClock& operator=(const ManualControllerClock&) = delete;

    std::unique_ptr<ControllerTimers> Make(ControllerTimers::Callback inCallback) override
    {
        return std::make_unique<Timers>(*this, std::move(inCallback));
    }

    int64_t Now() const noexcept { return mNow; }

    void Advance(int64_t inMilliseconds)
    {
        const int64_t target = mNow + inMilliseconds;
        for (;;)
        {
            Timers* owner = nullptr;
            int id = 0;
            Entry* next = nullptr;
            for (Timers* timers : mAll)
                for (auto& [timerId, entry] : timers->mEntries)
                    if (entry.due <= target && (next == nullptr || entry.due < next->due ||
                                                (entry.due == next->due && entry.order < next->order)))
                    {
                        owner = timers;
                        id = timerId;
                        next = &entry;
                    }
            if (next == nullptr)
                break;
            mNow = next->due;
            next->due += next->interval;
            const ControllerTimers::Callback callback = owner->mCallback;
            callback(id);
        }
        mNow = target;
    }

private:
    struct Entry
    {
        int64_t interval = 0;
        int64_t due = 0;
        uint64_t order = 0;
    };

    class Timers final : public ControllerTimers
    {
    public:
        Timers(ManualControllerClock& ioClock, Callback inCallback) : mClock(ioClock), mCallback(std::move(inCallback))
        {
            mClock.mAll.insert(this);
        }
        ~Timers() override { mClock.mAll.erase(this); }
        void Start(int inTimerId, int inIntervalMs) override
        {
            mEntries[inTimerId] = {inIntervalMs, mClock.mNow + inIntervalMs, ++mClock.mOrder};
        }
        void Stop(int inTimerId) override { mEntries.erase(inTimerId); }
        bool IsRunning(int inTimerId) const override { return mEntries.contains(inTimerId); }

        ManualControllerClock& mClock;
        Callback mCallback;
        std::map<int, Entry> mEntries;
    };

    std::set<Timers*> mAll;
    int64_t mNow = 0;
    uint64_t mOrder = 0;
};

// The preset browser as a record of what the hardware asked of it, with scripted answers.
class FakeHardwareBrowser : public IHardwareBrowser
{
public:
    JuceVelmoraLib::PresetDataId MoveSelection(int32_t inSteps) override
    {
        mCalls.push_back("MoveSelection " + std::to_string(inSteps));
        return mSelected;
    }
    JuceVelmoraLib::PresetDataId GetSelectedPresetId() override { return mSelected; }
    JuceVelmoraLib::PresetDataId GetResultRowId(int32_t inRow) override
    {
        return inRow >= 0 && static_cast<size_t>(inRow) < mRows.size() ? mRows[static_cast<size_t>(inRow)]
                                                                       : JuceVelmoraLib::PresetDataId();
    }
    void LoadSelectedResult() override { mCalls.push_back("LoadSelectedResult"); }
    bool LoadPresetFromPath(int32_t inMode, int32_t inSlot, const std::string& inPath, int32_t inFlags,
                            bool /*inAsync*/) override
    {
        mCalls.push_back("LoadPresetFromPath " + std::to_string(inMode) + " " + std::to_string(inSlot) + " '" + inPath +
                         "' " + std::to_string(inFlags));
        return true;
    }
    void SetCurrentPresetFavorite(bool inLiked) override { mCalls.push_back("Favorite " + std::to_string(inLiked)); }
    bool IsPlaylistActive() override { return mPlaylistActive; }
    JuceVelmoraLib::BrowseDisplay MoveFilterSelection(int32_t inSteps, float /*inFraction*/, bool /*inFlag*/) override
    {
        mCalls.push_back("MoveFilterSelection " + std::to_string(inSteps));
        return mFilter;
    }
    JuceVelmoraLib::BrowseDisplay GetCurrentFilterInfo() override { return mFilter; }
    void SetCurrentFilterCategory(int32_t inCategory, bool /*inFlag*/) override
    {
        mCalls.push_back("SetCurrentFilterCategory " + std::to_string(inCategory));
    }
    void BrowseBanks() override { mCalls.push_back("BrowseBanks"); }
    void ClearAllFilters(bool inOneMore) override { mCalls.push_back("ClearAllFilters " + std::to_string(inOneMore)); }
    void StopFilterBrowsing(bool inApply) override
    {
        mCalls.push_back("StopFilterBrowsing " + std::to_string(inApply));
    }
    void ApplyFilterEntry() override { mCalls.push_back("ApplyFilterEntry"); }
    bool IsFilterBrowsing() override { return mFilterBrowsing; }
    void SetGenreTitle(const std::string& inTitle) override { mCalls.push_back("SetGenreTitle " + inTitle); }
    int32_t GetTargetPart() override { return mTargetPart; }
    bool SyncPartSelection(int32_t inPart) override
    {
        mCalls.push_back("SyncPartSelection " + std::to_string(inPart));
        return true;
    }

    std::vector<std::string> GetPlaylistNames() override { return mPlaylists; }
    int32_t GetHotswappedSlot() override { return mHotswappedSlot; }
    void SetKeyboardSettingsActive(bool inOn) override
    {
        mCalls.push_back("KeyboardSettingsActive " + std::to_string(inOn));
    }
    void SetEditPresetActive(bool inOn) override { mCalls.push_back("EditPresetActive " + std::to_string(inOn)); }
    void ClearCurrentPreset() override { mCalls.push_back("ClearCurrentPreset"); }
    void FilterPresetList(bool inRunQuery, bool inReselect) override
    {
        mCalls.push_back("FilterPresetList " + std::to_string(inRunQuery) + " " + std::to_string(inReselect));
    }
    // What the fakes of these tests leave alone: nothing recorded, the answers of a browser without
    // selection, playlist texts, view or part slots.
    void EnsureSelection() override {}
    bool HasFilterSelection() override { return false; }
    std::optional<std::pair<std::string, int32_t>> GetCurrentFilterCategory() override { return std::nullopt; }
    bool UsesPartSlots() override { return false; }
    std::string GetPlaylistTitle() override { return {}; }
    std::pair<std::string, std::string> GetPlaylistCurrentTexts() override { return {}; }
    std::string GetPlaylistHighlightedEntryText() override { return {}; }
    std::string GetPlaylistSelectedEntryText() override { return {}; }
    bool HasBrowserView() override { return false; }
    bool IsFilterPanelShown() override { return false; }
    bool IsSecondPanelShown() override { return false; }
    void OpenFilterPanel() override {}
    void SetLikedFilter(bool /*inOn*/) override {}
    std::string GetCanonicalInstrumentName(const std::string& inName) override { return inName; }
    std::vector<std::string> GetFilterItemNames(FilterList inList) override { return mFilterNames[inList]; }
    std::vector<std::string> GetSubtypesOfType(const std::string& inType) override { return mSubtypes[inType]; }
    int32_t GetFilterItemIndex(FilterList inList, const std::string& inName) override
    {
        const std::vector<std::string>& names = mFilterNames[inList];
        const auto found = std::find(names.begin(), names.end(), inName);
        return found != names.end() ? static_cast<int32_t>(found - names.begin()) : -1;
    }

    std::vector<std::string> mCalls;
    JuceVelmoraLib::PresetDataId mSelected;
    // The result rows, by position.
    std::vector<JuceVelmoraLib::PresetDataId> mRows;
    JuceVelmoraLib::BrowseDisplay mFilter;
    bool mPlaylistActive = false;
    bool mFilterBrowsing = false;
    int32_t mTargetPart = 0;
    int32_t mHotswappedSlot = 0;
    std::vector<std::string> mPlaylists;
    std::map<FilterList, std::vector<std::string>> mFilterNames;
    std::map<std::string, std::vector<std::string>> mSubtypes;
};

// The edit controller as a table of named parameters, recording every write.
class FakeHardwareHost : public IHardwareControllerHost
{
public:
    // A float parameter, or one with items when texts are given.
    ParamId AddParam(const std::string& inName, float inValue = 0.0f, std::vector<std::string> inItems = {},
                     uint32_t inSlot = 0)
    {
        const ParamId id = MakeParamId(inSlot, static_cast<uint32_t>(mDescriptors.size()), true);
        ParamDescriptor& descriptor = mDescriptors[id];
        descriptor.mName = inName;
        if (!inItems.empty())
        {
            mItemLists.push_back(std::make_unique<ItemList>());
            mItemLists.back()->mTexts = std::move(inItems);
            descriptor.mItemList = mItemLists.back().get();
            descriptor.mHasItems = true;
        }
        mIds[{inSlot, inName}] = id;
        mValues[id] = ParamValue(inValue);
        return id;
    }
    // "Hardware Display" with its maximum size.
    ParamId AddDisplay(uint64_t inMaxSize = 256)
    {
        const ParamId id = AddParam("Hardware Display");
        mDescriptors[id].mDefaultValue = ParamValue(nullptr, 0);
        mDescriptors[id].mDataSize = inMaxSize;
        return id;
    }
    ParamDescriptor& Descriptor(ParamId inId) { return mDescriptors.at(inId); }

    // The bytes written to "Hardware Display", in order.
    std::vector<std::vector<uint8_t>> Displays() const
    {
        std::vector<std::vector<uint8_t>> displays;
        for (const auto& [name, value] : mWrites)
            if (name == "Hardware Display")
            {
                const auto* bytes = reinterpret_cast<const uint8_t*>(value.GetBytes());
                displays.emplace_back(bytes, bytes + value.GetSize());
            }
        return displays;
    }
    // The float values written to a parameter, in order.
    std::vector<float> Writes(const std::string& inName) const
    {
        std::vector<float> values;
        for (const auto& [name, value] : mWrites)
            if (name == inName)
                values.push_back(value.GetFloat());
        return values;
    }

    std::optional<ParamId> FindParam(std::string_view inName) const override { return FindSlotParam(0, inName); }
    std::optional<ParamId> FindSlotParam(uint32_t inSlot, std::string_view inName) const override
    {
        const auto found = mIds.find({inSlot, std::string(inName)});
        return found != mIds.end() ? std::optional<ParamId>(found->second) : std::nullopt;
    }
    const ParamDescriptor* GetDescriptor(ParamId inId) const override
    {
        const auto found = mDescriptors.find(inId);
        return found != mDescriptors.end() ? &found->second : nullptr;
    }
    float GetParamValue(ParamId inId) const override
    {
        const auto found = mValues.find(inId);
        return found != mValues.end() && found->second.IsFloat() ? found->second.GetFloat() : 0.0f;
    }
    std::string GetParamBytes(ParamId inId) const override
    {
        const auto found = mValues.find(inId);
        if (found == mValues.end())
            return {};
        return std::string(reinterpret_cast<const char*>(found->second.GetBytes()), found->second.GetSize());
    }
    // Recorded, then told to the parameter's listeners as the edit controller does.
    void SetParamValue(ParamId inId, const ParamValue& inValue) override
    {
        mValues[inId] = inValue;
        mWrites.emplace_back(mDescriptors.at(inId).mName, inValue);
        mListeners.Notify(inId, inValue, 2);
    }
    bool AddParamListener(ParamId inId, IParamListener& ioListener) override
    {
        return mDescriptors.contains(inId) && mListeners.AddListener(inId, ioListener);
    }
    std::string SaveCurrentPresetBackup() override
    {
        mCalls.push_back("SaveCurrentPresetBackup");
        return "/backups/" + std::to_string(++mBackups) + ".preset";
    }
    std::optional<MappedTarget> GetMappedTarget(ParamId inId) const override
    {
        const auto found = mMapped.find(inId);
        return found != mMapped.end() ? std::optional<MappedTarget>(found->second) : std::nullopt;
    }
    bool HasMacroManager() const override { return mHasMacroManager; }
    void SelectSlotFromHardware(int32_t inDisplayed, int32_t inSlot) override
    {
        mCalls.push_back("SelectSlot " + std::to_string(inDisplayed) + " " + std::to_string(inSlot));
    }
    bool CanUndo() const override { return mCanUndo; }
    bool CanRedo() const override { return mCanRedo; }
    bool HasPresetManager() const override { return mHasPresetManager; }
    JuceVelmoraLib::PresetData GetLoadedPreset() const override { return mLoaded; }
    bool IsPresetModified() const override { return mModified; }
    float GetMapControllerTabValue() const override { return mMapControllerTab; }
    std::string GetPresetPath(const JuceVelmoraLib::PresetDataId& inId) const override
    {
        return "/presets/" + inId.mBank + "/" + inId.mName;
    }
    IHardwareBrowser* GetBrowser() const override { return mBrowser.get(); }
    std::string GetSelectedControllerName() const override { return mDescription.mName; }
    const MidiControllerDesc* GetSelectedControllerDesc() const override
    {
        return mDescription.mName.empty() ? nullptr : &mDescription;
    }
    bool PortCanSpeak() const override { return mPortCanSpeak; }
    void PortSendSoftDisconnect() override { mCalls.push_back("SoftDisconnect"); }
    std::string GetHostName() const override { return mHostName; }
    void BrowsePresetFromHardware(int32_t inSteps, float /*inValue*/) override
    {
        mCalls.push_back("BrowsePreset " + std::to_string(inSteps));
    }
    void ValidatePresetFromHardware(bool inPressed) override
    {
        mCalls.push_back("ValidatePreset " + std::to_string(inPressed));
    }
    void BrowseFilterFromHardware(int32_t inSteps, float /*inValue*/, bool /*inFlag*/) override
    {
        mCalls.push_back("BrowseFilter " + std::to_string(inSteps));
    }
    void ValidateFilterFromHardware(bool inPressed) override
    {
        mCalls.push_back("ValidateFilter " + std::to_string(inPressed));
    }
    void ToggleLikedFromHardware(bool inStop) override { mCalls.push_back("ToggleLiked " + std::to_string(inStop)); }
    void ChangePartRange(int32_t inSteps) override { mCalls.push_back("ChangePartRange " + std::to_string(inSteps)); }
    void ShowHardwareText(const std::string& inText) override { mHardwareTexts.push_back(inText); }
    // Left alone by these tests: three slots, every parameter shown, no overwrite right, nothing
    // recorded.
    uint32_t GetSlotCount() const override { return 3; }
    bool IsShownOnHardware(ParamId /*inId*/) const override { return true; }
    bool CanOverwritePreset() const override { return false; }
    bool AllowsFactoryOverwrite() const override { return false; }
    bool HasPortName() const override { return mHasPortName; }
    void ChangePartOctave(int32_t /*inPart*/, int32_t /*inSteps*/, bool /*inFlag*/) override {}
    void ChangePartMidiChannel(int32_t /*inPart*/, int32_t /*inSteps*/) override {}
    void AnnounceForAccessibility(const std::string& /*inText*/) override {}
    void ShowBrowserView() override {}

    MidiControllerDesc mDescription;
    JuceVelmoraLib::PresetData mLoaded;
    bool mHasPresetManager = true;
    bool mHasMacroManager = true;
    bool mModified = false;
    float mMapControllerTab = 0.0f;
    bool mCanUndo = false;
    bool mCanRedo = false;
    bool mPortCanSpeak = true;
    bool mHasPortName = false;
    std::string mHostName = "Some DAW";
    std::map<ParamId, MappedTarget> mMapped;
    std::unique_ptr<FakeHardwareBrowser> mBrowser = std::make_unique<FakeHardwareBrowser>();
    std::vector<std::string> mCalls;
    std::vector<std::string> mHardwareTexts;
    std::vector<std::pair<std::string, ParamValue>> mWrites;
    int mBackups = 0;

private:
    ParamListenerRegistry mListeners;
    std::map<std::pair<uint32_t, std::string>, ParamId> mIds;
    std::map<ParamId, ParamDescriptor> mDescriptors;
    std::map<ParamId, ParamValue> mValues;
    std::vector<std::unique_ptr<ItemList>> mItemLists;
};

// A named slot or signal of a component, action or browser, as the description's connections reach it;
// an unknown name throws.
template <class Signature> std::function<Signature> SlotOf(DeclarativeUI::Slots& ioSlots, const std::string& inName)
{
    DeclarativeUI::SignalInfo info;
    if (!ioSlots.GetSlot(inName, info))
        throw std::logic_error("no slot " + inName);
    return boost::any_cast<std::function<Signature>>(info.value);
}

template <class Signature>
boost::signals2::signal<Signature>& SignalOf(DeclarativeUI::Signals& ioSignals, const std::string& inName)
{
    DeclarativeUI::SignalInfo info;
    if (!ioSignals.GetSignal(inName, info))
        throw std::logic_error("no signal " + inName);
    return *boost::any_cast<boost::signals2::signal<Signature>*>(info.value);
}

// Bytes as upper-case hexadecimal pairs separated by blanks.
inline std::string Hex(const std::vector<uint8_t>& inBytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const uint8_t byte : inBytes)
    {
        if (!text.empty())
            text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

} // namespace Velmora::WrapperLib::Testing
