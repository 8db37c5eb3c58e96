// The product's macros over the bundle's own description and mapping file, as the editor's mapping
// manager reads them.

#include "BundleTestSupport.h"

#include "Macros/MappingTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Tessary::Testing::BundleResources;
using Velmora::Tessary::Testing::kProductKey;
using Velmora::Tessary::Testing::ProductDescriptors;
using Velmora::Testing::LogCapture;

namespace {

// The parameter names the mapping file's destinations give, family by family.
std::vector<std::pair<std::string, std::string>> MappingFileDestinations()
{
    std::ifstream file(BundleResources() / "mapping.pref.xml");
    std::stringstream text;
    text << file.rdbuf();
    const std::string xml = text.str();
    std::vector<std::pair<std::string, std::string>> destinations;
    const std::regex tag(R"re(<param name="([^"]+)"|<dest name="([^"]+)")re");
    std::string family;
    for (auto match = std::sregex_iterator(xml.begin(), xml.end(), tag); match != std::sregex_iterator(); ++match)
    {
        if ((*match)[1].matched)
            family = (*match)[1];
        else
            destinations.emplace_back(family, (*match)[2]);
    }
    return destinations;
}

class TessaryMacros : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProductDescriptors();
        mController.AddInstrument(0, kProductKey);
        ASSERT_TRUE(mManager.Init(&mPresetManager, kProductKey));
        const uint32_t instruments[] = {kProductKey};
        ASSERT_TRUE(mManager.InitializeSlot(0, kProductKey, instruments));
        mManager.ActivateStagingSet(0);
        mManager.SetReady(true);
    }

    ParamId Id(const std::string& inName) const { return mController.Id(inName); }

    LogCapture mLog;
    // The manager reads "mapping.pref.xml" from the resources folder, the bundle's here.
    Velmora::Testing::ResourcesFolderScope mResources{BundleResources()};
    FakeMappingController mController;
    UndoPresetManager mPresetManager;
    ParamMappingMgr mManager{mController, mController, mController};
};

// Four macros of eight mappings each, without a name of their own; every destination the
// mapping file gives is a parameter of the instrument that a macro may drive; the start-up finds
// everything it looks for.
TEST_F(TessaryMacros, FourMacrosOfEightMappingsOverTheMappingFilesDestinations)
{
    const MappingSet& set = mManager.GetMappingSet(0);
    ASSERT_EQ(set.macroParamIds.size(), 4u);
    for (int m = 1; m <= 4; ++m)
    {
        const std::string number = std::to_string(m);
        EXPECT_EQ(set.macroParamIds[m - 1], Id("__Macro" + number));
        EXPECT_EQ(set.families.at("Macro" + number + "_Mapped").mParamIds.size(), 8u) << m;
    }
    ASSERT_EQ(set.macroNameParamIds.size(), 4u);
    std::vector<std::string> names;
    for (const ParamId id : set.macroNameParamIds)
    {
        const std::string_view text = mController.GetParamInterface(id).GetValue().AsText();
        names.emplace_back(text.substr(0, text.find('\0')));
    }
    // No name until a preset or the user gives one: a macro that drives nothing promises nothing.
    EXPECT_EQ(names, std::vector<std::string>(4));

    const auto destinations = MappingFileDestinations();
    EXPECT_EQ(destinations.size(), 48u) << "40 assignable parameters and 8 hardware controls";
    for (const auto& [family, name] : destinations)
    {
        SCOPED_TRACE(family + " " + name);
        ParamId id = 0;
        ASSERT_NO_THROW(id = Id(name));
        EXPECT_EQ(set.mappableParams.count(id), 1u) << "not mappable";
    }
    EXPECT_FALSE(mLog.Contains("Couldn't find"));
    EXPECT_FALSE(mLog.Contains("macro parameters"));
}

// Assign mode fills the edited macro's mappings in order, and a full macro takes no more.
TEST_F(TessaryMacros, TheEditedMacroTakesItsTargetsInOrderUpToEight)
{
    mManager.SelectEditedMacro(2);
    const char* const targets[] = {"Cutoff",        "Resonance",      "Drive",     "Volume", "Osc1_Level",
                                   "AmpEnv_Attack", "AmpEnv_Release", "LFO1_Rate", "Glide"};
    for (const char* target : targets)
        mManager.AssignEditedMacroTo(Id(target));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(mController.Target("Macro3_Mapped" + std::to_string(i)), static_cast<int32_t>(Id(targets[i]))) << i;
    EXPECT_EQ(mController.Target("Macro1_Mapped0"), -1) << "the other macros stay empty";
}

// An installation that lost its mapping file: the macros are still built, still take targets in
// assign mode and still move them.
TEST(TessaryMacrosWithoutMappingFile, TheMacrosStillTakeAndMoveTheirTargets)
{
    ProductDescriptors();
    const Velmora::Testing::TempFolder folder{"nomappingfile"};
    const Velmora::Testing::ResourcesFolderScope resources{folder.Path()};
    FakeMappingController controller;
    controller.AddInstrument(0, kProductKey);
    UndoPresetManager presets;
    ParamMappingMgr manager{controller, controller, controller};
    ASSERT_TRUE(manager.Init(&presets, kProductKey));
    const uint32_t instruments[] = {kProductKey};
    ASSERT_TRUE(manager.InitializeSlot(0, kProductKey, instruments));
    manager.ActivateStagingSet(0);
    manager.SetReady(true);
    EXPECT_EQ(manager.GetMappingSet(0).macroParamIds.size(), 4u);

    manager.SelectEditedMacro(1);
    manager.AssignEditedMacroTo(controller.Id("Cutoff"));
    EXPECT_EQ(controller.Target("Macro2_Mapped0"), static_cast<int32_t>(controller.Id("Cutoff")));
    // A new mapping spans the target's whole range: the target follows the macro.
    for (const float macro : {0.25f, 0.75f})
    {
        manager.ReapplyTargetsOfSource(controller.Id("__Macro2"), macro);
        EXPECT_FLOAT_EQ(controller.GetParamValue(controller.Id("Cutoff")), macro);
    }
}

} // namespace
