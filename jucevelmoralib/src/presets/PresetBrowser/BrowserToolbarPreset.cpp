#include "jucevelmoralib/src/presets/PresetBrowser/BrowserToolbarPreset.h"
#include "jucevelmoralib/src/presets/Preset/PresetPopupMenu.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "jucevelmoralib/src/core/DeclarativeUI/GuardedCall.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/SmartFilledController.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/declarative/graphics/TextDrawable.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowser.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetExchangeCommands.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SimpleBrowserToolbarPreset.h"
#include "jucevelmoralib/src/widgets/ATopLevelComponent.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "Params/Undo/IUndoSystem.h"
#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/stlutils/utils.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kPresetCategory = "preset";
constexpr const char* kNoController = "The preset Browser Controller hasn't been created yet";

// The preset list and the export and import commands throw without a browser controller: a click in
// the toolbar must not end the host. False when inAction threw.
bool RunLoggingErrors(const char* inWhat, const std::function<void()>& inAction)
{
    return DeclarativeUI::GuardedCall("BrowserToolbarPreset", inWhat, inAction);
}

BrowserToolbarPreset::PresetListRunner& CurrentPresetListRunner()
{
    static BrowserToolbarPreset::PresetListRunner runner;
    return runner;
}

BrowserToolbarPreset::Binder& CurrentBinder()
{
    static BrowserToolbarPreset::Binder binder;
    return binder;
}

DeclarativeUI::ButtonBase* FindButton(DeclarativeUI::SmartComponent& ioParent, std::string_view inName)
{
    return dynamic_cast<DeclarativeUI::ButtonBase*>(ioParent.GetChild(inName, true));
}

bool IsContinuationByte(char inByte)
{
    return (static_cast<unsigned char>(inByte) & 0xC0u) == 0x80u;
}

} // namespace

//--- Tool windows.

ToolbarToolWindow::ToolbarToolWindow(const juce::String& inName)
    : juce::DocumentWindow(inName, juce::Colours::black, juce::DocumentWindow::closeButton, false)
{
}

void ToolbarToolWindow::closeButtonPressed()
{
    // The callback deletes the window: run it after this call has returned.
    if (mOnClose)
        juce::MessageManager::callAsync([onClose = mOnClose] { onClose(); });
}

//--- Seams.

BrowserToolbarPreset::PresetListRunner BrowserToolbarPreset::SetPresetListRunner(PresetListRunner inRunner)
{
    return Exchange(CurrentPresetListRunner(), std::move(inRunner));
}

BrowserToolbarPreset::Binder BrowserToolbarPreset::SetBinder(Binder inBinder)
{
    return Exchange(CurrentBinder(), std::move(inBinder));
}

//--- Building.

BrowserToolbarPreset::Settings BrowserToolbarPreset::ReadSettings(const rapidxml::xml_node<>& inNode,
                                                                  IPresetManager& ioManager,
                                                                  DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    Settings settings;
    settings.mExtension = reader.Text("extension");
    settings.mBackupExtension = reader.Raw("backup-extension");
    if (!ioShared.mHosted)
    {
        PresetBrowserController* controller = ioManager.GetPresetBrowserController();
        controller->mImportExtension1 = settings.mExtension;
        controller->mImportExtension2 = settings.mBackupExtension;
        controller->UpdateImportFilePattern();
    }
    settings.mInlineDelete = reader.Flag("inline-delete", false);
    if (reader.Has("instruments-img-path"))
        settings.mInstrumentsImagePath = reader.Text("instruments-img-path");
    settings.mEnableSave = reader.Flag("enable-save", true);
    settings.mUpdateFiltersAfterImport = reader.Flag("update-filters-after-import", true);
    settings.mPopupShowSubtype = reader.Flag("popup-show-subtype", false);
    settings.mPopupPreserveTypeOrder = reader.Flag("popup-preserve-type-order", true);
    settings.mPopupShownCharacs = reader.Raw("popup-shown-characs");
    settings.mPopupShowSubtypeForTypes =
        SplitString(reader.Raw("popup-show-subtype-for-types"), ",", SplitMode::AnyCharacter);
    // The timer runs a delay below 1 ms as 1 ms.
    settings.mPresetLoadDelay = reader.AtoNumber<int32_t>("preset-load-delay", 10);
    return settings;
}

std::unique_ptr<BrowserToolbarPreset> BrowserToolbarPreset::Create(const rapidxml::xml_node<>& inNode,
                                                                   const std::string& inName, IPresetManager& ioManager,
                                                                   DeclarativeUI::SShared& ioShared,
                                                                   DeclarativeUI::UIBuilder* inBuilder)
{
    return CreateOf<BrowserToolbarPreset>(inNode, inName, ioManager, ioShared, inBuilder);
}

bool BrowserToolbarPreset::IsStandaloneBuild(const DeclarativeUI::SShared& inShared)
{
    return inShared.mStandalone;
}

int32_t BrowserToolbarPreset::HostOf(const DeclarativeUI::SShared& inShared)
{
    return inShared.mHostKind;
}

unsigned BrowserToolbarPreset::SlotOf(const DeclarativeUI::SShared& inShared)
{
    return static_cast<unsigned>(std::max(inShared.GetSlotIndex(), 0));
}

BrowserToolbarPreset::BrowserToolbarPreset(const std::string& inName, IPresetManager& ioManager, bool inStandalone,
                                           int32_t inHost, unsigned inSlot)
    : SmartComponent(inName),
      ISmartComponentListener(inName + "_Listener"),
      mPresetManager(ioManager),
      mVersionTooNewMessage(std::string("This preset can't be opened in this version of ") + kProductTitle +
                            ".\nPlease update to the latest version."),
      mSlot(inSlot),
      mIsStandalone(inStandalone),
      mHost(inHost)
{
    mPresetManager.AddListener(this);
    RegisterSignalsAndSlots();
    setWantsKeyboardFocus(true);
}

BrowserToolbarPreset::~BrowserToolbarPreset()
{
    stopTimer(kLoadTimer);
    for (DeclarativeUI::SmartComponent* button :
         {mPresetButton, mSettingsButton, mNextButton, mPreviousButton, mFavoriteButton})
        if (button != nullptr)
            button->RemoveListener(this);
    mPresetManager.RemoveListener(this);
    if (mPresetManager.HasPresetBrowserController())
        mPresetManager.GetPresetBrowserController()->ForgetToolbar(this);
    if (mUIBuilder != nullptr && mTutoEditorWindow != nullptr)
        mUIBuilder->SetComponentsObserver(nullptr);
    // An open save popup would report its close or its save to this toolbar.
    if (mSavePopup.mForget)
        mSavePopup.mForget();
}

void BrowserToolbarPreset::ApplySettings(const Settings& inSettings, DeclarativeUI::SShared& ioShared,
                                         DeclarativeUI::UIBuilder* inBuilder)
{
    mSettings = inSettings;
    mUIBuilder = inBuilder;
    if (mSettings.mInstrumentsImagePath)
        SetInstrumentsImagePath(*mSettings.mInstrumentsImagePath);
    const auto& constants = ioShared.GetDoubleConstants();
    if (const auto found = constants.find("IS_USING_PLAYLISTS"); found != constants.end())
        mUsingPlaylists = found->second == 1.0;
    else if (const auto text = ioShared.GetStringConstants().find("IS_USING_PLAYLISTS");
             text != ioShared.GetStringConstants().end())
        mUsingPlaylists = text->second == "1";
}

const DeclarativeUI::SignalRow<BrowserToolbarPreset> BrowserToolbarPreset::kSignals[] = {
    {"CustomItemClicked", &BrowserToolbarPreset::mCustomItemClicked},
    {"LoadAnyPreset", &BrowserToolbarPreset::mLoadAnyPreset},
    {"LoadPreset", &BrowserToolbarPreset::mLoadPreset},
    {"LoadPresetMulti", &BrowserToolbarPreset::mLoadPresetMulti},
    {"IsPlaylistPreset", &BrowserToolbarPreset::mIsPlaylistPresetSignal},
    {"ChangeCurrentPresetName", &BrowserToolbarPreset::mChangeCurrentPresetName},
    {"ChangeCurrentPresetMultiName", &BrowserToolbarPreset::mChangeCurrentPresetMultiName},
    {"StartLoadPresetMulti", &BrowserToolbarPreset::mStartLoadPresetMulti},
    {"StopLoadPresetMulti", &BrowserToolbarPreset::mStopLoadPresetMulti},
    {"StartLoadPreset", &BrowserToolbarPreset::mStartLoadPreset},
    {"StopLoadPreset", &BrowserToolbarPreset::mStopLoadPreset},
    {"OpenAudioSettings", &BrowserToolbarPreset::mOpenAudioSettings},
    {"OpenAbout", &BrowserToolbarPreset::mOpenAbout},
    {"ImportSuccessful", &BrowserToolbarPreset::mImportSuccessful},
    {"Save", &BrowserToolbarPreset::mSave},
    {"SaveDone", &BrowserToolbarPreset::mSaveDone},
    {"TutoClicked", &BrowserToolbarPreset::mTutoClicked},
    {"ZoomIn", &BrowserToolbarPreset::mZoomIn},
    {"ZoomOut", &BrowserToolbarPreset::mZoomOut},
    {"PresetLoadedAllDone", &BrowserToolbarPreset::mPresetLoadedAllDone},
    {"DeletePreset", &BrowserToolbarPreset::mDeletePreset},
    {"DeletePlaylistPreset", &BrowserToolbarPreset::mDeletePlaylistPreset},
    {"IsStandalone", &BrowserToolbarPreset::mIsStandaloneSignal},
    {"CreateNewPlaylist", &BrowserToolbarPreset::mCreateNewPlaylist},
    {"PresetSelectedInToolbar", &BrowserToolbarPreset::mPresetSelectedInToolbar},
    {"DiscoverSimilarPresets", &BrowserToolbarPreset::mDiscoverSimilarPresets},
};

const DeclarativeUI::SlotRow<BrowserToolbarPreset> BrowserToolbarPreset::kSlots[] = {
    {"SetAudioSettingsEnabled", &BrowserToolbarPreset::SetAudioSettingsEnabled},
    {"ResultListChanged", &BrowserToolbarPreset::OnResultListChanged},
    {"NewPresetToLoad", &BrowserToolbarPreset::LoadPresetFile},
    {"Save", &BrowserToolbarPreset::SaveCurrent},
    {"SaveAs", &BrowserToolbarPreset::SaveCurrentAs},
    {"OpenSettingsMenu", &BrowserToolbarPreset::ShowSettingsMenu},
    {"ConvertSingleToMulti", &BrowserToolbarPreset::ConvertSingleToMulti},
    {"ConvertSingleToMultiWithoutDuplicatingChild", &BrowserToolbarPreset::ConvertSingleToMultiWithoutDuplicatingChild},
    {"ConvertMultiToSingle", &BrowserToolbarPreset::ConvertMultiToSingle},
    {"PresetInfoMenuClicked", &BrowserToolbarPreset::ShowPresetContextMenu},
    {"LoadPreviousOrNextPreset", &BrowserToolbarPreset::LoadPreviousOrNextPreset},
    {"FocusToolbar", &BrowserToolbarPreset::FocusToolbar},
};

void BrowserToolbarPreset::RegisterSignalsAndSlots()
{
    DeclarativeUI::RegisterSignals(*this, kSignals);
    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void BrowserToolbarPreset::SetAudioSettingsEnabled(int inValue)
{
    mAudioSettingsEnabled = inValue > 0;
}

// Accepted so that layouts may connect it; the toolbar shows nothing of the result list.
void BrowserToolbarPreset::OnResultListChanged() {}

void BrowserToolbarPreset::SaveCurrent()
{
    RequestSave(false, 0);
}

void BrowserToolbarPreset::SaveCurrentAs()
{
    RequestSave(true, 0);
}

void BrowserToolbarPreset::ConvertSingleToMulti()
{
    ConvertToMulti(true);
}

void BrowserToolbarPreset::ConvertSingleToMultiWithoutDuplicatingChild()
{
    ConvertToMulti(false);
}

void BrowserToolbarPreset::ConvertToMulti(bool inDuplicatePart)
{
    // A preset that is multi-part already is only logged, and a copy without a parameter wrapper is
    // refused (a slot must not throw into the editor): neither opens an undo step.
    const bool converts = !mPresetManager.IsEditedPresetMulti() &&
                          (!inDuplicatePart || mPresetManager.GetPresetParamWrapper() != nullptr);
    // The undo history lives above the preset manager: the parts' copied values are one step here.
    IUndoSystem* undo = converts ? mPresetManager.GetUndoSystem() : nullptr;
    const bool opened = undo != nullptr && !undo->IsInTransaction();
    if (opened)
        undo->BeginTransaction("Convert to Multi", 1);
    RunLoggingErrors("the conversion to a multi-part preset",
                     [&] { mPresetManager.ConvertCurrentEditedPresetFromSingleToMulti(inDuplicatePart); });
    if (opened)
        undo->EndTransaction(false);
}

void BrowserToolbarPreset::ConvertMultiToSingle()
{
    mPresetManager.ConvertCurrentEditedPresetFromMultiToSingle();
}

void BrowserToolbarPreset::LoadPreviousOrNextPreset(int inNext)
{
    inNext != 0 ? LoadNextPreset() : LoadPreviousPreset();
}

PresetBrowserController& BrowserToolbarPreset::GetController() const
{
    if (!mPresetManager.HasPresetBrowserController())
        throw std::runtime_error(kNoController);
    return *mPresetManager.GetPresetBrowserController();
}

void BrowserToolbarPreset::ScanBackgroundVariants(const std::string& inResolutionFolder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::path(mImagesFolder) / inResolutionFolder / "preset_bg";
    if (!fs::is_directory(folder, error))
        return;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    {
        if (!entry.is_directory(error))
            continue;
        int count = 0;
        for (const fs::directory_entry& variant : fs::directory_iterator(entry.path(), error))
            if (variant.is_directory(error))
                ++count;
        mBackgroundVariants.emplace(entry.path().filename().string(), count);
    }
}

void BrowserToolbarPreset::UpdateAfterChildrenLoading()
{
    // The folders the image manager resolves "__SIZE__" in, so that the variants counted are the
    // pictures it will find.
    const VelmoraImageManager& images = CSingleton<VelmoraImageManager>::GetInstance();
    mImagesFolder = images.GetSharedFolder() + "/" + "images" + "/" + "kr8_images" + "/" + "bmp" + "/";
    mBackgroundTemplate = mImagesFolder + "__SIZE__" + "/" + "preset_bg" + "/";
    ScanBackgroundVariants(images.GetSizeName());
    if (mSlot != 0)
        return;

    GetController().SetToolbar(this);
    mPresetButton = FindButton(*this, "Toolbar_Preset_Preset");
    mSettingsButton = FindButton(*this, "Toolbar_Settings_Button");
    mBanner = GetChild("Toolbar_banner", true);
    mPreviousButton = FindButton(*this, "Toolbar_Preset_Previous");
    mNextButton = FindButton(*this, "Toolbar_Preset_Next");
    mFavoriteButton = FindButton(*this, "Toolbar_Preset_Favorite");
    mLibButton = FindButton(*this, "Toolbar_Preset_Lib");
    if (mPresetButton == nullptr || mSettingsButton == nullptr || mNextButton == nullptr ||
        mPreviousButton == nullptr || mFavoriteButton == nullptr)
    {
        VLOG("internal", CLog::kError, "BrowserToolbarPreset", ":", 187, " [", "IsMandatoryButtonsDefined", "] ",
             "Missing mandatory button in toolbar. ");
        throw CException("Missing at least one mandatory button", "BrowserToolbarPreset", 217);
    }
    for (DeclarativeUI::SmartComponent* button :
         {mPresetButton, mSettingsButton, mNextButton, mPreviousButton, mFavoriteButton})
        button->AddListener(this);
    if (ADrawable* drawable = mPresetButton->GetCurrentDrawable(); drawable != nullptr && !drawable->IsEllipsized())
    {
        drawable->SetEllipsized(true);
        mPresetButton->repaint();
    }
}

void BrowserToolbarPreset::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    const auto& components = ioShared.GetComponents();
    const auto find = [&](std::string_view inName) -> DeclarativeUI::SmartComponent*
    {
        const auto found = components.find(std::string(inName));
        return found != components.end() ? found->second : nullptr;
    };
    mPresetInfoBackground = find("preset info viewer image background");
    if (mSlot == 0)
    {
        InitPopups(ioShared);
        BindSharedPopups(ioShared);
        mBrowserView = GetController().GetBrowserView();
        if (CurrentBinder())
            CurrentBinder()(*this, ioShared);
    }
    RefreshAll();
    SayWhenTheDatabaseFails();
    mIsStandaloneSignal(mIsStandalone ? 1 : 0);
    mPopupContainer = dynamic_cast<ATopLevelComponent*>(find("PresetToolbarPopup Container"));
}

void BrowserToolbarPreset::SayWhenTheDatabaseFails()
{
    mAwaitingLibrary = false;
    if (!isVisible() || !mPresetManager.HasPresetBrowserController() || GetController().IsDatabaseValid())
        return;
    // A host that opens the editor before it plays meets the library still opening.
    if (GetController().IsDatabaseOpening())
    {
        mAwaitingLibrary = true;
        return;
    }
    OpenMessage(IMessagePopup::kErrorKind, "Some critical files are corrupted. Please reinstall your plugin.");
}

void BrowserToolbarPreset::OnLibraryOpened()
{
    if (mAwaitingLibrary)
        SayWhenTheDatabaseFails();
}

//--- The current preset.

PresetDataId BrowserToolbarPreset::GetToolbarIdentity() const
{
    if (mSlot >= 1 && mSlot <= mPresetManager.mCurrentParts.size())
        return mPresetManager.mCurrentParts[mSlot - 1];
    return mPresetManager.mCurrentPresetId;
}

std::string BrowserToolbarPreset::GetDisplayedName(const PresetDataId& inId) const
{
    return inId.mName + (mPresetManager.IsPresetModified() ? "*" : "");
}

bool BrowserToolbarPreset::IsPlaylistPreset() const
{
    return GetToolbarIdentity().GetPlaylistPreset() != 0;
}

void BrowserToolbarPreset::SetButtonTitle(const std::string& inText, bool inNotify)
{
    mPresetButton->SetText(inText);
    // A disabled button that ignores clicks cannot be reached: the toolbar carries the title then.
    juce::Component* titled = mPresetButton;
    if (!mPresetButton->isEnabled() && !mPresetButton->IsReactingToMouseWhenDisabled())
        titled = this;
    titled->setTitle(ToJuceText(inText));
    if (inNotify)
        if (juce::AccessibilityHandler* handler = titled->getAccessibilityHandler())
            handler->notifyAccessibilityEvent(juce::AccessibilityEvent::titleChanged);
    mPresetButton->LayoutChildren();
}

void BrowserToolbarPreset::RefreshAll()
{
    RefreshBanner();
    OnCurrentPresetUpdate();
    RefreshFavorite();
}

void BrowserToolbarPreset::RefreshBanner()
{
    if (mBanner != nullptr)
        mBanner->SetText(GetInstrumentNameFromKey(kProductInstrumentKey, false));
}

void BrowserToolbarPreset::OnCurrentPresetUpdate()
{
    const PresetDataId identity = GetToolbarIdentity();
    if (mPresetButton != nullptr)
    {
        SetButtonTitle(GetDisplayedName(identity), !mSkipAccessibilityNotice);
        mSkipAccessibilityNotice = false;
    }
    if (PresetBrowser* browser = mSlot == 0 ? dynamic_cast<PresetBrowser*>(mBrowserView) : nullptr)
    {
        browser->SyncToCurrentPreset();
        browser->EmitNewPresetToDisplay();
    }
    mStopLoadPreset();
    if (identity.mMode == 1)
        mLoadPresetMulti();
    else
        mLoadPreset();
    mLoadAnyPreset();
    EmitCurrentPresetName();
    mIsPlaylistPresetSignal(IsPlaylistPreset() ? 1 : 0);
    for (DeclarativeUI::SmartComponent* button : {mNextButton, mPreviousButton})
        if (button != nullptr)
            button->setEnabled(true);
    setEnabled(true);
    UpdateBackgroundImage(mPresetManager.mCurrentPresetId);
}

void BrowserToolbarPreset::EmitCurrentPresetName()
{
    const PresetDataId identity = GetToolbarIdentity();
    if (identity.mMode != 0)
        mChangeCurrentPresetMultiName(GetDisplayedName(identity));
    else
        mChangeCurrentPresetName(GetDisplayedName(identity));
}

void BrowserToolbarPreset::EmitPresetLoadedAllDone()
{
    mPresetLoadedAllDone();
}

std::string BrowserToolbarPreset::ShortenName(const std::string& inName, bool inModified, float inWidth,
                                              const std::function<float(const std::string&)>& inMeasure)
{
    const std::string mark = inModified ? "*" : "";
    const std::string full = inName + mark;
    if (std::ceil(inMeasure(full)) <= inWidth)
        return full;
    std::string candidate = "..." + mark;
    for (size_t n = inName.size() >= 2 ? inName.size() - 2 : 0;; --n)
    {
        // Cut only between code points: a 2-byte character stays whole or goes whole.
        if (n == 0 || !IsContinuationByte(inName[n]))
        {
            candidate = inName.substr(0, n) + "..." + mark;
            if (inMeasure(candidate) <= inWidth)
                return candidate;
        }
        if (n == 0)
            return candidate;
    }
}

void BrowserToolbarPreset::UpdatePartName(const PresetDataId& inId, int inSlot, int inPart)
{
    if (mPresetButton == nullptr)
        return;
    // A prepared preset not yet handed over: its name would be replaced at once.
    if (const PresetLoader* loader = mPresetManager.GetPresetLoader(); loader != nullptr && loader->IsLoadInProgress())
        return;
    const PresetDataId identity = inSlot == 0 && inPart == -1 ? inId : GetToolbarIdentity();
    float width = 0.0f;
    juce::Font font;
    if (const ADrawable* drawable = mPresetButton->GetCurrentDrawable(); drawable != nullptr)
    {
        width = drawable->GetTextWidth();
        font = drawable->GetTextPart().GetFont().withHeight(drawable->GetTextPart().GetFontSize());
    }
    if (width <= 0.0f)
        width = static_cast<float>(mPresetButton->getWidth());
    const std::string text =
        ShortenName(identity.mName, mPresetManager.IsPresetModified(), width,
                    [&font](const std::string& inText) { return font.getStringWidthFloat(ToJuceText(inText)); });
    if (text != mPresetButton->GetText())
        SetButtonTitle(text, true);
    EmitCurrentPresetName();
}

std::string BrowserToolbarPreset::GetBackgroundImagePath(const PresetDataId& inId) const
{
    std::string subPath = std::string("Default") + "/";
    if (const auto found = mBackgroundVariants.find(inId.mType);
        found != mBackgroundVariants.end() && found->second >= 1)
        subPath = inId.mType + "/" +
                  std::to_string(std::hash<std::string>{}(inId.mName) % static_cast<size_t>(found->second) + 1) + "/";
    return mBackgroundTemplate + subPath + "PRESET-INFO.png";
}

void BrowserToolbarPreset::UpdateBackgroundImage(const PresetDataId& inId)
{
    if (mPresetInfoBackground == nullptr)
        return;
    const std::string path = GetBackgroundImagePath(inId);
    const AttributesMap& attributes = mPresetInfoBackground->GetAttributesMap();
    if (!attributes.GetDefinitions().contains("bg-image"))
        return;
    attributes.GetAttribute("bg-image").mSetter(*mPresetInfoBackground, AttributeValue(path));
    if (attributes.GetDefinitions().contains("bg-image-hover"))
        attributes.GetAttribute("bg-image-hover").mSetter(*mPresetInfoBackground, AttributeValue(path));
    mPresetInfoBackground->LayoutChildren();
}

//--- Clicks and keys.

void BrowserToolbarPreset::SetButtonToggled(DeclarativeUI::SmartComponent* inButton, bool inOn)
{
    if (auto* button = dynamic_cast<DeclarativeUI::ButtonBase*>(inButton))
        button->SetToggled(inOn);
}

bool BrowserToolbarPreset::PressButtonIfOff(const std::string& inName)
{
    return PressIfOff(GetChild(inName, true));
}

bool BrowserToolbarPreset::PressIfOff(DeclarativeUI::SmartComponent* inButton)
{
    auto* button = dynamic_cast<DeclarativeUI::ButtonBase*>(inButton);
    if (button == nullptr)
        return false;
    if (!button->IsToggled())
    {
        button->SimulateClick();
        button->repaint();
    }
    return true;
}

bool BrowserToolbarPreset::IsButtonToggled(const DeclarativeUI::SmartComponent* inButton)
{
    const auto* button = dynamic_cast<const DeclarativeUI::ButtonBase*>(inButton);
    return button != nullptr && button->IsToggled();
}

void BrowserToolbarPreset::onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent,
                                                   const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent == nullptr)
        return;
    if (inComponent == mSettingsButton && IsButtonToggled(mSettingsButton))
        ShowSettingsMenu();
    else if (inComponent == mNextButton)
        LoadNextPreset();
    else if (inComponent == mPreviousButton)
        LoadPreviousPreset();
    else if (inComponent == mPresetButton)
        OpenPresetList();
    else if (inComponent == mFavoriteButton && mBrowserView != nullptr)
    {
        GetController().SetCurrentPresetLiked(IsButtonToggled(mFavoriteButton));
        // The click toggled the button: a like the preset's file did not take shows as it was.
        SetButtonToggled(mFavoriteButton, mPresetManager.mCurrentPresetId.mLiked);
    }
}

bool BrowserToolbarPreset::keyPressed(const juce::KeyPress& inKey)
{
    const juce::ModifierKeys modifiers = inKey.getModifiers();
    const bool command = modifiers.isCommandDown() && !modifiers.isAltDown();
    const juce::juce_wchar character = inKey.getTextCharacter();
    if (command && (character == 'l' || character == 'L' || inKey.getKeyCode() == 'L' || inKey.getKeyCode() == 'l'))
    {
        // A click, so that the button toggles itself and tells its listeners; released as if under the
        // pointer, since a button cancels a release elsewhere and the pointer is anywhere on a key.
        if (mFavoriteButton != nullptr)
            mFavoriteButton->SimulateClick();
        return true;
    }
    if (inKey.getKeyCode() == juce::KeyPress::upKey)
    {
        LoadPreviousPreset();
        return true;
    }
    if (inKey.getKeyCode() == juce::KeyPress::downKey)
    {
        LoadNextPreset();
        return true;
    }
    if (command && character >= '1' && character <= '9')
        if (auto* browser = dynamic_cast<PresetBrowser*>(mBrowserView))
        {
            if (PresetsResultList* list = browser->GetResultList())
                list->keyPressed(inKey);
            return true;
        }
    return SmartComponent::keyPressed(inKey);
}

void BrowserToolbarPreset::FocusToolbar()
{
    if (mLibButton != nullptr)
        mLibButton->grabKeyboardFocus();
}

void BrowserToolbarPreset::RefreshFavorite()
{
    SetButtonToggled(mFavoriteButton, mPresetManager.mCurrentPresetId.mLiked);
    if (mPresetManager.HasPresetBrowserController())
        GetController().RefreshPresetOnHardware(false);
}

void BrowserToolbarPreset::HidePopupContainer()
{
    // Its own hiding also takes the cover off the editor and gives the focus back; a closed one is
    // left alone, as hiding moves the focus.
    if (mPopupContainer != nullptr && mPopupContainer->isVisible())
        mPopupContainer->Hide();
}

bool BrowserToolbarPreset::IsPopupShown() const
{
    return (mPopupContainer != nullptr && mPopupContainer->isVisible()) ||
           (mSavePopup.mIsShown && mSavePopup.mIsShown());
}

void BrowserToolbarPreset::ShowBankInBrowser(const std::string& inBank, bool inFlag)
{
    if (mBrowserView == nullptr)
        return;
    if (GetController().mBanksFilter.GetSelection().empty())
        return;
    mBrowserView->ShowBank(inBank, inFlag);
}

//--- The preset list.

void BrowserToolbarPreset::OpenPresetList()
{
    if (mPresetButton == nullptr)
        return;
    if (mPopupContainer != nullptr)
    {
        mPopupContainer->Show();
        return;
    }
    PresetBrowserController& controller = GetController();
    PresetListRequest request;
    request.mAnchor = mPresetButton;
    request.mWidth = mPresetButton->getWidth();
    if (const PresetBrowserModel* model = controller.GetModel())
        request.mCurrent = model->mCurrentPreset;
    const int32_t scope = controller.GetBrowsingMode();
    request.mShowFilterSection = controller.HasFilterBeyondSingleType() ||
                                 scope == PresetBrowserController::kBrowseLiked ||
                                 scope == PresetBrowserController::kBrowseTag;
    SetButtonToggled(mPresetButton, true);
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    const auto done = [self](const PresetListChoice& inChoice)
    {
        if (self == nullptr)
            return;
        SetButtonToggled(self->mPresetButton, false);
        if (inChoice.mItemId >= 1)
            self->ApplyPresetListChoice(inChoice);
    };
    if (CurrentPresetListRunner())
    {
        CurrentPresetListRunner()(*this, request, done);
        return;
    }
    if (mPresetPopupMenu == nullptr)
    {
        mPresetPopupMenu = std::make_unique<PresetPopupMenu>(mPresetManager, 2, true);
        mPresetPopupMenu->SetPopupOptions(mSettings.mPopupShowSubtype, mSettings.mPopupShownCharacs,
                                          mSettings.mPopupPreserveTypeOrder);
        mPresetPopupMenu->mShowSubtypeForTypes = mSettings.mPopupShowSubtypeForTypes;
    }
    PresetPopupMenu& list = *mPresetPopupMenu;
    list.mAttachTo = request.mAnchor;
    list.mShowFilterSection = request.mShowFilterSection;
    list.mSelectedPresetId = request.mCurrent;
    const bool shown =
        RunLoggingErrors("the preset list",
                         [&]
                         {
                             // Flat: "All Presets", the browser's rows, then one section per type.
                             list.ShowPopupMenu(1, true,
                                                [self, done](int inItem)
                                                {
                                                    if (self == nullptr || self->mPresetPopupMenu == nullptr)
                                                        return;
                                                    const PresetPopupMenu& menu = *self->mPresetPopupMenu;
                                                    done({inItem, menu.mSelectedPresetId, menu.mAllPresetsRowCount});
                                                });
                         });
    if (!shown)
        done({});
}

void BrowserToolbarPreset::ApplyPresetListChoice(const PresetListChoice& inChoice)
{
    PresetBrowserController& controller = GetController();
    const std::string path = controller.GetPresetFilePath(inChoice.mId, true);
    PresetBrowserModel* model = controller.GetModel();
    bool inResults = false;
    if (controller.GetBrowsingMode() != PresetBrowserController::kBrowseAll && model != nullptr)
        for (const ResultRow& row : model->mResultRows)
            inResults = inResults || (!path.empty() && row.mFilePath == path);
    if (!inResults)
    {
        controller.ClearAllFilters(true);
        mPresetSelectedInToolbar();
        if (inChoice.mItemId > inChoice.mFirstBlockCount)
        {
            controller.mTypesFilter.SetSelectedItems({inChoice.mId.mType}, false);
            const auto& types = mSettings.mPopupShowSubtypeForTypes;
            if (mSettings.mPopupShowSubtype || std::find(types.begin(), types.end(), inChoice.mId.mType) != types.end())
                controller.mSubtypesFilter.SetSelectedItems({inChoice.mId.mSubtype}, false);
            controller.RefreshActiveFilters();
            controller.filterPresetList(true, true);
        }
    }
    if (model != nullptr)
        model->SetCurrentPreset(inChoice.mId, path, -1);
    PreviousNextReloadTimer();
}

//--- Stepping.

void BrowserToolbarPreset::LoadNextPreset()
{
    Step(true);
}

void BrowserToolbarPreset::LoadPreviousPreset()
{
    Step(false);
}

void BrowserToolbarPreset::Step(bool inNext)
{
    if (mSavePopup.mIsShown && mSavePopup.mIsShown())
        return;
    VLOG(kPresetCategory, CLog::kNotice, inNext ? "Load Next Preset - val:" : "Load Previous Preset - val:");
    if (inNext ? OnNextRequested() : OnPreviousRequested())
        return;
    PresetBrowserController& controller = GetController();
    if ((inNext ? controller.SelectNextPreset(true) : controller.SelectPreviousPreset(true)) < 0)
        return;
    PreviousNextReloadTimer();
}

void BrowserToolbarPreset::PreviousNextReloadTimer()
{
    PresetBrowserController& controller = GetController();
    const PresetBrowserModel* model = controller.GetModel();
    const PresetDataId selected = model != nullptr ? model->mCurrentPreset : PresetDataId();
    mPendingPresetPath = model != nullptr ? model->mCurrentPresetPath : std::string();
    controller.OnPresetLoadRequested(mPendingPresetPath);
    VLOG(kPresetCategory, CLog::kNotice, "PreviousNextReloadTimer Selected : ", selected.mBank, ",", selected.mName);
    if (mPresetButton != nullptr)
    {
        mPresetButton->SetText(selected.mName);
        mPresetButton->setTitle(ToJuceText(selected.mName));
        if (juce::AccessibilityHandler* handler = mPresetButton->getAccessibilityHandler())
        {
            if (mPresetButton->hasKeyboardFocus(false))
                handler->notifyAccessibilityEvent(juce::AccessibilityEvent::titleChanged);
            else
                juce::AccessibilityHandler::postAnnouncement(ToJuceText(selected.mName),
                                                             juce::AccessibilityHandler::AnnouncementPriority::medium);
            mSkipAccessibilityNotice = true;
        }
        mPresetButton->LayoutChildren();
    }
    stopTimer(kLoadTimer);
    startTimer(kLoadTimer, mSettings.mPresetLoadDelay);
}

void BrowserToolbarPreset::timerCallback(int inTimerId)
{
    if (inTimerId != kLoadTimer)
        return;
    PresetBrowserController& controller = GetController();
    UpdateBackgroundImage(controller.GetPresetInfoByPath(mPendingPresetPath));
    stopTimer(kLoadTimer);
    controller.LoadPresetFromPath(true, 0, mPendingPresetPath, 3, 0);
}

void BrowserToolbarPreset::LoadPresetFile(const std::string& inPath, int inSlot)
{
    int slot = inSlot;
    if (inSlot == 0 && mSlot != 0)
    {
        if (inPath.empty())
            return;
        VLOG(kPresetCategory, CLog::kNotice, "NewPresetToLoad for slot ", mSlot, ": ", inPath);
        slot = static_cast<int>(mSlot);
    }
    GetController().LoadPresetFromPath(true, slot, inPath, 3, 0);
}

void BrowserToolbarPreset::ResetStepButtons()
{
    SetButtonToggled(mNextButton, false);
    SetButtonToggled(mPreviousButton, false);
}

//--- Load status and saving.

bool BrowserToolbarPreset::OpenMessage(int inKind, const std::string& inMessage)
{
    if (mMessagePopup == nullptr)
        return false;
    mMessagePopup->SetPopupType(inKind);
    if (!inMessage.empty())
        mMessagePopup->SetMessage(inMessage);
    mMessagePopup->Show();
    return true;
}

void BrowserToolbarPreset::OnPresetLoadStatus(int inStatus)
{
    if (inStatus == 0)
    {
        ResetStepButtons();
        mStartLoadPreset();
        return;
    }
    if (!isVisible() || mMessagePopup == nullptr)
        return;
    std::string text;
    if (inStatus == 1)
        text = "The preset can't be found.";
    else if (inStatus == 2)
        text = mVersionTooNewMessage;
    OpenMessage(IMessagePopup::kErrorKind, text);
}

void BrowserToolbarPreset::RequestSave(bool inSaveAs, int inSlot)
{
    PresetBrowserController::SaveRequest request;
    request.mNeedsSaveAs = inSaveAs;
    request.mPart = inSlot;
    PresetDataId identity = GetController().GetSaveIdentity(request);
    mSaveSlot = request.mPart;
    if (request.mNeedsSaveAs)
    {
        if (mSavePopup.mOpen)
            mSavePopup.mOpen(identity, mSaveSlot);
        else
            VLOG("gui", CLog::kNotice, "BrowserToolbarPreset: no save popup connected");
        return;
    }
    identity.mSaveTime = NowSeconds();
    SavePreset(identity);
}

void BrowserToolbarPreset::SavePreset(const PresetDataId& inId)
{
    if (GetController().SaveCurrentPresetAs(inId, static_cast<unsigned>(std::max(mSaveSlot, 0))))
        mSaveDone();
    else
        VLOG(kPresetCategory, CLog::kError, PresetDataIdToString(inId), "could not save preset ... ");
}

void BrowserToolbarPreset::SaveFromMenu()
{
    mSave(1);
}

//--- Export and import.

void BrowserToolbarPreset::BindSharedPopups(DeclarativeUI::SShared& ioShared)
{
    // The first slot's toolbar saves through the shared save popup: without it the build fails.
    auto& popup = DeclarativeUI::GetRequiredComponentAs<PresetSavePopup>(ioShared, "PresetSavePopup",
                                                                         "(in BrowserToolbarPreset)");
    const juce::Component::SafePointer<PresetSavePopup> safePopup(&popup);
    mSavePopup.mIsShown = [safePopup] { return safePopup != nullptr && safePopup->isVisible(); };
    mSavePopup.mOpen = [this, safePopup](const PresetDataId& inId, int inPart)
    {
        if (safePopup == nullptr)
            return;
        safePopup->Open(inId, this, inPart);
        safePopup->Show();
    };
    mSavePopup.mForget = [this, safePopup]
    {
        if (safePopup != nullptr)
            safePopup->ForgetListener(this);
    };

    mExchange = std::make_unique<PresetExchangeCommands>(mPresetManager, mMessagePopup);
    mExchange->mOnImportSuccessful = [this] { mImportSuccessful(); };
    mExchange->mImportBackupFile = [this](const std::string& inPath) { ImportBackupFile(inPath); };
    mExchange->mUpdateFiltersAfterImport = mSettings.mUpdateFiltersAfterImport;
    mTransfers.mExportPreset = [this] { RunLoggingErrors("preset export", [this] { mExchange->ExportPreset(); }); };
    mTransfers.mExportBank = [this](const std::string& inBank)
    { RunLoggingErrors("bank export", [this, &inBank] { mExchange->ExportBank(inBank); }); };
    mTransfers.mImport = [this](const std::string& inPatterns, std::function<void()> inEnded)
    {
        if (!RunLoggingErrors("import", [this, &inPatterns, &inEnded] { mExchange->Import(inPatterns, inEnded); }) &&
            inEnded)
            inEnded();
    };
}

void BrowserToolbarPreset::onExportPreset()
{
    if (mTransfers.mExportPreset)
        mTransfers.mExportPreset();
    else
        VLOG("gui", CLog::kNotice, "BrowserToolbarPreset: preset export not connected");
}

void BrowserToolbarPreset::onExportPack(const std::string& inBank)
{
    if (mTransfers.mExportBank)
        mTransfers.mExportBank(inBank);
    else
        VLOG("gui", CLog::kNotice, "BrowserToolbarPreset: bank export not connected: ", inBank);
}

void BrowserToolbarPreset::Import(const std::string& inPatterns, std::function<void()> inEnded)
{
    if (mTransfers.mImport)
        return mTransfers.mImport(inPatterns, std::move(inEnded));
    VLOG("gui", CLog::kNotice, "BrowserToolbarPreset: import not connected: ", inPatterns);
    if (inEnded)
        inEnded();
}

//--- Factory.

std::unique_ptr<DeclarativeUI::SmartComponent> CreatePresetToolbarWidget(
    const rapidxml::xml_node<>& inNode, std::string_view inTag, const std::string& inName, IPresetManager& ioManager,
    DeclarativeUI::SShared& ioShared, DeclarativeUI::UIBuilder* inBuilder)
{
    if (inTag == "browser_toolbar_preset")
        return BrowserToolbarPreset::Create(inNode, inName, ioManager, ioShared, inBuilder);
    if (inTag == "simple_browser_toolbar_preset")
        return SimpleBrowserToolbarPreset::Create(inNode, inName, ioManager, ioShared, inBuilder);
    return nullptr;
}

} // namespace Velmora::JuceVelmoraLib
