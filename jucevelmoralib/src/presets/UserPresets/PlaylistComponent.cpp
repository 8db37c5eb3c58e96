#include "jucevelmoralib/src/presets/UserPresets/PlaylistComponent.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

namespace {

constexpr const char* kRenameIcon = "\xEE\xA7\xBE"; // U+E9FE
constexpr const char* kNewIcon = "\xEE\xAC\xAB";    // U+EB2B

juce::Colour Faded(juce::Colour inColour, float inFactor)
{
    const int alpha = std::min(255, static_cast<int>(std::lround(inColour.getAlpha() * inFactor)));
    return inColour.withAlpha(static_cast<uint8_t>(alpha));
}

// The platform's Command is Ctrl here, and a popup click the right button.
bool IsCommand(const juce::MouseEvent& inEvent)
{
    return inEvent.mods.isCommandDown();
}
bool IsPopup(const juce::MouseEvent& inEvent)
{
    return inEvent.mods.isPopupMenu();
}

// A letter held with Command: its key code, in either case, or its text. Here the text of Ctrl+C is
// the control character U+0003 and only the key code names the letter.
bool IsLetterKey(const juce::KeyPress& inKey, juce::juce_wchar inLetter)
{
    const auto lower = [](int inCode)
    { return juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(inCode)); };
    return lower(inKey.getKeyCode()) == inLetter || lower(static_cast<int>(inKey.getTextCharacter())) == inLetter;
}

} // namespace

SongDetailComponent::SongDetailComponent(const std::string& inName, PlaylistSong inSong)
    : Button(inName, true), mSong(std::move(inSong))
{
}
SongDetailComponent::~SongDetailComponent() = default;

PresetsDetailComponent::PresetsDetailComponent(const std::string& inName, PlaylistPresetEntry inEntry,
                                               juce::Colour inTextColour)
    : Button(inName, true), mEntry(std::move(inEntry)), mTextColour(inTextColour)
{
}
PresetsDetailComponent::~PresetsDetailComponent() = default;

void PresetsDetailComponent::PaintBackground(juce::Graphics& ioGraphics)
{
    // The drawables without the button's own text: the columns are the text here.
    const bool shown = IsTextDisplayed();
    SetTextDisplayed(false);
    SmartComponent::PaintBackground(ioGraphics);
    SetTextDisplayed(shown);
    const int m = static_cast<int>(GetTextX());
    juce::Font font = GetTextPart().GetScaledFont();
    const juce::Justification justification(GetTextPart().GetJustification());
    const float f = mEntry.isAvailable ? 1.0f : 0.5f;
    const int h = getHeight();
    const int w = static_cast<int>(20.0f * GetScale() + font.getStringWidthFloat("9999"));
    ioGraphics.setFont(font);
    ioGraphics.setColour(Faded(mTextColour, f));
    ioGraphics.drawText(juce::String(mEntry.idx + 1), m, 0, w, h, justification, false);
    const int third = (getWidth() - (w + 2 * m)) / 3;
    juce::Font nameFont = font;
    nameFont.setItalic(mEntry.isEmptySlot);
    ioGraphics.setFont(nameFont);
    ioGraphics.setColour(Faded(mEntry.isEmptySlot ? mTextColour : ADrawable::GetTextColour(), f));
    ioGraphics.drawText(ToJuceText(mEntry.name), m + w, 0, third, h, justification, true);
    ioGraphics.setColour(Faded(mTextColour, f));
    ioGraphics.drawText(ToJuceText(mEntry.typeName), m + w + third, 0, third, h, justification, true);
}

const DeclarativeUI::SlotRow<PlaylistComponent> PlaylistComponent::kSlots[] = {
    {"DeleteSelectedPresets", &PlaylistComponent::DeleteSelectedPresets},
    {"CreateNewSong", &PlaylistComponent::CreateNewSong},
    {"PlaylistMenuClicked", &PlaylistComponent::PlaylistMenuClicked},
};

PlaylistComponent::PlaylistComponent(const std::string& inName, IPlaylistController* inController)
    : UserPresetsViewBase(inName), mController(inController)
{
    RegisterSignal("ItemDropped", DeclarativeUI::e_void_void, &mItemDropped);
    RegisterSignal("RenamePresetDone", DeclarativeUI::e_void_string, &mRenamePresetDone);
    RegisterSignal("RenamePlaylist", DeclarativeUI::e_void_void, &mRenamePlaylist);
    RegisterSignal("DeletePlaylist", DeclarativeUI::e_void_void, &mDeletePlaylist);
    RegisterSignal("ExportPlaylist", DeclarativeUI::e_void_void, &mExportPlaylist);
    DeclarativeUI::RegisterSlots(*this, kSlots);
    if (mController != nullptr)
    {
        mController->AddView(this);
        setWantsKeyboardFocus(true);
    }
}

// ---- Slots ----

void PlaylistComponent::DeleteSelectedPresets()
{
    DeleteCurrentPreset();
}

void PlaylistComponent::CreateNewSong()
{
    OpenPopupAddSong();
}

void PlaylistComponent::PlaylistMenuClicked()
{
    OpenPlaylistMenu();
}

PlaylistComponent::~PlaylistComponent()
{
    if (mController != nullptr)
        mController->RemoveView(this);
}

std::unique_ptr<PlaylistComponent> PlaylistComponent::Create(const XmlNode& inNode, const std::string& inName,
                                                             IPlaylistController* inController,
                                                             DeclarativeUI::SShared& ioShared)
{
    auto view = std::make_unique<PlaylistComponent>(inName, inController);
    view->InitFromXML(inNode, ioShared);
    return view;
}

void PlaylistComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    UserPresetsViewBase::InitAfterAllGUILoaded(ioShared);
    setVisible(true);
    const std::string name = getName().toStdString();
    mZoomable =
        &DeclarativeUI::GetRequiredComponentAs<ZoomableComponent>(ioShared, name + " Zoomable", "playlistcomponent");
    const auto& components = ioShared.GetComponents();
    const auto find = [&](const std::string& inName) -> SmartComponent*
    {
        const auto found = components.find(inName);
        return found != components.end() ? found->second : nullptr;
    };
    mPlaylistNameText = find(name + " Current Playlist Name");
    mPlaylistInfoText = find(name + " Current Playlist Info");
    if (mController != nullptr)
        RebuildItems();
}

void PlaylistComponent::RebuildItems()
{
    ClearItems();
    if (mController == nullptr)
        return;
    if (mPlaylistNameText != nullptr)
    {
        mPlaylistNameText->SetText(mController->GetCurrentPlaylist());
        mPlaylistNameText->repaint();
    }
    if (mPlaylistInfoText != nullptr)
    {
        mPlaylistInfoText->SetText(mController->GetCurrentPlaylistInfo());
        mPlaylistInfoText->repaint();
    }
    const std::string prefix = getName().toStdString() + "_Item_";
    for (const PlaylistRow& row : mController->GetRows())
    {
        const std::string name = prefix + std::to_string(mItems.size());
        if (row.isSong)
        {
            auto song = std::make_unique<SongDetailComponent>(
                name, PlaylistSong{row.songIdx, row.songKey, row.songName, row.songPresets});
            song->SetText(row.songName);
            AddItem(std::move(song));
        }
        else
            AddItem(std::make_unique<PresetsDetailComponent>(name, row.entry, mTextColourGrey));
    }
    OnCurrentRowChanged(mController->GetCurrentRow());
    RefreshItemStates();
    LayoutChildren();
}

void PlaylistComponent::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const float scale = GetScale();
    const juce::Font font = GetTextPart().GetScaledFont();
    int y = 0;
    for (const auto& item : mItems)
    {
        if (!item->isVisible())
            continue;
        const int height = static_cast<int>(scale * static_cast<float>(mItemHeight));
        item->SetTextX(GetTextX());
        juce::Font rowFont = font;
        if (dynamic_cast<SongDetailComponent*>(item.get()) != nullptr)
            rowFont.setHeight(std::clamp(font.getHeight() * 1.3f, 0.1f, 10000.0f));
        // At the view's own height: one taken through the typeface's point factor draws a fifth smaller.
        item->SetFont(rowFont, false);
        item->SetFontSize(rowFont.getHeight());
        item->setBounds(0, y, getWidth(), height);
        item->repaint();
        y += height;
    }
    const int minimum = mMinimumHeightComponent != nullptr ? mMinimumHeightComponent->getHeight() : 10;
    const int height = std::max(y, minimum);
    if (height != getHeight())
        setSize(getWidth(), height);
    repaint();
}

bool PlaylistComponent::IsItemSelected(int inRow) const
{
    return inRow == mDropIndex || mSelectedIndices.contains(inRow);
}

void PlaylistComponent::RefreshItemStates()
{
    UserPresetsViewBase::RefreshItemStates();
}

bool PlaylistComponent::ActsOnSelection() const
{
    return mFocusedIndex < 0 || mSelectedIndices.contains(mFocusedIndex);
}

bool PlaylistComponent::IsPresetRowIndex(int inRow) const
{
    return inRow >= 0 && static_cast<size_t>(inRow) < mItems.size() &&
           dynamic_cast<PresetsDetailComponent*>(mItems[static_cast<size_t>(inRow)].get()) != nullptr;
}

bool PlaylistComponent::IsSongRowIndex(int inRow) const
{
    return inRow >= 0 && static_cast<size_t>(inRow) < mItems.size() &&
           dynamic_cast<SongDetailComponent*>(mItems[static_cast<size_t>(inRow)].get()) != nullptr;
}

void PlaylistComponent::OnItemClicked(int inRow)
{
    if (mController != nullptr)
        mController->SelectRow(inRow, false);
}

void PlaylistComponent::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (mIsDragOver || dynamic_cast<Button*>(inComponent) == nullptr)
        return;
    const int a = IndexOfItem(inComponent);
    if (a < 0)
        return;
    const auto* preset = dynamic_cast<PresetsDetailComponent*>(inComponent);
    const int kind = preset != nullptr ? 1 : 2;
    const bool popup = IsPopup(inEvent);
    bool load = false;
    if (inEvent.mods.isShiftDown() && mFocusedIndex >= 0)
    {
        if (!IsCommand(inEvent))
            mSelectedIndices.clear();
        const int step = a >= mFocusedIndex ? 1 : -1;
        for (int row = mFocusedIndex;; row += step)
        {
            const int rowKind = IsPresetRowIndex(row) ? 1 : 2;
            if (rowKind == mSelectionKind)
                mSelectedIndices.insert(row);
            if (row == a)
                break;
        }
        mFocusedIndex = a;
        mSelectionKind = kind;
    }
    else if (IsCommand(inEvent))
    {
        if (mSelectedIndices.contains(a) && !popup)
        {
            mSelectedIndices.erase(a);
            mFocusedIndex = -1;
        }
        else
        {
            if (kind != mSelectionKind)
                mSelectedIndices.clear();
            mSelectedIndices.insert(a);
            mFocusedIndex = a;
            mSelectionKind = kind;
        }
    }
    else if (popup)
    {
        if (mSelectedIndices.empty())
            mSelectedIndices.insert(a);
        mFocusedIndex = a;
        mSelectionKind = kind;
        load = true;
    }
    else if (mSelectedIndices.size() == 1 && mSelectedIndices.contains(a))
    {
        mFocusedIndex = a;
        mSelectionKind = kind;
        load = true;
    }
    else
    {
        mSelectedIndices.clear();
        if (preset != nullptr && !preset->mEntry.isAvailable)
            mFocusedIndex = -1;
        else
        {
            mSelectedIndices.insert(a);
            mFocusedIndex = a;
            mSelectionKind = kind;
            load = true;
        }
    }
    if (mSelectedIndices.empty())
        mSelectionKind = 0;
    RefreshItemStates();
    if (popup)
        OnItemRightClicked(inComponent);
    else if (preset != nullptr && load && !WasDraggedClick(inEvent))
        OnItemClicked(a);
}

void PlaylistComponent::OnCurrentRowChanged(int inRow)
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (auto* button = dynamic_cast<Button*>(mItems[i].get()))
            button->SetToggled(static_cast<int>(i) == inRow);
    repaint();
}

void PlaylistComponent::OnSelectedRowChanged(int inRow)
{
    mSelectedIndices.clear();
    mFocusedIndex = inRow;
    if (inRow >= 0 && static_cast<size_t>(inRow) < mItems.size())
    {
        mSelectedIndices.insert(inRow);
        mSelectionKind = IsSongRowIndex(inRow) ? 2 : 1;
    }
    else
        mSelectionKind = 0;
    RefreshItemStates();
}

void PlaylistComponent::AutoScrollToIndex(int inRow)
{
    if (mIsDropping || mZoomable == nullptr || inRow < 0 || static_cast<size_t>(inRow) >= mItems.size())
        return;
    const SmartComponent& row = *mItems[static_cast<size_t>(inRow)];
    juce::Viewport& viewport = mZoomable->GetViewport();
    const juce::Rectangle<int> visible = viewport.getViewArea();
    if (visible.getY() <= row.getY() && row.getBottom() <= visible.getBottom())
        return;
    const int target = row.getY() + row.getHeight() / 2 - mZoomable->getHeight() / 2;
    viewport.setViewPosition(visible.getX(), std::max(0, target));
}

void PlaylistComponent::StepCurrentRow(int inStep)
{
    const auto& rows = mController->GetRows();
    for (int row = mController->GetCurrentRow() + inStep; row >= 0 && row < static_cast<int>(rows.size());
         row += inStep)
    {
        if (!rows[static_cast<size_t>(row)].isSong)
        {
            mController->SelectRow(row, false);
            return;
        }
        mController->SetCurrentRowOnly(row);
    }
}

bool PlaylistComponent::keyPressed(const juce::KeyPress& inKey)
{
    if (mController != nullptr && mController->GetCurrentRow() != -1)
    {
        const int current = mController->GetCurrentRow();
        const int last = static_cast<int>(mController->GetRows().size()) - 1;
        if (inKey.getKeyCode() == juce::KeyPress::upKey)
        {
            if (current > 0)
                StepCurrentRow(-1);
            return true;
        }
        if (inKey.getKeyCode() == juce::KeyPress::downKey)
        {
            if (current < last)
                StepCurrentRow(1);
            return true;
        }
    }
    if (mSelectedIndices.empty())
        return false;
    const juce::ModifierKeys mods = inKey.getModifiers();
    if (inKey.getKeyCode() == juce::KeyPress::deleteKey && !mods.isShiftDown() && !mods.isCtrlDown() &&
        !mods.isAltDown() && !mods.isCommandDown())
    {
        OpenPopupDeleteCurrentSelection();
        return true;
    }
    if (!mods.isCommandDown())
        return false;
    if (IsLetterKey(inKey, 'c'))
        CopyCurrentSelection();
    else if (IsLetterKey(inKey, 'd'))
        DuplicateCurrentSelection();
    else if (IsLetterKey(inKey, 'v'))
        PasteItems(*mSelectedIndices.rbegin());
    else
        return false;
    return true;
}

juce::DragAndDropTarget::SourceDetails PlaylistComponent::DetailsAt(juce::Point<int> inPosition)
{
    return SourceDetails(juce::var(juce::String(std::string(kDragPresetsFromPlaylists))), this, inPosition);
}

void PlaylistComponent::OnItemRightClicked(const SmartComponent* inRow)
{
    if (mController == nullptr)
        return;
    int paste = -2;
    if (!mController->GetClipboardRows().empty() && inRow != nullptr)
        paste = GetDropIndex(DetailsAt({inRow->getX(), inRow->getBottom() - 1}));
    const auto* preset = dynamic_cast<const PresetsDetailComponent*>(inRow);
    const bool anySelected = !mSelectedIndices.empty();
    juce::PopupMenu menu;
    if (preset == nullptr || !preset->mEntry.isEmptySlot)
        menu.addItem(2, "Rename", mFocusedIndex >= 0, false);
    if (mSelectionKind == 1)
        menu.addItem(1, "Copy", anySelected, false);
    menu.addItem(3, "Paste", !mController->GetClipboardRows().empty() && paste >= -1, false);
    menu.addItem(4, "Delete", anySelected, false);
    if (mSelectionKind == 1)
        menu.addItem(5, "Duplicate", anySelected, false);
    const int rowIndex = IndexOfItem(inRow);
    PickFromMenu(menu, juce::PopupMenu::Options().withTargetComponent(this),
                 [safe = SafePointer<PlaylistComponent>(this), rowIndex, paste](int inResult)
                 {
                     if (safe == nullptr)
                         return;
                     PlaylistComponent& view = *safe;
                     const SmartComponent* row = rowIndex >= 0 && static_cast<size_t>(rowIndex) < view.mItems.size()
                                                     ? view.mItems[static_cast<size_t>(rowIndex)].get()
                                                     : nullptr;
                     switch (inResult)
                     {
                     case 1:
                         view.CopyCurrentSelection();
                         break;
                     case 2:
                         if (const auto* song = dynamic_cast<const SongDetailComponent*>(row))
                             view.OpenPopupRenameSong(song);
                         else if (const auto* entry = dynamic_cast<const PresetsDetailComponent*>(row))
                             view.OpenPopupRenamePreset(entry);
                         break;
                     case 3:
                         view.PasteItems(paste);
                         break;
                     case 4:
                         view.OpenPopupDeleteCurrentSelection();
                         break;
                     case 5:
                         if (!view.mSelectedIndices.empty())
                             view.DuplicateCurrentSelection();
                         break;
                     default:
                         view.RefreshItemStates();
                         break;
                     }
                 });
}

void PlaylistComponent::OpenPlaylistMenu()
{
    if (mController == nullptr)
        return;
    const std::string label = mController->GetPlaylistLabel(false);
    juce::PopupMenu menu;
    menu.addItem(1, ToJuceText("Rename " + label));
    menu.addItem(2, ToJuceText("Save " + label + " As"));
    menu.addItem(3, ToJuceText("Export " + label));
    menu.addItem(4, ToJuceText("Delete " + label));
    mController->AddPlaylistMenuEntries(menu, *this, mController->GetCurrentPlaylist());
    PickFromMenu(menu, juce::PopupMenu::Options().withTargetComponent(this),
                 [safe = SafePointer<PlaylistComponent>(this)](int inResult)
                 {
                     if (safe == nullptr)
                         return;
                     switch (inResult)
                     {
                     case 1:
                         safe->mRenamePlaylist();
                         break;
                     case 2:
                         safe->OpenPopupDuplicatePlaylist();
                         break;
                     case 3:
                         safe->mExportPlaylist();
                         break;
                     case 4:
                         safe->mDeletePlaylist();
                         break;
                     default:
                         break;
                     }
                 });
}

namespace {

// Opens the text-input popup; a failed call shows the controller's error and the popup closes.
template <class Call>
void OpenNamePopup(PopupsHelper& ioHelper, juce::Component& inOwner, const std::string& inDefault,
                   const std::string& inTitle, const char* inIcon, Call inCall)
{
    if (ioHelper.mTextInputPopup == nullptr)
        return;
    ioHelper.mTextInputPopup->Setup(
        [&ioHelper, safe = juce::Component::SafePointer<juce::Component>(&inOwner), inCall](const std::string& inText)
        {
            if (safe == nullptr)
                return true;
            std::string error;
            if (!inCall(inText, error))
                ioHelper.OpenMessagePopup("Error", error, false);
            return true;
        },
        inDefault, inTitle, inIcon, 32);
    ioHelper.mTextInputPopup->Show();
}

} // namespace

void PlaylistComponent::OpenPopupDuplicatePlaylist()
{
    if (mController == nullptr)
        return;
    const std::string current = mController->GetCurrentPlaylist();
    OpenNamePopup(*this, *this, current, "Save " + mController->GetPlaylistLabel(false) + " As", kNewIcon,
                  [this, current](const std::string& inText, std::string& outError)
                  { return mController->DuplicatePlaylist(current, inText, outError); });
}

void PlaylistComponent::OpenPopupAddSong()
{
    if (mController == nullptr || mController->GetCurrentPlaylist().empty())
        return;
    const std::string playlist = mController->GetCurrentPlaylist();
    OpenNamePopup(*this, *this, mController->GetNewSongName(), "New " + mController->GetSongLabel(false), kNewIcon,
                  [this, playlist](const std::string& inText, std::string& outError)
                  { return mController->AddSong(playlist, inText, outError, true); });
}

void PlaylistComponent::OpenPopupRenameSong(const SongDetailComponent* inRow)
{
    if (mController == nullptr || inRow == nullptr)
        return;
    const std::string playlist = mController->GetCurrentPlaylist();
    const std::string oldName = inRow->mSong.name;
    OpenNamePopup(*this, *this, oldName, "Rename " + mController->GetSongLabel(false), kRenameIcon,
                  [this, playlist, oldName](const std::string& inText, std::string& outError)
                  { return mController->RenameSong(playlist, oldName, inText, outError); });
}

void PlaylistComponent::OpenPopupRenamePreset(const PresetsDetailComponent* inRow)
{
    if (mController == nullptr || inRow == nullptr)
        return;
    const std::string playlist = mController->GetCurrentPlaylist();
    const std::string oldName = inRow->mEntry.name;
    const std::string uuid = inRow->mEntry.uuid;
    OpenNamePopup(*this, *this, oldName, "Rename Preset", kRenameIcon,
                  [this, playlist, oldName, uuid](const std::string& inText, std::string& outError)
                  {
                      if (!mController->RenamePreset(playlist, oldName, uuid, inText, outError))
                          return false;
                      const int current = mController->GetCurrentRow();
                      const auto& rows = mController->GetRows();
                      if (current >= 0 && static_cast<size_t>(current) < rows.size() &&
                          !rows[static_cast<size_t>(current)].isSong &&
                          rows[static_cast<size_t>(current)].entry.uuid == uuid)
                          mRenamePresetDone(inText);
                      return true;
                  });
}

void PlaylistComponent::OpenPopupDeleteCurrentSelection()
{
    if (mSelectedIndices.empty() || mMessagePopup == nullptr || mController == nullptr)
        return;
    const size_t n = ActsOnSelection() ? mSelectedIndices.size() : 1;
    const std::string word =
        mSelectionKind == 1 ? std::string(n >= 2 ? "Presets" : "Preset") : mController->GetSongLabel(n > 1);
    AskBeforeDeleting(*this, "Are you sure you want to delete " + std::to_string(n) + " " + word + " ?\n",
                      [safe = SafePointer<PlaylistComponent>(this), n]
                      {
                          if (safe != nullptr)
                              safe->DeleteItems(n);
                      });
}

bool PlaylistComponent::DeleteItems(size_t inCount)
{
    if (mController == nullptr)
        return true;
    const std::set<int> rows = inCount > 1 || mFocusedIndex < 0 ? mSelectedIndices : std::set<int>{mFocusedIndex};
    if (mSelectionKind == 1)
        mController->RemovePresetRows(rows);
    else
    {
        std::vector<std::string> names;
        for (const PlaylistSong& song : mController->GetSongsOfRows(rows))
            names.push_back(song.name);
        mController->RemoveSongs(mController->GetCurrentPlaylist(), names);
        if (auto* browser = mController->GetBrowserController())
            browser->PurgeUnusedEntries(true);
    }
    mController->ReloadCurrentPlaylist();
    return true;
}

void PlaylistComponent::DeleteCurrentPreset()
{
    if (mController == nullptr || mController->GetCurrentPresetUuid().empty())
        return;
    mSelectedIndices.clear();
    mSelectionKind = 1;
    const auto& rows = mController->GetRows();
    for (size_t row = 1; row < rows.size(); ++row)
        if (!rows[row].isSong && rows[row].entry.uuid == mController->GetCurrentPresetUuid())
        {
            mSelectedIndices.insert(static_cast<int>(row));
            mFocusedIndex = static_cast<int>(row);
            break;
        }
    // The rows show what the prompt, and the keys after a cancel, act on.
    RefreshItemStates();
    OpenPopupDeleteCurrentSelection();
}

void PlaylistComponent::CopyCurrentSelection()
{
    if (mController == nullptr)
        return;
    mController->CopyRowsToClipboard(ActsOnSelection() ? mSelectedIndices : std::set<int>{mFocusedIndex});
}

void PlaylistComponent::PasteItems(int inAfterRow)
{
    if (inAfterRow < -1 || mController == nullptr)
        return;
    juce::MessageManager::callAsync(
        [safe = SafePointer<PlaylistComponent>(this), inAfterRow]
        {
            if (safe == nullptr || safe->mController == nullptr)
                return;
            if (safe->mController->PasteCopiedElements(inAfterRow, ""))
                safe->mController->ReloadCurrentPlaylist();
        });
}

void PlaylistComponent::DuplicateCurrentSelection()
{
    if (mController == nullptr)
        return;
    juce::MessageManager::callAsync(
        [safe = SafePointer<PlaylistComponent>(this)]
        {
            // The selection may have emptied before this runs: then there is nothing to duplicate.
            if (safe == nullptr || safe->mController == nullptr || safe->mSelectedIndices.empty())
                return;
            safe->CopyCurrentSelection();
            if (safe->mController->PasteCopiedElements(*safe->mSelectedIndices.rbegin(), ""))
                safe->mController->ReloadCurrentPlaylist();
        });
}

void PlaylistComponent::onSmartComponentDoubleClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    const int row = IndexOfItem(inComponent);
    if (row < 0)
        return;
    // The row may be rebuilt before this runs: it is found again by index and identity.
    std::string uuid;
    if (const auto* preset = dynamic_cast<const PresetsDetailComponent*>(inComponent))
        uuid = preset->mEntry.uuid;
    juce::MessageManager::callAsync(
        [safe = SafePointer<PlaylistComponent>(this), item = SafePointer<SmartComponent>(inComponent), row, uuid]
        {
            if (safe == nullptr || item == nullptr || safe->IndexOfItem(item.getComponent()) != row)
                return;
            if (const auto* preset = dynamic_cast<const PresetsDetailComponent*>(item.getComponent()))
            {
                if (!preset->mEntry.isEmptySlot && preset->mEntry.uuid == uuid)
                    safe->OpenPopupRenamePreset(preset);
            }
            else if (const auto* song = dynamic_cast<const SongDetailComponent*>(item.getComponent()))
                safe->OpenPopupRenameSong(song);
        });
}

void PlaylistComponent::onSmartComponentMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (dynamic_cast<SongDetailComponent*>(inComponent) != nullptr)
        Emit(DeclarativeUI::StandardSignal::NewTooltipMessage,
             std::string("Drag & Drop presets from the presets list"));
}

void PlaylistComponent::onSmartComponentMouseExit(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (dynamic_cast<SongDetailComponent*>(inComponent) != nullptr)
        Emit(DeclarativeUI::StandardSignal::NewTooltipMessage, std::string());
}

//--- Positions

int PlaylistComponent::GetRowIndexAt(const SourceDetails& inDetails, bool inForInsertion)
{
    if (mItems.empty())
        return -2;
    const juce::Point<int> p = inDetails.localPosition;
    const int i = FindItemInStretchedAreas(p);
    if (i >= 0)
    {
        const SmartComponent& row = *mItems[static_cast<size_t>(i)];
        const int half = row.getHeight() / 2;
        int r = i;
        if (i > 0 && p.y < row.getY() + half)
            --r;
        if (inForInsertion && mSelectionKind == 2 && p.y < half)
            --r;
        return r;
    }
    const std::optional<int> bottom = LastVisibleBottom();
    if (p.y >= getHeight() || (bottom && p.y >= *bottom))
        return static_cast<int>(mItems.size()) - 1;
    return -2;
}

int PlaylistComponent::SongRowOf(int inRow) const
{
    if (mController == nullptr || inRow < 0)
        return -1;
    const PlaylistSong song = mController->GetSongOfRow(inRow);
    const auto& rows = mController->GetRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].isSong && rows[i].songIdx == song.idx && song.idx >= 0)
            return static_cast<int>(i);
    return -1;
}

int PlaylistComponent::GetDropIndex(const SourceDetails& inDetails)
{
    const int r = GetRowIndexAt(inDetails, true);
    if (r < -1)
        return -2;
    if (mSelectionKind == 2 && mIsDragOver && r != static_cast<int>(mItems.size()) - 1 && mController != nullptr)
    {
        const auto& rows = mController->GetRows();
        int b = SongRowOf(r);
        if (b < 0)
        {
            const auto first =
                std::find_if(rows.begin(), rows.end(), [](const PlaylistRow& inRow) { return inRow.isSong; });
            b = first != rows.end() ? static_cast<int>(first - rows.begin()) : 0;
        }
        int n = b;
        for (size_t i = static_cast<size_t>(b) + 1; i < rows.size(); ++i)
            if (rows[i].isSong)
            {
                n = static_cast<int>(i);
                break;
            }
        const auto top = [&](int inRow) {
            return inRow >= 0 && static_cast<size_t>(inRow) < mItems.size() ? mItems[static_cast<size_t>(inRow)]->getY()
                                                                            : 0;
        };
        const int y = inDetails.localPosition.y;
        return y - top(b) < top(n) - y ? b - 1 : n - 1;
    }
    return r;
}

//--- Drag source

void PlaylistComponent::onSmartComponentMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (DragDistance(inEvent) < 7 || dynamic_cast<Button*>(inComponent) == nullptr || mController == nullptr)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr || container->isDragAndDropActive())
        return;
    const int a = IndexOfItem(inComponent);
    if (a < 0)
        return;
    if (!mSelectedIndices.contains(a))
    {
        if (inEvent.mods.isCommandDown())
            mSelectedIndices.insert(a);
        else
            mSelectedIndices = {a};
        mFocusedIndex = a;
        mSelectionKind = IsSongRowIndex(a) ? 2 : 1;
        RefreshItemStates();
    }
    ClearExplicitPresets();
    mController->CopyRowsToClipboard(mSelectedIndices);
    mDragSourcePlaylist = mController->GetCurrentPlaylist();
    std::vector<SmartComponent*> rows;
    int before = 0;
    for (int index : mSelectedIndices)
        if (index >= 0 && static_cast<size_t>(index) < mItems.size())
        {
            rows.push_back(mItems[static_cast<size_t>(index)].get());
            if (index < a)
                before += mItems[static_cast<size_t>(index)]->getHeight();
        }
    const juce::Image image = MakeRowsDragImage(rows, inComponent->getWidth());
    const juce::MouseEvent local = inEvent.getEventRelativeTo(inComponent);
    const juce::Point<int> offset(-local.x, -(before + local.y));
    container->startDragging(juce::String(std::string(kDragPresetsFromPlaylists)), this, juce::ScaledImage(image),
                             false, &offset, nullptr);
}

int PlaylistComponent::GetDraggedPresetCount()
{
    return mSelectionKind == 1 && mController != nullptr ? static_cast<int>(mController->GetClipboardRows().size()) : 0;
}

std::vector<DraggedPreset> PlaylistComponent::GetDraggedPresets()
{
    std::vector<DraggedPreset> presets;
    if (mSelectionKind != 1 || mController == nullptr)
        return presets;
    const auto& rows = mController->GetRows();
    IPresetManager* manager = nullptr;
    if (PresetBrowserController* browser = mController->GetBrowserController())
        manager = browser->GetPresetManager();
    for (int index : mSelectedIndices)
    {
        const PlaylistPresetEntry entry = index > 0 && static_cast<size_t>(index) < rows.size()
                                              ? rows[static_cast<size_t>(index)].entry
                                              : PlaylistPresetEntry{};
        DraggedPreset preset;
        preset.path = entry.path;
        if (manager != nullptr && manager->ReadPresetFile(entry.path, preset.data, kReadPlaylistCopy))
            presets.push_back(std::move(preset));
        else
            VLOG_AT(IPlaylistController::kLogCategory, CLog::kError, "Preset ", entry.path, " could not be read");
    }
    return presets;
}

std::string PlaylistComponent::GetDraggedPresetPath()
{
    if (CountDraggedPresets() == 0 || mSelectedIndices.empty() || mController == nullptr)
        return {};
    const int first = *mSelectedIndices.begin();
    const auto& rows = mController->GetRows();
    if (first <= 0 || static_cast<size_t>(first) >= rows.size())
        return {};
    return rows[static_cast<size_t>(first)].entry.path;
}

//--- Drop target

bool PlaylistComponent::isInterestedInDragSource(const SourceDetails& inDetails)
{
    juce::Component* source = inDetails.sourceComponent.get();
    if (source == nullptr)
        return false;
    if (source == this)
        return true;
    if (dynamic_cast<IPresetDragSource*>(source) == nullptr)
        return false;
    return inDetails.description.toString().toStdString() != kDragPresetsFromPlaylists;
}

void PlaylistComponent::itemDragMove(const SourceDetails& inDetails)
{
    mIsDragOver = true;
    juce::Component* source = inDetails.sourceComponent.get();
    const int count = static_cast<int>(mItems.size());
    if (source == this)
    {
        const int p = GetDropIndex(inDetails);
        if (p < -1)
            mDraggingLine.setVisible(false);
        else if (p < count)
            ShowDraggingLineAt(p >= 0 ? mItems[static_cast<size_t>(p)]->getBottom() : 0);
    }
    else if (dynamic_cast<IPresetDragSource*>(source) != nullptr)
    {
        const int r = GetRowIndexAt(inDetails, true);
        mDropIndex = r >= 0 ? SongRowOf(r) : -1;
        RefreshItemStates();
        if (r < 0)
        {
            mDropIndex = -1;
            mDraggingLine.setVisible(false);
        }
        else if (r + 1 < count)
            ShowDraggingLineAt(mItems[static_cast<size_t>(r + 1)]->getY());
        else
            ShowDraggingLineAt(mItems.back()->getBottom());
        repaint();
    }
    if (mZoomable != nullptr)
        mZoomable->DragAutoScroll(mZoomable->getLocalPoint(this, inDetails.localPosition).y);
}

void PlaylistComponent::itemDragExit(const SourceDetails& /*inDetails*/)
{
    mDropIndex = -1;
    RefreshItemStates();
    mDraggingLine.setVisible(false);
    mIsDragOver = false;
    if (mZoomable != nullptr)
        mZoomable->DragAutoScroll(-1);
    repaint();
}

void PlaylistComponent::itemDropped(const SourceDetails& inDetails)
{
    mIsDropping = true;
    mItemDropped();
    juce::Component* source = inDetails.sourceComponent.get();
    if (source == this)
    {
        const int p = GetDropIndex(inDetails);
        if (p >= -1)
            MoveDraggedItems(p);
    }
    else if (auto* presets = dynamic_cast<IPresetDragSource*>(source))
        InsertDraggedPresets(inDetails, *presets);
    itemDragExit(inDetails);
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mIsDropping = false;
}

void PlaylistComponent::MoveDraggedItems(int inAfterRow)
{
    if (inAfterRow < -1 || mController == nullptr)
        return;
    const std::string current = mController->GetCurrentPlaylist();
    if (mSelectionKind == 1)
    {
        if (mDragSourcePlaylist == current)
        {
            std::vector<PlaylistPresetEntry> moved;
            for (const PlaylistRow& row : mController->GetClipboardRows())
                if (!row.isSong)
                    moved.push_back(row.entry);
            std::vector<PlaylistRow> rows = mController->GetRows();
            mController->MovePresets(current, rows, moved, inAfterRow);
        }
        else
            mController->PasteCopiedElements(inAfterRow, "");
    }
    else
    {
        const PlaylistSong song = mController->GetSongOfRow(inAfterRow);
        std::vector<PlaylistSong> songs = mController->GetSongs();
        mController->MoveSongs(current, songs, mController->GetSongsOfRows(mSelectedIndices), song.idx);
    }
    if (mController->IsLocal())
        mController->ReloadCurrentPlaylist();
}

void PlaylistComponent::InsertDraggedPresets(const SourceDetails& inDetails, IPresetDragSource& ioSource)
{
    const int afterRow = GetDropIndex(inDetails);
    if (afterRow < -1 || mController == nullptr)
        return;
    const std::vector<DraggedPreset> presets = ioSource.TakeDraggedPresets();
    const std::string current = mController->GetCurrentPlaylist();
    // Only the entries the append really made are moved: unreadable presets add none.
    const std::vector<std::string> added = mController->AppendPresets(presets, current, -1);
    mController->SetPlaylist(current);
    if (!added.empty())
    {
        std::vector<PlaylistPresetEntry> moved;
        for (const std::string& uuid : added)
            for (const PlaylistRow& row : mController->GetRows())
                if (!row.isSong && row.entry.uuid == uuid)
                    moved.push_back(row.entry);
        std::vector<PlaylistRow> rows = mController->GetRows();
        mController->MovePresets(current, rows, moved, afterRow);
    }
    mController->ReloadCurrentPlaylist();
}

} // namespace Velmora::JuceVelmoraLib
