// The hardware manager's link on its own, beside the controller's own member: its host face is
// made once and outlives the manager that uses it, a preset manager of the plug-in's kind follows
// the installed manager, and the save flag follows the preset manager's modified mark.

#include "ControllerTestSupport.h"

#include "VST3/HardwareManagerLink.h"

#include "Midi/HardwareControllerHost.h"
#include "Midi/OutputHWManager.h"
#include "VST3/MessageThread.h"

#include "jucevelmoralib/src/core/Preset/PresetManager.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

// Reads its host when it goes: a host destroyed first would trip the sanitizer.
class HostReadingHardware : public OutputHWManager
{
public:
    HostReadingHardware(IHardwareControllerHost* inHost, std::optional<uint32_t>& outSlotsAtExit)
        : OutputHWManager(inHost), mSlotsAtExit(outSlotsAtExit)
    {
    }
    ~HostReadingHardware() override { mSlotsAtExit = GetHost()->GetSlotCount(); }

private:
    std::optional<uint32_t>& mSlotsAtExit;
};

class HardwareManagerLinkAlone : public testing::Test
{
protected:
    HardwareManagerLinkAlone()
    {
        JuceVelmoraLib::PresetManager::Options options;
        options.mPoster = [](JuceVelmoraLib::IPresetManager::Task inTask) { PostToMessageThread(std::move(inTask)); };
        options.mIsMessageThread = [] { return IsOnMessageThread(); };
        options.mMarkerFolder = mMarkers.Path().string();
        mPresets = std::make_unique<JuceVelmoraLib::PresetManager>(mController.get(), std::move(options));
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
    Velmora::Testing::TempFolder mMarkers;
    std::unique_ptr<JuceVelmoraLib::PresetManager> mPresets;
};

TEST_F(HardwareManagerLinkAlone, ItsHostIsMadeOnceAndOutlivesTheManager)
{
    std::optional<uint32_t> slotsAtExit;
    {
        HardwareManagerLink link(*mController);
        EXPECT_EQ(link.GetManager(), nullptr);
        IHardwareControllerHost* host = link.GetHost();
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(link.GetHost(), host);
        EXPECT_NE(host, mController->GetHardwareHost()) << "the controller's own member is another link";
        link.SetManager(std::make_unique<HostReadingHardware>(host, slotsAtExit));
        EXPECT_NE(link.GetManager(), nullptr);
        EXPECT_EQ(mController->GetOutputHWManager(), nullptr);
    }
    EXPECT_EQ(slotsAtExit, mController->GetSlotCount());
}

TEST_F(HardwareManagerLinkAlone, APresetManagerOfThePluginsKindHoldsTheInstalledManager)
{
    HardwareManagerLink link(*mController);
    link.HandTo(mPresets.get());
    EXPECT_EQ(mPresets->GetHardwareManager(), nullptr);

    // Installing hands the manager to the controller's preset manager only.
    link.SetManager(std::make_unique<OutputHWManager>(link.GetHost()));
    EXPECT_EQ(mPresets->GetHardwareManager(), nullptr);
    mController->SetPresetManager(mPresets.get());
    EXPECT_EQ(mPresets->GetHardwareManager(), nullptr) << "the controller hands over its own, none";
    link.SetManager(std::make_unique<OutputHWManager>(link.GetHost()));
    EXPECT_EQ(mPresets->GetHardwareManager(), link.GetManager());
    link.SetManager(nullptr);
    EXPECT_EQ(mPresets->GetHardwareManager(), nullptr);

    // Another kind of preset manager is left alone.
    JuceVelmoraLib::IPresetManager plain;
    EXPECT_NO_THROW(link.HandTo(&plain));
    mController->SetPresetManager(nullptr);
}

TEST_F(HardwareManagerLinkAlone, TheSaveFlagFollowsTheModifiedMark)
{
    HardwareManagerLink link(*mController);
    // Without a manager nothing happens.
    EXPECT_NO_THROW(link.RefreshSaveIndicator());
    EXPECT_NO_THROW(link.SetSaveIndicator());
    EXPECT_NO_THROW(link.RefreshDisplay());
    EXPECT_NO_THROW(link.ShowText("Nothing"));

    link.SetManager(std::make_unique<OutputHWManager>(link.GetHost()));
    OutputHWManager& manager = *link.GetManager();
    struct Case
    {
        bool mWithPresets;
        bool mModified;
        bool mExpected;
    };
    for (const Case& test : {Case{false, true, false}, Case{true, true, true}, Case{true, false, false}})
    {
        SCOPED_TRACE(testing::Message() << "presets " << test.mWithPresets << " modified " << test.mModified);
        mController->SetPresetManager(test.mWithPresets ? mPresets.get() : nullptr);
        mPresets->SetPresetModified(test.mModified);
        manager.mPresetModified = !test.mExpected;
        link.RefreshSaveIndicator();
        EXPECT_EQ(manager.mPresetModified, test.mExpected);
    }

    // Set raises the flag whatever the mark.
    mPresets->SetPresetModified(false);
    link.SetSaveIndicator();
    EXPECT_TRUE(manager.mPresetModified);
    link.SetSaveIndicator();
    EXPECT_TRUE(manager.mPresetModified);
    mController->SetPresetManager(nullptr);
    link.SetManager(nullptr);
}

} // namespace
