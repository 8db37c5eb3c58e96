// The mapping configuration: mapped parameters, destinations, conditions, envelopes and the
// per-instrument data read from "mapping.pref.xml".

#include "Macros/MappingTestSupport.h"

#include "Params/InstrumentTable.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

namespace {

std::string Steps(int inCount, int inFirst = 1)
{
    std::string text;
    for (int i = inFirst; i < inFirst + inCount; ++i)
        text += " env_step" + std::to_string(i) + "=\"0." + std::to_string(i) + "\"";
    return text;
}

// "name[block,slot]" then each destination list as "{dest:condition params,...}".
std::string Summary(const std::vector<MappedParam>& inParams)
{
    std::string text;
    for (const MappedParam& param : inParams)
    {
        if (!text.empty())
            text += " ";
        text += param.name + "[" + std::to_string(param.block_index) + "," + std::to_string(param.dest_slot) + "]";
        for (const DestinationList& list : param.destinations)
        {
            text += "{";
            for (size_t d = 0; d < list.size(); ++d)
            {
                text += (d > 0 ? "," : "") + list[d].name;
                for (size_t c = 0; c < list[d].conditions.size(); ++c)
                    text += (c == 0 ? ":" : "/") + list[d].conditions[c].param;
            }
            text += "}";
        }
    }
    return text;
}

class MappingConfig : public ::testing::Test
{
protected:
    // The summary of what the root's children give, "false" when the load answers false, or "!"
    // and the error's text.
    std::string Load(const std::string& inBody)
    {
        ParamMappingMgr manager(mController, mController, mController);
        try
        {
            const auto document = Velmora::xml_tools::ParseString("<rootnode>" + inBody + "</rootnode>");
            if (!manager.LoadMappedParams(*document.GetFirstElement(), {}, 0))
                return "false";
        }
        catch (const Velmora::CException& error)
        {
            return "!" + error.GetText();
        }
        // A standard conversion's own exception, which the loader reports by its text.
        catch (const std::exception& error)
        {
            return "!" + std::string(error.what());
        }
        return Summary(manager.GetMappedParams());
    }

    FakeMappingController mController;
};

TEST_F(MappingConfig, ReadsMappedParamsAndTheirDestinations)
{
    struct Case
    {
        std::string mXml;
        std::string mResult;
    };
    const std::string dest = R"(<dest name="D"/>)";
    const Case cases[] = {
        // Nested blocks: the prefixes join, the block index is the innermost one's.
        {R"(<block name="A" nbblock="2"><block name="B" nbblock="2"><param name="P" dest_slot="current">)" + dest +
             "</param></block></block>",
         "A1_B1_P[0,-1]{D} A1_B2_P[1,-1]{D} A2_B1_P[0,-1]{D} A2_B2_P[1,-1]{D}"},
        {R"(<block name="Osc" nbblock="1"><param name="Wave" dest_slot="current">)" + dest + "</param></block>",
         "Osc_Wave[0,-1]{D}"},
        // "IDX2" is replaced before "IDX".
        {R"(<param name="P" dest_slot="current"><dest name="D"><for from="2" to="2" idx2="IDX+8">)"
         R"(<condition if="1" param="Osc_IDX2_IDX"/></for></dest></param>)",
         "P[0,-1]{D:Osc_10_2}"},
        {R"(<param name="P" dest_slot="current"><dest name="D"><for from="3" to="1">)"
         R"(<condition if="1" param="X"/></for></dest></param>)",
         "P[0,-1]{D}"},
        // An unconditional condition needs "if" = "1"; with a test, "1" names the tested parameter.
        {R"(<param name="P" dest_slot="current"><dest name="D" if="1" param="X"/><dest name="E" if="Y" param="Z"/>)"
         R"(<dest name="F" if="1" value="0.5" param="W"/></param>)",
         "P[0,-1]{D:X,E,F:W}"},
        // Per-slot destinations: one list per id, the missing ids empty.
        {R"(<param name="P" dest_slot="any"><slot id="2"><dest name="B"/></slot><slot id="0"><dest name="A"/></slot></param>)",
         "P[-1,-2]{A}{}{B}"},
        // With "dest" children the destination slot is always the current one.
        {R"(<param name="P" dest_slot="any">)" + dest + "</param>", "P[0,-1]{D}"},
        {R"(<param name="P" dest_slot="current"><dest name="D")" + Steps(31) + "/></param>", "P[0,-1]{D}"},
        {R"(<param name="P" dest_slot="current"><dest name="" /><dest name="D")" + Steps(2) + "/></param>",
         "P[0,-1]{,D}"},
        {R"(<unknown name="U"/><param name="P" dest_slot="2">)" + dest + "</param>", "P[0,-1]{D}"},
        // Refusals.
        {R"(<param name="P" dest_slot="current"><dest name="D")" + Steps(32) + "/></param>",
         "!Does not support more than 31 steps (e.g 32 points) on envelopes - you must modify both gui-macro.xml and "
         "macro-internal-params.xml"},
        {R"(<param name="P" dest_slot="current"><dest name="D")" + Steps(20) + "><condition if=\"1\" param=\"X\"" +
             Steps(12) + "/></dest></param>",
         "!Does not support more than 31 steps (e.g 32 points) on envelopes - you must modify both gui-macro.xml and "
         "macro-internal-params.xml"},
        {R"(<param name="P" dest_slot="current"><dest name="C"/><dest name="D")" + Steps(2) + "/></param>",
         "![Mapping] Cannot define a discrete parameter after a continuous parameter on mapping"},
        {R"(<param name="P" dest_slot="current"><dest name="D"><for from="2" to="2" idx2="IDX*1e10">)"
         R"(<condition if="1" param="Osc_IDX2"/></for></dest></param>)",
         "![XML] Mapping : idx2 IDX*1e10 does not give a 32-bit integer for IDX 2"},
        {R"(<param name="P" dest_slot="current"><dest name="D"><for from="0" to="0" idx2="1e308*10">)"
         R"(<condition if="1" param="Osc_IDX2"/></for></dest></param>)",
         "![XML] Mapping : idx2 1e308*10 does not give a 32-bit integer for IDX 0"},
        {R"(<param name="P" dest_slot="current"><dest name="D"><for from="0"><condition if="1" param="X"/></for>)"
         R"(</dest></param>)",
         "![XML] Mapping : For Node bad formed (from and to are mandatory)"},
        {R"(<param name="P" dest_slot="current"><dest name="D" selectable="yes"/></param>)",
         "!Invalid argument for attribute selectable in node dest: required one of 0, false, 1, true instead of : yes"},
        {R"(<block name="A" nbblock="x"><param name="P" dest_slot="current"/></block>)",
         "!stoi"}, // std::stoi's std::invalid_argument
        {R"(<block name="A" nbblock="-1"><param name="P" dest_slot="current"/></block>)",
         "![XML] Mapping : attribute nbblock must not be negative : -1"},
        {R"(<param name="P" dest_slot="any"><slot id="-2"><dest name="A"/></slot></param>)",
         "![XML] Mapping : attribute id must not be negative : -2"},
        {R"(<param name="P" dest_slot="any"><slot id="2000000000"><dest name="A"/></slot></param>)",
         "![XML] Mapping : attribute id must not be more than 255 : 2000000000"},
        {R"(<param name="P" dest_slot="current"><dest name="D" if="A" value="high" param="X"/></param>)",
         "!stof"}, // std::stof's std::invalid_argument
        {R"(<unknown/>)", "!unknown: Attribute (name) required not defined"},
        {R"(<param name="P"><dest name="D"/></param>)", "!param: Attribute (dest_slot) required not defined"},
        {R"(<param name="P" dest_slot="current"><dest name="D"><layout name="K"/></dest></param>)",
         "!layout: Attribute (param) required not defined"},
        // No kind, or two kinds, of destination children.
        {R"(<param name="P" dest_slot="current"/>)", "false"},
        {R"(<param name="P" dest_slot="current"><dest name="D"/><slot id="0"><dest name="E"/></slot></param>)",
         "false"},
        {R"(<param name="P" dest_slot="any"><slot id="0"/></param>)", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.mXml), c.mResult) << c.mXml;
}

TEST_F(MappingConfig, ConditionsTakeTheirTestsAndEnvelopesAsWritten)
{
    const auto document = Velmora::xml_tools::ParseString(
        R"(<param><dest name="D" min="0.1" env_step1="a" env_step2="b" env_step4="d">)"
        R"(<condition if="Mode" discrete_value="2" value="0.5" param="Cutoff" display_name="Cut" else_param="Res")"
        R"( and_value="0.3" and2_if="Z" and2_value="0.4" max="0.9" env_step1="c"/>)"
        R"(<condition if="Mode" value="0.5" and_if="Other" and_value="0.3" and_less_than="0.6" and2_if="Z")"
        R"( and2_value="0.4" param="Res" display_name="Resonance" else_display_name="None"/>)"
        R"(</dest></param>)");
    DestinationList dests;
    InstrumentMappingData data;
    ASSERT_TRUE(LoadDefaultParams(*document.GetFirstElement(), dests, data));
    ASSERT_EQ(dests.size(), 1u);
    const MappingDest& dest = dests[0];
    EXPECT_EQ(dest.envelope.steps, (std::vector<std::string>{"a", "b"})) << "a gap ends the steps";
    ASSERT_EQ(dest.conditions.size(), 2u);

    const MappingCondition& first = dest.conditions[0];
    EXPECT_EQ(first.discrete_value, 2.0f);
    EXPECT_EQ(first.value, kUnsetTest) << "only the first test attribute is read";
    EXPECT_EQ(first.and_value, kUnsetTest) << "and_ tests need and_if";
    EXPECT_TRUE(first.and2_if.empty());
    EXPECT_EQ(first.else_display_name, "Cut") << "the display name stands in for the else branch";
    EXPECT_EQ(first.envelope.min, "0.1");
    EXPECT_EQ(first.envelope.max, "0.9");
    EXPECT_EQ(first.envelope.steps, (std::vector<std::string>{"a", "b", "c"})) << "own steps follow the copied ones";

    const MappingCondition& second = dest.conditions[1];
    EXPECT_EQ(second.value, 0.5f);
    EXPECT_EQ(second.and_if, "Other");
    EXPECT_EQ(second.and_value, 0.3f);
    EXPECT_EQ(second.and_less_than, 0.6f);
    EXPECT_EQ(second.and2_value, 0.4f);
    EXPECT_EQ(second.else_display_name, "None");
}

TEST_F(MappingConfig, InstrumentDataListsRebuildFromOneNode)
{
    const auto document = Velmora::xml_tools::ParseString(
        R"(<param>)"
        R"(<dest name="D" display_name="Dee" display_param_name="DName"><condition if="1" param="C" display_name="See"/></dest>)"
        R"(<link name="A" linked_param="B" linked_value="0.25" linked_param2="C"/>)"
        R"(<link name="A" linked_param="B" linked_value="1" linked_param2="C" linked_value2="0.5" linked_if_value2="0"/>)"
        R"(<link name="A" linked_value="1"/>)"
        R"(<names name="N" display_param_name="M"/><names name="Lone"/>)"
        R"(<display param="P" display_name="Pee"/><display param="Q"/>)"
        R"(<for from="1" to="2"><display param="Osc_IDX" display_name="Osc" cond_param="Mode_IDX" cond_discrete_value="3"/>)"
        R"(<bipolar name="Pan_IDX"/></for><for from="1"><bipolar name="Never"/></for>)"
        R"(<bipolar name="Fine"/><bipolar/>)"
        R"(</param>)");
    DestinationList dests;
    InstrumentMappingData data;
    data.bipolars = {"stale"};
    LogCapture log;
    ASSERT_TRUE(LoadDefaultParams(*document.GetFirstElement(), dests, data));

    ASSERT_EQ(data.links.size(), 2u);
    EXPECT_TRUE(data.links[0].linked_param2.empty()) << "a lone linked_param2 is ignored";
    EXPECT_EQ(data.links[0].linked_value2, 1.0f);
    EXPECT_EQ(data.links[1].linked_param2, "C");
    EXPECT_EQ(data.links[1].linked_value2, 0.5f);
    EXPECT_EQ(data.links[1].linked_if_value2, 0.0f);

    std::vector<std::string> displays;
    for (const MappingDisplay& display : data.displays)
        displays.push_back(display.param + "=" + display.display_name + "|" + display.cond_param + "|" +
                           std::to_string(display.cond_discrete_value));
    EXPECT_EQ(displays, (std::vector<std::string>{"P=Pee||0", "Osc_1=Osc|Mode_1|3", "Osc_2=Osc|Mode_2|3", "C=See||-1",
                                                  "D=Dee||-1"}));
    EXPECT_EQ(data.names, (std::vector<std::pair<std::string, std::string>>{{"N", "M"}, {"D", "DName"}}));
    EXPECT_EQ(data.bipolars, (std::vector<std::string>{"Fine", "Pan_1", "Pan_2"}));
    EXPECT_TRUE(log.Contains("[XML] Mapping : For Node bad formed (from and to are mandatory)"));
}

TEST_F(MappingConfig, InstrumentDestinationsGoToTheInstrumentsKey)
{
    const std::string presetPlayer = GetInstrumentNameFromKey(kPresetPlayerInstrumentKey, false);
    const std::string product = GetInstrumentNameFromKey(kProductInstrumentKey, false);
    ASSERT_FALSE(presetPlayer.empty());
    ASSERT_FALSE(product.empty());
    DefaultMacroTable macros;
    InstrumentMappingTable data;
    std::vector<DestinationList> lists;

    auto load = [&](const std::string& inXml)
    {
        const auto document = Velmora::xml_tools::ParseString(inXml);
        return LoadInstrumentParams(*document.GetFirstElement(), lists, macros, data);
    };

    LogCapture log;
    ASSERT_TRUE(load("<param><instrument name=\"" + product +
                     "\"><dest name=\"D\"/><defaultmappingmacro><macro name=\"M\"><dest name=\"E\"/></macro>"
                     "</defaultmappingmacro></instrument></param>"));
    ASSERT_EQ(lists.size(), kMappingInstrumentCount);
    ASSERT_EQ(lists[kProductInstrumentKey].size(), 1u);
    EXPECT_EQ(lists[kProductInstrumentKey][0].name, "D");
    ASSERT_EQ(macros[kProductInstrumentKey].size(), 1u);
    EXPECT_EQ(macros[kProductInstrumentKey][0].destinations[0].name, "E");

    EXPECT_FALSE(load(R"(<param><instrument name="No Such Thing"><dest name="D"/></instrument></param>)"));
    EXPECT_TRUE(log.Contains("[XML] Mapping : bad instrument name found : No Such Thing"));
    EXPECT_FALSE(load("<param><instrument name=\"" + product + "\"/></param>"));
    EXPECT_TRUE(log.Contains("[XML] Mapping : instrument " + product + " not found."));
    // An empty preset-player entry ends the list, successfully.
    EXPECT_TRUE(load("<param><instrument name=\"" + presetPlayer + "\"/><instrument name=\"No Such Thing\"/></param>"));
}

// "mapping.pref.xml" in the resources folder, with the entries the manager adds itself.
class MappingConfigFile : public ::testing::Test
{
protected:
    // As the manager spells it: the resources folder and "/mapping.pref.xml".
    static std::string ConfigPath()
    {
        return Velmora::Resources::GetInstance().GetResourcesFolder() + "/mapping.pref.xml";
    }

    TempFolder mFolder{"mappingconfig"};
    ResourcesFolderScope mResources{mFolder.Path()};
    FakeMappingController mController;
    ParamMappingMgr mManager{mController, mController, mController};
};

TEST_F(MappingConfigFile, AnUnknownLayoutControllerFailsTheLoad)
{
    WriteFile(mFolder / "mapping.pref.xml", R"(<?xml version="1.0"?><other/><rootnode>)"
                                            R"(<param name="P" dest_slot="current"><dest name="D">)"
                                            R"(<layout name="Keys" param="A"/><layout name="Zed" param="B"/>)"
                                            R"(<layout name="Pads" param="C"/></dest></param></rootnode>)");
    LogCapture log;
    mManager.SetControllerNames({"Keys", "Lights"});
    EXPECT_FALSE(mManager.LoadConfig());
    EXPECT_TRUE(log.Contains("Midi Controller name Pads used in mapping.pref.xml not existing in controllers.pref.xml"))
        << "the first unknown name in text order";
    EXPECT_FALSE(log.Contains("Midi Controller name Zed"));
    EXPECT_EQ(Summary(mManager.GetMappedParams()), "P[0,-1]{D}")
        << "a later rootnode sibling is read; what was read stays";
}

TEST_F(MappingConfigFile, AMultiPartInstrumentReadsEachInstrumentsDefaultMacros)
{
    WriteFile(mFolder / "mapping.pref.xml", R"(<rootnode><param name="P" dest_slot="current"><dest name="D"/></param>)"
                                            R"(</rootnode>)");
    const auto macroFile = [](const char* inName)
    {
        return std::string(R"(<rootnode><defaultmappingmacro><macro name=")") + inName +
               R"("><dest name="Cutoff"/></macro></defaultmappingmacro><defaultmappingmacro><macro name="Ignored"/>)"
               R"(</defaultmappingmacro></rootnode>)";
    };
    // Key 0 has no name: its file sits in the resources folder's own "resources" folder.
    WriteFile(mFolder / "resources" / "mapping.pref.xml", macroFile("Zero"));
    WriteFile(mFolder / GetInstrumentNameFromKey(kProductInstrumentKey, true) / "resources" / "mapping.pref.xml",
              macroFile("Bright"));
    MappingSet& staging = mManager.GetMappingSet(ParamMappingMgr::kStagingOffset);
    staging.instrument = kPresetPlayerInstrumentKey;
    staging.macroParamIds = {1, 2};

    ASSERT_TRUE(mManager.LoadConfig());
    EXPECT_EQ(Summary(mManager.GetMappedParams()), "P[0,-1]{D}") << "no macro entries for a multi-part instrument";
    const DefaultMacroTable& macros = mManager.GetDefaultMacros();
    ASSERT_EQ(macros[0].size(), 1u);
    EXPECT_EQ(macros[0][0].name, "Zero");
    ASSERT_EQ(macros[kProductInstrumentKey].size(), 1u);
    EXPECT_EQ(macros[kProductInstrumentKey][0].name, "Bright");
    EXPECT_EQ(macros[kProductInstrumentKey][0].destinations[0].name, "Cutoff");
    EXPECT_TRUE(macros[kPresetPlayerInstrumentKey].empty());

    // A single-part instrument gets one entry per macro instead, and reads no instrument file.
    ParamMappingMgr single(mController, mController, mController);
    single.GetMappingSet(ParamMappingMgr::kStagingOffset).macroParamIds = {1, 2};
    ASSERT_TRUE(single.LoadConfig());
    EXPECT_EQ(Summary(single.GetMappedParams()), "P[0,-1]{D} Macro1_Mapped[0,-2]{} Macro2_Mapped[1,-2]{}");
    EXPECT_TRUE(single.GetDefaultMacros()[kProductInstrumentKey].empty());
}

TEST_F(MappingConfigFile, WithoutAFileNothingIsLoadedAndInitSucceeds)
{
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("parameters", CLog::kDebug);
    EXPECT_TRUE(mManager.LoadConfig());
    EXPECT_TRUE(mManager.GetMappedParams().empty());
    EXPECT_TRUE(log.Contains(" No param mapping file : " + ConfigPath()));
}

// A missing file costs the configured destinations, not the macros: they come from the instrument.
TEST_F(MappingConfigFile, WithoutAFileTheInstrumentsMacrosStillDriveTheirTargets)
{
    const uint32_t key = ReadInstrument(mFolder, MacroInstrumentContents());
    mController.AddInstrument(0, key);
    UndoPresetManager presets;
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("parameters", CLog::kDebug);
    ASSERT_TRUE(mManager.Init(&presets, key));
    EXPECT_TRUE(log.Contains(" No param mapping file : " + ConfigPath()));
    EXPECT_EQ(Summary(mManager.GetMappedParams()), "Macro1_Mapped[0,-2]{} Macro2_Mapped[1,-2]{}");
    const uint32_t instruments[] = {key};
    ASSERT_TRUE(mManager.InitializeSlot(0, key, instruments));
    mManager.ActivateStagingSet(0);

    mController.SetTarget("Macro1_Mapped0", static_cast<int32_t>(mController.Id("Cutoff")));
    mController.SetFloat("Amount1_0", 1.0f, ChangeSource::kController);
    mController.SetFloat("Cutoff", 0.1f, ChangeSource::kController);
    mManager.MarkTargetsReset();
    mManager.ReapplyTargetsOfSource(mController.Id("Macro 1"), 0.5f);
    EXPECT_FLOAT_EQ(mController.GetParamValue(mController.Id("Cutoff")), 0.1f + 0.5f);
}

TEST_F(MappingConfigFile, BrokenFilesFailWithTheirReason)
{
    struct Case
    {
        std::string mText;
        std::string mLogged;
    };
    const std::string path = ConfigPath();
    for (const Case& c : {
             Case{"<other/>", "Error on opening mapping XML file : " + path},
             Case{"<rootnode><param", "[XML] Error on parse mapping file " + path + " : Failed to parse file: " + path},
             Case{R"(<rootnode><param name="P" dest_slot="current"/></rootnode>)",
                  "Load mapped parameter failed on file : " + path},
         })
    {
        WriteFile(mFolder / "mapping.pref.xml", c.mText);
        LogCapture log;
        ParamMappingMgr manager(mController, mController, mController);
        EXPECT_FALSE(manager.LoadConfig()) << c.mText;
        EXPECT_TRUE(log.Contains(c.mLogged)) << c.mText;
    }
}

} // namespace
