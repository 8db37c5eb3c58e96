// The controller's side of the audio processor: bus arrangements, latency, the host's set-up and
// activation, and the process call with its engine swaps, fades, silence rules and safety clip.

#include "VST3/BaseController.h"

#include "Params/InstrumentParamDescArray.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerConstants.h"
#include "VST3/IMessagePopup.h"
#include "VST3/SafetyClip.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/PlugInsMixer.h"
#include "VelmoraProcessor/ProcessDataManager.h"
#include "VelmoraProcessor/RealtimeLog.h"

#include "basictools/CLog.h"

#include <pluginterfaces/vst/ivstevents.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

using Record = EngineTransitionRecord;

constexpr int32_t kUnsupportedRateEventValue = 3;
// Swap and fade states of a slot record.
constexpr int32_t kSwapFinished = SlotRecord::kSwapFinished;
constexpr int32_t kFadeIdle = SlotRecord::kFadeIdle;

bool HasTwoSpeakers(Vst::SpeakerArrangement inArrangement) noexcept
{
    return std::popcount(static_cast<uint64_t>(inArrangement)) == 2;
}

void ForEachOutputChannel(Vst::ProcessData& ioData, auto&& inBody) noexcept
{
    if (ioData.outputs == nullptr)
        return;
    for (int32 bus = 0; bus < ioData.numOutputs; ++bus)
    {
        Vst::AudioBusBuffers& buffers = ioData.outputs[bus];
        if (buffers.channelBuffers32 == nullptr)
            continue;
        for (int32 channel = 0; channel < buffers.numChannels; ++channel)
            if (float* samples = buffers.channelBuffers32[channel])
                inBody(samples);
    }
}

} // namespace

tresult PLUGIN_API BaseController::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                                      Vst::SpeakerArrangement* outputs, int32 numOuts)
{
    if (numIns != 0 && (inputs == nullptr || !HasTwoSpeakers(inputs[0])))
        return kResultFalse;
    if (numOuts != 0 && (outputs == nullptr || !HasTwoSpeakers(outputs[0])))
        return kResultFalse;
    return kResultOk;
}

uint32 PLUGIN_API BaseController::getLatencySamples()
{
    // The engine boundary carries no latency of the engines' own (their information records have no
    // such field, their processors no such query): what the host must compensate is the lag of slot
    // 0's rebufferizer, one engine block.
    return mEngineLatency.Get();
}

uint32_t BaseController::ReadEngineLatency() const noexcept
{
    if (!mPlugInsManager || mPlugInsManager->GetSlotCount() == 0)
        return 0;
    const PlugInHandler* handler = mPlugInsManager->GetSlots()[0].mHandler.get();
    return handler != nullptr ? handler->GetLatencySamples() : 0;
}

void BaseController::ReportLatencyChange()
{
    if (!mEngineLatency.TakeChange())
        return;
    if (componentHandler != nullptr)
        componentHandler->restartComponent(Vst::kLatencyChanged);
}

tresult PLUGIN_API BaseController::setupProcessing(Vst::ProcessSetup& setup)
{
    return GuardHostCall(
        "setupProcessing", static_cast<tresult>(kResultFalse),
        [&]() -> tresult
        {
            VLOG_IN("setupProcessing", "init", CLog::kNotice, "");
            tresult result = kResultOk;
            if (canProcessSampleSize(setup.symbolicSampleSize) != kResultOk)
            {
                VLOG_IN("setupProcessing", "init", CLog::kError, "AudioEffect::setupProcessing failed ");
                result = kResultFalse;
            }
            else
                processSetup = setup;

            const auto rate = static_cast<float>(setup.sampleRate);
            if (rate >= mMinSampleRate && rate <= mMaxSampleRate)
            {
                mSampleRateSupported.store(true, std::memory_order_relaxed);
                if (HasMainUIBuilder())
                    if (IMessagePopup* popup = FindMessagePopup();
                        popup != nullptr && popup->GetTitleText() == UnsupportedSampleRateTitle)
                        popup->Close();
            }
            else if (mSampleRateSupported.exchange(false, std::memory_order_relaxed))
                PostControllerEvent(BaseControllerMessageListener::eSampleRateUnsupported, kUnsupportedRateEventValue,
                                    0.0f);
            // A rate that is no number has no place in the range: the engines run at its lowest.
            const float clamped = std::isnan(rate) ? mMinSampleRate : std::clamp(rate, mMinSampleRate, mMaxSampleRate);

            // The host's largest block is no promise: a host may send any shorter one (the start of
            // an export, a loop's end, a split for automation). The engines' rebufferizers are
            // therefore given no fixed size, and lag one engine block for every block pattern from
            // the first block on: a latency that holds from this set-up to the next, reported once.
            if (mPlugInsMixer)
                mPlugInsMixer->SetUpProcessing(std::nullopt, clamped);
            else
                VLOG_IN("setupProcessing", "init", CLog::kError, "No plugin mixer at this stage ");

            if (mProcessDataManager)
            {
                for (uint32_t slot = 0; slot < ProcessDataManager::kSlotCount; ++slot)
                    mProcessDataManager->SetFeedbackSampleRate(slot, clamped);
                // A content error in one slot's streams fails the call, not the steps after it.
                for (uint32_t slot = 0; slot < mSlotNb; ++slot)
                    if (slot == 0 || mSlotTables.Live()[slot].instrumentId != 0)
                        try
                        {
                            BindEngineStreams(mSlotTables.Live()[slot].instrumentId, slot);
                        }
                        catch (const std::exception& inError)
                        {
                            VLOG("init", CLog::kError, "Engine streams of slot ", slot, " not bound: ", inError.what());
                            result = kResultFalse;
                        }
            }

            // Nothing processes during the set-up: the host reads the latency it gives afterwards.
            mEngineLatency.StoreAsReported(ReadEngineLatency());

            const auto samples = static_cast<size_t>(std::max<int32>(setup.maxSamplesPerBlock, 0));
            for (std::vector<float>& scratch : mScratchBuffers)
                scratch.resize(samples, 0.0f);
            PrepareHostBlockPieces();
            mTransition.mFastStep = static_cast<float>(200.00000447 / static_cast<double>(clamped));
            mTransition.mSlowStep = static_cast<float>(0.5 / static_cast<double>(clamped));
            return result;
        });
}

tresult PLUGIN_API BaseController::setProcessing(TBool /*state*/)
{
    return kResultOk;
}

tresult PLUGIN_API BaseController::setActive(TBool state)
{
    return GuardHostCall(
        "setActive", static_cast<tresult>(kResultFalse),
        [&]() -> tresult
        {
            const bool active = state != 0;
            if (active)
                PrepareHostBlockPieces();
            if (mPlugInsMixer)
                mPlugInsMixer->SetActive(active);
            if (mProcessDataManager)
                mProcessDataManager->SetActive(active);
            if (!active)
            {
                // No block comes until the host activates again: a load meanwhile
                // swaps its engines at once instead of waiting for the audio thread.
                mHostBlocks.NoteDeactivated();
                for (uint32_t slot = 0; slot < mSlotNb; ++slot)
                {
                    mTransition.mState[slot] = Record::kCurrentRuns;
                    mTransition.mFadeKind[slot] = Record::kNoFade;
                    mSlotTables.Live()[slot].fadeState.store(kFadeIdle);
                    mSlotTables.Live()[slot].swapState.store(kSwapFinished);
                }
                // A step the audio thread has not run takes its values now: no block comes.
                mLoadSteps.ApplyHandedOffStepNow();
            }
            else if (IsAAXWrapper() && panicParamId != -1)
            {
                SetParamValue(ChangeSource::kController, static_cast<ParamId>(panicParamId), ParamValue(1.0f));
                SetParamValue(ChangeSource::kController, static_cast<ParamId>(panicParamId), ParamValue(0.0f));
            }
            return kResultOk;
        });
}

void BaseController::PrepareHostBlockPieces()
{
    // A few more than the parameters, for a host that splits one parameter's points over queues.
    constexpr size_t kSpareQueues = 64;
    const ParameterDescriptors* set = InstrumentParamDescArray::GetInstance().Find(GetSlotInstrumentId(0));
    const std::optional<uint32_t> firstHelper = set != nullptr ? set->GetFirstMidiCcHelperIndex() : std::nullopt;
    mHostBlockPieces->Prepare(static_cast<size_t>(std::max<int32>(getParameterCount(), 0)) + kSpareQueues, firstHelper,
                              static_cast<uint32_t>(ParameterDescriptors::kMidiCcHelperCount));
}

// --- process -------------------------------------------------------------------------------------

bool BaseController::RenderMixerBlock(Vst::ProcessData& ioData)
{
    // An engine step handed over runs first once its slots are silent: the block sounds with it.
    mStepHandOff.RunAudioPass();
    // A restored state goes the way of a preset load: the slot fades out here before its values
    // change, and the engines keep the host's notes, releases included.
    mTransition.mHostKind = mValuePath.GetHostFamily();
    mTransition.mMultiThread = mMultiCore.load(std::memory_order_relaxed);
    mTransition.mWaitForAsyncLoad = mPlugInsManager->GetWaitForAsyncLoad();
    const int32_t mode = mPlugInsManager->GetTransitionKind();
    if (mode == Record::kNoTransition)
        mTransition.mKind = Record::kNoTransition;
    else
    {
        if (mode != SlotEngineSwaps::kAutoTransition)
            mTransition.mKind = mode;
        mTransition.mSwapped.fill(false);
        mEngineSwaps.RunSwapPass(mode);
    }
    mEngineSwaps.RunFadeRequestPass();
    const bool rendered = mPlugInsMixer->Process(ioData, mTransition);
    mTransition.mFirstSlotFadeDone = false;
    mEngineSwaps.AdvanceFades(ioData.numSamples);
    // A swap to an engine of another block size changes the lag; the message thread tells the host
    // (ReportLatencyChange).
    if (SlotLockWord lock = mPlugInsManager->GetProcessLock(0); lock.TryTakeOnAudioThread())
    {
        mEngineLatency.Store(ReadEngineLatency());
        lock.ReleaseFromAudioThread();
    }
    if (!rendered || !IsInitialized() || !IsSampleRateSupported())
        PlugInsMixer::SilenceOutputs(ioData, static_cast<uint32_t>(ioData.numSamples));
    return !mPlugInsMixer->GetBlockFailure().mFailed;
}

// A block longer than the mixer takes, or one in which the fade before a handed-over engine step
// ends: consecutive pieces, each taken as a block of its own (swaps, fades, mixer, silence rules),
// so that a render the host asked for in long blocks sounds as it does in short ones, and the new
// sound starts right at the fade's end. The first piece ends at inFirstCut when it is given.
bool BaseController::RenderInPieces(Vst::ProcessData& ioData, int32 inFirstCut)
{
    constexpr auto kPiece = static_cast<int32>(PlugInsMixer::kMaxBlockSize);
    for (int32 start = 0; start < ioData.numSamples;)
    {
        const int32 length =
            std::min(start == 0 && inFirstCut > 0 ? std::min(inFirstCut, kPiece) : kPiece, ioData.numSamples - start);
        Vst::ProcessData* piece = mHostBlockPieces->Cut(ioData, start, length);
        if (piece == nullptr)
        {
            // Buses beyond the pieces' room: the block cannot be cut, and is silent.
            PlugInsMixer::SilenceOutputs(ioData, static_cast<uint32_t>(ioData.numSamples));
            return true;
        }
        if (!RenderMixerBlock(*piece))
            return false;
        start += length;
    }
    return true;
}

int32 BaseController::SamplesToHandedOffStep() const noexcept
{
    const uint32_t slots = mStepHandOff.GetPendingSlots();
    if (slots == 0)
        return 0;
    // The longest of the fades of the step's slots, from where each stands: a requested one starts
    // at full gain in the coming block.
    int32 longest = 0;
    for (uint32_t slot = 0; slot < mSlotNb; ++slot)
    {
        if ((slots & (1u << slot)) == 0)
            continue;
        const int32_t state = mSlotTables.Live()[slot].fadeState.load();
        const bool slow = mTransition.mFadeKind[slot] == Record::kSlowFade;
        const float step = slow ? mTransition.mSlowStep : mTransition.mFastStep;
        float gain = 0.0f;
        if (state == SlotRecord::kFadeRequested || state == kFadeIdle)
            gain = 1.0f;
        else if (state == SlotRecord::kFading)
            gain = mTransition.mFadeKind[slot] == Record::kNoFade ? 1.0f : mTransition.mGain[slot];
        if (!(step > 0.0f) || gain <= 0.0f)
            continue;
        // As the fade's advance counts: the gain reaches 0 after this many samples.
        auto samples = static_cast<int32>(std::ceil(gain / step));
        while (gain - step * static_cast<float>(samples) > 0.0f)
            ++samples;
        longest = std::max(longest, samples);
    }
    return longest;
}

tresult PLUGIN_API BaseController::process(Vst::ProcessData& data)
{
    const RealtimeThreadScope realtime;
    mHostBlocks.NoteProcessCall(data.numSamples, processSetup.sampleRate);
    if (!mHasPlayed.load(std::memory_order_relaxed))
        mHasPlayed.store(true, std::memory_order_relaxed);

    // In-place protection: the engines read the host's input as it came, even where the host
    // gave the same memory for an output. The copy never exceeds the scratch set up for it.
    float** hostInputs = nullptr;
    if (data.numInputs >= 1 && data.inputs != nullptr && data.inputs[0].numChannels <= 2 &&
        data.inputs[0].channelBuffers32 != nullptr && data.numOutputs >= 1 && data.outputs != nullptr &&
        data.outputs[0].channelBuffers32 != nullptr)
    {
        const int32 channels = std::min(data.inputs[0].numChannels, data.outputs[0].numChannels);
        bool copied = false;
        for (int32 channel = 0; channel < std::min(channels, 2); ++channel)
        {
            float* input = data.inputs[0].channelBuffers32[channel];
            std::vector<float>& scratch = mScratchBuffers[static_cast<size_t>(channel)];
            if (input != nullptr && input == data.outputs[0].channelBuffers32[channel] && data.numSamples > 0 &&
                static_cast<size_t>(data.numSamples) <= scratch.size())
            {
                std::copy_n(input, data.numSamples, scratch.data());
                mScratchChannels[static_cast<size_t>(channel)] = scratch.data();
                copied = true;
            }
            else
                mScratchChannels[static_cast<size_t>(channel)] = input;
        }
        if (copied)
        {
            hostInputs = data.inputs[0].channelBuffers32;
            data.inputs[0].channelBuffers32 = mScratchChannels.data();
        }
    }

    tresult result = kResultOk;
    try
    {
        if (data.numSamples < 1 || data.numOutputs < 1)
        {
            if (data.inputParameterChanges != nullptr && mPlugInsMixer)
                mPlugInsMixer->ProcessParametersOnly(data.inputParameterChanges);
            // A host's flush or transport stop may bring the releases of held notes here.
            if (data.inputEvents != nullptr && mPlugInsMixer)
                mPlugInsMixer->DeferHostEvents(data);
        }
        else if (mPlugInsMixer && mPlugInsManager)
        {
            mRendering.store(true);
            const int32 fadeEnd = SamplesToHandedOffStep();
            bool played = true;
            if (fadeEnd > 0 && fadeEnd < data.numSamples)
                played = RenderInPieces(data, fadeEnd);
            else if (data.numSamples <= static_cast<int32>(PlugInsMixer::kMaxBlockSize))
                played = RenderMixerBlock(data);
            else
                played = RenderInPieces(data, 0);
            // An engine's exception, caught in the mixer, fails the block as one thrown here does.
            if (played)
                mFailedBlocks.NoteGood();
            else
            {
                NoteFailedBlock(mPlugInsMixer->GetBlockFailure().Text());
                result = kResultFalse;
            }
        }
        else
            // Before initialize or after terminate nothing renders: the host plays what its
            // buffers held otherwise.
            PlugInsMixer::SilenceOutputs(data, static_cast<uint32_t>(data.numSamples));
    }
    catch (const std::exception& inError)
    {
        NoteFailedBlock(inError.what());
        result = kResultFalse;
    }
    catch (...)
    {
        NoteFailedBlock(nullptr);
        result = kResultFalse;
    }
    // Lowered here once, whether the block ended normally or by an exception.
    mRendering.store(false);
    // What a block that broke off left in the outputs is no sound of ours.
    if (result != kResultOk && data.numSamples > 0)
        PlugInsMixer::SilenceOutputs(data, static_cast<uint32_t>(data.numSamples));

    if (result == kResultOk && data.inputEvents != nullptr)
    {
        const int32 count = data.inputEvents->getEventCount();
        for (int32 index = 0; index < count; ++index)
        {
            Vst::Event event{};
            if (data.inputEvents->getEvent(index, event) != kResultOk)
                continue;
            if (event.type != Vst::Event::kNoteOnEvent && event.type != Vst::Event::kNoteOffEvent)
                continue;
            if (mMidiEventParamId.load(std::memory_order_relaxed) != kNoParamId)
                mMidiEventPending.store(true);
            break;
        }
    }

    if (data.numSamples > 0)
    {
        bool nonFinite = false;
        ForEachOutputChannel(data, [&](float* ioSamples)
                             { nonFinite = SafetyClip::ApplyToChannel(ioSamples, data.numSamples) || nonFinite; });
        if (nonFinite)
            mNonFiniteOutputBlocks.fetch_add(1, std::memory_order_relaxed);
    }

    if (hostInputs != nullptr)
        data.inputs[0].channelBuffers32 = hostInputs;
    mScratchChannels = {};
    // Whatever the block left for the message thread is drained, the drain woken if asleep.
    if (mProcessDataManager)
        mProcessDataManager->NoteAudioBlock();
    return result;
}

} // namespace Velmora::WrapperLib
