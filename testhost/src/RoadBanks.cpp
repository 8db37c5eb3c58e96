#include "RoadKit.h"
#include "RoadSteps.h"

namespace fs = std::filesystem;

namespace VelmoraHost {
namespace {

// The browse page of the 100 % editor (1000 x 640): the side panel's BANKS tiles, two to a row.
constexpr int kBanksTabX = 168, kFilterTabY = 101;
constexpr int kLeftTileX = 61, kRightTileX = 149;
constexpr int kTileRowY[] = {130, 157, 184, 211, 238};
// The save popup: the bank field and Save.
constexpr int kSaveX = 746;
constexpr int kSaveBankX = 400, kSaveBankY = 329;
constexpr int kSaveButtonX = 623, kSaveButtonY = 439;
// The bank menu below a tile: its first entry, its second.
constexpr int kMenuX = 90, kMenuFirstDy = 21, kMenuSecondDy = 37;
// The delete confirmation's Ok.
constexpr int kConfirmOkX = 623, kConfirmOkY = 364;
constexpr int kQuietX = 500, kQuietY = 628;

constexpr EditorBox kSide{8, 56, 200, 380};
constexpr EditorBox kList{220, 96, 520, 236};
constexpr EditorBox kInfo{752, 56, 240, 200};
constexpr EditorBox kConfirm{320, 252, 360, 136};

EditorStep Wait(int inMilliseconds, const std::string& inWhat)
{
    return Call(
        [inMilliseconds, inWhat]
        {
            WaitFor(std::chrono::milliseconds(inMilliseconds));
            return std::pair<bool, std::string>{true, "waited for " + inWhat};
        });
}

// The folders that hold a file named inName, by their names.
std::string FoldersOf(const std::string& inName)
{
    std::string folders;
    for (const fs::path& file : FilesNamed(inName))
        folders += (folders.empty() ? "" : ", ") + file.parent_path().filename().string();
    return folders;
}

// Folders of the program data named inName.
size_t FoldersNamed(const std::string& inName)
{
    size_t found = 0;
    std::error_code error;
    if (const char* data = std::getenv("XDG_DATA_HOME"))
        for (fs::recursive_directory_iterator it(data, error), end; !error && it != end; it.increment(error))
            found += it->is_directory(error) && it->path().filename().string() == inName ? 1 : 0;
    return found;
}

// The preset inPreset is one file, in a folder named inBank, and no folder is named inGone.
EditorStep SavedIn(const std::string& inPreset, const std::string& inBank, const std::string& inGone)
{
    return Call(
        [inPreset, inBank, inGone]
        {
            const std::vector<fs::path> files = FilesNamed(inPreset);
            const bool held = files.size() == 1 && files[0].parent_path().filename() == inBank &&
                              (inGone.empty() || FoldersNamed(inGone) == 0);
            return std::pair<bool, std::string>{held, std::to_string(files.size()) + " file(s) named \"" + inPreset +
                                                          "\" in [" + FoldersOf(inPreset) + "], " +
                                                          std::to_string(inGone.empty() ? 0 : FoldersNamed(inGone)) +
                                                          " folder(s) named \"" + inGone + "\""};
        });
}

// No file named inPreset is left, nor any folder of the given names.
EditorStep Gone(const std::string& inPreset, const std::vector<std::string>& inFolders)
{
    return Call(
        [inPreset, inFolders]
        {
            size_t folders = 0;
            for (const std::string& folder : inFolders)
                folders += FoldersNamed(folder);
            const size_t files = FilesNamed(inPreset).size();
            return std::pair<bool, std::string>{files == 0 && folders == 0,
                                                std::to_string(files) + " file(s) named \"" + inPreset + "\", " +
                                                    std::to_string(folders) + " folder(s) of the bank's names"};
        });
}

using Row = LookRow;

std::vector<EditorStep> Steps(const Road& inRoad, const std::vector<Row>& inRows)
{
    return LookRowSteps(inRoad, inRows, "browser-banks-", kQuietX, kQuietY);
}

} // namespace

// The bank tiles' menu as a musician meets it: a preset saved into a new bank, whose tile's menu
// renames the bank (typed) and then deletes it (confirmed); the presets' files follow on disk. The
// factory's banks open no menu.
void BanksRoad(Road& ioRoad)
{
    const Cycle cycle(ioRoad);
    if (!cycle.Loaded())
        return;
    auto instance = ioRoad.Create();
    if (instance == nullptr)
        return;
    const std::vector<Row> table = {
        {"BANKS lists the library's banks",
         {Click(kBrowsePageX, kBarY), Click(kBanksTabX, kFilterTabY)},
         {{kSide, "first"}}},
        // Nothing to rename or delete in what the product ships: no menu, and no tile looks chosen.
        {"a right click on Factory and a Control-click on Atmospheres open no menu",
         {At(EditorStep::kRightClick, kLeftTileX, kTileRowY[3]), Wait(500, "a menu"),
          ClickWith(kLeftTileX, kTileRowY[0], "Control_L"), Wait(500, "a menu")},
         {{kSide, "first"}}},
        {"Save As into a new bank",
         {Click(kSaveX, kBarY), Wait(600, "the name field's focus"), Keys(EditorStep::kType, "Road Pad"),
          Click(kSaveBankX, kSaveBankY), Keys(EditorStep::kKey, "Control_L+a"), Keys(EditorStep::kType, "Road Bank"),
          Click(kSaveButtonX, kSaveButtonY), Wait(1500, "the save"), SavedIn("Road Pad", "Road Bank", "")},
         {{kSide, "saved"}}},
        {"a right click on the new bank's tile shows its menu",
         {At(EditorStep::kRightClick, kLeftTileX, kTileRowY[3]), Wait(500, "the menu")},
         {{kSide, "menu"}}},
        {"Rename bank, the new name typed over the old",
         {Click(kMenuX, kTileRowY[3] + kMenuSecondDy), Wait(500, "the name popup"),
          Keys(EditorStep::kKey, "Control_L+a"), Keys(EditorStep::kType, "Road Renamed"),
          Keys(EditorStep::kKey, "Return"), Wait(1500, "the renaming"),
          SavedIn("Road Pad", "Road Renamed", "Road Bank")},
         {{kSide, "renamed"}, {kInfo, "renamed-info"}}},
        {"the renamed bank's tile lists its preset", {Click(kLeftTileX, kTileRowY[3])}, {{kList, "renamed-rows"}}},
        {"a Control-click on it, Delete bank, asks first",
         {ClickWith(kLeftTileX, kTileRowY[3], "Control_L"), Wait(500, "the menu"),
          Click(kMenuX, kTileRowY[3] + kMenuFirstDy), Wait(500, "the confirmation")},
         {{kConfirm, "confirm"}}},
        {"Ok deletes the bank and its preset",
         {Click(kConfirmOkX, kConfirmOkY), Wait(1500, "the deletion"), Gone("Road Pad", {"Road Bank", "Road Renamed"})},
         {{kSide, "first"}, {kList, "deleted-rows"}}},
    };
    ioRoad.Open(*instance, "banks", Steps(ioRoad, table));

    instance->releaseResources();
}

} // namespace VelmoraHost
