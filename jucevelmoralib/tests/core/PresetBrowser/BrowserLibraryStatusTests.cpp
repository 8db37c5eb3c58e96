// The library's status alone: the write refusal a user meets for each state of the folder, the
// start-up's notice taken once, and a full disk told once however many threads meet it.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora::JuceVelmoraLib;

TEST(BrowserLibraryStatus, AWriteIsRefusedWithoutAFolderOrOnceTheFolderIsReadOnly)
{
    using Notice = BrowserLibraryStatus::Notice;
    struct Case
    {
        const char* mName;
        std::string mFolder;
        bool mWritable;
        std::optional<Notice> mRefusal;
    };
    const Case cases[] = {
        {"writable", "/data/Presets", true, std::nullopt},
        {"read-only", "/data/Presets", false,
         Notice{"Read-only Preset Folder",
                "The preset cannot be liked: the preset folder /data/Presets cannot be written."}},
        {"no folder", "", true,
         Notice{"No Preset Folder", "The preset cannot be liked: there is no folder for your presets."}},
        {"no folder, read-only", "", false,
         Notice{"No Preset Folder", "The preset cannot be liked: there is no folder for your presets."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        BrowserLibraryStatus status;
        EXPECT_TRUE(status.IsWritable()) << "writable until found otherwise";
        status.SetWritable(c.mWritable);
        EXPECT_EQ(status.GetWriteRefusal(c.mFolder, "The preset cannot be liked"), c.mRefusal);
    }
}

TEST(BrowserLibraryStatus, TheStartUpsNoticesAreTakenOnceInTheirOrderAndAFullDiskToldOnce)
{
    BrowserLibraryStatus status;
    EXPECT_EQ(status.GetState(), BrowserLibraryStatus::State::kNone);
    using Notices = std::vector<BrowserLibraryStatus::Notice>;
    EXPECT_EQ(status.TakeReport(), Notices{});
    status.Report({"Preset Library", "rebuilt"});
    status.Report({"Preset Library", "disk full"});
    status.Report({"Preset Library", "rebuilt"});
    EXPECT_EQ(status.TakeReport(), (Notices{{"Preset Library", "rebuilt"}, {"Preset Library", "disk full"}}))
        << "each in its order, once";
    EXPECT_EQ(status.TakeReport(), Notices{});

    // The task and the message thread may both meet the full disk.
    std::atomic<int> claims{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back(
            [&]
            {
                for (int attempt = 0; attempt < 100; ++attempt)
                    claims += status.ClaimNoSpaceNotice() ? 1 : 0;
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(claims.load(), 1);
}
