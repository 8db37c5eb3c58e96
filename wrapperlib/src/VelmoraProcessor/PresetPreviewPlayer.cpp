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

// One opened sound: the decoder, its buffer filled ahead on the source's own thread, and the
// resampler to the host's rate. Destroyed in the reverse order.
struct PresetPreviewPlayer::Source
{
    std::unique_ptr<juce::TimeSliceThread> mThread;
    std::unique_ptr<juce::BufferingAudioSource> mBuffering;
    std::unique_ptr<juce::ResamplingAudioSource> mResampler;
    double mFileRate = 0.0;

    void PrepareFor(int inBlockSize, double inHostRate)
    {
        mResampler->setResamplingRatio(mFileRate / inHostRate);
        mResampler->prepareToPlay(inBlockSize, inHostRate);
    }

    ~Source()
    {
        mResampler.reset();
        mBuffering.reset();
        if (mThread != nullptr)
            mThread->stopThread(-1);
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
    mOpener = std::thread(&PresetPreviewPlayer::Open, this, mUrl);
}

// On the worker: a stream may take up to the connection time-out to open.
void PresetPreviewPlayer::Open(std::string inUrl)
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
        auto source = std::make_unique<Source>();
        source->mFileRate = reader->sampleRate;
        source->mThread = std::make_unique<juce::TimeSliceThread>("Preview Stream");
        source->mThread->startThread();
        source->mBuffering =
            std::make_unique<juce::BufferingAudioSource>(new juce::AudioFormatReaderSource(reader.release(), true),
                                                         *source->mThread, true, kBufferedSamples, 2, true);
        source->mResampler = std::make_unique<juce::ResamplingAudioSource>(source->mBuffering.get(), false, 2);
        source->PrepareFor(mAudio->mBlockSize, mAudio->mSampleRate);
        // Start with a full buffer (preparing fills only a quarter second): on a busy machine the
        // reading thread may fall behind, and a buffer that runs dry delays the rest of the preview.
        const auto ahead =
            static_cast<int>(std::min<juce::int64>(source->mBuffering->getTotalLength(), kBufferedSamples));
        source->mBuffering->waitForNextAudioBlockReady(juce::AudioSourceChannelInfo(nullptr, 0, ahead), 2000);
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
        next->PrepareFor(audio.mBlockSize, audio.mSampleRate);
    if (audio.mCurrent != nullptr)
        audio.mCurrent->PrepareFor(audio.mBlockSize, audio.mSampleRate);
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
            mNext.store(opened.release(), std::memory_order_release);
            mNewSource.store(true, std::memory_order_release);
        }
    }
    if (mFinishedFlag.load(std::memory_order_acquire))
    {
        delete mFinished.exchange(nullptr, std::memory_order_acq_rel);
        mFinishedFlag.store(false, std::memory_order_release);
        if (mOnFinished)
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

    if (audio.mCurrent != nullptr && ioOutputs != nullptr && inChannels > 0)
    {
        mPlaying.store(true, std::memory_order_release);
        // One fade step a block.
        const float gain = audio.mGain.getNextValue();
        // Its buffer is filled ahead: only the buffer's own lock is taken here.
        for (int done = 0; done < inSamples;)
        {
            const int count = std::min(inSamples - done, audio.mScratch.getNumSamples());
            juce::AudioSourceChannelInfo info(&audio.mScratch, 0, count);
            audio.mCurrent->mResampler->getNextAudioBlock(info);
            const float* left = audio.mScratch.getReadPointer(0);
            const float* right = audio.mScratch.getReadPointer(1);
            for (int i = 0; i < count; ++i)
            {
                if (inChannels >= 2)
                {
                    ioOutputs[0][done + i] += left[i] * gain;
                    ioOutputs[1][done + i] += right[i] * gain;
                }
                else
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
