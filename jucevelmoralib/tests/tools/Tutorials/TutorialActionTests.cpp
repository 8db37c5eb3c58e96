#include "jucevelmoralib/src/tools/Tutorials/TutorialAction.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/MultipleStepComponentAnimator.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/PresetBrowser/BrowserToolbarPreset.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoFocusComponent.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoTextDisplay.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>

using namespace Velmora;
using namespace Velmora::Tutorials;
using DeclarativeUI::SmartComponent;

namespace {

class FakeStepBox : public SmartComponent, public ITutoStepBox
{
public:
    FakeStepBox() : SmartComponent("Tuto_List") {}
    void AddGroup(const std::string& inCategory, const std::vector<std::string>& inNames) override
    {
        mGroups.emplace_back(inCategory, inNames);
    }
    void RelayoutList() override { ++mLayouts; }
    const std::string& GetSavedNextText() const override { return mSavedNext; }
    void SetNextText(const std::string& inText) override { mNextText = inText; }
    void SetNextVisible(bool inVisible) override { mNextVisible = inVisible; }
    void SetPrevVisible(bool inVisible) override { mPrevVisible = inVisible; }
    void SetStepBoxVisible(bool inVisible) override { mBoxVisible = inVisible; }
    void SetStepsText(const std::string& inText) override { mSteps = inText; }

    std::vector<std::pair<std::string, std::vector<std::string>>> mGroups;
    int mLayouts = 0;
    std::string mSavedNext = "Next";
    std::string mNextText;
    std::string mSteps;
    bool mNextVisible = false;
    bool mPrevVisible = false;
    bool mBoxVisible = false;
};

// A slot holder the steps' pre-signals reach by name.
class SlotTarget : public SmartComponent
{
public:
    SlotTarget() : SmartComponent("Osc")
    {
        RegisterSlot("SetInt", DeclarativeUI::e_void_int,
                     std::function<void(int)>([this](int v) { mInts.push_back(v); }));
        RegisterSlot("SetPair", DeclarativeUI::e_void_int_int,
                     std::function<void(int, int)>(
                         [this](int a, int b) {
                             mInts.insert(mInts.end(), {a, b});
                         }));
        RegisterSlot("SetText", DeclarativeUI::e_void_string,
                     std::function<void(const std::string&)>([this](const std::string& t) { mTexts.push_back(t); }));
        RegisterSlot("SetMix", DeclarativeUI::e_void_double_int,
                     std::function<void(double, int)>(
                         [this](double d, int i)
                         {
                             mDoubles.push_back(d);
                             mInts.push_back(i);
                         }));
    }
    std::vector<int> mInts;
    std::vector<std::string> mTexts;
    std::vector<double> mDoubles;
};

class TutorialActionTest : public ::testing::Test
{
protected:
    TutorialActionTest() : shared(&root, 0, &generator)
    {
        root.setBounds(0, 0, 400, 300);
        generator.mParams[1] = Testing::FakeParameter("Host", {"Ableton Live 11 Suite", "Other Host"});
        generator.mParams[5] = Testing::FakeParameter("Wave", {"a", "b", "c", "d", "e"});
        generator.mParams[6] = Testing::FakeParameter("Cutoff");
        generator.mParams[6].mMapping.SetRange(0.0f, 10.0f);
        shared.SetParamResolver(
            [](std::string_view, std::string_view inName, bool&) {
                return inName == "Wave" ? 5u : inName == "Cutoff" ? 6u : DeclarativeUI::SShared::kUnknownParamId;
            });
        focus = Add(std::make_unique<TutoFocusComponent>("Tutorial_Focus", &shared));
        main = Add(std::make_unique<SmartComponent>("Tutorial_Main"));
        list = Add(std::make_unique<FakeStepBox>());
        display = Add(std::make_unique<TutoTextDisplay>("Tutorial_TextDisplay"));
        title = Add(std::make_unique<SmartComponent>("Tutorial_Title"));
        viewport = Add(std::make_unique<JuceVelmoraLib::ZoomableComponent>("Tuto Text Viewport", "text", false, false,
                                                                           false, false));
        target = Add(std::make_unique<SlotTarget>());
        display->setBounds(0, 0, 200, 10);
    }

    template <class T> T* Add(std::unique_ptr<T> inComponent)
    {
        T* raw = inComponent.get();
        root.addChildComponent(raw);
        root.AddSmartChild(std::move(inComponent));
        shared.GetComponents()[raw->getName().toStdString()] = raw;
        return raw;
    }

    void Write(const std::string& inName, const std::string& inText)
    {
        std::ofstream(folder / (inName + ".xml")) << inText;
    }

    std::unique_ptr<TutorialAction> Make()
    {
        TutorialAction::Settings settings;
        settings.mTutorialsFolder = folder.Path().string();
        settings.mPresetsFolder = folder.Path().string();
        settings.mHostParamId = 1;
        settings.mPresetLoader = [this](const std::string& inPreset)
        {
            loadedPresets.push_back(inPreset);
            return inPreset != "refused.pref";
        };
        auto action = std::make_unique<TutorialAction>("Tutorial", shared, std::move(settings));
        shared.GetActions()["Tutorial"] = action.get();
        return action;
    }

    static std::string Steps(int inCount)
    {
        std::string text = "<rootnode>";
        for (int i = 1; i <= inCount; ++i)
            text += R"(<screen cond="next" title="S)" + std::to_string(i) + R"(" components="Osc;;Missing"/>)";
        return text + "</rootnode>";
    }

    SmartComponent root{"root"};
    Testing::FakeParameterGenerator generator;
    DeclarativeUI::SShared shared;
    Testing::TempFolder folder{"tutoaction"};
    TutoFocusComponent* focus = nullptr;
    SmartComponent* main = nullptr;
    FakeStepBox* list = nullptr;
    TutoTextDisplay* display = nullptr;
    SmartComponent* title = nullptr;
    JuceVelmoraLib::ZoomableComponent* viewport = nullptr;
    SlotTarget* target = nullptr;
    std::vector<std::string> loadedPresets;
};

} // namespace

TEST(TutorialDisplayName, RunsBetweenUnderscores)
{
    const std::pair<const char*, const char*> cases[] = {
        {"01_Intro", "Intro"},   {"Intro", "Intro"}, {"A_B", "A"}, {"_3__Macros", "Macros"},
        {"02_Mod_Wheel", "Mod"}, {"12", "12"},       {"__", "__"}};
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(GetTutorialDisplayName(name), shown) << name;
}

TEST_F(TutorialActionTest, FiveStepsWalkToCloseWithSignalsInOrder)
{
    Write("01_Five", Steps(5));
    auto action = Make();
    action->onAllGUILoaded();
    ASSERT_EQ(list->mGroups.size(), 1u);
    EXPECT_EQ(list->mGroups[0].first, "Main Panel");

    std::vector<std::string> events;
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(action->GetSignal("TutoLaunched", info));
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.value)
        ->connect([&](int v) { events.push_back("TutoLaunched " + std::to_string(v)); });
    ASSERT_TRUE(action->GetSignal("TutoLaunchedVoid", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.value)
        ->connect([&] { events.push_back("TutoLaunchedVoid"); });
    ASSERT_TRUE(action->GetSignal("TutoClosedVoid", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.value)->connect([&] { events.push_back("TutoClosedVoid"); });

    Testing::LogCapture log;
    ASSERT_TRUE(action->LoadTuto(0));
    EXPECT_EQ(list->mSteps, "1/5");
    EXPECT_EQ(list->mNextText, "Next");
    EXPECT_FALSE(list->mPrevVisible);
    EXPECT_TRUE(focus->isVisible());
    EXPECT_EQ(focus->GetFocusedComponents(), (std::set<SmartComponent*>{target}));
    ASSERT_EQ(display->getNumChildComponents(), 1);
    EXPECT_EQ(display->getChildComponent(0)->getName(), "TutoTextDisplay_title_0");
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(action->ChangeStep(true));
    EXPECT_EQ(list->mSteps, "5/5");
    EXPECT_EQ(list->mNextText, "Close");
    EXPECT_TRUE(list->mPrevVisible);
    ASSERT_TRUE(action->ChangeStep(true));
    EXPECT_EQ(action->GetCurrentTutorialIndex(), -1);
    EXPECT_FALSE(focus->isVisible());
    EXPECT_EQ(events,
              (std::vector<std::string>{"TutoLaunched 1", "TutoLaunchedVoid", "TutoLaunched 0", "TutoClosedVoid"}));

    // Back from the first step closes as well.
    ASSERT_TRUE(action->LoadTuto(0));
    ASSERT_TRUE(action->ChangeStep(false));
    EXPECT_EQ(action->GetCurrentTutorialIndex(), -1);
    EXPECT_FALSE(action->LoadTuto(7)) << "no such row";
}

TEST_F(TutorialActionTest, StepValuesPresetsAndPreSignals)
{
    Write("01_T", R"(<rootnode>
        <set><multiple_params param="Wave" title="SetToMapped:2.7"/><multiple_params param="Cutoff" title="SetToMapped:12"/>
          <signal dest="Osc" slot="SetInt" value="7|9"/><signal dest="Osc" slot="SetText" value="a|b"/>
          <signal dest="Osc" slot="SetMix" value="0.5|3"/></set>
        <screen cond="next"/>
        <set><multiple_params param="Cutoff" title="SetToMapped:-3"/><signal dest="Osc" slot="SetInt" value="x"/>
          <signal dest="Osc" slot="SetText" value="never"/></set>
        <screen cond="next"/>
        <set><signal dest="Osc" slot="SetPair" value="1"/></set><screen cond="next"/>
        <set><signal dest="Nobody" slot="SetInt" value="1"/></set><screen cond="next"/>
      </rootnode>)");
    auto action = Make();
    action->onAllGUILoaded();
    generator.mWrites.clear();
    generator.mValueNotifies.clear();
    Testing::LogCapture log;
    ASSERT_TRUE(action->LoadTuto(0));
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 5 0.500000", "value 6 1.000000"}));
    EXPECT_EQ(generator.mValueNotifies, (std::vector<bool>{false, false})) << "plain values, nothing more asked";
    EXPECT_EQ(target->mInts, (std::vector<int>{7, 3}));
    EXPECT_EQ(target->mTexts, (std::vector<std::string>{"a|b"}));
    EXPECT_EQ(target->mDoubles, (std::vector<double>{0.5}));

    EXPECT_FALSE(action->ChangeStep(true));
    EXPECT_TRUE(log.Contains("Tutorials - [SendPreSignal] Slot destination doesn't exist "));
    // std::stoi's own text follows.
    EXPECT_TRUE(log.Contains("Tutorials - [SendPreSignal] Slot destination doesn't exist stoi"));
    EXPECT_EQ(target->mTexts.size(), 1u) << "the rest of the step is not sent";
    EXPECT_EQ(generator.mWrites.back(), "value 6 0.000000");
    EXPECT_TRUE(action->GetConnections().empty()) << "no pre-signal connection is left";

    EXPECT_FALSE(action->ChangeStep(true));
    EXPECT_TRUE(log.Contains("Tutorials - [SendPreSignal] Couldn't send signal toOsc"));
    EXPECT_FALSE(action->ChangeStep(true));
    EXPECT_TRUE(log.Contains("Tutorials - [SendPreSignal] Slot destination doesn't exist "));
    EXPECT_TRUE(action->GetConnections().empty());
}

TEST_F(TutorialActionTest, MissingDisplayComponentsOnlyMatterInTheMainEditor)
{
    shared.GetComponents().erase("Tuto Text Viewport");
    auto action = Make();
    try
    {
        action->FindDisplayComponents();
        FAIL() << "the main editor needs every display component";
    }
    catch (const CException& exception)
    {
        EXPECT_EQ(exception.GetText(), "Tuto Text Viewport from tuto-gui-generated not found.");
    }
    {
        // Built by the GUI, the action says why and the rest of the GUI goes on.
        Testing::LogCapture log;
        Write("01_T", Steps(2));
        EXPECT_NO_THROW(action->onAllGUILoaded());
        EXPECT_TRUE(log.Contains("Tutorials - Tuto Text Viewport from tuto-gui-generated not found."));
        EXPECT_FALSE(action->LoadTuto(0)) << "no tutorial runs without its display";
        EXPECT_FALSE(focus->isVisible());
    }
    SmartComponent otherRoot{"other"};
    DeclarativeUI::SShared secondary(&otherRoot, 1, &generator);
    TutorialAction::Settings settings;
    settings.mTutorialsFolder = folder.Path().string();
    Write("01_T", Steps(2));
    TutorialAction other("Tutorial", secondary, std::move(settings));
    EXPECT_NO_THROW(other.onAllGUILoaded());
    EXPECT_FALSE(other.LoadTuto(0)) << "no display: the step cannot be entered";
}

TEST_F(TutorialActionTest, ReloadKeepsTheRunningTutorialAndRebindsParameters)
{
    Write("01_T", Steps(2));
    auto action = Make();
    action->onAllGUILoaded();
    ASSERT_TRUE(action->LoadTuto(0));
    Write(
        "00_New",
        R"(<rootnode><set><multiple_params param="Cutoff" title="SetTo:0.25"/></set><screen cond="next"/></rootnode>)");
    action->ReloadTutorials();
    EXPECT_EQ(action->GetCurrentTutorialIndex(), 1) << "found again by name";
    ASSERT_TRUE(action->CloseTuto());
    generator.mWrites.clear();
    ASSERT_TRUE(action->LoadTuto(action->GetTutoIdFromName("00_New")));
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 6 0.250000"}));
}

TEST_F(TutorialActionTest, HostNameSelectsTheRoutingHelp)
{
    Write("01_Ableton Live", R"(<rootnode><category title="Routing Help"/><screen cond="next"/></rootnode>)");
    Write("02_Other", R"(<rootnode><category title="Synth"/><screen cond="next"/></rootnode>)");
    auto action = Make();
    action->onAllGUILoaded();
    list->mGroups.clear();
    action->OnParamChanged(1);
    EXPECT_EQ(action->GetHostName(), "Ableton Live");
    ASSERT_EQ(list->mGroups.size(), 1u);
    EXPECT_EQ(list->mGroups[0].first, "Routing Help");
    generator.mParams[1].mIndex = 1;
    action->OnParamChanged(1);
    EXPECT_EQ(action->GetHostName(), "Other Host");
}

// Starting a tour asks whether it is the host's routing help; most hosts have none, which is no error.
TEST_F(TutorialActionTest, StartingATourSaysNothingOfAHostWithoutRoutingHelp)
{
    Write("Ableton Live", R"(<rootnode><category title="Routing Help"/><screen cond="next"/></rootnode>)");
    Write("02_Other", R"(<rootnode><category title="Synth"/><screen cond="next"/><screen cond="next"/></rootnode>)");
    auto action = Make();
    action->onAllGUILoaded();
    const int32_t help = action->GetTutoIdFromName("Ableton Live");
    const int32_t other = action->GetTutoIdFromName("02_Other");
    ASSERT_NE(help, -1);
    ASSERT_NE(other, -1);
    int helps = 0;
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(action->GetSignal("TutoHelpLaunched", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.value)->connect([&] { ++helps; });
    struct Case
    {
        int mHost; // 0 "Ableton Live", which has its routing help; 1 another, which has none
        int32_t mRow;
        int mHelps;
    };
    for (const Case& c : {Case{0, help, 1}, Case{0, other, 0}, Case{1, other, 0}})
    {
        SCOPED_TRACE(std::to_string(c.mHost) + " " + std::to_string(c.mRow));
        generator.mParams[1].mIndex = c.mHost;
        action->OnParamChanged(1);
        helps = 0;
        Testing::LogCapture log;
        ASSERT_TRUE(action->LoadTuto(c.mRow));
        EXPECT_EQ(helps, c.mHelps);
        EXPECT_FALSE(log.Contains("Couldn't load Tutorial"));
        ASSERT_TRUE(action->CloseTuto());
    }
    // A look-up by a name the user gave still says when nothing has it.
    Testing::LogCapture log;
    EXPECT_EQ(action->GetTutoIdFromName("03_Gone"), -1);
    EXPECT_TRUE(log.Contains("Tutorials - [GetTutoIdFromName] Couldn't load Tutorial 03_Gone"));
}

namespace {

class FakeNamedValues : public JuceVelmoraLib::IPresetManager
{
public:
    bool GetFloatValue(std::string_view inKey, float& outValue, int) const override
    {
        const auto found = mValues.find(std::string(inKey));
        if (found == mValues.end())
            return false;
        outValue = found->second;
        return true;
    }
    void SetFloatValue(std::string_view inKey, float inValue, bool, int) override
    {
        mValues[std::string(inKey)] = inValue;
    }
    std::map<std::string, float> mValues;
};

} // namespace

class TutorialWelcome : public Testing::PopupFixture
{
protected:
    TutorialWelcome()
    {
        std::ofstream(folder / "01_Intro.xml") << R"(<rootnode><screen cond="next"/></rootnode>)";
        std::ofstream(folder / "05_NewFeatures.xml")
            << R"(<rootnode><screen cond="next" is-news-tuto="true"/></rootnode>)";
        Build(Testing::MessagePopupXml("First Start MessagePopup"));
    }
    Testing::TempFolder folder{"tutowelcome"};
};

TEST_F(TutorialWelcome, DecidesOnceFromTheNamedValues)
{
    struct Case
    {
        std::optional<float> start;
        std::optional<float> news;
        const char* title;
        bool yesLoadsNews;
    };
    const Case cases[] = {{1.0f, std::nullopt, "Welcome", false},
                          {0.0f, std::nullopt, "Thank You For Updating!", true},
                          {1.0f, 0.0f, "Welcome", false},
                          {0.0f, 2.0f, nullptr, false}};
    auto& popup = Get<JuceVelmoraLib::MessagePopup>("First Start MessagePopup");
    for (const auto& entry : cases)
    {
        popup.setVisible(false);
        FakeNamedValues presets;
        if (entry.start)
            presets.mValues["StartTutoOnLaunch"] = *entry.start;
        if (entry.news)
            presets.mValues["StartNewsTuto"] = *entry.news;
        TutorialAction::Settings settings;
        settings.mTutorialsFolder = folder.Path().string();
        settings.mPresetManager = &presets;
        settings.mPresetLoader = [](const std::string&) { return true; };
        TutorialAction action("Tutorial", Shared(), std::move(settings));
        Testing::LogCapture log;
        action.ShowWelcomePopupIfNeeded();
        if (entry.title == nullptr)
        {
            EXPECT_FALSE(popup.isVisible());
            continue;
        }
        ASSERT_TRUE(popup.isVisible()) << entry.title;
        EXPECT_EQ(popup.mTitle->GetNormalDrawable().GetText(), entry.title);
        EXPECT_EQ(popup.mButtons[0].mButton->GetNormalDrawable().GetText(), "Yes");
        EXPECT_EQ(popup.mButtons[1].mButton->GetNormalDrawable().GetText(), "No");
        EXPECT_EQ(popup.getPosition(), juce::Point<int>((101 - popup.getWidth()) / 2, (100 - popup.getHeight()) / 2))
            << "centred in its parent";
        EXPECT_EQ(presets.mValues["StartTutoOnLaunch"], 0.0f);
        EXPECT_EQ(presets.mValues["StartNewsTuto"], 2.0f);
        EXPECT_TRUE(popup.mButtons[0].mCallback());
        EXPECT_EQ(action.GetCurrentTutorialIndex(), entry.yesLoadsNews ? 1 : -1) << entry.title;
        // Shown once: the next build offers nothing.
        popup.setVisible(false);
        action.ShowWelcomePopupIfNeeded();
        EXPECT_FALSE(popup.isVisible());
    }
}

// "Yes" emits the preset toolbar's "TutoClicked"; a component of another class under that name is no toolbar.
TEST_F(TutorialWelcome, YesEmitsTheToolbarsTutoClicked)
{
    FakeNamedValues presets;
    JuceVelmoraLib::BrowserToolbarPreset toolbar("ToolbarPreset", presets, false, 0, 0);
    SmartComponent impostor("ToolbarPreset");
    boost::signals2::signal<void()> impostorSignal;
    impostor.RegisterSignal("TutoClicked", DeclarativeUI::e_void_void, &impostorSignal);
    int clicks = 0;
    impostorSignal.connect([&] { ++clicks; });
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(toolbar.GetSignal("TutoClicked", info));
    (*boost::any_cast<boost::signals2::signal<void()>*>(info.value)).connect([&] { clicks += 10; });

    auto& popup = Get<JuceVelmoraLib::MessagePopup>("First Start MessagePopup");
    for (const auto& [component, expected] : {std::pair<SmartComponent*, int>{&impostor, 0}, {&toolbar, 10}})
    {
        clicks = 0;
        Shared().GetComponents()["ToolbarPreset"] = component;
        presets.mValues["StartTutoOnLaunch"] = 1.0f;
        TutorialAction::Settings settings;
        settings.mTutorialsFolder = folder.Path().string();
        settings.mPresetManager = &presets;
        TutorialAction action("Tutorial", Shared(), std::move(settings));
        action.ShowWelcomePopupIfNeeded();
        ASSERT_TRUE(popup.isVisible());
        EXPECT_TRUE(popup.mButtons[0].mCallback());
        EXPECT_EQ(clicks, expected) << component->getName();
        popup.setVisible(false);
    }
    Shared().GetComponents().erase("ToolbarPreset");
}

TEST_F(TutorialActionTest, AnimatorsJumpToTheirEndWhileATutorialRuns)
{
    DeclarativeUI::MultipleStepComponentAnimator animator("Panels", &generator, {}, &root);
    shared.GetActions()["Panels"] = &animator;
    Write("01_T", Steps(2));
    auto action = Make();
    action->onAllGUILoaded();
    ASSERT_EQ(action->GetAnimators().size(), 1u);
    const std::pair<std::function<bool()>, bool> moments[] = {
        {[&] { return true; }, false},
        {[&] { return action->LoadTuto(0); }, true},
        {[&] { return action->ChangeStep(true); }, true},
        {[&] { return action->CloseTuto(); }, false},
    };
    for (const auto& [moment, held] : moments)
    {
        EXPECT_TRUE(moment());
        EXPECT_EQ(animator.IsDisabled(), held);
    }
    shared.GetActions().erase("Panels");
}
