// The mapping manager over an instrument read from a contents file: macros, mapping families,
// the reserved parameters it follows, and the clearing of a slot.

#include "Macros/MappingTestSupport.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

namespace {

// One envelope step of width 1: a count parameter with one item, a position and a value.
std::string Envelope(const std::string& inSource, const std::string& inName, int inIndex)
{
    const std::string common = R"(" transmittedtoprocessor="0" is_mapping_amount_env_param="1" mappable_param=")" +
                               inSource + R"(" mapping_index=")" + std::to_string(inIndex) + R"(")";
    return R"(<param name=")" + inName + "Count" + common + R"(><item text="1"/></param>)" + R"(<param name=")" +
           inName + "X" + common + "/>" + R"(<param name=")" + inName + "Y" + common + "/>";
}

// An instrument with two mapped sources, inMacros macros of two mappings each (amount and one
// envelope step per mapping; macro 1 may have other counts of each), their name parameters,
// "Macro Edited" and the reserved parameters the manager follows.
std::string Contents(int inMacros, int inAmountsOfMacro1 = 2, int inEnvelopesOfMacro1 = 2, int inMappingsOfMacro1 = 2)
{
    std::string host = R"(<param name="Cutoff" mappable="1" mapping_param="__Mapped__"/>)"
                       R"(<param name="Resonance" mappable="1" mapping_param="__Mapped__"/>)";
    std::string internal = R"(<param name="ControllerTabSelect1" transmittedtoprocessor="0"/>)"
                           R"(<param name="ControllerTabSelect2" transmittedtoprocessor="0"/>)"
                           R"(<param name="ControllerTabSelect3" transmittedtoprocessor="0"/>)"
                           R"(<param name="MapAssignModeOn" transmittedtoprocessor="0" defaultvalnorm="0"/>)"
                           R"(<param name="MapControllerTab" transmittedtoprocessor="0" defaultvalnorm="0"/>)"
                           R"(<param name="CurrentMapAssignTargetParamId" transmittedtoprocessor="0"/>)"
                           R"(<param name="SplitPointMode" transmittedtoprocessor="0" defaultvalnorm="0"/>)"
                           R"(<param name="Macro Edited" transmittedtoprocessor="0">)";
    for (int m = 1; m <= inMacros; ++m)
        internal += "<item text=\"" + std::to_string(m) + "\"/>";
    internal += "</param>";
    for (int m = 1; m <= inMacros; ++m)
    {
        const std::string macro = "Macro " + std::to_string(m);
        const std::string family = "Macro" + std::to_string(m) + "_Mapped";
        const int mappings = m == 1 ? inMappingsOfMacro1 : 2;
        host += R"(<param name=")" + macro + R"(" mappable="1" mapping_param=")" + family + R"(" nb_mapping=")" +
                std::to_string(mappings) + R"("/>)";
        internal += R"(<param name="MacroName)" + std::to_string(m) +
                    R"(" transmittedtoprocessor="0" is_macro_name_param="1" datasize="32" datainittype="string")"
                    R"( datainitval="Macro"/>)";
        for (int i = 0; i < mappings; ++i)
        {
            const std::string index = std::to_string(i);
            internal += R"(<param name=")" + family + index +
                        R"(" transmittedtoprocessor="0" is_mapping_param="1" mappable_param=")" + macro + R"("/>)";
            if (m != 1 || i < inAmountsOfMacro1)
                internal += R"(<param name="Amount)" + std::to_string(m) + "_" + index +
                            R"(" transmittedtoprocessor="0" is_mapping_amount_param="1" mappable_param=")" + macro +
                            R"(" mapping_index=")" + index + R"("/>)";
            if (m != 1 || i < inEnvelopesOfMacro1)
                internal += Envelope(macro, "Env" + std::to_string(m) + "_" + index, i);
        }
    }
    return R"(<?xml version="1.0"?><rootnode version="1.0.0" quill_bay_params="1">)"
           R"(<processor instance="Synth@KEY@" libname="synth" libpath="."/><vst>)" +
           host + "</vst><internal>" + internal + "</internal></rootnode>";
}

constexpr std::string_view kMappingFile = R"(<?xml version="1.0"?><rootnode>)"
                                          R"(<param name="__Mapped__" dest_slot="current">)"
                                          R"(<dest name="Cutoff"/><dest name="Resonance"/></param></rootnode>)";

class MappingManager : public ::testing::Test
{
protected:
    // Reads the instrument, declares its parameters in slot 0 and initialises the manager.
    void SetUpInstrument(const std::string& inContents)
    {
        WriteFile(mFolder / "mapping.pref.xml", kMappingFile);
        mKey = ReadInstrument(mFolder, inContents);
        mController.AddInstrument(0, mKey);
    }

    bool InitAndActivateSlot0()
    {
        if (!mManager.Init(&mPresetManager, mKey))
            return false;
        const uint32_t instruments[] = {mKey};
        const bool slot = mManager.InitializeSlot(0, mKey, instruments);
        mManager.ActivateStagingSet(0);
        return slot;
    }

    const MappingFamily& Family(const std::string& inName, uint32_t inSet = 0)
    {
        return mManager.GetMappingSet(inSet).families.at(inName);
    }

    TempFolder mFolder{"mappingmgr"};
    ResourcesFolderScope mResources{mFolder.Path()};
    FakeMappingController mController;
    UndoPresetManager mPresetManager;
    ParamMappingMgr mManager{mController, mController, mController};
    uint32_t mKey = 0;
};

TEST_F(MappingManager, EachMacroGetsAMappedEntryForAnySlot)
{
    SetUpInstrument(Contents(3));
    ASSERT_TRUE(mManager.Init(&mPresetManager, mKey));

    const std::vector<MappedParam>& params = mManager.GetMappedParams();
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[0].name, "__Mapped__");
    for (int m = 0; m < 3; ++m)
    {
        const MappedParam& entry = params[1 + m];
        EXPECT_EQ(entry.name, "Macro" + std::to_string(m + 1) + "_Mapped");
        EXPECT_EQ(entry.kind, MappedParam::kDefault);
        EXPECT_EQ(entry.dest_slot, MappedParam::kAnySlot);
        EXPECT_EQ(entry.block_index, m);
        EXPECT_FALSE(entry.default_mapping);
        ASSERT_EQ(entry.destinations.size(), 1u);
        EXPECT_TRUE(entry.destinations[0].empty());
    }

    const MappingSet& staging = mManager.GetMappingSet(ParamMappingMgr::kStagingOffset);
    EXPECT_EQ(staging.macroParamIds,
              (std::vector<ParamId>{mController.Id("Macro 1"), mController.Id("Macro 2"), mController.Id("Macro 3")}));
    EXPECT_EQ(staging.macroNameParamIds.size(), 3u);
    EXPECT_EQ(staging.mappableParams.size(), 5u) << "Cutoff, Resonance and the three macros";
    EXPECT_EQ(staging.mappableParams.at(mController.Id("Macro 2")).mMappedParam->name, "Macro2_Mapped");

    EXPECT_TRUE(mManager.Init(nullptr, 0)) << "a second Init changes nothing";
    EXPECT_EQ(mManager.GetPresetManager(), &mPresetManager);
    EXPECT_EQ(mManager.GetMappedParams().size(), 4u);
}

TEST_F(MappingManager, AnUnknownHardwareControllerFailsInit)
{
    SetUpInstrument(Contents(1));
    WriteFile(mFolder / "mapping.pref.xml",
              R"(<rootnode><param name="__Mapped__" dest_slot="current">)"
              R"(<dest name="Cutoff"><layout name="X" param="Knob"/></dest></param></rootnode>)");
    LogCapture log;
    mManager.SetControllerNames({"Keys"});
    EXPECT_FALSE(mManager.Init(&mPresetManager, mKey));
    EXPECT_TRUE(log.Contains("Midi Controller name X used in mapping.pref.xml not existing in controllers.pref.xml"));
}

TEST_F(MappingManager, MacroCountsThatDisagreeAreLoggedAndPadded)
{
    SetUpInstrument(Contents(2));
    MappingSet set;
    LogCapture log;
    EXPECT_FALSE(mManager.InitMacroParameters(set, 0, mKey, 4));
    EXPECT_TRUE(log.Contains("The parameter Macro Edited has 4 macros, but there are actually 2 macro parameters "
                             "defined in the XML."));
    EXPECT_EQ(set.macroParamIds.size(), 2u);
    EXPECT_EQ(set.macroNames.size(), 2u);
    EXPECT_TRUE(mManager.InitMacroParameters(set, 1, mKey, 2));
    EXPECT_EQ(set.macroParamIds[0], MakeParamId(1, IndexOf(mController.Id("Macro 1")))) << "identifiers of slot 1";
}

TEST_F(MappingManager, SlotZeroFamiliesComeFromTheDescriptors)
{
    SetUpInstrument(Contents(4));
    ASSERT_TRUE(InitAndActivateSlot0());

    const MappingFamily& mapped = Family("__Mapped__");
    EXPECT_EQ(mapped.mKind, MappingFamily::kReservedKind);
    ASSERT_EQ(mapped.mParamIds.size(), 20u);
    EXPECT_EQ(mapped.mParamIds.front(), mController.Id("__Mapped__0"));
    EXPECT_EQ(mapped.mParamIds.back(), mController.Id("__Mapped__19"));
    EXPECT_EQ(mapped.mTargets, std::vector<ParamId>(20, kNoParamId));
    EXPECT_EQ(Family("__HW_Mapped__").mParamIds.size(), 20u);

    const std::map<ParamId, size_t> listeners = mController.DumpListeners();
    for (const ParamId id : mapped.mParamIds)
    {
        EXPECT_EQ(listeners.count(id), 0u) << "reserved families are not listened to";
        EXPECT_EQ(mManager.GetMappingSet(0).mappingParams.count(id), 0u);
    }

    for (int m = 1; m <= 4; ++m)
    {
        const std::string name = "Macro" + std::to_string(m) + "_Mapped";
        const MappingFamily& family = Family(name);
        EXPECT_EQ(family.mKind, MappedParam::kDefault);
        ASSERT_EQ(family.mParamIds.size(), 2u);
        EXPECT_EQ(family.mOwners, std::vector<ParamId>(2, mController.Id("Macro " + std::to_string(m))));
        EXPECT_EQ(family.mAmountIds[1], mController.Id("Amount" + std::to_string(m) + "_1"));
        ASSERT_EQ(family.mEnvSteps.size(), 2u);
        const EnvStep& step = family.mEnvSteps[1];
        EXPECT_TRUE(step.IsComplete());
        EXPECT_EQ(static_cast<ParamId>(step.mCountParamId), mController.Id("Env" + std::to_string(m) + "_1Count"));
        EXPECT_EQ(step.mXParamIds[0], mController.Id("Env" + std::to_string(m) + "_1X"));
        EXPECT_EQ(step.mYParamIds[0], mController.Id("Env" + std::to_string(m) + "_1Y"));
        for (size_t i = 0; i < family.mParamIds.size(); ++i)
        {
            EXPECT_EQ(listeners.count(family.mParamIds[i]), 1u) << name;
            const MappingParamInfo& info = mManager.GetMappingSet(0).mappingParams.at(family.mParamIds[i]);
            EXPECT_EQ(info.mFamilyName, name);
            EXPECT_EQ(info.mIndex, static_cast<int64_t>(i));
            EXPECT_EQ(info.mFamilySlot, static_cast<uint32_t>(MappedParam::kAnySlot));
        }
    }
    EXPECT_EQ(mManager.GetMappingSet(0).instrument, mKey);
    EXPECT_TRUE(mManager.GetMappingSet(ParamMappingMgr::kStagingOffset).families.empty())
        << "the previous active set is now the staging one";
}

TEST_F(MappingManager, PartSlotsBuildTheirOwnSetAndKeepTheMainHardwareValues)
{
    SetUpInstrument(Contents(2));
    ASSERT_TRUE(InitAndActivateSlot0());
    // The main slot's hardware family gets value parameters of its own for the parts to share.
    MappingFamily& mainHardware = mManager.GetMappingSet(0).families.at("__HW_Mapped__");
    mainHardware.mMinValueIds = {11, 12};
    mainHardware.mTotalValueIds = {13};

    mController.AddInstrument(1, mKey);
    const uint32_t instruments[] = {mKey};
    ASSERT_TRUE(mManager.InitializeSlot(1, mKey, instruments));
    const MappingSet& part = mManager.GetMappingSet(ParamMappingMgr::kStagingOffset + 1);
    EXPECT_EQ(part.instrument, mKey);
    EXPECT_EQ(part.macroParamIds, (std::vector<ParamId>{mController.Id("Macro 1", 1), mController.Id("Macro 2", 1)}));
    const MappingFamily& macro = part.families.at("Macro1_Mapped");
    EXPECT_EQ(macro.mParamIds,
              (std::vector<ParamId>{mController.Id("Macro1_Mapped0", 1), mController.Id("Macro1_Mapped1", 1)}));
    EXPECT_EQ(macro.mOwners, std::vector<ParamId>(2, mController.Id("Macro 1", 1)));
    EXPECT_EQ(macro.mAmountIds[0], mController.Id("Amount1_0", 1));
    EXPECT_EQ(part.mappingParams.at(mController.Id("Macro1_Mapped1", 1)).mSlot, 1u);
    EXPECT_EQ(mController.DumpListeners().count(mController.Id("Macro1_Mapped1", 1)), 1u);
    const MappingFamily& hardware = part.families.at("__HW_Mapped__");
    EXPECT_EQ(hardware.mMinValueIds, (std::vector<ParamId>{11, 12}));
    ASSERT_EQ(hardware.mTotalValueIds.size(), 20u) << "sized like the family's mapping parameters";
    EXPECT_EQ(hardware.mTotalValueIds[0], 13u);
    EXPECT_EQ(hardware.mTotalValueIds[1], kNoParamId);

    // A part whose macros disagree with "Macro Edited" is built, and says so.
    const uint32_t oneMacro = ReadInstrument(mFolder, Contents(1));
    mController.AddInstrument(2, oneMacro);
    const uint32_t other[] = {oneMacro};
    LogCapture log;
    EXPECT_FALSE(mManager.InitializeSlot(2, oneMacro, other));
    EXPECT_TRUE(log.Contains("The parameter Macro Edited has 2 macros, but there are actually 1 macro parameters"));
    EXPECT_EQ(mManager.GetMappingSet(ParamMappingMgr::kStagingOffset + 2).families.at("Macro1_Mapped").mParamIds.size(),
              2u);
}

TEST_F(MappingManager, AmountsAndEnvelopesMustAgree)
{
    struct Case
    {
        int mAmounts;
        int mEnvelopes;
        int mMappings;
        bool mThrows;
    };
    for (const Case& c : {Case{3, 2, 3, true}, Case{2, 3, 3, true}, Case{0, 0, 2, false}, Case{2, 2, 4, false}})
    {
        SCOPED_TRACE(testing::Message() << c.mAmounts << " amounts, " << c.mEnvelopes << " envelopes");
        FakeMappingController controller;
        WriteFile(mFolder / "mapping.pref.xml", kMappingFile);
        const uint32_t key = ReadInstrument(mFolder, Contents(1, c.mAmounts, c.mEnvelopes, c.mMappings));
        controller.AddInstrument(0, key);
        ParamMappingMgr manager(controller, controller, controller);
        ASSERT_TRUE(manager.Init(&mPresetManager, key));
        const uint32_t instruments[] = {key};
        if (c.mThrows)
        {
            try
            {
                manager.InitializeSlot(0, key, instruments);
                ADD_FAILURE() << "no error";
            }
            catch (const Velmora::CException& error)
            {
                EXPECT_EQ(error.GetText(), "Inconsistency between macro amount and envelopes size");
            }
            continue;
        }
        ASSERT_TRUE(manager.InitializeSlot(0, key, instruments));
        // One amount per mapping parameter, none where the descriptors have none.
        const MappingFamily& family =
            manager.GetMappingSet(ParamMappingMgr::kStagingOffset).families.at("Macro1_Mapped");
        std::vector<ParamId> amounts(static_cast<size_t>(c.mMappings), kNoParamId);
        for (int i = 0; i < c.mAmounts; ++i)
            amounts[static_cast<size_t>(i)] = controller.Id("Amount1_" + std::to_string(i));
        EXPECT_EQ(family.mAmountIds, amounts);
        EXPECT_EQ(family.mEnvSteps.size(), family.mParamIds.size());
        EXPECT_EQ(family.mEnvSteps.back().mCountParamId, -1);
    }
}

// One macro of two mappings whose envelopes have as many points as the first count parameter has
// items, followed by inExtra.
std::string WideEnvelopeContents(int inPoints, int inSteps, const std::string& inExtra = {})
{
    const std::string common = R"(" transmittedtoprocessor="0" mappable_param="Macro 1")";
    std::string internal = R"(<param name="Macro Edited" transmittedtoprocessor="0"><item text="1"/></param>)"
                           R"(<param name="MacroName1" transmittedtoprocessor="0" is_macro_name_param="1")"
                           R"( datasize="32" datainittype="string" datainitval="Macro"/>)";
    for (int i = 0; i < 2; ++i)
        internal += R"(<param name="Macro1_Mapped)" + std::to_string(i) + common + R"( is_mapping_param="1"/>)" +
                    R"(<param name="Amount)" + std::to_string(i) + common + R"( mapping_index=")" + std::to_string(i) +
                    R"(" is_mapping_amount_param="1"/>)";
    for (int s = 0; s < inSteps; ++s)
    {
        const std::string step = std::to_string(s);
        const std::string indexed = common + R"( mapping_index=")" + step + R"(")";
        internal += R"(<param name="Count)" + step + indexed + R"( is_mapping_amount_env_param="1">)";
        for (int p = 0; p < inPoints; ++p)
            internal += "<item text=\"" + std::to_string(p) + "\"/>";
        internal += "</param>";
        for (const char* axis : {"X", "Y"})
            for (int p = 0; p < inPoints; ++p)
                internal += R"(<param name=")" + std::string(axis) + step + "_" + std::to_string(p) + indexed +
                            R"( is_mapping_amount_env_param="1"/>)";
    }
    return R"(<?xml version="1.0"?><rootnode version="1.0.0" quill_bay_params="1">)"
           R"(<processor instance="Synth@KEY@" libname="synth" libpath="."/><vst>)"
           R"(<param name="Macro 1" mappable="1" mapping_param="Macro1_Mapped" nb_mapping="2"/></vst><internal>)" +
           internal + inExtra + "</internal></rootnode>";
}

TEST_F(MappingManager, EnvelopesTakeTheWidthOfTheirFirstCountParameter)
{
    const auto build =
        [this](const std::string& inContents, FakeMappingController& ioController, ParamMappingMgr& ioManager)
    {
        WriteFile(mFolder / "mapping.pref.xml", kMappingFile);
        const uint32_t key = ReadInstrument(mFolder, inContents);
        ioController.AddInstrument(0, key);
        EXPECT_TRUE(ioManager.Init(&mPresetManager, key));
        const uint32_t instruments[] = {key};
        return ioManager.InitializeSlot(0, key, instruments);
    };

    {
        // Two envelopes of three points: a count, three positions, three values each.
        FakeMappingController controller;
        ParamMappingMgr manager(controller, controller, controller);
        ASSERT_TRUE(build(WideEnvelopeContents(3, 2), controller, manager));
        const MappingFamily& family =
            manager.GetMappingSet(ParamMappingMgr::kStagingOffset).families.at("Macro1_Mapped");
        EXPECT_EQ(family.mEnvWidth, 3);
        ASSERT_EQ(family.mEnvSteps.size(), 2u);
        for (int s = 0; s < 2; ++s)
        {
            const EnvStep& step = family.mEnvSteps[static_cast<size_t>(s)];
            const std::string number = std::to_string(s);
            EXPECT_TRUE(step.IsComplete()) << s;
            EXPECT_EQ(static_cast<ParamId>(step.mCountParamId), controller.Id("Count" + number));
            ASSERT_EQ(step.mXParamIds.size(), 3u);
            ASSERT_EQ(step.mYParamIds.size(), 3u);
            EXPECT_EQ(step.mXParamIds[2], controller.Id("X" + number + "_2"));
            EXPECT_EQ(step.mYParamIds[0], controller.Id("Y" + number + "_0"));
        }
    }
    {
        // A 33rd position does not fit an envelope.
        FakeMappingController controller;
        ParamMappingMgr manager(controller, controller, controller);
        EXPECT_THROW(build(WideEnvelopeContents(33, 1), controller, manager), std::length_error);
    }
    {
        // A mapping parameter of a family the configuration does not know names it.
        FakeMappingController controller;
        ParamMappingMgr manager(controller, controller, controller);
        try
        {
            build(
                WideEnvelopeContents(
                    1, 2,
                    R"(<param name="Lost7" transmittedtoprocessor="0" is_mapping_param="1" mappable_param="Macro 1"/>)"),
                controller, manager);
            ADD_FAILURE() << "no error";
        }
        catch (const Velmora::CException& error)
        {
            EXPECT_EQ(error.GetText(), "Can't find mapping family Lost");
        }
    }
}

TEST_F(MappingManager, SlotsAboveTwoAndEmptyPartsAreNotBuilt)
{
    SetUpInstrument(Contents(1));
    ASSERT_TRUE(InitAndActivateSlot0());
    const uint32_t instruments[] = {mKey};
    EXPECT_FALSE(mManager.InitializeSlot(3, mKey, instruments));
    EXPECT_EQ(mManager.GetCurrentSlot(), 0u);
    EXPECT_TRUE(mManager.InitializeSlot(2, 0, instruments));
    EXPECT_EQ(mManager.GetMappingSet(ParamMappingMgr::kStagingOffset + 2).instrument, 0u);
    EXPECT_EQ(mManager.GetCurrentSlot(), 2u);
    EXPECT_EQ(mManager.GetCurrentMappingPage(MappedParam::kPerSlot), 2u);
    EXPECT_EQ(mManager.GetCurrentMappingPage(MappedParam::kDefault), 0u);
    try
    {
        mManager.GetCurrentMappingPage(5);
        ADD_FAILURE() << "kind 5 is unknown";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "unknown param mapping type5");
    }
}

TEST_F(MappingManager, TheMappingTabSelectsTheDisplayedSlot)
{
    SetUpInstrument(Contents(2));
    ASSERT_TRUE(InitAndActivateSlot0());
    struct Step
    {
        float mValue;
        ParamChangeSource mSource;
        uint32_t mDisplayed;
    };
    for (const Step& step : {
             Step{0.34f, ChangeSource::kController, 1},
             Step{0.67f, ChangeSource::kHost, 2},
             Step{0.0f, ChangeSource::kController, 0},
             Step{1.0f, ChangeSource::kController, 2},
             // A value that is not a number must not reach an integer conversion.
             Step{std::numeric_limits<float>::quiet_NaN(), ChangeSource::kController, 0},
             Step{1.0f, ChangeSource::kController, 2},
             // Raw MIDI, preset loading and other-source echoes change nothing.
             Step{0.34f, ChangeSource::kMidiCcRaw, 2},
             Step{0.0f, ChangeSource::kPresetLoading, 2},
             Step{0.0f, ChangeSource::kOther, 2},
         })
    {
        mController.SetFloat("MapControllerTab", step.mValue, step.mSource);
        EXPECT_EQ(mManager.GetDisplayedSlot(), step.mDisplayed) << step.mValue << " from " << step.mSource;
        EXPECT_EQ(mManager.GetCurrentSlot(), step.mDisplayed);
    }

    // MIDI control after takeover switches the split point instead.
    mController.SetFloat("MapControllerTab", 0.8f, ChangeSource::kMidiCcAfterTakeover);
    EXPECT_EQ(mManager.GetDisplayedSlot(), 2u);
    EXPECT_EQ(mController.GetParamValue(mController.Id("SplitPointMode")), 1.0f);
    EXPECT_TRUE(mManager.GetMappingSet(0).partButtonHeld);
}

TEST_F(MappingManager, AssignModeEndsMidiLearnAndTheTabChangeEndsAssignMode)
{
    SetUpInstrument(Contents(2));
    ASSERT_TRUE(InitAndActivateSlot0());
    mController.SetFloat("MapAssignModeOn", 1.0f, ChangeSource::kController);
    EXPECT_TRUE(mManager.IsAssignMode());
    EXPECT_FALSE(mController.mMidiLearn);
    EXPECT_EQ(mController.mLearnTarget, kNoParamId);
    EXPECT_EQ(mController.GetParamValue(mController.Id("CurrentMapAssignTargetParamId")), -1.0f);

    mController.SetFloat("MapControllerTab", 0.5f, ChangeSource::kController);
    EXPECT_FALSE(mManager.IsAssignMode());
    EXPECT_EQ(mController.GetParamValue(mController.Id("MapAssignModeOn")), 0.0f);

    mController.SetFloat("MapAssignModeOn", 1.0f, ChangeSource::kController);
    mController.SetFloat("MIDI Assign", 1.0f, ChangeSource::kController);
    EXPECT_FALSE(mManager.IsAssignMode()) << "MIDI learn ends assign mode";

    // Only an assignable source of one mapping can be the target.
    EXPECT_EQ(mManager.SelectAssignTarget(mController.Id("Cutoff"), false), mController.Id("Cutoff"));
    EXPECT_EQ(mManager.SelectAssignTarget(mController.Id("Macro 1"), false), kNoParamId);
    EXPECT_EQ(mManager.SelectAssignTarget(mController.Id("MapControllerTab"), false), kNoParamId);
    mManager.PublishAssignTarget(1000003);
    EXPECT_EQ(mController.GetParamValue(mController.Id("CurrentMapAssignTargetParamId")), 1000003.0f);
}

// A new shown slot is loaded unless a preset is loading, the browser controller is told the shown
// part and the controller's view is updated; without a browser controller the change is reported
// and nothing escapes into the parameter's setter.
TEST_F(MappingManager, ATabChangeLoadsTheShownSlotTellsTheBrowserAndUpdatesTheView)
{
    struct PresetManager : UndoPresetManager
    {
        bool IsLoading() const override { return mBusy; }
        Velmora::JuceVelmoraLib::IControllerView* GetControllerView() const override
        {
            return mWithView ? &mView : nullptr;
        }
        bool mBusy = false;
        bool mWithView = true;
        mutable CountingControllerView mView;
    };
    SetUpInstrument(Contents(2));
    struct Case
    {
        const char* mName;
        bool mWithPresetManager;
        bool mWithBrowser;
        bool mBusy;
        bool mWithView;
        bool mLoads;
        std::vector<int32_t> mToldParts;
        int mViewUpdates;
        bool mReported;
    };
    const Case cases[] = {
        {"idle preset manager", true, true, false, true, true, {1}, 1, false},
        {"preset manager busy loading", true, true, true, true, false, {1}, 1, false},
        {"no view open", true, true, false, false, true, {1}, 0, false},
        {"no browser controller", true, false, false, true, true, {}, 0, true},
        {"no preset manager yet", false, true, false, true, false, {}, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mController.SetFloat("MapControllerTab", 0.0f, ChangeSource::kController);
        PresetManager presets;
        presets.mBusy = c.mBusy;
        presets.mWithView = c.mWithView;
        PartRecordingBrowser* browser = presets.mBrowser;
        if (!c.mWithBrowser)
            presets.SetPresetBrowserController(nullptr);
        ParamMappingMgr manager{mController, mController, mController};
        ASSERT_TRUE(manager.Init(c.mWithPresetManager ? &presets : nullptr, mKey));
        LogCapture log;
        CLog::GetInstance().SetCategoryLevel("timing", CLog::kDebug);
        EXPECT_NO_THROW(mController.SetFloat("MapControllerTab", 0.5f, ChangeSource::kController));
        EXPECT_EQ(manager.GetDisplayedSlot(), 1u);
        EXPECT_EQ(log.Contains("LoadCurrentSlot 1 Mappings (0) and macros (0)"), c.mLoads);
        if (c.mWithBrowser)
        {
            EXPECT_EQ(browser->mSelectedParts, c.mToldParts);
        }
        EXPECT_EQ(presets.mView.mUpdates, c.mViewUpdates);
        EXPECT_EQ(log.Contains("The preset Browser Controller hasn't been created yet"), c.mReported);
        manager.Terminate();
    }
}

TEST_F(MappingManager, PartButtonsSelectSlotsUnlessMappingIsInProgress)
{
    SetUpInstrument(Contents(2));
    ASSERT_TRUE(InitAndActivateSlot0());
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kDebug);
    const ParamId tab = mController.Id("MapControllerTab");
    const auto tabWrites = [&]
    {
        return std::count_if(mController.mChanges.begin(), mController.mChanges.end(),
                             [tab](const auto& inChange) { return inChange.mId == tab; });
    };

    mController.SetFloat("MapAssignModeOn", 1.0f, ChangeSource::kController);
    auto before = tabWrites();
    mController.SetFloat("ControllerTabSelect2", 1.0f, ChangeSource::kHost);
    EXPECT_TRUE(log.Contains("Cannot process hw event to select slot : mapping in progress"));
    EXPECT_FALSE(mManager.GetMappingSet(1).partButtonHeld);
    EXPECT_EQ(mController.GetParamValue(mController.Id("SplitPointMode")), 0.0f);
    EXPECT_EQ(tabWrites(), before + 1) << "only the tab is written back";

    mController.SetFloat("MapAssignModeOn", 0.0f, ChangeSource::kController);
    mController.SetFloat("ControllerTabSelect2", 1.0f, ChangeSource::kHost);
    mController.SetFloat("ControllerTabSelect3", 1.0f, ChangeSource::kHost);
    EXPECT_TRUE(mManager.GetMappingSet(1).partButtonHeld);
    EXPECT_TRUE(mManager.AreBothPartButtonsHeld());
    EXPECT_EQ(mController.GetParamValue(mController.Id("SplitPointMode")), 1.0f);
    EXPECT_FALSE(mManager.AddTransferredId(42));
    EXPECT_TRUE(mManager.AddTransferredId(42));

    mController.SetFloat("ControllerTabSelect2", 0.0f, ChangeSource::kHost);
    EXPECT_TRUE(mManager.GetTransferredIds().empty());
    EXPECT_TRUE(mManager.AreBothPartButtonsHeld()) << "one button is still down";
    mController.SetFloat("ControllerTabSelect3", 0.0f, ChangeSource::kHost);
    EXPECT_FALSE(mManager.AreBothPartButtonsHeld());

    // A release of a button not held returns before the write-back.
    before = tabWrites();
    mController.SetFloat("ControllerTabSelect1", 0.0f, ChangeSource::kHost);
    EXPECT_EQ(tabWrites(), before);

    // A single press and release asks the browser for the slot; without one it is only logged.
    mPresetManager.SetPresetBrowserController(nullptr);
    mController.SetFloat("ControllerTabSelect2", 1.0f, ChangeSource::kHost);
    mController.SetFloat("ControllerTabSelect2", 0.0f, ChangeSource::kHost);
    EXPECT_TRUE(log.Contains("The preset Browser Controller hasn't been created yet"));
    EXPECT_EQ(mManager.GetDisplayedSlot(), 0u);
}

TEST_F(MappingManager, ClearingASlotResetsTheTargetsInThatSlot)
{
    SetUpInstrument(Contents(2));
    ASSERT_TRUE(InitAndActivateSlot0());
    EXPECT_TRUE(mManager.ClearSlot(1, false));
    EXPECT_FALSE(mManager.TakeTargetsReset()) << "nothing was mapped";

    const ParamId inSlot0 = MakeParamId(0, 5);
    const ParamId inSlot1 = MakeParamId(1, 5);
    const ParamId inSlot2 = MakeParamId(2, 5);
    struct Case
    {
        uint32_t mSlot;
        bool mAlsoShared;
        std::vector<std::string> mReset;
    };
    for (const Case& c : {
             Case{1, false, {"__Mapped__0", "Macro1_Mapped0"}},
             Case{2, false, {"__Mapped__2", "Macro2_Mapped1"}},
             // Shared: slot 0's macro targets go too, whatever their slot; other families keep theirs.
             Case{1, true, {"__Mapped__0", "Macro1_Mapped0", "Macro2_Mapped1", "Macro1_Mapped1"}},
         })
    {
        SCOPED_TRACE(testing::Message() << "slot " << c.mSlot << (c.mAlsoShared ? " shared" : ""));
        const std::map<std::string, ParamId> targets = {{"__Mapped__0", inSlot1},    {"__Mapped__1", inSlot0},
                                                        {"__Mapped__2", inSlot2},    {"Macro1_Mapped0", inSlot1},
                                                        {"Macro1_Mapped1", inSlot0}, {"Macro2_Mapped1", inSlot2}};
        for (const auto& [name, target] : targets)
            mController.SetTarget(name, static_cast<int32_t>(target));
        EXPECT_EQ(Family("Macro1_Mapped").mTargets[0], inSlot1) << "targets follow their mapping parameters";

        EXPECT_TRUE(mManager.ClearSlot(c.mSlot, c.mAlsoShared));
        EXPECT_TRUE(mManager.TakeTargetsReset());
        for (const auto& [name, target] : targets)
        {
            const bool reset = std::find(c.mReset.begin(), c.mReset.end(), name) != c.mReset.end();
            EXPECT_EQ(mController.Target(name), reset ? -1 : static_cast<int32_t>(target)) << name;
        }
        const bool firstReset = std::find(c.mReset.begin(), c.mReset.end(), "Macro1_Mapped0") != c.mReset.end();
        EXPECT_EQ(Family("Macro1_Mapped").mTargets[0], firstReset ? kNoParamId : inSlot1);
    }
}

TEST_F(MappingManager, ClearingAndTerminatingStopTheListening)
{
    struct Panel : NeutralMacroPanelView
    {
        void RebindAfterSlotCleared(uint32_t inSlot) override { mCleared.push_back(inSlot); }
        void Refresh() override { ++mRefreshes; }
        void RepaintView() override { ++mRepaints; }
        std::vector<uint32_t> mCleared;
        int mRefreshes = 0;
        int mRepaints = 0;
    } panel;
    struct Selector : NeutralMappedSelector
    {
        void ClearMappingText() override { ++mCleared; }
        int mCleared = 0;
    } selector;

    SetUpInstrument(Contents(2));
    ASSERT_TRUE(InitAndActivateSlot0());
    mManager.SetMacroPanel(&panel);
    mManager.GetMappingSet(0).mappedSelectors.at(mController.Id("Cutoff")).push_back(&selector);

    mController.SetFloat("MapControllerTab", 0.5f, ChangeSource::kController);
    EXPECT_EQ(panel.mRefreshes, 1);
    EXPECT_EQ(panel.mRepaints, 1) << "assign mode was switched off";

    const ParamId mapping = mController.Id("Macro1_Mapped0");
    ASSERT_EQ(mController.DumpListeners().count(mapping), 1u);
    mManager.ClearSlot(0, false);
    EXPECT_EQ(panel.mCleared, std::vector<uint32_t>{0});
    EXPECT_EQ(selector.mCleared, 1);
    EXPECT_EQ(mController.DumpListeners().count(mapping), 0u);
    EXPECT_TRUE(mManager.GetMappingSet(0).families.empty());
    EXPECT_TRUE(mManager.GetMappingSet(0).macroParamIds.empty());

    mManager.SetMacroPanel(nullptr);
    mManager.Terminate();
    EXPECT_TRUE(mController.DumpListeners().empty());
    EXPECT_EQ(mManager.GetPresetManager(), nullptr);
}

TEST_F(MappingManager, TheEditedMacroPicksItsFamily)
{
    SetUpInstrument(Contents(4));
    ASSERT_TRUE(InitAndActivateSlot0());
    MappingFamily family;
    for (const auto& [value, macro] : {std::pair{0.0f, 1}, {0.3f, 2}, {0.74f, 3}, {1.0f, 4}})
    {
        mController.SetFloat("Macro Edited", value, ChangeSource::kController);
        ASSERT_TRUE(mManager.GetEditedMacroFamily(family)) << value;
        EXPECT_EQ(family.mOwners[0], mController.Id("Macro " + std::to_string(macro))) << value;
    }
    EXPECT_FALSE(mManager.HasMappedMacro());
    mController.SetTarget("Macro3_Mapped1", 17);
    EXPECT_TRUE(mManager.HasMappedMacro());
    EXPECT_FALSE(mManager.HasMacroMappedBelowNone());
    mController.SetTarget("Macro3_Mapped1", -3);
    EXPECT_TRUE(mManager.HasMacroMappedBelowNone());

    // A macro gesture on the edited macro clears the published assign target.
    mController.SetFloat("CurrentMapAssignTargetParamId", 12.0f, ChangeSource::kController);
    mController.SetFloat("Macro Edited", 0.0f, ChangeSource::kMacroGesture);
    EXPECT_EQ(mController.GetParamValue(mController.Id("CurrentMapAssignTargetParamId")), -1.0f);
}

// The audio thread takes the reset flag while the message thread clears slots.
TEST_F(MappingManager, TargetsResetIsTakenOnceByAnotherThread)
{
    SetUpInstrument(Contents(1));
    ASSERT_TRUE(InitAndActivateSlot0());
    constexpr int kResets = 200;
    std::atomic<bool> done{false};
    std::atomic<int> taken{0};
    std::thread audio(
        [&]
        {
            while (!done.load())
                if (mManager.TakeTargetsReset())
                    ++taken;
            if (mManager.TakeTargetsReset())
                ++taken;
        });
    for (int i = 0; i < kResets; ++i)
    {
        mController.SetTarget("__Mapped__0", static_cast<int32_t>(MakeParamId(1, 3)));
        mManager.ClearSlot(1, false);
    }
    done = true;
    audio.join();
    EXPECT_GE(taken.load(), 1);
    EXPECT_LE(taken.load(), kResets);
    EXPECT_FALSE(mManager.IsTargetsReset());
}

TEST(MappingLookUps, StripTrailingDigits)
{
    for (const auto& [text, stripped] : std::initializer_list<std::pair<std::string, std::string>>{
             {"__Mapped__19", "__Mapped__"}, {"1234", "1234"}, {"Cutoff", "Cutoff"}, {"A12", "A"}, {"", ""}})
        EXPECT_EQ(StripTrailingDigits(text), stripped) << text;
}

TEST(MappingLookUps, ASourceOwnsTheMappingParametersOfItsRange)
{
    MappableMap sources;
    sources[10] = MappableInfo{nullptr, "Macro 1", "Mod1", 4, -1};
    sources[20] = MappableInfo{nullptr, "Cutoff", "Cut", 1, 2};
    struct Case
    {
        const char* mName;
        uint32_t mSlot;
        ParamId mOwner;
    };
    for (const Case& c : {Case{"Mod1", 0, 10}, Case{"Mod4", 1, 10}, Case{"Mod5", 0, kNoParamId},
                          Case{"Mod0", 0, kNoParamId}, Case{"Mod99999999999999999999999", 0, kNoParamId},
                          Case{"Cut", 2, 20}, Case{"Cut", 1, kNoParamId}, Case{"Cut2", 2, kNoParamId}})
    {
        ParamId owner = kNoParamId;
        EXPECT_EQ(FindOwnerOfMappingParam(sources, c.mName, c.mSlot, owner), c.mOwner != kNoParamId) << c.mName;
        EXPECT_EQ(owner, c.mOwner) << c.mName;
    }

    MappingSet set;
    set.mappableParams = sources;
    ParamId found = kNoParamId;
    EXPECT_TRUE(FindMappableByName(set, "Macro 1", 1, 1, found));
    EXPECT_EQ(found, 10u);
    EXPECT_FALSE(FindMappableByName(set, "Cutoff", 1, 1, found));
    EXPECT_TRUE(FindMappableByName(set, "Cutoff", 2, 0, found));
    EXPECT_EQ(found, 20u);
}

} // namespace
