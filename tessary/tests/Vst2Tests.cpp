// The module as a VST2 host drives it: the built binary opened at run time, its VST2 entry point
// called with a fake host, and the same instrument a VST3 host gets behind it.

#include "BundleTestSupport.h"

#include "VST2/Vst2Abi.h"

#include <algorithm>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <public.sdk/source/common/memorystream.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace Steinberg;
using namespace Velmora::Tessary::Testing;
namespace Vst2 = Velmora::WrapperLib::Vst2;

namespace {

using EntryPoint = Vst2::AEffect*(Vst2::HostCallback);

// What the fake host answers and what it was told.
struct FakeHost
{
    intptr_t mVersion = Vst2::kVstVersion;
    int mAutomations = 0;
    // Answers the capability of the vendor's callbacks.
    bool mVendorCallbacks = false;
};
FakeHost sHost;

intptr_t HostCall(Vst2::AEffect*, int32_t inOpcode, int32_t, intptr_t, void* inPointer, float)
{
    switch (inOpcode)
    {
    case Vst2::kHostVersion:
        return sHost.mVersion;
    case Vst2::kHostGetProductString:
        std::strcpy(static_cast<char*>(inPointer), "Fake Host");
        return 1;
    case Vst2::kHostAutomate:
        ++sHost.mAutomations;
        return 0;
    case Vst2::kHostCanDo:
        return sHost.mVendorCallbacks &&
               std::strcmp(static_cast<const char*>(inPointer), "NIMKPIVendorSpecificCallbacks") == 0;
    default:
        return 0;
    }
}

intptr_t Call(Vst2::AEffect* inEffect, int32_t inOpcode, int32_t inIndex = 0, intptr_t inValue = 0,
              void* inPointer = nullptr, float inOption = 0.f)
{
    return inEffect->dispatcher(inEffect, inOpcode, inIndex, inValue, inPointer, inOption);
}

std::string Text(Vst2::AEffect* inEffect, int32_t inOpcode, int32_t inIndex = 0)
{
    char text[256];
    std::memset(text, 'x', sizeof(text));
    EXPECT_EQ(Call(inEffect, inOpcode, inIndex, 0, text), 1) << "opcode " << inOpcode;
    return std::string(text, strnlen(text, sizeof(text)));
}

std::vector<float> Parameters(Vst2::AEffect* inEffect)
{
    std::vector<float> values;
    for (int32_t i = 0; i < inEffect->numParams; ++i)
        values.push_back(inEffect->getParameter(inEffect, i));
    return values;
}

void PutWord(std::vector<uint8_t>& ioBytes, uint32_t inValue)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        ioBytes.push_back(static_cast<uint8_t>(inValue >> shift));
}

// The chunk as a VST3 host's VST2 wrapper saved it: its header, then an opaque-chunk bank.
std::vector<uint8_t> Vst2Bank(const std::vector<uint8_t>& inChunk)
{
    std::vector<uint8_t> bank;
    for (uint32_t word : {0x56737457u /* VstW */, 8u, 1u, 0u, 0x43636E4Bu /* CcnK */})
        PutWord(bank, word);
    PutWord(bank, static_cast<uint32_t>(4 * 6 + 124 + 4 + inChunk.size()));
    for (uint32_t word : {0x46424368u /* FBCh */, 2u, 0x54737932u, 21304u, 1u, 0u})
        PutWord(bank, word);
    bank.insert(bank.end(), 124, 0);
    PutWord(bank, static_cast<uint32_t>(inChunk.size()));
    bank.insert(bank.end(), inChunk.begin(), inChunk.end());
    return bank;
}

// The module opened as a VST2 host opens it: the binary itself, no bundle, no ModuleEntry.
struct Vst2Module
{
    Velmora::DynamicLibrary mLibrary;
    EntryPoint* mMain = nullptr;

    void Open()
    {
        sHost = {};
        ASSERT_TRUE(mLibrary.Load(kBundleBinary)) << mLibrary.GetLastError();
        mMain = mLibrary.GetFunctionAs<EntryPoint>("VSTPluginMain");
        ASSERT_NE(mMain, nullptr);
    }
};

// Opened, at 48 kHz in blocks of 512, and resumed.
void Start(Vst2::AEffect* inEffect)
{
    Call(inEffect, Vst2::kOpen);
    ASSERT_EQ(Call(inEffect, Vst2::kSetSampleRate, 0, 0, nullptr, 48000.f), 1);
    ASSERT_EQ(Call(inEffect, Vst2::kSetBlockSize, 0, 512), 1);
    ASSERT_EQ(Call(inEffect, Vst2::kMainsChanged, 0, 1), 1);
}

// The controller applies a restored state on its message thread: wait for it.
bool WaitFor(const std::function<bool()>& inDone)
{
    for (int i = 0; i < 500; ++i)
    {
        if (inDone())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return inDone();
}

TEST(TessaryVst2, TheEffectShowsTheInstrumentAsAVst3HostSeesIt)
{
    Vst2Module module;
    ASSERT_NO_FATAL_FAILURE(module.Open());

    // The same instrument from the VST3 entry points, for its buses and parameters.
    OpenedModule vst3;
    ASSERT_NO_FATAL_FAILURE(vst3.Open());
    ASSERT_TRUE(vst3.mEntry(vst3.mLibrary.GetHandle()));
    int32_t inputs = 0;
    int32_t outputs = 0;
    int32_t params = 0;
    {
        IPtr<IPluginFactory> factory = owned(vst3.mGetFactory());
        void* object = nullptr;
        ASSERT_EQ(factory->createInstance("VelmQorsTsy2Proc", Vst::IComponent::iid, &object), kResultOk);
        IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(object));
        ASSERT_EQ(component->initialize(nullptr), kResultOk);
        for (const auto direction : {Vst::kInput, Vst::kOutput})
            for (int32 bus = 0; bus < component->getBusCount(Vst::kAudio, direction); ++bus)
            {
                Vst::BusInfo info{};
                component->getBusInfo(Vst::kAudio, direction, bus, info);
                (direction == Vst::kInput ? inputs : outputs) += info.channelCount;
            }
        params = FUnknownPtr<Vst::IEditController>(component)->getParameterCount();
        EXPECT_EQ(component->terminate(), kResultOk);
    }
    EXPECT_TRUE(vst3.mExit());

    Vst2::AEffect* effect = module.mMain(&HostCall);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, 0x56737450);
    EXPECT_EQ(effect->uniqueID, 0x54737932);
    // Editor, replacing, chunks, synth.
    EXPECT_EQ(effect->flags, 305);
    EXPECT_EQ(effect->numInputs, inputs);
    EXPECT_EQ(effect->numOutputs, outputs);
    EXPECT_GT(outputs, 0);
    EXPECT_EQ(effect->numParams, params);
    EXPECT_EQ(Text(effect, Vst2::kGetEffectName), "Tessary V2");
    EXPECT_EQ(Text(effect, Vst2::kGetProductString), "Tessary V2");
    EXPECT_EQ(Text(effect, Vst2::kGetVendorString), "Velmora");
    // 2.13.4 a byte each, in the dispatcher and in the effect's own field.
    EXPECT_EQ(Call(effect, Vst2::kGetVendorVersion), 0x020D04);
    EXPECT_EQ(effect->version, 0x020D04);
    EXPECT_EQ(Call(effect, Vst2::kGetPlugCategory), 2);
    EXPECT_EQ(Call(effect, Vst2::kGetVstVersion), 2400);
    char nks[] = "NKSCallbacks";
    EXPECT_EQ(Call(effect, Vst2::kCanDo, 0, 0, nks), 1);
    char unknown[] = "sendVstTimeInfo";
    EXPECT_EQ(Call(effect, Vst2::kCanDo, 0, 0, unknown), 0);
    for (int32_t i = 0; i < effect->numParams; ++i)
    {
        EXPECT_LT(Text(effect, Vst2::kGetParamName, i).size(), Vst2::kParamTextSize);
        EXPECT_LT(Text(effect, Vst2::kGetParamDisplay, i).size(), Vst2::kParamTextSize);
    }
    EXPECT_EQ(Call(effect, Vst2::kClose), 1);
}

TEST(TessaryVst2, AHostWithoutAVersionOrCallbackGetsNothing)
{
    Vst2Module module;
    ASSERT_NO_FATAL_FAILURE(module.Open());
    sHost.mVersion = 0;
    EXPECT_EQ(module.mMain(&HostCall), nullptr);
    EXPECT_EQ(module.mMain(nullptr), nullptr);
}

// A host that takes the vendor's callbacks gets the editor once the instrument has made its view,
// and the editor opens at the GUI's size.
TEST(TessaryVst2, AVendorHostGetsTheEditorTheInstrumentMade)
{
    Vst2Module module;
    ASSERT_NO_FATAL_FAILURE(module.Open());
    sHost.mVendorCallbacks = true;
    Vst2::AEffect* effect = module.mMain(&HostCall);
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(effect->flags & Vst2::kFlagHasEditor, 0);
    Vst2::ERect* rect = nullptr;
    ASSERT_EQ(Call(effect, Vst2::kEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_GT(rect->right - rect->left, 0);
    EXPECT_GT(rect->bottom - rect->top, 0);
    EXPECT_EQ(Call(effect, Vst2::kClose), 1);
}

// Notes in, sound out; the chunk is the state, and it restores a second VST2 instance and, inside
// a VST2 bank, a VST3 one. Twice in one process, so that the module truly leaves and comes back.
TEST(TessaryVst2, PlaysKeepsItsChunkAndClosesTwiceInOneProcess)
{
    for (int cycle = 1; cycle <= 2; ++cycle)
    {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        {
            Vst2Module module;
            ASSERT_NO_FATAL_FAILURE(module.Open());
            Vst2::AEffect* first = module.mMain(&HostCall);
            ASSERT_NE(first, nullptr);
            ASSERT_NO_FATAL_FAILURE(Start(first));

            std::vector<std::vector<float>> channels(static_cast<size_t>(first->numOutputs), std::vector<float>(512));
            std::vector<float*> outputs;
            for (auto& channel : channels)
                outputs.push_back(channel.data());
            std::vector<std::vector<float>> silence(static_cast<size_t>(first->numInputs), std::vector<float>(512));
            std::vector<float*> inputs;
            for (auto& channel : silence)
                inputs.push_back(channel.data());
            Vst2::VstMidiEvent noteOn{
                Vst2::kMidiType, sizeof(Vst2::VstMidiEvent), 17, 0, 0, 0, {char(0x90), 60, 100, 0}, 0, 0, 0, 0};
            Vst2::VstEvents events{1, 0, {reinterpret_cast<Vst2::VstEvent*>(&noteOn), nullptr}};
            bool sounded = false;
            bool finite = true;
            for (int block = 0; block < 8; ++block)
            {
                if (block == 0)
                {
                    EXPECT_EQ(Call(first, Vst2::kProcessEvents, 0, 0, &events), 1);
                }
                first->processReplacing(first, inputs.data(), outputs.data(), 512);
                for (const auto& channel : channels)
                    for (float sample : channel)
                    {
                        sounded = sounded || sample != 0.f;
                        finite = finite && std::isfinite(sample);
                    }
            }
            EXPECT_TRUE(sounded);
            EXPECT_TRUE(finite);

            // Values away from the defaults, set as a host automates them.
            ASSERT_GT(first->numParams, 2);
            for (int32_t i = 0; i < first->numParams; i += std::max(1, first->numParams / 4))
                first->setParameter(first, i, 0.25f);
            const std::vector<float> wanted = Parameters(first);

            void* data = nullptr;
            const intptr_t size = Call(first, Vst2::kGetChunk, 0, 0, &data);
            ASSERT_GT(size, 0);
            ASSERT_NE(data, nullptr);
            const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

            Vst2::AEffect* second = module.mMain(&HostCall);
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(Call(second, Vst2::kSetChunk, 0, size, const_cast<uint8_t*>(chunk.data())), 1);
            EXPECT_TRUE(WaitFor([&] { return Parameters(second) == wanted; }));
            EXPECT_EQ(Parameters(second), wanted);

            EXPECT_EQ(Call(first, Vst2::kMainsChanged, 0, 0), 1);
            EXPECT_EQ(Call(first, Vst2::kClose), 1);
            EXPECT_EQ(Call(second, Vst2::kClose), 1);

            // A VST3 host migrating the project hands the instrument the chunk inside a VST2 bank.
            OpenedModule vst3;
            ASSERT_NO_FATAL_FAILURE(vst3.Open());
            ASSERT_TRUE(vst3.mEntry(vst3.mLibrary.GetHandle()));
            {
                IPtr<IPluginFactory> factory = owned(vst3.mGetFactory());
                void* object = nullptr;
                ASSERT_EQ(factory->createInstance("VelmQorsTsy2Proc", Vst::IComponent::iid, &object), kResultOk);
                IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(object));
                ASSERT_EQ(component->initialize(nullptr), kResultOk);
                const std::vector<uint8_t> bank = Vst2Bank(chunk);
                IPtr<MemoryStream> stream =
                    owned(new MemoryStream(const_cast<uint8_t*>(bank.data()), static_cast<TSize>(bank.size())));
                EXPECT_EQ(component->setState(stream), kResultOk);
                FUnknownPtr<Vst::IEditController> controller(component);
                const auto restored = [&]
                {
                    std::vector<float> values;
                    for (int32 i = 0; i < controller->getParameterCount(); ++i)
                    {
                        Vst::ParameterInfo info{};
                        controller->getParameterInfo(i, info);
                        values.push_back(static_cast<float>(controller->getParamNormalized(info.id)));
                    }
                    return values;
                };
                EXPECT_TRUE(WaitFor([&] { return restored() == wanted; }));
                EXPECT_EQ(restored(), wanted);
                EXPECT_EQ(component->terminate(), kResultOk);
            }
            EXPECT_TRUE(vst3.mExit());
        }
        if (void* still = dlopen(kBundleBinary.c_str(), RTLD_LAZY | RTLD_NOLOAD))
        {
            dlclose(still);
            ADD_FAILURE() << "the module is still in the process after its last close";
        }
    }
}

// The install links Tessary.so in a VST2 folder to the bundle's binary: through the link the
// binary still finds its bundle's resources and makes its instrument.
TEST(TessaryVst2, ALinkInAVst2FolderFindsTheBundlesResources)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tessary-vst2-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path link = folder / "Tessary.so";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(kBundleBinary, link);
    {
        sHost = {};
        Velmora::DynamicLibrary library;
        ASSERT_TRUE(library.Load(link.string())) << library.GetLastError();
        auto* main = library.GetFunctionAs<EntryPoint>("VSTPluginMain");
        ASSERT_NE(main, nullptr);
        Vst2::AEffect* effect = main(&HostCall);
        ASSERT_NE(effect, nullptr);
        EXPECT_GT(effect->numParams, 0);
        EXPECT_EQ(Call(effect, Vst2::kClose), 1);
    }
    std::filesystem::remove_all(folder);
}

// Calls a careless or hostile host may make: each gives 0 and changes nothing the host can see.
TEST(TessaryVst2, HostileCallsGiveZeroAndChangeNothing)
{
    Vst2Module module;
    ASSERT_NO_FATAL_FAILURE(module.Open());
    Vst2::AEffect* effect = module.mMain(&HostCall);
    ASSERT_NE(effect, nullptr);
    ASSERT_NO_FATAL_FAILURE(Start(effect));
    const std::vector<float> before = Parameters(effect);
    const intptr_t program = Call(effect, Vst2::kGetProgram);
    const int32_t count = effect->numParams;

    char text[64] = {};
    uint8_t garbage[16] = {1, 2, 3};
    Vst2::VstEvents negative{-3, 0, {nullptr, nullptr}};
    struct Row
    {
        const char* mName;
        int32_t mOpcode;
        int32_t mIndex;
        intptr_t mValue;
        void* mPointer;
        float mOption;
    };
    const Row rows[] = {
        {"parameter name below the range", Vst2::kGetParamName, -1, 0, text, 0.f},
        {"parameter name past the range", Vst2::kGetParamName, count, 0, text, 0.f},
        {"parameter label without a buffer", Vst2::kGetParamLabel, 0, 0, nullptr, 0.f},
        {"parameter display past the range", Vst2::kGetParamDisplay, count, 0, text, 0.f},
        {"automatable past the range", Vst2::kCanBeAutomated, count, 0, nullptr, 0.f},
        {"program below the range", Vst2::kSetProgram, 0, -1, nullptr, 0.f},
        {"program past the range", Vst2::kSetProgram, 0, effect->numPrograms, nullptr, 0.f},
        {"program name past the range", Vst2::kGetProgramNameIndexed, effect->numPrograms, 0, text, 0.f},
        {"program name without a buffer", Vst2::kGetProgramName, 0, 0, nullptr, 0.f},
        {"chunk without a place to put it", Vst2::kGetChunk, 0, 0, nullptr, 0.f},
        {"chunk from nowhere", Vst2::kSetChunk, 0, 16, nullptr, 0.f},
        {"chunk of negative size", Vst2::kSetChunk, 0, -16, garbage, 0.f},
        {"chunk of garbage", Vst2::kSetChunk, 0, sizeof(garbage), garbage, 0.f},
        {"sample rate zero", Vst2::kSetSampleRate, 0, 0, nullptr, 0.f},
        {"sample rate not a number", Vst2::kSetSampleRate, 0, 0, nullptr, std::nanf("")},
        {"block size negative", Vst2::kSetBlockSize, 0, -512, nullptr, 0.f},
        {"events from nowhere", Vst2::kProcessEvents, 0, 0, nullptr, 0.f},
        {"events of a negative count", Vst2::kProcessEvents, 0, 0, &negative, 0.f},
        {"can-do without a text", Vst2::kCanDo, 0, 0, nullptr, 0.f},
        {"effect name without a buffer", Vst2::kGetEffectName, 0, 0, nullptr, 0.f},
        {"vendor-specific nobody knows", Vst2::kVendorSpecific, 7, 7, garbage, 0.f},
        {"an opcode out of the table", 4711, 0, 0, nullptr, 0.f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mName);
        EXPECT_EQ(Call(effect, row.mOpcode, row.mIndex, row.mValue, row.mPointer, row.mOption), 0);
        EXPECT_EQ(Parameters(effect), before);
        EXPECT_EQ(Call(effect, Vst2::kGetProgram), program);
        EXPECT_EQ(effect->numParams, count);
    }

    // Parameters out of range or out of [0, 1], and blocks the effect cannot take (before mains on):
    // they give silence, not what the buffers held.
    effect->setParameter(effect, -1, 0.5f);
    effect->setParameter(effect, count, 0.5f);
    effect->setParameter(effect, 0, std::nanf(""));
    effect->setParameter(effect, 0, 7.f);
    EXPECT_EQ(effect->getParameter(effect, -1), 0.f);
    EXPECT_EQ(effect->getParameter(effect, count), 0.f);
    EXPECT_EQ(Parameters(effect), before);
    std::vector<float> left(1024, 1.f);
    std::vector<float> right(1024, 1.f);
    float* outputs[] = {left.data(), right.data()};
    effect->processReplacing(effect, nullptr, outputs, 1024);
    effect->processReplacing(effect, nullptr, outputs, -5);
    effect->processReplacing(effect, nullptr, nullptr, 512);
    EXPECT_EQ(std::count(left.begin(), left.end(), 0.f), 1024);
    EXPECT_EQ(std::count(right.begin(), right.end(), 0.f), 1024);
    Vst2::AEffect stranger{};
    EXPECT_EQ(effect->dispatcher(nullptr, Vst2::kGetVstVersion, 0, 0, nullptr, 0.f), 0);
    EXPECT_EQ(effect->dispatcher(&stranger, Vst2::kGetVstVersion, 0, 0, nullptr, 0.f), 0);
    EXPECT_EQ(Call(effect, Vst2::kClose), 1);
}

} // namespace
