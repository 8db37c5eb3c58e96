#include "Render.h"

#include "Phrase.h"

#include <algorithm>
#include <chrono>

namespace VelmoraHost {

RenderResult Render(juce::AudioPluginInstance& ioInstance, const juce::MidiMessageSequence& inSequence,
                    double inSampleRate, int inBlockSize, double inTailSeconds)
{
    const juce::int64 total = EventSample(PhraseEndSeconds(inSequence) + inTailSeconds, inSampleRate);
    const int channels = std::max(ioInstance.getTotalNumInputChannels(), ioInstance.getTotalNumOutputChannels());
    const int outputs = ioInstance.getMainBusNumOutputChannels();

    RenderResult result;
    result.mOutputChannels = outputs;
    result.mAudio.setSize(2, static_cast<int>(total));
    result.mAudio.clear();

    juce::AudioBuffer<float> block(std::max(channels, 1), inBlockSize);
    juce::MidiBuffer midi;
    int next = 0; // index of the next event of the sequence
    for (juce::int64 start = 0; start < total; start += inBlockSize)
    {
        const int length = static_cast<int>(std::min<juce::int64>(inBlockSize, total - start));
        block.setSize(block.getNumChannels(), length, false, false, true);
        block.clear();
        midi.clear();
        while (next < inSequence.getNumEvents())
        {
            const auto& message = inSequence.getEventPointer(next)->message;
            const juce::int64 at = EventSample(message.getTimeStamp(), inSampleRate);
            if (at >= start + length)
                break;
            midi.addEvent(message, static_cast<int>(std::max<juce::int64>(at - start, 0)));
            ++next;
        }
        const auto began = std::chrono::steady_clock::now();
        ioInstance.processBlock(block, midi);
        if (start == 0)
            result.mFirstBlockMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        for (int channel = 0; channel < std::min(outputs, 2); ++channel)
            result.mAudio.copyFrom(channel, static_cast<int>(start), block, channel, 0, length);
    }
    return result;
}

} // namespace VelmoraHost
