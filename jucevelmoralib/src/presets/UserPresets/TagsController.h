#pragma once

#include "jucevelmoralib/src/core/PresetBrowser/BrowserSides.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class PresetBrowserController;

// The model of the browser's tag list: the tags as Tags_V2 lists them, the tag being browsed and the
// edit mode. It tags presets by editing the tag files, and draws the round icons of the tag menus.
// Message thread.
class TagsController : public BrowserTagsSide
{
public:
    struct TagInfo
    {
        std::string name;
        std::string display_name;
        std::string color; // RRGGBB
        bool show_in_menu = false;
        bool operator==(const TagInfo&) const = default;
    };

    // What the tag list shows of the controller.
    class IView
    {
    public:
        virtual ~IView() = default;
        // Rebuilds the items, or only refreshes their states and signals.
        virtual void Refresh(bool inRebuild) = 0;
        // -1: none.
        virtual void SetHighlightedIndex(int inIndex) = 0;
        virtual void RefreshItemStates() = 0;
    };

    explicit TagsController(PresetBrowserController* inBrowserController);
    ~TagsController() override;
    TagsController(const TagsController&) = delete;
    TagsController& operator=(const TagsController&) = delete;

    // Refills the tags: every tag in edit mode, else those shown in menus, in index order.
    void GetMenuTags();
    // GetMenuTags, a posted rebuild of the view, and the favourites list of hardware browsing.
    void Reload() override;
    // The tag name, "Liked" for the liked presets, or "" for none. The view refreshes later.
    void SetCurrentTag(const std::string& inTag, bool inGrabFocus);
    // Hardware browsing makes a tag current without taking the focus.
    void SetCurrentTag(const std::string& inTag) override { SetCurrentTag(inTag, false); }
    // The view registers itself (null when it goes).
    void SetView(IView* inView);
    void HighlightTag(const std::string& inName) override;
    void RefreshViews() override;
    std::string GetCurrentTagDisplayName() const;

    // Full preset paths; the tag by its name. The tag file is changed, its rows rebuilt and then saved.
    void AddPresetsToTag(const std::vector<std::string>& inPresetPaths, const std::string& inTag);
    void RemovePresetsFromTag(const std::vector<std::string>& inPresetPaths, const std::string& inTag);
    // Presets dropped on the tag list: tagged as above, but the list is not reloaded, so a hidden tag
    // shown in edit mode stays as it is listed.
    void DropPresetsOnTag(const std::vector<std::string>& inPresetPaths, const std::string& inTag);
    // A tagged preset got a new file path; a path the tag lists already is not listed twice.
    void RenamePresetInTag(const std::string& inOldPath, const std::string& inNewPath, const std::string& inTag);
    // Several at once (old path, new path), saved once.
    void RenamePresetsInTag(const std::vector<std::pair<std::string, std::string>>& inMoves, const std::string& inTag);
    void MovePresetInTag(const std::string& inOldPath, const std::string& inNewPath, const std::string& inTag) override
    {
        RenamePresetInTag(inOldPath, inNewPath, inTag);
    }
    void MovePresetsInTag(const std::vector<std::pair<std::string, std::string>>& inMoves,
                          const std::string& inTag) override
    {
        RenamePresetsInTag(inMoves, inTag);
    }

    // A 100 x 100 icon: a disc, or a ring 10 pixels wide inset by 10. Throws for a malformed colour.
    static juce::Image CreateTagIcon(const std::string& inColour, bool inFilled);

    // The listed tag's flag follows a change the tag list made in edit mode (no reload).
    void SetListedTagShownInMenu(const std::string& inName, bool inShown);

    void SetEditMode(bool inEditMode) { mEditMode = inEditMode; }
    bool IsEditMode() const noexcept { return mEditMode; }
    const std::vector<TagInfo>& GetTags() const noexcept { return mTags; }
    const std::string& GetCurrentTag() const noexcept override { return mCurrentTag; }
    PresetBrowserController* GetBrowserController() const noexcept { return mBrowserController; }

private:
    // False when the tag could not be saved (the user is told).
    template <class Edit> bool EditTag(const std::string& inTag, const char* inOperation, Edit&& inEdit);
    // Adds the presets and saves the tag; true when that made a hidden tag shown.
    bool TagPresets(const std::vector<std::string>& inPresetPaths, const std::string& inTag, const char* inOperation);
    void RefilterWhenBrowsingTags();
    // Runs on the message thread later, only while this controller and a view exist.
    template <class Step> void PostToView(Step&& inStep);

    bool mEditMode = false;
    PresetBrowserController* mBrowserController;
    IView* mView = nullptr;
    std::vector<TagInfo> mTags;
    std::string mCurrentTag;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Velmora::JuceVelmoraLib
