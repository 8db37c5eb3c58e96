#include "jucevelmoralib/src/declarative/SShared.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "basictools/CException.h"
#include "basictools/Resources.h"

#include <juce_events/juce_events.h>

#include <cctype>

namespace Velmora::DeclarativeUI {

namespace {

// The look-ups are part of the builder's utilities; their errors are located there.
constexpr std::string_view kUtilitiesLocation = "UIBuilderUtils";

[[noreturn]] void ThrowFromUtilities(std::string inText, int inLine)
{
    throw CException(std::move(inText), kUtilitiesLocation, inLine);
}

constexpr std::string_view kItemListOpening = "item_list(";

} // namespace

SShared::SShared(SmartComponent* inRootView, int32_t inSlotIndex, IParameterControllerGenerator* inGenerator,
                 ParamResolver inResolver)
    : mResourcesFolder(Resources::GetInstance().GetResourcesFolder()),
      mStandalone(juce::JUCEApplicationBase::isStandaloneApp()),
      mRootView(inRootView),
      mSlotIndex(inSlotIndex),
      mGenerator(inGenerator),
      mParamResolver(std::move(inResolver))
{
    mComponents.emplace(std::string(kViewComponentName), inRootView);
    // The layout constants the GUI description computes with.
    for (const char* name : {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"})
        GetDoubleConstants()[name] = 0.0;
}

SShared::~SShared() = default;

Signals* SShared::GetSignals(std::string_view inName) const
{
    const std::string name(inName);
    if (auto component = mComponents.find(name); component != mComponents.end() && component->second != nullptr)
        return component->second;
    if (auto action = mActions.find(name); action != mActions.end() && action->second != nullptr)
    {
        if (auto* signals = dynamic_cast<Signals*>(action->second))
            return signals;
        ThrowFromUtilities("Action '" + name + "' can't send signals.", __LINE__);
    }
    for (const auto& shared : mSharedComponents)
        if (shared->GetSharedName() == inName)
            return shared.get();
    ThrowFromUtilities("'" + name + "' not found in components and actions.", __LINE__);
}

Slots* SShared::GetSlots(std::string_view inName) const
{
    const std::string name(inName);
    if (auto component = mComponents.find(name); component != mComponents.end() && component->second != nullptr)
        return component->second;
    if (auto action = mActions.find(name); action != mActions.end() && action->second != nullptr)
    {
        if (auto* slots = dynamic_cast<Slots*>(action->second))
            return slots;
        ThrowFromUtilities("Action '" + name + "' can't receive signals.", __LINE__);
    }
    ThrowFromUtilities("'" + name + "' not found in components and actions.", __LINE__);
}

uint32_t SShared::ResolveParamId(std::string_view inContext, std::string_view inParam, bool& ioInternal) const
{
    return mParamResolver(inContext, inParam, ioInternal);
}

uint32_t SShared::ParseColour(std::string_view inText) const
{
    return JuceVelmoraLib::AColour::ParseColour(*this, inText).getARGB();
}

const rapidxml::xml_node<>* SShared::FindStyle(std::string_view inName) const
{
    if (auto found = mStyles.find(inName); found != mStyles.end())
        return found->second;
    throw CException("Style " + std::string(inName) + " not existing", "UIBuilderUtils", __LINE__);
}

std::string SShared::SubstituteConstants(std::string_view inText) const
{
    return ExpandItemList(BasicShared::SubstituteConstants(inText));
}

std::string SShared::ExpandItemList(std::string inText) const
{
    if (mGenerator == nullptr || inText.size() <= 9 || !inText.starts_with(kItemListOpening) || inText.back() != ')')
        return inText;
    const std::string param = inText.substr(kItemListOpening.size(), inText.size() - kItemListOpening.size() - 1);
    bool internal = false;
    const uint32_t id = ResolveParamId("with", param, internal);
    std::vector<std::string> items;
    if (std::unique_ptr<IParameterController> controller = mGenerator->CreateParameterController(id, 0, nullptr))
        items = controller->GetItems();
    if (items.empty())
        ThrowFromUtilities("item_list(param) needs a discrete parameter. " + param + " is not discrete.", __LINE__);
    std::string joined;
    for (const std::string& item : items)
    {
        if (!joined.empty())
            joined += ',';
        joined += item;
    }
    return joined;
}

SmartComponent& GetRequiredComponent(const SShared& inShared, std::string_view inName, std::string_view inContext,
                                     std::string_view inDetail)
{
    const auto& components = inShared.GetComponents();
    if (auto found = components.find(std::string(inName)); found != components.end() && found->second != nullptr)
        return *found->second;
    std::string text;
    if (!inContext.empty())
        text += "[" + std::string(inContext) + "] ";
    text += "Mandatory component " + std::string(inName) + " not found.";
    if (!inDetail.empty())
        text += " " + std::string(inDetail);
    throw CException(std::move(text), "GetRequiredComponent", 0);
}

} // namespace Velmora::DeclarativeUI

namespace Velmora::UIBuilderUtils {

using DeclarativeUI::SShared;

const XmlNode* GetStyleNode(const SShared::StyleMap& inStyles, const XmlAttribute* inAttribute)
{
    if (inAttribute == nullptr)
        return nullptr;
    const std::string_view name(inAttribute->value(), inAttribute->value_size());
    if (auto found = inStyles.find(name); found != inStyles.end())
        return found->second;
    throw CException("Style " + std::string(name) + " not existing", "UIBuilderUtils", __LINE__);
}

const XmlNode* GetStyleNode(const SShared& inShared, const XmlAttribute* inAttribute)
{
    if (inAttribute == nullptr)
        return nullptr;
    return inShared.FindStyle(
        inShared.BasicShared::SubstituteConstants(std::string_view(inAttribute->value(), inAttribute->value_size())));
}

std::vector<std::string> GetAttributeList(const SShared& inShared, std::string_view inName, const XmlNode* inNode,
                                          const XmlNode* inStyle, std::string_view inSeparators)
{
    std::vector<std::string> items;
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, inNode, inStyle);
    if (attribute == nullptr)
        return items;
    const std::string value =
        inShared.BasicShared::SubstituteConstants(std::string_view(attribute->value(), attribute->value_size()));
    std::string item;
    for (const char c : value)
    {
        if (inSeparators.find(c) == std::string_view::npos)
        {
            item += c;
            continue;
        }
        if (!item.empty())
            items.push_back(std::move(item));
        item.clear();
    }
    if (!item.empty())
        items.push_back(std::move(item));
    return items;
}

std::vector<juce::Colour> GetAttributeColourList(const SShared& inShared, std::string_view inName,
                                                 const XmlNode* inNode, const XmlNode* inStyle,
                                                 std::string_view inSeparators)
{
    std::vector<juce::Colour> colours;
    for (const std::string& item : GetAttributeList(inShared, inName, inNode, inStyle, inSeparators))
        colours.push_back(JuceVelmoraLib::AColour::ParseColour(inShared, item));
    return colours;
}

bool IsFirstSlotOnlyComponent(std::string_view inName)
{
    return inName == "Tutorial" || inName == "ProjectSavePopup" || inName == "Toolbar_Preset_Lib" ||
           inName == "Smart_preset_browser" || inName == "Toolbar_MidiConfig_AssignOn";
}

std::string GetLowerCaseExtension(std::string_view inPath)
{
    const size_t slash = inPath.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? inPath : inPath.substr(slash + 1);
    if (name == "." || name == "..")
        return {};
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return {};
    std::string extension(name.substr(dot));
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

} // namespace Velmora::UIBuilderUtils
