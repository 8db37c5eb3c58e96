// The "components" element: the component walk, the widget factory and XML-file components.

#include "jucevelmoralib/src/core/DeclarativeUI/ComponentTemplate.h"
#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/BuilderParts.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CTiming.h"

#include <algorithm>
#include <array>
#include <chrono>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/UIBuilderComponents.cpp"

namespace Velmora::DeclarativeUI {

namespace {

using XmlNode = UIBuilder::XmlNode;

// Elements that belong to their parent widget, which reads them itself.
constexpr std::array<std::string_view, 10> kNotComponents = {
    "graphics", "multiple_params", "input-submenu", "output-submenu", "submenu",
    "signals",  "point",           "content",       "lookandfeel",    "project-save-popup"};

// The instruments whose secondary parts build some rows differently.
constexpr std::string_view kOlderTwoPartInstrument = "Tavola Q";
constexpr std::string_view kToolbarWithoutChildrenInstrument = "Rotan Q";

// The instrument keys whose family builds widgets of its own.
constexpr std::array<uint32_t, 9> kFamilyInstrumentKeys = {47, 71, 77, 78, 82, 84, 86, 96, 101};

// Generated files that a secondary part's builder leaves out, and those it reads without actions.
constexpr std::array<std::string_view, 2> kFilesSkippedBySecondaryParts = {
    "gui_xml/gui-macro-generated.xml", "gui_xml/gui-tuto-instrument-view-generated.xml"};
constexpr std::array<std::string_view, 13> kFilesWithoutActionsForSecondaryParts = {
    "gui_xml/gui-tuto-generated.xml",
    "gui_xml/gui-about-generated.xml",
    "gui_xml/gui-toolbar-generated.xml",
    "gui_xml/KR7-tutorial-generated.xml",
    "gui_xml/gui-side-panel-generated.xml",
    "gui_xml/gui-preset-info-generated.xml",
    "gui_xml/gui-preset-info-overriden.xml",
    "gui_xml/gui-preset-browser-generated.xml",
    "gui_xml/gui-bottom-toolbar-generated.xml",
    "gui_xml/gui-preset-browser-common-generated.xml",
    "gui_xml/gui-preset-browser-common-overriden.xml",
    "gui_xml/gui-preset-browser-with-info-generated.xml",
    "gui_xml/gui-preset-browser-with-info-overriden.xml"};

template <size_t N> bool Contains(const std::array<std::string_view, N>& inList, std::string_view inText)
{
    return std::find(inList.begin(), inList.end(), inText) != inList.end();
}

int64_t NowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Per-tag times are 32-bit sums that wrap rather than overflow.
void AddTime(std::map<std::string, int32_t, std::less<>>& ioTimes, std::string_view inTag, int64_t inMicroseconds)
{
    auto found = ioTimes.find(inTag);
    if (found == ioTimes.end())
        found = ioTimes.emplace(std::string(inTag), 0).first;
    found->second = static_cast<int32_t>(static_cast<uint32_t>(found->second) + static_cast<uint32_t>(inMicroseconds));
}

bool HasChildElement(const XmlNode& inNode)
{
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            return true;
    return false;
}

} // namespace

bool UIBuilder::BuildComponentsNode(const XmlNode& inNode, SmartComponent& ioParent, int32_t inDepth)
{
    auto& constants = mShared.GetDoubleConstants();
    const auto setParentSize = [&]
    {
        constants["PW"] = ioParent.getWidth();
        constants["PH"] = ioParent.getHeight();
    };
    setParentSize();
    UIBuilderUtils::ForEachNode(
        inNode, mShared, {},
        [&](const XmlNode& inChild)
        {
            const std::string_view name = xml_tools::NameOf(inChild);
            if (name == "components")
                BuildComponentsNode(inChild, ioParent, inDepth);
            else if (name != "params")
                BuildComponentNode(inChild, ioParent, inDepth);
            // The child's own children changed the layout constants.
            setParentSize();
            if (const SmartComponent* last = ioParent.GetChild(ioParent.GetLastAddedChildName(), false))
            {
                const juce::Rectangle<int> bounds = last->getBounds();
                constants["PXB"] = bounds.getX();
                constants["PXE"] = bounds.getRight();
                constants["PYB"] = bounds.getY();
                constants["PYE"] = bounds.getBottom();
                constants["PXC"] = bounds.getX() + bounds.getWidth() / 2;
                constants["PYC"] = bounds.getY() + bounds.getHeight() / 2;
            }
        },
        UIBuilderUtils::SetNumericConstants | UIBuilderUtils::TimeArrays);
    return true;
}

void UIBuilder::BuildComponentNode(const XmlNode& inNode, SmartComponent& ioParent, int32_t inDepth)
{
    std::string tag(xml_tools::NameOf(inNode));
    if (tag == "component")
    {
        const XmlNode* style = UIBuilderUtils::GetStyleNode(mShared, inNode.first_attribute("predefined-style"));
        if (const auto* type = XMLUtils::GetAttribute("component", &inNode, style))
        {
            tag = mShared.BasicShared::SubstituteConstants(std::string(xml_tools::ValueOf(*type)));
            if (tag.empty())
                VELMORA_THROW_FILE(
                    "Use of generic component tag <component/> but \" component\" attribute is left empty.");
        }
        else
            tag = "smartcomponent";
    }
    if (mShared.mRecordUsedTags)
        mShared.mUsedTags.insert(tag);
    if (Contains(kNotComponents, tag))
        return;
    if (tag == "xmlfile_component")
    {
        BuildXMLFileComponentNode(ioParent, inDepth, inNode);
        return;
    }
    const int64_t t0 = NowMicroseconds();
    const auto* title = inNode.first_attribute("title");
    if (title == nullptr)
        VELMORA_THROW_FILE(tag +
                           ": Attribute (title) required not defined. Parent: " + ioParent.getName().toStdString());
    const std::string name = mShared.BasicShared::SubstituteConstants(std::string(xml_tools::ValueOf(*title)));
    bool buildChildren = true;
    std::unique_ptr<SmartComponent> widget = CreateWidget(inNode, tag, name, buildChildren);
    if (widget == nullptr)
        throw CException("[XML] " + std::string(4 * static_cast<size_t>(std::max(inDepth, 0)), ' ') + "(" +
                             std::to_string(inDepth) + ") Node not existing " + tag + " title = " + name,
                         "BuildComponentNode", __LINE__);
    SmartComponent& built = *widget;
    AttachComponent(ioParent, std::move(widget), &inNode);
    AddTime(mComponentTimes, tag, NowMicroseconds() - t0);
    if (buildChildren && !BuildComponentsNode(inNode, built, inDepth + 1))
        throw CException("[XML] Error to build children of node " + tag + " title = " + name, "BuildComponentNode",
                         __LINE__);
    const int64_t t2 = NowMicroseconds();
    built.InitAfterBuild();
    built.RefreshState();
    AddTime(mComponentTimes, tag, NowMicroseconds() - t2);
}

std::unique_ptr<SmartComponent> UIBuilder::CreateWidget(const XmlNode& inNode, std::string_view inTag,
                                                        const std::string& inName, bool& ioBuildChildren)
{
    const BuilderParts& parts = GetParts();
    if (!inTag.empty())
        if (const BuilderParts::WidgetTag* known = parts.FindWidgetTag(HashTag(inTag)))
        {
            // The hash alone chooses: the table's own text is what the row and the families read.
            if (!known->mChildPass)
                ioBuildChildren = false;
            return CreateTableWidget(parts, inNode, known->mTag, inName, ioBuildChildren);
        }
    std::unique_ptr<SmartComponent> widget;
    if (CreateSlider(widget, inNode, inTag, inName))
    {
        ioBuildChildren = false;
        return widget;
    }
    if (!mInstrumentName.empty())
    {
        const uint32_t key = JuceVelmoraLib::GetInstrumentKeyFromName(mInstrumentName);
        if (std::find(kFamilyInstrumentKeys.begin(), kFamilyInstrumentKeys.end(), key) != kFamilyInstrumentKeys.end())
            return CreateInstrumentFamilyWidget(inNode, inName, ioBuildChildren);
    }
    return CreateProductWidget(inNode, inName);
}

std::unique_ptr<SmartComponent> UIBuilder::CreateTableWidget(const BuilderParts& inParts, const XmlNode& inNode,
                                                             std::string_view inTag, const std::string& inName,
                                                             bool& ioBuildChildren)
{
    const bool secondary = GetSlotIndex() != 0;
    const auto placeholder = [&]
    {
        ioBuildChildren = false;
        return std::make_unique<SmartComponent>(inName);
    };
    // The older two-part instrument's secondary parts have no save popup of their own.
    if (inTag == "preset-save-popup" && secondary && mInstrumentName == kOlderTwoPartInstrument)
        return placeholder();
    if (inTag == "browser_toolbar_preset")
    {
        // The main part's toolbar may be the product's own.
        if (!secondary)
        {
            if (auto widget = CreateProductWidget(inNode, inName))
                return widget;
        }
        else if (mInstrumentName == kToolbarWithoutChildrenInstrument)
            ioBuildChildren = false;
    }
    const WidgetRequest request{*this, inNode, inTag, inName, ioBuildChildren};
    if (const BuilderParts::Row* row = inParts.FindWidgetRow(HashTag(inTag)))
    {
        // Only a secondary part's builder replaces these panels; the main part's come from the product.
        if (row->mSecondaryPartPlaceholder && secondary)
            return placeholder();
        if (row->mCreate)
            return row->mCreate(request);
    }
    for (const auto& family : inParts.GetWidgetFamilies())
    {
        std::unique_ptr<SmartComponent> widget;
        if (family(request, widget))
            return widget;
    }
    return nullptr;
}

bool UIBuilder::CreateSlider(std::unique_ptr<SmartComponent>& outWidget, const XmlNode& inNode, std::string_view inTag,
                             const std::string& inName)
{
    const auto& slider = GetParts().mSlider;
    // The slider framework never reads whether the children are built: it builds none.
    bool buildChildren = false;
    return slider && slider(WidgetRequest{*this, inNode, inTag, inName, buildChildren}, outWidget);
}

std::unique_ptr<SmartComponent> UIBuilder::CreateInstrumentFamilyWidget(const XmlNode& /*inNode*/,
                                                                        const std::string& /*inName*/,
                                                                        bool& ioBuildChildren)
{
    ioBuildChildren = true;
    return nullptr;
}

std::unique_ptr<SmartComponent> UIBuilder::CreateProductWidget(const XmlNode& /*inNode*/, const std::string& /*inName*/)
{
    return nullptr;
}

void UIBuilder::BuildXMLFileComponentNode(SmartComponent& ioParent, int32_t inDepth, const XmlNode& inNode)
{
    const std::string name = mShared.BasicShared::SubstituteConstants(std::string(
        xml_tools::ValueOf(XMLUtils::RequireAttribute("title", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__))));
    if (HasChildElement(inNode))
        throw CException("XML File component " + name + " Should not have children", "BuildXMLFileComponentNode",
                         __LINE__);
    Performance::ScopedTimer timer("XML File component " + name, CLog::kInfo);
    const std::string file = mShared.BasicShared::SubstituteConstants(std::string(
        xml_tools::ValueOf(XMLUtils::RequireAttribute("filename", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__))));
    if (GetSlotIndex() != 0 && Contains(kFilesSkippedBySecondaryParts, file))
    {
        ioParent.AddSmartChild(std::make_unique<SmartComponent>(name));
        return;
    }
    IncludeGuard depth(mIncludeDepth, file);
    CLog::GetInstance().LogConcat("gui", CLog::kInfo, "Read xmlfilecomponent ", file);
    WithDescriptionResource(file, [&](const XmlNode& inRoot)
                            { ReadXMLFileComponentRoot(ioParent, inDepth, name, file, inRoot); });
}

void UIBuilder::ReadXMLFileComponentRoot(SmartComponent& ioParent, int32_t inDepth, const std::string& inName,
                                         const std::string& inFile, const XmlNode& inRoot)
{
    if (!HasChildElement(inRoot))
        return;
    if (const XmlNode* constants = inRoot.first_node("constants"))
        BuildConstantsAndMacrosNode(constants, false);
    const XmlNode* styles = inRoot.first_node("predefined-styles");
    if (styles != nullptr)
        BuildPredefinedStylesNode(styles);
    const XmlNode* templates = inRoot.first_node("templates");
    if (templates != nullptr)
        ComponentTemplate::ReadTemplatesNode(*templates, mShared,
                                             [this](const XmlNode& inInclude) { BuildTemplateXMLFileNode(inInclude); });
    if (const XmlNode* components = inRoot.first_node("components"))
    {
        if (components->first_attribute() == nullptr)
            BuildComponentsNode(*components, ioParent, inDepth);
        else
        {
            auto owned = std::make_unique<SmartComponent>(inName);
            SmartComponent& container = *owned;
            AttachComponent(ioParent, std::move(owned), components);
            BuildComponentsNode(*components, container, inDepth);
            container.InitAfterBuild();
            container.RefreshState();
        }
    }
    if (styles != nullptr)
        CleanPredefinedStylesFromNode(*styles);
    if (const XmlNode* actions = inRoot.first_node("actions"))
    {
        if (GetSlotIndex() != 0 && Contains(kFilesWithoutActionsForSecondaryParts, inFile))
        {
            ioParent.AddSmartChild(std::make_unique<SmartComponent>(inName));
            return;
        }
        BuildActionsNode(*actions);
    }
    if (templates != nullptr)
        std::erase_if(mShared.GetComponentTemplates(),
                      [templates](const auto& inEntry) { return inEntry.second.mOwner == templates; });
}

} // namespace Velmora::DeclarativeUI
