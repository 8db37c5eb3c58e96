// Run-time renames, the MPE settings, saving parameters to the preferences file and the unit of a
// MIDI channel.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/LumaketController.h"
#include "jucevelmoralib/src/core/Store/CatalogueSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr uint32_t kInstrument = 9172;

class ControllerSmallOps : public testing::Test
{
protected:
    static constexpr ParamId kCutoff = 0;
    static constexpr ParamId kEnabled = kInternalParamBit | 0;
    static constexpr ParamId kGlobal = kInternalParamBit | 1;
    static constexpr ParamId kNotes = kInternalParamBit | 2;
    static constexpr ParamId kSlide = kInternalParamBit | 3;
    static constexpr ParamId kZoom = kInternalParamBit | 4;
    static constexpr ParamId kTheme = kInternalParamBit | 5;
    static constexpr ParamId kWave = kInternalParamBit | 6;
    static constexpr ParamId kSample = kInternalParamBit | 7;
    static constexpr size_t kBlockSize = 32;

    ControllerSmallOps()
    {
        using namespace BehaviourFlag;
        DefineInstrument(
            kInstrument,
            {
                TestParam::Host("Cutoff").Default(0.5f),
                TestParam::Internal("MPE_Enabled").Default(0.0f),
                TestParam::Internal("MPE_GlobalChannel").Default(0.0f),
                TestParam::Internal("MPE_NoteChannelsNb").Default(1.0f),
                TestParam::Internal("MPE_SlideCC").Default(0.0f),
                TestParam::Internal("Zoom").Default(0.5f).Behaviour(kSavedInPrefFile | kOptimizeSave),
                TestParam::Internal("Theme").Default(0.25f).Behaviour(kSavedInPrefFile),
                TestParam::Internal("Wave").Default(ParamValue(nullptr, kBlockSize)),
                TestParam::Internal("Sample").Default(ParamValue(nullptr, kBlockSize)).Behaviour(kVariableSize),
            });
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), kInstrument);
        mController->mInitialized = 1;
        mController->setComponentHandler(mHandler);
    }
    ~ControllerSmallOps() override { mController->setComponentHandler(nullptr); }

    void Set(ParamId inId, float inValue)
    {
        ParamValue value(inValue);
        mController->SetParamValue(ChangeSource::kController, inId, value);
    }

    ParamInterface* Find(ParamId inId) { return BaseController::FindParameter(inId, mController->MakeSlotData(0, 0)); }
    VstParam& Cutoff() { return *mController->FindVstParam(kCutoff); }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
    Steinberg::IPtr<RecordingComponentHandler> mHandler{new RecordingComponentHandler(), false};
};

// An index past the tables, as a host with a stale count asks, is refused, not thrown at the host.
TEST_F(ControllerSmallOps, IndexesPastTheTablesAreRefused)
{
    const int32_t parameters = mController->getParameterCount();
    const int32_t units = mController->getUnitCount();
    ASSERT_GT(parameters, 0);
    for (const int32_t past : {-1, 0, 100})
    {
        Steinberg::Vst::ParameterInfo parameter{};
        EXPECT_EQ(mController->getParameterInfo(past < 0 ? past : parameters + past, parameter),
                  Steinberg::kInvalidArgument)
            << past;
        Steinberg::Vst::UnitInfo unit{};
        EXPECT_EQ(mController->getUnitInfo(past < 0 ? past : units + past, unit), Steinberg::kInvalidArgument) << past;
    }
    Steinberg::Vst::ParameterInfo last{};
    EXPECT_EQ(mController->getParameterInfo(parameters - 1, last), Steinberg::kResultOk);
}

TEST_F(ControllerSmallOps, ANewTitleAsksTheHostToRereadTheTitles)
{
    mController->SetParamName(kCutoff, "Brightness");
    mController->SetParamName(kCutoff, "Brightness");
    EXPECT_EQ(mHandler->mCalls, (std::vector<std::string>{"restart 16"}));

    // An empty name goes back to the descriptor's; internal parameters and loads ask nothing.
    mController->SetParamName(kCutoff, "");
    EXPECT_EQ(mHandler->mCalls.size(), 2u);
    Steinberg::Vst::ParameterInfo info{};
    ASSERT_EQ(mController->getParameterInfo(0, info), Steinberg::kResultOk);
    EXPECT_EQ(HostText(info.title), "Cutoff");
    mController->SetParamName(kZoom, "Scale");
    mController->mPresetLoading = true;
    mController->SetParamName(kCutoff, "Tone");
    EXPECT_EQ(mHandler->mCalls.size(), 2u);
}

// The title a mapping gives a parameter is what the host shows; the name the look-ups by name use
// stays the parameter's own.
TEST_F(ControllerSmallOps, AMappingTitleReachesTheHostButLeavesTheName)
{
    const auto hostTitles = [&]
    {
        Steinberg::Vst::ParameterInfo info{};
        EXPECT_EQ(mController->getParameterInfo(0, info), Steinberg::kResultOk);
        return HostText(info.title) + "|" + HostText(info.shortTitle);
    };
    mController->SetParamTitle(kCutoff, "A1 Cutoff");
    mController->SetParamTitle(kCutoff, "A1 Cutoff");
    EXPECT_EQ(mHandler->mCalls, (std::vector<std::string>{"restart 16"}));
    EXPECT_EQ(hostTitles(), "A1 Cutoff|A1 Cutoff");
    uint8_t flag = 0;
    int32_t items = 0;
    std::string name;
    ASSERT_TRUE(mController->GetParamInfo(kCutoff, flag, items, name));
    EXPECT_EQ(name, "Cutoff");

    // No mapping any more: the name again, told once.
    mController->SetParamTitle(kCutoff, "");
    EXPECT_EQ(hostTitles(), "Cutoff|Cutoff");
    EXPECT_EQ(mHandler->mCalls.size(), 2u);

    // Internal or unknown parameters have no host title; an uninitialised controller tells nobody.
    for (const ParamId id : {kZoom, ParamId(4711), kNoParamId})
        mController->SetParamTitle(id, "Scale");
    EXPECT_EQ(mHandler->mCalls.size(), 2u);
    mController->mInitialized = 0;
    mController->SetParamTitle(kCutoff, "B2 Cutoff");
    EXPECT_EQ(hostTitles(), "B2 Cutoff|B2 Cutoff");
    EXPECT_EQ(mHandler->mCalls.size(), 2u);
}

TEST_F(ControllerSmallOps, MpeSettingsFollowTheirParameters)
{
    struct Case
    {
        ParamId mId;
        float mValue;
        bool mChanged;
    };
    const std::vector<Case> cases = {
        {kEnabled, 0.5f, true}, {kEnabled, 0.9f, false}, {kGlobal, 0.5f, false},
        {kGlobal, 0.6f, true},  {kSlide, 0.5f, true},    {kNotes, 0.0f, true},
        {kNotes, 0.5f, true},   {kNotes, 1.0f, true},    {kCutoff, 0.9f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mId << " " << c.mValue);
        Set(c.mId, c.mValue);
        EXPECT_EQ(mController->UpdateMpeSettings(c.mId), c.mChanged);
        if (c.mId == kNotes)
        {
            EXPECT_EQ(mController->GetMpeNoteChannels(), c.mValue == 0.0f ? 1 : (c.mValue == 0.5f ? 8 : 15));
        }
    }
    EXPECT_TRUE(mController->GetMpeEnabled());
    EXPECT_EQ(mController->GetMpeGlobalChannel(), 15);
    EXPECT_EQ(mController->GetMpeSlideController(), 60);
}

TEST_F(ControllerSmallOps, MidiChannelsOfTheEventInputAreUnitsOneToSixteen)
{
    struct Case
    {
        Steinberg::Vst::MediaType mType;
        Steinberg::Vst::BusDirection mDir;
        Steinberg::int32 mBus;
        Steinberg::int32 mChannel;
        Steinberg::tresult mResult;
        Steinberg::Vst::UnitID mUnit;
    };
    using namespace Steinberg::Vst;
    for (const Case& c : {Case{kEvent, kInput, 0, 0, Steinberg::kResultTrue, 1},
                          Case{kEvent, kInput, 0, 15, Steinberg::kResultTrue, 16},
                          Case{kEvent, kInput, 0, 16, Steinberg::kResultFalse, -7},
                          Case{kEvent, kInput, 0, -1, Steinberg::kResultFalse, -7},
                          Case{kEvent, kInput, 1, 0, Steinberg::kResultFalse, -7},
                          Case{kEvent, kOutput, 0, 0, Steinberg::kResultFalse, -7},
                          Case{kAudio, kInput, 0, 0, Steinberg::kResultFalse, -7}})
    {
        UnitID unit = -7;
        EXPECT_EQ(mController->getUnitByBus(c.mType, c.mDir, c.mBus, c.mChannel, unit), c.mResult);
        EXPECT_EQ(unit, c.mUnit);
    }
}

TEST_F(ControllerSmallOps, AnOptimisedFloatBackAtItsDefaultLeavesThePreferencesFile)
{
    Velmora::Testing::TempFolder folder;
    Preferences& preferences = mController->GetSlot(0).mPreferences;
    preferences.SetPreferencesFolder(folder.Path().string());
    const auto fileText = [&]
    {
        std::ifstream file(preferences.GetPreferencesFile());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };

    Set(kZoom, 0.75f);
    ASSERT_TRUE(mController->SaveParamsToPreferences(0));
    EXPECT_NE(fileText().find("Zoom"), std::string::npos);
    EXPECT_NE(fileText().find("Theme"), std::string::npos);

    Set(kZoom, 0.5f);
    ASSERT_TRUE(mController->SaveParamsToPreferences(0));
    EXPECT_EQ(fileText().find("Zoom"), std::string::npos);
    // A float without "optimizesave" is kept at its default.
    EXPECT_NE(fileText().find("Theme"), std::string::npos);

    // One parameter by identifier is written whatever its flags.
    ASSERT_TRUE(mController->SaveParamsToPreferences(0, kZoom));
    EXPECT_NE(fileText().find("Zoom"), std::string::npos);
    // A slot without an instrument saves nothing and succeeds.
    EXPECT_TRUE(mController->SaveParamsToPreferences(1));
}

TEST_F(ControllerSmallOps, MappingAndUnitEditsReachTheParameterAndItsDescriptor)
{
    // The instrument's descriptors live for the whole process: the edits are undone at the end, so
    // that a later controller shows the host the units first defined.
    struct Restore
    {
        TestController& mController;
        struct Saved
        {
            ParamId mId;
            MappingTools::PotardMappingVariant mMapping;
            std::string mUnit;
        };
        std::vector<Saved> mSaved;
        ~Restore()
        {
            for (const Saved& saved : mSaved)
            {
                mController.SetParamMapping(saved.mId, saved.mMapping);
                mController.SetParamUnit(saved.mId, saved.mUnit);
            }
        }
    } restore{*mController, {}};
    for (const ParamId id : {kCutoff, kZoom, kTheme})
    {
        const ParamDescriptor& descriptor = mController->GetParamDescriptor(id);
        restore.mSaved.push_back({id, descriptor.mMapping, descriptor.mUnit.Get()});
    }

    MappingTools::PotardMappingVariant mapping;
    mapping.SetRange(20.0f, 20000.0f);
    mController->SetParamMapping(kCutoff, mapping);
    EXPECT_EQ(Cutoff().GetMapping().GetMax(), 20000.0f);
    EXPECT_EQ(mController->GetParamDescriptor(kCutoff).mMapping.GetMax(), 20000.0f);

    // The parameter's own record handed back: the parameter lets its old record go, and the
    // descriptor must still get the values, not what is left of the record.
    MappingTools::PotardMappingVariant narrower;
    narrower.SetRange(30.0f, 3000.0f);
    mController->SetParamMapping(kCutoff, narrower);
    mController->SetParamMapping(kCutoff, Cutoff().GetMapping());
    EXPECT_EQ(Cutoff().GetMapping().GetMax(), 3000.0f);
    EXPECT_EQ(mController->GetParamDescriptor(kCutoff).mMapping.GetMin(), 30.0f);
    EXPECT_EQ(mController->GetParamDescriptor(kCutoff).mMapping.GetMax(), 3000.0f);

    // An internal parameter has no mapping of its own; its descriptor still takes the record.
    mController->SetParamMapping(kZoom, mapping);
    EXPECT_EQ(mController->GetParamDescriptor(kZoom).mMapping.GetMin(), 20.0f);

    // The host keeps the units it was shown; our unit text and the descriptor's change.
    mController->SetParamUnit(kCutoff, "Hz");
    EXPECT_EQ(Cutoff().GetUnit(), "Hz");
    EXPECT_EQ(HostText(Cutoff().GetHostInfo().units), "");
    EXPECT_EQ(mController->GetParamDescriptor(kCutoff).mUnit, "Hz");
    mController->SetParamUnit(kTheme, "%");
    EXPECT_EQ(dynamic_cast<BaseParameter*>(Find(kTheme))->GetUnit(), "%");
    EXPECT_EQ(mController->GetParamDescriptor(kTheme).mUnit, "%");

    // An identifier beyond the slots edits the fallback descriptor; a live descriptor is untouched.
    const ParamId beyond = MakeParamIdFromLocal(7, 0);
    mController->SetParamUnit(beyond, "dB");
    EXPECT_EQ(mController->GetParamDescriptor(beyond).mUnit, "dB");
    EXPECT_EQ(mController->GetParamDescriptor(kCutoff).mUnit, "Hz");
}

// A description edit of the default changes what the parameter resets to; the host keeps the
// default it was given when the parameter was made.
TEST_F(ControllerSmallOps, ANewDefaultIsTheParametersAndTheHostKeepsTheOneItWasGiven)
{
    const auto hostDefault = [&]
    {
        Steinberg::Vst::ParameterInfo info{};
        EXPECT_EQ(mController->getParameterInfo(0, info), Steinberg::kResultOk);
        return info.defaultNormalizedValue;
    };
    mController->SetParamDefault(kCutoff, 0.25f);
    EXPECT_FLOAT_EQ(Cutoff().GetDefault(), 0.25f);
    EXPECT_DOUBLE_EQ(hostDefault(), 0.5);
    mController->SetParamDefault(kZoom, 0.75f);
    EXPECT_FLOAT_EQ(dynamic_cast<BaseParameter*>(Find(kZoom))->GetDefault(), 0.75f);

    // Unknown identifiers change nothing.
    for (const ParamId id : {ParamId(4711), kNoParamId})
        mController->SetParamDefault(id, 0.1f);
    EXPECT_FLOAT_EQ(Cutoff().GetDefault(), 0.25f);
    EXPECT_DOUBLE_EQ(hostDefault(), 0.5);
}

TEST_F(ControllerSmallOps, APresetValueIsTakenOnlyWhenItsKindAndSizeSuit)
{
    const auto block = [](size_t inSize) { return ParamValue(nullptr, inSize); };
    struct Case
    {
        const char* mWhat;
        ParamId mId;
        ParamValue mValue;
        bool mTaken;
    };
    std::vector<Case> cases;
    cases.push_back({"block too long", kWave, block(kBlockSize + 8), false});
    cases.push_back({"block that fits", kWave, block(kBlockSize), true});
    cases.push_back({"variable size", kSample, block(kBlockSize + 8), true});
    cases.push_back({"float for data", kWave, ParamValue(0.5f), false});
    cases.push_back({"data for float", kCutoff, block(4), false});
    cases.push_back({"float", kCutoff, ParamValue(0.25f), true});
    cases.push_back({"no parameter", kInternalParamBit | 99, ParamValue(0.25f), false});
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const ParamDescriptor& descriptor =
            mController->GetParamDescriptor(c.mId == (kInternalParamBit | 99) ? kTheme : c.mId);
        const ParamValue sent = c.mValue;
        if (ParamInterface* parameter = Find(c.mId))
            parameter->SetChanged(false);
        mHandler->mCalls.clear();
        EXPECT_EQ(BaseController::SetCompatibleParamValue(mController->MakeSlotData(0, 0), descriptor,
                                                          ChangeSource::kPresetLoading, c.mId, std::move(c.mValue)),
                  c.mTaken);
        if (c.mTaken)
        {
            EXPECT_TRUE(c.mValue.IsFloat());
            EXPECT_EQ(c.mValue.GetSize(), sizeof(float));
            EXPECT_TRUE(Find(c.mId)->GetValue() == sent);
            EXPECT_TRUE(Find(c.mId)->IsChanged());
        }
        else
        {
            // A refused value stays with the caller.
            EXPECT_TRUE(c.mValue == sent);
        }
    }
    // The host is not told here: the pending mark announces it later.
    EXPECT_TRUE(mHandler->mCalls.empty());
}

TEST_F(ControllerSmallOps, ThePresetBrowserIsHandedToThePresetManager)
{
    using namespace JuceVelmoraLib;
    Velmora::Testing::TempFolder folder;
    const std::string database = (folder / "presets.db").string();
    mController->CreatePresetBrowser(database, {"Lead"}, false); // no preset manager: nothing
    EXPECT_FALSE(std::filesystem::exists(database));

    IPresetManager manager;
    mController->SetPresetManager(&manager);
    mController->CreatePresetBrowser(database, {"Lead", "Pad"}, false);
    PresetBrowserController* browser = manager.GetPresetBrowserController();
    EXPECT_EQ(dynamic_cast<LumaketController*>(browser), nullptr);
    EXPECT_EQ(browser->GetDatabasePath(), database);
    EXPECT_EQ(browser->GetInstrumentNames(), (std::vector<std::string>{"Lead", "Pad"}));
    EXPECT_EQ(browser->GetPresetManager(), &manager);
    // A test program populates in place: the database is ready and no task or flag is left.
    EXPECT_FALSE(browser->IsPopulationStarted());
    ASSERT_NE(browser->GetModel(), nullptr);
    EXPECT_FALSE(browser->HasPopulationTask());
    EXPECT_FALSE(browser->IsPopulating());
    EXPECT_FALSE(browser->IsWaitingForDatabaseUpdate());
    EXPECT_EQ(browser->GetTimerInterval(), 0);

    // The store flag picks the store's controller, which replaces the previous one.
    const std::string store = (folder / "store.db").string();
    mController->CreatePresetBrowser(store, {}, true);
    EXPECT_NE(dynamic_cast<LumaketController*>(manager.GetPresetBrowserController()), nullptr);
    EXPECT_EQ(manager.GetPresetBrowserController()->GetDatabasePath(), store);

    // Without instruments the browser keeps no database.
    mController->CreatePresetBrowser("", {}, false);
    EXPECT_EQ(manager.GetPresetBrowserController()->GetModel(), nullptr);
    mController->SetPresetManager(nullptr);
}

} // namespace

namespace {

// A catalogue source that hands over what it was given and counts how often it was read.
class FakeCatalogueSource : public JuceVelmoraLib::ICatalogueSource
{
public:
    FakeCatalogueSource(std::optional<std::vector<JuceVelmoraLib::PresetPackInfo>> inPacks, int& ioReads)
        : mPacks(std::move(inPacks)), mReads(ioReads)
    {
    }
    std::optional<std::vector<JuceVelmoraLib::PresetPackInfo>> ReadCatalogue() override
    {
        ++mReads;
        return mPacks;
    }
    std::filesystem::path GetIconsRoot() const override { return "/catalogue/icons"; }

private:
    std::optional<std::vector<JuceVelmoraLib::PresetPackInfo>> mPacks;
    int& mReads;
};

class CatalogueController : public TestController
{
public:
    std::optional<std::vector<JuceVelmoraLib::PresetPackInfo>> mPacks;
    bool mHasSource = false;
    int mReads = 0;

protected:
    std::unique_ptr<JuceVelmoraLib::ICatalogueSource> CreateCatalogueSource() override
    {
        if (!mHasSource)
            return BaseController::CreateCatalogueSource();
        return std::make_unique<FakeCatalogueSource>(mPacks, mReads);
    }
};

JuceVelmoraLib::PresetPackInfo Pack(int32_t inId, const std::string& inName)
{
    JuceVelmoraLib::PresetPackInfo pack;
    pack.product_id = inId;
    pack.name = inName;
    pack.price = "$10";
    pack.base_price = "$10";
    pack.hash = JuceVelmoraLib::ComputePackHash(pack);
    return pack;
}

TEST_F(ControllerSmallOps, TheCatalogueRefreshReadsTheHooksSourceIntoTheStore)
{
    using namespace JuceVelmoraLib;
    Velmora::Testing::TempFolder folder;
    Steinberg::IPtr<CatalogueController> controller = MakeController<CatalogueController>();
    IPresetManager manager;
    controller->SetPresetManager(&manager);
    controller->UpdatePurchasablePacks(); // no browser at all: nothing

    // A plain browser is no store: the source is not even read.
    controller->mHasSource = true;
    controller->mPacks = std::vector<PresetPackInfo>{Pack(1, "Alpha")};
    controller->CreatePresetBrowser((folder / "plain.db").string(), {"Lead"}, false);
    controller->UpdatePurchasablePacks();
    EXPECT_EQ(controller->mReads, 0);

    controller->CreatePresetBrowser((folder / "store.db").string(), {"Lead"}, true);
    auto* store = dynamic_cast<LumaketController*>(manager.GetPresetBrowserController());
    ASSERT_NE(store, nullptr);
    // The default hook reads the user data folder's catalogue: none there, nothing changes; one
    // there reaches the store.
    controller->mHasSource = false;
    const std::filesystem::path storeFolder = LocalCatalogueSource::DefaultStoreFolder();
    ASSERT_FALSE(storeFolder.empty());
    std::filesystem::remove_all(storeFolder);
    controller->UpdatePurchasablePacks();
    EXPECT_TRUE(store->GetShortInfoTable().empty());
    std::filesystem::create_directories(storeFolder);
    std::ofstream(storeFolder / "catalogue.json")
        << R"({"packs": [{"product_id": 7, "name": "Local", "price": "$1", "base_price": "$1"}]})";
    controller->UpdatePurchasablePacks();
    EXPECT_EQ(store->GetShortInfoTable().count("Local"), 1u);
    EXPECT_EQ(store->GetIconsRoot(), storeFolder / "icons");
    std::filesystem::remove_all(storeFolder);

    controller->mHasSource = true;
    controller->mPacks = std::vector<PresetPackInfo>{Pack(1, "Alpha"), Pack(2, "Beta")};
    controller->UpdatePurchasablePacks();
    EXPECT_EQ(controller->mReads, 1);
    EXPECT_EQ(store->GetShortInfoTable().size(), 2u);
    EXPECT_EQ(store->GetIconsRoot(), std::filesystem::path("/catalogue/icons"));

    // A source that refuses its catalogue leaves the tables as they were.
    controller->mPacks.reset();
    controller->UpdatePurchasablePacks();
    EXPECT_EQ(controller->mReads, 2);
    EXPECT_EQ(store->GetShortInfoTable().size(), 2u);

    // The store's own timers go through the browser's driver; without one nothing is driven.
    std::vector<std::pair<int, int>> driven;
    store->SetTimerDriver([&](int inId, int inInterval) { driven.emplace_back(inId, inInterval); });
    store->DriveTimer(5, 1000);
    store->DriveTimer(5, 0);
    EXPECT_EQ(driven, (std::vector<std::pair<int, int>>{{5, 1000}, {5, 0}}));
    store->SetTimerDriver({});
    store->DriveTimer(1, 20);
    EXPECT_EQ(driven.size(), 2u);
    controller->SetPresetManager(nullptr);
}

} // namespace
