#include "VelmoraProcessor/PresetPreviewPlayer.h"

#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CLog.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/utils.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>

namespace Velmora::WrapperLib {

// One opened sound: the decoder and the resampler to the host's rate, run on the source's own
// thread, which keeps a lock-free ring of kBufferedSamples host-rate samples filled ahead; the
// audio thread only copies out of the ring (JUCE's buffering and resampling sources lock on every
// block, and their reader holds that lock while it decodes).
struct PresetPreviewPlayer::Source final : juce::TimeSliceClient
{
    static constexpr int kChunk = 2048;

    double mFileRate;
    juce::AudioFormatReaderSource mFile;
    juce::ResamplingAudioSource mResampler{&mFile, false, 2};
    double mHostRate = 0.0;
    juce::AbstractFifo mFifo{kBufferedSamples + 1};
    juce::AudioBuffer<float> mRing{2, kBufferedSamples + 1};
    juce::AudioBuffer<float> mChunk{2, kChunk};
    std::unique_ptr<juce::TimeSliceThread> mThread;

    explicit Source(std::unique_ptr<juce::AudioFormatReader> inReader)
        : mFileRate(inReader->sampleRate), mFile(inReader.release(), true)
    {
    }

    ~Source() override
    {
        if (mThread != nullptr)
            mThread->stopThread(-1);
    }

    // Resamples to a new host rate from where the ring's next sample came from; while the source
    // streams, the message thread waits for its thread's slice to end. Fills the ring again.
    void PrepareFor(double inHostRate)
    {
        if (inHostRate == mHostRate)
            return;
        if (mThread != nullptr)
            mThread->removeTimeSliceClient(this);
        const double ratio = mFileRate / inHostRate;
        if (mHostRate > 0.0)
        {
            const auto buffered = static_cast<juce::int64>(mFifo.getNumReady() * (mFileRate / mHostRate));
            mFile.setNextReadPosition(std::max<juce::int64>(0, mFile.getNextReadPosition() - buffered));
        }
        mFifo.reset();
        mHostRate = inHostRate;
        mResampler.setResamplingRatio(ratio);
        mResampler.prepareToPlay(kChunk, inHostRate);
        while (Fill())
        {
        }
        if (mThread != nullptr)
            mThread->addTimeSliceClient(this);
    }

    // Streaming thread (or the preparing one, before the thread runs it): one chunk into the ring;
    // false when the ring is full.
    bool Fill()
    {
        const int count = std::min(mFifo.getFreeSpace(), kChunk);
        if (count <= 0)
            return false;
        mResampler.getNextAudioBlock(juce::AudioSourceChannelInfo(&mChunk, 0, count));
        const auto scope = mFifo.write(count);
        for (int channel = 0; channel < 2; ++channel)
        {
            mRing.copyFrom(channel, scope.startIndex1, mChunk, channel, 0, scope.blockSize1);
            mRing.copyFrom(channel, scope.startIndex2, mChunk, channel, scope.blockSize1, scope.blockSize2);
        }
        return true;
    }

    int useTimeSlice() override { return Fill() ? 1 : 20; }

    // Audio thread: the next samples into the scratch buffer, silence where the ring ran dry.
    void Read(juce::AudioBuffer<float>& outScratch, int inCount) noexcept
    {
        const auto scope = mFifo.read(std::min(inCount, mFifo.getNumReady()));
        const int got = scope.blockSize1 + scope.blockSize2;
        for (int channel = 0; channel < 2; ++channel)
        {
            outScratch.copyFrom(channel, 0, mRing, channel, scope.startIndex1, scope.blockSize1);
            outScratch.copyFrom(channel, scope.blockSize1, mRing, channel, scope.startIndex2, scope.blockSize2);
            if (got < inCount)
                outScratch.clear(channel, got, inCount - got);
        }
    }
};

// What the audio thread works with; the message thread touches it only in Prepare, while the host
// does not process.
struct PresetPreviewPlayer::Audio
{
    juce::MP3AudioFormat mFormat;
    juce::AudioBuffer<float> mScratch;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mGain;
    Source* mCurrent = nullptr;
    int mBlockSize = 512;
    double mSampleRate = 48000.0;
};

PresetPreviewPlayer::PresetPreviewPlayer() : mAudio(std::make_unique<Audio>())
{
    mAudio->mScratch.setSize(2, mAudio->mBlockSize);
    mAudio->mGain.reset(kFadeStepRate, kFadeSeconds);
    mAudio->mGain.setCurrentAndTargetValue(0.0f);
}

PresetPreviewPlayer::~PresetPreviewPlayer()
{
    JoinOpener();
    delete mNext.exchange(nullptr);
    delete mFinished.exchange(nullptr);
    delete mAudio->mCurrent;
}

void PresetPreviewPlayer::SetUrl(const std::string& inUrl)
{
    if (inUrl == mUrl)
        return;
    mUrl = inUrl;
    if (mPlaying.load(std::memory_order_acquire))
        Play(true);
}

void PresetPreviewPlayer::JoinOpener()
{
    if (mOpener.joinable())
        mOpener.join();
}

void PresetPreviewPlayer::Play(bool inStart)
{
    if (!inStart)
    {
        mStopAsked = true;
        mStop.store(true, std::memory_order_release);
        return;
    }
    JoinOpener();
    mStopAsked = false;
    mOpening.store(true, std::memory_order_release);
    mOpener = std::thread(&PresetPreviewPlayer::Open, this, mUrl, mAudio->mSampleRate);
}

// On the worker: a stream may take up to the connection time-out to open.
void PresetPreviewPlayer::Open(std::string inUrl, double inHostRate)
{
    SetCurrentThreadName("Preview Open");
    // However the opening ends, it has ended: after the stream is handed over or the stop is set.
    struct Ended
    {
        std::atomic<bool>& mOpening;
        ~Ended() { mOpening.store(false, std::memory_order_release); }
    } ended{mOpening};
    try
    {
        // A broken address opens nothing: its replaced form would lead elsewhere.
        if (!IsValidUtf8(inUrl))
        {
            CLog::GetInstance().LogConcat("web", CLog::kError, "Cannot open the preview: its url is not valid UTF-8");
            mStop.store(true, std::memory_order_release);
            return;
        }
        int status = -1;
        const juce::URL url(JuceVelmoraLib::ToJuceText(inUrl));
        std::unique_ptr<juce::InputStream> stream =
            url.createInputStream(juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                                      .withConnectionTimeoutMs(kConnectTimeoutMs)
                                      .withStatusCode(&status));
        if (stream == nullptr)
        {
            mStop.store(true, std::memory_order_release);
            return;
        }
        std::unique_ptr<juce::AudioFormatReader> reader(mAudio->mFormat.createReaderFor(stream.release(), true));
        if (reader == nullptr || reader->lengthInSamples < 1)
        {
            CLog::GetInstance().LogConcat("web", CLog::kError, "Cannot read audio stream from url ", inUrl,
                                          " | Error code: ", status);
            mStop.store(true, std::memory_order_release);
            return;
        }
        auto source = std::make_unique<Source>(std::move(reader));
        // Starts with a full ring: on a busy machine the streaming thread may fall behind.
        source->PrepareFor(inHostRate);
        source->mThread = std::make_unique<juce::TimeSliceThread>("Preview Stream");
        source->mThread->addTimeSliceClient(source.get());
        source->mThread->startThread();
        std::lock_guard lock(mOpenedMutex);
        mOpened = std::move(source);
    }
    catch (const std::exception& inError)
    {
        CLog::GetInstance().LogConcat("web", CLog::kError, "Cannot open the preview ", inUrl, ": ", inError.what());
        mStop.store(true, std::memory_order_release);
    }
    catch (...)
    {
        mStop.store(true, std::memory_order_release);
    }
}

bool PresetPreviewPlayer::WaitForOpening(int inTimeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(inTimeoutMs);
    while (mOpening.load(std::memory_order_acquire))
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void PresetPreviewPlayer::Prepare(int inMaxBlockSize, double inSampleRate)
{
    Audio& audio = *mAudio;
    audio.mBlockSize = std::max(inMaxBlockSize, 1);
    audio.mSampleRate = inSampleRate > 0.0 ? inSampleRate : 48000.0;
    audio.mScratch.setSize(2, audio.mBlockSize);
    audio.mGain.reset(kFadeStepRate, kFadeSeconds);
    if (Source* next = mNext.load(std::memory_order_acquire))
        next->PrepareFor(audio.mSampleRate);
    if (audio.mCurrent != nullptr)
        audio.mCurrent->PrepareFor(audio.mSampleRate);
}

void PresetPreviewPlayer::CollectFinished()
{
    // The source the last swap retired.
    if (!mNewSource.load(std::memory_order_acquire))
        delete mNext.exchange(nullptr, std::memory_order_acq_rel);
    // A newly opened one is handed to the audio thread.
    if (!mNewSource.load(std::memory_order_acquire) && mNext.load(std::memory_order_acquire) == nullptr)
    {
        std::unique_ptr<Source> opened;
        {
            std::lock_guard lock(mOpenedMutex);
            opened = std::move(mOpened);
        }
        // A stream that opens after its stop was asked for is not played: the audio thread may
        // have taken that stop already, with nothing yet to fade out.
        if (opened != nullptr && !mStopAsked)
        {
            // The host's rate may have changed while it opened.
            opened->PrepareFor(mAudio->mSampleRate);
            mNext.store(opened.release(), std::memory_order_release);
            mNewSource.store(true, std::memory_order_release);
        }
    }
    if (mFinishedFlag.load(std::memory_order_acquire))
    {
        delete mFinished.exchange(nullptr, std::memory_order_acq_rel);
        mFinishedFlag.store(false, std::memory_order_release);
        // A start asked for meanwhile still needs the owner's timer: this collection hands its
        // sound over once it has opened.
        bool started = false;
        {
            std::lock_guard lock(mOpenedMutex);
            started = mOpening.load(std::memory_order_acquire) || mOpened != nullptr;
        }
        started = started || mNewSource.load(std::memory_order_acquire);
        if (mOnFinished && !started)
            mOnFinished();
    }
}

float PresetPreviewPlayer::GetGain() const noexcept
{
    return mAudio->mGain.getCurrentValue();
}

void PresetPreviewPlayer::RenderNextBlock(float* const* ioOutputs, int inChannels, int inSamples) noexcept
{
    Audio& audio = *mAudio;
    if (mNewSource.load(std::memory_order_acquire))
    {
        Source* incoming = mNext.load(std::memory_order_acquire);
        mNext.store(audio.mCurrent, std::memory_order_release);
        audio.mCurrent = incoming;
        if (audio.mGain.getTargetValue() != 1.0f)
            audio.mGain.setTargetValue(1.0f);
        mNewSource.store(false, std::memory_order_release);
    }
    if (mStop.exchange(false, std::memory_order_acq_rel) && audio.mGain.getTargetValue() != 0.0f)
        audio.mGain.setTargetValue(0.0f);

    if (audio.mCurrent != nullptr)
    {
        mPlaying.store(true, std::memory_order_release);
        // One fade step a block, and the sound goes on, whether or not the host gave channels.
        const float gain = audio.mGain.getNextValue();
        const int channels = ioOutputs != nullptr ? inChannels : 0;
        for (int done = 0; done < inSamples;)
        {
            const int count = std::min(inSamples - done, audio.mScratch.getNumSamples());
            audio.mCurrent->Read(audio.mScratch, count);
            const float* left = audio.mScratch.getReadPointer(0);
            const float* right = audio.mScratch.getReadPointer(1);
            for (int i = 0; i < count; ++i)
            {
                if (channels >= 2)
                {
                    ioOutputs[0][done + i] += left[i] * gain;
                    ioOutputs[1][done + i] += right[i] * gain;
                }
                else if (channels == 1)
                    ioOutputs[0][done + i] += (left[i] + right[i]) * 0.5f * gain;
            }
            done += count;
        }
    }

    if (mPlaying.load(std::memory_order_acquire) && audio.mGain.getCurrentValue() == 0.0f &&
        audio.mGain.getTargetValue() == 0.0f && mFinished.load(std::memory_order_acquire) == nullptr)
    {
        mFinished.store(audio.mCurrent, std::memory_order_release);
        audio.mCurrent = nullptr;
        mPlaying.store(false, std::memory_order_release);
        mFinishedFlag.store(true, std::memory_order_release);
    }
}

} // namespace Velmora::WrapperLib
