#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"

#include "jucevelmoralib/src/Preset/PresetData.h"

#include <gtest/gtest.h>

#include <functional>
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
        {"hooks without effect", [&] {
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

TEST(PresetBrowserControllerTest, RefreshFiresTheRegisteredPanelOnly)
{
    PresetBrowserController controller("", nullptr, {});
    int refreshed = 0;
    controller.SetBrowserPanelRefresh([&] { ++refreshed; });
    controller.RefreshBrowserView();
    controller.SetBrowserPanelRefresh({});
    controller.RefreshBrowserView();
    EXPECT_EQ(refreshed, 1);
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
    controller.SetMidiControllerName("Keys 61");
    EXPECT_EQ(controller.GetMidiControllerName(), "Keys 61");
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
