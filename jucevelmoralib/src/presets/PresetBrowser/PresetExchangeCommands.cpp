#include "jucevelmoralib/src/presets/PresetBrowser/PresetExchangeCommands.h"

#include "basictools/CLog.h"
#include "basictools/PathRules.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetExchange.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowser.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/PopupsHelper.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxInstrumentKey = 104;
constexpr const char* kImportError = "An error occured while importing ";

bool IsMultiPartKey(int32_t inKey)
{
    return inKey == 1 || inKey == 50 || inKey == 60;
}

std::string LowerCase(std::string inText)
{
    std::transform(inText.begin(), inText.end(), inText.begin(),
                   [](unsigned char inChar) { return static_cast<char>(std::tolower(inChar)); });
    return inText;
}

std::string InstrumentName(int32_t inKey, bool inWithVersion)
{
    if (inKey < 0 || inKey > kMaxInstrumentKey)
        return {};
    return GetInstrumentNameFromKey(static_cast<uint32_t>(inKey), inWithVersion);
}

std::map<const IPresetManager*, PresetExchangeCommands*>& Registry()
{
    static std::map<const IPresetManager*, PresetExchangeCommands*> registry;
    return registry;
}

} // namespace

PresetExchangeCommands::PresetExchangeCommands(IPresetManager& ioManager, MessagePopup* inPopup)
    : mManager(ioManager), mPopup(inPopup)
{
    Registry()[&ioManager] = this;
}

PresetExchangeCommands::~PresetExchangeCommands()
{
    if (const auto found = Registry().find(&mManager); found != Registry().end() && found->second == this)
        Registry().erase(found);
}

PresetExchangeCommands* PresetExchangeCommands::Find(const IPresetManager& inManager)
{
    const auto found = Registry().find(&inManager);
    return found != Registry().end() ? found->second : nullptr;
}

//--- Names and titles.

std::string PresetExchangeCommands::FormatTimeStamp(const juce::Time& inTime)
{
    return inTime.formatted("%Y%m%d_%Hh%M").toStdString();
}

int32_t PresetExchangeCommands::ResolveExportInstrumentKey(const PresetData& inPreset)
{
    const PresetDataId& id = inPreset.mId;
    const int32_t key = id.mInstrumentKey;
    if (!IsMultiPartKey(key))
        return key;
    const int32_t part1 = id.GetInstrumentPart1();
    const int32_t part2 = id.GetInstrumentPart2();
    if (id.mMode == 1 && (key == 1 || key == 60) && part1 != 0 && part2 != 0)
        return key;
    if (part1 != 0)
        return part1;
    if (part2 != 0)
        return part2;
    if (inPreset.mChildren.size() >= 2)
        return inPreset.mChildren[0].mInstrumentKey != 0 ? inPreset.mChildren[0].mInstrumentKey
                                                         : inPreset.mChildren[1].mInstrumentKey;
    return 0;
}

std::string PresetExchangeCommands::GetDefaultPresetFileName() const
{
    return InstrumentName(ResolveExportInstrumentKey(mManager.mCurrentPreset), false) + "_Preset_" +
           mManager.mCurrentPresetId.mName + "_" + FormatTimeStamp(mClock());
}

std::string PresetExchangeCommands::GetDefaultBankFileName(const std::string& inBank) const
{
    return InstrumentName(kProductInstrumentKey, true) + "_Bank_" + inBank + "_" + FormatTimeStamp(mClock());
}

std::string PresetExchangeCommands::GetPresetDialogTitle() const
{
    const PresetDataId& id = mManager.mCurrentPresetId;
    return std::string("Export Preset ") + (id.mFactory ? "Factory" : "User") + "/" + id.mBank + "/" + id.mName;
}

std::string PresetExchangeCommands::GetBankDialogTitle(const std::string& inBank) const
{
    return std::string("Export Bank ") + (mManager.mCurrentPresetId.mFactory ? "Factory" : "User") + "/" + inBank;
}

std::string PresetExchangeCommands::GetImportPatterns(const std::string& inPresetPatterns) const
{
    std::string playlistExtension = ".zplst";
    if (mManager.HasPresetBrowserController())
        if (auto* playlists =
                dynamic_cast<IPlaylistController*>(mManager.GetPresetBrowserController()->GetPlaylistController()))
            playlistExtension = playlists->GetPlaylistExtension();
    // The dialog ignores the empty entries.
    std::string patterns = "*" + playlistExtension + ";" + inPresetPatterns + ";";
    if (mManager.CanConvertSysex())
        patterns += std::string(";*") + kSysexExtension;
    return patterns;
}

//--- Popups.

void PresetExchangeCommands::ShowWaitingPopup(const std::string& inTitle, const std::string& inMessage)
{
    if (mPopup == nullptr)
        return;
    mPopup->SetPopupType(IMessagePopup::kInfoKind);
    if (!inTitle.empty() && mPopup->mTitle != nullptr)
        mPopup->mTitle->SetText(inTitle);
    mPopup->SetMessage(inMessage);
    mPopup->SetButton(
        0, "Please wait", [] { return true; }, false, true);
    mPopup->Show();
}

void PresetExchangeCommands::ClosePopup()
{
    if (mPopup != nullptr)
        mPopup->Hide();
}

void PresetExchangeCommands::ShowError(int inKind, const std::string& inTitle, const std::string& inMessage)
{
    if (mPopup != nullptr)
        ShowMessagePopup(*mPopup, inKind, inTitle, inMessage);
}

//--- Export.

void PresetExchangeCommands::ChooseExportFile(const std::string& inTitle, const std::string& inFileName,
                                              std::function<void(const juce::File&)> inChosen)
{
    PresetBrowserController& browser = *mManager.GetPresetBrowserController();
    FileChooserRequest request;
    request.mTitle = inTitle;
    // The proposal carries the archive's extension: a dialog that adds none (JUCE's own, zenity)
    // would save a file that the import's filter then hides. A typed name is taken as typed.
    const std::string& extension = browser.mImportExtension1;
    request.mStart = ChildFileOrFolder(mLastFolder, extension.empty() ? inFileName : inFileName + "." + extension);
    request.mPatterns = browser.mImportFilePattern;
    request.mFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                     juce::FileBrowserComponent::warnAboutOverwriting;
    LaunchFileChooser(
        request,
        [this, alive = std::weak_ptr<int>(mAlive), chosen = std::move(inChosen)](const juce::Array<juce::File>& inFiles)
        {
            if (alive.expired())
                return;
            if (inFiles.isEmpty())
                return ClosePopup();
            mLastFolder = inFiles.getFirst().getParentDirectory();
            chosen(inFiles.getFirst());
        });
}

void PresetExchangeCommands::ExportList(std::vector<PresetData> inPresets, const juce::File& inTarget,
                                        const std::string& inFallback)
{
    const PresetExchangeResult result = mManager.Export(inTarget.getFullPathName().toStdString(), std::move(inPresets));
    if (result.mOk)
        return ClosePopup();
    ShowError(IMessagePopup::kErrorKind, {}, result.mMessage.empty() ? inFallback : result.mMessage);
}

void PresetExchangeCommands::ExportPreset()
{
    const std::string fileName = GetDefaultPresetFileName();
    ShowWaitingPopup("Export Preset", "Exporting , please wait . . .");
    ChooseExportFile(GetPresetDialogTitle(), fileName,
                     [this](const juce::File& inTarget)
                     {
                         mManager.RecordUsageEvent("Preset", "Export",
                                                   mManager.GetPresetInfoAsJson(mManager.mCurrentPresetId, false), 1);
                         ExportList({mManager.GetCurrentPresetData()}, inTarget,
                                    "An error occured while exporting the preset(s).");
                     });
}

void PresetExchangeCommands::ExportBank(const std::string& inBank)
{
    const std::string fileName = GetDefaultBankFileName(inBank);
    ShowWaitingPopup("Export Bank", "Exporting, please wait . . .");
    ChooseExportFile(GetBankDialogTitle(inBank), fileName,
                     [this, inBank](const juce::File& inTarget)
                     {
                         PresetBrowserController& browser = *mManager.GetPresetBrowserController();
                         const int factorySelector = mManager.IsSoundDesignMode() ? 2 : 1;
                         std::vector<PresetData> presets;
                         for (const PresetDataId& id : browser.GetPresetsByTypesAndPacks(
                                  2, inBank, factorySelector, {}, kProductInstrumentKey, {}, {}, false))
                             if (std::optional<PresetData> preset = mManager.LoadPresetDataFromFile(id))
                                 presets.push_back(std::move(*preset));
                         mManager.RecordUsageEvent("Preset", "Export Bank", nlohmann::json(inBank), 1);
                         ExportList(std::move(presets), inTarget, "An error occured while exporting the bank.");
                     });
}

//--- Import.

void PresetExchangeCommands::Import(const std::string& inPresetPatterns, std::function<void()> inEnded)
{
    // Throws before anything is shown when there is no browser controller.
    mManager.GetPresetBrowserController();
    FileChooserRequest request;
    request.mTitle = "Import";
    request.mStart = mLastFolder;
    request.mPatterns = GetImportPatterns(inPresetPatterns);
    request.mFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    if (mManager.IsSoundDesignMode())
        request.mFlags |= juce::FileBrowserComponent::canSelectMultipleItems;

    // Nothing closes the waiting popup but the import's own end; the switches stay off afterwards.
    if (mPopup != nullptr)
        mPopup->SetFlags(static_cast<uint8_t>(
            mPopup->GetFlags() & ~(ATopLevelComponent::kCloseOnClick | ATopLevelComponent::kCloseOnEscape)));
    // Titled by its kind, "Info".
    ShowWaitingPopup({}, "Importing, please wait . . .");
    mImportNote.clear();
    LaunchFileChooser(
        request,
        [this, alive = std::weak_ptr<int>(mAlive), ended = std::move(inEnded)](const juce::Array<juce::File>& inFiles)
        {
            if (alive.expired())
                return;
            if (inFiles.isEmpty())
            {
                ClosePopup();
                if (ended)
                    ended();
                return;
            }
            auto files = std::make_shared<std::vector<std::string>>();
            for (const juce::File& file : inFiles)
                files->push_back(file.getFullPathName().toStdString());
            ImportNext(files, 0, true, ended);
        });
}

void PresetExchangeCommands::ImportNext(std::shared_ptr<std::vector<std::string>> inFiles, size_t inIndex,
                                        bool inAllSucceeded, std::function<void()> inEnded)
{
    if (inIndex >= inFiles->size())
    {
        // A failed file has left its own popup up.
        if (inAllSucceeded)
            ShowImportResult();
        if (inEnded)
            inEnded();
        return;
    }
    ImportFile((*inFiles)[inIndex],
               [this, alive = std::weak_ptr<int>(mAlive), inFiles, inIndex, inAllSucceeded,
                ended = std::move(inEnded)](bool inSucceeded)
               {
                   if (!alive.expired())
                       ImportNext(inFiles, inIndex + 1, inAllSucceeded && inSucceeded, ended);
               });
}

void PresetExchangeCommands::SetImportOkButton()
{
    mPopup->SetButton(
        0, "Ok",
        [alive = std::weak_ptr<int>(mAlive), this]
        {
            if (!alive.expired() && mOnImportSuccessful)
                mOnImportSuccessful();
            return true;
        },
        true, true);
}

void PresetExchangeCommands::ShowImportResult()
{
    if (mPopup != nullptr)
    {
        mPopup->SetPopupType(IMessagePopup::kInfoKind);
        mPopup->SetMessage(mImportNote.empty() ? std::string("Presets imported successfully.")
                                               : "Presets imported successfully.\n" + mImportNote);
        SetImportOkButton();
        mPopup->Show();
    }
    mManager.GetPresetBrowserController()->filterPresetList(true, true);
}

void PresetExchangeCommands::ImportFile(const std::string& inPath, std::function<void(bool)> inDone)
{
    PresetBrowserController& browser = *mManager.GetPresetBrowserController();
    const fs::path path(inPath);
    // The import reads the path as it is; only a folder the toolkit can name is kept for the next chooser.
    if (const std::optional<juce::File> file = ToJuceFile(inPath))
        mLastFolder = file->getParentDirectory();
    // Boost.Filesystem's extension: a file named ".syx" has it.
    const std::string extension = LowerCase(PathRules::Extension(inPath));
    auto* playlists = dynamic_cast<IPlaylistController*>(browser.GetPlaylistController());
    const std::string playlistExtension = playlists != nullptr ? playlists->GetPlaylistExtension() : ".zplst";

    if (extension == kSysexExtension)
    {
        std::vector<PresetData> presets;
        std::error_code error;
        if (fs::exists(path, error))
        {
            mManager.RecordUsageEvent("Preset", "Import Sysex", 1);
            mManager.ConvertSysexFile(inPath, presets, PathRules::Filename(PathRules::ParentPath(inPath)));
        }
        if (presets.empty())
            ShowError(IMessagePopup::kInfoKind, "Error", "The Sysex file could not be converted.");
        return inDone(!presets.empty());
    }
    if (extension == LowerCase(playlistExtension))
    {
        const auto fail = [this, inPath]
        {
            VLOG_IN("Import", "playlist", CLog::kError, kImportError, inPath);
            ShowError(IMessagePopup::kErrorKind, {}, kImportError + inPath);
        };
        auto* controller = dynamic_cast<PlaylistController*>(playlists);
        const bool started =
            controller != nullptr && controller->Import(path,
                                                        [alive = std::weak_ptr<int>(mAlive), fail, inDone](bool inOk)
                                                        {
                                                            if (alive.expired())
                                                                return;
                                                            if (!inOk)
                                                                fail();
                                                            inDone(inOk);
                                                        });
        if (!started)
        {
            fail();
            inDone(false);
        }
        return;
    }
    if (!browser.mImportExtension2.empty() && extension == LowerCase("." + browser.mImportExtension2))
    {
        if (mImportBackupFile)
            mImportBackupFile(inPath);
        // The hook reports nothing of its own: the popup must not stay in its waiting state.
        ShowError(IMessagePopup::kErrorKind, {}, kImportError + inPath);
        return inDone(false);
    }
    inDone(ImportPresetArchive(inPath));
}

bool PresetExchangeCommands::ImportPresetArchive(const std::string& inPath)
{
    PresetBrowserController& browser = *mManager.GetPresetBrowserController();
    mManager.RecordUsageEvent("Preset", "Import Files", 1);
    std::vector<PresetData> presets;
    std::vector<PresetDataId> failed;
    bool added = false;
    try
    {
        if (mManager.Import(inPath, presets, failed))
        {
            // A preset whose file could not be written is not in the library: it failed as one that
            // could not be read did, and the import says so instead of telling of a success.
            for (const PresetDataId& unsaved : mManager.AddPresetsToDataBase(presets, true))
            {
                failed.push_back(unsaved);
                std::erase_if(presets, [&](const PresetData& inPreset)
                              { return inPreset.mId.mBank == unsaved.mBank && inPreset.mId.mName == unsaved.mName; });
            }
            added = true;
        }
        else
            ShowError(IMessagePopup::kInfoKind, "Error", kImportError + inPath);
    }
    catch (const std::exception& error)
    {
        VLOG_IN("Import", "preset", CLog::kError, kImportError, inPath, " : ", error.what());
        ShowError(IMessagePopup::kInfoKind, "Error", kImportError + inPath);
    }

    if (added && !presets.empty())
    {
        if (mUpdateFiltersAfterImport)
        {
            std::vector<std::string> banks;
            for (const PresetData& preset : presets)
                banks.push_back(preset.mId.mBank);
            browser.mBanksFilter.SetSelectedItems(banks, true);
            if (auto* view = dynamic_cast<PresetBrowser*>(browser.GetBrowserView()))
                view->ShowBankHeader(banks.front());
        }
        if (presets.size() == 1)
        {
            PresetDataId id = presets.front().mId;
            const int32_t current = mManager.mCurrentPresetId.mInstrumentKey;
            if (current == 60 || current == id.mInstrumentKey)
            {
                id.mFactory = mManager.IsSoundDesignMode();
                PresetLoader::PresetToLoadInfo info;
                info.mPresetPath = browser.GetPresetFilePath(id);
                info.mInstrumentKey = static_cast<uint32_t>(std::max(current, 0));
                mManager.RequestPresetLoad(info);
            }
            else
                mImportNote = "It was not loaded: it belongs to another instrument.";
        }
    }

    // The presets that did not read are named whatever ended the import.
    if (failed.empty())
        return added;
    std::string names;
    for (const PresetDataId& id : failed)
        names += id.mName + "\n";
    if (mPopup != nullptr)
    {
        mPopup->SetPopupType(IMessagePopup::kErrorKind);
        mPopup->SetMessage(kImportError + inPath + ". List of preset in error :");
        if (mPopup->mDetails != nullptr)
        {
            mPopup->mDetails->SetTextBoxText(names);
            mPopup->mDetails->setVisible(true);
        }
        SetImportOkButton();
        mPopup->Show();
    }
    browser.filterPresetList(true, true);
    return false;
}

} // namespace Velmora::JuceVelmoraLib
