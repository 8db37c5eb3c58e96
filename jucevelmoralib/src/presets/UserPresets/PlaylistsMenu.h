#pragma once

// The playlists of the instrument as a column of entries (a click opens one in the editor, a right
// click renames, duplicates, deletes or exports it, a drag reorders them, presets dropped on an entry
// join that playlist, and a preset resting 400 ms over an entry opens it), and the button that makes
// a new playlist, empty or from presets. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDragSource.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"
#include "jucevelmoralib/src/presets/UserPresets/UserPresetsViewBase.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include <juce_events/juce_events.h>

#include <optional>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;

class PlaylistDetailComponent : public Button
{
public:
    PlaylistDetailComponent(const std::string& inName, PlaylistInfo inPlaylist);
    PlaylistInfo mPlaylist;
};

class PlaylistsMenu : public IPlaylistsMenu, public UserPresetsViewBase, public juce::Timer
{
public:
    static constexpr int kHoverOpenDelayMs = 400;

    PlaylistsMenu(const std::string& inName, IPresetManager& inPresetManager, IPlaylistController* inController);
    ~PlaylistsMenu() override;

    static std::unique_ptr<PlaylistsMenu> Create(const XmlNode& inNode, const std::string& inName,
                                                 IPresetManager& inPresetManager, IPlaylistController* inController,
                                                 DeclarativeUI::SShared& ioShared);

    // IPlaylistsMenu
    void Refresh(bool inRebuild) override;
    void SetHighlightedIndex(int inIndex) override;
    void ShowCurrentPlaylist() override { mOpenPlaylistsViewSignal(); }

    void OnItemClicked(int inIndex) override;
    void OnItemRightClicked(const DeclarativeUI::SmartComponent* inItem) override;
    void timerCallback() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* inComponent,
                                   const juce::MouseEvent& inEvent) override;
    bool IsItemSelected(int inIndex) const override;
    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;
    void itemDragMove(const SourceDetails& inDetails) override;
    void itemDragExit(const SourceDetails& inDetails) override;
    virtual bool CanExportPlaylists() const { return true; }
    virtual void RemovePlaylist(const std::string& inName);
    virtual void ApplyPlaylistRename(const std::string& inOldName, const std::string& inNewName);

    void OpenPopupRenamePlaylist(const std::string& inName);
    void OpenPopupDuplicatePlaylist(const std::string& inName);
    void OpenPopupDeletePlaylist(const std::string& inName);
    void ExportPlaylist(const std::string& inName);
    // The insertion index of a reordering drag: -1 before the first entry, -2 none.
    int ComputeDropIndex(const SourceDetails& inDetails) const;
    // The console's choice of a playlist by number; nothing for an index without a playlist.
    void SelectPlaylist(int inIndex);

    std::optional<size_t> GetDropHoverIndex() const noexcept { return mDropHoverIndex; }
    std::optional<size_t> GetOpenedDuringDragIndex() const noexcept { return mOpenedDuringDragIndex; }

private:
    // Slots.
    void ExitPlaylists();
    void RenameCurrentPlaylist();
    void DeleteCurrentPlaylist();
    void ExportCurrentPlaylist();
    void DragEnded();

    static const DeclarativeUI::SlotRow<PlaylistsMenu> kSlots[];

    void EndPresetDrag();
    // An entry's height in pixels.
    int EntryHeight() const;

    IPlaylistController* mController;
    std::optional<IconAttributes> mIconAttributes;
    std::optional<size_t> mDropHoverIndex;
    std::optional<size_t> mOpenedDuringDragIndex;
    IPresetManager& mPresetManager;
    int mHighlightedIndex = -1;
    IPresetDragSource* mDragSource = nullptr;
    boost::signals2::signal<void()> mOpenPlaylistsViewSignal;
    boost::signals2::signal<void()> mOpenAllSoundsViewSignal;
};

class NewPlaylistButton : public Button,
                          public DeclarativeUI::ISmartComponentListener,
                          public PopupsHelper,
                          public juce::DragAndDropTarget
{
public:
    NewPlaylistButton(const std::string& inName, IPresetManager& inPresetManager, IPlaylistController* inController);
    ~NewPlaylistButton() override;

    static std::unique_ptr<NewPlaylistButton> Create(const XmlNode& inNode, const std::string& inName,
                                                     IPresetManager& inPresetManager, IPlaylistController* inController,
                                                     DeclarativeUI::SShared& ioShared);

    virtual void CreateNewPlaylist(std::vector<DraggedPreset> inPresets);
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;
    void itemDragMove(const SourceDetails& inDetails) override;
    void itemDragExit(const SourceDetails& inDetails) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

    bool IsDropHighlighted() const noexcept { return mDropHighlighted; }

private:
    void NewPlaylistFromToolbar();
    void Highlight();
    void ResetHighlight();

    IPresetManager& mPresetManager;
    IPlaylistController* mController;
    bool mDropHighlighted = false;
    juce::Colour mNormalTextColour{0u};
    juce::Colour mHoverTextColour{0u};
};

} // namespace Velmora::JuceVelmoraLib
