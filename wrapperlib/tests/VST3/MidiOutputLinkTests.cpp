// The MIDI output link on its own, beside the controller's own member: the manager it holds is
// its own, hears the controller's selections, and goes when replaced; without one, only the
// hardware display hears of an assigned controller's move.

#include "ControllerTestSupport.h"

#include "VST3/MidiOutputLink.h"

#include "Midi/OutputHWManager.h"
#include "Midi/OutputMidiManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

class LinkController : public TestController
{
public:
    void RefreshSlotEditors() override { ++mEditorRefreshes; }
    int mEditorRefreshes = 0;
};

class EchoLog : public OutputHWManager
{
public:
    explicit EchoLog(std::vector<std::string>& ioLog) : mLog(ioLog) {}
    void DisplayParameterChange(uint32_t inParamId, int inControlNumber, bool inHardwareMode, bool inApplied,
                                float inValue) override
    {
        mLog.push_back("echo " + std::to_string(inParamId) + " cc " + std::to_string(inControlNumber) +
                       (inHardwareMode ? " mode 4" : "") + (inApplied ? " applied " : " kept ") +
                       std::to_string(std::lround(inValue * 100.0f)));
    }
    std::vector<std::string>& mLog;
};

class CountedManager : public OutputMidiManager
{
public:
    CountedManager(int& ioAlive, OutputMidiManager::Seams inSeams)
        : OutputMidiManager(MidiRPN::Unsigned14Bit, std::move(inSeams)), mAlive(ioAlive)
    {
        ++mAlive;
    }
    ~CountedManager() override { --mAlive; }
    int& mAlive;
};

class MidiOutputLinkAlone : public testing::Test
{
protected:
    std::unique_ptr<CountedManager> MakeManager()
    {
        OutputMidiManager::Seams seams;
        seams.mDevices = [] { return std::vector<std::string>{}; };
        auto manager = std::make_unique<CountedManager>(mAlive, std::move(seams));
        MidiControllerDesc shows;
        shows.mName = "Shows Values";
        shows.mFlags = MidiControllerDesc::kRefreshOnChange;
        manager->AddController(shows);
        MidiControllerDesc plain;
        plain.mName = "Plain";
        manager->AddController(plain);
        return manager;
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<LinkController> mController{new LinkController(), false};
    std::vector<std::string> mEchoes;
    int mAlive = 0;
};

TEST_F(MidiOutputLinkAlone, WithoutAManagerOnlyTheHardwareDisplayHearsOfAMove)
{
    mController->SetOutputHWManager(std::make_unique<EchoLog>(mEchoes));
    MidiOutputLink link(*mController);
    EXPECT_NO_THROW(link.LoadControllerDescriptions());
    link.EchoAssignedChange(3, 20, true, false, 0.5f);
    EXPECT_NO_THROW(link.Release());
    EXPECT_EQ(link.GetManager(), nullptr);
    EXPECT_EQ(mEchoes, std::vector<std::string>{"echo 3 cc 20 mode 4 kept 50"});
    EXPECT_EQ(mController->mEditorRefreshes, 0);
}

TEST_F(MidiOutputLinkAlone, ItsManagerHearsTheControllersSelectionsAndGoesWhenReplaced)
{
    MidiOutputLink link(*mController);
    auto first = MakeManager();
    CountedManager* manager = first.get();
    link.SetManager(std::move(first));
    EXPECT_EQ(mController->GetMidiOutputManager(), nullptr) << "the controller's own member is another link";

    // A selection is remembered in slot 0's preferences (OnMidiControllerChanged).
    std::string input;
    std::string output;
    manager->SetCurrentController(manager->FindController("Plain"), {}, input, output);
    std::string remembered;
    ASSERT_TRUE(mController->GetStringPreference("MidiController", remembered, 0));
    EXPECT_EQ(remembered, "Plain");

    struct Case
    {
        const char* mController;
        int mRefreshes;
    };
    for (const Case& test : {Case{"Plain", 0}, Case{"Shows Values", 1}, Case{"", 0}})
    {
        SCOPED_TRACE(test.mController);
        mController->mEditorRefreshes = 0;
        manager->SetCurrentControllerName(test.mController);
        link.EchoAssignedChange(1, 7, false, true, 0.25f);
        EXPECT_EQ(mController->mEditorRefreshes, test.mRefreshes);
    }

    link.SetManager(MakeManager());
    EXPECT_EQ(mAlive, 1) << "the replaced manager is destroyed";
    link.Release();
    EXPECT_EQ(link.GetManager(), nullptr);
    EXPECT_EQ(mAlive, 0);
}

} // namespace
