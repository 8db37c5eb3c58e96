#include "Checks.h"

#include "Phrase.h"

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

// The mix of both channels, which the listener's checks measure.
std::vector<float> Mix(const juce::AudioBuffer<float>& inAudio)
{
    const int channels = inAudio.getNumChannels();
    std::vector<float> mix(static_cast<size_t>(inAudio.getNumSamples()));
    for (size_t i = 0; i < mix.size(); ++i)
    {
        const int at = static_cast<int>(i);
        mix[i] = channels > 1 ? 0.5f * (inAudio.getSample(0, at) + inAudio.getSample(1, at))
                              : (channels > 0 ? inAudio.getSample(0, at) : 0.0f);
    }
    return mix;
}

// The samples of a stretch of the sequence's time (seconds), late by the latency, within the render.
std::pair<size_t, size_t> Samples(double inFrom, double inTo, double inSampleRate, int inLatency, size_t inTotal)
{
    const auto late = static_cast<size_t>(std::max(inLatency, 0));
    const auto first = static_cast<size_t>(std::max<long long>(std::llround(inFrom * inSampleRate), 0)) + late;
    const auto last = static_cast<size_t>(std::max<long long>(std::llround(inTo * inSampleRate), 0)) + late;
    return {std::min(first, inTotal), std::min(last, inTotal)};
}

double Dbfs(double inLevel)
{
    return inLevel > 0.0 ? 20.0 * std::log10(inLevel) : -std::numeric_limits<double>::infinity();
}

std::string DbfsText(double inDbfs)
{
    return std::isfinite(inDbfs) ? Fixed(inDbfs, 1) + " dBFS" : std::string("-inf dBFS");
}

// Every note sounds above the floor while it is held: the RMS of its settled stretch (the whole of a
// note too short to settle).
Finding CheckNotesHeard(const std::vector<float>& inMix, const std::vector<NoteSpan>& inSpans, double inSampleRate,
                        int inLatency)
{
    if (inSpans.empty())
        return {false, "heard", "no note played"};
    std::vector<std::string> quiet;
    double quietest = std::numeric_limits<double>::infinity();
    for (const NoteSpan& span : inSpans)
    {
        const double from = span.mOff - span.mOn > 2.0 * kSettleSeconds ? span.mOn + kSettleSeconds : span.mOn;
        const auto [first, last] = Samples(from, span.mOff, inSampleRate, inLatency, inMix.size());
        double sum = 0.0;
        for (size_t i = first; i < last; ++i)
            sum += static_cast<double>(inMix[i]) * inMix[i];
        const double dbfs = last > first ? Dbfs(std::sqrt(sum / static_cast<double>(last - first)))
                                         : -std::numeric_limits<double>::infinity();
        quietest = std::min(quietest, dbfs);
        if (!(dbfs >= kHeardFloorDbfs))
            quiet.push_back("note " + std::to_string(span.mNote) + " at " + Fixed(span.mOn, 3) + " s " +
                            DbfsText(dbfs));
    }
    const std::string floor = " (RMS while held; floor " + Fixed(kHeardFloorDbfs, 0) + " dBFS)";
    if (quiet.empty())
        return {true, "heard",
                std::to_string(inSpans.size()) + " note(s) heard, the quietest at " + DbfsText(quietest) + floor};
    std::string detail;
    for (const std::string& text : quiet)
        detail += (detail.empty() ? "" : "; ") + text;
    return {false, "heard", detail + floor};
}

// The octaves a preset may play a note in, from its pitch (kPreset).
constexpr int kLowestOctave = -2;
constexpr int kHighestOctave = 1;

std::string OctaveText(int inOctave)
{
    if (inOctave == 0)
        return "";
    const int count = std::abs(inOctave);
    return " " + std::to_string(count) + (count == 1 ? " octave " : " octaves ") + (inOctave < 0 ? "down" : "up");
}

// Between two events the same notes sound; each note is measured once, in the first stretch long
// enough (kPreset: with no other note sounding).
Finding CheckNotePitches(const std::vector<float>& inMix, const std::vector<NoteSpan>& inSpans, double inSampleRate,
                         int inLatency, Pitches inPitches)
{
    std::vector<double> times;
    for (const NoteSpan& span : inSpans)
    {
        times.push_back(span.mOn);
        times.push_back(span.mOff);
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    const bool preset = inPitches == Pitches::kPreset;
    std::set<size_t> measured;
    std::set<int> octaves;
    std::vector<std::string> wrong;
    double largest = 0.0;
    for (size_t t = 0; t + 1 < times.size(); ++t)
    {
        const double from = times[t] + kSettleSeconds;
        const double to = times[t + 1] - kBeforeNextSeconds;
        if (to - from < kShortestStretch)
            continue;
        const auto [first, last] = Samples(from, to, inSampleRate, inLatency, inMix.size());
        if (first >= last)
            continue;
        std::vector<size_t> sounding;
        for (size_t n = 0; n < inSpans.size(); ++n)
            if (inSpans[n].mOn <= times[t] && inSpans[n].mOff >= times[t + 1])
                sounding.push_back(n);
        if (preset && sounding.size() != 1)
            continue;
        std::optional<Velmora::Testing::Spectrum> spectrum;
        for (const size_t n : sounding)
        {
            const NoteSpan& span = inSpans[n];
            if (measured.count(n) != 0)
                continue;
            if (!spectrum)
                spectrum.emplace(inMix.data() + first, last - first, inSampleRate, size_t{1} << 17);
            // The octave whose pitch sounds strongest (kPreset), else the note's own.
            int octave = 0;
            double expected = 440.0 * std::exp2((span.mNote - 69) / 12.0);
            std::pair<double, double> found =
                spectrum->Peak(expected * (1.0 - kPitchSearch), expected * (1.0 + kPitchSearch));
            for (int k = kLowestOctave; preset && k <= kHighestOctave; ++k)
            {
                const double pitch = 440.0 * std::exp2((span.mNote - 69) / 12.0 + k);
                const std::pair<double, double> peak =
                    spectrum->Peak(pitch * (1.0 - kPitchSearch), pitch * (1.0 + kPitchSearch));
                if (peak.second > found.second)
                {
                    found = peak;
                    expected = pitch;
                    octave = k;
                }
            }
            const double difference = std::abs(found.first - expected);
            largest = std::max(largest, difference);
            if (!(difference <= kPitchTolerance))
                wrong.push_back("note " + std::to_string(span.mNote) + " at " + Fixed(found.first, 2) + " Hz, want " +
                                Fixed(expected, 2) + " Hz" + OctaveText(octave));
            octaves.insert(octave);
            measured.insert(n);
        }
    }
    const std::string alone = preset ? " played alone" : "";
    if (!wrong.empty())
    {
        std::string detail;
        for (const std::string& text : wrong)
            detail += (detail.empty() ? "" : "; ") + text;
        return {false, "pitch", detail + " (within 1 Hz)"};
    }
    if (measured.empty())
        return {false, "pitch", inSpans.empty() ? "no note played" : "no note" + alone + " long enough to measure"};
    std::string where;
    for (const int octave : octaves)
        where += (where.empty() ? "" : ",") + (octave == 0 ? std::string(" as played") : OctaveText(octave));
    return {true, "pitch",
            std::to_string(measured.size()) + " note(s)" + alone + " within 1 Hz of their pitch" +
                (preset ? where : "") + " (largest difference " + Fixed(largest, 2) + " Hz)"};
}

} // namespace

Finding CheckPhraseLevel(float inPeak)
{
    const double dbfs = Dbfs(static_cast<double>(inPeak));
    const std::string seen = "peak " + DbfsText(dbfs);
    if (dbfs < kPhraseLevelLowDbfs)
        return {false, "level", seen + ", quieter than " + Fixed(kPhraseLevelLowDbfs, 0) + " dBFS"};
    if (dbfs > kPhraseLevelHighDbfs)
        return {false, "level", seen + ", louder than " + Fixed(kPhraseLevelHighDbfs, 0) + " dBFS"};
    return {true, "level",
            seen + " (" + Fixed(kPhraseLevelLowDbfs, 0) + " to " + Fixed(kPhraseLevelHighDbfs, 0) + " dBFS)"};
}

std::vector<Finding> CheckHeard(const juce::AudioBuffer<float>& inAudio, const juce::MidiMessageSequence& inSequence,
                                double inSampleRate, int inLatency, Pitches inPitches)
{
    const std::vector<NoteSpan> spans = NoteSpans(inSequence);
    const std::vector<float> mix = Mix(inAudio);
    std::vector<Finding> findings{CheckNotesHeard(mix, spans, inSampleRate, inLatency)};
    if (inPitches != Pitches::kNone)
        findings.push_back(CheckNotePitches(mix, spans, inSampleRate, inLatency, inPitches));
    return findings;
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
    for (Finding& finding : CheckHeard(inAudio, inSequence, inSampleRate, inLatency, Pitches::kPhrase))
        findings.push_back(std::move(finding));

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

std::string JoinSamples(const std::vector<juce::int64>& inSamples)
{
    std::string text;
    for (size_t i = 0; i < inSamples.size() && i < 8; ++i)
        text += (i ? " " : "") + std::to_string(inSamples[i]);
    if (inSamples.size() > 8)
        text += " …";
    return text.empty() ? "none" : text;
}

Finding CheckOnsets(const juce::AudioBuffer<float>& inAudio, const juce::MidiMessageSequence& inSequence,
                    double inSampleRate, int inLatency)
{
    std::vector<juce::int64> expected;
    for (const juce::int64 sample : NoteOnSamples(inSequence, inSampleRate))
        expected.push_back(sample + inLatency);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());

    const auto silence = static_cast<juce::int64>(std::ceil(kOnsetSilenceSeconds * inSampleRate));
    std::vector<juce::int64> onsets;
    juce::int64 lastSound = -silence - 1;
    for (int i = 0; i < inAudio.getNumSamples(); ++i)
    {
        bool sounds = false;
        for (int channel = 0; channel < inAudio.getNumChannels(); ++channel)
            sounds = sounds || inAudio.getSample(channel, i) != 0.0f;
        if (!sounds)
            continue;
        if (i - lastSound > silence)
            onsets.push_back(i);
        lastSound = i;
    }
    if (onsets != expected)
        return {false, "onsets",
                "notes start at " + JoinSamples(onsets) + ", want the note-ons + latency " + std::to_string(inLatency) +
                    ": " + JoinSamples(expected)};
    return {true, "onsets",
            std::to_string(onsets.size()) + " note(s) start at the note-ons + latency " + std::to_string(inLatency) +
                ": " + JoinSamples(onsets)};
}

} // namespace VelmoraHost
