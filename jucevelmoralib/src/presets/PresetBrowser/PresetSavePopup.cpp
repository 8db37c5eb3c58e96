#include "jucevelmoralib/src/presets/PresetBrowser/PresetSavePopup.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"
#include "jucevelmoralib/src/declarative/GuiVocabulary.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledComponent.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/dialogs/BrowserCombobox.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Blanks.h"

#include <algorithm>
#include <cctype>

namespace Velmora::JuceVelmoraLib {

namespace {

using DeclarativeUI::SmartComponent;

// Where a popup without one of its mandatory children reports it.
constexpr std::string_view kMissingChildrenSource = "PresetBrowser/PresetSavePopup";
constexpr int kMissingChildrenLine = 73;

const std::string kFileNameCharacters(DeclarativeUI::Vocabulary::kAllowedFileNameCharacters);
const std::string kFreeTextCharacters = kFileNameCharacters + "+,;:!?=<>#/\\\"";

std::string TextOf(TextBox* inBox)
{
    return inBox != nullptr ? CurrentText(*inBox) : std::string();
}

std::string TextOf(BrowserCombobox* inSelector)
{
    return inSelector != nullptr ? TextOf(inSelector->GetTextBox()) : std::string();
}

void ShowText(TextBox* ioBox, const std::string& inText)
{
    if (ioBox == nullptr)
        return;
    // The preset's own text, whole: the fields' rules hold only what the user types.
    ioBox->SetTextBoxTextWhole(inText);
    if (ioBox->IsEditing())
        ioBox->GetEditor().setText(ToJuceText(inText), false);
}

void ShowText(BrowserCombobox* ioSelector, const std::string& inText)
{
    if (ioSelector != nullptr)
        ShowText(ioSelector->GetTextBox(), inText);
}

} // namespace

PresetSavePopup::PresetSavePopup(const std::string& inName, IPresetManager& ioManager,
                                 PresetSaveAsHelper::Clock inClock)
    : ATopLevelComponent(inName, kFlags), PresetSaveAsHelper(&ioManager, std::move(inClock)), mManager(ioManager)
{
    // Placed and sized with the editor's scale, like the other top-level popups.
    SetPlacementMode(DeclarativeUI::kUIScaled);
}

PresetSavePopup::~PresetSavePopup()
{
    stopTimer();
}

std::unique_ptr<PresetSavePopup> PresetSavePopup::Create(const XmlNode& inNode, const std::string& inName,
                                                         IPresetManager& ioManager, DeclarativeUI::SShared& ioShared)
{
    auto popup = std::make_unique<PresetSavePopup>(inName, ioManager);
    popup->InitFromXML(inNode, inName, ioShared);
    const WidgetAttributeReader reader(inNode, ioShared);
    popup->mEditableCharacteristics = reader.Flag("editable-characteristics", true);
    return popup;
}

void PresetSavePopup::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    ATopLevelComponent::InitAfterAllGUILoaded(ioShared);
    if (ioShared.mHosted)
        return;
    const std::string name = getName().toStdString();
    const auto child = [&]<class T>(const char* inSuffix, T*& outChild)
    {
        outChild = dynamic_cast<T*>(GetChild(name + inSuffix));
        return outChild != nullptr;
    };
    // Every child is looked up, found or not: no short circuit.
    const bool found[] = {child(" Save Preset Name Editor", mPresetNameEditor),
                          child(" Save Author Name Editor", mAuthorEditor),
                          child(" Save Comment Name Editor", mCommentEditor),
                          child(" Save Pack Selector", mBankSelector),
                          child(" Save Type Selector", mSubtypeSelector),
                          child(" Save Buttons Cancel", mCancelButton),
                          child(" Save Buttons Ok", mOkButton)};
    const bool complete = std::all_of(std::begin(found), std::end(found), [](bool inFound) { return inFound; });
    mTitle = GetChild(name + " Toolbar_Save Title");
    if (!complete || mTitle == nullptr)
        throw CException(kMissingChildren, kMissingChildrenSource, kMissingChildrenLine);
    child(" Save Artist Name Editor", mArtistEditor);

    mCharacteristicsViewers.clear();
    for (const char* category : {"Styles", "Genres", "Characteristics"})
        if (auto* viewer =
                dynamic_cast<SmartFilledComponent*>(GetChild(name + " Save Viewer Characteristics " + category)))
            mCharacteristicsViewers.emplace_back(category, viewer);

    CloseSubtypeEditor();
    const juce::String fileName(kFileNameCharacters);
    const juce::String freeText(kFreeTextCharacters);
    mAuthorEditor->SetInputRestrictions(21, fileName);
    if (mArtistEditor != nullptr)
        mArtistEditor->SetInputRestrictions(21, fileName);
    if (TextBox* subtype = mSubtypeSelector->GetTextBox())
        subtype->SetInputRestrictions(20, freeText);
    mCommentEditor->SetInputRestrictions(250, freeText);

    for (SmartComponent* widget :
         std::initializer_list<SmartComponent*>{mArtistEditor, mPresetNameEditor, mAuthorEditor, mBankSelector,
                                                mSubtypeSelector, mCommentEditor, mCancelButton, mOkButton})
        if (widget != nullptr)
            widget->AddListener(this);
    // Return and the end of an edit come from the selectors' own text boxes.
    for (BrowserCombobox* selector : {mBankSelector, mSubtypeSelector})
        if (TextBox* box = selector->GetTextBox())
            box->AddListener(this);
    InitPopups(ioShared);
}

void PresetSavePopup::Show()
{
    mFieldHadKeys = false;
    ATopLevelComponent::Show();
    // The name takes the typing from the first key: a user types at once after the click. The
    // timer gives it the focus once more where the window could not take it yet.
    if (isShowing())
        FocusPresetName();
    NoteFieldFocus();
    startTimer(kFocusDelayMs);
}

void PresetSavePopup::Hide()
{
    stopTimer();
    const bool wasVisible = isVisible();
    ATopLevelComponent::Hide();
    if (wasVisible && mListener != nullptr)
        mListener->OnSavePopupClosed();
    CloseSubtypeEditor();
}

void PresetSavePopup::OnTopLevelClicked(SmartComponent* inSender)
{
    if (inSender == nullptr)
        return;
    if (inSender == mCancelButton)
        Hide();
    else if (inSender == mOkButton)
        Save();
    else
        ATopLevelComponent::OnTopLevelClicked(inSender);
}

void PresetSavePopup::Open(const PresetDataId& inId, SavePopupListener* inListener, int inPart)
{
    mListener = inListener;
    mWorkingId = inId;
    mWorkingId.mHidden = 0;

    const juce::String fileName(kFileNameCharacters);
    if (mPresetNameEditor != nullptr)
        mPresetNameEditor->SetInputRestrictions(inId.mInstrumentKey == 66 ? 13 : 32, fileName);
    if (mBankSelector != nullptr)
        if (TextBox* bank = mBankSelector->GetTextBox())
            bank->SetInputRestrictions(24, fileName);

    ShowText(mAuthorEditor, inId.mSoundDesigner);
    ShowText(mArtistEditor, inId.mArtist);

    const std::vector<std::string> packs = GetSelectablePacks();
    std::string bank = "User";
    if (inId.mBank == "Factory")
    {
        if (mManager.IsSoundDesignMode())
            bank = "Factory";
    }
    else if (std::find(packs.begin(), packs.end(), inId.mBank) != packs.end())
        bank = inId.mBank;
    ShowText(mBankSelector, bank);

    const uint32_t key = static_cast<uint32_t>(std::max(inId.mInstrumentKey, 0));
    std::string title = "Save As";
    if (inPart != 0)
        title = "Save As (" + GetSlotNamesForInstrument(static_cast<uint32_t>(inPart - 1), key).mDisplayName + ")";
    else if (inId.mInstrumentKey == 60 && inId.mMode == 1)
        title = "Save As Quill Bay Preset";
    if (mTitle != nullptr)
        mTitle->SetText(title);

    if (mSubtypeSelector != nullptr)
    {
        if (!inId.mSubtype.empty())
            ShowText(mSubtypeSelector, inId.mSubtype);
        else
        {
            mSubtypeSelector->mType = "Template";
            mSubtypeSelector->mLastType = "Template";
            ShowText(mSubtypeSelector, "Default");
        }
        mSubtypeSelector->mNewEntry = false;
        mSubtypeSelector->mType.clear();
    }
    ShowText(mCommentEditor, inId.mComment);
    ShowText(mPresetNameEditor, inId.mName);

    const auto choices = GetCharacteristicsChoices();
    std::vector<std::string> chosen;
    for (const auto& [category, names] : inId.mCharacteristics)
        chosen.insert(chosen.end(), names.begin(), names.end());
    for (auto& [category, viewer] : mCharacteristicsViewers)
    {
        const auto found = choices.find(category);
        if (found == choices.end())
            continue;
        std::vector<std::string> names = found->second;
        // The viewer's own item for typing a characteristic of one's own.
        if (mEditableCharacteristics)
            names.push_back(viewer->GetPlaceholderText());
        viewer->SetNames(names, 0, false);
        // The items take the preset's own characteristics (an unbound viewer's selection reports
        // but toggles nothing), then the selection is announced.
        viewer->SetSelectedNames(chosen, false);
        viewer->SelectNames(chosen, false, true);
    }
    if (mPresetNameEditor != nullptr)
        mPresetNameEditor->SetEditing(true);
}

PresetDataId PresetSavePopup::GetPresetDataIdFromUI()
{
    PresetDataId id = PresetSaveAsHelper::BuildPresetDataId();
    id.mName = TrimBlanks(TextOf(mPresetNameEditor));
    id.mSoundDesigner = TrimBlanks(TextOf(mAuthorEditor));
    if (mArtistEditor != nullptr)
        id.mArtist = TrimBlanks(TextOf(mArtistEditor));
    id.mBank = TrimBlanks(TextOf(mBankSelector));
    id.mSubtype = TrimBlanks(TextOf(mSubtypeSelector));
    if (mSubtypeSelector != nullptr && !mSubtypeSelector->mType.empty())
        id.mType = mSubtypeSelector->mType;
    else if (const auto type = GetTypeOfSubtype(static_cast<uint32_t>(std::max(id.mInstrumentKey, 0)), id.mSubtype))
    {
        id.mType = std::string(*type);
        if (mSubtypeSelector != nullptr)
            mSubtypeSelector->mType = mSubtypeSelector->mLastType = id.mType;
    }
    else
        id.mType = "Custom";
    id.mComment = TextOf(mCommentEditor);
    if (!mCharacteristicsViewers.empty())
    {
        id.mCharacteristics.clear();
        for (const auto& [category, viewer] : mCharacteristicsViewers)
            id.mCharacteristics[category] = viewer->GetSelectedNames();
    }
    return id;
}

void PresetSavePopup::Save()
{
    if (auto id = PrepareSave())
    {
        if (mListener != nullptr)
            mListener->OnSavePreset(*id, true);
        Hide();
    }
}

void PresetSavePopup::FocusPresetName()
{
    stopTimer();
    // Already typing in one of the fields, the name's or another's: the focus, the text and the caret
    // stay as the user left them, so the delayed focus never takes the keys meant for another field.
    // Nor once a field has had the keys and the window lost them since (the user went to the host or
    // another application): the delayed focus would take the window's focus back from it.
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (mPresetNameEditor == nullptr || mFieldHadKeys || (focused != nullptr && isParentOf(focused)))
        return;
    mPresetNameEditor->SetEditing(true);
    mPresetNameEditor->StartEditing();
    mPresetNameEditor->SelectAllText();
}

void PresetSavePopup::focusOfChildComponentChanged(FocusChangeType inCause)
{
    ATopLevelComponent::focusOfChildComponentChanged(inCause);
    NoteFieldFocus();
}

void PresetSavePopup::NoteFieldFocus()
{
    // Told only as the keys enter or leave the form, not as they move between its fields.
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (isVisible() && focused != nullptr && isParentOf(focused))
        mFieldHadKeys = true;
}

void PresetSavePopup::OnTextEditEnded(SmartComponent* inSender, bool inCommitted)
{
    if (!inCommitted || inSender == nullptr)
        return;
    TextBox* box = nullptr;
    if (BrowserCombobox* selector = SelectorOf(inSender); selector == mBankSelector && selector != nullptr)
        box = selector->GetTextBox();
    else if (inSender == mPresetNameEditor || inSender == mAuthorEditor ||
             (inSender == mArtistEditor && mArtistEditor != nullptr))
        box = static_cast<TextBox*>(inSender);
    if (box == nullptr)
        return;
    const std::string text = CurrentText(*box);
    const std::string trimmed = TrimBlanks(text);
    if (trimmed != text)
        ShowText(box, trimmed);
}

void PresetSavePopup::OnReturnPressed(SmartComponent* inSender)
{
    // The text box reports a key after the loop has delivered it: a second Return pressed before the
    // first was handled arrives once the save has closed the popup, and would save again or ask to
    // overwrite the preset just saved.
    if (!isVisible())
        return;
    Save();
    if (inSender != nullptr && SelectorOf(inSender) == mSubtypeSelector && mSubtypeSelector != nullptr)
        CloseSubtypeEditor();
}

bool PresetSavePopup::PresetExistsInBrowser(const PresetDataId& inId)
{
    if (!mManager.HasPresetBrowserController())
        return false;
    return mManager.GetPresetBrowserController()->PresetExists(inId, true);
}

std::vector<std::string> PresetSavePopup::GetSelectablePacks()
{
    return mManager.GetPresetBrowserController()->GetBankNames(mManager.IsSoundDesignMode() ? 2 : 1);
}

std::map<std::string, std::vector<std::string>> PresetSavePopup::GetCharacteristicsChoices()
{
    return mManager.GetPresetBrowserController()->GetCharacteristicsChoices();
}

bool PresetSavePopup::ReportInvalidPreset(const PresetDataId& inId)
{
    const IPresetManager::SaveCheck check = mManager.CheckPresetBeforeSave(inId);
    if (check.mOk)
        return false;
    Refuse(check.mTitle, check.mMessage);
    return true;
}

bool PresetSavePopup::RefuseCaseOnlyOverwrite(const PresetDataId& inId)
{
    if (!mManager.PresetFileExists(inId) || PresetExistsInBrowser(inId))
        return false;
    Refuse("Overwriting (Case-Sensitive)", "You are trying to update to an existing preset.\nOperation not permitted.");
    return true;
}

bool PresetSavePopup::ConfirmFactoryOverwrite(const PresetDataId& inId)
{
    if (!mManager.IsSoundDesignMode() || mWorkingId.mFactory || !PresetExistsInBrowser(inId))
        return false;
    AskToOverwrite("You are trying to save a modified USER preset under a FACTORY preset with the SAME PRESET and "
                   "BANK name. This will erase the FACTORY preset. Are you sure you want to overwrite it ? This "
                   "operation cannot be reverted.");
    return true;
}

bool PresetSavePopup::ConfirmOverwrite(const PresetDataId& inId)
{
    if (!PresetExistsInBrowser(inId))
        return false;
    std::string marker;
    if (mManager.IsSoundDesignMode())
        marker = std::string(" (") + (inId.mFactory ? "FACTORY" : "USER") + ")";
    AskToOverwrite("The preset you chose already exists" + marker +
                   ". Are you sure you want to overwrite it ? This operation cannot be reverted.");
    return true;
}

void PresetSavePopup::Refuse(const std::string& inTitle, const std::string& inMessage)
{
    OpenMessagePopup(inTitle, inMessage, false);
    if (mMessagePopup == nullptr)
        return;
    // The keys were in the name's editor, which the refusal cannot take back on closing. The name
    // takes them once the click that answered is over: taken during it, the release that follows
    // reaches the name as a click outside it and ends its editing.
    juce::Component::SafePointer<PresetSavePopup> self(this);
    mMessagePopup->SetButton(
        0, "Ok",
        [self]
        {
            juce::MessageManager::callAsync(
                [self]
                {
                    if (self != nullptr && self->isShowing() && self->mPresetNameEditor != nullptr)
                    {
                        self->mPresetNameEditor->SetEditing(true);
                        self->mPresetNameEditor->StartEditing();
                    }
                });
            return true;
        },
        true, true);
}

void PresetSavePopup::AskToOverwrite(const std::string& inMessage)
{
    // Without the shared popup nobody could confirm: the save popup stays open instead of vanishing.
    if (mMessagePopup == nullptr)
    {
        VLOG("preset", CLog::kError, "No message popup to confirm the overwrite; nothing saved");
        return;
    }
    Hide();
    mMessagePopup->SetPopupType(IMessagePopup::kSaveKind);
    mMessagePopup->SetMessage(inMessage);
    juce::Component::SafePointer<PresetSavePopup> self(this);
    mMessagePopup->SetButton(
        0, "Ok",
        [self]
        {
            if (self != nullptr)
                self->ConfirmAndSave();
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        1, "Cancel",
        [self, message = mMessagePopup]
        {
            // The question closes before the form comes back: closing last, it would give the keys
            // back to what had them before the form opened, and the form would get no typing and
            // no Escape.
            message->GetComponent()->Hide();
            if (self != nullptr)
                self->CancelOverwrite();
            return false;
        },
        true, true);
    mMessagePopup->Show();
}

void PresetSavePopup::ConfirmAndSave()
{
    PresetDataId id = GetPresetDataIdFromUI();
    if (mListener != nullptr)
        mListener->OnSavePreset(id, true);
}

void PresetSavePopup::CancelOverwrite()
{
    Show();
    if (CLog::GetInstance().IsEnabled("preset", CLog::kInfo))
        VLOG("preset", CLog::kInfo, "save action canceled by the user to not overwrite another preset ",
             PresetDataIdToString(GetPresetDataIdFromUI()));
}

void PresetSavePopup::CloseSubtypeEditor()
{
    if (mSubtypeSelector == nullptr)
        return;
    if (TextBox* box = mSubtypeSelector->GetTextBox())
    {
        box->CommitEditorText();
        box->SetEditing(false);
        box->SetEditable(false);
        box->setEnabled(false);
        box->repaint();
    }
    mSubtypeSelector->EmitTextIsEditable(0);
}

BrowserCombobox* PresetSavePopup::SelectorOf(SmartComponent* inSender) const
{
    for (BrowserCombobox* selector : {mBankSelector, mSubtypeSelector})
        if (selector != nullptr && (inSender == selector || inSender == selector->GetTextBox()))
            return selector;
    return nullptr;
}

} // namespace Velmora::JuceVelmoraLib
