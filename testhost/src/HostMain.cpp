// velmora_host: loads a VST3 bundle as a Linux host would, lists its classes, plays MIDI through
// its instrument into a WAV file and round-trips its state. Exit code 0 only when every check
// passes; each failure prints one line "FAIL <check>: <what it saw>".

#include "Checks.h"
#include "Editor.h"
#include "basictools/SanitizerBuild.h"

#include "HostOptions.h"
#include "HostView.h"
#include "Phrase.h"
#include "Render.h"
#include "RoadSession.h"
#include "RoadSteps.h"
#include "Roads.h"
#include "Snapshot.h"
#include "Vst2Render.h"

#include "basictools/testing/DesktopLock.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

#if defined(VELMORA_UNDER_ASAN)
// The host unloads modules that need the OpenGL libraries: the leak checker's record of their dynamic
// thread-local blocks goes stale after the unload, and its tracer crashed at exit (as in the bundle's
// own tests). Its tracking of those blocks is switched off; the module's thread-locals are flags and
// numbers that own no memory.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

namespace VelmoraHost {
namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point inStart)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - inStart).count();
}

class Report
{
public:
    void Pass(const std::string& inCheck, const std::string& inDetail)
    {
        std::cout << "ok    " << inCheck << ": " << inDetail << std::endl;
    }
    void Fail(const std::string& inCheck, const std::string& inSaw)
    {
        mFailed = true;
        std::cout << "FAIL  " << inCheck << ": " << inSaw << std::endl;
    }
    void Note(const std::string& inText) { std::cout << "      " << inText << std::endl; }
    void Time(const std::string& inWhat, double inMilliseconds)
    {
        std::ostringstream line;
        line << std::fixed << std::setprecision(1) << inMilliseconds << " ms";
        mTimes.emplace_back(inWhat, line.str());
    }
    void PrintTimes() const
    {
        if (mTimes.empty())
            return;
        std::cout << "timings:" << std::endl;
        for (const auto& [what, text] : mTimes)
            std::cout << "  " << std::left << std::setw(26) << what << text << std::endl;
    }
    bool Failed() const { return mFailed; }

private:
    bool mFailed = false;
    std::vector<std::pair<std::string, std::string>> mTimes;
};

std::string Quoted(const juce::String& inText)
{
    return "\"" + inText.toStdString() + "\"";
}

std::string Describe(const juce::PluginDescription& inType)
{
    std::ostringstream line;
    line << "name " << Quoted(inType.name) << ", manufacturer " << Quoted(inType.manufacturerName) << ", category "
         << Quoted(inType.category) << ", version " << Quoted(inType.version) << ", instrument "
         << (inType.isInstrument ? "yes" : "no") << ", inputs " << inType.numInputChannels << ", outputs "
         << inType.numOutputChannels;
    return line.str();
}

// One loaded module and the instrument class it offers.
class Session
{
public:
    Session(const HostOptions& inOptions, Report& ioReport, std::string inLabel)
        : mOptions(inOptions), mReport(ioReport), mLabel(std::move(inLabel))
    {
    }

    // Loads the module and finds its classes (JUCE initialises and terminates one instance to
    // describe it). Prints the classes when inPrint.
    bool Load(bool inPrint)
    {
        const juce::String path =
            juce::File::getCurrentWorkingDirectory().getChildFile(mOptions.mBundle).getFullPathName();
        const auto start = Clock::now();
        mFormat.findAllTypesForFile(mTypes, path);
        mReport.Time(mLabel + "load", MillisecondsSince(start));
        if (mTypes.isEmpty())
        {
            mReport.Fail("load", "the module in " + mOptions.mBundle + " could not be loaded or lists no class");
            return false;
        }
        for (int i = 0; i < mTypes.size(); ++i)
        {
            if (inPrint)
                mReport.Note("class " + std::to_string(i) + ": " + Describe(*mTypes[i]));
            if (mInstrument == nullptr && mTypes[i]->isInstrument)
                mInstrument = mTypes[i];
        }
        if (mInstrument == nullptr)
        {
            mReport.Fail("instrument", "no instrument class among the " + std::to_string(mTypes.size()) +
                                           " classes of " + mOptions.mBundle);
            return false;
        }
        mReport.Pass("load", std::to_string(mTypes.size()) + " class(es), instrument " + Quoted(mInstrument->name));
        return true;
    }

    // A prepared instance of the instrument; null after a failure line.
    std::unique_ptr<juce::AudioPluginInstance> Create(const std::string& inWhat)
    {
        juce::String error;
        const auto start = Clock::now();
        std::unique_ptr<juce::AudioPluginInstance> instance =
            mFormat.createInstanceFromDescription(*mInstrument, mOptions.mSampleRate, mOptions.mBlockSize, error);
        mReport.Time(mLabel + "create" + inWhat, MillisecondsSince(start));
        if (instance == nullptr)
        {
            mReport.Fail("create", "no instance of " + Quoted(mInstrument->name) + ": " + error.toStdString());
            return nullptr;
        }
        instance->enableAllBuses();
        instance->setNonRealtime(mOptions.mOffline);
        instance->prepareToPlay(mOptions.mSampleRate, mOptions.mBlockSize);
        return instance;
    }

    const HostOptions& mOptions;
    Report& mReport;
    std::string mLabel;
    juce::VST3PluginFormat mFormat;
    juce::OwnedArray<juce::PluginDescription> mTypes;
    juce::PluginDescription* mInstrument = nullptr;
};

juce::AudioProcessorParameter* FindParameter(juce::AudioPluginInstance& inInstance, const juce::String& inName)
{
    for (auto* parameter : inInstance.getParameters())
        if (parameter->getName(256) == inName)
            return parameter;
    return nullptr;
}

bool PhraseFor(const HostOptions& inOptions, Report& ioReport, juce::MidiMessageSequence& outSequence)
{
    if (inOptions.mMidiFile.empty())
    {
        outSequence = BuiltInPhrase();
        return true;
    }
    std::string error;
    if (!ReadMidiFile(inOptions.mMidiFile, outSequence, error))
    {
        ioReport.Fail("midi", error);
        return false;
    }
    return true;
}

void CheckBuses(const HostOptions& inOptions, Report& ioReport, juce::AudioPluginInstance& inInstance)
{
    const int outputs = inInstance.getMainBusNumOutputChannels();
    const bool midiIn = inInstance.acceptsMidi();
    std::ostringstream seen;
    seen << "main output " << outputs << " channel(s), " << inInstance.getTotalNumInputChannels()
         << " input channel(s), MIDI in " << (midiIn ? "yes" : "no") << ", " << inInstance.getParameters().size()
         << " parameter(s), latency " << inInstance.getLatencySamples();
    if (!inOptions.Expects("buses"))
        ioReport.Note("buses: " + seen.str());
    else if (outputs != 2 || !midiIn)
        ioReport.Fail("buses", "want a stereo main output and MIDI in, saw " + seen.str());
    else
        ioReport.Pass("buses", seen.str());
}

// The checks every render gets; the phrase's sound checks with --expect sound: a silent render
// where sound is expected (an unsupported rate, say) fails, as does each phrase check it breaks.
bool CheckAudio(const HostOptions& inOptions, Report& ioReport, const std::string& inWhat, const RenderResult& inResult,
                const juce::MidiMessageSequence& inSequence, int inLatency)
{
    const AudioStats stats = Analyse(inResult.mAudio);
    if (!stats.mFinite)
    {
        ioReport.Fail(inWhat, "NaN or infinity in the output at sample " + std::to_string(stats.mFirstNonFinite));
        return false;
    }
    std::ostringstream peak;
    peak << std::setprecision(8) << stats.mPeak;
    if (!inOptions.Expects("sound"))
    {
        ioReport.Pass(inWhat, "finite output, peak " + peak.str());
        return true;
    }
    if (stats.mPeak == 0.0f)
    {
        ioReport.Fail(inWhat, "the output is silent at " + std::to_string(static_cast<int>(inOptions.mSampleRate)) +
                                  " Hz where the phrase should sound");
        return false;
    }
    bool ok = true;
    for (const Finding& finding :
         CheckPhrase(inResult.mAudio, inSequence, inOptions.mSampleRate, inLatency, inOptions.mTailSeconds))
    {
        if (finding.mPassed)
            ioReport.Pass(inWhat + " " + finding.mCheck, finding.mDetail);
        else
            ioReport.Fail(inWhat + " " + finding.mCheck, finding.mDetail);
        ok = ok && finding.mPassed;
    }
    return ok;
}

// With the test engine's probe on (--expect probe), channel 0 carries an impulse at each note-on,
// late by the latency.
void CheckProbe(Session& ioSession, const juce::MidiMessageSequence& inSequence)
{
    const HostOptions& options = ioSession.mOptions;
    auto instance = ioSession.Create(" (probe)");
    if (instance == nullptr)
        return;
    juce::AudioProcessorParameter* probe = FindParameter(*instance, "Probe");
    if (probe == nullptr)
    {
        ioSession.mReport.Fail("probe", "the instrument has no \"Probe\" parameter");
        return;
    }
    probe->setValueNotifyingHost(1.0f);
    const RenderResult result =
        Render(*instance, inSequence, options.mSampleRate, options.mBlockSize, options.mTailSeconds);
    const int latency = instance->getLatencySamples();
    std::vector<juce::int64> expected;
    for (juce::int64 sample : NoteOnSamples(inSequence, options.mSampleRate))
        if (expected.empty() || expected.back() != sample + latency)
            expected.push_back(sample + latency);
    const std::vector<juce::int64> seen = NonZeroSamples(result.mAudio, 0);
    if (seen != expected)
        ioSession.mReport.Fail("probe", "impulses at " + JoinSamples(seen) + ", want note-ons + latency " +
                                            std::to_string(latency) + ": " + JoinSamples(expected));
    else
        ioSession.mReport.Pass("probe", std::to_string(seen.size()) + " impulses at the note-ons + latency " +
                                            std::to_string(latency));
    instance->releaseResources();
}

// A control change before the phrase reaches "Cutoff" through the host's MIDI mapping: the parameter
// takes the controller's value and the render differs from the notes alone. It is a render of its
// own, so the phrase's WAV sounds like the instrument. The plug-in tells the host of such values only
// where the host forwards MIDI itself, so the value is read as the plug-in keeps it: from its saved
// state, restored into a fresh instance.
void CheckMidiMapping(Session& ioSession, const juce::MidiMessageSequence& inSequence)
{
    const HostOptions& options = ioSession.mOptions;
    Report& report = ioSession.mReport;
    auto mapped = ioSession.Create(" (MIDI mapping)");
    if (mapped == nullptr)
        return;
    juce::AudioProcessorParameter* cutoff = FindParameter(*mapped, "Cutoff");
    if (cutoff == nullptr)
    {
        report.Fail("midi mapping", "the instrument has no \"Cutoff\" parameter");
        return;
    }
    const RenderResult withController = Render(*mapped, WithCutoffController(inSequence), options.mSampleRate,
                                               options.mBlockSize, options.mTailSeconds);
    const int latency = mapped->getLatencySamples();
    // Saving hands the host's queued parameter changes to the edit controller, as a host does
    // before it stores a session.
    juce::MemoryBlock state;
    mapped->getStateInformation(state);
    mapped->releaseResources();
    mapped.reset();

    auto restored = ioSession.Create(" (MIDI mapping restored)");
    if (restored == nullptr)
        return;
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    const float value = FindParameter(*restored, "Cutoff")->getValue();
    restored.reset();

    auto plain = ioSession.Create(" (notes only)");
    if (plain == nullptr)
        return;
    const RenderResult notes =
        Render(*plain, inSequence, options.mSampleRate, options.mBlockSize, options.mTailSeconds);
    plain->releaseResources();

    const float wanted = static_cast<float>(kCutoffControllerValue) / 127.0f;
    const bool changed = !BitIdentical(withController.mAudio, notes.mAudio);
    // The lowered filter still lets every note through: the change is heard as a darker phrase.
    const Finding heard =
        CheckHeard(withController.mAudio, inSequence, options.mSampleRate, latency, Pitches::kNone).front();
    std::ostringstream seen;
    seen << "CC " << kCutoffController << " = " << kCutoffControllerStart << ", then " << kCutoffControllerValue
         << " set \"Cutoff\" to " << value
         << (changed ? " and changed the render" : " and left the render as the notes' alone") << "; " << heard.mDetail;
    if (std::abs(value - wanted) > 1.0e-3f)
        report.Fail("midi mapping", seen.str() + "; want " + std::to_string(wanted) + " and a changed render");
    else if (!changed || !heard.mPassed)
        report.Fail("midi mapping", seen.str());
    else
        report.Pass("midi mapping", seen.str());
}

// The latency the plug-in gave the host once it was set up, and once the blocks were over and the
// plug-in had had the time to tell of a change: a host compensates the first, and honours a change
// only outside processing.
struct PlayedLatency
{
    int mBefore = 0;
    int mAfter = 0;
};

// The time the plug-in's own message thread takes at most to tell the host of a change (its drain
// runs every 20 ms).
constexpr auto kLatencySettle = std::chrono::milliseconds(200);

// The checks and the WAV of one play, whichever entry rendered it.
bool CheckPlayed(const HostOptions& inOptions, Report& ioReport, const RenderResult& inResult,
                 const juce::MidiMessageSequence& inSequence, const PlayedLatency& inLatency,
                 const std::string& inOutWav)
{
    const bool sound = CheckAudio(inOptions, ioReport, "play", inResult, inSequence, inLatency.mBefore);
    bool level = true;
    if (inOptions.Expects("level") && inOptions.mMidiFile.empty())
    {
        const Finding finding = CheckPhraseLevel(Analyse(inResult.mAudio).mPeak);
        level = finding.mPassed;
        if (level)
            ioReport.Pass("play " + finding.mCheck, finding.mDetail);
        else
            ioReport.Fail("play " + finding.mCheck, finding.mDetail);
    }
    bool onsets = true;
    if (inOptions.Expects("onsets"))
    {
        const Finding finding = CheckOnsets(inResult.mAudio, inSequence, inOptions.mSampleRate, inLatency.mBefore);
        const std::string latency = "reported " + std::to_string(inLatency.mBefore) + " before the first block, " +
                                    std::to_string(inLatency.mAfter) + " after the last";
        onsets = finding.mPassed && inLatency.mAfter == inLatency.mBefore;
        finding.mPassed ? ioReport.Pass("play " + finding.mCheck, finding.mDetail)
                        : ioReport.Fail("play " + finding.mCheck, finding.mDetail);
        inLatency.mAfter == inLatency.mBefore ? ioReport.Pass("play latency", latency)
                                              : ioReport.Fail("play latency", latency);
    }

    std::string error;
    if (!WriteWav(inOutWav, inResult.mAudio, inOptions.mSampleRate, error))
    {
        ioReport.Fail("wav", error);
        return false;
    }
    // Read the file back: what a user opens must be what was rendered.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(juce::File(inOutWav)));
    const juce::int64 wanted =
        EventSample(PhraseEndSeconds(inSequence) + inOptions.mTailSeconds, inOptions.mSampleRate);
    if (reader == nullptr || reader->sampleRate != inOptions.mSampleRate || reader->numChannels != 2 ||
        reader->lengthInSamples != wanted || reader->bitsPerSample != 32 || !reader->usesFloatingPointData)
    {
        ioReport.Fail("wav", inOutWav + " does not read back as " + std::to_string(wanted) +
                                 " samples of 32-bit float stereo at the sample rate");
        return false;
    }
    ioReport.Pass("wav", inOutWav + ": " + std::to_string(wanted) + " samples, stereo, 32-bit float");
    return sound && level && onsets;
}

bool Play(Session& ioSession, const std::string& inOutWav)
{
    const HostOptions& options = ioSession.mOptions;
    Report& report = ioSession.mReport;
    juce::MidiMessageSequence sequence;
    if (!PhraseFor(options, report, sequence))
        return false;
    auto instance = ioSession.Create("");
    if (instance == nullptr)
        return false;
    CheckBuses(options, report, *instance);
    PlayedLatency latency;
    latency.mBefore = instance->getLatencySamples();
    const RenderResult result =
        Render(*instance, sequence, options.mSampleRate, options.Blocks(), options.mTailSeconds);
    report.Time(ioSession.mLabel + "first block", result.mFirstBlockMs);
    std::this_thread::sleep_for(kLatencySettle);
    latency.mAfter = instance->getLatencySamples();
    instance->releaseResources();
    instance.reset();
    const bool played = CheckPlayed(options, report, result, sequence, latency, inOutWav);
    if (options.Expects("probe"))
        CheckProbe(ioSession, sequence);
    if (options.Expects("midi") && options.mMidiFile.empty())
        CheckMidiMapping(ioSession, sequence);
    return played;
}

// "play --entry vst2": the bundle's binary played as a VST2 host plays it, the module loaded by
// that host alone.
bool PlayVst2(const HostOptions& inOptions, Report& ioReport, const std::string& inOutWav)
{
    juce::MidiMessageSequence sequence;
    if (!PhraseFor(inOptions, ioReport, sequence))
        return false;
    const std::string binary = juce::File::getCurrentWorkingDirectory()
                                   .getChildFile(BundleBinaryPath(inOptions.mBundle))
                                   .getFullPathName()
                                   .toStdString();
    const Vst2Render render =
        RenderVst2(binary, sequence, inOptions.mSampleRate, inOptions.Blocks(), inOptions.mTailSeconds);
    if (!render.mError.empty())
    {
        ioReport.Fail("vst2 play", render.mError);
        return false;
    }
    ioReport.Note("vst2: " + std::to_string(render.mResult.mOutputChannels) + " output channel(s), initial delay " +
                  std::to_string(render.mLatency) + ", " + std::to_string(render.mIoChanges) +
                  " \"I/O changed\" call(s) while playing");
    return CheckPlayed(inOptions, ioReport, render.mResult, sequence, {render.mLatency, render.mLatencyAfter},
                       inOutWav);
}

bool RoundTrip(Session& ioSession)
{
    const HostOptions& options = ioSession.mOptions;
    Report& report = ioSession.mReport;
    const juce::MidiMessageSequence sequence = BuiltInPhrase();
    static const char* const kNames[] = {"Volume", "Osc 1 Wave", "Cutoff"};

    auto first = ioSession.Create(" (first)");
    if (first == nullptr)
        return false;
    std::vector<std::pair<std::string, float>> defaults;
    for (const char* name : kNames)
    {
        juce::AudioProcessorParameter* parameter = FindParameter(*first, name);
        if (parameter == nullptr)
        {
            if (options.Expects("state"))
                report.Fail("state", std::string("the instrument has no \"") + name + "\" parameter");
            continue;
        }
        const float initial = parameter->getDefaultValue();
        defaults.emplace_back(name, initial);
        // A value away from the default that leaves the phrase heard at its pitches (a quarter of
        // "Cutoff" and of "Volume" gave near silence); 0.5 and 0.75 are exact items of a five-item
        // list too.
        parameter->setValueNotifyingHost(std::abs(initial - 0.75f) > 0.1f ? 0.75f : 0.5f);
    }
    const RenderResult firstSound =
        Render(*first, sequence, options.mSampleRate, options.mBlockSize, options.mTailSeconds);

    juce::MemoryBlock state;
    auto start = Clock::now();
    first->getStateInformation(state);
    report.Time(ioSession.mLabel + "save", MillisecondsSince(start));

    auto second = ioSession.Create(" (second)");
    if (second == nullptr)
        return false;
    start = Clock::now();
    second->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    report.Time(ioSession.mLabel + "restore", MillisecondsSince(start));

    bool ok = true;
    std::ostringstream values;
    for (const auto& [name, initial] : defaults)
    {
        const float wanted = FindParameter(*first, name)->getValue();
        const float restored = FindParameter(*second, name)->getValue();
        values << name << " " << restored << " ";
        if (restored != wanted)
        {
            report.Fail("state",
                        name + " restored as " + std::to_string(restored) + ", saved " + std::to_string(wanted));
            ok = false;
        }
        else if (options.Expects("state") && restored == initial)
        {
            report.Fail("state", name + " still at its default " + std::to_string(initial) + " after the restore");
            ok = false;
        }
    }
    if (ok)
        report.Pass("state", std::to_string(state.getSize()) + " bytes; restored " +
                                 (defaults.empty() ? std::string("(no named parameter yet)") : values.str()));

    const RenderResult secondSound =
        Render(*second, sequence, options.mSampleRate, options.mBlockSize, options.mTailSeconds);
    const int latency = second->getLatencySamples();
    ok = CheckAudio(options, report, "roundtrip sound", secondSound, sequence, latency) && ok;
    if (options.Expects("state"))
    {
        if (!BitIdentical(firstSound.mAudio, secondSound.mAudio))
        {
            report.Fail("state", "the restored instance does not sound bit-identical");
            ok = false;
        }
        else
            report.Pass("state", "the restored instance sounds bit-identical");
    }
    first->releaseResources();
    second->releaseResources();
    return ok;
}

// The host's texts of the parameters: the sweep with --expect text, and each --text check on a
// fresh instance.
bool CheckTexts(Session& ioSession)
{
    const HostOptions& options = ioSession.mOptions;
    Report& report = ioSession.mReport;
    if (!options.Expects("text") && options.mTexts.empty())
        return true;
    bool ok = true;
    if (options.Expects("text"))
    {
        auto instance = ioSession.Create(" (texts)");
        if (instance == nullptr)
            return false;
        const TextSweep sweep = SweepParameterTexts(*instance);
        instance->releaseResources();
        std::string seen =
            std::to_string(sweep.mTexts) + " texts of " + std::to_string(sweep.mParameters) + " parameter(s) read back";
        if (sweep.mProblemCount > 0)
        {
            for (const std::string& problem : sweep.mProblems)
                seen += "; " + problem;
            report.Fail("texts", std::to_string(sweep.mProblemCount) + " problem(s): " + seen);
            ok = false;
        }
        else
            report.Pass("texts", seen);
    }
    for (const TextCheck& check : options.mTexts)
    {
        auto instance = ioSession.Create(" (text of " + check.mName + ")");
        if (instance == nullptr)
            return false;
        std::string seen;
        const std::string failure = RunTextCheck(*instance, check, seen);
        instance->releaseResources();
        if (!failure.empty())
        {
            report.Fail("text", failure);
            ok = false;
        }
        else
            report.Pass("text", seen);
    }
    return ok;
}

// Opens the editor (twice with --reopen), checks its size and colours and keeps the snapshot.
bool ShowEditor(Session& ioSession, SessionCarry& outCarry)
{
    const Velmora::Testing::DesktopLock desktop;
    const HostOptions& options = ioSession.mOptions;
    Report& report = ioSession.mReport;
    auto instance = ioSession.Create(" (editor)");
    if (instance == nullptr)
        return false;
    if (!instance->hasEditor())
    {
        report.Fail("editor", "the instance says it has no editor");
        return false;
    }
    // The road steps compare with new instances and keep their failed looks beside the snapshot.
    SetRoadHost([&ioSession] { return ioSession.Create(" (road)"); },
                options.mPng.size() > 4 ? options.mPng.substr(0, options.mPng.size() - 4) : options.mPng);
    bool ok = true;
    // The host's device plays the instance while the editor opens, works and closes.
    std::optional<BackgroundPlayback> playing;
    if (options.mPace)
    {
        playing.emplace(*instance, *options.mPace);
        const HostLoop loop = [](int inMilliseconds)
        { PumpUntil([] { return false; }, std::chrono::milliseconds(inMilliseconds)); };
        if (playing->WaitUntilPlaying(loop))
            report.Pass("playing", "the host plays the instance (" + PaceName(*options.mPace) + ")");
        else
        {
            report.Fail("playing", "no block played (" + PaceName(*options.mPace) + ")");
            return false;
        }
    }
    const int openings = options.mOpenings > 0 ? options.mOpenings : (options.mReopen ? 2 : 1);
    for (int opening = 1; opening <= openings; ++opening)
    {
        const std::string label = openings > 1 ? "editor " + std::to_string(opening) : "editor";
        juce::Image image;
        const auto start = Clock::now();
        // The steps run on the first opening, the rest on the last: what the steps changed (the page,
        // the skin, the size) must still show after the editor closed and opened again.
        const EditorOpening seen =
            OpenEditorOnce(*instance, options.mProbes, image, opening == 1 ? options.mSteps : std::vector<EditorStep>{},
                           opening == openings ? options.mRestSeconds : 0.0);
        report.Time(label, MillisecondsSince(start));
        if (!seen.mOpened)
        {
            report.Fail(label, "no editor view");
            ok = false;
            break;
        }
        const std::string size = std::to_string(seen.mWidth) + "x" + std::to_string(seen.mHeight);
        if (options.mExpectWidth > 0 && (seen.mWidth != options.mExpectWidth || seen.mHeight != options.mExpectHeight))
        {
            report.Fail(label, "window " + size + ", want " + std::to_string(options.mExpectWidth) + "x" +
                                   std::to_string(options.mExpectHeight));
            ok = false;
        }
        if (!seen.mPainted)
        {
            std::string failures;
            for (const std::string& failure : seen.mProbeFailures)
                failures += (failures.empty() ? "" : "; ") + failure;
            report.Fail(label, "the snapshot does not show the editor: " + (failures.empty() ? "all black" : failures));
            ok = false;
        }
        else
            report.Pass(label,
                        "window " + size + ", " + std::to_string(options.mProbes.size()) + " colour probe(s) found");
        for (const auto& [held, seenText] : seen.mSteps)
        {
            if (held)
                report.Pass("step", seenText);
            else
            {
                report.Fail("step", seenText);
                ok = false;
            }
        }
        if (seen.mFirstPaintMs >= 0.0)
        {
            char text[96];
            std::snprintf(text, sizeof(text), "view %.1f ms, first paint %.1f ms", seen.mCreateMs, seen.mFirstPaintMs);
            report.Pass(label + " open", text);
        }
        if (seen.mRestCpuPercent >= 0.0)
        {
            char text[160];
            std::snprintf(text, sizeof(text),
                          "%.2f %% of one core over %.1f s; editor closed %.2f %%, the editor's share %.2f %%",
                          seen.mRestCpuPercent, options.mRestSeconds, seen.mClosedRestCpuPercent,
                          seen.mRestCpuPercent - seen.mClosedRestCpuPercent);
            report.Pass("rest", text);
        }
        if (opening == openings && image.isValid() && !options.mReference.empty())
        {
            const std::string base =
                options.mPng.size() > 4 ? options.mPng.substr(0, options.mPng.size() - 4) : options.mPng;
            const std::string mismatch =
                ComparePicture(image, options.mReference, base, options.mTolerance, options.mMaxDiffering);
            if (mismatch.empty())
                report.Pass("picture", "matches " + options.mReference);
            else
            {
                report.Fail("picture", mismatch);
                ok = false;
            }
        }
        if (opening == openings && image.isValid())
        {
            if (WritePng(image, options.mPng))
                report.Pass("png", juce::File::getCurrentWorkingDirectory()
                                       .getChildFile(options.mPng)
                                       .getFullPathName()
                                       .toStdString());
            else
            {
                report.Fail("png", "cannot write " + options.mPng);
                ok = false;
            }
        }
    }
    const auto reportAll = [&](const std::vector<Finding>& inFindings)
    {
        for (const Finding& finding : inFindings)
            finding.mPassed ? report.Pass(finding.mCheck, finding.mDetail)
                            : report.Fail(finding.mCheck, finding.mDetail);
    };
    if (ok && options.Expects("silence"))
        reportAll({CheckSilentPhrase(*instance, options.mSampleRate, options.mBlockSize, options.mTailSeconds)});
    if (ok && options.mSessionController >= 0)
        reportAll(CheckSessionStateVst3(
            *instance, [&ioSession] { return ioSession.Create(" (restored)"); }, options.mSessionController,
            options.mSessionParameter, outCarry));
    playing.reset();
    instance->releaseResources();
    return ok;
}

std::string DefaultWav(const HostOptions& inOptions)
{
    return inOptions.mOutWav.empty() ? "velmora_host_phrase.wav" : inOptions.mOutWav;
}

// The plug-in's program data stays out of the user's home unless the caller chose a folder.
void KeepProgramDataAway(Report& ioReport)
{
    const char* current = std::getenv("XDG_DATA_HOME");
    if (current != nullptr && current[0] == '/')
        return;
    const juce::File folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                                  .getParentDirectory()
                                  .getChildFile("host-data");
    folder.createDirectory();
    setenv("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    ioReport.Note("program data in " + folder.getFullPathName().toStdString());
}

// Once the host has let the module go, nothing of it may stay in the process: a thread it left
// running or a symbol that pins it would keep it loaded, and the next load would find its old state.
void CheckUnloaded(const HostOptions& inOptions, Report& ioReport)
{
    const std::string binary = juce::File::getCurrentWorkingDirectory()
                                   .getChildFile(BundleBinaryPath(inOptions.mBundle))
                                   .getFullPathName()
                                   .toStdString();
    if (void* handle = dlopen(binary.c_str(), RTLD_LAZY | RTLD_NOLOAD))
    {
        dlclose(handle);
        ioReport.Fail("unload", binary + " is still loaded after the host released it");
        return;
    }
    ioReport.Pass("unload", "the module left the process");
}

// The display's screen has the size the run asks for: what the editor offers and shows depends on
// it (the settings page lists only the sizes that fit), so a run on another screen would fail for
// the screen's sake.
bool CheckScreen(const HostOptions& inOptions, Report& ioReport)
{
    const std::string wanted = std::to_string(inOptions.mScreenWidth) + "x" + std::to_string(inOptions.mScreenHeight);
    const char* name = std::getenv("DISPLAY");
    const std::string display = name != nullptr ? name : "";
    int width = 0;
    int height = 0;
    if (!ScreenSize(width, height))
    {
        ioReport.Fail("screen", "no display \"" + display + "\" to open; the run needs a " + wanted + " screen");
        return false;
    }
    const std::string seen = std::to_string(width) + "x" + std::to_string(height);
    if (width != inOptions.mScreenWidth || height != inOptions.mScreenHeight)
    {
        ioReport.Fail("screen", "the display \"" + display + "\" is " + seen + ", the run needs " + wanted +
                                    " (testhost/tests/own-display.sh starts one with Xvfb)");
        return false;
    }
    ioReport.Pass("screen", "the display is " + seen);
    return true;
}

int RunCommand(const HostOptions& inOptions)
{
    Report report;
    if (const std::string problem = CheckBundlePath(inOptions.mBundle); !problem.empty())
    {
        report.Fail("bundle", problem);
        return 1;
    }
    KeepProgramDataAway(report);
    if (inOptions.mScreenWidth > 0 && !CheckScreen(inOptions, report))
        return 1;
    // Snapshots are taken of the software rendering; --opengl leaves the plug-in's renderer on.
    if ((inOptions.mCommand == "editor" || inOptions.mCommand == "road") && !inOptions.mOpenGL)
        setenv("VELMORA_EDITOR_OPENGL", "0", 1);
    if (inOptions.mCommand == "road")
        return RunRoad(inOptions);
    // A VST2 host loads the binary itself, no VST3 host beside it.
    if (inOptions.mCommand == "play" && inOptions.mVst2)
    {
        PlayVst2(inOptions, report, DefaultWav(inOptions));
        std::cout << (report.Failed() ? "result: FAILED" : "result: passed") << std::endl;
        return report.Failed() ? 1 : 0;
    }
    // "run" loads and unloads the module twice in one process: the second cycle finds what the
    // first one left behind (threads, static state) if anything survives the unload.
    const int cycles = inOptions.mCommand == "run" ? 2 : 1;
    SessionCarry carry;
    std::string classVersion;
    std::vector<std::string> titles;
    for (int cycle = 1; cycle <= cycles && !report.Failed(); ++cycle)
    {
        bool loaded = false;
        {
            const juce::ScopedJuceInitialiser_GUI juce; // its end unloads the module
            Session session(inOptions, report, cycles > 1 ? "cycle " + std::to_string(cycle) + ": " : "");
            if (cycles > 1)
                report.Note("cycle " + std::to_string(cycle));
            loaded = session.Load(inOptions.mCommand == "list" || cycle == 1);
            if (loaded && (inOptions.mCommand == "play" || inOptions.mCommand == "run"))
                Play(session, DefaultWav(inOptions));
            if (loaded && (inOptions.mCommand == "roundtrip" || (inOptions.mCommand == "run" && cycle == 1)))
            {
                RoundTrip(session);
                CheckTexts(session);
            }
            if (loaded && inOptions.mCommand == "editor")
                ShowEditor(session, carry);
            if (loaded && inOptions.mCommand == "view")
            {
                classVersion = session.mInstrument->version.toStdString();
                for (const Finding& finding :
                     CheckHostView([&session] { return session.Create(" (view)"); }, {"Cutoff", "Resonance", "Volume"},
                                   inOptions.mSampleRate, inOptions.mBlockSize, inOptions.mTailSeconds, titles))
                    finding.mPassed ? report.Pass(finding.mCheck, finding.mDetail)
                                    : report.Fail(finding.mCheck, finding.mDetail);
            }
        }
        if (!loaded)
            break;
        CheckUnloaded(inOptions, report);
        // A VST2 host's scan of the same binary, with the module loaded afresh.
        if (inOptions.mCommand == "view")
        {
            for (const Finding& scan : CheckVst2Scan(juce::File::getCurrentWorkingDirectory()
                                                         .getChildFile(BundleBinaryPath(inOptions.mBundle))
                                                         .getFullPathName()
                                                         .toStdString(),
                                                     classVersion, titles))
                scan.mPassed ? report.Pass(scan.mCheck, scan.mDetail) : report.Fail(scan.mCheck, scan.mDetail);
        }
        // The session's state once more, in a VST2 host, with the module loaded afresh.
        if (carry.mReady)
            for (const Finding& finding : CheckSessionStateVst2(juce::File::getCurrentWorkingDirectory()
                                                                    .getChildFile(BundleBinaryPath(inOptions.mBundle))
                                                                    .getFullPathName()
                                                                    .toStdString(),
                                                                carry, inOptions.mSampleRate, inOptions.mBlockSize))
                finding.mPassed ? report.Pass(finding.mCheck, finding.mDetail)
                                : report.Fail(finding.mCheck, finding.mDetail);
    }
    report.PrintTimes();
    std::cout << (report.Failed() ? "result: FAILED" : "result: passed") << std::endl;
    return report.Failed() ? 1 : 0;
}

} // namespace
} // namespace VelmoraHost

int main(int argc, char** argv)
{
    VelmoraHost::HostOptions options;
    std::string error;
    if (!VelmoraHost::ParseHostOptions(argc, argv, options, error))
    {
        std::cerr << "velmora_host: " << error << "\n" << VelmoraHost::HostUsage();
        return 2;
    }
    try
    {
        return VelmoraHost::RunCommand(options);
    }
    catch (const std::exception& exception)
    {
        std::cout << "FAIL  host: " << exception.what() << std::endl;
        return 1;
    }
}
