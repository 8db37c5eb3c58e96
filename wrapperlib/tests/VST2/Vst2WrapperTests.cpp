// A VST2 host's effect over a controller of the test synth: what the controller tells its host
// (edits, restarts, titles) reaches the host's callback by index, the controller's own edits reach
// the next block, values show and read back as texts, and the effect's programs are the first
// program list's.

#include "VST2/Vst2Wrapper.h"

#include "VST3/EngineControllerFixture.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <public.sdk/source/common/pluginview.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

// What the effect asked of its host, in order (the host's version and product queries left out).
struct HostCall
{
    int32_t mOpcode;
    int32_t mIndex;
    float mOption;
    bool operator==(const HostCall&) const = default;
};
std::vector<HostCall> sHostCalls;
// The effect's initial delay as the host read it at its last "I/O changed" call.
int32_t sDelayAtIoChange = -1;

intptr_t RecordingHost(Vst2::AEffect* inEffect, int32_t inOpcode, int32_t inIndex, intptr_t, void* inPointer,
                       float inOption)
{
    if (inOpcode == Vst2::kHostVersion)
        return Vst2::kVstVersion;
    if (inOpcode == Vst2::kHostIOChanged && inEffect != nullptr)
        sDelayAtIoChange = inEffect->initialDelay;
    if (inOpcode == Vst2::kHostGetProductString)
    {
        std::strcpy(static_cast<char*>(inPointer), "Recording Host");
        return 1;
    }
    sHostCalls.push_back({inOpcode, inIndex, inOption});
    return 0;
}

// A host that takes the vendor's callbacks: it answers that capability, and 0 to everything else.
std::vector<std::string> sCapabilitiesAsked;

intptr_t VendorHost(Vst2::AEffect*, int32_t inOpcode, int32_t, intptr_t, void* inPointer, float)
{
    if (inOpcode == Vst2::kHostVersion)
        return Vst2::kVstVersion;
    if (inOpcode != Vst2::kHostCanDo || inPointer == nullptr)
        return 0;
    sCapabilitiesAsked.emplace_back(static_cast<const char*>(inPointer));
    return sCapabilitiesAsked.back() == "NIMKPIVendorSpecificCallbacks" ? 1 : 0;
}

// An editor view that notes its release.
class CountedView final : public CPluginView
{
public:
    explicit CountedView(int& ioReleased) : CPluginView(nullptr), mReleased(ioReleased) {}
    ~CountedView() override { ++mReleased; }

private:
    int& mReleased;
};

// The browser's preset selections.
class SelectionBrowser final : public Velmora::JuceVelmoraLib::PresetBrowserController
{
public:
    explicit SelectionBrowser(std::vector<int32_t>& ioSelected)
        : PresetBrowserController("", nullptr, {}), mSelected(ioSelected)
    {
    }
    void SelectPresetAt(int32_t inIndex) override { mSelected.push_back(inIndex); }
    std::vector<int32_t>& mSelected;
};

// The test synth's contents, its "Cutoff" in hertz.
EngineControllerOptions Vst2EffectOptions()
{
    EngineControllerOptions options;
    options.mContents = Velmora::Testing::EditedText(ControllerContents(), R"(mapping="linear" mapping-min="20")",
                                                     R"(unit="Hz" mapping="linear" mapping-min="20")");
    return options;
}

class Vst2Effect : public testing::Test
{
protected:
    void SetUp() override
    {
        sHostCalls.clear();
        ASSERT_TRUE(mHost.Start());
        mController.CreateUnits();
        Vst2Wrapper* wrapper = Vst2Wrapper::createOver(static_cast<Vst::IComponent*>(&mController), 0x54737932,
                                                       &RecordingHost, {"Test Synth", "Velmora", 1});
        ASSERT_NE(wrapper, nullptr);
        mEffect = wrapper->GetEffect();
        sHostCalls.clear();
    }
    void TearDown() override
    {
        if (mEffect)
        {
            EXPECT_EQ(Call(Vst2::kClose), 1);
        }
    }

    intptr_t Call(int32_t inOpcode, int32_t inIndex = 0, intptr_t inValue = 0, void* inPointer = nullptr,
                  float inOption = 0.f)
    {
        return mEffect->dispatcher(mEffect, inOpcode, inIndex, inValue, inPointer, inOption);
    }

    std::string Text(int32_t inOpcode, int32_t inIndex = 0)
    {
        char text[64];
        std::memset(text, 'x', sizeof(text));
        EXPECT_EQ(Call(inOpcode, inIndex, 0, text), 1) << "opcode " << inOpcode;
        return std::string(text, strnlen(text, sizeof(text)));
    }

    // Key 60 at velocity 100, one (frame, status) pair each, for the next block.
    void SendNotes(const std::vector<std::pair<int32_t, uint8_t>>& inNotes)
    {
        std::vector<Vst2::VstMidiEvent> midi;
        for (const auto& [frame, status] : inNotes)
            midi.push_back({Vst2::kMidiType,
                            sizeof(Vst2::VstMidiEvent),
                            frame,
                            0,
                            0,
                            0,
                            {static_cast<char>(status), 60, 100, 0},
                            0,
                            0,
                            0,
                            0});
        std::vector<char> storage(offsetof(Vst2::VstEvents, events) + (midi.size() + 2) * sizeof(void*));
        auto* events = reinterpret_cast<Vst2::VstEvents*>(storage.data());
        events->numEvents = static_cast<int32_t>(midi.size());
        auto** pointers = reinterpret_cast<Vst2::VstEvent**>(storage.data() + offsetof(Vst2::VstEvents, events));
        for (size_t i = 0; i < midi.size(); ++i)
            pointers[i] = reinterpret_cast<Vst2::VstEvent*>(&midi[i]);
        Call(Vst2::kProcessEvents, 0, 0, events);
    }

    // Resumed at 48 kHz in blocks of at most 512, then one block of 256 samples.
    void Resume()
    {
        ASSERT_EQ(Call(Vst2::kSetSampleRate, 0, 0, nullptr, 48000.f), 1);
        ASSERT_EQ(Call(Vst2::kSetBlockSize, 0, 512), 1);
        ASSERT_EQ(Call(Vst2::kMainsChanged, 0, 1), 1);
    }
    void Block()
    {
        std::vector<std::vector<float>> channels(static_cast<size_t>(mEffect->numInputs + mEffect->numOutputs),
                                                 std::vector<float>(256));
        std::vector<float*> pointers;
        for (auto& channel : channels)
            pointers.push_back(channel.data());
        mEffect->processReplacing(mEffect, pointers.data(), pointers.data() + mEffect->numInputs, 256);
    }

    ScopedTestMessageThread mMessageThread;
    EngineControllerHost mHost{Vst2EffectOptions()};
    EngineController& mController = mHost.Controller();
    Vst2::AEffect* mEffect = nullptr;
};

// Slot 0's host parameters are the container's first entries: identifier and index agree.
// A block the effect cannot play (before mains on) is silence, not what the buffers held; one longer
// than the host declared is played whole, and its events past the declared size still arrive.
TEST_F(Vst2Effect, EveryBlockTheHostGivesIsWrittenWhole)
{
    const auto play = [&](int32_t inFrames, const std::vector<std::pair<int32_t, uint8_t>>& inNotes)
    {
        SendNotes(inNotes);
        // Silent inputs, and outputs holding what no engine writes.
        std::vector<std::vector<float>> channels(static_cast<size_t>(mEffect->numInputs),
                                                 std::vector<float>(static_cast<size_t>(inFrames), 0.0f));
        channels.resize(static_cast<size_t>(mEffect->numInputs + mEffect->numOutputs),
                        std::vector<float>(static_cast<size_t>(inFrames), 2.0f));
        std::vector<float*> pointersToChannels;
        for (auto& channel : channels)
            pointersToChannels.push_back(channel.data());
        mEffect->processReplacing(mEffect, pointersToChannels.data(), pointersToChannels.data() + mEffect->numInputs,
                                  inFrames);
        return std::vector<std::vector<float>>(channels.begin() + mEffect->numInputs, channels.end());
    };
    ASSERT_GT(mEffect->numOutputs, 0);
    for (const auto& channel : play(256, {}))
        EXPECT_EQ(std::count(channel.begin(), channel.end(), 0.0f), 256) << "before mains on";

    ASSERT_NO_FATAL_FAILURE(Resume());
    const uint64_t before = mHost.Hooks().Calls(Velmora::TestEngine::Op::ProcessMidiEvent);
    for (const auto& channel : play(1000, {{0, 0x90}, {900, 0x80}}))
        EXPECT_EQ(std::count(channel.begin(), channel.end(), 2.0f), 0) << "a block of 1,000 in blocks of 512";
    Block();
    EXPECT_EQ(mHost.Hooks().Calls(Velmora::TestEngine::Op::ProcessMidiEvent), before + 2);
}

// A host's flush or stop may send a release with a block of no frames: the note still ends, from
// the next block that plays.
TEST_F(Vst2Effect, AReleaseInABlockWithoutFramesEndsTheNote)
{
    ASSERT_NO_FATAL_FAILURE(Resume());
    std::vector<std::vector<float>> channels(static_cast<size_t>(mEffect->numInputs + mEffect->numOutputs),
                                             std::vector<float>(256));
    std::vector<float*> pointers;
    for (auto& channel : channels)
        pointers.push_back(channel.data());
    const auto peak = [&]
    {
        mEffect->processReplacing(mEffect, pointers.data(), pointers.data() + mEffect->numInputs, 256);
        const std::vector<float>& left = channels[static_cast<size_t>(mEffect->numInputs)];
        float level = 0.0f;
        for (const float sample : left)
            level = std::max(level, std::abs(sample));
        return level;
    };
    SendNotes({{0, 0x90}});
    for (int block = 0; block < 4; ++block)
        peak();
    ASSERT_GT(peak(), 0.1f) << "the note sounds";

    SendNotes({{0, 0x80}});
    // The host may give no buffers with no frames.
    mEffect->processReplacing(mEffect, nullptr, nullptr, 0);
    float last = 0.0f;
    for (int block = 0; block < 10; ++block)
        last = peak();
    EXPECT_EQ(last, 0.0f) << "the note ended";
}

// A block whose processing throws is heard as silence through the VST2 face too, not as what the
// host's buffers held.
TEST_F(Vst2Effect, ABlockThatThrowsIsHeardAsSilence)
{
    ASSERT_NO_FATAL_FAILURE(Resume());
    Block();
    // An engine swap at the next block, whose hook throws.
    mHost.Manager().SetCacheSettings({}, 0, EngineTransitionRecord::kPlayBoth, false);
    mController.mSwapHookThrows = "swap hook failed";
    mController.mSlotTables.Live()[0].swapState = 1;
    std::vector<std::vector<float>> channels(static_cast<size_t>(mEffect->numInputs), std::vector<float>(256, 0.0f));
    channels.resize(static_cast<size_t>(mEffect->numInputs + mEffect->numOutputs), std::vector<float>(256, 2.0f));
    std::vector<float*> pointers;
    for (auto& channel : channels)
        pointers.push_back(channel.data());
    mEffect->processReplacing(mEffect, pointers.data(), pointers.data() + mEffect->numInputs, 256);
    EXPECT_EQ(mController.GetFailedBlocks(), 1u);
    for (auto channel = channels.begin() + mEffect->numInputs; channel != channels.end(); ++channel)
        EXPECT_EQ(std::count(channel->begin(), channel->end(), 0.0f), 256);
    mHost.Manager().GetProcessLock(0).SetRequest(false);
}

// A host that declares blocks longer than the mixer takes at mains on (an offline render) hears
// them, with the notes of every part of the block.
TEST_F(Vst2Effect, BlocksLongerThanTheMixerTakesAreHeard)
{
    constexpr int32_t kFrames = 8192;
    ASSERT_EQ(Call(Vst2::kSetSampleRate, 0, 0, nullptr, 48000.f), 1);
    ASSERT_EQ(Call(Vst2::kSetBlockSize, 0, kFrames), 1);
    ASSERT_EQ(Call(Vst2::kMainsChanged, 0, 1), 1);
    const auto play = [&](const std::vector<std::pair<int32_t, uint8_t>>& inNotes)
    {
        SendNotes(inNotes);
        std::vector<std::vector<float>> channels(static_cast<size_t>(mEffect->numInputs + mEffect->numOutputs),
                                                 std::vector<float>(static_cast<size_t>(kFrames), 0.0f));
        std::vector<float*> pointersToChannels;
        for (auto& channel : channels)
            pointersToChannels.push_back(channel.data());
        mEffect->processReplacing(mEffect, pointersToChannels.data(), pointersToChannels.data() + mEffect->numInputs,
                                  kFrames);
        return channels[static_cast<size_t>(mEffect->numInputs)];
    };
    ASSERT_GT(mEffect->numOutputs, 0);
    // A note from the block's first piece into its second, and one in its second alone.
    const std::vector<float> first = play({{100, 0x90}, {5000, 0x80}});
    const auto sounding = [&](int32_t inFrom, int32_t inTo)
    {
        return std::count_if(first.begin() + inFrom, first.begin() + inTo,
                             [](float inSample) { return inSample != 0.0f; });
    };
    EXPECT_GT(sounding(1000, 4096), 3000) << "the first piece";
    EXPECT_GT(sounding(4096, 5000), 800) << "the second piece";
    const std::vector<float> second = play({{6000, 0x90}, {6500, 0x80}});
    EXPECT_GT(
        std::count_if(second.begin() + 6200, second.begin() + 6500, [](float inSample) { return inSample != 0.0f; }),
        250)
        << "a note in the second piece";
    EXPECT_EQ(std::count(second.begin(), second.begin() + 5800, 0.0f), 5800) << "the first note was released";
    const std::vector<float> third = play({});
    EXPECT_EQ(std::count(third.begin(), third.end(), 0.0f), kFrames) << "and so was the second";
}

TEST_F(Vst2Effect, TheControllersEditsReachTheHostByIndexAndTheNextBlock)
{
    ASSERT_NO_FATAL_FAILURE(Resume());
    const ParamId volume = EngineControllerHost::Id("Volume");
    const auto index = static_cast<int32_t>(volume);
    ParamValue value(0.25f);
    ASSERT_TRUE(mController.SetParamValue(ChangeSource::kEditWithoutGesture, volume, value));
    EXPECT_EQ(sHostCalls, (std::vector<HostCall>{{Vst2::kHostBeginEdit, index, 0.f},
                                                 {Vst2::kHostAutomate, index, 0.25f},
                                                 {Vst2::kHostEndEdit, index, 0.f}}));
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, index), 0.25f);

    // A VST2 host does not send the edit back: the effect hands it to the engine itself.
    mHost.Hooks().mLastParamId = 0xFFFFFFFFu;
    Block();
    EXPECT_EQ(mHost.Hooks().mLastParamId.load(), Velmora::TestEngine::kVolume);
    EXPECT_FLOAT_EQ(mHost.Hooks().mLastParamValue.load(), 0.25f);

    // An edit of a parameter the host cannot see stays with the controller.
    sHostCalls.clear();
    EXPECT_EQ(mController.getComponentHandler()->beginEdit(kInternalParamBit | 1), kInvalidArgument);
    EXPECT_TRUE(sHostCalls.empty());
}

TEST_F(Vst2Effect, RestartsBecomeADisplayUpdateOrAnIoChange)
{
    struct Row
    {
        int32 mFlags;
        std::vector<HostCall> mCalls;
    };
    const HostCall display{Vst2::kHostUpdateDisplay, 0, 0.f};
    const HostCall io{Vst2::kHostIOChanged, 0, 0.f};
    const Row rows[] = {
        {Vst::kParamTitlesChanged, {display}},
        {Vst::kParamValuesChanged, {display}},
        {Vst::kMidiCCAssignmentChanged, {display}},
        {Vst::kLatencyChanged, {io}},
        {Vst::kIoChanged, {io}},
        {Vst::kIoChanged | Vst::kParamValuesChanged, {io, display}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mFlags);
        sHostCalls.clear();
        EXPECT_EQ(mController.getComponentHandler()->restartComponent(row.mFlags), kResultOk);
        EXPECT_EQ(sHostCalls, row.mCalls);
    }
}

// The effect's initial delay is the latency a VST3 host reads: from its creation on, again once mains
// on has set the processor up, and read anew before the host's "I/O changed" call that a restart
// with the latency flag becomes.
TEST_F(Vst2Effect, TheInitialDelayIsTheLatencyAndIsReadAgainBeforeTheHostIsTold)
{
    EXPECT_EQ(mEffect->initialDelay, static_cast<int32_t>(mController.getLatencySamples())) << "at creation";
    Resume();
    const auto latency = static_cast<int32_t>(mController.getLatencySamples());
    EXPECT_GT(latency, 0) << "the engine's block of lag";
    EXPECT_EQ(mEffect->initialDelay, latency);

    mEffect->initialDelay = 0; // what the host held before the change
    sDelayAtIoChange = -1;
    EXPECT_EQ(mController.getComponentHandler()->restartComponent(Vst::kLatencyChanged), kResultOk);
    EXPECT_EQ(sDelayAtIoChange, latency);
    EXPECT_EQ(mEffect->initialDelay, latency);
}

// The title a mapping gives a parameter is the name a VST2 host reads, and the host is told to
// show it.
TEST_F(Vst2Effect, AMappingTitleIsTheParametersNameForTheHost)
{
    const ParamId cutoff = EngineControllerHost::Id("Cutoff");
    const auto index = static_cast<int32_t>(cutoff);
    EXPECT_EQ(Text(Vst2::kGetParamName, index), "Cutoff");
    mController.SetParamTitle(cutoff, "M1 Cut");
    EXPECT_EQ(sHostCalls, (std::vector<HostCall>{{Vst2::kHostUpdateDisplay, 0, 0.f}}));
    EXPECT_EQ(Text(Vst2::kGetParamName, index), "M1 Cut");
    // The host's field holds 8 bytes with the NUL.
    mController.SetParamTitle(cutoff, "Macro 1 Cutoff");
    EXPECT_EQ(Text(Vst2::kGetParamName, index), "Macro 1");
}

// A 2.4 host reads the whole name, and a short one, through the parameter's properties; a name
// longer than the field is cut so that its NUL fits.
TEST_F(Vst2Effect, ParameterPropertiesCarryTheWholeName)
{
    const ParamId cutoff = EngineControllerHost::Id("Cutoff");
    const auto index = static_cast<int32_t>(cutoff);
    const auto properties = [&]
    {
        Vst2::ParameterProperties read;
        std::memset(&read, 'x', sizeof(read));
        EXPECT_EQ(Call(Vst2::kGetParameterProperties, index, 0, &read), 1);
        return read;
    };
    mController.SetParamTitle(cutoff, "Macro 1 Cutoff");
    Vst2::ParameterProperties read = properties();
    EXPECT_STREQ(read.label, "Macro 1 Cutoff");
    EXPECT_STREQ(read.shortLabel, "Macro 1");
    EXPECT_EQ(read.flags, 0) << "no steps, ranges or categories claimed";
    EXPECT_EQ(read.categoryLabel[0], 0);

    const std::string longName(70, 'n');
    mController.SetParamTitle(cutoff, longName);
    read = properties();
    EXPECT_EQ(std::string(read.label), longName.substr(0, 63));
    EXPECT_EQ(Text(Vst2::kGetParamName, index), longName.substr(0, 7));

    Vst2::ParameterProperties untouched{};
    EXPECT_EQ(Call(Vst2::kGetParameterProperties, mEffect->numParams, 0, &untouched), 0);
    EXPECT_EQ(untouched.label[0], 0);
    EXPECT_EQ(Call(Vst2::kGetParameterProperties, index, 0, nullptr), 0);
}

// The host shows a value and its unit side by side, and reads a typed text as the value it names.
TEST_F(Vst2Effect, ValuesShowAsDisplayAndLabelAndReadBackFromTexts)
{
    const auto cutoff = static_cast<int32_t>(EngineControllerHost::Id("Cutoff"));
    const auto wave = static_cast<int32_t>(EngineControllerHost::Id("Wave"));
    EXPECT_EQ(Text(Vst2::kGetParamDisplay, cutoff), "20.0");
    EXPECT_EQ(Text(Vst2::kGetParamLabel, cutoff), "kHz");
    EXPECT_EQ(Text(Vst2::kGetParamDisplay, wave), "Sine");
    EXPECT_EQ(Text(Vst2::kGetParamLabel, wave), "");

    char typed[] = "500 Hz";
    EXPECT_EQ(Call(Vst2::kString2Parameter, cutoff, 0, typed), 1);
    EXPECT_EQ(Text(Vst2::kGetParamDisplay, cutoff), "500");
    EXPECT_EQ(Text(Vst2::kGetParamLabel, cutoff), "Hz");
    EXPECT_NEAR(mEffect->getParameter(mEffect, cutoff), (500.0f - 20.0f) / 19980.0f, 1e-6f);
    char square[] = "square";
    EXPECT_EQ(Call(Vst2::kString2Parameter, wave, 0, square), 1);
    EXPECT_EQ(Text(Vst2::kGetParamDisplay, wave), "Square");

    // A text that names no value changes nothing.
    char fast[] = "fast";
    EXPECT_EQ(Call(Vst2::kString2Parameter, cutoff, 0, fast), 0);
    EXPECT_EQ(Call(Vst2::kString2Parameter, cutoff, 0, nullptr), 0);
    EXPECT_EQ(Call(Vst2::kString2Parameter, mEffect->numParams, 0, typed), 0);
    EXPECT_EQ(Text(Vst2::kGetParamDisplay, cutoff), "500");
    EXPECT_TRUE(sHostCalls.empty()) << "the host typed the value: it is not told it back";
}

// The effect's programs are the first list's (MIDI channel 1): choosing one is a program change
// on that channel, which a controller listening to channel 1 alone still takes.
TEST_F(Vst2Effect, ProgramsAreTheFirstListsAndSelectOnItsChannel)
{
    std::vector<int32_t> selected;
    Velmora::JuceVelmoraLib::IPresetManager presets;
    presets.SetPresetBrowserController(std::make_unique<SelectionBrowser>(selected));
    mController.SetPresetManager(&presets);
    mController.GetMidiLearn().HostMidi().SetSelectedChannel(1);

    EXPECT_EQ(mEffect->numPrograms, 128);
    EXPECT_EQ(Text(Vst2::kGetProgramNameIndexed, 0), "ProgramChange 1");
    EXPECT_EQ(Text(Vst2::kGetProgramNameIndexed, 127), "ProgramChange 128");
    EXPECT_EQ(Call(Vst2::kSetProgram, 0, 5), 1);
    EXPECT_EQ(Call(Vst2::kGetProgram), 5);
    EXPECT_EQ(Text(Vst2::kGetProgramName), "ProgramChange 6");
    EXPECT_EQ(selected, (std::vector<int32_t>{5}));
    EXPECT_EQ(Call(Vst2::kSetProgram, 0, 127), 1);
    EXPECT_EQ(selected, (std::vector<int32_t>{5, 127}));
    mController.SetPresetManager(nullptr);
}

// A host without the vendor's callbacks is offered the editor at once; one with them only when the
// controller makes an editor view, which is released at once: no view, no editor.
TEST_F(Vst2Effect, AVendorHostIsOfferedTheEditorOnlyWhenTheControllerMakesAView)
{
    int asked = 0;
    int released = 0;
    bool makes = false;
    mController.mMakeView = [&]() -> IPlugView*
    {
        ++asked;
        return makes ? new CountedView(released) : nullptr;
    };
    const auto wrap = [&](Vst2::HostCallback inHost)
    {
        if (mEffect != nullptr)
            EXPECT_EQ(Call(Vst2::kClose), 1);
        mEffect = nullptr;
        sCapabilitiesAsked.clear();
        Vst2Wrapper* wrapper = Vst2Wrapper::createOver(static_cast<Vst::IComponent*>(&mController), 0x54737932, inHost,
                                                       {"Test Synth", "Velmora", 1});
        ASSERT_NE(wrapper, nullptr);
        mEffect = wrapper->GetEffect();
    };

    ASSERT_NO_FATAL_FAILURE(wrap(&RecordingHost));
    EXPECT_NE(mEffect->flags & Vst2::kFlagHasEditor, 0);
    EXPECT_EQ(asked, 0);

    ASSERT_NO_FATAL_FAILURE(wrap(&VendorHost));
    EXPECT_EQ(sCapabilitiesAsked, (std::vector<std::string>{"NIMKPIVendorSpecificCallbacks"}));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(mEffect->flags & Vst2::kFlagHasEditor, 0);
    // Without an editor the host's editor calls are refused, and no view is asked for again.
    Vst2::ERect* rect = nullptr;
    EXPECT_EQ(Call(Vst2::kEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    int window = 0;
    EXPECT_EQ(Call(Vst2::kEditOpen, 0, 0, &window), 0);
    EXPECT_EQ(asked, 1);

    makes = true;
    ASSERT_NO_FATAL_FAILURE(wrap(&VendorHost));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(released, 1);
    EXPECT_NE(mEffect->flags & Vst2::kFlagHasEditor, 0);
    mController.mMakeView = nullptr;
}

} // namespace
