#include "Remote/RemoteController.h"

#include "basictools/CLog.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/AsyncPresetLoader.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

namespace Velmora::WrapperLib {

namespace {

using JuceVelmoraLib::PresetBrowserController;

// The preset-player product, whose presets cannot go into a part.
constexpr uint32_t kPresetPlayerKey = 60;
// The options the console's loads pass to the browser controller.
constexpr int32_t kLoadOptions = 3;

uint32_t SlotOfLoad(const std::string& inCommand)
{
    if (inCommand == "load1")
        return 1;
    if (inCommand == "load2")
        return 2;
    return 0;
}

// The key whose table name is exactly the text; 0 when none is.
uint32_t FindInstrumentByTableName(const std::string& inName)
{
    for (uint32_t key = 1; key < 105; ++key)
        if (JuceVelmoraLib::GetInstrumentTableName(key) == inName)
            return key;
    return 0;
}

// The table name first, then the full name with its version; 0 when neither names a key.
uint32_t FindInstrument(const std::string& inName)
{
    const uint32_t key = FindInstrumentByTableName(inName);
    return key != 0 ? key : JuceVelmoraLib::GetInstrumentKeyFromName(inName);
}

std::string ToLower(std::string inText)
{
    std::transform(inText.begin(), inText.end(), inText.begin(),
                   [](char inChar) { return static_cast<char>(std::tolower(static_cast<unsigned char>(inChar))); });
    return inText;
}

} // namespace

JuceVelmoraLib::IPresetManager& RemoteController::GetPresetManager() const
{
    JuceVelmoraLib::IPresetManager* manager = mController->GetConsolePresetManager();
    if (manager == nullptr)
        throw std::runtime_error("no preset manager");
    return *manager;
}

PresetBrowserController& RemoteController::GetBrowserController() const
{
    JuceVelmoraLib::IPresetManager& manager = GetPresetManager();
    if (!manager.HasPresetBrowserController())
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *manager.GetPresetBrowserController();
}

std::string RemoteController::ListPresets(int inOrigin, const std::string& inBank, uint32_t inInstrument)
{
    PresetBrowserController& browser = GetBrowserController();
    std::string listing;
    for (const std::string& keyText : browser.GetInstrumentKeys())
    {
        // std::stoi of the database's key, which throws for one that is no number; a row without one
        // counts as instrument 0.
        const int key = keyText.empty() ? 0 : CNumber<int>::Sto(keyText);
        if (inInstrument != 0 && static_cast<uint32_t>(key) != inInstrument)
            continue;
        const std::string instrument = JuceVelmoraLib::GetInstrumentNameFromKey(static_cast<uint32_t>(key), true);
        for (const JuceVelmoraLib::PresetDataId& id :
             browser.GetPresetsByTypesAndPacks(2, inBank, inOrigin, "", key, "", {}, false))
            listing += "\"" + id.mName + "\" \"" + id.mBank + "\" \"" + instrument + "\"\n";
    }
    return listing;
}

std::string RemoteController::LoadAdjacentPreset(const Tokens& inTokens)
{
    const int32_t step = inTokens[0] == "next" ? 1 : -1;
    PresetBrowserController& browser = GetBrowserController();
    const int32_t count = browser.GetResultCount();
    if (count <= 0)
        return "Error: no preset in the result list";
    const int32_t current = browser.GetCurrentResultRow();
    const int32_t row = ((step + current) % count + count) % count;
    if (!browser.LoadResult(row))
        return "Error: failed to load preset";
    return "Loaded preset: " + browser.GetCurrentPresetName();
}

std::string RemoteController::LoadPreset(const Tokens& inTokens)
{
    const size_t count = inTokens.size();
    if (count < 2 || count > 4)
        return "Error: incorrect number of arguments in command '" + inTokens[0] + "'.\nusage: " + inTokens[0] +
               " preset [bank] [instrument]";
    const uint32_t slot = SlotOfLoad(inTokens[0]);
    PresetBrowserController& browser = GetBrowserController();
    const uint32_t instrument = inTokens[3].empty() ? 0 : FindInstrument(inTokens[3]);
    if (!inTokens[3].empty() && instrument == 0)
        return "Error: unknown instrument " + inTokens[3];
    const std::string& bank = inTokens[2];
    if (!bank.empty() && !browser.BankNameExists(bank))
        return "Error: unknown bank " + bank;
    if (slot != 0 && inTokens[1].empty() && bank.empty() && instrument == 0)
    {
        browser.LoadPresetFromPath(false, static_cast<int32_t>(slot), "", kLoadOptions, 0);
        return {};
    }
    std::vector<std::pair<std::string, unsigned>> found;
    browser.FindPresetFiles(found, inTokens[1], bank, instrument);
    if (found.empty())
        return "Error: preset not found.";
    if (found.size() == 1)
    {
        if (slot != 0 && found[0].second == kPresetPlayerKey)
            return "Error: can't load an Quill Bay preset in a part.";
        return browser.LoadPresetFromPath(false, static_cast<int32_t>(slot), found[0].first, kLoadOptions, 0)
                   ? std::string()
                   : std::string("Error: failed to load preset");
    }
    std::vector<std::string> paths;
    for (const auto& [path, key] : found)
        paths.push_back(path);
    return "Error: ambiguous preset. Could be:\n" + stlutils::join("\n", paths);
}

std::string RemoteController::CompleteLoadPreset(const Tokens& inTokens, size_t inIndex)
{
    if (inIndex < 1 || inIndex > 3)
        return {};
    PresetBrowserController& browser = GetBrowserController();
    const uint32_t instrument = inTokens[3].empty() ? 0 : FindInstrument(inTokens[3]);
    const std::string bank = browser.BankNameExists(inTokens[2]) ? inTokens[2] : std::string();
    const std::string preset = browser.PresetNameExists(inTokens[1]) ? inTokens[1] : std::string();
    std::vector<std::string> names;
    if (inIndex == 1)
        browser.CompletePresetNames(names, inTokens[1], bank, instrument);
    else if (inIndex == 2)
        browser.CompleteBankNames(names, inTokens[2], preset, instrument);
    else
        browser.CompleteInstrumentNames(names, inTokens[3], preset, bank);
    return stlutils::join("\n", names);
}

std::string RemoteController::IsLoadingPreset(const Tokens&)
{
    JuceVelmoraLib::IPresetManager* manager = mController->GetConsolePresetManager();
    if (manager == nullptr)
        return "Error: no access to preset manager.";
    bool busy = manager->IsPresetLoading() || manager->IsEngineChanging();
    if (const auto* loader = dynamic_cast<const JuceVelmoraLib::AsyncPresetLoader*>(manager->GetPresetLoader()))
        busy = busy || loader->IsBusy();
    if (const auto* presets = dynamic_cast<const JuceVelmoraLib::PresetManager*>(manager))
        busy = busy || presets->GetAsyncLoader().IsBusy();
    return busy ? "true" : "false";
}

std::string RemoteController::SetSmoothPresetTransition(const Tokens& inTokens)
{
    if (inTokens[1] == "on")
    {
        mController->SetSmoothPresetTransition(true);
        return "Successfully enabled smooth preset transition";
    }
    if (inTokens[1] == "off")
    {
        mController->SetSmoothPresetTransition(false);
        return "Successfully disabled smooth preset transition";
    }
    return "Error: invalid parameter, please use 'on' or 'off'";
}

std::string RemoteController::ListAllPresets(const Tokens& inTokens)
{
    return ListPresets(inTokens[1] == "factory_only" ? 0 : 2, "", 0);
}

std::string RemoteController::ListPresetsFiltered(const Tokens& inTokens)
{
    const int origin = inTokens[1] == "user" ? 1 : inTokens[1] == "factory" ? 0 : 2;
    uint32_t instrument = 0;
    if (!inTokens[3].empty())
    {
        instrument = FindInstrumentByTableName(inTokens[3]);
        if (instrument == 0)
            return "Could not find instrument " + inTokens[3];
    }
    return ListPresets(origin, inTokens[2], instrument);
}

std::string RemoteController::GetCurrentPreset(const Tokens& inTokens)
{
    if (inTokens.size() > 1)
        return "Error: You don't need to provide arguments to this command.\n";
    const JuceVelmoraLib::IPresetManager& manager = GetPresetManager();
    const size_t part = inTokens[0] == "get_preset1" ? 1 : inTokens[0] == "get_preset2" ? 2 : 0;
    if (part == 0)
        return manager.mCurrentPresetId.mName + "\n" + manager.mCurrentPresetId.mBank;
    if (manager.mCurrentParts.size() < part)
        return {};
    const JuceVelmoraLib::PresetDataId& id = manager.mCurrentParts[part - 1];
    return id.mName + "\n" + id.mBank;
}

//--- Preset files and banks.

std::string RemoteController::ImportFile(const Tokens& inTokens)
{
    if (inTokens.size() != 2)
        return UsageError("import", true);
    const size_t dot = inTokens[1].rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : inTokens[1].substr(dot);
    JuceVelmoraLib::IPresetManager* manager = mController->GetConsolePresetManager();
    if (manager == nullptr)
        return "Error: no preset manager";
    // A console client reads only what lies in the user's data folder.
    const std::optional<std::filesystem::path> confined = DataFilePath(inTokens[1]);
    if (!confined)
        return OutsideDataFolder("import", inTokens[1]);
    const std::string path = confined->string();
    PresetBrowserController& browser = GetBrowserController();
    auto* playlists = dynamic_cast<JuceVelmoraLib::PlaylistController*>(browser.GetPlaylistController());
    if (playlists != nullptr && extension == playlists->GetPlaylistExtension())
        return playlists->Import(path, {}) ? std::string() : std::string("Error: Couldn't import playlist");
    if (ToLower(extension) == ".syx")
    {
        std::vector<JuceVelmoraLib::PresetData> presets;
        std::error_code error;
        if (std::filesystem::exists(path, error))
        {
            manager->RecordUsageEvent("Preset", "Import Sysex", 1);
            manager->ConvertSysexFile(path, presets, "User");
        }
        return presets.empty() ? std::string("Error: The Sysex file could not be converted.") : std::string();
    }
    try
    {
        manager->RecordUsageEvent("Preset", "Import Files", 1);
        std::vector<JuceVelmoraLib::PresetData> presets;
        std::vector<JuceVelmoraLib::PresetDataId> ids;
        // A preset whose file could not be written is not imported either.
        if (manager->Import(path, presets, ids) && manager->AddPresetsToDataBase(presets, true).empty())
            return {};
    }
    catch (const std::exception&)
    {
    }
    return "Error: An error occured while importing " + inTokens[1];
}

std::string RemoteController::ExportBank(const Tokens& inTokens)
{
    if (inTokens.size() != 3)
        return UsageError("export", true);
    JuceVelmoraLib::IPresetManager* manager = mController->GetConsolePresetManager();
    if (manager == nullptr)
        return "Error: no preset manager";
    // A console client writes only in the user's data folder, and never over a file there.
    const std::optional<std::filesystem::path> confined = DataFilePath(inTokens[2]);
    if (!confined)
        return OutsideDataFolder("export", inTokens[2]);
    const std::string path = confined->string();
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found)
        return "Error: " + path + " is there already: 'export' replaces no file. Remove it, or name another.";
    // As "saveto" and "perf dump" do: a folder named below the data folder is made.
    std::filesystem::create_directories(confined->parent_path(), error);
    PresetBrowserController& browser = GetBrowserController();
    const std::string& bank = inTokens[1];
    std::vector<JuceVelmoraLib::PresetData> presets;
    for (const JuceVelmoraLib::PresetDataId& id : browser.GetPresetsByTypesAndPacks(
             2, bank, 2, "", static_cast<int>(mController->GetProductInstrumentKey()), "", {}, true))
        if (std::optional<JuceVelmoraLib::PresetData> preset = manager->LoadPresetDataFromFile(id))
            presets.push_back(std::move(*preset));
    VLOG("preset", CLog::kInfo, "Exporting bank ", bank, " with ", presets.size(), " presets to -> ", path);
    std::string failure;
    if (manager->ExportPresets(path, presets, {}, failure))
        return "Export ok !";
    return "Error : Something went wrong during the export of bank " + bank + " : " + failure;
}

std::string RemoteController::SaveCurrentPreset(const Tokens&)
{
    JuceVelmoraLib::IPresetManager& manager = GetPresetManager();
    PresetBrowserController& browser = GetBrowserController();
    // The toolbar's own save, as its button does it: the browser's lists follow the saved preset.
    JuceVelmoraLib::IPresetToolbarView* toolbar = browser.GetToolbar();
    if (toolbar == nullptr)
        return "Error: no preset toolbar to save with";
    if (manager.HasInvalidSignature())
        return "Error: the current preset failed its signature check and is not saved";
    toolbar->RequestSave(false, 0);
    return {};
}

std::string RemoteController::SaveCurrentPresetAs(const Tokens& inTokens)
{
    if (inTokens.size() < 3)
        return "Error: incorrect number of arguments in command 'saveas'.\nusage: saveas bank instrument";
    // Both names become folder and file names below the presets folder.
    for (const std::string* name : {&inTokens[1], &inTokens[2]})
        if (!IsSafePathElement(*name))
            return "Error: invalid name '" + *name + "': it must be a single file name";
    JuceVelmoraLib::IPresetManager& manager = GetPresetManager();
    JuceVelmoraLib::PresetData copy = manager.GetCurrentPresetData();
    copy.mId.mBank = inTokens[1];
    copy.mId.mName = inTokens[2];
    if (!manager.SavePresetAsCurrent(copy, 0, 0))
        return "Error: could not save the preset " + inTokens[2] + " in the bank " + inTokens[1];
    return "saved";
}

std::string RemoteController::SaveCurrentPresetTo(const Tokens& inTokens)
{
    if (inTokens[1].empty())
        return "Error: missing argument for command 'saveto'.\nusage: saveto filepath";
    JuceVelmoraLib::IPresetManager& manager = GetPresetManager();
    // A console client writes only in the user's data folder.
    const std::optional<std::filesystem::path> confined = DataFilePath(inTokens[1]);
    if (!confined)
        return OutsideDataFolder("saveto", inTokens[1]);
    if (!manager.WritePresetFile(confined->string(), manager.GetCurrentPresetData()))
        return "Error: could not write the current preset to " + confined->string();
    return {};
}

std::string RemoteController::DeleteBankByName(const Tokens& inTokens)
{
    if (inTokens.size() != 2)
        return "Error: incorrect number of arguments in command 'deletebank'.\n";
    const std::string& bank = inTokens[1];
    if (!IsSafePathElement(bank))
        return "Error: invalid bank name '" + bank + "': it must be a single folder name";
    PresetBrowserController& browser = GetBrowserController();
    if (bank == "Factory" || !browser.DeleteBank(bank))
        return "Error: could not delete bank " + bank;
    return "Deleted bank " + bank;
}

} // namespace Velmora::WrapperLib
