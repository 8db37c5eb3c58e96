// The host's MIDI mapping on its own: the user's assignments an instrument keeps from the host, and
// the helper range of a parameter set.

#include "VST3/HostMidiMapping.h"

#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Velmora::WrapperLib;

namespace {

constexpr uint32_t kFirstHelper = 1000;
constexpr int32_t kPerChannel = ParameterDescriptors::kMidiCcHelpersPerChannel;

enum : ParamId
{
    kPresetParam,
    kMacroMapped,
    kNotInPresets,
};

ParamDescriptor Named(const std::string& inName, uint64_t inBehaviour, uint64_t inMacroFlags = 0)
{
    ParamDescriptor descriptor;
    descriptor.mName = inName;
    descriptor.mBehaviourFlags = inBehaviour;
    descriptor.mMacroMappingFlags = inMacroFlags;
    return descriptor;
}

class HostMidiMappingTest : public testing::Test
{
protected:
    HostMidiMappingTest()
    {
        mSet.AddDescriptor(Named("Cutoff", BehaviourFlag::kDefault), kPresetParam);
        mSet.AddDescriptor(Named("Macro", BehaviourFlag::kDefault, 0x1), kMacroMapped);
        mSet.AddDescriptor(Named("Volume", BehaviourFlag::kSavedInState), kNotInPresets);
        mSet.SetFirstMidiCcHelperIndex(kFirstHelper);
    }

    std::optional<uint32_t> Ask(int32_t inChannel, int32_t inController, bool inOwnControllersKept)
    {
        uint32_t id = 0xDEADu;
        if (mMapping.Find(0, inChannel, inController, &mSet, inOwnControllersKept, mAssignments, id))
            return id;
        EXPECT_EQ(id, 0xDEADu) << "a refused pair must leave the identifier alone";
        return std::nullopt;
    }

    static uint32_t Helper(int32_t inChannel, int32_t inController)
    {
        return kFirstHelper + static_cast<uint32_t>(inChannel * kPerChannel + inController);
    }

    HostMidiMapping mMapping;
    ParameterDescriptors mSet;
    Velmora::JuceVelmoraLib::MidiConfigManager mAssignments;
};

} // namespace

// Only a user's assignment of one of slot 0's own preset parameters keeps its pair from the host;
// a macro's target, a parameter presets leave alone or another slot's parameter leave it mapped.
TEST_F(HostMidiMappingTest, OnlyAPresetParameterOfSlotZeroKeepsItsPairFromTheHost)
{
    struct Case
    {
        const char* mWhat;
        ParamId mTarget;
        bool mRefused;
    };
    const std::vector<Case> cases = {
        {"a preset parameter", kPresetParam, true},
        {"a macro-mapped one", kMacroMapped, false},
        {"one presets leave alone", kNotInPresets, false},
        {"another slot's preset parameter", kParamIdsPerSlot + kPresetParam, false},
    };
    int32_t controller = 20;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        ASSERT_TRUE(mAssignments.SetMIDICCAssigned(c.mTarget, controller, 2, false, false));
        const std::optional<uint32_t> expected =
            c.mRefused ? std::nullopt : std::optional<uint32_t>(Helper(2, controller));
        EXPECT_EQ(Ask(2, controller, true), expected);
        EXPECT_EQ(Ask(2, controller, false), Helper(2, controller)) << "own controllers not kept now";
        ++controller;
    }
    EXPECT_EQ(Ask(2, 60, true), Helper(2, 60)) << "an unassigned pair";
}

TEST_F(HostMidiMappingTest, WithoutAParameterSetNoPairIsMapped)
{
    for (const int32_t controller : {0, 20, 127, 128, 129})
    {
        uint32_t id = 0xDEADu;
        EXPECT_FALSE(mMapping.Find(0, 0, controller, nullptr, false, mAssignments, id)) << controller;
        EXPECT_EQ(id, 0xDEADu);
    }
    EXPECT_FALSE(HostMidiMapping::IsHelper(nullptr, kFirstHelper));
}

TEST_F(HostMidiMappingTest, TheHelpersAreTheSetsSixteenChannelsOfControllers)
{
    const uint32_t last = kFirstHelper + 16 * kPerChannel - 1;
    struct Case
    {
        ParamId mId;
        bool mHelper;
    };
    const std::vector<Case> cases = {
        {kFirstHelper - 1, false},
        {kFirstHelper, true},
        {last, true},
        {last + 1, false},
        {kInternalParamBit | kFirstHelper, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostMidiMapping::IsHelper(&mSet, c.mId), c.mHelper) << c.mId;
    EXPECT_EQ(Ask(15, 129, false), last);
}
