#include "jucevelmoralib/src/tools/Tutorials/TutoParserImport.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"

#include <algorithm>
#include <system_error>

namespace Velmora::Tutorials {

namespace fs = std::filesystem;

namespace {

bool IsXmlFile(const fs::directory_entry& inEntry)
{
    std::error_code error;
    return inEntry.is_regular_file(error) && inEntry.path().extension() == ".xml";
}

std::vector<std::pair<fs::path, fs::file_time_type>> XmlFilesIn(const std::string& inFolder)
{
    std::vector<std::pair<fs::path, fs::file_time_type>> files;
    std::error_code error;
    for (fs::directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error))
        if (IsXmlFile(*it))
        {
            std::error_code timeError;
            files.emplace_back(it->path(), it->last_write_time(timeError));
        }
    return files;
}

} // namespace

TutoParserPaths TutoParserPaths::ForFolders(const std::string& inProgramData, const std::string& inResources)
{
    TutoParserPaths paths;
    paths.mParserFolder = inProgramData + "/" + "Velmora" + "/" + "parse_tuto" + "/";
    paths.mProgram = paths.mParserFolder + "parse_tuto";
    paths.mTokenFile = paths.mParserFolder + "/" + "token.json";
    paths.mOutputFolder = inResources + "gui_xml" + "/" + "tutorials" + "/";
    return paths;
}

TutoParserPaths TutoParserPaths::FromResources()
{
    const auto& resources = Resources::GetInstance();
    return ForFolders(resources.GetProgramDataFolder(), resources.GetResourcesFolder());
}

TutoParserImport::TutoParserImport(Settings inSettings) : mSettings(std::move(inSettings))
{
    while (mSettings.mTutorialsFolder.size() > 1 && mSettings.mTutorialsFolder.back() == '/')
        mSettings.mTutorialsFolder.pop_back();
}

TutoParserImport::~TutoParserImport()
{
    if (mProgram == nullptr)
        return;
    mProgram.reset();
    VLOG("gui", CLog::kWarning, "[ParseTutorials] Import dropped while the parser ran: the parser is stopped");
}

std::optional<TutoParserImport::Result> TutoParserImport::Start(const std::string& inDocumentId)
{
    if (mProgram != nullptr)
        return Result{false, kRunning};
    mBackupFolder.clear();
    if (inDocumentId.empty())
        return Result{false, kInternalError};
    if (!IsSafeProgramArgument(inDocumentId))
        return Result{false, kInvalidId};
    const auto& paths = mSettings.mPaths;
    std::error_code error;
    if (!fs::exists(paths.mParserFolder, error) || error)
        return Result{false, kParserNotFound + paths.mParserFolder};

    if (mSettings.mBeforeBackup)
        mSettings.mBeforeBackup();
    std::string backupError;
    if (!BackUp(backupError))
        return Result{false, backupError};
    mOutputBefore = XmlFilesIn(paths.mOutputFolder);
    std::string startError;
    mProgram = RunningProgram::Start(paths.mProgram,
                                     {"-id", inDocumentId, "-o", paths.mOutputFolder, "-token", paths.mTokenFile},
                                     mSettings.mLimits, startError);
    if (mProgram == nullptr)
    {
        VLOG("gui", CLog::kError, "[ParseTutorials] The parser could not be started: ", startError);
        return Result{false, kNoFileGenerated};
    }
    return std::nullopt;
}

std::optional<TutoParserImport::Result> TutoParserImport::Poll()
{
    if (mProgram == nullptr)
        return std::nullopt;
    const auto outcome = mProgram->Poll();
    if (!outcome)
        return std::nullopt;
    mProgram.reset();
    // A parser that failed, or wrote nothing new, has not parsed: files already there prove nothing.
    const bool succeeded = outcome->Succeeded() && HasNewTutorialFile();
    VLOG("gui", succeeded ? CLog::kInfo : CLog::kWarning, "[ParseTutorials] The parser ended: ", outcome->Describe());
    if (!succeeded)
        return Result{false, kNoFileGenerated};
    return Result{true, kSucceeded};
}

bool TutoParserImport::HasNewTutorialFile() const
{
    for (const auto& file : XmlFilesIn(mSettings.mPaths.mOutputFolder))
    {
        const auto before = std::find_if(mOutputBefore.begin(), mOutputBefore.end(),
                                         [&](const auto& inOld) { return inOld.first == file.first; });
        if (before == mOutputBefore.end() || before->second != file.second)
            return true;
    }
    return false;
}

bool TutoParserImport::BackUp(std::string& outError)
{
    const std::string& folder = mSettings.mTutorialsFolder;
    std::error_code error;
    const auto status = fs::status(folder, error);
    if (!fs::exists(status))
    {
        if (!fs::create_directory(folder, error))
        {
            outError = kBackupFailed + folder;
            return false;
        }
        return true;
    }
    if (!fs::is_directory(status))
    {
        outError = kBackupFailed + folder;
        return false;
    }
    if (XmlFilesIn(folder).empty())
        return true;

    // A folder of its own even when two imports start within the same second.
    const std::string stem = folder + "/" + "tutorials_backup_" + (mSettings.mDateStamp ? mSettings.mDateStamp() : "");
    std::string backup;
    for (int attempt = 1; attempt < 1000 && backup.empty(); ++attempt)
    {
        const std::string candidate = attempt == 1 ? stem : stem + "_" + std::to_string(attempt);
        if (fs::create_directory(candidate, error))
            backup = candidate;
        else if (error)
            break;
    }
    if (backup.empty())
    {
        outError = kBackupFailed + stem;
        return false;
    }

    // Everything is copied before anything is removed, so a failed copy leaves the folder whole.
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (!it->is_directory(error))
            files.push_back(it->path());
    bool copied = !error;
    for (const auto& file : files)
        if (copied && !fs::copy_file(file, fs::path(backup) / file.filename(), fs::copy_options::none, error))
            copied = false;
    if (!copied)
    {
        fs::remove_all(backup, error);
        outError = kBackupFailed + backup;
        return false;
    }
    mBackupFolder = backup + "/";
    for (const auto& file : files)
        if (!fs::remove(file, error))
            VLOG("gui", CLog::kWarning, "[ParseTutorials] Could not remove ", file.string(), " : ", error.message());
    return true;
}

} // namespace Velmora::Tutorials
