#include "jucevelmoralib/src/widgets/actions/ParamBlockModifier.h"
#include "jucevelmoralib/src/widgets/actions/ParamCopier.h"
#include "jucevelmoralib/tests/widgets/PanelPresetTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace Velmora::Testing {
namespace {

using JuceVelmoraLib::ParamBlockModifier;
using JuceVelmoraLib::ParamCopier;

// Four blocks of ten parameters from id 100, two ids apart; selectors 1..4, target 90.
class ParamCopierTest : public PanelPresetFixture
{
protected:
    ParamCopierTest()
    {
        Params().mStoreWrites = true;
        for (uint32_t block = 0; block < 4; ++block)
        {
            Params().mParams[1 + block] = FakeParameter("Select", {}, 0.0f);
            for (uint32_t j = 0; j < 10; ++j)
                Params().mParams[100 + 12 * block + j] =
                    FakeParameter("P", {}, static_cast<float>(block) + static_cast<float>(j) / 100.0f, 0.5f);
        }
        Params().mParams[90] = FakeParameter("Target", {"none", "1", "2", "3", "4"}, 0.0f, 0.0f, 0, 1);
    }

    ParamCopier& Build(const std::string& inExtra = {})
    {
        return BuildAction<ParamCopier>(R"(<param_copier title="C" selectors_count="4" jump="2" )" + inExtra + R"(>
            <multiple_params param="1"/><multiple_params param="2"/><multiple_params param="3"/><multiple_params param="4"/>
            <multiple_params param="100"/><multiple_params param="109"/><multiple_params param="90"/></param_copier>)");
    }

    float Value(uint32_t inId) { return Params().mParams[inId].mValue; }
};

TEST_F(ParamCopierTest, CopiesSelectedBlocksAndPastesFromTheTargetBlock)
{
    auto& copier = Build();
    EXPECT_EQ(copier.GetParamSlots().size(), 4u + 40u + 1u);
    Params().mParams[2].mValue = 1.0f;
    Params().mParams[4].mValue = 1.0f;
    Params().mParams[3].mValue = 0.5f;
    SignalRecorder signals;
    for (const char* name : {"CopySignal", "PasteSignal", "CopySignalVoid", "PasteSignalVoid"})
        signals.Connect(copier, name);
    SlotOf<void()>(copier, "Copy")();
    EXPECT_EQ(copier.GetCount(), 20);
    SlotOf<void()>(copier, "Paste")();
    EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"CopySignal 1", "CopySignal 3", "CopySignalVoid",
                                                       "PasteSignal 0", "PasteSignal 1", "PasteSignalVoid"}));
    EXPECT_FLOAT_EQ(Value(100), 1.0f);
    EXPECT_FLOAT_EQ(Value(109), 1.09f);
    EXPECT_FLOAT_EQ(Value(112), 3.0f);
    EXPECT_FLOAT_EQ(Value(124), 2.0f);

    // Target item 0: block -1, so only clipboard block 1 lands, in block 0.
    Params().mParams[90].mIndex = 0;
    Params().mParams[100].mValue = 7.0f;
    SlotOf<void()>(copier, "Paste")();
    EXPECT_FLOAT_EQ(Value(100), 3.0f);
}

TEST_F(ParamCopierTest, TransactionNameTakesTheTargetItemAndOutOfRangeBlocksAreIgnored)
{
    auto& copier = Build(R"(transaction_name="Paste @ of @")");
    Params().mParams[90].mIndex = 3;
    SlotOf<void()>(copier, "PasteFirst")();
    SlotOf<void()>(copier, "PasteLast")();
    EXPECT_EQ(presets.mUndo.mCalls, (std::vector<std::string>{"begin Paste 3 of @ 1", "end 0"}));
    for (int block : {-1, 4, 1000})
        SlotOf<void(int)>(copier, "CopyAtIndex")(block);
    EXPECT_EQ(copier.GetCount(), 0);
    SlotOf<void()>(copier, "Paste")();
    EXPECT_FLOAT_EQ(Value(100), 0.0f);

    auto& unnamed = BuildAction<ParamCopier>(R"(<param_copier title="D" selectors_count="0">
        <multiple_params param="100"/><multiple_params param="109"/><multiple_params param="90"/></param_copier>)");
    presets.mUndo.mCalls.clear();
    SlotOf<void()>(unnamed, "PasteFirst")();
    EXPECT_EQ(presets.mUndo.mCalls, std::vector<std::string>{"begin D 1"});
    EXPECT_EQ(
        ThrownText([&] { BuildAction<ParamCopier>(R"(<param_copier title="E" selectors_count="2" param="1"/>)"); }),
        "[ParamCopier] invalid number of parameters :1");
}

// Blocks may follow one another downwards and be of any size, as long as every id they name is one.
TEST_F(ParamCopierTest, BlocksRunEitherWayWithinTheIdRange)
{
    int built = 0;
    const auto build = [&](const std::string& inAttributes, const std::string& inIds)
    {
        std::string params;
        std::istringstream ids(inIds);
        for (std::string id; ids >> id;)
            params += R"(<multiple_params param=")" + id + R"("/>)";
        const std::string title = "B" + std::to_string(++built);
        BuildAction<ParamCopier>("<param_copier title=\"" + title + "\" " + inAttributes + ">" + params +
                                 "</param_copier>");
    };
    const struct
    {
        const char* mAttributes;
        const char* mIds; // selectors, first, last, target
        const char* mError;
    } cases[] = {
        {R"(selectors_count="2" jump="-20")", "1 2 100 109 90", ""},
        {R"(selectors_count="1")", "1 100 70099 90", ""},
        {R"(selectors_count="2" jump="-20")", "1 2 5 9 90", "[ParamCopier] invalid block: first 5, last 9"},
        {R"(selectors_count="2" jump="4294967290")", "1 2 100 109 90",
         "[ParamCopier] invalid block: first 100, last 109"},
        {R"(selectors_count="1")", "1 109 100 90", "[ParamCopier] invalid block: first 109, last 100"},
        {R"(selectors_count="0")", "0 2147483647 90",
         "[ParamCopier] block size: 2147483648 is beyond the limit of 2147483647"},
    };
    for (const auto& c : cases)
        if (std::string_view(c.mError).empty())
            EXPECT_NO_THROW(build(c.mAttributes, c.mIds)) << c.mAttributes << " " << c.mIds;
        else
            EXPECT_EQ(ThrownText([&] { build(c.mAttributes, c.mIds); }), c.mError) << c.mAttributes << " " << c.mIds;

    auto& down = BuildAction<ParamCopier>(R"(<param_copier title="D" selectors_count="2" jump="-20">
        <multiple_params param="1"/><multiple_params param="2"/><multiple_params param="100"/>
        <multiple_params param="109"/><multiple_params param="90"/></param_copier>)");
    EXPECT_EQ(down.GetParamIdFromIdx(2 + 10), 90u) << "the second block starts 20 ids after the first one ends";
    EXPECT_EQ(down.GetParamIdFromIdx(2 + 19), 99u);
}

TEST_F(ParamCopierTest, DataModeStopsAtOversizedValues)
{
    for (uint32_t j = 0; j < 10; ++j)
    {
        auto& param = Params().mParams[100 + j];
        param.mDataSize = 4;
        param.mData = {char(j), 1, 2, 3};
    }
    auto& copier = Build(R"(is_data="1")");
    SignalRecorder signals;
    signals.Connect(copier, "CopySignal");
    Params().mParams[105].mData.assign(1281, 'x');
    SlotOf<void(int)>(copier, "CopyAtIndex")(0);
    EXPECT_TRUE(signals.mSeen.empty());
    EXPECT_EQ(copier.GetCount(), 5);
    EXPECT_TRUE(log.Contains("[Param Copier] : param data is bigger than max allowed : 1281"));
    Params().mParams[105].mData.assign(1280, 'x');
    SlotOf<void(int)>(copier, "CopyAtIndex")(0);
    EXPECT_EQ(signals.mSeen, std::vector<std::string>{"CopySignal 0"});
}

// OSC<n>_Wave at 40 + 12 (n - 1); twelve parameters per oscillator.
class ParamBlockModifierTest : public PanelPresetFixture
{
protected:
    ParamBlockModifierTest()
    {
        Params().mStoreWrites = true;
        for (uint32_t osc = 0; osc < 4; ++osc)
            for (uint32_t j = 0; j < 12; ++j)
                Params().mParams[40 + 12 * osc + j] =
                    FakeParameter("OSC" + std::to_string(osc + 1) + (j == 0 ? "_Wave" : "_P" + std::to_string(j)), {},
                                  static_cast<float>(osc * 100 + j), 0.5f);
        Params().mParams[39] = FakeParameter("LFO_Rate");
        ResolveParamsByName();
    }

    ParamBlockModifier& Build(const std::string& inExtra = {}, const std::string& inChildren = {})
    {
        return BuildAction<ParamBlockModifier>(
            R"(<param_block_modifier title="M" block-start-param="OSC${BLOCK_IDX}_Wave" max-block="4" )" + inExtra +
            ">" + inChildren + "</param_block_modifier>");
    }

    float Value(uint32_t inId) { return Params().mParams[inId].mValue; }
};

TEST_F(ParamBlockModifierTest, PatternGivesBlockSizeAndIndicesNameRepetitions)
{
    auto& modifier = Build();
    ASSERT_EQ(modifier.GetGroups().size(), 1u);
    EXPECT_EQ(modifier.GetGroups()[0][0].mStart, 40u);
    EXPECT_EQ(modifier.GetGroups()[0][0].mSize, 12u);
    EXPECT_EQ(modifier.GetParamSlots().size(), 48u);
    modifier.ResetBlock(2);
    for (uint32_t id = 64; id <= 75; ++id)
        EXPECT_FLOAT_EQ(Value(id), 0.5f) << id;
    EXPECT_FLOAT_EQ(Value(63), 111.0f);
    EXPECT_FLOAT_EQ(Value(76), 300.0f);
    modifier.ResetBlock(4);
    EXPECT_TRUE(log.Contains("Trying to reset slot: 4 whereas mMaxIndex=3"));
}

TEST_F(ParamBlockModifierTest, EqualIndicesLogAndEmitNothing)
{
    auto& modifier = Build();
    SignalRecorder signals;
    signals.Connect(modifier, "BeforePaste");
    signals.Connect(modifier, "AfterPaste");
    SlotOf<void(int, int)>(modifier, "CopyPasteBlock")(1, 1);
    EXPECT_TRUE(signals.mSeen.empty());
    EXPECT_TRUE(log.Contains("inSrcIdx: 1must be different than inDestIdx:1"));
    SlotOf<void(int, int)>(modifier, "CopyPasteBlock")(0, 1);
    EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"BeforePaste", "AfterPaste"}));
    EXPECT_FLOAT_EQ(Value(52), 0.0f);
    EXPECT_FLOAT_EQ(Value(63), 11.0f);
    SlotOf<void(int, int)>(modifier, "CopyPasteBlock")(0, 5);
    EXPECT_FLOAT_EQ(Value(76), 300.0f);
}

TEST_F(ParamBlockModifierTest, CutKeepsIgnoredParametersAtTheDestinationAndSwapExchanges)
{
    auto& modifier = Build({}, R"(<copy_ignore block-start-param="OSC${BLOCK_IDX}_Wave">
                                     <multiple_params param="OSC${BLOCK_IDX}_P3"/></copy_ignore>)");
    SignalRecorder signals;
    signals.Connect(modifier, "BeforePaste");
    SlotOf<void(int, int)>(modifier, "CutPasteBlock")(0, 1);
    EXPECT_TRUE(signals.mSeen.empty());
    EXPECT_FLOAT_EQ(Value(52), 0.0f);
    EXPECT_FLOAT_EQ(Value(55), 103.0f);
    EXPECT_FLOAT_EQ(Value(43), 0.5f);
    EXPECT_FLOAT_EQ(Value(40), 0.5f);

    SlotOf<void(int, int)>(modifier, "SwapBlock")(2, 3);
    EXPECT_FLOAT_EQ(Value(64), 300.0f);
    EXPECT_FLOAT_EQ(Value(76), 200.0f);
}

// "block-size" is refused only above the blocks' size: a block of 70000 parameters takes a size of 70000.
TEST_F(ParamBlockModifierTest, BlockSizeIsBoundedByTheBlocksOnly)
{
    Params().mParams[1000] = FakeParameter("BIG1_Wave");
    Params().mParams[71000] = FakeParameter("BIG2_Wave");
    ResolveParamsByName();
    const auto build = [&](const char* inSize)
    {
        BuildAction<ParamBlockModifier>(std::string(R"(<param_block_modifier title="B" max-block="2" )") +
                                        R"(block-start-param="BIG${BLOCK_IDX}_Wave" block-size=")" + inSize + "\"/>");
    };
    EXPECT_NO_THROW(build("70000"));
    for (const char* size : {"70001", "-1", "3000000000"})
        EXPECT_EQ(ThrownText([&] { build(size); }),
                  "B: param_block_modifier block-size is greater than the size of the block")
            << size;
}

TEST_F(ParamBlockModifierTest, DeclarationErrors)
{
    const std::pair<std::string, std::string> cases[] = {
        {R"(block-start-param="OSC1_Wave")",
         "N: block-start-param attribute MUST contain the BLOCK_IDX macro. It's required to compute the block size."},
        {R"(block-start-param="OSC${BLOCK_IDX}_P1")",
         "N: block-start-param 'OSC${BLOCK_IDX}_P1' is not the first param of the block. There's at least one "
         "parameter before: 'OSC1_Wave'"},
        {R"(block-start-param="OSC${BLOCK_IDX}_Wave" start-value="9")",
         "N: can't have a start value greater than 8 (the code needs to be changed)."},
    };
    for (const auto& [attributes, message] : cases)
        EXPECT_EQ(ThrownText(
                      [&, &attributes = attributes] {
                          BuildAction<ParamBlockModifier>(R"(<param_block_modifier title="N" max-block="4" )" +
                                                          attributes + "/>");
                      }),
                  message);
}

} // namespace
} // namespace Velmora::Testing
