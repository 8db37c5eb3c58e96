#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerModeController.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetCheckMessages.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"
#include "jucevelmoralib/src/core/SoundDesign/SamplesDescription.h"
#include "jucevelmoralib/src/tools/SoundDesign/BottomInfoBar.h"
#include "jucevelmoralib/src/tools/Tutorials/SpellChecker.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace fs = std::filesystem;

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

namespace {

constexpr int kPresetDataVersionLimit = 8;

// The tutorials' Hunspell dictionary, seen through the validator's interface.
class HunspellDictionary : public ISpellDictionary
{
public:
    explicit HunspellDictionary(std::unique_ptr<Tutorials::SpellChecker> inChecker) : mChecker(std::move(inChecker)) {}
    bool IsCorrect(const std::string& inWord) const override { return mChecker->IsCorrect(inWord); }
    std::vector<std::string> Suggest(const std::string& inWord) const override { return mChecker->Suggest(inWord); }

private:
    std::unique_ptr<Tutorials::SpellChecker> mChecker;
};

std::unique_ptr<ISpellDictionary> LoadDictionary()
{
    const auto find = [](const char* inName)
    {
        std::string path;
        Resources::GetInstance().FindFile(inName, path, false, true);
        return path;
    };
    auto checker = Tutorials::SpellChecker::Create(find("dictionary/en_US.aff"), find("dictionary/en_US.dic"),
                                                   find("dictionary/en_US_velmora.dic"));
    if (checker == nullptr)
        return nullptr;
    return std::make_unique<HunspellDictionary>(std::move(checker));
}

bool IsMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

std::string Canonical(const std::string& inPath)
{
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(inPath, error);
    return error ? inPath : canonical.string();
}

} // namespace

// One job at a time; a stop asked through the thread also releases a message-manager lock it waits for.
class SoundDesignerModeController::Worker : public juce::Thread
{
public:
    Worker(SoundDesignerModeController& inOwner, std::function<void()> inTask)
        : juce::Thread("Sound design job"), mOwner(inOwner), mTask(std::move(inTask))
    {
    }
    ~Worker() override { stopThread(-1); }

    void run() override
    {
        try
        {
            mTask();
        }
        catch (const std::exception& inError)
        {
            VLOG("common", CLog::kError, "Sound design job failed: ", inError.what());
            mOwner.SetStatus(inError.what(), kStatusError);
        }
        catch (...)
        {
            mOwner.SetStatus("The job failed", kStatusError);
        }
        mTask = nullptr;
        mOwner.mWorkerBusy.store(false);
        mOwner.mTaskState.store(Finished);
    }

private:
    SoundDesignerModeController& mOwner;
    std::function<void()> mTask;
};

SoundDesignerModeController::SoundDesignerModeController(IPresetManager& inPresetManager, int32_t inInstrumentKey)
    : mPresetManager(inPresetManager),
      mInstrumentKey(inInstrumentKey),
      mIssues(GetPresetsFolder()),
      mWarnings(mIssues.GetRootFolder()),
      mSpellChecker(LoadDictionary())
{
    mResourcesFolder = Resources::GetInstance().GetResourcesFolder();
    mAllPresetsSource = [this] { return GetAllPresets(); };
    mCollectFilesToExport = [this](PresetData& ioPreset, std::vector<PresetFileToExport>& ioFiles, bool inInApp)
    { mPresetManager.CollectFilesToExport(ioPreset, ioFiles, inInApp); };
}

SoundDesignerModeController::~SoundDesignerModeController()
{
    StopWorker();
}

void SoundDesignerModeController::StopWorker()
{
    mTaskState.store(Stopped);
    if (mWorker != nullptr)
    {
        mWorker->signalThreadShouldExit();
        mWorker->waitForThreadToExit(-1);
        mWorker.reset();
    }
}

void SoundDesignerModeController::AddObserver(ObserverSoundDesigner* inObserver)
{
    mObservers.push_back(inObserver);
}

void SoundDesignerModeController::RemoveObserver(ObserverSoundDesigner* inObserver)
{
    std::erase(mObservers, inObserver);
}

void SoundDesignerModeController::NotifyTaskEnded()
{
    // An observer may leave (or join) while the others are told.
    const std::vector<ObserverSoundDesigner*> observers = mObservers;
    for (ObserverSoundDesigner* observer : observers)
        if (std::find(mObservers.begin(), mObservers.end(), observer) != mObservers.end())
            observer->OnTaskEnded(mCurrentTab);
}

void SoundDesignerModeController::NotifyPresetSourceChanged()
{
    const std::vector<ObserverSoundDesigner*> observers = mObservers;
    for (ObserverSoundDesigner* observer : observers)
        if (std::find(mObservers.begin(), mObservers.end(), observer) != mObservers.end())
            observer->OnPresetSourceChanged();
}

void SoundDesignerModeController::RunTask(std::function<void()> inTask, bool inInWorkerThread)
{
    if (!inInWorkerThread)
    {
        mProgress.store(0.0);
        mTaskState.store(Running);
        RefreshInfoBar();
        try
        {
            inTask();
        }
        catch (const std::exception& inError)
        {
            SetStatus(inError.what(), kStatusError);
        }
        NotifyTaskEnded();
        mTaskState.store(Finished);
        return;
    }
    int expected = Idle;
    if (mTaskState.compare_exchange_strong(expected, Running))
    {
        if (mWorker != nullptr)
            mWorker->waitForThreadToExit(-1);
        mWorker = std::make_unique<Worker>(*this, std::move(inTask));
        mProgress.store(0.0);
        mWorkerBusy.store(true);
        RefreshInfoBar();
        if (!mWorker->startThread())
        {
            mWorkerBusy.store(false);
            mWorker.reset();
            SetStatus("The job could not be started", kStatusError);
            mTaskState.store(Finished);
        }
        return;
    }
    if (expected == Running)
    {
        SetStatus(kTaskRunningText, kStatusNotice);
        RefreshInfoBar();
    }
}

void SoundDesignerModeController::RefreshInfoBar()
{
    if (IsMessageThread() && mInfoBar != nullptr)
        mInfoBar->Wake();
}

bool SoundDesignerModeController::ShouldStop() const
{
    return mTaskState.load() == Stopped || IsWorkerExiting();
}

bool SoundDesignerModeController::IsWorkerExiting() const
{
    return mWorker != nullptr && mWorker->getThreadId() == juce::Thread::getCurrentThreadId() &&
           mWorker->threadShouldExit();
}

bool SoundDesignerModeController::WithMessageLock(const std::function<void()>& inAction)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || manager->isThisTheMessageThread())
    {
        inAction();
        return true;
    }
    // The action runs on the message thread while this thread waits, in place of JUCE's message-manager
    // lock, whose message may still signal the lock's event after the waiting thread got the lock and
    // left the scope that held it. The call's state is shared: a call the job gave up on does nothing.
    struct Call
    {
        std::mutex mMutex;
        std::condition_variable mDone;
        const std::function<void()>* mAction = nullptr;
        bool mFinished = false;
    };
    const auto call = std::make_shared<Call>();
    call->mAction = &inAction;
    if (!juce::MessageManager::callAsync(
            [call]
            {
                const std::lock_guard lock(call->mMutex);
                if (call->mAction == nullptr)
                    return;
                (*call->mAction)();
                call->mFinished = true;
                call->mDone.notify_all();
            }))
        return false;
    juce::Thread* const thread = juce::Thread::getCurrentThread();
    std::unique_lock lock(call->mMutex);
    while (!call->mFinished)
    {
        if (thread != nullptr && thread->threadShouldExit())
        {
            call->mAction = nullptr;
            return false;
        }
        call->mDone.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<std::string> SoundDesignerModeController::GetPresetFilePaths(const std::vector<PresetDataId>& inIds) const
{
    std::vector<std::string> paths(inIds.size());
    PresetBrowserController* browser = mPresetManager.GetPresetBrowserController();
    WithMessageLock(
        [&]
        {
            for (size_t i = 0; i < inIds.size(); ++i)
                paths[i] = browser->GetPresetFilePath(inIds[i], true);
        });
    return paths;
}

std::optional<std::string> SoundDesignerModeController::ReplacePresetFile(const PresetData& inPreset,
                                                                          const std::string& inOldPath)
{
    PresetBrowserController* browser = mPresetManager.GetPresetBrowserController();
    const std::string oldPath = inOldPath.empty() ? std::string() : Canonical(inOldPath);
    std::optional<std::string> saved;
    if (!WithMessageLock(
            [&]
            {
                // The save writes where the identity puts the file: another preset there would be lost.
                const std::string target = mPresetManager.GetPresetFilePathOfId(inPreset.mId);
                std::error_code error;
                if (!target.empty() && Canonical(target) != oldPath && fs::exists(target, error))
                {
                    VLOG("preset", CLog::kError, "Not saved over another preset: ", target);
                    return;
                }
                saved = mPresetManager.SavePresetFileAndUpdatePresetList(inPreset);
            }))
        return std::nullopt;
    // Only a saved preset replaces the old file: a failed save keeps the file and its row.
    std::error_code error;
    if (saved && !oldPath.empty() && Canonical(*saved) != oldPath && fs::exists(oldPath, error))
    {
        const std::string key =
            browser->GetModel() != nullptr ? browser->GetModel()->GetPresetKeyFromPath(oldPath) : "";
        browser->DeletePreset(key, oldPath);
        const fs::path folder = fs::path(oldPath).parent_path();
        if (fs::is_directory(folder, error) && fs::is_empty(folder, error))
            fs::remove(folder, error);
    }
    return saved;
}

void SoundDesignerModeController::SetStatus(std::string inMessage, int inLevel)
{
    const std::lock_guard lock(mStatusMutex);
    mStatusMessage = std::move(inMessage);
    mStatusLevel = inLevel;
}

std::pair<std::string, int> SoundDesignerModeController::GetStatus() const
{
    const std::lock_guard lock(mStatusMutex);
    return {mStatusMessage, mStatusLevel};
}

void SoundDesignerModeController::AddProgress(double inStep)
{
    double current = mProgress.load();
    while (!mProgress.compare_exchange_weak(current, current + inStep))
    {
    }
}

void SoundDesignerModeController::SetScope(bool inListMode, bool inSelectionOnly, std::string inPackName)
{
    const std::lock_guard lock(mStatusMutex);
    mListMode = inListMode;
    mSelectionOnly = inSelectionOnly;
    mPackName = std::move(inPackName);
}

std::string SoundDesignerModeController::GetPackName() const
{
    const std::lock_guard lock(mStatusMutex);
    return mPackName;
}

std::vector<PresetDataId> SoundDesignerModeController::GetWorkingSet()
{
    PresetBrowserController* browser = mPresetManager.GetPresetBrowserController();
    bool listMode = false;
    bool selectionOnly = false;
    std::string pack;
    {
        const std::lock_guard lock(mStatusMutex);
        listMode = mListMode;
        selectionOnly = mSelectionOnly;
        pack = mPackName;
    }
    if (listMode)
    {
        // The rows and the selection belong to the message thread: a job copies the paths under its lock.
        bool hasModel = false;
        std::vector<std::string> paths;
        if (!WithMessageLock(
                [&]
                {
                    const PresetBrowserModel* model = browser->GetModel();
                    hasModel = model != nullptr;
                    if (!hasModel)
                        return;
                    if (selectionOnly)
                        paths = model->GetPresetPaths(browser->GetSelectedResultRows());
                    else
                        for (const ResultRow& row : model->mResultRows)
                            paths.push_back(row.mFilePath);
                }))
            return {};
        if (!hasModel)
        {
            SetStatus("Unable to get presets from the result list selection", kStatusError);
            return {};
        }
        std::vector<PresetDataId> ids;
        for (const std::string& path : paths)
            if (PresetDataId id; mPresetManager.ReadPresetId(path, id, 3))
                ids.push_back(std::move(id));
        return ids;
    }
    if (pack.empty())
    {
        SetStatus("Please select a pack", kStatusError);
        return {};
    }
    const int key = mInstrumentKey == 60 ? PresetBrowserController::kAllInstruments : mInstrumentKey;
    std::vector<PresetDataId> ids;
    WithMessageLock([&] { ids = browser->GetPresetsByTypesAndPacks(2, pack, 2, "", key, "", {}, false); });
    return ids;
}

void SoundDesignerModeController::ValidatePack()
{
    const std::string pack = GetPackName();
    SetStatus("Validating Pack " + pack, kStatusNotice);
    {
        const std::lock_guard lock(mJobMutex);
        mIssues.Clear();
        mWarnings.Clear();
    }
    const std::vector<PresetDataId> ids = GetWorkingSet();
    if (ids.empty())
        return;
    PresetBrowserController* browser = mPresetManager.GetPresetBrowserController();
    // Findings name the files where the browser keeps them.
    std::string presetsFolder;
    WithMessageLock(
        [&]
        {
            if (const PresetBrowserModel* model = browser->GetModel(); model != nullptr)
                presetsFolder = model->mPresetsFolder;
        });
    if (!presetsFolder.empty())
    {
        const std::lock_guard lock(mJobMutex);
        mIssues.SetRootFolder(presetsFolder);
        mWarnings.SetRootFolder(presetsFolder);
    }
    const std::vector<std::string> paths = GetPresetFilePaths(ids);
    bool runFlag = false;
    const std::vector<std::string> packs{pack};
    std::optional<std::pair<TypeVocabulary, StyleVocabulary>> vocabularies[2];
    const double step = 0.75 / static_cast<double>(ids.size());
    for (size_t index = 0; index < ids.size(); ++index)
    {
        const PresetDataId& id = ids[index];
        if (ShouldStop())
        {
            mProgress.store(1.0);
            SetStatus("Validation cancelled", kStatusNotice);
            return;
        }
        const std::lock_guard lock(mJobMutex);
        PresetData preset;
        const std::string& path = paths[index];
        const std::string label = GetPresetLabel(id);
        if (path.empty() || !mPresetManager.ReadPresetFile(path, preset, kReadPresetUpgrade))
        {
            PresetData unread;
            unread.mId = id;
            mIssues.Add(static_cast<int>(PresetCheckError::PresetData), label, unread);
            SetStatus("Can't read " + label, kStatusError);
            continue;
        }
        if (ReadPresetArchiveVersion(mIssues, path) >= kPresetDataVersionLimit)
            mIssues.Add(static_cast<int>(PresetCheckError::PresetDataVersion),
                        GetPresetPath(id, "", id.mFactory) +
                            ". This file will not be readbale into released KR6 QB3 version. You should convert the "
                            "bank by calling Export To KR6 Format from the menu and then revalidate your pack",
                        preset);
        // The vocabularies differ only between instruments and effects: made once per run.
        const bool effect = UsesEffectVocabulary(static_cast<uint32_t>(std::max(preset.mId.mInstrumentKey, 0)));
        auto& vocabulary = vocabularies[effect ? 1 : 0];
        if (!vocabulary)
            vocabulary.emplace(GetTypeVocabularyFor(preset.mId.mInstrumentKey),
                               GetStyleVocabularyFor(preset.mId.mInstrumentKey));
        CheckGenericPresetRules(mIssues, mWarnings, preset, vocabulary->first, vocabulary->second, packs, mContent,
                                runFlag);
        CheckPresetNameAndFileName(preset, mIssues, fs::path(path).filename().string(), true);
        if (IsSampleBasedInstrument(static_cast<uint32_t>(std::max(preset.mId.mInstrumentKey, 0))))
            mPresetManager.ValidatePresetSamples(mIssues, preset);
        if (mSpellChecker != nullptr)
            CheckCommentSpelling(mWarnings, preset, *mSpellChecker);
        CheckInstrumentRules(mIssues, mWarnings, preset, runFlag);
        OnPresetChecked(mIssues, mWarnings, preset);
        AddProgress(step);
    }
    mProgress.store(1.0);
    const std::lock_guard lock(mJobMutex);
    if (mIssues.IsEmpty() && mWarnings.IsEmpty())
        SetStatus(pack + " is valid !", kStatusSuccess);
    else
        SetStatus(pack + " is not valid", kStatusNotice);
}

bool SoundDesignerModeController::FixFinding(PresetCheckResult& ioFinding)
{
    if (mWorkerBusy.load())
    {
        SetStatus(kTaskRunningText, kStatusNotice);
        return false;
    }
    return FixPresetFinding(ioFinding, mIssues.GetRootFolder(), &mPresetManager);
}

bool SoundDesignerModeController::SaveFixedPreset(PresetCheckResult& ioFinding, bool inReport)
{
    if (mWorkerBusy.load())
    {
        SetStatus(kTaskRunningText, kStatusNotice);
        RefreshInfoBar();
        return false;
    }
    PresetBrowserController* browser = mPresetManager.GetPresetBrowserController();
    const std::optional<std::string> saved = ReplacePresetFile(ioFinding.mPreset, ioFinding.mKeyPath);
    if (saved)
    {
        ioFinding.mDisplayPath = *saved;
        ioFinding.mFilePath = *saved;
        mWarnings.ApplyFix(ioFinding);
        mIssues.ApplyFix(ioFinding);
    }
    browser->PurgeUnusedEntries(true);
    browser->UpdateSmartFilledControllers(false);
    browser->filterPresetList(true, true);
    if (inReport)
    {
        const std::string& name = ioFinding.mPreset.mId.mName;
        if (saved)
            SetStatus("Fixed " + name, kStatusSuccess);
        else
            SetStatus("Error when trying to fix " + name, kStatusError);
        RefreshInfoBar();
        NotifyTaskEnded();
    }
    return saved.has_value();
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
