// MIDI learn's assignment notice and the parameter a learn selection's value names.

#include "VST3/MidiLearnState.h"

#include "Params/ParamId.h"
#include "Params/ParamValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Velmora::WrapperLib;
using Velmora::JuceVelmoraLib::MidiAssignmentNotice;
using Velmora::JuceVelmoraLib::MidiConfig;

// The notice names what the configuration's entry of the pair holds after the assignment, not the
// parameter asked for: a pair another parameter kept, or that is gone, says so.
TEST(MidiLearnState, TheNoticeReadsThePairsEntryAfterTheAssignment)
{
    MidiConfig config;
    config.AssignCC(20, 2, 7, false, false);
    config.FindCC(20, 2)->mMin = 127 / 2;
    config.FindCC(20, 2)->mTakeover = 1;
    config.AssignCC(21, 2, 8, false, false);
    config.FindCC(21, 2)->mTakeover = 2;

    const MidiAssignmentNotice taken = MidiLearnState::MakeNotice(7, 20, 2, true, config);
    EXPECT_EQ(taken.mParamId, 7u);
    EXPECT_EQ(taken.mCC, 20);
    EXPECT_EQ(taken.mChannel, 2);
    EXPECT_FLOAT_EQ(taken.mMin, 63.0f / 127.0f);
    EXPECT_FLOAT_EQ(taken.mMax, 1.0f);
    EXPECT_EQ(taken.mTakeoverModeOne, 1);
    EXPECT_EQ(taken.mFallback, 1);

    EXPECT_EQ(MidiLearnState::MakeNotice(9, 21, 2, false, config).mParamId, 8u) << "another parameter kept it";
    EXPECT_EQ(MidiLearnState::MakeNotice(9, 21, 2, false, config).mTakeoverModeOne, 0);
    EXPECT_EQ(MidiLearnState::MakeNotice(9, 22, 2, false, config).mParamId, kNoParamId) << "no entry";

    // A removal names the parameter itself and no pair.
    const MidiAssignmentNotice removed = MidiLearnState::MakeNotice(7, -1, -1, false, config);
    EXPECT_EQ(removed.mParamId, 7u);
    EXPECT_EQ(removed.mCC, -1);
    EXPECT_EQ(removed.mChannel, -1);
    EXPECT_EQ(removed.mFallback, 0);
}

TEST(MidiLearnState, ASelectionNamesAnIdentifierOnlyAsAFloatInRange)
{
    struct Case
    {
        float mValue;
        uint32_t mExpected;
    };
    const std::vector<Case> cases = {
        {0.0f, 0u},
        {12.0f, 12u},
        {12.75f, 12u},
        {-1.0f, kNoParamId},
        {4294967040.0f, kNoParamId},
        {std::numeric_limits<float>::quiet_NaN(), kNoParamId},
        {std::numeric_limits<float>::infinity(), kNoParamId},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MidiLearnState::SelectedParamId(ParamValue(c.mValue)), c.mExpected) << c.mValue;
    const char bytes[8] = {};
    EXPECT_EQ(MidiLearnState::SelectedParamId(ParamValue(bytes, sizeof(bytes))), kNoParamId) << "data";
}
