// The bit-field splitter: its pattern language, its declaration checks and both directions at run time.

#include "actions/ActionControllerFixture.h"
#include "actions/ParamSplitter.h"

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr ParamId kMode = 2000;   // 32 items: five bits
constexpr ParamId kWave = 2001;   // 4 items
constexpr ParamId kLevel = 2002;  // float
constexpr ParamId kFive = 2003;   // 5 items
constexpr ParamId kToggle = 2004; // float

class Splitter : public ActionControllerFixture
{
protected:
    Splitter()
    {
        mController.AddDiscrete(kMode, "Mode", 32);
        mController.AddDiscrete(kWave, "Wave", 4);
        mController.AddFloat(kLevel, "Level", 0.0f);
        mController.AddDiscrete(kFive, "Five", 5);
        mController.AddFloat(kToggle, "Toggle", 0.25f);
    }

    const ParamSplitter& Action() const { return dynamic_cast<const ParamSplitter&>(*mSlot.mActions.at(0)); }
};

std::string Element(std::string_view inCases)
{
    return R"(<param_splitter param="Mode">)" + std::string(inCases) + "</param_splitter>";
}

} // namespace

TEST(SplitterPattern, ParsesFixedBitsAndVariables)
{
    const ParamSplitter::Case parsed = ParamSplitter::ParseBitPattern("10aab");
    EXPECT_EQ(parsed.mFixedValues, 16u);
    EXPECT_EQ(parsed.mFixedMask, 24u);
    EXPECT_EQ(parsed.mVariables, (std::map<char, ParamSplitter::BitRange>{{'a', {1, 3}}, {'b', {0, 1}}}));

    const ParamSplitter::Case wide = ParamSplitter::ParseBitPattern("1" + std::string(31, 'x'));
    EXPECT_EQ(wide.mFixedValues, 0x80000000u);
    EXPECT_EQ(wide.mVariables.at('x'), (ParamSplitter::BitRange{0, 31}));
    EXPECT_EQ(ParamSplitter::ParseBitPattern("????").mFixedMask, 0u);

    EXPECT_EQ(ThrownText([] { ParamSplitter::ParseBitPattern("a1a"); }),
              "[param_splitter] pattern for variable a is not continguous: a1a");
    EXPECT_EQ(ThrownText([] { ParamSplitter::ParseBitPattern(std::string(33, '?')); }),
              "[param_splitter] bit_pattern is too long: " + std::string(33, '?'));
}

TEST_F(Splitter, DeclarationErrors)
{
    const struct
    {
        std::string mElement;
        std::string mText;
    } cases[] = {
        {R"(<param_splitter param="Nope"/>)", "[param_splitter] source param not found"},
        {R"(<param_splitter param="Level"/>)", "[param_splitter] source param must be discrete: Level"},
        {Element(R"(<Case bit_pattern="1" param="Wave" value="0"/>)"), "[param_splitter] unknown node 'Case'"},
        {Element(R"(<case bit_pattern="1???" param="Wave" value="0" merge="1"/>)"),
         "Only 1 variable is allowed when using the `merge` attribute "},
        {Element(R"(<case bit_pattern="1ab" param="Wave" value="0" merge="true"/>)"),
         "Only 1 variable is allowed when using the `merge` attribute "},
        {Element(R"(<case bit_pattern="1bb" param="Level" value="0" merge="1"/>)"),
         "Parameter declared with attribute `merge` are required to be discrete: `Level`"},
        {Element(R"(<case bit_pattern="1bb" param="Five" value="0" merge="1"/>)"),
         "The value does not fit in the bit pattern"},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.mElement);
        EXPECT_EQ(ThrownText([&] { Build(testCase.mElement); }), testCase.mText);
        EXPECT_TRUE(mSlot.mActions.empty());
        EXPECT_TRUE(mController.DumpListeners().empty());
    }
}

TEST_F(Splitter, WithoutAControllerKeepsItsOwnSourceAndListensToNothing)
{
    const std::string element = Element(R"(<case bit_pattern="1bb" param="Wave" value="_b_" merge="1"/>
                                           <case bit_pattern="0c" param="Unknown" value="0" merge="1"/>)");
    Build(element, nullptr);
    ASSERT_EQ(mSlot.mActions.size(), 1u);
    EXPECT_EQ(Action().GetOwnSource(), 11u);
    EXPECT_EQ(Action().GetCases().size(), 2u);
    EXPECT_TRUE(mController.DumpListeners().empty());

    // With one, a merge case whose target is unknown is not looked up and not listened to.
    mSlot.mActions.clear();
    Build(element);
    EXPECT_EQ(mController.DumpListeners(), (std::map<ParamId, size_t>{{kMode, 1}, {kWave, 1}}));
}

TEST_F(Splitter, DeclarationTakesOwnSourceAndListensToSourceAndMergeTargets)
{
    mShared.GetDoubleConstants()["ROUNDS_UP"] = 0.6;
    Build(Element(R"(<case bit_pattern="1bb" param="Wave" value="_b_" merge="ROUNDS_UP"/>
                     <case bit_pattern="?" param="Unknown" value="0"/>)"));
    EXPECT_EQ(Action().GetOwnSource(), 13u);
    ASSERT_EQ(Action().GetCases().size(), 2u);
    EXPECT_TRUE(Action().GetCases()[0].mMerge);
    EXPECT_EQ(mController.DumpListeners(), (std::map<ParamId, size_t>{{kMode, 1}, {kWave, 1}}));
    Build(Element(""));
    EXPECT_EQ(dynamic_cast<const ParamSplitter&>(*mSlot.mActions.at(1)).GetOwnSource(), 14u);
}

TEST_F(Splitter, BothDirectionsWithoutEcho)
{
    // 1bb: bits 1-0 drive Wave (and Wave writes them back); 01??? inverts Toggle; 001aa sets Level to a/3.
    Build(Element(R"(<case bit_pattern="110bb" param="Wave" value="_b_" merge="1"/>
                     <case bit_pattern="01???" param="Toggle" value="INV"/>
                     <case bit_pattern="001aa" param="Level" value="_a_ / 3"/>
                     <case bit_pattern="?????" param="Unknown" value="1"/>)"));
    const auto itemValue = [](int inIndex, int inCount) { return static_cast<float>(inIndex) / (inCount - 1); };

    const struct
    {
        const char* mName;
        ParamId mId;
        float mValue;
        ParamChangeSource mSource;
        ParamId mExpectedTarget; // kNoParamId: no write by the action
        float mExpected;
    } cases[] = {
        {"source index 26 sets Wave item 2", kMode, itemValue(26, 32), 2, kWave, itemValue(2, 4)},
        {"source index 9 inverts Toggle", kMode, itemValue(9, 32), 2, kToggle, 0.75f},
        {"source index 6 sets Level", kMode, itemValue(6, 32), 2, kLevel, 2.0f / 3.0f},
        {"a case with an unknown target is never acted on", kMode, itemValue(2, 32), 2, kNoParamId, 0.0f},
        {"source kind 6 ignored", kMode, itemValue(26, 32), 6, kNoParamId, 0.0f},
        {"own source ignored", kMode, itemValue(26, 32), 13, kNoParamId, 0.0f},
        {"Wave item 3 merges into 11011", kWave, itemValue(3, 4), 2, kMode, itemValue(27, 32)},
        {"merge ignores source kind 4", kWave, itemValue(3, 4), 4, kNoParamId, 0.0f},
        {"merge ignores source kind 5", kWave, itemValue(3, 4), 5, kNoParamId, 0.0f},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.mName);
        mController.mChanges.clear();
        mController.SetParamValue(testCase.mSource, testCase.mId, testCase.mValue);
        // The caller's own write, then at most one write of the action, never an echo back.
        ASSERT_LE(mController.mChanges.size(), 2u);
        if (testCase.mExpectedTarget == kNoParamId)
        {
            EXPECT_EQ(mController.mChanges.size(), 1u);
            continue;
        }
        ASSERT_EQ(mController.mChanges.size(), 2u);
        EXPECT_EQ(mController.mChanges[1].mSource, 13u);
        EXPECT_EQ(mController.mChanges[1].mId, testCase.mExpectedTarget);
        EXPECT_FLOAT_EQ(mController.mChanges[1].mValue.GetFloat(), testCase.mExpected);
    }
}
