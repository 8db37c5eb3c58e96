// The product's code in process: the instrument's create function, the module's entry counting and
// the bundle's instrument description.

#include "BundleTestSupport.h"
#include "PluginEntry.h"
#include "controller/gui/TessaryController.h"

#include "VST3/BaseControllerInitFirst.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ItemList.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"

#include "EngineParams.h"

#include "basictools/mapping/MappingDisplay.h"

#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"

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
    FUnknown* created = CreateControllerInstance([]() -> WrapperLib::BaseController* { return new ThrowingController(); });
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

// Each test runs in a process of its own, where the module has no entry yet.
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
// mandatory parameters are there), names the engine library the bundle carries beside the plug-in
// binary, and gives the product's version as the resources' version; the GUI description is the
// placeholder.
TEST(TessaryBundle, CarriesAPlayableInstrumentDescriptionAndItsEditorSkin)
{
    const fs::path& resources = BundleResources();
    EXPECT_EQ(ProductDescriptors().GetInstrumentVersionText(), kPluginVersion);
    const std::string engine = WrapperLib::ProcessorDescriptors::GetInstance().GetMainProcessor().mProcessorFullName;
    std::string found;
    EXPECT_TRUE(Resources::GetInstance().FindFile(engine, found)) << engine;
    EXPECT_TRUE(fs::equivalent(fs::path(found).parent_path(), resources.parent_path() / "x86_64-linux")) << found;

    std::ifstream gui(resources / "Tessary_gui.xml");
    std::stringstream text;
    text << gui.rdbuf();
    // The editor's flat-colour skin: the snapshot probes of the test host look for these colours.
    EXPECT_THAT(text.str(), testing::HasSubstr(R"(<components title="GUI" x="0" y="0" w="640" h="400")"));
    for (const char* colour : {"#1E3C78", "#D04A20", "#2E9E4E", "#E8C81E"})
        EXPECT_THAT(text.str(), testing::HasSubstr(colour));
}

// Every parameter the engine announces is described as the engine reads it: one descriptor binds
// to it, a discrete one with as many items as the engine counts values (in order), a continuous
// one with the very curve and range the engine maps with, and the same default; and nothing the
// description sends to the engine names a parameter the engine lacks.
TEST(TessaryBundle, DescribesEveryEngineParameterAsTheEngineReadsIt)
{
    using namespace Velmora::TessaryEngine;
    const WrapperLib::ParameterDescriptors& set = ProductDescriptors();
    std::map<std::string, std::vector<const WrapperLib::ParamDescriptor*>> byEngineName;
    for (const auto* table : {&set.GetHostDescriptors(), &set.GetInternalDescriptors()})
        for (size_t i = 0; i < table->size(); ++i)
        {
            const WrapperLib::ParamDescriptor& descriptor = (*table)[i];
            if (descriptor.IsTransmitted())
                byEngineName[descriptor.GetEngineParamName()].push_back(&descriptor);
        }

    std::set<std::string> engineNames;
    for (uint32_t id = 0; id < kParamCount; ++id)
    {
        const ParamSpec& spec = GetParamSpec(id);
        const std::string name(spec.mName);
        engineNames.insert(name);
        const auto found = byEngineName.find(name);
        ASSERT_NE(found, byEngineName.end()) << name;
        ASSERT_EQ(found->second.size(), 1u) << name;
        const WrapperLib::ParamDescriptor& descriptor = *found->second.front();
        if (spec.mKind == ParamKind::Continuous || (spec.mKind == ParamKind::Output && spec.mCount == 0))
        {
            EXPECT_FALSE(descriptor.mHasItems) << name;
            if (spec.mKind == ParamKind::Output)
                continue;
            for (float x : {0.0f, 0.07f, 0.25f, 0.5f, 0.61f, 0.9f, 1.0f})
            {
                const float described = MappingTools::ToMapped(descriptor.mMapping, x);
                EXPECT_NEAR(described, MapParamValue(id, x), 1e-5f * std::max(1.0f, std::fabs(described)))
                    << name << " at " << x;
            }
        }
        else
        {
            ASSERT_TRUE(descriptor.mHasItems) << name;
            ASSERT_NE(descriptor.mItemList, nullptr) << name;
            EXPECT_EQ(descriptor.GetItemCount(), static_cast<size_t>(spec.mCount)) << name;
            // The engine reads the item's index: a list with values of its own must give each its index.
            const WrapperLib::ItemList& items = *descriptor.mItemList;
            if (!items.mAutomatic)
                ASSERT_EQ(items.mProcessorValues.size(), items.GetCount()) << name;
            for (size_t i = 0; !items.mAutomatic && i < items.mProcessorValues.size(); ++i)
                ASSERT_EQ(items.mProcessorValues[i], static_cast<int32_t>(i)) << name;
        }
        if (descriptor.mDefaultValue.IsFloat() && spec.mKind != ParamKind::Output)
            EXPECT_NEAR(descriptor.mDefaultValue.GetFloat(), GetDefaultNormalised(id), 1e-4f) << name;
    }

    // The reserved parameters the loader adds, that this engine leaves alone.
    const std::set<std::string> unbound = {"GUI Visible", "PolyBudget", "PolyMaxAllowedCPU"};
    for (const auto& [name, descriptors] : byEngineName)
        if (engineNames.count(name) == 0 && unbound.count(name) == 0)
            ADD_FAILURE() << "sent to the engine, which has no parameter " << name;
}

} // namespace
