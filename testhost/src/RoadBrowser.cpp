#include "RoadKit.h"
#include "RoadSteps.h"

#include <fstream>

namespace VelmoraHost {
namespace {

// The browse page of the 100 % editor (1000 x 640) and the top bar's preset controls, as a hand
// reaches them.
constexpr int kHeartX = 720, kSaveX = 746;
constexpr int kFiltersTabX = 48, kTagsTabX = 108, kSideTabY = 75;
constexpr int kLikedX = 100, kLikedY = 103, kGrayTagY = 290;
constexpr int kHeaderY = 151, kNameTitleX = 275, kTypeTitleX = 430, kThirdMenuX = 670;
constexpr int kBankChoiceX = 693, kBankChoiceY = 187;
constexpr int kSearchX = 480, kSearchY = 81;
// The first subtype the suggestions of "lead" offer: "Solo Lead", whose one preset is "Classic Saw Lead".
constexpr int kFirstSubtypeX = 350, kSubtypeRowY = 141;
constexpr int kChipX = 258, kChipY = 112;
constexpr int kRowX = 300, kListMiddleY = 350;
constexpr int kCopyToBankX = 350, kCopyToBankY = 373;
// Its sub-menu's last entry, "+ New Bank", below the user's banks.
constexpr int kNewBankX = 462, kNewBankY = 405;
// The wheel over a word of the edit sets (the gaps between the words let the wheel through).
constexpr int kEditInfoX = 966, kEditInfoY = 68, kEditSetsX = 871, kEditSetsY = 459;
// A right click on the preset information under its comment, and the menu's "Delete Preset".
constexpr int kInfoMenuX = 770, kInfoMenuY = 430;
constexpr int kDeletePresetX = 810, kDeletePresetY = 476;
// The settings menu's "Sound Designer Mode", below "About" once the mode is offered.
constexpr int kSoundDesignerX = 820, kSoundDesignerY = 234;
// The BANKS tiles of the user's bank and of the one "+ New Bank" made, and their menu's "Rename bank"
// (the menu opens at the pointer); the name popup over the page.
constexpr int kBanksTabX = 168, kFilterTabY = 101;
constexpr int kUserTileX = 61, kUserTileY = 211, kLiveTileX = 149, kLiveTileY = 184;
constexpr int kRenameDx = 29, kRenameDy = 37;
constexpr EditorBox kRenamePopup{320, 242, 360, 156};
// Where the resting pointer shows nothing: the empty status line.
constexpr int kQuietX = 500, kQuietY = 628;

// What the user perceives: the count with the chips, the column titles and the first rows; the
// top bar's name and heart; the side panel; the search field with its suggestions; the row's menu
// with its "Copy To Bank" sub-menu; the information panel.
constexpr EditorBox kList{220, 96, 520, 236};
constexpr EditorBox kRows{228, 172, 500, 360};
constexpr EditorBox kName{528, 11, 175, 26};
constexpr EditorBox kHeart{708, 11, 24, 24};
constexpr EditorBox kSide{8, 56, 200, 380};
constexpr EditorBox kSuggestions{228, 60, 504, 104};
constexpr EditorBox kRowMenu{300, 205, 210, 225};
constexpr EditorBox kInfo{752, 56, 240, 480};
constexpr EditorBox kEditSets{756, 390, 232, 140};
constexpr EditorBox kInfoMenu{760, 420, 240, 220};
constexpr EditorBox kQuestion{310, 250, 380, 140};
// The third column's title alone: a rebuild starts the list over, and the column chosen is what stays.
constexpr EditorBox kThirdTitle{560, 141, 120, 20};

using Row = LookRow;

std::vector<EditorStep> Steps(const Road& inRoad, const std::vector<Row>& inRows)
{
    return LookRowSteps(inRoad, inRows, "browser-table-", kQuietX, kQuietY);
}

// The step that also needs the box to look otherwise once it has run (a heart lit or put out).
EditorStep Changing(EditorStep inStep, const EditorBox& inBox)
{
    inStep.mChanged = {inBox};
    return inStep;
}

EditorStep Key(const std::string& inName)
{
    return Keys(EditorStep::kKey, inName);
}

EditorStep Type(const std::string& inText)
{
    return Keys(EditorStep::kType, inText);
}

// A popup's name field takes the keys half a second after the popup opens.
EditorStep NameFieldFocus()
{
    return Call(
        []
        {
            WaitFor(std::chrono::milliseconds(600));
            return std::pair<bool, std::string>{true, "waited for the name field's focus"};
        });
}

// A look at a field being typed into: the first picture that matches, whichever phase of its blink
// the caret is in.
EditorStep CaretBlinking(EditorStep inLook)
{
    inLook.mValue = kWaitLookSeconds;
    return inLook;
}

// A preset of that name is filed in the user's bank of that name, among the folders it is filed in.
EditorStep FiledInUserBank(const std::string& inPreset, const std::string& inBank)
{
    return Call(
        [inPreset, inBank]
        {
            std::string folders;
            bool filed = false;
            for (const std::filesystem::path& file : FilesNamed(inPreset))
            {
                const std::string folder = file.parent_path().filename().string();
                folders += (folders.empty() ? "\"" : ", \"") + folder + "\"";
                filed = filed || (folder == inBank && file.parent_path().parent_path().filename() == "User");
            }
            return std::pair<bool, std::string>{filed, "\"" + inPreset + "\" filed in " + folders};
        });
}

// The host's values now, for a load that follows to be waited for.
EditorStep Remember(juce::AudioPluginInstance& ioInstance, Values& outValues)
{
    return Call(
        [&ioInstance, &outValues]
        {
            outValues = ValuesOf(ioInstance);
            return std::pair<bool, std::string>{true, "the host's values kept"};
        });
}

// Once a load from inBefore has ended, the probe note as the instance plays it: heard at its pitch,
// and not as inOther.
EditorStep Note(juce::AudioPluginInstance& ioInstance, const Values& inBefore, const juce::AudioBuffer<float>& inOther,
                const std::string& inWhat)
{
    return Call(
        [&ioInstance, &inBefore, &inOther, inWhat]
        {
            if (!WaitForLoad(ioInstance, inBefore))
                return std::pair<bool, std::string>{false, inWhat + ": no preset loaded"};
            const juce::AudioBuffer<float> note = PlayProbeNote(ioInstance);
            const std::string unheard = ProbeNoteUnheard(note, ioInstance);
            const bool other = !BitIdentical(note, inOther);
            return std::pair<bool, std::string>{unheard.empty() && other,
                                                inWhat + (unheard.empty() ? ": heard at its pitch" : ": " + unheard) +
                                                    (other ? ", not as Init" : ", as Init")};
        });
}

// The file that offers the sound designer's mode, and says whether it is on.
std::filesystem::path SoundDesignMarker()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    return data != nullptr ? std::filesystem::path(data) / "Velmora" / "sounddesignmode.txt" : std::filesystem::path();
}

// Once the pick has switched the mode (the marker says so) and the editor's rebuild has had its time.
EditorStep SoundDesignerMode(char inOn)
{
    return Call(
        [inOn]
        {
            WaitFor(std::chrono::milliseconds(1500));
            std::ifstream file(SoundDesignMarker());
            char first = 0;
            const bool switched = file.get(first) && first == inOn;
            return std::pair<bool, std::string>{switched,
                                                std::string("Sound Designer Mode ") +
                                                    (switched ? (inOn == '1' ? "on" : "off") : "not switched")};
        });
}

} // namespace

// The BROWSE page and the top bar's preset controls as a table, one row per control and action,
// driven as a hand drives them over the preset library a first start leaves (with one liked preset
// of the user's own, "My Lead"): the rows listed and their count, the chips, the heart, the name in
// the top bar, the sound of a note. One editor session holds the rows that need no new instance; a
// new instance on the same folders then shows what was kept.
void BrowserRoad(Road& ioRoad)
{
    const Cycle cycle(ioRoad);
    if (!cycle.Loaded())
        return;
    // The mode offered, and off: its switch rebuilds the editor.
    {
        std::error_code error;
        std::filesystem::create_directories(SoundDesignMarker().parent_path(), error);
        std::ofstream(SoundDesignMarker(), std::ios::binary | std::ios::trunc) << '0';
    }
    auto instance = ioRoad.Create();
    if (instance == nullptr)
        return;
    const juce::AudioBuffer<float> init = PlayProbeNote(*instance);
    Values beforeSuggestion;
    const std::vector<Row> table = {
        {"browse", {Click(kBrowsePageX, kBarY)}, {{kList, "all"}, {kName, "name-init"}}},
        {"the top bar's heart likes the loaded preset",
         {Changing(Click(kHeartX, kBarY), kHeart)},
         {{kHeart, "heart-liked"}}},
        // The click left the keyboard with the top bar; the pointer rests on the status line.
        {"Ctrl+L un-likes it, the pointer elsewhere",
         {Changing(Key("Control_L+l"), kHeart)},
         {{kHeart, "heart-unliked"}}},
        {"and Ctrl+L likes it again", {Changing(Key("Control_L+l"), kHeart)}, {{kHeart, "heart-liked"}}},
        {"TAGS › Liked lists the liked presets alone",
         {Click(kTagsTabX, kSideTabY), Click(kLikedX, kLikedY)},
         {{kList, "liked"}, {kSide, "tags"}}},
        {"a colour tag lists its presets", {Click(kLikedX, kGrayTagY)}, {{kList, "gray"}}},
        {"FILTERS lists every preset again", {Click(kFiltersTabX, kSideTabY)}, {{kList, "all"}}},
        {"the TYPE title sorts by type", {Click(kTypeTitleX, kHeaderY)}, {{kList, "by-type"}}},
        {"the NAME title sorts by name, then the other way",
         {Click(kNameTitleX, kHeaderY), Click(kNameTitleX, kHeaderY)},
         {{kList, "by-name-descending"}}},
        {"the NAME title once more: A to Z", {Click(kNameTitleX, kHeaderY)}, {{kList, "by-name"}}},
        {"the wheel scrolls the rows under the titles",
         {Changing(At(EditorStep::kWheel, kRowX, kListMiddleY, 0, 6), kRows)},
         {{kList, "wheel-down"}}},
        {"and back to the first rows", {Changing(At(EditorStep::kWheel, kRowX, kListMiddleY, 0, -12), kRows)}, {}},
        {"typing in the search field suggests types and subtypes",
         {Click(kSearchX, kSearchY), Type("lead")},
         {{kSuggestions, "suggestions"}}},
        {"a subtype suggestion filters, shows its chip and loads the first preset",
         {Remember(*instance, beforeSuggestion), Click(kFirstSubtypeX, kSubtypeRowY),
          Note(*instance, beforeSuggestion, init, "the note")},
         {{kList, "subtype"}, {kName, "name-classic-saw-lead"}, {kSide, "subtypes"}}},
        {"the chip removes its filter", {Click(kChipX, kChipY)}, {{kList, "chip-removed"}}},
        {"Save As takes the typing at once over a darkened page", {Click(kSaveX, kBarY)}, {{kSide, "save-darkened"}}},
        {"typed name and Return save the preset", {Type("My Pad"), Key("Return")}, {{kName, "name-my-pad"}}},
        {"the saved preset is a file of the user's",
         {Call(
             []
             {
                 const size_t files = FilesNamed("My Pad").size();
                 return std::pair<bool, std::string>{files == 1, std::to_string(files) + " file(s) named \"My Pad\""};
             })},
         {}},
        {"Copy To Bank offers the user's banks and a new one",
         {At(EditorStep::kRightClick, kRowX, kSecondRowY), At(EditorStep::kHover, kCopyToBankX, kCopyToBankY)},
         {}},
        {"the menu, seen, closes with a click beside it",
         {Look(ioRoad.mOptions, kRowMenu, "browser-table-copy-to-bank-100.png"), Click(kQuietX, kQuietY)},
         {}},
        {"the information panel keeps three rows of styles above the comment",
         {Click(kSearchX, kSearchY), Type("Reese"), Key("Escape"), Click(kRowX, kSecondRowY)},
         {{kInfo, "info"}}},
        {"in edit mode the words to choose from scroll",
         {Click(kEditInfoX, kEditInfoY), Changing(At(EditorStep::kWheel, kEditSetsX, kEditSetsY, 0, 3), kEditSets)},
         {{kInfo, "info-edit-scrolled"}}},
        {"the edit ends", {Click(kEditInfoX, kEditInfoY)}, {}},
        // Last: under the test's display, which has no window manager, the first click after a pick
        // in a menu reaches no field.
        {"the third column's menu shows the bank",
         {Click(kThirdMenuX, kHeaderY), Click(kBankChoiceX, kBankChoiceY)},
         {{kList, "bank-column"}}},
        // The settings menu's mode switch rebuilds the editor, which keeps the column chosen.
        {"Sound Designer Mode on: the third column still shows the bank",
         {Click(kSettingsMenuX, kSettingsMenuY), Click(kSoundDesignerX, kSoundDesignerY), SoundDesignerMode('1')},
         {{kThirdTitle, "third-column-bank"}}},
        {"and off again: still the bank",
         {Click(kSettingsMenuX, kSettingsMenuY), Click(kSoundDesignerX, kSoundDesignerY), SoundDesignerMode('0')},
         {{kThirdTitle, "third-column-bank"}}},
    };
    ioRoad.Open(*instance, "table", Steps(ioRoad, table));
    instance->releaseResources();
    instance.reset();

    // A new instance on the same folders, as the next track of a session: it opens with Init, whose
    // like it shows; the heart then puts it out, and the liked presets are the user's own alone. Last,
    // one of the user's presets is deleted from its information's menu.
    auto next = ioRoad.Create();
    if (next == nullptr)
        return;
    const std::vector<Row> kept = {
        {"the new instance shows Init liked", {}, {{kName, "name-init"}, {kHeart, "heart-liked"}}},
        {"its heart un-likes Init", {Changing(Click(kHeartX, kBarY), kHeart)}, {{kHeart, "heart-unliked"}}},
        {"TAGS › Liked lists the user's liked preset alone",
         {Click(kBrowsePageX, kBarY), Click(kTagsTabX, kSideTabY), Click(kLikedX, kLikedY)},
         {{kList, "liked-kept"}}},
        // The page's "Liked" is no tag: the key tags nothing (and logs nothing), the preset stays liked.
        {"Delete on the liked page leaves the picked preset liked and listed",
         {Click(kRowX, kFirstRowY), Key("Delete")},
         {{kList, "liked-delete"}}},
        {"the saved preset is listed",
         {Click(kFiltersTabX, kSideTabY), Click(kSearchX, kSearchY), Type("My Pad"), Key("Escape")},
         {{kList, "my-pad"}}},
        {"the user's presets: both listed, the saved one loaded",
         {Click(kSearchX, kSearchY), Key("BackSpace"), Key("BackSpace"), Key("BackSpace"), Key("BackSpace"),
          Key("Escape"), Click(kRowX, kSecondRowY)},
         {{kList, "my-both"}, {kName, "name-my-pad"}}},
        // The information follows the preset the top bar steps to, and so does the menu's deletion.
        {"the top bar's previous loads the other", {Click(kPreviousX, kBarY)}, {{kName, "name-my-lead"}}},
        {"a right click on its information offers Delete Preset",
         {At(EditorStep::kRightClick, kInfoMenuX, kInfoMenuY)},
         {{kInfoMenu, "preset-menu-user"}}},
        {"Delete Preset asks first", {Click(kDeletePresetX, kDeletePresetY)}, {{kQuestion, "delete-question"}}},
        // The deleted row's place is the other preset's, which loads.
        {"Ok deletes the preset's file and row, and loads the preset in its place",
         {Click(kDeleteOkX, kDeleteOkY),
          Call(
              []
              {
                  const size_t lead = FilesNamed("My Lead").size(), pad = FilesNamed("My Pad").size();
                  return std::pair<bool, std::string>{lead == 0 && pad == 1,
                                                      std::to_string(lead) + " file(s) named \"My Lead\", " +
                                                          std::to_string(pad) + " named \"My Pad\""};
              })},
         {{kList, "my-lead-deleted"}, {kName, "name-my-pad"}}},
        // The saved preset copied into a new bank named with characters beyond the letters.
        {"+ New Bank files the preset under the name as typed",
         {At(EditorStep::kRightClick, kRowX, kFirstRowY), At(EditorStep::kHover, kCopyToBankX, kCopyToBankY),
          Click(kNewBankX, kNewBankY), NameFieldFocus(), Key("Control_L+a"), Type("Live #1 + Dub"), Key("Return"),
          FiledInUserBank("My Pad", "Live #1 + Dub")},
         {{kList, "new-bank"}}},
        // The bank's name comes into the rename field as it is, whatever the field took the time
        // before: confirmed untouched, the bank keeps it.
        {"Rename bank on User, left with Escape",
         {Click(kBanksTabX, kFilterTabY), At(EditorStep::kRightClick, kUserTileX, kUserTileY),
          Click(kUserTileX + kRenameDx, kUserTileY + kRenameDy), NameFieldFocus(), Key("Escape")},
         {}},
        {"Rename bank on the new bank offers its name whole, and Return keeps it",
         {At(EditorStep::kRightClick, kLiveTileX, kLiveTileY), Click(kLiveTileX + kRenameDx, kLiveTileY + kRenameDy),
          NameFieldFocus(), CaretBlinking(Look(ioRoad.mOptions, kRenamePopup, "browser-table-rename-live-100.png")),
          Key("Return"), NameFieldFocus(), FiledInUserBank("My Pad", "Live #1 + Dub")},
         {{kSide, "banks-live"}}},
    };
    ioRoad.Open(*next, "new instance", Steps(ioRoad, kept));
    next->releaseResources();
}

} // namespace VelmoraHost
