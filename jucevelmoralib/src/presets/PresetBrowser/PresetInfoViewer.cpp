#include "jucevelmoralib/src/presets/PresetBrowser/PresetInfoViewer.h"

#include "basictools/SharedConstants.h"
#include "basictools/stlutils/Blanks.h"
#include "basictools/stlutils/Numbers.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"
#include "jucevelmoralib/src/declarative/GuiVocabulary.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledComponent.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/dialogs/BrowserCombobox.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/PopupsHelper.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include <algorithm>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kNoController = "The preset Browser Controller hasn't been created yet";
// The instrument whose type vocabulary the type selector offers.
constexpr uint32_t kProductInstrumentKey = 13;
// The one instrument whose preset names are shorter.
constexpr int32_t kShortNameInstrument = 66;

const juce::String& FileNameCharacters()
{
    static const juce::String characters{std::string(DeclarativeUI::Vocabulary::kAllowedFileNameCharacters)};
    return characters;
}

const juce::String& CommentCharacters()
{
    static const juce::String characters =
        FileNameCharacters() + juce::String(std::string(DeclarativeUI::Vocabulary::kForbiddenNameCharacters));
    return characters;
}

void SetSelectorText(BrowserCombobox* ioSelector, const std::string& inText)
{
    if (TextBox* box = ioSelector->GetTextBox())
        box->SetTextBoxText(inText);
}

std::string SelectorText(BrowserCombobox* ioSelector)
{
    TextBox* box = ioSelector->GetTextBox();
    return box != nullptr ? box->GetText() : std::string();
}

// The names with the one added (a non-zero state) or removed.
std::vector<std::string> WithNameSet(std::vector<std::string> inNames, const std::string& inName, int inState)
{
    const auto found = std::find(inNames.begin(), inNames.end(), inName);
    if (inState != 0 && found == inNames.end())
        inNames.push_back(inName);
    else if (inState == 0 && found != inNames.end())
        inNames.erase(found);
    return inNames;
}

void SetEnabledFlag(DeclarativeUI::SmartComponent* ioComponent, bool inEnabled)
{
    if (ioComponent != nullptr)
        ioComponent->setEnabled(inEnabled);
}

} // namespace

const DeclarativeUI::SlotRow<PresetInfoViewer> PresetInfoViewer::kSlots[] = {
    {"AddOrRemoveCharacteristicsView", &PresetInfoViewer::AddOrRemoveCharacteristicsView},
    {"AddOrRemoveCharacteristicsSet", &PresetInfoViewer::AddOrRemoveCharacteristicsSet},
    {"UpdateInfo", &PresetInfoViewer::RefreshFromCurrentPreset},
    {"component-event", &PresetInfoViewer::OnComponentEvent},
    {"SaveChanges", &PresetInfoViewer::SaveChanges},
    {"SavePreset", &PresetInfoViewer::SavePreset},
    {"delete-preset", &PresetInfoViewer::DeletePreset},
    {"SaveAndLoadNextPreset", &PresetInfoViewer::SaveAndLoadNextPreset},
    {"ToggleEdit", &PresetInfoViewer::ToggleEdit},
};

PresetInfoViewer::PresetInfoViewer(const std::string& inName, IPresetManager& ioManager)
    : SmartComponent(inName),
      ISmartComponentListener(inName + "_Listener"),
      mPresetManager(ioManager),
      mController(ioManager.GetPresetBrowserController())
{
    if (mController == nullptr)
        throw std::runtime_error(kNoController);
    mPresetManager.AddListener(this);
    using namespace DeclarativeUI;
    for (const char* name : {"SaveAs", "Save", "DisableEdit"})
        RegisterSignal(name, e_void_void, &mSignals[name]);
    RegisterSlots(*this, kSlots);
}

PresetInfoViewer::~PresetInfoViewer()
{
    mPresetManager.RemoveListener(this);
}

// ---- Slots ----

void PresetInfoViewer::AddOrRemoveCharacteristicsView(const std::string& inName, int inState)
{
    AddOrRemoveInView(inName, inState);
    CommitEdits();
}

void PresetInfoViewer::AddOrRemoveCharacteristicsSet(const std::string& inName, int inState)
{
    AddOrRemoveInSet(inName, inState);
    CommitEdits();
}

void PresetInfoViewer::OnComponentEvent(const std::string& /*inName*/, int /*inValue*/)
{
    RefreshFromCurrentPreset();
}

void PresetInfoViewer::SaveChanges()
{
    CommitEdits();
}

void PresetInfoViewer::SaveAndLoadNextPreset()
{
    CommitEdits();
    LoadNextResult();
}

void PresetInfoViewer::ToggleEdit(int inOn)
{
    // The edit button unlocks only what the edit rights allow: a factory preset stays read-only.
    EnableEditors(inOn != 0 && CanEdit());
}

std::unique_ptr<PresetInfoViewer> PresetInfoViewer::Create(const rapidxml::xml_node<>& inNode,
                                                           const std::string& inName, IPresetManager& ioManager,
                                                           DeclarativeUI::SShared& ioShared)
{
    auto viewer = std::make_unique<PresetInfoViewer>(inName, ioManager);
    viewer->mEditableCharacteristics = WidgetAttributeReader(inNode, ioShared).Flag("editable-characteristics", true);
    return viewer;
}

void PresetInfoViewer::Emit(std::string_view inName)
{
    if (auto found = mSignals.find(inName); found != mSignals.end())
        found->second();
}

TextBox* PresetInfoViewer::FindEditor(const std::string& inName, bool inRequired, bool inEnabled, int inLength,
                                      const juce::String& inCharacters)
{
    auto* box = dynamic_cast<TextBox*>(GetChild(inName, true));
    if (box == nullptr)
    {
        if (inRequired)
            throw std::runtime_error("Mandatory component " + inName + " not found");
        return nullptr;
    }
    box->SetInputRestrictions(inLength, inCharacters);
    if (!inEnabled)
        box->SetEditing(false);
    box->setEnabled(inEnabled);
    box->SetEditable(inEnabled);
    box->repaint();
    box->AddListener(this);
    return box;
}

BrowserCombobox* PresetInfoViewer::FindSelector(const std::string& inName, int inLength,
                                                const juce::String& inCharacters)
{
    auto* selector = dynamic_cast<BrowserCombobox*>(GetChild(inName, true));
    if (selector == nullptr)
        throw std::runtime_error("Mandatory component " + inName + " not found");
    selector->AddListener(this);
    selector->setEnabled(false);
    if (TextBox* box = selector->GetTextBox())
        box->SetInputRestrictions(inLength, inCharacters);
    return selector;
}

void PresetInfoViewer::UpdateAfterChildrenLoading()
{
    mCharacteristicsView = dynamic_cast<SmartFilledComponent*>(GetChild("preset_viewer_characteristics", true));
    if (mCharacteristicsView == nullptr)
        throw std::runtime_error("Mandatory component preset_viewer_characteristics for the characteristics not found");
    mCommentsEditor = FindEditor("Preset Comments Editor", true, true, 250, CommentCharacters());
    mNameEditor = FindEditor("Preset Name Editor", true, true, 32, FileNameCharacters());
    mSoundDesignerEditor = FindEditor("Preset Sound Designer Editor", true, true, 21, FileNameCharacters());
    mArtistEditor =
        FindEditor("Preset Artist Editor", false, mPresetManager.IsSoundDesignMode(), 21, FileNameCharacters());
    mTypeSelector = FindSelector("Preset Type Selector", 20, CommentCharacters());
    mPackSelector = FindSelector("Preset Pack Selector", 24, FileNameCharacters());
    mPlaylistTitle = GetChild("Preset Playlist Title", true);
}

void PresetInfoViewer::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    mMessagePopup = &DeclarativeUI::GetRequiredComponentAs<MessagePopup>(ioShared, "MessagePopup");
    mCharacteristicSets.clear();
    if (!mPresetManager.HidesCharacteristicSets())
        for (const char* category : {"Styles", "Genres", "Characteristics"})
        {
            const std::string name = std::string("Characteristics Set ") + category;
            auto* set = dynamic_cast<SmartFilledComponent*>(
                &DeclarativeUI::GetRequiredComponent(ioShared, name, "preset-viewer", {}));
            if (set == nullptr)
                throw CException("[preset-viewer] Mandatory component " + name + " has wrong type.",
                                 "GetRequiredComponentAs", 167);
            mCharacteristicSets.emplace_back(category, set);
        }
    ReloadKnownCharacteristics();
}

void PresetInfoViewer::InitAsynchronouslyAtTheEnd()
{
    // Whether or not the panel could be filled, the current preset's edit rights hold from the start.
    if (!RefreshInfo())
        RecomputeEditState();
}

bool PresetInfoViewer::IsSelectionEditable() const
{
    return mRecord.mPresetKeys.size() < 2 || !mRecord.mFactory || mPresetManager.IsSoundDesignMode();
}

bool PresetInfoViewer::CanEdit() const
{
    return IsSelectionEditable() && mController->CanOverwriteCurrentPreset() &&
           !mPresetManager.mCurrentPresetId.mEditLocked && !mController->IsEditingRefused();
}

bool PresetInfoViewer::IsPlaylistPresetCurrent() const
{
    // Any number but 0, as a file may carry it, marks the playlist's own copy.
    return mPresetManager.mCurrentPresetId.GetPlaylistPreset() != 0;
}

void PresetInfoViewer::RecomputeEditState()
{
    EnableEditors(CanEdit());
    if (IsPlaylistPresetCurrent())
        SetEnabledFlag(mPackSelector, false);
}

void PresetInfoViewer::RefreshFromCurrentPreset()
{
    RefreshInfo();
}

bool PresetInfoViewer::RefreshInfo()
{
    PresetBrowserModel* model = mController->GetModel();
    if (model == nullptr || mController->GetBrowserView() == nullptr || !mController->IsInfoRefreshAllowed())
        return false;
    PresetInfoSelection selection(*mController);
    const std::vector<int32_t> rows = mController->GetSelectedResultRows();
    if (rows.size() >= 2)
        selection.LoadRows(rows);
    else
    {
        const PresetDataId& current = mPresetManager.mCurrentPresetId;
        PresetInfoRecord record;
        record.mName = current.mName;
        int32_t instrument = current.mInstrumentKey;
        // These instruments file a split preset under its first part.
        if ((instrument == 1 || instrument == 50 || instrument == 60) && current.mMode != 1)
            instrument = mPresetManager.mCurrentParts.size() >= 2 ? mPresetManager.mCurrentParts[0].mInstrumentKey : 0;
        record.mInstrumentKey = std::to_string(instrument);
        record.mComment = current.mComment;
        record.mTypeName = current.mType;
        record.mTypeKey = model->GetTypeKey(current.mType);
        record.mSubtypeName = current.mSubtype;
        record.mSubtypeKey = model->GetSubtypeKey(current.mSubtype, current.mType);
        record.mPackName = current.mBank;
        record.mPackKey = model->GetPackKey(current.mBank, mPresetManager.IsSoundDesignMode());
        record.mSoundDesigner = current.mSoundDesigner;
        record.mArtist = current.mArtist;
        record.mFavorite = current.mLiked ? "1" : "0";
        record.mFactory = current.mFactory;
        record.mFilePath = model->mCurrentPresetPath;
        record.mCharacteristics = current.mCharacteristics;
        selection.Assign(record);
        if (mPlaylistTitle != nullptr)
            mPlaylistTitle->SetText(PlaylistTitle(current.mName));
    }
    mRecord = selection.GetRecord();
    DisplayInfo(mRecord);
    SetEditMode(1);
    RecomputeEditState();
    return true;
}

void PresetInfoViewer::DisplayInfo(const PresetInfoRecord& inRecord)
{
    const size_t count = inRecord.mPresetKeys.size();
    const std::string several = count >= 2 ? std::string(MultipleSelectionText) : std::string();
    // The selectors' boxes too: a bank or type that differs shows the placeholder, not a blank.
    for (TextBox* box : {mSoundDesignerEditor, mArtistEditor, mCommentsEditor, mTypeSelector->GetTextBox(),
                         mPackSelector->GetTextBox()})
        if (box != nullptr)
            box->SetEmptyText(several);
    mNameEditor->SetEmptyText(count >= 2 ? several + " (" + std::to_string(count) + ")" : std::string());
    const CharacteristicLists characteristics = count >= 2 ? DisplayedCharacteristics() : inRecord.mCharacteristics;
    ShowCharacteristics(characteristics);
    ShowCharacteristicSets(characteristics);

    mNameEditor->SetTextBoxText(inRecord.mName);
    mSoundDesignerEditor->SetTextBoxText(inRecord.mSoundDesigner);
    if (mArtistEditor != nullptr)
        mArtistEditor->SetTextBoxText(inRecord.mArtist);
    mCommentsEditor->SetTextBoxText(inRecord.mComment);
    constexpr uint64_t typeBits = (1u << PresetInfoRecord::TypeId) | (1u << PresetInfoRecord::SubtypeId);
    const bool typeMixed = (inRecord.mDifferingFields & typeBits) != 0;
    // The shown type is the chosen one until the user picks another: a saved edit keeps it.
    mTypeSelector->mType = typeMixed ? std::string() : inRecord.mTypeName;
    SetSelectorText(mTypeSelector, typeMixed                        ? std::string()
                                   : !inRecord.mSubtypeName.empty() ? inRecord.mSubtypeName
                                                                    : inRecord.mTypeName);
    const bool bankMixed = (inRecord.mDifferingFields & (1u << PresetInfoRecord::PackId)) != 0;
    SetSelectorText(mPackSelector, bankMixed ? std::string() : inRecord.mPackName);
}

void PresetInfoViewer::EnableEditors(bool inEditable)
{
    const bool playlist = IsPlaylistPresetCurrent();
    SetEnabledFlag(mNameEditor, inEditable && mRecord.mPresetKeys.size() == 1 && !playlist);
    SetEnabledFlag(mPackSelector, inEditable && !playlist);
    for (DeclarativeUI::SmartComponent* component : std::initializer_list<DeclarativeUI::SmartComponent*>{
             mCommentsEditor, mTypeSelector, mCharacteristicsView, mSoundDesignerEditor, mArtistEditor})
        SetEnabledFlag(component, inEditable);
    if (mCharacteristicsView != nullptr && mCharacteristicsView->IsEditable() != inEditable)
    {
        mCharacteristicsView->SetEditable(inEditable);
        ShowCharacteristicSets(DisplayedCharacteristics());
    }
    if (!inEditable)
    {
        Emit("DisableEdit");
        return;
    }
    const bool shortNames = mPresetManager.mCurrentPresetId.mInstrumentKey == kShortNameInstrument;
    mNameEditor->SetInputRestrictions(shortNames ? 13 : 32, FileNameCharacters());
    if (TextBox* bank = mPackSelector->GetTextBox())
        bank->SetInputRestrictions(24, FileNameCharacters());
}

void PresetInfoViewer::SetEditMode(int inOn)
{
    const bool allowed = IsSelectionEditable() && mController->CanOverwriteCurrentPreset();
    if (inOn != 0 && allowed)
    {
        if (!mEditMode)
        {
            mEditMode = inOn > 0;
            RecomputeEditState();
        }
    }
    else if (mEditMode)
    {
        mEditMode = false;
        RecomputeEditState();
    }
    else if (allowed)
        RecomputeEditState();
}

void PresetInfoViewer::ShowRefusal(const std::string& inError)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetPopupType(IMessagePopup::kInfoKind);
    if (DeclarativeUI::SmartComponent* title = mMessagePopup->GetChild("MessagePopup Title", true))
        title->SetText("Operation canceled");
    mMessagePopup->SetMessage(inError);
    mMessagePopup->SetButton(
        0, "Ok", [] { return true; }, true, true);
    mMessagePopup->Show();
}

bool PresetInfoViewer::CommitEdits()
{
    // The slots that write an edit keep to the editors' rights: a factory preset stays read-only.
    if (mController->GetModel() == nullptr || mRecord.mPresetKeys.empty() || !CanEdit())
        return false;
    for (TextBox* box : {mNameEditor, mTypeSelector->GetTextBox(), mSoundDesignerEditor, mArtistEditor, mCommentsEditor,
                         mPackSelector->GetTextBox()})
        if (box != nullptr && (box->IsEditing() || box->hasKeyboardFocus(true)))
        {
            // A box that takes its text only when the edit ends still holds what was typed.
            box->CommitEditorText();
            box->SetEditing(false);
        }

    std::string name = mNameEditor->GetText();
    // The name editor shows a modified preset with a trailing star that is not part of its name.
    if (!name.empty() && name.back() == '*')
        name.pop_back();
    name = TrimBlanks(name);
    const std::string bank = TrimBlanks(SelectorText(mPackSelector));
    PresetBrowserModel& model = *mController->GetModel();
    const bool designer = mPresetManager.IsSoundDesignMode();
    // A bank typed anew exists from here on, so the move below has a row to go to.
    const int32_t packKey = bank.empty() ? 0 : model.GetOrAddPack(bank, designer);
    mPackSelector->RefreshItems();

    // The selector's text is the sub-type of the chosen type; a known sub-type alone names its type,
    // in the vocabulary of the presets' instrument (the product's when they differ).
    std::string type = mTypeSelector->mType;
    std::string subtype = TrimBlanks(SelectorText(mTypeSelector));
    const uint32_t instrument = WholeNumber<uint32_t>::Value(mRecord.mInstrumentKey).value_or(kProductInstrumentKey);
    if (type.empty() && !subtype.empty())
        if (const auto known = GetTypeOfSubtype(instrument, subtype))
            type = std::string(*known);
    if (subtype == type)
        subtype.clear();
    if (!type.empty())
    {
        model.GetOrAddType(type);
        if (!subtype.empty())
            model.GetOrAddSubtype(subtype, type);
    }
    if (TextBox* box = mTypeSelector->GetTextBox())
    {
        box->SetEditing(false);
        box->setEnabled(false);
    }
    mTypeSelector->RefreshItems();
    SetSelectorText(mTypeSelector, !subtype.empty() ? subtype : type);

    mNameEditor->SetTextBoxText(name);
    SetSelectorText(mPackSelector, bank);

    PresetInfoRecord edit = mRecord;
    edit.mName = name;
    edit.mComment = mCommentsEditor->GetText();
    edit.mPackName = bank;
    edit.mPackKey = packKey > 0 ? std::to_string(packKey) : std::string();
    edit.mTypeName = type;
    edit.mTypeKey = model.GetTypeKey(type);
    edit.mSubtypeName = subtype;
    edit.mSubtypeKey = model.GetSubtypeKey(subtype, type);
    if (edit.mSubtypeKey.empty())
    {
        // The type's own row for presets without a sub-type.
        edit.mSubtypeName.clear();
        const int32_t plain = type.empty() ? 0 : model.GetOrAddSubtype("", type);
        edit.mSubtypeKey = plain > 0 ? std::to_string(plain) : std::string();
        if (edit.mSubtypeKey.empty() && !mController->IsSingleSelection())
        {
            edit.mTypeName.clear();
            edit.mTypeKey.clear();
        }
    }
    edit.mSoundDesigner = mSoundDesignerEditor->GetText();
    edit.mArtist = mArtistEditor != nullptr ? mArtistEditor->GetText() : mRecord.mArtist;
    edit.mRemoveArtist = mArtistCleared;
    mArtistCleared = false;
    edit.mFavorite = mPresetManager.mCurrentPresetId.mLiked ? "1" : "0";
    // Several presets show the text they share, or the one text that only some of them have: left
    // as shown, it stays as each preset has it instead of going onto the presets that had none.
    if (mRecord.mPresetKeys.size() >= 2)
        for (const auto& [edited, shown] :
             {std::pair{&edit.mSoundDesigner, &mRecord.mSoundDesigner}, std::pair{&edit.mArtist, &mRecord.mArtist},
              std::pair{&edit.mComment, &mRecord.mComment}})
            if (*edited == *shown)
                edited->clear();
    // A differing field stays as each preset has it only while the edit leaves it empty.
    const std::pair<int32_t, const std::string*> edited[] = {{PresetInfoRecord::Name, &edit.mName},
                                                             {PresetInfoRecord::TypeId, &edit.mTypeKey},
                                                             {PresetInfoRecord::TypeName, &edit.mTypeName},
                                                             {PresetInfoRecord::SubtypeId, &edit.mSubtypeKey},
                                                             {PresetInfoRecord::SubtypeName, &edit.mSubtypeName},
                                                             {PresetInfoRecord::PackId, &edit.mPackKey},
                                                             {PresetInfoRecord::PackName, &edit.mPackName},
                                                             {PresetInfoRecord::SoundDesigner, &edit.mSoundDesigner},
                                                             {PresetInfoRecord::Artist, &edit.mArtist},
                                                             {PresetInfoRecord::Comment, &edit.mComment}};
    uint64_t mixed = 0;
    for (const auto& [field, text] : edited)
        if ((mRecord.mDifferingFields & (uint64_t{1} << field)) != 0 && text->empty())
            mixed |= uint64_t{1} << field;
    edit.mDifferingFields = mixed;

    std::string error;
    if (!mController->CheckPresetInfoChange(edit, mRecord, error))
    {
        ShowRefusal(error);
        DisplayInfo(mRecord);
        return false;
    }
    // Asked before the writes, which may give the current preset its identity from the file anew.
    const bool playlistPreset = IsPlaylistPresetCurrent();
    const bool characteristicsWritten = CommitCharacteristics();
    for (const std::string& key : mRecord.mPresetKeys)
        mController->ApplyPresetInfo(edit, key, characteristicsWritten);
    mController->PurgeUnusedEntries(false);
    // Presets of differing names stay selected wherever the list moves them: the tiles' refresh does
    // not run the list's query, which reselects the current preset, before the one that keeps them.
    const bool namesDiffer = (edit.mDifferingFields & (uint64_t{1} << PresetInfoRecord::Name)) != 0;
    const bool keepSelection = namesDiffer && mController->GetSelectedResultRows().size() > 1;
    mController->UpdateSmartFilledControllers(!keepSelection);
    if (namesDiffer)
        mController->filterPresetList(true, !keepSelection);
    else
    {
        mPresetManager.mRefreshAfterEdit = true;
        mController->RefreshResults();
        mPresetManager.mRefreshAfterEdit = false;
        mPresetManager.NotifyCurrentPresetChanged();
    }
    if (playlistPreset)
    {
        mPresetManager.mPlaylistEdited = true;
        // The playlist's views show the edited entry.
        if (!mPresetManager.mCurrentPresetId.mName.empty())
        {
            mPresetManager.mNotifiedPresetId = mPresetManager.mCurrentPresetId;
            mPresetManager.mNotifiedSlot = 0;
            mPresetManager.mNotifiedPart = -1;
            mPresetManager.NotifyListeners(IPresetManager::kEventPresetPartChanged);
        }
    }
    // The keys go back to the result list; its selection stays the edited presets'.
    if (hasKeyboardFocus(true))
        if (IPresetBrowserView* view = mController->GetBrowserView())
            view->FocusResultList();
    return true;
}

std::string PresetInfoViewer::PlaylistTitle(const std::string& inPresetName) const
{
    const PresetBrowserController::PlaylistController* playlist = mController->GetPlaylistController();
    if (playlist == nullptr)
        return {};
    const int entry = playlist->GetCurrentEntryIndex();
    if (entry < 0 || entry >= playlist->GetEntryCount() || playlist->IsSongHeader(entry))
        return {};
    const std::string entryName = playlist->GetEntryId(entry).mName;
    if (entryName.empty() || entryName != inPresetName)
        return {};
    return playlist->GetCurrentSongName() + ": " + entryName;
}

CharacteristicLists PresetInfoViewer::DisplayedCharacteristics()
{
    CharacteristicLists byCategory;
    if (mRecord.mPresetKeys.size() < 2)
        return mRecord.mCharacteristics;
    if (mController->GetModel() != nullptr)
    {
        PresetInfoSelection selection(*mController);
        selection.SetRecord(mRecord);
        selection.GetCharacteristics(byCategory, -1);
    }
    return byCategory;
}

void PresetInfoViewer::ReloadKnownCharacteristics()
{
    mKnownCharacteristics.clear();
    mController->GetCharacteristicsByType(mKnownCharacteristics);
}

void PresetInfoViewer::ShowCharacteristics(const CharacteristicLists& inByCategory)
{
    if (mCharacteristicsView == nullptr)
        return;
    std::vector<std::string> names;
    for (const auto& [category, list] : inByCategory)
        names.insert(names.end(), list.begin(), list.end());
    std::stable_sort(names.begin(), names.end());
    mCharacteristicsView->SetMultipleSelection(!mController->IsSingleSelection());
    mCharacteristicsView->SetNames(names, 0, true);
    mCharacteristicsView->SetSelectedNames(names, true);
}

void PresetInfoViewer::ShowCharacteristicSets(const CharacteristicLists& inByCategory)
{
    std::vector<std::string> selected;
    for (const auto& [category, list] : inByCategory)
        selected.insert(selected.end(), list.begin(), list.end());
    for (const auto& [category, set] : mCharacteristicSets)
    {
        const auto known = mKnownCharacteristics.find(category);
        if (known == mKnownCharacteristics.end())
            continue;
        std::vector<std::string>& names = known->second;
        if (mEditableCharacteristics && (names.empty() || names.back() != set->GetPlaceholderText()))
            names.push_back(set->GetPlaceholderText());
        // Recording from here on: the commit writes what the user changed since.
        set->SetNames(names, 1, true);
        set->SetSelectedNames(selected, false);
        for (const auto& item : set->GetItems())
            item->SetInputRestrictions(16, FileNameCharacters().toStdString());
    }
}

void PresetInfoViewer::AddOrRemoveInView(const std::string& inName, int inState)
{
    if (mCharacteristicsView == nullptr || inName.empty())
        return;
    std::vector<std::string> names = WithNameSet(mCharacteristicsView->GetSelectedNames(), inName, inState);
    std::stable_sort(names.begin(), names.end());
    mCharacteristicsView->SetNames(names, 0, true);
    mCharacteristicsView->SetSelectedNames(names, true);
}

void PresetInfoViewer::AddOrRemoveInSet(const std::string& inName, int inState)
{
    for (const auto& [category, set] : mCharacteristicSets)
    {
        const std::vector<std::string> all = set->GetAllNames();
        if (std::find(all.begin(), all.end(), inName) == all.end())
            continue;
        set->SetSelectedNames(WithNameSet(set->GetSelectedNames(), inName, inState), false);
        set->SelectName(inState, inName, true, false);
        return;
    }
}

bool PresetInfoViewer::CommitCharacteristics()
{
    PresetBrowserModel* model = mController->GetModel();
    if (model == nullptr || mCharacteristicSets.empty())
        return false;
    std::map<std::string, std::vector<std::pair<std::string, bool>>> changes;
    // Categories without a set keep what the preset has.
    CharacteristicLists selected = mRecord.mPresetKeys.size() < 2 ? mRecord.mCharacteristics : CharacteristicLists();
    for (const auto& [category, set] : mCharacteristicSets)
    {
        if (mKnownCharacteristics.count(category) == 0)
            continue;
        for (const auto& [name, state] : set->GetChangeLog())
            changes[category].emplace_back(name, state != 0);
        std::vector<std::string>& names = selected[category];
        names.clear();
        for (std::string& name : set->GetSelectedNames())
            if (!name.empty() && name != set->GetPlaceholderText())
                names.push_back(std::move(name));
    }
    // Several presets keep their own characteristics unless the user changed one.
    if (!mController->IsSingleSelection() && changes.empty())
        return false;
    PresetInfoSelection selection(*mController);
    selection.SetRecord(mRecord);
    if (!selection.ApplyCharacteristics(selected, changes))
        return false;
    if (mRecord.mPresetKeys.size() < 2)
    {
        mRecord.mCharacteristics.clear();
        selection.GetCharacteristics(mRecord.mCharacteristics, -1);
    }
    ReloadKnownCharacteristics();
    const CharacteristicLists shown = DisplayedCharacteristics();
    ShowCharacteristics(shown);
    ShowCharacteristicSets(shown);
    return true;
}

void PresetInfoViewer::SavePreset(int inValue)
{
    if (inValue == 0)
        return;
    // The save that follows a written edit knows it from this flag.
    const bool edited = mEditMode && CommitEdits();
    mPresetManager.mSavingAfterEdit = edited;
    Emit("Save");
    mPresetManager.mSavingAfterEdit = false;
}

void PresetInfoViewer::LoadNextResult()
{
    mController->ForgetBrowsePosition();
    // A step of the browsing selection, so the last result is followed by the first.
    mController->MoveSelection(1);
    mController->LoadSelectedResult();
}

void PresetInfoViewer::DeletePreset()
{
    if (mController->GetModel() == nullptr || mMessagePopup == nullptr)
        return;
    if (mEditMode)
    {
        DisplayInfo(mRecord);
        mEditMode = false;
    }
    mMessagePopup->SetPopupType(IMessagePopup::kDeleteKind);
    const size_t count = mRecord.mPresetKeys.size();
    if (!IsSelectionEditable() || !mController->CanOverwriteCurrentPreset())
    {
        mMessagePopup->SetMessage("You are not allowed to delete the selected presets");
        mMessagePopup->SetButton(
            0, "Ok", [] { return true; }, true, true);
        mMessagePopup->Show();
        return;
    }
    if (count == 0)
        return;
    // A library that cannot be written says so in the popup, and nothing is asked.
    if (mController->RefuseWrite(PresetBrowserController::kPresetDeletionRefused))
        return;
    // The question names these presets: a selection changed while it is open deletes nothing else.
    std::vector<std::string> paths;
    for (const std::string& key : mRecord.mPresetKeys)
        if (std::string path = mController->GetPresetPathByKey(key); !path.empty())
            paths.push_back(std::move(path));
    mMessagePopup->SetMessage("Are you sure you want to delete " + std::to_string(count) + " preset" +
                              (count >= 2 ? "s" : "") + "?");
    mMessagePopup->SetButton(
        0, "Ok",
        [self = SafePointer<PresetInfoViewer>(this), controller = mController, paths]
        {
            ShowErrorAfterTheQuestion(
                [self]() -> IMessagePopup* { return self != nullptr ? self->mMessagePopup : nullptr; },
                PresetBrowserController::DescribeUndeletedPresets(controller->DeletePresetPaths(paths)));
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->Show();
}

bool PresetInfoViewer::keyPressed(const juce::KeyPress& inKey)
{
    if (!mPresetManager.IsSoundDesignMode() || !isVisible())
        return false;
    switch (inKey.getTextCharacter())
    {
    case 'd':
        LoadNextResult();
        return true;
    case 'z':
        CommitEdits();
        SetEditMode(0);
        return true;
    case 'q':
        SetEditMode(1);
        if (TextBox* bank = mPackSelector != nullptr ? mPackSelector->GetTextBox() : nullptr)
            bank->SetEditing(false);
        return true;
    default:
        return false;
    }
}

void PresetInfoViewer::onSmartComponentEditEnded(DeclarativeUI::SmartComponent* inComponent, bool inApplied)
{
    if (!inApplied)
    {
        // A cancelled edit hands the keys back to the result list.
        if (IPresetBrowserView* view = mController->GetBrowserView(); view != nullptr && hasKeyboardFocus(true))
            view->FocusResultList();
        return;
    }
    mArtistCleared = inComponent != nullptr && inComponent == mArtistEditor && mArtistEditor->GetText().empty();
    CommitEdits();
}

void PresetInfoViewer::OnPresetPartChanged(const PresetDataId& inId, int /*inSlot*/, int /*inPart*/)
{
    if (!mController->IsSingleSelection() || mNameEditor == nullptr)
        return;
    mNameEditor->SetInputRestrictions(inId.mInstrumentKey == kShortNameInstrument ? 14 : 33,
                                      FileNameCharacters() + "*");
    mNameEditor->SetTextBoxText(mPresetManager.mCurrentPresetId.mName);
}

} // namespace Velmora::JuceVelmoraLib
