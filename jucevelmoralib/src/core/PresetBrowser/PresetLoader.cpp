#include "jucevelmoralib/src/core/PresetBrowser/PresetLoader.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetParamWrapper.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "basictools/stlutils/Numbers.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kCategory = "preset";

// "A, B" for the preset's keys; a key outside the table has an empty name.
std::string InstrumentNames(const std::vector<int32_t>& inKeys)
{
    if (inKeys.empty())
        return "No instrument";
    std::string names;
    for (size_t i = 0; i < inKeys.size(); ++i)
    {
        if (i != 0)
            names += ", ";
        names += GetInstrumentTableName(static_cast<uint32_t>(inKeys[i]));
    }
    return names;
}

} // namespace

PresetLoader::PresetLoader(IPresetManager& inPresetManager) : mPresetManager(inPresetManager) {}

PresetLoader::~PresetLoader() = default;

bool PresetLoader::IsMultiPartKey(uint32_t inKey) noexcept
{
    return IPresetParamWrapper::IsMultiPartInstrument(static_cast<int32_t>(inKey)) && inKey <= 60;
}

PresetLoader::PresetToLoadInfo PresetLoader::GetPresetToLoad() const
{
    std::lock_guard lock(mRequestMutex);
    return mPresetToLoad;
}

std::string PresetLoader::GetLoadedPresetPath() const
{
    std::lock_guard lock(mRequestMutex);
    return mLoadedPresetPath;
}

void PresetLoader::ResetAfterStateRestore()
{
    SetLoading(false);
    std::lock_guard lock(mRequestMutex);
    mPresetToLoad = PresetToLoadInfo();
}

void PresetLoader::RequestLoad(const PresetToLoadInfo& inInfo)
{
    PresetData preset;
    if (InitPresetToLoad(inInfo, preset, true) != kReady)
        return;
    const PresetToLoadInfo request = GetPresetToLoad();
    ApplyPresetToLoad(request, preset);
    StampOpening(request);
}

void PresetLoader::StampOpening(const PresetToLoadInfo& inInfo) noexcept
{
    if (inInfo.mSlot != 0 || !mPresetManager.HasPresetBrowserController())
        return;
    try
    {
        mPresetManager.GetPresetBrowserController()->UpdateTimeLastOpen(inInfo);
    }
    catch (const std::exception& error)
    {
        VLOG_AT(kCategory, CLog::kError, "The opening of ", inInfo.mPresetPath, " was not recorded: ", error.what());
    }
    catch (...)
    {
        VLOG_AT(kCategory, CLog::kError, "The opening of ", inInfo.mPresetPath, " was not recorded");
    }
}

int PresetLoader::LoadStep1(const PresetData& inPreset, const PresetToLoadInfo& inInfo,
                            IPresetParamWrapper& /*ioWrapper*/)
{
    return mPresetManager.Load(inPreset, inInfo) ? kStepLoaded : kStepFailed;
}

int PresetLoader::Refuse(int inCode, PresetData* ioPresetToBlank)
{
    if (ioPresetToBlank != nullptr)
        *ioPresetToBlank = PresetData();
    // Every ending lowers the flag, or the toolbar would wait for a load that never comes.
    SetLoading(false);
    return inCode;
}

int PresetLoader::InitPresetToLoad(const PresetToLoadInfo& inInfo, PresetData& ioPreset, bool inNotifyLoadStart)
{
    namespace fs = std::filesystem;
    SetLoading(false);
    mUnreadableReported = false;
    {
        std::lock_guard lock(mRequestMutex);
        mPresetToLoad = inInfo;
    }
    SetLoading(true);

    if (inNotifyLoadStart)
        mPresetManager.OnPresetLoadStart(static_cast<int>(inInfo.mSlot));

    // Not found is an answer; any other failure to ask is the caller's to handle.
    const bool exists = fs::exists(fs::status(inInfo.mPresetPath));

    if (inInfo.mSlot != 0 && !exists)
    {
        // A part without a file: the current preset without that part.
        if (&ioPreset != &mPresetManager.mCurrentPreset)
            ioPreset = mPresetManager.mCurrentPreset;
        if (ioPreset.mId.mName.empty())
            ioPreset.mId.mName = "Tmp";
        ioPreset.mId.mMode = 1;
        mPresetManager.RemoveSlot(ioPreset, static_cast<int>(inInfo.mSlot));
        return kReady;
    }
    if (!exists)
    {
        VLOG_AT(kCategory, CLog::kError, "Error preset file does not exist at path: ", inInfo.mPresetPath);
        return Refuse(kFileMissing, nullptr);
    }

    if (!mPresetManager.ReadPresetFile(inInfo.mPresetPath, ioPreset, inInfo.mReadOptions))
    {
        // A damaged factory copy comes again from the installation, and is read once more.
        PresetBrowserController* browser =
            mPresetManager.HasPresetBrowserController() ? mPresetManager.GetPresetBrowserController() : nullptr;
        const bool repaired = browser != nullptr && browser->RepairFactoryPreset(inInfo.mPresetPath) &&
                              mPresetManager.ReadPresetFile(inInfo.mPresetPath, ioPreset, inInfo.mReadOptions);
        if (!repaired)
        {
            VLOG_AT(kCategory, CLog::kError, "Error could not read preset file");
            ReportUnreadable(inInfo.mPresetPath);
            return Refuse(kRefused, &ioPreset);
        }
    }

    const std::vector<int32_t> keys = ioPreset.GetInstrumentIds();
    for (const int32_t key : keys)
    {
        if (mForbiddenInstruments.count(key) != 0)
        {
            VLOG_AT(kCategory, CLog::kError, "Error preset includes forbidden instrument: ", InstrumentNames(keys));
            return Refuse(kRefused, nullptr);
        }
    }

    const std::string& version = ioPreset.mId.mInstrumentVersion;
    if (const size_t dot = version.find('.'); dot != std::string::npos)
    {
        const uint32_t currentMajor = GetInstrumentInfo(static_cast<uint32_t>(ioPreset.mId.mInstrumentKey)).mVersion;
        // The major number as std::stoi reads it ("2b" is 2); a preset is outside input, so a major
        // without a number is logged with the conversion's text and the preset refused, never thrown.
        int major = 0;
        try
        {
            major = CNumber<int>::Sto(std::string_view(version).substr(0, dot));
        }
        catch (const std::logic_error& error)
        {
            VLOG_AT(kCategory, CLog::kError,
                    "Error while checking if the current plugin's version is compatible with the preset's version",
                    error.what());
            return Refuse(kRefused, &ioPreset);
        }
        if (major > static_cast<int64_t>(currentMajor))
        {
            VLOG_AT(kCategory, CLog::kError, "Error instrument preset version mismatch: ", major, " > ", currentMajor);
            return Refuse(kRefused, &ioPreset);
        }
    }

    if (ioPreset.mId.GetPlaylistPreset() != 0 && !IsMultiPartKey(inInfo.mInstrumentKey) &&
        IsMultiPartKey(static_cast<uint32_t>(ioPreset.mId.mInstrumentKey)))
    {
        VLOG_AT(kCategory, CLog::kWarning,
                "Loading a playlist Quill Bay preset into a single product: automatic conversion done");
        mPresetManager.ConvertQuillBaySlotToPluginSingle(ioPreset, 1, false);
        if (static_cast<uint32_t>(ioPreset.mId.mInstrumentKey) != inInfo.mInstrumentKey)
        {
            VLOG_AT(kCategory, CLog::kError, "Preset converted coming from instrument ",
                    GetInstrumentTableName(static_cast<uint32_t>(ioPreset.mId.mInstrumentKey)));
            return Refuse(kRefused, nullptr);
        }
    }

    if (!mPresetManager.IsUserPresetAllowed(ioPreset.mId))
    {
        VLOG_AT(kCategory, CLog::kError, "Error user preset not allowed");
        return Refuse(kUserPresetNotAllowed, &ioPreset);
    }

    PresetData::UpgradeVersion(ioPreset);

    if (inInfo.mSlot != 0)
    {
        mPresetManager.ConvertPresetToQuillBaySlot(ioPreset, static_cast<int>(inInfo.mSlot), true);
        return kReady;
    }

    // A single preset opened in a multi-part product becomes its part 1.
    if (IsMultiPartKey(inInfo.mInstrumentKey) && !IsMultiPartKey(static_cast<uint32_t>(ioPreset.mId.mInstrumentKey)))
        if (mPresetManager.ConvertPresetToQuillBaySlot(ioPreset, 1, false))
            ioPreset.ConvertFxSelectorsFromChildren();
    {
        std::lock_guard lock(mRequestMutex);
        mLoadedPresetPath.clear();
    }
    return kReady;
}

void PresetLoader::ReportUnreadable(const std::string& inPath)
{
    mUnreadableReported = true;
    const std::string reason = ExplainPresetReadFailure(inPath);
    IPresetManager& manager = mPresetManager;
    manager.RunOnMessageThread(
        [&manager, inPath, reason]
        {
            if (manager.HasPresetBrowserController())
                manager.GetPresetBrowserController()->OnPresetUnreadable(
                    inPath, reason.empty() ? std::string("the file is damaged") : reason);
        });
}

bool PresetLoader::ApplyPresetToLoad(const PresetToLoadInfo& inInfo, const PresetData& inPreset)
{
    if (inPreset.mId.mName.empty() || inPreset.mId.mBank.empty() || (inInfo.mSlot == 0 && inInfo.mPresetPath.empty()))
    {
        SetLoading(false);
        return false;
    }
    if (inInfo.mSlot == 0)
    {
        std::lock_guard lock(mRequestMutex);
        mLoadedPresetPath = inInfo.mPresetPath;
    }

    const bool loaded = mPresetManager.Load(inPreset, inInfo);
    SetLoading(false);
    // A part loaded leaves the whole preset modified. Marked after the load began its undo record on
    // the message thread, and in that thread's order: marked while the part was prepared, the record
    // would keep "modified" for a preset that was not, and an undo would leave the mark on.
    if (loaded && inInfo.mSlot != 0)
        mPresetManager.RunOnMessageThread([&manager = mPresetManager, slot = static_cast<int>(inInfo.mSlot)]
                                          { manager.MarkCurrentPresetModified(slot); });
    if (inInfo.mAsync)
        return loaded;

    if (inInfo.mLoadAsModified)
    {
        mPresetManager.SetPresetModified(true);
        mPresetManager.NotifyPresetModifiedChanged();
    }
    // A manager without a browser (the stand-alone one) has nobody to tell.
    if (mPresetManager.HasPresetBrowserController())
        mPresetManager.GetPresetBrowserController()->OnPresetLoaded(inInfo.mSlot != 0);
    return loaded;
}

bool PresetLoader::LoadPreset(const PresetData& inPreset, uint32_t inSlot, IPresetParamWrapper& ioWrapper,
                              bool inRestoringState, bool inAsync)
{
    if (inRestoringState)
        ioWrapper.SetChangeSourceStateRestore();
    else
        ioWrapper.SetChangeSourcePresetLoad();

    if (inPreset.mId.mName.empty() || inPreset.mId.mBank.empty())
    {
        VLOG_AT(kCategory, CLog::kError,
                "can not load a preset that has no bank nor preset name : ", PresetDataIdToString(inPreset.mId));
        return false;
    }
    CTiming timing("PresetLoader::LoadPreset " + inPreset.Describe(), "timing", CLog::kInfo, true);
    return ioWrapper.ApplyPreset(inPreset, inSlot, inAsync);
}

} // namespace Velmora::JuceVelmoraLib
