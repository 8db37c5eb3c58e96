#include "jucevelmoralib/src/presets/Midi/VelmoraToolbarMidiConfig.h"

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/Midi/AssignmentMenus.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/combobox/Combobox.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <algorithm>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Midi/VelmoraToolbarMidiConfig.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kCategoryGui = "gui";
constexpr const char* kCategoryMidi = "midi";

} // namespace

std::unique_ptr<VelmoraToolbarMidiConfig> VelmoraToolbarMidiConfig::Create(const rapidxml::xml_node<>& inNode,
                                                                           const std::string& inName,
                                                                           IMidiAssignmentManager* inManager,
                                                                           DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    return std::make_unique<VelmoraToolbarMidiConfig>(inName, reader.Text("extension"), inManager,
                                                      ioShared.GetParameterControllerGenerator());
}

VelmoraToolbarMidiConfig::VelmoraToolbarMidiConfig(const std::string& inName, std::string inFileExtension,
                                                   IMidiAssignmentManager* inManager,
                                                   DeclarativeUI::IParameterControllerGenerator* inGenerator)
    : SmartComponent(inName),
      IViewControlled(inGenerator, {}, this),
      ISmartComponentListener(inName + "_Listener"),
      mFileExtension(std::move(inFileExtension)),
      mMidiAssignmentManager(inManager),
      mLastExportFolder(juce::File::getSpecialLocation(juce::File::userHomeDirectory))
{
    if (mMidiAssignmentManager != nullptr && inGenerator != nullptr)
        InitParamControllers({mMidiAssignmentManager->GetParamIdMidiAssignmentChangedParamId()});
    RegisterSignal("ShowHideFader", DeclarativeUI::e_void_int, &mShowHideFader);
    RegisterSignal("ShowHideMidiAssign", DeclarativeUI::e_void_int, &mShowHideMidiAssign);
    if (mMidiAssignmentManager != nullptr)
        mMidiAssignmentManager->AddListener(this);
}

VelmoraToolbarMidiConfig::~VelmoraToolbarMidiConfig()
{
    if (mMidiAssignmentManager != nullptr)
        mMidiAssignmentManager->RemoveListener(this);
    for (DeclarativeUI::SmartComponent* component : {static_cast<DeclarativeUI::SmartComponent*>(mMidiMenuButton),
                                                     static_cast<DeclarativeUI::SmartComponent*>(mOkButton),
                                                     static_cast<DeclarativeUI::SmartComponent*>(mCancelButton),
                                                     static_cast<DeclarativeUI::SmartComponent*>(mDiscardButton),
                                                     static_cast<DeclarativeUI::SmartComponent*>(mControllerSelector)})
        if (component != nullptr)
            component->RemoveListener(this);
    for (DeclarativeUI::SmartComponent* component : {mNameHintLabel, mSaveTitle})
        if (component != nullptr)
            component->RemoveListener(this);
    if (mNameEditor != nullptr)
    {
        mNameEditor->RemoveListener(this);
        mNameEditor->GetEditor().removeListener(this);
    }
}

void VelmoraToolbarMidiConfig::InitAfterBuild()
{
    mMidiMenuButton = dynamic_cast<Button*>(GetChild("Toolbar_MidiConfig_MidiMenu", true));
    if (mMidiMenuButton != nullptr)
        mMidiMenuButton->AddListener(this);
    mConfigNameLabel = GetChild("Toolbar_MidiConfig_ConfigName", true);
}

void VelmoraToolbarMidiConfig::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    mSavePopup = &DeclarativeUI::GetRequiredComponent(ioShared, "MidiSavePopup", {}, {});
    mNameEditor = dynamic_cast<TextBox*>(mSavePopup->GetChild("Save MidiConfig Name Editor", true));
    if (mNameEditor != nullptr)
    {
        mNameEditor->GetEditor().addListener(this);
        // Told of its deletion, so that the text-editor listener is never left on a dead editor.
        mNameEditor->AddListener(this);
    }
    mOkButton = dynamic_cast<Button*>(mSavePopup->GetChild("MidiConfig Save Buttons Ok", true));
    mCancelButton = dynamic_cast<Button*>(mSavePopup->GetChild("MidiConfig Save Buttons Cancel", true));
    mDiscardButton = dynamic_cast<Button*>(mSavePopup->GetChild("MidiConfig Save Buttons Discard", true));
    for (Button* button : {mOkButton, mCancelButton, mDiscardButton})
        if (button != nullptr)
            button->AddListener(this);
    mNameHintLabel = mSavePopup->GetChild("Save MidiConfig Name Label", true);
    if (mNameHintLabel != nullptr)
    {
        mNameHintLabel->AddListener(this);
        mNameHintDefaultText = mNameHintLabel->GetText();
        mNameHintLabel->setVisible(!mNameHintDefaultText.empty());
    }
    mSaveTitle = mSavePopup->GetChild("MidiConfig_Save Title", false);
    if (mSaveTitle != nullptr)
    {
        mSaveTitle->AddListener(this);
        mSaveTitleDefaultText = mSaveTitle->GetText();
    }
    const auto& components = ioShared.GetComponents();
    if (const auto found = components.find("Midi_Settings_Select_MidiController"); found != components.end())
        if ((mControllerSelector = dynamic_cast<Combobox*>(found->second)) != nullptr)
        {
            mControllerSelector->AddListener(this);
            // A press only tells the toolbar, which opens the list itself (after a warning, maybe).
            mControllerSelector->GetAttributesMap()
                .GetAttribute("show-popup")
                .mSetter(*mControllerSelector, AttributeValue(false));
            OrderControllerSelector();
        }
    mMessagePopup = &DeclarativeUI::GetRequiredComponentAs<MessagePopup>(ioShared, "MessagePopup");
    UpdateConfigNameDisplay();
    SendAssignmentNotices();
    OnFallbackMidiConfigChanged();
}

void VelmoraToolbarMidiConfig::OrderControllerSelector()
{
    const std::vector<std::string> items = mControllerSelector->GetParamItems();
    if (items.size() < 2)
        return;
    // The known controllers first, in the manager's order; the others keep theirs after them.
    std::vector<int32_t> order;
    for (const int index : {0, 5, 6, 7, 8, 9, 10, 11, 12, 13})
    {
        const std::string name(MidiConfigManager::GetMidiControllerName(index));
        const auto found = std::find(items.begin(), items.end(), name);
        if (found == items.end())
            throw CException("The MIDI Controller expected name " + name +
                                 " defined in MidiAssignmentManager has not been found on controllers.pref.xml",
                             "InitAfterAllGUILoaded", __LINE__);
        order.push_back(static_cast<int32_t>(found - items.begin()));
    }
    for (auto k = static_cast<int32_t>(order.size()); k < static_cast<int32_t>(items.size()); ++k)
        order.push_back(k);
    mControllerSelector->SetDisplayOrder(order);
}

//--- Clicks, keys, timers -----------------------------------------------------------------------------------

void VelmoraToolbarMidiConfig::onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent,
                                                       const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent == nullptr)
        return;
    if (inComponent == mMidiMenuButton)
        onMidiConfigsButtonClicked();
    else if (inComponent == mCancelButton)
    {
        stopTimer(0);
        if (mNameEditor != nullptr)
            mNameEditor->SetTextBoxText("");
        mSavePopup->Hide();
    }
    else if (inComponent == mOkButton)
    {
        stopTimer(0);
        SaveCurrentConfig_Ok();
    }
    else if (inComponent == mDiscardButton)
    {
        stopTimer(0);
        mSavePopup->Hide();
        mPendingAction();
    }
    else if (inComponent == mControllerSelector)
    {
        if (mMidiAssignmentManager->GetCurrentMidiConfig(false).mModified)
            OpenWarningMidiConfigNotSaved([this] { OpenControllerSelector(); });
        else
            OpenControllerSelector();
    }
    else if (inComponent != mNameEditor && inComponent != mNameHintLabel && inComponent != mSaveTitle)
        CLog::GetInstance().LogConditionFailure(kCategoryGui, "false", VELMORA_FILE, __LINE__,
                                                SourceFileName(VELMORA_FILE), ":", __LINE__, " [", __func__, "] ",
                                                "No widgets contains the event");
}

void VelmoraToolbarMidiConfig::OpenControllerSelector()
{
    if (mControllerSelector == nullptr)
        return;
    mControllerSelector->ShowDropDownMenu(
        [safe = juce::Component::SafePointer<VelmoraToolbarMidiConfig>(this)]
        {
            if (safe != nullptr && safe->mControllerSelector != nullptr)
                safe->mMidiAssignmentManager->SelectDefaultConfigForController(
                    safe->mControllerSelector->GetNormalDrawable().GetText());
        });
}

void VelmoraToolbarMidiConfig::onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent)
{
    for (DeclarativeUI::SmartComponent** held :
         {reinterpret_cast<DeclarativeUI::SmartComponent**>(&mMidiMenuButton), &mNameHintLabel,
          reinterpret_cast<DeclarativeUI::SmartComponent**>(&mNameEditor),
          reinterpret_cast<DeclarativeUI::SmartComponent**>(&mControllerSelector),
          reinterpret_cast<DeclarativeUI::SmartComponent**>(&mDiscardButton),
          reinterpret_cast<DeclarativeUI::SmartComponent**>(&mCancelButton),
          reinterpret_cast<DeclarativeUI::SmartComponent**>(&mOkButton), &mSaveTitle})
        // The editor's own parts are gone by now, its listener list with them.
        if (*held == inComponent)
            *held = nullptr;
}

void VelmoraToolbarMidiConfig::textEditorReturnKeyPressed(juce::TextEditor& /*inEditor*/)
{
    SaveCurrentConfig_Ok();
}

void VelmoraToolbarMidiConfig::textEditorEscapeKeyPressed(juce::TextEditor& /*inEditor*/)
{
    if (mNameEditor != nullptr)
        mNameEditor->SetTextBoxText("");
    if (mSavePopup != nullptr)
        mSavePopup->Hide();
}

void VelmoraToolbarMidiConfig::timerCallback(int inTimerId)
{
    stopTimer(inTimerId);
    if (inTimerId == 0 && mNameEditor != nullptr)
        mNameEditor->SetEditing(true);
    else if (inTimerId == 1 && mMidiMenuButton != nullptr)
        SendMouseExit(*mMidiMenuButton);
}

void VelmoraToolbarMidiConfig::OnFallbackMidiConfigChanged()
{
    if (mMidiAssignmentManager == nullptr)
        return;
    const std::string name = mMidiAssignmentManager->GetCurrentFallbackMidiConfigName();
    VLOG(kCategoryMidi, CLog::kNotice, "FallbackConfigLoaded ", name);
    mShowHideFader(name == "PemBrin mkII" || name == "PemBrin" ? 0 : 1);
}

//--- The menu ------------------------------------------------------------------------------------------------

void VelmoraToolbarMidiConfig::onMidiConfigsButtonClicked()
{
    if (mMidiAssignmentManager == nullptr)
        return;
    ForEachAssignment(
        [this](int inCC, int inChannel, const CCAssignmentInfo& inInfo)
        {
            VLOG(kCategoryMidi, CLog::kNotice, "[Current midi config] CC", inCC, "-Ch", inChannel, ":",
                 mMidiAssignmentManager->GetParamName(inInfo.mParamId));
        });
    auto options = juce::PopupMenu::Options();
    if (mMidiMenuButton != nullptr)
        options = options.withTargetComponent(mMidiMenuButton);
    PickFromMenu(BuildMenu(), options,
                 [safe = juce::Component::SafePointer<VelmoraToolbarMidiConfig>(this)](int inItem)
                 {
                     if (safe != nullptr)
                         safe->ApplyMenuItem(inItem);
                 });
    startTimer(1, 200);
}

juce::PopupMenu VelmoraToolbarMidiConfig::BuildMenu()
{
    IMidiAssignmentManager& manager = *mMidiAssignmentManager;
    const MidiConfig& current = manager.GetCurrentMidiConfig(false);
    const std::string& name = manager.GetCurrentMidiConfigName();
    const bool exists = manager.HasMidiConfig({name, false});
    const std::string controller = manager.GetCurrentFallbackMidiConfigName();
    const std::string& userDefault =
        manager.GetUserDefaultConfigName(MidiConfigManager::GetMidiControllerIndex(controller));
    const std::string familyDefault(
        MidiConfigManager::GetFamilyDefaultConfigName(MidiConfigManager::GetControllerFamily(controller)));

    juce::PopupMenu menu;
    menu.addSectionHeader("MIDI Controller Configs");
    menu.addItem(kSaveAsItem, "Save Current Config As... ", true, false);
    menu.addItem(kSaveItem, "Save Current Config", current.mModified && !current.mFactory && exists, false);
    menu.addItem(kDeleteItem, "Delete Current Config", manager.GetNbMidiConfigs() > 0 && !current.mFactory && exists,
                 false);
    menu.addSeparator();
    menu.addItem(kSetDefaultItem, "Set User Config As Default", !current.mFactory && exists && name != userDefault,
                 false);
    menu.addItem(kResetDefaultItem, "Reset Factory Default Config", !userDefault.empty(), false);
    menu.addSeparator();
    menu.addItem(kImportItem, "Import Config", true, false);
    menu.addItem(kExportItem, "Export Current Config", manager.GetNbMidiConfigs() > 0, false);
    menu.addSeparator();
    mMenuConfigs.clear();
    for (const bool factory : {true, false})
    {
        const std::vector<std::string> names = manager.GetMidiConfigNames(factory);
        if (names.empty())
            continue;
        menu.addSectionHeader(factory ? "Factory" : "User");
        for (const std::string& entry : names)
        {
            bool isDefault = false;
            if (factory)
            {
                if (entry != familyDefault && entry != "Generic" && entry != "Empty")
                    continue;
                isDefault = userDefault.empty() && entry == familyDefault;
            }
            else
                isDefault = entry == userDefault;
            mMenuConfigs.push_back({entry, factory});
            const bool ticked = entry == name && current.mFactory == factory;
            menu.addItem(kFirstConfigItem + static_cast<int>(mMenuConfigs.size()) - 1,
                         ToJuceText(entry + (isDefault ? " (default)" : "")), true, ticked);
        }
    }
    return menu;
}

void VelmoraToolbarMidiConfig::ApplyMenuItem(int inItem)
{
    if (mMidiAssignmentManager == nullptr)
        return;
    IMidiAssignmentManager& manager = *mMidiAssignmentManager;
    const bool modified = manager.GetCurrentMidiConfig(false).mModified;
    const int controllerIndex = MidiConfigManager::GetMidiControllerIndex(manager.GetCurrentFallbackMidiConfigName());
    switch (inItem)
    {
    case kSaveAsItem:
        OpenSaveAsPopup();
        break;
    case kSaveItem:
        manager.SaveMidiConfig(manager.GetCurrentMidiConfig(false), false);
        UpdateConfigNameDisplay();
        break;
    case kDeleteItem:
        if (PrepareMessagePopup(IMessagePopup::kDeleteKind, "Delete Current Config",
                                "Are you sure you want to delete this config?"))
        {
            SetPopupButton(0, "Ok", [](VelmoraToolbarMidiConfig& ioSelf) { ioSelf.DeleteCurrentConfig(); });
            SetPopupButton(1, "Cancel", {});
            mMessagePopup->Show();
        }
        break;
    case kSetDefaultItem:
        // The save writes the whole file: what other instances saved meanwhile is read first.
        manager.LoadUserMIDIConfigs(false);
        manager.SetUserDefaultConfigName(controllerIndex, manager.GetCurrentMidiConfigName());
        manager.SaveAllMIDIConfigs();
        break;
    case kResetDefaultItem:
        manager.LoadUserMIDIConfigs(false);
        manager.SetUserDefaultConfigName(controllerIndex, "");
        manager.SaveAllMIDIConfigs();
        break;
    case kImportItem:
        if (modified)
            OpenWarningMidiConfigNotSaved([this] { ImportConfig(); });
        else
            ImportConfig();
        break;
    case kExportItem:
        ExportCurrentConfig();
        break;
    default:
        if (inItem >= kFirstConfigItem && static_cast<size_t>(inItem - kFirstConfigItem) < mMenuConfigs.size())
        {
            const MidiConfigId id = mMenuConfigs[static_cast<size_t>(inItem - kFirstConfigItem)];
            if (modified)
                OpenWarningMidiConfigNotSaved([this, id] { SelectConfigAndRefresh(id); });
            else
                SelectConfigAndRefresh(id);
        }
        break;
    }
}

//--- Operations ------------------------------------------------------------------------------------------------

void VelmoraToolbarMidiConfig::UpdateConfigNameDisplay()
{
    if (mConfigNameLabel == nullptr || mMidiAssignmentManager == nullptr)
        return;
    const bool modified = mMidiAssignmentManager->GetCurrentMidiConfig(false).mModified;
    mConfigNameLabel->SetText(mMidiAssignmentManager->GetCurrentMidiConfigName() + (modified ? "*" : ""));
    mConfigNameLabel->repaint();
}

void VelmoraToolbarMidiConfig::ForEachAssignment(
    const std::function<void(int, int, const CCAssignmentInfo&)>& inVisit) const
{
    // cc-major, as the notices go out.
    for (int cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
        for (int channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        {
            const CCAssignmentInfo info = mMidiAssignmentManager->FindAssignmentByCC(cc, channel, false);
            if (info.mFound && info.mParamId != kNoMidiParamId)
                inVisit(cc, channel, info);
        }
}

void VelmoraToolbarMidiConfig::SendNotice(const MidiAssignmentNotice& inNotice)
{
    if (HasControllers())
        SetData(&inNotice, sizeof(inNotice), 1);
}

void VelmoraToolbarMidiConfig::SendAssignmentNotices()
{
    if (mMidiAssignmentManager == nullptr)
        return;
    const MidiConfig& config = mMidiAssignmentManager->GetCurrentMidiConfig(false);
    ForEachAssignment(
        [&](int inCC, int inChannel, const CCAssignmentInfo& inInfo)
        {
            MidiAssignmentNotice notice;
            notice.mParamId = inInfo.mParamId;
            notice.mCC = inCC;
            notice.mChannel = inChannel;
            const CCAssignment* entry = config.FindCC(inCC, inChannel);
            notice.mMin = entry != nullptr ? entry->mMin / 127.0f : inInfo.mMin;
            notice.mMax = entry != nullptr ? entry->mMax / 127.0f : inInfo.mMax;
            notice.mTakeoverModeOne = inInfo.mRelative ? 1 : 0;
            SendNotice(notice);
        });
    mMidiAssignmentManager->NotifyConfigChanged();
}

void VelmoraToolbarMidiConfig::ClearAssignmentNotices()
{
    if (mMidiAssignmentManager == nullptr)
        return;
    ForEachAssignment(
        [&](int, int, const CCAssignmentInfo& inInfo)
        {
            MidiAssignmentNotice notice;
            notice.mParamId = inInfo.mParamId;
            SendNotice(notice);
        });
    // The closing notice names no parameter (all ones).
    SendNotice(MidiAssignmentNotice{});
}

void VelmoraToolbarMidiConfig::SelectConfigAndRefresh(const MidiConfigId& inId)
{
    if (mMidiAssignmentManager == nullptr)
        return;
    ClearAssignmentNotices();
    if (!inId.mName.empty())
        mMidiAssignmentManager->SetCurrentMidiConfigName(inId);
    else
        mMidiAssignmentManager->SelectDefaultConfigForController(
            mMidiAssignmentManager->GetCurrentFallbackMidiConfigName());
    UpdateConfigNameDisplay();
    SendAssignmentNotices();
}

void VelmoraToolbarMidiConfig::RestoreMidiSavePopupDefaultState()
{
    if (mSaveTitle != nullptr)
        mSaveTitle->SetText(mSaveTitleDefaultText);
    if (mNameHintLabel != nullptr)
    {
        mNameHintLabel->setVisible(!mNameHintDefaultText.empty());
        mNameHintLabel->SetText(mNameHintDefaultText);
    }
    if (mNameEditor != nullptr)
        mNameEditor->SetTextBoxText("");
    if (mDiscardButton != nullptr)
        mDiscardButton->setVisible(false);
    mPendingAction = [] {};
}

void VelmoraToolbarMidiConfig::OpenSaveAsPopup()
{
    if (mSavePopup == nullptr || mNameEditor == nullptr || mMidiAssignmentManager == nullptr)
        return;
    RestoreMidiSavePopupDefaultState();
    mSavePopup->Show();
    mNameEditor->SetTextBoxText(mMidiAssignmentManager->GetCurrentMidiConfigName());
    startTimer(0, 500);
}

void VelmoraToolbarMidiConfig::SaveCurrentConfig_Ok()
{
    if (mNameEditor == nullptr || mMidiAssignmentManager == nullptr)
        return;
    const std::string name = mNameEditor->GetEditor().getText().toStdString();
    if (mNameHintLabel != nullptr && name.empty())
    {
        mNameHintLabel->setVisible(true);
        mNameHintLabel->SetText("Please enter a name for this config");
        mNameHintLabel->repaint();
        FocusNameEditor();
        return;
    }
    if (name.empty())
        return;
    auto saveNow = [this]
    {
        if (mSavePopup != nullptr)
            mSavePopup->Hide();
        std::function<void()> pending = mPendingAction;
        pending();
        SaveCurrentConfigAs();
    };
    if (mMidiAssignmentManager->HasMidiConfig({name, false}) &&
        PrepareMessagePopup(IMessagePopup::kSaveKind, "Save Current Config As... ",
                            "This config name is already in use. Overwrite ?"))
    {
        SetPopupButton(0, "Overwrite", [saveNow](VelmoraToolbarMidiConfig&) { saveNow(); });
        SetPopupButton(1, "Cancel", [](VelmoraToolbarMidiConfig& ioSelf) { ioSelf.FocusNameEditor(); });
        mMessagePopup->Show();
        return;
    }
    saveNow();
}

void VelmoraToolbarMidiConfig::SaveCurrentConfigAs()
{
    IMidiAssignmentManager& manager = *mMidiAssignmentManager;
    const std::string controller = manager.GetCurrentFallbackMidiConfigName();
    MidiConfig copy = manager.GetCurrentMidiConfig(false);
    // Configurations saved meanwhile by other instances are read first, so they are kept.
    manager.LoadUserMIDIConfigs(false);
    const std::string name =
        MidiConfig::CutName(mNameEditor != nullptr ? mNameEditor->GetEditor().getText().toStdString() : std::string());
    copy.mName = name;
    copy.mFactory = false;
    copy.mModified = false;
    manager.StoreMidiConfig({name, false}, copy, false);
    manager.SetCurrentMidiConfigName({name, false});
    manager.SetCurrentFallbackMidiConfigName(controller);
    if (!manager.SaveAllMIDIConfigs())
    {
        VLOG(kCategoryGui, CLog::kError, "Cannot save MIDI configs");
        // Not on disk: the name keeps its mark, and "Save Current Config" stays on offer.
        manager.SetCurrentConfigModified(false);
    }
    UpdateConfigNameDisplay();
}

bool VelmoraToolbarMidiConfig::DeleteCurrentConfig()
{
    ClearAssignmentNotices();
    // As for the defaults: the save after the deletion must not drop what other instances saved.
    mMidiAssignmentManager->LoadUserMIDIConfigs(false);
    mMidiAssignmentManager->DeleteMidiConfig({mMidiAssignmentManager->GetCurrentMidiConfigName(), false});
    mMidiAssignmentManager->SaveAllMIDIConfigs();
    SelectConfigAndRefresh({"", false});
    return true;
}

void VelmoraToolbarMidiConfig::SetPopupButton(unsigned inIndex, const std::string& inLabel,
                                              std::function<void(VelmoraToolbarMidiConfig&)> inAction)
{
    mMessagePopup->SetButton(
        inIndex, inLabel,
        [safe = juce::Component::SafePointer<VelmoraToolbarMidiConfig>(this), action = std::move(inAction)]
        {
            if (safe != nullptr && action)
                action(*safe);
            return true;
        },
        true, true);
}

void VelmoraToolbarMidiConfig::FocusNameEditor()
{
    if (mNameEditor == nullptr)
        return;
    // Only a component on the screen can take the focus.
    if (mNameEditor->isShowing())
        mNameEditor->grabKeyboardFocus();
    startTimer(0, 200);
}

bool VelmoraToolbarMidiConfig::PrepareMessagePopup(int inType, const std::string& inTitle, const std::string& inMessage)
{
    if (mMessagePopup == nullptr)
        return false;
    mMessagePopup->SetPopupType(inType);
    if (!inTitle.empty() && mMessagePopup->mTitle != nullptr)
        mMessagePopup->mTitle->SetText(inTitle);
    if (mMessagePopup->mMessage != nullptr)
    {
        mMessagePopup->mMessage->setVisible(!inMessage.empty());
        mMessagePopup->mMessage->SetText(inMessage);
    }
    mMessagePopup->SetMessage(inMessage);
    return true;
}

void VelmoraToolbarMidiConfig::OpenWarningMidiConfigNotSaved(std::function<void()>&& inContinuation)
{
    if (!PrepareMessagePopup(IMessagePopup::kWarningKind, {},
                             std::string("Unsaved changes on the current MIDI config will be lost.") + " " +
                                 "Would you like to save your current MIDI config?"))
        return;
    SetPopupButton(2, "Cancel", {});
    // The switch happens after the current event.
    SetPopupButton(1, "Discard",
                   [continuation = std::move(inContinuation)](VelmoraToolbarMidiConfig& ioSelf)
                   {
                       juce::MessageManager::callAsync(
                           [safe = juce::Component::SafePointer<VelmoraToolbarMidiConfig>(&ioSelf), continuation]
                           {
                               if (safe != nullptr)
                                   continuation();
                           });
                   });
    SetPopupButton(0, "Save As", [](VelmoraToolbarMidiConfig& ioSelf) { ioSelf.OpenSaveAsPopup(); });
    mMessagePopup->Show();
}

void VelmoraToolbarMidiConfig::ImportConfig()
{
    mMidiAssignmentManager->LoadUserMIDIConfigs(false);
    FileChooserRequest request;
    request.mTitle = "Import MIDI Configuration File ";
    request.mPatterns = mFileExtension.empty() ? "*" : "*." + mFileExtension;
    request.mFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    LaunchFileChooser(
        request,
        [safe = juce::Component::SafePointer<VelmoraToolbarMidiConfig>(this)](const juce::Array<juce::File>& inFiles)
        {
            if (safe == nullptr || inFiles.isEmpty())
                return;
            std::string name;
            safe->mMidiAssignmentManager->ImportMIDIConfigFromFile(inFiles[0].getFullPathName().toStdString(), name);
            if (!name.empty())
                safe->SelectConfigAndRefresh({name, false});
        });
}

void VelmoraToolbarMidiConfig::ExportCurrentConfig()
{
    FileChooserRequest request;
    request.mTitle = "Export MIDI Configuration";
    request.mPatterns = mFileExtension.empty() ? "*" : "*." + mFileExtension;
    request.mStart =
        ChildFileOrFolder(mLastExportFolder, mMidiAssignmentManager->GetCurrentMidiConfigName() + "." + mFileExtension);
    request.mFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                     juce::FileBrowserComponent::warnAboutOverwriting;
    LaunchFileChooser(
        request,
        [safe = juce::Component::SafePointer<VelmoraToolbarMidiConfig>(this)](const juce::Array<juce::File>& inFiles)
        {
            if (safe == nullptr || inFiles.isEmpty())
                return;
            const juce::File file = inFiles[0];
            // Written through a temporary file renamed over the old one: a failed export
            // keeps it, and says so.
            const bool written = safe->mMidiAssignmentManager->ExportCurrentMIDIConfigOnFile(
                file.getFullPathName().toStdString(), file.getFileNameWithoutExtension().toStdString());
            safe->mLastExportFolder = file.getParentDirectory();
            if (!written && safe->PrepareMessagePopup(IMessagePopup::kErrorKind, {},
                                                      "The MIDI configuration could not be written to " +
                                                          file.getFullPathName().toStdString()))
            {
                safe->SetPopupButton(0, "Ok", {});
                safe->mMessagePopup->Show();
            }
        });
}

} // namespace Velmora::JuceVelmoraLib
