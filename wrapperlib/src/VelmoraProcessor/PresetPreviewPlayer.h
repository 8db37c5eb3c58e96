#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Velmora::WrapperLib {

// Plays a short preview sound (an MP3 file at a URL; only file:// URLs, as the product builds no
// network access) into the plug-in's output, over the engines, with a fade in and out of 24 audio
// blocks (0.5 ms in steps at 48 kHz, one step a block, whatever the host's rate and block size).
//
// Threads: the message thread sets the URL, starts and stops, prepares and collects; the stream is
// opened on a worker of its own (a slow source never holds the message thread); every source
// decodes and resamples on its own thread into a lock-free ring; the audio thread only swaps
// sources through atomic pointers, copies out of the ring, mixes and flags. Sources are destroyed
// on the message thread, after the audio thread let them go.
class PresetPreviewPlayer
{
public:
    static constexpr double kFadeSeconds = 0.0005;
    static constexpr double kFadeStepRate = 48000.0; // the fade's steps: kFadeSeconds at this rate
    static constexpr int kBufferedSamples = 100000;
    static constexpr int kConnectTimeoutMs = 5000;

    PresetPreviewPlayer();
    ~PresetPreviewPlayer();
    PresetPreviewPlayer(const PresetPreviewPlayer&) = delete;
    PresetPreviewPlayer& operator=(const PresetPreviewPlayer&) = delete;

    // A new URL; while playing, streaming it starts at once.
    void SetUrl(const std::string& inUrl);
    // Starts opening and streaming the URL, or asks for the fade-out.
    void Play(bool inStart);
    // The host's maximum block size and sample rate: the sound is resampled to that rate.
    void Prepare(int inMaxBlockSize, double inSampleRate);
    // Audio thread: adds one block of preview sound to the outputs (one channel: both channels
    // mixed at half gain).
    void RenderNextBlock(float* const* ioOutputs, int inChannels, int inSamples) noexcept;
    // Message thread (the owner's 50 ms timer): starts a source the worker opened and frees what
    // the audio thread let go. Calls the finished callback once the fade-out reached silence.
    void CollectFinished();
    // Told when a preview has faded out and no other was started since (the owner stops its timer).
    void SetFinishedCallback(std::function<void()> inCallback) { mOnFinished = std::move(inCallback); }

    // Waits until the worker has opened (or failed to open) the stream; false on time-out.
    bool WaitForOpening(int inTimeoutMs);
    bool IsPlaying() const noexcept { return mPlaying.load(std::memory_order_acquire); }
    float GetGain() const noexcept;

private:
    struct Source;
    struct Audio;

    void Open(std::string inUrl, double inHostRate);
    void JoinOpener();

    std::unique_ptr<Audio> mAudio;
    std::string mUrl;
    std::function<void()> mOnFinished;
    bool mStopAsked = false; // message thread: the last Play asked for the stop

    // Handed between threads.
    std::atomic<Source*> mNext{nullptr};     // prepared, or retired by the last swap
    std::atomic<Source*> mFinished{nullptr}; // let go by the audio thread after its fade-out
    std::atomic<bool> mNewSource{false};
    std::atomic<bool> mPlaying{false};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mFinishedFlag{false};

    // The worker's result.
    std::thread mOpener;
    std::atomic<bool> mOpening{false};
    std::mutex mOpenedMutex;
    std::unique_ptr<Source> mOpened;
};

} // namespace Velmora::WrapperLib
