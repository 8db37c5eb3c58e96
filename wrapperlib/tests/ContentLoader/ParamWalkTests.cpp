// The walk over the parameter sections: blocks and the names, display names, groups and engine
// names they compose, conditions, included parameter files, the count made before the walk, and
// the walk's failures.

#include "ContentLoader/ContentLoaderTestSupport.h"

#include "basictools/CException.h"

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

// One engine, "Synth", known to every load of these tests (secondary loads read no processor).
constexpr std::string_view kProcessor = R"(<processor instance="Synth" libname="synth" libpath="."/>)";

// The host parameters every load adds after the file's own; a main load adds the MIDI CC helpers too.
constexpr size_t kReservedHostParams = 94;
constexpr size_t kReservedHostParamsOfAMainLoad = kReservedHostParams + 16 * 130;
// The mandatory internal parameters without the mapping slots.
constexpr size_t kMandatoryInternalParamsWithoutMapping = 23;

std::string Sections(std::string_view inHost, std::string_view inInternal = {}, std::string_view inExtra = {})
{
    return ContentsFile(std::string(kProcessor) + std::string(inExtra) + "<vst>" + std::string(inHost) +
                        "</vst><internal>" + std::string(inInternal) + "</internal>");
}

// What one parameter is expected to be called and where it is grouped.
struct Named
{
    std::string mName;
    std::string mDisplayName;
    std::string mParentGroup;
    std::string mGroup;
    std::string mEngineName;
    std::string mShortName = {};
};

class ParamWalk : public ContentLoaderTest
{
protected:
    ParamWalk() { ProcessorDescriptors::GetInstance().Add("./libsynth", "Synth", true); }

    int LoadFile(const std::string& inText, SectionsLoader& ioLoader)
    {
        mPath = Write("params" + std::to_string(mFiles++) + ".xml", inText);
        return ioLoader.Load(mPath, "Host");
    }

    // The host table against the expected rows, which come before the reserved parameters:
    // identifiers are the positions.
    static void ExpectHostParams(const ParameterDescriptors& inDescriptors, const std::vector<Named>& inExpected,
                                 size_t inReserved = kReservedHostParams)
    {
        const auto& host = inDescriptors.GetHostDescriptors();
        ASSERT_EQ(host.size(), inExpected.size() + inReserved);
        for (size_t i = 0; i < inExpected.size(); ++i)
        {
            const Named& expected = inExpected[i];
            SCOPED_TRACE(expected.mName);
            EXPECT_EQ(host[i].mName, expected.mName);
            EXPECT_EQ(host[i].GetDisplayName(), expected.mDisplayName);
            EXPECT_EQ(host[i].GetShortDisplayName(), expected.mShortName);
            EXPECT_EQ(host[i].GetParentGroupName(), expected.mParentGroup);
            EXPECT_EQ(host[i].GetGroupName(), expected.mGroup);
            EXPECT_EQ(host[i].GetEngineParamName(), expected.mEngineName);
            EXPECT_EQ(inDescriptors.FindParamIdByName(expected.mName), std::optional<ParamId>(ParamId(i)));
        }
    }

    std::string mPath;
    int mFiles = 0;
};

} // namespace

TEST_F(ParamWalk, BlocksComposeNamesDisplayNamesGroupsAndEngineNames)
{
    struct Case
    {
        const char* mWhat;
        std::string mHost;
        std::vector<Named> mParams;
        std::string mExtra = {};
    };
    Write("inc_b.xml", R"(<rootnode><param name="B"/></rootnode>)");
    const std::vector<Case> cases = {
        {"a single instance has no number",
         R"(<block name="Osc"><param name="Cutoff"/></block>)",
         {{"Osc_Cutoff", "Osc Cutoff", "Osc", "", "Osc_Cutoff"}}},
        {"without underscore the number follows the names and display names without a blank",
         R"(<block name="Osc" nbblock="2" underscore="0" display_name="Osc"><param name="Cutoff"/></block>)",
         {{"Osc1Cutoff", "Osc1 Cutoff", "Osc1", "", "Osc1Cutoff"},
          {"Osc2Cutoff", "Osc2 Cutoff", "Osc2", "", "Osc2Cutoff"}}},
        {"an unnamed block that groups adds no separator",
         R"(<block name="Osc"><block name="" group_name="Filter"><param name="Cutoff"/></block></block>)",
         {{"Osc_Cutoff", "Osc Cutoff", "Osc", "Filter", "Osc_Cutoff"}}},
        {"an unnamed block that does not group keeps the separator",
         R"(<block name="Osc"><block name=""><param name="Cutoff"/></block></block>)",
         {{"Osc__Cutoff", "Osc Cutoff", "Osc", "", "Osc__Cutoff"}}},
        {"no instance, no parameter",
         R"(<block name="Osc" nbblock="0"><param name="Cutoff"/></block><param name="Volume"/>)",
         {{"Volume", "Volume", "", "", "Volume"}}},
        {"firstblock numbers, per-instance attributes count from 0",
         R"(<block name="Osc" nbblock="3" firstblock="0" block1_name="Middle" block2_displayname="Last IDX_Osc">
              <param name="A"/></block>)",
         {{"Osc0_A", "Osc0 A", "Osc0", "", "Osc0_A"},
          {"Middle_A", "Middle A", "Middle", "", "Middle_A"},
          {"Osc2_A", "Last 2 A", "Last 2", "", "Osc2_A"}}},
        {"name lists",
         R"(<block name="Osc" nbblock="2" name_list="OscNames" display_name_list="OscLabels">
              <param name="Level"/></block>)",
         {{"Main_Level", "Main osc Level", "Main osc", "", "Main_Level"},
          {"Sub_Level", "Sub osc Level", "Sub osc", "", "Sub_Level"}},
         R"(<item_list name="OscNames"><item text="Main"/><item text="Sub"/></item_list>
            <item_list name="OscLabels"><item text="Main osc"/><item text="Sub osc"/></item_list>)"},
        {"a parent group for the content, groups with block indices",
         R"(<block name="Env" nbblock="2" parent_group_name="Envelopes" group_name="Env IDX_Env">
              <param name="Attack"/></block>)",
         {{"Env1_Attack", "Env1 Attack", "Envelopes", "Env 1", "Env1_Attack"},
          {"Env2_Attack", "Env2 Attack", "Envelopes", "Env 2", "Env2_Attack"}}},
        {"empty parent groups chain the groups",
         R"(<block name="Mod" parent_group_name=""><block name="Slot" nbblock="2" parent_group_name="">
              <param name="Amount"/></block></block>)",
         {{"Mod_Slot1_Amount", "Mod Slot1 Amount", "Mod Slot1", "", "Mod_Slot1_Amount"},
          {"Mod_Slot2_Amount", "Mod Slot2 Amount", "Mod Slot2", "", "Mod_Slot2_Amount"}}},
        {"under an inherited parent group an inner block becomes the group",
         R"(<block name="Fx" group_name="Effects"><block name="Delay"><param name="Time"/></block>
              <param name="Mix"/></block>)",
         {{"Fx_Delay_Time", "Fx Delay Time", "Effects", "Delay", "Fx_Delay_Time"},
          {"Fx_Mix", "Fx Mix", "Effects", "", "Fx_Mix"}}},
        {"a parameter's own groups and display names win",
         R"(<block name="Fx" nbblock="2" group_name="Effects">
              <param name="Mix" parent_group_name="Top" group_name="Own"/>
              <param name="Dry" display_name="Dry IDX_Fx" short_display_name="D IDX_Fx"/></block>)",
         {{"Fx1_Mix", "Fx1 Mix", "Top", "Own", "Fx1_Mix"},
          {"Fx1_Dry", "Fx1 Dry 1", "Effects", "", "Fx1_Dry", "D 1"},
          {"Fx2_Mix", "Fx2 Mix", "Top", "Own", "Fx2_Mix"},
          {"Fx2_Dry", "Fx2 Dry 2", "Effects", "", "Fx2_Dry", "D 2"}}},
        {"engine names take the block's processor prefix and number",
         R"(<block name="Osc" nbblock="2" block_procname="osc">
              <param name="Wave" processor_paramname="wave"/><param name="Gain" processor_paramname=""/>
              <param name="Level"/></block>)",
         {{"Osc1_Wave", "Osc1 Wave", "Osc1", "", "osc1_wave"},
          {"Osc1_Gain", "Osc1 Gain", "Osc1", "", "osc1"},
          {"Osc1_Level", "Osc1 Level", "Osc1", "", "Osc1_Level"},
          {"Osc2_Wave", "Osc2 Wave", "Osc2", "", "osc2_wave"},
          {"Osc2_Gain", "Osc2 Gain", "Osc2", "", "osc2"},
          {"Osc2_Level", "Osc2 Level", "Osc2", "", "Osc2_Level"}}},
        {"the suppression is not inherited, and an inherited processor prefix ends with the separator",
         R"(<block name="A" block_procname_no_prefix="1"><param name="P" processor_paramname="p"/>
              <block name="B"><param name="Q" processor_paramname="q"/></block></block>
            <block name="V" block_procname="v"><block name="F"><param name="C" processor_paramname="c"/></block>
            </block>)",
         {{"A_P", "A P", "A", "", "p"}, {"A_B_Q", "A B Q", "A", "B", "A_B_q"}, {"V_F_C", "V F C", "V", "F", "v__c"}}},
        {"conditions and included files pass the naming on",
         R"(<block name="Osc" underscore="0"><if constant="ONE"><param name="A"/></if>
              <if constant="ONE - 0.3"><param name="Skipped"/></if><xmlfile_parameters filename="inc_b.xml"/>
            </block>)",
         {{"OscA", "Osc A", "Osc", "", "OscA"}, {"OscB", "Osc B", "Osc", "", "OscB"}},
         R"(<constants><double name="ONE" value="1"/></constants>)"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        SectionsLoader loader(NewInstrumentKey());
        ASSERT_EQ(LoadFile(Sections(c.mHost, {}, c.mExtra), loader), MultiThreadLoader::kSucceeded)
            << ::testing::PrintToString(mLog.Messages());
        ExpectHostParams(loader.GetDescriptors(), c.mParams);
        EXPECT_EQ(loader.mCountedHost, c.mParams.size());
    }
}

TEST_F(ParamWalk, TheRichFileInsertsWhatItsCountAnnounced)
{
    std::filesystem::copy(FixtureFolder(), mFolder.Path(), std::filesystem::copy_options::recursive);
    CSingleton<ProcessorDescriptors>::DestroyInstance(); // the file declares its own engines
    SectionsLoader loader(NewInstrumentKey(), true);
    ASSERT_EQ(loader.Load((mFolder / "contents_rich.xml").string(), "Host"), MultiThreadLoader::kSucceeded)
        << ::testing::PrintToString(mLog.Messages());
    const ParameterDescriptors& descriptors = loader.GetDescriptors();

    ExpectHostParams(descriptors,
                     {
                         {"Volume", "Volume", "", "", "Volume"},
                         {"FilterMode", "FilterMode", "", "", "FilterMode"},
                         {"Osc1Wave", "Osc1 Wave", "Oscillators", "", "osc1Wave"},
                         {"Osc1Level", "Osc1 Level", "Oscillators", "", "osc1Level"},
                         {"Osc1Attack", "Osc1 Attack", "Oscillators", "Osc 1 Env", "osc1Attack"},
                         {"Osc2Wave", "Osc2 Wave", "Oscillators", "", "osc2Wave"},
                         {"Osc2Level", "Osc2 Level", "Oscillators", "", "osc2Level"},
                         {"Osc2Attack", "Osc2 Attack", "Oscillators", "Osc 2 Env", "osc2Attack"},
                         {"NoiseLevel", "NoiseLevel", "", "", "NoiseLevel"},
                         {"Lfo1Shape", "Lfo1 Shape", "Lfo1", "", "Lfo1Shape"},
                         {"Lfo1Rate", "Lfo1 Rate", "Lfo1", "", "Lfo1Rate"},
                         {"Lfo2Shape", "Lfo2 Shape", "Lfo2", "", "Lfo2Shape"},
                         {"Lfo2Rate", "Lfo2 Rate", "Lfo2", "", "Lfo2Rate"},
                         {"Env0_Attack", "Amp Attack", "Envelopes", "Env 0", "env0_Attack", "A 0"},
                         {"Env1_Attack", "Filter Attack", "Envelopes", "Env 1", "env1_Attack", "A 1"},
                         {"Morph", "Morph", "", "", "Morph"},
                         {"Drive", "Drive", "", "", "Drive"},
                         {"VST3_CtrlAllNotesOff", "VST3_CtrlAllNotesOff", "", "", "AllNotesOff"},
                         {"VST3_CtrlAllSoundsOff", "VST3_CtrlAllSoundsOff", "", "", "AllSoundsOff"},
                         {"Cutoff", "Cutoff", "", "", "Cutoff"},
                         {"Shape", "Shape", "", "", "Shape"},
                         {"Pitch", "Pitch", "", "", "Pitch"},
                         {"Sustain", "Sustain", "", "", "Sustain"},
                         {"VST3_CtrlModWheel", "VST3_CtrlModWheel", "", "", "ModWheel"},
                         {"Meter", "Meter", "", "", ""},
                     },
                     kReservedHostParamsOfAMainLoad);
    ASSERT_TRUE(loader.mCountedHost.has_value());
    EXPECT_EQ(*loader.mCountedHost + kReservedHostParamsOfAMainLoad, descriptors.GetHostParamCount());

    const auto& host = descriptors.GetHostDescriptors();
    EXPECT_EQ(host[0].mProcessorIndex, 0);
    EXPECT_EQ(host[15].mProcessorIndex, 1) << "Morph runs on Fx";
    EXPECT_EQ(host[15].mTransmissionMode.Load(), TransmissionMode::kPreProcessor);
    EXPECT_EQ(host[24].mTransmissionMode.Load(), TransmissionMode::kNotTransmitted);
    EXPECT_NE(descriptors.FindMappingTable("LfoRate"), nullptr) << "the included file's table comes with its params";

    const auto& internal = descriptors.GetInternalDescriptors();
    ASSERT_EQ(internal.size(), 9u + kMandatoryInternalParamsWithoutMapping);
    EXPECT_EQ(loader.mCountedInternal, 9u);
    EXPECT_EQ(descriptors.FindParamIdByName("PresetLoading"), kInternalParamBit);
    EXPECT_EQ(descriptors.FindParamIdByName("MacroName1"), kInternalParamBit | 4u);
    EXPECT_EQ(internal[1].mDefaultValue, ParamValue(std::array<uint8_t, 4>{1, 2, 3, 4}.data(), 4));
    const float half = 0.5f;
    EXPECT_EQ(internal[2].mDefaultValue, ParamValue(&half, sizeof(half)));
    EXPECT_EQ(internal[3].mDefaultValue.AsText(), "Rich");
    EXPECT_EQ(internal[4].mDefaultValue.AsText(), "Macro 1");
}

TEST_F(ParamWalk, IncludedParameterFilesAreReadWhereTheyStandAndCountedFirst)
{
    // Constants of an included file are known to the whole walk, before any parameter is read: the
    // block before the include already repeats by one of them.
    Write("sub/lfo.xml", R"(<rootnode>
        <constants><double name="NB_LFO" value="3"/></constants>
        <item_list name="LfoShapes"><item text="Sine"/></item_list>
        <mapping-table name="LfoRate" values="0, 10"/>
        <xmlfile_parameters filename="../extra.xml"/>
        <block name="Lfo" nbblock="NB_LFO"><param name="Rate"/></block></rootnode>)");
    Write("extra.xml", R"(<rootnode><param name="Extra"/></rootnode>)");

    SectionsLoader loader(NewInstrumentKey());
    ASSERT_EQ(LoadFile(Sections(R"(<block name="Pre" nbblock="NB_LFO - 1"/><param name="First"/>
                                   <xmlfile_parameters filename="sub/lfo.xml"/><param name="Last"/>)"),
                       loader),
              MultiThreadLoader::kSucceeded)
        << ::testing::PrintToString(mLog.Messages());
    const auto& host = loader.GetDescriptors().GetHostDescriptors();
    std::vector<std::string> names;
    for (size_t i = 0; i + kReservedHostParams < host.size(); ++i)
        names.push_back(host[i].mName);
    EXPECT_THAT(names, ::testing::ElementsAre("First", "Extra", "Lfo1_Rate", "Lfo2_Rate", "Lfo3_Rate", "Last"));
    EXPECT_EQ(loader.mCountedHost, 6u);
    EXPECT_NE(loader.GetDescriptors().FindMappingTable("LfoRate"), nullptr);
}

TEST_F(ParamWalk, EachRefusedSectionLogsItsMessageAndFails)
{
    struct Fragment
    {
        std::string mText;
        std::string mError;
    };
    const std::string kBoolError = ": required one of 0, false, 1, true instead of : ";
    const std::string list = R"(<item_list name="L"><item text="a"/><item text="b"/></item_list>)";
    Write("self.xml", R"(<rootnode><xmlfile_parameters filename="self.xml"/></rootnode>)");
    Write("ping.xml", R"(<rootnode><xmlfile_parameters filename="pong.xml"/></rootnode>)");
    Write("pong.xml", R"(<rootnode><param name="P"/><xmlfile_parameters filename="ping.xml"/></rootnode>)");
    Write("consts.xml", R"(<rootnode><constants><double name="K" value="1"/></constants></rootnode>)");
    Write("lists.xml", R"(<rootnode><item_list name="T"><item text="t"/></item_list></rootnode>)");
    const std::string folder = std::filesystem::canonical(mFolder.Path()).string();

    const std::vector<Fragment> fragments = {
        // Sections.
        {ContentsFile("<internal/>"), "Node (vst) required not defined "},
        {ContentsFile("<vst/>"), "Node (internal) required not defined "},
        {ContentsFile("<vst/><internal/><vst/>"), "Only one vst node is allowed"},
        {ContentsFile("<vst/><internal/><internal/>"), "Only one internal node is allowed"},
        {Sections("<params/>"), "Node not enabled params under parent vst"},
        {Sections(R"(<block name="B"><params/></block>)"), "Node not enabled params under parent block"},
        {Sections({}, R"(<param name="A"/><group/>)"), "Node not enabled group under parent internal"},
        {Sections(R"(<param name="A"/><param name="A"/>)"), "A: duplicate parameter name."},
        {Sections(R"(<param name="A"/>)", R"(<param name="A"/>)"), "A: duplicate parameter name."},

        // Blocks.
        {Sections(R"(<block nbblock="2"/>)"), "Attribute (name) required not defined"},
        {Sections(R"(<block name="B" nbblock="-1"/>)"), "Bad nbblock in block B: -1"},
        {Sections(R"(<block name="B" nbblock="1e10"/>)"), "Bad nbblock in block B: 1e+10"},
        {Sections(R"(<block name="B" nbblock="1e308 * 10"/>)"), "Bad nbblock in block B: inf"},
        {Sections(R"(<block name="B" nbblock="2" firstblock="1e10"/>)"), "Bad firstblock in block B: 1e+10"},
        {Sections(R"(<block name="A" nbblock="1000"><block name="B" nbblock="1000"><param name="P"/>
                     <param name="Q"/></block></block>)"),
         "Too many parameters in vst: more than 1000000"},
        {Sections(R"(<block name="B" underscore="yes"/>)"),
         "Invalid argument for attribute underscore in node block" + kBoolError + "yes"},
        {Sections(R"(<block name="B" block_procname_no_prefix="2"/>)"),
         "Invalid argument for attribute block_procname_no_prefix in node block" + kBoolError + "2"},
        {Sections(R"(<block name="B" nbblock="2" name_list="Z"/>)"), "can't find item_list Z for block B"},
        {Sections(R"(<block name="B" nbblock="3" name_list="L"><param name="P"/></block>)", {}, list),
         "item_list L has 2 values but block B expects 3"},
        {Sections(R"(<block name="B" display_name_list="L"><param name="P"/></block>)", {}, list),
         "item_list L has 2 values but block B expects 1"},
        {Sections(R"(<block name="B" nbblock="2" display_name="IDX_"><param name="P"/></block>)"),
         "Empty block name in 'IDX_' for parameter B1"},
        {Sections(R"(<block name="B" nbblock="2" group_name="IDX_Osc"><param name="P"/></block>)"),
         "Couldn't find idx in block Osc for parameter B1"},

        // Conditions.
        {Sections(R"(<if><param name="P"/></if>)"), "if: Attribute (constant) required not defined"},
        {Sections(R"(<if constant="2"><param name="P"/></if>)"), "<if>: constant must evaluate to 0 or 1."},
        {Sections(R"(<if constant="-1"/>)"), "<if>: constant must evaluate to 0 or 1."},

        // Included files.
        {Sections(R"(<xmlfile_parameters/>)"), "Attribute (filename) required not defined"},
        {Sections(R"(<xmlfile_parameters filename="missing.xml"/>)"),
         "xml file '" + mFolder.Path().string() + "/missing.xml' not found."},
        {Sections(R"(<xmlfile_parameters filename="self.xml"/>)"),
         "xml file '" + folder + "/self.xml' includes itself."},
        {Sections({}, R"(<xmlfile_parameters filename="ping.xml"/>)"),
         "xml file '" + folder + "/ping.xml' includes itself."},
        {Sections(R"(<xmlfile_parameters filename="consts.xml"/><xmlfile_parameters filename="consts.xml"/>)"),
         R"(Arithmetic constant "K" already exists !)"},
        {Sections(R"(<xmlfile_parameters filename="lists.xml"/><xmlfile_parameters filename="lists.xml"/>)"),
         "Duplicated Item List name T"},
    };

    int index = 0;
    for (const auto& fragment : fragments)
    {
        SCOPED_TRACE(fragment.mText);
        const std::string path = Write("fragment" + std::to_string(index++) + ".xml", fragment.mText);
        SectionsLoader loader(NewInstrumentKey());
        EXPECT_EQ(loader.Load(path, "Host"), MultiThreadLoader::kFailed);
        EXPECT_EQ(OnlyParseError(path), fragment.mError);
    }
}

TEST_F(ParamWalk, ParametersInsertedBeforeAFailureStay)
{
    SectionsLoader loader(NewInstrumentKey());
    ASSERT_EQ(LoadFile(Sections(R"(<param name="A"/><param name="B"/><block name="C" nbblock="-2"/>)"), loader),
              MultiThreadLoader::kFailed);
    EXPECT_EQ(OnlyParseError(mPath), "Bad nbblock in block C: -2") << "the count fails before the walk";
    EXPECT_EQ(loader.GetDescriptors().GetHostParamCount(), 0u);

    SectionsLoader walked(NewInstrumentKey());
    ASSERT_EQ(LoadFile(Sections(R"(<param name="A"/><param name="B"/><param name="A"/>)"), walked),
              MultiThreadLoader::kFailed);
    EXPECT_EQ(walked.GetDescriptors().GetHostParamCount(), 2u);
}

TEST_F(ParamWalk, ADeprecatedPluginEnabledParameterIsReportedAndKept)
{
    SectionsLoader loader(NewInstrumentKey());
    ASSERT_EQ(LoadFile(Sections(R"(<param name="PluginEnabled"/>)"), loader), MultiThreadLoader::kSucceeded);
    EXPECT_TRUE(Logged("Deprecated mandatory parameter PluginEnabled found in xml parameters file, consider removing "
                       "it."));
    EXPECT_TRUE(loader.GetDescriptors().FindParamIdByName("PluginEnabled").has_value());
    EXPECT_TRUE(Logged("ReadAndInsertParamsTags vst, inBlockNodeName:"));
}

TEST(BlockIndices, ExpandToTheNumbersThatFollowTheBlockNames)
{
    struct Case
    {
        const char* mText;
        const char* mParamName;
        int mOffset;
        const char* mExpected;
    };
    const Case cases[] = {
        {"Osc IDX_Osc Env IDX_Env", "Osc2_Env3_Attack", 0, "Osc 2 Env 3"},
        {"Osc IDX_Osc Env IDX_Env", "Osc2_Env3_Attack", -1, "Osc 1 Env 2"},
        {"IDX_OscIDX_Env", "Osc12_Env3", 0, "123"},
        {"IDX_Osc_gain", "MyOsc07", 0, "7_gain"},
        {"IDX_Env", "Env_Env4", 0, "4"},
        {"IDX_Env", "Env4_Env5", 0, "4"},
        {"no index here", "Osc2", 0, "no index here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandBlockIndices(c.mText, c.mParamName, c.mOffset), c.mExpected)
            << c.mText << " / " << c.mParamName;

    const std::pair<const char*, const char*> errors[] = {
        {"IDX_ x", "Empty block name in 'IDX_ x' for parameter Osc2_A"},
        {"Osc IDX_", "Empty block name in 'Osc IDX_' for parameter Osc2_A"},
        {"IDX_Lfo", "Couldn't find idx in block Lfo for parameter Osc2_A"},
    };
    for (const auto& [text, message] : errors)
    {
        try
        {
            ExpandBlockIndices(text, "Osc2_A", 0);
            ADD_FAILURE() << text << " expanded";
        }
        catch (const Velmora::CException& e)
        {
            EXPECT_EQ(e.GetText(), message);
        }
    }
    try
    {
        ExpandBlockIndices("IDX_Osc", "Osc99999999999", 0);
        ADD_FAILURE() << "an index beyond 32 bits expanded";
    }
    catch (const Velmora::CException& e)
    {
        EXPECT_EQ(e.GetText(), "Bad block index for parameter Osc99999999999: 99999999999");
    }
}
