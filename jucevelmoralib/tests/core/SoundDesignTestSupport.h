#pragma once

// A preset library on a temporary database, opened by the real browser controller, for the
// sound-designer tools: presets are written where their identity puts them and get their rows.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerModeController.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::Testing {

// Whether the calling thread may touch message-thread state: it is the message thread or holds the
// message-manager lock.
inline bool MayTouchMessageThreadState()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->currentThreadHasLockedMessageManager();
}

// Records the presets the views ask to load.
class LoadRecordingBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    bool LoadPresetFromPath(bool /*inAsync*/, int32_t /*inSlot*/, const std::string& inPath, int32_t /*inReadOptions*/,
                            int32_t /*inExtra*/) override
    {
        mLoads.push_back(inPath);
        return true;
    }
    std::vector<std::string> mLoads;
    std::vector<int32_t> GetSelectedResultRows() const override
    {
        if (!MayTouchMessageThreadState())
            ++mUnlockedReads;
        return mSelected;
    }
    std::vector<int32_t> mSelected;
    std::vector<std::string> GetVisibleBankNames(int inFactorySelector, int inModeSelector,
                                                 int inInstrumentKey) override
    {
        if (!MayTouchMessageThreadState())
            ++mUnlockedReads;
        return PresetBrowserController::GetVisibleBankNames(inFactorySelector, inModeSelector, inInstrumentKey);
    }
    // Reads of the browser from a thread that held no message-manager lock.
    mutable std::atomic<int> mUnlockedReads{0};
};

class SoundDesignPresetManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() const override { return mSoundDesign; }
    bool IsValidatorMode() const override { return mValidator; }
    bool mSoundDesign = true;
    bool mValidator = false;

    // String preferences of slot 0, kept in memory.
    bool GetSlotStringPreference(std::string_view inKey, std::string& outValue, int /*inSlot*/) const override
    {
        if (!MayTouchMessageThreadState())
            ++mUnlockedPreferenceReads;
        const auto found = mStringPrefs.find(std::string(inKey));
        if (found == mStringPrefs.end())
            return false;
        outValue = found->second;
        return true;
    }
    void SetSlotStringPreference(std::string_view inKey, std::string_view inValue, bool /*inSave*/,
                                 int /*inSlot*/) override
    {
        mStringPrefs[std::string(inKey)] = std::string(inValue);
    }
    std::map<std::string, std::string> mStringPrefs;
    // Preference reads from a thread that held no message-manager lock.
    mutable std::atomic<int> mUnlockedPreferenceReads{0};

    // A scripted bank import; the database only counts what it is given.
    bool Import(const std::string&, std::vector<PresetData>& outPresets, std::vector<PresetDataId>&) override
    {
        outPresets = mImported;
        return mImportSucceeds;
    }
    std::vector<PresetDataId> AddPresetsToDataBase(const std::vector<PresetData>& inPresets, bool) override
    {
        mAdded += inPresets.size();
        return {};
    }
    std::vector<PresetData> mImported;
    bool mImportSucceeds = false;
    size_t mAdded = 0;

    // The current instrument's parameters, by id = index.
    std::vector<uint32_t> GetParamIds(int /*inPart*/, int /*inSelector*/) const override
    {
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < mParamNames.size(); ++i)
            ids.push_back(i);
        return ids;
    }
    std::string GetParamName(uint32_t inId) const override
    {
        return inId < mParamNames.size() ? mParamNames[inId] : "";
    }
    std::vector<std::string> mParamNames;

    // Preset writes can be made to fail, as on a full disk.
    bool WritePresetFile(const std::string& inPath, const PresetData& inPreset) override
    {
        return !mFailPresetWrites && IPresetManager::WritePresetFile(inPath, inPreset);
    }
    bool mFailPresetWrites = false;
    // Called before each preset file is read (on the reading thread).
    bool ReadPresetFile(const std::string& inPath, PresetData& outPreset, int inOptions) override
    {
        if (mBeforeRead)
            mBeforeRead();
        return IPresetManager::ReadPresetFile(inPath, outPreset, inOptions);
    }
    std::function<void()> mBeforeRead;
    // The instruments whose presets had their samples checked.
    void ValidatePresetSamples(PresetReportStore&, const PresetData& inPreset) override
    {
        mSampleChecks.push_back(inPreset.mId.mInstrumentKey);
    }
    std::vector<int32_t> mSampleChecks;

    // The instrument's state: the last preset applied; the macro services record their calls.
    bool ApplyPresetAsState(const PresetData& inPreset) override
    {
        if (!mApplySucceeds)
            return false;
        mState = inPreset;
        return true;
    }
    PresetData GetStatePresetData() override { return mState; }
    bool ReloadMacrosForPart(int inPart, int inMacro, bool inSingle) override
    {
        mMacroCalls.push_back("reload " + std::to_string(inPart) + " " + std::to_string(inMacro) + " " +
                              std::to_string(inSingle));
        return true;
    }
    bool GenerateMacrosForPart(int inPart, int inMacro, bool inSingle) override
    {
        mMacroCalls.push_back("generate " + std::to_string(inPart) + " " + std::to_string(inMacro) + " " +
                              std::to_string(inSingle));
        return true;
    }
    bool mApplySucceeds = true;
    PresetData mState;
    std::vector<std::string> mMacroCalls;

    // The files each preset takes into an export, answered by the test.
    void CollectFilesToExport(PresetData& ioPreset, std::vector<PresetFileToExport>& ioFiles, bool inInApp) override
    {
        if (mCollect)
            mCollect(ioPreset, ioFiles, inInApp);
    }
    PresetFilesSource mCollect;

    // The instruments whose parameter descriptions were asked for, in order.
    bool LoadInstrumentParameterFile(int32_t inInstrumentKey) override
    {
        mLoadedDescriptions.push_back(inInstrumentKey);
        return true;
    }
    std::vector<int32_t> mLoadedDescriptions;

    // The bank archives asked for (one line per preset); as the archive writer, asks the collector given
    // for each preset's files, on the archive's own copy.
    bool ExportPresets(const std::string& inPath, const std::vector<PresetData>& inPresets,
                       const PresetFilesCollector& inCollectFiles, std::string& outError) override
    {
        if (inPresets.empty())
        {
            outError = "Cannot export an empty preset list";
            return false;
        }
        std::ofstream archive(inPath, std::ios::trunc);
        for (PresetData preset : inPresets)
        {
            std::vector<PresetFileToExport> files;
            if (inCollectFiles)
                inCollectFiles(preset, files);
            archive << preset.mId.mName << "\n";
        }
        return archive.good();
    }
};

// The effect whose variations the browser does not list with the longest list of names (0 when none):
// a product key under which the utilities offer the variation conversion.
inline uint32_t HiddenVariationsEffect()
{
    uint32_t best = 0;
    for (uint32_t key = 1; key < kInstrumentCount; ++key)
        if (const InstrumentVariationInfo* variations = FindInstrumentVariations(key);
            IsEffectInstrument(key) && variations != nullptr && !variations->mSeparateEntries &&
            (best == 0 || variations->mVariationNames.size() > FindInstrumentVariations(best)->mVariationNames.size()))
            best = key;
    return best;
}

// Every finding as "kind: message [path]", for failure messages.
inline std::string DescribeFindings(const SoundDesignManager::PresetCheckResultContainer& inContainer)
{
    std::string text;
    for (const auto& [kind, list] : inContainer.GetEntries())
        for (const auto& finding : list)
            text += std::to_string(kind) + ": " + finding.mMessage + " [" + finding.mKeyPath + "]\n";
    return text;
}

class SoundDesignLibrary : public ::testing::Test
{
protected:
    SoundDesignLibrary()
    {
        auto browser = std::make_unique<LoadRecordingBrowser>((mFolder / "db.db3").string(), &mManager,
                                                              std::vector<std::string>{"Tessary V2"});
        mBrowser = browser.get();
        mManager.SetPresetBrowserController(std::move(browser));
        mBrowser->Initialize(false, false, false);
        const std::string folder = mFolder.Path().filename().string();
        mPack = "Pack Q" + folder.substr(folder.size() - 6);
    }

    ~SoundDesignLibrary() override
    {
        mController.reset();
        std::error_code error;
        for (const char* side : {"Factory", "User"})
            std::filesystem::remove_all(InstrumentFolder() + "/" + side + "/" + mPack, error);
    }

    std::string InstrumentFolder() const
    {
        return mBrowser->GetModel()->mPresetsFolder + "/" + GetInstrumentNameFromKey(13, true);
    }

    // A factory preset of the product that passes every rule of the pack.
    PresetData Clean(const std::string& inName) const
    {
        PresetData preset;
        preset.mId = PresetDataId(inName, mPack, 0);
        preset.mId.mInstrumentKey = 13;
        preset.mId.mFactory = true;
        preset.mId.mType = "Template";
        preset.mId.mSoundDesigner = "Ann Smith";
        preset.mId.mComment = "A warm and slowly moving pad for the evening.";
        preset.mId.mCharacteristics = {{"Characteristics", {"Analog"}}};
        // Instrument 13's own routing rules are satisfied.
        preset.mFloatValues = {{"Voice1_ModSlot1_src", 11.0f / 27}, {"Voice1_ModSlot1_dest", 7.0f / 47},
                               {"Voice1_ModSlot2_src", 12.0f / 27}, {"Voice1_ModSlot2_dest", 10.0f / 47},
                               {"Voice1_ModSlot3_src", 16.0f / 27}, {"Voice1_ModSlot3_dest", 7.0f / 47}};
        return preset;
    }

    std::string Write(const PresetData& inPreset)
    {
        const std::string path = mBrowser->GetPresetFilePath(inPreset.mId);
        EXPECT_TRUE(WritePresetFile(path, inPreset)) << path;
        EXPECT_GT(mBrowser->GetModel()->AddOrUpdatePreset(inPreset.mId, path, 0), 0);
        return path;
    }

    bool HasRow(const std::string& inPath) { return !mBrowser->GetModel()->GetPresetKeyFromPath(inPath).empty(); }

    SoundDesignManager::SoundDesignerModeController& Controller()
    {
        if (mController == nullptr)
        {
            mController = std::make_unique<SoundDesignManager::SoundDesignerModeController>(mManager, 13);
            mController->SetSpellChecker(nullptr);
            mController->SetValidationContent({{"Ann Smith"}, {}});
            mController->SetScope(false, false, mPack);
        }
        return *mController;
    }

    Velmora::Testing::LogCapture mLog;
    Velmora::Testing::TempFolder mFolder{"sounddesign"};
    SoundDesignPresetManager mManager;
    LoadRecordingBrowser* mBrowser = nullptr;
    std::string mPack;
    std::unique_ptr<SoundDesignManager::SoundDesignerModeController> mController;
};

} // namespace Velmora::JuceVelmoraLib::Testing
