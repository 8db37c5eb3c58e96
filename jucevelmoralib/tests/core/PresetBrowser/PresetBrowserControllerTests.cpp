#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"
#include "jucevelmoralib/src/presets/UserPresets/UserPresetsWidgets.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {
namespace {

TEST(PresetBrowserControllerTest, HooksGiveTheirDefaults)
{
    PresetBrowserController controller("db.db3", nullptr, {"Tessary"});
    const PresetData preset;
    const std::vector<std::pair<const char*, std::function<bool()>>> hooks = {
        {"OnHardwareBrowseStep", [&] { return controller.OnHardwareBrowseStep(1) == 0; }},
        {"SelectPartFromHardware", [&] { return !controller.SelectPartFromHardware(1, 127); }},
        {"SelectPart", [&] { return controller.SelectPart(0); }},
        {"OnPartReloaded", [&] { return controller.OnPartReloaded(2) == 0; }},
        {"IsInfoRefreshAllowed", [&] { return controller.IsInfoRefreshAllowed(); }},
        {"IsUserPresetAllowed", [&] { return controller.IsUserPresetAllowed(preset.mId); }},
        {"GetControlledPart", [&] { return controller.GetControlledPart() == 0; }},
        {"IsEditingRefused", [&] { return !controller.IsEditingRefused(); }},
        {"IsStageViewShown", [&] { return !controller.IsStageViewShown(); }},
        {"GetPlaylistController", [&] { return controller.GetPlaylistController() == nullptr; }},
        {"hooks without effect",
         [&]
         {
             controller.OnHardwarePartMode(2);
             controller.OnPresetLoaded(true);
             controller.OnDatabasePopulated();
             controller.OnHardwarePartButton1(true);
             controller.OnHardwarePartButton2(false);
             controller.OnPresetLoadRequested("/presets/x");
             controller.OnResultSelectionMoved();
             controller.OnPresetDataLoaded(preset);
             controller.NotifyPresetLoaded(0);
             controller.SetStageViewShown(true);
             controller.RefreshBrowserView(); // no panel registered
             return !controller.IsStageViewShown();
         }},
    };
    for (const auto& [name, holds] : hooks)
        EXPECT_TRUE(holds()) << name;
}

// The plain refresh reselects the current preset; the result view's reload hands its two flags on.
TEST(PresetBrowserControllerTest, RefreshFiresTheRegisteredPanelOnlyWithItsFlags)
{
    PresetBrowserController controller("", nullptr, {});
    std::vector<std::pair<bool, bool>> refreshed;
    controller.SetBrowserPanelRefresh([&](bool inReselect, bool inReport)
                                      { refreshed.emplace_back(inReselect, inReport); });
    controller.RefreshBrowserView();
    controller.ReloadResultView(false, true);
    controller.ReloadResultView(true, false);
    controller.SetBrowserPanelRefresh({});
    controller.RefreshBrowserView();
    controller.ReloadResultView(false, false);
    EXPECT_EQ(refreshed, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {true, false}}));
}

TEST(PresetBrowserControllerTest, KeepsItsModeFlagsAndMidiControllerName)
{
    PresetBrowserController controller("/data/db.db3", nullptr, {"Tessary", "Other"});
    EXPECT_EQ(controller.GetDatabasePath(), "/data/db.db3");
    EXPECT_EQ(controller.GetInstrumentNames(), (std::vector<std::string>{"Tessary", "Other"}));
    EXPECT_FALSE(controller.IsPopulationStarted());
    controller.Init(1, true, 0);
    EXPECT_TRUE(controller.IsPopulationStarted());

    for (const int mode : {1, 2, 0})
    {
        controller.SetMode(mode, false);
        EXPECT_EQ(controller.GetMode(), mode);
    }
    controller.SetMode(3, false);
    controller.SetMode(-1, false);
    EXPECT_EQ(controller.GetMode(), 0) << "modes beyond 0..2 are ignored";

    EXPECT_FALSE(controller.mStateRestored);
    EXPECT_FALSE(controller.mDatabaseExistedBefore);
    controller.SetHardwareControllerName("Keys 61");
    EXPECT_EQ(controller.GetHardwareControllerName(), "Keys 61");
}

class RecordingLoader : public PresetLoader
{
public:
    using PresetLoader::PresetLoader;
    void RequestLoad(const PresetToLoadInfo& inInfo) override { mRequests.push_back(inInfo); }
    std::vector<PresetToLoadInfo> mRequests;
};

TEST(PresetBrowserControllerTest, LoadRequestsTakePathsBelowThePresetsFolderAndWaitForTheInfoPanel)
{
    Velmora::Testing::TempFolder folder;
    IPresetManager manager;
    auto owned = std::make_unique<RecordingLoader>(manager);
    RecordingLoader& loader = *owned;
    manager.SetPresetLoader(std::move(owned));
    PresetBrowserController controller((folder.Path() / "db.db3").string(), &manager, {"Tessary V2"});
    controller.Initialize(false, false, false);
    const std::string library = controller.GetModel()->mPresetsFolder;
    const std::string pad = library + "/Tessary V2/User/Mine/Pad";
    std::filesystem::create_directories(library + "/Tessary V2/User/Mine");
    std::ofstream(pad) << "x";

    const struct
    {
        int32_t mSlot;
        std::string mPath;
        std::string mRequested;
    } cases[] = {
        {0, pad, pad},
        {0, "Tessary V2/User/Mine/Pad", pad},
        {0, "/Tessary V2/Playlists/Live/Intro/0000-0000-0000-0000/Pad",
         library + "/Tessary V2/Playlists/Live/Intro/0000-0000-0000-0000/Pad"},
        {1, "", ""}, // removes that part
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mPath);
        loader.mRequests.clear();
        ASSERT_TRUE(controller.LoadPresetFromPath(true, c.mSlot, c.mPath, 3, 0));
        ASSERT_EQ(loader.mRequests.size(), 1u);
        EXPECT_EQ(loader.mRequests[0].mPresetPath, c.mRequested);
        EXPECT_EQ(loader.mRequests[0].mSlot, static_cast<uint32_t>(c.mSlot));
        EXPECT_EQ(loader.mRequests[0].mReadOptions, 1) << "the bit of value 2 is cleared";
    }

    loader.mRequests.clear();
    EXPECT_FALSE(controller.LoadPresetFromPath(true, 0, "", 3, 0));
    Velmora::Testing::LogCapture log;
    manager.SetChangingPresetInfo(true);
    EXPECT_FALSE(controller.LoadPresetFromPath(true, 0, pad, 3, 0));
    EXPECT_TRUE(log.Contains("Do not load the preset when we changed its info through the info panel"));
    manager.SetChangingPresetInfo(false);
    EXPECT_TRUE(loader.mRequests.empty());
    EXPECT_TRUE(controller.LoadPresetFromPath(true, 0, pad, 3, 0));
}

// The hardware's "My Playlists" follows the playlists: with the last one deleted it goes, and a level
// browsed inside it goes back to the root.
TEST(PresetBrowserControllerTest, TheHardwarePlaylistsBranchGoesWithTheLastPlaylist)
{
    juce::MessageManager::getInstance();
    Velmora::Testing::TempFolder folder;
    IPresetManager manager;
    auto owned = std::make_unique<PresetBrowserController>((folder.Path() / "db.db3").string(), &manager,
                                                           std::vector<std::string>{"Tessary V2"});
    PresetBrowserController& controller = *owned;
    manager.SetPresetBrowserController(std::move(owned));
    // The plug-in's playlists and tags, as the edit controller installs them.
    InstallBrowserSides(controller, manager);
    controller.Initialize(false, false, false);
    auto* made = dynamic_cast<JuceVelmoraLib::PlaylistController*>(controller.GetPlaylistController());
    ASSERT_NE(made, nullptr);
    JuceVelmoraLib::PlaylistController& playlists = *made;
    const auto branch = [&]() -> const BrowseNode*
    {
        for (const auto& child : controller.GetBrowseRoot().mChildren)
            if (child->mName == "My Playlists")
                return child.get();
        return nullptr;
    };
    const auto childNames = [](const BrowseNode& inNode)
    {
        std::vector<std::string> names;
        for (const auto& child : inNode.mChildren)
            names.push_back(child->mName);
        return names;
    };

    std::string error;
    for (std::string name : {"Gig", "Rehearsal"})
        ASSERT_TRUE(playlists.CreatePlaylist(name, error, false, {})) << error;
    ASSERT_NE(branch(), nullptr);
    EXPECT_EQ(childNames(*branch()), (std::vector<std::string>{"Gig", "Rehearsal"}));

    ASSERT_TRUE(playlists.DeletePlaylist("Gig"));
    ASSERT_NE(branch(), nullptr);
    EXPECT_EQ(childNames(*branch()), std::vector<std::string>{"Rehearsal"});

    // The hardware browses the last playlist's level when it is deleted.
    controller.SetCurrentFilterCategory(static_cast<int32_t>(BrowseNodeKind::MyPlaylists), false);
    ASSERT_EQ(controller.GetCurrentBrowseNode(), branch());
    ASSERT_TRUE(playlists.DeletePlaylist("Rehearsal"));
    EXPECT_EQ(branch(), nullptr) << "no deleted playlist is offered";
    EXPECT_EQ(controller.GetCurrentBrowseNode(), &controller.GetBrowseRoot());
    Velmora::Testing::RunPostedMessages();
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
