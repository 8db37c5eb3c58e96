// The host units on their own, over a controller's slot 0: the tree goes into the table it is
// handed, each host parameter gets its unit by index, and a cleared index leaves the parameters as
// they are.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "VST3/HostParameterUnits.h"

#include <public.sdk/source/vst/vsteditcontroller.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr uint32_t kInstrument = 9117;

class HostParameterUnitsAlone : public testing::Test
{
protected:
    HostParameterUnitsAlone()
    {
        std::vector<TestParam> params;
        for (int channel = 0; channel < 16; ++channel)
            params.push_back(TestParam::Host(channel == 0 ? std::string("VST_ProgramChange_0")
                                                          : "ProgramChange_" + std::to_string(channel))
                                 .Behaviour(0));
        params.push_back(TestParam::Host("Osc Saw").Groups("Osc", "Shape"));
        params.push_back(TestParam::Host("Fx Mix").Groups("Fx", ""));
        DefineInstrument(kInstrument, params);
        SlotData data = mController->MakeSlotData(0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), kInstrument);
    }

    // The units and lists handed to the table, owned here.
    HostParameterUnits::Table RecordingTable()
    {
        return {[this](Steinberg::Vst::Unit* inUnit) { mUnits.emplace_back(inUnit, false); },
                [this](Steinberg::Vst::ProgramList* inList) { mLists.emplace_back(inList, false); }};
    }
    int32_t UnitOfParameter(int32_t inIndex) { return mController->HostParameters().GetByIndex(inIndex)->GetUnitId(); }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
    std::vector<Steinberg::IPtr<Steinberg::Vst::Unit>> mUnits;
    std::vector<Steinberg::IPtr<Steinberg::Vst::ProgramList>> mLists;
};

TEST_F(HostParameterUnitsAlone, TheTreeGoesIntoTheTableItIsHandedAndTheParametersIntoTheirUnits)
{
    HostParameterUnits units(*mController, mController->mSlotTables);
    units.Create(RecordingTable());
    EXPECT_EQ(mController->getUnitCount(), 0) << "the controller's own table is another";

    struct Unit
    {
        Steinberg::Vst::UnitID mId;
        Steinberg::Vst::UnitID mParent;
        Steinberg::Vst::ProgramListID mList;
        bool operator==(const Unit&) const = default;
    };
    std::vector<Unit> tree;
    for (const auto& unit : mUnits)
        tree.push_back({unit->getID(), unit->getInfo().parentUnitId, unit->getInfo().programListId});
    ASSERT_EQ(tree.size(), 19u);
    EXPECT_EQ(tree[0], (Unit{0, -1, -1}));
    for (int32_t channel = 0; channel < 16; ++channel)
        EXPECT_EQ(tree[static_cast<size_t>(channel) + 1], (Unit{channel + 1, 0, channel})) << channel;
    EXPECT_EQ(tree[17], (Unit{17, 0, -1})) << "a group of one section has no section unit";
    EXPECT_EQ(tree[18], (Unit{18, 0, -1}));
    ASSERT_EQ(mLists.size(), 16u);
    EXPECT_EQ(mLists[15]->getID(), 15);

    for (int32_t channel = 0; channel < 16; ++channel)
        EXPECT_EQ(UnitOfParameter(channel), channel + 1) << channel;
    EXPECT_EQ(UnitOfParameter(16), 17);
    EXPECT_EQ(UnitOfParameter(17), 18);

    // A cleared index places nothing: the parameters keep the units they have.
    units.Clear();
    mController->HostParameters().GetByIndex(17)->SetUnitId(5);
    units.Place(mController->HostParameters());
    EXPECT_EQ(UnitOfParameter(17), 5);
    EXPECT_EQ(UnitOfParameter(0), 1);
}

} // namespace
