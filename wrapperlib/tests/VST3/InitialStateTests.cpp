// The instrument's first state: preference values, the slots' active flags, the controller's
// listening to its own parameters, the MIDI controller choice, the accessibility file, and the
// application of a record as the instrument's state.

#include "StateFixture.h"

#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

class InitialState : public StateFixture
{
public:
    Preferences& SlotPreferences() { return mController->mSlotTables.Live()[0].mPreferences; }
    std::string ReadFile(const std::filesystem::path& inPath)
    {
        std::ifstream file(inPath, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void WriteFile(const std::string& inPath, const std::string& inText)
    {
        std::filesystem::create_directories(std::filesystem::path(inPath).parent_path());
        std::ofstream(inPath, std::ios::binary) << inText;
    }
};

TEST_F(InitialState, APreferenceReachesOnlyParametersThatKeepPerSlotValuesAndFit)
{
    SlotPreferences().SetFloatPref("Theme", 0.75f);
    SlotPreferences().SetFloatPref("Plain", 0.75f);   // not kept in the preferences
    SlotPreferences().SetFloatPref("Unknown", 0.75f); // no such parameter
    SlotPreferences().SetFloatPref("Pattern", 0.75f); // a float for a data parameter
    const std::vector<uint8_t> tooLong(StateInstance::kPatternSize + 1, 7);
    SlotPreferences().SetDataPref("Pattern", tooLong.data(), tooLong.size());

    mController->ApplyPreferenceValues(0);
    EXPECT_FLOAT_EQ(Value(kTheme), 0.75f);
    EXPECT_FLOAT_EQ(Value(kPlain), 0.25f);
    size_t size = 0;
    mController->GetParamData(kPattern, size);
    EXPECT_EQ(size, StateInstance::kPatternSize) << "the oversized block was refused";

    const std::vector<uint8_t> fits(StateInstance::kPatternSize, 9);
    SlotPreferences().SetDataPref("Pattern", fits.data(), fits.size());
    mController->ApplyPreferenceValues(0);
    const auto* bytes = static_cast<const uint8_t*>(mController->GetParamData(kPattern, size));
    ASSERT_EQ(size, fits.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), fits);
}

TEST_F(InitialState, AMidiChannelPreferenceSelectsTheChannelWithinTheItems)
{
    const struct
    {
        float mValue;
        int32_t mChannel;
    } cases[] = {{0.5f, 8},
                 {1.0f, 15},
                 {0.0f, 0},
                 {0.03f, 0},
                 {0.99f, 15},
                 // A damaged preferences file: the value still points to one end of the items.
                 {1.0e9f, 15},
                 {std::numeric_limits<float>::infinity(), 15},
                 {-1.0e9f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
    {
        SlotPreferences().SetFloatPref("MIDI Channel", c.mValue);
        mController->ApplyPreferenceValues(0);
        EXPECT_EQ(mController->GetSelectedMidiChannel(), c.mChannel) << c.mValue;
    }
}

TEST_F(InitialState, AnEmptySlotIsSkippedAndASlotBeyondTheRecordsThrows)
{
    mController->ApplyPreferenceValues(1);
    EXPECT_THROW(mController->ApplyPreferenceValues(IParametersModifier::mSlotNb), std::out_of_range);
}

TEST_F(InitialState, SlotActiveFollowsTheInstrumentKeyAndIsLogged)
{
    Velmora::Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("audio_engine", CLog::kDebug);
    mController->SetSlotActive(1, 7);
    mController->SetSlotActive(2, 7);
    EXPECT_FLOAT_EQ(Value(kSlotActive1), 1.0f);
    EXPECT_FLOAT_EQ(Value(kSlotActive2), 1.0f);
    mController->SetSlotActive(2, 0);
    EXPECT_FLOAT_EQ(Value(kSlotActive2), 0.0f);
    EXPECT_FLOAT_EQ(Value(kSlotActive1), 1.0f);
    EXPECT_TRUE(log.Contains("[Controller] set param SlotActive to 0 on slot 2"));
}

TEST_F(InitialState, TheControllerListensOnceToItsReservedParametersThatExist)
{
    mController->SetUpSelfListening();
    const size_t registered = mController->GetRegistrationCount();
    mController->SetUpSelfListening();
    EXPECT_EQ(mController->GetRegistrationCount(), registered) << "a second pass registers nothing twice";

    ParamListenerRegistry& registry = mController->GetParamListenerRegistry();
    for (const ParamId id : {kMidiChannel, kMidiController, kAccessibility, kSlotActive1, kSlotActive2})
    {
        const auto* entry = registry.FindEntry(id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_TRUE(entry->Contains(mController.get())) << id;
    }
    // The run of "SlotActive1" holds two identifiers; nothing past the run is registered.
    EXPECT_EQ(mController->GetRegistryOf(kSlotActive2 + 1), nullptr);
    EXPECT_EQ(mController->GetRegistryOf(kLevel), nullptr) << "not a reserved parameter";
}

TEST_F(InitialState, TheMidiControllerIsChosenAmongDevicesStoredAndGenericNames)
{
    const struct
    {
        const char* mCase;
        std::vector<std::string> mDevices;
        std::string mStored;
        std::string mCurrent;
        std::string mChosen;
        // The item selected; -1 leaves the parameter as it was.
        int mItem;
    } cases[] = {
        {"no device, generic name kept", {}, "Generic 9 Knobs", "", "Generic 9 Knobs", 1},
        {"no device, hardware name", {}, "SorVik mk3", "", "Generic MIDI Controller", 0},
        {"no device, nothing stored", {}, "", "", "Generic MIDI Controller", 0},
        {"one device", {"PemBrin 3"}, "Generic 9 Knobs", "", "PemBrin 3", 4},
        {"two devices, stored", {"SorVik mk3", "PemBrin 3"}, "x", "SorVik mkII", "SorVik mkII", 3},
        {"two devices, none stored", {"SorVik mk3", "PemBrin 3"}, "", "SorVik mkII", "SorVik mk3", 2},
        {"not an item", {"Other Keys"}, "", "", "Other Keys", -1},
    };
    for (const auto& c : cases)
    {
        OutputMidiManager::Seams seams;
        seams.mDevices = [devices = c.mDevices] { return devices; };
        auto manager = std::make_unique<OutputMidiManager>(MidiRPN::Unsigned14Bit, std::move(seams));
        // Each device is a described controller's output.
        for (const std::string& device : c.mDevices)
        {
            MidiControllerDesc description;
            description.mName = device;
            description.mOutputNames = {device};
            manager->AddController(std::move(description));
        }
        manager->SetCurrentControllerName(c.mCurrent);
        mController->SetMidiOutputManager(std::move(manager));
        SlotPreferences().SetStringPref("MidiController", c.mStored);
        Set(kMidiController, 0.5f);

        EXPECT_EQ(mController->ChooseMidiController(), std::optional<std::string>(c.mChosen)) << c.mCase;
        EXPECT_FLOAT_EQ(Value(kMidiController), c.mItem < 0 ? 0.5f : ControllerItemValue(static_cast<size_t>(c.mItem)))
            << c.mCase;
    }
    mController->SetMidiOutputManager(nullptr);
    SlotPreferences().SetStringPref("MidiController", "Generic 9 Knobs");
    EXPECT_EQ(mController->ChooseMidiController(), std::optional<std::string>("Generic 9 Knobs"))
        << "without a MIDI output manager no device is connected";
}

TEST_F(InitialState, TheAccessibilityFileDecidesAndIsWrittenWhenMissing)
{
    const std::string& path = mController->GetAccessibilityStatePath();
    const struct
    {
        const char* mText;
        float mValue;
    } files[] = {{"1", 1.0f}, {"1\nmore", 1.0f}, {"1\r", 0.0f}, {"0", 0.0f}, {"", 0.0f}, {" 1", 0.0f}};
    for (const auto& f : files)
    {
        WriteFile(path, f.mText);
        Set(kAccessibility, 0.5f);
        mController->SetUpAccessibility();
        EXPECT_FLOAT_EQ(Value(kAccessibility), f.mValue) << '"' << f.mText << '"';
        EXPECT_EQ(BaseController::IsAccessibilityEnabled(), f.mValue == 1.0f) << '"' << f.mText << '"';
    }

    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    Set(kAccessibility, 1.0f);
    mController->SetUpAccessibility();
    EXPECT_EQ(ReadFile(path), "1") << "created, folder included, with no line end";
    EXPECT_TRUE(BaseController::IsAccessibilityEnabled());

    std::filesystem::remove(path);
    Set(kAccessibility, 0.0f);
    mController->SetUpAccessibility();
    EXPECT_EQ(ReadFile(path), "0");
    EXPECT_FALSE(BaseController::IsAccessibilityEnabled());
}

TEST_F(InitialState, AnUnwritableAccessibilityFileStillSetsTheFlag)
{
    mController->mAccessibilityState.SetPath((mFolder / "plain-file" / "AccessibilityState.txt").string());
    std::ofstream(mFolder / "plain-file") << "a file where the folder should be";
    mController->SaveAccessibilityState(true);
    EXPECT_TRUE(BaseController::IsAccessibilityEnabled());
    mController->SaveAccessibilityState(false);
    EXPECT_FALSE(BaseController::IsAccessibilityEnabled());
}

//--- Applying a record as the instrument's state.

class ApplyState : public StateFixture
{
public:
    JuceVelmoraLib::PresetData Record(float inCutoff)
    {
        JuceVelmoraLib::PresetData record;
        record.mId = JuceVelmoraLib::PresetDataId("Dusk", "Bank", 0);
        record.mId.mInstrumentKey = static_cast<int32_t>(kInstrument);
        record.mFloatValues = {{"Cutoff", inCutoff}, {"Level", 0.5f}};
        return record;
    }
};

TEST_F(ApplyState, TheRecordIsLoadedAndTheRestoreFlagIsUpOnlyMeanwhile)
{
    JuceVelmoraLib::PresetData record = Record(0.875f);
    record.mChildren = {JuceVelmoraLib::PresetDataId("Part", "Bank", 0)};
    record.mChildLists = {{JuceVelmoraLib::PresetDataId("Inner", "Bank", 0)}};
    EXPECT_EQ(mController->setStateFromPresetData(record, true), 1);
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.875f);
    EXPECT_EQ(mPresets->mCurrentPresetId.mName, "Dusk");
    EXPECT_EQ(mPresets->mCurrentParts, record.mChildren);
    EXPECT_EQ(mPresets->mSlotParts, record.mChildLists);
    EXPECT_FALSE(mController->IsRestoringState());
}

TEST_F(ApplyState, AForbiddenInstrumentOrNoPresetManagerAppliesNothing)
{
    JuceVelmoraLib::PresetData record = Record(0.875f);
    record.mChildren = {JuceVelmoraLib::PresetDataId("Part", "Bank", 0)};
    record.mChildren[0].mInstrumentKey = 77;
    mPresets->GetPresetLoader()->mForbiddenInstruments = {77};
    EXPECT_EQ(mController->setStateFromPresetData(record, true), 0);
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.5f);

    mController->SetPresetManager(nullptr);
    EXPECT_EQ(mController->setStateFromPresetData(record, true), 0);
    mController->SetPresetManager(mPresets.get());
}

TEST_F(ApplyState, WithoutTheBrowserItThrowsAndStillLowersTheRestoreFlag)
{
    mPresets->SetPresetBrowserController(nullptr);
    JuceVelmoraLib::PresetData record = Record(0.875f);
    EXPECT_THROW(mController->setStateFromPresetData(record, true), std::runtime_error);
    EXPECT_FALSE(mController->IsRestoringState());
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.5f);
}

TEST_F(ApplyState, BrowserContextIsRestoredAndItsKeysConsumed)
{
    FakePlaylists& playlists = InstallPlaylists();
    playlists.mPlaylists = {"Live"};
    playlists.mEntries = {"first", "second"};

    const struct
    {
        const char* mCase;
        std::map<std::string, std::string> mKeys;
        int32_t mMode;
        std::string mPlaylist;
        std::string mEntry;
        bool mRestored;
    } cases[] = {
        {"nothing", {}, 0, "", "", false},
        {"liked", {{"__STATE__RESERVED__LIKED", "0"}}, 1, "", "", true},
        {"playlist and entry",
         {{"__STATE__RESERVED__PL", "Live"}, {"__STATE__RESERVED__PL__UUID", "second"}},
         0,
         "Live",
         "second",
         true},
        {"unknown entry: the first",
         {{"__STATE__RESERVED__PL", "Live"}, {"__STATE__RESERVED__PL__UUID", "gone"}},
         0,
         "Live",
         "first",
         true},
        {"unknown playlist",
         {{"__STATE__RESERVED__PL", "Gone"}, {"__STATE__RESERVED__PL__UUID", "x"}},
         0,
         "",
         "",
         false},
        {"stage view", {{"__STATE__RESERVED__STAGE_VIEW", "1"}}, 0, "", "", true},
    };
    for (const auto& c : cases)
    {
        mBrowser->SetMode(0, false);
        playlists.mCurrent.clear();
        playlists.mEntry.clear();
        JuceVelmoraLib::PresetData record = Record(0.25f);
        record.mStringValues = c.mKeys;
        mController->setStateFromPresetData(record, true);
        EXPECT_EQ(mBrowser->GetMode(), c.mMode) << c.mCase;
        EXPECT_EQ(playlists.mCurrent, c.mPlaylist) << c.mCase;
        EXPECT_EQ(playlists.mEntry, c.mEntry) << c.mCase;
        EXPECT_EQ(mBrowser->mStateRestored, c.mRestored) << c.mCase;
        EXPECT_TRUE(record.mStringValues.empty()) << c.mCase;
    }
}

TEST_F(ApplyState, TheModifiedMarkReturnsOnlyWhenAskedAndInitialised)
{
    const struct
    {
        const char* mCase;
        std::string mValue;
        bool mRestoreModified;
        bool mInitialised;
        bool mModified;
    } cases[] = {
        {"honoured", "1", true, true, true},
        {"not asked", "1", false, true, false},
        {"not initialised", "1", true, false, false},
        {"value 0", "0", true, true, false},
    };
    for (const auto& c : cases)
    {
        mPresets->SetPresetModified(false);
        mController->mInitialized = c.mInitialised ? 1 : 0;
        JuceVelmoraLib::PresetData record = Record(0.25f);
        record.mStringValues["__STATE__RESERVED__MODIFIED"] = c.mValue;
        mController->setStateFromPresetData(record, c.mRestoreModified);
        EXPECT_EQ(mPresets->IsPresetModified(), c.mModified) << c.mCase;
        EXPECT_EQ(record.mStringValues.count("__STATE__RESERVED__MODIFIED") == 0, c.mModified)
            << c.mCase << ": only an honoured key is consumed";
    }
}

} // namespace
