// Reading controller description files: controllers, their devices and options, the stand-alone
// settings, and the hardware actions with their checks.

#include "Midi/OutputMidiManager.h"

#include "../VST3/ControllerTestSupport.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;
using Velmora::WrapperLib::Testing::ScopedTestMessageThread;

namespace {

// Parameters "Cutoff" (id 10, not discrete), "Mode" (id 11, 3 items) and "Shape" (id 12, 4 items).
OutputMidiManager::ParamLookup Params()
{
    OutputMidiManager::ParamLookup params;
    params.mIdFromName = [](const std::string& inName) -> uint32_t
    {
        if (inName == "Cutoff")
            return 10;
        if (inName == "Mode")
            return 11;
        if (inName == "Shape")
            return 12;
        return HWAction::kNone;
    };
    params.mItemCount = [](uint32_t inId) { return inId == 11 ? 3 : inId == 12 ? 4 : 0; };
    return params;
}

class Descriptions : public testing::Test
{
protected:
    Descriptions()
    {
        OutputMidiManager::Seams seams;
        seams.mService = std::make_shared<SharedMidiOutputService>(mSequencer);
        mManager = std::make_unique<OutputMidiManager>(MidiRPN::Unsigned14Bit, std::move(seams));
        mManager->SetProductFile(std::string());
    }

    std::string Write(const std::string& inName, const std::string& inText)
    {
        const std::string path = (mFolder.Path() / inName).string();
        std::ofstream(path) << inText;
        return path;
    }

    // Loads a main file with the default controller "C" and the given nodes.
    void Load(const std::string& inNodes)
    {
        mManager->LoadMIDIControllersFromFile(
            Write("main.xml", "<rootnode><defaultcontroller name=\"C\"/>" + inNodes + "</rootnode>"), Params());
    }

    // The failure's text, "" when the file loads.
    std::string ErrorOf(const std::string& inNodes)
    {
        try
        {
            Load(inNodes);
        }
        catch (const CException& error)
        {
            return error.GetText();
        }
        return {};
    }

    // The text after "<path>: " for a controller-level failure.
    std::string ControllerErrorOf(const std::string& inNodes)
    {
        const std::string error = ErrorOf(inNodes);
        const std::string prefix = (mFolder.Path() / "main.xml").string() + ": ";
        return error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
    }

    // The failure of one controller "K" (with one device) holding the given action nodes.
    std::string ActionErrorOf(const std::string& inActions)
    {
        return ErrorOf("<controller name=\"K\" midiname=\"Dev\">" + inActions + "</controller>");
    }

    const HWAction& ParamAction(uint32_t inId) { return mManager->FindController("K").mParamActions.at(inId); }

    TempFolder mFolder{"controllers"};
    std::shared_ptr<VirtualMidiSequencer> mSequencer = std::make_shared<VirtualMidiSequencer>();
    std::unique_ptr<OutputMidiManager> mManager;
};

} // namespace

TEST_F(Descriptions, ControllersTheirDevicesAndTheStandaloneSettings)
{
    Write("more.xml", R"(<rootnode><controller name="Pads" midiname="Pad Out"/>
        <include controllers="never.xml"/></rootnode>)");
    Load(R"(<standalone openalloutputs="1" midioutputs=",A,,B " excludedmidiinputs="X"/>
        <include controllers="more.xml"/>
        <controller name="Keys" midiname="P" midiname="Q" substr="1" patchid_setvalues="0x10" patchid_global="010"
                    openoutput="0" sleep_between_messages="false" midiforward="parts">
          <device outputname="Out 3" inputname="In 3"/>
          <device midiname="Both 4"/>
        </controller>)");
    const std::vector<MidiControllerDesc>& controllers = mManager->GetControllers();
    ASSERT_EQ(controllers.size(), 3u);
    const MidiControllerDesc& keys = controllers[0];
    EXPECT_EQ(keys.mName, "Keys");
    EXPECT_EQ(keys.mOutputNames, (std::vector<std::string>{"P", "Q", "Out 3", "Both 4"}));
    EXPECT_EQ(keys.mInputNames, (std::vector<std::string>{"P", "Q", "In 3", "Both 4"}));
    EXPECT_TRUE(keys.mSubstr);
    EXPECT_EQ(keys.mPatchIdSetValues, 16);
    EXPECT_EQ(keys.mPatchIdGlobal, 8);
    EXPECT_FALSE(keys.mOpenOutput);
    EXPECT_FALSE(keys.mSleepBetweenMessages);
    EXPECT_EQ(keys.mMidiForward, 2);
    EXPECT_EQ(controllers[1].mName, "Pads") << "the include's controllers follow";
    EXPECT_EQ(controllers[2].mName, "C") << "the default controller is added when not described";
    EXPECT_TRUE(controllers[2].mOpenOutput && controllers[2].mSleepBetweenMessages);

    const OutputMidiManager::StandaloneSettings& settings = mManager->GetStandaloneSettings();
    EXPECT_TRUE(settings.mOpenAllOutputs);
    EXPECT_TRUE(settings.mEnableMidiOutput) << "opening every output switches MIDI output on";
    EXPECT_FALSE(settings.mOpenAllInputs);
    EXPECT_EQ(settings.mMidiOutputs, (std::vector<std::string>{"A", "B "}));
    EXPECT_EQ(settings.mExcludedMidiInputs, std::vector<std::string>{"X"});
}

// Each line of the load is located under LoadMIDIControllers: the source file, its line and the name.
TEST_F(Descriptions, MissingIncludesAreSkippedAndEmptyRootsReadNothing)
{
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("midi", CLog::kDebug);
    const auto logged = [&log](const std::string& inText)
    {
        const std::regex located(R"(ControllerDescriptions\.cpp:[0-9]+ \[LoadMIDIControllers\] (.*))");
        for (const std::string& message : log.Messages())
            if (std::smatch match; std::regex_match(message, match, located) && match[1] == inText)
                return true;
        return false;
    };
    const std::string absent = (mFolder.Path() / "absent.xml").string();
    Load(R"(<include controllers="absent.xml"/><controller name="Keys" midiname="K"/>)");
    EXPECT_TRUE(logged(absent + ": no controllers read (missing or empty file)"));
    EXPECT_EQ(mManager->GetControllers().size(), 2u);

    const std::string empty = Write("empty.xml", "<rootnode><defaultcontroller name=\"C\"/></rootnode>");
    mManager->LoadMIDIControllersFromFile(empty, Params());
    EXPECT_TRUE(mManager->GetControllers().empty());
    EXPECT_TRUE(logged(empty + ": no output midi config."));
    const std::string none = (mFolder.Path() / "none.xml").string();
    EXPECT_FALSE(mManager->LoadMIDIControllersFromFile(none, Params()));
    EXPECT_TRUE(logged(" Error on opening XML file : " + none));
}

TEST_F(Descriptions, ControllerAndStandaloneDeclarationsThatFail)
{
    const struct
    {
        const char* mNodes;
        std::string mError;
    } cases[] = {
        {R"(<controller name="K" outputname="X"/>)",
         "K : outputname is not supported on the main <controller> node. Please use one <device> node per "
         "inputname/outputname pair."},
        {R"(<controller name="K" midiname="P" midiname="Q" inputname="I"/>)",
         "K : there must be as much midi input names as output names.(or don't give any input name to use the same "
         "as output)."},
        {R"(<controller name="K"><device midiname="M" inputname="I"/></controller>)",
         "K : In device nodes, you must give both outputname and inputname, or just midiname by itself."},
        {R"(<controller name="K"><device outputname="O"/></controller>)",
         "K : In device nodes, you must give both outputname and inputname, or just midiname by itself."},
        {R"(<controller name="K"><device outputname="" inputname="I"/></controller>)",
         "K : output name required in device node."},
        {R"(<controller name="K"><device outputname="O" inputname="I" inputname="J"/></controller>)",
         "K : device node can have only 1 input name and 1 output name."},
        {R"(<controller name="K"/>)",
         "K : You must give at least 1 output name (the prefered way is to have a <device> node for each "
         "outputname + inputname)."},
        {R"(<controller name="K" midiname="M" midiforward="2"/>)", "midiforward: expected (0/1/all/parts), got '2'."},
        {R"(<standalone openallports="1" openallinputs="1"/><controller name="K" midiname="M"/>)",
         "<standalone> node : Can't use both openallports and (openallinputs or openalloutputs)"},
        {R"(<standalone openalloutputs="1" enablemidioutput="0"/><controller name="K" midiname="M"/>)",
         "<standalone> node : openalloutputs=\"1\" and enablemidioutput=\"0\" are incompatible."},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ControllerErrorOf(c.mNodes), c.mError) << c.mNodes;
        EXPECT_TRUE(mManager->GetControllers().empty()) << "a failed file leaves no controller";
    }
    for (const auto& [value, mode] : {std::pair{"all", 1}, std::pair{"1", 1}, std::pair{"parts", 2}, std::pair{"0", 0}})
    {
        Load(std::string(R"(<controller name="K" midiname="M" midiforward=")") + value + "\"/>");
        EXPECT_EQ(mManager->GetControllers().front().mMidiForward, mode) << value;
    }
}

TEST_F(Descriptions, BadNumbersFailAsParseErrors)
{
    LogCapture log;
    // The standard conversion's own error, named by the file.
    EXPECT_EQ(ControllerErrorOf(R"(<controller name="K" midiname="M" patchid_global="zz"/>)"), "stoi");
    EXPECT_TRUE(log.Contains("Error when parsing xml file: stoi"));
    EXPECT_TRUE(mManager->GetControllers().empty());
    EXPECT_NE(ActionErrorOf(R"(<action type="rpn" param="Cutoff" subcommandid="x1" itemid="1"/>)"), "");
    EXPECT_EQ(ActionErrorOf(R"(<actions type="set_value" version="1" index="256"><init itemid="1"/></actions>)"),
              R"(attribute "index" of <actions>: "256" is out of range (0 to 255))")
        << "an index beyond a byte is refused, not wrapped onto index 0";
}

TEST_F(Descriptions, NumbersAreTheStandardConversionsOfTheirTexts)
{
    // The number a text starts with, the base taken from it where the attribute says so.
    const struct
    {
        const char* mPatch;
        const char* mSubCommand;
        const char* mOnValue;
        const char* mIndex;
        const char* mVersion;
        const char* mItemId;
        int32_t mPatchValue;
        int32_t mSubCommandValue;
        int32_t mOnValueValue;
        uint8_t mIndexValue;
        uint64_t mVersionValue;
        int32_t mItemIdValue;
    } cases[] = {
        {"0x10", "010", "0x7F", "7", "1", "010", 16, 8, 127, 7, 1, 10},
        {" 12 bank", "3rd", "64 half", "7th", "2nd", "5 knobs", 12, 3, 64, 7, 2, 5},
        {"-2", "-1", "1.9", " 255", " +2", "0x1F", -2, -1, 1, 255, 2, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mPatch);
        Load(std::string(R"(<controller name="K" midiname="Dev" patchid_global=")") + c.mPatch + "\">" +
             R"(<actions type="set_value" version=")" + c.mVersion + R"(" subcommandid=")" + c.mSubCommand +
             R"(" index=")" + c.mIndex + R"("><param param="Cutoff" itemid=")" + c.mItemId + R"(" onvalue=")" +
             c.mOnValue + R"("/></actions></controller>)");
        const MidiControllerDesc& k = mManager->FindController("K");
        EXPECT_EQ(k.mPatchIdGlobal, c.mPatchValue);
        const HWAction& cutoff = k.mParamActions.at(10);
        EXPECT_EQ(cutoff.mSubCommandId, c.mSubCommandValue);
        EXPECT_EQ(cutoff.mOnValue, c.mOnValueValue);
        EXPECT_EQ(cutoff.mIndex, c.mIndexValue);
        EXPECT_EQ(cutoff.mVersion, c.mVersionValue);
        EXPECT_EQ(cutoff.mItemId, c.mItemIdValue);
    }
}

TEST_F(Descriptions, ActionsArePlacedAndFilled)
{
    Load(R"(<controller name="K" midiname="Dev">
          <action type="set_value" version="1" param="Cutoff" itemid="5" subcommandid="0x20" onvalue="0x7F"/>
          <action type="rpn" init="1" itemid="3"/>
          <action type="lcd" version="2" on_close="1"/>
          <actions type="set_led_color_string" version="3" index="7">
            <param param="Shape" onlyfromcc="1"><item itemid="2"/><item all_items_off="1"/><item itemid="4"/>
              <item itemid="6"/>
              <value string="#FF8000"/><value string="0x1A2B"/><value string="0x123"/><value string="red"/></param>
            <control control="2*8" itemid="9" transmitfromother="0"/>
            <control control="17" itemid="9" onlyifchanged="0"/>
          </actions>
          <actions type="set_property" version="3">
            <param param="Mode" index="4" senddiscreteval="1"><multiple_item itemid="1"/><multiple_item itemid="2"/></param>
          </actions>
          <flags fix_browsing_params="1" display_values="1"/><flags fix_browsing_params="0"/>
        </controller>)");
    const MidiControllerDesc& k = mManager->FindController("K");
    const HWAction& cutoff = k.mParamActions.at(10);
    EXPECT_EQ(cutoff.GetType(), HWActionType::SetValue);
    EXPECT_EQ(cutoff.mItemId, 5);
    EXPECT_EQ(cutoff.mSubCommandId, 32);
    EXPECT_EQ(cutoff.mOnValue, 127);
    EXPECT_EQ(cutoff.mIndex, 0);
    ASSERT_EQ(k.mInitActions.size(), 1u);
    EXPECT_EQ(k.mInitActions[0].mVersion, 1u) << "rpn needs no version";
    ASSERT_EQ(k.mCloseActions.size(), 1u);
    EXPECT_EQ(k.mCloseActions[0].mItemId, -1) << "lcd needs no item";

    const HWAction& shape = k.mParamActions.at(12);
    EXPECT_EQ(shape.mIndex, 7);
    EXPECT_EQ(shape.mItemIds, (std::vector<int32_t>{2, 0, 4, 6}));
    EXPECT_EQ(shape.mValues, (std::vector<std::string>{"#FF8000", "\x1A\x2B", "", "red"}));
    EXPECT_TRUE(shape.mTransmitFromCC);
    EXPECT_FALSE(shape.mTransmitFromRPN || shape.mTransmitFromOther);
    const HWAction& sixteen = k.mControlActions.at(16);
    EXPECT_EQ(sixteen.mCC, 16u);
    EXPECT_EQ(sixteen.mParamId, HWAction::kNone);
    EXPECT_TRUE(sixteen.mOnlyIfChanged);
    EXPECT_FALSE(sixteen.mTransmitFromOther);
    EXPECT_FALSE(k.mControlActions.at(17).mOnlyIfChanged);

    const HWAction& mode = k.mParamActions.at(11);
    EXPECT_EQ(mode.mIndex, 4);
    EXPECT_EQ(mode.mNbDiscreteValues, 3);
    EXPECT_TRUE(mode.mUseMultipleItems);
    EXPECT_EQ(mode.mItemIds, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(k.mFlags, MidiControllerDesc::kDisplayValues) << "the later flags node clears the bit";
}

TEST_F(Descriptions, ActionDeclarationsThatFail)
{
    const std::string twoSpaces = "  K";
    const struct
    {
        const char* mActions;
        std::string mError;
    } cases[] = {
        {R"(<action type="blink" version="1" param="Cutoff"/>)", "K: Unknown midi message type 'blink'"},
        {R"(<action type="set_value" version="one" param="Cutoff"/>)", "K: Bad version for action node: 'one'"},
        {R"(<action type="set_value" version="4" param="Cutoff"/>)",
         "K: Bad version for action node: '4'. Max version is 3"},
        {R"(<action type="set_value" version="-3" param="Cutoff"/>)",
         "K: Bad version for action node: '-3'. Max version is 3"},
        {R"(<action type="set_value" version="99999999999999999999" param="Cutoff"/>)",
         "K: Bad version for action node: '99999999999999999999'. Max version is 3"},
        {R"(<action type="connect" version="2" init="1"/>)", "K: Action 'connect' not supported by protocol version 2"},
        {R"(<action type="set_value" version="1" itemid="1"/>)",
         twoSpaces + ": single action node requires \"init\" \"on_close\" or \"param\" attribute.\n  Did you mean "
                     "\"actions\" instead of \"action\" ?\n"},
        {R"(<actions type="set_value" version="1" param="Cutoff"/>)",
         twoSpaces + ": actions node can't have \"init\" \"on_close\" or \"param\" attribute (must be child "
                     "nodes).\n  Did you mean \"action\" instead of \"actions\" ?\n"},
        {R"(<action type="lcd" version="2" init="1"/>)", "K: lcd or soft_connect action can't be done at init."},
        {R"(<actions type="soft_connect" version="3"><init/></actions>)",
         "K: lcd, display_value or soft_connect action can't be done at init."},
        {R"(<action type="set_value" version="1" param="Cutoff" itemid="1"/>
            <action type="set_led" version="1" param="Cutoff" itemid="1"/>)",
         "K: param Cutoff has been assigned twice."},
        {R"(<action type="set_value" version="1" param="Cutoff" itemid="1"/>
            <actions type="set_led" version="1"><param param="Cutoff" itemid="1"/></actions>)",
         "K: paramid 10 have been assigned two times."},
        {R"(<actions type="set_led" version="1"><control control="7" itemid="1"/><control control="7" itemid="2"/></actions>)",
         "K: cc 7 has been assigned twice."},
        {R"(<actions type="set_led" version="1"><control control="-1" itemid="1"/></actions>)",
         "K: cc -1 is not a controller number."},
        {R"(<action type="set_value" version="1" param="Volume" itemid="1"/>)", "K: bad parameter name: Volume"},
        {R"(<action type="lcd" version="2" param="Cutoff" onvalue="1"/>)", "K: lcd: can't have 'onvalue' attribute."},
        {R"(<action type="set_value" version="1" param="Cutoff" itemid="1" onvalue="high"/>)", "K: Bad onvalue: high"},
        {R"(<action type="set_value" version="1" param="Cutoff" itemid="1" onvalue="128"/>)",
         "K: onvalue must be between 0 and 127."},
        {R"(<action type="set_value" version="1" param="Cutoff" itemid="1" onvalue="-1"/>)",
         "K: onvalue must be between 0 and 127."},
        {R"(<action type="set_value" version="1" param="Mode" itemid="1" onvalue="1" senddiscreteval="1"/>)",
         "K: can't have both 'onvalue' and 'senddiscreteval'."},
        {R"(<action type="set_value" version="1" init="1" itemid="1" senddiscreteval="1"/>)",
         "K: 'senddiscreteval' needs a param."},
        {R"(<action type="set_value" version="1" param="Cutoff" itemid="1" senddiscreteval="1"/>)",
         "K: 'senddiscreteval' needs a parameter with items."},
        {R"(<action type="set_value" version="1" param="Cutoff" itemid="1" onlyfromcc="1" transmitfromrpn="1"/>)",
         "K: onlyfromcc can't be used with transmitfromcc, transmitfromrpn or transmitfromother."},
        {R"(<action type="lcd" version="2" param="Cutoff" itemid="1"/>)",
         "K: lcd action can't have an itemid attribute or a list of items.'"},
        {R"(<actions type="set_value" version="1"><param param="Cutoff" itemid="1"><item itemid="2"/></param></actions>)",
         "K: action on param Cutoff: can't have an itemid attribute and a list of items'"},
        {R"(<action type="set_value" version="1" param="Cutoff" itemid="1"><item itemid="2"/></action>)",
         "K: action on init : can't have an itemid attribute and a list of items'"},
        {R"(<action type="set_value" version="1" init="1"/>)",
         "K: action on init : must have either an itemid attribute or a list of items'"},
        {R"(<actions type="set_value" version="1"><param param="Cutoff"/></actions>)",
         "K: action on param Cutoff: must have either an itemid attribute or a list of items'"},
        {R"(<action type="set_value" version="1" param="Cutoff" itemid="x"/>)", "K: Bad itemid: x"},
        {R"(<action type="set_value" version="1" param="Cutoff" itemid="-3"/>)", "K: Bad itemid: -3"},
        {R"(<action type="set_value" version="1" param="Mode"><item itemid="1"/></action>)",
         "K: nb items (1) MUST BE EQUAL to param nb items (3)"},
        {R"(<action type="set_value" version="1" param="Cutoff" itemid="1" index="2"/>)",
         "K: action set_value does not support 'index' attribute"},
        {R"(<action type="set_led_color_string" version="2" init="1" itemid="1"><value string="a"/></action>)",
         "K: action set_led_color_string on param - missing parameter attribute."},
        {R"(<action type="set_led" version="1" param="Cutoff" itemid="1"><value string="a"/></action>)",
         "K: action set_led don't support group values."},
        {R"(<action type="set_led_color_string" version="2" param="Cutoff" itemid="1"><value/></action>)",
         "K: action set_led_color_stringvalue node only support string values for now.'"},
        {R"(<action type="set_led_color_string" version="2" param="Mode" itemid="1"><value string="a"/></action>)",
         "K: Param values nb items (1) MUST BE EQUAL to param (id=11, itemid=1) nb items (3)"},
        {R"(<action type="set_value" version="1" param="Cutoff"><item itemid="1" all_items_off="1"/></action>)",
         "K: must have EITHER an itemid=Item HW or all_items_off='1' (all others items are off)"},
        {R"(<action type="set_value" version="1" param="Cutoff"><item/></action>)",
         "K: must have EITHER an itemid=Item HW or all_items_off='1' (all others items are off)"},
        {R"(<action type="set_value" version="1" param="Cutoff"><item all_items_off="true"/></action>)",
         "K: noitem=1 is the only syntax enabled with attribute all_items_off"},
        {R"(<action type="set_value" version="1" param="Cutoff"><item itemid="0"/></action>)",
         "K: cannot have itemid=0. You must use all_items_off='1' (all others items are off)"},
        {R"(<action type="set_value" version="1" param="Cutoff"><item itemid="-3"/></action>)", "K: Bad itemid: -3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ActionErrorOf(c.mActions), c.mError) << c.mActions;
    EXPECT_NE(ActionErrorOf(R"(<action type="set_value" param="Cutoff" itemid="1"/>)").find("Attribute (version)"),
              std::string::npos)
        << "set_value needs its version";
}

TEST_F(Descriptions, TheStoredOrDefaultControllerIsSelected)
{
    ScopedTestMessageThread messageThread;
    mSequencer->SetDestinations({{20, 0, "Keys Out"}});
    const std::string nodes = R"(<controller name="C" midiname="Keys Out"/><controller name="D" midiname="D"/>)";
    Load(nodes);
    EXPECT_EQ(mManager->GetCurrentControllerName(), "C");
    EXPECT_NE(mManager->GetControllerPort(), nullptr);

    mManager->SetStoredControllerName([] { return std::string("Gone"); });
    Load(nodes);
    EXPECT_EQ(mManager->GetCurrentControllerName(), "") << "a stored name without description selects the empty one";
    EXPECT_EQ(mManager->GetControllerPort(), nullptr);
    mManager->SetStoredControllerName([] { return std::string("D"); });
    Load(nodes);
    EXPECT_EQ(mManager->GetCurrentControllerName(), "D");
}
