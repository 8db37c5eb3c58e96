// The sound preview player's audio blocks under the real-time guard: a preview that fades in, plays
// and fades out copies its sound out without allocating, locking or writing.

#include "GuardedRun.h"

#include "VelmoraProcessor/PresetPreviewPlayer.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using Velmora::Testing::GuardCounts;
using Velmora::Testing::RealtimeGuard;
using Velmora::Testing::RunGuarded;
using Velmora::WrapperLib::PresetPreviewPlayer;

TEST(PreviewRealtime, APreviewFadesInPlaysAndFadesOutWithoutAllocatingOrLocking)
{
    ASSERT_TRUE(RealtimeGuard::IsActive());
    const juce::ScopedJuceInitialiser_GUI juce;
    constexpr int kBlock = 64;
    PresetPreviewPlayer player;
    bool finished = false;
    player.SetFinishedCallback([&] { finished = true; });
    player.Prepare(kBlock, 48000.0);
    player.SetUrl(std::string("file://") + VELMORA_PREVIEW_TONE);
    player.Play(true);
    ASSERT_TRUE(player.WaitForOpening(5000));
    player.CollectFinished();

    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    float* outputs[] = {left.data(), right.data()};
    GuardCounts counts;
    float peak = 0.0f;
    // 0.3 s of sound at 48 kHz, then the fade-out from the controller's timer.
    for (int block = 0; block < 300 && !finished; ++block)
    {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        RunGuarded(counts, [&] { player.RenderNextBlock(outputs, 2, kBlock); });
        for (float sample : left)
            peak = std::max(peak, std::abs(sample));
        if (block == 250)
            player.Play(false);
        player.CollectFinished();
    }
    EXPECT_GT(peak, 0.3f) << "the left channel is a sine at half scale";
    EXPECT_TRUE(finished);
    EXPECT_EQ(counts.mAllocations, 0u);
    EXPECT_EQ(counts.mLocks, 0u);
    EXPECT_EQ(counts.mWrites, 0u);
}
