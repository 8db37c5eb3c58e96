// The customable preset selector: its declaration and its reactions to the selector, the affected
// parameters and the lock, in the controller's states.

#include "actions/ActionControllerFixture.h"
#include "actions/CustomablePresetParam.h"

#include <stdexcept>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr ParamId kSelector = 4000; // 4 items: presets 0 to 2, then the custom item
constexpr ParamId kA = 4001;
constexpr ParamId kB = 4002;
constexpr ParamId kC = 4003;
constexpr ParamId kLock = 4004;
constexpr ParamId kOther = 4005;
constexpr float kInitial = 0.5f; // the affected parameters' value before any change

constexpr std::string_view kOwnLocation = "wrapperlib/src/actions/CustomablePresetParam";
constexpr std::string_view kReadersLocation = "jucevelmoralib/src/Utils/XMLUtils";

using Values = CustomablePresetParam::Values;

// Three presets written in the three forms: a list, a list with empty pieces, "value" children.
std::string Declaration(std::string_view inAttributes = {}, std::string_view inExtraPresets = {})
{
    return "<customablepresetparam " + std::string(inAttributes) + R"(>
        <preset_param name="Selector"/>
        <param name="A"/><param name="B"/><param name="C"/>
        <lock_param name="Lock"/>
        <preset values="0.1,0.2,0.3"/>
        <preset values=",0.4,,0.5,0.6,"/>
        <preset><value value="0.7"/><value value="0.8"/><value value="NINE / 10"/></preset>)" +
           std::string(inExtraPresets) + "</customablepresetparam>";
}

class CustomablePreset : public ActionControllerFixture
{
protected:
    CustomablePreset()
    {
        mController.AddDiscrete(kSelector, "Selector", 4);
        mController.AddFloat(kA, "A", kInitial);
        mController.AddFloat(kB, "B", kInitial);
        mController.AddFloat(kC, "C", kInitial);
        mController.AddFloat(kLock, "Lock", 0.0f);
        mController.AddFloat(kOther, "Other", 0.0f);
        mShared.GetDoubleConstants()["NINE"] = 9.0;
    }

    const CustomablePresetParam& Action() const
    {
        return dynamic_cast<const CustomablePresetParam&>(*mSlot.mActions.at(0));
    }

    Values Affected() const
    {
        return {mController.GetParamValue(kA), mController.GetParamValue(kB), mController.GetParamValue(kC)};
    }
};

// Compares floats written through expressions and float conversions.
void ExpectValues(const Values& inActual, const Values& inExpected)
{
    ASSERT_EQ(inActual.size(), inExpected.size());
    for (size_t i = 0; i < inActual.size(); ++i)
        EXPECT_FLOAT_EQ(inActual[i], inExpected[i]) << "value " << i;
}

} // namespace

TEST_F(CustomablePreset, DeclarationReadsPresetsAndListensToEveryParameter)
{
    Build(Declaration({}, R"(<preset values="0,0,0"/><preset values="1,1,1"/>)"));
    ASSERT_EQ(mSlot.mActions.size(), 1u);
    EXPECT_EQ(Action().GetPresetParamId(), kSelector);
    EXPECT_EQ(Action().GetAffected(), (std::vector<ParamId>{kA, kB, kC}));
    EXPECT_EQ(Action().GetLockParamId(), kLock);
    EXPECT_EQ(Action().GetItemCount(), 4u);
    // Five presets for a selector of four items: the extra ones are kept and never used.
    ASSERT_EQ(Action().GetPresets().size(), 5u);
    ExpectValues(Action().GetPresets()[0], {0.1f, 0.2f, 0.3f});
    ExpectValues(Action().GetPresets()[1], {0.4f, 0.5f, 0.6f});
    ExpectValues(Action().GetPresets()[2], {0.7f, 0.8f, 0.9f});
    EXPECT_EQ(Action().GetRememberedValues(), (Values{0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(Action().IsNoRecall());
    EXPECT_FALSE(Action().IsClearOnLoading());
    EXPECT_FALSE(Action().IsLocked());
    EXPECT_EQ(mController.DumpListeners(),
              (std::map<ParamId, size_t>{{kSelector, 1}, {kA, 1}, {kB, 1}, {kC, 1}, {kLock, 1}}));

    mSlot.mActions.clear();
    EXPECT_TRUE(mController.DumpListeners().empty());
}

TEST_F(CustomablePreset, ValuesAreExpressionsOverTheNumericConstants)
{
    mShared.GetDoubleConstants()["K"] = 0.25;
    mShared.GetDoubleConstants()["YES"] = 1.0;
    Build(R"(<customablepresetparam no-recall="YES" clear-recall-values-on-preset-loading="true">
        <preset_param name="Other"/><preset_param name="Selector"/>
        <param name="A"/><param name="B"/><param name="A"/>
        <preset values="K*2,1-K,0"/><preset values="0,0,0"/><preset values="0,0,0"/>
    </customablepresetparam>)");
    // The last "preset_param" counts; a repeated "param" is kept; no lock parameter.
    EXPECT_EQ(Action().GetPresetParamId(), kSelector);
    EXPECT_EQ(Action().GetAffected(), (std::vector<ParamId>{kA, kB, kA}));
    EXPECT_EQ(Action().GetLockParamId(), kNoParamId);
    ExpectValues(Action().GetPresets()[0], {0.5f, 0.75f, 0.0f});
    EXPECT_TRUE(Action().IsNoRecall());
    EXPECT_TRUE(Action().IsClearOnLoading());
    EXPECT_EQ(mController.DumpListeners(), (std::map<ParamId, size_t>{{kSelector, 1}, {kA, 1}, {kB, 1}}));
}

TEST_F(CustomablePreset, DeclarationErrors)
{
    const std::string selector = R"(<preset_param name="Selector"/><param name="A"/>)";
    ExpectRefused({
        {R"(<customablepresetparam><param name="A"/></customablepresetparam>)",
         "[CustomablePresetParam] should declare one preset_param node", kOwnLocation},
        {R"(<customablepresetparam><preset_param name="Selector"/><preset_param name="Nope"/></customablepresetparam>)",
         "[CustomablePresetParam] should declare one preset_param node", kOwnLocation},
        {Declaration({}, R"(<preset values="0.1,0.2"/>)"),
         "[CustomablePresetParam] not enough or too many values given in preset node according to the number of "
         "affected parameter given",
         kOwnLocation},
        {Declaration({}, R"(<preset><value value="1"/></preset>)"),
         "[CustomablePresetParam] not enough or too many values given in preset node according to the number of "
         "affected parameter given",
         kOwnLocation},
        {R"(<customablepresetparam><preset_param name="A"/></customablepresetparam>)",
         "[CustomablePresetParam] preset param must be discrete", kOwnLocation},
        {"<customablepresetparam>" + selector + R"(<preset values="0"/><preset values="1"/></customablepresetparam>)",
         "[CustomablePresetParam] not enough preset nodes were given", kOwnLocation},
        {R"(<customablepresetparam><preset_param/></customablepresetparam>)", "Attribute (name) required not defined",
         kReadersLocation},
        {"<customablepresetparam>" + selector + R"(<preset><value/></preset></customablepresetparam>)",
         "Attribute (value) required not defined", kReadersLocation},
        {Declaration(R"(no-recall="maybe")"),
         "Invalid argument for attribute no-recall in node customablepresetparam: required one of 0, false, 1, true "
         "instead of : maybe",
         "basictools/xml_tools"},
        // Read last, after the registrations, which it must undo.
        {Declaration(R"(clear-recall-values-on-preset-loading="2")"),
         "Invalid argument for attribute clear-recall-values-on-preset-loading in node customablepresetparam: "
         "required one of 0, false, 1, true instead of : 2",
         "basictools/xml_tools"},
    });
    EXPECT_EQ(Refusal(Declaration(), nullptr).first,
              "[CustomablePresetParam] a controller is needed to register with the parameters");
}

TEST_F(CustomablePreset, AMisspeltParamLeavesAsTheControllersLogicError)
{
    const std::string element = R"(<customablepresetparam><preset_param name="Selector"/>
        <param name="A"/><param name="Cutof"/></customablepresetparam>)";
    try
    {
        Build(element);
        ADD_FAILURE() << "the declaration was accepted";
    }
    catch (const CException& error)
    {
        ADD_FAILURE() << "a CException: " << error.what();
    }
    catch (const std::logic_error& error)
    {
        EXPECT_STREQ(error.what(), "ParamInterface 4294967295 not found");
    }
    // "A" was registered before the failure; the half-built action left it again.
    ExpectNothingKept();
}

TEST_F(CustomablePreset, RunTimeReactions)
{
    struct Step
    {
        ParamId mId;
        float mValue;
        ParamChangeSource mSource = ChangeSource::kHost;
    };
    enum Flag
    {
        kNone,
        kInitialising,
        kApplyingState,
        kBuildingGui1,
        kUndoing,
    };
    const Values initial{kInitial, kInitial, kInitial};
    const Values zeros{0.0f, 0.0f, 0.0f};
    const Values preset0{0.1f, 0.2f, 0.3f};
    const Values preset1{0.4f, 0.5f, 0.6f};
    const struct
    {
        const char* mName;
        std::vector<Step> mSteps;
        Flag mFlag; // set for the last step only
        Values mAffected;
        float mSelector;
        Values mRemembered;
    } cases[] = {
        {"0.3 applies preset 1", {{kSelector, 0.3f}}, kNone, preset1, 0.3f, zeros},
        {"0.0 applies preset 0", {{kSelector, 0.0f}}, kNone, preset0, 0.0f, zeros},
        {"a hand edit moves the selector to the custom item and remembers",
         {{kSelector, 0.0f}, {kB, 0.9f}},
         kNone,
         {0.1f, 0.9f, 0.3f},
         1.0f,
         {0.1f, 0.9f, 0.3f}},
        {"the custom item restores the remembered values",
         {{kSelector, 0.0f}, {kB, 0.9f}, {kSelector, 0.3f}, {kSelector, 1.0f}},
         kNone,
         {0.1f, 0.9f, 0.3f},
         1.0f,
         {0.1f, 0.9f, 0.3f}},
        {"a hand edit on the custom item only remembers",
         {{kSelector, 1.0f}, {kC, 0.2f}},
         kNone,
         {0.0f, 0.0f, 0.2f},
         1.0f,
         {0.0f, 0.0f, 0.2f}},
        {"lock at 0.5 freezes", {{kLock, 0.5f}, {kSelector, 0.3f}}, kNone, initial, 0.3f, zeros},
        {"lock at 0.49 releases, without catching up",
         {{kLock, 0.5f}, {kSelector, 0.3f}, {kLock, 0.49f}},
         kNone,
         initial,
         0.3f,
         zeros},
        {"after release the selector applies again",
         {{kLock, 0.5f}, {kSelector, 0.3f}, {kLock, 0.49f}, {kSelector, 0.0f}},
         kNone,
         preset0,
         0.0f,
         zeros},
        {"a source-1 change of the selector only records", {{kSelector, 0.3f, 1}}, kNone, initial, 0.3f, initial},
        {"a source-4 edit only records",
         {{kA, 0.7f, 4}},
         kNone,
         {0.7f, kInitial, kInitial},
         0.0f,
         {0.7f, kInitial, kInitial}},
        {"while initialising only records", {{kSelector, 0.3f}}, kInitialising, initial, 0.3f, initial},
        {"while applying a state only records", {{kSelector, 0.3f}}, kApplyingState, initial, 0.3f, initial},
        {"while a GUI builds only records",
         {{kA, 0.7f}},
         kBuildingGui1,
         {0.7f, kInitial, kInitial},
         0.0f,
         {0.7f, kInitial, kInitial}},
        {"a lock change while loading records too", {{kLock, 0.9f}}, kInitialising, initial, 0.0f, initial},
        {"undo of the selector does nothing", {{kSelector, 0.3f}}, kUndoing, initial, 0.3f, zeros},
        {"undo of an edit does nothing", {{kA, 0.7f}}, kUndoing, {0.7f, kInitial, kInitial}, 0.0f, zeros},
        {"other parameters are ignored", {{kOther, 0.7f}}, kNone, initial, 0.0f, zeros},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.mName);
        mSlot.mActions.clear();
        for (const ParamId id : {kA, kB, kC})
            mController.SetParamValue(ChangeSource::kHost, id, kInitial);
        for (const ParamId id : {kSelector, kLock, kOther})
            mController.SetParamValue(ChangeSource::kHost, id, 0.0f);
        Build(Declaration());

        for (size_t i = 0; i < testCase.mSteps.size(); ++i)
        {
            const bool last = i + 1 == testCase.mSteps.size();
            mController.mInitialising = last && testCase.mFlag == kInitialising;
            mController.mApplyingPresetAsState = last && testCase.mFlag == kApplyingState;
            mController.mBuildingGui[1] = last && testCase.mFlag == kBuildingGui1;
            mController.mUndoingOrRedoing = last && testCase.mFlag == kUndoing;
            const Step& step = testCase.mSteps[i];
            mController.SetParamValue(step.mSource, step.mId, step.mValue);
        }
        mController.mInitialising = mController.mApplyingPresetAsState = mController.mBuildingGui[1] =
            mController.mUndoingOrRedoing = false;

        ExpectValues(Affected(), testCase.mAffected);
        EXPECT_FLOAT_EQ(mController.GetParamValue(kSelector), testCase.mSelector);
        ExpectValues(Action().GetRememberedValues(), testCase.mRemembered);
    }
}

TEST_F(CustomablePreset, WritesCarryTheSourceOfTheChangeThatCausedThem)
{
    Build(Declaration());
    mController.SetParamValue(ChangeSource::kController, kSelector, 0.3f);
    ASSERT_EQ(mController.mChanges.size(), 4u);
    for (size_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ(mController.mChanges[i].mSource, ChangeSource::kController);
        EXPECT_EQ(mController.mChanges[i].mId, (std::vector<ParamId>{kA, kB, kC})[i - 1]);
    }

    // A hand edit: the edit, the selector moved to the custom item, and the remembered values
    // written back under the edit's source.
    mController.mChanges.clear();
    mController.SetParamValue(ChangeSource::kHost, kA, 0.05f);
    ASSERT_EQ(mController.mChanges.size(), 5u);
    EXPECT_EQ(mController.mChanges[1].mId, kSelector);
    for (const auto& change : mController.mChanges)
        EXPECT_EQ(change.mSource, ChangeSource::kHost);
}

TEST_F(CustomablePreset, NoRecallAndClearingOnLoading)
{
    Build(Declaration(R"(no-recall="1")"));
    mController.SetParamValue(ChangeSource::kHost, kSelector, 0.0f);
    mController.SetParamValue(ChangeSource::kHost, kB, 0.9f);
    // The selector still moves to the custom item, but nothing is remembered or written back.
    EXPECT_FLOAT_EQ(mController.GetParamValue(kSelector), 1.0f);
    EXPECT_EQ(Action().GetRememberedValues(), (Values{0.0f, 0.0f, 0.0f}));
    ExpectValues(Affected(), {0.1f, 0.9f, 0.3f});
    mController.SetParamValue(ChangeSource::kHost, kSelector, 0.3f);
    mController.SetParamValue(ChangeSource::kHost, kSelector, 1.0f);
    ExpectValues(Affected(), {0.4f, 0.5f, 0.6f});

    mSlot.mActions.clear();
    Build(Declaration(R"(clear-recall-values-on-preset-loading="1")"));
    mController.SetParamValue(ChangeSource::kHost, kB, 0.9f);
    ExpectValues(Action().GetRememberedValues(), {0.4f, 0.9f, 0.6f});
    mController.SetParamValue(ChangeSource::kWrapper, kA, 0.2f);
    EXPECT_EQ(Action().GetRememberedValues(), (Values{0.0f, 0.0f, 0.0f}));
}
