#include "Render.h"

#include "Phrase.h"

#include <algorithm>
#include <chrono>

namespace VelmoraHost {

namespace {

using Clock = std::chrono::steady_clock;

// The pauses of Pace::kPauses: before the first block, and then after every half second of blocks.
constexpr auto kFirstPause = std::chrono::milliseconds(250);
constexpr auto kLaterPause = std::chrono::milliseconds(150);
constexpr double kPauseEverySeconds = 0.5;

// Waits until a block is due at the pace; the clock starts at the first call.
class Pacer
{
public:
    Pacer(Pace inPace, double inSampleRate) : mPace(inPace), mSampleRate(inSampleRate) {}

    void BeforeBlock(juce::int64 inStartSample)
    {
        if (mPace == Pace::kFast)
            return;
        if (mPace == Pace::kPauses)
        {
            const auto every = static_cast<juce::int64>(kPauseEverySeconds * mSampleRate);
            if (!mStarted)
                std::this_thread::sleep_for(kFirstPause);
            else if (inStartSample / every != mLastStart / every)
            {
                std::this_thread::sleep_for(kLaterPause);
                mStart += kLaterPause;
            }
        }
        if (!mStarted)
        {
            mStart = Clock::now();
            mStarted = true;
        }
        mLastStart = inStartSample;
        std::this_thread::sleep_until(
            mStart + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(static_cast<double>(inStartSample) / mSampleRate)));
    }

private:
    Pace mPace;
    double mSampleRate;
    bool mStarted = false;
    Clock::time_point mStart;
    juce::int64 mLastStart = 0;
};

} // namespace

HostBlocks HostBlocks::Random(int inDeclared)
{
    HostBlocks blocks(inDeclared);
    blocks.mRandom = true;
    blocks.mRandomSizes.seed(20260104u);
    return blocks;
}

int HostBlocks::Next()
{
    if (mRandom)
        return std::uniform_int_distribution<int>(1, mDeclared)(mRandomSizes);
    if (mSizes.empty())
        return mDeclared;
    const int size = mSizes[mNext];
    mNext = std::min(mNext + 1, mSizes.size() - 1);
    return size;
}

RenderResult Render(juce::AudioPluginInstance& ioInstance, const juce::MidiMessageSequence& inSequence,
                    double inSampleRate, int inBlockSize, double inTailSeconds,
                    const std::function<void(juce::int64)>& inBeforeBlock)
{
    return Render(ioInstance, inSequence, inSampleRate, HostBlocks(inBlockSize), inTailSeconds, inBeforeBlock);
}

RenderResult Render(juce::AudioPluginInstance& ioInstance, const juce::MidiMessageSequence& inSequence,
                    double inSampleRate, HostBlocks inBlocks, double inTailSeconds,
                    const std::function<void(juce::int64)>& inBeforeBlock)
{
    const juce::int64 total = EventSample(PhraseEndSeconds(inSequence) + inTailSeconds, inSampleRate);
    const int channels = std::max(ioInstance.getTotalNumInputChannels(), ioInstance.getTotalNumOutputChannels());
    const int outputs = ioInstance.getMainBusNumOutputChannels();

    RenderResult result;
    result.mOutputChannels = outputs;
    result.mAudio.setSize(2, static_cast<int>(total));
    result.mAudio.clear();

    juce::AudioBuffer<float> block(std::max(channels, 1), inBlocks.Declared());
    juce::MidiBuffer midi;
    juce::MidiBuffer releases;
    int next = 0; // index of the next event of the sequence
    for (juce::int64 start = 0; start < total;)
    {
        const int length = static_cast<int>(std::min<juce::int64>(inBlocks.Next(), total - start));
        midi.clear();
        releases.clear();
        while (next < inSequence.getNumEvents())
        {
            const auto& message = inSequence.getEventPointer(next)->message;
            const juce::int64 at = EventSample(message.getTimeStamp(), inSampleRate);
            if (at >= start + length)
                break;
            if (inBlocks.ReleasesApart() && message.isNoteOff())
                releases.addEvent(message, 0);
            else
                midi.addEvent(message, static_cast<int>(std::max<juce::int64>(at - start, 0)));
            ++next;
        }
        if (!releases.isEmpty())
        {
            block.setSize(block.getNumChannels(), 0, false, false, true);
            ioInstance.processBlock(block, releases);
        }
        block.setSize(block.getNumChannels(), length, false, false, true);
        block.clear();
        if (inBeforeBlock)
            inBeforeBlock(start);
        const auto began = Clock::now();
        ioInstance.processBlock(block, midi);
        if (start == 0)
            result.mFirstBlockMs = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        for (int channel = 0; channel < std::min(outputs, 2); ++channel)
            result.mAudio.copyFrom(channel, static_cast<int>(start), block, channel, 0, length);
        start += length;
    }
    return result;
}

std::string PaceName(Pace inPace)
{
    switch (inPace)
    {
    case Pace::kFast:
        return "fast";
    case Pace::kRealTime:
        return "real time";
    case Pace::kPauses:
        return "pauses";
    case Pace::kLoaded:
        return "loaded";
    }
    return "?";
}

bool ParsePace(const std::string& inName, Pace& outPace)
{
    for (const Pace pace : kPaces)
        if (std::string name = PaceName(pace); std::replace(name.begin(), name.end(), ' ', '-'), name == inName)
        {
            outPace = pace;
            return true;
        }
    return false;
}

RenderResult RenderPaced(juce::AudioPluginInstance& ioInstance, const juce::MidiMessageSequence& inSequence,
                         double inSampleRate, int inBlockSize, double inTailSeconds, Pace inPace,
                         const HostLoop& inLoop)
{
    if (inPace == Pace::kFast)
        return Render(ioInstance, inSequence, inSampleRate, inBlockSize, inTailSeconds);
    std::unique_ptr<MachineLoad> load = inPace == Pace::kLoaded ? std::make_unique<MachineLoad>() : nullptr;
    Pacer pacer(inPace, inSampleRate);
    RenderResult result;
    std::atomic<bool> finished{false};
    std::thread audio(
        [&]
        {
            result = Render(ioInstance, inSequence, inSampleRate, inBlockSize, inTailSeconds,
                            [&](juce::int64 inStart) { pacer.BeforeBlock(inStart); });
            finished = true;
        });
    while (!finished)
        inLoop(2);
    audio.join();
    return result;
}

MachineLoad::MachineLoad()
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i)
        mThreads.emplace_back(
            [this]
            {
                volatile unsigned spin = 0;
                while (!mStop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
}

MachineLoad::~MachineLoad()
{
    mStop = true;
    for (std::thread& thread : mThreads)
        thread.join();
}

BackgroundPlayback::BackgroundPlayback(juce::AudioPluginInstance& ioInstance, Pace inPace)
{
    if (inPace == Pace::kLoaded)
        mLoad = std::make_unique<MachineLoad>();
    mAudio = std::thread(
        [this, &ioInstance, inPace]
        {
            const int blockSize = std::max(ioInstance.getBlockSize(), 1);
            const double rate = ioInstance.getSampleRate() > 0.0 ? ioInstance.getSampleRate() : 48000.0;
            Pacer pacer(inPace, rate);
            juce::AudioBuffer<float> block(
                std::max({ioInstance.getTotalNumInputChannels(), ioInstance.getTotalNumOutputChannels(), 1}),
                blockSize);
            juce::MidiBuffer midi;
            for (juce::int64 start = 0; !mStop; start += blockSize)
            {
                pacer.BeforeBlock(start);
                block.clear();
                ioInstance.processBlock(block, midi);
                ++mBlocks;
            }
        });
}

bool BackgroundPlayback::WaitUntilPlaying(const HostLoop& inLoop) const
{
    // A few blocks, within ten seconds however busy the machine.
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (mBlocks.load() < 4)
    {
        if (Clock::now() >= end)
            return false;
        inLoop(2);
    }
    return true;
}

BackgroundPlayback::~BackgroundPlayback()
{
    mStop = true;
    mAudio.join();
}

} // namespace VelmoraHost
