#include "VST2/Vst2Wrapper.h"

#include "VST3/BaseController.h"
#include "VST3/MessageThread.h"
#include "VST3/Vst3Text.h"
#include "VST3/VstParam.h"

#include "basictools/CLog.h"

#include <base/source/fobject.h>
#include <pluginterfaces/base/ustring.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// Copies the text into a field of the interface's size, cut so that its NUL fits and no UTF-8
// character is split.
void CopyText(std::string_view inText, char* outField, size_t inSize) noexcept
{
    size_t length = std::min(inText.size(), inSize - 1);
    if (length < inText.size())
        while (length > 0 && (static_cast<unsigned char>(inText[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(outField, inText.data(), length);
    outField[length] = 0;
}

void CopyText(const Vst::String128 inText, char* outField, size_t inSize) noexcept
{
    char narrow[128] = {};
    UString(const_cast<char16*>(inText), 128).toAscii(narrow, 128);
    CopyText(std::string_view(narrow), outField, inSize);
}

// The name old hosts read in eight bytes: the parameter's short title where it has one.
const Vst::TChar* ShortName(const Vst::ParameterInfo& inInfo) noexcept
{
    return inInfo.shortTitle[0] ? inInfo.shortTitle : inInfo.title;
}

} // namespace

// What the instance sees as its host: the application "VST2 Wrapper", and a component handler
// that turns the controller's edits and restarts into host calls.
class Vst2Wrapper::HostContext final : public FObject, public Vst::IHostApplication, public Vst::IComponentHandler
{
public:
    explicit HostContext(Vst2Wrapper& inWrapper) : mWrapper(inWrapper) {}

    tresult PLUGIN_API getName(Vst::String128 outName) override
    {
        UString(outName, 128).fromAscii("VST2 Wrapper");
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** outObject) override
    {
        *outObject = nullptr;
        return kResultFalse;
    }
    tresult PLUGIN_API beginEdit(Vst::ParamID inId) override { return Edit(Vst2::kHostBeginEdit, inId, 0.f); }
    tresult PLUGIN_API performEdit(Vst::ParamID inId, Vst::ParamValue inValue) override
    {
        return Edit(Vst2::kHostAutomate, inId, static_cast<float>(inValue));
    }
    tresult PLUGIN_API endEdit(Vst::ParamID inId) override { return Edit(Vst2::kHostEndEdit, inId, 0.f); }
    tresult PLUGIN_API restartComponent(int32 inFlags) override
    {
        // Buses or latency: the host re-reads the effect; anything else (titles, values, MIDI
        // assignments...) is only shown again. A restart of both kinds asks for both.
        constexpr int32 kIo = Vst::kIoChanged | Vst::kLatencyChanged;
        if ((inFlags & Vst::kLatencyChanged) != 0)
            mWrapper.ReadLatency();
        if ((inFlags & kIo) != 0)
            mWrapper.CallHost(Vst2::kHostIOChanged);
        if ((inFlags & Vst::kMidiCCAssignmentChanged) != 0)
            mWrapper.mMidiTable.Refresh(mWrapper.mMidiMapping);
        if ((inFlags & ~kIo) != 0)
            mWrapper.CallHost(Vst2::kHostUpdateDisplay);
        return kResultOk;
    }

    OBJ_METHODS(HostContext, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Vst::IHostApplication)
    DEF_INTERFACE(Vst::IComponentHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    tresult Edit(int32_t inOpcode, Vst::ParamID inId, float inValue)
    {
        const int32_t index = mWrapper.IndexOfParam(inId);
        if (index < 0)
            return kInvalidArgument;
        // A VST2 host never sends the controller's own edits back: the next block takes them.
        if (inOpcode == Vst2::kHostAutomate)
            mWrapper.mPendingForBlock[static_cast<size_t>(index)].store(inValue, std::memory_order_release);
        mWrapper.CallHost(inOpcode, index, 0, nullptr, inValue);
        return kResultOk;
    }

    Vst2Wrapper& mWrapper;
};

Vst2Wrapper::Vst2Wrapper(Vst2::HostCallback inHost, std::function<void()> inOnClosed)
    : mHost(inHost), mOnClosed(std::move(inOnClosed))
{
    mEffect.magic = Vst2::kEffectMagic;
    mEffect.dispatcher = &Dispatch;
    mEffect.setParameter = &SetParameter;
    mEffect.getParameter = &GetParameter;
    mEffect.processReplacing = &ProcessReplacing;
    mEffect.ioRatio = 1.f;
    mEffect.object = this;
    // The editor flag comes with init, once it is known that the controller gives one.
    mEffect.flags = Vst2::kFlagCanReplacing | Vst2::kFlagProgramChunks;
}

Vst2Wrapper::~Vst2Wrapper()
{
    if (mComponent)
    {
        mEditor.reset();
        if (mProcessing)
            SetMains(false);
        if (mNotifier)
            mNotifier->SetVst2Host(nullptr, nullptr);
        // The context refers to this wrapper: nothing may call it once the wrapper is gone.
        if (mController)
            mController->setComponentHandler(nullptr);
        if (mOwnsComponent)
            mComponent->terminate();
    }
    mMidiMapping = nullptr;
    mUnitInfo = nullptr;
    mController = nullptr;
    mProcessor = nullptr;
    mComponent = nullptr;
    mContext = nullptr;
}

Vst2Wrapper* Vst2Wrapper::create(IPluginFactory* inFactory, const TUID inClassId, int32_t inUniqueId,
                                 Vst2::HostCallback inHost, Identity inIdentity, std::function<void()> inOnClosed)
{
    if (!inFactory || !inHost)
        return nullptr;
    std::unique_ptr<Vst2Wrapper> wrapper(new Vst2Wrapper(inHost, std::move(inOnClosed)));
    wrapper->mIdentity = std::move(inIdentity);
    wrapper->mEffect.version = wrapper->mIdentity.version;
    if (!wrapper->Setup(inFactory, inClassId, inUniqueId) || !wrapper->init())
    {
        wrapper->mOnClosed = nullptr; // the caller undoes what it did before
        return nullptr;
    }
    return wrapper.release();
}

Vst2Wrapper* Vst2Wrapper::createOver(Vst::IComponent* inComponent, int32_t inUniqueId, Vst2::HostCallback inHost,
                                     Identity inIdentity)
{
    if (!inComponent || !inHost)
        return nullptr;
    std::unique_ptr<Vst2Wrapper> wrapper(new Vst2Wrapper(inHost, {}));
    wrapper->mIdentity = std::move(inIdentity);
    wrapper->mEffect.version = wrapper->mIdentity.version;
    wrapper->mEffect.uniqueID = inUniqueId;
    wrapper->mOwnsComponent = false;
    wrapper->mComponent = inComponent;
    wrapper->mContext = owned(new HostContext(*wrapper));
    if (!wrapper->Attach() || !wrapper->init())
        return nullptr;
    return wrapper.release();
}

bool Vst2Wrapper::Setup(IPluginFactory* inFactory, const TUID inClassId, int32_t inUniqueId)
{
    mEffect.uniqueID = inUniqueId;
    IPtr<IPluginFactory2> factory2 = FUnknownPtr<IPluginFactory2>(inFactory);
    for (int32 i = 0; factory2 && i < inFactory->countClasses(); ++i)
    {
        PClassInfo2 info{};
        if (factory2->getClassInfo2(i, &info) == kResultOk && std::memcmp(info.cid, inClassId, sizeof(TUID)) == 0)
        {
            mSubCategories.assign(info.subCategories, strnlen(info.subCategories, sizeof(info.subCategories)));
        }
    }
    void* object = nullptr;
    if (inFactory->createInstance(inClassId, Vst::IComponent::iid, &object) != kResultOk || !object)
        return false;
    mComponent = owned(static_cast<Vst::IComponent*>(object));
    mContext = owned(new HostContext(*this));
    if (mComponent->initialize(static_cast<Vst::IHostApplication*>(mContext.get())) != kResultOk)
    {
        mComponent->terminate();
        mComponent = nullptr;
        return false;
    }
    return Attach();
}

bool Vst2Wrapper::Attach()
{
    mProcessor = FUnknownPtr<Vst::IAudioProcessor>(mComponent);
    mController = FUnknownPtr<Vst::IEditController>(mComponent);
    mUnitInfo = FUnknownPtr<Vst::IUnitInfo>(mComponent);
    mMidiMapping = FUnknownPtr<Vst::IMidiMapping>(mComponent);
    mMidiTable.Refresh(mMidiMapping);
    if (!mProcessor)
        return false;
    if (mController)
        mController->setComponentHandler(mContext);

    for (const auto direction : {Vst::kInput, Vst::kOutput})
    {
        int32_t channels = 0;
        auto& buses = direction == Vst::kInput ? mInputBuses : mOutputBuses;
        buses.resize(static_cast<size_t>(std::max(0, mComponent->getBusCount(Vst::kAudio, direction))));
        for (size_t bus = 0; bus < buses.size(); ++bus)
        {
            Vst::BusInfo info{};
            mComponent->getBusInfo(Vst::kAudio, direction, static_cast<int32>(bus), info);
            buses[bus].numChannels = info.channelCount;
            channels += info.channelCount;
            mComponent->activateBus(Vst::kAudio, direction, static_cast<int32>(bus), true);
        }
        (direction == Vst::kInput ? mEffect.numInputs : mEffect.numOutputs) = channels;
    }
    mPieceInputs.assign(static_cast<size_t>(mEffect.numInputs), nullptr);
    mPieceOutputs.assign(static_cast<size_t>(mEffect.numOutputs), nullptr);

    const int32_t count = mController ? std::max(0, mController->getParameterCount()) : 0;
    mParamIds.resize(static_cast<size_t>(count));
    mPendingForBlock = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(count));
    mPendingForController = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info{};
        mController->getParameterInfo(i, info);
        mParamIds[static_cast<size_t>(i)] = info.id;
        mPendingForBlock[static_cast<size_t>(i)].store(kNone);
        mPendingForController[static_cast<size_t>(i)].store(kNone);
    }
    mEffect.numParams = count;
    return true;
}

bool Vst2Wrapper::init()
{
    if (mSubCategories.find("Instrument") != std::string::npos)
        mEffect.flags |= Vst2::kFlagIsSynth;
    if (auto* controller = dynamic_cast<BaseController*>(mController.get()))
    {
        mNotifier = &controller->GetNKSHostNotifier();
        mNotifier->SetVst2Host(&mEffect, reinterpret_cast<NKSHostNotifier::HostCallback>(mHost));
    }
    // Programs are the first program list's, chosen through its program-change parameter.
    if (mUnitInfo && mUnitInfo->getProgramListCount() > 0)
    {
        Vst::ProgramListInfo list{};
        if (mUnitInfo->getProgramListInfo(0, list) == kResultOk)
        {
            mProgramList = list.id;
            mEffect.numPrograms = std::max(0, list.programCount);
        }
        // Each list has its unit and each unit its program-change parameter (one per MIDI channel
        // here): the first list's parameter, else the first program-change parameter there is.
        Vst::UnitID listUnit = Vst::kNoParentUnitId;
        for (int32_t i = 0; mProgramList != Vst::kNoProgramListId && i < mUnitInfo->getUnitCount(); ++i)
        {
            Vst::UnitInfo unit{};
            if (mUnitInfo->getUnitInfo(i, unit) == kResultOk && unit.programListId == mProgramList)
            {
                listUnit = unit.id;
                break;
            }
        }
        for (int32_t i = 0; mController && i < mEffect.numParams; ++i)
        {
            Vst::ParameterInfo info{};
            if (mController->getParameterInfo(i, info) != kResultOk ||
                !(info.flags & Vst::ParameterInfo::kIsProgramChange))
                continue;
            if (mProgramParam == Vst::kNoParamId)
                mProgramParam = info.id;
            if (info.unitId == listUnit)
            {
                mProgramParam = info.id;
                break;
            }
        }
    }
    if (mController)
        DeclareEditor();
    // What a host reads before it turns the effect on; mains on reads it again after the set-up.
    ReadLatency();
    char product[Vst2::kVendorTextSize + 1] = {};
    if (CallHost(Vst2::kHostGetProductString, 0, 0, product) != 0)
        mHostProduct.assign(product, strnlen(product, Vst2::kVendorTextSize));
    return true;
}

void Vst2Wrapper::DeclareEditor()
{
    // A host that takes the vendor's callbacks opens the editor for its own browser: there the
    // controller must show that it makes a view before one is promised.
    char capability[] = "NIMKPIVendorSpecificCallbacks";
    if (CallHost(Vst2::kHostCanDo, 0, 0, capability) != 0)
    {
        IPtr<IPlugView> probe = owned(mController->createView(Vst::ViewType::kEditor));
        if (!probe)
            return;
    }
    // An earlier editor (and its view) goes once the new one is made.
    mEditor = std::make_unique<Vst2EditorWrapper>(mController);
    mEffect.flags |= Vst2::kFlagHasEditor;
}

Vst2Wrapper* Vst2Wrapper::From(Vst2::AEffect* inEffect) noexcept
{
    return inEffect && inEffect->magic == Vst2::kEffectMagic ? static_cast<Vst2Wrapper*>(inEffect->object) : nullptr;
}

intptr_t Vst2Wrapper::CallHost(int32_t inOpcode, int32_t inIndex, intptr_t inValue, void* inPointer,
                               float inOption) const
{
    return mHost ? mHost(const_cast<Vst2::AEffect*>(&mEffect), inOpcode, inIndex, inValue, inPointer, inOption) : 0;
}

const VstParam* Vst2Wrapper::HostParam(Vst::ParamID inId) const
{
    auto* controller = dynamic_cast<BaseController*>(mController.get());
    return controller != nullptr ? controller->FindVstParam(inId) : nullptr;
}

int32_t Vst2Wrapper::IndexOfParam(Vst::ParamID inId) const noexcept
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), inId);
    return found == mParamIds.end() ? -1 : static_cast<int32_t>(found - mParamIds.begin());
}

intptr_t Vst2Wrapper::Dispatch(Vst2::AEffect* inEffect, int32_t inOpcode, int32_t inIndex, intptr_t inValue,
                               void* inPointer, float inOption)
{
    Vst2Wrapper* wrapper = From(inEffect);
    if (!wrapper)
        return 0;
    if (inOpcode == Vst2::kProcessEvents)
    {
        // On the audio thread, before the block: no lock, no allocation.
        const auto* events = static_cast<const Vst2::VstEvents*>(inPointer);
        if (!events || events->numEvents < 0)
            return 0;
        Vst2::ConvertEvents(events, wrapper->mProcessBlock, &wrapper->mMidiTable, wrapper->mEvents, wrapper->mChanges);
        return 1;
    }
    if (inOpcode == Vst2::kClose)
    {
        std::function<void()> onClosed = std::move(wrapper->mOnClosed);
        // Not under the host-call scope: termination shuts down what that scope would lock.
        GuardBoundary("VST2 close", 0,
                      [&]
                      {
                          delete wrapper;
                          return 0;
                      });
        if (onClosed)
            GuardBoundary("VST2 close", 0,
                          [&]
                          {
                              onClosed();
                              return 0;
                          });
        return 1;
    }
    return GuardHostCall("VST2 dispatcher", intptr_t(0),
                         [&]
                         { return wrapper->DispatchOnHostThread(inOpcode, inIndex, inValue, inPointer, inOption); });
}

intptr_t Vst2Wrapper::DispatchOnHostThread(int32_t inOpcode, int32_t inIndex, intptr_t inValue, void* inPointer,
                                           float inOption)
{
    ApplyPendingToController();
    ReportFailedPieces();
    auto* text = static_cast<char*>(inPointer);
    const bool paramIndexOk = inIndex >= 0 && inIndex < mEffect.numParams;
    switch (inOpcode)
    {
    case Vst2::kOpen:
        return 0;
    case Vst2::kSetProgram:
        if (inValue < 0 || inValue >= mEffect.numPrograms)
            return 0;
        SetProgram(static_cast<int32_t>(inValue));
        return 1;
    case Vst2::kGetProgram:
        return mCurrentProgram;
    case Vst2::kGetProgramName:
        return text && ProgramName(mCurrentProgram, text) ? 1 : 0;
    case Vst2::kGetProgramNameIndexed:
        return text && ProgramName(inIndex, text) ? 1 : 0;
    case Vst2::kGetParamLabel:
    case Vst2::kGetParamName:
    case Vst2::kGetParamDisplay:
    {
        if (!text || !paramIndexOk || !mController)
            return 0;
        Vst::ParameterInfo info{};
        if (mController->getParameterInfo(inIndex, info) != kResultOk)
            return 0;
        if (inOpcode == Vst2::kGetParamName)
        {
            CopyText(ShortName(info), text, Vst2::kParamTextSize);
            return 1;
        }
        const Vst::ParamValue value = mController->getParamNormalized(info.id);
        // The value and its unit go to the host apart ("1.20" and "kHz"): it shows them side by side.
        if (const VstParam* parameter = HostParam(info.id))
        {
            const HostValueText shown = parameter->GetHostText(value);
            CopyText(inOpcode == Vst2::kGetParamDisplay ? shown.mValue : shown.mUnit, text, Vst2::kParamTextSize);
            return 1;
        }
        if (inOpcode == Vst2::kGetParamLabel)
        {
            CopyText(info.units, text, Vst2::kParamTextSize);
            return 1;
        }
        Vst::String128 display{};
        if (mController->getParamStringByValue(info.id, value, display) != kResultOk)
            return 0;
        CopyText(display, text, Vst2::kParamTextSize);
        return 1;
    }
    case Vst2::kGetParameterProperties:
    {
        // The whole name for hosts that ask for more than effGetParamName's seven characters.
        auto* properties = static_cast<Vst2::ParameterProperties*>(inPointer);
        if (!properties || !paramIndexOk || !mController)
            return 0;
        Vst::ParameterInfo info{};
        if (mController->getParameterInfo(inIndex, info) != kResultOk)
            return 0;
        *properties = Vst2::ParameterProperties{};
        CopyText(info.title, properties->label, Vst2::kLongLabelSize);
        CopyText(ShortName(info), properties->shortLabel, Vst2::kShortLabelSize);
        return 1;
    }
    case Vst2::kString2Parameter:
    {
        if (!text || !paramIndexOk || !mController)
            return 0;
        const Vst::ParamID id = mParamIds[static_cast<size_t>(inIndex)];
        const std::u16string typed = Utf8ToUtf16(std::string_view(text, strnlen(text, Vst2::kTypedTextSize)));
        Vst::ParamValue value = 0.0;
        if (mController->getParamValueByString(id, const_cast<Vst::TChar*>(typed.c_str()), value) != kResultOk)
            return 0;
        SetParameter(&mEffect, inIndex, static_cast<float>(value));
        return 1;
    }
    case Vst2::kSetSampleRate:
        if (!(inOption > 0.f) || !std::isfinite(inOption))
            return 0;
        mSampleRate = inOption;
        return 1;
    case Vst2::kSetBlockSize:
        if (inValue <= 0 || inValue > (1 << 20))
            return 0;
        mMaxBlock = static_cast<int32_t>(inValue);
        return 1;
    case Vst2::kMainsChanged:
        SetMains(inValue != 0);
        return 1;
    case Vst2::kGetChunk:
        return inPointer ? GetChunk(static_cast<void**>(inPointer)) : 0;
    case Vst2::kSetChunk:
        return SetChunk(inPointer, inValue);
    case Vst2::kCanBeAutomated:
        return paramIndexOk ? 1 : 0;
    case Vst2::kGetPlugCategory:
        return (mEffect.flags & Vst2::kFlagIsSynth) ? Vst2::kCategorySynth : Vst2::kCategoryEffect;
    case Vst2::kGetEffectName:
    case Vst2::kGetProductString:
        if (!text)
            return 0;
        CopyText(mIdentity.name, text,
                 inOpcode == Vst2::kGetEffectName ? Vst2::kEffectNameSize : Vst2::kVendorTextSize);
        return 1;
    case Vst2::kGetVendorString:
        if (!text)
            return 0;
        CopyText(mIdentity.vendor, text, Vst2::kVendorTextSize);
        return 1;
    case Vst2::kGetVendorVersion:
        return mEffect.version;
    case Vst2::kVendorSpecific:
        return mNotifier && mNotifier->HandleVendorSpecific(static_cast<uint32_t>(inIndex),
                                                            static_cast<uint64_t>(inValue), inPointer)
                   ? 1
                   : 0;
    case Vst2::kCanDo:
    {
        if (!text)
            return 0;
        const std::string_view asked(text, strnlen(text, 64));
        return asked == "receiveVstEvents" || asked == "receiveVstMidiEvent" || asked == "NKSCallbacks" ? 1 : 0;
    }
    case Vst2::kGetVstVersion:
        return Vst2::kVstVersion;
    case Vst2::kStartProcess:
    case Vst2::kStopProcess:
        return 0;
    case Vst2::kEditGetRect:
        return mEditor ? mEditor->GetRect(inPointer) : 0;
    case Vst2::kEditOpen:
        return mEditor ? mEditor->Open(inPointer) : 0;
    case Vst2::kEditClose:
        if (mEditor)
            mEditor->Close();
        return 1;
    case Vst2::kEditIdle:
        // JUCE's messages are served by the plug-in's thread; nothing waits for the host's idle.
        return 1;
    default:
        return 0;
    }
}

void Vst2Wrapper::SetMains(bool inOn)
{
    if (inOn == mProcessing)
        return;
    if (inOn)
    {
        mMidiTable.Refresh(mMidiMapping);
        mProcessBlock = mMaxBlock;
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, mProcessBlock, mSampleRate};
        mProcessor->setupProcessing(setup);
        mComponent->setActive(true);
        mProcessor->setProcessing(true);
        ReadLatency();
    }
    else
    {
        mProcessor->setProcessing(false);
        mComponent->setActive(false);
    }
    mEvents.Clear();
    mChanges.Clear();
    mProcessing = inOn;
}

void Vst2Wrapper::ReadLatency()
{
    mEffect.initialDelay =
        static_cast<int32_t>(std::min<uint32>(mProcessor->getLatencySamples(), std::numeric_limits<int32_t>::max()));
}

void Vst2Wrapper::ProcessReplacing(Vst2::AEffect* inEffect, float** inInputs, float** outOutputs, int32_t inFrames)
{
    if (Vst2Wrapper* wrapper = From(inEffect))
        wrapper->Process(inInputs, outOutputs, inFrames);
}

void Vst2Wrapper::Process(float** inInputs, float** outOutputs, int32_t inFrames) noexcept
{
    // A block without frames (a host's flush, a stop) still hands on its events: a release sent
    // there would otherwise leave its note hanging.
    const bool noFrames = inFrames == 0;
    if (!mProcessing || inFrames < 0 ||
        (!noFrames && ((!outOutputs && mEffect.numOutputs > 0) || (!inInputs && mEffect.numInputs > 0))))
    {
        // The host plays what the outputs hold: silence, not what was left in them.
        if (outOutputs && inFrames > 0)
            for (int32_t channel = 0; channel < mEffect.numOutputs; ++channel)
                if (outOutputs[channel])
                    std::fill_n(outOutputs[channel], inFrames, 0.0f);
        mEvents.Clear();
        mChanges.Clear();
        return;
    }
    // The edits the host made meanwhile keep waiting for a block that plays.
    if (noFrames)
    {
        std::fill(mPieceInputs.begin(), mPieceInputs.end(), nullptr);
        std::fill(mPieceOutputs.begin(), mPieceOutputs.end(), nullptr);
        ProcessPiece(mPieceInputs.data(), mPieceOutputs.data(), 0);
        mEvents.Clear();
        mChanges.Clear();
        return;
    }
    for (int32_t i = 0; i < mEffect.numParams; ++i)
    {
        const float value = mPendingForBlock[static_cast<size_t>(i)].exchange(kNone, std::memory_order_acq_rel);
        if (!std::isnan(value))
            mChanges.Add(mParamIds[static_cast<size_t>(i)], 0, value);
    }
    // A block longer than the host declared runs as pieces of the declared size; its events and
    // changes, all within the first piece's span, go with that piece.
    for (int32_t done = 0; done < inFrames; done += mProcessBlock)
    {
        const int32_t frames = std::min(inFrames - done, mProcessBlock);
        for (int32_t channel = 0; channel < mEffect.numInputs; ++channel)
            mPieceInputs[static_cast<size_t>(channel)] = inInputs[channel] ? inInputs[channel] + done : nullptr;
        for (int32_t channel = 0; channel < mEffect.numOutputs; ++channel)
            mPieceOutputs[static_cast<size_t>(channel)] = outOutputs[channel] ? outOutputs[channel] + done : nullptr;
        ProcessPiece(mPieceInputs.data(), mPieceOutputs.data(), frames);
        mEvents.Clear();
        mChanges.Clear();
    }
}

void Vst2Wrapper::ProcessPiece(float** inInputs, float** outOutputs, int32_t inFrames) noexcept
{
    float** channel = inInputs;
    for (auto& bus : mInputBuses)
    {
        bus.channelBuffers32 = channel;
        channel += bus.numChannels;
    }
    channel = outOutputs;
    for (auto& bus : mOutputBuses)
    {
        bus.channelBuffers32 = channel;
        channel += bus.numChannels;
    }
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = inFrames;
    data.numInputs = static_cast<int32>(mInputBuses.size());
    data.numOutputs = static_cast<int32>(mOutputBuses.size());
    data.inputs = mInputBuses.empty() ? nullptr : mInputBuses.data();
    data.outputs = mOutputBuses.empty() ? nullptr : mOutputBuses.data();
    data.inputParameterChanges = &mChanges;
    data.inputEvents = &mEvents;
    try
    {
        mProcessor->process(data);
    }
    catch (...)
    {
        // Nothing thrown reaches the host, and what the piece left half-written is not played: it is
        // silenced and counted, and the host's thread logs it (ReportFailedPieces).
        for (int32_t output = 0; output < mEffect.numOutputs; ++output)
            if (outOutputs[output] != nullptr)
                std::fill_n(outOutputs[output], inFrames, 0.0f);
        mFailedPieces.fetch_add(1, std::memory_order_relaxed);
    }
}

void Vst2Wrapper::ReportFailedPieces()
{
    const uint64_t failed = mFailedPieces.load(std::memory_order_relaxed);
    if (failed == mReportedFailedPieces)
        return;
    VLOG("internal", CLog::kError, "VST2 process: ", failed - mReportedFailedPieces,
         " block(s) broke off with an exception and were sent back silent");
    mReportedFailedPieces = failed;
}

void Vst2Wrapper::SetParameter(Vst2::AEffect* inEffect, int32_t inIndex, float inValue)
{
    Vst2Wrapper* wrapper = From(inEffect);
    if (!wrapper || inIndex < 0 || inIndex >= wrapper->mEffect.numParams || !(inValue >= 0.f && inValue <= 1.f))
        return;
    wrapper->mPendingForBlock[static_cast<size_t>(inIndex)].store(inValue, std::memory_order_release);
    wrapper->mPendingForController[static_cast<size_t>(inIndex)].store(inValue, std::memory_order_release);
    wrapper->mControllerDirty.store(true, std::memory_order_release);
    if (IsOnMessageThread())
        GuardBoundary("VST2 set parameter", 0,
                      [&]
                      {
                          wrapper->ApplyPendingToController();
                          return 0;
                      });
}

float Vst2Wrapper::GetParameter(Vst2::AEffect* inEffect, int32_t inIndex)
{
    Vst2Wrapper* wrapper = From(inEffect);
    if (!wrapper || inIndex < 0 || inIndex >= wrapper->mEffect.numParams || !wrapper->mController)
        return 0.f;
    const float pending = wrapper->mPendingForController[static_cast<size_t>(inIndex)].load(std::memory_order_acquire);
    if (!std::isnan(pending))
        return pending;
    return static_cast<float>(
        wrapper->mController->getParamNormalized(wrapper->mParamIds[static_cast<size_t>(inIndex)]));
}

void Vst2Wrapper::ApplyPendingToController()
{
    if (!mController || !mControllerDirty.exchange(false, std::memory_order_acq_rel))
        return;
    for (int32_t i = 0; i < mEffect.numParams; ++i)
    {
        const float value = mPendingForController[static_cast<size_t>(i)].exchange(kNone, std::memory_order_acq_rel);
        if (!std::isnan(value))
            mController->setParamNormalized(mParamIds[static_cast<size_t>(i)], value);
    }
}

intptr_t Vst2Wrapper::GetChunk(void** outData)
{
    // The chunk is exactly the state a VST3 host would keep.
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    if (mComponent->getState(stream) != kResultOk)
        return 0;
    mChunk.assign(stream->getData(), stream->getData() + stream->getSize());
    *outData = mChunk.data();
    return static_cast<intptr_t>(mChunk.size());
}

intptr_t Vst2Wrapper::SetChunk(const void* inData, intptr_t inSize)
{
    // The state stream counts its bytes in 32 bits.
    if (!inData || inSize <= 0 || inSize > std::numeric_limits<int32>::max())
        return 0;
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    int32 written = 0;
    stream->write(const_cast<void*>(inData), static_cast<int32>(inSize), &written);
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    if (mComponent->setState(stream) != kResultOk)
        return 0;
    // A state brings its own MIDI assignments.
    mMidiTable.Refresh(mMidiMapping);
    return 1;
}

void Vst2Wrapper::SetProgram(int32_t inProgram)
{
    mCurrentProgram = inProgram;
    if (mProgramParam == Vst::kNoParamId || !mController)
        return;
    const double value = mEffect.numPrograms > 1 ? double(inProgram) / double(mEffect.numPrograms - 1) : 0.0;
    mController->setParamNormalized(mProgramParam, value);
    const int32_t index = IndexOfParam(mProgramParam);
    if (index >= 0)
        mPendingForBlock[static_cast<size_t>(index)].store(static_cast<float>(value), std::memory_order_release);
}

bool Vst2Wrapper::ProgramName(int32_t inProgram, char* outText)
{
    if (!mUnitInfo || inProgram < 0 || inProgram >= mEffect.numPrograms)
        return false;
    Vst::String128 name{};
    if (mUnitInfo->getProgramName(mProgramList, inProgram, name) != kResultOk)
        return false;
    CopyText(name, outText, Vst2::kProgramNameSize);
    return true;
}

} // namespace Velmora::WrapperLib
