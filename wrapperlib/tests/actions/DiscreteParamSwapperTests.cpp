// The discrete parameter swapper: its declaration checks and the mirroring of the linked proxy.

#include "actions/ActionControllerFixture.h"
#include "actions/DiscreteParamSwapper.h"

#include <cstddef>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr ParamId kSelector = 5000; // 3 items
constexpr ParamId kTarget = 5001;   // host-visible float
constexpr ParamId kHostProxy = 5002;
constexpr ParamId kEmptySelector = 5003; // discrete without items
constexpr ParamId kP0 = kInternalParamBit | 5010;
constexpr ParamId kP1 = kInternalParamBit | 5011;
constexpr ParamId kP2 = kInternalParamBit | 5012;
constexpr float kTargetValue = 0.2f;
constexpr float kProxyValue = 0.5f;

constexpr std::string_view kReadersLocation = "jucevelmoralib/src/Utils/XMLUtils";

std::string Declaration(std::string_view inProxies = R"(<proxy_param title="P0"/><proxy_param title="P1"/>
                                                         <proxy_param title="P2"/>)")
{
    return R"(<discrete_param_swapper selector_param="Selector" target_param="Target">)" + std::string(inProxies) +
           "</discrete_param_swapper>";
}

class Swapper : public ActionControllerFixture
{
protected:
    Swapper()
    {
        mController.AddDiscrete(kSelector, "Selector", 3);
        mController.AddFloat(kTarget, "Target", kTargetValue);
        mController.AddFloat(kHostProxy, "HostProxy", kProxyValue);
        mController.AddDiscrete(kEmptySelector, "EmptySelector", 0);
        mController.AddFloat(kP0, "P0", kProxyValue);
        mController.AddFloat(kP1, "P1", kProxyValue);
        mController.AddFloat(kP2, "P2", kProxyValue);
    }

    const DiscreteParamSwapper& Action() const
    {
        return dynamic_cast<const DiscreteParamSwapper&>(*mSlot.mActions.at(0));
    }
};

} // namespace

TEST_F(Swapper, DeclarationTakesOwnSourceAndListensToAll)
{
    Build(Declaration());
    ASSERT_EQ(mSlot.mActions.size(), 1u);
    EXPECT_EQ(Action().GetSelectorId(), kSelector);
    EXPECT_EQ(Action().GetTargetId(), kTarget);
    EXPECT_EQ(Action().GetProxies(), (std::vector<ParamId>{kP0, kP1, kP2}));
    EXPECT_EQ(Action().GetCurrentIndex(), 0u);
    EXPECT_EQ(Action().GetOwnSource(), 13u);
    EXPECT_EQ(mController.DumpListeners(),
              (std::map<ParamId, size_t>{{kSelector, 1}, {kTarget, 1}, {kP0, 1}, {kP1, 1}, {kP2, 1}}));
    Build(Declaration());
    EXPECT_EQ(dynamic_cast<const DiscreteParamSwapper&>(*mSlot.mActions.at(1)).GetOwnSource(), 14u);

    mSlot.mActions.clear();
    EXPECT_TRUE(mController.DumpListeners().empty());
}

TEST_F(Swapper, DeclarationErrors)
{
    ExpectRefused({
        {R"(<discrete_param_swapper selector_param="Nope" target_param="Target"/>)",
         "[DISCRETE PARAM SWAPPER] Selector: Unknown Param ID: Nope", "Create"},
        {R"(<discrete_param_swapper selector_param="Selector" target_param="Nope"/>)",
         "[DISCRETE PARAM SWAPPER] Target: Unknown Param ID: Nope", "Create"},
        {Declaration(R"(<proxy_param title="P0"/><proxy_param title="Nope"/>)"),
         "[DISCRETE PARAM SWAPPER]  One of the Proxy Params ID undefined", "operator()"},
        {Declaration(R"(<proxy_param title="P0"/><proxy_param title="P1"/>)"),
         "[DISCRETE PARAM SWAPPER] You should specify as much proxy_param (2) as items number in selector_param (3)",
         "Create"},
        {R"(<discrete_param_swapper target_param="Target"/>)", "Attribute (selector_param) required not defined",
         kReadersLocation},
        {R"(<discrete_param_swapper selector_param="Selector"/>)", "Attribute (target_param) required not defined",
         kReadersLocation},
        {Declaration(R"(<proxy_param name="P0"/>)"), "Attribute (title) required not defined", kReadersLocation},
        // P0 is registered before the host-visible proxy is met; the half-built action leaves it again.
        {Declaration(R"(<proxy_param title="P0"/><proxy_param title="HostProxy"/><proxy_param title="P2"/>)"),
         "ParamForcer (discrete_param_swapper) : Only one param should be vst (usualy the param used by engine), "
         "others should be internal",
         "wrapperlib/src/actions/DiscreteParamSwapper"},
    });
}

TEST_F(Swapper, WithoutControllerIsBuiltUncheckedAndStill)
{
    // Two proxies for three items, and a host-visible one: nothing is checked without a controller.
    Build(Declaration(R"(<proxy_param title="P0"/><proxy_param title="HostProxy"/>)"), nullptr);
    ASSERT_EQ(mSlot.mActions.size(), 1u);
    EXPECT_EQ(Action().GetProxies(), (std::vector<ParamId>{kP0, kHostProxy}));
    EXPECT_EQ(Action().GetOwnSource(), DiscreteParamSwapper::kNoOwnSource);
    EXPECT_TRUE(mController.DumpListeners().empty());
    mSlot.mActions.at(0)->ParamChanged(kSelector, ParamValue(1.0f), ChangeSource::kHost);
    mSlot.mActions.at(0)->ParamChanged(kTarget, ParamValue(0.7f), ChangeSource::kHost);
    EXPECT_EQ(Action().GetCurrentIndex(), 0u);
    EXPECT_TRUE(mController.mChanges.empty());
}

TEST_F(Swapper, WithoutProxiesDoesNothing)
{
    Build(R"(<discrete_param_swapper selector_param="EmptySelector" target_param="Target"/>)");
    mController.SetParamValue(ChangeSource::kHost, kTarget, 0.7f);
    mController.SetParamValue(ChangeSource::kHost, kEmptySelector, 1.0f);
    EXPECT_EQ(mController.mChanges.size(), 2u);
}

TEST_F(Swapper, LinkedProxyAndTargetMirrorEachOther)
{
    struct Step
    {
        ParamId mId;
        float mValue;
        ParamChangeSource mSource = ChangeSource::kHost;
    };
    const struct
    {
        const char* mName;
        float mSelectorAtStart;
        std::vector<Step> mSteps;
        uint32_t mIndex;
        std::vector<float> mExpected; // Target, P0, P1, P2
        size_t mLastStepWrites;       // changes of the last step, its own write included
    } cases[] = {
        {"selector 0.5 copies the target into P1", 0.0f, {{kSelector, 0.5f}}, 1, {0.2f, 0.5f, 0.2f, 0.5f}, 2},
        {"selector 1.0 links P2", 0.0f, {{kSelector, 1.0f}}, 2, {0.2f, 0.5f, 0.5f, 0.2f}, 2},
        {"selector 0.0 links P0", 0.0f, {{kSelector, 0.0f}}, 0, {0.2f, 0.2f, 0.5f, 0.5f}, 2},
        {"a target change reaches the linked proxy once",
         0.0f,
         {{kSelector, 0.5f}, {kTarget, 0.7f}},
         1,
         {0.7f, 0.5f, 0.7f, 0.5f},
         2},
        {"a linked proxy change reaches the target",
         0.0f,
         {{kSelector, 0.5f}, {kP1, 0.9f}},
         1,
         {0.9f, 0.5f, 0.9f, 0.5f},
         2},
        {"a proxy that is not linked is ignored",
         0.0f,
         {{kSelector, 0.5f}, {kP0, 0.9f}},
         1,
         {0.2f, 0.9f, 0.2f, 0.5f},
         1},
        // 13 stands for the action's own source in these steps.
        {"changes under the own source are ignored",
         0.0f,
         {{kSelector, 0.5f}, {kTarget, 0.7f, 13}},
         1,
         {0.7f, 0.5f, 0.2f, 0.5f},
         1},
        {"P0 is linked after creation whatever the selector says",
         1.0f,
         {{kTarget, 0.6f}},
         0,
         {0.6f, 0.6f, 0.5f, 0.5f},
         2},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.mName);
        mSlot.mActions.clear();
        mController.SetParamValue(ChangeSource::kHost, kSelector, testCase.mSelectorAtStart);
        mController.SetParamValue(ChangeSource::kHost, kTarget, kTargetValue);
        for (const ParamId proxy : {kP0, kP1, kP2})
            mController.SetParamValue(ChangeSource::kHost, proxy, kProxyValue);
        Build(Declaration());
        const ParamChangeSource own = Action().GetOwnSource();

        for (const Step& step : testCase.mSteps)
        {
            mController.mChanges.clear();
            mController.SetParamValue(step.mSource == 13 ? own : step.mSource, step.mId, step.mValue);
        }
        EXPECT_EQ(Action().GetCurrentIndex(), testCase.mIndex);
        const std::vector<float> values{mController.GetParamValue(kTarget), mController.GetParamValue(kP0),
                                        mController.GetParamValue(kP1), mController.GetParamValue(kP2)};
        EXPECT_EQ(values, testCase.mExpected);
        ASSERT_EQ(mController.mChanges.size(), testCase.mLastStepWrites);
        for (size_t i = 1; i < mController.mChanges.size(); ++i)
            EXPECT_EQ(mController.mChanges[i].mSource, own);
    }
}

TEST_F(Swapper, DataTargetsReachTheirProxiesAsData)
{
    constexpr ParamId kBank = 5100;
    constexpr ParamId kWave = 5101;
    constexpr ParamId kWaveA = kInternalParamBit | 5110;
    constexpr ParamId kWaveB = kInternalParamBit | 5111;
    mController.AddDiscrete(kBank, "Bank", 2);
    mController.AddData(kWave, "Wave", 8);
    mController.AddData(kWaveA, "WaveA", 8);
    mController.AddData(kWaveB, "WaveB", 8);
    Build(R"(<discrete_param_swapper selector_param="Bank" target_param="Wave">
        <proxy_param title="WaveA"/><proxy_param title="WaveB"/></discrete_param_swapper>)");

    const std::vector<std::byte> bytes{std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4},
                                       std::byte{5}, std::byte{6}, std::byte{7}, std::byte{8}};
    const ParamValue data(bytes.data(), bytes.size());
    mController.SetParamValue(ChangeSource::kHost, kWave, data);
    EXPECT_EQ(mController.GetParamInterface(kWaveA).GetValue(), data);

    // A newly linked proxy takes over the target's data, not a float.
    mController.SetParamValue(ChangeSource::kHost, kBank, 1.0f);
    EXPECT_EQ(mController.GetParamInterface(kWaveB).GetValue(), data);
}
