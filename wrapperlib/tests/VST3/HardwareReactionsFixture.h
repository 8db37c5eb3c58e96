#pragma once

// A controller whose instrument has the reserved parameters the hardware reactions address, with a
// preset manager and a browser that record what the reactions ask of them, a fake NKS host and the
// spoken announcements.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "Midi/OutputHWManager.h"
#include "VST3/AccessibilityAnnouncement.h"
#include "VST3/NKSInterfaces.h"

#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::WrapperLib::Testing {

// The host's end of the NKS messages: each as (index, the payload's bytes).
class FakeNKSHost : public nks::INKSHost
{
public:
    struct Message
    {
        uint32_t mIndex;
        std::vector<uint8_t> mPayload;
        bool operator==(const Message&) const = default;
    };

    Steinberg::int32 PLUGIN_API vendorSpecific(Steinberg::int32 inIndex, Steinberg::int64 inValue, void* inPointer,
                                               float /*inOption*/) override
    {
        const auto* bytes = static_cast<const uint8_t*>(inPointer);
        mMessages.push_back(
            {static_cast<uint32_t>(inIndex), std::vector<uint8_t>(bytes, bytes + static_cast<size_t>(inValue))});
        return mAnswer;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** outObject) override
    {
        *outObject = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::vector<Message> mMessages;
    Steinberg::int32 mAnswer = 1;
};

// What the reactions ask of the browser, as lines in the shared log.
class RecordingBrowser : public JuceVelmoraLib::PresetBrowserController
{
public:
    RecordingBrowser(JuceVelmoraLib::IPresetManager* inManager, std::vector<std::string>& ioLog)
        : PresetBrowserController("", inManager, {}), mLog(ioLog)
    {
    }

    JuceVelmoraLib::BrowseDisplay BrowseTurn(int32_t inSteps, bool inWrap) override
    {
        Log("BrowseTurn " + std::to_string(inSteps) + (inWrap ? " wrap" : ""));
        return {"Types", "Browse", "", false};
    }
    JuceVelmoraLib::BrowseDisplay BrowseValidate(int32_t, bool) override
    {
        Log("BrowseValidate");
        return {"Keys", "Types", "", false};
    }
    void UpdateBrowseLabel(const JuceVelmoraLib::BrowseDisplay& inDisplay) override { Log("Label " + inDisplay.mItem); }
    JuceVelmoraLib::PresetDataId MoveSelection(int32_t inSteps) override
    {
        Log("MoveSelection " + std::to_string(inSteps));
        JuceVelmoraLib::PresetDataId id;
        if (!mNames.empty())
        {
            id.mName = mNames.front();
            mNames.erase(mNames.begin());
        }
        mSelected = id;
        return id;
    }
    JuceVelmoraLib::PresetDataId GetSelectedPresetId() override { return mSelected; }
    void LoadSelectedResult() override { Log("Load " + mSelected.mName); }
    void StepSelection(int32_t inSteps, int32_t inPosition) override
    {
        Log("StepSelection " + std::to_string(inSteps) + " " + std::to_string(inPosition));
    }
    BrowsingStop StopBrowsing(bool inRefresh) override
    {
        Log(std::string("StopBrowsing") + (inRefresh ? " refresh" : ""));
        return PresetBrowserController::StopBrowsing(inRefresh);
    }
    void ShowSnapshotFilter(int32_t inDisplay, int32_t inSnapshot) override
    {
        Log("ShowSnapshotFilter " + std::to_string(inDisplay) + " " + std::to_string(inSnapshot));
    }
    bool IgnoresSource(uint32_t inSource) const override { return inSource == mIgnoredSource; }
    void RefreshHiddenView() override { Log("RefreshHiddenView"); }
    void SetSubtypesAllOption(bool inOffersAll, bool inHidden) override
    {
        Log(std::string("SubtypesAll") + (inOffersAll ? " offered" : "") + (inHidden ? " hidden" : ""));
    }
    bool SetControlledPart(int32_t inPart) override
    {
        Log("SetControlledPart " + std::to_string(inPart));
        return true;
    }

    std::vector<std::string> mNames;
    JuceVelmoraLib::PresetDataId mSelected;
    uint32_t mIgnoredSource = 99;

private:
    void Log(std::string inLine) { mLog.push_back(std::move(inLine)); }
    std::vector<std::string>& mLog;
};

// The usage events, as "category/event" or "category/event/content".
class RecordingPresets : public JuceVelmoraLib::PresetManager
{
public:
    RecordingPresets(BaseController& ioController, Options inOptions, std::vector<std::string>& ioLog)
        : PresetManager(&ioController, std::move(inOptions)), mLog(ioLog)
    {
    }
    void RecordUsageEvent(std::string_view inCategory, std::string_view inEvent, const nlohmann::json& inContent,
                          int) override
    {
        mLog.push_back(std::string(inCategory) + "/" + std::string(inEvent) + "/" + inContent.dump());
    }
    void RecordUsageEvent(std::string_view inCategory, std::string_view inEvent, int) override
    {
        mLog.push_back(std::string(inCategory) + "/" + std::string(inEvent));
    }

private:
    std::vector<std::string>& mLog;
};

class HardwareReactionsFixture : public testing::Test
{
protected:
    explicit HardwareReactionsFixture(uint32_t inInstrument, const std::vector<TestParam>& inParams)
    {
        DefineInstrument(inInstrument, inParams);
        for (uint8_t set : {0, 1})
        {
            SlotData data = mController->MakeSlotData(0, set);
            BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(set), inInstrument);
        }
        mController->mInitialized = 1;
        mController->setComponentHandler(mHandler);

        JuceVelmoraLib::PresetManager::Options options;
        options.mPoster = [](JuceVelmoraLib::IPresetManager::Task inTask) { PostToMessageThread(std::move(inTask)); };
        options.mIsMessageThread = [] { return IsOnMessageThread(); };
        options.mMarkerFolder = mFolder.Path().string();
        mPresets = std::make_unique<RecordingPresets>(*mController, std::move(options), mLog);
        auto browser = std::make_unique<RecordingBrowser>(mPresets.get(), mLog);
        mBrowser = browser.get();
        mPresets->SetPresetBrowserController(std::move(browser));
        mController->SetPresetManager(mPresets.get());
        mController->GetNKSHostNotifier().SetHostInterface(&mHost);
        SetAnnouncementSink([this](const std::string& inText) { mSpoken.push_back(inText); });
        mController->SaveAccessibilityState(true);
    }
    ~HardwareReactionsFixture() override
    {
        mController->SaveAccessibilityState(false);
        SetAnnouncementSink({});
        mController->GetNKSHostNotifier().SetHostInterface(nullptr);
        mController->SetOutputHWManager(nullptr);
        mController->SetPresetManager(nullptr);
        mController->setComponentHandler(nullptr);
    }

    ParamId Id(const std::string& inName) { return mController->GetFunParamNameToId(0)(inName); }
    float Value(const std::string& inName) { return mController->GetParamValue(Id(inName)); }
    void Set(const std::string& inName, float inValue)
    {
        ParamValue value(inValue);
        mController->SetParamValue(ChangeSource::kController, Id(inName), value);
    }
    // The parameter takes the value, then the controller hears of the change from the source.
    void Change(const std::string& inName, float inValue, ParamChangeSource inSource)
    {
        if (inSource != ChangeSource::kMidiCcRaw)
            Set(inName, inValue);
        mController->ParamChanged(Id(inName), ParamValue(inValue), inSource);
    }
    std::vector<std::string> Events() const
    {
        std::vector<std::string> events;
        for (const std::string& line : mLog)
            if (line.starts_with("HW/"))
                events.push_back(line);
        return events;
    }

    ScopedTestMessageThread mMessageThread;
    Velmora::Testing::TempFolder mFolder{"hardware-reactions"};
    Steinberg::IPtr<TestController> mController = MakeController();
    Steinberg::IPtr<RecordingComponentHandler> mHandler{new RecordingComponentHandler(), false};
    std::vector<std::string> mLog;
    std::vector<std::string> mSpoken;
    std::unique_ptr<RecordingPresets> mPresets;
    RecordingBrowser* mBrowser = nullptr;
    FakeNKSHost mHost;
};

// A run of internal parameters: the name, then the name with 2 .. count (the run's identifiers follow
// each other).
inline std::vector<TestParam> ParamRun(const std::string& inFirst, const std::string& inStem, int inCount)
{
    std::vector<TestParam> run{TestParam::Internal(inFirst).Default(0.0f)};
    for (int k = 2; k <= inCount; ++k)
        run.push_back(TestParam::Internal(inStem + std::to_string(k)).Default(0.0f));
    return run;
}

} // namespace Velmora::WrapperLib::Testing
