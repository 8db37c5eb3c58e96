#include "jucevelmoralib/src/presets/UserPresets/TagsListComponent.h"

#include "jucevelmoralib/src/core/Json/JsonFile.h"
#include "jucevelmoralib/src/core/Json/TagFile.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDragSource.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"

#include "basictools/CLog.h"

#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/UserPresets/TagsListComponent.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

namespace {

constexpr int kBrowseByTag = PresetBrowserController::kBrowseTag;

IPresetDragSource* DragSourceOf(const juce::DragAndDropTarget::SourceDetails& inDetails)
{
    return dynamic_cast<IPresetDragSource*>(inDetails.sourceComponent.get());
}

// Only a component on the screen can take the focus.
void GrabFocus(juce::Component* ioComponent)
{
    if (ioComponent != nullptr && ioComponent->isShowing())
        ioComponent->grabKeyboardFocus();
}

} // namespace

TagDetailComponent::TagDetailComponent(const std::string& inName, TagsController::TagInfo inTag)
    : Button(inName, true), mTag(std::move(inTag))
{
    setTitle(ToJuceText(mTag.display_name));
    setDescription(ToJuceText("Opens the " + mTag.display_name + " preset tag"));
}

void TagDetailComponent::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    const int w = getWidth();
    const int h = getHeight();
    if (!mTag.color.empty())
        ioGraphics.setColour(AColour::ParseColourOrThrow(mTag.color));
    const juce::Rectangle<float> dot(static_cast<float>(mTagIconX), static_cast<float>(h / 3),
                                     static_cast<float>(h / 3), static_cast<float>(h / 3));
    if (mIsCurrent)
        ioGraphics.fillEllipse(dot);
    else
        ioGraphics.drawEllipse(dot, 1.0f);
    if (!mEditMode)
        return;
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const juce::Rectangle<float> track(0.8f * fw, 0.3f * fh, 0.12f * fw, 0.47f * fh);
    ioGraphics.setColour(mTag.show_in_menu ? mSwitchColour : juce::Colour(0xFFC4C4C4u));
    ioGraphics.fillRoundedRectangle(track, 0.25f * fh);
    const float m = mKnobMargin;
    const float d = 0.47f * fh - 2.0f * m;
    const float x = mTag.show_in_menu ? 0.8f * fw + 0.12f * fw - (m + d) : 0.8f * fw + m;
    ioGraphics.setColour(juce::Colour(0xFFFFFFFFu));
    ioGraphics.fillEllipse(x, 0.3f * fh + m, d, d);
}

const DeclarativeUI::SlotRow<TagsListComponent> TagsListComponent::kSlots[] = {
    {"ExitTagsMode", &TagsListComponent::ExitTagsMode},
    {"ToggleEditMode", &TagsListComponent::ToggleEditMode},
    {"ShouldHideEditButton", &TagsListComponent::ShouldHideEditButton},
};

TagsListComponent::TagsListComponent(const std::string& inName, TagsController& inController)
    : UserPresetsViewBase(inName), mController(inController)
{
    mDrawSeparators = false;
    mController.SetView(this);
    RegisterSignal("SelectTag", DeclarativeUI::e_void_string, &mSelectTag);
    RegisterSignal("OpenTagsView", DeclarativeUI::e_void_void, &mOpenTagsView);
    RegisterSignal("HideEditButton", DeclarativeUI::e_void_void, &mHideEditButton);
    RegisterSignal("SetEditButtonText", DeclarativeUI::e_void_string, &mSetEditButtonText);
    RegisterSignal("OpenAllSoundsView", DeclarativeUI::e_void_void, &mOpenAllSoundsView);
    RegisterSignal("OpenFavoritesView", DeclarativeUI::e_void_void, &mOpenFavoritesView);
    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void TagsListComponent::ExitTagsMode()
{
    mController.SetCurrentTag("", false);
}

void TagsListComponent::ToggleEditMode()
{
    mController.SetEditMode(!mController.IsEditMode());
    mSetEditButtonText(mController.IsEditMode() ? "Done" : "Edit");
    mController.Reload();
}

void TagsListComponent::ShouldHideEditButton()
{
    if (!mController.IsEditMode())
        mHideEditButton();
}

TagsListComponent::~TagsListComponent()
{
    mController.SetView(nullptr);
    if (mLikedButton != nullptr)
        mLikedButton->RemoveListener(this);
}

std::unique_ptr<TagsListComponent> TagsListComponent::Create(const XmlNode& inNode, const std::string& inName,
                                                             TagsController& inController,
                                                             DeclarativeUI::SShared& ioShared)
{
    auto list = std::make_unique<TagsListComponent>(inName, inController);
    list->InitFromXML(inNode, ioShared);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    list->mTagIconX = XMLUtils::GetIntAttribute("tag-icon-x", &inNode, style, 0, ioShared.GetDoubleConstants(),
                                                std::numeric_limits<int32_t>::max());
    ReadOptionalColour("switch-color", inNode, style, ioShared, list->mSwitchColour);
    return list;
}

void TagsListComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    UserPresetsViewBase::InitAfterAllGUILoaded(ioShared);
    const auto& components = ioShared.GetComponents();
    const auto found = components.find(std::string(kLikedSoundsButton));
    mLikedButton = found != components.end() ? found->second : nullptr;
    if (mLikedButton != nullptr)
    {
        mLikedButton->AddListener(this);
        mLikedButton->setWantsKeyboardFocus(true);
    }
    Refresh(true);
}

void TagsListComponent::Refresh(bool inRebuild)
{
    if (inRebuild)
    {
        ClearItems();
        for (const TagsController::TagInfo& tag : mController.GetTags())
            AddItem(std::make_unique<TagDetailComponent>(
                getName().toStdString() + "_Item_" + std::to_string(mItems.size()), tag));
    }
    const std::string display = mController.GetCurrentTagDisplayName();
    if (!display.empty())
    {
        if (display == kLikedTagName)
            mOpenFavoritesView();
        else
            mOpenTagsView();
        mSelectTag(display);
    }
    else if (!mController.GetCurrentTag().empty())
    {
        mController.SetCurrentTag("", false);
        mOpenAllSoundsView();
    }
    LayoutChildren();
}

void TagsListComponent::SetHighlightedIndex(int inIndex)
{
    mHighlightedIndex = inIndex >= 0 ? std::optional<size_t>(static_cast<size_t>(inIndex)) : std::nullopt;
}

void TagsListComponent::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const float s = GetScale();
    const int h = static_cast<int>(s * static_cast<float>(mItemHeight));
    // The list's font at the list's height: a size taken through the typeface's point factor would
    // draw the names a fifth smaller than the entries around them.
    const juce::Font font = GetTextPart().GetScaledFont();
    int y = 0;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        auto* item = dynamic_cast<TagDetailComponent*>(mItems[i].get());
        if (item == nullptr || !item->isVisible())
            continue;
        item->setBounds(0, y, getWidth(), h);
        item->SetTextX(GetTextX());
        item->mIsCurrent = item->mTag.name == mController.GetCurrentTag();
        item->mTagIconX = static_cast<int>(s * static_cast<float>(mTagIconX));
        item->mSwitchColour = mSwitchColour;
        item->mKnobMargin = 5.0f * s;
        item->mEditMode = mController.IsEditMode();
        item->SetFont(font, false);
        item->SetFontSize(font.getHeight());
        item->SetText(item->mTag.display_name);
        y += h;
        if (i + 1 < mItems.size())
            y += static_cast<int>(s * mItemSpacing);
    }
    if (mItems.empty())
        setSize(getWidth(), 1);
    else if (y > 0 && y != getHeight())
        setSize(getWidth(), y);
    RefreshItemStates();
}

bool TagsListComponent::IsItemSelected(int inIndex) const
{
    const auto& tags = mController.GetTags();
    if (inIndex >= 0 && static_cast<size_t>(inIndex) < tags.size() &&
        tags[static_cast<size_t>(inIndex)].name == mController.GetCurrentTag())
        return true;
    if (mDropHoverIndex)
        return static_cast<size_t>(inIndex) == *mDropHoverIndex && inIndex >= 0;
    if (mHighlightedIndex)
        return static_cast<size_t>(inIndex) == *mHighlightedIndex && inIndex >= 0;
    return false;
}

void TagsListComponent::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (dynamic_cast<Button*>(inComponent) == nullptr)
        return;
    const int index = IndexOfItem(inComponent);
    if (Button::IsPopupClick(inEvent) && inComponent != mLikedButton)
        OnItemRightClicked(inComponent);
    else if (!WasDraggedClick(inEvent))
        OnItemClicked(index);
    mHighlightedIndex.reset();
    RefreshItemStates();
}

void TagsListComponent::OnItemClicked(int inIndex)
{
    const auto& tags = mController.GetTags();
    if (inIndex < -1 || inIndex >= static_cast<int>(tags.size()))
        return;
    if (inIndex == -1)
    {
        mController.SetCurrentTag(std::string(kLikedTagName), true);
        mFocusedIndex = -1;
        return;
    }
    const TagsController::TagInfo tag = tags[static_cast<size_t>(inIndex)];
    PresetBrowserController* browser = mController.GetBrowserController();
    if (mController.IsEditMode())
    {
        try
        {
            TagFile file(tag.name, browser);
            file.mData.show_in_menu = !file.mData.show_in_menu;
            // A file that was not written (logged) keeps the switch as the list shows it.
            if (!file.Save(false))
                return;
            if (browser != nullptr && browser->GetModel() != nullptr)
                browser->GetModel()->SetTagShownInMenu(file.GetTagKey(), file.mData.show_in_menu);
            mController.SetListedTagShownInMenu(tag.name, file.mData.show_in_menu);
            if (static_cast<size_t>(inIndex) < mItems.size())
                if (auto* item = dynamic_cast<TagDetailComponent*>(mItems[static_cast<size_t>(inIndex)].get()))
                {
                    item->mTag.show_in_menu = file.mData.show_in_menu;
                    item->repaint();
                }
        }
        catch (const std::exception& inError)
        {
            VLOG_AT("GUI", CLog::kError, "[TagsListComponent::OnItemClicked] ", inError.what());
        }
        return;
    }
    if (static_cast<size_t>(inIndex) < mItems.size())
        GrabFocus(mItems[static_cast<size_t>(inIndex)].get());
    // The tag first: the query that the change of scope runs reads it.
    mController.SetCurrentTag(tag.name, true);
    if (browser == nullptr)
        return;
    if (browser->GetBrowsingMode() == kBrowseByTag)
        browser->filterPresetList(true, true); // the same scope runs no query of its own
    else
        browser->SetBrowsingMode(kBrowseByTag, true);
}

void TagsListComponent::OnItemRightClicked(const SmartComponent* inItem)
{
    if (mController.IsEditMode())
        return;
    const auto* tag = dynamic_cast<const TagDetailComponent*>(inItem);
    const std::string name = tag != nullptr ? tag->mTag.name : std::string();
    const std::string display = tag != nullptr ? tag->mTag.display_name : std::string();
    juce::PopupMenu menu;
    menu.addItem(1, "Rename", true, false);
    PickFromMenu(menu, juce::PopupMenu::Options().withTargetComponent(this),
                 [safe = SafePointer<TagsListComponent>(this), name, display](int inResult)
                 {
                     if (safe == nullptr)
                         return;
                     if (inResult != 1 || name.empty())
                     {
                         safe->RefreshItemStates();
                         return;
                     }
                     safe->OpenRenamePopup(name, display);
                 });
}

void TagsListComponent::OpenPopupRenameTag(const TagDetailComponent& inItem)
{
    OpenRenamePopup(inItem.mTag.name, inItem.mTag.display_name);
}

void TagsListComponent::OpenRenamePopup(const std::string& inName, const std::string& inDisplayName)
{
    if (mTextInputPopup == nullptr)
        return;
    const std::string name = inName;
    const std::string oldDisplay = inDisplayName;
    const auto accept = [safe = SafePointer<TagsListComponent>(this), name, oldDisplay](const std::string& inText)
    {
        if (safe == nullptr)
            return true;
        TagsListComponent& list = *safe;
        if (inText == oldDisplay)
        {
            list.mSelectTag(inText);
            return true;
        }
        PresetBrowserController* browser = list.mController.GetBrowserController();
        PresetBrowserModel* model = browser != nullptr ? browser->GetModel() : nullptr;
        if (model == nullptr)
            return true;
        std::string error;
        if (model->GetTagNameFromDisplayName(oldDisplay).empty())
            error = "This tag does not exist";
        else if (!model->GetTagNameFromDisplayName(inText).empty())
            error = "This tag already exists";
        else if (const int32_t validity = GetNameValidity(inText); validity != 0)
            error = GetNameValidityMessage("Tag", validity);
        if (!error.empty())
        {
            list.OpenMessagePopup("Error", error, false);
            return true;
        }
        try
        {
            TagFile file(name, browser);
            file.mData.display_name = inText;
            // A file that was not written (logged) keeps the tag's name.
            if (!file.Save(false))
                return true;
            model->SetTagDisplayName(file.GetTagKey(), inText);
        }
        catch (const std::exception& inError)
        {
            CLog::GetInstance().LogWithLocation("GUI", CLog::kError, VELMORA_FILE, __LINE__, "OpenPopupRenameTag",
                                                "[TagsListComponent::OpenPopupRenameTag] ", inError.what());
            return true;
        }
        list.mController.Reload();
        list.mSelectTag(inText);
        return true;
    };
    mTextInputPopup->Setup(accept, oldDisplay, "Rename Tag", "\xEE\xA7\xBE", 32);
    mTextInputPopup->Show();
}

void TagsListComponent::FocusItem(int inIndex)
{
    mSelectedIndices = {inIndex};
    mFocusedIndex = inIndex;
    if (inIndex == -1)
    {
        GrabFocus(mLikedButton);
    }
    else if (inIndex >= 0 && static_cast<size_t>(inIndex) < mItems.size())
        GrabFocus(mItems[static_cast<size_t>(inIndex)].get());
}

void TagsListComponent::FocusLikedButton()
{
    FocusItem(-1);
}

bool TagsListComponent::keyPressed(const juce::KeyPress& inKey)
{
    const int count = static_cast<int>(mItems.size());
    if (inKey.getKeyCode() == juce::KeyPress::tabKey && !hasKeyboardFocus(false))
    {
        grabKeyboardFocus();
        return true;
    }
    if (inKey.getKeyCode() == juce::KeyPress::downKey)
    {
        if (hasKeyboardFocus(false) || mFocusedIndex <= -3 || mFocusedIndex + 1 >= count)
            FocusLikedButton();
        else
            FocusItem(mFocusedIndex + 1);
        return true;
    }
    if (inKey.getKeyCode() == juce::KeyPress::upKey)
    {
        if (hasKeyboardFocus(false))
            FocusLikedButton();
        else if (mFocusedIndex < 0 || mFocusedIndex > count)
            FocusItem(count - 1);
        else
            FocusItem(mFocusedIndex - 1);
        return true;
    }
    return SmartComponent::keyPressed(inKey);
}

bool TagsListComponent::onSmartComponentArrowKeyPressed(SmartComponent* inComponent, bool inIsUp)
{
    if (inComponent != mLikedButton || mItems.empty())
        return false;
    FocusItem(inIsUp ? static_cast<int>(mItems.size()) - 1 : 0);
    return true;
}

void TagsListComponent::onSmartComponentFocusGained(SmartComponent* inComponent)
{
    if (inComponent == mLikedButton)
        mFocusedIndex = -1;
}

std::unique_ptr<juce::AccessibilityHandler> TagsListComponent::createAccessibilityHandler()
{
    return std::make_unique<TagsListAH>(*this);
}

bool TagsListComponent::isInterestedInDragSource(const SourceDetails& inDetails)
{
    return DragSourceOf(inDetails) != nullptr;
}

void TagsListComponent::itemDragEnter(const SourceDetails& /*inDetails*/)
{
    mDropHoverIndex.reset();
}

void TagsListComponent::itemDragMove(const SourceDetails& inDetails)
{
    const int hit = FindItemAt(inDetails.localPosition, [](const SmartComponent& inItem)
                               { return dynamic_cast<const TagDetailComponent*>(&inItem) != nullptr; });
    if (hit >= 0)
    {
        const auto i = static_cast<size_t>(hit);
        if (mDropHoverIndex == i)
            return;
        mDropHoverIndex = i;
        RefreshItemStates();
        mDragSource = DragSourceOf(inDetails);
        SetDragSourceCursor(inDetails, juce::MouseCursor::CopyingCursor);
        return;
    }
    mDropHoverIndex.reset();
    RefreshItemStates();
}

void TagsListComponent::itemDragExit(const SourceDetails& inDetails)
{
    SetDragSourceCursor(inDetails, juce::MouseCursor::NormalCursor);
    mDropHoverIndex.reset();
    RefreshItemStates();
}

void TagsListComponent::itemDropped(const SourceDetails& inDetails)
{
    SetDragSourceCursor(inDetails, juce::MouseCursor::NormalCursor);
    if (!mDropHoverIndex || mDragSource == nullptr)
        return;
    if (*mDropHoverIndex < mItems.size())
        if (auto* item = dynamic_cast<TagDetailComponent*>(mItems[*mDropHoverIndex].get()))
        {
            const std::string tag = item->mTag.name;
            std::vector<std::string> paths;
            for (const DraggedPreset& preset : mDragSource->TakeDraggedPresets())
                paths.push_back(preset.path);
            mController.DropPresetsOnTag(paths, tag);
        }
    mDropHoverIndex.reset();
    RefreshItemStates();
}

} // namespace Velmora::JuceVelmoraLib
