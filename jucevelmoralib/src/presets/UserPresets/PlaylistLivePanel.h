#pragma once

// The stage view of the current playlist: one item per song, the shown song's presets in a second
// component, and a button whose menu picks the playlist. Items load presets through the playlist
// controller; four signals publish the song and preset names for labels elsewhere. Rebuilt from the
// controller's rows on every layout and update. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;
class ZoomableComponent;

// The look of the panel's and the component's items, from their GUI attributes.
class PlaylistLiveItemAttributes
{
public:
    virtual ~PlaylistLiveItemAttributes() = default;
    void InitFromXML(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared);
    void ApplyToItem(Button& ioItem, float inScale) const;

    juce::Colour mTextColourActive{0u};
    juce::Colour mTextColourInactive{0u};
    juce::Colour mBackgroundColourActive{0u};
    juce::Colour mHoverColour{0u};
    int mItemHeight = 60;
    int mTextX = 0;
};

class PresetLiveComponent : public Button
{
public:
    PresetLiveComponent(const std::string& inName, int inSongIndex, int inPresetIndex);
    ~PresetLiveComponent() override;
    int mSongIndex;
    int mPresetIndex;
};

class PlaylistLiveItem : public Button
{
public:
    explicit PlaylistLiveItem(const std::string& inName);
    ~PlaylistLiveItem() override;
};

class PlaylistLiveComponent : public DeclarativeUI::SmartComponent, public PlaylistLiveItemAttributes
{
public:
    explicit PlaylistLiveComponent(const std::string& inName);
    ~PlaylistLiveComponent() override;

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void SetSong(const std::string& inSongName, int inSongIndex, const std::vector<PlaylistPresetEntry>& inPresets);

    const std::vector<std::unique_ptr<PresetLiveComponent>>& GetPresetItems() const noexcept { return mPresetItems; }
    ZoomableComponent* GetContentViewport() const noexcept { return mContentViewport; }

private:
    void SizeToItems();

    std::string mSongName;
    std::vector<PlaylistPresetEntry> mPresets;
    std::vector<std::unique_ptr<PresetLiveComponent>> mPresetItems;
    ZoomableComponent* mContentViewport = nullptr;
};

class PlaylistLivePanel : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public IPlaylistController::IView,
                          public PlaylistLiveItemAttributes
{
public:
    PlaylistLivePanel(const std::string& inName, IPresetManager& inPresetManager);
    ~PlaylistLivePanel() override;

    bool keyPressed(const juce::KeyPress& inKey) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void OnPlaylistUpdated() override;
    void OnCurrentRowChanged(int inRow) override;
    void AutoScrollToIndex(int inRow) override;
    void OnSelectedRowChanged(int inRow) override;

    void SelectSong(int inSongIndex);
    void NextPreset();
    void PreviousPreset();

    int GetSelectedSong() const noexcept { return mSelectedSong; }
    const std::vector<std::unique_ptr<PlaylistLiveItem>>& GetSongItems() const noexcept { return mSongItems; }
    PlaylistLiveComponent* GetLiveComponent() const noexcept { return mLiveComponent; }

private:
    // Slots.
    void PreviousSong();
    void NextSong();

    static const DeclarativeUI::SlotRow<PlaylistLivePanel> kSlots[];

    void StopListeningToPresetItems();
    // The first song row of the song; -1 when none.
    int SongRowOf(int inSongIndex) const;

    IPresetManager& mPresetManager;
    IPlaylistController* mController = nullptr;
    ZoomableComponent* mViewport = nullptr;
    DeclarativeUI::SmartComponent* mChooseButton = nullptr;
    PlaylistLiveComponent* mLiveComponent = nullptr;
    int mSelectedSong = 0;
    bool mSelectionPending = false;
    boost::signals2::signal<void(const std::string&)> mSongNameChanged;
    boost::signals2::signal<void(const std::string&)> mPresetNameChanged;
    boost::signals2::signal<void(const std::string&)> mPresetCommentsChanged;
    boost::signals2::signal<void(const std::string&)> mSongPresetNameChanged;
    std::vector<std::unique_ptr<PlaylistLiveItem>> mSongItems;
    bool mRegistered = false;
};

} // namespace Velmora::JuceVelmoraLib
