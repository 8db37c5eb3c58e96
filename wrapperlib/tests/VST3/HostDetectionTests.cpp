#include "VST3/BaseController.h"
#include "VST3/HostDetection.h"
#include "VelmoraProcessor/ProcessDataManager.h"

#include <gtest/gtest.h>

using namespace Velmora::WrapperLib;

namespace {

TEST(HostDetection, CodeFromTheExecutablePath)
{
    struct Case
    {
        const char* mPath;
        const char* mBundleName;
        uint32_t mCode;
    };
    const Case cases[] = {
        {"/Applications/Ableton Live 8.1/Live.app/Contents/MacOS/Live", "", 3},
        // No "Live 8." in the path; the file name "Live" matches the general rule.
        {"/Applications/Ableton Live 8 Suite.app/Contents/MacOS/Live", "", 4},
        {"/opt/Ableton Live 6.0.1/bin/live", "", 1},
        {"/opt/Steinberg/Cubase 6.5/Cubase 6.5", "", 25},
        {"/opt/Steinberg/Cubase 10/Cubase 10", "", 27},
        {"/opt/Steinberg/Nuendo 4/nuendo 4", "", 29},
        {"/usr/bin/FL Studio", "", 15},
        // Any "fl" in the file name counts as FL when nothing before it matched.
        {"/usr/local/bin/Reflow", "", 15},
        {"/usr/bin/reaper", "", 21},
        // "Studio One" is sought in the whole path.
        {"/opt/PreSonus/Studio One 5/bin/studio", "", 38},
        {"/opt/Tracktion 3/bin/tracktion", "", 39},
        {"/opt/tools/Waveform 12", "", 47},
        {"/opt/Velmora/Tessary V2", "", 9},
        {"/opt/tessary v2/run", "", 0},
        {"/usr/bin/bitwig-studio", "", 10},
        {"/usr/bin/carla", "", 0},
        {"", "", 0},
        // Inside the system's Audio Unit service the application using it is named by the bundle.
        {"/System/Library/Frameworks/AudioToolbox.framework/XPCServices/AUHostingServiceXPC.xpc/"
         "Contents/MacOS/AUHostingServiceXPC",
         "GarageBand", 16},
        {"/x/auhostingservicexpc", "Logic Pro X", 7},
        {"/x/auhostingservicexpc", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetHostNameOf(c.mPath, c.mBundleName), c.mCode) << c.mPath;
}

TEST(HostDetection, TheTestProgramIsNoKnownHost)
{
    // The test executable's name is chosen not to look like a host ("fl" would make it FL).
    EXPECT_EQ(GetHostName(), 0u);
}

// Once the host is known the bridge's switches follow it: Digital Performer turns the first off,
// Live run directly turns the second on; Live inside a wrapper and any other host change nothing.
TEST(HostDetection, TheBridgeSwitchesFollowTheHost)
{
    struct Case
    {
        uint32_t mCode;
        bool mPlainHost;
        bool mFirst;
        bool mSecond;
    };
    const Case cases[] = {
        {0, true, true, false}, {14, true, false, false}, {14, false, false, false}, {1, true, true, true},
        {4, true, true, true},  {4, false, true, false},  {5, true, true, false},    {22, true, true, false},
    };
    for (const Case& c : cases)
    {
        ProcessDataManager bridge;
        BaseController::AdaptBridgeToHost(&bridge, c.mCode, c.mPlainHost);
        EXPECT_EQ(bridge.GetHostCompatibility(ProcessDataManager::kFirstHostCompatibility), c.mFirst)
            << "host " << c.mCode << " plain " << c.mPlainHost;
        EXPECT_EQ(bridge.GetHostCompatibility(ProcessDataManager::kSecondHostCompatibility), c.mSecond)
            << "host " << c.mCode << " plain " << c.mPlainHost;
    }
    BaseController::AdaptBridgeToHost(nullptr, 14, true);
}

} // namespace
