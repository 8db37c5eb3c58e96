#include "Remote/RemoteController.h"

#include "basictools/CLog.h"
#include "basictools/IPerformanceManager.h"
#include "basictools/SafeInput.h"
#include "basictools/platform/HostInfo.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"

#include <juce_events/juce_events.h>

#include <boost/tokenizer.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <future>
#include <stdexcept>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kPreActionSignal = "__Internal_PreAction";
constexpr std::string_view kCompleteWord = "--complete";

std::string NotFound(const std::string& inName)
{
    return "Error: command '" + inName + "' not found. Type 'help' for a list of commands.";
}

bool StartsWithIgnoringCase(const std::string& inText, const std::string& inPrefix)
{
    if (inText.size() < inPrefix.size())
        return false;
    for (size_t i = 0; i < inPrefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(inText[i])) !=
            std::tolower(static_cast<unsigned char>(inPrefix[i])))
            return false;
    return true;
}

// Only the space character, and not a line made of nothing else.
std::string TrimSpaces(const std::string& inLine)
{
    const size_t first = inLine.find_first_not_of(' ');
    if (first == std::string::npos)
        return inLine;
    const size_t last = inLine.find_last_not_of(' ');
    return inLine.substr(first, last - first + 1);
}

std::optional<size_t> ReadIndex(const std::string& inText)
{
    return WholeNumber<unsigned long>::Exact(inText);
}

} // namespace

RemoteController::RemoteController(IConsoleController* inController, std::string_view inName, bool inStartServer)
    : mController(inController), mServer(std::string(inName), IPC::IPCServer::kSocketTransport)
{
    FillCommandTable();
    if (inStartServer)
        mServer.RunServer([this](std::shared_ptr<IPC::IMessageServer::Session> inSession, const std::string& inMessage,
                                 bool inReplyRequested) { HandleMessage(inSession, inMessage, inReplyRequested); });
}

RemoteController::~RemoteController()
{
    // A handler waiting for the message thread gives up at its next slice; then the server's thread
    // ends before anything it reaches goes.
    mClosing = true;
    mServer.Stop();
    mAlive.reset();
}

void RemoteController::AddCommand(std::string inName, std::string inSynopsis, std::string inSummary,
                                  std::string inHelpText, std::string (RemoteController::*inHandler)(const Tokens&),
                                  std::string (RemoteController::*inCompleter)(const Tokens&, size_t))
{
    Command command{std::move(inSynopsis), std::move(inSummary), std::move(inHelpText), {}, {}};
    if (inHandler != nullptr)
        command.handler = CommandHandler(this, inHandler);
    if (inCompleter != nullptr)
        command.completer = CommandHandler(this, inCompleter);
    mCommands.emplace(std::move(inName), std::move(command));
}

const RemoteController::Command& RemoteController::GetCommand(const std::string& inName) const
{
    const auto found = mCommands.find(inName);
    if (found == mCommands.end())
        throw std::out_of_range("Command " + inName + " not found.");
    return found->second;
}

std::string RemoteController::CompleteWord(const std::string& inPrefix, const std::vector<std::string>& inCandidates,
                                           bool inListAllWhenNoMatch)
{
    if (inPrefix.empty())
        return stlutils::join("\n", inCandidates);
    std::vector<std::string> kept;
    for (const std::string& candidate : inCandidates)
        if (StartsWithIgnoringCase(candidate, inPrefix))
            kept.push_back(candidate);
    if (kept.empty())
        return inListAllWhenNoMatch ? stlutils::join("\n", inCandidates) : std::string();
    return stlutils::join("\n", kept);
}

std::string RemoteController::CompleteCommandName(const std::string& inPrefix) const
{
    std::vector<std::string> names;
    names.reserve(mCommands.size());
    for (const auto& [name, command] : mCommands)
        names.push_back(name);
    return CompleteWord(inPrefix, names, false);
}

std::string RemoteController::ExecuteCommand(const std::string& inLine)
{
    const std::string line = TrimSpaces(inLine);
    Tokens tokens;
    try
    {
        using Separator = boost::escaped_list_separator<char>;
        boost::tokenizer<Separator> splitter(line, Separator("\\", " ", "\""));
        for (const std::string& word : splitter)
            tokens.push_back(word);
    }
    catch (const boost::escaped_list_error& inError)
    {
        return std::string("Error: can't parse command: ") + inError.what();
    }
    if (tokens.empty())
        return "Error: empty command";

    std::optional<size_t> completeIndex;
    const auto marker = std::find(tokens.begin(), tokens.end(), kCompleteWord);
    if (marker != tokens.end())
    {
        const auto position = static_cast<size_t>(marker - tokens.begin());
        tokens.erase(marker);
        if (position >= tokens.size())
            return "Error: internal autocompletion error.";
        completeIndex = ReadIndex(tokens[position]);
        if (!completeIndex || *completeIndex > tokens.size())
            return "Error: internal autocompletion error.";
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(position));
        if (*completeIndex == 0)
            return CompleteCommandName(tokens[0]);
    }

    if (mController == nullptr)
        return completeIndex ? std::string() : "Error: no access to controller.";
    const auto found = mCommands.find(tokens[0]);
    if (found == mCommands.end())
        return completeIndex ? std::string() : NotFound(tokens[0]);
    const Command& command = found->second;
    if (completeIndex)
        return command.completer ? command.completer(tokens, *completeIndex) : std::string();
    if (!command.handler)
        return "Error: Command '" + tokens[0] + "' not implemented.";
    return command.handler(tokens);
}

std::string RemoteController::RunCommand(const std::string& inLine)
{
    std::string reply;
    try
    {
        VLOG(kLogCategory, CLog::kInfo, "Received:\n", inLine);
        reply = ExecuteCommand(inLine);
    }
    catch (const std::exception& inError)
    {
        reply = std::string("Error: ") + inError.what();
    }
    catch (...)
    {
        reply = "Error: unknown exception";
    }
    VLOG(kLogCategory, CLog::kDebug, "Replied:\n", reply);
    return reply;
}

void RemoteController::HandleMessage(const std::shared_ptr<IPC::IMessageServer::Session>& inSession,
                                     const std::string& inMessage, bool inReplyRequested)
{
    if (mController == nullptr)
        return;
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr)
    {
        if (inReplyRequested && inSession)
            inSession->Reply("Error: Can't execute command: message manager not created.");
        return;
    }

    std::string reply;
    if (manager->isThisTheMessageThread())
        reply = RunCommand(inMessage);
    else
    {
        // The posted call finds the console gone (and answers nothing) once it is destroyed; the wait
        // ends when the console closes, so destroying it never waits for a command.
        auto promise = std::make_shared<std::promise<std::string>>();
        std::future<std::string> result = promise->get_future();
        const std::weak_ptr<int> alive = mAlive;
        const bool posted = juce::MessageManager::callAsync(
            [this, alive, promise, inMessage]
            { promise->set_value(alive.expired() ? std::string() : RunCommand(inMessage)); });
        if (posted)
        {
            while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
                if (mClosing)
                    return;
            reply = result.get();
        }
    }
    if (inReplyRequested && inSession)
        inSession->Reply(reply);
}

std::string RemoteController::UsageError(const std::string& inCommand, bool inNewLine) const
{
    return "Error: incorrect number of arguments in command '" + inCommand + "'.\nusage:" + (inNewLine ? "\n" : " ") +
           GetCommand(inCommand).synopsis;
}

bool RemoteController::RegisterSignalImpl(const std::string& inName)
{
    if (inName != std::string(kPreActionSignal) + "void")
        return false;
    // The registry keeps the first entry of a name: a second signal would leave it pointing at a
    // destroyed one.
    if (mPreActionSignal)
        return true;
    mPreActionSignal = std::make_unique<boost::signals2::signal<void()>>();
    RegisterSignal(inName, DeclarativeUI::e_void_void, mPreActionSignal.get());
    return true;
}

void RemoteController::SetNotePlaying(uint32_t inNote, bool inPlaying) noexcept
{
    if (inNote < mPlayingNotes.size())
        mPlayingNotes.set(inNote, inPlaying);
}

//--- Help, diagnostics and logs.

std::string RemoteController::Help(const Tokens& inTokens)
{
    const std::string& argument = inTokens[1];
    if (argument.empty())
    {
        std::vector<std::string> entries;
        entries.reserve(mCommands.size());
        for (const auto& [name, command] : mCommands)
            entries.push_back(command.synopsis + "\n        " + command.summary);
        return "Available commands: (type 'help <command>' for more info)\n    " + stlutils::join("\n    ", entries);
    }
    const auto found = mCommands.find(argument);
    if (found == mCommands.end())
        return NotFound(argument);
    return found->second.synopsis + "\n    " + found->second.summary + "\n" + found->second.helpText;
}

std::string RemoteController::CompleteHelp(const Tokens& inTokens, size_t inIndex)
{
    if (inIndex == 0)
        return CompleteCommandName(inTokens[0]);
    if (inIndex == 1 && !inTokens[0].empty())
        return CompleteCommandName(inTokens[1]);
    return {};
}

std::string RemoteController::Perf(const Tokens& inTokens)
{
    IPerformanceManager* manager = mController->GetConsolePerformanceManager();
    if (manager == nullptr)
        return "Error: no access to perf manager.";
    const std::string& command = inTokens[1];
    if (command.empty())
        return "Error: incorrect number of arguements in command 'perf'";
    if (command == "start")
    {
        manager->StartRecording(inTokens[2].empty() ? "FromRmc" : inTokens[2].c_str());
        return "Started recording performance statistics.";
    }
    if (command == "stop")
    {
        manager->StopRecording();
        return "Stopped recording performance statistics.";
    }
    if (command == "dump")
    {
        const std::string file = inTokens[2].empty() ? std::string("perflog.json") : inTokens[2];
        uint64_t options = IPerformanceManager::kDumpAudio | IPerformanceManager::kDumpRender |
                           IPerformanceManager::kDumpNamed | IPerformanceManager::kDumpClear;
        for (size_t i = 2; i < inTokens.size(); ++i)
        {
            if (inTokens[i] == "no_named_dps")
                options &= ~IPerformanceManager::kDumpNamed;
            else if (inTokens[i] == "only_named_dps")
                options = (options & ~(IPerformanceManager::kDumpAudio | IPerformanceManager::kDumpRender)) |
                          IPerformanceManager::kDumpNamed;
        }
        // The client names the file: a bare name goes to the logs folder, and nothing climbs out of it.
        const std::optional<std::filesystem::path> path = PerfDumpPath(file);
        if (!path)
            return "Error: bad file name for the performance dump: " + file;
        // Nothing else makes the logs folder: a first dump must not fail for want of it.
        std::error_code ignored;
        std::filesystem::create_directories(path->parent_path(), ignored);
        if (!manager->DumpStatisticsToFile(path->string(), options))
            return "Error: could not write the performance dump to '" + path->string() + "'.";
        return "Dumped performance statistics to file '" + file + "'.";
    }
    if (command == "clean_named_dps")
    {
        manager->ClearNamedDataPoints();
        return {};
    }
    if (command == "get_named_dp_value")
    {
        const std::optional<float> value = manager->GetNamedDataPointValue(inTokens[2].c_str());
        return value ? FormatFixed6(*value) : std::string("null");
    }
    return "Error: unknown perf command '" + command + "'";
}

std::filesystem::path RemoteController::ConsoleDataFolder()
{
    const std::string programData = GetProgramDataFolder();
    if (programData.empty())
        return {};
    return (std::filesystem::path(programData) / kVendorFolderName).lexically_normal();
}

std::optional<std::filesystem::path> RemoteController::PerfDumpPath(const std::string& inFile)
{
    const std::filesystem::path data = ConsoleDataFolder();
    return PathInsideFolder(inFile, data.empty() ? data : data / "Logs");
}

std::optional<std::filesystem::path> RemoteController::DataFilePath(const std::string& inFile)
{
    return PathInsideFolder(inFile, ConsoleDataFolder());
}

std::string RemoteController::OutsideDataFolder(const std::string& inCommand, const std::string& inFile)
{
    return "Error: '" + inCommand + "' takes only a file in the data folder " + ConsoleDataFolder().string() +
           " (a name relative to it, or a full path inside it), not " + inFile;
}

std::string RemoteController::SetLogLevel(const Tokens& inTokens)
{
    if (inTokens.size() != 3)
        return "Error: incorrect number of arguments in command 'logs'\n";
    CLog::GetInstance().SetCategoryLevel(inTokens[1], CLog::LevelFromName(inTokens[2]));
    return "[LOG] Category " + inTokens[1] + " updated to " + inTokens[2] + "\n";
}

std::string RemoteController::GetPlayedNotes(const Tokens& inTokens)
{
    if (inTokens.size() > 1)
        return "Error: incorrect number of arguments in command 'note played'\n";
    std::vector<std::string> notes;
    for (size_t note = 0; note < mPlayingNotes.size(); ++note)
        if (mPlayingNotes.test(note))
            notes.push_back(std::to_string(note));
    return "[" + stlutils::join(",", notes) + "]";
}

bool RemoteController::CaseInsensitiveLess::operator()(const std::string& inA, const std::string& inB) const noexcept
{
    return std::lexicographical_compare(
        inA.begin(), inA.end(), inB.begin(), inB.end(),
        [](char inX, char inY)
        { return std::tolower(static_cast<unsigned char>(inX)) < std::tolower(static_cast<unsigned char>(inY)); });
}

} // namespace Velmora::WrapperLib
