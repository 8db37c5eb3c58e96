// The pack exports of the sound-designer controller: the pack description, the in-app folder and its
// ZIP, the recommendation step, the per-preset file collector and the sample-copy report.

#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerModeController.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetCheckMessages.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/src/tools/SoundDesign/SampleHelper.h"

#include "basictools/CLog.h"
#include "basictools/SafeInput.h"
#include "basictools/platform/HostInfo.h"
#include "ziptool/src/ZipTool.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

namespace {

constexpr const char* kOpenFileError = "Error when trying to open file";
constexpr int kPresetDataKind = static_cast<int>(PresetCheckError::PresetData);

uint32_t KeyOf(int32_t inKey)
{
    return static_cast<uint32_t>(std::max(inKey, 0));
}

std::string SlugOf(int32_t inKey)
{
    return std::string(GetInstrumentInfo(KeyOf(inKey)).mSlug);
}

uint32_t VersionOf(int32_t inKey)
{
    return GetInstrumentInfo(KeyOf(inKey)).mVersion;
}

// Whether a text written as it is would read back as another YAML value: a leading indicator, an
// outer blank, a colon or hash that starts a mapping or a comment, a quote or a control character.
bool NeedsYamlQuotes(std::string_view inText)
{
    if (inText.empty())
        return false;
    constexpr std::string_view kIndicators = "-?:,[]{}#&*!|>'\"%@`";
    if (kIndicators.find(inText.front()) != std::string_view::npos || inText.front() == ' ' || inText.back() == ' ' ||
        inText.back() == ':')
        return true;
    if (inText.find(": ") != std::string_view::npos || inText.find(" #") != std::string_view::npos)
        return true;
    return std::any_of(inText.begin(), inText.end(),
                       [](char inChar) {
                           return inChar == '"' || inChar == '\\' || static_cast<unsigned char>(inChar) < 0x20 ||
                                  inChar == 0x7f;
                       });
}

// Texts are written as they are; one that YAML would misread becomes a double-quoted scalar.
std::string QuoteYaml(std::string_view inText)
{
    if (!NeedsYamlQuotes(inText))
        return std::string(inText);
    std::string quoted = "\"";
    for (const char c : inText)
    {
        if (c == '"' || c == '\\')
        {
            quoted += '\\';
            quoted += c;
        }
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
            quoted += escape;
        }
        else
            quoted += c;
    }
    return quoted + "\"";
}

std::string TwoDigits(int inValue)
{
    return (inValue < 10 ? "0" : "") + std::to_string(inValue);
}

std::string DatedFolderName(const std::tm& inTime)
{
    return std::to_string(inTime.tm_year + 1900) + TwoDigits(inTime.tm_mon + 1) + TwoDigits(inTime.tm_mday) + "_" +
           TwoDigits(inTime.tm_hour) + "h" + TwoDigits(inTime.tm_min);
}

bool Exists(const fs::path& inPath)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(inPath, error));
}

// What both pack exports start from. The pack name becomes a file name: an unsafe one ends the job.
struct ExportStart
{
    std::vector<PresetDataId> mIds;
    std::string mFolder;
    std::string mPack;
    bool mUsable = false;
};

ExportStart StartExport(SoundDesignerModeController& ioController, const char* inMessage, const char* inSuffix)
{
    ioController.SetStatus(inMessage, kStatusNotice);
    ExportStart start{ioController.GetWorkingSet(), ioController.RefreshExportFolder(), ioController.GetPackName()};
    start.mUsable = IsSafePathElement(start.mPack + inSuffix);
    if (!start.mUsable)
    {
        ioController.mProgress.store(1.0);
        ioController.SetStatus("Invalid pack name for a file name: " + start.mPack, kStatusError);
    }
    return start;
}

} // namespace

void SoundDesignerModeController::ExportPackToYaml()
{
    const ExportStart start = StartExport(*this, "Exporting to .Yaml", "_info.yml");
    if (!start.mUsable)
        return;
    const std::vector<PresetDataId>& ids = start.mIds;
    const std::string& folder = start.mFolder;
    const std::string& pack = start.mPack;
    const double step = ids.empty() ? 0.0 : 0.25 / static_cast<double>(ids.size());
    std::string designers;
    for (const PresetDataId& id : ids)
    {
        if (!id.mSoundDesigner.empty() && designers.find(id.mSoundDesigner) == std::string::npos)
            designers += id.mSoundDesigner + " , ";
        AddProgress(step);
    }
    std::ofstream file(folder + "/" + pack + "_info.yml", std::ios::trunc);
    if (!file.is_open())
    {
        mProgress.store(1.0);
        SetStatus(kOpenFileError, kStatusError);
        return;
    }
    const std::string p = "  ";
    file << "---\n"
         << p << "product_id: TBD\n"
         << p << "slug: TBD\n"
         << p << "is_inapp: true\n"
         << p << "name: " << QuoteYaml(pack) << "\n"
         << p << "baseline: TBD\n"
         << p << "intro_phrase: TBD\n"
         << p << "sound_designer: " << QuoteYaml(designers) << "\n"
         << p << "preset_count: " << ids.size() << "\n"
         << p << "price: 500\n"
         << p << "title_color: 0xFFFF0000\n"
         << p << "bg_color: 0xFFFF0000\n"
         << p << "description: TBD\n\n"
         << p << "previewable: \n";
    for (int item = 0; item < 5; ++item)
        file << p << "  - \n";
    file << "\n"
         << p << "subgenres: \n"
         << p << "  - genre: TBD\n"
         << p << "    subgenre: TBD\n\n"
         << p << "all_presets: \n";
    for (const PresetDataId& id : ids)
    {
        file << p << "  - " << QuoteYaml(id.mName) << "\n";
        AddProgress(step);
    }
    std::map<std::string, int32_t> types;
    for (const PresetDataId& id : ids)
    {
        ++types[id.mType];
        AddProgress(step);
    }
    file << "\n" << p << "sounds_distribution: \n";
    for (const auto& [type, count] : types)
    {
        std::string lower = type;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        file << p << "  - type: " << QuoteYaml(lower) << "\n" << p << "    nb: " << count << "\n";
    }
    std::map<int32_t, int32_t> instruments;
    for (const PresetDataId& id : ids)
    {
        ++instruments[id.mInstrumentKey];
        AddProgress(step);
    }
    file << "\n" << p << "plugins_distribution: \n";
    for (const auto& [key, count] : instruments)
        file << p << "  - slug: " << SlugOf(key) << "\n"
             << p << "    version: " << VersionOf(key) << "\n"
             << p << "    nb: " << count << "\n";

    const auto all = [&](int32_t inKey) {
        return std::all_of(ids.begin(), ids.end(),
                           [&](const PresetDataId& inId) { return inId.mInstrumentKey == inKey; });
    };
    std::vector<int32_t> hosts{60};
    if (all(22))
        hosts.push_back(22);
    if (all(66))
        hosts.push_back(66);
    if (all(48))
        hosts.push_back(48);
    file << "\n" << p << "hosts: \n";
    const auto host = [&](std::string_view inSlug, uint32_t inVersion) {
        file << p << "  - slug: " << inSlug << "\n" << p << "    version: " << inVersion << "\n";
    };
    for (const int32_t key : hosts)
        host(SlugOf(key), VersionOf(key));
    host("quillbay-intro", VersionOf(60));
    host("quillbay-play", VersionOf(60));
    constexpr int32_t kKeyboardOnly[] = {4, 6, 7, 16, 17, 18, 28, 35, 92};
    const bool keyboardOnly = std::any_of(ids.begin(), ids.end(),
                                          [&](const PresetDataId& inId)
                                          {
                                              return std::find(std::begin(kKeyboardOnly), std::end(kKeyboardOnly),
                                                               inId.mInstrumentKey) != std::end(kKeyboardOnly);
                                          });
    if (!keyboardOnly)
        host("orbideck-61", VersionOf(60));
    file << "\n" << p << "demo_songs: \n" << p << "  - title:\n" << p << "    file:\n";
    file.close();
    mProgress.store(1.0);
    if (file.fail())
        SetStatus(kOpenFileError, kStatusError);
    else
        SetStatus("Successfully exported " + pack + " to .YAML", kStatusSuccess);
}

PresetFilesCollector SoundDesignerModeController::MakeFilesCollector()
{
    return [this](PresetData& ioPreset, std::vector<PresetFileToExport>& ioFiles)
    {
        if (mCollectFilesToExport)
            mCollectFilesToExport(ioPreset, ioFiles, true);
    };
}

void SoundDesignerModeController::ReportSampleCopyError(CLog& ioLog, const std::string& inSource,
                                                        const std::string& inDestination, const std::string& inError)
{
    SoundDesignManager::ReportSampleCopyError(ioLog, inSource, inDestination, inError);
}

bool SoundDesignerModeController::GenerateRecommendationDataset(const std::string& inFolder, bool inAllPresets,
                                                                bool inCheckOnly, bool inWriteDataSet,
                                                                bool inCompletionRequired)
{
    std::vector<PresetDataId> ids;
    if (inAllPresets)
    {
        const uint32_t key = KeyOf(mInstrumentKey);
        if ((key >= kInstrumentCount || !IsEffectInstrument(key)) && mAllPresetsSource)
            ids = mAllPresetsSource();
    }
    else if (!IsListMode() && !GetPackName().empty())
        ids = GetWorkingSet();

    // No feature generator exists: the data set stays null and every preset walked is listed.
    const fs::path folder = fs::path(inFolder) / "recommendation";
    std::error_code error;
    fs::create_directories(folder, error);
    const size_t n = ids.size();
    size_t walked = 0;
    std::string list;
    bool cancelled = ShouldStop();
    if (!cancelled)
        for (const PresetDataId& id : ids)
        {
            ++walked;
            mProgress.store(static_cast<double>(walked) / static_cast<double>(n));
            SetStatus("Generating " + id.mBank + "/" + id.mName + " - " + std::to_string(walked) + " / " +
                          std::to_string(n),
                      kStatusNotice);
            const std::string instrument = GetInstrumentNameFromKey(KeyOf(id.mInstrumentKey), true);
            list += id.mBank + "/" + id.mName + " - " + instrument +
                    " - Path : " + GetPresetPath(id, instrument, id.mFactory) + "\n";
            if (ShouldStop())
            {
                cancelled = true;
                break;
            }
        }
    const std::string counts = std::to_string(walked) + " / " + std::to_string(n);
    if (cancelled)
    {
        mProgress.store(1.0);
        SetStatus("Generation cancelled, done " + std::to_string(walked) + "/" + std::to_string(n), kStatusNotice);
    }
    bool written = true;
    if (inWriteDataSet)
    {
        std::ofstream data(folder / "dataset_mfcc.json", std::ios::trunc);
        data << "null";
        data.close();
        written = !data.fail();
    }
    if (walked > 0)
    {
        std::ofstream file(folder / (GetPackName() + (inCheckOnly ? "_CHECKED" : "_GENERATED") + ".txt"),
                           std::ios::trunc);
        file << list;
        file.close();
        written = written && !file.fail();
    }
    if (inCheckOnly)
    {
        if (list.empty())
            SetStatus("OK", kStatusSuccess);
        else
            SetStatus("Failed to generate " + std::to_string(walked) + " files", kStatusNotice);
    }
    else
        SetStatus("Generated " + counts + " files", kStatusSuccess);
    // Complete unless cancelled: the data set written is all this step produces.
    return written && (!cancelled || !inCompletionRequired);
}

void SoundDesignerModeController::ExportPackToInAppFormat()
{
    const ExportStart start = StartExport(*this, "Exporting to In App", "_InApp");
    if (!start.mUsable)
        return;
    const std::vector<PresetDataId>& ids = start.mIds;
    const std::string& folder = start.mFolder;
    const std::string& pack = start.mPack;
    PresetBrowserController* browser = mPresetManager.GetPresetBrowserController();
    if (browser == nullptr)
        throw std::runtime_error(kNoBrowserText);
    const fs::path root = fs::path(folder) / (pack + "_InApp");
    fs::create_directories(root);
    std::tm now{};
    if (mLocalTime)
        now = mLocalTime();
    else
    {
        const std::time_t seconds = std::time(nullptr);
        localtime_r(&seconds, &now);
    }
    const fs::path dated = root / DatedFolderName(now);
    fs::create_directories(dated);

    const PresetFilesCollector collector = MakeFilesCollector();
    std::vector<PresetData> exported;
    const double step = ids.empty() ? 0.0 : 0.5 / static_cast<double>(ids.size());
    const std::vector<std::string> paths = GetPresetFilePaths(ids);
    for (size_t index = 0; index < ids.size(); ++index)
    {
        const PresetDataId& id = ids[index];
        if (ShouldStop())
            return;
        const std::string relative = GetPresetPath(id, "", id.mFactory);
        const std::string& path = paths[index];
        PresetData preset;
        if (path.empty() || !mPresetManager.ReadPresetFile(path, preset, kReadPresetUpgrade))
        {
            PresetData unread;
            unread.mId = id;
            const std::lock_guard lock(mJobMutex);
            mIssues.Add(kPresetDataKind, relative, unread);
            continue;
        }
        if (preset.mId.mInstrumentKey == static_cast<int32_t>(kPresetPlayerInstrumentKey) && preset.mId.mMode == 0)
            mPresetManager.ConvertQuillBaySlotToPluginSingle(preset, 1, false);
        int version = 0;
        {
            const std::lock_guard lock(mJobMutex);
            version = ReadPresetArchiveVersion(mIssues, path);
        }
        if (version == 8 || version == 9)
        {
            // Through a temporary: a failed write leaves the source as it was.
            const std::string temporary = path + ".rewrite";
            std::error_code error;
            const bool written = mPresetManager.WritePresetFile(temporary, preset);
            if (written)
                fs::rename(temporary, path, error);
            if (!written || error)
            {
                fs::remove(temporary, error);
                const std::lock_guard lock(mJobMutex);
                mIssues.Add(kPresetDataKind, relative + " - write failed", preset);
                continue;
            }
        }
        // The name becomes a file name inside the pack folder.
        if (!IsSafePathElement(preset.mId.mName))
        {
            const std::lock_guard lock(mJobMutex);
            mIssues.Add(kPresetDataKind, relative + " - invalid file name", preset);
            continue;
        }
        // Listed before its files are collected: the collector points the records at their places in
        // the pack, and the bank archive's own pass needs the references as the preset stores them.
        exported.push_back(preset);
        const fs::path presetFolder = dated / "presets" / SlugOf(preset.mId.mInstrumentKey);
        fs::create_directories(presetFolder);
        if (const fs::path destination = presetFolder / preset.mId.mName; !Exists(destination))
            fs::copy_file(path, destination);

        std::vector<PresetFileToExport> files;
        collector(preset, files);
        for (const PresetFileToExport& file : files)
        {
            uint32_t key = GetInstrumentKeyFromName(fs::path(file.mRoot).stem().string());
            if (key == 0)
                key = KeyOf(preset.mId.mInstrumentKey);
            const std::string fileName = fs::path(file.mSource).filename().string();
            std::error_code error;
            if (file.mSource.empty() || !fs::is_regular_file(file.mSource, error) || !IsSafePathElement(fileName))
            {
                mProgress.store(1.0);
                SetStatus("Error ! The sample " + file.mSource + " doesn't exist", kStatusError);
                return;
            }
            const fs::path sampleFolder = dated / "samples" / SlugOf(static_cast<int32_t>(key));
            fs::create_directories(sampleFolder);
            if (const fs::path destination = sampleFolder / fileName; !Exists(destination))
                fs::copy_file(file.mSource, destination);
        }
        AddProgress(step);
    }

    bool hadFindings = false;
    {
        const std::lock_guard lock(mJobMutex);
        hadFindings = !mIssues.IsEmpty();
    }
    std::string extension;
    WithMessageLock([&] { extension = browser->mImportExtension1; });
    SetStatus("Exporting to " + extension + "... (may take some time)", kStatusNotice);
    std::string archiveError;
    // The archive takes each preset's files as the in-app export lists them.
    const bool archived =
        mPresetManager.ExportPresets((dated / (pack + "." + extension)).string(), exported, collector, archiveError);
    AddProgress(0.25);
    if (ShouldStop())
    {
        mProgress.store(1.0);
        SetStatus("...", kStatusNotice);
        return;
    }
    if (!GenerateRecommendationDataset(dated.string(), false, false, true, true))
    {
        SetStatus("Error - Recommendation generation failed", kStatusError);
        return;
    }
    SetStatus("Compressing to zip... (may take some time)", kStatusNotice);
    mProgress.store(0.8);
    const fs::path zip = dated.string() + ".zip";
    const ZipTool::ZipResult zipped = ZipTool::WriteFolderToArchive(dated, zip, "");
    mProgress.store(1.0);
    if (!zipped)
    {
        SetStatus("Error when trying to write " + zip.string() + " : " + zipped.error, kStatusError);
        return;
    }
    if (ShouldStop())
        SetStatus("Cancelling...", kStatusNotice);
    else if (!archived || hadFindings)
    {
        // The findings go where the message sends the sound designer, beside the ZIP.
        std::ofstream report(root / "_CONVERSION_INVALID.txt", std::ios::trunc);
        if (!archived)
            report << "Bank archive: " << archiveError << "\n";
        {
            const std::lock_guard lock(mJobMutex);
            for (const auto& [kind, list] : mIssues.GetEntries())
                for (const auto& finding : list)
                    report << kind << " : " << finding.mMessage << "\n";
        }
        SetStatus("Error " + pack + " : Check _CONVERSION_INVALID.txt", kStatusError);
    }
    else
        SetStatus("Successfully exported " + pack + " to InApp", kStatusSuccess);
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
