// An accessibility layer: its Tab order, its position, and the walk through its child layers and up
// to its parents.

#include "jucevelmoralib/src/declarative/AccessibilityLayer.h"
#include "jucevelmoralib/src/declarative/AccessibilityLayersManager.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"

#include <algorithm>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/AccessibilityLayer.cpp"

namespace Velmora::DeclarativeUI {

namespace {
// Errors name the action's own source path, as every action's do.
constexpr std::string_view kLayerSource = VELMORA_LOCATION;
} // namespace

#define LAYER_THROW(text) throw ::Velmora::CException((text), kLayerSource, __LINE__)

AccessibilityLayer::AccessibilityLayer(AccessibilityLayersManager* inManager, const std::string& inName,
                                       const LayerDescription& inDescription)
    : ISmartComponentListener(inName),
      mManager(inManager),
      mKeepFocus(inDescription.keepFocus),
      mOrder(inDescription.order),
      mParentName(inDescription.parent),
      mComponentNames(inDescription.components)
{
}

AccessibilityLayer::~AccessibilityLayer()
{
    for (SmartComponent* component : mComponents)
    {
        component->RemoveListener(this);
        component->setWantsKeyboardFocus(false);
        // A component in two layers answers to the one that added it last.
        if (component->GetAccessibilityLayer() == this)
            component->SetAccessibilityLayer(nullptr);
    }
}

bool AccessibilityLayer::AddComponent(SmartComponent* inComponent, int inIndex)
{
    if (inComponent == nullptr || inIndex < 0 || inIndex > static_cast<int>(mComponents.size()))
        return false;
    if (std::find(mComponents.begin(), mComponents.end(), inComponent) != mComponents.end())
        LAYER_THROW("[AccessibilityLayer] The component " + inComponent->getName().toStdString() +
                      " is already a child of " + GetListenerName());
    // The position keeps designating its component (appending at the position moves it past the end).
    if (inIndex == mCurrentIndex)
        ++mCurrentIndex;
    mComponents.insert(mComponents.begin() + inIndex, inComponent);
    inComponent->SetAccessibilityLayer(this);
    inComponent->AddListener(this);
    inComponent->setWantsKeyboardFocus(true);
    return true;
}

void AccessibilityLayer::ResolveComponents(SShared& ioShared)
{
    for (const std::string& name : mComponentNames)
    {
        SmartComponent* component = nullptr;
        if (const auto found = ioShared.GetComponents().find(name);
            found != ioShared.GetComponents().end() && found->second != nullptr)
            component = found->second;
        else if (ioShared.GetRootView() != nullptr && ioShared.GetRootView()->getName().toStdString() == name)
            component = ioShared.GetRootView();
        if (component == nullptr)
            LAYER_THROW("[AccessibilityLayer] The component " + name + ", child of the accessibility layer " +
                          GetListenerName() + " has not been found.");
        AddComponent(component, static_cast<int>(mComponents.size()));
    }
}

SmartComponent* AccessibilityLayer::GetNextComponent(bool inForward)
{
    const auto edge = [inForward](const auto& inList) { return inForward ? inList.front() : inList.back(); };
    const auto enter = [](AccessibilityLayer* ioLayer)
    {
        ioLayer->mEnterFromEdge = true;
        ioLayer->mEnterChildFromEdge = true;
        return ioLayer;
    };
    // Every pass either returns, moves down to a further child or climbs to a parent; the bound only
    // keeps a damaged tree from holding the message thread.
    size_t budget = 4 * (mManager != nullptr ? mManager->GetLayers().size() + GetMemberCount() : 1) + 16;
    AccessibilityLayer* current = this;
    while (budget-- > 0)
    {
        if (current->mEnterFromEdge && !current->mComponents.empty())
        {
            current->mEnterFromEdge = false;
            return edge(current->mComponents);
        }
        if (current->mEnterChildFromEdge && !current->mChildLayers.empty())
        {
            current->mEnterChildFromEdge = false;
            AccessibilityLayer* child = edge(current->mChildLayers);
            if (!child->mComponents.empty())
                return edge(child->mComponents);
            if (!child->mChildLayers.empty())
                return enter(edge(child->mChildLayers))->GetNextComponent(inForward);
        }
        const int count = static_cast<int>(current->mComponents.size());
        const int children = static_cast<int>(current->mChildLayers.size());
        if (inForward)
        {
            if (current->mCurrentIndex + 1 < count)
                return current->mComponents[static_cast<size_t>(current->mCurrentIndex + 1)];
            if (current->mCurrentChild + 1 < children)
            {
                current = enter(current->mChildLayers[static_cast<size_t>(++current->mCurrentChild)]);
                continue;
            }
        }
        else
        {
            if (current->mCurrentIndex > 0 && count > 0)
                return current->mComponents[static_cast<size_t>(std::min(current->mCurrentIndex, count) - 1)];
            if (current->mCurrentChild > 0 && children > 0)
            {
                current->mCurrentChild = std::min(current->mCurrentChild, children) - 1;
                current = enter(current->mChildLayers[static_cast<size_t>(current->mCurrentChild)]);
                continue;
            }
        }
        if (current->mKeepFocus &&
            std::any_of(current->mComponents.begin(), current->mComponents.end(),
                        [](const SmartComponent* inComponent) { return inComponent->isShowing(); }))
        {
            enter(current);
            continue;
        }
        if (current->mParentLayer != nullptr)
        {
            current = current->mParentLayer;
            continue;
        }
        return mManager != nullptr ? AccessibilityLayersManager::FindEdgeComponent(mManager->GetRootLayer(), inForward)
                                   : nullptr;
    }
    return nullptr;
}

void AccessibilityLayer::onSmartComponentFocusGained(SmartComponent* inComponent)
{
    if (const auto found = std::find(mComponents.begin(), mComponents.end(), inComponent); found != mComponents.end())
        mCurrentIndex = static_cast<int>(found - mComponents.begin());
    // Cycles are refused when the layers are linked; the walk is bounded all the same.
    size_t depth = mManager != nullptr ? mManager->GetLayers().size() : 1;
    for (AccessibilityLayer* layer = this; layer->mParentLayer != nullptr && depth-- > 0; layer = layer->mParentLayer)
    {
        auto& siblings = layer->mParentLayer->mChildLayers;
        const auto found = std::find(siblings.begin(), siblings.end(), layer);
        if (found == siblings.end())
            break;
        layer->mParentLayer->mCurrentChild = static_cast<int>(found - siblings.begin());
    }
}

void AccessibilityLayer::onSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent == nullptr)
        return;
    // The focus moves on before the component goes.
    if (inComponent->hasKeyboardFocus(true))
        inComponent->keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
    inComponent->setWantsKeyboardFocus(false);
    const auto found = std::find(mComponents.begin(), mComponents.end(), inComponent);
    if (found == mComponents.end())
        return;
    const int index = static_cast<int>(found - mComponents.begin());
    mComponents.erase(found);
    if (inComponent->GetAccessibilityLayer() == this)
        inComponent->SetAccessibilityLayer(nullptr);
    // The position keeps designating the component it designated, or the last one left.
    if (index < mCurrentIndex)
        --mCurrentIndex;
    mCurrentIndex = std::clamp(mCurrentIndex, 0, std::max(0, static_cast<int>(mComponents.size()) - 1));
}

int AccessibilityLayer::IndexOfMember(const SmartComponent* inMember) const
{
    const auto found = std::find(mComponents.begin(), mComponents.end(), inMember);
    return found == mComponents.end() ? -1 : static_cast<int>(found - mComponents.begin());
}

bool AccessibilityLayer::InsertMember(SmartComponent* inMember, int inIndex)
{
    // A widget asking twice is not a fault of the GUI file: answer false instead of throwing.
    return IndexOfMember(inMember) < 0 && AddComponent(inMember, inIndex);
}

size_t AccessibilityLayer::GetMemberCount() const
{
    return mManager != nullptr ? mManager->GetComponentCount() : mComponents.size();
}

SmartComponent* AccessibilityLayer::FindShortcut(const std::string& inKeyText)
{
    return mManager != nullptr ? mManager->FindShortcut(inKeyText) : nullptr;
}

SmartComponent* AccessibilityLayer::FindFirstComponent()
{
    return mManager != nullptr ? AccessibilityLayersManager::FindEdgeComponent(mManager->GetRootLayer(), true)
                               : nullptr;
}

} // namespace Velmora::DeclarativeUI

#undef LAYER_THROW
