#include "Vst2Render.h"

#include "Phrase.h"

#include "wrapperlib/src/VST2/Vst2Abi.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace VelmoraHost {

namespace {

// "I/O changed" calls, from whichever thread the effect makes them: one effect renders at a time.
std::atomic<int> gIoChanges{0};

// A block's events as the interface lays them out: the count, then the pointers.
constexpr size_t kMaxEvents = 512;
struct EventBlock
{
    int32_t numEvents = 0;
    intptr_t reserved = 0;
    std::array<Vst2::VstEvent*, kMaxEvents> events{};
};
static_assert(offsetof(EventBlock, events) == offsetof(Vst2::VstEvents, events));

// The time the effect's own message thread takes at most to tell the host of a change.
constexpr auto kSettle = std::chrono::milliseconds(200);

} // namespace

intptr_t Vst2HostCall(Vst2::AEffect*, int32_t inOpcode, int32_t, intptr_t, void* inPointer, float)
{
    switch (inOpcode)
    {
    case Vst2::kHostVersion:
        return Vst2::kVstVersion;
    case Vst2::kHostGetProductString:
        std::strcpy(static_cast<char*>(inPointer), "velmora_host");
        return 1;
    case Vst2::kHostIOChanged:
        ++gIoChanges;
        return 1;
    default:
        return 0;
    }
}

intptr_t Vst2Dispatch(Vst2::AEffect* inEffect, int32_t inOpcode, int32_t inIndex, intptr_t inValue, void* inPointer,
                      float inOption)
{
    return inEffect->dispatcher(inEffect, inOpcode, inIndex, inValue, inPointer, inOption);
}

Vst2Render RenderVst2(const std::string& inBinary, const juce::MidiMessageSequence& inSequence, double inSampleRate,
                      HostBlocks inBlocks, double inTailSeconds)
{
    Vst2Render render;
    void* library = dlopen(inBinary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        render.mError = "cannot open " + inBinary + ": " + dlerror();
        return render;
    }
    using EntryPoint = Vst2::AEffect* (*)(Vst2::HostCallback);
    const auto entry = reinterpret_cast<EntryPoint>(dlsym(library, "VSTPluginMain"));
    Vst2::AEffect* effect = entry != nullptr ? entry(&Vst2HostCall) : nullptr;
    if (effect == nullptr || effect->magic != Vst2::kEffectMagic || effect->processReplacing == nullptr)
    {
        render.mError = "the binary's VSTPluginMain gives no effect that processes";
        dlclose(library);
        return render;
    }
    Vst2Dispatch(effect, Vst2::kOpen);
    Vst2Dispatch(effect, Vst2::kSetSampleRate, 0, 0, nullptr, static_cast<float>(inSampleRate));
    Vst2Dispatch(effect, Vst2::kSetBlockSize, 0, inBlocks.Declared());
    Vst2Dispatch(effect, Vst2::kMainsChanged, 0, 1);
    render.mLatency = effect->initialDelay;
    gIoChanges = 0;

    const juce::int64 total = EventSample(PhraseEndSeconds(inSequence) + inTailSeconds, inSampleRate);
    const auto declared = static_cast<size_t>(inBlocks.Declared());
    std::vector<std::vector<float>> inputs(static_cast<size_t>(std::max(effect->numInputs, 0)),
                                           std::vector<float>(declared));
    std::vector<std::vector<float>> outputs(static_cast<size_t>(std::max(effect->numOutputs, 0)),
                                            std::vector<float>(declared));
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    for (std::vector<float>& channel : inputs)
        inputPointers.push_back(channel.data());
    for (std::vector<float>& channel : outputs)
        outputPointers.push_back(channel.data());
    RenderResult& result = render.mResult;
    result.mOutputChannels = effect->numOutputs;
    result.mAudio.setSize(2, static_cast<int>(total));
    result.mAudio.clear();

    std::vector<Vst2::VstMidiEvent> midi(kMaxEvents);
    auto events = std::make_unique<EventBlock>();
    int next = 0; // index of the next event of the sequence
    // The events of the sequence from next that fall before inEnd (the releases alone, or all but
    // them, when they come apart) to the effect at their frames (the releases at 0).
    const auto sendEvents = [&](juce::int64 inStart, juce::int64 inEnd, bool inReleases)
    {
        events->numEvents = 0;
        for (int index = next; index < inSequence.getNumEvents(); ++index)
        {
            const juce::MidiMessage& message = inSequence.getEventPointer(index)->message;
            const juce::int64 at = EventSample(message.getTimeStamp(), inSampleRate);
            if (at >= inEnd)
                break;
            if (inBlocks.ReleasesApart() && message.isNoteOff() != inReleases)
                continue;
            if (message.getRawDataSize() > 3 || events->numEvents == static_cast<int32_t>(kMaxEvents))
                continue;
            Vst2::VstMidiEvent& event = midi[static_cast<size_t>(events->numEvents)];
            event = {};
            event.type = Vst2::kMidiType;
            event.byteSize = sizeof(Vst2::VstMidiEvent);
            event.deltaFrames = inReleases ? 0 : static_cast<int32_t>(std::max<juce::int64>(at - inStart, 0));
            std::memcpy(event.midiData, message.getRawData(), static_cast<size_t>(message.getRawDataSize()));
            events->events[static_cast<size_t>(events->numEvents++)] = reinterpret_cast<Vst2::VstEvent*>(&event);
        }
        if (events->numEvents > 0)
            Vst2Dispatch(effect, Vst2::kProcessEvents, 0, 0, events.get());
        return events->numEvents > 0;
    };
    for (juce::int64 start = 0; start < total;)
    {
        const int length = static_cast<int>(std::min<juce::int64>(inBlocks.Next(), total - start));
        // The block's releases first, with a block of no frames.
        if (inBlocks.ReleasesApart() && sendEvents(start, start + length, true))
            effect->processReplacing(effect, inputPointers.data(), outputPointers.data(), 0);
        sendEvents(start, start + length, false);
        while (next < inSequence.getNumEvents() &&
               EventSample(inSequence.getEventPointer(next)->message.getTimeStamp(), inSampleRate) < start + length)
            ++next;
        for (std::vector<float>& channel : inputs)
            std::fill_n(channel.begin(), length, 0.0f);
        effect->processReplacing(effect, inputPointers.data(), outputPointers.data(), length);
        for (size_t channel = 0; channel < std::min<size_t>(outputs.size(), 2); ++channel)
            result.mAudio.copyFrom(static_cast<int>(channel), static_cast<int>(start), outputs[channel].data(), length);
        start += length;
    }
    std::this_thread::sleep_for(kSettle);
    render.mLatencyAfter = effect->initialDelay;
    render.mIoChanges = gIoChanges;

    Vst2Dispatch(effect, Vst2::kMainsChanged, 0, 0);
    Vst2Dispatch(effect, Vst2::kClose);
    dlclose(library);
    return render;
}

} // namespace VelmoraHost
