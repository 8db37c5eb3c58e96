// Whether each slot's editor shows, as the message thread sets it and the engine feedback reads it.

#include "VST3/EditorVisibility.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Velmora::WrapperLib;

TEST(EditorVisibility, EachSlotKeepsItsOwnFlagAndASlotBeyondTheThreeNeverShows)
{
    EditorVisibility visibility;
    visibility.Show(1, true);
    EXPECT_FALSE(visibility.IsShown(0));
    EXPECT_TRUE(visibility.IsShown(1));
    EXPECT_TRUE(visibility.IsVisible(1)) << "shown is visible to the engine feedback";
    EXPECT_FALSE(visibility.IsShown(2));

    visibility.SetVisible(2, true);
    EXPECT_TRUE(visibility.IsShown(2));
    visibility.SetVisible(2, false);
    EXPECT_FALSE(visibility.IsShown(2));
    visibility.Show(1, false);
    EXPECT_FALSE(visibility.IsVisible(1));

    visibility.SetVisible(3, true);
    EXPECT_FALSE(visibility.IsShown(3));
    EXPECT_FALSE(visibility.IsVisible(3));
}

// The engine feedback reads on its own thread while the editor comes and goes (the sanitizer job
// checks the reads).
TEST(EditorVisibilityThread, ReadOnAnotherThreadWhileTheEditorComesAndGoes)
{
    EditorVisibility visibility;
    std::atomic<bool> done{false};
    std::thread reader(
        [&]
        {
            while (!done.load())
                (void)visibility.IsVisible(0);
        });
    for (int round = 0; round < 1000; ++round)
        visibility.Show(0, round % 2 == 0);
    done = true;
    reader.join();
    EXPECT_FALSE(visibility.IsShown(0));
}
