// The controller description files: controllers, their ports and options, and their hardware
// actions and browsing flags.

#include "Midi/OutputMidiManager.h"

#include "Midi/HardwareItemMessages.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

using Node = rapidxml::xml_node<>;
using Attribute = rapidxml::xml_attribute<>;

constexpr uint32_t kNoId = HWAction::kNone;
constexpr int32_t kProductInstrumentKey = 13;

std::string ValueOf(const Attribute& inAttribute)
{
    return std::string(inAttribute.value(), inAttribute.value_size());
}

bool IsNodeNamed(const Node& inNode, std::string_view inName)
{
    return std::string_view(inNode.name(), inNode.name_size()) == inName;
}

std::string AttributeText(const Node& inNode, const char* inName)
{
    const Attribute* attribute = inNode.first_attribute(inName);
    return attribute != nullptr ? ValueOf(*attribute) : std::string();
}

const Attribute& Required(const Node& inNode, const char* inName, std::string_view inContext)
{
    const Attribute* attribute = inNode.first_attribute(inName);
    xml_tools::CheckRequiredAttribute(attribute, __FILE__, __LINE__, inName, inContext);
    return *attribute;
}

bool BoolOr(const Node& inNode, const char* inName, bool inDefault)
{
    const Attribute* attribute = inNode.first_attribute(inName);
    return attribute != nullptr ? xml_tools::AttributeToBool(attribute, inNode.name()) : inDefault;
}

// std::stoi with the base taken from the text (decimal, "0x" hexadecimal or leading-"0" octal): the
// number the text starts with; its std::invalid_argument or std::out_of_range leave as they are.
int32_t IntegerOf(const Attribute& inAttribute)
{
    return CNumber<int32_t>::Sto(xml_tools::ValueOf(inAttribute), nullptr, 0);
}

// An index byte: std::stoul's reading, as IntegerOf's errors; a number beyond a byte is refused
// naming the attribute rather than wrapped onto another index.
uint8_t IndexByteOf(const Attribute& inAttribute)
{
    const std::string_view text = xml_tools::ValueOf(inAttribute);
    const unsigned long value = CNumber<unsigned long>::Sto(text);
    if (value > std::numeric_limits<uint8_t>::max())
        VELMORA_THROW(WholeNumber<uint8_t>::Describe(text, xml_tools::DescribeAttribute(inAttribute),
                                                     NumberTextError::kOutOfRange));
    return static_cast<uint8_t>(value);
}

// An unsigned decimal number as std::stoul reads it: the number the text starts with, "-3" wrapped
// into unsigned long as C does; nothing converted or beyond unsigned long gives no value.
CReading<unsigned long> UnsignedOf(const std::string& inText)
{
    return CNumber<unsigned long>::Strto(inText);
}

// A hardware item number: mItemId and mItemIds hold signed 32-bit values, so a larger one (a
// wrapped "-3" among them) is refused rather than turned into another item.
std::optional<int32_t> ItemIdOf(const std::string& inText)
{
    const std::optional<unsigned long> value = UnsignedOf(inText).Checked();
    if (!value || *value > static_cast<unsigned long>(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(*value);
}

// "0x" then pairs of hexadecimal digits become those bytes (an odd count gives nothing); other
// texts stay as they are.
std::string ValueBytes(const std::string& inText)
{
    if (inText.rfind("0x", 0) != 0)
        return inText;
    const std::vector<uint8_t> bytes = HexStringToBytes(std::string_view(inText).substr(2));
    return std::string(bytes.begin(), bytes.end());
}

// Reads the action declarations of one controller; every message starts with its name.
class ActionReader
{
public:
    ActionReader(MidiControllerDesc& ioDesc, const OutputMidiManager::ParamLookup& inParams)
        : mDesc(ioDesc), mParams(inParams)
    {
    }

    // The controller's "action", "actions" and "flags" children; throws at the first error.
    void ParseControllerActions(const Node& inController)
    {
        for (const Node* node = inController.first_node("action"); node != nullptr; node = node->next_sibling("action"))
            ReadAction(*node);
        for (const Node* node = inController.first_node("actions"); node != nullptr;
             node = node->next_sibling("actions"))
            ReadActions(*node);
        for (const Node* node = inController.first_node("flags"); node != nullptr; node = node->next_sibling("flags"))
            ReadFlags(*node);
    }

private:
    struct Declared
    {
        HWActionType mType;
        int32_t mSubCommand;
        uint64_t mVersion;
    };

    [[noreturn]] void Fail(const std::string& inText) const { VELMORA_THROW(mDesc.mName + inText); }

    // The declared type and sub-command ("subcommandid", -1 when absent).
    std::pair<HWActionType, int32_t> ParseActionType(const Node& inNode) const
    {
        const std::string type = ValueOf(Required(inNode, "type", mDesc.mName));
        const auto found = std::find(kHWActionTypeNames.begin(), kHWActionTypeNames.end(), type);
        if (found == kHWActionTypeNames.end())
            Fail(": Unknown midi message type '" + type + "'");
        const Attribute* sub = inNode.first_attribute("subcommandid");
        return {static_cast<HWActionType>(found - kHWActionTypeNames.begin()), sub != nullptr ? IntegerOf(*sub) : -1};
    }

    // The protocol version the type is declared for, which must have an encoder.
    uint64_t ParseActionVersion(const Node& inNode, HWActionType inType) const
    {
        const std::string text = ValueOf(Required(inNode, "version", mDesc.mName));
        const CReading<unsigned long> version = UnsignedOf(text);
        if (!version)
            Fail(": Bad version for action node: '" + text + "'");
        if (version.mOutOfRange || version.mValue < 1 || version.mValue > kMaxHWProtocolVersion)
            Fail(": Bad version for action node: '" + text + "'. Max version is " +
                 std::to_string(kMaxHWProtocolVersion));
        if (FindItemEncoder(static_cast<uint64_t>(inType), version.mValue) == nullptr)
            Fail(": Action '" + AttributeText(inNode, "type") + "' not supported by protocol version " +
                 std::to_string(version.mValue));
        return version.mValue;
    }

    // Type, sub-command and version; the types without a version are read as version 1.
    Declared ReadDeclaration(const Node& inNode) const
    {
        const auto [type, subCommand] = ParseActionType(inNode);
        if (type == HWActionType::SendCurrentValues || type == HWActionType::Rpn || type == HWActionType::Nrpn)
            return {type, subCommand, 1};
        return {type, subCommand, ParseActionVersion(inNode, type)};
    }

    static bool AtInitForbidden(HWActionType inType)
    {
        return inType == HWActionType::Lcd || inType == HWActionType::SoftConnect;
    }

    uint32_t ParseActionParam(const Node& inNode) const
    {
        const std::string name = ValueOf(Required(inNode, "param", mDesc.mName));
        const uint32_t id = mParams.mIdFromName ? mParams.mIdFromName(name) : kNoId;
        if (id == kNoId)
            Fail(": bad parameter name: " + name);
        return id;
    }

    void ReadAction(const Node& inNode)
    {
        const Declared declared = ReadDeclaration(inNode);
        HWAction action;
        if (inNode.first_attribute("init") != nullptr)
        {
            if (AtInitForbidden(declared.mType))
                Fail(": lcd or soft_connect action can't be done at init.");
            ParseActionAttributes(inNode, action, declared);
            mDesc.mInitActions.push_back(std::move(action));
        }
        else if (inNode.first_attribute("on_close") != nullptr)
        {
            ParseActionAttributes(inNode, action, declared);
            mDesc.mCloseActions.push_back(std::move(action));
        }
        else if (inNode.first_attribute("param") != nullptr)
        {
            const uint32_t id = ParseActionParam(inNode);
            if (mDesc.mParamActions.count(id) != 0)
                Fail(": param " + AttributeText(inNode, "param") + " has been assigned twice.");
            action.mParamId = id;
            ParseActionAttributes(inNode, action, declared);
            mDesc.mParamActions.emplace(id, std::move(action));
        }
        else
            VELMORA_THROW("  " + mDesc.mName +
                          ": single action node requires \"init\" \"on_close\" or \"param\" attribute.\n"
                          "  Did you mean \"actions\" instead of \"action\" ?\n");
    }

    void ReadActions(const Node& inNode)
    {
        const Declared declared = ReadDeclaration(inNode);
        uint8_t index = 255;
        if (const Attribute* attribute = inNode.first_attribute("index"))
            index = IndexByteOf(*attribute);
        if (inNode.first_attribute("init") != nullptr || inNode.first_attribute("on_close") != nullptr ||
            inNode.first_attribute("param") != nullptr)
            VELMORA_THROW("  " + mDesc.mName +
                          ": actions node can't have \"init\" \"on_close\" or \"param\" attribute (must be child "
                          "nodes).\n  Did you mean \"action\" instead of \"actions\" ?\n");
        for (const Node* child = inNode.first_node("param"); child != nullptr; child = child->next_sibling("param"))
        {
            const uint32_t id = ParseActionParam(*child);
            if (mDesc.mParamActions.count(id) != 0)
                Fail(": paramid " + std::to_string(id) + " have been assigned two times.");
            HWAction action;
            action.mIndex = index;
            action.mParamId = id;
            ParseActionAttributes(*child, action, declared);
            mDesc.mParamActions.emplace(id, std::move(action));
        }
        for (const Node* child = inNode.first_node("control"); child != nullptr; child = child->next_sibling("control"))
        {
            Required(*child, "control", mDesc.mName);
            const double number = XMLUtils::GetAttributeNumber("control", child).value_or(0.0);
            if (!std::isfinite(number) || number < 0.0 || number > 4294967295.0)
                Fail(": cc " + AttributeText(*child, "control") + " is not a controller number.");
            const auto cc = static_cast<uint32_t>(number);
            if (mDesc.mControlActions.count(cc) != 0)
                Fail(": cc " + std::to_string(cc) + " has been assigned twice.");
            HWAction action;
            action.mIndex = index;
            action.mCC = cc;
            action.mOnlyIfChanged = true;
            ParseActionAttributes(*child, action, declared);
            mDesc.mControlActions.emplace(cc, std::move(action));
        }
        if (inNode.first_node("init") != nullptr && AtInitForbidden(declared.mType))
            Fail(": lcd, display_value or soft_connect action can't be done at init.");
        for (const Node* child = inNode.first_node("init"); child != nullptr; child = child->next_sibling("init"))
        {
            HWAction action;
            ParseActionAttributes(*child, action, declared);
            mDesc.mInitActions.push_back(std::move(action));
        }
        for (const Node* child = inNode.first_node("on_close"); child != nullptr;
             child = child->next_sibling("on_close"))
        {
            HWAction action;
            ParseActionAttributes(*child, action, declared);
            mDesc.mCloseActions.push_back(std::move(action));
        }
    }

    void ReadFlags(const Node& inNode)
    {
        static constexpr std::array<const char*, 10> kNames{"display_values",
                                                            "can_select_filtering_mode",
                                                            "fix_browsing_params",
                                                            "lock_in_category",
                                                            "add_back_button_in_category",
                                                            "select_first_preset_on_category_change",
                                                            "dont_display_like_animation",
                                                            "include_all_type_subtype",
                                                            "include_all_type_subtype_only_on_controller",
                                                            "singleinstance_link"};
        for (size_t bit = 0; bit < kNames.size(); ++bit)
            if (const Attribute* attribute = inNode.first_attribute(kNames[bit]))
            {
                if (xml_tools::AttributeToBool(attribute, inNode.name()))
                    mDesc.mFlags |= uint64_t{1} << bit;
                else
                    mDesc.mFlags &= ~(uint64_t{1} << bit);
            }
    }

    void ParseActionAttributes(const Node& inNode, HWAction& ioAction, const Declared& inDeclared) const
    {
        const HWActionType type = inDeclared.mType;
        const std::string typeText = AttributeText(inNode, "type");
        const bool noFixedValue = type == HWActionType::Lcd || type == HWActionType::SendCurrentValues ||
                                  type == HWActionType::SetLedColorString || type == HWActionType::SoftConnect;
        const bool noItem =
            type == HWActionType::Lcd || type == HWActionType::SendCurrentValues || type == HWActionType::SoftConnect;
        ioAction.mType = static_cast<uint64_t>(type);
        ioAction.mVersion = inDeclared.mVersion;
        ioAction.mSubCommandId = inDeclared.mSubCommand;

        ioAction.mOnValue = -1;
        if (const Attribute* onValue = inNode.first_attribute("onvalue"))
        {
            if (noFixedValue)
                Fail(": " + typeText + ": can't have 'onvalue' attribute.");
            const std::string text = ValueOf(*onValue);
            int32_t value = 0;
            try
            {
                value = IntegerOf(*onValue);
            }
            catch (const std::exception&)
            {
                Fail(": Bad onvalue: " + text);
            }
            if (value < 0 || value > 127)
                Fail(": onvalue must be between 0 and 127.");
            ioAction.mOnValue = value;
        }
        if (BoolOr(inNode, "senddiscreteval", false))
        {
            if (noFixedValue)
                Fail(": " + typeText + ": can't have 'senddiscreteval' attribute.");
            if (ioAction.mOnValue != -1)
                Fail(": can't have both 'onvalue' and 'senddiscreteval'.");
            if (ioAction.mParamId == kNoId)
                Fail(": 'senddiscreteval' needs a param.");
            ioAction.mNbDiscreteValues = mParams.mItemCount ? mParams.mItemCount(ioAction.mParamId) : 0;
            if (ioAction.mNbDiscreteValues <= 0)
                Fail(": 'senddiscreteval' needs a parameter with items.");
        }
        const bool anyTransmit = inNode.first_attribute("transmitfromcc") != nullptr ||
                                 inNode.first_attribute("transmitfromrpn") != nullptr ||
                                 inNode.first_attribute("transmitfromother") != nullptr;
        if (BoolOr(inNode, "onlyfromcc", false))
        {
            if (anyTransmit)
                Fail(": onlyfromcc can't be used with transmitfromcc, transmitfromrpn or transmitfromother.");
            ioAction.mTransmitFromCC = true;
            ioAction.mTransmitFromRPN = false;
            ioAction.mTransmitFromOther = false;
        }
        else
        {
            ioAction.mTransmitFromCC = BoolOr(inNode, "transmitfromcc", ioAction.mTransmitFromCC);
            ioAction.mTransmitFromRPN = BoolOr(inNode, "transmitfromrpn", ioAction.mTransmitFromRPN);
            ioAction.mTransmitFromOther = BoolOr(inNode, "transmitfromother", ioAction.mTransmitFromOther);
        }
        ioAction.mOnlyIfChanged = BoolOr(inNode, "onlyifchanged", ioAction.mOnlyIfChanged);
        ioAction.mAsync = BoolOr(inNode, "async", ioAction.mAsync);

        ReadItems(inNode, ioAction, typeText, noItem);

        if (const Attribute* index = inNode.first_attribute("index"))
        {
            if (type != HWActionType::SetProperty)
                Fail(": action " + typeText + " does not support 'index' attribute");
            ioAction.mIndex = IndexByteOf(*index);
        }
        ReadValues(inNode, ioAction, typeText);
    }

    // The parameter's item count when it is discrete and there is an edit controller.
    std::optional<int32_t> DiscreteItems(uint32_t inParamId) const
    {
        if (inParamId == kNoId || !mParams.mItemCount)
            return std::nullopt;
        const int32_t count = mParams.mItemCount(inParamId);
        return count > 0 ? std::optional<int32_t>(count) : std::nullopt;
    }

    void ReadItems(const Node& inNode, HWAction& ioAction, const std::string& inType, bool inNoItem) const
    {
        const Attribute* itemId = inNode.first_attribute("itemid");
        const Node* item = inNode.first_node("item");
        const Node* multiple = inNode.first_node("multiple_item");
        const bool isParam = IsNodeNamed(inNode, "param");
        const std::string where =
            isParam ? ": action on param " + AttributeText(inNode, "param") : std::string(": action on init ");
        if (inNoItem)
        {
            if (itemId != nullptr || item != nullptr || multiple != nullptr)
                Fail(": " + inType + " action can't have an itemid attribute or a list of items.'");
            return;
        }
        if (itemId != nullptr && (item != nullptr || multiple != nullptr))
            Fail(where + ": can't have an itemid attribute and a list of items'");
        if (itemId != nullptr)
        {
            const std::string text = ValueOf(*itemId);
            const std::optional<int32_t> value = ItemIdOf(text);
            if (!value)
                Fail(": Bad itemid: " + text);
            ioAction.mItemId = *value;
        }
        else if (item != nullptr)
        {
            for (; item != nullptr; item = item->next_sibling("item"))
                ParseActionItem(*item, ioAction);
            if (const std::optional<int32_t> count = DiscreteItems(ioAction.mParamId);
                count && static_cast<size_t>(*count) != ioAction.mItemIds.size())
                Fail(": nb items (" + std::to_string(ioAction.mItemIds.size()) + ") MUST BE EQUAL to param nb items (" +
                     std::to_string(*count) + ")");
        }
        else if (multiple != nullptr)
        {
            ioAction.mUseMultipleItems = true;
            for (; multiple != nullptr; multiple = multiple->next_sibling("multiple_item"))
                ParseActionItem(*multiple, ioAction);
        }
        else
            Fail(where + ": must have either an itemid attribute or a list of items'");
    }

    void ParseActionItem(const Node& inItem, HWAction& ioAction) const
    {
        const Attribute* off = inItem.first_attribute("all_items_off");
        const Attribute* itemId = inItem.first_attribute("itemid");
        if ((off != nullptr) == (itemId != nullptr))
            Fail(": must have EITHER an itemid=Item HW or all_items_off='1' (all others items are off)");
        if (off != nullptr)
        {
            if (ValueOf(*off) != "1")
                Fail(": noitem=1 is the only syntax enabled with attribute all_items_off");
            ioAction.mItemIds.push_back(0);
            return;
        }
        const std::string text = ValueOf(*itemId);
        const std::optional<int32_t> value = ItemIdOf(text);
        if (!value)
            Fail(": Bad itemid: " + text);
        if (*value == 0)
            Fail(": cannot have itemid=0. You must use all_items_off='1' (all others items are off)");
        ioAction.mItemIds.push_back(*value);
    }

    void ReadValues(const Node& inNode, HWAction& ioAction, const std::string& inType) const
    {
        const Node* value = inNode.first_node("value");
        if (value == nullptr)
            return;
        if (inNode.first_attribute("param") == nullptr)
            Fail(": action " + inType + " on param - missing parameter attribute.");
        if (ioAction.GetType() != HWActionType::SetLedColorString)
            Fail(": action " + inType + " don't support group values.");
        for (; value != nullptr; value = value->next_sibling("value"))
        {
            const Attribute* text = value->first_attribute("string");
            if (text == nullptr)
                Fail(": action " + inType + "value node only support string values for now.'");
            ioAction.mValues.push_back(ValueBytes(ValueOf(*text)));
        }
        if (const std::optional<int32_t> count = DiscreteItems(ioAction.mParamId);
            count && static_cast<size_t>(*count) != ioAction.mValues.size())
            Fail(": Param values nb items (" + std::to_string(ioAction.mValues.size()) +
                 ") MUST BE EQUAL to param (id=" + std::to_string(ioAction.mParamId) +
                 ", itemid=" + std::to_string(ioAction.mItemId) + ") nb items (" + std::to_string(*count) + ")");
    }

    MidiControllerDesc& mDesc;
    const OutputMidiManager::ParamLookup& mParams;
};

std::vector<std::string> CommaList(const Node& inNode, const char* inName)
{
    const Attribute* attribute = inNode.first_attribute(inName);
    return attribute != nullptr ? SplitString(ValueOf(*attribute), ",", SplitMode::AnyCharacter)
                                : std::vector<std::string>{};
}

void ReadStandalone(const Node& inNode, OutputMidiManager::StandaloneSettings& ioSettings)
{
    const Attribute* enable = inNode.first_attribute("enablemidioutput");
    if (enable != nullptr)
        ioSettings.mEnableMidiOutput = xml_tools::AttributeToBool(enable, inNode.name());
    const Attribute* all = inNode.first_attribute("openallports");
    const Attribute* inputs = inNode.first_attribute("openallinputs");
    const Attribute* outputs = inNode.first_attribute("openalloutputs");
    if (all != nullptr)
    {
        if (inputs != nullptr || outputs != nullptr)
            VELMORA_THROW("<standalone> node : Can't use both openallports and (openallinputs or openalloutputs)");
        ioSettings.mOpenAllInputs = ioSettings.mOpenAllOutputs = xml_tools::AttributeToBool(all, inNode.name());
    }
    else
    {
        if (inputs != nullptr)
            ioSettings.mOpenAllInputs = xml_tools::AttributeToBool(inputs, inNode.name());
        if (outputs != nullptr)
            ioSettings.mOpenAllOutputs = xml_tools::AttributeToBool(outputs, inNode.name());
        if (ioSettings.mOpenAllOutputs)
        {
            if (enable != nullptr && !ioSettings.mEnableMidiOutput)
                VELMORA_THROW("<standalone> node : openalloutputs=\"1\" and enablemidioutput=\"0\" are incompatible.");
            ioSettings.mEnableMidiOutput = true;
        }
    }
    ioSettings.mExcludedMidiOutputs = CommaList(inNode, "excludedmidioutputs");
    ioSettings.mExcludedMidiInputs = CommaList(inNode, "excludedmidiinputs");
    ioSettings.mMidiOutputs = CommaList(inNode, "midioutputs");
    ioSettings.mMidiInputs = CommaList(inNode, "midiinputs");
}

} // namespace

void OutputMidiManager::ParseControllerNodes(const rapidxml::xml_node<>& inRoot, const std::string& inPath,
                                             const ParamLookup& inParams)
{
    for (const Node* node = inRoot.first_node("controller"); node != nullptr; node = node->next_sibling("controller"))
    {
        const std::string name = ValueOf(Required(*node, "name", inPath));
        const std::string prefix = inPath + ": " + name;
        if (node->first_attribute("outputname") != nullptr)
            VELMORA_THROW(prefix + " : outputname is not supported on the main <controller> node. Please use one "
                                   "<device> node per inputname/outputname pair.");
        MidiControllerDesc desc;
        desc.mName = name;
        desc.mSubstr = BoolOr(*node, "substr", false);
        if (const Attribute* patch = node->first_attribute("patchid_setvalues"))
            desc.mPatchIdSetValues = IntegerOf(*patch);
        if (const Attribute* patch = node->first_attribute("patchid_global"))
            desc.mPatchIdGlobal = IntegerOf(*patch);
        for (const Attribute* a = node->first_attribute("midiname"); a != nullptr; a = a->next_attribute("midiname"))
            desc.mOutputNames.push_back(ValueOf(*a));
        for (const Attribute* a = node->first_attribute("inputname"); a != nullptr; a = a->next_attribute("inputname"))
            desc.mInputNames.push_back(ValueOf(*a));
        if (node->first_attribute("inputname") == nullptr)
            desc.mInputNames = desc.mOutputNames;
        if (desc.mInputNames.size() != desc.mOutputNames.size())
            VELMORA_THROW(prefix + " : there must be as much midi input names as output names.(or don't give any "
                                   "input name to use the same as output).");
        for (const Node* device = node->first_node("device"); device != nullptr;
             device = device->next_sibling("device"))
        {
            const Attribute* midiName = device->first_attribute("midiname");
            const Attribute* outputName = device->first_attribute("outputname");
            const Attribute* inputName = device->first_attribute("inputname");
            const std::string combination =
                " : In device nodes, you must give both outputname and inputname, or just midiname by itself.";
            if ((midiName != nullptr) == (outputName != nullptr))
                VELMORA_THROW(prefix + combination);
            const std::string output = ValueOf(midiName != nullptr ? *midiName : *outputName);
            if (output.empty())
                VELMORA_THROW(prefix + " : output name required in device node.");
            if ((inputName != nullptr && midiName != nullptr) || (outputName != nullptr && inputName == nullptr))
                VELMORA_THROW(prefix + combination);
            for (const char* attribute : {"outputname", "inputname", "midiname"})
                if (const Attribute* first = device->first_attribute(attribute);
                    first != nullptr && first->next_attribute(attribute) != nullptr)
                    VELMORA_THROW(prefix + " : device node can have only 1 input name and 1 output name.");
            desc.mOutputNames.push_back(output);
            desc.mInputNames.push_back(inputName != nullptr ? ValueOf(*inputName) : output);
        }
        if (desc.mOutputNames.empty())
            VELMORA_THROW(prefix + " : You must give at least 1 output name (the prefered way is to have a <device> "
                                   "node for each outputname + inputname).");
        desc.mOpenOutput = BoolOr(*node, "openoutput", true);
        BoolOr(*node, "synth", false);
        desc.mSleepBetweenMessages = BoolOr(*node, "sleep_between_messages", true);
        if (const Attribute* forward = node->first_attribute("midiforward"))
        {
            const std::string value = ValueOf(*forward);
            if (value == "1" || value == "all")
                desc.mMidiForward = 1;
            else if (value == "parts")
                desc.mMidiForward = 2;
            else if (value != "0")
                VELMORA_THROW(inPath + ": midiforward: expected (0/1/all/parts), got '" + value + "'.");
        }
        mControllers.push_back(std::move(desc));
        ActionReader(mControllers.back(), inParams).ParseControllerActions(*node);
    }
}

void OutputMidiManager::ReadControllersOf(const std::string& inFile, const std::string& inPath,
                                          const ParamLookup& inParams)
{
    rapidxml::xml_document<> document;
    std::string buffer;
    const Node* root = nullptr;
    if (xml_tools::ParseFile(inFile, document, buffer))
        root = document.first_node("rootnode");
    // Nothing to add from a missing or empty file; the main file's controllers stand.
    if (root == nullptr)
    {
        VLOG_IN("LoadMIDIControllers", "midi", CLog::kError, inFile, ": no controllers read (missing or empty file)");
        return;
    }
    ParseControllerNodes(*root, inPath, inParams);
}

std::string OutputMidiManager::IncludedFile(std::string inIncluding, const std::string& inName)
{
    while (!inIncluding.empty() && (inIncluding.back() == '/' || inIncluding.back() == '\\'))
        inIncluding.pop_back();
    // A bare file name is read from the current folder, as the including file was.
    const size_t slash = inIncluding.rfind('/');
    return slash == std::string::npos ? inName : inIncluding.substr(0, slash) + "/" + inName;
}

std::string OutputMidiManager::GetProductFile() const
{
    return mProductFile ? *mProductFile : DefaultProductFile();
}

std::string OutputMidiManager::DefaultProductFile()
{
    // A missing shared folder is an ordinary answer, asked by every instance: no exception for it.
    const std::optional<std::string> shared = Resources::GetInstance().TryGetSharedFolder();
    if (!shared)
        return {};
    try
    {
        return *shared + "/controllers/" + JuceVelmoraLib::GetInstrumentNameFromKey(kProductInstrumentKey, true) +
               ".xml";
    }
    catch (const std::exception&)
    {
        return {};
    }
}

bool OutputMidiManager::LoadMIDIControllers(const rapidxml::xml_node<>* inRoot, const std::string& inPath,
                                            const ParamLookup& inParams)
{
    mControllers.clear();
    AcquirePort();
    std::unique_ptr<IMidiOutputPort> old = std::move(mPort);
    ReleasePort();
    old.reset();
    mCurrentControllerName.clear();
    if (inRoot == nullptr)
    {
        VLOG_AT("midi", CLog::kError, " Error on opening XML file : ", inPath);
        return false;
    }
    if (inRoot->first_node("controller") == nullptr)
    {
        VLOG_AT("midi", CLog::kInfo, inPath, ": no output midi config.");
        return false;
    }
    const Node* defaultNode = xml_tools::CheckRequiredNode(inRoot->first_node("defaultcontroller"), __FILE__, __LINE__,
                                                           "defaultcontroller", inPath);
    const std::string defaultName = ValueOf(Required(*defaultNode, "name", inPath));

    mStandalone = StandaloneSettings{};
    mStandalone.mOpenAllInputs = BoolOr(*defaultNode, "standaloneopenallinputs", false);
    if (const Node* standalone = inRoot->first_node("standalone"))
        ReadStandalone(*standalone, mStandalone);

    ParseControllerNodes(*inRoot, inPath, inParams);
    for (const Node* include = inRoot->first_node("include"); include != nullptr;
         include = include->next_sibling("include"))
        ReadControllersOf(IncludedFile(inPath, ValueOf(Required(*include, "controllers", inPath))), inPath, inParams);
    if (const std::string product = GetProductFile(); !product.empty() && std::filesystem::exists(product))
        ReadControllersOf(product, inPath, inParams);

    if (&FindController(defaultName) == &mDefaultController)
    {
        MidiControllerDesc desc;
        desc.mName = defaultName;
        mControllers.push_back(std::move(desc));
    }
    const std::string stored = mStoredControllerName ? mStoredControllerName() : std::string();
    SelectController(stored.empty() ? defaultName : stored);
    return true;
}

bool OutputMidiManager::LoadMIDIControllersFromFile(const std::string& inPath, const ParamLookup& inParams)
{
    rapidxml::xml_document<> document;
    std::string buffer;
    try
    {
        const Node* root = xml_tools::ParseFile(inPath, document, buffer) ? document.first_node("rootnode") : nullptr;
        return LoadMIDIControllers(root, inPath, inParams);
    }
    catch (const std::exception& error)
    {
        // Every failure, bad numbers included, takes this one path.
        VLOG("midi", CLog::kError, "Error when parsing xml file: ", error.what());
        LoadMIDIControllers(nullptr, inPath, inParams);
        if (const auto* known = dynamic_cast<const CException*>(&error))
            throw *known;
        VELMORA_THROW(inPath + ": " + error.what());
    }
}

bool OutputMidiManager::SelectController(const std::string& inName)
{
    const juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || !messages->isThisTheMessageThread())
        return false;
    std::string input;
    std::string output;
    const MidiControllerDesc& description = FindController(inName);
    return SetCurrentController(description, ListDevicesFor(description), input, output) != 0;
}

} // namespace Velmora::WrapperLib
