// Shared components: the objects a description declares once for all its widgets (tooltip display
// and managers, the message manager, the colour picker, sample memories, style and template files),
// and the message manager's placement at the end of a build.

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SharedObjects.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include "basictools/CException.h"

#include <algorithm>
#include <utility>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/UIBuilderShared.cpp"

namespace Velmora::DeclarativeUI {

namespace {
constexpr std::string_view kMessageManagerName = "Message Manager";

// A part no registration filled: the element that needs it cannot be built.
template <class Part> const Part& Require(const Part& inPart, std::string_view inWhat)
{
    if (!inPart)
        VELMORA_THROW_FILE("sharedcomponent - No " + std::string(inWhat) + " registered");
    return inPart;
}
} // namespace

void UIBuilder::BuildSharedComponentsNode(const XmlNode& inNode)
{
    const std::string tag(xml_tools::NameOf(inNode));
    if (mShared.mRecordUsedTags)
        mShared.mUsedTags.insert(tag);
    if (tag == "text_tooltip")
        BuildTextTooltip();
    else if (tag == "messagemanager")
        BuildMessageManager(inNode);
    else if (tag == "predef-xml-file")
        ApplyPredefinedStylesFile(inNode);
    else if (tag == "predefined-style")
        AddPredefinedStyle(inNode);
    else if (tag == "template-xml-file")
        BuildTemplateXMLFileNode(inNode);
    else if (tag == "color_selector")
    {
        mColorSelector.reset();
        mColorSelector = CreateColorSelector();
    }
    else if (tag == "swappable_sample_memory" || tag == "multi_sample_memory")
    {
        if (auto memory = CreateSampleMemory(tag, inNode))
        {
            mShared.mSampleMemories.push_back(memory.get());
            mSampleMemories.push_back(std::move(memory));
        }
    }
    else if (tag != "dialog_midi_assign" && !BuildProductSharedComponent(inNode))
        VELMORA_THROW_FILE("sharedcomponent - Node not existing " + tag);
}

void UIBuilder::BuildTextTooltip()
{
    auto display = CreateTooltipDisplay();
    if (display == nullptr)
        return;
    auto manager = CreateTextTooltipManager(*display);
    if (manager == nullptr)
        return;
    // The previous manager may show in the previous display: it goes first.
    mTextTooltipManager = std::move(manager);
    mTooltipDisplay = std::move(display);
    mShared.mTextTooltipListener = mTextTooltipManager.get();
}

void UIBuilder::BuildMessageManager(const XmlNode& inNode)
{
    if (mTextTooltipManager != nullptr)
        VELMORA_THROW_FILE("Can't have both \"text_tooltip\" and \"messagemanager\".");
    auto manager = CreateMessageManager(inNode);
    if (manager == nullptr)
        return;
    // It is placed only once the tree is built, but draws at the editor's scale from the start.
    if (mRootView != nullptr)
        manager->SetContext(mRootView->FindContext());
    if (auto* hosted = dynamic_cast<IHostedAware*>(manager.get()))
        hosted->SetHosted(mShared.mHosted);
    // A previous manager stays alive until the tooltip managers that show in it are replaced.
    std::unique_ptr<SmartComponent> previous = std::exchange(mMessageManager, std::move(manager));
    mShared.mMessageManager = mMessageManager.get();
    // A second message manager takes the registry entry over: the entry must never name a destroyed one.
    mShared.GetComponents()[std::string(kMessageManagerName)] = mMessageManager.get();
    mParamTooltipManager = CreateParamTooltipManager(*mMessageManager);
    mShared.mParamTooltipListener = mParamTooltipManager.base();
    mTextTooltipManager = CreateTextTooltipManager(*mMessageManager);
    mShared.mTextTooltipListener = mTextTooltipManager.get();
}

void UIBuilder::ResetSharedComponents()
{
    mShared.mTextTooltipListener = nullptr;
    mShared.mParamTooltipListener = nullptr;
    mTextTooltipManager.reset();
    mParamTooltipManager.reset();
    mTooltipDisplay.reset();
    if (mMessageManager != nullptr)
    {
        // Never placed (a partial build): its registry entry goes with it.
        auto& components = mShared.GetComponents();
        if (const auto entry = components.find(std::string(kMessageManagerName));
            entry != components.end() && entry->second == mMessageManager.get())
            components.erase(entry);
        mMessageManager.reset();
    }
    mShared.mMessageManager = nullptr;
    mMessageManagerParent.clear();
}

void UIBuilder::PlaceMessageManager()
{
    if (mMessageManager == nullptr)
        return;
    SmartComponent* parent = mRootView;
    if (!mMessageManagerParent.empty())
    {
        parent = GetComponent(mMessageManagerParent);
        if (parent == nullptr)
            VELMORA_THROW_FILE("Couldn't find component " + mMessageManagerParent + " (parent of messagemanager)");
    }
    if (parent == nullptr)
        return;
    SmartComponent& manager = *mMessageManager;
    manager.setVisible(true);
    parent->addAndMakeVisible(manager);
    parent->AddSmartChild(std::move(mMessageManager));
    manager.RefreshState();
}

UIBuilder::ColorSelectorPart UIBuilder::CreateColorSelector()
{
    return Require(GetParts().mColorSelector, "colour selector")();
}

std::unique_ptr<juce::Component> UIBuilder::CreateTooltipDisplay()
{
    return Require(GetParts().mTooltipDisplay, "tooltip display")();
}

std::unique_ptr<SmartComponent> UIBuilder::CreateMessageManager(const XmlNode& inNode)
{
    const auto& create = Require(GetParts().mMessageManager, "message manager");
    if (const auto* parent = inNode.first_attribute("parent"))
        SetMessageManagerParent(mShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(*parent)));
    return create(inNode, std::string(kMessageManagerName), mShared);
}

std::unique_ptr<ITextTooltipListener> UIBuilder::CreateTextTooltipManager(juce::Component& inDisplay)
{
    return Require(GetParts().mTextTooltipManager, "text tooltip manager")(inDisplay);
}

UIBuilder::ParamTooltipManagerPart UIBuilder::CreateParamTooltipManager(SmartComponent& inMessageManager)
{
    return Require(GetParts().mParamTooltipManager, "parameter tooltip manager")(inMessageManager);
}

std::unique_ptr<ISampleMemory> UIBuilder::CreateSampleMemory(std::string_view /*inTag*/, const XmlNode& inNode)
{
    return Require(GetParts().mSampleMemory, "sample memory")(inNode, mShared);
}

ISampleMemory* UIBuilder::GetSampleMemory(const XmlNode& inNode) const
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(mShared, inNode.first_attribute("predefined-style"));
    XMLUtils::RequireAttribute("memory-index", &inNode, style, {}, VELMORA_LOCATION, __LINE__);
    const int32_t index = XMLUtils::GetIntAttribute("memory-index", &inNode, style, 0, mShared.GetDoubleConstants(),
                                                    XMLUtils::kNoIntMaximum);
    const auto found =
        std::find_if(mShared.mSampleMemories.begin(), mShared.mSampleMemories.end(),
                     [index](const ISampleMemory* inMemory) { return inMemory->GetMemoryIndex() == index; });
    return found == mShared.mSampleMemories.end() ? nullptr : *found;
}

} // namespace Velmora::DeclarativeUI
