// The browser's sides alone: a playlist side a population task may hold outlives its replacement
// until the task ends, and the owner's end lets the tags side go before the playlist side.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserSides.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/NeutralBrowserSides.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;

namespace {

// Each side writes its name into the shared record as it goes.
struct RecordedPlaylists : Testing::NeutralPlaylistSide
{
    RecordedPlaylists(std::string inName, std::vector<std::string>& ioGone) : mName(std::move(inName)), mGone(ioGone) {}
    ~RecordedPlaylists() override { mGone.push_back(mName); }
    std::string mName;
    std::vector<std::string>& mGone;
};

struct RecordedTags : Testing::NeutralTagsSide
{
    explicit RecordedTags(std::vector<std::string>& ioGone) : mGone(ioGone) {}
    ~RecordedTags() override { mGone.push_back("tags"); }
    std::vector<std::string>& mGone;
};

} // namespace

TEST(BrowserSides, APlaylistSideTheTaskMayHoldOutlivesItsReplacementUntilTheTaskEnds)
{
    std::vector<std::string> gone;
    BrowserSides sides;
    EXPECT_EQ(sides.GetPlaylists(), nullptr);
    EXPECT_EQ(sides.GetPopulationPlaylists(), nullptr);

    sides.SetPlaylists(std::make_unique<RecordedPlaylists>("first", gone), false);
    BrowserPlaylistSide* first = sides.GetPlaylists();
    sides.BeginTask();
    sides.SetPlaylists(std::make_unique<RecordedPlaylists>("second", gone), true);
    sides.SetPlaylists(std::make_unique<RecordedPlaylists>("third", gone), true);
    EXPECT_TRUE(gone.empty()) << "the task may still hold them";
    EXPECT_EQ(sides.GetPopulationPlaylists(), first) << "the task goes on with the side it started with";
    EXPECT_EQ(static_cast<RecordedPlaylists*>(sides.GetPlaylists())->mName, "third");

    sides.EndTask();
    EXPECT_EQ(gone, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(sides.GetPopulationPlaylists(), sides.GetPlaylists());

    // Without a task a replaced side goes at once.
    sides.SetPlaylists(std::make_unique<RecordedPlaylists>("fourth", gone), false);
    EXPECT_EQ(gone.back(), "third");
}

TEST(BrowserSides, TheOwnersEndLetsTheTagsSideGoBeforeThePlaylistSide)
{
    std::vector<std::string> gone;
    BrowserSides sides;
    sides.SetPlaylists(std::make_unique<RecordedPlaylists>("current", gone), false);
    sides.BeginTask();
    sides.SetPlaylists(std::make_unique<RecordedPlaylists>("newer", gone), true);
    sides.SetTags(std::make_unique<RecordedTags>(gone));
    sides.SetContextMenu(std::make_unique<BrowserContextMenuSide>());

    sides.Release();
    EXPECT_EQ(gone, (std::vector<std::string>{"current", "tags", "newer"}));
    EXPECT_EQ(sides.GetPlaylists(), nullptr);
    EXPECT_EQ(sides.GetTags(), nullptr);
    EXPECT_EQ(sides.GetPopulationPlaylists(), nullptr);
    EXPECT_NE(sides.GetContextMenu(), nullptr) << "the context menu side stays with its owner";
}
