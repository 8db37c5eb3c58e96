#include "Samples/SamplesManager.h"

#include "Params/ParamDescriptor.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace Velmora::WrapperLib {

namespace fs = std::filesystem;

namespace {

// Longest texts: a resolved path the engine takes through ApplyAudioSample, and a processor path.
constexpr size_t kMaxResolvedPathLength = 255;
constexpr size_t kMaxProcessorPathLength = 259;

bool IsEmptyOrUnreadable(const fs::path& inPath)
{
    std::error_code error;
    const fs::file_status status = fs::status(inPath, error);
    if (error || !fs::exists(status))
        return true;
    if ((status.permissions() & fs::perms::all) == fs::perms::none)
        return true;
    const bool empty = fs::is_empty(inPath, error);
    return error || empty;
}

std::string WithTerminator(const std::string& inText)
{
    return std::string(inText).append(1, '\0');
}

} // namespace

bool UsesSamples(uint32_t inInstrumentId) noexcept
{
    static constexpr std::array<uint32_t, 23> kKeys = {15, 22, 26, 34, 35, 52, 53, 60, 66, 67,  69, 71,
                                                       75, 77, 78, 82, 84, 86, 87, 89, 96, 101, 102};
    return std::find(kKeys.begin(), kKeys.end(), inInstrumentId) != kKeys.end();
}

std::string GetSamplesFolder(const std::string& inName, const std::string& inProgramData,
                             const std::string& inInstallation)
{
    std::string result = JoinPath(JoinPath(JoinPath(inProgramData, "Velmora"), "Samples"), inName);
    const bool primaryUnusable = IsEmptyOrUnreadable(result);
    if (PathExists(inInstallation) && primaryUnusable)
    {
        std::string fallback = JoinPath(JoinPath(JoinPath(inInstallation, "data"), "samples"), inName);
        if (PathExists(fallback))
            result = std::move(fallback);
    }
    if (PathExists(result))
        VLOG("description", CLog::kInfo, "[CONF] Samples located on ", result);
    else
        VLOG("description", CLog::kInfo, "[CONF] No samples folder defined.");
    return result;
}

std::string GetSamplesFolder(const std::string& inName)
{
    return GetSamplesFolder(inName, Resources::GetInstance().GetProgramDataFolder(),
                            Resources::GetInstallationFolder());
}

std::string FactorySamplesFolderOf(uint32_t inInstrumentId)
{
    return GetSamplesFolder(JuceVelmoraLib::GetInstrumentNameFromKey(inInstrumentId, true));
}

std::unique_ptr<SamplesManager> CreateSamplesManager(const rapidxml::xml_node<>* inNode,
                                                     const SamplesManager::NameResolver& inResolve,
                                                     IActionController* inController,
                                                     DeclarativeUI::BasicShared& ioShared,
                                                     SamplesManager::Setup inSetup)
{
    if (inNode == nullptr)
        VELMORA_THROW("No samplesmanager node.");
    std::vector<ParamId> sampleParams;
    std::vector<ParamId> processorParams;
    SampleExportHelper::NodeOptions options = SampleExportHelper::GetAllParametersAndExtensions(
        *inNode, ioShared,
        [&](const std::string& inSample, const std::string& inProcessor)
        {
            for (const std::string* name : {&inSample, &inProcessor})
                if (inResolve(*name) == kNoParamId)
                    VELMORA_THROW("[SAMPLES MANAGER] unknown parameter " + *name);
            sampleParams.push_back(inResolve(inSample));
            processorParams.push_back(inResolve(inProcessor));
        });
    if (inSetup.mInstrumentId != 0 && !UsesSamples(inSetup.mInstrumentId))
        VELMORA_THROW("[SamplesManager] You need to add the current instrumentId to `JuceVelmoraLib::UsesSamples`");
    if (inController == nullptr)
        VELMORA_THROW("[SamplesManager] Controller not initialized");
    const IActionController::PresetSamplesSetup presets = inController->GetPresetSamplesSetup();
    if (!presets.mHasPresetManager)
        VELMORA_THROW("[SamplesManager] Preset Manager not initialized");

    std::unique_ptr<SamplesManager> manager(new SamplesManager(*inController, std::move(inSetup), std::move(options)));
    manager->mSampleParams = std::move(sampleParams);
    manager->mProcessorParams = std::move(processorParams);
    for (const ParamId id : manager->mSampleParams)
        inController->AddParamListener(id, *manager);
    for (const ParamId id : manager->mProcessorParams)
        inController->AddParamListener(id, *manager);

    int32_t index = -1;
    manager->mIndexer.AddSamplesFolder(manager->mFactorySamplesFolder, index);
    if (!presets.mHasBrowserController)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    if (!presets.mUserSamplesRoot.empty())
    {
        const std::string userFolder =
            JoinPath(presets.mUserSamplesRoot, JuceVelmoraLib::GetInstrumentNameFromKey(manager->mInstrumentId, true));
        if (manager->mUserFolderIndex == -1)
            manager->mIndexer.AddSamplesFolder(userFolder, manager->mUserFolderIndex);
        else
            manager->mIndexer.SetSamplesFolder(manager->mUserFolderIndex, userFolder);
    }
    return manager;
}

SamplesManager::SamplesManager(IActionController& ioController, Setup inSetup,
                               SampleExportHelper::NodeOptions inOptions)
    : mController(ioController),
      mSourceId(ioController.TakeNextChangeSource()),
      mExtensions(std::move(inOptions.mExtensions)),
      mExportSubfolders(std::move(inOptions.mExportSubfolders)),
      mIgnoredExportExtensions(std::move(inOptions.mIgnoredExportExtensions)),
      mIgnoredExportFolders(std::move(inOptions.mIgnoredExportFolders)),
      mFullInAppExport(inOptions.mFullInAppExport),
      mFactorySamplesFolder(std::move(inSetup.mFactorySamplesFolder)),
      mInstrumentId(inSetup.mInstrumentId)
{
}

SamplesManager::~SamplesManager() = default;

bool SamplesManager::AddSamplesFolder(const std::string& inFolder, int32_t& outIndex)
{
    return mIndexer.AddSamplesFolder(inFolder, outIndex);
}

bool SamplesManager::SetSamplesFolder(int32_t inIndex, const std::string& inFolder)
{
    return mIndexer.SetSamplesFolder(inIndex, inFolder);
}

int SamplesManager::FindSampleIndex(ParamId inId) const
{
    const auto found = std::find(mSampleParams.begin(), mSampleParams.end(), inId);
    return found == mSampleParams.end() ? -1 : static_cast<int>(found - mSampleParams.begin());
}

SampleStatus SamplesManager::ResolveSamplePath(const AudioSample& inSample, std::string& outPath) const
{
    const std::string text = AudioSamplePathText(inSample);
    outPath = text;
    if (text.empty())
        return kEmptySample;
    // Only regular files with a sample's extension reach the engine: a FIFO or device would block it.
    const auto usable = [this](const std::string& inPath) -> SampleStatus
    {
        if (!IsRegularFile(inPath))
            return kFileNotFound;
        const std::string extension = LowerCaseExtension(inPath);
        return std::find(mExtensions.begin(), mExtensions.end(), extension) != mExtensions.end()
                   ? kSuccess
                   : kInvalidFileNameFormat;
    };
    const std::string normal = NormalizedPathText(text);
    if (!IsContainedRelativePath(text.front() == '/' ? text.substr(1) : text))
        return kFileNotFound;
    if (inSample.mRootIndex == -1 && text.front() == '/' && usable(normal) == kSuccess)
        return kSuccess;
    if (mIndexer.GetBound() <= 0 || mIndexer.GetCount() <= 0)
        return kPathNotInIndexer;

    SampleStatus status = kPathNotInIndexer;
    int32_t readable = 0;
    for (int32_t index = 0; index < mIndexer.GetBound() && readable < mIndexer.GetCount(); ++index)
    {
        std::string folder;
        status = mIndexer.GetIndexedFolder(index, folder);
        if (status != kSuccess)
            continue;
        ++readable;
        outPath = NormalizedPathText(JoinPath(folder, text));
        std::error_code error;
        if (!PathExists(folder))
            status = kPathDoesNotExist;
        else if (fs::is_regular_file(folder, error))
            status = kInvalidFolderFormat;
        else
            status = usable(outPath);
        if (status == kSuccess)
            break;
    }
    return status;
}

SampleStatus SamplesManager::ApplyAudioSample(const AudioSample& inSample, ParamId inSampleParam, bool inStoreRecord,
                                              std::string& outPath)
{
    outPath.clear();
    const int index = FindSampleIndex(inSampleParam);
    if (index < 0)
        return kInternalError;
    const ParamId processor = mProcessorParams[static_cast<size_t>(index)];
    const SampleStatus status = ResolveSamplePath(inSample, outPath);
    if (status != kSuccess)
    {
        WriteParam(processor, {});
        return status;
    }
    if (outPath.size() > kMaxResolvedPathLength)
    {
        WriteParam(processor, {});
        return kPathTooLong;
    }
    WriteParam(processor, outPath);
    if (inStoreRecord)
        WriteParam(inSampleParam, SerializeAudioSample(inSample));
    return kSuccess;
}

SampleStatus SamplesManager::SetSamplePath(const std::string& inPath, ParamId inSampleParam, bool inAlsoProcessor)
{
    const std::string normal = WeaklyCanonicalPath(inPath);
    std::string text = normal;
    int32_t folderIndex = -1;
    for (int32_t index = 0; index < mIndexer.GetCount(); ++index)
    {
        std::string folder;
        if (mIndexer.GetIndexedFolder(index, folder) != kSuccess)
        {
            VLOG("internal", CLog::kError, "Unable to reconstruct path ", index, " ", __FILE__, ":", __LINE__);
            continue;
        }
        folder = WeaklyCanonicalPath(folder);
        if (folder.empty() || !normal.starts_with(folder))
            continue;
        // "Samples/Piano" must not match "Samples/Piano 2".
        const bool atBoundary = folder.back() == '/' || normal.size() == folder.size() || normal[folder.size()] == '/';
        if (!atBoundary)
            continue;
        const size_t start = std::min(normal.size(), folder.size() + (folder.back() == '/' ? 0 : 1));
        text = normal.substr(start);
        folderIndex = index;
        break;
    }

    const int sampleIndex = FindSampleIndex(inSampleParam);
    // A cut text would store another file's path: refuse instead.
    if (text.size() > AudioSample::kMaxTextLength)
    {
        if (inAlsoProcessor && sampleIndex >= 0)
            WriteParam(mProcessorParams[static_cast<size_t>(sampleIndex)], {});
        return kPathTooLong;
    }
    if (sampleIndex >= 0)
        WriteParam(inSampleParam, SerializeAudioSample(MakeAudioSample(text, folderIndex)));
    if (!inAlsoProcessor)
        return kSuccess;
    if (sampleIndex < 0)
        return kInternalError;
    const ParamId processor = mProcessorParams[static_cast<size_t>(sampleIndex)];
    if (inPath.empty())
    {
        WriteParam(processor, {});
        return kEmptySample;
    }
    return SetProcessorPath(inPath, processor);
}

SampleStatus SamplesManager::SetProcessorPath(const std::string& inPath, ParamId inParam)
{
    if (inPath.size() > kMaxProcessorPathLength)
    {
        WriteParam(inParam, {});
        return kPathTooLong;
    }
    WriteParam(inParam, WithTerminator(inPath));
    return kSuccess;
}

ISamplesManager::AudioSample SamplesManager::GetAudioSample(ParamId inSampleParam) const
{
    if (FindSampleIndex(inSampleParam) < 0)
        return EmptyAudioSample();
    const IActionController::DataBlock data = mController.GetParamData(inSampleParam);
    if (data.first == nullptr)
        return DeserializeAudioSample({});
    return DeserializeAudioSample(std::string_view(static_cast<const char*>(data.first), data.second));
}

void SamplesManager::WriteParam(ParamId inId, std::string_view inBytes, ParamChangeSource inSource)
{
    const bool wasBusy = mBusy;
    mBusy = true;
    mController.SetParamValue(inSource, inId, ParamValue(inBytes.data(), inBytes.size()));
    mBusy = wasBusy;
}

void SamplesManager::TellListeners(ParamId inId, SampleStatus inStatus, const std::string& inPath)
{
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->SampleChanged(static_cast<int>(inId), inStatus, inPath);
}

void SamplesManager::LogMissing(SampleStatus inStatus, const std::string& inPath) const
{
    if (inStatus != kSuccess && inStatus != kEmptySample && !inPath.empty())
        VLOG("preset", CLog::kError, "Missing sample: ", inPath, ": ", GetSampleStatusText(inStatus));
}

void SamplesManager::CheckSample(ParamId inId)
{
    std::string path;
    const SampleStatus status = ApplyAudioSample(GetAudioSample(inId), inId, false, path);
    LogMissing(status, path);
    TellListeners(inId, status, path);
}

void SamplesManager::CheckAllSamples()
{
    for (const ParamId id : std::vector<ParamId>(mSampleParams))
        CheckSample(id);
}

void SamplesManager::RefreshAllSamples()
{
    for (const ParamId id : std::vector<ParamId>(mSampleParams))
    {
        std::string path;
        const SampleStatus status = ResolveSamplePath(GetAudioSample(id), path);
        TellListeners(id, status, path);
    }
}

void SamplesManager::ParamChanged(ParamId inId, const ParamValue& /*inValue*/, ParamChangeSource /*inSource*/)
{
    if (mBusy)
        return;
    mBusy = true;
    if (FindSampleIndex(inId) >= 0)
    {
        CheckSample(inId);
    }
    else if (const auto found = std::find(mProcessorParams.begin(), mProcessorParams.end(), inId);
             found != mProcessorParams.end())
    {
        const ParamId sampleParam = mSampleParams[static_cast<size_t>(found - mProcessorParams.begin())];
        const IActionController::DataBlock data = mController.GetParamData(inId);
        std::string text =
            data.first != nullptr ? std::string(static_cast<const char*>(data.first), data.second) : std::string();
        text = text.substr(0, text.find('\0'));
        const bool relative = !text.empty() && text.front() != '/';
        if (relative)
            text = JoinPath(mFactorySamplesFolder, text);
        std::string resolved;
        const SampleStatus status = ResolveSamplePath(GetAudioSample(sampleParam), resolved);
        if (status == kSuccess && NormalizedPathText(resolved) == NormalizedPathText(text))
        {
            if (relative)
                WriteParam(inId, WithTerminator(text), ChangeSource::kEngine);
        }
        else
        {
            SetSamplePath(text, sampleParam, relative);
        }
    }
    mBusy = false;
}

std::vector<std::string> SamplesManager::GetSampleRoots() const
{
    std::vector<std::string> roots{mFactorySamplesFolder};
    std::string user;
    if (mUserFolderIndex >= 0 && mIndexer.GetIndexedFolder(mUserFolderIndex, user) == kSuccess)
        roots.push_back(user);
    return roots;
}

SampleExportHelper SamplesManager::GetSampleExportHelper() const
{
    SampleExportHelper helper;
    for (const ParamId id : mSampleParams)
        helper.mSampleParamNames.push_back(mController.GetParamDescriptor(id).mName);
    for (const ParamId id : mProcessorParams)
        helper.mProcessorParamNames.push_back(mController.GetParamDescriptor(id).mName);
    helper.mIgnoredExportExtensions = mIgnoredExportExtensions;
    helper.mIgnoredExportFolders = mIgnoredExportFolders;
    helper.mExportSubfolders = mExportSubfolders;
    helper.mFactorySamplesFolder = mFactorySamplesFolder;
    helper.mFullInAppExport = mFullInAppExport;
    helper.mSampleExtensions = mExtensions;
    return helper;
}

} // namespace Velmora::WrapperLib
