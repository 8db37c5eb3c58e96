// The product's tutorial as the tutorial reader takes it: the file of the editor's tutorials folder,
// its parameters named as the bundle's description names them, the parts it shows among the
// components of the bundle's GUI files.

#include "BundleTestSupport.h"

#include "Params/ParameterDescriptors.h"

#include "basictools/testing/LogCapture.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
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

// The titles of the components the editor's description declares, in the bundle's GUI files.
std::set<std::string> DescribedComponents()
{
    std::set<std::string> titles;
    const fs::path resources = Tessary::Testing::BundleResources();
    std::vector<fs::path> files = {resources / "Tessary_gui.xml"};
    for (const fs::directory_entry& entry : fs::directory_iterator(resources / "gui_xml"))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path());
    const std::regex title("title=\"([^\"]+)\"");
    for (const fs::path& file : files)
    {
        std::ifstream stream(file);
        const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        for (auto match = std::sregex_iterator(text.begin(), text.end(), title); match != std::sregex_iterator();
             ++match)
            titles.insert((*match)[1].str());
    }
    return titles;
}

// Every step of the first tour reads, in order, each with a way on; it chooses the page each step
// talks about and nothing else: no step loads a preset or sets a parameter of the sound, so the
// user's sound is the same after the tour as before it. Each part a step shows is a component of
// the editor's description (a renamed one would leave its step without an outline).
TEST(TessaryTutorial, TheFirstTourShowsThePartsOfTheEditorAndLeavesTheSoundAlone)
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
    EXPECT_TRUE(tour.mPreset.empty());
    const std::set<std::string> components = DescribedComponents();
    const WrapperLib::ParamId page = *descriptors.FindParamIdByName("EditorPage");
    std::vector<std::string> titles;
    std::vector<std::optional<float>> pages;
    for (const Tutorials::Action& step : tour.mActions)
    {
        SCOPED_TRACE(step.mScreen.mTitle);
        titles.push_back(step.mScreen.mTitle);
        EXPECT_EQ(step.mScreen.mCondition, Tutorials::TutoCondition::Next);
        EXPECT_TRUE(step.mPreset.empty()) << "a step loads " << step.mPreset;
        std::optional<float> shown;
        for (const Tutorials::TutoParamValue& value : step.mParamValues)
        {
            EXPECT_EQ(value.mParamId, page) << "a step sets parameter " << value.mParamId;
            if (value.mParamId == page && value.mIsMapped)
                shown = value.mValue;
        }
        pages.push_back(shown);
        std::istringstream names(step.mScreen.mComponents);
        for (std::string name; std::getline(names, name, ';');)
            EXPECT_TRUE(name.empty() || components.contains(name)) << "no component \"" << name << "\"";
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Play the keyboard", "Turn the cutoff", "Choose a preset",
                                                "Assign a macro", "Learn a MIDI controller", "You are ready"}));
    // "EditorPage" items: Synth, Modulation, Browser, Settings. Every step chooses its page, so a step
    // reached by Back shows what it showed when Next reached it.
    EXPECT_EQ(pages, (std::vector<std::optional<float>>{0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(Tutorials::LoadsAPreset(tour)) << "so starting it warns of no preset override";
    EXPECT_EQ(tour.mActions[1].mScreen.mComponents, "Filter Panel");
    EXPECT_FALSE(log.Contains("Tutorials - "));
}

} // namespace
