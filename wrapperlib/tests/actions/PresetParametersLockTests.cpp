// The preset lock: its declaration and its reactions to the parameters it listens to.

#include "actions/ActionControllerFixture.h"
#include "actions/PresetParametersLock.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr ParamId kCutoff = 1000;
constexpr ParamId kRouting = 1001;
constexpr ParamId kLock = 1002;
constexpr size_t kRoutingSize = 12;

std::vector<std::byte> Bytes(size_t inCount, int inFirst)
{
    std::vector<std::byte> bytes(inCount);
    for (size_t i = 0; i < inCount; ++i)
        bytes[i] = static_cast<std::byte>(inFirst + static_cast<int>(i));
    return bytes;
}

class PresetLock : public ActionControllerFixture
{
protected:
    PresetLock()
    {
        mController.AddFloat(kCutoff, "Cutoff", 0.25f);
        mController.AddData(kRouting, "Routing", kRoutingSize);
        mController.AddDiscrete(kLock, "Lock", 2);
    }

    const PresetParametersLock& Lock() const { return dynamic_cast<const PresetParametersLock&>(*mSlot.mLocks.at(0)); }
};

constexpr std::string_view kDeclaration = R"(<preset_parameters_lock lock="Lock">
    <param name="Cutoff"/><param name="Routing"/><parma name="Nothing"/><param name="Cutoff"/>
</preset_parameters_lock>)";

} // namespace

TEST_F(PresetLock, DeclarationBuildsOneEntryPerParameterAndListensToAll)
{
    Build(kDeclaration);
    ASSERT_EQ(mSlot.mLocks.size(), 1u);
    EXPECT_TRUE(mSlot.mActions.empty());
    EXPECT_EQ(Lock().GetLockId(), kLock);
    EXPECT_EQ(Lock().GetNumbers(), (PresetParametersLock::Numbers{{kCutoff, 0.25f}}));
    EXPECT_EQ(Lock().GetBlocks(), (PresetParametersLock::Blocks{{kRouting, std::vector<std::byte>(kRoutingSize)}}));
    EXPECT_EQ(mController.DumpListeners(), (std::map<ParamId, size_t>{{kCutoff, 1}, {kRouting, 1}, {kLock, 1}}));

    mSlot.mLocks.clear();
    EXPECT_TRUE(mController.DumpListeners().empty());
}

TEST_F(PresetLock, DeclarationErrors)
{
    const struct
    {
        std::string_view mElement;
        std::string mText; // empty: any CException
    } cases[] = {
        {R"(<preset_parameters_lock/>)", ""},
        {R"(<preset_parameters_lock lock="Nope"/>)", "[PresetParametersLock] Lock parameter not found"},
        {R"(<preset_parameters_lock lock="Lock"><param name="Nope"/></preset_parameters_lock>)",
         "[PresetParametersLock] Lockable parameter not found: Nope"},
        {R"(<preset_parameters_lock lock="Lock"><param/></preset_parameters_lock>)", ""},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.mElement);
        const std::string text = ThrownText([&] { Build(testCase.mElement); });
        if (!testCase.mText.empty())
        {
            EXPECT_EQ(text, testCase.mText);
        }
        EXPECT_TRUE(mSlot.mLocks.empty());
        EXPECT_TRUE(mController.DumpListeners().empty());
    }
}

TEST_F(PresetLock, WithoutControllerListensToNothingAndRefusesLockableParameters)
{
    Build(R"(<preset_parameters_lock lock="Lock"/>)", nullptr);
    ASSERT_EQ(mSlot.mLocks.size(), 1u);
    EXPECT_TRUE(Lock().GetNumbers().empty());
    EXPECT_TRUE(mController.DumpListeners().empty());
    EXPECT_FALSE(ThrownText([&] { Build(kDeclaration, nullptr); }).empty());
}

TEST_F(PresetLock, RunTimeReactions)
{
    enum Flag
    {
        kNone,
        kInitialising,
        kApplyingState,
        kBuildingGui2,
    };
    const struct
    {
        const char* mName;
        ParamId mId;
        std::vector<std::byte> mData; // empty: the float 0.75
        ParamChangeSource mSource;
        Flag mFlag;
        float mNumber;
        std::vector<std::byte> mBlock;
    } cases[] = {
        {"user change of a number", kCutoff, {}, 2, kNone, 0.75f, std::vector<std::byte>(kRoutingSize)},
        {"source 1 ignored", kCutoff, {}, 1, kNone, 0.25f, std::vector<std::byte>(kRoutingSize)},
        {"source 4 ignored", kCutoff, {}, 4, kNone, 0.25f, std::vector<std::byte>(kRoutingSize)},
        {"ignored while initialising", kCutoff, {}, 2, kInitialising, 0.25f, std::vector<std::byte>(kRoutingSize)},
        {"ignored while applying a state", kCutoff, {}, 2, kApplyingState, 0.25f, std::vector<std::byte>(kRoutingSize)},
        {"ignored while a GUI builds", kCutoff, {}, 2, kBuildingGui2, 0.25f, std::vector<std::byte>(kRoutingSize)},
        {"data copied", kRouting, Bytes(kRoutingSize, 1), 2, kNone, 0.25f, Bytes(kRoutingSize, 1)},
        {"longer data cut to the block", kRouting, Bytes(40, 7), 2, kNone, 0.25f, Bytes(kRoutingSize, 7)},
        {"shorter data copies its bytes", kRouting, Bytes(3, 9), 2, kNone, 0.25f,
         []
         {
             auto bytes = std::vector<std::byte>(kRoutingSize);
             const auto head = Bytes(3, 9);
             std::copy(head.begin(), head.end(), bytes.begin());
             return bytes;
         }()},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.mName);
        FakeActionController& controller = mController;
        mSlot.mLocks.clear();
        controller.SetParamValue(ChangeSource::kWrapper, kCutoff, 0.25f);
        Build(kDeclaration);
        controller.mInitialising = testCase.mFlag == kInitialising;
        controller.mApplyingPresetAsState = testCase.mFlag == kApplyingState;
        controller.mBuildingGui[2] = testCase.mFlag == kBuildingGui2;

        if (testCase.mData.empty())
            controller.SetParamValue(testCase.mSource, testCase.mId, 0.75f);
        else
            controller.SetParamValue(testCase.mSource, testCase.mId,
                                     ParamValue(testCase.mData.data(), testCase.mData.size()));
        controller.mInitialising = controller.mApplyingPresetAsState = controller.mBuildingGui[2] = false;

        EXPECT_EQ(Lock().GetNumbers().at(kCutoff), testCase.mNumber);
        EXPECT_EQ(Lock().GetBlocks().at(kRouting), testCase.mBlock);
    }
}

TEST_F(PresetLock, LockChangeTakesSnapshotOfCurrentValues)
{
    Build(kDeclaration);
    // Changes the lock ignores, so that only the snapshot can bring them in.
    const auto routing = Bytes(kRoutingSize, 30);
    mController.SetParamValue(ChangeSource::kWrapper, kCutoff, 0.9f);
    mController.SetParamValue(ChangeSource::kOther, kRouting, ParamValue(routing.data(), routing.size()));
    ASSERT_EQ(Lock().GetNumbers().at(kCutoff), 0.25f);

    mController.SetParamValue(ChangeSource::kController, kLock, 1.0f);
    EXPECT_EQ(Lock().GetNumbers().at(kCutoff), 0.9f);
    EXPECT_EQ(Lock().GetBlocks().at(kRouting), routing);
}
