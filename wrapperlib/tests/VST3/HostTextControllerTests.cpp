// What the controller shows a host and the preset side of its parameters' values, over a contents
// file read by the real loader: the host's text calls, and the display names and stored-value texts
// that the preset manager asks for.

#include "ControllerTestSupport.h"

#include "VST3/Vst3Text.h"
#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"

#include "jucevelmoralib/src/core/Preset/PresetManager.h"

#include "basictools/CSingleton.h"
#include "basictools/MultiThreadLoader.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Steinberg::kResultFalse;
using Steinberg::kResultTrue;

namespace {

constexpr const char* kContents = R"xml(<?xml version="1.0"?>
<rootnode version="2.0.0">
  <processor instance="Synth" libname="synth" libpath="." is_main="1"/>
  <item_list name="WavesV1"><item text="Sine"/><item text="Saw"/></item_list>
  <item_list name="WavesV2"><item text="Sine"/><item text="Saw"/><item text="Square"/></item_list>
  <vst>
    <param name="Cutoff" display_name="Filter Cutoff" transmittedtoprocessor="0" unit="Hz" mapping="exp(6.9)"
           mapping-min="20" mapping-max="20000"/>
    <param name="Attack" transmittedtoprocessor="0" unit="s" mapping="envtime" mapping-min="0" mapping-max="10"/>
    <param name="Level" transmittedtoprocessor="0" unit="gain-dB" mapping="poly(2)" mapping-min="0" mapping-max="2"/>
    <param name="Wave" transmittedtoprocessor="0"><item text="Sine"/><item text="Saw"/><item text="Square"/></param>
    <param name="Shape" transmittedtoprocessor="0">
      <item_list name="WavesV1" version="1.0"/>
      <item_list name="WavesV2" version="2.0"/>
    </param>
    <param name="Pitch" transmittedtoprocessor="0">
      <mapping version="1.0" mapping="linear" mapping-min="-12" mapping-max="12"/>
      <mapping version="2.0" mapping="linear" mapping-min="-24" mapping-max="24"/>
    </param>
  </vst>
  <internal>
    <param name="Label" transmittedtoprocessor="0" datasize="8" datainittype="string" datainitval="x"/>
  </internal>
</rootnode>
)xml";

// Each test reads the file again, under an instrument key of its own.
uint32_t NewKey()
{
    static std::atomic<uint32_t> sNext{91000};
    return sNext++;
}

class ControllerHostText : public testing::Test
{
protected:
    ControllerHostText()
    {
        // The file's parameters go to the engine "Synth" it names, which the engine host lists.
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        ProcessorDescriptors::GetInstance().Add("./libsynth", "Synth", true);
        const std::string path = (mFolder.Path() / "Contents.xml").string();
        std::ofstream(path) << kContents;
        ContentLoader loader(mKey, false, {});
        EXPECT_EQ(loader.Load(path, "Host"), MultiThreadLoader::kSucceeded);
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), mKey);
    }

    ~ControllerHostText() override { CSingleton<ProcessorDescriptors>::DestroyInstance(); }

    Steinberg::Vst::ParamID Id(std::string_view inName) const
    {
        const std::optional<uint32_t> id = mController->FindParamIdByName(inName, 0);
        EXPECT_TRUE(id.has_value()) << inName;
        return id.value_or(0);
    }
    float Normalized(std::string_view inName, float inMapped) const
    {
        const VstParam* parameter = mController->FindVstParam(Id(inName));
        EXPECT_NE(parameter, nullptr) << inName;
        return parameter != nullptr ? MappingTools::MappedToNormalized(parameter->GetMapping(), inMapped) : 0.0f;
    }
    std::optional<std::string> HostText(Steinberg::Vst::ParamID inId, double inValue)
    {
        Steinberg::Vst::String128 text{};
        if (mController->getParamStringByValue(inId, inValue, text) != kResultTrue)
            return std::nullopt;
        return Utf16ToUtf8(text);
    }
    std::optional<double> HostValue(Steinberg::Vst::ParamID inId, std::string_view inText)
    {
        std::u16string text = Utf8ToUtf16(inText);
        Steinberg::Vst::ParamValue value = -1.0;
        if (mController->getParamValueByString(inId, text.data(), value) != kResultTrue)
            return std::nullopt;
        return value;
    }

    ScopedTestMessageThread mMessageThread;
    Velmora::Testing::TempFolder mFolder;
    const uint32_t mKey = NewKey();
    Steinberg::IPtr<TestController> mController = MakeController();
};

TEST_F(ControllerHostText, TheHostSeesValuesAsTextsAndSetsThemFromTexts)
{
    struct Case
    {
        const char* mName;
        float mMapped;
        const char* mText;
    };
    for (const Case& c :
         {Case{"Cutoff", 1200.0f, "1.20 kHz"}, Case{"Attack", 0.35f, "350 ms"}, Case{"Attack", 1.5f, "1.50 s"},
          Case{"Level", 0.501187f, "-6.0 dB"}, Case{"Level", 0.0f, "-inf dB"}})
    {
        SCOPED_TRACE(c.mText);
        EXPECT_EQ(HostText(Id(c.mName), Normalized(c.mName, c.mMapped)), c.mText);
    }
    EXPECT_EQ(HostText(Id("Wave"), 0.5), "Saw");

    struct Typed
    {
        const char* mName;
        const char* mText;
        const char* mShown;
    };
    for (const Typed& t :
         {Typed{"Cutoff", "500 Hz", "500 Hz"}, Typed{"Cutoff", "1.2 kHz", "1.20 kHz"},
          Typed{"Attack", "350ms", "350 ms"}, Typed{"Level", "-inf", "-inf dB"}, Typed{"Wave", "Square", "Square"}})
    {
        SCOPED_TRACE(t.mText);
        const std::optional<double> value = HostValue(Id(t.mName), t.mText);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(HostText(Id(t.mName), *value), t.mShown);
    }
}

TEST_F(ControllerHostText, TextsAndParametersWithoutAValueAreRefused)
{
    EXPECT_EQ(HostValue(Id("Cutoff"), "abc"), std::nullopt);
    EXPECT_EQ(HostValue(Id("Cutoff"), "500 ms"), std::nullopt);
    EXPECT_EQ(HostValue(Id("Wave"), "Triangle"), std::nullopt);
    // A host text with an unpaired surrogate is read, not trusted.
    std::u16string broken = u"5\xD800";
    Steinberg::Vst::ParamValue untouched = 0.25;
    EXPECT_EQ(mController->getParamValueByString(Id("Cutoff"), broken.data(), untouched), kResultFalse);
    EXPECT_EQ(untouched, 0.25);
    // Internal parameters and unknown identifiers have no host text.
    EXPECT_EQ(HostText(Id("Label"), 0.5), std::nullopt);
    EXPECT_EQ(HostValue(Id("Label"), "x"), std::nullopt);
    EXPECT_EQ(HostText(4000, 0.5), std::nullopt);
    EXPECT_EQ(HostValue(4000, "1"), std::nullopt);
}

// The preset manager reaches the controller for the texts of stored values (the preset comparison).
TEST_F(ControllerHostText, ThePresetSideGetsDisplayNamesAndStoredValueTexts)
{
    JuceVelmoraLib::PresetManager::Options options;
    options.mPoster = [](JuceVelmoraLib::IPresetManager::Task inTask) { PostToMessageThread(std::move(inTask)); };
    options.mIsMessageThread = [] { return IsOnMessageThread(); };
    Velmora::Testing::TempFolder markers;
    options.mMarkerFolder = markers.Path().string();
    JuceVelmoraLib::PresetManager manager(mController.get(), std::move(options));
    const auto key = static_cast<int32_t>(mKey);

    EXPECT_EQ(manager.GetParameterDisplayName(key, "Cutoff"), "Filter Cutoff");
    EXPECT_EQ(manager.GetParameterDisplayName(key, "Wave"), "Wave");
    EXPECT_EQ(manager.GetParameterDisplayName(key, "Unknown"), "Unknown");
    EXPECT_EQ(manager.GetParameterDisplayName(key + 500, "Cutoff"), "Cutoff") << "an instrument not read";

    using Text = std::pair<std::string, std::string>;
    struct Case
    {
        const char* mName;
        float mValue;
        const char* mVersion;
        Text mText;
    };
    const Case cases[] = {
        {"Cutoff", Normalized("Cutoff", 1200.0f), "2.0.0", {"Filter Cutoff", "1200"}},
        {"Wave", 0.5f, "", {"Wave", "Saw"}},
        // Each version shows the list and the mapping it had; older than every list: the first.
        {"Shape", 1.0f, "1.5", {"Shape", "Saw"}},
        {"Shape", 1.0f, "2.0.1", {"Shape", "Square"}},
        {"Shape", 1.0f, "0.9", {"Shape", "Saw"}},
        {"Shape", 1.0f, "", {"Shape", "Square"}},
        {"Shape", 1.0f, "not a version", {"Shape", "Square"}},
        {"Pitch", 1.0f, "1.0", {"Pitch", "12"}},
        {"Pitch", 0.75f, "2.5", {"Pitch", "12"}},
        {"Pitch", 1.0f, "", {"Pitch", "24"}},
        // Not described as a float parameter: the manager's own answer.
        {"Label", 0.75f, "", {"Label", "0.750000"}},
        {"Unknown", 0.75f, "", {"Unknown", "0.750000"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mName) + " " + c.mVersion);
        EXPECT_EQ(manager.GetParameterDisplayNameAndValue(key, c.mName, c.mValue, c.mVersion), c.mText);
    }
    EXPECT_EQ(mController->GetParameterDisplayNameAndValue(key, "Label", 0.75f, ""), std::nullopt);
}

} // namespace
