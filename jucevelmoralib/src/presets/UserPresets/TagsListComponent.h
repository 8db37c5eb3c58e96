#pragma once

// The browser's tag list under "Liked Sounds": one toggle item per tag of the tags controller, a
// rename menu, an edit mode with show-in-menu switches, drops of dragged presets onto a tag, and the
// up and down keys through the tags. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/presets/UserPresets/TagsController.h"
#include "jucevelmoralib/src/presets/UserPresets/UserPresetsViewBase.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include <optional>

namespace Velmora::JuceVelmoraLib {

class IPresetDragSource;

// One tag: the button's look, a dot in the tag colour (filled for the current tag) and, in edit mode,
// the show-in-menu switch.
class TagDetailComponent : public Button
{
public:
    TagDetailComponent(const std::string& inName, TagsController::TagInfo inTag);
    void PaintBackground(juce::Graphics& ioGraphics) override;

    TagsController::TagInfo mTag;
    float mKnobMargin = 0.0f;
    bool mIsCurrent = false;
    int mTagIconX = 0;
    bool mEditMode = false;
    juce::Colour mSwitchColour{0u};
};

class TagsListComponent : public UserPresetsViewBase, public TagsController::IView
{
public:
    static constexpr std::string_view kLikedSoundsButton = "Liked Sounds Button";

    TagsListComponent(const std::string& inName, TagsController& inController);
    ~TagsListComponent() override;

    // The "tagslistcomponent" entry: the list built and its attributes read.
    static std::unique_ptr<TagsListComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                     TagsController& inController, DeclarativeUI::SShared& ioShared);

    // TagsController::IView
    void Refresh(bool inRebuild) override;
    void SetHighlightedIndex(int inIndex) override;
    void RefreshItemStates() override { UserPresetsViewBase::RefreshItemStates(); }

    bool keyPressed(const juce::KeyPress& inKey) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    bool IsItemSelected(int inIndex) const override;
    void OnItemClicked(int inIndex) override;
    void OnItemRightClicked(const DeclarativeUI::SmartComponent* inItem) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentFocusGained(DeclarativeUI::SmartComponent* inComponent) override;
    bool onSmartComponentArrowKeyPressed(DeclarativeUI::SmartComponent* inComponent, bool inIsUp) override;

    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDragMove(const SourceDetails& inDetails) override;
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;

    void OpenPopupRenameTag(const TagDetailComponent& inItem);

    class TagsListAH : public SmartComponentAH
    {
    public:
        explicit TagsListAH(TagsListComponent& inList) : SmartComponentAH(inList, juce::AccessibilityRole::group) {}
    };

    DeclarativeUI::SmartComponent* GetLikedButton() const noexcept { return mLikedButton; }
    std::optional<size_t> GetDropHoverIndex() const noexcept { return mDropHoverIndex; }

private:
    // Slots.
    void ExitTagsMode();
    void ToggleEditMode();
    void ShouldHideEditButton();

    static const DeclarativeUI::SlotRow<TagsListComponent> kSlots[];

    // The names are copied: the item may be rebuilt before the popup answers.
    void OpenRenamePopup(const std::string& inName, const std::string& inDisplayName);
    void FocusItem(int inIndex);
    void FocusLikedButton();

    int mTagIconX = 0;
    juce::Colour mSwitchColour{0u};
    TagsController& mController;
    DeclarativeUI::SmartComponent* mLikedButton = nullptr;
    std::optional<size_t> mHighlightedIndex;
    IPresetDragSource* mDragSource = nullptr;
    std::optional<size_t> mDropHoverIndex;
    boost::signals2::signal<void(const std::string&)> mSelectTag;
    boost::signals2::signal<void()> mOpenTagsView;
    boost::signals2::signal<void()> mHideEditButton;
    boost::signals2::signal<void(const std::string&)> mSetEditButtonText;
    boost::signals2::signal<void()> mOpenAllSoundsView;
    boost::signals2::signal<void()> mOpenFavoritesView;
};

} // namespace Velmora::JuceVelmoraLib
