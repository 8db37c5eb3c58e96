#include "ControllerTestSupport.h"

#include "VST3/BaseControllerInitFirst.h"
#include "VST3/ControllerConstants.h"
#include "VST3/NKSInterfaces.h"
#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"

#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/utils.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using testing::HasSubstr;
using testing::StartsWith;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

namespace {

const std::string kBootMeasure = "Boot first message";

bool HasBootMeasure(BaseController& inController)
{
    return inController.GetPerformanceManager().FindMeasure(kBootMeasure).has_value();
}

std::vector<std::string> MessagesContaining(const LogCapture& inLog, std::string_view inText)
{
    std::vector<std::string> found;
    for (const std::string& message : inLog.Messages())
        if (message.find(inText) != std::string::npos)
            found.push_back(message);
    return found;
}

// --- Lifecycle -------------------------------------------------------------------------------

// Nothing in the process drives JUCE: the first controller creates the message manager and starts
// the plug-in's message thread, which runs the first controller's "Boot first message"; the
// second controller posts nothing; the message manager lives until the last controller goes,
// whichever it is.
class BaseControllerTwoInstances : public testing::TestWithParam<bool>
{
};

TEST_P(BaseControllerTwoInstances, PluginMessageThreadLivesFromFirstToLastController)
{
    const bool releaseFirstCreatedFirst = GetParam();
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    ASSERT_EQ(CLog::GetInstance().GetUserCount(), 0);

    auto first = MakeController();
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(PluginMessageThread::IsRunning());
    EXPECT_FALSE(manager->isThisTheMessageThread());
    EXPECT_FALSE(IsOnMessageThread());

    auto second = MakeController();
    EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), manager);
    EXPECT_EQ(BaseControllerInitFirst::GetInstanceCount(), 2);

    ASSERT_TRUE(WaitUntil([&] { return HasBootMeasure(*first); }));
    const auto boot = first->GetPerformanceManager().FindMeasure(kBootMeasure);
    EXPECT_EQ(boot->mUnit, "s");
    EXPECT_GE(boot->mValue, 0.0);
    // The second controller's construction is over and the message thread has run the first one's
    // task: had the second posted one, it would be queued behind; a round trip proves it was not.
    std::atomic<bool> roundTrip{false};
    ASSERT_TRUE(PostToMessageThread([&] { roundTrip = true; }));
    ASSERT_TRUE(WaitUntil([&] { return roundTrip.load(); }));
    EXPECT_FALSE(HasBootMeasure(*second));

    (releaseFirstCreatedFirst ? first : second) = nullptr;
    EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), manager);
    EXPECT_TRUE(PluginMessageThread::IsRunning());
    EXPECT_EQ(BaseControllerInitFirst::GetInstanceCount(), 1);

    (releaseFirstCreatedFirst ? second : first) = nullptr;
    EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_FALSE(PluginMessageThread::IsRunning());
    EXPECT_EQ(BaseControllerInitFirst::GetInstanceCount(), 0);
    EXPECT_EQ(CLog::GetInstance().GetUserCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Thread, BaseControllerTwoInstances, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& inInfo)
                         { return inInfo.param ? "FirstCreatedReleasedFirst" : "SecondCreatedReleasedFirst"; });

TEST(BaseControllerLifecycle, TheLastReleaseInsideAHostCallLeavesThePluginThreadRunning)
{
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    LogCapture log;
    // A user of the logger besides the controller: its last release would reset the logger.
    CLog::GetInstance().AddUser();
    {
        auto controller = MakeController();
        const HostCallScope scope;
        controller = nullptr; // would wait for a thread that waits for this one
        EXPECT_TRUE(PluginMessageThread::IsRunning());
    }
    EXPECT_TRUE(log.Contains("Plug-in message thread left running: its lock is held by the caller"));
    CLog::GetInstance().ReleaseUser();
    PluginMessageThread::StopIfStarted();
    EXPECT_FALSE(PluginMessageThread::IsRunning());
    EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
}

TEST(BaseControllerLifecycle, AProgramDrivingJuceKeepsItsMessageThreadAndManager)
{
    ScopedTestMessageThread messageThread;
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    {
        auto controller = MakeController();
        EXPECT_FALSE(PluginMessageThread::IsRunning());
        EXPECT_TRUE(IsOnMessageThread());
        EXPECT_TRUE(PumpMessagesUntil([&] { return HasBootMeasure(*controller); }));
    }
    EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), manager);
}

TEST(BaseControllerLifecycle, BootMessageOfAControllerGoneBeforeItRunsDoesNothing)
{
    ScopedTestMessageThread messageThread;
    {
        auto controller = MakeController();
    }
    // The posted task finds the controller's performance manager gone (AddressSanitizer watches).
    EXPECT_GE(DispatchPendingMessages(), 1);
}

TEST(BaseControllerLifecycle, AViewLeftSetIsReportedAtDestruction)
{
    ScopedTestMessageThread messageThread;
    LogCapture log;
    auto* view = new Steinberg::Vst::EditorView(nullptr);
    {
        auto controller = MakeController();
        controller->GetEditorHost().SetPlugView(view);
    }
    const auto reports = MessagesContaining(log, "PlugView should have been reset in terminate");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], StartsWith("Condition failed  => mPlugView == 0\nin file : BaseController.cpp:"));
    view->release();

    log.Clear();
    {
        auto controller = MakeController();
        controller->GetEditorHost().SetPlugView(view = new Steinberg::Vst::EditorView(nullptr));
        controller->editorDestroyed(view);
    }
    EXPECT_TRUE(MessagesContaining(log, "PlugView").empty());
    view->release();
}

TEST(BaseControllerLifecycle, ConstructionAndDestructionAreTracedWithTheLoggerUserCount)
{
    ScopedTestMessageThread messageThread;
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("init", CLog::kDebug);
    CLog::GetInstance().SetCategoryLevel("exit", CLog::kDebug);
    auto controller = MakeController();
    const void* address = static_cast<const void*>(controller.get());
    controller = nullptr;

    std::ostringstream addressText;
    addressText << address;
    const auto in = MessagesContaining(log, "[BaseController] ");
    ASSERT_EQ(in.size(), 1u);
    EXPECT_THAT(in[0], StartsWith("In : BaseController:"));
    EXPECT_THAT(in[0], testing::EndsWith("[BaseController] " + addressText.str()));
    const auto out = MessagesContaining(log, "[~BaseController] ");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_THAT(out[0], testing::EndsWith(addressText.str() + " FirstCtorLastDtor::Id 1"));
}

// --- Faces ------------------------------------------------------------------------------------

TEST(BaseControllerFaces, EveryFaceGivesTheSameObjectAndCount)
{
    ScopedTestMessageThread messageThread;
    auto controller = MakeController();
    Steinberg::FUnknown* identity = nullptr;
    ASSERT_EQ(controller->queryInterface(Steinberg::FUnknown::iid, reinterpret_cast<void**>(&identity)),
              Steinberg::kResultOk);
    const Steinberg::uint32 baseCount = identity->release();

    const std::pair<const char*, const Steinberg::FUID*> faces[] = {
        {"FUnknown", &Steinberg::FUnknown::iid},
        {"IPluginBase", &Steinberg::IPluginBase::iid},
        {"IDependent", &Steinberg::IDependent::iid},
        {"IEditController", &Steinberg::Vst::IEditController::iid},
        {"IEditController2", &Steinberg::Vst::IEditController2::iid},
        {"IUnitInfo", &Steinberg::Vst::IUnitInfo::iid},
        {"IComponent", &Steinberg::Vst::IComponent::iid},
        {"IAudioProcessor", &Steinberg::Vst::IAudioProcessor::iid},
        {"IProcessContextRequirements", &Steinberg::Vst::IProcessContextRequirements::iid},
        {"IMidiMapping", &Steinberg::Vst::IMidiMapping::iid},
        {"INKS1Plugin", &nks::INKS1Plugin::iid},
        {"INKSMetadataPlugin", &nks::INKSMetadataPlugin::iid},
    };
    for (const auto& [name, iid] : faces)
    {
        SCOPED_TRACE(name);
        Steinberg::FUnknown* face = nullptr;
        ASSERT_EQ(controller->queryInterface(*iid, reinterpret_cast<void**>(&face)), Steinberg::kResultOk);
        ASSERT_NE(face, nullptr);
        // One count: the query added one, the face's own addRef one more, seen through any face.
        EXPECT_EQ(face->addRef(), baseCount + 2);
        Steinberg::FUnknown* back = nullptr;
        ASSERT_EQ(face->queryInterface(Steinberg::FUnknown::iid, reinterpret_cast<void**>(&back)),
                  Steinberg::kResultOk);
        EXPECT_EQ(back, identity);
        EXPECT_EQ(back->release(), baseCount + 2);
        EXPECT_EQ(face->release(), baseCount + 1);
        EXPECT_EQ(controller->release(), baseCount);
    }
}

TEST(BaseControllerFaces, UnknownAndNearMissIdentifiersAreRefused)
{
    ScopedTestMessageThread messageThread;
    auto controller = MakeController();

    // The first 8 bytes of INKS1Plugin's identifier, then different ones.
    Steinberg::TUID nearMiss;
    std::memcpy(nearMiss, nks::INKS1Plugin::iid.toTUID(), sizeof(nearMiss));
    nearMiss[15] = static_cast<Steinberg::int8>(nearMiss[15] ^ 0x01);
    Steinberg::TUID lastHalfOnly;
    std::memcpy(lastHalfOnly, nks::INKSMetadataPlugin::iid.toTUID(), sizeof(lastHalfOnly));
    lastHalfOnly[0] = static_cast<Steinberg::int8>(lastHalfOnly[0] ^ 0x01);

    const std::pair<const char*, const Steinberg::int8*> refused[] = {
        {"near miss of INKS1Plugin", nearMiss},
        {"near miss of INKSMetadataPlugin", lastHalfOnly},
        {"the host's NKS interface", NKSHostInterfaceId.toTUID()},
        {"IConnectionPoint", Steinberg::Vst::IConnectionPoint::iid.toTUID()},
        {"the audio-module class", AudioModuleClassId.toTUID()},
    };
    for (const auto& [name, iid] : refused)
    {
        SCOPED_TRACE(name);
        void* face = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(controller->queryInterface(iid, &face), Steinberg::kNoInterface);
        EXPECT_EQ(face, nullptr);
    }
}

TEST(BaseControllerFaces, FixedAnswersBeforeTheirFeaturesExist)
{
    ScopedTestMessageThread messageThread;
    auto controller = MakeController();
    EXPECT_EQ(controller->openAboutBox(true), Steinberg::kResultOk);
    EXPECT_EQ(controller->openAboutBox(false), Steinberg::kResultOk);
    EXPECT_EQ(controller->getMetadata(nullptr), Steinberg::kResultFalse);
    EXPECT_EQ(controller->onVendorSpecific(1, 0, nullptr), Steinberg::kResultFalse);
    Steinberg::Vst::ParamID id = 0;
    EXPECT_EQ(controller->getMidiControllerAssignment(0, 0, 7, id), Steinberg::kResultFalse);
    EXPECT_EQ(controller->GetInitialStateResult(), 1);

    controller->mProcessCalled = true;
    EXPECT_TRUE(controller->TakeProcessCalledFlag());
    EXPECT_FALSE(controller->TakeProcessCalledFlag());

    for (const char* name : {"Velmora AAX Wrapper", "Velmora AAX Wrapper ", "VST2 Wrapper", ""})
    {
        controller->mHostName = name;
        EXPECT_EQ(controller->IsAAXWrapper(), std::string(name) == "Velmora AAX Wrapper") << name;
    }
}

TEST(BaseControllerFaces, BusyWhileASlotIsBuiltAPresetLoadsOrAStateIsApplied)
{
    ScopedTestMessageThread messageThread;
    auto controller = MakeController();
    EXPECT_FALSE(controller->IsBusy());
    for (uint32_t slot = 0; slot < BaseController::mSlotNb; ++slot)
    {
        controller->GetSlot(slot).mBusy = true;
        EXPECT_TRUE(controller->IsBusy()) << slot;
        controller->GetSlot(slot).mBusy = false;
    }
    controller->GetSlot(2, 1).mBusy = true; // the loading set does not count
    EXPECT_FALSE(controller->IsBusy());
    controller->mPresetLoading = true;
    EXPECT_TRUE(controller->IsBusy());
    controller->mPresetLoading = false;
    controller->mStateRestore = true;
    EXPECT_TRUE(controller->IsBusy());
}

// --- Parameter look-up ------------------------------------------------------------------------

class BaseControllerFindParameter : public testing::Test
{
protected:
    void SetUp() override
    {
        mController = MakeController();
        ParamListenerRegistry& registry = mController->GetParamListenerRegistry();
        const Velmora::MappingTools::PotardMappingVariant mapping;
        for (uint32_t index = 0; index < 2; ++index)
            mController->HostParameters().addParameter(
                new VstParam(MakeParamId(0, index), false, "Host0", "", 0, 0.0f, nullptr, 0, mapping, registry));
        SlotRecord& slot1 = mController->GetSlot(1);
        for (uint32_t index = 0; index < 2; ++index)
            slot1.mHostParameters.emplace_back(
                new VstParam(MakeParamId(1, index), false, "Host1", "", 0, 0.0f, nullptr, 0, mapping, registry), false);
        SlotRecord& slot2 = mController->GetSlot(2);
        slot2.mInstrumentUI = "SlotTwo";
        for (uint32_t index = 0; index < 3; ++index)
            slot2.mInternalParameters.emplace_back(MakeParamId(2, index, true), "Internal2", false, nullptr, "", 0.0f,
                                                   registry);
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController;
};

TEST_F(BaseControllerFindParameter, FindsEachTableByIdentifierAndSlot)
{
    struct Case
    {
        const char* mName;
        uint32_t mSlot;
        ParamId mId;
        const ParamInterface* mExpected;
        size_t mTableSize;
    };
    SlotRecord& slot1 = mController->GetSlot(1);
    SlotRecord& slot2 = mController->GetSlot(2);
    VstParam* host0 = mController->HostParameters().GetByIndex(1);
    const Case cases[] = {
        {"slot 2 internal n", 2, MakeParamId(2, 1, true), &slot2.mInternalParameters[1], 3},
        {"slot 2 internal at the table size", 2, MakeParamId(2, 3, true), nullptr, 3},
        {"slot 2 internal asked in slot 1", 1, MakeParamId(2, 1, true), nullptr, 0},
        {"slot 0 host", 0, MakeParamId(0, 1), host0, 2},
        {"slot 0 host at the count", 0, MakeParamId(0, 2), nullptr, 2},
        {"slot 1 host", 1, MakeParamId(1, 1), slot1.mHostParameters[1].get(), 2},
        {"slot 1 host asked in slot 2", 2, MakeParamId(1, 1), nullptr, 0},
        {"all ones", 0, kNoParamId, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        size_t tableSize = 99;
        EXPECT_EQ(BaseController::FindParameter(c.mId, mController->MakeSlotData(c.mSlot), tableSize), c.mExpected);
        EXPECT_EQ(tableSize, c.mTableSize);
    }
}

TEST_F(BaseControllerFindParameter, AMissLogsTheIdentifierAndTheTables)
{
    LogCapture log;
    EXPECT_EQ(BaseController::FindParameter(MakeParamId(2, 3, true), mController->MakeSlotData(2)), nullptr);
    EXPECT_EQ(BaseController::FindParameter(kNoParamId, mController->MakeSlotData(0)), nullptr);

    const auto messages = MessagesContaining(log, "Param not found (wrong id) ");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Param not found (wrong id) "
                           "\n[LOG] ## inParamId = 2149483651"
                           "\n[LOG] ## InternalParamIds::GetParamIndex(inParamId) = 2000003"
                           "\n[LOG] ## inSlotData.mSlot->mInternalParameters.size() = 3"
                           "\n[LOG] ## inSlotData.mVstParameters->getParameterCount() = 2"
                           "\n[LOG] ## inSlotData.mSlot->mInstrumentUI = SlotTwo"
                           "\n[LOG] ## inSlotData.mSlotId = 2");
    EXPECT_EQ(messages[1], "Param not found (wrong id) "
                           "\n[LOG] ## inParamId = 4294967295"
                           "\n[LOG] ## InternalParamIds::GetParamIndex(inParamId) = 2147483647"
                           "\n[LOG] ## inSlotData.mSlot->mInternalParameters.size() = 0"
                           "\n[LOG] ## inSlotData.mVstParameters->getParameterCount() = 2"
                           "\n[LOG] ## inSlotData.mSlot->mInstrumentUI = "
                           "\n[LOG] ## inSlotData.mSlotId = 0");
}

TEST_F(BaseControllerFindParameter, TheLoadingSetHasItsOwnTables)
{
    SlotData loading = mController->MakeSlotData(2, 1);
    EXPECT_EQ(loading.mTableSet, 1);
    EXPECT_EQ(loading.mSlot, &mController->GetSlot(2, 1));
    EXPECT_EQ(BaseController::FindParameter(MakeParamId(2, 1, true), loading), nullptr);
    EXPECT_THROW(mController->MakeSlotData(BaseController::mSlotNb), std::out_of_range);
}

// --- Listeners and the message thread -----------------------------------------------------------

class RecordingListener : public IParamListener
{
public:
    void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) override
    {
        mCalls.push_back({inId, inValue.TryGetFloat().value_or(-1.0f), inSource, std::this_thread::get_id()});
    }

    struct Call
    {
        ParamId mId;
        float mValue;
        ParamChangeSource mSource;
        std::thread::id mThread;
    };
    std::vector<Call> mCalls;
};

TEST(BaseControllerThread, AChangeNotifiedOnAWorkerReachesItsListenerAfterThePump)
{
    ScopedTestMessageThread messageThread;
    auto controller = MakeController();
    ParamListenerRegistry& registry = controller->GetParamListenerRegistry();
    RecordingListener listener;
    const ParamId id = MakeParamId(0, 4);
    ASSERT_TRUE(registry.AddListener(id, listener));

    std::thread worker([&] { registry.Notify(id, ParamValue(0.25f), ChangeSource::kController); });
    worker.join();
    EXPECT_TRUE(listener.mCalls.empty());

    ASSERT_TRUE(PumpMessagesUntil([&] { return !listener.mCalls.empty(); }));
    ASSERT_EQ(listener.mCalls.size(), 1u);
    EXPECT_EQ(listener.mCalls[0].mId, id);
    EXPECT_FLOAT_EQ(listener.mCalls[0].mValue, 0.25f);
    EXPECT_EQ(listener.mCalls[0].mSource, ChangeSource::kController);
    EXPECT_EQ(listener.mCalls[0].mThread, std::this_thread::get_id());
    registry.RemoveListener(id, listener);
}

TEST(BaseControllerThread, WithThePluginThreadAChangeIsDeliveredThereAndHostCallsHoldTheLock)
{
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    auto controller = MakeController();
    ParamListenerRegistry& registry = controller->GetParamListenerRegistry();
    RecordingListener listener;
    const ParamId id = MakeParamId(0, 5);
    {
        const HostCallScope scope;
        EXPECT_TRUE(IsOnMessageThread());
        ASSERT_TRUE(registry.AddListener(id, listener));
    }
    EXPECT_FALSE(IsOnMessageThread());

    registry.Notify(id, ParamValue(0.75f), ChangeSource::kHost);
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            const HostCallScope scope;
            return !listener.mCalls.empty();
        }));
    const HostCallScope scope;
    EXPECT_NE(listener.mCalls[0].mThread, std::this_thread::get_id());
    EXPECT_FLOAT_EQ(listener.mCalls[0].mValue, 0.75f);
    registry.RemoveListener(id, listener);
}

// --- Resources --------------------------------------------------------------------------------

class BaseControllerLoadResources : public testing::Test
{
protected:
    void SetUp() override { Resources::GetInstance().AddNewResourcesPath(mFolder.Path().string() + "/"); }

    void Touch(const std::string& inRelativePath)
    {
        const auto path = mFolder / inRelativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "<rootnode/>";
    }

    std::string PathOf(const std::string& inRelativePath) const
    {
        return std::filesystem::weakly_canonical(mFolder / inRelativePath).string();
    }

    static std::string Canonical(const std::string& inPath)
    {
        return inPath.empty() ? inPath : std::filesystem::weakly_canonical(inPath).string();
    }

    ScopedTestMessageThread mMessageThread;
    TempFolder mFolder{"resources"};
};

TEST_F(BaseControllerLoadResources, TheLibPrefixGoesAndEveryFileIsFound)
{
    for (const char* file : {"Alpha.xml", "Alpha_actions.xml", "Alpha_gui.xml", "controllers/controllers.prefmidi.xml",
                             "controllers/controllers-common.prefmidi.xml"})
        Touch(file);
    auto controller = MakeController();
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("description", CLog::kNotice);

    EXPECT_EQ(BaseController::PluginFileNameOf("/opt/x/Alpha.vst3/Contents/x86_64-linux/libAlpha.so"), "Alpha.so");
    EXPECT_EQ(BaseController::PluginFileNameOf("lib"), "");
    EXPECT_EQ(BaseController::PluginFileNameOf("mylib.so"), "mylib.so");
    controller->LoadResources(BaseController::PluginFileNameOf("/opt/x/libAlpha.so"));

    EXPECT_EQ(Canonical(controller->GetParamXML()), PathOf("Alpha.xml"));
    EXPECT_EQ(Canonical(controller->GetParamActionsXML()), PathOf("Alpha_actions.xml"));
    EXPECT_EQ(Canonical(controller->GetGUIXML()), PathOf("Alpha_gui.xml"));
    // The controller's own file wins over the common one.
    EXPECT_EQ(Canonical(controller->GetMidiAssignmentsXML()), PathOf("controllers/controllers.prefmidi.xml"));
    const std::string folder = std::string(GetParentFolder(controller->GetParamXML()));
    EXPECT_EQ(Resources::GetInstance().GetResourcesFolder(), folder + "/");
    EXPECT_TRUE(log.Contains("Set Resources Folder to : " + folder));
    EXPECT_FALSE(log.Contains("File not found, unlock and exit."));

    // The preferences are the user's, in both table sets.
    const std::string preferences = Resources::GetInstance().GetUserDataFolder() + "/tmp/plugin.pref.xml";
    EXPECT_EQ(controller->GetSlot(0).mPreferences.GetPreferencesFile(), preferences);
    EXPECT_EQ(controller->GetSlot(0, 1).mPreferences.GetPreferencesFile(), preferences);
    EXPECT_EQ(controller->GetSlot(1).mPreferences.GetPreferencesFile(), "");
}

TEST_F(BaseControllerLoadResources, ANameWithoutExtensionIsUsedWholeAndTheCommonAssignmentsAreTheFallback)
{
    for (const char* file : {"Beta.xml", "Beta_gui.xml", "controllers/controllers-common.prefmidi.xml"})
        Touch(file);
    auto controller = MakeController();
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("description", CLog::kNotice);
    controller->LoadResources("Beta");

    EXPECT_EQ(Canonical(controller->GetParamXML()), PathOf("Beta.xml"));
    EXPECT_EQ(Canonical(controller->GetGUIXML()), PathOf("Beta_gui.xml"));
    EXPECT_EQ(controller->GetParamActionsXML(), "");
    EXPECT_TRUE(log.Contains("There's no parameter actions XML."));
    EXPECT_EQ(Canonical(controller->GetMidiAssignmentsXML()), PathOf("controllers/controllers-common.prefmidi.xml"));
}

TEST_F(BaseControllerLoadResources, MissingFilesAreLoggedAndLeaveThePathsEmpty)
{
    auto controller = MakeController();
    LogCapture log;
    controller->LoadResources("Gamma.so");

    EXPECT_EQ(controller->GetParamXML(), "");
    EXPECT_EQ(controller->GetGUIXML(), "");
    EXPECT_EQ(controller->GetParamActionsXML(), "");
    EXPECT_EQ(controller->GetMidiAssignmentsXML(), "");
    const auto blocks = MessagesContaining(log, "[XML] File not found, unlock and exit.");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_THAT(blocks[0], StartsWith("Condition failed  => fileStatus\nin file : BaseController.cpp:"));
    EXPECT_THAT(blocks[0], testing::EndsWith("\n[XML] File not found, unlock and exit.\n[LOG] ## filename = Gamma.xml"
                                             "\n[LOG] ## mParamXML = "));
    EXPECT_THAT(blocks[1], testing::EndsWith("\n[LOG] ## filename_gui = Gamma_gui.xml\n[LOG] ## mGUIXML = "));
    // No parameter description, no folder: the resources folder is none.
    EXPECT_EQ(Resources::GetInstance().GetResourcesFolder(), "");
}

TEST_F(BaseControllerLoadResources, AMissingFileLaterKeepsTheDescriptionsFoundBefore)
{
    Touch("Delta.xml");
    Touch("Delta_gui.xml");
    auto controller = MakeController();
    controller->LoadResources("Delta");
    const std::string paramXML = controller->GetParamXML();
    ASSERT_FALSE(paramXML.empty());

    controller->LoadResources("Delta");
    EXPECT_EQ(controller->GetParamXML(), paramXML); // found again: replaced, never appended
    controller->LoadResources("Nowhere");
    EXPECT_EQ(controller->GetParamXML(), paramXML);
}

// Another instrument's sample-export description comes from its actions file: one that is empty or
// has no "rootnode" describes nothing and says nothing; a malformed one is logged.
TEST_F(BaseControllerLoadResources, AnActionsFileWithoutItsRootNodeDescribesNoExport)
{
    const std::string name = "Instrument 08 V_actions.xml";
    const std::pair<const char*, std::string> cases[] = {
        {"", ""},
        {"<actions/>", ""},
        {"<rootnode><samplesmanager>", "[XML] Error on parse file " + PathOf(name) + " : Failed to parse file: "},
    };
    auto controller = MakeController();
    for (const auto& [text, logged] : cases)
    {
        SCOPED_TRACE(text);
        std::ofstream(mFolder / name, std::ios::trunc) << text;
        LogCapture log;
        SampleExportHelper helper;
        EXPECT_FALSE(controller->GetSampleExportHelperForInstrument(8, helper));
        if (logged.empty())
            EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
        else
            EXPECT_TRUE(log.Contains(logged)) << (log.Lines().empty() ? std::string() : log.Lines().back());
    }
}

TEST(BaseControllerResources, TheAccessibilityStateLivesInTheUserFolder)
{
    ScopedTestMessageThread messageThread;
    auto controller = MakeController();
    EXPECT_EQ(controller->GetAccessibilityStatePath(),
              Resources::GetInstance().GetProgramDataFolder() + "/Velmora/AccessibilityState.txt");
}

// --- Running instances and the GUI shut-down ----------------------------------------------------

TEST(BaseControllerShutdown, OnlyTheLastRunningControllerShutsTheGuiDown)
{
    ScopedTestMessageThread messageThread;
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kDebug);
    auto first = MakeController();
    auto second = MakeController();
    auto never = MakeController();
    CSingleton<JuceVelmoraLib::ALookAndFeel>::GetInstance();
    CSingleton<JuceVelmoraLib::VelmoraImageManager>::GetInstance();
    RunningInstances::Add(first.get());
    RunningInstances::Add(second.get());

    never->ShutdownJuceGUI();
    EXPECT_EQ(RunningInstances::GetCount(), 2);
    first->ShutdownJuceGUI();
    EXPECT_EQ(RunningInstances::GetCount(), 1);
    EXPECT_TRUE(CSingleton<JuceVelmoraLib::ALookAndFeel>::IsCreated());

    second->ShutdownJuceGUI();
    EXPECT_EQ(RunningInstances::GetCount(), 0);
    EXPECT_FALSE(CSingleton<JuceVelmoraLib::ALookAndFeel>::IsCreated());
    EXPECT_FALSE(CSingleton<JuceVelmoraLib::VelmoraImageManager>::IsCreated());

    // Only the instance that was never listed is an error; the GUI stays for the others quietly.
    const auto messages = MessagesContaining(log, "JUCE ");
    EXPECT_EQ(messages,
              (std::vector<std::string>{"JUCE shutdowned asked, still 2 running.", "JUCE SHUTDOWN GUI 0 instance"}));
}

// The shared look-and-feel becomes JUCE's default with the first GUI built, not at initialisation;
// finding it replaced later is an error, and it is put back.
TEST(BaseControllerShutdown, TheSharedLookAndFeelIsInstalledByTheGuiAndPutBackWhenReplaced)
{
    ScopedTestMessageThread messageThread;
    LogCapture log;
    ForgetSharedLookAndFeel();
    juce::LookAndFeel_V4 other;
    juce::LookAndFeel::setDefaultLookAndFeel(&other);
    InstallSharedLookAndFeel();
    const auto& shared = CSingleton<JuceVelmoraLib::ALookAndFeel>::GetInstance();
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &shared);
    EXPECT_FALSE(log.Contains("JUCE already initialized")) << "a first install";
    InstallSharedLookAndFeel();
    EXPECT_FALSE(log.Contains("JUCE already initialized"));

    juce::LookAndFeel::setDefaultLookAndFeel(&other);
    InstallSharedLookAndFeel();
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &shared);
    EXPECT_TRUE(log.Contains("JUCE already initialized, 0 running."));
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    ForgetSharedLookAndFeel();
    CSingleton<JuceVelmoraLib::ALookAndFeel>::DestroyInstance();
}

// --- Pending slot refresh ---------------------------------------------------------------------

TEST(BaseControllerRefresh, PendingSlotsAreRefreshedInOrderWithTheCallbackAfterEach)
{
    ScopedTestMessageThread messageThread;
    auto controller = MakeController();
    for (uint32_t slot = 0; slot < BaseController::mSlotNb; ++slot)
        controller->GetSlot(slot).instrumentId = 13;
    controller->GetSlot(0).mRefreshPending = true;
    controller->GetSlot(2).mRefreshPending = true;
    int callbacks = 0;
    const std::function<void()> callback = [&] { ++callbacks; };

    controller->RefreshPendingSlots(kNoParamId, 1, callback);
    ASSERT_EQ(controller->mRefreshes.size(), 2u);
    EXPECT_EQ(controller->mRefreshes[0].mSlot, 0u);
    EXPECT_EQ(controller->mRefreshes[1].mSlot, 2u);
    EXPECT_EQ(callbacks, 2);
    EXPECT_FALSE(controller->GetSlot(2).mRefreshPending);

    // A slot without an instrument is passed over in the walk over all slots, not when named.
    controller->mRefreshes.clear();
    controller->GetSlot(1).instrumentId = 0;
    controller->GetSlot(1).mRefreshPending = true;
    controller->RefreshPendingSlots(0, 1, {});
    EXPECT_TRUE(controller->mRefreshes.empty());
    controller->RefreshPendingSlots(1, 1, {});
    ASSERT_EQ(controller->mRefreshes.size(), 1u);
    EXPECT_EQ(controller->mRefreshes[0].mSlot, 1u);

    // Slot numbers beyond the records refresh nothing.
    controller->mRefreshes.clear();
    controller->RefreshPendingSlots(3, 1, {});
    controller->RefreshPendingSlots(7, 1, {});
    EXPECT_TRUE(controller->mRefreshes.empty());
}

TEST(BaseControllerRefresh, FinishingAPresetLoadForgetsTheTakeoverAndNeedsThePresetBrowser)
{
    using JuceVelmoraLib::TakeoverState;
    ScopedTestMessageThread messageThread;
    auto controller = MakeController();
    controller->GetSlot(0).instrumentId = 13;
    controller->GetSlot(0).mRefreshPending = true;
    const int index = JuceVelmoraLib::MidiConfigManager::GetAssignableControllerIndex(74, 15);
    const auto pickUp = [&]
    {
        for (int context : {0, 1})
        {
            float value = 0.5f;
            controller->ComputeValueFromCC(context, 74, 15, JuceVelmoraLib::kTakeoverHook, value, 0.2f);
        }
    };

    // Other sources leave the takeover alone; slots 1 and 2 do too.
    pickUp();
    controller->RefreshPendingSlots(0, 1, {});
    EXPECT_NE(controller->GetTakeoverState(0, index), TakeoverState{});
    EXPECT_THROW(controller->RefreshPendingSlots(2, 4, {}), std::runtime_error);
    EXPECT_NE(controller->GetTakeoverState(1, index), TakeoverState{});

    controller->GetSlot(0).mRefreshPending = true;
    controller->mRefreshes.clear();
    EXPECT_THAT([&] { controller->RefreshPendingSlots(0, 4, {}); },
                testing::ThrowsMessage<std::runtime_error>("The preset Browser Controller hasn't been created yet"));
    // The refresh and the takeover reset ran before.
    EXPECT_EQ(controller->mRefreshes.size(), 1u);
    EXPECT_EQ(controller->GetTakeoverState(0, index), TakeoverState{});
    EXPECT_EQ(controller->GetTakeoverState(1, index), TakeoverState{});
}

TEST(BaseControllerRefresh, FinishingALoadOfAPartThePresetDoesNotHaveIsLogged)
{
    ScopedTestMessageThread messageThread;
    auto controller = MakeController();
    Velmora::Testing::TempFolder folder{"refreshparts"};
    auto presets = MakeTestPresetManager(*controller, folder.Path().string());
    controller->SetPresetManager(presets.get());
    presets->mCurrentParts = {JuceVelmoraLib::PresetDataId("Part", "Bank", 0)};
    struct Case
    {
        uint32_t mSlot;
        bool mLogged;
    };
    for (const Case entry : {Case{1, false}, Case{2, true}})
    {
        SCOPED_TRACE(entry.mSlot);
        LogCapture log;
        CLog::GetInstance().SetCategoryLevel("preset", CLog::kInfo);
        // Without a browser the load cannot finish; the part was looked for first.
        EXPECT_THROW(controller->RefreshPendingSlots(entry.mSlot, 4, {}), std::runtime_error);
        EXPECT_EQ(log.Contains("Cannot get instrument on slot 2 - only 1 slots availables"), entry.mLogged);
    }
    controller->SetPresetManager(nullptr);
}

// --- The MIDI assignment face ------------------------------------------------------------------

class SelectionListener : public JuceVelmoraLib::MidiConfigManager::IListener
{
public:
    void OnMidiConfigChanged() override {}
    void OnParamSelectedForMidiCCAssignment(uint32_t inParamId, bool inFlag) override
    {
        mSelections.emplace_back(inParamId, inFlag);
    }
    void OnMidiAssignmentChanged(uint32_t, int, int, bool, float, float) override {}
    void OnMidiAssignmentRangeChanged(int, int, bool, float, float) override {}
    void OnMidiAssignmentRelativeChanged(int, bool) override {}
    void OnFallbackMidiConfigChanged() override {}

    std::vector<std::pair<uint32_t, bool>> mSelections;
};

TEST(BaseControllerMidiAssignment, TheControllerIsItsOwnAssignmentManager)
{
    ScopedTestMessageThread messageThread;
    auto controller = MakeController();
    JuceVelmoraLib::IMidiAssignmentManager& manager = *controller;

    EXPECT_TRUE(manager.IsAftertouchController(128));
    EXPECT_FALSE(manager.IsAftertouchController(129));
    EXPECT_TRUE(manager.IsPitchBendController(129));
    EXPECT_FALSE(manager.IsPitchBendController(128));
    EXPECT_TRUE(manager.CheckAssignmentDimensions(16, 130));
    EXPECT_FALSE(manager.CheckAssignmentDimensions(16, 128));
    EXPECT_FALSE(manager.CheckAssignmentDimensions(15, 130));

    // Without the reserved parameters: no mode parameter, nothing selected, no identifiers.
    EXPECT_FALSE(manager.IsMidiAssignModeOn());
    manager.SetMidiAssignMode(true);
    EXPECT_EQ(manager.GetMidiAssignParamId(), kNoParamId);
    EXPECT_THROW(manager.GetParamIdMidiAssignmentChangedParamId(), std::out_of_range) << "the notice needs it";
    EXPECT_EQ(manager.GetParamIdSelectedForMidiCCAssignment(), kNoParamId);

    // The listeners still hear of a selection.
    SelectionListener listener;
    manager.AddListener(&listener);
    manager.SetParamIdSelectedForMidiCCAssignment(MakeParamId(0, 3), true);
    manager.RemoveListener(&listener);
    EXPECT_EQ(listener.mSelections, (std::vector<std::pair<uint32_t, bool>>{{MakeParamId(0, 3), true}}));
}

TEST(BaseControllerMidiAssignment, ParameterNamesComeFromTheSlotsInstrument)
{
    ScopedTestMessageThread messageThread;
    constexpr uint32_t kKey = 9025;
    InstrumentParamDescArray& table = InstrumentParamDescArray::GetInstance();
    if (table.Find(kKey) == nullptr)
    {
        ParameterDescriptors& set = table.Create(kKey);
        for (const auto& [name, localId] : {std::pair{"Cutoff", ParamId{0}}, std::pair{"Seed", kInternalParamBit}})
        {
            ParamDescriptor descriptor;
            descriptor.mName = name;
            set.AddDescriptor(std::move(descriptor), localId);
        }
    }
    auto controller = MakeController();
    controller->GetSlot(1).instrumentId = kKey;

    EXPECT_EQ(controller->GetParamName(MakeParamId(1, 0)), "Cutoff");
    EXPECT_EQ(controller->GetParamName(MakeParamId(1, 0, true)), "Seed");
    EXPECT_EQ(controller->GetParamName(MakeParamId(1, 1)), "");
    EXPECT_EQ(controller->GetParamName(MakeParamId(0, 0)), ""); // slot 0 has no instrument
    EXPECT_EQ(controller->GetParamName(MakeParamId(3, 0)), "");
    EXPECT_EQ(controller->GetParamName(kNoParamId), "");
}

} // namespace
