// The message thread's side of a restore on its own, over a controller as initialisation leaves it:
// the record loads under its flag, then the saved controller and the record's MIDI configuration
// follow, each by the host the instance runs in.

#include "StateFixture.h"

#include "VST3/HostStateRestore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

JuceVelmoraLib::PresetData Record(const std::string& inName)
{
    JuceVelmoraLib::PresetData record;
    record.mId = JuceVelmoraLib::PresetDataId(inName, "Bank", 0);
    record.mId.mInstrumentKey = static_cast<int32_t>(StateInstance::kInstrument);
    record.mFloatValues = {{"Cutoff", 0.875f}};
    return record;
}

class HostStateRestoreAlone : public StateFixture
{
protected:
    HostStateRestore mRestore{*mController};
};

TEST_F(HostStateRestoreAlone, TheRecordLoadsUnderTheFlagAndOnlyThen)
{
    std::vector<bool> flagAtReload;
    mController->mBeforeMidiReload = [&](uint32_t) { flagAtReload.push_back(mRestore.IsApplyingRecord()); };
    JuceVelmoraLib::PresetData record = Record("Dusk");
    mRestore.Apply(record);
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.875f);
    ASSERT_FALSE(flagAtReload.empty());
    EXPECT_EQ(flagAtReload, std::vector<bool>(flagAtReload.size(), true));
    EXPECT_FALSE(mRestore.IsApplyingRecord());
    EXPECT_FALSE(mController->IsRestoringState());

    // A load outside the restore runs without it.
    flagAtReload.clear();
    JuceVelmoraLib::PresetData plain = Record("Dawn");
    EXPECT_EQ(mController->setStateFromPresetData(plain, false), 1);
    EXPECT_EQ(flagAtReload, std::vector<bool>(flagAtReload.size(), false));
    mController->mBeforeMidiReload = nullptr;
}

TEST_F(HostStateRestoreAlone, TheSavedControllerAndTheConfigurationFollowTheHost)
{
    std::string config = mController->GetCurrentMidiConfigAsXml();
    const size_t name = config.find("name=\"");
    ASSERT_NE(name, std::string::npos) << config;
    config.replace(name + 6, config.find('"', name + 6) - (name + 6), "Kept With The State");
    const struct
    {
        const char* mHost;
        const char* mSaved;
        size_t mItem;
        const char* mBrowserName;
    } cases[] = {
        {"Some Host", "Pembrin 3", 4, "PemBrin 3"},
        {"Some Host", "SorVik 3", 2, "SorVik mk3"},
        {"Some Host", "", 0, ""},
        // The application keeps the controller the record holds.
        {"Standalone Velmora", "Pembrin 3", 1, "Before"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mHost << " / " << c.mSaved);
        mController->mHostName = c.mHost;
        mBrowser->SetHardwareControllerName("Before");
        mController->SetCurrentMidiConfigName({"Empty", true});
        JuceVelmoraLib::PresetData record = Record("Dusk");
        record.mFloatValues["MIDI Controller"] = ControllerItemValue(1);
        record.mStringValues["MidiControllerName"] = c.mSaved;
        record.mStringValues["__STATE__RESERVED__MIDICONFIG"] = config;
        mRestore.Apply(record);
        EXPECT_FLOAT_EQ(Value(kMidiController), ControllerItemValue(c.mItem));
        EXPECT_EQ(mBrowser->GetHardwareControllerName(), c.mBrowserName);
        EXPECT_EQ(mController->GetCurrentMidiConfigName(), "Kept With The State");
    }
}

TEST(HostStateRestoreNames, OlderStatesControllerNamesAreTheItemsNamesNow)
{
    const struct
    {
        const char* mSaved;
        const char* mUsed;
    } cases[] = {
        {"SorVik 3", "SorVik mk3"},       {"SorVik 61", "SorVik"},        {"SorVik mkII 88", "SorVik mkII"},
        {"Pembrin MKII", "PemBrin mkII"}, {"Pembrin", "PemBrin"},         {"Pembrin 3", "PemBrin 3"},
        {"pembrin", "pembrin"},           {"Keys 49 Pro", "Keys 49 Pro"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostStateRestore::NormaliseSavedControllerName(c.mSaved), c.mUsed) << c.mSaved;
}

} // namespace
