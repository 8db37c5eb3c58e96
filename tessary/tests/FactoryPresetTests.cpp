// The factory content as a user meets it in a real instance: the bundle's preset files read and
// loaded through the preset manager, each played as one held C3 on the bundle's engine, and the
// hardware-controller description of the bundle as the MIDI output manager reads it.

#include "BundleTestSupport.h"
#include "controller/gui/TessaryController.h"

#include "../../wrapperlib/tests/VST3/ControllerTestSupport.h"
#include "support/HostProcessData.h"

#include "GUI/JucedGuiParamController.h"
#include "Midi/OutputMidiManager.h"
#include "VST3/BaseController.h"
#include "VST3/MessageThread.h"

#include "basictools/Resources.h"
#include "basictools/testing/Spectrum.h"
#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"
#include "jucevelmoralib/src/core/Midi/MidiConfig.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Velmora;
namespace fs = std::filesystem;

namespace {

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;
constexpr int16 kC3 = 48;

const fs::path& FactoryFolder()
{
    static const fs::path folder =
        Tessary::Testing::BundleResources() / "factory" / "preset" / "Tessary V2" / "Factory";
    return folder;
}

// Every factory preset file, bank by bank, in name order.
std::vector<fs::path> FactoryPresetFiles()
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& bank : fs::directory_iterator(FactoryFolder()))
        for (const fs::directory_entry& file : fs::directory_iterator(bank.path()))
            files.push_back(file.path());
    std::sort(files.begin(), files.end());
    return files;
}

// How a host's blocks come around a preset load: whether its message thread runs (the plug-in's
// posted work and timers delivered before each block, as a host's main loop does; without it the
// test's thread runs the load's second step itself, as a host's call would), the time between the
// first blocks after the load, a pause between the load and its first block, and the process mode.
// Each load is played by the same held note; every n-th preset is played.
struct Pacing
{
    const char* mName;
    bool mPumpsMessages = false;
    int mMicrosecondsPerBlock = 0;
    int mPauseAfterLoadMs = 0;
    int32 mProcessMode = Vst::kRealtime;
    size_t mEveryNthPreset = 1;
};

// The blocks after a load that keep the pacing's time: those before the note and its first ones,
// where a late engine step would be heard. The rest of the second runs as fast as it can.
constexpr int kPacedBlocks = 20;

struct Render
{
    std::string mName;
    std::vector<float> mMono;
    float mPeak = 0.0f;
    double mRms = 0.0;
    // The loudest 400 ms of the second, in steps of 100 ms: what an ear takes for the sound's level,
    // a short pluck's as much as a held chord's.
    double mLoudestRms = 0.0;
    double mCentroid = 0.0;
    bool mFinite = true;
};

class FactoryPresetInstance : public testing::Test
{
protected:
    FactoryPresetInstance()
    {
        Resources::GetInstance().AddNewResourcesPath(Tessary::Testing::BundleResources().string());
        FUnknown* made = Tessary::TessaryController::CreateInstance(nullptr);
        controller = IPtr<WrapperLib::BaseController>(
            dynamic_cast<WrapperLib::BaseController*>(static_cast<Vst::IEditController*>(made)), false);
        controller->LoadResources("Tessary");
        initialised = controller->initialize(nullptr) == kResultOk;
    }

    ~FactoryPresetInstance() override
    {
        controller->setProcessing(false);
        controller->setActive(false);
        controller->terminate();
    }

    void Start(int32 inProcessMode = Vst::kRealtime)
    {
        Vst::ProcessSetup setup{inProcessMode, Vst::kSample32, kBlock, kRate};
        ASSERT_EQ(controller->setupProcessing(setup), kResultOk);
        for (int32 bus = 0; bus < controller->getBusCount(Vst::kAudio, Vst::kOutput); ++bus)
            controller->activateBus(Vst::kAudio, Vst::kOutput, bus, true);
        ASSERT_EQ(controller->setActive(true), kResultOk);
        controller->setProcessing(true);
    }

    // One block, after the host's message thread ran and the pacing's time passed; the two output
    // channels' mix appended to outMono when given.
    void Process(std::vector<float>* outMono)
    {
        Pace();
        block.Start(kBlock);
        ASSERT_EQ(controller->process(block.Data()), kResultOk);
        if (outMono != nullptr)
            for (int32 i = 0; i < kBlock; ++i)
                outMono->push_back(0.5f * (block.OutputChannel(0)[static_cast<size_t>(i)] +
                                           block.OutputChannel(1)[static_cast<size_t>(i)]));
    }

    bool Load(const fs::path& inFile)
    {
        JuceVelmoraLib::PresetData preset;
        JuceVelmoraLib::IPresetManager* manager = controller->GetPresetManager();
        if (manager == nullptr ||
            !manager->ReadPresetFile(inFile.string(), preset, JuceVelmoraLib::kReadPresetMatchPlace))
            return false;
        JuceVelmoraLib::PresetLoader::PresetToLoadInfo info;
        info.mPresetPath = inFile.string();
        if (!manager->Load(preset, info))
            return false;
        // The load's second step is posted to the message thread: a host's main loop delivers it
        // before the next block, otherwise the host's call ends it.
        if (pacing.mPumpsMessages)
            WrapperLib::DispatchPendingMessages();
        else if (auto* owned = dynamic_cast<JuceVelmoraLib::PresetManager*>(manager))
            owned->RunPendingLoadStep2();
        if (pacing.mPauseAfterLoadMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pacing.mPauseAfterLoadMs));
        pacedBlocksLeft = kPacedBlocks;
        return manager->mCurrentPreset.mId.mName == preset.mId.mName;
    }

    void Pace()
    {
        if (pacing.mPumpsMessages)
            WrapperLib::DispatchPendingMessages();
        if (pacedBlocksLeft > 0 && pacing.mMicrosecondsPerBlock > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(pacing.mMicrosecondsPerBlock));
        pacedBlocksLeft = std::max(pacedBlocksLeft - 1, 0);
    }

    // One second of the keys held from silence; the tail of the previous notes is played out first.
    // With inReport, its spectral centroid too.
    Render Play(const std::string& inName, const std::vector<int16>& inKeys, float inVelocity, bool inReport)
    {
        Render render;
        render.mName = inName;
        std::vector<float> tail;
        for (int i = 0; i < 8; ++i)
            Process(nullptr);
        Pace();
        block.Start(kBlock);
        for (const int16 key : inKeys)
            block.Input().AddNoteOn(0, key, inVelocity, 0);
        block.Data().inputEvents = &block.Input();
        EXPECT_EQ(controller->process(block.Data()), kResultOk);
        block.Data().inputEvents = nullptr;
        for (int32 i = 0; i < kBlock; ++i)
            render.mMono.push_back(0.5f * (block.OutputChannel(0)[static_cast<size_t>(i)] +
                                           block.OutputChannel(1)[static_cast<size_t>(i)]));
        while (render.mMono.size() < static_cast<size_t>(kRate))
            Process(&render.mMono);
        render.mMono.resize(static_cast<size_t>(kRate));

        // Release, then play until the tail has died away (at most ten seconds).
        block.Start(kBlock);
        for (const int16 key : inKeys)
            block.Input().AddNoteOff(0, key, 0.0f, 0);
        block.Data().inputEvents = &block.Input();
        EXPECT_EQ(controller->process(block.Data()), kResultOk);
        block.Data().inputEvents = nullptr;
        for (int i = 0; i < 940; ++i)
        {
            tail.clear();
            Process(&tail);
            if (std::all_of(tail.begin(), tail.end(), [](float inSample) { return std::fabs(inSample) < 1e-6f; }))
                break;
        }

        double energy = 0.0;
        for (const float sample : render.mMono)
        {
            render.mFinite = render.mFinite && std::isfinite(sample);
            render.mPeak = std::max(render.mPeak, std::fabs(sample));
            energy += static_cast<double>(sample) * sample;
        }
        render.mRms = std::sqrt(energy / static_cast<double>(render.mMono.size()));
        const size_t window = static_cast<size_t>(kRate * 0.4);
        const size_t hop = static_cast<size_t>(kRate * 0.1);
        for (size_t from = 0; from + window <= render.mMono.size(); from += hop)
        {
            double part = 0.0;
            for (size_t i = from; i < from + window; ++i)
                part += static_cast<double>(render.mMono[i]) * render.mMono[i];
            render.mLoudestRms = std::max(render.mLoudestRms, std::sqrt(part / static_cast<double>(window)));
        }
        // The spectral centroid is for the report alone: a second's transform per preset is most of
        // the test's time in a sanitizer build.
        if (render.mFinite && inReport)
        {
            const Velmora::Testing::Spectrum spectrum(render.mMono.data(), render.mMono.size(), kRate);
            double weighted = 0.0;
            double total = 0.0;
            for (size_t bin = 1; bin < spectrum.Power().size(); ++bin)
            {
                weighted += spectrum.Power()[bin] * static_cast<double>(bin) * spectrum.BinHertz();
                total += spectrum.Power()[bin];
            }
            render.mCentroid = total > 0.0 ? weighted / total : 0.0;
        }
        return render;
    }

    WrapperLib::Testing::ScopedTestMessageThread messageThread;
    IPtr<WrapperLib::BaseController> controller;
    bool initialised = false;
    WrapperLib::Testing::HostBlock block{2};
    Pacing pacing{"faster than real time, the test's thread ending the load"};
    int pacedBlocksLeft = 0;
};

// The same instance under each way a host's blocks may come around a load.
class FactoryPresetPacing : public FactoryPresetInstance, public testing::WithParamInterface<Pacing>
{
protected:
    FactoryPresetPacing() { pacing = GetParam(); }
};

// Every factory preset loads through the preset manager and sounds: a held C3 is audible, finite and
// never clips, and no two presets render the same second; whether the host's blocks come faster than
// real time, at real time or after a pause, with or without its message thread running, in real
// time and offline: the load's engine step waits for neither.
TEST_P(FactoryPresetPacing, EveryFactoryPresetLoadsAndPlaysItsOwnSound)
{
    ASSERT_TRUE(initialised);
    ASSERT_NO_FATAL_FAILURE(Start(pacing.mProcessMode));
    std::vector<fs::path> files = FactoryPresetFiles();
    ASSERT_GE(files.size(), 64u);
    std::vector<fs::path> played;
    for (size_t i = 0; i < files.size(); i += pacing.mEveryNthPreset)
        played.push_back(files[i]);

    const bool report = std::getenv("TESSARY_PRESET_REPORT") != nullptr;
    std::vector<Render> renders;
    for (const fs::path& file : played)
    {
        const std::string name = file.parent_path().filename().string() + "/" + file.filename().string();
        SCOPED_TRACE(name);
        ASSERT_TRUE(Load(file));
        Render render = Play(name, {kC3}, 0.8f, report);
        EXPECT_TRUE(render.mFinite);
        EXPECT_LE(render.mPeak, 1.0f);
        EXPECT_GT(render.mPeak, 0.01f) << "a held note is audible";
        EXPECT_GT(20.0 * std::log10(render.mRms + 1e-12), -60.0) << "and not only for an instant";
        if (report)
            std::printf("%-32s peak %6.3f  rms %6.1f dB  centroid %7.0f Hz\n", name.c_str(), render.mPeak,
                        20.0 * std::log10(render.mRms + 1e-12), render.mCentroid);
        renders.push_back(std::move(render));
    }

    for (size_t a = 0; a < renders.size(); ++a)
        for (size_t b = a + 1; b < renders.size(); ++b)
        {
            float difference = 0.0f;
            for (size_t i = 0; i < renders[a].mMono.size(); ++i)
                difference = std::max(difference, std::fabs(renders[a].mMono[i] - renders[b].mMono[i]));
            EXPECT_GT(difference, 1e-3f) << renders[a].mName << " and " << renders[b].mName << " render alike";
        }
}

// A pause after the load is played for a few presets only: each costs its pause.
INSTANTIATE_TEST_SUITE_P(Paced, FactoryPresetPacing,
                         testing::Values(Pacing{"FasterThanRealTime"},
                                         Pacing{"FasterThanRealTimeWithAMessageLoop", true},
                                         Pacing{"AtRealTimeWithAMessageLoop", true, 10667, 0, Vst::kRealtime, 4},
                                         Pacing{"OneMillisecondPerBlock", false, 1000, 0, Vst::kRealtime, 4},
                                         Pacing{"APauseOf20MsAfterTheLoad", false, 0, 20, Vst::kRealtime, 8},
                                         Pacing{"APauseOf100MsAfterTheLoad", true, 0, 100, Vst::kRealtime, 8},
                                         Pacing{"APauseOf500MsAfterTheLoad", false, 0, 500, Vst::kRealtime, 16},
                                         Pacing{"Offline", false, 0, 0, Vst::kOffline, 2}),
                         [](const testing::TestParamInfo<Pacing>& inInfo) { return std::string(inInfo.param.mName); });

// The factory presets are levelled against "Init", the sound a new instance starts with: a C major
// triad at velocity 100 lands within 3 dB of Init's level (the loudest 400 ms of its first second),
// so stepping through the library needs no hand on the volume. Pads and drums may sit lower, never
// louder: a pad's slow attack is still rising in that second, a drum's hit is over in a fraction of
// it. No peak comes within 1 dB of full scale.
TEST_F(FactoryPresetInstance, EveryFactoryPresetPlaysATriadNearInitsLevel)
{
    ASSERT_TRUE(initialised);
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::vector<int16> triad = {60, 64, 67};
    constexpr float kVelocity = 100.0f / 127.0f;
    constexpr double kWindowDb = 3.0;
    constexpr double kLowerByDesignDb = 15.0;
    constexpr double kPeakCeilingDb = -1.0;
    const auto decibels = [](double inLevel) { return 20.0 * std::log10(inLevel + 1e-12); };
    const bool report = std::getenv("TESSARY_PRESET_REPORT") != nullptr;

    // Init first: the others are measured against it.
    std::vector<fs::path> files = FactoryPresetFiles();
    const auto init =
        std::find_if(files.begin(), files.end(), [](const fs::path& inFile) { return inFile.stem() == "Init"; });
    ASSERT_NE(init, files.end());
    std::rotate(files.begin(), init, init + 1);
    double initDb = 0.0;
    for (const fs::path& file : files)
    {
        const std::string name = file.parent_path().filename().string() + "/" + file.filename().string();
        SCOPED_TRACE(name);
        ASSERT_TRUE(Load(file));
        const std::string type = controller->GetPresetManager()->mCurrentPreset.mId.mType;
        const Render render = Play(name, triad, kVelocity, false);
        const double level = decibels(render.mLoudestRms);
        if (file == files.front())
            initDb = level;
        const double below = type == "Pad" || type == "Drums" ? kLowerByDesignDb : kWindowDb;
        EXPECT_LE(level - initDb, kWindowDb) << type << " at " << level << " dB, Init at " << initDb;
        EXPECT_GE(level - initDb, -below) << type << " at " << level << " dB, Init at " << initDb;
        EXPECT_LE(decibels(render.mPeak), kPeakCeilingDb) << type;
        if (report)
            std::printf("triad %-32s %-16s peak %6.1f dBFS  level %6.1f dB  %+5.1f dB from Init\n", name.c_str(),
                        type.c_str(), decibels(render.mPeak), level, level - initDb);
    }
}

// The eight-knob controller of the bundle's controller file: its knobs' rings follow the four macros,
// the cutoff, the resonance and the amplitude envelope's attack and release, items 1 to 8 in order,
// for changes from anywhere but the knobs themselves; opening it sends every ring its value; its
// MIDI layout assigns the knobs CC 70 to 77 to the same parameters.
TEST_F(FactoryPresetInstance, TheEightKnobControllerMapsItsKnobsAndDescribesTheirFeedback)
{
    ASSERT_TRUE(initialised);
    WrapperLib::OutputMidiManager* midi = controller->GetMidiOutputManager();
    ASSERT_NE(midi, nullptr);
    const WrapperLib::MidiControllerDesc& knobs = midi->FindController("Eight-Knob MIDI Controller");
    ASSERT_EQ(knobs.mName, "Eight-Knob MIDI Controller");
    EXPECT_EQ(knobs.mOutputNames, std::vector<std::string>{"Eight-Knob MIDI Controller"});
    EXPECT_TRUE(knobs.mSubstr) << "the port is found under the name a system gives it";
    ASSERT_EQ(knobs.mInitActions.size(), 1u);

    const auto resolve = controller->GetFunParamNameToId(0);
    const std::vector<std::string> knobParameters = {"__Macro1", "__Macro2",  "__Macro3",      "__Macro4",
                                                     "Cutoff",   "Resonance", "AmpEnv_Attack", "AmpEnv_Release"};
    ASSERT_EQ(knobs.mParamActions.size(), knobParameters.size());
    for (size_t knob = 0; knob < knobParameters.size(); ++knob)
    {
        SCOPED_TRACE(knobParameters[knob]);
        const auto found = knobs.mParamActions.find(resolve(knobParameters[knob]));
        ASSERT_NE(found, knobs.mParamActions.end());
        EXPECT_EQ(found->second.mItemId, static_cast<int32_t>(knob + 1));
        EXPECT_TRUE(found->second.mTransmitFromOther);
        EXPECT_FALSE(found->second.mTransmitFromCC) << "a knob's own turn is not echoed";
    }
    EXPECT_EQ(midi->FindController("Generic MIDI Controller").mName, "Generic MIDI Controller")
        << "the generic layout stays the default";

    // Chosen on the settings page (its field writes the reserved parameter "MIDI Controller"), its
    // layout answers: CC 70 to 77 on the first channel drive the same parameters, knob by knob.
    const Vst::ParamID choice = resolve("MIDI Controller");
    const WrapperLib::ParamDescriptor& items = controller->GetParamDescriptor(choice);
    ASSERT_EQ(items.GetItemCount(), 2u) << "each controller once";
    const std::vector<std::string>& names = items.mItemList->mTexts;
    const auto eightKnob = std::find(names.begin(), names.end(), "Eight-Knob MIDI Controller");
    ASSERT_NE(eightKnob, names.end());
    {
        WrapperLib::JucedGuiParamController field(*controller, choice, 0, nullptr, nullptr, nullptr);
        field.SetValue(true, static_cast<float>(eightKnob - names.begin()) / static_cast<float>(names.size() - 1));
    }
    EXPECT_EQ(controller->GetControllerName(), "Eight-Knob MIDI Controller");
    EXPECT_EQ(midi->GetCurrentControllerName(), "Eight-Knob MIDI Controller") << "the feedback follows the choice";
    for (size_t knob = 0; knob < knobParameters.size(); ++knob)
    {
        SCOPED_TRACE(knobParameters[knob]);
        const JuceVelmoraLib::CCAssignmentInfo assignment =
            controller->FindAssignmentByCC(70 + static_cast<int>(knob), 0, true);
        ASSERT_TRUE(assignment.mFound);
        EXPECT_EQ(assignment.mParamId, resolve(knobParameters[knob]));
        EXPECT_EQ(assignment.mTakeover, JuceVelmoraLib::kTakeoverGlobal) << "as the settings page's take-over says";
    }
}

// A new instance picks controls up as its settings page says ("Fader Pick-Up Mode", "Scale" unless
// the user chose otherwise) from the first control change, not only once a session restore has set it.
TEST_F(FactoryPresetInstance, ANewInstancePicksControlsUpAsItsSettingsSay)
{
    ASSERT_TRUE(initialised);
    const auto resolve = controller->GetFunParamNameToId(0);
    const WrapperLib::ParamInterface& setting = controller->GetParamInterfaceConst(resolve("MIDITakeOverMode"));
    const WrapperLib::ParamDescriptor& descriptor = controller->GetParamDescriptor(resolve("MIDITakeOverMode"));
    ASSERT_EQ(descriptor.GetItemCount(), 3u);
    const float value = setting.GetValue().GetFloat();
    EXPECT_EQ(descriptor.mItemList->mTexts[static_cast<size_t>(std::min(2.0f, std::floor(value * 3.0f)))], "Scale");
    EXPECT_EQ(controller->GetGlobalTakeoverMode(), JuceVelmoraLib::kTakeoverScale);
}

// Every factory preset names a macro only where it drives something: a named macro has a target,
// an unnamed one none, and the host lists each as the editor shows it, by its name or as "Macro N".
TEST_F(FactoryPresetInstance, EveryFactoryMacroWithANameDrivesAndTheHostListsItsName)
{
    ASSERT_TRUE(initialised);
    const auto resolve = controller->GetFunParamNameToId(0);
    const auto hostTitle = [&](Vst::ParamID inId)
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info{};
            if (controller->getParameterInfo(i, info) == kResultOk && info.id == inId)
                return WrapperLib::Testing::HostText(info.title);
        }
        return std::string("(not listed)");
    };
    for (const fs::path& file : FactoryPresetFiles())
    {
        SCOPED_TRACE(file.filename().string());
        ASSERT_TRUE(Load(file));
        for (int macro = 1; macro <= 4; ++macro)
        {
            const std::string number = std::to_string(macro);
            const std::string_view held =
                controller->GetParamInterfaceConst(resolve("MacroName" + number)).GetValue().AsText();
            const std::string name(held.substr(0, held.find('\0')));
            int targets = 0;
            for (int k = 0; k < 8; ++k)
                targets += controller->GetParamInterfaceConst(resolve("Macro" + number + "_Mapped" + std::to_string(k)))
                                       .GetValue()
                                       .GetInt32() != -1
                               ? 1
                               : 0;
            EXPECT_EQ(name.empty(), targets == 0)
                << "macro " << macro << " \"" << name << "\", " << targets << " target(s)";
            EXPECT_EQ(hostTitle(resolve("__Macro" + number)), name.empty() ? "Macro " + number : name);
        }
    }
}

// A factory macro sweeps each of its targets from the preset's own value (the macro at 0) to the
// value its description gives (the macro at 1), falling sweeps included; the host sees the target move.
TEST_F(FactoryPresetInstance, AFactoryMacroSweepsItsTargetsFromLowToHigh)
{
    ASSERT_TRUE(initialised);
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Sweep
    {
        const char* mPreset;
        int mMacro;
        const char* mTarget;
        const char* mAtZero;
        const char* mAtOne;
    };
    const Sweep sweeps[] = {
        {"Init", 1, "Cutoff", "20.00 kHz", "400 Hz"},
        {"Classic Saw Lead", 1, "Cutoff", "1.50 kHz", "9.00 kHz"},
        {"Square Keys", 2, "Osc1_PulseWidth", "50 %", "20 %"},
        {"Warm Pad", 3, "AmpEnv_Release", "1.50 s", "6.00 s"},
        {"Noise Sweep", 1, "FilterEnv_Attack", "6.00 s", "1.00 s"},
    };
    const auto resolve = controller->GetFunParamNameToId(0);
    const auto shown = [&](Vst::ParamID inId)
    {
        Vst::String128 text{};
        controller->getParamStringByValue(inId, controller->getParamNormalized(inId), text);
        return WrapperLib::Testing::HostText(text);
    };
    const std::vector<fs::path> files = FactoryPresetFiles();
    for (const Sweep& sweep : sweeps)
    {
        SCOPED_TRACE(std::string(sweep.mPreset) + " macro " + std::to_string(sweep.mMacro));
        const auto file = std::find_if(files.begin(), files.end(),
                                       [&](const fs::path& inFile) { return inFile.stem().string() == sweep.mPreset; });
        ASSERT_NE(file, files.end());
        ASSERT_TRUE(Load(*file));
        const Vst::ParamID macro = resolve("__Macro" + std::to_string(sweep.mMacro));
        const Vst::ParamID target = resolve(sweep.mTarget);
        EXPECT_EQ(shown(target), sweep.mAtZero);
        for (const auto& [position, expected] : {std::pair{1.0, sweep.mAtOne}, std::pair{0.0, sweep.mAtZero}})
        {
            controller->beginEdit(macro);
            controller->setParamNormalized(macro, position);
            controller->performEdit(macro, position);
            controller->endEdit(macro);
            Process(nullptr);
            EXPECT_EQ(shown(target), expected) << "macro at " << position;
        }
    }
}

} // namespace
