// The product's UI builder as the controller makes it: one per slot over the view given, and the
// product's shared component reached from a description.

#include "controller/gui/TessaryController.h"
#include "controller/gui/TessaryUIBuilder.h"

#include "../../wrapperlib/tests/VST3/ControllerTestSupport.h"

#include "VST3/MessageThread.h"

#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <typeinfo>

using namespace Velmora;
using namespace Velmora::Tessary;

namespace {

class ProductBuilder : public testing::Test
{
protected:
    ProductBuilder()
    {
        presets = WrapperLib::Testing::MakeTestPresetManager(*controller, folder.Path().string());
        controller->SetPresetManager(presets.get());
    }
    ~ProductBuilder() override { controller->SetPresetManager(nullptr); }

    WrapperLib::Testing::ScopedTestMessageThread messageThread;
    Steinberg::IPtr<TessaryController> controller = Steinberg::owned(new TessaryController());
    Velmora::Testing::TempFolder folder{"productbuilder"};
    std::unique_ptr<JuceVelmoraLib::PresetManager> presets;
    DeclarativeUI::SmartComponent mainView{"main"};
    DeclarativeUI::SmartComponent partView{"part"};
};

} // namespace

TEST_F(ProductBuilder, EachSlotGetsItsOwnProductBuilder)
{
    controller->CreateUIBuilder(0, "", &mainView);
    DeclarativeUI::UIBuilder* main = controller->GetUIBuilder(0);
    ASSERT_NE(dynamic_cast<TessaryUIBuilder*>(main), nullptr);
    controller->CreateUIBuilder(1, "Part", &partView);
    EXPECT_EQ(controller->GetUIBuilder(0), main) << "a part's builder leaves the main one";
    auto* part = dynamic_cast<TessaryUIBuilder*>(controller->GetUIBuilder(1));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetSlot(), 1);
    EXPECT_THROW(controller->CreateUIBuilder(3, "", &partView), std::out_of_range);
    EXPECT_THROW(controller->CreateUIBuilder(-1, "", &partView), std::out_of_range);

    JuceVelmoraLib::IPresetManager plain;
    controller->SetPresetManager(&plain);
    EXPECT_THROW(controller->CreateUIBuilder(2, "", &partView), std::bad_cast);
    EXPECT_EQ(controller->GetUIBuilder(2), nullptr);
}

// The builder the preset manager hands over (the widget editor's previews) is the product's, with
// the links of the one the controller keeps for the slot; the controller keeps nothing of it.
TEST_F(ProductBuilder, ThePresetManagerHandsOverTheProductsBuilder)
{
    controller->CreateUIBuilder(0, "", &mainView);
    auto* kept = dynamic_cast<TessaryUIBuilder*>(controller->GetUIBuilder(0));
    ASSERT_NE(kept, nullptr);
    DeclarativeUI::SmartComponent previewer("widget-previewer");
    std::unique_ptr<DeclarativeUI::UIBuilder> made;
    presets->CreateUIBuilder(0, previewer, made);
    auto* product = dynamic_cast<TessaryUIBuilder*>(made.get());
    ASSERT_NE(product, nullptr);
    EXPECT_NE(product, kept);
    EXPECT_EQ(&product->GetController(), &kept->GetController());
    EXPECT_EQ(&product->GetPresetManager(), &kept->GetPresetManager());
    EXPECT_EQ(product->GetSlot(), kept->GetSlot());
    EXPECT_EQ(product->GetModulationsCache(), nullptr);
    EXPECT_EQ(product->GetShared().GetRootView(), &previewer);
    EXPECT_EQ(kept->GetShared().GetRootView(), &mainView);
    EXPECT_EQ(controller->GetUIBuilder(0), kept);
}

TEST_F(ProductBuilder, SharedComponentsOtherThanTheMatricesAreRefused)
{
    controller->CreateUIBuilder(0, "", &mainView);
    auto& builder = *dynamic_cast<TessaryUIBuilder*>(controller->GetUIBuilder(0));
    const auto path = folder.Path() / "gui.xml";
    auto build = [&](const std::string& inShared)
    {
        std::ofstream(path) << R"(<rootnode syntax_version="2"><sharedcomponents>)" << inShared
                            << R"(</sharedcomponents><components x="0" y="0" w="40" h="30"/></rootnode>)";
        return builder.BuildUIFromXML(path.string(), nullptr);
    };
    EXPECT_FALSE(build("<MultiModulations/>"));
    EXPECT_THAT(builder.GetLastError(), testing::HasSubstr("sharedcomponent - Node not existing MultiModulations"));
    EXPECT_FALSE(build("<multimodulations/>"));
    EXPECT_THAT(builder.GetLastError(), testing::HasSubstr("One ModulationCache is mandatory"));
    EXPECT_EQ(builder.GetModulationsCache(), nullptr);
}
