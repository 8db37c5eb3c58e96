#include "jucevelmoralib/src/presets/UserPresets/UserPresetsViewBase.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "basictools/stlutils/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

namespace {

const rapidxml::xml_node<>* StyleOf(const rapidxml::xml_node<>& inNode, const DeclarativeUI::SShared& inShared)
{
    return UIBuilderUtils::GetStyleNode(inShared, inNode.first_attribute("predefined-style"));
}

} // namespace

bool WasDraggedClick(const juce::MouseEvent& inEvent)
{
    return inEvent.mouseWasDraggedSinceMouseDown();
}

int DragDistance(const juce::MouseEvent& inEvent)
{
    // Half to even (the default rounding mode): 6.5 pixels is 6, and starts no drag.
    return static_cast<int>(RoundHalfEven(inEvent.position.getDistanceFrom(inEvent.mouseDownPosition)));
}

juce::Image MakeRowsDragImage(const std::vector<SmartComponent*>& inRows, int inWidth)
{
    int height = 0;
    for (const SmartComponent* row : inRows)
        height += row->getHeight();
    juce::Image image(juce::Image::ARGB, std::max(inWidth, 1), std::max(height, 1), true);
    {
        juce::Graphics graphics(image);
        int y = 0;
        for (SmartComponent* row : inRows)
        {
            juce::Graphics::ScopedSaveState state(graphics);
            graphics.setOrigin(0, y);
            graphics.reduceClipRegion(0, 0, row->getWidth(), row->getHeight());
            row->PaintBackground(graphics);
            y += row->getHeight();
        }
    }
    image.multiplyAllAlphas(0.7f);
    return image;
}

void SetDragSourceCursor(const juce::DragAndDropTarget::SourceDetails& inDetails,
                         juce::MouseCursor::StandardCursorType inType)
{
    if (juce::Component* source = inDetails.sourceComponent.get())
        source->setMouseCursor(inType);
}

void ReadOptionalColour(std::string_view inName, const rapidxml::xml_node<>& inNode,
                        const rapidxml::xml_node<>* inStyle, const DeclarativeUI::SShared& inShared,
                        juce::Colour& ioColour)
{
    if (const auto colour = AColour::GetOptionalColourAttribute(inName, &inNode, inStyle, inShared))
        ioColour = *colour;
}

void SizeToContent(juce::Component& ioComponent, int inContentHeight)
{
    if (inContentHeight != 0)
    {
        ioComponent.setBounds(0, 0, ioComponent.getWidth(), inContentHeight);
        ioComponent.setVisible(true);
    }
    else
    {
        const juce::Component* parent = ioComponent.getParentComponent();
        ioComponent.setBounds(0, 0, parent != nullptr ? parent->getWidth() : ioComponent.getWidth(), 1);
        ioComponent.setVisible(false);
    }
    ioComponent.repaint();
}

void ApplyItemColours(Button& ioItem, const ItemColours& inColours)
{
    // The off look first: the button keeps it as the colours its toggled state returns to.
    ioItem.SetTextColour(inColours.mText);
    ioItem.InitAfterBuild();
    ToggleAttributes toggle;
    toggle.mActiveBackgroundColour = inColours.mActiveFill;
    toggle.mActiveTextColour = inColours.mActiveText;
    toggle.mHoverTextColour = inColours.mHoverText;
    toggle.mHoverActiveTextColour = inColours.mHoverActiveText;
    ioItem.SetToggleAttributes(toggle);
    if (inColours.mHoverFill != NoButtonColour())
    {
        ioItem.GetHoverDrawable().SetBackgroundColour(inColours.mHoverFill);
        ioItem.SetRepaintsOnMouseActivity(true);
    }
}

void AskBeforeDeleting(PopupsHelper& ioPopups, const std::string& inMessage, std::function<void()> inDelete)
{
    MessagePopup* popup = ioPopups.mMessagePopup;
    if (popup == nullptr)
        return;
    popup->SetPopupType(IMessagePopup::kDeleteKind);
    popup->SetMessage(inMessage);
    popup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    popup->SetButton(
        0, "Ok",
        [action = std::move(inDelete)]
        {
            action();
            return true;
        },
        true, true);
    popup->Show();
}

UserPresetsViewBase::UserPresetsViewBase(const std::string& inName)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mDraggingLine(inName + "_DraggingLine")
{
    RegisterSignal("IsEmpty", DeclarativeUI::e_void_int, &mIsEmptySignal);
    addChildComponent(mDraggingLine);
}

UserPresetsViewBase::~UserPresetsViewBase()
{
    for (const auto& item : mItems)
        item->RemoveListener(this);
    if (mPressedItem != nullptr)
        mPressedItem->RemoveListener(this);
}

void UserPresetsViewBase::InitFromXML(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    const XmlNode* style = StyleOf(inNode, ioShared);
    const auto& constants = ioShared.GetDoubleConstants();
    mMinimumHeightComponentName =
        XMLUtils::GetStringAttribute(ioShared, "minimum-height-component", &inNode, style, "");
    const auto colour = [&](const char* inName, juce::Colour& ioColour)
    { ReadOptionalColour(inName, inNode, style, ioShared, ioColour); };
    colour("item-hover-color", mItemHoverColour);
    colour("item-active-color", mItemActiveColour);
    colour("text-color-hover", mTextColourHover);
    colour("text-color-active", mTextColourActive);
    colour("text-color-grey", mTextColourGrey);
    colour("separator-color", mSeparatorColour);
    // An expression cut to an integer; beyond the int range it is held at its end.
    mItemHeight = XMLUtils::TruncateToInt32(
        XMLUtils::GetAttribute<double>("item-h", &inNode, style, constants, 85.0, std::numeric_limits<double>::max()));
    if (const auto* attribute = XMLUtils::GetAttribute("dragging-line-color", &inNode, style))
    {
        const juce::Colour line = AColour::GetColourFromAttribute(attribute, ioShared);
        if (mDraggingLine.GetBackground().GetColour() != line)
            mDraggingLine.GetBackground().SetColour(line);
    }
    mItemRoundedCornersSize =
        XMLUtils::GetFloatAttribute("item-rounded-corners-size", &inNode, style, mItemRoundedCornersSize, constants,
                                    std::numeric_limits<float>::max());
    mItemSpacing = XMLUtils::GetFloatAttribute("item-spacing", &inNode, style, mItemSpacing, constants,
                                               std::numeric_limits<float>::max());
}

void UserPresetsViewBase::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    const auto& components = ioShared.GetComponents();
    const auto found =
        mMinimumHeightComponentName.empty() ? components.end() : components.find(mMinimumHeightComponentName);
    mMinimumHeightComponent = found == components.end() ? nullptr : found->second;
    InitPopups(ioShared);
}

void UserPresetsViewBase::AddItem(std::unique_ptr<Button> inItem)
{
    Button& item = *inItem;
    StyleItem(item);
    addChildComponent(item);
    item.AddListener(this);
    item.setWantsKeyboardFocus(true);
    mItems.push_back(std::move(inItem));
    mIsEmptySignal(0);
}

void UserPresetsViewBase::StyleItem(Button& ioItem)
{
    const int32_t justification = GetTextPart().GetJustification();
    if (ioItem.GetTextPart().GetJustification() != justification)
        ioItem.GetTextPart().SetJustification(justification);
    ioItem.GetDisableDrawable().SetTextColour(GetDisableDrawable().GetTextColour());
    ApplyItemColours(ioItem, {GetTextColour(), mTextColourActive, mItemActiveColour, mTextColourHover,
                              mTextColourActive, mItemHoverColour});
    if (mItemRoundedCornersSize > 0.0f)
    {
        ioItem.SetRoundedCorners(ADrawable::kAllSides);
        ioItem.SetRoundedCornersSize(mItemRoundedCornersSize * GetScale());
    }
    ioItem.SetTextX(GetTextX());
    ioItem.setVisible(true);
    // An item has no fill until it is selected: the whole of its bounds takes the click.
    SetAlphaHitTested(ioItem, false);
}

void UserPresetsViewBase::ClearItems()
{
    const juce::ModifierKeys mods = juce::ModifierKeys::getCurrentModifiersRealtime();
    const bool buttonDown = mods.isAnyMouseButtonDown();
    if (buttonDown && mPressedItem == nullptr)
    {
        juce::Component* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        const auto pressed =
            std::find_if(mItems.begin(), mItems.end(), [&](const auto& inItem) { return inItem.get() == under; });
        if (pressed != mItems.end())
        {
            mPressedItem = std::move(*pressed);
            mItems.erase(pressed);
            mPressedItem->setVisible(false);
            mPressedItem->RemoveListener(this);
        }
    }
    else if (!buttonDown && mPressedItem != nullptr)
        mItems.push_back(std::move(mPressedItem));
    for (const auto& item : mItems)
    {
        item->RemoveListener(this);
        removeChildComponent(item.get());
    }
    mItems.clear();
    mSelectedIndices.clear();
    mFocusedIndex = -1;
    LayoutChildren();
    mIsEmptySignal(1);
}

void UserPresetsViewBase::RefreshItemStates()
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (auto* button = dynamic_cast<Button*>(mItems[i].get()))
            button->SetToggled(IsItemSelected(static_cast<int>(i)));
}

bool UserPresetsViewBase::IsItemSelected(int inIndex) const
{
    return mSelectedIndices.contains(inIndex);
}

int UserPresetsViewBase::IndexOfItem(const SmartComponent* inItem) const
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == inItem)
            return static_cast<int>(i);
    return -1;
}

int UserPresetsViewBase::FindItemInStretchedAreas(juce::Point<int> inPoint) const
{
    const SmartComponent* previous = nullptr;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        const SmartComponent* item = mItems[i].get();
        if (item == nullptr || !item->isVisible())
            continue;
        juce::Rectangle<int> area = item->getBounds();
        if (previous != nullptr)
            area =
                area.withTop(previous->getBottom()).withHeight(std::max(0, item->getBottom() - previous->getBottom()));
        previous = item;
        if (area.contains(inPoint))
            return static_cast<int>(i);
    }
    return -1;
}

int UserPresetsViewBase::FindItemAt(juce::Point<int> inPoint,
                                    const std::function<bool(const SmartComponent&)>& inTest) const
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i] != nullptr && inTest(*mItems[i]) && mItems[i]->getBounds().contains(inPoint))
            return static_cast<int>(i);
    return -1;
}

std::optional<int> UserPresetsViewBase::LastVisibleBottom() const
{
    for (auto item = mItems.rbegin(); item != mItems.rend(); ++item)
        if (*item != nullptr && (*item)->isVisible())
            return (*item)->getBottom();
    return std::nullopt;
}

void UserPresetsViewBase::ShowDraggingLineAt(int inY)
{
    const int y = inY <= 0 ? 0 : std::min(inY - 1, getHeight() - 3);
    mDraggingLine.setVisible(true);
    mDraggingLine.setBounds(0, y, getWidth(), 3);
    mDraggingLine.toFront(false);
}

void UserPresetsViewBase::PaintSelectionOverlay(juce::Graphics& ioGraphics)
{
    if (!mDrawSeparators)
        return;
    ioGraphics.setColour(mSeparatorColour);
    const int thickness = std::max(1, static_cast<int>(GetScale()));
    for (const auto& item : mItems)
        if (item->isVisible())
            ioGraphics.fillRect(0, item->getBottom() - thickness, getWidth(), thickness);
}

} // namespace Velmora::JuceVelmoraLib
