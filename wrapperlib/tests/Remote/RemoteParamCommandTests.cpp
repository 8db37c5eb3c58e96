#include "ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Velmora::WrapperLib::Testing {
namespace {

TEST(RemoteConsoleParams, SetAnswersOneLinePerPair)
{
    struct Case
    {
        std::string mLine;
        std::string mReply;
    };
    const std::vector<Case> cases = {
        {"set Cutoff 0.5n", "\"Cutoff\" -> 0.500000n\n"},
        {"set Cutoff 1n Cutoff 0n", "\"Cutoff\" -> 1.000000n\n\"Cutoff\" -> 0.000000n\n"},
        {"set Cutoff 1.5n", "Error: bad normalized value for param Cutoff: 1.5n\n"},
        {"set Cutoff -0.1n", "Error: bad normalized value for param Cutoff: -0.1n\n"},
        {"set Cutoff 20", "\"Cutoff\" -> 20.000000 (0.000000n)\n"},
        {"set Cutoff 20000", "\"Cutoff\" -> 20000.000000 (1.000000n)\n"},
        {"set Cutoff 19.9",
         "Error: bad mapped value for param Cutoff: 19.9.\nShould be between 20.000000 and 20000.000000.\n"},
        {"set Cutoff abc", "Error: incorrect value for param Cutoff: abc\n"},
        {"set Resonance 0.25", "\"Resonance\" -> 0.250000 (0.750000n)\n"},
        {"set Mode 2", "\"Mode\" -> 2.000000 (0.666667n)\n"},
        {"set Mode 4", "Error: bad discrete value for param Mode: 4.\nParam has 4 values.\n"},
        {"set Mode -1", "Error: bad discrete value for param Mode: -1.\nParam has 4 values.\n"},
        {"set Mode 1e30", "Error: bad discrete value for param Mode: 1e30.\nParam has 4 values.\n"},
        {"set Mode -1e30", "Error: bad discrete value for param Mode: -1e30.\nParam has 4 values.\n"},
        {"set Nope 1 Cutoff 0.5n", "Error: invalid parameter name: Nope\n\"Cutoff\" -> 0.500000n\n"},
        {"set \"Patch Name\" abc", "\"Patch Name\" -> \"abc\"\n"},
        {"set \"Patch Name\" 123456789", "Error: data is too big for this parameter. Expected Data Size: 8\n"},
        {"set \"Free Text\" 12345678901234567", "Error: data is too big for this parameter. Expected Data Size: 16\n"},
        {"set Cutoff",
         "Error: incorrect number of arguments in command 'set'.\nusage: set param value [param value ...] :"},
        {"set Cutoff 1 Reso",
         "Error: incorrect number of arguments in command 'set'.\nusage: set param value [param value ...] :"},
        {"set1 X 1n", "\"X\" -> 1.000000n\n"},
        {"set1 Mode 1", "Error: invalid parameter name: Mode\n"},
        {"set \"\" 1 Cutoff 0.5n", "Error: empty argument.\n\"Cutoff\" -> 0.500000n\n"},
        {"set Cutoff \"\"", "Error: empty argument.\n"},
        {"set \"Patch Name\" \"\"", "Error: empty argument.\n"},
    };
    for (const Case& test : cases)
    {
        ConsoleFixture fixture;
        EXPECT_EQ(fixture.Run(test.mLine), test.mReply) << test.mLine;
    }
}

TEST(RemoteConsoleParams, SetWritesWithTheConsoleSource)
{
    ConsoleFixture fixture;
    fixture.Run("set Mode 2 set1 0.5n");
    fixture.Run("set1 X 0.25n");
    fixture.Run("set \"Patch Name\" ab \"Free Text\" xyz");
    const auto& changes = fixture.mController.mChanges;
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].mId, kMode);
    EXPECT_NEAR(changes[0].mValue.GetFloat(), 2.0f / 3.0f, 1e-6);
    EXPECT_EQ(changes[1].mId, 1'000'000u) << "slot 1 adds 1,000,000 to the part's index";
    EXPECT_FLOAT_EQ(changes[1].mValue.GetFloat(), 0.25f);
    for (const auto& change : changes)
        EXPECT_EQ(change.mSource, 2u);
    ASSERT_EQ(changes[2].mValue.GetSize(), 8u) << "a fixed-size block is padded";
    EXPECT_EQ(std::memcmp(changes[2].mValue.GetBytes(), "ab\0\0\0\0\0\0", 8), 0);
    EXPECT_EQ(changes[3].mValue.GetSize(), 3u) << "a variable-size block keeps its length";
}

TEST(RemoteConsoleParams, GetShowsMappedAndNormalisedValues)
{
    ConsoleFixture fixture;
    fixture.mController.Param(kCutoff, 0.5f);
    fixture.mController.Param(kResonance, 0.25f);
    fixture.mController.Param(kMode, 0.6f);
    const char bytes[8] = {'h', 'i', 0, 0, 0, 0, 0, 0};
    fixture.mController.Param(kPatchName, ParamValue(bytes, 2));
    EXPECT_EQ(fixture.Run("get Cutoff Resonance Mode"),
              "Cutoff: 10010.000000(0.500000)\nResonance: 0.750000(0.250000)\nMode: 2.000000(0.600000)\n");
    EXPECT_EQ(fixture.Run("get \"Patch Name\" \"\" Nope"),
              "Patch Name: hi\nError: empty argument.\nError: invalid parameter name: Nope\n");
    EXPECT_EQ(fixture.Run("get"),
              "Error: incorrect number of arguments in command 'get'.\nusage: get param [param ...] :");
}

TEST(RemoteConsoleParams, NameCompletionPerSlot)
{
    ConsoleFixture fixture;
    EXPECT_EQ(fixture.Run("set cut --complete 1"), "Cutoff\nCUTOFF Env");
    EXPECT_EQ(fixture.Run("get zz --complete 1"), "");
    EXPECT_EQ(fixture.Run("get1 --complete 1"), "Cutoff\nX");
    EXPECT_EQ(fixture.Run("set Mode --complete 2"), "Range:0...3\nCurrent:0");
    fixture.mController.Param(kCutoff, 1.0f);
    EXPECT_EQ(fixture.Run("set Cutoff 1 --complete 2"), "Range:20.000000...20000.000000\nCurrent:20000.000000");
    EXPECT_EQ(fixture.Run("set \"Patch Name\" --complete 2"), "");
    EXPECT_EQ(fixture.Run("set Nope --complete 2"), "");
    EXPECT_EQ(fixture.Run("get2 --complete 1"), "") << "an empty slot has no names";
}

TEST(RemoteConsoleParams, ShowMacroPrintsTheMappingTree)
{
    ConsoleFixture fixture;
    const ParamId slot1Cutoff = 1'000'001;
    const ParamId slot1X = 1'000'000;
    fixture.mController.mMappings[kMacro] = {kCutoff, slot1X};
    fixture.mController.mMappings[slot1X] = {slot1Cutoff};
    fixture.mController.Param(kMacro, 0.5f);
    EXPECT_EQ(fixture.Run("show_macro __Macro1 0"), "__Macro1 (0.500000n)\n");
    EXPECT_EQ(fixture.Run("show_macro __Macro1"), "__Macro1 (0.500000n)\n"
                                                  "  |-> Cutoff (0.000000n)\n"
                                                  "  |-> _Slot1_X (0.000000n)\n");
    EXPECT_EQ(fixture.Run("show_macro __Macro1 2"), "__Macro1 (0.500000n)\n"
                                                    "  |-> Cutoff (0.000000n) -> empty\n"
                                                    "  |-> _Slot1_X (0.000000n)\n"
                                                    "        |-> _Slot1_Cutoff (0.000000n)\n");
    EXPECT_EQ(fixture.Run("show_macro __Macro1 abc"),
              "Error: bad 'depth' argument in command 'show_macro'. Integer expected.");
    // The depth is read as far as it is a number.
    EXPECT_EQ(fixture.Run("show_macro __Macro1 \" 0levels\""), "__Macro1 (0.500000n)\n");
    EXPECT_EQ(fixture.Run("show_macro Nope"), "Nope [param not found]\n");
    EXPECT_EQ(fixture.Run("show_macro _Slot3_Cutoff"), "");
    EXPECT_EQ(fixture.Run("show_macro _Slot1_X 1"), "_Slot1_X (0.000000n)\n  |-> _Slot1_Cutoff (0.000000n)\n");
}

TEST(RemoteConsoleParams, ShowMacroStopsAtLoopsAndAtTheDepthLimit)
{
    ConsoleFixture fixture;
    fixture.mController.mMappings[kMacro] = {kCutoff};
    fixture.mController.mMappings[kCutoff] = {kMacro};
    const std::string tree = fixture.Run("show_macro __Macro1 1000000");
    EXPECT_EQ(tree, "__Macro1 (0.000000n)\n  |-> Cutoff (0.000000n)\n        |-> __Macro1 (0.000000n)\n");

    ConsoleFixture chain;
    // A chain longer than the limit: each parameter drives the next.
    for (ParamId id = 0; id < 20; ++id)
        chain.mController.mMappings[kMacro + id] = {kMacro + id + 1};
    const std::string deep = chain.Run("show_macro __Macro1 100");
    EXPECT_EQ(std::count(deep.begin(), deep.end(), '\n'), RemoteController::kMaxMacroDepth + 1);
}

TEST(RemoteConsoleParams, ShowMacroWithoutNameListsEveryMacroSorted)
{
    ConsoleFixture fixture;
    fixture.mController.mMappings[kMacro] = {};
    fixture.mController.mMappings[kCutoff] = {};
    EXPECT_EQ(fixture.Run("show_macro"), "Cutoff (0.000000n) -> empty\n__Macro1 (0.000000n) -> empty\n");
    EXPECT_EQ(fixture.Run("show_macro __ --complete 1"), "__Macro1");
}

} // namespace
} // namespace Velmora::WrapperLib::Testing
