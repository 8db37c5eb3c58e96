#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledVariants.h"

#include "jucevelmoralib/src/core/PresetBrowser/FilterControllers.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/presets/PresetBrowser/EditableButton.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SearchResultDialog.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Velmora::JuceVelmoraLib {

namespace {

bool FileExists(const std::string& inPath)
{
    std::error_code error;
    return !inPath.empty() && std::filesystem::is_regular_file(inPath, error);
}

// Keeps the item's position and height; the width follows the image's aspect ratio.
void FitToImage(EditableButton& ioItem)
{
    int width = 0;
    int height = 0;
    if (!ioItem.GetImageSize("bg-image", width, height) || height <= 0)
        return;
    ioItem.setSize(std::max(0, width * ioItem.getHeight() / height), ioItem.getHeight());
}

constexpr const char* kSubtypesSuffix =
    ": subtype. Use Tab to navigate through types, arrow keys to navigate through subtypes, Enter to select a filter "
    "or Escape to end filter browsing.";

} // namespace

// ---- Icons ----

std::unique_ptr<SmartFilledIcon> SmartFilledIcon::Create(const XmlNode& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared)
{
    return std::make_unique<SmartFilledIcon>(inName, ReadFilledComponentData(inNode, ioShared));
}

void SmartFilledIcon::DecorateItem(EditableButton& ioItem, const std::string& inName, bool /*inSelected*/,
                                   bool /*inKnown*/)
{
    if (ioItem.GetImageAttribute("bg-image") == inName)
        return;
    if (!FileExists(inName))
    {
        ioItem.RemoveImageAttribute("bg-image");
        return;
    }
    ioItem.SetImageAttribute("bg-image", inName, false);
    FitToImage(ioItem);
}

void SmartFilledIcon::LayoutItem(size_t inIndex)
{
    if (inIndex < mItems.size() && FileExists(mItems[inIndex]->GetImageAttribute("bg-image")))
        FitToImage(*mItems[inIndex]);
}

// ---- Items with an image ----

std::unique_ptr<SmartFilledWithImage> SmartFilledWithImage::Create(const XmlNode& inNode, const std::string& inName,
                                                                   DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    return std::make_unique<SmartFilledWithImage>(
        inName, ReadFilledComponentData(inNode, ioShared), reader.Integer("image-horizontal-padding", 15),
        reader.Integer("image-top-padding", 15), reader.Integer("image-corner", 0));
}

SmartFilledWithImage::SmartFilledWithImage(const std::string& inName, const SFilledComponentData& inData,
                                           int inHorizontalPadding, int inTopPadding, int inCorner)
    : SmartFilledComponent(inName, inData),
      mHorizontalPadding(inHorizontalPadding),
      mTopPadding(inTopPadding),
      mCorner(inCorner)
{
    mArrowKeyNavigation = false;
    mAccessibilitySuffix = ", use tab to navigate through.";
    mFocusResultsAfterClick = true;
}

std::string SmartFilledWithImage::ImageChildName(const std::string& inItemName) const
{
    return getName().toStdString() + " image " + inItemName;
}

juce::Rectangle<int> SmartFilledWithImage::ImageBounds(const EditableButton& inItem) const
{
    const int horizontal = static_cast<int>(static_cast<float>(mHorizontalPadding) * mZoom);
    const int side = inItem.getWidth() - 2 * horizontal;
    return {inItem.getX() + horizontal, inItem.getY() + static_cast<int>(static_cast<float>(mTopPadding) * mZoom), side,
            side};
}

void SmartFilledWithImage::DecorateItem(EditableButton& ioItem, const std::string& inName, bool /*inSelected*/,
                                        bool /*inKnown*/)
{
    ioItem.SetTextY(0.375f * static_cast<float>(ioItem.getHeight()));
    ioItem.SetStateValue(1);
    const std::string imageName = ImageChildName(inName);
    // Every other child goes: an image of an earlier name, or what a reused item carried before.
    std::vector<DeclarativeUI::SmartComponent*> stale;
    for (const auto& entry : ioItem.GetChildEntries())
        if (entry.mChild != nullptr && entry.mChild->getName().toStdString() != imageName)
            stale.push_back(entry.mChild.get());
    for (DeclarativeUI::SmartComponent* child : stale)
    {
        child->RemoveListener(this);
        ioItem.DeleteChildEntry(child);
    }
    SmartFilledController* controller = GetController();
    const std::string path = controller != nullptr ? controller->GetItemImagePath(inName) : std::string();
    if (path.empty())
        return;
    DeclarativeUI::SmartComponent* image = ioItem.GetChild(imageName, false);
    if (image == nullptr)
    {
        auto made = std::make_unique<DeclarativeUI::SmartComponent>(imageName);
        made->setInterceptsMouseClicks(false, false);
        made->SetParent(this);
        made->setEnabled(ioItem.isEnabled());
        made->setBounds(ImageBounds(ioItem));
        if (mCorner > 0)
        {
            made->SetRoundedCorners(ADrawable::kAllSides);
            made->SetRoundedCornersSize(static_cast<float>(mCorner) * mZoom);
        }
        image = ioItem.AddSmartChild(std::move(made));
        addAndMakeVisible(image);
    }
    image->SetImageAttribute("bg-image", path, false);
    image->setVisible(ioItem.isVisible());
}

void SmartFilledWithImage::LayoutItem(size_t inIndex)
{
    if (inIndex >= mItems.size())
        return;
    EditableButton& item = *mItems[inIndex];
    if (DeclarativeUI::SmartComponent* image = item.GetChild(ImageChildName(item.GetText()), false))
        image->setBounds(ImageBounds(item));
}

// ---- Types with their subtypes ----

std::unique_ptr<SmartFilledTypes> SmartFilledTypes::Create(const XmlNode& inNode, const std::string& inName,
                                                           DeclarativeUI::SShared& ioShared)
{
    return std::make_unique<SmartFilledTypes>(inName, ReadFilledComponentData(inNode, ioShared));
}

SmartFilledTypes::SmartFilledTypes(const std::string& inName, const SFilledComponentData& inData)
    : SmartFilledComponent(inName, inData), mSubtypesData(inData)
{
    mSubtypesData.mElementsByRow = 0;
    mSubtypesData.mPadding = 6;
    mSubtypesData.mBottomPadding = false;
    mSubtypesData.mItemHeight = 40;
    mSubtypesData.mDisplayTitleOutOfElement = false;
    mSubtypesData.mElementResize = false;
    mArrowKeyNavigation = false;
    mFocusResultsAfterClick = true;
    mAccessibilitySuffix = ": type. Use Tab to navigate through types, arrow keys to navigate through subtypes, Enter "
                           "to select a filter or Escape to end filter browsing.";
}

DeclarativeUI::SmartComponent* SmartFilledTypes::FindTitle(size_t inIndex) const
{
    return inIndex < mTitles.size() ? mTitles[inIndex].get() : nullptr;
}

int SmartFilledTypes::IndexOfItem(const EditableButton& inItem) const
{
    for (size_t i = 0; i < mItemCount && i < mItems.size(); ++i)
        if (mItems[i].get() == &inItem)
            return static_cast<int>(i);
    return -1;
}

SmartFilledComponent* SmartFilledTypes::FindSubtypesList(const std::string& inType)
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i]->GetText() == inType)
            return dynamic_cast<SmartFilledComponent*>(
                mItems[i]->GetChild(getName().toStdString() + " subtypes filter " + inType, true));
    return nullptr;
}

void SmartFilledTypes::DecorateItem(EditableButton& ioItem, const std::string& inName, bool /*inSelected*/,
                                    bool /*inKnown*/)
{
    const std::string listName = getName().toStdString() + " subtypes filter " + inName;
    const std::string panelName = getName().toStdString() + " subtypes filter zoomable " + inName;
    // An item that took another type's name drops its former type's panel (and with it that list,
    // which leaves the subtypes controller as it goes).
    std::vector<DeclarativeUI::SmartComponent*> stale;
    for (const auto& entry : ioItem.GetChildEntries())
        if (entry.mChild != nullptr && entry.mName != panelName)
            stale.push_back(entry.mChild.get());
    for (DeclarativeUI::SmartComponent* child : stale)
    {
        const auto& inner = child->GetChildEntries();
        if (!inner.empty())
            if (auto* list = dynamic_cast<SmartFilledComponent*>(inner.front().mChild.get()))
            {
                if (SmartFilledController* controller = list->GetController())
                    controller->RemoveView(list);
                list->RemoveListener(this);
            }
        ioItem.DeleteChildEntry(child);
    }
    const int index = IndexOfItem(ioItem);
    DeclarativeUI::SmartComponent* title = index >= 0 ? FindTitle(static_cast<size_t>(index)) : nullptr;
    if (title == nullptr)
        return;
    auto* panel = dynamic_cast<ZoomableComponent*>(ioItem.GetChild(panelName, true));
    auto* list = dynamic_cast<SmartFilledComponent*>(ioItem.GetChild(listName, true));
    if (list == nullptr)
    {
        auto made = std::make_unique<SmartFilledComponent>(listName, mSubtypesData);
        made->SetParent(this);
        made->SetTextColour(GetTextColour());
        made->SetFont(ioItem.GetTextPart().GetScaledFont(), false);
        made->SetFontSize(29.0f * mZoom);
        made->SetRoundedCorners(ADrawable::kAllSides);
        made->GetTextPart().SetJustification(juce::Justification::centred);
        made->SetTabConsumed(false);
        if (mData.mBorderColourActive != NoButtonColour())
            made->GetBorderPart().SetColour(mData.mBorderColourActive);
        made->GetBorderPart().SetThickness(GetBorderPart().GetStrokeThickness());
        made->setBounds(0, 0, 200, 100);
        made->SetBuilt(true);
        made->SetAccessibilitySuffix(kSubtypesSuffix);
        made->mFocusResultsAfterClick = true;
        list = made.get();
        if (panel == nullptr)
        {
            auto ownedPanel = std::make_unique<ZoomableComponent>(panelName, listName, true, false, true, true);
            ZoomableComponent* newPanel = ownedPanel.get();
            newPanel->setBounds(
                title->getX(), ioItem.getY() + ioItem.getHeight() / 2, std::max(0, ioItem.getWidth() - 65),
                std::max(0, static_cast<int>(mZoom * static_cast<float>(mData.mItemHeight)) - 2 * title->getHeight()));
            newPanel->addAndMakeVisible(made.get());
            newPanel->AddSmartChild(std::move(made));
            newPanel->InitAfterBuild();
            ioItem.AddSmartChild(std::move(ownedPanel));
            addAndMakeVisible(newPanel);
            panel = newPanel;
        }
        else
        {
            panel->addAndMakeVisible(made.get());
            panel->AddSmartChild(std::move(made));
        }
        SmartFilledController* controller = GetController();
        PresetBrowserController* browser = controller != nullptr ? controller->GetOwner() : nullptr;
        if (browser != nullptr)
        {
            FilterSubtypesController& subtypes = browser->mSubtypesFilter;
            list->SetController(&subtypes);
            for (const auto& group : std::vector(subtypes.GetGroupViews()))
                if (group.mType == inName && group.mView != nullptr && group.mView != list)
                {
                    group.mView->RemoveFromParent();
                    subtypes.RemoveView(group.mView);
                }
            subtypes.AddGroupView(inName, list);
            list->SetNames(subtypes.GetItemsOfGroup(inName), 0, true);
        }
    }
    const bool visible = ioItem.isVisible();
    list->setVisible(visible);
    if (panel != nullptr)
        panel->setVisible(visible);
}

void SmartFilledTypes::LayoutItem(size_t inIndex)
{
    if (inIndex >= mItems.size())
        return;
    EditableButton& item = *mItems[inIndex];
    const int widthBefore = item.getWidth();
    SmartFilledComponent::LayoutItem(inIndex);
    DeclarativeUI::SmartComponent* title = FindTitle(inIndex);
    if (title == nullptr)
        return;
    const std::string type = item.GetText();
    auto* panel = item.GetChild(getName().toStdString() + " subtypes filter zoomable " + type, true);
    auto* list = item.GetChild(getName().toStdString() + " subtypes filter " + type, true);
    if (panel == nullptr)
        return;
    const int top = item.getY() + item.getHeight() / 2;
    if (list == nullptr)
    {
        panel->setBounds(title->getX(), top, std::max(0, widthBefore - 80), item.getHeight() * 4);
        return;
    }
    panel->setBounds(
        title->getX(), top, static_cast<int>(mSubtypesPanelWidth * mZoom),
        std::max(0, static_cast<int>(mZoom * static_cast<float>(mData.mItemHeight)) - 2 * title->getHeight()));
    list->setBounds(0, 0, std::max(0, panel->getWidth() - 15), panel->getHeight());
    list->GetBorderPart().SetThickness(2.0f * mZoom);
    list->SetRoundedCornersSize(10.0f * mZoom);
    list->LayoutChildren();
    panel->LayoutChildren();
}

void SmartFilledTypes::OnItemFocusGained(DeclarativeUI::SmartComponent* inComponent)
{
    if (auto* item = dynamic_cast<EditableButton*>(inComponent))
        if (const int index = IndexOfItem(*item); index >= 0)
            mFocusedType = index;
    SmartFilledComponent::OnItemFocusGained(inComponent);
}

void SmartFilledTypes::SetTitleHighlight(int inIndex, bool inOn)
{
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= mItems.size())
        return;
    if (DeclarativeUI::SmartComponent* title = FindTitle(static_cast<size_t>(inIndex)))
    {
        title->SetHighlighted(inOn);
        title->repaint();
        // The title reacts as if the pointer came over it, so the keyboard shows what a hover shows.
        if (inOn)
            title->mouseEnter(HoverEvent(*title));
        else
            title->mouseExit(HoverEvent(*title));
    }
    if (SmartFilledComponent* list = FindSubtypesList(mItems[static_cast<size_t>(inIndex)]->GetText()))
        list->ClearHighlight();
}

void SmartFilledTypes::HighlightItem(int inIndex)
{
    const int previous = IsHighlightActive() ? GetHighlightedIndex() : -1;
    SmartFilledComponent::HighlightItem(inIndex);
    SetTitleHighlight(inIndex, true);
    if (previous >= 0 && previous != inIndex)
        SetTitleHighlight(previous, false);
}

bool SmartFilledTypes::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    const auto count = static_cast<int>(mItemCount);
    if (code == juce::KeyPress::tabKey)
    {
        const int next = mFocusedType + (inKey.getModifiers().isShiftDown() ? -1 : 1);
        if (next >= 0 && next < count &&
            mItems[static_cast<size_t>(next)].get() == juce::Component::getCurrentlyFocusedComponent())
            mFocusedType = next;
        if (mFocusedType >= 0 && mFocusedType < count)
            GrabFocusIfShowing(*mItems[static_cast<size_t>(mFocusedType)]);
        return true;
    }
    const bool forward = code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey;
    const bool backward = code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey;
    if ((forward || backward) && !inKey.getModifiers().isAnyModifierKeyDown())
    {
        SmartFilledController* controller = GetController();
        PresetBrowserController* browser = controller != nullptr ? controller->GetOwner() : nullptr;
        if (browser != nullptr && mFocusedType >= 0 && mFocusedType < count)
        {
            const std::string type = mItems[static_cast<size_t>(mFocusedType)]->GetText();
            for (const auto& group : browser->mSubtypesFilter.GetGroupViews())
                if (group.mType == type)
                    if (auto* list = dynamic_cast<SimpleFilledComponent*>(group.mView))
                    {
                        list->FocusFirstOrLastItem(forward);
                        break;
                    }
        }
        return true;
    }
    return SmartFilledComponent::keyPressed(inKey);
}

} // namespace Velmora::JuceVelmoraLib
