#pragma once

#include "basictools/RunProgram.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::Tutorials {

// Where the outside tutorial parser lives and writes.
struct TutoParserPaths
{
    // Ends with "/": the program-data folder + "/Velmora/parse_tuto/".
    std::string mParserFolder;
    std::string mProgram;
    std::string mTokenFile;
    // Ends with "/": the resources folder + "gui_xml/tutorials/".
    std::string mOutputFolder;

    static TutoParserPaths ForFolders(const std::string& inProgramData, const std::string& inResources);
    static TutoParserPaths FromResources();
};

// Turns documents of the outside document service into tutorial files by running the parser program:
// the tutorial files present are moved into a fresh backup folder first, where they stay whatever the
// run gives. A run succeeds only with exit status 0 and at least one new ".xml" file. The parser runs
// without a shell and is polled, so the message thread waits on a timer; a parser still running at
// the deadline is stopped, and so is one whose import is dropped.
class TutoParserImport
{
public:
    static constexpr const char* kInternalError = "Error parsing the tutorial (internal).";
    static constexpr const char* kParserNotFound = "The parser hasn't been found in : ";
    static constexpr const char* kNoFileGenerated =
        "Error parsing the tutorial, no file were generated. Check the Tuto ID.";
    static constexpr const char* kSucceeded = "Tutorials successfully parsed";
    static constexpr const char* kInvalidId = "Invalid Tuto ID: it may not start with \"-\" or hold control characters.";
    static constexpr const char* kBackupFailed = "Error backing up the tutorials into : ";
    static constexpr const char* kRunning = "Parsing the tutorials, please wait...";

    struct Settings
    {
        TutoParserPaths mPaths;
        // The tutorial action's folder, without trailing separators.
        std::string mTutorialsFolder;
        ProgramLimits mLimits;
        // The backup folder's stamp.
        std::function<std::string()> mDateStamp;
        // Called once the request is accepted, before any file moves.
        std::function<void()> mBeforeBackup;
    };

    struct Result
    {
        bool mSucceeded = false;
        std::string mMessage;
    };

    explicit TutoParserImport(Settings inSettings);
    ~TutoParserImport();
    TutoParserImport(const TutoParserImport&) = delete;
    TutoParserImport& operator=(const TutoParserImport&) = delete;

    // The result at once when the import cannot start (nothing then changed on disk), else nothing: the
    // parser runs and Poll gives the result.
    std::optional<Result> Start(const std::string& inDocumentId);
    std::optional<Result> Poll();
    bool IsRunning() const noexcept { return mProgram != nullptr; }
    // The backup of the last start, or "" when there was nothing to back up.
    const std::string& GetBackupFolder() const noexcept { return mBackupFolder; }

private:
    bool BackUp(std::string& outError);
    bool HasNewTutorialFile() const;

    Settings mSettings;
    std::unique_ptr<RunningProgram> mProgram;
    std::string mBackupFolder;
    std::vector<std::pair<std::filesystem::path, std::filesystem::file_time_type>> mOutputBefore;
};

} // namespace Velmora::Tutorials
