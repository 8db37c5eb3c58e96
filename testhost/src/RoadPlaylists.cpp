#include "RoadKit.h"
#include "RoadSteps.h"

#include <cstdlib>
#include <memory>

namespace VelmoraHost {
namespace {

namespace fs = std::filesystem;

// Places of the 100 % editor: the browser's library tabs and its playlist, the list's second row
// once the wheel has brought back the first rows ("Arp Sequence"; the list opens on the loaded
// preset) and its menu's "Add To Playlist" with the playlist in its sub-menu.
constexpr int kPlaylistsTabX = 168, kPlaylistsTabY = 75;
constexpr int kLiveSetX = 100, kLiveSetY = 135;
constexpr int kArpRowX = 287, kArpRowY = 212;
constexpr int kAddToPlaylistX = 340, kAddToPlaylistY = 347;
constexpr int kAddToLiveSetX = 433;
// The open playlist's rows: the x of the preset names, the song row "Closer" and its presets, as
// the factory playlist lists them with "Arp Sequence" added last.
constexpr int kRowX = 300, kSongRowX = 260;
constexpr int kCloserY = 246, kAcidLineY = 273, kRiserY = 351;
// The second song's second preset once the song was dragged to the top ("Pluck Basic") and the row
// of its copy.
constexpr int kPluckBasicY = 325, kPluckBasicCopyY = 351;
// Dropped at these heights: above "Acid Line", first in its song; above the song "Opener".
constexpr int kFirstInSongY = 264, kFirstSongY = 110;
// The bar's play button and the stage's steps.
constexpr int kStageX = 965;
constexpr int kStagePreviousX = 846, kStageNextX = 897, kStageStepY = 84;
constexpr int kStageNextSongX = 243, kStageNextSongY = 511;
constexpr int kStageCloseX = 957;
constexpr int kStagePresetX = 600, kStageAcidLineY = 232;
// What the user reads: the list's count, the open playlist's rows (below its line of the last
// change, which says when the road ran), and the whole page on stage.
constexpr EditorBox kCountBox{560, 104, 172, 18};
constexpr EditorBox kRowsBox{216, 100, 528, 436};
constexpr EditorBox kStageBox{0, 48, 1000, 492};

// Rows dragged to another place: no parameter moves, the rows' box does.
EditorStep Move(int inX, int inY, int inDy)
{
    EditorStep step = At(EditorStep::kDrop, inX, inY, 0, inDy);
    step.mChanged = {kRowsBox};
    return step;
}

// The library as the first start files it, counted once its population has ended.
EditorStep LibraryListed(const Road& inRoad)
{
    EditorStep step = Look(inRoad.mOptions, kCountBox, "playlists-count-100.png");
    step.mValue = kWaitLookSeconds;
    return step;
}

// One action of the table: what the hand does, whether it loads a preset (the host's values then
// change, once the load has ended), and what the user then reads.
struct Row
{
    const char* mAction;
    std::vector<EditorStep> mSteps;
    bool mLoads = false;
    std::vector<std::pair<EditorBox, const char*>> mLooks;
};

// The rows' steps in one opening of the editor, each row announced, its load waited for and its
// looks taken with the pointer at rest off the editor's controls.
std::vector<EditorStep> StepsOf(const Road& inRoad, juce::AudioPluginInstance& ioInstance,
                                const std::vector<Row>& inRows)
{
    std::vector<EditorStep> steps;
    for (const Row& row : inRows)
    {
        const std::string action = row.mAction;
        auto before = std::make_shared<Values>();
        steps.push_back(Call(
            [&ioInstance, before, action]
            {
                *before = ValuesOf(ioInstance);
                return std::pair<bool, std::string>{true, "row: " + action};
            }));
        steps = steps + row.mSteps;
        if (row.mLoads)
            steps.push_back(Call(
                [&ioInstance, before, action]
                {
                    const bool loaded = WaitForLoad(ioInstance, *before);
                    int count = 0;
                    const std::string seen = Differences(ioInstance, *before, ValuesOf(ioInstance), count);
                    return std::pair<bool, std::string>{loaded, action + " loads a preset: " + seen};
                }));
        steps.push_back(At(EditorStep::kHover, kRestX, kRestY));
        for (const auto& [box, picture] : row.mLooks)
            steps.push_back(Look(inRoad.mOptions, box, picture));
    }
    return steps;
}

} // namespace

// The playlists as a musician works them on the factory's "Live Set", one row of the table per
// action, in one editor: a preset added from the list (which keeps its count: the copy is the
// playlist's own), the playlist opened with its songs and presets in order, a preset loaded from
// it, a preset and a song dragged to other places, then on stage the next preset, the next song,
// the previous preset across the song boundary, a pressed preset and the down arrow, each loaded.
// The host's session restored into a new instance shows the stage as it was left; a new instance
// on the same folders, after the module went, the playlist, in which Ctrl+D duplicates a clicked row;
// the copy Ctrl+clicked into the selection and out again leaves the row selected before, which
// Delete then takes away (the copy stays: the playlist reads as it was left).
void PlaylistsRoad(Road& ioRoad)
{
    // The library as a first start makes it: the factory content and its playlist, nothing else.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data == nullptr || data[0] != '/')
    {
        ioRoad.Check(false, "library", "XDG_DATA_HOME names no folder to start in");
        return;
    }
    std::error_code error;
    fs::remove_all(fs::path(data) / "Velmora" / "Presets", error);
    {
        const Cycle cycle(ioRoad);
        if (!cycle.Loaded())
            return;
        auto instance = ioRoad.Create();
        if (instance == nullptr)
            return;
        const std::vector<Row> rows = {
            {"the library opens",
             {Click(kBrowsePageX, kBarY), At(EditorStep::kHover, kRestX, kRestY), LibraryListed(ioRoad)},
             false,
             {}},
            {"Add To Playlist",
             {At(EditorStep::kWheel, kArpRowX, kArpRowY, 0, -30), At(EditorStep::kRightClick, kArpRowX, kArpRowY),
              At(EditorStep::kHover, kAddToPlaylistX, kAddToPlaylistY), Click(kAddToLiveSetX, kAddToPlaylistY),
              Click(kRestX, kRestY)},
             false,
             {{kCountBox, "playlists-count-100.png"}}},
            {"a playlist opens",
             {Click(kPlaylistsTabX, kPlaylistsTabY), Click(kLiveSetX, kLiveSetY)},
             false,
             {{kRowsBox, "playlists-open-100.png"}}},
            {"a click on a preset row",
             {Click(kRowX, kAcidLineY)},
             true,
             {{kRowsBox, "playlists-loaded-100.png"}, {kToolbarName, "playlists-loaded-name-100.png"}}},
            {"a preset dragged to its song's top",
             {Move(kRowX, kRiserY, kFirstInSongY - kRiserY)},
             false,
             {{kRowsBox, "playlists-preset-moved-100.png"}}},
            {"a song dragged to the top",
             {Move(kSongRowX, kCloserY, kFirstSongY - kCloserY)},
             false,
             {{kRowsBox, "playlists-song-moved-100.png"}}},
            {"the stage opens", {Click(kStageX, kBarY)}, false, {{kStageBox, "playlists-stage-100.png"}}},
            {"the stage's next preset",
             {Click(kStageNextX, kStageStepY)},
             true,
             {{kStageBox, "playlists-stage-next-100.png"}}},
            {"the stage's next song",
             {Click(kStageNextSongX, kStageNextSongY)},
             true,
             {{kStageBox, "playlists-stage-next-song-100.png"}}},
            {"the stage's previous preset, over the song's start",
             {Click(kStagePreviousX, kStageStepY)},
             true,
             {{kStageBox, "playlists-stage-previous-100.png"}}},
            {"a press on a preset on stage",
             {Click(kStagePresetX, kStageAcidLineY)},
             true,
             {{kStageBox, "playlists-stage-pressed-100.png"}}},
            {"the down arrow on stage",
             {Keys(EditorStep::kKey, "Down")},
             true,
             {{kStageBox, "playlists-stage-next-100.png"}}},
            // The toolbar's arrows on stage step the playlist, not the library's list: over the song
            // header to the next song's first preset, and back.
            {"the toolbar's next on stage", {Click(kNextX, kBarY)}, true, {}},
            {"the toolbar's next again", {Click(kNextX, kBarY)}, true, {}},
            {"the toolbar's next, over the next song's start",
             {Click(kNextX, kBarY)},
             true,
             {{kStageBox, "playlists-toolbar-next-song-100.png"},
              {kToolbarName, "playlists-toolbar-next-song-name-100.png"}}},
            {"the toolbar's previous, back over the song's start", {Click(kPreviousX, kBarY)}, true, {}},
            {"the toolbar's previous again", {Click(kPreviousX, kBarY)}, true, {}},
            {"the toolbar's previous to the preset stepped from",
             {Click(kPreviousX, kBarY)},
             true,
             {{kStageBox, "playlists-stage-next-100.png"}, {kToolbarName, "playlists-toolbar-back-name-100.png"}}},
            {"the stage closes",
             {Click(kStageCloseX, kStageStepY)},
             false,
             {{kRowsBox, "playlists-stage-closed-100.png"}}},
        };
        ioRoad.Open(*instance, "playlists", StepsOf(ioRoad, *instance, rows));

        // The host's session, saved there, opens in a new instance on stage where it was left.
        const juce::MemoryBlock state = StateOf(*instance);
        auto restored = ioRoad.Create();
        if (restored == nullptr)
            return;
        restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        const std::vector<Row> again = {
            {"the restored session's stage",
             {Click(kStageX, kBarY)},
             false,
             {{kStageBox, "playlists-stage-next-100.png"}}},
        };
        ioRoad.Open(*restored, "restored", StepsOf(ioRoad, *restored, again));
        restored->releaseResources();
        instance->releaseResources();
    }
    const Cycle cycle(ioRoad);
    if (!cycle.Loaded())
        return;
    auto instance = ioRoad.Create();
    if (instance == nullptr)
        return;
    const std::vector<Row> rows = {
        {"the library opens again",
         {Click(kBrowsePageX, kBarY), At(EditorStep::kHover, kRestX, kRestY), LibraryListed(ioRoad)},
         false,
         {}},
        {"the playlist opens again",
         {Click(kPlaylistsTabX, kPlaylistsTabY), Click(kLiveSetX, kLiveSetY)},
         false,
         {{kRowsBox, "playlists-new-instance-100.png"}}},
        {"a preset row duplicated with Ctrl+D",
         {Click(kRowX, kPluckBasicY), Keys(EditorStep::kKey, "Control_L+d")},
         false,
         {{kRowsBox, "playlists-duplicated-100.png"}}},
        {"the copy Ctrl+clicked in and out again, then Delete and Ok",
         {ClickWith(kRowX, kPluckBasicCopyY, "Control_L"), ClickWith(kRowX, kPluckBasicCopyY, "Control_L"),
          Keys(EditorStep::kKey, "Delete"), Click(kDeleteOkX, kDeleteOkY)},
         false,
         {{kRowsBox, "playlists-new-instance-100.png"}}},
    };
    ioRoad.Open(*instance, "new instance", StepsOf(ioRoad, *instance, rows));
    instance->releaseResources();
}

} // namespace VelmoraHost
