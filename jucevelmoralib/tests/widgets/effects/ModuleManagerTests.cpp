// The module manager: which module each position shows, where it goes, what it announces, and the
// indexes and declarations it refuses.

#include "jucevelmoralib/src/widgets/effects/ModuleManager.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

namespace {

class ModuleManagerTest : public ::testing::Test
{
protected:
    ModuleManagerTest()
    {
        generator.mStoreWrites = true;
        generator.mWritesMoveIndex = true;
        for (uint32_t id : {20u, 21u, 22u})
            generator.mParams[id] = {"Position", {"none", "a", "b", "c"}, 0.0f};
    }

    // Three positions over a 300-pixel row, modules 0 to 3 (0 is the empty index), showing a, b, c.
    std::unique_ptr<ModuleManager> Manager(std::vector<int> inShown = {1, 2, 3})
    {
        for (size_t i = 0; i < inShown.size(); ++i)
            generator.mParams[20u + static_cast<uint32_t>(i)].mIndex = inShown[i];
        auto manager = std::make_unique<ModuleManager>("modules", &generator, std::vector<uint32_t>{20, 21, 22}, 0);
        manager->setSize(300, 50);
        for (auto& module : modules)
        {
            module = std::make_unique<SmartComponent>("module");
            module->setBounds(250, 5, 100, 40);
            manager->addAndMakeVisible(*module);
        }
        manager->mModuleChanged.connect([this](int inModule, int inShown) { changes.emplace_back(inModule, inShown); });
        manager->InitAfterBuild();
        return manager;
    }

    void Choose(ModuleManager& ioManager, uint32_t inPosition, int inModule)
    {
        generator.mParams[inPosition].mIndex = inModule;
        changes.clear();
        generator.mWrites.clear();
        ioManager.OnParamChanged(inPosition);
    }

    Testing::FakeParameterGenerator generator;
    std::array<std::unique_ptr<SmartComponent>, 4> modules;
    std::vector<std::pair<int, int>> changes;
};

TEST_F(ModuleManagerTest, BuildPlacesChosenModulesAndHidesTheOthers)
{
    auto manager = Manager({2, 0, 3});
    EXPECT_EQ(modules[2]->getX(), 0);
    EXPECT_EQ(modules[3]->getX(), 200);
    EXPECT_TRUE(modules[2]->isVisible());
    EXPECT_FALSE(modules[1]->isVisible());
    EXPECT_FALSE(modules[0]->isVisible());
    EXPECT_NE(std::find(changes.begin(), changes.end(), std::pair{1, 0}), changes.end());
    changes.clear();
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    manager->InitAfterAllGUILoaded(shared);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
}

TEST_F(ModuleManagerTest, ChoosingAShownModuleEmptiesItsOldPosition)
{
    auto manager = Manager({1, 3, 2});
    generator.mValueNotifies.clear();
    Choose(*manager, 21, 2);
    // Position 2 showed module 2: it is set to the empty index, not as a gesture of the user's.
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 22 " + std::to_string(0.0f)}));
    EXPECT_EQ(generator.mValueNotifies, std::vector<bool>{false});
    EXPECT_EQ(generator.mParams[22].mIndex, 0);
    EXPECT_EQ(modules[2]->getX(), 100) << "the left edge of the middle third";
    EXPECT_EQ(modules[2]->getY(), 5);
    EXPECT_TRUE(modules[2]->isVisible());
    EXPECT_FALSE(modules[3]->isVisible()) << "the module that left position 1";
    EXPECT_NE(std::find(changes.begin(), changes.end(), std::pair{2, 1}), changes.end());
    EXPECT_NE(std::find(changes.begin(), changes.end(), std::pair{3, 0}), changes.end());

    // Emptying a position hides and announces its module.
    Choose(*manager, 20, 0);
    EXPECT_FALSE(modules[1]->isVisible());
    EXPECT_NE(std::find(changes.begin(), changes.end(), std::pair{1, 0}), changes.end());
    EXPECT_TRUE(generator.mWrites.empty());
}

TEST_F(ModuleManagerTest, OutOfRangeIndexesAreLoggedAndIgnored)
{
    auto manager = Manager({1, 2, 3});
    Testing::LogCapture log;
    for (const int index : {4, 100, -1})
    {
        Choose(*manager, 20, index);
        EXPECT_TRUE(changes.empty()) << index;
        EXPECT_TRUE(modules[1]->isVisible()) << index;
        EXPECT_EQ(manager->mLastIndexes[0], 1) << index;
    }
    EXPECT_TRUE(log.Contains("Module Manager - Incorrect index value"));
    // The line names the notification as the log's readers know it, whatever the code calls it.
    EXPECT_TRUE(log.Contains("[UpdateViewFromModel] Module Manager - Incorrect index value"));
    // Other parameters are none of its business.
    changes.clear();
    manager->OnParamChanged(99);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ModuleManagerTest, NeedsTwoPositions)
{
    Testing::FakeParameterGenerator fakes;
    SShared shared{nullptr, 0, &fakes, Velmora::Testing::NoParamNames()};
    const auto document = xml_tools::ParseString(R"(<modulemanager param="20"/>)");
    try
    {
        ModuleManager::Create(*document.GetFirstElement(), "modules", shared);
        FAIL() << "one position was accepted";
    }
    catch (const CException& inError)
    {
        EXPECT_NE(std::string(inError.what()).find("Module Manager - This component must contain at least two modules"),
                  std::string::npos);
        EXPECT_EQ(inError.GetLocation(), "jucevelmoralib/src/widgets/ModuleManager");
    }
    const auto two = xml_tools::ParseString(
        R"(<modulemanager param="20" empty-index="3"><multiple_params param="21"/></modulemanager>)");
    const auto manager = ModuleManager::Create(*two.GetFirstElement(), "modules", shared);
    EXPECT_EQ(manager->mEmptyIndex, 3);
    EXPECT_EQ(manager->mPositionParamIds, (std::vector<uint32_t>{20, 21}));
}

} // namespace
