// The record operations of one MIDI configuration: exclusivity, blanking, ranges.

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Velmora::JuceVelmoraLib;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Pairs = std::vector<std::pair<int, int>>;

namespace {

constexpr uint32_t kA = 100;
constexpr uint32_t kB = 101;

uint32_t ParamOf(const MidiConfig& inConfig, int inCC, int inChannel)
{
    const CCAssignment* entry = inConfig.FindCC(inCC, inChannel);
    return entry != nullptr ? entry->mParamId : 0;
}

} // namespace

TEST(MidiConfig, LearningMovesAControlAndAParameterUnlessNonExclusive)
{
    // CC 7 for A, then for B: A loses the control.
    MidiConfig config;
    config.AssignCC(7, 0, kA, false, false);
    config.AssignCC(7, 0, kB, false, false);
    EXPECT_EQ(ParamOf(config, 7, 0), kB);
    EXPECT_THAT(config.GetAssignmentsOfParam(kA, false), IsEmpty());
    EXPECT_THAT(config.GetAssignmentsOfParam(kB, false), ElementsAre(std::pair{7, 0}));

    // CC 10 for B then drops B's CC 7, unless either entry is non-exclusive.
    struct Case
    {
        bool mOldNonExclusive;
        bool mNewNonExclusive;
        Pairs mExpected;
    };
    for (const Case& test :
         {Case{false, false, {{10, 0}}}, Case{true, false, {{7, 0}, {10, 0}}}, Case{false, true, {{7, 0}, {10, 0}}}})
    {
        MidiConfig layout = config;
        layout.FindCC(7, 0)->mNonExclusive = test.mOldNonExclusive;
        if (test.mNewNonExclusive)
        {
            layout.AssignCC(10, 0, kNoMidiParamId, false, false); // an empty slot marked non-exclusive
            layout.FindCC(10, 0)->mNonExclusive = true;
        }
        layout.AssignCC(10, 0, kB, false, false);
        EXPECT_EQ(layout.GetAssignmentsOfParam(kB, false), test.mExpected)
            << test.mOldNonExclusive << test.mNewNonExclusive;
        EXPECT_EQ(layout.FindCC(7, 0) != nullptr, test.mExpected.size() == 2);
    }
}

TEST(MidiConfig, UnassignedSlotsOfALayoutStayAndIgnoredOnesCannotBeRemoved)
{
    MidiConfig config;
    config.AssignCC(1, 0, kA, false, false);
    config.AssignCC(2, 0, kB, false, false);
    config.AssignCC(3, 0, 102, false, false);
    config.AssignCC(4, 0, kNoMidiParamId, true, false); // reserved control
    config.FindCC(1, 0)->mEditable = true;
    config.FindCC(2, 0)->mNonExclusive = true;

    for (int cc = 1; cc <= 4; ++cc)
        config.RemoveCCAssignment(cc, 0);

    ASSERT_NE(config.FindCC(1, 0), nullptr);
    EXPECT_EQ(config.FindCC(1, 0)->mParamId, kNoMidiParamId);
    ASSERT_NE(config.FindCC(2, 0), nullptr);
    EXPECT_EQ(config.FindCC(2, 0)->mParamId, kNoMidiParamId);
    EXPECT_EQ(config.FindCC(3, 0), nullptr);
    ASSERT_NE(config.FindCC(4, 0), nullptr);
    EXPECT_TRUE(config.FindCC(4, 0)->mIgnore);
    for (const uint32_t param : {kA, kB, 102u})
        EXPECT_THAT(config.GetAssignmentsOfParam(param, false), IsEmpty()) << param;

    // The same for 14-bit assignments.
    NrpnAssignment values;
    values.mParamId = kA;
    values.mEditable = true;
    config.AssignNrpn(300, 1, AssignmentKind::kNrpn, values);
    config.RemoveNrpnAssignment(300, 1, true);
    ASSERT_EQ(config.mNrpnAssignments.count(MidiConfig::NrpnKey(300, 1)), 1u);
    EXPECT_EQ(config.mNrpnAssignments.at(MidiConfig::NrpnKey(300, 1)).mParamId, kNoMidiParamId);
}

TEST(MidiConfig, AnIgnoredControlLearnedForAnotherParameterLeavesNoStaleReference)
{
    // A reserved control that drove A is taken over by B; learning A elsewhere must not evict B.
    MidiConfig config;
    config.AssignCC(5, 0, kA, true, false);
    config.AssignCC(5, 0, kB, false, false);
    config.AssignCC(6, 0, kA, false, false);
    EXPECT_EQ(ParamOf(config, 5, 0), kB);
    EXPECT_EQ(ParamOf(config, 6, 0), kA);
    EXPECT_THAT(config.GetAssignmentsOfParam(kA, false), ElementsAre(std::pair{6, 0}));
}

TEST(MidiConfig, RangesRoundHalfAwayFromZeroAndStayWithinTheStoredWidth)
{
    struct Case
    {
        double mMin;
        double mMax;
        int mStoredMin;
        int mStoredMax;
    };
    for (const Case& test : {Case{0.25, 0.75, 32, 95}, Case{0.0, 1.0, 0, 127}, Case{0.5 / 127, 126.5 / 127, 1, 127},
                             Case{-3.0, 7.0, 0, 127}, Case{std::nan(""), std::nan(""), 0, 127}})
    {
        MidiConfig config;
        config.AssignCC(74, 0, kA, false, false);
        config.SetCCRange(74, 0, test.mMin, test.mMax);
        EXPECT_EQ(config.FindCC(74, 0)->mMin, test.mStoredMin) << test.mMin;
        EXPECT_EQ(config.FindCC(74, 0)->mMax, test.mStoredMax) << test.mMax;
    }
    MidiConfig config;
    config.AssignCC(74, 0, kA, false, false);
    config.SetCCRange(74, 0, 0.25, 0.75);
    const CCAssignmentInfo info = config.GetCCAssignment(74, 0);
    EXPECT_TRUE(info.mFound);
    EXPECT_FLOAT_EQ(info.mMin, 32.0f / 127.0f);
    EXPECT_FLOAT_EQ(info.mMax, 95.0f / 127.0f);
    // Learning again restores the full range.
    config.AssignCC(74, 0, kA, false, false);
    EXPECT_EQ(config.GetCCAssignment(74, 0).mMax, 1.0f);
    EXPECT_FALSE(config.GetCCAssignment(75, 0).mFound);
}

TEST(MidiConfig, NamesAreCutAtACharacterBoundary)
{
    EXPECT_EQ(MidiConfig::CutName(std::string(130, 'a')), std::string(127, 'a'));
    // 126 ASCII bytes then a two-byte character: byte 127 would split it.
    const std::string accented = std::string(126, 'a') + "\xC3\xA9" + "b";
    EXPECT_EQ(MidiConfig::CutName(accented), std::string(126, 'a'));
    EXPECT_EQ(MidiConfig::CutName("Live"), "Live");
}
