// Slot 0's host parameters as groups and sections with shortened names, and the unit tree and
// program lists the host reads through IUnitInfo.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "VST3/ParamGroups.h"
#include "VST3/Vst3Text.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstunits.h>

#include <deque>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

// --- Groups and short names -------------------------------------------------------------------

ParamDescriptor Descriptor(std::string inDisplayName, std::string inParentGroup = {}, std::string inGroup = {})
{
    ParamDescriptor descriptor;
    descriptor.SetDisplayName(inDisplayName);
    descriptor.SetGroupNames(inParentGroup, inGroup);
    return descriptor;
}

std::vector<ParamGroup> Group(const std::deque<ParamDescriptor>& inDescriptors)
{
    return GroupParameters(static_cast<int32_t>(inDescriptors.size()),
                           [&](int32_t inIndex) -> const ParamDescriptor& { return inDescriptors.at(inIndex); });
}

TEST(ParamGroups, ShortNamesLoseTheWordsTheTreeShows)
{
    struct Case
    {
        ParamDescriptor mDescriptor;
        std::string mGroup;
        std::string mSection;
        std::string mShortName;
    };
    const std::vector<Case> cases = {
        {Descriptor("Master Volume"), "Master", "Main", "Volume"},
        {Descriptor("Main Gain"), "Master", "Main", "Gain"},
        {Descriptor("Master"), "Master", "Main", "Master"},
        {Descriptor("Osc 2 Shape Wave", "Osc 2", "Osc 2 Shape"), "Osc 2", "Shape", "Wave"},
        {Descriptor("Filter Cutoff", "", "Filter"), "Master", "Filter", "Cutoff"},
        {Descriptor("Osc 1 Pitch", "Osc 1"), "Osc 1", "Main", "Pitch"},
        // Only a number would remain.
        {Descriptor("Env 2", "Env"), "Env", "Main", "Env 2"},
        {Descriptor("Lfo 12", "Lfo 3"), "Lfo 3", "Main", "Lfo 12"},
        // The group without its number: "Osc " then a word.
        {Descriptor("Osc Sync", "Osc 3"), "Osc 3", "Main", "Sync"},
        {Descriptor("12 Level", "12"), "12", "Main", "Level"},
        {Descriptor("Delay\t Time \n", "Delay"), "Delay", "Main", "Time"},
        // Case counts.
        {Descriptor("delay Time", "Delay"), "Delay", "Main", "delay Time"},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mDescriptor.GetDisplayName());
        const std::vector<ParamGroup> groups = Group({entry.mDescriptor});
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].mName, entry.mGroup);
        ASSERT_EQ(groups[0].mSections.size(), 1u);
        EXPECT_EQ(groups[0].mSections[0].mName, entry.mSection);
        EXPECT_EQ(groups[0].mSections[0].mEntries, (std::vector<ParamSectionEntry>{{0, entry.mShortName}}));
    }
}

TEST(ParamGroups, MasterAndMainComeFirstAndUnsavedOrHelperParametersAreLeftOut)
{
    std::deque<ParamDescriptor> descriptors = {
        Descriptor("Osc Wave", "Osc", "Shape"),
        Descriptor("Osc Level", "Osc"),
        Descriptor("Volume"),
        Descriptor("CC 1 Ch 1"),
        Descriptor("Hidden"),
        Descriptor("Osc Fine", "Osc", "Tune"),
        Descriptor("Preset only"),
    };
    descriptors[3].mHostFlags = HostFlag::kIsMidiCcHelper;
    descriptors[4].mBehaviourFlags = BehaviourFlag::kSavedInPrefFile | BehaviourFlag::kMidiAssignable;
    descriptors[6].mBehaviourFlags = BehaviourFlag::kSavedInPreset;

    const std::vector<ParamGroup> expected = {
        {"Master", {{"Main", {{2, "Volume"}, {6, "Preset only"}}}}},
        {"Osc", {{"Main", {{1, "Level"}}}, {"Shape", {{0, "Wave"}}}, {"Tune", {{5, "Fine"}}}}},
    };
    EXPECT_EQ(Group(descriptors), expected);
    EXPECT_TRUE(Group({}).empty());

    // Only the exact helper flag word leaves a parameter out.
    descriptors[3].mHostFlags = HostFlag::kIsMidiCcHelper | HostFlag::kCanAutomate;
    EXPECT_EQ(Group(descriptors)[0].mSections[0].mEntries.size(), 3u);
}

// --- Units and program lists ------------------------------------------------------------------

constexpr uint32_t kWithPrograms = 9111;
constexpr uint32_t kWithoutPrograms = 9112;
constexpr uint32_t kShortProgramRun = 9113;

std::vector<TestParam> ProgramChangeRun()
{
    std::vector<TestParam> params;
    for (int channel = 0; channel < 16; ++channel)
        params.push_back(TestParam::Host(channel == 0 ? std::string("VST_ProgramChange_0")
                                                      : "ProgramChange_" + std::to_string(channel))
                             .Behaviour(0));
    return params;
}

void DefineInstruments()
{
    std::vector<TestParam> withPrograms = ProgramChangeRun();
    withPrograms.push_back(TestParam::Host("Osc Saw").Groups("Osc", "Shape"));
    withPrograms.push_back(TestParam::Host("Osc Coarse").Groups("Osc", "Tune"));
    withPrograms.push_back(TestParam::Host("Fx Mix").Groups("Fx", ""));
    withPrograms.push_back(TestParam::Host("Osc Fine").Groups("Osc", "Tune"));
    DefineInstrument(kWithPrograms, withPrograms);
    DefineInstrument(kWithoutPrograms, {TestParam::Host("Fx Mix").Groups("Fx", "")});
    DefineInstrument(kShortProgramRun,
                     {TestParam::Host("Fx Mix").Groups("Fx", ""), TestParam::Host("VST_ProgramChange_0").Behaviour(0)});
}

class Units : public testing::Test
{
protected:
    Units() { DefineInstruments(); }

    Steinberg::Vst::IUnitInfo& Build(uint32_t inInstrument)
    {
        SlotData data = mController->MakeSlotData(0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), inInstrument);
        mController->CreateUnits();
        Steinberg::Vst::IUnitInfo* info = nullptr;
        EXPECT_EQ(mController->queryInterface(Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**>(&info)),
                  Steinberg::kResultOk);
        mUnitInfo = Steinberg::IPtr<Steinberg::Vst::IUnitInfo>(info, false);
        return *mUnitInfo;
    }

    struct Unit
    {
        int32_t mId;
        int32_t mParent;
        std::string mName;
        int32_t mList;
        bool operator==(const Unit&) const = default;
    };

    std::vector<Unit> UnitsOf(Steinberg::Vst::IUnitInfo& inInfo) const
    {
        std::vector<Unit> units;
        for (int32_t i = 0; i < inInfo.getUnitCount(); ++i)
        {
            Steinberg::Vst::UnitInfo unit{};
            EXPECT_EQ(inInfo.getUnitInfo(i, unit), Steinberg::kResultOk);
            units.push_back({unit.id, unit.parentUnitId, HostText(unit.name), unit.programListId});
        }
        return units;
    }

    int32_t UnitOfParameter(int32_t inIndex) { return mController->HostParameters().GetByIndex(inIndex)->GetUnitId(); }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> mUnitInfo;
};

TEST_F(Units, ChannelUnitsWithProgramListsThenAUnitPerGroupAndSection)
{
    Steinberg::Vst::IUnitInfo& info = Build(kWithPrograms);
    const std::vector<Unit> units = UnitsOf(info);
    ASSERT_EQ(units.size(), 21u);
    EXPECT_EQ(units[0], (Unit{0, -1, "Root", -1}));
    EXPECT_EQ(units[1], (Unit{1, 0, "Program Ch1", 0}));
    EXPECT_EQ(units[16], (Unit{16, 0, "Program Ch16", 15}));
    // "Osc" has two sections, "Fx" one.
    EXPECT_EQ(units[17], (Unit{17, 0, "Osc", -1}));
    EXPECT_EQ(units[18], (Unit{18, 17, "Shape", -1}));
    EXPECT_EQ(units[19], (Unit{19, 17, "Tune", -1}));
    EXPECT_EQ(units[20], (Unit{20, 0, "Fx", -1}));

    for (int32_t channel = 0; channel < 16; ++channel)
        EXPECT_EQ(UnitOfParameter(channel), channel + 1);
    EXPECT_EQ(UnitOfParameter(16), 18);
    EXPECT_EQ(UnitOfParameter(17), 19);
    EXPECT_EQ(UnitOfParameter(18), 20);
    EXPECT_EQ(UnitOfParameter(19), 19);

    ASSERT_EQ(info.getProgramListCount(), 16);
    for (int32_t list = 0; list < 16; ++list)
    {
        Steinberg::Vst::ProgramListInfo listInfo{};
        ASSERT_EQ(info.getProgramListInfo(list, listInfo), Steinberg::kResultOk);
        EXPECT_EQ(listInfo.id, list);
        EXPECT_EQ(HostText(listInfo.name), "ProgramList Ch" + std::to_string(list + 1));
        EXPECT_EQ(listInfo.programCount, 128);
    }
    Steinberg::Vst::String128 name{};
    ASSERT_EQ(info.getProgramName(15, 127, name), Steinberg::kResultOk);
    EXPECT_EQ(HostText(name), "ProgramChange 128");
    ASSERT_EQ(info.getProgramName(0, 0, name), Steinberg::kResultOk);
    EXPECT_EQ(HostText(name), "ProgramChange 1");
    EXPECT_NE(info.getProgramName(0, 128, name), Steinberg::kResultOk);
}

// A channel's program names are the same whether the host only reads them, renames one, gives one
// an attribute or asks for the list's parameter: a change shows in that list alone.
TEST_F(Units, ProgramNamesReadTheSameBeforeAndAfterAChange)
{
    Steinberg::Vst::IUnitInfo& info = Build(kWithPrograms);
    const auto name = [&](int32_t inList, int32_t inProgram)
    {
        Steinberg::Vst::String128 text{};
        return info.getProgramName(inList, inProgram, text) == Steinberg::kResultOk ? HostText(text) : "(none)";
    };
    const auto expectDefaultNames = [&](int32_t inList, int32_t inRenamed)
    {
        for (int32_t program = 0; program < 128; ++program)
            if (program != inRenamed)
                ASSERT_EQ(name(inList, program), "ProgramChange " + std::to_string(program + 1))
                    << "list " << inList << " program " << program;
        EXPECT_EQ(name(inList, -1), "(none)");
        EXPECT_EQ(name(inList, 128), "(none)");
    };
    Steinberg::Vst::String128 value{};
    EXPECT_NE(info.getProgramInfo(2, 5, "attribute", value), Steinberg::kResultOk);

    Steinberg::Vst::String128 renamed{};
    CopyToString128("Strings", renamed);
    ASSERT_EQ(mController->setProgramName(2, 5, renamed), Steinberg::kResultTrue);
    EXPECT_NE(mController->setProgramName(2, 128, renamed), Steinberg::kResultTrue);
    EXPECT_EQ(name(2, 5), "Strings");
    expectDefaultNames(2, 5);
    expectDefaultNames(3, -1);

    Steinberg::Vst::ProgramList* other = mController->getProgramList(4);
    ASSERT_NE(other, nullptr);
    Steinberg::Vst::String128 attribute{};
    CopyToString128("Keys", attribute);
    ASSERT_TRUE(other->setProgramInfo(7, "attribute", attribute));
    ASSERT_EQ(info.getProgramInfo(4, 7, "attribute", value), Steinberg::kResultOk);
    EXPECT_EQ(HostText(value), "Keys");
    EXPECT_NE(info.getProgramInfo(4, 8, "attribute", value), Steinberg::kResultOk);
    EXPECT_FALSE(other->setProgramInfo(128, "attribute", attribute));
    expectDefaultNames(4, -1);

    // The list's parameter lists every program by its name; whoever asks for it owns it.
    const Steinberg::IPtr<Steinberg::Vst::Parameter> parameter(mController->getProgramList(2)->getParameter(), false);
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->getInfo().stepCount, 127);
    Steinberg::Vst::String128 text{};
    parameter->toString(parameter->toNormalized(5), text);
    EXPECT_EQ(HostText(text), "Strings");
    parameter->toString(parameter->toNormalized(127), text);
    EXPECT_EQ(HostText(text), "ProgramChange 128");
}

// A preset load makes the loading set's host parameters the host's: each parameter's unit stays with
// its place, at the first exchange and at every later one.
TEST_F(Units, EveryParameterKeepsItsUnitAcrossThePresetLoadsExchanges)
{
    SlotData loading = mController->MakeSlotData(0, 1);
    BaseController::CreateSlotParameters(loading, &mController->GetReservedParamIds(1), kWithPrograms);
    Build(kWithPrograms);
    std::vector<int32_t> expected;
    for (int32_t channel = 0; channel < 16; ++channel)
        expected.push_back(channel + 1);
    expected.insert(expected.end(), {18, 19, 20, 19});
    const auto units = [&]
    {
        std::vector<int32_t> seen;
        for (int32_t i = 0; i < mController->HostParameters().GetCount(); ++i)
            seen.push_back(UnitOfParameter(i));
        return seen;
    };
    ASSERT_EQ(units(), expected);
    const VstParam* before = mController->HostParameters().GetByIndex(16);
    for (int exchange = 1; exchange <= 2; ++exchange)
    {
        mController->SwapLoadedSlotTables(0);
        EXPECT_EQ(units(), expected) << "after exchange " << exchange;
    }
    mController->SwapLoadedSlotTables(0);
    EXPECT_NE(mController->HostParameters().GetByIndex(16), before) << "the host's list is the loading one";
}

TEST_F(Units, WithoutProgramChangeParametersOnlyRootAndGroups)
{
    Steinberg::Vst::IUnitInfo& info = Build(kWithoutPrograms);
    EXPECT_EQ(UnitsOf(info), (std::vector<Unit>{{0, -1, "Root", -1}, {17, 0, "Fx", -1}}));
    EXPECT_EQ(info.getProgramListCount(), 0);
    EXPECT_EQ(UnitOfParameter(0), 17);
}

TEST_F(Units, AProgramRunPastTheContainerStillGetsEveryChannelUnitAndList)
{
    Steinberg::Vst::IUnitInfo& info = Build(kShortProgramRun);
    EXPECT_EQ(info.getUnitCount(), 18);
    EXPECT_EQ(info.getProgramListCount(), 16);
    EXPECT_EQ(UnitOfParameter(0), 17);
    EXPECT_EQ(UnitOfParameter(1), 1);
}

// Every unit and list goes, and a new tree comes out as the first did: nothing of the old one is
// left to be listed twice, and no list is still found by its identifier.
TEST_F(Units, RemovingAllUnitsLeavesNoneAndTheTreeBuildsAgainWhole)
{
    Steinberg::Vst::IUnitInfo& info = Build(kWithPrograms);
    const std::vector<Unit> first = UnitsOf(info);
    mController->RemoveAllUnits();
    EXPECT_EQ(info.getUnitCount(), 0);
    EXPECT_EQ(info.getProgramListCount(), 0);
    Steinberg::Vst::String128 name{};
    EXPECT_NE(info.getProgramName(0, 0, name), Steinberg::kResultOk);
    mController->RemoveAllUnits();
    EXPECT_EQ(info.getUnitCount(), 0);

    mController->CreateUnits();
    EXPECT_EQ(UnitsOf(info), first);
    EXPECT_EQ(info.getProgramListCount(), 16);
    ASSERT_EQ(info.getProgramName(15, 127, name), Steinberg::kResultOk);
    EXPECT_EQ(HostText(name), "ProgramChange 128");
}

} // namespace
