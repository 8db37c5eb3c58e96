#include "jucevelmoralib/src/declarative/Layout.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/TabbedGroups.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/Layout.cpp"

namespace Velmora::DeclarativeUI {

namespace {
// Errors name the action's own source path, as every action's do.
constexpr std::string_view kLayoutSource = VELMORA_LOCATION;
} // namespace

#define LAYOUT_THROW(text) throw ::Velmora::CException((text), kLayoutSource, __LINE__)

namespace {

using xml_tools::NameOf;
using xml_tools::ValueOf;
using XmlNode = rapidxml::xml_node<>;

int32_t Expression(const rapidxml::xml_attribute<>& inAttribute, const SShared& inShared)
{
    return XMLUtils::TruncateToInt32(
        ArithmeticExpression::Evaluate(ValueOf(inAttribute), inShared.GetDoubleConstants()));
}

} // namespace

// ---- Creation ----

std::unique_ptr<Layout> Layout::Create(const XmlNode& inNode, const std::string& inName, SShared& ioShared)
{
    return std::make_unique<Layout>(inName, GetLayoutAttribute(inNode, inName, ioShared));
}

Layout::LayoutAttribute Layout::GetLayoutAttribute(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                                   std::string_view inUnknownPrefix)
{
    LayoutAttribute attribute;
    const auto& constants = ioShared.GetDoubleConstants();
    const std::string_view nodeName = NameOf(inNode);
    const auto parseBool = [&](const XmlNode& inOwner, const char* inAttribute, bool inDefault)
    { return ActionConstants::ParseBoolAttribute(inOwner, inAttribute, nodeName, inDefault, constants); };
    if (ioShared.mHosted && parseBool(inNode, "ignore-if-hosted", false))
        return attribute;
    if (const auto* component = inNode.first_attribute("component"))
    {
        const std::string name = ioShared.BasicShared::SubstituteConstants(ValueOf(*component));
        const auto found = ioShared.GetComponents().find(name);
        if (found == ioShared.GetComponents().end() || found->second == nullptr)
            LAYOUT_THROW("The layout component " + name + " has not been found.");
        attribute.layoutComponent = found->second;
    }
    else
        attribute.layoutComponent = ioShared.GetRootView();
    if (const auto* group = inNode.first_attribute("tabbed-group"))
    {
        const std::string name = ioShared.BasicShared::SubstituteConstants(ValueOf(*group));
        const auto found = ioShared.GetActions().find(name);
        attribute.tabbedGroup =
            found == ioShared.GetActions().end() ? nullptr : dynamic_cast<TabbedGroup*>(found->second);
        if (attribute.tabbedGroup == nullptr)
            LAYOUT_THROW("The tabbed group " + name + " of layout " + inName + " has not been found.");
    }
    attribute.horizontal = parseBool(inNode, "horizontal", false);
    if (const auto* listen = inNode.first_attribute("listen-comps"))
        attribute.listenComps = xml_tools::AttributeValueToBool(ValueOf(*listen), nodeName, "listen-comps");
    SmartComponent* layout = attribute.layoutComponent;
    if (parseBool(inNode, "fixed-height", false) && layout != nullptr)
        attribute.fixedHeight = layout->getHeight();
    if (parseBool(inNode, "fixed-width", false) && layout != nullptr)
        attribute.fixedWidth = layout->getWidth();
    const bool horizontal = attribute.horizontal;
    UIBuilderUtils::ForEachNode(
        inNode, ioShared, {},
        [&](const XmlNode& inChild)
        {
            const std::string_view tag = NameOf(inChild);
            if (tag == "group" || tag == "replace")
                return;
            if (tag != "smartcomponent")
                LAYOUT_THROW(std::string(inUnknownPrefix) + " Unknown node " + std::string(tag));
            const std::string title = ioShared.BasicShared::SubstituteConstants(
                ValueOf(XMLUtils::RequireAttribute("title", &inChild, nullptr, inName, VELMORA_LOCATION, __LINE__)));
            SmartComponent* component = layout == nullptr ? nullptr : layout->GetChild(title, false);
            if (component == nullptr)
                LAYOUT_THROW("The layout child component " + title +
                             " has not been found. Must be a DIRECT child of layout component " +
                             (layout == nullptr ? std::string() : layout->getName().toStdString()));
            LayoutItem item;
            item.component = component;
            if (inChild.first_attribute("fixed-length") != nullptr)
                item.fixed = parseBool(inChild, "fixed-length", false);
            else if (inChild.first_attribute("fixed-width") != nullptr)
            {
                if (!horizontal)
                    LAYOUT_THROW("Can't have items with fixed-width in a vertical layout. Prefer to use fixed-length "
                                 "instead of fixed-width or fixed-height.");
                item.fixed = parseBool(inChild, "fixed-width", false);
            }
            else if (inChild.first_attribute("fixed-height") != nullptr)
            {
                if (horizontal)
                    LAYOUT_THROW(
                        "Can't have items with fixed-height in an horizontal layout. Prefer to use fixed-length "
                        "instead of fixed-width or fixed-height.");
                item.fixed = parseBool(inChild, "fixed-height", false);
            }
            if (item.fixed)
            {
                const XmlNode* style =
                    UIBuilderUtils::GetStyleNode(ioShared, inChild.first_attribute("predefined-style"));
                item.forceUpdate = XMLUtils::GetAttribute<bool>("force-update", &inChild, style, false, constants);
                item.neverResize = XMLUtils::GetAttribute<bool>("never-resize", &inChild, style, false, constants);
            }
            if (const auto* minimum = inChild.first_attribute("min-length"))
                item.minLength = Expression(*minimum, ioShared);
            if (const auto* maximum = inChild.first_attribute("max-length"))
                item.maxLength = Expression(*maximum, ioShared);
            else if (const auto* width = inChild.first_attribute("min-width"))
            {
                if (!horizontal)
                    LAYOUT_THROW(
                        "Can't have items with min-width in a vertical layout. Prefer to use min-length instead "
                        "of min-width or min-height.");
                item.minLength = Expression(*width, ioShared);
            }
            else if (const auto* height = inChild.first_attribute("min-height"))
            {
                if (horizontal)
                    LAYOUT_THROW("Can't have items with min-height in an horizontal layout. Prefer to use min-length "
                                 "instead of min-width or min-height.");
                item.minLength = Expression(*height, ioShared);
            }
            item.keepRatio = parseBool(inChild, "keep-ratio", false);
            if (item.keepRatio && (item.fixed || item.minLength > 0))
                LAYOUT_THROW("Layout item  " + title +
                             ": can't have both \"keep-ratio\" and (\"fixed-length\" or \"min-length\")");
            item.length = static_cast<float>(horizontal ? component->getWidth() : component->getHeight());
            attribute.items.push_back(item);
        });
    return attribute;
}

Layout::Layout(const std::string& inName, LayoutAttribute inAttribute)
    : ISmartComponentListener(inName),
      mLayoutComponent(inAttribute.layoutComponent),
      mItems(std::move(inAttribute.items)),
      mTabbedGroup(inAttribute.tabbedGroup),
      mHorizontal(inAttribute.horizontal),
      mListenComps(inAttribute.listenComps),
      mFixedHeight(inAttribute.fixedHeight),
      mFixedWidth(inAttribute.fixedWidth)
{
    for (LayoutItem& item : mItems)
    {
        // The layout places its items; the parent's own child placement leaves them alone.
        item.component->SetPlacementMode(kNotPlaced);
        item.component->AddListener(this);
    }
    if (mLayoutComponent != nullptr)
        mLayoutComponent->AddListener(this);
    RegisterSlot<void()>("resizelayout", e_void_void, [this] { ResizeLayout(mLayoutComponent); });
    RegisterSlot<void(int)>("resize-end", e_void_int,
                            [this](int inIndex)
                            {
                                if (inIndex >= 0 && inIndex < static_cast<int>(mItems.size()))
                                    ResizeLayout(mItems[static_cast<size_t>(inIndex)].component);
                            });
}

Layout::~Layout()
{
    for (SmartComponent* component : std::unordered_set<SmartComponent*>(GetListenedComponents()))
        component->RemoveListener(this);
}

// ---- Helpers ----

float Layout::FixedLength(const LayoutItem& inItem, bool inCurrent) const
{
    if (inCurrent)
        return static_cast<float>(Length(*inItem.component));
    const auto xml = inItem.component->GetXmlBounds();
    return static_cast<float>(mHorizontal ? xml.getWidth() : xml.getHeight()) * inItem.component->GetScale();
}

float Layout::VisibleLength() const
{
    float sum = 0.0f;
    for (const LayoutItem& item : mItems)
        if (item.component->GetWantedVisible())
            sum += item.length;
    return sum;
}

Layout::LayoutItem* Layout::FindItem(const SmartComponent* inComponent)
{
    for (LayoutItem& item : mItems)
        if (item.component == inComponent)
            return &item;
    return nullptr;
}

void Layout::SizeLayoutToContent()
{
    const int length = static_cast<int>(VisibleLength());
    if (mHorizontal)
        mLayoutComponent->SetSize(length, mLayoutComponent->getHeight());
    else
        mLayoutComponent->SetSize(mLayoutComponent->getWidth(), length);
}

void Layout::Forget()
{
    mItems.clear();
    mLayoutComponent = nullptr;
}

// ---- Lifecycle and notices ----

void Layout::onAllGUILoaded()
{
    mInitialising = true;
    if (mTabbedGroup != nullptr &&
        !SignalConnector(*mTabbedGroup, *this).CheckConnection("ChangeFinishedForComponent", "resize-end"))
    {
        mInitialising = false;
        LAYOUT_THROW(
            "Cannot connect signal ChangeFinishedForComponent from TabbedGroup to slot resize-end from Layout");
    }
    for (LayoutItem& item : mItems)
        item.length = static_cast<float>(Length(*item.component));
    if (mLayoutComponent != nullptr)
    {
        const int fixed = AxisFixedSize();
        const int length = fixed > 0 ? fixed : static_cast<int>(VisibleLength());
        if (mHorizontal)
            mLayoutComponent->SetSize(length, mLayoutComponent->getHeight());
        else
            mLayoutComponent->SetSize(mLayoutComponent->getWidth(), length);
        ResizeLayout(mLayoutComponent);
        UpdateSizes(true);
    }
    mInitialising = false;
}

void Layout::onSmartComponentResized(SmartComponent* inComponent)
{
    if (!mListenComps || mLayoutComponent == nullptr)
        return;
    for (LayoutItem& item : mItems)
        if (item.fixed)
            item.length = FixedLength(item, item.forceUpdate || item.neverResize);
    if (inComponent == mLayoutComponent)
    {
        UpdateSizes(true);
        if (AxisFixedSize() >= 0)
        {
            (mHorizontal ? mFixedWidth : mFixedHeight) = Length(*inComponent);
            return;
        }
        if (!mResizing)
        {
            mResizing = true;
            SizeLayoutToContent();
            mResizing = false;
        }
        return;
    }
    if (mUpdating || mResizing)
        return;
    LayoutItem* item = FindItem(inComponent);
    if (item == nullptr)
        return;
    const auto length = static_cast<float>(Length(*inComponent));
    if (AxisFixedSize() < 0)
    {
        item->length = length;
        ResizeLayout(inComponent);
        return;
    }
    float total = 0.0f;
    for (const LayoutItem& each : mItems)
        total += each.length;
    const float old = item->length;
    const float delta = std::min(std::max(length, 0.0f), total - 1.0f) - old;
    item->length += delta;
    // The others give up the difference in proportion to their lengths.
    const float others = total - old;
    if (others != 0.0f)
        for (LayoutItem& each : mItems)
            if (&each != item && !each.fixed)
                each.length -= each.length * delta / others;
    UpdateSizes(false);
    ResizeLayout(inComponent);
}

bool Layout::onSmartComponentVisibilityChangeRequested(SmartComponent* inComponent, bool /*inVisible*/)
{
    if (mTabbedGroup == nullptr && mListenComps)
        onSmartComponentResized(inComponent);
    return true;
}

void Layout::onSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    Forget();
}

// ---- Placement ----

void Layout::ResizeLayout(SmartComponent* inComponent)
{
    if (inComponent == nullptr || mLayoutComponent == nullptr)
        return;
    mResizing = true;
    int cross = 0;
    for (const LayoutItem& item : mItems)
        if (item.component->isVisible())
            cross = std::max(cross, Cross(*item.component));
    if (cross == 0)
        cross = Cross(*mLayoutComponent);
    const int length = mHorizontal ? GetLayoutWidth() : GetLayoutHeight();
    const int width = mHorizontal ? length : cross;
    const int height = mHorizontal ? cross : length;
    mLayoutComponent->SetBounds(
        juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    int position = 0;
    for (const LayoutItem& item : mItems)
    {
        SmartComponent* component = item.component;
        const juce::Rectangle<int> bounds =
            mHorizontal ? juce::Rectangle<int>(position, 0, component->getWidth(), mLayoutComponent->getHeight())
                        : juce::Rectangle<int>(0, position, mLayoutComponent->getWidth(), component->getHeight());
        // Recorded first: an animated layout only starts the move here, and the record is where it lands.
        component->UpdateRelativePosition(bounds);
        SetComponentBounds(component, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        if (component->GetWantedVisible())
        {
            position += Length(*component);
            VLOG("gui", CLog::kInfo, mHorizontal ? "update width of layout " : "update height of layout ", position,
                 " by adding component ", component->getName().toStdString());
        }
    }
    SetLayoutSize(width, height);
    mResizing = false;
}

void Layout::UpdateSizes(bool inFitCrossSize)
{
    if (mLayoutComponent == nullptr)
        return;
    mUpdating = true;
    if (mItems.empty())
    {
        mUpdating = false;
        return;
    }
    const int total = Length(*mLayoutComponent);
    const int cross = Cross(*mLayoutComponent);
    float excess = VisibleLength() - static_cast<float>(total);
    float flexSum = 0.0f;
    for (LayoutItem& item : mItems)
    {
        const bool visible = item.component->GetWantedVisible();
        if (item.keepRatio)
        {
            const int own = Cross(*item.component);
            float updated = item.length;
            if (own != cross)
            {
                if (cross != 0 && own != 0)
                    updated = item.length * static_cast<float>(cross) / static_cast<float>(own);
                else if (own == 0)
                    updated = item.length * static_cast<float>(cross);
                else
                    updated = item.length / static_cast<float>(own);
            }
            if (visible)
                excess += updated - item.length;
            item.length = updated;
        }
        else if (item.fixed)
            item.length = FixedLength(item, item.neverResize);
        else if (visible)
            flexSum += item.length;
    }
    excess = std::min(excess, flexSum);
    const float remaining = std::max(flexSum - excess, 0.0f);
    for (LayoutItem& item : mItems)
    {
        if (!item.IsFlexible())
            continue;
        if (flexSum >= 1.0f && remaining >= 1.0f)
            item.length = item.length * remaining / flexSum;
        else if (flexSum >= 1.0f)
            item.length = item.length / flexSum;
        else if (remaining >= 1.0f)
            item.length = item.length * remaining;
    }
    float position = 0.0f;
    float placed = 0.0f;
    float carry = 0.0f;
    for (LayoutItem& item : mItems)
    {
        SmartComponent* component = item.component;
        float length = item.length;
        if (item.IsFlexible())
        {
            const float scale = component->GetScale();
            length = std::trunc(
                std::min(std::max(std::round(item.length + carry), static_cast<float>(item.minLength) * scale),
                         static_cast<float>(item.maxLength) * scale));
            if (mFixedHeight == 0 && mFixedWidth == 0)
                item.length = length;
        }
        else if (item.fixed)
        {
            item.length = FixedLength(item, item.neverResize);
            length = item.length;
        }
        const int crossSize = inFitCrossSize ? cross : Cross(*component);
        const juce::Rectangle<int> bounds =
            mHorizontal ? juce::Rectangle<int>(static_cast<int>(position), 0, static_cast<int>(length), crossSize)
                        : juce::Rectangle<int>(0, static_cast<int>(position), crossSize, static_cast<int>(length));
        component->UpdateRelativePosition(bounds);
        SetComponentBounds(component, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        if (component->GetWantedVisible())
        {
            placed += item.length;
            position += static_cast<float>(Length(*component));
            carry = placed - position;
        }
    }
    mUpdating = false;
}

void Layout::SetComponentBounds(SmartComponent* inComponent, int inX, int inY, int inWidth, int inHeight)
{
    inComponent->setBounds(inX, inY, inWidth, inHeight);
}

void Layout::SetLayoutSize(int inWidth, int inHeight)
{
    if (mLayoutComponent == nullptr)
        return;
    if (!mHorizontal && mFixedHeight > 0)
        return;
    mLayoutComponent->SetSize(inWidth, inHeight);
}

int Layout::GetLayoutHeight()
{
    if (mFixedHeight >= 0)
        return mFixedHeight;
    int result = 0;
    if (!mHorizontal)
    {
        for (const LayoutItem& item : mItems)
            if (item.component->GetWantedVisible())
                result += item.component->getHeight();
        return std::max(result, 1);
    }
    for (const LayoutItem& item : mItems)
        result = std::max(result, item.component->getHeight());
    return result;
}

int Layout::GetLayoutWidth()
{
    if (mFixedWidth >= 0)
        return mFixedWidth;
    int result = 0;
    if (mHorizontal)
    {
        for (const LayoutItem& item : mItems)
            if (item.component->GetWantedVisible())
                result += item.component->getWidth();
        return std::max(result, 1);
    }
    for (const LayoutItem& item : mItems)
        result = std::max(result, item.component->getWidth());
    return result;
}

} // namespace Velmora::DeclarativeUI

#undef LAYOUT_THROW
