#include "ConsoleTestSupport.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"

#include <gtest/gtest.h>

namespace Velmora::WrapperLib::Testing {
namespace {

const std::vector<std::string> kAllNames = {"cc",
                                            "click",
                                            "debug_repaint",
                                            "deletebank",
                                            "export",
                                            "get",
                                            "get1",
                                            "get2",
                                            "get_preset",
                                            "get_preset1",
                                            "get_preset2",
                                            "help",
                                            "import",
                                            "is_loading_preset",
                                            "list",
                                            "list_presets",
                                            "load",
                                            "load1",
                                            "load2",
                                            "logs",
                                            "midi",
                                            "mouse",
                                            "next",
                                            "note",
                                            "noteplayed",
                                            "perf",
                                            "prev",
                                            "save",
                                            "saveas",
                                            "saveto",
                                            "set",
                                            "set1",
                                            "set2",
                                            "show_macro",
                                            "signal",
                                            "smooth_preset_transition"};

std::string NotFound(const std::string& inName)
{
    return "Error: command '" + inName + "' not found. Type 'help' for a list of commands.";
}

TEST(RemoteConsoleCore, TableHoldsTheThirtySixCommandsInByteOrder)
{
    ConsoleFixture fixture;
    std::vector<std::string> names;
    for (const auto& [name, command] : fixture.mConsole.GetCommands())
        names.push_back(name);
    EXPECT_EQ(names, kAllNames);
    EXPECT_THROW(fixture.mConsole.GetCommand("nosuch"), std::out_of_range);
    try
    {
        fixture.mConsole.GetCommand("nosuch");
    }
    catch (const std::out_of_range& inError)
    {
        EXPECT_STREQ(inError.what(), "Command nosuch not found.");
    }
}

TEST(RemoteConsoleCore, HelpListsEveryEntryAndExplainsOne)
{
    ConsoleFixture fixture;
    const std::string listing = fixture.Run("help");
    const std::string head = "Available commands: (type 'help <command>' for more info)\n    ";
    ASSERT_EQ(listing.substr(0, head.size()), head);
    EXPECT_EQ(listing.substr(head.size(), 64),
              std::string(
                  "cc channel number value [number value ...] :\n        send one or more MIDI CCs on a channel.\n    ")
                  .substr(0, 64));
    EXPECT_TRUE(
        listing.ends_with("smooth_preset_transition on|off:\n        Enabled or disables smooth preset transitions."));
    EXPECT_LT(listing.find("\n    cc "), listing.find("\n    help "));
    EXPECT_LT(listing.find("\n    help "), listing.find("\n    set "));
    EXPECT_EQ(fixture.Run("  help  "), listing);

    EXPECT_EQ(fixture.Run("help midi"), "midi message :\n    Send any kind of MIDI message.\n"
                                        "    message : any list of hex digits. spaces are removed.\n"
                                        "    See also the 'note' and 'cc' commands for simpler midi messages.\n"
                                        "    Ex: midi 90 3c 40 // note on C3 velo 64\n"
                                        "    Ex: midi b0007f // CC 0 (mod wheel) to 127\n"
                                        "    Ex: midi f0 ... f7 // sysex \n");
    EXPECT_EQ(fixture.Run("help nosuch"), NotFound("nosuch"));
}

TEST(RemoteConsoleCore, LinesSplitWithQuotesEscapesAndEmptyWords)
{
    struct Case
    {
        std::string mLine;
        std::string mReply;
    };
    ConsoleFixture fixture;
    const std::vector<Case> cases = {
        {"help\\", "Error: can't parse command: cannot end with escape"},
        {"he\\xlp", "Error: can't parse command: unknown escape sequence"},
        {"", "Error: empty command"},
        {"HELP", NotFound("HELP")},
        {"\thelp", NotFound("\thelp")},
        {"   ", NotFound("")},
        {"\"he lp\"", NotFound("he lp")},
        {"he\\\"lp", NotFound("he\"lp")},
        {"he\\nlp", NotFound("he\nlp")},
        {"click x", "Error: UIBuilder not ready yet"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(fixture.Run(test.mLine), test.mReply) << test.mLine;
}

TEST(RemoteConsoleCore, CompletionRequests)
{
    struct Case
    {
        std::string mLine;
        std::vector<std::string> mCandidates;
    };
    ConsoleFixture fixture;
    const std::string error = "Error: internal autocompletion error.";
    const std::vector<Case> cases = {
        {"s --complete 0",
         {"save", "saveas", "saveto", "set", "set1", "set2", "show_macro", "signal", "smooth_preset_transition"}},
        {"HE --complete 0", {"help"}},
        {"--complete 0", kAllNames},
        {"help --complete 1", kAllNames},
        {"help mi --complete 1", {"midi"}},
        {"zz --complete 0", {}},
        {"midi 90 --complete 1", {}},
        {"nosuch --complete 1", {}},
        {"help --complete 2", {}},
        {"cc 1 --complete 1", {"1", "10", "11", "12", "13", "14", "15"}},
        {"note x --complete 1", {"on", "off"}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(fixture.Run(test.mLine), stlutils::join("\n", test.mCandidates)) << test.mLine;
    for (const std::string line :
         {"--complete", "help --complete", "help --complete x", "help --complete -1", "help --complete 3"})
        EXPECT_EQ(fixture.Run(line), error) << line;
}

TEST(RemoteConsoleCore, WithoutControllerOnlyCommandNamesComplete)
{
    RemoteController console(nullptr, "console-tests", false);
    EXPECT_EQ(console.RunCommand("help"), "Error: no access to controller.");
    EXPECT_EQ(console.RunCommand("help --complete 1"), "");
    EXPECT_EQ(console.RunCommand("hel --complete 0"), "help");
}

TEST(RemoteConsoleCore, WordCompletionIgnoresCaseAndFallsBackOnlyWhenAsked)
{
    const std::vector<std::string> words = {"Cutoff", "CUTOFF Env", "Resonance"};
    EXPECT_EQ(RemoteController::CompleteWord("cut", words, false), "Cutoff\nCUTOFF Env");
    EXPECT_EQ(RemoteController::CompleteWord("zz", words, false), "");
    EXPECT_EQ(RemoteController::CompleteWord("zz", words, true), "Cutoff\nCUTOFF Env\nResonance");
    EXPECT_EQ(RemoteController::CompleteWord("", words, false), "Cutoff\nCUTOFF Env\nResonance");
    EXPECT_EQ(RemoteController::CompleteWord("Cutoffs", words, false), "");
}

TEST(RemoteConsoleCore, LogsSetsTheCategoryLevel)
{
    ConsoleFixture fixture;
    EXPECT_EQ(fixture.Run("logs gui loud"), "[LOG] Category gui updated to loud\n");
    EXPECT_FALSE(CLog::GetInstance().IsEnabled("gui", CLog::kWarning));
    EXPECT_TRUE(CLog::GetInstance().IsEnabled("gui", CLog::kError));
    EXPECT_EQ(fixture.Run("logs gui debug"), "[LOG] Category gui updated to debug\n");
    EXPECT_TRUE(CLog::GetInstance().IsEnabled("gui", CLog::kDebug));
    EXPECT_EQ(fixture.Run("logs gui"), "Error: incorrect number of arguments in command 'logs'\n");
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kDefaultThreshold);
}

TEST(RemoteConsoleCore, NotePlayedListsTheSoundingNotes)
{
    ConsoleFixture fixture;
    EXPECT_EQ(fixture.Run("noteplayed"), "[]");
    fixture.mConsole.SetNotePlaying(64, true);
    fixture.mConsole.SetNotePlaying(60, true);
    fixture.mConsole.SetNotePlaying(200, true);
    EXPECT_EQ(fixture.Run("noteplayed"), "[60,64]");
    fixture.mConsole.SetNotePlaying(60, false);
    fixture.mConsole.SetNotePlaying(64, false);
    fixture.mConsole.SetNotePlaying(127, true);
    EXPECT_EQ(fixture.Run("noteplayed"), "[127]");
    EXPECT_EQ(fixture.Run("noteplayed x"), "Error: incorrect number of arguments in command 'note played'\n");
}

TEST(RemoteConsoleCore, PreActionSignalIsMadeOnDemand)
{
    ConsoleFixture fixture;
    DeclarativeUI::SignalInfo info;
    EXPECT_TRUE(fixture.mConsole.GetSignal("__Internal_PreActionvoid", info));
    EXPECT_FALSE(fixture.mConsole.RegisterSignalImpl("Other"));
    // Asked again, the registered signal stays the one that is emitted.
    EXPECT_TRUE(fixture.mConsole.RegisterSignalImpl("__Internal_PreActionvoid"));
    DeclarativeUI::SignalInfo again;
    ASSERT_TRUE(fixture.mConsole.GetSignal("__Internal_PreActionvoid", again));
    auto* signal = boost::any_cast<boost::signals2::signal<void()>*>(again.value);
    int calls = 0;
    signal->connect([&] { ++calls; });
    (*signal)();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace Velmora::WrapperLib::Testing
