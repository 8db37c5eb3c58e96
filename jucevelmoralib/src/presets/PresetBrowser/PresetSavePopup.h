#pragma once

// The "Save As" dialog of the preset system: the user names the preset, picks its bank, sub-type and
// characteristics and confirms. It checks the identity, asks before overwriting, and hands the finished
// identity to whoever opened it; it never writes preset files itself. Message thread only.

#include "jucevelmoralib/src/core/Preset/PresetSaveAsHelper.h"
#include "jucevelmoralib/src/widgets/ATopLevelComponent.h"
#include "jucevelmoralib/src/widgets/dialogs/PopupsHelper.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class BrowserCombobox;
class IButton;
class IPresetManager;
class SmartFilledComponent;
class TextBox;

// The opener of the save popup.
class SavePopupListener
{
public:
    virtual ~SavePopupListener() = default;
    // Every check has been passed or confirmed: the overwrite flag is always true.
    virtual void OnSavePreset(PresetDataId& ioId, bool inOverwrite) = 0;
    // Each time the popup hides, also before a confirmation replaces it.
    virtual void OnSavePopupClosed() {}
};

class PresetSavePopup : public ATopLevelComponent, public PresetSaveAsHelper, public PopupsHelper, public juce::Timer
{
public:
    static constexpr int kFlags = kCloseOnClick | kCloseOnEscape | kDarkeningParent | kCenterOnOpening;
    static constexpr int kFocusDelayMs = 500;
    static constexpr const char* kMissingChildren = "Missing mandatory components in PresetSavePopup";

    PresetSavePopup(const std::string& inName, IPresetManager& ioManager, PresetSaveAsHelper::Clock inClock = {});
    ~PresetSavePopup() override;

    // The creator of "preset-save-popup".
    static std::unique_ptr<PresetSavePopup> Create(const XmlNode& inNode, const std::string& inName,
                                                   IPresetManager& ioManager, DeclarativeUI::SShared& ioShared);

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void Show() override;
    void Hide() override;
    void timerCallback() override { FocusPresetName(); }
    void onSmartComponentEditEnded(DeclarativeUI::SmartComponent* inSender, bool inCommitted) override
    {
        OnTextEditEnded(inSender, inCommitted);
    }
    void onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent* inSender) override
    {
        OnReturnPressed(inSender);
    }

    // inPart: 0 the whole preset, n the (n - 1)-th part of a multi-part one. Fills the fields; the caller
    // shows the popup.
    virtual void Open(const PresetDataId& inId, SavePopupListener* inListener, int inPart);
    // The identity as the fields show it now.
    virtual PresetDataId GetPresetDataIdFromUI();
    PresetDataId BuildPresetDataId() override { return GetPresetDataIdFromUI(); }
    virtual void Save();
    virtual void FocusPresetName();
    virtual void OnTextEditEnded(DeclarativeUI::SmartComponent* inSender, bool inCommitted);
    virtual void OnReturnPressed(DeclarativeUI::SmartComponent* inSender);
    virtual bool PresetExistsInBrowser(const PresetDataId& inId);
    virtual std::vector<std::string> GetSelectablePacks();
    virtual std::map<std::string, std::vector<std::string>> GetCharacteristicsChoices();
    bool ReportInvalidPreset(const PresetDataId& inId) override;
    bool RefuseCaseOnlyOverwrite(const PresetDataId& inId) override;
    bool ConfirmFactoryOverwrite(const PresetDataId& inId) override;
    bool ConfirmOverwrite(const PresetDataId& inId) override;
    // The confirmation's buttons.
    virtual void ConfirmAndSave();
    virtual void CancelOverwrite();

    SavePopupListener* GetListener() const { return mListener; }
    // An opener that goes while the popup is open: the popup reports its close or its save to no one.
    void ForgetListener(const SavePopupListener* inListener) noexcept
    {
        if (mListener == inListener)
            mListener = nullptr;
    }

    IPresetManager& mManager;
    SavePopupListener* mListener = nullptr;
    TextBox* mPresetNameEditor = nullptr;
    TextBox* mAuthorEditor = nullptr;
    TextBox* mArtistEditor = nullptr;
    BrowserCombobox* mBankSelector = nullptr;
    BrowserCombobox* mSubtypeSelector = nullptr;
    TextBox* mCommentEditor = nullptr;
    std::vector<std::pair<std::string, SmartFilledComponent*>> mCharacteristicsViewers;
    IButton* mCancelButton = nullptr;
    IButton* mOkButton = nullptr;
    DeclarativeUI::SmartComponent* mTitle = nullptr;
    bool mEditableCharacteristics = true;

protected:
    void OnTopLevelClicked(DeclarativeUI::SmartComponent* inSender) override;
    void focusOfChildComponentChanged(FocusChangeType inCause) override;

private:
    void CloseSubtypeEditor();
    void NoteFieldFocus();
    // The confirmation in the message popup, with Ok and Cancel.
    void AskToOverwrite(const std::string& inMessage);
    // A refusal in the message popup whose "Ok" gives the keys back to the name.
    void Refuse(const std::string& inTitle, const std::string& inMessage);
    // The combobox whose text box this is, the combobox itself, or null.
    BrowserCombobox* SelectorOf(DeclarativeUI::SmartComponent* inSender) const;

    // A field of the form has had the keys since it opened.
    bool mFieldHadKeys = false;
};

} // namespace Velmora::JuceVelmoraLib
