#pragma once

// The editor's preset toolbar: the current preset's name ("*" while modified), previous and next
// with one debounced load, the preset list, the like toggle, saving, and the settings and preset
// context menus built from a chain of virtual builders. Menus, the preset list, the save popup,
// export and import and the tool windows are reached through seams, so that nothing here runs a
// nested message loop and tests can answer for the user. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetToolbarView.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetSavePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/PopupsHelper.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
class UIBuilder;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

class ATopLevelComponent;
class IPresetBrowserView;
class PresetBrowserController;
class PresetExchangeCommands;
class PresetPopupMenu;

// A tool window the settings menu opens; its close button runs the close callback, which the
// toolbar sets so that the window is deleted and forgotten.
class ToolbarToolWindow : public juce::DocumentWindow
{
public:
    explicit ToolbarToolWindow(const juce::String& inName);
    void closeButtonPressed() override;

    std::function<void()> mOnClose;
    // Told of every component the UI builder built while the window is open (tutorial editor).
    DeclarativeUI::ISmartComponentListener* mComponentsListener = nullptr;
};

class BrowserToolbarPreset : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ISmartComponentListener,
                             public IPresetManager::IListener,
                             public PopupsHelper,
                             public SavePopupListener,
                             public IPresetToolbarView,
                             public juce::MultiTimer
{
public:
    static constexpr const char* kProductTitle = "Tessary V2";
    static constexpr int kLoadTimer = 0;

    //--- Seams. Each static setter installs its function (empty restores the default) and returns
    // the one it replaces.
    // The preset list the preset button opens.
    struct PresetListRequest
    {
        juce::Component* mAnchor = nullptr;
        int mWidth = 0;
        PresetDataId mCurrent;
        bool mShowFilterSection = false;
    };
    struct PresetListChoice
    {
        // Below 1: dismissed.
        int mItemId = 0;
        PresetDataId mId;
        // How many ids the list's first block ("All Presets") holds: a pick past them came from a
        // type section and narrows the browser to that type.
        int mFirstBlockCount = 0;
    };
    using PresetListRunner = std::function<void(BrowserToolbarPreset&, const PresetListRequest&,
                                                std::function<void(const PresetListChoice&)>)>;
    static PresetListRunner SetPresetListRunner(PresetListRunner inRunner);

    // The usable area of the main display; none without a display.
    using UserAreaFinder = std::function<std::optional<juce::Rectangle<int>>()>;
    static UserAreaFinder SetUserAreaFinder(UserAreaFinder inFinder);
    // Opens a web address; only http and https addresses reach it.
    using UrlOpener = std::function<bool(const std::string&)>;
    static UrlOpener SetUrlOpener(UrlOpener inOpener);

    // The tool windows of the settings menu; none by default.
    // The sound-designer window's maker gets the start-hidden flag and the main display's user area size.
    using SoundDesignWindowMaker = std::function<std::unique_ptr<ToolbarToolWindow>(IPresetManager&, bool, int, int)>;
    using TutoEditorWindowMaker =
        std::function<std::unique_ptr<ToolbarToolWindow>(IPresetManager&, DeclarativeUI::UIBuilder*, bool)>;
    static SoundDesignWindowMaker SetSoundDesignWindowMaker(SoundDesignWindowMaker inMaker);
    static TutoEditorWindowMaker SetTutoEditorWindowMaker(TutoEditorWindowMaker inMaker);

    // Run once the whole GUI is built (slot 0 toolbars only): connects the save popup and the
    // export and import to the toolbar.
    using Binder = std::function<void(BrowserToolbarPreset&, DeclarativeUI::SShared&)>;
    static Binder SetBinder(Binder inBinder);

    // The save popup, as the binder connects it; without one nothing opens.
    struct SavePopupLink
    {
        std::function<bool()> mIsShown;
        // (identity, slot): prepared with the toolbar as its listener, then opened.
        std::function<void(const PresetDataId&, int)> mOpen;
        // Takes the toolbar out of the popup as the toolbar goes.
        std::function<void()> mForget;
    };
    SavePopupLink mSavePopup;
    // Export and import, as the binder connects them; each logs and does nothing until then.
    struct Transfers
    {
        std::function<void()> mExportPreset;
        std::function<void(const std::string&)> mExportBank;
        // The file patterns the chooser offers, and what runs once the import has ended.
        std::function<void(const std::string&, std::function<void()>)> mImport;
    };
    Transfers mTransfers;

    //--- Building.
    struct Settings
    {
        std::string mExtension;
        std::string mBackupExtension;
        bool mInlineDelete = false;
        std::optional<std::string> mInstrumentsImagePath;
        bool mEnableSave = true;
        bool mUpdateFiltersAfterImport = true;
        bool mPopupShowSubtype = false;
        bool mPopupPreserveTypeOrder = true;
        std::string mPopupShownCharacs;
        std::vector<std::string> mPopupShowSubtypeForTypes;
        int mPresetLoadDelay = 10;
    };
    // The attributes as the builders read them; stores the extensions in the browser controller
    // unless the build is hosted.
    static Settings ReadSettings(const rapidxml::xml_node<>& inNode, IPresetManager& ioManager,
                                 DeclarativeUI::SShared& ioShared);
    static std::unique_ptr<BrowserToolbarPreset> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                        IPresetManager& ioManager, DeclarativeUI::SShared& ioShared,
                                                        DeclarativeUI::UIBuilder* inBuilder);
    // The builders' common part: the settings read, the toolbar made for the build's slot, set up.
    template <class Toolbar>
    static std::unique_ptr<Toolbar> CreateOf(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             IPresetManager& ioManager, DeclarativeUI::SShared& ioShared,
                                             DeclarativeUI::UIBuilder* inBuilder)
    {
        const Settings settings = ReadSettings(inNode, ioManager, ioShared);
        auto toolbar = std::make_unique<Toolbar>(inName, ioManager, IsStandaloneBuild(ioShared), HostOf(ioShared),
                                                 SlotOf(ioShared));
        toolbar->ApplySettings(settings, ioShared, inBuilder);
        return toolbar;
    }
    static bool IsStandaloneBuild(const DeclarativeUI::SShared& inShared);
    static int32_t HostOf(const DeclarativeUI::SShared& inShared);
    static unsigned SlotOf(const DeclarativeUI::SShared& inShared);
    BrowserToolbarPreset(const std::string& inName, IPresetManager& ioManager, bool inStandalone, int32_t inHost,
                         unsigned inSlot);
    ~BrowserToolbarPreset() override;
    // The builder's settings and context, after construction.
    void ApplySettings(const Settings& inSettings, DeclarativeUI::SShared& ioShared,
                       DeclarativeUI::UIBuilder* inBuilder);

    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    void UpdateAfterChildrenLoading();
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

    //--- Listeners.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnPresetManagerChanged() override { RefreshAll(); }
    void OnCurrentPresetChanged() override { OnCurrentPresetUpdate(); }
    void OnPresetLoadingDone() override { EmitPresetLoadedAllDone(); }
    void OnPresetPartChanged(const PresetDataId& inId, int inSlot, int inPart) override
    {
        UpdatePartName(inId, inSlot, inPart);
    }
    // The save popup's listener calls.
    void OnSavePreset(const PresetDataId& inId, bool /*inFlag*/) { SavePreset(inId); }
    void OnSavePreset(PresetDataId& ioId, bool /*inOverwrite*/) override { SavePreset(ioId); }
    void OnSavePopupClosed() override { ResetStepButtons(); }
    bool keyPressed(const juce::KeyPress& inKey) override;
    void timerCallback(int inTimerId) override;

    //--- Operations, in the order subclasses may override them.
    virtual void OpenPresetList();
    void HidePopupContainer() override;
    bool IsPopupShown() const override;
    virtual void RefreshAll();
    virtual void OnCurrentPresetUpdate();
    virtual void EmitPresetLoadedAllDone();
    virtual void UpdatePartName(const PresetDataId& inId, int inSlot, int inPart);
    void OnPresetLoadStatus(int inStatus) override;
    void RefreshFavorite() override;
    virtual void EmitCurrentPresetName();
    virtual bool IsPlaylistPreset() const;
    virtual void SavePreset(const PresetDataId& inId);
    virtual void ResetStepButtons();
    void RequestSave(bool inSaveAs, int inSlot) override;
    // The like button shows the state.
    void ShowLiked(bool inLiked) override { SetButtonToggled(mFavoriteButton, inLiked); }
    bool PressButtonIfOff(const std::string& inName) override;
    // The library's opening ended after this toolbar was built: a database that cannot serve is
    // said now, once.
    void OnLibraryOpened() override;
    // Clicks a toggle button as the mouse would when it is off; false when it is no toggle button.
    static bool PressIfOff(DeclarativeUI::SmartComponent* inButton);
    virtual void BeforeNewPreset() {}
    // A file of the browser's backup extension chosen for import: this toolbar imports no backup
    // (the file counts as failed).
    virtual void ImportBackupFile(const std::string& /*inPath*/) {}
    virtual bool OnNextRequested() { return false; }
    virtual bool OnPreviousRequested() { return false; }
    virtual void RefreshBanner();
    virtual bool IsTutorialsAvailable() const { return true; }
    virtual void SetInstrumentsImagePath(const std::string& /*inPath*/) {}
    virtual void SaveFromMenu();
    virtual bool BuildSettingsMenuNewPreset(juce::PopupMenu& ioMenu);
    virtual void BuildSettingsMenuSave(juce::PopupMenu& ioMenu);
    virtual void BuildSettingsMenuDeletePreset(juce::PopupMenu& ioMenu);
    virtual void BuildSettingsMenuSaveAsOpeningPreset(juce::PopupMenu& ioMenu);
    virtual void BuildSettingsMenuImportExport(juce::PopupMenu& ioMenu);
    virtual void BuildSettingsMenuResolution(juce::PopupMenu& ioMenu);
    virtual void BuildSettingsMenuSkins(juce::PopupMenu& ioMenu);
    virtual void BuildSettingsMenuMIDI(juce::PopupMenu& ioMenu);
    virtual void BuildSettingsMenuTutos(juce::PopupMenu& ioMenu);
    virtual void BuildSettingsMenuHelp(juce::PopupMenu& ioMenu);
    virtual void BuildSettingsMenuAbout(juce::PopupMenu& ioMenu);
    virtual void BuildSettingsMenuModes(juce::PopupMenu& ioMenu);
    virtual void BuildSettingsMenuCustom(juce::PopupMenu& /*ioMenu*/) {}
    virtual void BuildSettingsMenuRecommendation(juce::PopupMenu& ioMenu);
    virtual void BuildSettingsMenuTags(juce::PopupMenu& ioMenu, const PresetDataId& inId);
    virtual void BuildSettingsMenuPlaylists(juce::PopupMenu& ioMenu, const PresetDataId& inId);
    virtual void ShowBankInBrowser(const std::string& inBank, bool inFlag);
    virtual void ShowPresetContextMenu();
    virtual void FocusToolbar();
    virtual std::unique_ptr<ToolbarToolWindow> CreateSoundDesignWindow(int inWidth, int inHeight);
    virtual std::unique_ptr<ToolbarToolWindow> CreateTutoEditorWindow();

    //--- Stepping.
    void LoadNextPreset();
    void LoadPreviousPreset();
    void PreviousNextReloadTimer();
    void LoadPresetFile(const std::string& inPath, int inSlot);

    //--- Menus.
    // The settings menu: built, then shown at the settings button with its toggle on until it closes.
    void ShowSettingsMenu();
    juce::PopupMenu BuildSettingsMenu();
    juce::PopupMenu BuildPresetContextMenu();
    std::vector<std::string> GetTargetPresetPaths(const PresetDataId& inId);
    void OpenSoundDesignWindow();
    void OpenTutoEditorWindow();
    ToolbarToolWindow* GetSoundDesignWindow() const noexcept { return mSoundDesignWindow.get(); }
    ToolbarToolWindow* GetTutoEditorWindow() const noexcept { return mTutoEditorWindow.get(); }

    // Export and import, through mTransfers.
    void onExportPreset();
    void onExportPack(const std::string& inBank);
    // inEnded runs once the import has ended (the chooser answers later), or at once when it cannot start.
    void Import(const std::string& inPatterns, std::function<void()> inEnded = {});

    //--- State.
    // The identity this toolbar shows: the current preset's, or its part for a slot toolbar.
    PresetDataId GetToolbarIdentity() const;
    // The name with "*" when modified.
    std::string GetDisplayedName(const PresetDataId& inId) const;
    // The image path of the preset-info background for the identity.
    std::string GetBackgroundImagePath(const PresetDataId& inId) const;
    // The longest name start, cut at a code-point boundary, whose text with "..." (and the mark)
    // fits the width by the measure; "..." alone (and the mark) when none fits.
    static std::string ShortenName(const std::string& inName, bool inModified, float inWidth,
                                   const std::function<float(const std::string&)>& inMeasure);

    PresetBrowserController& GetController() const;
    DeclarativeUI::SmartComponent* GetPresetButton() const noexcept { return mPresetButton; }
    DeclarativeUI::SmartComponent* GetSettingsButton() const noexcept { return mSettingsButton; }
    DeclarativeUI::SmartComponent* GetNextButton() const noexcept { return mNextButton; }
    DeclarativeUI::SmartComponent* GetPreviousButton() const noexcept { return mPreviousButton; }
    DeclarativeUI::SmartComponent* GetFavoriteButton() const noexcept { return mFavoriteButton; }
    const std::string& GetPendingPresetPath() const noexcept { return mPendingPresetPath; }
    const std::unordered_map<std::string, int>& GetBackgroundVariants() const noexcept { return mBackgroundVariants; }
    const Settings& GetSettings() const noexcept { return mSettings; }
    unsigned GetSlot() const noexcept { return mSlot; }

protected:
    // The toggle state of a button child; nothing for a missing one.
    static void SetButtonToggled(DeclarativeUI::SmartComponent* inButton, bool inOn);
    static bool IsButtonToggled(const DeclarativeUI::SmartComponent* inButton);
    // The message popup set to a kind and a message and opened; false without one.
    bool OpenMessage(int inKind, const std::string& inMessage);
    void SetButtonTitle(const std::string& inText, bool inNotify);
    void UpdateBackgroundImage(const PresetDataId& inId);
    void ScanBackgroundVariants(const std::string& inResolutionFolder);
    void OpenHelpAddress(const std::string& inKey);
    void ConfirmOpeningPreset();
    juce::Rectangle<int> MenuTargetArea(const juce::Component* inTarget) const;

    IPresetManager& mPresetManager;
    IPresetBrowserView* mBrowserView = nullptr;
    DeclarativeUI::SmartComponent* mPresetButton = nullptr;
    DeclarativeUI::SmartComponent* mSettingsButton = nullptr;
    DeclarativeUI::SmartComponent* mNextButton = nullptr;
    DeclarativeUI::SmartComponent* mPreviousButton = nullptr;
    DeclarativeUI::SmartComponent* mFavoriteButton = nullptr;
    DeclarativeUI::SmartComponent* mLibButton = nullptr;
    DeclarativeUI::SmartComponent* mBanner = nullptr;
    DeclarativeUI::SmartComponent* mPresetInfoBackground = nullptr;
    ATopLevelComponent* mPopupContainer = nullptr;
    std::string mVersionTooNewMessage;
    std::string mPendingPresetPath;
    int mSaveSlot = 0;
    unsigned mSlot = 0;
    bool mUsingPlaylists = true;
    bool mIsStandalone = false;
    std::unique_ptr<ToolbarToolWindow> mSoundDesignWindow;
    std::unique_ptr<ToolbarToolWindow> mTutoEditorWindow;
    std::string mDebugWindowName = "debug";
    bool mAudioSettingsEnabled = false;
    bool mSkipAccessibilityNotice = false;
    std::unordered_map<std::string, int> mBackgroundVariants;
    std::string mImagesFolder;
    std::string mBackgroundTemplate;
    DeclarativeUI::UIBuilder* mUIBuilder = nullptr;
    Settings mSettings;
    int32_t mHost = 0;
    // Set while a menu of this toolbar is up: a second request does nothing.
    bool mMenuShown = false;

    boost::signals2::signal<void(int)> mCustomItemClicked;
    boost::signals2::signal<void()> mLoadAnyPreset;
    boost::signals2::signal<void()> mLoadPreset;
    boost::signals2::signal<void()> mLoadPresetMulti;
    boost::signals2::signal<void(int)> mIsPlaylistPresetSignal;
    boost::signals2::signal<void(const std::string&)> mChangeCurrentPresetName;
    boost::signals2::signal<void(const std::string&)> mChangeCurrentPresetMultiName;
    boost::signals2::signal<void()> mStartLoadPresetMulti;
    boost::signals2::signal<void()> mStopLoadPresetMulti;
    boost::signals2::signal<void()> mStartLoadPreset;
    boost::signals2::signal<void()> mStopLoadPreset;
    boost::signals2::signal<void()> mOpenAudioSettings;
    boost::signals2::signal<void()> mOpenAbout;
    boost::signals2::signal<void()> mImportSuccessful;
    boost::signals2::signal<void(int)> mSave;
    boost::signals2::signal<void()> mSaveDone;
    boost::signals2::signal<void()> mTutoClicked;
    boost::signals2::signal<void()> mZoomIn;
    boost::signals2::signal<void()> mZoomOut;
    boost::signals2::signal<void()> mPresetLoadedAllDone;
    boost::signals2::signal<void()> mDeletePreset;
    boost::signals2::signal<void()> mDeletePlaylistPreset;
    boost::signals2::signal<void(int)> mIsStandaloneSignal;
    boost::signals2::signal<void()> mCreateNewPlaylist;
    boost::signals2::signal<void()> mPresetSelectedInToolbar;
    boost::signals2::signal<void()> mDiscoverSimilarPresets;

private:
    // The GUI's save popup and the export and import commands, bound before the binder runs (which
    // may replace them).
    void BindSharedPopups(DeclarativeUI::SShared& ioShared);
    // The reinstall message when the visible toolbar's database cannot serve; while the library's
    // task still opens it, the message waits for the opening's end (OnLibraryOpened).
    void SayWhenTheDatabaseFails();
    bool mAwaitingLibrary = false;
    std::unique_ptr<PresetExchangeCommands> mExchange;
    // The list the preset button opens when no runner replaces it.
    std::unique_ptr<PresetPopupMenu> mPresetPopupMenu;

    // Installs a seam's function and answers the one it replaces.
    template <class T> static T Exchange(T& ioCurrent, T inNew)
    {
        T previous = std::move(ioCurrent);
        ioCurrent = std::move(inNew);
        return previous;
    }
    void RegisterSignalsAndSlots();
    // Slots.
    void SetAudioSettingsEnabled(int inValue);
    void OnResultListChanged();
    void SaveCurrent();
    void SaveCurrentAs();
    void ConvertSingleToMulti();
    void ConvertSingleToMultiWithoutDuplicatingChild();
    void ConvertMultiToSingle();
    void ConvertToMulti(bool inDuplicatePart);
    void LoadPreviousOrNextPreset(int inNext);

    static const DeclarativeUI::SignalRow<BrowserToolbarPreset> kSignals[];
    static const DeclarativeUI::SlotRow<BrowserToolbarPreset> kSlots[];

    void ApplyPresetListChoice(const PresetListChoice& inChoice);
    void Step(bool inNext);
};

// "browser_toolbar_preset" and "simple_browser_toolbar_preset"; none for any other tag.
std::unique_ptr<DeclarativeUI::SmartComponent> CreatePresetToolbarWidget(
    const rapidxml::xml_node<>& inNode, std::string_view inTag, const std::string& inName, IPresetManager& ioManager,
    DeclarativeUI::SShared& ioShared, DeclarativeUI::UIBuilder* inBuilder);

} // namespace Velmora::JuceVelmoraLib
