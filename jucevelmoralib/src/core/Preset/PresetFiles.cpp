#include "jucevelmoralib/src/core/Preset/PresetFiles.h"

#include "jucevelmoralib/src/core/Preset/PresetArchive.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace Velmora::JuceVelmoraLib {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCategory = "preset";
constexpr std::string_view kVersionHeader = "22 serialization::archive 10 0 ";
constexpr size_t kReportedLineLength = 32;

// The name and bank that the file's place gives them take over when the identity disagrees.
void MatchPlace(const std::string& inPath, PresetDataId& ioId)
{
    const std::string_view name = GetFileName(inPath);
    const std::string_view bank = GetFileName(GetParentFolder(inPath));
    const bool nameDiffers = !name.empty() && name != ioId.mName;
    const bool bankDiffers = !bank.empty() && bank != ioId.mBank;
    if (!nameDiffers && !bankDiffers)
        return;
    VLOG(kCategory, CLog::kWarning, "Preset [", ioId.mBank, "] ", ioId.mName, " takes the name and bank of its file ",
         inPath);
    if (nameDiffers)
        ioId.mName = name;
    if (bankDiffers)
        ioId.mBank = bank;
}

// Why a file gave no text, in words for its user; "" when it gave some. The log and the editor say the
// same of one file.
std::string ExplainEmptyRead(const std::string& inPath, FileReadResult inRead, int inError)
{
    switch (inRead)
    {
    case FileReadResult::kNotAFile:
        return "it is not a file";
    case FileReadResult::kFailed:
        if (inError == ENOENT || inError == ENOTDIR)
            return "the file is missing";
        return "the file cannot be opened" + (inError != 0 ? " (" + std::string(std::strerror(inError)) + ")" : "");
    case FileReadResult::kRead:
        break;
    }
    std::error_code error;
    return fs::file_size(inPath, error) == 0 && !error ? "the file is empty" : "the file cannot be opened";
}

// Reads the file and hands its text to the reader; false, logged, on any failure.
bool ReadArchiveFile(const std::string& inPath, const std::function<void(std::string_view)>& inRead)
{
    try
    {
        std::string text;
        int readError = 0;
        const FileReadResult read = ReadWholeFile(inPath, text, &readError);
        if (text.empty())
        {
            if (read == FileReadResult::kFailed && (readError == ENOENT || readError == ENOTDIR))
                VLOG(kCategory, CLog::kError, "Could not read preset. File not found: ", inPath);
            else
                VLOG(kCategory, CLog::kError, "Could not read preset ", inPath, ": ",
                     ExplainEmptyRead(inPath, read, readError));
            return false;
        }
        inRead(text);
        return true;
    }
    catch (const std::exception& error)
    {
        VLOG(kCategory, CLog::kError, "Could not read preset ", inPath, ": ", error.what());
    }
    catch (...)
    {
        VLOG(kCategory, CLog::kError, "Could not read preset ", inPath);
    }
    return false;
}

// The read-back of a written preset before it replaces the target: the very bytes, and a whole record.
bool CheckWrittenPreset(const std::string& inTemporaryPath, const std::string& inText, const std::string& inPath)
{
    const std::string written = ReadFileToString(inTemporaryPath);
    if (written.empty())
    {
        VLOG(kCategory, CLog::kError, "could not reopen preset after save for error checking: ", inPath);
        return false;
    }
    try
    {
        PresetData check;
        if (written == inText)
        {
            ReadPresetArchive(written, check);
            return true;
        }
    }
    catch (const std::exception&)
    {
    }
    VLOG(kCategory, CLog::kError, "error while writing preset ", inPath);
    return false;
}

} // namespace

std::string GetPresetsFolder()
{
    std::error_code error;
    std::string folder;
    const std::string resources = Resources::GetInstance().GetResourcesFolder();
    if (!resources.empty() && fs::is_directory(JoinPath(resources, "preset"), error))
        folder = JoinPath(resources, "preset");
    else if (const std::string userFolder = Resources::GetInstance().GetUserDataFolder(); !userFolder.empty())
    {
        folder = JoinPath(userFolder, "Presets");
        fs::create_directories(folder, error);
        if (!fs::is_directory(folder, error))
        {
            VLOG("description", CLog::kError, "[CONF] Cannot create the presets folder ", folder);
            folder.clear();
        }
    }
    VLOG("description", CLog::kInfo, "[CONF] Presets located on ", folder);
    return folder;
}

std::string GetDefaultPresetFilePath([[maybe_unused]] std::string_view inBank)
{
    const std::string userFolder = Resources::GetInstance().GetUserDataFolder();
    // Without it the path would be relative, to wherever the host runs.
    if (userFolder.empty())
        return {};
    return JoinPath(userFolder, "tmp/defaultpreset.pref");
}

std::string GetPresetPath(const PresetDataId& inId, std::string_view inRoot, bool inFactory)
{
    if (!IsSinglePathComponent(inId.mBank) || !IsSinglePathComponent(inId.mName))
    {
        VLOG(kCategory, CLog::kWarning, "[GetPresetPath] Refused: the bank \"", inId.mBank, "\" and the name \"",
             inId.mName, "\" must each be one path component");
        return {};
    }
    std::string path = JoinPath(inRoot, inFactory ? "Factory" : "User");
    path = JoinPath(path, inId.mBank);
    return JoinPath(path, inId.mName);
}

void ReadPresetFile(PresetData& ioPreset, std::istream& inStream)
{
    const std::string text{std::istreambuf_iterator<char>(inStream), std::istreambuf_iterator<char>()};
    ReadPresetArchive(text, ioPreset);
}

bool ReadPresetFile(const std::string& inPath, PresetData& outPreset, int inOptions)
{
    PresetData preset;
    const bool read = ReadArchiveFile(inPath,
                                      [&](std::string_view inText)
                                      {
                                          ReadPresetArchive(inText, preset);
                                          if ((inOptions & kReadPresetMatchPlace) != 0)
                                          {
                                              MatchPlace(inPath, preset.mId);
                                              ApplyFactoryEditRecord(inPath, preset.mId);
                                          }
                                          if ((inOptions & kReadPresetUpgrade) != 0)
                                              PresetData::UpgradeVersion(preset);
                                      });
    outPreset = read ? std::move(preset) : PresetData();
    return read;
}

bool ReadPresetId(const std::string& inPath, PresetDataId& outId, int inOptions)
{
    PresetDataId id;
    const bool read = ReadArchiveFile(inPath,
                                      [&](std::string_view inText)
                                      {
                                          ReadPresetIdArchive(inText, id);
                                          if ((inOptions & kReadPresetMatchPlace) != 0)
                                          {
                                              MatchPlace(inPath, id);
                                              ApplyFactoryEditRecord(inPath, id);
                                          }
                                          if ((inOptions & kReadPresetUpgrade) != 0)
                                              id.RemapTypes();
                                      });
    outId = read ? std::move(id) : PresetDataId();
    return read;
}

std::string ExplainPresetReadFailure(const std::string& inPath)
{
    std::string text;
    int readError = 0;
    const FileReadResult read = ReadWholeFile(inPath, text, &readError);
    if (text.empty())
        return ExplainEmptyRead(inPath, read, readError);
    try
    {
        PresetData preset;
        ReadPresetArchive(text, preset);
        return {};
    }
    catch (const std::exception& failure)
    {
        // The archive reader's own words, told as what they mean to the file's owner.
        const std::string_view what = failure.what();
        if (what == "invalid signature")
            return "the file is not a preset";
        if (what == "unsupported version")
            return "the file was written by a newer version";
        if (what == "input stream error")
            return "the file is damaged or cut short";
        return "the file is damaged";
    }
}

bool WritePresetFile(const std::string& inPath, const PresetData& inPreset)
{
    if (inPath.empty())
    {
        VLOG(kCategory, CLog::kError, "Couldn't write preset file, empty path");
        return false;
    }
    try
    {
        const std::string text = WritePresetArchive(inPreset);
        std::error_code error;
        if (const fs::path folder = fs::path(inPath).parent_path(); !folder.empty())
            fs::create_directories(folder, error);
        if (fs::exists(inPath, error))
            VLOG(kCategory, CLog::kNotice, "Writing preset to a file that already exists.");
        int writeError = 0;
        if (WriteFileThroughTemporary(
                inPath, text,
                [&](const std::string& inTemporary) { return CheckWrittenPreset(inTemporary, text, inPath); },
                &writeError))
            return true;
        if (writeError != 0)
            VLOG(kCategory, CLog::kError, "error while writing preset ", inPath, ": ", std::strerror(writeError));
    }
    catch (const std::exception& error)
    {
        VLOG(kCategory, CLog::kError, "error while writing preset ", inPath, ": ", error.what());
    }
    catch (...)
    {
        VLOG(kCategory, CLog::kError, "error while writing preset ", inPath);
    }
    return false;
}

std::string GetFactoryEditPath(const std::string& inPresetPath)
{
    const fs::path normal = fs::path(inPresetPath).lexically_normal();
    const std::vector<fs::path> parts(normal.begin(), normal.end());
    // <instrument>/"Factory"/<bank>/<name> at the end, with a presets folder before them.
    if (parts.size() < 5 || parts[parts.size() - 3] != "Factory")
        return {};
    fs::path edit;
    for (size_t i = 0; i + 4 < parts.size(); ++i)
        edit /= parts[i];
    edit /= "FactoryEdit";
    for (size_t i = parts.size() - 4; i < parts.size(); ++i)
    {
        if (parts[i] == ".." || parts[i] == "." || parts[i].empty())
            return {};
        edit /= parts[i];
    }
    return edit.string();
}

void ApplyFactoryEditRecord(const std::string& inPresetPath, PresetDataId& ioId)
{
    if (!ioId.mFactory)
        return;
    const std::string path = GetFactoryEditPath(inPresetPath);
    // Most factory presets were never liked: no record, and the factory file's own flag stays.
    std::string text;
    if (path.empty() || ReadWholeFile(path, text) != FileReadResult::kRead || text.empty())
        return;
    try
    {
        PresetDataFactoryModified record = PresetDataFactoryModified::From(ioId);
        ReadFactoryModifiedArchive(text, record);
        record.ApplyTo(ioId);
    }
    catch (const std::exception& error)
    {
        // The next like writes the record whole again.
        VLOG(kCategory, CLog::kWarning, "The editable record ", path,
             " of a factory preset is ignored: ", error.what());
    }
}

bool WriteFactoryEditRecord(const std::string& inPresetPath, const PresetDataId& inId)
{
    const std::string path = GetFactoryEditPath(inPresetPath);
    if (path.empty())
    {
        VLOG(kCategory, CLog::kError,
             "Couldn't write the editable record of a preset outside a factory bank: ", inPresetPath);
        return false;
    }
    try
    {
        std::error_code error;
        fs::create_directories(fs::path(path).parent_path(), error);
        const std::string text = WriteFactoryModifiedArchive(PresetDataFactoryModified::From(inId));
        int writeError = 0;
        if (WriteFileThroughTemporary(path, text, {}, &writeError))
            return true;
        VLOG(kCategory, CLog::kError, "error while writing preset ", path, ": ", std::strerror(writeError));
    }
    catch (const std::exception& error)
    {
        VLOG(kCategory, CLog::kError, "error while writing preset ", path, ": ", error.what());
    }
    return false;
}

int ReadPresetArchiveVersion(IPresetFileFindings& ioFindings, const std::string& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    if (!file)
    {
        ioFindings.AddWithoutPreset(kPresetFileNotOpened, inPath);
        return -1;
    }
    // Enough for the header and a version of several digits; the line is reported as its first 32.
    char buffer[64] = {};
    file.read(buffer, sizeof(buffer));
    const std::string_view head(buffer, static_cast<size_t>(file.gcount()));
    const std::string_view line = head.substr(0, std::min(head.find('\n'), kReportedLineLength));
    if (!line.starts_with(kVersionHeader))
    {
        ioFindings.AddWithoutPreset(kPresetFileForeignHeader, inPath + " : " + std::string(line));
        return -1;
    }
    const std::string_view rest = head.substr(kVersionHeader.size());
    size_t length = 0;
    const NumberText<int> version = WholeNumber<int>::Leading(rest, length);
    return version && version.mValue >= 0 ? version.mValue : -1;
}

} // namespace Velmora::JuceVelmoraLib
