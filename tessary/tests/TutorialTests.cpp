// The product's tutorial as the tutorial reader takes it: the file of the editor's tutorials folder,
// its parameters named as the bundle's description names them and its preset step inside the
// bundle's factory folder.

#include "BundleTestSupport.h"

#include "Params/ParameterDescriptors.h"

#include "basictools/testing/LogCapture.h"
#include "jucevelmoralib/src/DeclarativeUI/SShared.h"
#include "jucevelmoralib/src/Tutorials/TutorialReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Velmora;
namespace fs = std::filesystem;

namespace {

// The sources' tutorials folder: the editor's build copies "gui_xml" whole into the bundle.
fs::path TutorialsFolder()
{
    return fs::path(VELMORA_TESSARY_TEST_FIXTURES).parent_path().parent_path() / "resources" / "gui_xml" / "tutorials";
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
    ASSERT_EQ(tour.mActions[0].mParamValues.size(), 1u);
    EXPECT_EQ(tour.mActions[0].mParamValues[0].mParamId, *descriptors.FindParamIdByName("Cutoff"));
    EXPECT_EQ(tour.mActions[2].mPreset, "Tessary V2/Factory/Essentials/Warm Pad");
    EXPECT_TRUE(fs::is_regular_file(presets / tour.mActions[2].mPreset));
    EXPECT_FALSE(log.Contains("Tutorials - "));
}

} // namespace
