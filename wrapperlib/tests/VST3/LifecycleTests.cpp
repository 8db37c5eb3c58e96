// An instance's whole life as a host drives it: made through the factory, initialised, played,
// terminated; the failures of initialisation, several instances in one process, termination's
// guards, the deferred editor tasks and the install markers.

#include "EngineControllerFixture.h"

#include "Midi/OutputHWManager.h"
#include "Midi/OutputMidiManager.h"
#include "VST3/ControllerConstants.h"
#include "VST3/HostDetection.h"
#include "VST3/InstallStatistics.h"
#include "VST3/PluginFactory.h"
#include "VelmoraProcessor/EngineHostTestSupport.h"

#include "basictools/CException.h"
#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;
namespace Vst = Steinberg::Vst;
namespace fs = std::filesystem;

namespace {

constexpr const char* kGuiWithDatabase = R"(<rootnode><database instruments="Tessary"/></rootnode>)";

// The host's context: IHostApplication with a name the test chooses, or whose getName fails.
class TestHostApplication : public Steinberg::FObject, public Vst::IHostApplication
{
public:
    explicit TestHostApplication(std::string_view inName) : mName(inName.begin(), inName.end()) {}
    explicit TestHostApplication(std::u16string inName, bool inFails = false)
        : mName(std::move(inName)), mFails(inFails)
    {
    }
    Steinberg::tresult PLUGIN_API getName(Vst::String128 name) override
    {
        if (mFails)
            return kResultFalse;
        size_t i = 0;
        for (; i < mName.size() && i < 127; ++i)
            name[i] = static_cast<Steinberg::char16>(mName[i]);
        name[i] = 0;
        return kResultOk;
    }
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }

    OBJ_METHODS(TestHostApplication, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Vst::IHostApplication)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    std::u16string mName;
    bool mFails = false;
};

// The hardware manager as a record of the display resets it sent.
class RecordingHWManager final : public OutputHWManager
{
public:
    RecordingHWManager(std::vector<std::string>& ioCommands, IHardwareControllerHost* inHost)
        : OutputHWManager(inHost), mCommands(ioCommands)
    {
    }
    void ResetPemBrin3Display() override
    {
        if (IsPemBrin3())
            mCommands.emplace_back("_Q");
    }

private:
    std::vector<std::string>& mCommands;
};

// What the instances of one test read, and the seams a test sets.
struct InstanceSetup
{
    std::string mParamXML;
    std::string mActionsXML;
    std::string mGuiXML;
    // Its controllers' display needs the preset browser.
    std::string mAssignmentsXML;
    std::string mConnectedController;
    bool mThrowOnUnbind = false;
    std::vector<std::string> mCommands;
};

class LifecycleController : public EngineController
{
public:
    explicit LifecycleController(InstanceSetup& ioSetup) : mSetup(ioSetup)
    {
        mParamXML = ioSetup.mParamXML;
        mParamActionsXML = ioSetup.mActionsXML;
        mGUIXML = ioSetup.mGuiXML;
        mMidiAssignmentsXML = ioSetup.mAssignmentsXML;
    }
    using BaseController::mGUIXML;
    using BaseController::mMidiAssignmentsXML;
    using BaseController::mParamXML;
    using IParametersModifier::IsStopped;

    int mMissingFilePopups = 0;

    static Steinberg::FUnknown* Create(void* inContext)
    {
        auto* controller = new LifecycleController(*static_cast<InstanceSetup*>(inContext));
        return static_cast<Vst::IAudioProcessor*>(controller);
    }

protected:
    void CreateOutputHWManager() override
    {
        SetOutputHWManager(std::make_unique<RecordingHWManager>(mSetup.mCommands, GetHardwareHost()));
    }
    void UnbindEngineStreams(uint32_t inInstrumentId, uint32_t inSlot) override
    {
        if (mSetup.mThrowOnUnbind)
            throw std::runtime_error("engine release failed");
        BaseController::UnbindEngineStreams(inInstrumentId, inSlot);
    }
    void ShowMissingFilesPopup() override { ++mMissingFilePopups; }

private:
    InstanceSetup& mSetup;
};

Steinberg::PClassInfo2 AudioModuleInfo()
{
    Steinberg::PClassInfo2 info;
    std::memset(static_cast<void*>(&info), 0, sizeof(info));
    std::memcpy(info.cid, AudioModuleClassId.toTUID(), sizeof(Steinberg::TUID));
    info.cardinality = Steinberg::PClassInfo::kManyInstances;
    std::strcpy(info.category, "Audio Module Class");
    std::strcpy(info.name, "Lifecycle");
    return info;
}

// A folder with the description files, the test engine on the resources path and a factory whose
// audio-module class makes LifecycleControllers.
class LifecycleFixture : public testing::Test
{
protected:
    LifecycleFixture()
    {
        Resources::GetInstance().AddNewResourcesPath(VELMORA_TEST_ENGINE_DIR);
        mSetup.mParamXML = Write("Instrument.xml", ControllerContents());
        mSetup.mActionsXML = Write("Instrument_actions.xml", "<rootnode/>");
        mSetup.mGuiXML = Write("Instrument_gui.xml", kGuiWithDatabase);
        mSetup.mAssignmentsXML = Write("controllers.prefmidi.xml", "<rootnode/>");
        Steinberg::PFactoryInfo factoryInfo;
        std::memset(static_cast<void*>(&factoryInfo), 0, sizeof(factoryInfo));
        mFactory = std::make_unique<PluginFactory>(factoryInfo);
        mFactory->RegisterClass(AudioModuleInfo(), &LifecycleController::Create, &mSetup);
    }

public:
    std::string Write(const std::string& inName, const std::string& inText)
    {
        const std::string path = (mFolder.Path() / inName).string();
        std::ofstream(path) << inText;
        return path;
    }

protected:
    // An instance as a host makes it: through the factory, one reference.
    Steinberg::IPtr<LifecycleController> Create()
    {
        void* object = nullptr;
        EXPECT_EQ(mFactory->createInstance(AudioModuleClassId.toTUID(), Vst::IComponent::iid, &object), kResultOk);
        auto* component = static_cast<Vst::IComponent*>(object);
        auto* controller = dynamic_cast<LifecycleController*>(component);
        // The reference the factory handed out is the pointer's.
        return Steinberg::IPtr<LifecycleController>(controller, false);
    }

    static JuceVelmoraLib::PresetManager* Presets(LifecycleController& inController)
    {
        return dynamic_cast<JuceVelmoraLib::PresetManager*>(inController.GetPresetManager());
    }

    ScopedTestMessageThread mMessageThread;
    TempFolder mFolder;
    std::unique_ptr<Velmora::Testing::TestSynthLibrary> mLibrary =
        std::make_unique<Velmora::Testing::TestSynthLibrary>("testsynth_v9");
    InstanceSetup mSetup;
    std::unique_ptr<PluginFactory> mFactory;
};

using ControllerLifecycle = LifecycleFixture;

TEST_F(ControllerLifecycle, AnInstanceFromTheFactoryInitialisesPlaysAndTerminates)
{
    auto host = Steinberg::owned(new TestHostApplication("Lifecycle Host"));
    LogCapture log;
    {
        auto controller = Create();
        ASSERT_TRUE(controller);
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
        EXPECT_TRUE(controller->IsInitialized());
        EXPECT_FALSE(controller->IsStopped());
        EXPECT_EQ(controller->GetHostApplicationName(), "Lifecycle Host");

        // Buses and parameters as the host sees them.
        Vst::BusInfo bus{};
        ASSERT_EQ(controller->getBusCount(Vst::kAudio, Vst::kOutput), 1);
        ASSERT_EQ(controller->getBusInfo(Vst::kAudio, Vst::kOutput, 0, bus), kResultOk);
        EXPECT_EQ(HostText(bus.name), "Stereo Out");
        EXPECT_EQ(bus.channelCount, 2);
        ASSERT_EQ(controller->getBusInfo(Vst::kEvent, Vst::kInput, 0, bus), kResultOk);
        EXPECT_EQ(HostText(bus.name), "Midi In");

        const ParamId cutoff = EngineControllerHost::Id("Cutoff");
        bool sawCutoff = false;
        for (int32_t index = 0; index < controller->getParameterCount(); ++index)
        {
            Vst::ParameterInfo info{};
            ASSERT_EQ(controller->getParameterInfo(index, info), kResultOk);
            if (info.id == cutoff)
            {
                sawCutoff = true;
                EXPECT_EQ(HostText(info.title), "Cutoff");
            }
        }
        EXPECT_TRUE(sawCutoff);
        auto* units = static_cast<Vst::IUnitInfo*>(controller.get());
        EXPECT_GE(units->getUnitCount(), 1);

        // A note at 48 kHz sounds, and "MidiEvent" follows on the message thread.
        const ParamId midiEvent = EngineControllerHost::Id("MidiEvent");
        RecordingParamListener listener;
        controller->RegisterController(midiEvent, &listener);
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 4096, 48000.0};
        ASSERT_EQ(controller->setupProcessing(setup), kResultOk);
        ASSERT_EQ(controller->setActive(true), kResultOk);
        HostBlock block(2);
        bool sounded = false;
        for (int i = 0; i < 4 && !sounded; ++i)
        {
            block.Start(256);
            if (i == 0)
                block.Input().AddNoteOn(0, 60, 1.0f, 0);
            ASSERT_EQ(controller->process(block.Data()), kResultOk);
            for (float sample : block.OutputChannel(0))
                sounded = sounded || sample != 0.0f;
        }
        EXPECT_TRUE(sounded);
        EXPECT_TRUE(PumpMessagesUntil([&] { return !listener.mChanges.empty(); }));
        controller->UnregisterController(midiEvent, &listener);
        ASSERT_EQ(controller->setActive(false), kResultOk);

        // The session record names the wrapper and the product.
        const nlohmann::json& session = Presets(*controller)->GetSessionRecord()["session_data"];
        EXPECT_EQ(session["AppName"], "Tessary V2");
        EXPECT_EQ(session["Version_Id"], "2.13.4.6366");
        EXPECT_EQ(session["wrapper"], "Lifecycle Host");
        EXPECT_EQ(session["rev"], 2);

        ASSERT_EQ(controller->terminate(), kResultOk);
        EXPECT_FALSE(controller->IsInitialized());
        EXPECT_TRUE(controller->IsStopped());
        EXPECT_EQ(controller->GetPresetManager(), nullptr);
        EXPECT_EQ(controller->GetPlugInsManager(), nullptr);
        EXPECT_EQ(controller->getParameterCount(), 0);
        EXPECT_EQ(RunningInstances::GetCount(), 0);
    }
    EXPECT_FALSE(log.Contains("PlugView should have been reset in terminate"));
}

// Each instance still terminates cleanly after its initialisation failed.
TEST_F(ControllerLifecycle, EveryFailureReturnsFalseAndTheInstanceStillTerminates)
{
    struct Case
    {
        const char* mName;
        std::function<void(LifecycleFixture&, InstanceSetup&)> mBreak;
        std::string mLogged;
    };
    const std::vector<Case> cases = {
        {"unparsable GUI description",
         [](LifecycleFixture& ioFixture, InstanceSetup& ioSetup)
         { ioSetup.mGuiXML = ioFixture.Write("Broken_gui.xml", "<rootnode><database"); },
         ""},
        {"unknown instrument in the GUI description",
         [](LifecycleFixture& ioFixture, InstanceSetup& ioSetup)
         {
             ioSetup.mGuiXML = ioFixture.Write("Unknown_gui.xml",
                                               R"(<rootnode><database instruments="Tessary ,Nowhere"/></rootnode>)");
         },
         "Error: Unknown instrument name 'Tessary ' in gui xml. "},
        {"no rootnode, so no browser",
         [](LifecycleFixture& ioFixture, InstanceSetup& ioSetup)
         { ioSetup.mGuiXML = ioFixture.Write("Plain_gui.xml", "<gui/>"); },
         "GUI XML file not found for database initialization "},
        {"parameter description that fails to parse",
         [](LifecycleFixture& ioFixture, InstanceSetup& ioSetup)
         { ioSetup.mParamXML = ioFixture.Write("Broken.xml", "<processor_description><params"); },
         "[XML] Error on parse file "},
        {"misspelt param in the actions file",
         [](LifecycleFixture& ioFixture, InstanceSetup& ioSetup)
         {
             ioSetup.mActionsXML =
                 ioFixture.Write("Misspelt_actions.xml",
                                 R"(<rootnode><customablepresetparam><preset_param name="Wave"/>)"
                                 R"(<param name="Cutof"/><preset values="0.5"/></customablepresetparam></rootnode>)");
         },
         "[XML] Error on parse file "},
        {"engine start failure",
         [](LifecycleFixture& ioFixture, InstanceSetup& ioSetup)
         {
             ioSetup.mParamXML = ioFixture.Write(
                 "NoEngine.xml", Velmora::Testing::EditedText(ControllerContents(), R"(libname="testsynth_v9")",
                                                              R"(libname="no_such_engine")"));
         },
         ""},
    };
    // The engine's case last: its description replaces the instrument's for the rest of the process.
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        InstanceSetup saved = mSetup;
        entry.mBreak(*this, mSetup);
        LogCapture log;
        {
            auto controller = Create();
            EXPECT_EQ(controller->initialize(nullptr), kResultFalse);
            EXPECT_FALSE(controller->IsInitialized());
            if (!entry.mLogged.empty())
            {
                EXPECT_TRUE(log.Contains(entry.mLogged));
            }
            EXPECT_EQ(controller->terminate(), kResultOk);
            EXPECT_EQ(RunningInstances::GetCount(), 0);
        }
        EXPECT_FALSE(log.Contains("PlugView should have been reset in terminate"));
        mSetup = saved;
    }
}

// The name the context's IHostApplication gives, as UTF-8, names the wrapper in the session record;
// without one the instance runs as in a plain host with an empty name.
TEST_F(ControllerLifecycle, TheHostNameComesFromTheContextOrIsEmpty)
{
    struct Case
    {
        const char* mName;
        Steinberg::IPtr<Steinberg::FUnknown> mContext;
        std::string mHostName;
    };
    const std::vector<Case> cases = {
        {"no context", nullptr, ""},
        {"a context without IHostApplication", Steinberg::owned((new Steinberg::FObject())->unknownCast()), ""},
        {"getName fails", Steinberg::owned((new TestHostApplication(u"Unused", true))->unknownCast()), ""},
        {"a name beyond ASCII", Steinberg::owned((new TestHostApplication(u"H\u00F4te \U0001D11E"))->unknownCast()),
         "H\xC3\xB4te \xF0\x9D\x84\x9E"},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        auto controller = Create();
        ASSERT_EQ(controller->initialize(entry.mContext), kResultOk);
        EXPECT_EQ(controller->GetHostApplicationName(), entry.mHostName);
        EXPECT_EQ(Presets(*controller)->GetSessionRecord()["session_data"]["wrapper"], entry.mHostName);
        EXPECT_EQ(controller->terminate(), kResultOk);
    }
}

// The GUI description's "database" names the instruments whose presets the library holds: each
// piece of "instruments" without its leading blanks, the product's title without the attribute, the
// instrument's versioned name without the element.
TEST_F(ControllerLifecycle, TheGuiDescriptionNamesTheLibrarysInstruments)
{
    struct Case
    {
        const char* mGui;
        std::vector<std::string> mNames;
    };
    const Case cases[] = {
        {"<rootnode/>", {"Tessary V2"}},
        {"<rootnode><database/></rootnode>", {"Tessary"}},
        {R"(<rootnode><database instruments="Tessary, Quill Bay"/></rootnode>)", {"Tessary", "Quill Bay"}},
        {"<rootnode><database instruments=\"Tessary V2,\t Quill Bay V4\"/></rootnode>", {"Tessary V2", "Quill Bay V4"}},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mGui);
        mSetup.mGuiXML = Write("Names_gui.xml", entry.mGui);
        auto controller = Create();
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        EXPECT_EQ(Presets(*controller)->GetPresetBrowserController()->GetInstrumentNames(), entry.mNames);
        EXPECT_EQ(controller->terminate(), kResultOk);
    }
}

TEST_F(ControllerLifecycle, TwoInstancesShareTheGuiAndLeaveTheRunningListEmptyInEitherOrder)
{
    for (const bool firstEndsFirst : {true, false})
    {
        SCOPED_TRACE(firstEndsFirst);
        LogCapture log;
        CLog::GetInstance().SetCategoryLevel("gui", CLog::kDebug);
        auto first = Create();
        auto second = Create();
        ASSERT_EQ(first->initialize(nullptr), kResultOk);
        ASSERT_EQ(second->initialize(nullptr), kResultOk);
        EXPECT_EQ(log.Count("JUCE INITIALIZE GUI"), 1u);
        // The second instance is the ordinary case: no error.
        EXPECT_FALSE(log.Contains("JUCE already initialized"));
        EXPECT_EQ(RunningInstances::GetCount(), 2);

        // A plain host's second call changes nothing.
        EXPECT_EQ(first->initialize(nullptr), kResultOk);
        EXPECT_EQ(RunningInstances::GetCount(), 2);

        auto& early = firstEndsFirst ? first : second;
        auto& late = firstEndsFirst ? second : first;
        EXPECT_EQ(early->terminate(), kResultOk);
        EXPECT_EQ(RunningInstances::GetCount(), 1);
        EXPECT_EQ(late->terminate(), kResultOk);
        EXPECT_EQ(RunningInstances::GetCount(), 0);
        EXPECT_FALSE(log.Contains("JUCE shutdowned asked"));
    }
}

// A host releases an instance whose initialisation failed without terminating it (the SDK's and
// JUCE's hosting do): it must not stay on the running list, or the GUI is never shut down again.
TEST_F(ControllerLifecycle, AnInstanceReleasedAfterAFailedInitialisationLeavesTheRunningList)
{
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kDebug);
    auto running = Create();
    ASSERT_EQ(running->initialize(nullptr), kResultOk);
    const InstanceSetup saved = mSetup;
    mSetup.mParamXML = Write("Unreadable.xml", "<processor_description><params");
    {
        auto failed = Create();
        EXPECT_EQ(failed->initialize(nullptr), kResultFalse);
        EXPECT_EQ(RunningInstances::GetCount(), 2);
    }
    EXPECT_EQ(RunningInstances::GetCount(), 1) << "only the running instance is listed";
    mSetup = saved;
    EXPECT_EQ(running->terminate(), kResultOk);
    EXPECT_EQ(RunningInstances::GetCount(), 0);
    EXPECT_EQ(log.Count("JUCE SHUTDOWN GUI "), 1u) << "the last terminate shuts the GUI down";

    // Released last, it shuts the GUI down itself.
    mSetup.mParamXML = Write("Unreadable.xml", "<processor_description><params");
    {
        auto failed = Create();
        EXPECT_EQ(failed->initialize(nullptr), kResultFalse);
    }
    mSetup = saved;
    EXPECT_EQ(RunningInstances::GetCount(), 0);
    EXPECT_EQ(log.Count("JUCE SHUTDOWN GUI "), 2u);
}

TEST_F(ControllerLifecycle, AWrappersRepeatedCallIsRefusedWithoutASecondRunningEntry)
{
    auto wrapper = Steinberg::owned(new TestHostApplication(std::string(kVst2WrapperHostName)));
    auto controller = Create();
    ASSERT_EQ(controller->initialize(wrapper->unknownCast()), kResultOk);
    EXPECT_EQ(controller->initialize(wrapper->unknownCast()), kResultFalse);
    EXPECT_EQ(RunningInstances::GetCount(), 1);
    EXPECT_EQ(controller->terminate(), kResultOk);
    EXPECT_EQ(RunningInstances::GetCount(), 0);
}

TEST_F(ControllerLifecycle, TerminationGuards)
{
    // Without initialisation nothing is there to release.
    {
        auto controller = Create();
        EXPECT_EQ(controller->terminate(), kResultOk);
    }
    // A connected "PemBrin 3" is told to quit; another controller is not.
    for (const std::string name : {"PemBrin 3", "PemBrin 2"})
    {
        mSetup.mCommands.clear();
        mSetup.mConnectedController = name;
        auto controller = Create();
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        controller->GetMidiOutputManager()->SetCurrentControllerName(mSetup.mConnectedController);
        EXPECT_EQ(controller->terminate(), kResultOk);
        EXPECT_EQ(mSetup.mCommands,
                  (name == "PemBrin 3" ? std::vector<std::string>{"_Q"} : std::vector<std::string>{}));
    }
    // A throw while the engines go still ends the SDK part and the GUI, and is reported.
    mSetup.mConnectedController.clear();
    mSetup.mThrowOnUnbind = true;
    LogCapture log;
    auto controller = Create();
    ASSERT_EQ(controller->initialize(nullptr), kResultOk);
    EXPECT_EQ(controller->terminate(), kResultFalse);
    EXPECT_TRUE(log.Contains("could not terminate with exception : engine release failed"));
    EXPECT_EQ(controller->getParameterCount(), 0);
    EXPECT_EQ(RunningInstances::GetCount(), 0);
    // What the skipped steps would have released is still there for the destructor.
    EXPECT_NE(controller->GetPresetManager(), nullptr);
}

// The default preset becomes the first state with the reserved keys it holds, and keeps them for
// the next time it is applied.
TEST_F(ControllerLifecycle, TheDefaultPresetKeepsItsReservedKeysOnceApplied)
{
    JuceVelmoraLib::PresetData preset;
    preset.mId.mName = "Mine";
    preset.mId.mBank = "Factory";
    preset.mId.mInstrumentKey = static_cast<int32_t>(EngineControllerHost::kKey);
    preset.mFloatValues["Cutoff"] = 0.25f;
    preset.mStringValues[std::string(kStateLikedKey)] = "1";
    const fs::path file = JuceVelmoraLib::GetDefaultPresetFilePath("");
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(JuceVelmoraLib::WritePresetFile(file.string(), preset));
    auto controller = Create();
    const Steinberg::tresult initialised = controller->initialize(nullptr);
    fs::remove(file);
    ASSERT_EQ(initialised, kResultOk);
    EXPECT_FLOAT_EQ(controller->GetParamValue(EngineControllerHost::Id("Cutoff")), 0.25f);
    EXPECT_EQ(Presets(*controller)->GetPresetBrowserController()->GetMode(), 1) << "the liked key was honoured";
    EXPECT_EQ(controller->DefaultPreset().mStringValues, preset.mStringValues);
    EXPECT_EQ(controller->terminate(), kResultOk);
}

// The hardware controller in use asks for an output and the machine has no ALSA sequencer: the log
// says so once, naming no Windows library, and the editor shows the missing-files notice. One that
// asks for none (the generic default) opens nothing and says nothing, whatever else is listed.
TEST_F(ControllerLifecycle, AMissingPortLayerIsToldOnlyForAChosenControllerWithAnOutput)
{
    if (fs::exists("/dev/snd/seq"))
        GTEST_SKIP() << "an ALSA sequencer exists here";
    struct Case
    {
        std::string mChosen;
        int mPopups;
        size_t mLines;
    };
    for (const Case& c : {Case{"Generic", 0, 0}, Case{"Knobs", 1, 1}})
    {
        SCOPED_TRACE(c.mChosen);
        mSetup.mAssignmentsXML =
            Write("controllers.prefmidi.xml", "<rootnode><defaultcontroller name=\"" + c.mChosen +
                                                  "\"/>"
                                                  "<controller name=\"Generic\" midiname=\"Generic\" openoutput=\"0\"/>"
                                                  "<controller name=\"Knobs\" midiname=\"Knobs\"/></rootnode>");
        // A first start: no controller remembered from the run before (the test's own data folder).
        fs::remove(Resources::GetInstance().GetUserDataFolder() + "/tmp/plugin.pref.xml");
        LogCapture log;
        // Told below warning level: a machine without a sequencer is no fault.
        CLog::GetInstance().SetCategoryLevel("midi", CLog::kNotice);
        auto controller = Create();
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        controller->RunDeferredEditorTasks();
        EXPECT_EQ(controller->mMissingFilePopups, c.mPopups);
        EXPECT_EQ(log.Count("MIDI output port layer not found ! (the ALSA sequencer: "), c.mLines);
        EXPECT_EQ(log.Count(".dll"), 0u);
        EXPECT_EQ(controller->terminate(), kResultOk);
    }
}

// The controller menu of the settings page lists what the description files declare, a file
// included from a sub-folder too, and the output manager has read the same controllers. A damaged
// file costs the menu its entries and is logged; the instrument still starts.
TEST_F(ControllerLifecycle, TheControllerMenuListsTheLoadedControllersAndADamagedFileStillStarts)
{
    fs::create_directories(mFolder.Path() / "more");
    Write("more/pads.xml", R"(<rootnode><controller name="Pads" midiname="Pads" openoutput="0"/></rootnode>)");
    struct Case
    {
        const char* mName;
        std::string mText;
        std::vector<std::string> mMenu;
        std::vector<std::string> mLoaded;
        std::string mLogged;
    };
    const std::vector<Case> cases = {
        {"an include in a sub-folder",
         R"(<rootnode><defaultcontroller name="Knobs"/><controller name="Knobs" midiname="Knobs" openoutput="0"/>)"
         R"(<include controllers="more/pads.xml"/></rootnode>)",
         {"Knobs", "Knobs", "Pads"},
         {"Knobs", "Pads"},
         ""},
        {"a controller without a name",
         R"(<rootnode><defaultcontroller name="Knobs"/><controller midiname="Knobs"/></rootnode>)",
         {},
         {},
         "MIDI controller names not read: "},
        {"no default controller",
         R"(<rootnode><controller name="Knobs" midiname="Knobs"/></rootnode>)",
         {},
         {},
         "Node (defaultcontroller) required not defined"},
        {"an include without its file name",
         R"(<rootnode><defaultcontroller name="Knobs"/><controller name="Knobs" midiname="Knobs"/><include/>)"
         R"(</rootnode>)",
         {},
         {},
         "Attribute (controllers) required not defined"},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        mSetup.mAssignmentsXML = Write("controllers.prefmidi.xml", entry.mText);
        fs::remove(Resources::GetInstance().GetUserDataFolder() + "/tmp/plugin.pref.xml");
        LogCapture log;
        auto controller = Create();
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        EXPECT_TRUE(controller->IsInitialized());
        EXPECT_EQ(controller->GetMidiControllerList(), entry.mMenu);
        auto* manager = dynamic_cast<OutputMidiManager*>(controller->GetOutputMidiManager());
        ASSERT_NE(manager, nullptr);
        std::vector<std::string> loaded;
        for (const MidiControllerDesc& desc : manager->GetControllers())
            loaded.push_back(desc.mName);
        EXPECT_EQ(loaded, entry.mLoaded);
        if (!entry.mLogged.empty())
        {
            EXPECT_TRUE(log.Contains(entry.mLogged));
        }
        EXPECT_EQ(controller->terminate(), kResultOk);
    }
}

TEST_F(ControllerLifecycle, DeferredEditorTasksRunInOrderOnceAndQueuedOnesWait)
{
    auto controller = Create();
    ASSERT_EQ(controller->initialize(nullptr), kResultOk);
    std::vector<int> order;
    controller->DeferEditorTask([&](BaseController&) { order.push_back(1); });
    controller->DisplayMissingFilePopup();
    controller->DeferEditorTask({});
    controller->DisplayMissingFilePopup();
    controller->DeferEditorTask(
        [&](BaseController& ioController)
        {
            order.push_back(2);
            ioController.DeferEditorTask([&](BaseController&) { order.push_back(3); });
        });
    controller->RunDeferredEditorTasks();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(controller->mMissingFilePopups, 2);
    // The task queued while running waits for the next editor.
    EXPECT_EQ(controller->GetDeferredEditorTaskCount(), 1u);
    controller->RunDeferredEditorTasks();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    // Without a browser controller the popup's task fails with the browser's error: it is logged and
    // waits, ahead of the tasks queued after it, which still run.
    auto* presets = Presets(*controller);
    controller->SetPresetManager(nullptr);
    controller->DisplayMissingFilePopup();
    controller->DeferEditorTask([&](BaseController&) { order.push_back(4); });
    Velmora::Testing::LogCapture log;
    EXPECT_NO_THROW(controller->RunDeferredEditorTasks());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(log.Contains("Editor task failed, kept for the next editor: The preset Browser Controller hasn't been "
                             "created yet"));
    EXPECT_EQ(controller->GetDeferredEditorTaskCount(), 1u);
    // Once the browser controller is there, the popup comes at the next editor.
    controller->SetPresetManager(presets);
    controller->RunDeferredEditorTasks();
    EXPECT_EQ(controller->mMissingFilePopups, 3);
    EXPECT_EQ(controller->GetDeferredEditorTaskCount(), 0u);
    EXPECT_EQ(controller->terminate(), kResultOk);

    // An instance whose editor never opened drops its tasks unrun.
    bool ran = false;
    {
        auto idle = Create();
        idle->DeferEditorTask([&](BaseController&) { ran = true; });
    }
    EXPECT_FALSE(ran);
}

TEST_F(ControllerLifecycle, InstallMarkersAreSentOnceAndDeleted)
{
    TempFolder install;
    for (const char* name : {"predbc_ko.info", "postdbc_ko.info"})
        std::ofstream(install.Path() / name) << "x";
    JuceVelmoraLib::PresetManager presets(nullptr, {});
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("internal", CLog::kDebug);
    SendInstallStatistics(&presets, install.Path().string());
    SendInstallStatistics(&presets, install.Path().string());
    EXPECT_EQ(log.Count("Sending statistic for "), 2u);
    EXPECT_TRUE(log.Contains("Sending statistic for predbc_ko.info"));
    EXPECT_TRUE(log.Contains("Sending statistic for postdbc_ko.info"));
    EXPECT_FALSE(fs::exists(install.Path() / "predbc_ko.info"));
    EXPECT_FALSE(fs::exists(install.Path() / "postdbc_ko.info"));
    const nlohmann::json& events = presets.GetUsageData().at("Events");
    ASSERT_EQ(events.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(events[i].at("Category"), "Install");
        EXPECT_EQ(events[i].at("rev"), 1);
        EXPECT_FALSE(events[i].contains("content")) << "a marker's content is not read";
    }
    EXPECT_EQ(events[0].at("Event"), "predbc_ko.info");
    EXPECT_EQ(events[1].at("Event"), "postdbc_ko.info");

    // A directory of a marker's name counts too: an empty one goes, a full one stays and is logged.
    fs::create_directories(install.Path() / "predbc_ko.info");
    fs::create_directories(install.Path() / "postdbc_ko.info" / "inside");
    SendInstallStatistics(&presets, install.Path().string());
    EXPECT_EQ(presets.GetUsageData().at("Events").size(), 4u);
    EXPECT_FALSE(fs::exists(install.Path() / "predbc_ko.info"));
    EXPECT_TRUE(fs::exists(install.Path() / "postdbc_ko.info"));
    EXPECT_TRUE(log.Contains("Failed to remove install check file: "));
}

TEST_F(ControllerLifecycle, InstallMarkersNeedAResourcesFolder)
{
    JuceVelmoraLib::PresetManager presets(nullptr, {});
    const std::string kept = Resources::GetInstance().GetResourcesFolder();
    Resources::GetInstance().SetResourcesFolder("");
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("internal", CLog::kDebug);
    SendInstallStatistics(&presets);
    Resources::GetInstance().SetResourcesFolder(kept);
    EXPECT_EQ(log.Count("Sending statistic for "), 0u);
    EXPECT_FALSE(presets.GetUsageData().contains("Events"));
}

TEST_F(ControllerLifecycle, AReadOnlyBundleStillInitialises)
{
    TempFolder bundle;
    const fs::path install = bundle.Path() / "Install";
    fs::create_directories(install);
    std::ofstream(install / "predbc_ko.info") << "x";
    const std::string param = (bundle.Path() / "Instrument.xml").string();
    std::ofstream(param) << ControllerContents();
    fs::permissions(install, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::permissions(bundle.Path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    mSetup.mParamXML = param;
    auto controller = Create();
    // As the controller finds it beside its description inside the bundle.
    Resources::GetInstance().SetResourcesFolder(bundle.Path().string());
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("internal", CLog::kDebug);
    EXPECT_EQ(controller->initialize(nullptr), kResultOk);
    EXPECT_TRUE(log.Contains("Sending statistic for predbc_ko.info"));
    // Running as root the marker goes anyway; otherwise the failure is logged.
    if (fs::exists(install / "predbc_ko.info"))
    {
        EXPECT_TRUE(log.Contains("Failed to remove install check file: "));
    }
    EXPECT_EQ(controller->terminate(), kResultOk);
    fs::permissions(bundle.Path(), fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(install, fs::perms::owner_all, fs::perm_options::add);
}

TEST(ControllerHostTables, FamiliesAndDisplayNames)
{
    struct Case
    {
        uint32_t mCode;
        int32_t mFamily;
        std::string_view mName;
    };
    const std::vector<Case> cases = {
        {0, 0, "Unknown Host"},        {1, 1, "Ableton Live 6"},    {4, 1, "Ableton Live"},
        {7, 2, "Apple Logic"},         {11, 5, "Cakewalk Sonar 8"}, {13, 7, "ProTools"},
        {14, 11, "DigitalPerformer"},  {15, 3, "FruityLoops"},      {16, 9, "Garage Band"},
        {17, 0, "Magix Samplitude"},   {18, 8, "Main Stage"},       {21, 10, "Reaper"},
        {22, 4, "Steinberg Cubase 4"}, {27, 4, "Steinberg Cubase"}, {28, 0, "Steinberg Nuendo 3"},
        {38, 6, "Studio One"},         {47, 0, "Waveform"},         {48, 0, "Unknown Host"},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mCode);
        EXPECT_EQ(GetHostFamily(entry.mCode), entry.mFamily);
        EXPECT_EQ(GetHostDisplayName(entry.mCode), entry.mName);
    }
}

TEST(OutputMidiManagerNames, ControllerNamesOfADescriptionFileAndItsIncludes)
{
    TempFolder folder;
    const auto write = [&](const std::string& inName, const std::string& inText)
    {
        const std::string path = (folder.Path() / inName).string();
        std::ofstream(path) << inText;
        return path;
    };
    write("extra.xml", R"(<rootnode><defaultcontroller name="Pad"/><controller name="Pad"/><controller name="Keys"/>)"
                       R"(<include controllers="main.xml"/></rootnode>)");
    write("empty.xml", "<rootnode/>");
    std::filesystem::create_directories(folder.Path() / "sub");
    write("sub/outside.xml", R"(<rootnode><controller name="Outside"/></rootnode>)");
    struct Case
    {
        const char* mName;
        std::string mText; // empty: no file
        bool mMainFile;
        std::vector<std::string> mNames;
        std::string mLogged;
    };
    const std::vector<Case> cases = {
        {"default first, then every controller, then new names of the includes",
         R"(<rootnode><defaultcontroller name="Knobs"/><controller name="Knobs"/><controller name="Faders"/>)"
         R"(<include controllers="extra.xml"/></rootnode>)",
         true,
         {"Knobs", "Knobs", "Faders", "Pad", "Keys"},
         ""},
        {"no file", "", true, {}, " Error on opening XML file : "},
        {"no rootnode", "<root/>", true, {}, " Error on opening XML file : "},
        {"broken XML", "<rootnode><controller", true, {}, " Error on opening XML file : "},
        {"no controller", "<rootnode/>", true, {}, ": no MIDI controller."},
        // As the load reads them: a sub-folder's file is listed, a name beginning with "/" stays
        // in the folder (there is no "etc" there).
        {"includes are the folder, a slash and the name",
         R"(<rootnode><controller name="A"/><include controllers="sub/outside.xml"/>)"
         R"(<include controllers="/etc/passwd"/></rootnode>)",
         false,
         {"A", "Outside"},
         " Error on opening XML file : " + (folder.Path() / "etc" / "passwd").string()},
        {"an include of a file being read is skipped",
         R"(<rootnode><controller name="A"/><include controllers="main.xml"/></rootnode>)",
         false,
         {"A"},
         "include skipped: main.xml"},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        const std::string path = (folder.Path() / "main.xml").string();
        std::filesystem::remove(path);
        if (!entry.mText.empty())
            write("main.xml", entry.mText);
        LogCapture log;
        CLog::GetInstance().SetCategoryLevel("midi", CLog::kDebug);
        EXPECT_EQ(OutputMidiManager::ParseControllerNames(path, entry.mMainFile), entry.mNames);
        // Located under ParseControllerNames, whichever file of the walk it concerns.
        const std::regex located(R"(OutputMidiManager\.cpp:[0-9]+ \[ParseControllerNames\] .*)");
        const std::vector<std::string> messages = log.Messages();
        if (!entry.mLogged.empty())
        {
            EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                                    [&](const std::string& inMessage) {
                                        return std::regex_match(inMessage, located) &&
                                               inMessage.find(entry.mLogged) != std::string::npos;
                                    }));
        }
    }
    // A main file must name its default controller, and every name and include its attribute: the
    // XML tools' errors, after the file's path.
    struct Missing
    {
        const char* mText;
        const char* mMessage;
    };
    const std::string main = (folder.Path() / "main.xml").string();
    for (const Missing& entry :
         {Missing{R"(<rootnode><controller name="A"/></rootnode>)", ": Node (defaultcontroller) required not defined"},
          Missing{R"(<rootnode><defaultcontroller/><controller name="A"/></rootnode>)",
                  ": Attribute (name) required not defined"},
          Missing{R"(<rootnode><defaultcontroller name="A"/><controller/></rootnode>)",
                  ": Attribute (name) required not defined"},
          Missing{R"(<rootnode><defaultcontroller name="A"/><controller name="A"/><include/></rootnode>)",
                  ": Attribute (controllers) required not defined"}})
    {
        SCOPED_TRACE(entry.mText);
        write("main.xml", entry.mText);
        try
        {
            OutputMidiManager::ParseControllerNames(main, true);
            ADD_FAILURE() << "no error";
        }
        catch (const CException& error)
        {
            EXPECT_TRUE(std::string(error.what()).starts_with(main + entry.mMessage)) << error.what();
        }
    }
}

TEST(OutputMidiManagerNames, AMainFileListsTheProductFilesNewControllersLast)
{
    TempFolder folder;
    const std::string main = (folder.Path() / "main.xml").string();
    const std::string product = (folder.Path() / "product.xml").string();
    std::ofstream(main) << R"(<rootnode><defaultcontroller name="Knobs"/><controller name="Knobs"/></rootnode>)";
    std::ofstream(product) << R"(<rootnode><defaultcontroller name="Mk3"/><controller name="Knobs"/>)"
                              R"(<controller name="Mk3"/></rootnode>)";
    EXPECT_EQ(OutputMidiManager::ParseControllerNames(main, true, product),
              (std::vector<std::string>{"Knobs", "Knobs", "Mk3"}));
    EXPECT_EQ(OutputMidiManager::ParseControllerNames(main, false, product),
              (std::vector<std::string>{"Knobs", "Knobs"}))
        << "only the main file brings the product's names";
    EXPECT_EQ(OutputMidiManager::ParseControllerNames(main, true, (folder.Path() / "none.xml").string()),
              (std::vector<std::string>{"Knobs", "Knobs"}));
}

TEST_F(ControllerLifecycle, TheNameResolverAddsTheSlotOffsetAndKnowsNoStrangers)
{
    auto controller = Create();
    ASSERT_EQ(controller->initialize(nullptr), kResultOk);
    const auto resolve = controller->GetFunParamNameToId(0);
    EXPECT_EQ(resolve("Cutoff"), EngineControllerHost::Id("Cutoff"));
    EXPECT_EQ(resolve("Nowhere"), kNoParamId);
    // Slot 1 holds no instrument.
    EXPECT_EQ(controller->GetFunParamNameToId(1)("Cutoff"), kNoParamId);
    EXPECT_EQ(controller->GetFunParamNameToId(7)("Cutoff"), kNoParamId);
    EXPECT_EQ(controller->terminate(), kResultOk);
}

// The host's calls come from a thread of its own while the plug-in's message thread runs timers.
TEST(ControllerLifecycleThread, InitialiseAndTerminateFromAnotherThreadWhileTimersRun)
{
    // No message manager of the test's: the first controller starts the plug-in's message thread.
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    Resources::GetInstance().AddNewResourcesPath(VELMORA_TEST_ENGINE_DIR);
    TempFolder folder;
    InstanceSetup setup;
    setup.mParamXML = (folder.Path() / "Instrument.xml").string();
    std::ofstream(setup.mParamXML) << ControllerContents();
    setup.mGuiXML = (folder.Path() / "Instrument_gui.xml").string();
    std::ofstream(setup.mGuiXML) << kGuiWithDatabase;
    Velmora::Testing::TestSynthLibrary library("testsynth_v9");

    Steinberg::IPtr<LifecycleController> controller(new LifecycleController(setup), false);
    EXPECT_FALSE(IsOnMessageThread());
    EXPECT_EQ(controller->initialize(nullptr), kResultOk);
    // The bridge's timer runs on the plug-in's message thread meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(controller->terminate(), kResultOk);
    controller = nullptr;
    EXPECT_EQ(RunningInstances::GetCount(), 0);
}

} // namespace
