// The product's tutorial as the tutorial reader takes it: the file of the editor's tutorials folder,
// its parameters named as the bundle's description names them and its preset step inside the
// bundle's factory folder.

#include "BundleTestSupport.h"

#include "Params/ParameterDescriptors.h"

#include "basictools/testing/LogCapture.h"
#include "jucevelmoralib/src/DeclarativeUI/SShared.h"
#include "jucevelmoralib/src/Tutorials/TutorialReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace Velmora;
namespace fs = std::filesystem;

namespace {

// The bundle's tutorials folder: the build copies "gui_xml" whole into the bundle.
fs::path TutorialsFolder()
{
    return Tessary::Testing::BundleResources() / "gui_xml" / "tutorials";
}

// Every step of the first tour reads, in order, each with a way on; the cutoff is set through the
// product's own parameter and the browser step loads a factory preset that exists.
TEST(TessaryTutorial, TheFirstTourReadsEveryStepOverTheProductsParametersAndPresets)
{
    const WrapperLib::ParameterDescriptors& descriptors = Tessary::Testing::ProductDescriptors();
    DeclarativeUI::SShared shared(nullptr, 0, nullptr,
                                  [&](std::string_view, std::string_view inName, bool&)
                                  {
                                      const std::optional<WrapperLib::ParamId> id =
                                          descriptors.FindParamIdByName(inName);
                                      return id ? *id : DeclarativeUI::SShared::kUnknownParamId;
                                  });
    shared.mStrictParamNames = true;
    Velmora::Testing::LogCapture log;
    Tutorials::TutoFileList files = Tutorials::ListTutorialFiles(TutorialsFolder().string());
    std::vector<Tutorials::Tutorial> tutorials;
    bool categories = false;
    std::vector<uint32_t> params;
    std::string news;
    // The factory folder is laid out as the presets folder it is installed into.
    const fs::path presets = Tessary::Testing::BundleResources() / "factory" / "preset";
    Tutorials::GetTutosAndParams(files, tutorials, categories, params, news, shared, presets.string());

    ASSERT_EQ(tutorials.size(), 1u) << "a fault drops the file";
    const Tutorials::Tutorial& tour = tutorials[0];
    EXPECT_EQ(tour.mName, "01_First Steps");
    EXPECT_EQ(tour.mCategory, "Getting Started");
    std::vector<std::string> titles;
    for (const Tutorials::Action& step : tour.mActions)
    {
        titles.push_back(step.mScreen.mTitle);
        EXPECT_EQ(step.mScreen.mCondition, Tutorials::TutoCondition::Next) << step.mScreen.mTitle;
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Play the keyboard", "Turn the cutoff", "Choose a preset",
                                                "Assign a macro", "Learn a MIDI controller", "You are ready"}));
    // Each step shows its page first ("EditorPage" items: Synth, Modulation, Browser, Settings).
    const WrapperLib::ParamId page = *descriptors.FindParamIdByName("EditorPage");
    const auto pageOf = [&](const Tutorials::Action& inStep) -> std::optional<float> {
        for (const Tutorials::TutoParamValue& value : inStep.mParamValues)
            if (value.mParamId == page && value.mIsMapped)
                return value.mValue;
        return std::nullopt;
    };
    EXPECT_EQ(pageOf(tour.mActions[0]), 0.0f);
    EXPECT_EQ(pageOf(tour.mActions[2]), 2.0f);
    EXPECT_EQ(pageOf(tour.mActions[3]), 0.0f);
    const auto cutoff = std::find_if(tour.mActions[0].mParamValues.begin(), tour.mActions[0].mParamValues.end(),
                                     [&](const Tutorials::TutoParamValue& inValue)
                                     { return inValue.mParamId == *descriptors.FindParamIdByName("Cutoff"); });
    ASSERT_NE(cutoff, tour.mActions[0].mParamValues.end());
    EXPECT_FLOAT_EQ(cutoff->mValue, 0.4f);
    EXPECT_EQ(tour.mActions[1].mScreen.mComponents, "Filter Panel");
    EXPECT_EQ(tour.mActions[2].mPreset, "Tessary V2/Factory/Essentials/Warm Pad");
    EXPECT_TRUE(fs::is_regular_file(presets / tour.mActions[2].mPreset));
    EXPECT_FALSE(log.Contains("Tutorials - "));
}

} // namespace
