#pragma once

#include "Params/ParamId.h"
#include "Remote/IConsoleController.h"

#include "ipc/IPCServer.h"
#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {
class PresetBrowserController;
}

namespace Velmora::WrapperLib {

// The remote command console: a local client sends one text command at a time over the message
// server, the console runs it on the message thread and answers one text ("" for success, "Error..."
// for a failure). A line ending in "--complete N" asks for the candidates of word N instead.
//
// Threads: the server's worker calls the handler, which posts the command to the message thread
// and waits for it in short slices while the console is not closing; the commands, the table, the
// name sets and the note names belong to the message thread. The destructor (message thread) stops
// the server first, so no command waits on a console being destroyed.
class RemoteController : public DeclarativeUI::Signals
{
public:
    // The words of a line; word 0 is the command. A word past the end reads as "".
    class Tokens : public std::vector<std::string>
    {
    public:
        using std::vector<std::string>::vector;
        const std::string& operator[](size_t inIndex) const noexcept
        {
            return inIndex < size() ? std::vector<std::string>::operator[](inIndex) : Empty();
        }

    private:
        static const std::string& Empty() noexcept
        {
            static const std::string empty;
            return empty;
        }
    };

    using Handler = std::function<std::string(const Tokens&)>;
    using Completer = std::function<std::string(const Tokens&, size_t)>;

    // A callable that calls the member function on the object with the arguments it is given and
    // returns its result: every handler and completer of the table is one.
    template <class Object, class Result, class... Arguments>
    static std::function<Result(Arguments...)> CommandHandler(Object* inObject,
                                                              Result (Object::*inMember)(Arguments...))
    {
        return [inObject, inMember](Arguments... inArguments) -> Result
        { return (inObject->*inMember)(std::forward<Arguments>(inArguments)...); };
    }

    struct Command
    {
        std::string synopsis;
        std::string summary;
        std::string helpText;
        Handler handler;
        Completer completer;
    };

    // The name the edit controller gives its console.
    static constexpr std::string_view kConsoleName = "Tessary V2.control";
    static constexpr std::string_view kLogCategory = "rmc";
    // The deepest mapping tree show_macro prints.
    static constexpr int kMaxMacroDepth = 8;

    // Builds the table and starts the server; with inStartServer false (tests) the server never
    // runs. The controller may be null: then every command answers "Error: no access to controller.".
    RemoteController(IConsoleController* inController, std::string_view inName, bool inStartServer = true);
    ~RemoteController() override;
    RemoteController(const RemoteController&) = delete;
    RemoteController& operator=(const RemoteController&) = delete;

    // Runs one line and returns its reply. Message thread. May throw what a command throws.
    std::string ExecuteCommand(const std::string& inLine);
    // ExecuteCommand with the console's logging, every exception turned into "Error: " + its text.
    std::string RunCommand(const std::string& inLine);
    // The server's handler: runs the line on the message thread and sends the reply when asked.
    void HandleMessage(const std::shared_ptr<IPC::IMessageServer::Session>& inSession, const std::string& inMessage,
                       bool inReplyRequested);

    // std::out_of_range "Command <name> not found." for an unknown name.
    const Command& GetCommand(const std::string& inName) const;
    const std::map<std::string, Command>& GetCommands() const noexcept { return mCommands; }
    static std::string CompleteWord(const std::string& inPrefix, const std::vector<std::string>& inCandidates,
                                    bool inListAllWhenNoMatch);
    std::string CompleteCommandName(const std::string& inPrefix) const;

    // Creates the pre-action signal the signal command uses ("__Internal_PreAction" + "void").
    bool RegisterSignalImpl(const std::string& inName) override;

    // The notes the engine reports sounding; the controller keeps them up to date.
    void SetNotePlaying(uint32_t inNote, bool inPlaying) noexcept;
    IPC::IPCServer& GetServer() noexcept { return mServer; }

    //--- Shared routines of the commands.
    // 0..inMax (at most 127) from a decimal text; std::invalid_argument, std::out_of_range otherwise.
    static uint8_t ParseValueInRange(const std::string& inText, uint8_t inMax);
    // Checks the bytes as whole MIDI messages and hands each to the stand-alone application.
    std::string SendMidiBytes(const std::vector<uint8_t>& inBytes);
    std::string CompleteParamName(uint32_t inSlot, const std::string& inPrefix);
    std::string GetParamDisplayName(ParamId inId) const;
    void GetMacroParamNames(std::vector<std::string>& outNames) const;
    void PrintMappingTree(std::string& ioOut, ParamId inId, int inDepth, const std::string& inIndent,
                          std::set<ParamId>& ioVisited) const;
    std::string ListPresets(int inOrigin, const std::string& inBank, uint32_t inInstrument);
    // The folder a console client's files must lie in: the program data's "Velmora" folder ("" when
    // there is no program-data folder).
    static std::filesystem::path ConsoleDataFolder();
    // Where "perf dump" writes: PathInsideFolder of the data folder's "Logs".
    static std::optional<std::filesystem::path> PerfDumpPath(const std::string& inFile);
    // Where "saveto", "export" and "import" take their file: PathInsideFolder of the data folder.
    static std::optional<std::filesystem::path> DataFilePath(const std::string& inFile);
    // The reply to a file outside the data folder.
    static std::string OutsideDataFolder(const std::string& inCommand, const std::string& inFile);

private:
    void FillCommandTable();
    void AddCommand(std::string inName, std::string inSynopsis, std::string inSummary, std::string inHelpText,
                    std::string (RemoteController::*inHandler)(const Tokens&),
                    std::string (RemoteController::*inCompleter)(const Tokens&, size_t) = nullptr);
    // The browser controller of the preset manager; std::runtime_error when either is missing.
    JuceVelmoraLib::PresetBrowserController& GetBrowserController() const;
    JuceVelmoraLib::IPresetManager& GetPresetManager() const;
    // The parameter a name gives in the slot; none for an unknown name.
    std::optional<ParamId> ResolveParamName(uint32_t inSlot, const std::string& inName) const;
    const ParamDescriptor& GetDescriptorOf(ParamId inId) const;
    std::string UsageError(const std::string& inCommand, bool inNewLine) const;

    //--- MIDI.
    std::string SendCC(const Tokens& inTokens);
    std::string CompleteCC(const Tokens& inTokens, size_t inIndex);
    std::string SendNote(const Tokens& inTokens);
    std::string CompleteNote(const Tokens& inTokens, size_t inIndex);
    std::string SendMidi(const Tokens& inTokens);
    //--- Parameters and macros.
    std::string SetParam(const Tokens& inTokens);
    std::string CompleteSetParam(const Tokens& inTokens, size_t inIndex);
    std::string GetParam(const Tokens& inTokens);
    std::string CompleteGetParam(const Tokens& inTokens, size_t inIndex);
    std::string ShowMacro(const Tokens& inTokens);
    std::string CompleteShowMacro(const Tokens& inTokens, size_t inIndex);
    // The shown value of "get" for a float parameter (mapped, or the item index of a discrete one).
    float ShownValue(const ParamDescriptor& inDescriptor, float inNormalised) const;
    //--- Help, diagnostics and logs.
    std::string Help(const Tokens& inTokens);
    std::string CompleteHelp(const Tokens& inTokens, size_t inIndex);
    std::string Perf(const Tokens& inTokens);
    std::string SetLogLevel(const Tokens& inTokens);
    std::string GetPlayedNotes(const Tokens& inTokens);
    //--- Presets.
    std::string LoadAdjacentPreset(const Tokens& inTokens);
    std::string LoadPreset(const Tokens& inTokens);
    std::string CompleteLoadPreset(const Tokens& inTokens, size_t inIndex);
    std::string IsLoadingPreset(const Tokens& inTokens);
    std::string SetSmoothPresetTransition(const Tokens& inTokens);
    std::string ListAllPresets(const Tokens& inTokens);
    std::string ListPresetsFiltered(const Tokens& inTokens);
    std::string GetCurrentPreset(const Tokens& inTokens);
    //--- Preset files and banks.
    std::string ImportFile(const Tokens& inTokens);
    std::string ExportBank(const Tokens& inTokens);
    std::string SaveCurrentPreset(const Tokens& inTokens);
    std::string SaveCurrentPresetAs(const Tokens& inTokens);
    std::string SaveCurrentPresetTo(const Tokens& inTokens);
    std::string DeleteBankByName(const Tokens& inTokens);
    //--- Editor simulation and signals.
    std::string DebugRepaint(const Tokens& inTokens);
    std::string CompleteDebugRepaint(const Tokens& inTokens, size_t inIndex);
    std::string SimulateMouse(const Tokens& inTokens);
    std::string SimulateClick(const Tokens& inTokens);
    std::string SendSignal(const Tokens& inTokens);

    std::unique_ptr<boost::signals2::signal<void()>> mPreActionSignal;
    std::map<std::string, Command> mCommands;
    IConsoleController* mController;
    IPC::IPCServer mServer;
    // Names compared case-insensitively; equal ones all kept.
    struct CaseInsensitiveLess
    {
        bool operator()(const std::string& inA, const std::string& inB) const noexcept;
    };
    std::array<std::multiset<std::string, CaseInsensitiveLess>, 3> mParamNames;
    std::unordered_map<std::string, uint8_t> mNoteNames;
    std::bitset<128> mPlayingNotes;
    // Set by the destructor before it stops the server: a waiting handler gives up.
    std::atomic<bool> mClosing{false};
    // Posted commands hold it weakly and find it gone once the console is.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

// "C", "C#", ... "B" followed by the octave n / 12 - 2: 60 is "C3".
std::string MidiNoteName(uint8_t inNote);
// Six decimals in the classic notation, whatever the host's locale: 0.5 is "0.500000".
std::string FormatFixed6(double inValue);

} // namespace Velmora::WrapperLib
