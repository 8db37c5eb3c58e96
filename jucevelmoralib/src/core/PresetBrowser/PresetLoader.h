#pragma once

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;
class IPresetParamWrapper;

// Every preset load passes through a loader: it reads and checks the file into a PresetData (the
// preparation), hands it to the preset manager's Load (the hand-over) and finishes the load. This
// base does both on the caller's thread; AsyncPresetLoader queues requests for its worker.
//
// Threads: the preparation and the hand-over run on one thread at a time (the manager's Load
// serialises loads); the request being prepared and the loaded path are read from other threads,
// so they are kept under a small lock, and the loading flag is an atomic.
class PresetLoader
{
public:
    // One load request.
    struct PresetToLoadInfo
    {
        std::string mPresetPath;
        // 0: the whole preset of the plug-in; 1 or more: that part of the current multi-part preset.
        uint32_t mSlot = 0;
        // The product receiving the preset (instrument table key).
        uint32_t mInstrumentKey = 0;
        // Handed unchanged to IPresetManager::ReadPresetFile.
        int32_t mReadOptions = 1;
        // A synchronous load ends by marking the current preset modified.
        bool mLoadAsModified = false;
        bool mAsync = false;

        bool operator==(const PresetToLoadInfo&) const = default;
    };

    // Results of InitPresetToLoad.
    enum InitResult : int
    {
        kReady = 0,
        kFileMissing = 1,
        kRefused = 2,
        kUserPresetNotAllowed = 3,
    };

    // Results of LoadStep1.
    enum StepResult : int
    {
        kStepLoaded = 0,
        kStepFailed = 1,
        kStepSkipped = 2,
    };

    explicit PresetLoader(IPresetManager& inPresetManager);
    virtual ~PresetLoader();
    PresetLoader(const PresetLoader&) = delete;
    PresetLoader& operator=(const PresetLoader&) = delete;

    // Prepares and hands over the request on the caller's thread, then stamps its opening; the
    // result is not reported.
    virtual void RequestLoad(const PresetToLoadInfo& inInfo);
    // The step the preset manager's load calls: kStepLoaded when IPresetManager::Load applied the
    // data, else kStepFailed.
    virtual int LoadStep1(const PresetData& inPreset, const PresetToLoadInfo& inInfo, IPresetParamWrapper& ioWrapper);
    virtual void Stop() {}
    virtual bool IsLoading() const { return false; }

    // The preparation: reads and checks the file of the request into ioPreset and returns an
    // InitResult. A part request whose file is missing empties that part of the current preset. With
    // inNotifyLoadStart the manager hears of the coming load first (it captures the undo state). May
    // throw std::filesystem::filesystem_error when the file's status cannot be queried. Every ending
    // but kReady lowers the loading flag.
    int InitPresetToLoad(const PresetToLoadInfo& inInfo, PresetData& ioPreset, bool inNotifyLoadStart);
    // The hand-over: IPresetManager::Load's result, or false when the data has no name or bank (or a
    // whole load has no path). A synchronous request then finishes the load (modified mark, and the
    // browser's hook when the manager has a browser controller).
    bool ApplyPresetToLoad(const PresetToLoadInfo& inInfo, const PresetData& inPreset);
    // The library records when the file of a whole load was opened (the browser's
    // UpdateTimeLastOpen), on the caller's connection; a failure is logged, never thrown. Called
    // once the load has been handed over: a library busy with another instance holds the query for
    // seconds, and neither the sound nor a state saved meanwhile may wait for it.
    void StampOpening(const PresetToLoadInfo& inInfo) noexcept;

    // Writes a prepared preset into the parameters through the wrapper, timed in the "timing"
    // category. The change source is set first, whatever follows.
    static bool LoadPreset(const PresetData& inPreset, uint32_t inSlot, IPresetParamWrapper& ioWrapper,
                           bool inRestoringState, bool inAsync);

    // Keys 1, 50 and 60: products whose presets have parts.
    static bool IsMultiPartKey(uint32_t inKey) noexcept;

    // A load is under way (from its preparation to its hand-over).
    bool IsLoadInProgress() const noexcept { return mLoading.load(); }
    // The last preparation found its file unreadable and told the browser why.
    bool WasUnreadableReported() const noexcept { return mUnreadableReported.load(); }
    PresetToLoadInfo GetPresetToLoad() const;
    std::string GetLoadedPresetPath() const;
    // The host's state replaced whatever was loading: the flag drops and the request is the default.
    void ResetAfterStateRestore();

    // Instrument keys whose presets are refused. Set before loads start; nothing in the system adds
    // keys by itself.
    std::set<int32_t> mForbiddenInstruments;

protected:
    IPresetManager& GetPresetManager() const { return mPresetManager; }
    void SetLoading(bool inLoading) noexcept { mLoading.exchange(inLoading); }

private:
    int Refuse(int inCode, PresetData* ioPresetToBlank);
    // The browser is told, on the message thread, which file could not be read and why.
    void ReportUnreadable(const std::string& inPath);

    IPresetManager& mPresetManager;
    std::atomic<bool> mLoading{false};
    std::atomic<bool> mUnreadableReported{false};
    mutable std::mutex mRequestMutex;
    PresetToLoadInfo mPresetToLoad;
    std::string mLoadedPresetPath;
};

} // namespace Velmora::JuceVelmoraLib
