// What every instrument gets besides its contents file: the reserved host parameters after the
// "vst" section (program changes, hardware browsing, MPE, MIDI CC helpers), the controller
// bindings, and the mandatory internal parameters after the "internal" section.

#include "ContentLoader/ContentLoaderTestSupport.h"

#include <array>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using ::testing::ElementsAre;

namespace {

constexpr std::string_view kProcessor = R"(<processor instance="Synth" libname="synth" libpath="."/>)";

// Ten host parameters, the two a main load needs among them.
constexpr std::string_view kTenHostParams = R"(
    <param name="P1"/><param name="P2"/><param name="P3"/><param name="P4"/>
    <param name="P5"/><param name="P6"/><param name="P7"/><param name="P8"/>
    <param name="VST3_CtrlAllNotesOff"/><param name="VST3_CtrlAllSoundsOff"/>)";

constexpr std::string_view kFiveInternalParams = R"(
    <param name="I1"/><param name="I2"/><param name="I3"/><param name="I4"/><param name="I5"/>)";

std::string Sections(std::string_view inHost, std::string_view inInternal = {},
                     std::string_view inRootAttributes = R"(version="1.0.0")",
                     std::string_view inProcessors = kProcessor)
{
    return ContentsFile(std::string(inProcessors) + "<vst>" + std::string(inHost) + "</vst><internal>" +
                            std::string(inInternal) + "</internal>",
                        inRootAttributes);
}

std::vector<std::string> Names(const DescriptorTable& inTable)
{
    std::vector<std::string> names;
    for (const auto& descriptor : inTable)
        names.push_back(descriptor.mName);
    return names;
}

// The mandatory internal parameters, in their order.
std::vector<std::string> MandatoryNames(bool inMappingParams)
{
    std::vector<std::string> names = {"CPU", "MIDI Channel", "MIDI Assign", "ParamIdMidiAssignmentChanged",
                                      "CurrentParamIdSelectedForMidiCCAssignment"};
    if (inMappingParams)
        for (const char* prefix : {"__Mapped__", "__HW_Mapped__"})
            for (int i = 0; i < 20; ++i)
                names.push_back(prefix + std::to_string(i));
    for (const char* name : {"MIDI Controller", "MidiControllerName", "Hardware Display", "Preview Mode",
                             "Hardware SorvikMk2 Filter Display", "Hardware SorvikMk2 Filter Mode", "MIDITakeOverMode",
                             "GUI Visible", "PluginHostType", "PolyLimiter", "PolyBudget", "PolyMaxAllowedCPU",
                             "HardwareMappingChanged", "EnableAccessibility", "HardwareReceiveSoftConnect",
                             "HardwareSendSoftConnect", "WarnSafetyClip", "GlobalInputMidiChannel"})
        names.emplace_back(name);
    return names;
}

class ReservedParams : public ContentLoaderTest
{
protected:
    // Reads the text as the named file of the test's folder.
    int Load(ContentLoader& ioLoader, const std::string& inFileName, const std::string& inText)
    {
        mPath = Write(inFileName, inText);
        return ioLoader.Load(mPath, "Host");
    }

    // A secondary load reads no processor: the engine comes from the main instrument.
    static void AddMainEngine() { ProcessorDescriptors::GetInstance().Add("./libsynth", "Synth", true); }

    static ParamId Id(const ParameterDescriptors& inSet, const std::string& inName)
    {
        const auto id = inSet.FindParamIdByName(inName);
        if (!id)
        {
            ADD_FAILURE() << "no parameter " << inName;
            return ~ParamId{0};
        }
        return *id;
    }

    static const ParamDescriptor& Descriptor(const ParameterDescriptors& inSet, const std::string& inName)
    {
        return inSet.GetDescriptor(Id(inSet, inName));
    }

    std::string mPath;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Reserved host parameters

TEST_F(ReservedParams, TheyFollowTheFilesHostParametersWithHelpersOnlyInAMainLoad)
{
    struct Case
    {
        bool mMainLoad;
        size_t mHostCount;
        std::optional<uint32_t> mFirstHelper;
    };
    const std::pair<const char*, ParamId> layout[] = {
        {"P1", 0},
        {"VST3_CtrlAllSoundsOff", 9},
        {"VST_ProgramChange_0", 10},
        {"VST_ProgramChange_15", 25},
        {"Select Preset Timeout", 26},
        {"Previous Preset", 37},
        {"Next Preset", 38},
        {"HardwareBackControl", 54},
        {"MPE_PitchBend_0", 55},
        {"MPE_Aftertouch_0", 71},
        {"MPE_Brightness_4", 91},
        {"MPE_GlobalBrightness", 103},
    };
    for (const Case& c : {Case{true, 2184, 104u}, Case{false, 104, std::nullopt}})
    {
        SCOPED_TRACE(c.mMainLoad ? "main load" : "secondary load");
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        if (!c.mMainLoad)
            AddMainEngine();
        ContentLoader loader(NewInstrumentKey(), c.mMainLoad, {});
        ASSERT_EQ(Load(loader, c.mMainLoad ? "main.xml" : "secondary.xml", Sections(kTenHostParams)),
                  MultiThreadLoader::kSucceeded)
            << ::testing::PrintToString(mLog.Messages());
        const ParameterDescriptors& set = loader.GetDescriptors();

        EXPECT_EQ(set.GetHostParamCount(), c.mHostCount);
        for (const auto& [name, id] : layout)
            EXPECT_EQ(Id(set, name), id) << name;
        EXPECT_EQ(set.GetFirstMidiCcHelperIndex(), c.mFirstHelper);
        if (!c.mMainLoad)
        {
            EXPECT_FALSE(set.FindParamIdByName("MIDI CC helper 0 [1]").has_value());
            continue;
        }
        // The helper of (channel, controller) is at first + (channel - 1) * 130 + controller.
        EXPECT_EQ(Id(set, "MIDI CC helper 0 [1]"), 104u);
        EXPECT_EQ(Id(set, "MIDI CC helper 129 [1]"), 233u);
        EXPECT_EQ(Id(set, "MIDI CC helper 7 [3]"), 104u + 2 * 130 + 7);
        EXPECT_EQ(Id(set, "MIDI CC helper 129 [16]"), 2183u);
    }
}

TEST_F(ReservedParams, HardwareBrowsingParametersAreReadOnlyAndNeverSaved)
{
    struct Row
    {
        const char* mName;
        const char* mDisplayName;
        bool mMidiAssignable;
        float mDefault;
    };
    const std::vector<Row> rows = {
        {"Select Preset Timeout", "Select Preset Timeout", false, 0.5f},
        {"Browse Preset", "Navigate through presets", true, 0.5f},
        {"Validate Preset", "Select Preset", true, 0.5f},
        {"Browse Filter", "Navigate through filters", true, 0.5f},
        {"Validate Filter", "Add/Remove selected filter", true, 0.5f},
        {"Select Multi Filter", "Select Multi Filter", false, 0.5f},
        {"Clear Filters", "Clear Filters", false, 0.5f},
        {"Active Filter Preset", "Active Filter Preset", false, 0.5f},
        {"Active Filter Category", "Active Filter Category", false, 0.5f},
        {"Browse Back", "Browse Back", false, 0.5f},
        {"SendValuesToMIDIController", "SendValuesToMIDIController", false, 0.5f},
        {"Previous Preset", "Previous Preset", true, 0.0f},
        {"Next Preset", "Next Preset", true, 0.0f},
        {"HW Controller Shift", "HW Controller Shift", false, 0.0f},
        {"Select SorvikMk2 Filter", "Select SorvikMk2 Filter", false, 0.0f},
        {"Oct Minus", "Oct Minus", false, 0.0f},
        {"Oct Plus", "Oct Plus", false, 0.0f},
        {"HardwareSaveControl", "Saves the current preset", true, 0.0f},
        {"HardwareUndoControl", "Undo the last action", true, 0.0f},
        {"HardwareRedoControl", "Redo the last action", true, 0.0f},
        {"HardwareDisplayControl1", "HardwareDisplayControl1", false, 0.0f},
        {"HardwareDisplayControl2", "HardwareDisplayControl2", false, 0.0f},
        {"HardwareDisplayControl3", "HardwareDisplayControl3", false, 0.0f},
        {"HardwareDisplayControl4", "HardwareDisplayControl4", false, 0.0f},
        {"HardwareDisplayControl5", "HardwareDisplayControl5", false, 0.0f},
        {"HardwareDisplayControl6", "HardwareDisplayControl6", false, 0.0f},
        {"HardwareDisplayControl7", "HardwareDisplayControl7", false, 0.0f},
        {"HardwareDisplayControl8", "HardwareDisplayControl8", false, 0.0f},
        {"HardwareBackControl", "HardwareBackControl", false, 0.0f},
    };
    AddMainEngine();
    ContentLoader loader(NewInstrumentKey(), false, {});
    ASSERT_EQ(Load(loader, "browsing.xml", Sections(R"(<param name="A"/>)")), MultiThreadLoader::kSucceeded);
    const auto& host = loader.GetDescriptors().GetHostDescriptors();
    ASSERT_EQ(host.size(), 1 + 16 + rows.size() + 49);

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const Row& row = rows[i];
        const ParamDescriptor& descriptor = host[17 + i];
        SCOPED_TRACE(row.mName);
        EXPECT_EQ(descriptor.mName, row.mName);
        EXPECT_EQ(descriptor.GetDisplayName(), row.mDisplayName);
        EXPECT_EQ(descriptor.mHostFlags, HostFlag::kIsReadOnly);
        EXPECT_EQ(descriptor.mTransmissionMode.Load(), TransmissionMode::kNotTransmitted);
        EXPECT_EQ(descriptor.mBehaviourFlags,
                  BehaviourFlag::kIgnoreOnLoad | (row.mMidiAssignable ? BehaviourFlag::kMidiAssignable : 0));
        EXPECT_EQ(descriptor.mDefaultValue, ParamValue(row.mDefault));
        EXPECT_EQ(descriptor.mResetValue, 0.5f);
        EXPECT_FALSE(descriptor.mHasItems);
        EXPECT_EQ(descriptor.mItemList, nullptr);
        EXPECT_EQ(descriptor.mMapping.Kind(), Velmora::MappingTools::PotardMappingVariant::kLinear);
    }
    EXPECT_EQ(host[1].mName, "VST_ProgramChange_0");
    EXPECT_EQ(host[1].mHostFlags, HostFlag::kIsProgramChange);
}

TEST_F(ReservedParams, OneContentsFileHasPlaceholdersForThePresetSteps)
{
    struct Case
    {
        const char* mFileName;
        bool mPlaceholders;
    };
    const Case cases[] = {
        {"Tavola Q.xml", true},
        {"Tavola Q", true},
        {"Tavola Qx.xml", false},
        {"tavola q.xml", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mFileName);
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        ContentLoader loader(NewInstrumentKey(), true, {});
        ASSERT_EQ(Load(loader, c.mFileName, Sections(kTenHostParams)), MultiThreadLoader::kSucceeded);
        const ParameterDescriptors& set = loader.GetDescriptors();
        const std::string first = c.mPlaceholders ? "Unused" : "Previous Preset";
        const std::string second = c.mPlaceholders ? "Unused2" : "Next Preset";
        EXPECT_EQ(Id(set, first), 37u);
        EXPECT_EQ(Id(set, second), 38u);
        EXPECT_EQ(set.FindParamIdByName("Previous Preset").has_value(), !c.mPlaceholders);
        EXPECT_EQ(Id(set, "HW Controller Shift"), 39u) << "the rows after keep their identifiers";
        EXPECT_EQ(Id(set, "MIDI CC helper 0 [1]"), 104u);

        const ParamDescriptor& placeholder = Descriptor(set, second);
        EXPECT_EQ(placeholder.GetDisplayName(), second);
        EXPECT_EQ(placeholder.mDefaultValue, ParamValue(0.0f));
        EXPECT_EQ(placeholder.mHostFlags, HostFlag::kIsReadOnly);
        EXPECT_EQ((placeholder.mBehaviourFlags & BehaviourFlag::kMidiAssignable) != 0, !c.mPlaceholders);
    }
}

TEST_F(ReservedParams, MpeParametersGoToTheMainEngineAndBindToTheirChannels)
{
    // The main engine is the second one, so that its index is not the first.
    const std::string processors = R"(<processor instance="Fx" libname="fx" libpath="."/>
        <processor instance="Synth" libname="synth" libpath="." is_main="1"/>)";
    ContentLoader loader(NewInstrumentKey(), true, {});
    ASSERT_EQ(Load(loader, "mpe.xml", Sections(kTenHostParams, {}, R"(version="1.0.0")", processors)),
              MultiThreadLoader::kSucceeded)
        << ::testing::PrintToString(mLog.Messages());
    const ParameterDescriptors& set = loader.GetDescriptors();

    struct Row
    {
        std::string mName;
        float mMin;
        int32_t mChannel;
        int32_t mController;
    };
    const Row rows[] = {
        {"MPE_PitchBend_0", -1.0f, 0, 129}, {"MPE_PitchBend_15", -1.0f, 15, 129},   {"MPE_Aftertouch_3", 0.0f, 3, 128},
        {"MPE_Brightness_4", 0.0f, 4, 74},  {"MPE_GlobalBrightness", 0.0f, -1, 74},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mName);
        const ParamDescriptor& descriptor = Descriptor(set, row.mName);
        EXPECT_EQ(descriptor.GetDisplayName(), row.mName);
        EXPECT_EQ(descriptor.GetEngineParamName(), row.mName);
        EXPECT_EQ(descriptor.mTransmissionMode.Load(), TransmissionMode::kProcessor);
        EXPECT_EQ(descriptor.mProcessorIndex, 1);
        EXPECT_EQ(descriptor.mHostFlags, HostFlag::kIsMidiCcHelper);
        EXPECT_EQ(descriptor.mBehaviourFlags, BehaviourFlag::kIgnoreOnLoad);
        EXPECT_EQ(descriptor.mDefaultValue, ParamValue(0.5f));
        EXPECT_EQ(descriptor.mMapping.Kind(), Velmora::MappingTools::PotardMappingVariant::kLinear);
        EXPECT_EQ(descriptor.mMapping.GetMin(), row.mMin);
        EXPECT_EQ(descriptor.mMapping.GetMax(), 1.0f);
        EXPECT_EQ(set.FindChannelControllerParam(row.mChannel, row.mController), Id(set, row.mName));
    }
    EXPECT_EQ(set.GetChannelControllerBindings().size(), 49u) << "no file parameter named VST3_PitchBend";

    const ParamDescriptor& helper = Descriptor(set, "MIDI CC helper 64 [2]");
    EXPECT_EQ(helper.GetDisplayName(), "MIDI CC helper 64 [2]");
    EXPECT_EQ(helper.mDefaultValue, ParamValue(-1.0f));
    EXPECT_EQ(helper.mResetValue, -1.0f);
    EXPECT_EQ(helper.mHostFlags, HostFlag::kIsMidiCcHelper);
    EXPECT_EQ(helper.mTransmissionMode.Load(), TransmissionMode::kNotTransmitted);
    EXPECT_EQ(helper.mBehaviourFlags, 0u);
}

TEST_F(ReservedParams, LoadsShareTheReservedHostDescriptorsAndKeepWhatTheyWriteToThemselves)
{
    // Main loads with the main engine first and second, and a secondary load.
    const std::string secondMain = R"(<processor instance="Fx" libname="fx" libpath="."/>
        <processor instance="Synth" libname="synth" libpath="." is_main="1"/>)";
    ContentLoader first(NewInstrumentKey(), true, {});
    ASSERT_EQ(Load(first, "first.xml", Sections(kTenHostParams)), MultiThreadLoader::kSucceeded);
    CSingleton<ProcessorDescriptors>::DestroyInstance();
    ContentLoader second(NewInstrumentKey(), true, {});
    ASSERT_EQ(Load(second, "second.xml", Sections(kTenHostParams, {}, R"(version="1.0.0")", secondMain)),
              MultiThreadLoader::kSucceeded);
    CSingleton<ProcessorDescriptors>::DestroyInstance();
    AddMainEngine();
    ContentLoader secondary(NewInstrumentKey(), false, {});
    ASSERT_EQ(Load(secondary, "secondary.xml", Sections({})), MultiThreadLoader::kSucceeded);
    ParameterDescriptors& a = first.GetDescriptors();
    const ParameterDescriptors& b = second.GetDescriptors();
    const ParameterDescriptors& c = secondary.GetDescriptors();

    for (const char* name : {"VST_ProgramChange_2", "Oct Plus", "MPE_Brightness_2"})
        EXPECT_EQ(&Descriptor(a, name), &Descriptor(c, name)) << name << " is not stored twice";
    EXPECT_EQ(&Descriptor(a, "Oct Plus"), &Descriptor(b, "Oct Plus"));
    EXPECT_EQ(&Descriptor(a, "MIDI CC helper 3 [2]"), &Descriptor(b, "MIDI CC helper 3 [2]"));

    // The expressions of a main engine that is not the first are that set's own.
    for (const char* name : {"MPE_PitchBend_0", "MPE_GlobalBrightness"})
    {
        EXPECT_NE(&Descriptor(a, name), &Descriptor(b, name)) << name;
        EXPECT_EQ(Descriptor(b, name).mProcessorIndex, 1) << name;
        EXPECT_EQ(Descriptor(a, name).mProcessorIndex, 0) << name;
        EXPECT_EQ(Descriptor(c, name).mProcessorIndex, 0) << name;
    }
    EXPECT_EQ(Descriptor(b, "MPE_GlobalBrightness").mName, "MPE_GlobalBrightness");
    EXPECT_EQ(b.FindChannelControllerParam(-1, 74), Id(b, "MPE_GlobalBrightness"));

    // The engine binding writes the set's own copy.
    const ParamId bound = Id(a, "MPE_Brightness_2");
    ASSERT_TRUE(a.SetDescriptorPlugInsBinding(bound, std::nullopt, 77));
    ParamId fromEngine = 0;
    ASSERT_TRUE(a.GetParamIdFromEngineId(0, 77, fromEngine));
    EXPECT_EQ(fromEngine, bound);
    EXPECT_EQ(a.GetDescriptor(bound).mProcessorParamId.Load(), 77);
    EXPECT_EQ(Descriptor(c, "MPE_Brightness_2").mProcessorParamId.Load(), -1);
    EXPECT_EQ(Descriptor(b, "MPE_Brightness_2").mProcessorParamId.Load(), -1);
}

TEST_F(ReservedParams, DeclaredControllerParametersAreBoundForTheHostsMidiMapping)
{
    const std::pair<const char*, int32_t> bindings[] = {
        {"VST3_PitchBend", 129},         {"VST3_AfterTouch", 128},        {"VST3_CtrlSustainOnOff", 64},
        {"VST3_CtrlSustenutoOnOff", 66}, {"VST3_CtrlSoftPedalOnOff", 67}, {"VST3_CtrlExpression", 11},
        {"VST3_CtrlModWheel", 1},        {"VST3_CtrlBreath", 2},          {"VST3_CtrlAllNotesOff", 123},
        {"VST3_CtrlAllSoundsOff", 120},  {"VST3_CtrlOmniModeOff", 124},   {"VST3_CtrlOmniModeOn", 125},
        {"VST3_CtrlPolyModeOnOff", 126}, {"VST3_CtrlPolyModeOn", 127},
    };
    std::string host;
    for (const auto& [name, controller] : bindings)
        host += std::string(R"(<param name=")") + name + R"("/>)";
    host += R"(<param name="Channel1_VST3_CtrlModWheel"/><param name="Channel2_VST3_CtrlModWheel"/>)";

    ContentLoader loader(NewInstrumentKey(), true, {});
    ASSERT_EQ(Load(loader, "controllers.xml", Sections(host)), MultiThreadLoader::kSucceeded)
        << ::testing::PrintToString(mLog.Messages());
    const ParameterDescriptors& set = loader.GetDescriptors();

    for (const auto& [name, controller] : bindings)
    {
        SCOPED_TRACE(name);
        if (std::string_view(name) == "VST3_CtrlModWheel")
            EXPECT_THAT(set.GetMidiControllerParamIds(controller),
                        ElementsAre(Id(set, name), Id(set, "Channel1_VST3_CtrlModWheel"),
                                    Id(set, "Channel2_VST3_CtrlModWheel")));
        else
            EXPECT_THAT(set.GetMidiControllerParamIds(controller), ElementsAre(Id(set, name)));
    }
    EXPECT_TRUE(Logged("A MIDI channel VST3 param is missing: Channel3_VST3_CtrlModWheel"));
    EXPECT_FALSE(Logged("A MIDI channel VST3 param is missing: Channel1_VST3_CtrlPolyModeOn"))
        << "an instrument without per-channel copies has no gap to report";

    // Besides the per-channel MPE bindings, the two host-wide ones on any channel.
    EXPECT_EQ(set.FindChannelControllerParam(-1, 129), Id(set, "VST3_PitchBend"));
    EXPECT_EQ(set.FindChannelControllerParam(-1, 128), Id(set, "VST3_AfterTouch"));
    EXPECT_EQ(set.FindChannelControllerParam(-1, 74), Id(set, "MPE_GlobalBrightness"));
    EXPECT_EQ(set.FindChannelControllerParam(4, 74), Id(set, "MPE_Brightness_4"));
    EXPECT_EQ(set.GetChannelControllerBindings().size(), 51u);
}

TEST_F(ReservedParams, AMainLoadListsItsAutomatableHostParametersWhenAsked)
{
    struct Case
    {
        const char* mWhat;
        bool mMainLoad;
        bool mCategoryEnabled;
        bool mListed;
    };
    const Case cases[] = {
        {"main load, category enabled", true, true, true},
        {"main load, category at its default threshold", true, false, false},
        {"secondary load", false, true, false},
    };
    const std::string host = R"(<param name="A"/><param name="B" display_name="Shown B"/>
        <param name="C" automatable="0"/><param name="D" vstnoflag="1"/>
        <param name="VST3_CtrlAllNotesOff" automatable="0"/><param name="VST3_CtrlAllSoundsOff" automatable="0"/>)";
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        mLog.Clear();
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        if (!c.mMainLoad)
            AddMainEngine();
        CLog::GetInstance().SetCategoryLevel("parameters", c.mCategoryEnabled ? CLog::kInfo : CLog::kWarning);
        ContentLoader loader(NewInstrumentKey(), c.mMainLoad, {});
        ASSERT_EQ(Load(loader, "listing" + std::to_string(index++) + ".xml", Sections(host)),
                  MultiThreadLoader::kSucceeded)
            << ::testing::PrintToString(mLog.Messages());
        // One message; a line break ends each parameter's line.
        EXPECT_EQ(Logged("VST Parameters:\n0: A\n1: Shown B\n"), c.mListed)
            << ::testing::PrintToString(mLog.Messages());
        EXPECT_EQ(CountLogged("[XML] Init Vst Reserved parameters."), 1u);
        EXPECT_EQ(CountLogged("[XML] Init Vst Reserved parameters done."), 1u);
    }
}

TEST_F(ReservedParams, SectionAndReservedNameFailuresEndTheRead)
{
    struct Case
    {
        const char* mWhat;
        bool mMainLoad;
        std::string mText;
        std::string mError;
    };
    const std::string twoEngines = R"(<processor instance="A" libname="a" libpath="." is_main="0"/>
        <processor instance="B" libname="b" libpath="." is_main="0"/>)";
    const std::vector<Case> cases = {
        {"no vst", true, ContentsFile(std::string(kProcessor) + "<internal/>"), "Node (vst) required not defined "},
        {"no internal, even with nothing to declare", true,
         ContentsFile(std::string(kProcessor) + "<vst>" + std::string(kTenHostParams) + "</vst>"),
         "Node (internal) required not defined "},
        {"a second, empty vst", true,
         ContentsFile(std::string(kProcessor) + "<vst>" + std::string(kTenHostParams) + "</vst><internal/><vst/>"),
         "Only one vst node is allowed"},
        {"a second internal", false, ContentsFile(std::string(kProcessor) + "<vst/><internal/><internal/>"),
         "Only one internal node is allowed"},
        {"no main engine", true, Sections({}, {}, R"(version="1.0.0")", twoEngines), "No main processor !"},
        {"a program change declared", false, Sections(R"(<param name="VST_ProgramChange_3"/>)"),
         "VST_ProgramChange_3: duplicate parameter name."},
        {"a browsing parameter declared", false, Sections(R"(<param name="Oct Plus"/>)"),
         "Oct Plus: duplicate parameter name."},
        {"an MPE parameter declared", false, Sections(R"(<param name="MPE_GlobalBrightness"/>)"),
         "MPE_GlobalBrightness: duplicate parameter name."},
        // The rows before the expressions are checked before the main engine, the expressions after.
        {"a browsing parameter declared and no main engine", true,
         Sections(R"(<param name="Oct Plus" processor_instance="A"/>)", {}, R"(version="1.0.0")", twoEngines),
         "Oct Plus: duplicate parameter name."},
        {"an MPE parameter declared and no main engine", true,
         Sections(R"(<param name="MPE_PitchBend_3" processor_instance="A"/>)", {}, R"(version="1.0.0")", twoEngines),
         "No main processor !"},
        {"a MIDI CC helper declared in a main load", true,
         Sections(std::string(kTenHostParams) + R"(<param name="MIDI CC helper 5 [2]"/>)"),
         "MIDI CC helper 5 [2]: duplicate parameter name."},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        if (!c.mMainLoad)
            AddMainEngine();
        ContentLoader loader(NewInstrumentKey(), c.mMainLoad, {});
        EXPECT_EQ(Load(loader, "failing" + std::to_string(index++) + ".xml", c.mText), MultiThreadLoader::kFailed);
        EXPECT_EQ(OnlyParseError(mPath), c.mError);
    }

    // Without helpers a secondary load has room for that name.
    AddMainEngine();
    ContentLoader secondary(NewInstrumentKey(), false, {});
    EXPECT_EQ(Load(secondary, "helper-name.xml", Sections(R"(<param name="MIDI CC helper 5 [2]"/>)")),
              MultiThreadLoader::kSucceeded);
}

// ---------------------------------------------------------------------------------------------
// Mandatory internal parameters

TEST_F(ReservedParams, MandatoryInternalParametersFollowTheFilesInTheirOrder)
{
    for (const bool mappingParams : {true, false})
    {
        SCOPED_TRACE(mappingParams ? "quill_bay_params" : "without quill_bay_params");
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        ContentLoader loader(NewInstrumentKey(), true, {});
        const std::string root =
            std::string(R"(version="1.0.0" quill_bay_params=")") + (mappingParams ? "1" : "0") + R"(")";
        ASSERT_EQ(Load(loader, mappingParams ? "with.xml" : "without.xml",
                       Sections(kTenHostParams, kFiveInternalParams, root)),
                  MultiThreadLoader::kSucceeded)
            << ::testing::PrintToString(mLog.Messages());
        const ParameterDescriptors& set = loader.GetDescriptors();

        std::vector<std::string> expected = {"I1", "I2", "I3", "I4", "I5"};
        const auto mandatory = MandatoryNames(mappingParams);
        expected.insert(expected.end(), mandatory.begin(), mandatory.end());
        EXPECT_EQ(Names(set.GetInternalDescriptors()), expected);

        EXPECT_EQ(Id(set, "CPU"), 0x80000005u);
        EXPECT_EQ(Id(set, "GlobalInputMidiChannel"), mappingParams ? 0x80000043u : 0x8000001Bu);
        EXPECT_EQ(Id(set, "MIDI Controller"),
                  Id(set, "CurrentParamIdSelectedForMidiCCAssignment") + (mappingParams ? 41u : 1u));
        EXPECT_EQ(set.GetMappingRelatedParams().size(), mappingParams ? 40u : 0u);
    }
}

TEST_F(ReservedParams, EachMandatoryInternalParameterAsDescribed)
{
    using namespace BehaviourFlag;
    enum Engine
    {
        kNone,
        kEngine,   // sent to the main engine under its name
        kNameOnly, // an engine name, not sent
    };
    struct Row
    {
        const char* mName;
        const char* mDisplayName;
        const char* mTextDescription;
        float mDefault;
        size_t mDataSize; // 0: the float default
        uint8_t mDataByte;
        size_t mItems;
        const char* mFirstItem;
        const char* mLastItem;
        uint64_t mBehaviour;
        int32_t mHostFlags;
        Engine mEngine;
    };
    const uint64_t midiChannelBits = kSavedInState | kSavedInPrefFile | kNotSetModified;
    const std::vector<Row> rows = {
        {"CPU", "CPU", "", 0, 0, 0, 0, "", "", kNotSetModified, 1, kNone},
        {"MIDI Channel", "MIDI Channel", "Defines the instrument input MIDI channel", 0, 0, 0, 17, "All", "16",
         midiChannelBits, 1, kNone},
        {"MIDI Assign", "MIDI Assign", "Enables the MIDI learn mode", 0, 0, 0, 2, "Off", "On",
         kNotSetModified | kIgnoreOnLoad, 1, kNone},
        {"ParamIdMidiAssignmentChanged", "ParamIdMidiAssignmentChanged", "", 0, 24, 0, 0, "", "",
         kNotSetModified | kIgnoreOnLoad, 1, kNone},
        {"CurrentParamIdSelectedForMidiCCAssignment", "CurrentParamIdSelectedForMidiCCAssignment", "", -1, 0, 0, 0, "",
         "", kNotSetModified | kIgnoreOnLoad, 1, kNone},
        {"__Mapped__0", "__Mapped__0", "", 0, 4, 0xFF, 0, "", "", kSavedInState | kSavedInPreset, 1, kNone},
        {"__HW_Mapped__19", "__HW_Mapped__19", "", 0, 4, 0xFF, 0, "", "", kSavedInState | kSavedInPreset, 1, kNone},
        {"MIDI Controller", "MIDI Controller", "Sets the MIDI Controller type for the MIDI mapping", 0.5f, 0, 0, 2,
         "Pad A", "Pad B", kIgnoreOnLoad, 2, kNone},
        {"MidiControllerName", "MidiControllerName", "", 0, 32, 0, 0, "", "", kSavedInState | kNotSetModified, 2,
         kNone},
        {"Hardware Display", "Hardware Display", "", 0, 1024, 0, 0, "", "", kNotSetModified, 1, kNone},
        {"Preview Mode", "Preview Mode", "", 0, 0, 0, 0, "", "", kNotSetModified, 1, kNone},
        {"Hardware SorvikMk2 Filter Display", "Hardware SorvikMk2 Filter Display", "", 0, 0, 0, 10, "Off", "Btn9",
         kNotSetModified, 1, kNone},
        {"Hardware SorvikMk2 Filter Mode", "Hardware SorvikMk2 Filter Mode", "", 0, 0, 0, 2, "Category", "Preset",
         kNotSetModified, 1, kNone},
        {"MIDITakeOverMode", "Fader Pick-Up Mode", "", 1, 0, 0, 3, "None", "Scale", kSavedInPrefFile | kNotSetModified,
         1, kNone},
        {"GUI Visible", "GUI Visible", "", 0, 0, 0, 2, "Off", "On", kNotSetModified, 1, kEngine},
        {"PluginHostType", "PluginHostType", "", 0, 0, 0, 48, "Unknown Host", "Waveform", kNotSetModified, 1,
         kNameOnly},
        {"PolyLimiter", "PolyLimiter", "", 0, 0, 0, 513, "None", "512", kNotSetModified, 1, kEngine},
        {"PolyBudget", "PolyBudget", "", 0, 0, 0, 1001, "None", "1000", kNotSetModified, 1, kEngine},
        {"PolyMaxAllowedCPU", "PolyMaxAllowedCPU", "", 0, 0, 0, 0, "", "", kNotSetModified, 1, kEngine},
        {"HardwareMappingChanged", "HardwareMappingChanged", "", 0, 0, 0, 2, "Off", "On", kSavedInPreset, 1, kNone},
        {"EnableAccessibility", "EnableAccessibility", "", 1, 0, 0, 2, "Off", "On", kNotSetModified | kIgnoreOnLoad, 1,
         kNameOnly},
        {"HardwareReceiveSoftConnect", "Hardware Receive Soft Connect", "", 1, 0, 0, 2, "Off", "On",
         kNotSetModified | kIgnoreOnLoad, 2, kNone},
        {"HardwareSendSoftConnect", "Hardware Send Soft Connect", "", 1, 0, 0, 2, "Off", "On",
         kNotSetModified | kIgnoreOnLoad, 2, kNone},
        {"WarnSafetyClip", "WarnSafetyClip", "", 0, 0, 0, 0, "", "", kNotSetModified, 1, kNone},
        {"GlobalInputMidiChannel", "GlobalInputMidiChannel", "Defines the global input MIDI channel", 0, 0, 0, 17,
         "All", "16", midiChannelBits, 1, kNone},
    };

    const std::string processors = R"(<processor instance="Fx" libname="fx" libpath="."/>
        <processor instance="Synth" libname="synth" libpath="." is_main="1"/>)";
    ContentLoader loader(NewInstrumentKey(), true, {"Pad A", "Pad B"});
    ASSERT_EQ(Load(loader, "mandatory.xml", Sections(kTenHostParams, {}, R"(version="1.0.0")", processors)),
              MultiThreadLoader::kSucceeded)
        << ::testing::PrintToString(mLog.Messages());
    const ParameterDescriptors& set = loader.GetDescriptors();

    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mName);
        const ParamDescriptor& d = Descriptor(set, row.mName);
        EXPECT_EQ(d.GetDisplayName(), row.mDisplayName);
        EXPECT_EQ(d.GetTextDescription(), row.mTextDescription);
        if (row.mDataSize == 0)
            EXPECT_EQ(d.mDefaultValue, ParamValue(row.mDefault));
        else
        {
            const std::vector<uint8_t> bytes(row.mDataSize, row.mDataByte);
            EXPECT_EQ(d.mDefaultValue, ParamValue(bytes.data(), bytes.size()));
            EXPECT_EQ(d.mDataSize, row.mDataSize);
        }
        EXPECT_EQ(d.mResetValue, 0.5f);
        EXPECT_EQ(d.mBehaviourFlags, row.mBehaviour);
        EXPECT_EQ(d.mHostFlags, row.mHostFlags);
        EXPECT_EQ(d.mHasItems, row.mItems > 0);
        EXPECT_EQ(d.GetItemCount(), row.mItems);
        if (row.mItems > 0)
        {
            EXPECT_EQ(d.mItemList->mTexts.front(), row.mFirstItem);
            EXPECT_EQ(d.mItemList->mTexts.back(), row.mLastItem);
        }
        EXPECT_EQ(d.mTransmissionMode.Load(),
                  row.mEngine == kEngine ? TransmissionMode::kProcessor : TransmissionMode::kNotTransmitted);
        EXPECT_EQ(d.mProcessorIndex, row.mEngine == kEngine ? 1 : -1);
        EXPECT_EQ(d.GetEngineParamName(), row.mEngine == kNone ? "" : row.mName);
        EXPECT_EQ(d.mMacroMappingFlags, row.mDataSize == 4 ? MacroMappingFlag::kIsMappingParam : uint64_t{0});
    }

    // Only the voice limits send their own processor values.
    for (const char* name : {"PolyLimiter", "PolyBudget"})
    {
        const ItemList& items = *Descriptor(set, name).mItemList;
        ASSERT_EQ(items.mProcessorValues.size(), items.GetCount()) << name;
        EXPECT_EQ(items.mProcessorValues.front(), 0);
        EXPECT_EQ(items.mProcessorValues[1], 1);
        EXPECT_EQ(static_cast<size_t>(items.mProcessorValues.back()), items.GetCount() - 1);
    }
    EXPECT_TRUE(Descriptor(set, "MIDI Channel").mItemList->mProcessorValues.empty());
    const auto& hostTypes = Descriptor(set, "PluginHostType").mItemList->mTexts;
    EXPECT_EQ(hostTypes[9], "Standalone Velmora");
    EXPECT_EQ(hostTypes[38], "Studio One");
    EXPECT_EQ(hostTypes[24], "Steinberg Cubase 5 Bridged");
}

TEST_F(ReservedParams, TheMidiControllerParameterOfALoaderWithoutControllersHasOneItem)
{
    AddMainEngine();
    ContentLoader loader(NewInstrumentKey(), false, {});
    ASSERT_EQ(Load(loader, "no-controllers.xml", Sections({})), MultiThreadLoader::kSucceeded);
    EXPECT_THAT(Descriptor(loader.GetDescriptors(), "MIDI Controller").mItemList->mTexts, ElementsAre("None"));
}

TEST_F(ReservedParams, LoadsShareTheLongListsAndASetItsRepeatedOnes)
{
    AddMainEngine();
    ContentLoader first(NewInstrumentKey(), false, {});
    ContentLoader second(NewInstrumentKey(), false, {});
    ASSERT_EQ(Load(first, "first.xml", Sections({})), MultiThreadLoader::kSucceeded);
    ASSERT_EQ(Load(second, "second.xml", Sections({})), MultiThreadLoader::kSucceeded);
    const ParameterDescriptors& set = first.GetDescriptors();
    for (const char* name : {"PolyLimiter", "PolyBudget"})
        EXPECT_EQ(Descriptor(set, name).mItemList, Descriptor(second.GetDescriptors(), name).mItemList) << name;
    EXPECT_NE(Descriptor(set, "PolyLimiter").mItemList, Descriptor(set, "PolyBudget").mItemList);
    EXPECT_EQ(Descriptor(set, "MIDI Assign").mItemList, Descriptor(set, "HardwareMappingChanged").mItemList);
    EXPECT_NE(Descriptor(set, "MIDI Assign").mItemList, Descriptor(second.GetDescriptors(), "MIDI Assign").mItemList)
        << "a set's own lists are its own";
}

TEST_F(ReservedParams, TheFirstFiveMayBeDeclaredTheOthersMayNot)
{
    const std::string warning =
        " is automatically added on the ContentLoader - please remove it from the param xml file";
    struct Case
    {
        const char* mName;
        bool mInHostSection;
        bool mMappingParams;
        std::string mError;    // empty: the read succeeds and the file's parameter is kept
        bool mWarned;          // the mandatory one was left out
        size_t mInternalCount; // the file's and the mandatory ones
    };
    const Case cases[] = {
        {"CPU", false, true, "", true, 1 + 62},
        {"MIDI Channel", false, true, "", true, 1 + 62},
        {"MIDI Assign", false, true, "", true, 1 + 62},
        {"ParamIdMidiAssignmentChanged", false, true, "", true, 1 + 62},
        {"CurrentParamIdSelectedForMidiCCAssignment", false, true, "", true, 1 + 62},
        {"MIDI Channel", true, true, "", true, 62},
        {"PolyLimiter", false, true, "PolyLimiter: duplicate parameter name.", false, 0},
        {"__Mapped__3", false, true, "__Mapped__3: duplicate parameter name.", false, 0},
        {"MIDI Controller", false, true, "MIDI Controller: duplicate parameter name.", false, 0},
        {"GlobalInputMidiChannel", true, true, "GlobalInputMidiChannel: duplicate parameter name.", false, 0},
        {"__HW_Mapped__19", false, false, "", false, 1 + 23},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mName) + (c.mInHostSection ? " in vst" : " in internal") +
                     (c.mMappingParams ? "" : " without quill_bay_params"));
        mLog.Clear();
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        AddMainEngine();
        const std::string param = std::string(R"(<param name=")") + c.mName + R"(" display_name="Mine"/>)";
        const std::string root =
            std::string(R"(version="1.0.0" quill_bay_params=")") + (c.mMappingParams ? "1" : "0") + R"(")";
        ContentLoader loader(NewInstrumentKey(), false, {});
        const int result = Load(loader, "declared" + std::to_string(index++) + ".xml",
                                c.mInHostSection ? Sections(param, {}, root) : Sections({}, param, root));
        if (!c.mError.empty())
        {
            EXPECT_EQ(result, MultiThreadLoader::kFailed);
            EXPECT_EQ(OnlyParseError(mPath), c.mError);
            continue;
        }
        ASSERT_EQ(result, MultiThreadLoader::kSucceeded) << ::testing::PrintToString(mLog.Messages());
        const ParameterDescriptors& set = loader.GetDescriptors();
        EXPECT_EQ(Descriptor(set, c.mName).GetDisplayName(), "Mine") << "the file's own definition is kept";
        EXPECT_EQ(Logged("Internal parameter " + std::string(c.mName) + warning), c.mWarned);
        EXPECT_EQ(set.GetInternalParamCount(), c.mInternalCount);
    }
}
