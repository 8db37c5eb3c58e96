#include "jucevelmoralib/src/presets/PresetBrowser/BankSubMenu.h"

#include "basictools/CLog.h"
#include "basictools/SafeInput.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kProductKey = 13;
constexpr int kMaxBankNameLength = 256;
// A bank name is checked once entered, so the field refuses no character as it is typed.
constexpr std::string_view kAnyCharacter;
// The skin's icon font: a private-use character.
constexpr const char* kNewBankIcon = "\xEE\xA8\x92";

int CollectNames(void* ioNames, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns >= 1 && inTexts[0] != nullptr)
        static_cast<std::vector<std::string>*>(ioNames)->emplace_back(inTexts[0]);
    return 0;
}

void ShowRefusal(MessagePopup* ioPopup, const std::string& inMessage)
{
    if (ioPopup == nullptr)
        return;
    ioPopup->SetPopupType(IMessagePopup::kErrorKind);
    if (ioPopup->mTitle != nullptr)
        ioPopup->mTitle->SetText("Cannot create bank");
    ioPopup->SetMessage(inMessage);
    ioPopup->FitToMessage(inMessage);
    ioPopup->Show();
}

} // namespace

bool OnNewBankName(PresetBrowserController& ioController, const std::vector<std::string>& inPaths,
                   MessagePopup* inMessagePopup, const std::string& inName)
{
    if (const int32_t code = GetNameValidity(inName); code != kNameValid)
    {
        ShowRefusal(inMessagePopup, GetNameValidityMessage("bank", code));
        return false;
    }
    // The bank folder lies directly inside "User".
    if (!IsSafePathElement(inName))
    {
        ShowRefusal(inMessagePopup, "");
        return false;
    }
    PresetBrowserModel* model = ioController.GetModel();
    if (model == nullptr)
        return false;
    // Called by the popup: an error is shown, never let into the message loop.
    try
    {
        const fs::path folder =
            fs::path(model->mPresetsFolder) / GetInstrumentNameFromKey(kProductKey, true) / "User" / inName;
        std::error_code error;
        const fs::file_status status = fs::status(folder, error);
        if (fs::exists(status) && !fs::is_directory(status))
            throw std::runtime_error("Cannot create pack: Path already exists and is not a directory");
        // A folder kept after its bank's row was purged (all its presets deleted) is made a user
        // bank again: without the row, its copies would become factory presets.
        if (!fs::exists(status) || !ioController.IsExistingBank(inName))
        {
            fs::create_directories(folder);
            model->GetOrAddPack(inName, false);
            ioController.UpdateSmartFilledControllers(true);
            ioController.RefreshActiveFilters();
            ioController.filterPresetList(true, true);
        }
        ioController.CopyPresetsToBank(inName, inPaths);
        return true;
    }
    catch (const std::exception& inError)
    {
        VLOG("preset", CLog::kError, "[OnNewBankName] ", inError.what());
        ShowRefusal(inMessagePopup, inError.what());
    }
    return false;
}

void OpenNewBankInput(PresetBrowserController& ioController, const std::vector<std::string>& inPaths,
                      MessagePopup* inMessagePopup, TextInputPopup& ioTextInputPopup)
{
    PresetBrowserController* controller = &ioController;
    ioTextInputPopup.Setup([controller, inPaths, inMessagePopup](const std::string& inName)
                           { return OnNewBankName(*controller, inPaths, inMessagePopup, inName); },
                           "New bank", "New bank", kNewBankIcon, kMaxBankNameLength, kAnyCharacter);
    ioTextInputPopup.Show();
}

juce::PopupMenu GetBanksSubMenu(PresetBrowserController& ioController, const std::vector<std::string>& inPaths,
                                MessagePopup* inMessagePopup, TextInputPopup* inTextInputPopup)
{
    std::vector<std::string> banks;
    if (PresetBrowserModel* model = ioController.GetModel())
    {
        model->GetDatabase().execute("SELECT name FROM Packs WHERE factory = 0", CollectNames, &banks);
        // A user bank is a folder of the user's presets. A playlist's copies of presets are filed
        // under banks named by their identifiers, which hold no such folder: no bank to copy into.
        const fs::path user = fs::path(model->mPresetsFolder) / GetInstrumentNameFromKey(kProductKey, true) / "User";
        std::erase_if(banks,
                      [&](const std::string& inBank)
                      {
                          std::error_code error;
                          return !IsSafePathElement(inBank) || !fs::is_directory(user / inBank, error);
                      });
    }
    juce::PopupMenu menu;
    PresetBrowserController* controller = &ioController;
    for (const std::string& bank : banks)
    {
        juce::PopupMenu::Item item(ToJuceText(bank));
        item.setAction([controller, bank, inPaths] { controller->CopyPresetsToBank(bank, inPaths); });
        menu.addItem(std::move(item));
    }
    juce::PopupMenu::Item newBank("+ New Bank");
    newBank.setAction(
        [controller, inPaths, inMessagePopup, inTextInputPopup]
        {
            if (inTextInputPopup != nullptr)
                OpenNewBankInput(*controller, inPaths, inMessagePopup, *inTextInputPopup);
        });
    menu.addItem(std::move(newBank));
    return menu;
}

MenuEntryNode BrowserContextMenus::GetResultListSubMenu(std::optional<int> /*inRow*/, int /*inRowNumber*/)
{
    return {};
}

MenuEntryNode BrowserContextMenus::GetBanksSubMenu(const std::vector<std::string>& inPaths,
                                                   MessagePopup* inMessagePopup, TextInputPopup* inTextInputPopup)
{
    MenuEntryNode menus;
    menus.mSubMenus.emplace("Copy To Bank",
                            JuceVelmoraLib::GetBanksSubMenu(mController, inPaths, inMessagePopup, inTextInputPopup));
    return menus;
}

BrowserContextMenus& GetContextMenus(PresetBrowserController& ioController)
{
    if (auto* side = dynamic_cast<BrowserContextMenus*>(ioController.GetContextMenuSide()))
        return *side;
    auto side = std::make_unique<BrowserContextMenus>(ioController);
    BrowserContextMenus& made = *side;
    ioController.SetContextMenuSide(std::move(side));
    return made;
}

} // namespace Velmora::JuceVelmoraLib
