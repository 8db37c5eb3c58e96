// A host that loads factory presets into the bundle's instance through setState (a preset file has
// the state's format) and plays a note at once: the note sounds as the preset's note does when it
// is played long after the state, and keeps sounding, whether the host renders on the thread that
// set the state or on an audio thread of its own, faster than real time, at real time, offline or
// after a pause. Nothing pumps the plug-in's messages but its own message thread.

#include "BundleTestSupport.h"
#include "HostProcessData.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Velmora::Tessary::Testing;
using Velmora::WrapperLib::Testing::HostBlock;
namespace fs = std::filesystem;

namespace {

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;
constexpr int16 kC3 = 48;
constexpr size_t kSecond = static_cast<size_t>(kRate);

// How the host renders: on the thread that sets the state, or on an audio thread of its own; the
// time between blocks; a pause between the state and the note's block; the process mode; every
// n-th factory preset is played (a render at real time costs its seconds).
struct HostPace
{
    const char* mName;
    bool mAudioThread = false;
    int mMicrosecondsPerBlock = 0;
    int mPauseAfterStateMs = 0;
    int32 mProcessMode = Vst::kRealtime;
    size_t mEveryNth = 4;
};

double Decibels(double inLevel)
{
    return 20.0 * std::log10(inLevel + 1e-12);
}

// The RMS of [inFrom, inTo) of the render.
double Rms(const std::vector<float>& inMono, size_t inFrom, size_t inTo)
{
    double energy = 0.0;
    for (size_t i = inFrom; i < inTo; ++i)
        energy += static_cast<double>(inMono[i]) * inMono[i];
    return std::sqrt(energy / static_cast<double>(std::max<size_t>(inTo - inFrom, 1)));
}

// The loudest 100 ms of the render.
double LoudestRms(const std::vector<float>& inMono)
{
    const size_t window = kSecond / 10;
    double loudest = 0.0;
    for (size_t from = 0; from + window <= inMono.size(); from += window / 2)
        loudest = std::max(loudest, Rms(inMono, from, from + window));
    return loudest;
}

class HostedInstance
{
public:
    explicit HostedInstance(int32 inProcessMode) : mInstance(kRate, kBlock, inProcessMode)
    {
        // The host's panic between two measurements: the instrument's "All Sounds Off".
        if (!mInstance.IsReady())
            return;
        Vst::IEditController& controller = mInstance.Controller();
        for (int32 index = 0; index < controller.getParameterCount(); ++index)
        {
            Vst::ParameterInfo info{};
            if (controller.getParameterInfo(index, info) == kResultOk &&
                std::u16string(reinterpret_cast<const char16_t*>(info.title)) == u"All Sounds Off")
                mAllSoundsOff = info.id;
        }
    }
    ~HostedInstance() { StopAudioThread(); }
    HostedInstance(const HostedInstance&) = delete;
    HostedInstance& operator=(const HostedInstance&) = delete;

    bool IsReady() const { return mInstance.IsReady() && mAllSoundsOff != Vst::kNoParamId; }

    bool SetState(const std::string& inBytes)
    {
        IPtr<MemoryStream> stream = owned(new MemoryStream());
        int32 written = 0;
        stream->write(const_cast<char*>(inBytes.data()), static_cast<int32>(inBytes.size()), &written);
        stream->seek(0, IBStream::kIBSeekSet, nullptr);
        return mInstance.Component().setState(stream) == kResultOk;
    }

    // One block on the calling thread, with a note-on, a note-off and the host's panic, or neither;
    // its mix appended.
    void Process(std::vector<float>* outMono, int inNote = 0)
    {
        mBlock.Start(kBlock);
        if (inNote > 0)
            mBlock.Input().AddNoteOn(0, kC3, 0.8f, 0);
        if (inNote < 0)
        {
            mBlock.Input().AddNoteOff(0, kC3, 0.0f, 0);
            mBlock.Changes().Add(mAllSoundsOff, 0, 1.0);
            mBlock.Changes().Add(mAllSoundsOff, 1, 0.0);
        }
        mInstance.Processor().process(mBlock.Data());
        if (outMono != nullptr)
            for (int32 i = 0; i < kBlock; ++i)
                outMono->push_back(0.5f * (mBlock.OutputChannel(0)[static_cast<size_t>(i)] +
                                           mBlock.OutputChannel(1)[static_cast<size_t>(i)]));
    }

    // The audio thread: blocks one after the other, a note asked for played at the next one, and
    // what follows it recorded until a second is there.
    void StartAudioThread(int inMicrosecondsPerBlock)
    {
        mStop = false;
        mThread = std::thread(
            [this, inMicrosecondsPerBlock]
            {
                while (!mStop.load())
                {
                    const int note = mNote.exchange(0);
                    std::vector<float> mono;
                    Process(&mono, note);
                    {
                        std::lock_guard lock(mRecordMutex);
                        if (note > 0)
                            mRecording = true;
                        if (mRecording && mRecorded.size() < kSecond)
                            mRecorded.insert(mRecorded.end(), mono.begin(), mono.end());
                        mLastPeak = 0.0f;
                        for (const float sample : mono)
                            mLastPeak = std::max(mLastPeak, std::fabs(sample));
                    }
                    if (inMicrosecondsPerBlock > 0)
                        std::this_thread::sleep_for(std::chrono::microseconds(inMicrosecondsPerBlock));
                }
            });
    }
    void StopAudioThread()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }
    // A second of the note the audio thread plays from its next block on; then its release and the
    // host's panic, until the output is silent.
    std::vector<float> PlayOnAudioThread()
    {
        {
            std::lock_guard lock(mRecordMutex);
            mRecorded.clear();
            mRecording = false;
        }
        mNote = 1;
        const auto wait = [this](auto inDone)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < end)
            {
                {
                    std::lock_guard lock(mRecordMutex);
                    if (inDone())
                        return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return false;
        };
        EXPECT_TRUE(wait([this] { return mRecorded.size() >= kSecond; }));
        mNote = -1;
        EXPECT_TRUE(wait([this] { return mNote.load() == 0 && mLastPeak < 1e-4f; }));
        std::lock_guard lock(mRecordMutex);
        mRecorded.resize(kSecond);
        return mRecorded;
    }
    // The same on the calling thread, the note in the first block.
    std::vector<float> Play()
    {
        std::vector<float> mono;
        Process(&mono, 1);
        while (mono.size() < kSecond)
            Process(&mono);
        mono.resize(kSecond);
        std::vector<float> tail;
        Process(nullptr, -1);
        for (int i = 0; i < 200; ++i)
        {
            tail.clear();
            Process(&tail);
            if (std::all_of(tail.begin(), tail.end(), [](float inSample) { return std::fabs(inSample) < 1e-6f; }))
                break;
        }
        return mono;
    }

private:
    RunningInstance mInstance;
    Vst::ParamID mAllSoundsOff = Vst::kNoParamId;
    HostBlock mBlock{2};
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<int> mNote{0};
    std::mutex mRecordMutex;
    bool mRecording = false;
    std::vector<float> mRecorded;
    float mLastPeak = 0.0f;
};

std::string ReadBytes(const fs::path& inFile)
{
    std::ifstream stream(inFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Every n-th preset of the factory library, bank by bank (every 4th: 17 presets of every kind).
std::vector<fs::path> SomeFactoryPresets(size_t inEveryNth)
{
    const fs::path folder = BundleResources() / "factory" / "preset" / "Tessary V2" / "Factory";
    std::vector<fs::path> files;
    for (const fs::directory_entry& bank : fs::directory_iterator(folder))
        for (const fs::directory_entry& file : fs::directory_iterator(bank.path()))
            files.push_back(file.path());
    std::sort(files.begin(), files.end());
    std::vector<fs::path> some;
    for (size_t i = 0; i < files.size(); i += inEveryNth)
        some.push_back(files[i]);
    return some;
}

class FactoryPresetStates : public testing::TestWithParam<HostPace>
{
};

} // namespace

// Each preset's note played at once after its state sounds about as loud as the same note played
// half a second later, and is still sounding at the end of its second wherever the later one is.
TEST_P(FactoryPresetStates, ANotePlayedAtOnceAfterTheStateSoundsAndKeepsSounding)
{
    const HostPace& pace = GetParam();
    HostedInstance instance(pace.mProcessMode);
    ASSERT_TRUE(instance.IsReady());
    const std::vector<fs::path> files = SomeFactoryPresets(pace.mEveryNth);
    ASSERT_GE(files.size(), 64u / pace.mEveryNth);
    if (pace.mAudioThread)
        instance.StartAudioThread(pace.mMicrosecondsPerBlock);
    for (const fs::path& file : files)
    {
        const std::string name = file.parent_path().filename().string() + "/" + file.stem().string();
        SCOPED_TRACE(name);
        const std::string bytes = ReadBytes(file);
        ASSERT_FALSE(bytes.empty());

        // The preset's note as it sounds once everything has settled: half a second after its state.
        ASSERT_TRUE(instance.SetState(bytes));
        std::vector<float> settled;
        if (pace.mAudioThread)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            settled = instance.PlayOnAudioThread();
        }
        else
        {
            for (int i = 0; i < 47; ++i)
                instance.Process(nullptr);
            settled = instance.Play();
        }

        // The same note played at once.
        ASSERT_TRUE(instance.SetState(bytes));
        if (pace.mPauseAfterStateMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pace.mPauseAfterStateMs));
        const std::vector<float> atOnce = pace.mAudioThread ? instance.PlayOnAudioThread() : instance.Play();

        // The engine's oscillators and modulators run free: two renders of one preset differ by a
        // few decibels. A note lost to a late load is silent, or dies to silence.
        const double settledDb = Decibels(LoudestRms(settled));
        ASSERT_GT(settledDb, -50.0) << "the preset's note is audible";
        EXPECT_NEAR(Decibels(LoudestRms(atOnce)), settledDb, 6.0) << "the note played at once sounds as loud";
        const double settledEndDb = Decibels(Rms(settled, kSecond * 7 / 10, kSecond));
        if (settledEndDb > -50.0)
            EXPECT_GT(Decibels(Rms(atOnce, kSecond * 7 / 10, kSecond)), settledEndDb - 10.0)
                << "and it keeps sounding to the end of its second";
    }
}

INSTANTIATE_TEST_SUITE_P(Hosted, FactoryPresetStates,
                         testing::Values(HostPace{"OneThreadFasterThanRealTime"},
                                         HostPace{"OneThreadOffline", false, 0, 0, Vst::kOffline},
                                         HostPace{"OneThreadAfterAPauseOf100Ms", false, 0, 100},
                                         HostPace{"AnAudioThreadAsFastAsItCan", true, 0},
                                         HostPace{"AnAudioThreadAtRealTime", true, 10667, 0, Vst::kRealtime, 16}),
                         [](const testing::TestParamInfo<HostPace>& inInfo)
                         { return std::string(inInfo.param.mName); });
