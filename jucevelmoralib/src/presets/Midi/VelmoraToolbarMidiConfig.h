#pragma once

// The toolbar widget of the named MIDI configurations: the current name ("*" while modified) and
// the configuration menu (save, save as, delete, user default, import, export, pick one). After
// each change of configuration it sends every widget one assignment notice per assignment, so
// that their MIDI-learn overlays follow. Menus and file choosers run asynchronously. Message
// thread only.

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class Button;
class Combobox;
class MessagePopup;
class TextBox;

class VelmoraToolbarMidiConfig : public DeclarativeUI::SmartComponent,
                                 public DeclarativeUI::IViewControlled,
                                 public DeclarativeUI::ISmartComponentListener,
                                 public MidiConfigManager::IListener,
                                 public juce::TextEditor::Listener,
                                 public juce::MultiTimer
{
public:
    // The menu's item ids; configurations follow from kFirstConfigItem on.
    enum MenuItem : int
    {
        kSaveAsItem = 1,
        kSaveItem = 2,
        kDeleteItem = 3,
        kSetDefaultItem = 4,
        kResetDefaultItem = 5,
        kImportItem = 6,
        kExportItem = 7,
        kFirstConfigItem = 100,
    };

    static std::unique_ptr<VelmoraToolbarMidiConfig> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                            IMidiAssignmentManager* inManager,
                                                            DeclarativeUI::SShared& ioShared);
    VelmoraToolbarMidiConfig(const std::string& inName, std::string inFileExtension, IMidiAssignmentManager* inManager,
                             DeclarativeUI::IParameterControllerGenerator* inGenerator);
    ~VelmoraToolbarMidiConfig() override;

    void InitAfterBuild() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void OnParamChanged(uint32_t /*inParamId*/) override {}

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void textEditorReturnKeyPressed(juce::TextEditor& inEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& inEditor) override;
    void timerCallback(int inTimerId) override;

    void OnMidiConfigChanged() override { UpdateConfigNameDisplay(); }
    void OnFallbackMidiConfigChanged() override;
    void OnParamSelectedForMidiCCAssignment(uint32_t /*inParamId*/, bool /*inFlag*/) override {}
    void OnMidiAssignmentChanged(uint32_t, int, int, bool, float, float) override { UpdateConfigNameDisplay(); }
    void OnMidiAssignmentRangeChanged(int, int, bool, float, float) override { UpdateConfigNameDisplay(); }
    void OnMidiAssignmentRelativeChanged(int, bool) override { UpdateConfigNameDisplay(); }

    // The configuration menu, shown at the menu button; its answer runs ApplyMenuItem.
    void onMidiConfigsButtonClicked();
    juce::PopupMenu BuildMenu();
    void ApplyMenuItem(int inItem);

    void UpdateConfigNameDisplay();
    void SendAssignmentNotices();
    void ClearAssignmentNotices();
    void SelectConfigAndRefresh(const MidiConfigId& inId);
    void SaveCurrentConfig_Ok();
    void SaveCurrentConfigAs();
    bool DeleteCurrentConfig();
    void ImportConfig();
    void ExportCurrentConfig();
    void OpenWarningMidiConfigNotSaved(std::function<void()>&& inContinuation);
    void RestoreMidiSavePopupDefaultState();
    void OpenSaveAsPopup();
    // The controller selector's item list; a pick selects that controller's default configuration.
    void OpenControllerSelector();

    const std::string& GetFileExtension() const noexcept { return mFileExtension; }
    DeclarativeUI::SmartComponent* GetConfigNameLabel() const noexcept { return mConfigNameLabel; }

private:
    // Sets the shared message popup's kind, title (when given) and message; false without the popup.
    bool PrepareMessagePopup(int inType, const std::string& inTitle, const std::string& inMessage);
    // A closing button of the shared popup whose action runs only while the toolbar exists.
    void SetPopupButton(unsigned inIndex, const std::string& inLabel,
                        std::function<void(VelmoraToolbarMidiConfig&)> inAction);
    // Every assigned (cc, channel) of the current configuration, cc-major.
    void ForEachAssignment(const std::function<void(int, int, const CCAssignmentInfo&)>& inVisit) const;
    void SendNotice(const MidiAssignmentNotice& inNotice);
    // Back to the name editor, which enters editing shortly after.
    void FocusNameEditor();
    // The controller selector's items: the known controllers first, in the manager's order.
    void OrderControllerSelector();

    // The configuration entries of the menu, in item order.
    std::vector<MidiConfigId> mMenuConfigs;
    std::string mFileExtension;
    IMidiAssignmentManager* mMidiAssignmentManager;
    Button* mMidiMenuButton = nullptr;
    DeclarativeUI::SmartComponent* mConfigNameLabel = nullptr;
    DeclarativeUI::SmartComponent* mSavePopup = nullptr;
    Button* mDiscardButton = nullptr;
    Button* mCancelButton = nullptr;
    Button* mOkButton = nullptr;
    DeclarativeUI::SmartComponent* mSaveTitle = nullptr;
    std::string mSaveTitleDefaultText;
    DeclarativeUI::SmartComponent* mNameHintLabel = nullptr;
    std::string mNameHintDefaultText;
    TextBox* mNameEditor = nullptr;
    std::function<void()> mPendingAction = [] {};
    Combobox* mControllerSelector = nullptr;
    juce::File mLastExportFolder;
    MessagePopup* mMessagePopup = nullptr;
    boost::signals2::signal<void(int)> mShowHideFader;
    boost::signals2::signal<void(int)> mShowHideMidiAssign;
};

} // namespace Velmora::JuceVelmoraLib
