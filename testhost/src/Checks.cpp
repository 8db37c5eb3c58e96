#include "Checks.h"

#include "basictools/testing/Spectrum.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <optional>
#include <set>
#include <sstream>

namespace VelmoraHost {

namespace {

struct NoteSpan
{
    int mNote;
    double mOn; // seconds
    double mOff;
};

std::vector<NoteSpan> NoteSpans(const juce::MidiMessageSequence& inSequence)
{
    std::vector<NoteSpan> spans;
    const double end = inSequence.getNumEvents() == 0 ? 0.0 : inSequence.getEndTime();
    for (const auto* event : inSequence)
        if (event->message.isNoteOn())
            spans.push_back({event->message.getNoteNumber(), event->message.getTimeStamp(),
                             event->noteOffObject != nullptr ? event->noteOffObject->message.getTimeStamp() : end});
    return spans;
}

std::string Fixed(double inValue, int inDecimals)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(inDecimals) << inValue;
    return text.str();
}

// Settled sound only: the start of each stretch holds attacks, its end the next events.
constexpr double kSettleSeconds = 0.05;
constexpr double kBeforeNextSeconds = 0.01;
constexpr double kShortestStretch = 0.1;
constexpr double kPitchSearch = 0.03; // a little over a quarter tone either side
constexpr double kTailWindowSeconds = 0.25;
constexpr double kShortestTail = 0.5;

} // namespace

Finding CheckPhraseLevel(float inPeak)
{
    const double dbfs =
        inPeak > 0.0f ? 20.0 * std::log10(static_cast<double>(inPeak)) : -std::numeric_limits<double>::infinity();
    const std::string seen = "peak " + (std::isfinite(dbfs) ? Fixed(dbfs, 1) : std::string("-inf")) + " dBFS";
    if (dbfs < kPhraseLevelLowDbfs)
        return {false, "level", seen + ", quieter than " + Fixed(kPhraseLevelLowDbfs, 0) + " dBFS"};
    if (dbfs > kPhraseLevelHighDbfs)
        return {false, "level", seen + ", louder than " + Fixed(kPhraseLevelHighDbfs, 0) + " dBFS"};
    return {true, "level",
            seen + " (" + Fixed(kPhraseLevelLowDbfs, 0) + " to " + Fixed(kPhraseLevelHighDbfs, 0) + " dBFS)"};
}

std::vector<Finding> CheckPhrase(const juce::AudioBuffer<float>& inAudio, const juce::MidiMessageSequence& inSequence,
                                 double inSampleRate, int inLatency, double inTailSeconds)
{
    std::vector<Finding> findings;
    const int channels = inAudio.getNumChannels();
    const int samples = inAudio.getNumSamples();

    float peak = 0.0f;
    double sum = 0.0;
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < samples; ++i)
        {
            const float sample = inAudio.getSample(channel, i);
            peak = std::max(peak, std::abs(sample));
            sum += sample;
        }
    findings.push_back({peak <= kPhrasePeakLimit, "peak",
                        peak <= kPhrasePeakLimit ? "peak " + Fixed(peak, 4) + " (at most 1.0)"
                                                 : "peak " + Fixed(peak, 4) + " above 1.0 in the phrase"});
    const double mean = channels * samples > 0 ? sum / (static_cast<double>(channels) * samples) : 0.0;
    findings.push_back({std::abs(mean) < kPhraseOffsetLimit, "offset",
                        "mean " + Fixed(mean, 6) + (std::abs(mean) < kPhraseOffsetLimit ? "" : ", want below 0.001")});

    // Pitches: between two events the same notes sound; each note is measured once, in the first
    // stretch long enough, against the mix of both channels.
    const std::vector<NoteSpan> spans = NoteSpans(inSequence);
    std::vector<double> times;
    for (const NoteSpan& span : spans)
    {
        times.push_back(span.mOn);
        times.push_back(span.mOff);
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    std::vector<float> mix(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        mix[static_cast<size_t>(i)] = channels > 1 ? 0.5f * (inAudio.getSample(0, i) + inAudio.getSample(1, i))
                                                   : (channels > 0 ? inAudio.getSample(0, i) : 0.0f);
    std::set<size_t> measured;
    std::vector<std::string> wrong;
    double largest = 0.0;
    for (size_t t = 0; t + 1 < times.size(); ++t)
    {
        const double from = times[t] + kSettleSeconds;
        const double to = times[t + 1] - kBeforeNextSeconds;
        if (to - from < kShortestStretch)
            continue;
        const auto first =
            static_cast<size_t>(std::llround(from * inSampleRate)) + static_cast<size_t>(std::max(inLatency, 0));
        const auto last =
            std::min(static_cast<size_t>(std::llround(to * inSampleRate)) + static_cast<size_t>(std::max(inLatency, 0)),
                     mix.size());
        if (first >= last)
            continue;
        std::optional<Velmora::Testing::Spectrum> spectrum;
        for (size_t n = 0; n < spans.size(); ++n)
        {
            const NoteSpan& span = spans[n];
            if (measured.count(n) != 0 || span.mOn > times[t] || span.mOff < times[t + 1])
                continue;
            if (!spectrum)
                spectrum.emplace(mix.data() + first, last - first, inSampleRate, size_t{1} << 17);
            const double expected = 440.0 * std::exp2((span.mNote - 69) / 12.0);
            const double found = spectrum->Peak(expected * (1.0 - kPitchSearch), expected * (1.0 + kPitchSearch)).first;
            const double difference = std::abs(found - expected);
            largest = std::max(largest, difference);
            if (!(difference <= kPitchTolerance))
                wrong.push_back("note " + std::to_string(span.mNote) + " at " + Fixed(found, 2) + " Hz, want " +
                                Fixed(expected, 2) + " Hz");
            measured.insert(n);
        }
    }
    if (!wrong.empty())
    {
        std::string detail;
        for (const std::string& text : wrong)
            detail += (detail.empty() ? "" : "; ") + text;
        findings.push_back({false, "pitch", detail + " (within 1 Hz)"});
    }
    else if (measured.empty())
        findings.push_back(
            {spans.empty(), "pitch", spans.empty() ? "no note played" : "no note long enough to measure"});
    else
        findings.push_back({true, "pitch",
                            std::to_string(measured.size()) +
                                " note(s) within 1 Hz of their pitch (largest difference " + Fixed(largest, 2) +
                                " Hz)"});

    if (inTailSeconds >= kShortestTail && samples > 0)
    {
        const int window = std::min(samples, static_cast<int>(kTailWindowSeconds * inSampleRate));
        float tail = 0.0f;
        for (int channel = 0; channel < channels; ++channel)
            for (int i = samples - window; i < samples; ++i)
                tail = std::max(tail, std::abs(inAudio.getSample(channel, i)));
        findings.push_back({tail <= kTailSilence, "tail",
                            tail <= kTailSilence
                                ? "silent after the release tail (peak " + Fixed(tail, 6) + " in the last 250 ms)"
                                : "peak " + Fixed(tail, 6) + " in the last 250 ms, want silence"});
    }
    return findings;
}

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
