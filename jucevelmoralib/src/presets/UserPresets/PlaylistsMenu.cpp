#include "jucevelmoralib/src/presets/UserPresets/PlaylistsMenu.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistComponent.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"

#include <nlohmann/json.hpp>

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

namespace {

constexpr const char* kRenameIcon = "\xEE\xA7\xBE"; // U+E9FE
constexpr const char* kNewIcon = "\xEE\xAC\xAB";    // U+EB2B

} // namespace

PlaylistDetailComponent::PlaylistDetailComponent(const std::string& inName, PlaylistInfo inPlaylist)
    : Button(inName, true), mPlaylist(std::move(inPlaylist))
{
}

const DeclarativeUI::SlotRow<PlaylistsMenu> PlaylistsMenu::kSlots[] = {
    {"ExitPlaylists", &PlaylistsMenu::ExitPlaylists},
    {"RenameCurrentPlaylist", &PlaylistsMenu::RenameCurrentPlaylist},
    {"DeleteCurrentPlaylist", &PlaylistsMenu::DeleteCurrentPlaylist},
    {"ExportCurrentPlaylist", &PlaylistsMenu::ExportCurrentPlaylist},
    {"DragEnded", &PlaylistsMenu::DragEnded},
};

PlaylistsMenu::PlaylistsMenu(const std::string& inName, IPresetManager& inPresetManager,
                             IPlaylistController* inController)
    : UserPresetsViewBase(inName), mController(inController), mPresetManager(inPresetManager)
{
    mDrawSeparators = false;
    RegisterSignal("OpenPlaylistsView", DeclarativeUI::e_void_void, &mOpenPlaylistsViewSignal);
    RegisterSignal("OpenAllSoundsView", DeclarativeUI::e_void_void, &mOpenAllSoundsViewSignal);
    DeclarativeUI::RegisterSlots(*this, kSlots);
    if (mController != nullptr)
    {
        mController->SetPlaylistsMenu(this);
        if (!mController->GetCurrentPlaylist().empty())
        {
            ShowCurrentPlaylist();
            mController->SetPlaylistOpened(true);
        }
        mController->ReloadPlaylists();
    }
}

// ---- Slots ----

void PlaylistsMenu::ExitPlaylists()
{
    if (mController != nullptr)
        mController->ExitPlaylists();
}

void PlaylistsMenu::RenameCurrentPlaylist()
{
    if (mController != nullptr)
        OpenPopupRenamePlaylist(mController->GetCurrentPlaylist());
}

void PlaylistsMenu::DeleteCurrentPlaylist()
{
    if (mController != nullptr)
        OpenPopupDeletePlaylist(mController->GetCurrentPlaylist());
}

void PlaylistsMenu::ExportCurrentPlaylist()
{
    if (mController != nullptr)
        ExportPlaylist(mController->GetCurrentPlaylist());
}

void PlaylistsMenu::DragEnded()
{
    EndPresetDrag();
}

PlaylistsMenu::~PlaylistsMenu()
{
    stopTimer();
    if (mController != nullptr)
        mController->SetPlaylistsMenu(nullptr);
}

std::unique_ptr<PlaylistsMenu> PlaylistsMenu::Create(const XmlNode& inNode, const std::string& inName,
                                                     IPresetManager& inPresetManager, IPlaylistController* inController,
                                                     DeclarativeUI::SShared& ioShared)
{
    auto menu = std::make_unique<PlaylistsMenu>(inName, inPresetManager, inController);
    menu->InitFromXML(inNode, ioShared);
    // The entries get the icon only when the node gives one.
    if (IconAttributes icon = Button::GetIconAttribute(inNode, ioShared); !icon.mIconText.empty())
        menu->mIconAttributes = std::move(icon);
    return menu;
}

void PlaylistsMenu::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    UserPresetsViewBase::InitAfterAllGUILoaded(ioShared);
    setVisible(true);
    if (mController == nullptr)
        return;
    Refresh(true);
    if (!mController->IsPlaylistOpened())
        return;
    mOpenPlaylistsViewSignal();
    const int r = mController->GetSelectedRow();
    const int n = static_cast<int>(mController->GetRows().size());
    if (r < n)
        mController->ForEachPlaylistView(
            [r](IPlaylistController::IView& ioView)
            {
                ioView.OnSelectedRowChanged(r);
                if (r >= 0)
                    ioView.AutoScrollToIndex(r);
            });
}

void PlaylistsMenu::Refresh(bool inRebuild)
{
    if (inRebuild)
    {
        ClearItems();
        mHighlightedIndex = -1;
        if (mController != nullptr)
            for (const PlaylistInfo& playlist : mController->GetPlaylists())
            {
                auto entry = std::make_unique<PlaylistDetailComponent>(
                    getName().toStdString() + "_Item_" + std::to_string(mItems.size()), playlist);
                entry->SetText(playlist.name);
                entry->SetEllipsized(true);
                if (mIconAttributes)
                {
                    entry->SetIconAttributes(*mIconAttributes);
                    // AddItem's after-build step turns the icon's pixel sizes into fractions of the
                    // entry's width: the entry needs the size and font that the layout gives it.
                    const juce::Font font = GetTextPart().GetScaledFont();
                    entry->SetFont(font, false);
                    entry->SetFontSize(font.getHeight());
                    entry->setSize(getWidth(), EntryHeight());
                }
                AddItem(std::move(entry));
            }
    }
    LayoutChildren();
}

void PlaylistsMenu::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const float s = GetScale();
    const int h = EntryHeight();
    const juce::Font font = GetTextPart().GetScaledFont();
    int y = 0;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        SmartComponent& entry = *mItems[i];
        if (!entry.isVisible())
            continue;
        // At the list's own height, as the tag list's entries.
        entry.SetFont(font, false);
        entry.SetFontSize(font.getHeight());
        entry.setBounds(0, y, getWidth(), h);
        entry.repaint();
        y += h;
        if (i + 1 < mItems.size())
            y += static_cast<int>(mItemSpacing * s);
    }
    const int height = std::max(h, y);
    if (height > 0 && height != getHeight())
        setSize(getWidth(), height);
    RefreshItemStates();
    repaint();
}

int PlaylistsMenu::EntryHeight() const
{
    return static_cast<int>(static_cast<float>(mItemHeight) * GetScale());
}

void PlaylistsMenu::SetHighlightedIndex(int inIndex)
{
    if (inIndex == mHighlightedIndex)
        return;
    mHighlightedIndex = inIndex;
    RefreshItemStates();
}

bool PlaylistsMenu::IsItemSelected(int inIndex) const
{
    if (mHighlightedIndex >= 0)
        return inIndex == mHighlightedIndex;
    if (mDropHoverIndex)
        return inIndex >= 0 && static_cast<size_t>(inIndex) == *mDropHoverIndex;
    if (mController == nullptr || !mController->IsPlaylistOpened() || mController->GetCurrentPlaylist().empty())
        return false;
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= mController->GetPlaylists().size())
        return false;
    return mController->GetPlaylists()[static_cast<size_t>(inIndex)].name == mController->GetCurrentPlaylist();
}

void PlaylistsMenu::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (dynamic_cast<Button*>(inComponent) == nullptr)
        return;
    const int index = IndexOfItem(inComponent);
    mHighlightedIndex = -1;
    if (Button::IsPopupClick(inEvent))
    {
        OnItemRightClicked(inComponent);
        inComponent->mouseExit(inEvent);
    }
    else if (!WasDraggedClick(inEvent))
        OnItemClicked(index);
    RefreshItemStates();
    if (mController != nullptr)
        mController->ReturnHardwareToBrowsing();
}

void PlaylistsMenu::OnItemClicked(int inIndex)
{
    if (mController != nullptr)
    {
        const PlaylistInfo playlist = mController->GetPlaylist(inIndex);
        if (!playlist.name.empty())
            mController->SetPlaylist(playlist.name);
    }
    LayoutChildren();
}

void PlaylistsMenu::SelectPlaylist(int inIndex)
{
    OnItemClicked(inIndex);
}

void PlaylistsMenu::OnItemRightClicked(const SmartComponent* inItem)
{
    const auto* entry = dynamic_cast<const PlaylistDetailComponent*>(inItem);
    if (entry == nullptr || mController == nullptr)
        return;
    juce::PopupMenu menu;
    menu.addItem(1, "Rename", true, false);
    menu.addItem(2, "Duplicate", true, false);
    menu.addItem(3, "Delete", true, false);
    if (CanExportPlaylists())
        menu.addItem(4, "Export", true, false);
    const std::string name = entry->mPlaylist.name;
    mController->AddPlaylistMenuEntries(menu, *this, name);
    PickFromMenu(menu, juce::PopupMenu::Options().withMousePosition(),
                 [safe = SafePointer<PlaylistsMenu>(this), name](int inResult)
                 {
                     if (safe == nullptr)
                         return;
                     switch (inResult)
                     {
                     case 1:
                         safe->OpenPopupRenamePlaylist(name);
                         break;
                     case 2:
                         safe->OpenPopupDuplicatePlaylist(name);
                         break;
                     case 3:
                         safe->OpenPopupDeletePlaylist(name);
                         break;
                     case 4:
                         safe->ExportPlaylist(name);
                         break;
                     default:
                         safe->RefreshItemStates();
                         break;
                     }
                 });
}

void PlaylistsMenu::OpenPopupRenamePlaylist(const std::string& inName)
{
    if (mTextInputPopup == nullptr || mController == nullptr)
        return;
    mTextInputPopup->Setup(
        [safe = SafePointer<PlaylistsMenu>(this), inName](const std::string& inText)
        {
            if (safe != nullptr)
                safe->ApplyPlaylistRename(inName, inText);
            return true;
        },
        inName, "Rename " + mController->GetPlaylistLabel(false), kRenameIcon, 32);
    mTextInputPopup->Show();
}

void PlaylistsMenu::OpenPopupDuplicatePlaylist(const std::string& inName)
{
    if (mTextInputPopup == nullptr || mController == nullptr)
        return;
    mTextInputPopup->Setup(
        [safe = SafePointer<PlaylistsMenu>(this), inName](const std::string& inText)
        {
            if (safe == nullptr || safe->mController == nullptr)
                return true;
            std::string error;
            if (!safe->mController->DuplicatePlaylist(inName, inText, error))
                safe->OpenMessagePopup("Error", error, false);
            return true;
        },
        inName, "Duplicate " + mController->GetPlaylistLabel(false), kRenameIcon, 32);
    mTextInputPopup->Show();
}

void PlaylistsMenu::OpenPopupDeletePlaylist(const std::string& inName)
{
    AskBeforeDeleting(*this, "Are you sure you want to delete " + inName + " ?",
                      [safe = SafePointer<PlaylistsMenu>(this), inName]
                      {
                          if (safe != nullptr)
                              safe->RemovePlaylist(inName);
                      });
}

void PlaylistsMenu::RemovePlaylist(const std::string& inName)
{
    if (mController == nullptr)
        return;
    const std::string current = mController->GetCurrentPlaylist();
    mController->DeletePlaylist(inName);
    if (inName == current)
        mOpenAllSoundsViewSignal();
}

void PlaylistsMenu::ApplyPlaylistRename(const std::string& inOldName, const std::string& inNewName)
{
    if (mController == nullptr)
        return;
    std::string error;
    if (!mController->RenamePlaylist(inOldName, inNewName, error))
        OpenMessagePopup("Error", error, false);
}

void PlaylistsMenu::ExportPlaylist(const std::string& inName)
{
    if (mController == nullptr)
        return;
    const std::string label = mController->GetPlaylistLabel(false);
    const juce::File initial =
        ChildFileOrFolder(juce::File::getSpecialLocation(juce::File::userDocumentsDirectory), inName);
    if (mMessagePopup != nullptr)
    {
        mMessagePopup->SetPopupType(IMessagePopup::kInfoKind);
        if (mMessagePopup->mTitle != nullptr)
            mMessagePopup->mTitle->SetText("Export " + label);
        mMessagePopup->SetMessage("Exporting, please wait . . .");
        mMessagePopup->SetButton(
            0, "Please wait", [] { return true; }, false, true);
        mMessagePopup->Show();
    }
    FileChooserRequest request;
    request.mTitle = "Export " + label + " " + inName;
    request.mStart = initial;
    request.mPatterns = "*" + mController->GetPlaylistExtension();
    request.mFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                     juce::FileBrowserComponent::warnAboutOverwriting;
    LaunchFileChooser(request,
                      [safe = SafePointer<PlaylistsMenu>(this), inName](const juce::Array<juce::File>& inFiles)
                      {
                          if (safe == nullptr)
                              return;
                          MessagePopup* popup = safe->mMessagePopup;
                          if (inFiles.isEmpty())
                          {
                              if (popup != nullptr)
                                  popup->Hide();
                              return;
                          }
                          const std::string path = inFiles.getFirst().getFullPathName().toStdString();
                          if (safe->mController != nullptr && safe->mController->Export(inName, path, inName))
                          {
                              if (popup != nullptr)
                                  popup->Hide();
                              return;
                          }
                          if (popup != nullptr)
                          {
                              popup->SetPopupType(IMessagePopup::kErrorKind);
                              popup->SetMessage("An error occurred while exporting the bank.");
                              popup->Show();
                          }
                      });
}

void PlaylistsMenu::onSmartComponentMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (DragDistance(inEvent) < 7 || dynamic_cast<Button*>(inComponent) == nullptr)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr || container->isDragAndDropActive())
        return;
    const int i = IndexOfItem(inComponent);
    if (i < 0)
        return;
    mSelectedIndices = {i};
    mFocusedIndex = i;
    RefreshItemStates();
    SmartComponent* entry = mItems[static_cast<size_t>(i)].get();
    const juce::Image image = MakeRowsDragImage({entry}, inComponent->getWidth());
    const juce::MouseEvent local = inEvent.getEventRelativeTo(inComponent);
    const juce::Point<int> offset(-local.x, -(entry->getHeight() + local.y));
    container->startDragging(juce::String(std::string(kDragPlaylistsInMenu)), this, juce::ScaledImage(image), false,
                             &offset, nullptr);
}

int PlaylistsMenu::ComputeDropIndex(const SourceDetails& inDetails) const
{
    if (mItems.empty())
        return -2;
    const juce::Point<int> p = inDetails.localPosition;
    if (const int i = FindItemInStretchedAreas(p); i >= 0)
    {
        const SmartComponent& entry = *mItems[static_cast<size_t>(i)];
        return p.y < entry.getY() + entry.getHeight() / 2 ? i - 1 : i;
    }
    const SmartComponent* last = mItems.back().get();
    if (p.y >= getHeight() || (last != nullptr && last->getBottom() <= p.y))
        return static_cast<int>(mItems.size()) - 1;
    return -2;
}

bool PlaylistsMenu::isInterestedInDragSource(const SourceDetails& inDetails)
{
    juce::Component* source = inDetails.sourceComponent.get();
    if (source == this)
        return true;
    auto* presets = dynamic_cast<IPresetDragSource*>(source);
    return presets != nullptr && presets->CountDraggedPresets() >= 1;
}

void PlaylistsMenu::itemDragEnter(const SourceDetails& /*inDetails*/)
{
    mDropHoverIndex.reset();
    RefreshItemStates();
}

void PlaylistsMenu::itemDragMove(const SourceDetails& inDetails)
{
    if (inDetails.sourceComponent.get() == this)
    {
        const int k = ComputeDropIndex(inDetails);
        if (k >= static_cast<int>(mItems.size()))
            mDraggingLine.setVisible(false);
        else
            ShowDraggingLineAt(k >= 0 ? mItems[static_cast<size_t>(k)]->getBottom() : 0);
        return;
    }
    const int hit = FindItemAt(inDetails.localPosition, [](const SmartComponent& inItem)
                               { return dynamic_cast<const PlaylistDetailComponent*>(&inItem) != nullptr; });
    if (hit >= 0)
    {
        const auto i = static_cast<size_t>(hit);
        if (mOpenedDuringDragIndex == i)
            return;
        mDropHoverIndex = i;
        RefreshItemStates();
        mDragSource = dynamic_cast<IPresetDragSource*>(inDetails.sourceComponent.get());
        startTimer(kHoverOpenDelayMs);
        SetDragSourceCursor(inDetails, juce::MouseCursor::CopyingCursor);
        return;
    }
    if (!mItems.empty())
    {
        stopTimer();
        mDropHoverIndex.reset();
        RefreshItemStates();
    }
}

void PlaylistsMenu::timerCallback()
{
    stopTimer();
    if (!mDropHoverIndex || mDragSource == nullptr)
        return;
    mOpenedDuringDragIndex = mDropHoverIndex;
    OnItemClicked(static_cast<int>(*mDropHoverIndex));
}

void PlaylistsMenu::EndPresetDrag()
{
    stopTimer();
    mDraggingLine.setVisible(false);
    mOpenedDuringDragIndex.reset();
    mDropHoverIndex.reset();
    RefreshItemStates();
}

void PlaylistsMenu::itemDragExit(const SourceDetails& inDetails)
{
    SetDragSourceCursor(inDetails, juce::MouseCursor::NormalCursor);
    EndPresetDrag();
}

void PlaylistsMenu::itemDropped(const SourceDetails& inDetails)
{
    stopTimer();
    SetDragSourceCursor(inDetails, juce::MouseCursor::NormalCursor);
    mOpenedDuringDragIndex.reset();
    juce::Component* source = inDetails.sourceComponent.get();
    if (source == this)
    {
        mDraggingLine.setVisible(false);
        if (mController != nullptr)
            mController->MovePlaylist(mFocusedIndex, ComputeDropIndex(inDetails));
        return;
    }
    if (!mDropHoverIndex || mDragSource == nullptr || mController == nullptr)
    {
        RefreshItemStates();
        return;
    }
    const size_t h = *mDropHoverIndex;
    const std::string description = inDetails.description.toString().toStdString();
    const auto* entry = h < mItems.size() ? dynamic_cast<PlaylistDetailComponent*>(mItems[h].get()) : nullptr;
    if (dynamic_cast<PlaylistComponent*>(source) != nullptr && description == kDragPresetsFromPlaylists &&
        !mController->IsFixedLayout())
    {
        const std::string target = mController->GetPlaylist(static_cast<int>(h)).name;
        std::vector<PlaylistSong> songs;
        mController->LoadSongs(target, songs);
        if (songs.empty())
        {
            std::string error;
            if (!mController->AddSong(target, mController->GetNewSongName(), error, true))
                OpenMessagePopup("Error", error, false);
        }
        if (entry != nullptr)
        {
            mController->PasteCopiedElements(-2, target);
            if (target == mController->GetCurrentPlaylist())
                mController->NotifyPlaylistChanged(target);
        }
    }
    else if (description == kRowPresetDrag && entry != nullptr)
    {
        const std::string playlist = entry->mPlaylist.name;
        const std::vector<DraggedPreset> presets = mDragSource->TakeDraggedPresets();
        for (const DraggedPreset& preset : presets)
            mPresetManager.RecordUsageEvent("Preset", "DropInPlaylist",
                                            mPresetManager.GetPresetInfoAsJson(preset.data.mId, false), 1);
        mController->AppendPresets(presets, playlist, -1);
    }
    mDropHoverIndex.reset();
    RefreshItemStates();
}

//--- NewPlaylistButton

NewPlaylistButton::NewPlaylistButton(const std::string& inName, IPresetManager& inPresetManager,
                                     IPlaylistController* inController)
    : Button(inName, false),
      ISmartComponentListener(inName + "_Listener"),
      mPresetManager(inPresetManager),
      mController(inController)
{
    AddListener(this);
    RegisterSlot<void()>("DragEnded", DeclarativeUI::e_void_void, [this] { ResetHighlight(); });
    RegisterSlot<void()>("NewPlaylistFromToolbar", DeclarativeUI::e_void_void, [this] { NewPlaylistFromToolbar(); });
}

NewPlaylistButton::~NewPlaylistButton()
{
    RemoveListener(this);
}

std::unique_ptr<NewPlaylistButton> NewPlaylistButton::Create(const XmlNode& inNode, const std::string& inName,
                                                             IPresetManager& inPresetManager,
                                                             IPlaylistController* inController,
                                                             DeclarativeUI::SShared& ioShared)
{
    auto button = std::make_unique<NewPlaylistButton>(inName, inPresetManager, inController);
    const ToggleAttributes toggle = GetToggleAttribute(inNode, ioShared);
    button->SetToggleAttributes(toggle);
    button->mHoverTextColour = toggle.mHoverTextColour;
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    if (reader.Flag("is-icon", false))
        button->SetIconAttributes(GetIconAttribute(inNode, ioShared));
    return button;
}

void NewPlaylistButton::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    Button::InitAfterAllGUILoaded(ioShared);
    InitPopups(ioShared);
    setVisible(true);
    mNormalTextColour = GetTextColour(false);
}

void NewPlaylistButton::onSmartComponentClicked(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/)
{
    CreateNewPlaylist({});
}

void NewPlaylistButton::CreateNewPlaylist(std::vector<DraggedPreset> inPresets)
{
    if (mController == nullptr || mTextInputPopup == nullptr)
        return;
    mTextInputPopup->Setup(
        [safe = SafePointer<NewPlaylistButton>(this), presets = std::move(inPresets)](const std::string& inText)
        {
            if (safe == nullptr || safe->mController == nullptr)
                return true;
            IPlaylistController& controller = *safe->mController;
            std::string name = inText;
            std::string error;
            if (!controller.CreatePlaylist(name, error, true, presets))
            {
                safe->OpenMessagePopup("Error", error, false);
                return false;
            }
            if (!presets.empty())
                return true;
            if (!controller.AddSong(name, controller.GetSongLabel(false) + " 1", error, true))
                safe->OpenMessagePopup("Error", error, false);
            return true;
        },
        mController->GetNewPlaylistName(), "New " + mController->GetPlaylistLabel(false), kNewIcon, 32);
    mTextInputPopup->Show();
}

void NewPlaylistButton::NewPlaylistFromToolbar()
{
    PresetBrowserController* browser = mPresetManager.GetPresetBrowserController();
    std::vector<DraggedPreset> presets;
    const std::vector<int32_t> rows = browser->GetSelectedResultRows();
    if (rows.size() >= 2 && browser->GetModel() != nullptr)
    {
        for (const std::string& path : browser->GetModel()->GetPresetPaths(rows))
        {
            DraggedPreset preset;
            preset.path = path;
            // Read as it is: the playlist converts its own copy of the file.
            if (mPresetManager.ReadPresetFile(path, preset.data, 0))
                presets.push_back(std::move(preset));
        }
    }
    else
    {
        DraggedPreset preset;
        preset.data = mPresetManager.GetCurrentPresetData();
        preset.path = browser->FindPresetFilePath(preset.data.mId, true);
        presets.push_back(std::move(preset));
    }
    CreateNewPlaylist(std::move(presets));
}

bool NewPlaylistButton::isInterestedInDragSource(const SourceDetails& inDetails)
{
    return dynamic_cast<IPresetDragSource*>(inDetails.sourceComponent.get()) != nullptr;
}

void NewPlaylistButton::Highlight()
{
    mDropHighlighted = true;
    SetTextColour(mHoverTextColour);
    repaint();
}

void NewPlaylistButton::ResetHighlight()
{
    mDropHighlighted = false;
    SetTextColour(mNormalTextColour);
    repaint();
}

void NewPlaylistButton::itemDragEnter(const SourceDetails& /*inDetails*/)
{
    Highlight();
}

void NewPlaylistButton::itemDragMove(const SourceDetails& inDetails)
{
    Highlight();
    SetDragSourceCursor(inDetails, juce::MouseCursor::CopyingCursor);
}

void NewPlaylistButton::itemDragExit(const SourceDetails& inDetails)
{
    SetDragSourceCursor(inDetails, juce::MouseCursor::NormalCursor);
    mDropHighlighted = false;
}

void NewPlaylistButton::itemDropped(const SourceDetails& inDetails)
{
    if (mController == nullptr || mController->IsFixedLayout())
        return;
    SetDragSourceCursor(inDetails, juce::MouseCursor::NormalCursor);
    if (mDropHighlighted)
        if (auto* source = dynamic_cast<IPresetDragSource*>(inDetails.sourceComponent.get()))
            CreateNewPlaylist(source->TakeDraggedPresets());
    ResetHighlight();
}

} // namespace Velmora::JuceVelmoraLib
