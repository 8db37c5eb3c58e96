#include "Checks.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>

namespace VelmoraHost {

AudioStats Analyse(const juce::AudioBuffer<float>& inAudio)
{
    AudioStats stats;
    for (int channel = 0; channel < inAudio.getNumChannels(); ++channel)
    {
        const float* samples = inAudio.getReadPointer(channel);
        for (int i = 0; i < inAudio.getNumSamples(); ++i)
        {
            if (!std::isfinite(samples[i]))
            {
                if (stats.mFinite || i < stats.mFirstNonFinite)
                    stats.mFirstNonFinite = i;
                stats.mFinite = false;
                continue;
            }
            stats.mPeak = std::max(stats.mPeak, std::abs(samples[i]));
        }
    }
    return stats;
}

bool WriteWav(const std::string& inPath, const juce::AudioBuffer<float>& inAudio, double inSampleRate,
              std::string& outError)
{
    const juce::File file(inPath);
    if (!file.getParentDirectory().createDirectory())
    {
        outError = "unwritable WAV: cannot create the folder of " + inPath;
        return false;
    }
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream>(file);
    if (!static_cast<juce::FileOutputStream*>(stream.get())->openedOk())
    {
        outError = "unwritable WAV: cannot open " + inPath;
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
        stream.get(), inSampleRate, static_cast<unsigned int>(inAudio.getNumChannels()), 32, {}, 0));
    if (writer == nullptr)
    {
        outError = "unwritable WAV: no writer for " + inPath;
        return false;
    }
    stream.release(); // the writer owns it now
    if (!writer->writeFromAudioSampleBuffer(inAudio, 0, inAudio.getNumSamples()) || !writer->flush())
    {
        outError = "unwritable WAV: writing " + inPath + " failed";
        return false;
    }
    return true;
}

bool BitIdentical(const juce::AudioBuffer<float>& inA, const juce::AudioBuffer<float>& inB)
{
    if (inA.getNumChannels() != inB.getNumChannels() || inA.getNumSamples() != inB.getNumSamples())
        return false;
    for (int channel = 0; channel < inA.getNumChannels(); ++channel)
        if (std::memcmp(inA.getReadPointer(channel), inB.getReadPointer(channel),
                        sizeof(float) * static_cast<size_t>(inA.getNumSamples())) != 0)
            return false;
    return true;
}

std::vector<juce::int64> NonZeroSamples(const juce::AudioBuffer<float>& inAudio, int inChannel)
{
    std::vector<juce::int64> samples;
    const float* data = inAudio.getReadPointer(inChannel);
    for (int i = 0; i < inAudio.getNumSamples(); ++i)
        if (data[i] != 0.0f)
            samples.push_back(i);
    return samples;
}

} // namespace VelmoraHost
