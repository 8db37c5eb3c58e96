#pragma once

// A controller over the test synth as the product's instrument, with its engine host, bridge and
// mixer built by InitProcessing, a host block and a stand-in for the editor's message popup.
// Shared by the audio path's tests and its real-time proof.

#include "ControllerTestSupport.h"

#include "VST3/IMessagePopup.h"
#include "VelmoraProcessor/BridgeTestSupport.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ProcessDataManager.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"
#include "basictools/MultiThreadLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib::Testing {

// The editor's message popup as a record of what the controller asked of it.
class RecordingPopup final : public IMessagePopup
{
public:
    void SetPopupType(int32_t inKind) override { mKind = inKind; }
    bool SetTitleText(const std::string& inText) override
    {
        mTitle = inText;
        return true;
    }
    std::string GetTitleText() const override { return mTitle; }
    bool SetTextComponent(const std::string& inText, bool inVisible) override
    {
        mText = inText;
        mTextVisible = inVisible;
        return true;
    }
    void SetMessage(const std::string& inText) override
    {
        mMessage = inText;
        mMessages.push_back(inText);
    }
    void SetButton(int32_t inIndex, const std::string& inLabel, ButtonAction inAction, bool inVisible,
                   bool inClosesPopup) override
    {
        mButtons[inIndex] = {inLabel, inAction, inVisible, inClosesPopup};
        mButtonIndex = inIndex;
        mButtonLabel = inLabel;
        mButtonAction = std::move(inAction);
        mButtonVisible = inVisible;
        mButtonCloses = inClosesPopup;
    }
    void Show() override { ++mShown; }
    void Close() override { ++mClosed; }

    int32_t mKind = -1;
    std::string mTitle;
    std::string mText;
    bool mTextVisible = false;
    std::string mMessage;
    int32_t mButtonIndex = -1;
    std::string mButtonLabel;
    ButtonAction mButtonAction;
    bool mButtonVisible = false;
    bool mButtonCloses = false;
    int mShown = 0;
    int mClosed = 0;

    // Every message and every button, for popups set up more than once or with several buttons.
    struct Button
    {
        std::string mLabel;
        ButtonAction mAction;
        bool mVisible = false;
        bool mCloses = false;
    };
    std::vector<std::string> mMessages;
    std::map<int32_t, Button> mButtons;
};

// A controller whose editor parts the test chooses.
class EngineController : public TestController
{
public:
    // Whether the host processes (the host-block clock's flag).
    std::atomic<bool>& mProcessing = mHostBlocks.Processing();
    using BaseController::mSlotTables;
    using BaseController::mTransition;
    using BaseController::OnControllerTimer;
    using BaseController::panicParamId;

    bool mHasBuilder = false;
    RecordingPopup* mPopup = nullptr;
    bool mHasGuiRoot = false;
    // The product's swap hook throws this once.
    const char* mSwapHookThrows = nullptr;
    // The identifiers whose values the controller handed to the engine queue, in order.
    std::vector<ParamId> mEnginePushes;
    // When set, what the host gets for an editor view (none, or a view the test made).
    std::function<Steinberg::IPlugView*()> mMakeView;

    using BaseController::createView;
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString inName) override
    {
        return mMakeView ? mMakeView() : BaseController::createView(inName);
    }

protected:
    std::optional<bool> PushParamDataToEngine(ParamId inId, const void* inData, size_t inSize) override
    {
        mEnginePushes.push_back(inId);
        return BaseController::PushParamDataToEngine(inId, inData, inSize);
    }
    void OnSlotEngineSwapped(uint32_t /*inSlot*/) override
    {
        if (const char* text = std::exchange(mSwapHookThrows, nullptr))
            throw std::runtime_error(text);
    }
    bool HasMainUIBuilder() const override { return mHasBuilder; }
    IMessagePopup* FindMessagePopup() override { return mPopup; }
    bool HasGuiRoot() const override { return mHasGuiRoot; }
};

// The test synth's contents as the controller's tests read them: Attack is reported back by the
// engine, the display stream holds a pointer, and "MidiEvent" exists. With inThreeSlots a second
// processor gives the engine host three slots.
inline std::string ControllerContents(bool inThreeSlots = false)
{
    using Velmora::Testing::EditedText;
    std::string text = Velmora::Testing::BridgeContents(inThreeSlots);
    text = EditedText(text, R"(defaultvalnorm="0.001"/>)", R"(defaultvalnorm="0.001" enginelistener="1"/>)");
    text = EditedText(
        text, R"(<param name="Envelope" transmittedtoprocessor="0" stream="0")",
        R"(<param name="Envelope" transmittedtoprocessor="0" stream="0" datasize="8" datainittype="byte" datainitval="0")");
    text = EditedText(text, R"(<block name="KeyboardNote")",
                      R"(<param name="MidiEvent" transmittedtoprocessor="0" savedinstate="0" savedinpreset="0"/>
    <block name="KeyboardNote")");
    return text;
}

struct EngineControllerOptions
{
    bool mThreeSlots = false;
    std::string mContents; // empty: ControllerContents(mThreeSlots)
    std::string mHostName;
    std::function<void(TestEngine::Config&)> mConfigure;
    // The samples each of the host block's channels holds.
    int32_t mHostBlockSamples = HostBlock::kMaxSamples;
};

// Three slots; slot 0's engines take the other slots' audio: four inputs.
inline EngineControllerOptions ThreeSlotControllerOptions()
{
    return EngineControllerOptions{true, {}, {}, [](TestEngine::Config& ioConfig) { ioConfig.mInputChannels = 4; }};
}

// The engines report this range of sample rates.
inline EngineControllerOptions RateRangeOptions(float inLowest, float inHighest)
{
    return EngineControllerOptions{false,
                                   {},
                                   {},
                                   [=](TestEngine::Config& ioConfig)
                                   {
                                       ioConfig.mMinSampleRate = inLowest;
                                       ioConfig.mMaxSampleRate = inHighest;
                                   }};
}

class EngineControllerHost
{
public:
    static constexpr uint32_t kKey = Velmora::Testing::kMainKey;

    explicit EngineControllerHost(const EngineControllerOptions& inOptions = {})
        : mLibrary(std::make_unique<Velmora::Testing::TestSynthLibrary>("testsynth_v9")),
          mHost(2, 2, 0, inOptions.mHostBlockSamples)
    {
        if (inOptions.mConfigure)
            inOptions.mConfigure(mLibrary->Hooks().mConfig);
        // Over processor lists left by an earlier test's contents, the engine host would have
        // other slots than the test expects: the test ends here instead.
        if (Velmora::Testing::ReadMainContentsText(mFolder, inOptions.mContents.empty()
                                                                ? ControllerContents(inOptions.mThreeSlots)
                                                                : inOptions.mContents) != MultiThreadLoader::kSucceeded)
            throw std::runtime_error("the engine host's contents were not read: this process read other contents "
                                     "before (the test needs a process of its own)");
        mController = MakeController<EngineController>();
        mController->mHostName = inOptions.mHostName;
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), kKey);
        mController->mInitialized = 1;
        mInitResult = mController->InitProcessing();
    }
    ~EngineControllerHost() { mController = nullptr; }

    EngineController& Controller() { return *mController; }
    PlugInsManager& Manager() { return *mController->GetPlugInsManager(); }
    ProcessDataManager& Bridge() { return *mController->GetProcessDataManager(); }
    HostBlock& Host() { return mHost; }
    TestEngine::Hooks& Hooks() { return mLibrary->Hooks(); }
    bool InitResult() const { return mInitResult; }

    // The plug-in-wide identifier of a slot-0 parameter.
    static ParamId Id(std::string_view inName)
    {
        const auto local = InstrumentParamDescArray::GetInstance().Get(kKey).FindParamIdByName(inName);
        EXPECT_TRUE(local.has_value()) << inName;
        return MakeParamIdFromLocal(0, local.value_or(0));
    }

    // As the initial state does: slot 0's values reach its engine, and the bridge learns the slot.
    void ApplyFirstState()
    {
        auto& record = Manager().GetSlots()[0];
        EXPECT_TRUE(Manager().ApplyParametersToSlot(record, false, mController->GetSlotContext(0)));
        Bridge().SyncSlotWithController(0);
    }

    // 4,096 gives the engines no fixed host block: the blocks of a test may vary in size.
    // The engines built, the first state applied and the host's set-up done.
    bool Start(double inSampleRate = 48000.0)
    {
        if (!mInitResult)
            return false;
        ApplyFirstState();
        return SetUp(inSampleRate) == Steinberg::kResultOk;
    }

    Steinberg::tresult SetUp(double inSampleRate, int32_t inMaxBlock = 4096)
    {
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, inMaxBlock,
                                           inSampleRate};
        return mController->setupProcessing(setup);
    }

    // Runs one block of the host.
    Steinberg::tresult Process() { return mController->process(mHost.Data()); }

private:
    Velmora::Testing::TempFolder mFolder;
    std::unique_ptr<Velmora::Testing::TestSynthLibrary> mLibrary;
    Steinberg::IPtr<EngineController> mController;
    HostBlock mHost;
    bool mInitResult = false;
};

} // namespace Velmora::WrapperLib::Testing
