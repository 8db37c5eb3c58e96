// The controller's side of the engines outside the audio path: the buses, the engine host, the
// process-data bridge and the slot mixer, the engines' display streams, the engine feedback and the
// unsupported sample-rate notice.

#include "VST3/BaseController.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/ControllerConstants.h"
#include "VST3/IMessagePopup.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/PlugInsMixer.h"
#include "VelmoraProcessor/ProcessDataManager.h"
#include "VelmoraProcessor/SlotLockWord.h"
#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <pluginterfaces/base/ustring.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <chrono>
#include <cstring>
#include <set>
#include <stdexcept>
#include <thread>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

constexpr std::string_view kMessagePopupName = "MessagePopup";
constexpr int32_t kStandaloneMinRateEvent = 17;
constexpr int32_t kStandaloneMaxRateEvent = 18;
// The polyphony limiter's setting for an instrument that starts alone.
constexpr uint32_t kStartPolySetting = 13;
// A ring address travels as the 8 bytes of a pointer.
constexpr size_t kStreamAddressSize = sizeof(void*);

// A stream parameter takes a ring address only when its data holds a whole pointer.
bool CanHoldStreamAddress(const ParamDescriptor& inDescriptor) noexcept
{
    return inDescriptor.IsDataParameter() && inDescriptor.MaxValueSize() >= kStreamAddressSize;
}

ParamValue AddressValue(const void* inAddress)
{
    return ParamValue(&inAddress, kStreamAddressSize);
}

void SendRate(JuceVelmoraLib::StandaloneHostNotifier& ioNotifier, int32_t inKind, float inRate)
{
    const auto rate = static_cast<int32_t>(inRate);
    uint8_t bytes[sizeof(rate)];
    std::memcpy(bytes, &rate, sizeof(rate));
    ioNotifier.SendEvent(inKind, bytes);
}

} // namespace

void BaseController::SendSampleRateRange()
{
    SendRate(*this, kStandaloneMinRateEvent, mMinSampleRate);
    SendRate(*this, kStandaloneMaxRateEvent, mMaxSampleRate);
}

std::unique_ptr<ProcessDataManager> BaseController::CreateProcessDataManager()
{
    return std::make_unique<ProcessDataManager>();
}

bool BaseController::InitProcessing()
{
    CLog& log = CLog::GetInstance();
    // A repeated set-up declares the same buses again, not a second set.
    removeAudioBusses();
    removeEventBusses();
    addAudioOutput(STR16("Stereo Out"), Vst::SpeakerArr::kStereo);
    addEventInput(STR16("Midi In"), 16);

    // Each replaces its predecessor, which goes after it: the mixer first, as it runs on the others.
    std::unique_ptr<PlugInsMixer> oldMixer = std::move(mPlugInsMixer);
    oldMixer.reset();
    {
        auto engineHost = std::make_unique<PlugInsManager>();
        std::swap(engineHost, mPlugInsManager);
        auto bridge = CreateProcessDataManager();
        std::swap(bridge, mProcessDataManager);
        bridge.reset();
        engineHost.reset();
    }

    if (PolyLimiter* limiter = mSlotTables.Live()[0].mPolyLimiter.get())
        limiter->ApplySetting(kStartPolySetting, 0);

    bool result = true;
    if (!mPlugInsManager->Init(this, mPerformanceManager.get()))
    {
        log.LogConcat("init", CLog::kError, "mPlugInsManager->Init(this) failed: ", SourceFileName(__FILE__), ":",
                      __LINE__, " [", __PRETTY_FUNCTION__, "] ");
        result = false;
    }
    // Once the engine host knows its slots: the mixer makes its jobs' records for those only.
    mPlugInsMixer = std::make_unique<PlugInsMixer>(*mPlugInsManager, *mProcessDataManager);
    mPlugInsMixer->SetPerformanceManager(mPerformanceManager.get());
    const auto loadStart = std::chrono::steady_clock::now();
    if (!mPlugInsManager->LoadPlugInsFactories())
    {
        log.LogConcat("init", CLog::kError,
                      "mPlugInsManager->LoadPlugInsFactories() failed: ", SourceFileName(__FILE__), ":", __LINE__, " [",
                      __PRETTY_FUNCTION__, "] ");
        result = false;
    }
    else if (mPerformanceManager)
    {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - loadStart);
        mPerformanceManager->AddMeasure("Audio Engine Creation", "ms", elapsed.count());
    }

    if (const EngineCache* cache = mSlotTables.Live()[0].mActions.mEngineCache.get())
    {
        mPlugInsManager->SetCacheSettings(cache->GetCounts(), cache->GetMaxCount(), cache->GetTransitionKind(),
                                          cache->GetWaitForAsyncLoad());
        if (mPlugInsManager->AreFactoriesLoaded())
            mPlugInsManager->InitEngineCache();
    }

    mProcessDataManager->SetUp(this, mPlugInsManager.get());

    const std::optional<ParamId> cpu =
        GetReservedParamId(ReservedFamily::kMandatoryInternal, MandatoryInternal::kCpu, 0);
    if (!cpu)
        VELMORA_THROW("Mandatory internal parameter CPU not found");
    mPlugInsMixer->SetCpuParamId(*cpu);
    mMidiEventParamId.store(
        GetReservedParamId(ReservedFamily::kReservedInternal, ReservedInternal::kMidiEvent, 0).value_or(kNoParamId),
        std::memory_order_relaxed);

    {
        const OtherThreadSlotLock guard(mPlugInsManager->GetProcessLock(0));
        if (mPlugInsManager->GetSlotCount() > 0)
            if (const PlugInHandler* handler = mPlugInsManager->GetSlots()[0].mHandler.get())
            {
                const Processor::Info_V6& info = handler->GetInfo();
                mProcessDataManager->SetFeedbackStreamCount(0, info.mFeedbackStreamNumber);
                mMinSampleRate = info.mMinSampleRate;
                mMaxSampleRate = info.mMaxSampleRate;
                SendSampleRateRange();
                DeclareEngineBuses(info);
            }
        // The lag slot 0's engine will play with, for a host that reads it before its set-up.
        mEngineLatency.StoreAsReported(ReadEngineLatency());
    }
    // Takes the lock itself when a ring must be made.
    mProcessDataManager->SetFeedbackSampleRate(0, 0.0f);
    return result;
}

void BaseController::DeclareEngineBuses(const Processor::Info_V6& inInfo)
{
    const bool audioInputs = inInfo.mInputChannelNumber > 0;
    if (audioInputs)
        addAudioInput(STR16("Stereo In"), Vst::SpeakerArr::kStereo);
    if (inInfo.mSideChainChannelNumber > 0)
    {
        const Vst::SpeakerArrangement arrangement =
            mHostName == kAaxWrapperHostName ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
        Vst::BusType type = Vst::kAux;
        if (mHostName == kVst2WrapperHostName)
            type = Vst::kMain;
        else if (mHostName == kStandaloneHostName)
            type = audioInputs ? Vst::kAux : Vst::kMain;
        addAudioInput(STR16("Sidechain"), arrangement, type);
    }
    if (inInfo.mHasMidiOutput)
        addEventOutput(STR16("Midi Out"), 0);
}

// --- Engine streams ------------------------------------------------------------------------------

void BaseController::BindEngineStreams(uint32_t inInstrumentId, uint32_t inSlot)
{
    InstrumentParamDescArray& instruments = InstrumentParamDescArray::GetInstance();
    const ParameterDescriptors* descriptors = instruments.Find(inInstrumentId);
    if (descriptors == nullptr || mProcessDataManager == nullptr || inSlot >= mSlotNb)
        return;
    struct Scope
    {
        bool& mFlag;
        ~Scope() { mFlag = false; }
    } scope{mValuePath.BindingStreams() = true};
    std::set<int32_t> seen;
    for (const ParamId local : descriptors->GetStreamParamIds())
    {
        const uint32_t index = InternalParamIds::GetParamIndex(local);
        const bool internal = IsInternal(local);
        if (index >= (internal ? descriptors->GetInternalParamCount() : descriptors->GetHostParamCount()))
        {
            VLOG("parameters", CLog::kError, "Can't send engine value to controller: param ", local,
                 " doesn't exist in slot ", inSlot);
            return;
        }
        const ParamDescriptor& descriptor = instruments.GetDescriptor(inInstrumentId, local);
        const int32_t stream = descriptor.mStreamIndex;
        if (!seen.insert(stream).second)
            VELMORA_THROW("Multiple streams define the same id for their \"stream\" attribute.");
        // Addresses go only into data the size of a pointer, and only through the value path.
        if (stream < 0 || static_cast<size_t>(stream) >= mProcessDataManager->GetFeedbackStreamCount(inSlot) ||
            !CanHoldStreamAddress(descriptor))
            continue;
        const void* ring = &mProcessDataManager->GetFeedbackStream(inSlot, static_cast<size_t>(stream));
        SetParamValue(ChangeSource::kEngine, MakeParamIdFromLocal(inSlot, local), AddressValue(ring));
    }
}

void BaseController::UnbindEngineStreams(uint32_t inInstrumentId, uint32_t inSlot)
{
    InstrumentParamDescArray& instruments = InstrumentParamDescArray::GetInstance();
    const ParameterDescriptors* descriptors = instruments.Find(inInstrumentId);
    if (descriptors == nullptr || inSlot >= mSlotNb)
        return;
    struct Scope
    {
        bool& mFlag;
        ~Scope() { mFlag = false; }
    } scope{mValuePath.BindingStreams() = true};
    // Each parameter by its own kind: a host-visible stream is cleared where it lives.
    for (const ParamId local : descriptors->GetStreamParamIds())
    {
        const uint32_t index = InternalParamIds::GetParamIndex(local);
        if (index >= (IsInternal(local) ? descriptors->GetInternalParamCount() : descriptors->GetHostParamCount()))
            continue;
        if (!CanHoldStreamAddress(instruments.GetDescriptor(inInstrumentId, local)))
            continue;
        SetParamValue(ChangeSource::kEngine, MakeParamIdFromLocal(inSlot, local), AddressValue(nullptr));
    }
}

// --- Engine feedback -----------------------------------------------------------------------------

void BaseController::UpdateFromEngineOutputs()
{
    // An engine step the audio thread ran is deleted here, a tick after it ran.
    mStepHandOff.Reclaim();
    ReportLatencyChange();
    ReportFailedBlocks();
    const ParamId midiEvent = mMidiEventParamId.load(std::memory_order_relaxed);
    if (mMidiEventPending.exchange(false) && midiEvent != kNoParamId)
        SetParamValue(ChangeSource::kMidiCcAfterTakeover, midiEvent, ParamValue(1.0f));

    if (mPresetLoading || (mPresetManager != nullptr && mPresetManager->IsPresetLoading()) || !mPlugInsManager)
        return;
    const std::vector<SlotParameterState>& states = mPlugInsManager->PublishSlotParameterStates();
    InstrumentParamDescArray& instruments = InstrumentParamDescArray::GetInstance();
    for (uint32_t slot = 0; slot < mSlotNb && slot < states.size(); ++slot)
    {
        const uint32_t instrument = mSlotTables.Live()[slot].instrumentId;
        if (instrument == 0)
            continue;
        const bool internalShown = IsEditorVisible(slot);
        for (const std::vector<EngineParameterState>* list : {&states[slot].mFirst, &states[slot].mSecond})
            for (const EngineParameterState& output : *list)
            {
                if (IsInternal(output.mTableIndex) && !internalShown)
                    continue;
                const ParamId id = MakeParamIdFromLocal(slot, output.mTableIndex);
                const std::optional<float> engineValue = output.mValue.TryGetFloat();
                if (!engineValue)
                {
                    SetParamValue(ChangeSource::kEngine, id, output.mValue);
                    continue;
                }
                const float value = ScaleIProcessorValueToParam(
                    instruments.GetDescriptor(instrument, output.mTableIndex), output.mValueCount, *engineValue);
                if (GetParamValue(id) != value)
                    SetParamValue(ChangeSource::kEngine, id, ParamValue(value));
            }
    }
}

// --- Slot contexts -------------------------------------------------------------------------------

SlotContext BaseController::GetSlotContext(uint32_t inSlot, uint8_t inTableSet)
{
    return mSlotTables.Context(inSlot, inTableSet);
}

// --- The bridge's face ---------------------------------------------------------------------------

uint32_t BaseController::GetSlotInstrumentKey(uint32_t inSlot) const noexcept
{
    return inSlot < mSlotNb ? mSlotTables.Live()[inSlot].instrumentId.Load() : 0;
}

std::optional<float> BaseController::GetInternalParamValue(ParamId inId) const noexcept
{
    const uint32_t slot = SlotOf(inId);
    if (inId == kNoParamId || !IsInternal(inId) || slot >= mSlotNb)
        return std::nullopt;
    std::optional<float> value;
    mSlotTables.AudioReads().TryRead(
        [&]
        {
            const std::deque<InternalParam>& parameters = mSlotTables.Live()[slot].mInternalParameters;
            if (const uint32_t index = IndexOf(inId); index < parameters.size())
                value = parameters[index].GetFloatForAudio();
        });
    return value;
}

// --- The unsupported sample-rate notice ----------------------------------------------------------

void BaseController::NotifySamplerateUnsupported()
{
    if (IsSampleRateSupported())
        return;
    if (HasMainUIBuilder())
    {
        IMessagePopup* popup = FindMessagePopup();
        if (popup == nullptr)
            throw std::runtime_error("Mandatory component " + std::string(kMessagePopupName) + " not found");
        popup->SetPopupType(IMessagePopup::kErrorKind);
        popup->SetTitleText(std::string(UnsupportedSampleRateTitle));
        const std::string message = "This sample rate is not supported. Please select a sample rate between " +
                                    std::to_string(static_cast<int64_t>(mMinSampleRate)) + " Hz and " +
                                    std::to_string(static_cast<int64_t>(mMaxSampleRate)) + " Hz.";
        if (popup->SetTextComponent(message, !message.empty()))
            popup->SetMessage(message);
        // The popup may outlive the controller: the button finds it gone through the weak token.
        std::weak_ptr<JuceVelmoraLib::Performance::PerformanceManagerImpl> alive = mPerformanceManager;
        popup->SetButton(
            0, "Ok",
            [this, alive]
            {
                if (alive.expired() || mHostName != kStandaloneHostName || !HasGuiRoot())
                    return true;
                SendSampleRateRange();
                if (JuceVelmoraLib::StandaloneHostNotifier* view = GetGuiRootNotifier())
                    view->SendEvent(0, {});
                return true;
            },
            true, true);
        popup->Show();
    }
    if (componentHandler != nullptr)
        componentHandler->restartComponent(Vst::kLatencyChanged);
}

} // namespace Velmora::WrapperLib
