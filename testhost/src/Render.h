#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace VelmoraHost {

// The host blocks of a render, each at most the declared size (the largest the instance was
// prepared for): the declared size throughout; a list of sizes in order, its last one repeated (a
// host's export starts 768 and 256 under a declared 1024); or sizes drawn from 1 to the declared
// one, from a fixed seed, so that every run plays the same blocks.
class HostBlocks
{
public:
    explicit HostBlocks(int inDeclared) : mDeclared(inDeclared) {}
    HostBlocks(int inDeclared, std::vector<int> inSizes) : mDeclared(inDeclared), mSizes(std::move(inSizes)) {}
    static HostBlocks Random(int inDeclared);

    int Declared() const noexcept { return mDeclared; }
    // The next block's size.
    int Next();
    // Every note-off comes alone in a block without samples just before the block it falls in, as
    // a host's flush or transport stop sends the releases.
    void SetReleasesApart(bool inApart) noexcept { mReleasesApart = inApart; }
    bool ReleasesApart() const noexcept { return mReleasesApart; }

private:
    int mDeclared;
    bool mReleasesApart = false;
    std::vector<int> mSizes;
    size_t mNext = 0;
    bool mRandom = false;
    std::mt19937 mRandomSizes;
};

struct RenderResult
{
    juce::AudioBuffer<float> mAudio; // two channels: the main output's first two
    double mFirstBlockMs = 0.0;
    int mOutputChannels = 0; // what the plug-in's main output has
};

// Plays a sequence (seconds) through a prepared instance in host blocks of inBlockSize, each
// event at its own sample inside its block, then inTailSeconds more. inBeforeBlock, when given, is
// called before each block with the block's first sample (a host's pacing).
RenderResult Render(juce::AudioPluginInstance& ioInstance, const juce::MidiMessageSequence& inSequence,
                    double inSampleRate, int inBlockSize, double inTailSeconds,
                    const std::function<void(juce::int64)>& inBeforeBlock = {});
// The same in the host blocks given.
RenderResult Render(juce::AudioPluginInstance& ioInstance, const juce::MidiMessageSequence& inSequence,
                    double inSampleRate, HostBlocks inBlocks, double inTailSeconds,
                    const std::function<void(juce::int64)>& inBeforeBlock = {});

// How a host plays its blocks: the conditions under which what depends on timing (a preset load's
// end, a restore, an editor opening, a first start) must still come out as a user expects.
enum class Pace
{
    kFast,     // back to back on the calling thread, no message handled meanwhile (an offline bounce)
    kRealTime, // each block at its time on an audio thread while the host's loop runs
    kPauses,   // as kRealTime, the audio thread stalling before its first block and now and then
    kLoaded,   // as kRealTime, a busy thread on every core meanwhile (a loaded machine)
};
inline constexpr Pace kPaces[] = {Pace::kFast, Pace::kRealTime, Pace::kPauses, Pace::kLoaded};

// "fast", "real time", "pauses", "loaded"; and back from those names with "-" for the blank
// ("real-time"; false for another name).
std::string PaceName(Pace inPace);
bool ParsePace(const std::string& inName, Pace& outPace);

// The host's loop run for so many milliseconds (the plug-in's messages and timers come with it).
using HostLoop = std::function<void(int)>;

// Render at a pace; with any but kFast the calling thread runs inLoop until the audio thread ends.
RenderResult RenderPaced(juce::AudioPluginInstance& ioInstance, const juce::MidiMessageSequence& inSequence,
                         double inSampleRate, int inBlockSize, double inTailSeconds, Pace inPace,
                         const HostLoop& inLoop);

// A busy thread on every core while it lives (for kLoaded, and a loaded machine elsewhere).
class MachineLoad
{
public:
    MachineLoad();
    ~MachineLoad();
    MachineLoad(const MachineLoad&) = delete;
    MachineLoad& operator=(const MachineLoad&) = delete;

private:
    std::atomic<bool> mStop{false};
    std::vector<std::thread> mThreads;
};

// Silent blocks played at the pace on an audio thread of their own while it lives: as a host's audio
// device runs on while the user works (kRealTime, kPauses, kLoaded), or as it bounces a project
// offline (kFast: back to back).
class BackgroundPlayback
{
public:
    BackgroundPlayback(juce::AudioPluginInstance& ioInstance, Pace inPace);
    ~BackgroundPlayback();
    BackgroundPlayback(const BackgroundPlayback&) = delete;
    BackgroundPlayback& operator=(const BackgroundPlayback&) = delete;

    // Runs the host's loop until the first blocks have played (the plug-in then sees a host that
    // plays); false when none came within a generous limit.
    bool WaitUntilPlaying(const HostLoop& inLoop) const;

private:
    std::atomic<bool> mStop{false};
    std::atomic<int> mBlocks{0};
    std::unique_ptr<MachineLoad> mLoad;
    std::thread mAudio;
};

} // namespace VelmoraHost
