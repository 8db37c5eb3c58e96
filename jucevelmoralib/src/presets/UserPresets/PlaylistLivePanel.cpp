#include "jucevelmoralib/src/presets/UserPresets/PlaylistLivePanel.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/UserPresets/UserPresetsViewBase.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"

#include "basictools/CException.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

namespace {

int ItemHeight(int inItemHeight, float inScale)
{
    return static_cast<int>(static_cast<float>(inItemHeight) * inScale);
}

juce::Font ItemFont(const SmartComponent& inOwner, int inHeight)
{
    juce::Font font = inOwner.GetTextPart().GetScaledFont();
    font.setHeight(std::clamp(0.44f * static_cast<float>(inHeight), 0.1f, 10000.0f));
    return font;
}

// The item's text at the height asked for: one taken through the typeface's point factor draws a
// fifth smaller.
void SetItemFont(Button& ioItem, const juce::Font& inFont)
{
    ioItem.SetFont(inFont, false);
    ioItem.SetFontSize(inFont.getHeight());
}

// Scrolls the viewport so that the item's vertical centre is in its middle, when it is not wholly seen.
void ScrollIntoView(ZoomableComponent& ioViewport, const juce::Component& inItem)
{
    juce::Viewport& viewport = ioViewport.GetViewport();
    const juce::Rectangle<int> visible = viewport.getViewArea();
    if (visible.getY() <= inItem.getY() && inItem.getBottom() <= visible.getBottom())
        return;
    viewport.setViewPosition(visible.getX(),
                             std::max(0, inItem.getY() + inItem.getHeight() / 2 - viewport.getViewHeight() / 2));
}

} // namespace

void PlaylistLiveItemAttributes::InitFromXML(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    const auto* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    const auto colour = [&](const char* inName, juce::Colour& ioColour)
    { ReadOptionalColour(inName, inNode, style, ioShared, ioColour); };
    colour("item-text-color-active", mTextColourActive);
    colour("item-text-color-inactive", mTextColourInactive);
    colour("item-bg-color-active", mBackgroundColourActive);
    colour("item-hover-color", mHoverColour);
    const auto& constants = ioShared.GetDoubleConstants();
    mItemHeight =
        XMLUtils::GetIntAttribute("item-height", &inNode, style, 60, constants, std::numeric_limits<int32_t>::max());
    mTextX =
        XMLUtils::GetIntAttribute("item-text-x-pos", &inNode, style, 0, constants, std::numeric_limits<int32_t>::max());
}

void PlaylistLiveItemAttributes::ApplyToItem(Button& ioItem, float inScale) const
{
    ItemColours colours;
    colours.mText = mTextColourInactive;
    colours.mActiveText = mTextColourActive;
    colours.mActiveFill = mBackgroundColourActive;
    colours.mHoverFill = mHoverColour;
    ApplyItemColours(ioItem, colours);
    ioItem.GetTextPart().SetJustification(33);
    ioItem.SetTextX(static_cast<float>(mTextX) * inScale);
    // Only the lit item is filled: the whole of each item's bounds takes the press, not its paint.
    SetAlphaHitTested(ioItem, false);
}

PresetLiveComponent::PresetLiveComponent(const std::string& inName, int inSongIndex, int inPresetIndex)
    : Button(inName, true), mSongIndex(inSongIndex), mPresetIndex(inPresetIndex)
{
}
PresetLiveComponent::~PresetLiveComponent() = default;

PlaylistLiveItem::PlaylistLiveItem(const std::string& inName) : Button(inName, true) {}
PlaylistLiveItem::~PlaylistLiveItem() = default;

//--- PlaylistLiveComponent

PlaylistLiveComponent::PlaylistLiveComponent(const std::string& inName) : SmartComponent(inName) {}

PlaylistLiveComponent::~PlaylistLiveComponent() = default;

void PlaylistLiveComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    const auto& components = ioShared.GetComponents();
    const auto found = components.find("Playlist Content Viewport");
    mContentViewport = found != components.end() ? dynamic_cast<ZoomableComponent*>(found->second) : nullptr;
    if (mContentViewport == nullptr)
        throw CException("Cannot find zoomable parent of PlaylistLiveComponent(" + getName().toStdString() +
                             ") named Playlist Content Viewport",
                         "InitAfterAllGUILoaded", __LINE__);
}

void PlaylistLiveComponent::SetSong(const std::string& inSongName, int inSongIndex,
                                    const std::vector<PlaylistPresetEntry>& inPresets)
{
    mSongName = inSongName;
    mPresets = inPresets;
    for (const auto& item : mPresetItems)
        removeChildComponent(item.get());
    mPresetItems.clear();
    const float scale = GetScale();
    const int h = ItemHeight(mItemHeight, scale);
    const juce::Font font = ItemFont(*this, h);
    int y = 0;
    for (const PlaylistPresetEntry& entry : mPresets)
    {
        if (entry.name.empty() || entry.path.empty())
            continue;
        auto item = std::make_unique<PresetLiveComponent>(entry.name, inSongIndex, entry.idx);
        item->setVisible(true);
        item->setBounds(0, y, getWidth(), h);
        SetItemFont(*item, font);
        ApplyToItem(*item, scale);
        item->SetText(entry.name);
        item->SetToggled(false);
        addAndMakeVisible(*item);
        y = item->getBottom();
        mPresetItems.push_back(std::move(item));
    }
    SizeToItems();
}

void PlaylistLiveComponent::SizeToItems()
{
    SizeToContent(*this, mPresetItems.empty() ? 0 : mPresetItems.back()->getBottom());
}

void PlaylistLiveComponent::LayoutChildren()
{
    const float scale = GetScale();
    const int h = ItemHeight(mItemHeight, scale);
    const juce::Font font = ItemFont(*this, h);
    int y = 0;
    for (const auto& item : mPresetItems)
    {
        item->setBounds(0, y, getWidth(), h);
        // At the size they now have: text placed for an earlier size would move with the item.
        SetItemFont(*item, font);
        item->SetTextX(static_cast<float>(mTextX) * scale);
        y += h;
    }
    SizeToItems();
}

//--- PlaylistLivePanel

const DeclarativeUI::SlotRow<PlaylistLivePanel> PlaylistLivePanel::kSlots[] = {
    {"previous-preset", &PlaylistLivePanel::PreviousPreset},
    {"next-preset", &PlaylistLivePanel::NextPreset},
    {"previous-song", &PlaylistLivePanel::PreviousSong},
    {"next-song", &PlaylistLivePanel::NextSong},
};

PlaylistLivePanel::PlaylistLivePanel(const std::string& inName, IPresetManager& inPresetManager)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mPresetManager(inPresetManager)
{
    // Throws without a browser controller.
    PresetBrowserController* browser = mPresetManager.GetPresetBrowserController();
    mController = dynamic_cast<IPlaylistController*>(browser->GetPlaylistController());
    RegisterSignal("song-name-changed", DeclarativeUI::e_void_string, &mSongNameChanged);
    RegisterSignal("preset-name-changed", DeclarativeUI::e_void_string, &mPresetNameChanged);
    RegisterSignal("preset-comments-changed", DeclarativeUI::e_void_string, &mPresetCommentsChanged);
    RegisterSignal("song-preset-name-changed", DeclarativeUI::e_void_string, &mSongPresetNameChanged);
    DeclarativeUI::RegisterSlots(*this, kSlots);
    setWantsKeyboardFocus(true);
}

// ---- Slots ----

void PlaylistLivePanel::PreviousSong()
{
    if (mSelectedSong > 0)
        SelectSong(mSelectedSong - 1);
}

void PlaylistLivePanel::NextSong()
{
    if (mController != nullptr && mSelectedSong + 1 < static_cast<int>(mController->GetSongs().size()))
        SelectSong(mSelectedSong + 1);
}

PlaylistLivePanel::~PlaylistLivePanel()
{
    if (mController != nullptr && mRegistered)
        mController->RemoveView(this);
    StopListeningToPresetItems();
    if (mLiveComponent != nullptr)
        mLiveComponent->RemoveListener(this);
    if (mChooseButton != nullptr)
        mChooseButton->RemoveListener(this);
    for (const auto& item : mSongItems)
        item->RemoveListener(this);
}

void PlaylistLivePanel::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    setVisible(true);
    mViewport = &DeclarativeUI::GetRequiredComponentAs<ZoomableComponent>(ioShared, "Playlist Live Viewport",
                                                                          "liveplaylistpanel");
    mLiveComponent = &DeclarativeUI::GetRequiredComponentAs<PlaylistLiveComponent>(ioShared, "Live Playlist Component",
                                                                                   "liveplaylistpanel");
    mLiveComponent->AddListener(this);
    mChooseButton =
        &DeclarativeUI::GetRequiredComponent(ioShared, "Stage Choose Playlist Menu Button", "liveplaylistpanel", "");
    mChooseButton->AddListener(this);
    if (mController != nullptr)
    {
        mController->AddView(this);
        mRegistered = true;
    }
}

void PlaylistLivePanel::StopListeningToPresetItems()
{
    if (mLiveComponent != nullptr)
        for (const auto& item : mLiveComponent->GetPresetItems())
            item->RemoveListener(this);
}

void PlaylistLivePanel::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    OnPlaylistUpdated();
}

void PlaylistLivePanel::OnPlaylistUpdated()
{
    for (const auto& item : mSongItems)
    {
        item->RemoveListener(this);
        removeChildComponent(item.get());
    }
    StopListeningToPresetItems();
    mSongItems.clear();
    if (mController == nullptr)
        return;
    const float scale = GetScale();
    const int h = ItemHeight(mItemHeight, scale);
    const juce::Font font = ItemFont(*this, h);
    int total = 0;
    const auto& songs = mController->GetSongs();
    for (const PlaylistSong& song : songs)
    {
        auto item = std::make_unique<PlaylistLiveItem>(song.name);
        item->setVisible(true);
        item->setBounds(0, total, getWidth(), h);
        SetItemFont(*item, font);
        ApplyToItem(*item, scale);
        item->SetToggled(song.idx == mSelectedSong);
        item->SetText(song.name);
        item->AddListener(this);
        addAndMakeVisible(*item);
        total += h;
        mSongItems.push_back(std::move(item));
    }
    if (mLiveComponent != nullptr)
    {
        if (mSelectedSong < 0 || mSelectedSong >= static_cast<int>(songs.size()))
        {
            mLiveComponent->SetSong("", -1, {});
            mSongNameChanged("");
        }
        else
        {
            const PlaylistSong& song = songs[static_cast<size_t>(mSelectedSong)];
            mLiveComponent->SetSong(song.name, song.idx, song.presets);
            mSongNameChanged(song.name);
            if (mSelectionPending)
            {
                mSelectionPending = false;
                OnSelectedRowChanged(mController->GetSelectedRow());
            }
        }
        for (const auto& item : mLiveComponent->GetPresetItems())
            item->AddListener(this);
    }
    OnCurrentRowChanged(mController->GetCurrentRow());
    SizeToContent(*this, total);
}

void PlaylistLivePanel::OnCurrentRowChanged(int /*inRow*/)
{
    if (mController == nullptr)
        return;
    const int current = mController->GetCurrentRow();
    const auto& rows = mController->GetRows();
    const int songOfRow = mController->GetSongOfRow(current).idx;
    const bool presetRow =
        current >= 0 && static_cast<size_t>(current) < rows.size() && !rows[static_cast<size_t>(current)].isSong;
    const int presetIdx = presetRow ? rows[static_cast<size_t>(current)].entry.idx : -1;
    std::string presetName;
    if (mLiveComponent != nullptr)
    {
        for (const auto& item : mLiveComponent->GetPresetItems())
            if (item->IsToggled())
                item->SetToggled(false);
        if (songOfRow == mSelectedSong && presetIdx != -1)
        {
            const auto& items = mLiveComponent->GetPresetItems();
            if (presetIdx >= 0 && static_cast<size_t>(presetIdx) < items.size())
                items[static_cast<size_t>(presetIdx)]->SetToggled(true);
            presetName = rows[static_cast<size_t>(current)].entry.name;
            mPresetCommentsChanged(mPresetManager.GetCurrentPresetData().mId.mComment);
        }
        else
            mPresetCommentsChanged("");
    }
    mPresetNameChanged(presetName);
    const auto& songs = mController->GetSongs();
    const std::string songName = mSelectedSong >= 0 && static_cast<size_t>(mSelectedSong) < songs.size()
                                     ? songs[static_cast<size_t>(mSelectedSong)].name
                                     : std::string();
    mSongPresetNameChanged(songName + " : " + presetName);
}

void PlaylistLivePanel::OnSelectedRowChanged(int inRow)
{
    if (mController == nullptr)
        return;
    const auto& rows = mController->GetRows();
    int songIdx = -1;
    int presetIdx = -1;
    if (inRow >= 1 && static_cast<size_t>(inRow) < rows.size() && !rows[static_cast<size_t>(inRow)].isSong)
    {
        songIdx = rows[static_cast<size_t>(inRow)].entry.songIdx;
        presetIdx = rows[static_cast<size_t>(inRow)].entry.idx;
    }
    if (mLiveComponent == nullptr)
        return;
    const auto& items = mLiveComponent->GetPresetItems();
    for (const auto& item : items)
    {
        item->GetBackground().SetColour(item->IsToggled() ? mBackgroundColourActive : item->GetBackgroundColour(false));
        item->repaint();
    }
    if (songIdx == -1 || presetIdx == -1)
        return;
    if (songIdx != mSelectedSong)
        mSelectionPending = true;
    if (presetIdx >= 0 && static_cast<size_t>(presetIdx) < items.size())
    {
        PresetLiveComponent& item = *items[static_cast<size_t>(presetIdx)];
        if (!item.IsToggled())
            item.GetBackground().SetColour(mHoverColour);
        item.repaint();
    }
}

void PlaylistLivePanel::AutoScrollToIndex(int inRow)
{
    if (mViewport == nullptr || mController == nullptr)
        return;
    const auto& rows = mController->GetRows();
    if (inRow < 1 || static_cast<size_t>(inRow) >= rows.size())
        return;
    const int songIdx = rows[static_cast<size_t>(inRow)].isSong ? -1 : rows[static_cast<size_t>(inRow)].entry.songIdx;
    const int presetIdx = rows[static_cast<size_t>(inRow)].isSong ? -1 : rows[static_cast<size_t>(inRow)].entry.idx;
    if (songIdx < 0 || static_cast<size_t>(songIdx) >= mSongItems.size())
        return;
    juce::MessageManager::callAsync(
        [safe = SafePointer<PlaylistLivePanel>(this), songIdx, presetIdx]
        {
            if (safe == nullptr)
                return;
            PlaylistLivePanel& panel = *safe;
            if (songIdx != panel.mSelectedSong)
            {
                panel.mSelectedSong = songIdx;
                panel.OnPlaylistUpdated();
            }
            if (panel.mViewport != nullptr && static_cast<size_t>(songIdx) < panel.mSongItems.size())
                ScrollIntoView(*panel.mViewport, *panel.mSongItems[static_cast<size_t>(songIdx)]);
            if (presetIdx >= 1 && panel.mLiveComponent != nullptr &&
                panel.mLiveComponent->GetContentViewport() != nullptr)
            {
                const auto& items = panel.mLiveComponent->GetPresetItems();
                if (static_cast<size_t>(presetIdx) < items.size())
                    ScrollIntoView(*panel.mLiveComponent->GetContentViewport(), *items[static_cast<size_t>(presetIdx)]);
            }
        });
}

int PlaylistLivePanel::SongRowOf(int inSongIndex) const
{
    const auto& rows = mController->GetRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].isSong && rows[i].songIdx == inSongIndex)
            return static_cast<int>(i);
    return -1;
}

void PlaylistLivePanel::SelectSong(int inSongIndex)
{
    if (mController == nullptr)
        return;
    const int current = mController->GetSongOfRow(mController->GetCurrentRow()).idx;
    const auto& songs = mController->GetSongs();
    if (inSongIndex != current && inSongIndex >= 0)
    {
        const int row = SongRowOf(inSongIndex);
        if (static_cast<size_t>(inSongIndex) < songs.size() &&
            !songs[static_cast<size_t>(inSongIndex)].presets.empty() && row >= 0)
            mController->SelectRow(row + 1, false);
    }
    if (inSongIndex != mSelectedSong)
    {
        mSelectedSong = inSongIndex;
        OnPlaylistUpdated();
    }
}

void PlaylistLivePanel::NextPreset()
{
    if (mController == nullptr)
        return;
    const auto& rows = mController->GetRows();
    const int count = static_cast<int>(rows.size());
    if (mController->GetCurrentRow() >= count - 1)
        return;
    for (int i = mController->GetCurrentRow() + 1; i < count; ++i)
    {
        if (!rows[static_cast<size_t>(i)].isSong)
        {
            mController->SelectRow(i, false);
            return;
        }
        mController->SetCurrentRowOnly(i);
    }
}

void PlaylistLivePanel::PreviousPreset()
{
    if (mController == nullptr || mController->GetCurrentRow() < 1)
        return;
    const auto& rows = mController->GetRows();
    for (int i = mController->GetCurrentRow() - 1; i >= 0; --i)
    {
        if (!rows[static_cast<size_t>(i)].isSong)
        {
            mController->SelectRow(i, false);
            return;
        }
        mController->SetCurrentRowOnly(i);
    }
}

bool PlaylistLivePanel::keyPressed(const juce::KeyPress& inKey)
{
    if (inKey.getModifiers().testFlags(juce::ModifierKeys::allKeyboardModifiers))
        return false;
    if (inKey.getKeyCode() == juce::KeyPress::upKey)
    {
        PreviousPreset();
        return true;
    }
    if (inKey.getKeyCode() == juce::KeyPress::downKey)
    {
        NextPreset();
        return true;
    }
    return false;
}

void PlaylistLivePanel::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (mController == nullptr || inComponent == nullptr)
        return;
    // A press on a song or a preset gives the stage the keyboard, wherever the item lies, so that the
    // arrow keys step on from there.
    if (inComponent != mChooseButton && isShowing())
        grabKeyboardFocus();
    if (inComponent == mChooseButton)
    {
        juce::PopupMenu menu;
        const auto& playlists = mController->GetPlaylists();
        for (size_t i = 0; i < playlists.size(); ++i)
            menu.addItem(static_cast<int>(i) + 1, ToJuceText(playlists[i].name), true,
                         playlists[i].name == mController->GetCurrentPlaylist());
        PickFromMenu(menu, juce::PopupMenu::Options().withTargetComponent(mChooseButton),
                     [safe = SafePointer<PlaylistLivePanel>(this)](int inResult)
                     {
                         if (safe == nullptr || safe->mController == nullptr || inResult < 1)
                             return;
                         IPlaylistController& controller = *safe->mController;
                         const auto& playlists = controller.GetPlaylists();
                         if (static_cast<size_t>(inResult) > playlists.size())
                             return;
                         const std::string name = playlists[static_cast<size_t>(inResult - 1)].name;
                         if (name == controller.GetCurrentPlaylist())
                             return;
                         controller.SetPlaylist(name);
                         controller.SetCurrentRowOnly(-1);
                         safe->NextPreset();
                     });
        return;
    }
    if (auto* preset = dynamic_cast<PresetLiveComponent*>(inComponent))
    {
        const int s = preset->mSongIndex;
        const int p = preset->mPresetIndex;
        const auto& songs = mController->GetSongs();
        if (s < 0 || p < 0 || static_cast<size_t>(s) >= songs.size() ||
            static_cast<size_t>(p) >= songs[static_cast<size_t>(s)].presets.size())
            return;
        if (const int row = SongRowOf(s); row >= 0)
            mController->SelectRow(row + 1 + p, false);
        return;
    }
    if (dynamic_cast<PlaylistLiveItem*>(inComponent) != nullptr)
    {
        for (size_t i = 0; i < mSongItems.size(); ++i)
            if (mSongItems[i].get() == inComponent)
            {
                const int index = static_cast<int>(i);
                juce::MessageManager::callAsync(
                    [safe = SafePointer<PlaylistLivePanel>(this), index]
                    {
                        if (safe != nullptr)
                            safe->SelectSong(index);
                    });
                return;
            }
    }
}

void PlaylistLivePanel::onSmartComponentDeleted(SmartComponent* inComponent)
{
    // Called from the base part's destructor: the component's own items are gone already, and each
    // left this panel's listener set as it went.
    if (inComponent == mLiveComponent)
        mLiveComponent = nullptr;
    else if (inComponent == mChooseButton)
        mChooseButton = nullptr;
}

} // namespace Velmora::JuceVelmoraLib
