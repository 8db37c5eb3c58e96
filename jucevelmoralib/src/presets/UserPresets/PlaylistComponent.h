#pragma once

// The editor of the current playlist: a song row per song followed by a row per preset, exactly the
// controller's flat rows. Selection by mouse and keys, renaming, new songs, copy, paste, duplicate and
// delete, the playlist menu, and drag and drop of rows and of presets from the result lists. Every
// change goes through the playlist controller. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDragSource.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"
#include "jucevelmoralib/src/presets/UserPresets/UserPresetsViewBase.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

namespace Velmora::JuceVelmoraLib {

class ZoomableComponent;

class SongDetailComponent : public Button
{
public:
    SongDetailComponent(const std::string& inName, PlaylistSong inSong);
    ~SongDetailComponent() override;
    PlaylistSong mSong;
};

// A preset row: its number in the song, its name (italic for an empty slot) and its type.
class PresetsDetailComponent : public Button
{
public:
    PresetsDetailComponent(const std::string& inName, PlaylistPresetEntry inEntry, juce::Colour inTextColour);
    ~PresetsDetailComponent() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    PlaylistPresetEntry mEntry;
    juce::Colour mTextColour;
};

class PlaylistComponent : public UserPresetsViewBase, public IPlaylistController::IView, public IPresetDragSource
{
public:
    PlaylistComponent(const std::string& inName, IPlaylistController* inController);
    ~PlaylistComponent() override;

    static std::unique_ptr<PlaylistComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                     IPlaylistController* inController,
                                                     DeclarativeUI::SShared& ioShared);

    bool keyPressed(const juce::KeyPress& inKey) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void RefreshItemStates() override;
    bool IsItemSelected(int inRow) const override;
    void OnItemClicked(int inRow) override;
    void OnItemRightClicked(const DeclarativeUI::SmartComponent* inRow) override;
    virtual void RebuildItems();
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* inComponent,
                                       const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inComponent,
                                    const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* inComponent,
                                   const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* inComponent,
                                   const juce::MouseEvent& inEvent) override;

    // Drag and drop.
    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragMove(const SourceDetails& inDetails) override;
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;
    std::string GetDraggedPresetPath() override;
    std::vector<DraggedPreset> GetDraggedPresets() override;
    int GetDraggedPresetCount() override;

    // IPlaylistController::IView
    void OnPlaylistUpdated() override { RebuildItems(); }
    void OnCurrentRowChanged(int inRow) override;
    void AutoScrollToIndex(int inRow) override;
    void OnSelectedRowChanged(int inRow) override;

    virtual void OpenPlaylistMenu();
    // r >= 0 behind row r, -1 before the first row, -2 no position.
    virtual int GetRowIndexAt(const SourceDetails& inDetails, bool inForInsertion);
    virtual void MoveDraggedItems(int inAfterRow);
    virtual void InsertDraggedPresets(const SourceDetails& inDetails, IPresetDragSource& ioSource);
    virtual void PasteItems(int inAfterRow);
    virtual bool DeleteItems(size_t inCount);

    void OpenPopupAddSong();
    void OpenPopupDuplicatePlaylist();
    void OpenPopupRenameSong(const SongDetailComponent* inRow);
    void OpenPopupRenamePreset(const PresetsDetailComponent* inRow);
    void OpenPopupDeleteCurrentSelection();
    void CopyCurrentSelection();
    void DuplicateCurrentSelection();
    int GetDropIndex(const SourceDetails& inDetails);

    int GetSelectionKind() const noexcept { return mSelectionKind; }
    int GetDropRow() const noexcept { return mDropIndex; }
    bool IsDragOver() const noexcept { return mIsDragOver; }
    const std::string& GetDragSourcePlaylist() const noexcept { return mDragSourcePlaylist; }

private:
    // Slots.
    void DeleteSelectedPresets();
    void CreateNewSong();
    void PlaylistMenuClicked();

    static const DeclarativeUI::SlotRow<PlaylistComponent> kSlots[];

    // The commands act on the selection when the focused row is one of it or no row is focused (a
    // Command-click took it out); a right click on a row outside the selection makes them act on it.
    bool ActsOnSelection() const;
    bool IsPresetRowIndex(int inRow) const;
    bool IsSongRowIndex(int inRow) const;
    // The first song row of the song that row belongs to; -1 when none.
    int SongRowOf(int inRow) const;
    void DeleteCurrentPreset();
    // The up and down keys: the nearest preset row that way is loaded, song rows passed on the way.
    void StepCurrentRow(int inStep);
    SourceDetails DetailsAt(juce::Point<int> inPosition);

    ZoomableComponent* mZoomable = nullptr;
    DeclarativeUI::SmartComponent* mPlaylistNameText = nullptr;
    DeclarativeUI::SmartComponent* mPlaylistInfoText = nullptr;
    int mSelectionKind = 0;
    std::string mDragSourcePlaylist;
    boost::signals2::signal<void()> mItemDropped;
    boost::signals2::signal<void(const std::string&)> mRenamePresetDone;
    boost::signals2::signal<void()> mExportPlaylist;
    IPlaylistController* mController;
    boost::signals2::signal<void()> mRenamePlaylist;
    boost::signals2::signal<void()> mDeletePlaylist;
};

} // namespace Velmora::JuceVelmoraLib
