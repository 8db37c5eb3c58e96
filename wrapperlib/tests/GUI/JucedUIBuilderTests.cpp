// The controller's UI builder: construction per slot, parameter names to identifiers (strict and
// not), the parameter controllers it makes and rebinds, its own widgets and the parameter listing.

#include "../VST3/ControllerTestSupport.h"
#include "../VST3/InstrumentFixture.h"

#include "GUI/JucedGuiParamController.h"
#include "GUI/JucedUIBuilder.h"
#include "VST3/MessageThread.h"

#include "basictools/testing/ScopedEnv.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/sliders/Sliders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr uint32_t kBuilderInstrument = 9463;

using Velmora::Testing::ScopedEnv;

class ControllerUIBuilder : public testing::Test
{
protected:
    ControllerUIBuilder()
    {
        DefineInstrument(kBuilderInstrument,
                         {TestParam::Host("Cutoff").Default(0.5f), TestParam::Host("MIDI CC helper 1").Default(0.0f),
                          TestParam::Host("Mode").Default(0.25f).Items(2),
                          TestParam::Internal("Hidden").Default(0.125f)});
        for (uint32_t slot : {0u, 1u})
        {
            SlotData data = mController->MakeSlotData(slot, 0);
            BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), kBuilderInstrument);
        }
        JuceVelmoraLib::PresetManager::Options options;
        options.mPoster = [](JuceVelmoraLib::IPresetManager::Task inTask) { PostToMessageThread(std::move(inTask)); };
        options.mIsMessageThread = [] { return IsOnMessageThread(); };
        options.mMarkerFolder = mMarkers.Path().string();
        mPresets = std::make_unique<JuceVelmoraLib::PresetManager>(mController.get(), std::move(options));
        mController->SetPresetManager(mPresets.get());
    }

    ~ControllerUIBuilder() override { mController->SetPresetManager(nullptr); }

    std::unique_ptr<JucedUIBuilder> Make(int inSlot, bool inStrict = true)
    {
        std::unique_ptr<DeclarativeUI::UIBuilder> builder = mController->MakeUIBuilder(inSlot, "", &mView);
        auto* juced = dynamic_cast<JucedUIBuilder*>(builder.get());
        EXPECT_NE(juced, nullptr);
        builder.release();
        std::unique_ptr<JucedUIBuilder> result(juced);
        result->SetOptions(inStrict ? JucedUIBuilder::kStrictParamNames : 0);
        return result;
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
    Velmora::Testing::TempFolder mMarkers;
    std::unique_ptr<JuceVelmoraLib::PresetManager> mPresets;
    DeclarativeUI::SmartComponent mView{"view"};
};

TEST_F(ControllerUIBuilder, NeedsThePresetManagerOfTheControllersKind)
{
    mController->SetPresetManager(nullptr);
    EXPECT_THROW(mController->MakeUIBuilder(0, "", &mView), std::bad_cast);
    JuceVelmoraLib::IPresetManager plain;
    mController->SetPresetManager(&plain);
    EXPECT_THROW(mController->CreateUIBuilder(0, "", &mView), std::bad_cast);
    EXPECT_EQ(mController->GetUIBuilder(0), nullptr);

    mController->SetPresetManager(mPresets.get());
    EXPECT_THROW(mController->CreateUIBuilder(3, "", &mView), std::out_of_range);
    mController->CreateUIBuilder(1, "", &mView);
    DeclarativeUI::UIBuilder* first = mController->GetUIBuilder(1);
    ASSERT_NE(dynamic_cast<JucedUIBuilder*>(first), nullptr);
    EXPECT_EQ(dynamic_cast<JucedUIBuilder*>(first)->GetSlot(), 1);
    EXPECT_EQ(mController->GetGuiErrorText(1), "");
    EXPECT_THROW(mController->GetGuiErrorText(0), std::runtime_error);
}

// The preset manager asks its controller for a new builder (the widget editor's previews): of the
// controller's kind, for the slot asked, over the root given, handed over and kept nowhere. Without
// a controller the manager gives none, as the interface does.
TEST_F(ControllerUIBuilder, ThePresetManagerHandsOverANewBuilderOfItsController)
{
    mController->CreateUIBuilder(0, "", &mView);
    DeclarativeUI::UIBuilder* kept = mController->GetUIBuilder(0);
    DeclarativeUI::SmartComponent root("preview");
    for (const int slot : {0, 1})
    {
        SCOPED_TRACE(slot);
        std::unique_ptr<DeclarativeUI::UIBuilder> made;
        mPresets->CreateUIBuilder(slot, root, made);
        auto* juced = dynamic_cast<JucedUIBuilder*>(made.get());
        ASSERT_NE(juced, nullptr);
        EXPECT_EQ(&juced->GetController(), mController.get());
        EXPECT_EQ(juced->GetSlot(), slot);
        EXPECT_EQ(juced->GetSlotIndex(), slot);
        EXPECT_EQ(juced->GetShared().GetRootView(), &root);
        EXPECT_EQ(&juced->GetPresetManager(), mPresets.get());
        bool internal = false;
        EXPECT_EQ(juced->GetParamIdFromName("Knob", "Mode", internal), 2u + static_cast<uint32_t>(slot) * 1'000'000);
    }
    EXPECT_EQ(mController->GetUIBuilder(0), kept);
    EXPECT_EQ(mController->GetUIBuilder(1), nullptr);
    std::unique_ptr<DeclarativeUI::UIBuilder> beyond;
    EXPECT_THROW(mPresets->CreateUIBuilder(3, root, beyond), std::out_of_range);

    JuceVelmoraLib::PresetManager::Options options;
    options.mMarkerFolder = mMarkers.Path().string();
    JuceVelmoraLib::PresetManager alone(nullptr, std::move(options));
    JuceVelmoraLib::IPresetManager plain;
    for (JuceVelmoraLib::IPresetManager* manager : {static_cast<JuceVelmoraLib::IPresetManager*>(&alone), &plain})
    {
        std::unique_ptr<DeclarativeUI::UIBuilder> none;
        manager->CreateUIBuilder(0, root, none);
        EXPECT_EQ(none, nullptr);
    }
}

TEST_F(ControllerUIBuilder, NamesBecomeTheSlotsIdentifiers)
{
    struct Case
    {
        int mSlot;
        bool mStrict;
        std::string mName;
        bool mInternalIn;
        uint32_t mId;
        bool mInternalOut;
    };
    const std::vector<Case> cases = {
        {0, true, "Cutoff", false, 0, false},
        {1, true, "Mode", false, 1'000'002, false},
        {1, true, "Hidden", false, 0x80000000u + 1'000'000, true},
        {0, true, "Cutoff", true, 0, false},
        // Outside strict mode the flag is left alone, and a miss answers all ones.
        {0, false, "Hidden", false, 0x80000000u, false},
        {0, false, "Nope", true, kNoParamId, true},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName + " in slot " + std::to_string(entry.mSlot));
        auto builder = Make(entry.mSlot, entry.mStrict);
        bool internal = entry.mInternalIn;
        EXPECT_EQ(builder->GetParamIdFromName("Knob", entry.mName, internal), entry.mId);
        EXPECT_EQ(internal, entry.mInternalOut);
    }

    auto strict = Make(0);
    for (const bool internal : {false, true})
    {
        bool flag = internal;
        try
        {
            strict->ResolveParamId("Knob", "Nope", flag);
            ADD_FAILURE() << "no exception";
        }
        catch (const CException& e)
        {
            EXPECT_THAT(e.what(), testing::StartsWith(std::string(internal ? "Internal" : "Vst") +
                                                      " Parameter (name:Nope,idx:-1) not defined for component Knob"));
            EXPECT_EQ(e.GetLocation(), "wrapperlib/src/GUI/JucedUIBuilder");
            EXPECT_EQ(e.GetLine(), 55);
        }
    }
}

TEST_F(ControllerUIBuilder, ControllersAreMadeAndRebound)
{
    auto builder = Make(0);
    std::unique_ptr<DeclarativeUI::IParameterController> made = builder->CreateParameterController(0, 5, nullptr);
    auto* controller = dynamic_cast<JucedGuiParamController*>(made.get());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetName(), "Cutoff");
    EXPECT_EQ(controller->GetRegisteredParamId(), 0u);

    auto registered = [&](ParamId inId)
    {
        const ParamListenerRegistry::ListenerEntry* entry = mController->GetParamListenerRegistry().FindEntry(inId);
        return entry != nullptr && entry->Contains(controller);
    };
    const size_t registrations = controller->GetRegistrationCount();
    builder->RetargetParameterController(controller, 0);
    EXPECT_EQ(controller->GetRegistrationCount(), registrations);
    EXPECT_TRUE(registered(0));

    builder->RetargetParameterController(controller, 2);
    EXPECT_EQ(controller->GetName(), "Mode");
    EXPECT_EQ(controller->GetRegisteredParamId(), 2u);
    EXPECT_FALSE(registered(0));
    EXPECT_TRUE(registered(2));
    EXPECT_EQ(controller->GetValueText(), "0");
    builder->RetargetParameterController(nullptr, 2);
}

TEST_F(ControllerUIBuilder, AHardwareControllersRawValueBecomesTheGhostOfAGhostSlider)
{
    auto builder = Make(0);
    const auto document = xml_tools::ParseString(R"(<softbar name="g" param="Cutoff" type="ghost"/>)");
    std::unique_ptr<DeclarativeUI::ISlider> slider =
        DeclarativeUI::CreateSlider(*document.GetFirstElement(), "g", nullptr, builder->GetShared());
    auto* controller = dynamic_cast<JucedGuiParamController*>(slider->GetParamSlots().front().mController.get());
    ASSERT_NE(controller, nullptr);
    EXPECT_LT(slider->mGhostValue, 0.0f);
    // The controller forwards a raw controller value of its parameter to the widget it serves.
    controller->ParamChanged(0, ParamValue(0.75f), ChangeSource::kMidiCcRaw);
    EXPECT_FLOAT_EQ(slider->mGhostValue, 0.75f);
}

TEST_F(ControllerUIBuilder, ControllerWidgetsByTag)
{
    auto builder = Make(0);
    rapidxml::xml_document<> document;
    for (const char* tag : {"macro-content-panel", "knob", "param-selector2"})
    {
        SCOPED_TRACE(tag);
        rapidxml::xml_node<>* node = document.allocate_node(rapidxml::node_element, tag);
        std::unique_ptr<DeclarativeUI::SmartComponent> widget = builder->CreateCustomWidget(*node, "w");
        EXPECT_EQ(widget != nullptr, std::string_view(tag) == "macro-content-panel");
        if (widget)
        {
            EXPECT_EQ(widget->getName(), "w");
        }
    }
    // A selector needs the editor's root view.
    rapidxml::xml_node<>* selector = document.allocate_node(rapidxml::node_element, "param-selector");
    try
    {
        builder->CreateCustomWidget(*selector, "w");
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("[ParamSelector] RootComponent should be a JucedViewComp", 0), 0u)
            << error.what();
    }
}

TEST_F(ControllerUIBuilder, ListingGoesToTheDesktopOrTheProgramDataFolder)
{
    Velmora::Testing::TempFolder home;
    ScopedEnv homeVariable("HOME", home.Path().string());
    ScopedEnv dataVariable("XDG_DATA_HOME", (home.Path() / "data").string());
    std::filesystem::create_directories(home.Path() / "data");
    auto builder = Make(1);

    // No desktop: the per-user program-data folder.
    EXPECT_EQ(JucedUIBuilder::ParameterInfosPath(), (home.Path() / "data" / "param.txt").string());
    std::filesystem::create_directories(home.Path() / "Desktop");
    const std::filesystem::path path = home.Path() / "Desktop" / "param.txt";
    EXPECT_EQ(JucedUIBuilder::ParameterInfosPath(), path.string());

    auto read = [&]
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    builder->DumpParametersInfos(false);
    EXPECT_EQ(read(), "Param: Cutoff               - Id:1000000 - Val: 0.5   \n"
                      "Param: Mode                 - Id:1000002 - Val: 0.25  \n"
                      " ---- 0\n"
                      " ---- 1\n"
                      "Param: Hidden               - Id:2148483648 - Val: 0.125 \n");
    builder->DumpParametersInfos(true);
    EXPECT_THAT(read(), testing::HasSubstr("Param: MIDI CC helper 1     - Id:1000001 - Val: 0     \n"));
}

} // namespace
