// The sound preview player over a small MP3 file (wrapperlib/tests/data/preview).

#include "VelmoraProcessor/PresetPreviewPlayer.h"

#include "ProcessingTestSupport.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/TestData.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using ::testing::Contains;
using ::testing::StartsWith;
using Velmora::Testing::RealtimeLogCapture;
using Velmora::Testing::TempFolder;
using Velmora::WrapperLib::PresetPreviewPlayer;

namespace {

constexpr int kBlock = 256;
constexpr double kRate = 44100.0;

std::filesystem::path ToneFile()
{
    return Velmora::Testing::TestDataFolder() / "preview" / "tone.mp3";
}

std::string FileUrl(const std::filesystem::path& inPath)
{
    return "file://" + std::filesystem::absolute(inPath).string();
}

// A player prepared for the host, playing the URL.
void Start(PresetPreviewPlayer& ioPlayer, const std::string& inUrl)
{
    ioPlayer.Prepare(kBlock, kRate);
    ioPlayer.SetUrl(inUrl);
    ioPlayer.Play(true);
    ASSERT_TRUE(ioPlayer.WaitForOpening(5000));
    ioPlayer.CollectFinished();
}

// The file decoded and resampled as the player does, without fades.
std::vector<float> Reference(int inChannel, int inSamples)
{
    juce::MP3AudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(new juce::FileInputStream(juce::File(ToneFile().string())), true));
    juce::AudioFormatReaderSource source(reader.release(), true);
    juce::ResamplingAudioSource resampler(&source, false, 2);
    resampler.setResamplingRatio(1.0);
    resampler.prepareToPlay(kBlock, kRate);
    juce::AudioBuffer<float> buffer(2, inSamples);
    juce::AudioSourceChannelInfo info(&buffer, 0, inSamples);
    resampler.getNextAudioBlock(info);
    return std::vector<float>(buffer.getReadPointer(inChannel), buffer.getReadPointer(inChannel) + inSamples);
}

} // namespace

// The sound fades in over 24 audio blocks, one gain step a block whatever the block size (the
// fade's 0.5 ms counted in steps at 48 kHz), and out the same way; one output channel takes both of
// the file's channels at half gain.
TEST(PresetPreviewPlayer, FadesOverTwentyFourBlocksAndMixesIntoMonoAtHalfGain)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PresetPreviewPlayer stereo;
    PresetPreviewPlayer mono;
    Start(stereo, FileUrl(ToneFile()));
    Start(mono, FileUrl(ToneFile()));
    constexpr int kFadeBlocks = 24;
    constexpr int kSmall = 32;
    constexpr int kSteady = 4;
    const int total = kSmall * kFadeBlocks + kBlock * kSteady + kSmall * kFadeBlocks;
    std::vector<float> left(static_cast<size_t>(total), 0.0f);
    std::vector<float> right(left.size(), 0.0f);
    std::vector<float> single(left.size(), 0.0f);
    const std::vector<float> reference = Reference(0, total);
    int at = 0;
    // One block of the two players; the stereo one's left channel is checked against the file
    // at the block's gain.
    const auto render = [&](int inSamples, float inGain)
    {
        float* stereoAt[] = {left.data() + at, right.data() + at};
        float* monoAt[] = {single.data() + at};
        stereo.RenderNextBlock(stereoAt, 2, inSamples);
        mono.RenderNextBlock(monoAt, 1, inSamples);
        EXPECT_NEAR(stereo.GetGain(), inGain, 1e-5f) << at;
        for (int i = at; i < at + inSamples; ++i)
            ASSERT_NEAR(left[static_cast<size_t>(i)], reference[static_cast<size_t>(i)] * inGain, 1e-4f) << i;
        at += inSamples;
    };

    for (int block = 0; block < kFadeBlocks; ++block)
        render(kSmall, static_cast<float>(block + 1) / kFadeBlocks);
    EXPECT_EQ(stereo.GetGain(), 1.0f);
    for (int block = 0; block < kSteady; ++block)
        render(kBlock, 1.0f);
    EXPECT_TRUE(stereo.IsPlaying());
    float peak = 0.0f;
    for (int i = 0; i < at; ++i)
    {
        peak = std::max(peak, std::abs(left[static_cast<size_t>(i)]));
        ASSERT_NEAR(single[static_cast<size_t>(i)],
                    0.5f * (left[static_cast<size_t>(i)] + right[static_cast<size_t>(i)]), 1e-5f)
            << i;
    }
    EXPECT_GT(peak, 0.3f) << "the left channel is a sine at half scale";

    // The fade-out, then silence; the collection then frees the source and tells the owner.
    bool finished = false;
    stereo.SetFinishedCallback([&] { finished = true; });
    stereo.Play(false);
    mono.Play(false);
    for (int block = 0; block < kFadeBlocks; ++block)
    {
        EXPECT_TRUE(stereo.IsPlaying()) << block;
        render(kSmall, 1.0f - static_cast<float>(block + 1) / kFadeBlocks);
    }
    EXPECT_EQ(stereo.GetGain(), 0.0f);
    EXPECT_FALSE(stereo.IsPlaying());
    stereo.CollectFinished();
    EXPECT_TRUE(finished);
}

// Played at the host's rate, also when it changes in the middle of the sound: the rest plays at the
// new rate from where it was, neither at the old pace nor from the start. The 0.3 s file then ends
// after the decoder's delay (1,105 samples of the file, some 0.025 s).
TEST(PresetPreviewPlayer, PlaysAtTheHostRate)
{
    struct Case
    {
        const char* mName;
        double mStartRate;
        int mSwitchBlock; // -1: no change
        double mNewRate;
        // Where the file's sound ends, in seconds of the file: the samples after the switch count at
        // the new rate.
        double mEndLow;
        double mEndHigh;
    };
    const Case cases[] = {
        {"at 48 kHz", 48000.0, -1, 0.0, 0.3, 0.344},
        {"44.1 kHz, then 96 kHz", kRate, 20, 96000.0, 0.3, 0.345},
    };
    const juce::ScopedJuceInitialiser_GUI juce;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        PresetPreviewPlayer player;
        player.Prepare(kBlock, c.mStartRate);
        player.SetUrl(FileUrl(ToneFile()));
        player.Play(true);
        ASSERT_TRUE(player.WaitForOpening(5000));
        player.CollectFinished();
        std::vector<float> left(kBlock);
        std::vector<float> right(kBlock);
        float* outputs[] = {left.data(), right.data()};
        int lastSounding = -1;
        for (int block = 0; block < 150; ++block)
        {
            if (block == c.mSwitchBlock)
                player.Prepare(kBlock, c.mNewRate);
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            player.RenderNextBlock(outputs, 2, kBlock);
            for (int i = 0; i < kBlock; ++i)
                if (std::abs(left[static_cast<size_t>(i)]) > 0.05f)
                    lastSounding = block * kBlock + i;
        }
        const int before = std::max(c.mSwitchBlock, 0) * kBlock;
        const double played = before / c.mStartRate;
        const double rate = c.mSwitchBlock < 0 ? c.mStartRate : c.mNewRate;
        EXPECT_GT(lastSounding, before + static_cast<int>((c.mEndLow - played) * rate));
        EXPECT_LT(lastSounding, before + static_cast<int>((c.mEndHigh - played) * rate));
    }
}

// A stream that opens but holds no MP3 samples: reported with its status code, nothing plays.
TEST(PresetPreviewPlayer, AStreamWithoutSamplesIsReported)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    RealtimeLogCapture capture({"web"});
    TempFolder folder;
    const std::filesystem::path path = folder.Path() / "silence.mp3";
    std::ofstream(path) << "not an mp3 stream";
    PresetPreviewPlayer player;
    Start(player, FileUrl(path));
    std::vector<float> left(kBlock, 0.0f);
    std::vector<float> right(kBlock, 0.0f);
    float* outputs[] = {left.data(), right.data()};
    player.RenderNextBlock(outputs, 2, kBlock);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(left, std::vector<float>(kBlock, 0.0f));
    EXPECT_THAT(capture.MessagesIn("web"),
                Contains("Cannot read audio stream from url " + FileUrl(path) + " | Error code: -1"));
}

// A stop asked for while the stream is still being opened, with the host's blocks going on, is kept:
// the sound opened afterwards is never played.
TEST(PresetPreviewPlayer, AStopBeforeTheStreamHasOpenedIsKept)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PresetPreviewPlayer player;
    player.Prepare(kBlock, kRate);
    player.SetUrl(FileUrl(ToneFile()));
    player.Play(true);
    player.Play(false);
    std::vector<float> left(kBlock, 0.0f);
    std::vector<float> right(kBlock, 0.0f);
    float* outputs[] = {left.data(), right.data()};
    player.RenderNextBlock(outputs, 2, kBlock);
    ASSERT_TRUE(player.WaitForOpening(5000));
    player.CollectFinished();
    float peak = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        player.RenderNextBlock(outputs, 2, kBlock);
        for (float sample : left)
            peak = std::max(peak, std::abs(sample));
        player.CollectFinished();
    }
    EXPECT_EQ(peak, 0.0f);
    EXPECT_FALSE(player.IsPlaying());

    // A new start plays again.
    player.Play(true);
    ASSERT_TRUE(player.WaitForOpening(5000));
    player.CollectFinished();
    for (int block = 0; block < 40; ++block)
        player.RenderNextBlock(outputs, 2, kBlock);
    EXPECT_TRUE(player.IsPlaying());
}

// The sound goes on when the host gives a block without output channels: a fade still takes its 24
// blocks, and a stop still ends the preview and tells the owner.
TEST(PresetPreviewPlayer, AStopEndsThePreviewInBlocksWithoutChannels)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PresetPreviewPlayer player;
    bool finished = false;
    player.SetFinishedCallback([&] { finished = true; });
    Start(player, FileUrl(ToneFile()));
    for (int block = 0; block < 30; ++block)
        player.RenderNextBlock(nullptr, 0, kBlock);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.GetGain(), 1.0f);
    player.Play(false);
    for (int block = 0; block < 24; ++block)
        player.RenderNextBlock(nullptr, 0, kBlock);
    EXPECT_FALSE(player.IsPlaying());
    player.CollectFinished();
    EXPECT_TRUE(finished);
}

// Started again while the last preview fades out: the owner is not told to stop its timer when that
// fade ends, since the new sound is only handed to the audio thread by a later collection; it
// plays, and its own end is told.
TEST(PresetPreviewPlayer, AStartDuringTheFadeOutKeepsTheOwnersTimer)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PresetPreviewPlayer player;
    int finished = 0;
    player.SetFinishedCallback([&] { ++finished; });
    Start(player, FileUrl(ToneFile()));
    std::vector<float> left(kBlock, 0.0f);
    std::vector<float> right(kBlock, 0.0f);
    float* outputs[] = {left.data(), right.data()};
    for (int block = 0; block < 30; ++block)
        player.RenderNextBlock(outputs, 2, kBlock);
    player.Play(false);
    player.Play(true);
    for (int block = 0; block < 24; ++block)
        player.RenderNextBlock(outputs, 2, kBlock);
    player.CollectFinished();
    EXPECT_EQ(finished, 0);

    ASSERT_TRUE(player.WaitForOpening(5000));
    player.CollectFinished();
    float peak = 0.0f;
    for (int block = 0; block < 30; ++block)
    {
        std::fill(left.begin(), left.end(), 0.0f);
        player.RenderNextBlock(outputs, 2, kBlock);
        for (float sample : left)
            peak = std::max(peak, std::abs(sample));
        player.CollectFinished();
    }
    EXPECT_GT(peak, 0.3f);
    player.Play(false);
    for (int block = 0; block < 24; ++block)
        player.RenderNextBlock(outputs, 2, kBlock);
    player.CollectFinished();
    EXPECT_EQ(finished, 1);
}
