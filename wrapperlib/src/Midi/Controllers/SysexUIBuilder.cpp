#include "Midi/Controllers/SysexUIBuilder.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/Sorvik3/SV3ComponentTags.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexTabGroup.h"
#include "Midi/Controllers/SysexUIBuilderUtils.h"
#include "Midi/OutputHWManager.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_nesting.h"
#include "basictools/xml_tools.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <unordered_map>
#include <vector>

namespace Velmora::WrapperLib {

namespace {

using XmlNode = SysexUIBuilder::XmlNode;

constexpr uint64_t kXmlFile = SysexUIBuilder::HashTag("xmlfile");
constexpr uint64_t kColor = SysexUIBuilder::HashTag("color");
constexpr uint64_t kDouble = SysexUIBuilder::HashTag("double");
constexpr uint64_t kString = SysexUIBuilder::HashTag("string");
constexpr uint64_t kActions = SysexUIBuilder::HashTag("actions");
constexpr uint64_t kConnect = SysexUIBuilder::HashTag("connect");
constexpr uint64_t kMultiConnect = SysexUIBuilder::HashTag("multi_connect");
constexpr uint64_t kTabGroup = SysexUIBuilder::HashTag("tab_group");
constexpr uint64_t kSrc = SysexUIBuilder::HashTag("src");
constexpr uint64_t kDest = SysexUIBuilder::HashTag("dest");

std::string_view NameOf(const XmlNode& inNode)
{
    return {inNode.name(), inNode.name_size()};
}

std::string_view ValueOf(const rapidxml::xml_attribute<>& inAttribute)
{
    return {inAttribute.value(), inAttribute.value_size()};
}

std::unordered_map<uint64_t, SysexUIBuilder::ComponentFactory>& ComponentFactories()
{
    static std::unordered_map<uint64_t, SysexUIBuilder::ComponentFactory> factories = []
    {
        std::unordered_map<uint64_t, SysexUIBuilder::ComponentFactory> made = {
            {SysexUIBuilder::HashTag("syxcomponent"), [](const XmlNode&, const std::string& inTitle, SysexShared&)
             { return std::make_unique<SysexComponent>(inTitle); }},
        };
        for (auto& [tag, factory] : SV3ComponentFactories())
            made[SysexUIBuilder::HashTag(tag)] = std::move(factory);
        return made;
    }();
    return factories;
}

std::unordered_map<uint64_t, SysexUIBuilder::ActionFactory>& ActionFactories()
{
    static std::unordered_map<uint64_t, SysexUIBuilder::ActionFactory> factories = {
        {kTabGroup,
         [](const XmlNode& inElement, const std::string& inTitle, SysexShared& ioShared)
         {
             auto group = std::make_unique<SysexTabGroup>(inTitle);
             group->ParseControllerChild(inElement, ioShared);
             return std::unique_ptr<ISysexAction>(std::move(group));
         }},
    };
    return factories;
}

template <class Map, class Factory> void Register(Map& ioMap, std::string_view inTag, Factory inFactory)
{
    if (inFactory)
        ioMap[SysexUIBuilder::HashTag(inTag)] = std::move(inFactory);
    else
        ioMap.erase(SysexUIBuilder::HashTag(inTag));
}

std::string RequiredText(const XmlNode& inNode, std::string_view inName, SysexShared& ioShared)
{
    return XMLUtils::GetRequiredStringAttribute(ioShared, inName, inNode);
}

std::string CannotConnect(std::string_view inPrefix, const std::string& inSignal, const std::string& inSource,
                          const std::string& inSlot, const std::string& inDestination)
{
    return std::string(inPrefix) + "Cannot connect signal " + inSignal + " from component  (" + inSource +
           ") to slot " + inSlot + " for component (" + inDestination + ")";
}

void BuildMultiConnect(const XmlNode& inElement, SysexShared& ioShared)
{
    const std::string signal = RequiredText(inElement, "signal", ioShared);
    const std::string slot = RequiredText(inElement, "slot", ioShared);
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    for (const XmlNode* child = inElement.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const uint64_t tag = SysexUIBuilder::HashTag(NameOf(*child));
        const auto* name = XMLUtils::GetAttribute("name", child);
        if ((tag != kSrc && tag != kDest) || name == nullptr)
            VELMORA_THROW("[SYXML][multi_connect] Unknown node " + std::string(NameOf(*child)) +
                          ", or missing name attribute");
        (tag == kSrc ? sources : destinations).push_back(ioShared.BasicShared::SubstituteConstants(ValueOf(*name)));
    }
    if (sources.empty() || destinations.empty())
        VELMORA_THROW("[SYXML][multi_connect] Missing sources or destinations");
    for (const std::string& source : sources)
        for (const std::string& destination : destinations)
        {
            if (source == destination)
                continue;
            DeclarativeUI::Signals* from = ioShared.GetSignals(source);
            DeclarativeUI::Slots* to = ioShared.GetSlots(destination);
            if (!DeclarativeUI::SignalConnector(*from, *to).CheckConnection(signal, slot))
                VELMORA_THROW(CannotConnect("[SYXML][multi_connect] ", signal, source, slot, destination));
        }
}

} // namespace

void SysexUIBuilder::RegisterComponent(std::string_view inTag, ComponentFactory inFactory)
{
    Register(ComponentFactories(), inTag, std::move(inFactory));
}

void SysexUIBuilder::RegisterAction(std::string_view inTag, ActionFactory inFactory)
{
    Register(ActionFactories(), inTag, std::move(inFactory));
}

bool SysexUIBuilder::BuildSysexBrowserFromFile(const std::string& inPath, SysexShared& ioShared)
{
    std::string text;
    try
    {
        text = ReadFileToString(inPath);
    }
    catch (const std::exception& error)
    {
        VLOG_AT("controllers", CLog::kError, ": [SYXML] File error: ", error.what());
        return false;
    }
    catch (...)
    {
        VLOG_AT("controllers", CLog::kError, ": [SYXML] Unknown error");
        return false;
    }
    return BuildSysexBrowserFromXML(std::move(text), inPath, ioShared);
}

bool SysexUIBuilder::BuildSysexBrowserFromXML(std::string inText, const std::string& inPath, SysexShared& ioShared)
{
    try
    {
        if (inText.empty())
            VELMORA_THROW("Failed to parse file: " + inPath + "\nwith message: \"empty description\"");
        if (!xml_tools::IsXmlNestingWithin(inText))
            VELMORA_THROW("Failed to parse file: " + inPath + "\nwith message: \"elements nested too deeply\"");
        xml_tools::XmlDocumentHolder holder;
        holder.Parse(std::move(inText), inPath);
        const XmlNode* root = nullptr;
        for (const XmlNode* node = holder.GetDocument().first_node(); node != nullptr; node = node->next_sibling())
            if (node->type() == rapidxml::node_element && NameOf(*node) == "rootnode")
            {
                root = node;
                break;
            }
        if (root == nullptr)
        {
            VLOG_AT("controllers", CLog::kError, " Error on opening XML document ", inPath);
            return false;
        }
        XMLUtils::AddDoubleConstant(ioShared, "IS_QUILLBAY", true, 0.0);
        if (const XmlNode* constants = root->first_node("constants"))
            BuildConstantsNode(*constants, ioShared);
        const XmlNode* components = root->first_node("syxcomponents");
        xml_tools::CheckRequiredNode(components, SourceLocationWithoutExtension(__FILE__), __LINE__, "syxcomponents");
        SysexComponent& treeRoot = *ioShared.mRoot;
        SysexUIBuilderUtils::ParseCommonAttributes(*components, treeRoot, ioShared);
        BuildSysexComponentsNode(*components, treeRoot, 0, ioShared);
        if (const XmlNode* actions = root->first_node("actions"))
            SysexUIBuilderUtils::ForEachChild(*actions, ioShared,
                                              [&](const XmlNode& inChild) { BuildActionsNode(inChild, ioShared); });
        for (const auto& [title, component] : ioShared.mComponents)
            component->PostBuild(ioShared);
        for (const auto& [title, action] : ioShared.mActions)
            action->PostBuild(ioShared);
        return true;
    }
    catch (const std::exception& error)
    {
        VLOG_AT("controllers", CLog::kError, ": [SYXML] Error on parse file ", inPath, " : ", error.what());
    }
    catch (...)
    {
        VLOG_AT("controllers", CLog::kError, ": [SYXML] Error on parse file ", inPath);
    }
    return false;
}

void SysexUIBuilder::BuildConstantsNode(const XmlNode& inNode, SysexShared& ioShared)
{
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const uint64_t tag = HashTag(NameOf(*child));
        if (tag == kXmlFile)
            VELMORA_THROW("[SYXML] No support for xmlfile in constants node.");
        const std::string name(ValueOf(XMLUtils::RequireAttribute("name", child, nullptr)));
        bool ignore = false;
        if (const auto* flag = XMLUtils::GetAttribute("ignore-if-exists", child))
            ignore = xml_tools::AttributeValueToBool(ValueOf(*flag), NameOf(*child), "ignore-if-exists");
        if (tag == kColor)
        {
            const std::string value(ValueOf(XMLUtils::RequireAttribute("value", child, nullptr)));
            XMLUtils::AddColourConstant(ioShared, name, JuceVelmoraLib::AColour::ParseColour(ioShared, value).getARGB(),
                                        ignore);
        }
        else if (tag == kDouble)
        {
            const double value = XMLUtils::GetRequiredAttribute<double>(
                "value", child, nullptr, ioShared.GetDoubleConstants(), std::numeric_limits<double>::max(), "",
                XMLUtils::ContextPrefix::kWhenNotEmpty);
            if (std::isnan(value))
                VELMORA_THROW("[SYXML] Double constant " + name + " is not a number");
            XMLUtils::AddDoubleConstant(ioShared, name, ignore, value);
        }
        else if (tag == kString)
            XMLUtils::AddStringConstant(ioShared, name, RequiredText(*child, "value", ioShared), ignore);
    }
}

void SysexUIBuilder::BuildSysexComponentsNode(const XmlNode& inNode, SysexComponent& ioParent, int inLevel,
                                              SysexShared& ioShared)
{
    SysexUIBuilderUtils::ForEachChild(inNode, ioShared,
                                      [&](const XmlNode& inChild)
                                      { BuildSysexComponentNode(inChild, ioParent, inLevel, ioShared); });
}

void SysexUIBuilder::BuildSysexComponentNode(const XmlNode& inElement, SysexComponent& ioParent, int inLevel,
                                             SysexShared& ioShared)
{
    const std::string title = RequiredText(inElement, "title", ioShared);
    const std::string tag(NameOf(inElement));
    const auto& factories = ComponentFactories();
    const auto factory = factories.find(HashTag(tag));
    if (factory == factories.end())
        VELMORA_THROW("[SYXML] Cannot create component with tag " + tag + ": tag not recognized");
    std::unique_ptr<SysexComponent> made = factory->second(inElement, title, ioShared);
    if (!made)
        VELMORA_THROW("[SYXML] Node does not exist " + tag + " title = '" + title + "' at level " +
                      std::to_string(inLevel) + " ");
    SysexComponent* component = ioParent.AddChild(std::move(made));
    SysexUIBuilderUtils::ParseCommonAttributes(inElement, *component, ioShared);
    if (ioShared.mComponents.contains(title))
        VELMORA_THROW("[SYXML] Component " + title + " already found.");
    ioShared.mComponents[title] = component;
    ioShared.mSignalsByTitle[title] = component;
    ioShared.mSlotsByTitle[title] = component;
    BuildSysexComponentsNode(inElement, *component, inLevel + 1, ioShared);
    component->SetReady();
}

void SysexUIBuilder::BuildActionsNode(const XmlNode& inElement, SysexShared& ioShared)
{
    const uint64_t tag = HashTag(NameOf(inElement));
    if (tag == kActions)
    {
        SysexUIBuilderUtils::ForEachChild(inElement, ioShared,
                                          [&](const XmlNode& inChild) { BuildActionsNode(inChild, ioShared); });
        return;
    }
    if (tag == kConnect)
    {
        std::string signal, source, slot, destination;
        DeclarativeUI::Signals* from = XMLUtils::GetConnectorSource(ioShared, &inElement, signal, source);
        DeclarativeUI::Slots* to = XMLUtils::GetConnectorDestination(ioShared, &inElement, slot, destination);
        if (from == nullptr || to == nullptr ||
            !DeclarativeUI::SignalConnector(*from, *to).CheckConnection(signal, slot))
            VELMORA_THROW(CannotConnect("[SYXML] ", signal, source, slot, destination));
        return;
    }
    if (tag == kMultiConnect)
    {
        BuildMultiConnect(inElement, ioShared);
        return;
    }
    if (tag == kTabGroup)
    {
        const std::string title(ValueOf(XMLUtils::RequireAttribute("title", &inElement, nullptr)));
        const auto& factories = ActionFactories();
        if (const auto factory = factories.find(tag); factory != factories.end())
        {
            std::unique_ptr<ISysexAction> made = factory->second(inElement, title, ioShared);
            if (made)
            {
                ISysexAction* action = made.get();
                ioShared.mOwnedActions.push_back(std::move(made));
                ioShared.mActions[title] = action;
                ioShared.mSignalsByTitle[title] = action;
                ioShared.mSlotsByTitle[title] = action;
                return;
            }
        }
    }
    const std::string title = RequiredText(inElement, "title", ioShared);
    VELMORA_THROW("[SYXML] Unsupported action " + std::string(NameOf(inElement)) + " title = " + title);
}

//--- The manager's entry point.

bool OutputHWManager::BuildSysexBrowser(const std::string& inName, bool inReload)
{
    std::string name = inName;
    if (inReload && mOwnedBrowser)
        name = mOwnedBrowser->GetTitle();
    if (mOwnedBrowser && !inReload && mOwnedBrowser->GetTitle() == inName)
        return true;
    mBrowser = nullptr;
    std::string path;
    // The name becomes part of a file name: it must stay one path component.
    const bool found = IsSinglePathComponent(name + "-generated.xml") &&
                       Resources::GetInstance().FindFile("controllers/browser/" + name + "-generated.xml", path);
    if (!found)
    {
        mOwnedBrowser.reset();
        return true;
    }
    mOwnedBrowser.reset();
    mOwnedBrowser = std::make_unique<SysexComponent>(name);
    mSysexShared = std::make_unique<SysexShared>(this, mHost, mOwnedBrowser.get());
    const bool built = SysexUIBuilder::BuildSysexBrowserFromFile(path, *mSysexShared);
    if (built && mBrowser != nullptr)
        return true;
    if (built)
        VLOG_AT("controllers", CLog::kError, ": Midi Controller Browser not created");
    mOwnedBrowser.reset();
    mBrowser = nullptr;
    return false;
}

} // namespace Velmora::WrapperLib
