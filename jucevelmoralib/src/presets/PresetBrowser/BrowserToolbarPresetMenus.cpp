// The preset toolbar's settings menu and preset context menu: the chain of builders, their items'
// actions, and the application entries with their tool windows.

#include "jucevelmoralib/src/presets/PresetBrowser/BrowserToolbarPreset.h"

#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/SmartFilledController.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/presets/PresetBrowser/BankSubMenu.h"
#include "jucevelmoralib/src/presets/PresetBrowser/InstrumentInfoUrl.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"
#include "jucevelmoralib/src/presets/UserPresets/TagsController.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/status/WebBrowser.h"

#include "basictools/CLog.h"

#include <filesystem>

namespace Velmora::JuceVelmoraLib {

namespace {

BrowserToolbarPreset::UserAreaFinder& CurrentUserAreaFinder()
{
    static BrowserToolbarPreset::UserAreaFinder finder;
    return finder;
}

BrowserToolbarPreset::UrlOpener& CurrentUrlOpener()
{
    static BrowserToolbarPreset::UrlOpener opener;
    return opener;
}

BrowserToolbarPreset::SoundDesignWindowMaker& CurrentSoundDesignMaker()
{
    // The sound-designer window, given by the product's builder parts, unless a test puts another in.
    static BrowserToolbarPreset::SoundDesignWindowMaker maker;
    return maker;
}

BrowserToolbarPreset::TutoEditorWindowMaker& CurrentTutoEditorMaker()
{
    // The tutorial editor over the toolbar's GUI, given by the product's builder parts, unless a test
    // puts another in.
    static BrowserToolbarPreset::TutoEditorWindowMaker maker;
    return maker;
}

std::optional<juce::Rectangle<int>> FindUserArea()
{
    if (CurrentUserAreaFinder())
        return CurrentUserAreaFinder()();
    if (const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return std::nullopt;
}

// Whether the menu, or one of its sub-menus, holds an enabled item.
bool HasEnabledItem(const juce::PopupMenu& inMenu)
{
    for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator || item.isSectionHeader)
            continue;
        if (item.subMenu != nullptr ? HasEnabledItem(*item.subMenu) : item.isEnabled)
            return true;
    }
    return false;
}

// JUCE triggers only items with an id; the choice is known through the item's action alone.
int NextActionId()
{
    static int next = 0;
    next = next < 1000000 ? next + 1 : 1;
    return next;
}

void AddAction(juce::PopupMenu& ioMenu, const juce::String& inText, bool inEnabled, bool inTicked,
               std::function<void()> inAction)
{
    juce::PopupMenu::Item item(inText);
    item.itemID = NextActionId();
    item.setEnabled(inEnabled).setTicked(inTicked).setAction(std::move(inAction));
    ioMenu.addItem(std::move(item));
}

} // namespace

BrowserToolbarPreset::UserAreaFinder BrowserToolbarPreset::SetUserAreaFinder(UserAreaFinder inFinder)
{
    return Exchange(CurrentUserAreaFinder(), std::move(inFinder));
}

BrowserToolbarPreset::UrlOpener BrowserToolbarPreset::SetUrlOpener(UrlOpener inOpener)
{
    return Exchange(CurrentUrlOpener(), std::move(inOpener));
}

BrowserToolbarPreset::SoundDesignWindowMaker BrowserToolbarPreset::SetSoundDesignWindowMaker(
    SoundDesignWindowMaker inMaker)
{
    return Exchange(CurrentSoundDesignMaker(), std::move(inMaker));
}

BrowserToolbarPreset::TutoEditorWindowMaker BrowserToolbarPreset::SetTutoEditorWindowMaker(
    TutoEditorWindowMaker inMaker)
{
    return Exchange(CurrentTutoEditorMaker(), std::move(inMaker));
}

//--- The two menus.

juce::PopupMenu BrowserToolbarPreset::BuildSettingsMenu()
{
    juce::PopupMenu menu;
    if (BuildSettingsMenuNewPreset(menu))
        menu.addSeparator();
    if (mSettings.mEnableSave)
    {
        BuildSettingsMenuSave(menu);
        BuildSettingsMenuSaveAsOpeningPreset(menu);
        BuildSettingsMenuImportExport(menu);
        menu.addSeparator();
    }
    BuildSettingsMenuResolution(menu);
    BuildSettingsMenuSkins(menu);
    BuildSettingsMenuMIDI(menu);
    menu.addSeparator();
    BuildSettingsMenuTutos(menu);
    BuildSettingsMenuHelp(menu);
    BuildSettingsMenuAbout(menu);
    menu.addSeparator();
    BuildSettingsMenuModes(menu);
    BuildSettingsMenuCustom(menu);
    return menu;
}

void BrowserToolbarPreset::ShowSettingsMenu()
{
    if (mMenuShown)
        return;
    const juce::PopupMenu menu = BuildSettingsMenu();
    juce::PopupMenu::Options options;
    if (mSettingsButton != nullptr)
        options = options.withTargetComponent(mSettingsButton).withMinimumWidth(mSettingsButton->getWidth());
    SetButtonToggled(mSettingsButton, true);
    mMenuShown = true;
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    PickFromMenu(menu, options,
                 [self](int)
                 {
                     if (self == nullptr)
                         return;
                     self->mMenuShown = false;
                     SetButtonToggled(self->mSettingsButton, false);
                 });
}

juce::PopupMenu BrowserToolbarPreset::BuildPresetContextMenu()
{
    PresetBrowserController& controller = GetController();
    juce::PopupMenu menu;
    const PresetDataId identity = mPresetManager.mCurrentPresetId;
    BuildSettingsMenuSave(menu);
    BuildSettingsMenuDeletePreset(menu);
    if (mPresetManager.AreRecommendationsAvailable())
        BuildSettingsMenuRecommendation(menu);
    BuildSettingsMenuTags(menu, identity);
    BuildSettingsMenuPlaylists(menu, identity);
    // The controller's extra entries: the current preset is no row of the list.
    MenuEntryNode extra = GetContextMenus(controller).GetResultListSubMenu(std::nullopt, 0);
    if (HasEnabledItem(extra.mMenu))
    {
        menu.addSeparator();
        menu.addSubMenu(ToJuceText(extra.mLabel), extra.mMenu, true);
    }
    return menu;
}

void BrowserToolbarPreset::ShowPresetContextMenu()
{
    if (mMenuShown)
        return;
    const juce::PopupMenu menu = BuildPresetContextMenu();
    mMenuShown = true;
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    PickFromMenu(menu, juce::PopupMenu::Options(),
                 [self](int)
                 {
                     if (self != nullptr)
                         self->mMenuShown = false;
                 });
}

//--- Preset entries.

bool BrowserToolbarPreset::BuildSettingsMenuNewPreset(juce::PopupMenu& ioMenu)
{
    const std::string path = GetController().GetDefaultPresetFolder();
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return false;
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    AddAction(ioMenu, "New Preset", true, false,
              [self, path]
              {
                  if (self == nullptr)
                      return;
                  self->BeforeNewPreset();
                  PresetBrowserController& controller = self->GetController();
                  // The load runs on the loader's thread, after this returns: the preset still current
                  // here is the one before. The template's own mark is cleared first, so that the
                  // preset the load makes current starts unliked.
                  if (PresetBrowserModel* model = controller.GetModel())
                      controller.SetFavorite(model->GetPresetKeyFromPath(path), false, false, -1, true);
                  controller.LoadPresetFromPath(false, 0, path, 3, 0);
              });
    return true;
}

void BrowserToolbarPreset::BuildSettingsMenuSave(juce::PopupMenu& ioMenu)
{
    PresetBrowserController& controller = GetController();
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    AddAction(ioMenu, mPresetManager.IsSoundDesignMode() ? "Save (SD)" : "Save Preset",
              controller.CanOverwriteCurrentPreset(), false,
              [self]
              {
                  if (self != nullptr)
                      self->SaveFromMenu();
              });
    AddAction(ioMenu, "Save Preset As...", controller.IsSingleSelection(), false,
              [self]
              {
                  if (self != nullptr)
                      self->RequestSave(true, 0);
              });
}

void BrowserToolbarPreset::BuildSettingsMenuDeletePreset(juce::PopupMenu& ioMenu)
{
    PresetBrowserController& controller = GetController();
    if (!controller.CanOverwriteCurrentPreset() || mPresetManager.mCurrentPresetId.mConvertedToMulti)
        return;
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    const bool playlist = mPresetManager.mCurrentPresetId.GetPlaylistPreset() != 0;
    AddAction(ioMenu, "Delete Preset", true, false,
              [self, playlist]
              {
                  if (self == nullptr)
                      return;
                  if (playlist)
                      self->mDeletePlaylistPreset();
                  else
                      self->mDeletePreset();
              });
}

void BrowserToolbarPreset::BuildSettingsMenuSaveAsOpeningPreset(juce::PopupMenu& ioMenu)
{
    if (mIsStandalone || mHost == 7)
        return;
    PresetBrowserController& controller = GetController();
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    AddAction(ioMenu, "Save as Opening Preset", controller.IsSingleSelection(), false,
              [self]
              {
                  if (self != nullptr)
                      self->ConfirmOpeningPreset();
              });
}

void BrowserToolbarPreset::ConfirmOpeningPreset()
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetPopupType(IMessagePopup::kSaveKind);
    if (mMessagePopup->mTitle != nullptr)
        mMessagePopup->mTitle->SetText("Default Preset");
    if (mMessagePopup->mMessage != nullptr)
        mMessagePopup->mMessage->setVisible(true);
    mMessagePopup->SetMessage("Are you sure you want to change the opening preset?");
    IPresetManager* manager = &mPresetManager;
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    mMessagePopup->SetButton(
        0, "Overwrite",
        [manager, self]
        {
            const PresetData preset = manager->GetCurrentPresetData();
            std::string variation;
            const int32_t index = preset.mId.mVariation;
            if (const InstrumentVariationInfo* info = FindInstrumentVariations(kProductInstrumentKey);
                info != nullptr && index >= 0 && static_cast<size_t>(index) < info->mVariationNames.size())
                variation = std::string(info->mVariationNames[static_cast<size_t>(index)]);
            const bool written = manager->WritePresetFile(GetDefaultPresetFilePath(variation), preset);
            if (!written)
                // The question's button is still running: the error takes the popup over after it.
                juce::MessageManager::callAsync(
                    [self]
                    {
                        if (self != nullptr)
                            self->OpenMessage(IMessagePopup::kErrorKind, "The opening preset could not be saved.");
                    });
            return written;
        },
        true, true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->Show();
}

void BrowserToolbarPreset::BuildSettingsMenuImportExport(juce::PopupMenu& ioMenu)
{
    PresetBrowserController& controller = GetController();
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    AddAction(ioMenu, "Import...", true, false,
              [self]
              {
                  if (self == nullptr)
                      return;
                  // The chooser answers later: the strip shows the imported banks once the import has ended.
                  self->Import(self->GetController().mImportFilePattern,
                               [self]
                               {
                                   if (self != nullptr && self->mPresetManager.HasPresetBrowserController())
                                       self->GetController().RefreshActiveFilters();
                               });
              });
    juce::PopupMenu exportMenu;
    AddAction(exportMenu, "Export Preset...", true, false,
              [self]
              {
                  if (self != nullptr)
                      self->onExportPreset();
              });
    juce::PopupMenu banks;
    const int factorySelector = mPresetManager.IsSoundDesignMode() ? 2 : 1;
    for (const std::string& bank : controller.GetVisibleBankNames(factorySelector, 2, kProductInstrumentKey))
        AddAction(banks, ToJuceText(bank), true, false,
                  [self, bank]
                  {
                      if (self != nullptr)
                          self->onExportPack(bank);
                  });
    exportMenu.addSubMenu("Export Bank", banks, true, nullptr, false);
    ioMenu.addSubMenu("Export", exportMenu, true);
}

void BrowserToolbarPreset::BuildSettingsMenuRecommendation(juce::PopupMenu& ioMenu)
{
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    AddAction(ioMenu, "Discover Similar Presets", true, false,
              [self]
              {
                  if (self != nullptr)
                      self->mDiscoverSimilarPresets();
              });
}

std::vector<std::string> BrowserToolbarPreset::GetTargetPresetPaths(const PresetDataId& inId)
{
    PresetBrowserController& controller = GetController();
    if (controller.GetBrowserView() != nullptr && controller.GetBrowserView()->HasResultList())
    {
        const std::vector<int32_t> rows = controller.GetSelectedResultRows();
        if (rows.size() > 1 && controller.GetModel() != nullptr)
            return controller.GetModel()->GetPresetPaths(rows);
    }
    return {controller.GetPresetFilePath(inId, true)};
}

void BrowserToolbarPreset::BuildSettingsMenuTags(juce::PopupMenu& ioMenu, const PresetDataId& inId)
{
    if (inId.GetPlaylistPreset() != 0 || IsEffectInstrument(kProductInstrumentKey))
        return;
    PresetBrowserController& controller = GetController();
    ioMenu.addSeparator();
    PresetBrowserModel* model = controller.GetModel();
    if (model == nullptr)
        return;
    const std::set<std::string> held = model->GetTagsOfPresets(GetTargetPresetPaths(inId));
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    for (const PresetBrowserModel::TagInfo& tag : model->GetTagInfos(false))
    {
        const bool ticked = held.contains(tag.mName);
        std::unique_ptr<juce::Drawable> icon;
        try
        {
            auto image = std::make_unique<juce::DrawableImage>();
            image->setImage(TagsController::CreateTagIcon(tag.mColor, ticked));
            icon = std::move(image);
        }
        catch (const std::exception& inError)
        {
            // A malformed colour in the database costs the icon, not the menu.
            VLOG("gui", CLog::kWarning, "Tag icon of ", tag.mName, ": ", inError.what());
        }
        juce::PopupMenu::Item item(ToJuceText(tag.mDisplayName));
        item.itemID = NextActionId();
        item.setEnabled(true).setTicked(ticked).setImage(std::move(icon));
        item.setAction(
            [self, inId, name = tag.mName, ticked]
            {
                if (self == nullptr)
                    return;
                auto* tags = dynamic_cast<TagsController*>(self->GetController().GetTagsSide());
                if (tags == nullptr)
                    return;
                const std::vector<std::string> targets = self->GetTargetPresetPaths(inId);
                if (ticked)
                    tags->RemovePresetsFromTag(targets, name);
                else
                    tags->AddPresetsToTag(targets, name);
            });
        ioMenu.addItem(std::move(item));
    }
}

void BrowserToolbarPreset::BuildSettingsMenuPlaylists(juce::PopupMenu& ioMenu, const PresetDataId& inId)
{
    PresetBrowserController& controller = GetController();
    if (!mUsingPlaylists || inId.GetPlaylistPreset() != 0)
        return;
    std::vector<std::string> names;
    if (PresetBrowserModel* model = controller.GetModel())
        names = model->GetPlaylistNames(std::to_string(kProductInstrumentKey));
    ioMenu.addSeparator();
    juce::PopupMenu playlists;
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    for (const std::string& name : names)
        AddAction(playlists, ToJuceText(name), true, false,
                  [self, inId, name]
                  {
                      if (self == nullptr)
                          return;
                      if (auto* playlist =
                              dynamic_cast<PlaylistController*>(self->GetController().GetPlaylistController()))
                          playlist->AddPresetsToPlaylist(self->GetTargetPresetPaths(inId), name);
                  });
    if (!names.empty())
        playlists.addSeparator();
    AddAction(playlists, "+ New Playlist", true, false,
              [self]
              {
                  if (self != nullptr)
                      self->mCreateNewPlaylist();
              });
    ioMenu.addSubMenu("Add To Playlist", playlists, true);
}

//--- Application entries.

void BrowserToolbarPreset::BuildSettingsMenuResolution(juce::PopupMenu& ioMenu)
{
    // The Linux keys: Ctrl stands for the command key.
    const bool shortcuts = mIsStandalone || mHost == 1;
    juce::PopupMenu sizes;
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    AddAction(sizes, shortcuts ? "Zoom Out (Ctrl -)" : "Zoom Out", true, false,
              [self]
              {
                  if (self != nullptr)
                      self->mZoomOut();
              });
    AddAction(sizes, shortcuts ? "Zoom In (Ctrl +)" : "Zoom In", true, false,
              [self]
              {
                  if (self != nullptr)
                      self->mZoomIn();
              });
    if (mUIBuilder != nullptr)
    {
        const DeclarativeUI::SShared& context = mUIBuilder->GetShared();
        for (const DeclarativeUI::ResolutionRecord& resolution : context.mResolutions)
            AddAction(sizes, ToJuceText(resolution.mName), true, resolution.mName == context.mCurrentResolution,
                      [self, name = resolution.mName]
                      {
                          if (self != nullptr && self->mUIBuilder != nullptr)
                              self->mUIBuilder->SetResolution(name);
                      });
    }
    ioMenu.addSubMenu("Resize Window", sizes, true);
}

void BrowserToolbarPreset::BuildSettingsMenuSkins(juce::PopupMenu& ioMenu)
{
    if (mUIBuilder == nullptr || mUIBuilder->GetShared().mSkins.size() < 2)
        return;
    const DeclarativeUI::SShared& context = mUIBuilder->GetShared();
    juce::PopupMenu skins;
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    for (const DeclarativeUI::SkinRecord& skin : context.mSkins)
        AddAction(skins, ToJuceText(skin.mDisplayName), true, skin.mName == context.mCurrentSkin,
                  [self, skin]
                  {
                      if (self != nullptr && self->mUIBuilder != nullptr)
                          self->mUIBuilder->SetSkin(skin.mName, true);
                  });
    ioMenu.addSubMenu("Theme", skins, true);
}

void BrowserToolbarPreset::BuildSettingsMenuMIDI(juce::PopupMenu& ioMenu)
{
    if (!mAudioSettingsEnabled)
        return;
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    AddAction(ioMenu, "Audio Midi Settings", true, false,
              [self]
              {
                  if (self != nullptr)
                      self->mOpenAudioSettings();
              });
}

void BrowserToolbarPreset::BuildSettingsMenuTutos(juce::PopupMenu& ioMenu)
{
    if (!IsTutorialsAvailable())
        return;
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    AddAction(ioMenu, "Tutorials", true, false,
              [self]
              {
                  if (self != nullptr)
                      self->mTutoClicked();
              });
}

void BrowserToolbarPreset::OpenHelpAddress(const std::string& inKey)
{
    const std::optional<juce::URL> url = GetInstrumentInfoUrl(mPresetManager, kProductInstrumentKey, inKey);
    if (!url)
        return;
    const std::string address = url->toString(true).toStdString();
    // Product information is read from a file: only web addresses are handed to the desktop.
    if (!WebBrowser::IsWebAddress(address))
    {
        VLOG("gui", CLog::kWarning, "Help address under ", inKey, " is not a web address");
        return;
    }
    if (CurrentUrlOpener())
        CurrentUrlOpener()(address);
    else
        DeclarativeUI::ViewComp::OpenWithDesktop(address);
}

void BrowserToolbarPreset::BuildSettingsMenuHelp(juce::PopupMenu& ioMenu)
{
    juce::PopupMenu help;
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    AddAction(help, "User Manual", true, false,
              [self]
              {
                  if (self != nullptr)
                      self->OpenHelpAddress("ResourcesUrl");
              });
    AddAction(help, "FAQ", true, false,
              [self]
              {
                  if (self != nullptr)
                      self->OpenHelpAddress("FAQUrl");
              });
    ioMenu.addSubMenu("Help", help, true);
}

void BrowserToolbarPreset::BuildSettingsMenuAbout(juce::PopupMenu& ioMenu)
{
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    AddAction(ioMenu, "About", true, false,
              [self]
              {
                  if (self != nullptr)
                      self->mOpenAbout();
              });
}

void BrowserToolbarPreset::BuildSettingsMenuModes(juce::PopupMenu& ioMenu)
{
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    if (mPresetManager.IsSoundDesignModeAvailable())
    {
        ioMenu.addSeparator();
        const bool on = mPresetManager.IsSoundDesignMode();
        AddAction(ioMenu, "Sound Designer Mode ", true, on,
                  [self, on]
                  {
                      if (self == nullptr)
                          return;
                      self->mPresetManager.SetSoundDesignMode(!on);
                      if (self->mUIBuilder != nullptr && self->mUIBuilder->GetBaseView() != nullptr)
                          self->mUIBuilder->GetBaseView()->RequestRebuild();
                  });
    }
    if (mPresetManager.IsSoundDesignMode() || mPresetManager.IsValidatorMode())
        AddAction(ioMenu, "Open Sound Design Window ", true, false,
                  [self]
                  {
                      if (self != nullptr)
                          self->OpenSoundDesignWindow();
                  });
    if (mUIBuilder == nullptr)
        return;
    if (DeclarativeUI::UIBuilder::IsModeEnabled("tutoeditor"))
        AddAction(ioMenu, "Open Tuto Editor Window ", true, false,
                  [self]
                  {
                      if (self != nullptr)
                          self->OpenTutoEditorWindow();
                  });
    if (DeclarativeUI::UIBuilder::IsModeEnabled("nks2"))
        AddAction(ioMenu, "NKS2 Viewer ", true, false,
                  [self]
                  {
                      if (self != nullptr)
                          self->mPresetManager.DumpNks2Description();
                  });
    if (DeclarativeUI::UIBuilder::IsModeEnabled(mDebugWindowName))
        AddAction(ioMenu, "Open Debug Window ", true, false,
                  [self]
                  {
                      if (self != nullptr && self->mUIBuilder != nullptr)
                          self->mUIBuilder->OpenDebugWindow(false);
                  });
}

std::unique_ptr<ToolbarToolWindow> BrowserToolbarPreset::CreateSoundDesignWindow(int inWidth, int inHeight)
{
    if (CurrentSoundDesignMaker())
        return CurrentSoundDesignMaker()(mPresetManager, mIsStandalone, inWidth, inHeight);
    VLOG("gui", CLog::kNotice, "BrowserToolbarPreset: no sound design window");
    return nullptr;
}

std::unique_ptr<ToolbarToolWindow> BrowserToolbarPreset::CreateTutoEditorWindow()
{
    if (CurrentTutoEditorMaker())
        return CurrentTutoEditorMaker()(mPresetManager, mUIBuilder,
                                        DeclarativeUI::UIBuilder::IsModeEnabled(mDebugWindowName));
    VLOG("gui", CLog::kNotice, "BrowserToolbarPreset: no tutorial editor window");
    return nullptr;
}

void BrowserToolbarPreset::OpenSoundDesignWindow()
{
    const std::optional<juce::Rectangle<int>> area = FindUserArea();
    if (!area)
        return;
    const int width = area->getWidth();
    const int height = area->getHeight();
    std::unique_ptr<ToolbarToolWindow> window = CreateSoundDesignWindow(width, height);
    if (window == nullptr)
        return;
    mSoundDesignWindow = std::move(window);
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    ToolbarToolWindow* opened = mSoundDesignWindow.get();
    mSoundDesignWindow->mOnClose = [self, opened]
    {
        if (self != nullptr && self->mSoundDesignWindow.get() == opened)
            self->mSoundDesignWindow.reset();
    };
    // Placed from the area's size alone, as the window has always been placed.
    mSoundDesignWindow->setBounds(width / 2 - 3 * width / 16, height / 2 - 7 * height / 16, 3 * width / 8,
                                  7 * height / 8);
    mSoundDesignWindow->setUsingNativeTitleBar(true);
    mSoundDesignWindow->setVisible(true);
}

void BrowserToolbarPreset::OpenTutoEditorWindow()
{
    const std::optional<juce::Rectangle<int>> area = FindUserArea();
    if (!area || mTutoEditorWindow != nullptr)
        return;
    const int width = area->getWidth();
    const int height = area->getHeight();
    mTutoEditorWindow = CreateTutoEditorWindow();
    if (mTutoEditorWindow == nullptr)
        return;
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    ToolbarToolWindow* opened = mTutoEditorWindow.get();
    mTutoEditorWindow->mOnClose = [self, opened]
    {
        if (self == nullptr || self->mTutoEditorWindow.get() != opened)
            return;
        if (self->mUIBuilder != nullptr)
            self->mUIBuilder->SetComponentsObserver(nullptr);
        if (opened->getParentComponent() == self.getComponent())
            self->removeChildComponent(opened);
        self->mTutoEditorWindow.reset();
    };
    mTutoEditorWindow->setBounds(width / 2 - 6 * width / 16, height / 2 - 7 * height / 16, 6 * width / 8,
                                 4 * height / 5);
    mTutoEditorWindow->setUsingNativeTitleBar(true);
    mTutoEditorWindow->setVisible(true);
    if (mUIBuilder != nullptr)
        mUIBuilder->SetComponentsObserver(mTutoEditorWindow->mComponentsListener);
}

} // namespace Velmora::JuceVelmoraLib
