#include "jucevelmoralib/src/tools/SoundDesign/SampleHelper.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"

#include "Params/ISamplesManager.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

namespace {

using WrapperLib::ISamplesManager;

bool IsFactoryReference(std::string_view inPath)
{
    const std::string_view first = inPath.substr(0, inPath.find('/'));
    return first == "Factory" || first == "Velmora" || first == "RavuvezeRidezi";
}

// A reference read from a preset may only name a file below the folder it is relative to.
bool StaysBelowRoot(std::string_view inPath)
{
    if (inPath.empty() || inPath.front() == '/' || inPath.front() == '\\' ||
        inPath.find('\0') != std::string_view::npos || inPath.find('\\') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= inPath.size())
    {
        const size_t end = std::min(inPath.find('/', start), inPath.size());
        if (inPath.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool IsRegularFile(const std::string& inPath)
{
    std::error_code error;
    return fs::is_regular_file(inPath, error);
}

bool IsFolder(const std::string& inPath)
{
    std::error_code error;
    return fs::is_directory(inPath, error);
}

} // namespace

void ReportSampleCopyError(CLog& ioLog, const std::string& inSource, const std::string& inDestination,
                           const std::string& inError)
{
    if (ioLog.IsEnabled("sample", CLog::kError))
        ioLog.LogConcat("sample", CLog::kError,
                        "Error when trying to copy sample : " + inSource + " in " + inDestination +
                            " \nError: " + inError);
}

SampleHelper::Folders SampleHelper::DefaultFolders()
{
    return {std::string(RemoveTrailingSeparators(Resources::GetInstallationFolder())),
            std::string(RemoveTrailingSeparators(Resources::GetInstance().GetResourcesFolder()))};
}

SampleHelper::SampleHelper(Folders inFolders) : mFolders(std::move(inFolders)) {}

std::string SampleHelper::GetDescriptionPath() const
{
    return mFolders.mInstallation + "/jucevelmoralib/data/resources/samples/" + kSamplesDescriptionName;
}

std::optional<SampleHelper::SamplesParameters> SampleHelper::GetSamplesParameters(uint32_t inKey,
                                                                                  std::string* outError) const
{
    const std::string path = GetDescriptionPath();
    if (!IsRegularFile(path))
    {
        VLOG("sample", CLog::kError, "[GetSampleHelper] ", "SamplesParameters.xml file not existing.");
        return std::nullopt;
    }
    return ReadSamplesParameters(ReadFileToString(path), inKey, outError);
}

std::optional<SampleHelper::SamplesParameters> GetSampleHelper(uint32_t inKey)
{
    return SampleHelper().GetSamplesParameters(inKey);
}

void SampleHelper::CheckPresetSamples(std::string& outReport, PresetData& ioPreset, bool& outChanged) const
{
    outChanged = false;
    outReport.clear();
    const uint32_t key = static_cast<uint32_t>(std::max(ioPreset.mId.mInstrumentKey, 0));
    std::string error;
    const std::optional<SamplesParameters> helper = GetSamplesParameters(key, &error);
    if (!helper)
    {
        if (!error.empty())
            outReport = error + "\n";
        return;
    }
    const std::string& name = ioPreset.mId.mName;
    const std::string codeName(GetInstrumentInfo(key).mId);
    const std::string instrumentName = GetInstrumentNameFromKey(key, true);
    const std::string componentFolder = mFolders.mInstallation + "/" + codeName;
    const std::string factoryFolder = componentFolder + "/data/sample/" + instrumentName + "/";
    const std::string resourcesFolder = mFolders.mResources + "/sample/" + instrumentName + "/";
    if (codeName.empty() || !IsFolder(componentFolder) || !IsFolder(factoryFolder))
        return;

    for (const SampleSlot& slot : helper->mSlots)
    {
        const auto found = ioPreset.mStringValues.find(slot.mParameterName);
        if (found == ioPreset.mStringValues.end())
            continue;
        ISamplesManager::AudioSample sample = ISamplesManager::DeserializeAudioSample(found->second);
        const std::string path(sample.GetText());
        if (path.empty())
            continue;
        if (slot.mPreview == 1)
        {
            VLOG("sample", CLog::kWarning, "Preview slot not empty for preset ", name, " : removing ", path,
                 " from slot.");
            sample = ISamplesManager::AudioSample("", sample.mState, -1);
            found->second = ISamplesManager::SerializeAudioSample(sample);
            outChanged = true;
            continue;
        }
        if (!StaysBelowRoot(path))
        {
            outReport += "Refused sample path : " + path + " for preset " + name + "\n";
            continue;
        }
        const std::string factoryFile = factoryFolder + path;
        const std::string resourcesFile = resourcesFolder + path;
        if (IsRegularFile(factoryFile))
            continue;
        if (IsFactoryReference(path))
        {
            if (!IsRegularFile(resourcesFile))
            {
                outReport += "Missing Factory Sample : " + resourcesFile + " not existing for preset " + name + "\n";
                continue;
            }
            std::error_code copyError;
            fs::create_directories(fs::path(factoryFile).parent_path(), copyError);
            if (!copyError)
                fs::copy_file(resourcesFile, factoryFile, copyError);
            if (copyError)
                ReportSampleCopyError(CLog::GetInstance(), resourcesFile, factoryFile, copyError.message());
            VLOG("sample", CLog::kNotice, "Copy Factory Sample : ", path, " from preset ", name, " in component ",
                 codeName, " samples folder : ", factoryFile);
            continue;
        }
        // A user sample: the factory file of the same name, when it is the same file.
        const std::string fileName(GetFileName(path));
        std::string relative;
        std::error_code walkError;
        for (fs::recursive_directory_iterator entry(factoryFolder, walkError), end; !walkError && entry != end;
             entry.increment(walkError))
            if (entry->path().filename().string() == fileName)
            {
                relative = entry->path().lexically_relative(factoryFolder).generic_string();
                break;
            }
        if (relative.empty())
        {
            outReport += "User Sample in preset : " + name + " not found in Factory : " + path + "\n";
            continue;
        }
        if (!IsRegularFile(resourcesFile))
        {
            outReport += "Fail to find non Factory sample : " + resourcesFile + " for preset " + name + "\n";
            continue;
        }
        std::error_code sizeError;
        const auto resourcesSize = fs::file_size(resourcesFile, sizeError);
        const auto factorySize = sizeError ? 0 : fs::file_size(factoryFolder + relative, sizeError);
        if (sizeError || resourcesSize != factorySize)
        {
            outReport +=
                "Sample " + path + " found but file not corresponding to the one in Factory for preset " + name + "\n";
            continue;
        }
        VLOG("sample", CLog::kNotice, "Found User sample in Factory for preset ", name, ", changing path : ", path,
             " to ", relative);
        found->second = ISamplesManager::SerializeAudioSample(ISamplesManager::AudioSample(relative, sample.mState, 0));
        outChanged = true;
    }
    if (!outReport.empty())
        VLOG("sample", CLog::kError, outReport);
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
