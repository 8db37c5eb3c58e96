// A part's instrument switch: the same key reloads nothing, key 0 empties the slot, a parameter
// file is parsed once for every instance, the user's MIDI configuration comes first, and the
// parameter-name export writes well-formed XML.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "GUI/JucedUIBuilder.h"
#include "Macros/ParamMappingMgr.h"
#include "Params/InstrumentTable.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"
#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"

#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

// Keys of the product table that no other test defines.
constexpr uint32_t kSameKey = 88;
constexpr uint32_t kParsedKey = 89;
constexpr uint32_t kWorkerKey = 90;
constexpr uint32_t kMidiKey = 93;
constexpr uint32_t kExportKey = 94;
constexpr uint32_t kExportInstrument = 9493;
constexpr uint32_t kLiveSwitchKey = 91;
constexpr uint32_t kLoadSwitchKey = 92;

void Write(const std::filesystem::path& inPath, const std::string& inText)
{
    std::filesystem::create_directories(inPath.parent_path());
    std::ofstream(inPath) << inText;
}

class SlotInstrument : public testing::Test
{
protected:
    SlotInstrument() { Resources::GetInstance().AddNewResourcesPath(mFolder.Path().string()); }

    // The instrument's parameter file in the resource folders, over the processor "PartSynth"; its path.
    std::filesystem::path WriteParamFile(uint32_t inKey)
    {
        ProcessorDescriptors& processors = ProcessorDescriptors::GetInstance();
        if (!processors.HasInstanceName("PartSynth"))
            processors.Add("/engines/libpartsynth.so", "PartSynth", true);
        const auto path = mFolder.Path() / (GetInstrumentNameFromKey(inKey, true) + ".xml");
        Write(path, R"(<rootnode version="1.0.0"><vst><param name="Volume" processor_instance="PartSynth" )"
                    R"(processor_paramname="Volume" defaultvalnorm="0.5"/></vst><internal/></rootnode>)");
        return path;
    }

    void GiveSlot(uint32_t inSlot, uint32_t inKey, uint8_t inTableSet = 0)
    {
        SlotData data = mController->MakeSlotData(inSlot, inTableSet);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(inTableSet), inKey);
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
    Velmora::Testing::TempFolder mFolder{"slotinstrument"};
    Velmora::Testing::LogCapture mLog;
};

} // namespace

TEST_F(SlotInstrument, TheSameKeyReloadsNothingAndKeyZeroEmptiesTheSlot)
{
    DefineInstrument(kSameKey, {TestParam::Host("Cutoff"), TestParam::Internal("Hidden")});
    GiveSlot(1, kSameKey);
    SlotRecord& slot = mController->GetSlot(1);
    ASSERT_EQ(slot.instrumentId.Load(), kSameKey);
    ASSERT_FALSE(slot.mHostParameters.empty());
    const VstParam* before = slot.mHostParameters.front().get();

    mController->SetSlotInstrument(1, kSameKey);
    EXPECT_EQ(slot.instrumentId.Load(), kSameKey);
    ASSERT_FALSE(slot.mHostParameters.empty());
    EXPECT_EQ(slot.mHostParameters.front().get(), before) << "the parameters stay";
    EXPECT_FALSE(
        mController->GetPerformanceManager().FindMeasure("Reload params " + GetInstrumentNameFromKey(kSameKey, true)));

    mController->SetSlotInstrument(1, 0);
    EXPECT_TRUE(mController->GetPerformanceManager().FindMeasure("Reload params "));
    EXPECT_EQ(slot.instrumentId.Load(), 0u);
    EXPECT_TRUE(slot.mHostParameters.empty());
    EXPECT_TRUE(slot.mInternalParameters.empty());
    EXPECT_TRUE(slot.mActions.mActions.empty());

    // Slot 0 and slots beyond the parts are not switched here.
    mController->SetSlotInstrument(3, kSameKey);
    mController->SetSlotInstrument(0, 0);
}

// The exchange of a part's parameter sets on its own: it leaves the loading set's parameters
// live and the loading set empty; slot 0 and slots beyond the parts keep theirs.
TEST_F(SlotInstrument, TheControllerExchangesAPartsParameterSetsAndNoOtherSlots)
{
    DefineInstrument(kSameKey, {TestParam::Host("Cutoff"), TestParam::Internal("Hidden")});
    DefineInstrument(kParsedKey, {TestParam::Host("Drive"), TestParam::Host("Tone"), TestParam::Internal("Mode")});
    for (const uint32_t slot : {0u, 1u})
    {
        GiveSlot(slot, kSameKey, 0);
        GiveSlot(slot, kParsedKey, 1);
    }
    SlotRecord& live = mController->GetSlot(1, 0);
    SlotRecord& loading = mController->GetSlot(1, 1);
    ASSERT_EQ(loading.mHostParameters.size(), 2u);
    const VstParam* loaded = loading.mHostParameters.front().get();
    const size_t loadedInternal = loading.mInternalParameters.size();
    const size_t slot0Internal = mController->GetSlot(0, 0).mInternalParameters.size();

    for (const uint32_t slot : {0u, 3u})
        mController->SwapSlotParamSets(slot);
    EXPECT_EQ(live.mHostParameters.size(), 1u);
    EXPECT_EQ(mController->GetSlot(0, 0).mInternalParameters.size(), slot0Internal);

    loading.mActionsAtExchange = "Loaded";
    mController->SwapSlotParamSets(1);
    EXPECT_FALSE(loading.mActionsAtExchange) << "what a load left was for the tables that went live";
    ASSERT_EQ(live.mHostParameters.size(), 2u);
    EXPECT_EQ(live.mHostParameters.front().get(), loaded);
    EXPECT_EQ(live.mInternalParameters.size(), loadedInternal);
    EXPECT_TRUE(loading.mHostParameters.empty());
    EXPECT_TRUE(loading.mInternalParameters.empty());
}

TEST_F(SlotInstrument, AParameterFileIsParsedOnceForEveryInstance)
{
    const auto path = WriteParamFile(kParsedKey);

    const auto [parsed, found] = mController->LoadInstrumentParamFile(kParsedKey);
    ASSERT_TRUE(parsed) << found << "\n" << testing::PrintToString(mLog.Messages());
    EXPECT_EQ(std::filesystem::canonical(found), std::filesystem::canonical(path));

    // The file cannot be read any more, yet a second instance gets the parsed description.
    Write(path, "not a description");
    Steinberg::IPtr<TestController> second = MakeController();
    EXPECT_TRUE(second->LoadInstrumentParamFile(kParsedKey).first);
    EXPECT_FALSE(mLog.Contains("has not been parsed correctly"));

    EXPECT_EQ(mController->LoadInstrumentParamFile(0), (std::pair<bool, std::string>{false, ""}));
    EXPECT_FALSE(mController->LoadInstrumentParameterFile(kMidiKey)) << "no file for that instrument";
}

TEST_F(SlotInstrument, ThreadASwitchOnTheLoadersWorkerLeavesTheMappingsToTheMessageThread)
{
    ASSERT_FALSE(GetInstrumentNameFromKey(kWorkerKey, true).empty());
    WriteParamFile(kWorkerKey);
    std::unique_ptr<JuceVelmoraLib::PresetManager> presets =
        MakeTestPresetManager(*mController, mFolder.Path().string());
    mController->SetPresetManager(presets.get());
    presets->GetLoadState().mState = JuceVelmoraLib::PresetLoadState::kLoadingIntoSecondSet;
    const MappingSet& staging = mController->GetParamMappingMgr().GetMappingSet(ParamMappingMgr::kStagingOffset + 1);

    // As the loader's worker does in a load's first step: the loading set is its own.
    std::thread worker(
        [&]
        {
            const JuceVelmoraLib::ScopedPresetLoaderMark mark;
            mController->SetSlotInstrument(1, kWorkerKey);
        });
    worker.join();
    EXPECT_EQ(mController->GetSlot(1, 1).instrumentId.Load(), kWorkerKey);
    EXPECT_FALSE(mController->GetSlot(1, 1).mHostParameters.empty()) << "the loading set's parameters are made there";
    EXPECT_EQ(staging.instrument, 0u) << "the mappings wait for the message thread";

    ASSERT_TRUE(PumpMessagesUntil([&] { return staging.instrument == kWorkerKey; }));
    presets->GetLoadState().mState = 0;
    mController->SetPresetManager(nullptr);
}

// A part's new instrument brings its own mappings, built aside: they take over at once when the live
// set switches, and at the table exchange when a load switches the loading set.
TEST_F(SlotInstrument, ThreadTheMappingsOfAPartsNewInstrumentTakeOverWithItsParameters)
{
    WriteParamFile(kLiveSwitchKey);
    WriteParamFile(kLoadSwitchKey);
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    mController->SetSlotInstrument(1, kLiveSwitchKey);
    EXPECT_EQ(mappings.GetMappingSet(1).instrument, kLiveSwitchKey);
    EXPECT_FALSE(mController->GetSlot(1).mMappingExchangePending);

    std::unique_ptr<JuceVelmoraLib::PresetManager> presets =
        MakeTestPresetManager(*mController, mFolder.Path().string());
    mController->SetPresetManager(presets.get());
    presets->GetLoadState().mState = JuceVelmoraLib::PresetLoadState::kLoadingIntoSecondSet;
    std::thread worker(
        [&]
        {
            const JuceVelmoraLib::ScopedPresetLoaderMark mark;
            mController->SetSlotInstrument(1, kLoadSwitchKey);
        });
    worker.join();
    ASSERT_TRUE(PumpMessagesUntil([&] { return mController->GetSlot(1, 1).mMappingExchangePending; }));
    EXPECT_EQ(mappings.GetMappingSet(ParamMappingMgr::kStagingOffset + 1).instrument, kLoadSwitchKey);
    EXPECT_EQ(mappings.GetMappingSet(1).instrument, kLiveSwitchKey) << "the live parameters are still the old ones";
    presets->GetLoadState().mState = 0;

    mController->SwapLoadedSlotTables(1);
    EXPECT_EQ(mController->GetSlot(1).instrumentId.Load(), kLoadSwitchKey);
    EXPECT_EQ(mappings.GetMappingSet(1).instrument, kLoadSwitchKey);
    EXPECT_FALSE(mController->GetSlot(1).mMappingExchangePending);
    EXPECT_FALSE(mController->GetSlot(1, 1).mMappingExchangePending);
    mController->SetPresetManager(nullptr);
}

TEST_F(SlotInstrument, TheUsersMidiConfigurationComesFirst)
{
    DefineInstrument(kMidiKey, {TestParam::Host("Cutoff")});
    const std::string name = GetInstrumentNameFromKey(kMidiKey, true);
    const std::string folder = BaseController::InstrumentUserFolder(name);
    std::filesystem::remove_all(folder);
    const std::string config = R"(<rootnode><midiconfig name="Mine"/></rootnode>)";
    Write(folder + "/tmp/plugin.prefmidi.xml", config);

    mController->SetSlotInstrument(1, kMidiKey);
    SlotRecord& slot = mController->GetSlot(1);
    EXPECT_EQ(slot.mMidiConfigFile, folder + "/tmp/plugin.prefmidi.xml");
    EXPECT_TRUE(slot.mMidiConfigIsUsers);
    EXPECT_NE(slot.mMidiConfig, nullptr);
    EXPECT_EQ(slot.mPreferences.GetPreferencesFile(), folder + "/tmp/plugin.pref.xml");

    // Only the instrument's own file: it is not the user's.
    std::filesystem::remove(folder + "/tmp/plugin.prefmidi.xml");
    Write(folder + "/resources/plugin.prefmidi.xml", config);
    mController->SetSlotInstrument(1, 0);
    mController->SetSlotInstrument(1, kMidiKey);
    EXPECT_EQ(slot.mMidiConfigFile, folder + "/resources/plugin.prefmidi.xml");
    EXPECT_FALSE(slot.mMidiConfigIsUsers);
    std::filesystem::remove_all(folder);
}

TEST_F(SlotInstrument, ParameterNamesAreExportedAsWellFormedXml)
{
    DefineInstrument(kExportInstrument, {TestParam::Host("Say \"hi\"").Display("a < b & c"), TestParam::Host("Plain"),
                                         TestParam::Internal("It's")});
    GiveSlot(1, kExportInstrument);
    const auto path = mFolder.Path() / "names.xml";
    EXPECT_FALSE(mController->ExportParamNames(path.string(), 3));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(mController->ExportParamNames((mFolder.Path() / "no" / "names.xml").string(), 1));

    ASSERT_TRUE(mController->ExportParamNames(path.string(), 1));
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    const auto document = xml_tools::ParseString(text.str());
    const auto* root = document.GetFirstElement();
    ASSERT_NE(root, nullptr);
    const auto* vst = root->first_node("vst");
    ASSERT_NE(vst, nullptr);
    const auto* first = vst->first_node("param");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(xml_tools::ValueOf(*first->first_attribute("name")), "Say \"hi\"");
    EXPECT_EQ(xml_tools::ValueOf(*first->first_attribute("display_name")), "a < b & c");
    const auto* internal = root->first_node("internal");
    ASSERT_NE(internal, nullptr);
    ASSERT_NE(internal->first_node("param"), nullptr);
    EXPECT_EQ(xml_tools::ValueOf(*internal->first_node("param")->first_attribute("name")), "It's");
    EXPECT_EQ(text.str().rfind("<rootnode>\n<vst>\n<param name=\"Say &quot;hi&quot;\"", 0), 0u);

    // Without a path: the instrument's name on the desktop, or in the per-user folder without one.
    DefineInstrument(kExportKey, {TestParam::Host("Level")});
    GiveSlot(2, kExportKey);
    const std::string named =
        JucedUIBuilder::DeveloperOutputFolder() + "/" + GetInstrumentNameFromKey(kExportKey, true) + "_ParamNames.xml";
    std::filesystem::remove(named);
    ASSERT_TRUE(mController->ExportParamNames("", 2));
    EXPECT_TRUE(std::filesystem::exists(named)) << named;
    std::filesystem::remove(named);
}
