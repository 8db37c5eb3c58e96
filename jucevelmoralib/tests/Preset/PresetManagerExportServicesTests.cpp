// What the sound-designer tools ask of the preset manager: parameter display texts and the files a
// preset takes into an export.

#include "jucevelmoralib/src/Preset/PresetManager.h"

#include "PresetManagerTestSupport.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {
namespace {

using Text = std::pair<std::string, std::string>;

// An instrument 13 whose description holds "Cutoff" (shown "Filter Cutoff", values in Hz) and names
// "Drive" without value texts.
class DescribingController : public Testing::FakePresetController
{
public:
    std::string GetParameterDisplayName(int32_t inInstrumentKey, std::string_view inName) const override
    {
        if (inInstrumentKey == 13 && (inName == "Cutoff" || inName == "Drive"))
            return inName == "Cutoff" ? "Filter Cutoff" : "Drive Amount";
        return std::string(inName);
    }
    std::optional<Text> GetParameterDisplayNameAndValue(int32_t inInstrumentKey, std::string_view inName, float inValue,
                                                        std::string_view inVersion) const override
    {
        if (inInstrumentKey != 13 || inName != "Cutoff")
            return std::nullopt;
        return Text{"Filter Cutoff", std::to_string(static_cast<int>(inValue * 1000.0f)) + " Hz " + std::string(inVersion)};
    }
    void CollectFilesToExport(PresetData& ioPreset, std::vector<PresetFileToExport>& ioFiles, bool inInApp) override
    {
        ioFiles.push_back({"/samples/" + ioPreset.mId.mName + ".wav", ioPreset.mId.mName + ".wav",
                           inInApp ? "in-app" : "bank"});
    }
};

class PresetManagerExportServices : public ::testing::Test
{
protected:
    std::unique_ptr<PresetManager> MakeManager(IPresetController* inController)
    {
        PresetManager::Options options;
        options.mPoster = mQueue.Poster();
        options.mIsMessageThread = mQueue.ThreadCheck();
        options.mMarkerFolder = mMarkers.Path().string();
        return std::make_unique<PresetManager>(inController, std::move(options));
    }

    Velmora::Testing::TempFolder mMarkers;
    Testing::TestMessageQueue mQueue;
    DescribingController mController;
};

} // namespace

TEST_F(PresetManagerExportServices, DisplayTextsComeFromTheDescriptionElseNameAndSixDecimals)
{
    const auto with = MakeManager(&mController);
    const auto without = MakeManager(nullptr);
    struct Case
    {
        const PresetManager* mManager;
        int32_t mKey;
        std::string mName;
        float mValue;
        Text mText;
    };
    const Case cases[] = {
        {with.get(), 13, "Cutoff", 0.25f, {"Filter Cutoff", "250 Hz 2.1"}},
        // Named by the description but without value texts: the plain number.
        {with.get(), 13, "Drive", 0.5f, {"Drive Amount", "0.500000"}},
        {with.get(), 13, "Unknown", 1.0f, {"Unknown", "1.000000"}},
        {with.get(), 22, "Cutoff", 0.000001f, {"Cutoff", "0.000001"}},
        {without.get(), 13, "Cutoff", -0.125f, {"Cutoff", "-0.125000"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mManager->GetParameterDisplayNameAndValue(c.mKey, c.mName, c.mValue, "2.1"), c.mText) << c.mName;

    // The interface's own answer, for managers without a controller of their kind.
    const IPresetManager plain;
    EXPECT_EQ(plain.GetParameterDisplayNameAndValue(13, "Cutoff", 0.75f, ""), (Text{"Cutoff", "0.750000"}));
}

TEST_F(PresetManagerExportServices, TheFilesOfAPresetComeFromTheController)
{
    PresetData preset;
    preset.mId.mName = "Pad";
    std::vector<PresetFileToExport> files{{"/kept.wav", "kept.wav", "x"}};
    MakeManager(&mController)->CollectFilesToExport(preset, files, true);
    EXPECT_EQ(files, (std::vector<PresetFileToExport>{{"/kept.wav", "kept.wav", "x"},
                                                      {"/samples/Pad.wav", "Pad.wav", "in-app"}}));

    std::vector<PresetFileToExport> none;
    MakeManager(nullptr)->CollectFilesToExport(preset, none, true);
    IPresetManager plain;
    plain.CollectFilesToExport(preset, none, false);
    EXPECT_TRUE(none.empty());
}

} // namespace Velmora::JuceVelmoraLib
