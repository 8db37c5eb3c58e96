#include "Samples/PresetSampleFiles.h"

#include "Samples/SamplePaths.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"

#include "basictools/SafeInput.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace Velmora::WrapperLib {

namespace fs = std::filesystem;
using JuceVelmoraLib::PresetData;

namespace {

// Sample types an import never duplicates: an existing file of that name serves.
constexpr std::string_view kSampleTypesKeptOnClash[] = {".wav", ".vlma", ".vlmx", ".sfz"};

bool Contains(const std::vector<std::string>& inList, std::string_view inText)
{
    return std::find(inList.begin(), inList.end(), inText) != inList.end();
}

std::string FirstElement(std::string_view inPath)
{
    return std::string(inPath.substr(0, inPath.find('/')));
}

std::string FileNameOf(std::string_view inPath)
{
    return fs::path(inPath).filename().string();
}

std::string SubfolderOf(const SampleExportHelper& inHelper, size_t inIndex)
{
    return inIndex < inHelper.mExportSubfolders.size() ? inHelper.mExportSubfolders[inIndex] : std::string();
}

// "User" or "Factory", the sample's export subfolder, the bank and the file name.
std::string BankPath(std::string_view inBranch, const SampleExportHelper& inHelper, size_t inIndex,
                     const std::string& inBank, std::string_view inPath)
{
    return JoinPath(JoinPath(JoinPath(inBranch, SubfolderOf(inHelper, inIndex)), inBank), FileNameOf(inPath));
}

// A file may travel only when it is a regular file with one of the instrument's sample extensions:
// a preset could name any file of the machine.
bool IsSampleFile(const std::string& inPath, const SampleExportHelper& inHelper)
{
    return IsRegularFile(inPath) && Contains(inHelper.mSampleExtensions, LowerCaseExtension(inPath));
}

// The sample record stored under a parameter name, with its text; none without one or when empty.
struct StoredSample
{
    std::string* mValue;
    std::string mPath;
};

std::optional<StoredSample> FindSample(PresetData& ioPreset, const std::string& inName)
{
    const auto found = ioPreset.mStringValues.find(inName);
    if (found == ioPreset.mStringValues.end())
        return std::nullopt;
    std::string path = AudioSamplePathText(ISamplesManager::DeserializeAudioSample(found->second));
    if (path.empty())
        return std::nullopt;
    return StoredSample{&found->second, std::move(path)};
}

// Each sample the preset stores under the description's names, with its index in the lists.
template <class Visit> void ForEachSample(PresetData& ioPreset, const SampleExportHelper& inHelper, Visit&& inVisit)
{
    for (size_t i = 0; i < inHelper.mSampleParamNames.size(); ++i)
        if (const std::optional<StoredSample> sample = FindSample(ioPreset, inHelper.mSampleParamNames[i]))
            inVisit(i, *sample);
}

void PointAt(const StoredSample& inSample, std::string_view inRelativePath)
{
    *inSample.mValue = ISamplesManager::SerializeAudioSample(MakeAudioSample(inRelativePath, 0));
}

bool IsBelow(const std::string& inFolder, const std::string& inPath)
{
    const std::string folder = NormalizedPathText(inFolder);
    const std::string path = NormalizedPathText(inPath);
    return !folder.empty() && path.size() > folder.size() && path.starts_with(folder) &&
           (folder.back() == '/' || path[folder.size()] == '/');
}

} // namespace

std::string MakeNumberedFileName(std::string_view inPath, int inNumber)
{
    const size_t slash = inPath.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string extension = fs::path(inPath.substr(nameStart)).extension().string();
    const size_t stemEnd = inPath.size() - extension.size();
    return std::string(inPath.substr(0, stemEnd)) + "_" + std::to_string(inNumber) + extension;
}

bool FileHasContent(const std::string& inPath, std::string_view inBytes)
{
    std::error_code error;
    if (!IsRegularFile(inPath) || fs::file_size(inPath, error) != inBytes.size() || error)
        return false;
    std::ifstream file(inPath, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return content == inBytes;
}

void CollectPresetSampleFiles(PresetData& ioPreset, std::vector<FileToExport>& ioFiles,
                              const SampleExportHelper& inHelper, bool inInAppExport)
{
    const std::string& bank = ioPreset.mId.mBank;
    ForEachSample(ioPreset, inHelper,
                  [&](size_t i, const StoredSample& inSample)
                  {
                      const std::string& p = inSample.mPath;
                      const bool hasBankMarker = p.find("Factory/" + bank) != std::string::npos;
                      // With the in-app flag, factory sounds of the preset's own bank travel whatever the filters.
                      const auto dropped = [&](bool inExcluded)
                      { return inExcluded && (!inInAppExport || (!hasBankMarker && !inHelper.mFullInAppExport)); };

                      if (dropped(Contains(inHelper.mIgnoredExportExtensions, fs::path(p).extension().string())))
                          return;
                      FileToExport file;
                      if (p.front() == '/')
                      {
                          file.mSource = p;
                      }
                      else
                      {
                          if (!IsContainedRelativePath(p))
                              return;
                          const bool excludedByFolder =
                              std::any_of(inHelper.mIgnoredExportFolders.begin(), inHelper.mIgnoredExportFolders.end(),
                                          [&p](const std::string& inFolder)
                                          { return !inFolder.empty() && p.find(inFolder) != std::string::npos; });
                          if (dropped(excludedByFolder))
                              return;
                          file.mRoot = inHelper.mFactorySamplesFolder;
                          file.mSource = JoinPath(inHelper.mFactorySamplesFolder, p);
                      }
                      if (!IsSampleFile(file.mSource, inHelper))
                          return;
                      if (FirstElement(p) == "Factory")
                          file.mDestination = p;
                      else if (IsSafePathElement(bank))
                          file.mDestination = BankPath("User", inHelper, i, bank, p);
                      else
                          return;
                      PointAt(inSample, file.mDestination);
                      ioFiles.push_back(std::move(file));
                  });
}

void PlaceImportedSampleFiles(PresetData& ioPreset, std::vector<FileToImport>& ioFiles,
                              const SampleExportHelper& inHelper)
{
    const std::string& factory = inHelper.mFactorySamplesFolder;
    const std::string& bank = ioPreset.mId.mBank;
    // Destinations come from the archive: only relative ones that stay inside the folder.
    std::erase_if(ioFiles, [](const FileToImport& inFile) { return !IsContainedRelativePath(inFile.mDestination); });
    std::vector<bool> placed(ioFiles.size(), false);
    std::vector<bool> removed(ioFiles.size(), false);

    ForEachSample(ioPreset, inHelper,
                  [&](size_t i, const StoredSample& inSample)
                  {
                      const std::string r = NormalizedPathText(inSample.mPath);
                      size_t index = 0;
                      while (index < ioFiles.size() &&
                             (placed[index] || removed[index] || NormalizedPathText(ioFiles[index].mDestination) != r))
                          ++index;
                      if (index == ioFiles.size())
                          return;
                      FileToImport& file = ioFiles[index];
                      std::string d = NormalizedPathText(file.mDestination);
                      std::string t = JoinPath(factory, d);

                      if (!PathExists(t))
                      {
                          if (FirstElement(d) != "Factory")
                          {
                              if (!IsSafePathElement(bank))
                                  return;
                              const std::string moved =
                                  BankPath(ioPreset.mId.mFactory ? "Factory" : "User", inHelper, i, bank, d);
                              if (moved != d)
                              {
                                  PointAt(inSample, moved);
                                  d = moved;
                                  t = JoinPath(factory, d);
                              }
                          }
                          if (!PathExists(t))
                          {
                              file.mDestination = t;
                              placed[index] = true;
                              return;
                          }
                      }

                      const bool regular = IsRegularFile(t);
                      if (regular && (FileHasContent(t, file.mBytes) ||
                                      std::find(std::begin(kSampleTypesKeptOnClash), std::end(kSampleTypesKeptOnClash),
                                                fs::path(t).extension().string()) != std::end(kSampleTypesKeptOnClash)))
                      {
                          removed[index] = true;
                          return;
                      }
                      int n = 1;
                      while (PathExists(MakeNumberedFileName(t, n)) &&
                             !FileHasContent(MakeNumberedFileName(t, n), file.mBytes))
                          ++n;
                      d = MakeNumberedFileName(d, n);
                      PointAt(inSample, d);
                      const std::string numbered = JoinPath(factory, d);
                      if (PathExists(numbered))
                      {
                          removed[index] = true;
                          return;
                      }
                      file.mDestination = numbered;
                      placed[index] = true;
                  });

    // Only files placed below the folder stay; the rest would land wherever the working folder is.
    std::vector<FileToImport> kept;
    for (size_t index = 0; index < ioFiles.size(); ++index)
        if (placed[index] && IsBelow(factory, ioFiles[index].mDestination))
            kept.push_back(std::move(ioFiles[index]));
    ioFiles = std::move(kept);
}

void CollectSampleFilesForHardware(PresetData& ioPreset, std::vector<FileToExport>& ioFiles,
                                   const SampleExportHelper& inHelper)
{
    std::error_code error;
    const fs::path canonical = fs::canonical(inHelper.mFactorySamplesFolder, error);
    const std::string root = error ? inHelper.mFactorySamplesFolder : canonical.string();
    const std::string& bank = ioPreset.mId.mBank;
    ForEachSample(ioPreset, inHelper,
                  [&](size_t, const StoredSample& inSample)
                  {
                      const std::string& p = inSample.mPath;
                      if (Contains(inHelper.mIgnoredExportExtensions, fs::path(p).extension().string()))
                          return;
                      FileToExport file{{}, {}, root};
                      const bool absolute = p.front() == '/';
                      if (absolute)
                      {
                          if (!IsSafePathElement(bank))
                              return;
                          file.mSource = p;
                          file.mDestination = JoinPath(JoinPath("User", bank), FileNameOf(p));
                      }
                      else
                      {
                          if (!IsContainedRelativePath(p))
                              return;
                          file.mSource = JoinPath(root, p);
                          file.mDestination = p;
                      }
                      if (!IsSampleFile(file.mSource, inHelper))
                          return;
                      if (absolute)
                          PointAt(inSample, file.mDestination);
                      if (std::find(ioFiles.begin(), ioFiles.end(), file) == ioFiles.end())
                          ioFiles.push_back(std::move(file));
                  });
}

} // namespace Velmora::WrapperLib
