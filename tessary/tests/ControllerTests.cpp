// The product's code in process: the instrument's create function, the module's entry counting and
// the bundle's instrument description.

#include "BundleTestSupport.h"
#include "PluginEntry.h"
#include "controller/gui/TessaryController.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ItemList.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/BaseControllerInitFirst.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"

#include "EngineParams.h"

#include "basictools/mapping/MappingDisplay.h"

#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/xml_tools.h"

#include <juce_events/juce_events.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

using namespace Steinberg;
using namespace Velmora;
using namespace Velmora::Tessary;
using Velmora::Tessary::Testing::BundleResources;
using Velmora::Tessary::Testing::ProductDescriptors;
using Velmora::Testing::LogCapture;
using WrapperLib::BaseControllerInitFirst;

namespace {

// Keeps the logger configured while a controller, its last user, goes.
struct LoggerUser
{
    LoggerUser() { CLog::GetInstance().AddUser(); }
    ~LoggerUser() { CLog::GetInstance().ReleaseUser(); }
};

std::vector<std::string> LinesWith(const LogCapture& inLog, std::string_view inText)
{
    std::vector<std::string> lines;
    for (const std::string& line : inLog.Lines())
        if (line.find(inText) != std::string::npos)
            lines.push_back(line);
    return lines;
}

TEST(TessaryController, CreateInstanceGivesTheEditControllerFaceWithOneReference)
{
    FUnknown* created = TessaryController::CreateInstance(nullptr);
    ASSERT_NE(created, nullptr);
    auto* controller = static_cast<Vst::IEditController*>(created);
    EXPECT_NE(dynamic_cast<TessaryController*>(controller), nullptr);
    EXPECT_EQ(controller->addRef(), 2u);
    EXPECT_EQ(controller->release(), 1u);
    FUnknownPtr<Vst::IComponent> component(created);
    ASSERT_TRUE(component);
    EXPECT_EQ(BaseControllerInitFirst::GetInstanceCount(), 1);
    component = nullptr;
    controller->release();
    EXPECT_EQ(BaseControllerInitFirst::GetInstanceCount(), 0);
}

// Made to throw after everything of the controller was built.
class ThrowingController : public TessaryController
{
public:
    ThrowingController() { throw std::runtime_error("construction failed"); }
};

TEST(TessaryController, AThrowingConstructionGivesNullAndOneErrorLine)
{
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    LogCapture log;
    LoggerUser user;
    FUnknown* created =
        CreateControllerInstance([]() -> WrapperLib::BaseController* { return new ThrowingController(); });
    EXPECT_EQ(created, nullptr);
    const auto lines = LinesWith(log, "could not create instance of controller");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], testing::HasSubstr("| internal    | error   | could not create instance of controller\n"));
    // What the half-built controller started is gone with it.
    EXPECT_EQ(BaseControllerInitFirst::GetInstanceCount(), 0);
    EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);

    // Any exception, not only the standard ones.
    log.Clear();
    created = CreateControllerInstance([]() -> WrapperLib::BaseController* { throw 7; });
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(LinesWith(log, "could not create instance of controller").size(), 1u);
}

// Each test of the suite runs in a process of its own (ISOLATED_SUITES), where the module has
// no entry yet.
TEST(TessaryModule, ExitWithoutAnEntryIsRefusedLoggedAndLeavesNoLoggerBehind)
{
    ASSERT_EQ(GetModuleEntryCount(), 0);
    LogCapture log;
    EXPECT_FALSE(ExitModule());
    EXPECT_EQ(LinesWith(log, "ModuleExit without a ModuleEntry to close").size(), 1u);
    // The line made the logger; with nothing open, the module takes it away again.
    EXPECT_FALSE(CSingleton<CLog>::IsCreated());
}

TEST(TessaryModule, ExitIsRefusedAndLoggedWhileAControllerLives)
{
    LogCapture log;
    LoggerUser user;
    ASSERT_TRUE(EnterModule(nullptr));
    ASSERT_TRUE(EnterModule(nullptr));
    EXPECT_EQ(GetModuleEntryCount(), 2);
    {
        IPtr<FUnknown> controller = owned(TessaryController::CreateInstance(nullptr));
        ASSERT_TRUE(controller);
        EXPECT_FALSE(ExitModule());
        EXPECT_EQ(LinesWith(log, "ModuleExit while 1 instance(s) are alive").size(), 1u);
        EXPECT_EQ(GetModuleEntryCount(), 2);
    }
    // One entry stays: the last exit tears down the process's singletons, the test's logger among
    // them (the tests of the bundle cover it).
    EXPECT_TRUE(ExitModule());
    EXPECT_EQ(GetModuleEntryCount(), 1);
}

namespace fs = std::filesystem;

// The bundle's instrument: its description reads as the controller's main description (the
// mandatory parameters are there), names the engine library the bundle carries, and gives the
// product's version as the resources' version. Its editor's description set is complete: every
// file "gui_xml/xml_files.txt" lists is there and of the main description's syntax version, every
// description file of the set is listed, and the fonts the skin asks for ship with their licences.
// The tutorial and the factory content ship beside it.
TEST(TessaryBundle, CarriesAPlayableInstrumentDescriptionAndItsEditorSet)
{
    namespace fs = std::filesystem;
    const fs::path resources = fs::path(Velmora::Tessary::Testing::kBundlePath) / "Contents" / "Resources";
    Resources::GetInstance().AddNewResourcesPath(resources.string());

    constexpr uint32_t kProductKey = 13;
    WrapperLib::ContentLoader loader(kProductKey, true, {});
    ASSERT_EQ(loader.Load((resources / "Tessary.xml").string(), "Host"), MultiThreadLoader::kSucceeded);
    EXPECT_EQ(WrapperLib::InstrumentParamDescArray::GetInstance().Get(kProductKey).GetInstrumentVersionText(),
              kPluginVersion);
    const std::string engine = WrapperLib::ProcessorDescriptors::GetInstance().GetMainProcessor().mProcessorFullName;
    std::string found;
    EXPECT_TRUE(Resources::GetInstance().FindFile(engine, found)) << engine;

    std::ifstream list(resources / "gui_xml" / "xml_files.txt");
    ASSERT_TRUE(list.good());
    std::set<std::string> listed;
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            listed.insert(line);
    ASSERT_TRUE(listed.count("Tessary_gui.xml"));
    for (const std::string& file : listed)
    {
        const auto document = xml_tools::ReadParsedXml((resources / file).string());
        ASSERT_NE(document, nullptr) << file;
        const auto* root = document->GetFirstElement();
        ASSERT_NE(root, nullptr) << file;
        const auto* version = root->first_attribute("syntax_version");
        ASSERT_NE(version, nullptr) << file;
        EXPECT_STREQ(version->value(), "2") << file;
    }
    // The tutorials are read by the tutorial system, not as part of the description.
    for (const auto& entry : fs::recursive_directory_iterator(resources / "gui_xml"))
        if (entry.path().extension() == ".xml" && entry.path().parent_path().filename() != "tutorials")
        {
            EXPECT_TRUE(listed.count(fs::relative(entry.path(), resources).string()))
                << entry.path() << " is not listed";
        }
    EXPECT_TRUE(fs::is_regular_file(resources / "gui_xml" / "tutorials" / "01_First Steps.xml"));
    // The factory content is the presets folder's layout under a folder of its own: a "preset"
    // folder would make the bundle the presets folder, where the database and the user's files go.
    EXPECT_TRUE(fs::is_regular_file(resources / "factory" / "preset" / "Tessary V2" / "Factory" / "Factory" / "Init"));
    EXPECT_FALSE(fs::exists(resources / "preset"));
    for (const char* font : {"Inter-Regular.ttf", "Inter-SemiBold.ttf", "fontawesome-webfont.ttf", "Velmora.ttf",
                             "LICENSE-Inter.txt", "LICENSE-FontAwesome.txt"})
        EXPECT_TRUE(fs::is_regular_file(resources / "fonts" / font)) << font;
    for (const char* size : {"100%", "150%", "200%"})
        for (const char* picture : {"logo.png", "knob.astr", "waves.astr", "switch-on.png", "key-white.png"})
            EXPECT_TRUE(fs::is_regular_file(resources / "images" / size / picture)) << size << "/" << picture;
}

} // namespace
