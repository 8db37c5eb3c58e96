#include "jucevelmoralib/tests/core/SoundDesignTestSupport.h"

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/product/ProductBuilderParts.h"
#include "jucevelmoralib/src/tools/SoundDesign/BottomInfoBar.h"
#include "jucevelmoralib/src/tools/SoundDesign/SDLookAndFeel.h"
#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerWindow.h"
#include "jucevelmoralib/src/tools/SoundDesign/TabPresetValidator.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "basictools/xml_tools.h"

#include <chrono>
#include <fstream>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::SoundDesignManager;
using Velmora::JuceVelmoraLib::Testing::SoundDesignLibrary;

namespace {

std::vector<std::string> TabNames(const Tab& inTabs)
{
    std::vector<std::string> names;
    for (const juce::String& name : inTabs.getTabNames())
        names.push_back(name.toStdString());
    return names;
}

class CountingObserver : public ObserverSoundDesigner
{
public:
    void OnPresetSourceChanged() override { ++mSourceChanges; }
    void OnTaskEnded(int& /*ioTab*/) override { ++mEnds; }
    int mSourceChanges = 0;
    int mEnds = 0;
};

} // namespace

using SoundDesignerWindowTest = SoundDesignLibrary;

TEST_F(SoundDesignerWindowTest, TabsFollowTheModeAndTheContentIsSplitFromItsHeight)
{
    mManager.mValidator = true;
    {
        SoundDesignerWindow window(mManager, true, 1920.0f, 1080.0f);
        window.Build();
        EXPECT_EQ(window.getName(), "Sound Design Manager");
        EXPECT_EQ(TabNames(*window.GetTabs()), std::vector<std::string>{"Validation"});
    }
    mManager.mValidator = false;
    SoundDesignerWindow window(mManager, true, 1920.0f, 1080.0f);
    window.Build();
    Tab& tabs = *window.GetTabs();
    EXPECT_EQ(TabNames(tabs), (std::vector<std::string>{"Validation", "Utilities", "Export"}));
    EXPECT_EQ(tabs.getTabbedButtonBar().getOrientation(), juce::TabbedButtonBar::TabsAtLeft);
    auto* validator = dynamic_cast<TabPresetValidator*>(tabs.getTabContentComponent(0));
    ASSERT_NE(validator, nullptr);

    juce::Component* content = window.getContentComponent();
    ASSERT_NE(content, nullptr);
    content->setSize(800, 640);
    EXPECT_EQ(window.GetToolbar()->getBounds(), juce::Rectangle<int>(0, 0, 800, 20));
    EXPECT_EQ(tabs.getBounds(), juce::Rectangle<int>(0, 20, 800, 594));
    EXPECT_EQ(window.GetInfoBar()->getBounds(), juce::Rectangle<int>(0, 614, 800, 26));

    SoundDesignerModeController& controller = *window.GetController();
    ToolbarSoundDesigner& toolbar = *window.GetToolbar();
    tabs.setCurrentTabIndex(2);
    EXPECT_EQ(controller.mCurrentTab, 2);
    EXPECT_FALSE(toolbar.mRefreshButton.isVisible());
    tabs.setCurrentTabIndex(0);
    EXPECT_EQ(controller.mCurrentTab, 0);
    EXPECT_TRUE(toolbar.mRefreshButton.isVisible());
    EXPECT_EQ(toolbar.mRefreshButton.getButtonText(), "Validate/Refresh");
}

TEST_F(SoundDesignerWindowTest, ThePresetToolbarsMakerPutsABuiltWindowOnTheDesktop)
{
    Velmora::Testing::DesktopLock desktop;
    // The toolbar's maker as the product's builder parts give it, put back for the tests after this one.
    Velmora::DeclarativeUI::RegisterProductBuilderParts();
    const BrowserToolbarPreset::SoundDesignWindowMaker maker = BrowserToolbarPreset::SetSoundDesignWindowMaker({});
    BrowserToolbarPreset::SetSoundDesignWindowMaker(maker);
    ASSERT_TRUE(maker);
    {
        std::unique_ptr<ToolbarToolWindow> made = maker(mManager, true, 1920, 1080);
        auto* window = dynamic_cast<SoundDesignerWindow*>(made.get());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isOnDesktop());
        EXPECT_FALSE(window->isVisible()) << "started hidden";
        ASSERT_NE(window->GetController(), nullptr);
        auto* validator = dynamic_cast<TabPresetValidator*>(window->GetTabs()->getTabContentComponent(0));
        ASSERT_NE(validator, nullptr);
        EXPECT_EQ(validator->mErrorsGroup.getText(), "Errors ");
        EXPECT_EQ(validator->mWarningsGroup.getText(), "Warnings ");
        int closed = 0;
        window->mOnClose = [&] { ++closed; };
        window->closeButtonPressed();
        Velmora::Testing::RunPostedMessages();
        EXPECT_EQ(closed, 1);
    }
}

using SoundDesignerBarsTest = SoundDesignLibrary;

TEST_F(SoundDesignerBarsTest, TheProgressBarTakesAtMostThreeQuartersOfTheWidth)
{
    SoundDesignerModeController& controller = Controller();
    BottomInfoBar bar(controller, controller.mProgress, controller.mTaskState);
    EXPECT_EQ(controller.GetInfoBar(), &bar);
    bar.setSize(400, 30);
    for (const auto& [progress, width] :
         std::vector<std::pair<double, int>>{{0.5, 150}, {1.0, 300}, {2.0, 300}, {-0.5, 0}})
    {
        controller.mProgress.store(progress);
        EXPECT_EQ(bar.ProgressBarWidth(), width) << progress;
    }
}

TEST_F(SoundDesignerBarsTest, TheFadeEndsOnTick101AndAFinishedJobIsAnnouncedOnce)
{
    SoundDesignerModeController& controller = Controller();
    CountingObserver observer;
    controller.AddObserver(&observer);
    {
        BottomInfoBar bar(controller, controller.mProgress, controller.mTaskState);
        bar.setSize(400, 30);
        controller.SetStatus("Selected Pack X", kStatusSuccess);
        controller.RefreshInfoBar();
        EXPECT_TRUE(bar.isTimerRunning());
        EXPECT_TRUE(bar.mCancelButton.isVisible());
        int ticks = 0;
        while (bar.isTimerRunning() && ticks < 500)
        {
            bar.timerCallback();
            ++ticks;
        }
        EXPECT_EQ(ticks, 101);
        EXPECT_EQ(bar.mFade, 1.0f);
        EXPECT_FALSE(bar.mCancelButton.isVisible());
        EXPECT_EQ(bar.mLabel.getText(), "Selected Pack X");
        EXPECT_EQ(bar.mMessageColour, juce::Colour(0xFF008000));

        controller.mTaskState.store(Finished);
        bar.Wake();
        bar.timerCallback();
        bar.timerCallback();
        EXPECT_EQ(observer.mEnds, 1);
        EXPECT_EQ(controller.mTaskState.load(), Idle);

        // While a job is asked to stop the bar keeps polling, so that its end is seen.
        controller.mTaskState.store(Stopped);
        bar.Wake();
        for (int i = 0; i < 150; ++i)
            bar.timerCallback();
        EXPECT_TRUE(bar.isTimerRunning());
        controller.mTaskState.store(Running);
        bar.buttonClicked(&bar.mCancelButton);
        EXPECT_EQ(controller.mTaskState.load(), Stopped);
        controller.mTaskState.store(Idle);

        bar.ShowHelp("[HELP] Set Parts to Active.");
        EXPECT_EQ(bar.mMessageColour, juce::Colour(0xFFDAA520));
        bar.HideHelp();
        EXPECT_EQ(bar.mLabel.getText(), "Selected Pack X");
    }
    EXPECT_EQ(controller.GetInfoBar(), nullptr) << "the bar leaves the controller when destroyed";
    controller.RemoveObserver(&observer);
}

TEST_F(SoundDesignerBarsTest, ChoosingASourceSetsTheScopeAndValidatesOnlyOnTheValidationTab)
{
    Write(Clean("Alpha Pad"));
    SoundDesignerModeController& controller = Controller();
    CountingObserver observer;
    controller.AddObserver(&observer);
    ToolbarSoundDesigner toolbar(controller);
    controller.mCurrentTab = 1;
    toolbar.ChooseSource("From Selection");
    EXPECT_TRUE(controller.IsListMode());
    EXPECT_TRUE(controller.IsSelectionOnly());
    EXPECT_EQ(controller.GetPackName(), "Full Result List");
    EXPECT_EQ(controller.GetStatus(), (std::pair<std::string, int>{"No Preset in bank From Selection", 0}));
    EXPECT_EQ(observer.mSourceChanges, 1);
    EXPECT_EQ(controller.mTaskState.load(), Idle) << "no validation away from the Validation tab";

    toolbar.ChooseSource(mPack);
    EXPECT_FALSE(controller.IsListMode());
    EXPECT_EQ(controller.GetStatus(), (std::pair<std::string, int>{"Selected Pack " + mPack, 1}));

    controller.mCurrentTab = 0;
    toolbar.ChooseSource(mPack);
    EXPECT_NE(controller.mTaskState.load(), Idle);
    Velmora::Testing::PumpUntil([&] { return controller.mTaskState.load() == Finished; }, std::chrono::seconds(20));
    EXPECT_EQ(controller.GetStatus().first, mPack + " is valid !");
    controller.RemoveObserver(&observer);
}

TEST_F(SoundDesignerBarsTest, TheBankComboListsPacksByteWiseThenTheTwoFixedItems)
{
    for (const char* pack : {"beta", "Alpha", "Gamma"})
    {
        PresetData preset = Clean("Pad");
        preset.mId.mBank = pack;
        const std::string path = mFolder.Path().string() + "/" + pack + ".preset";
        ASSERT_TRUE(WritePresetFile(path, preset));
        mBrowser->GetModel()->AddOrUpdatePreset(preset.mId, path, 0);
    }
    SoundDesignerModeController& controller = Controller();
    ComboBoxSoundDesigner combo(&controller);
    EXPECT_EQ(combo.getTextWhenNothingSelected(), "Select Bank");
    int shown = 0;
    combo.mShowPopup = [&] { ++shown; };
    combo.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, &combo, &combo, juce::Time::getCurrentTime(), {},
                                     juce::Time::getCurrentTime(), 1, false));
    EXPECT_EQ(shown, 1);
    std::vector<std::pair<std::string, int>> items;
    for (int i = 0; i < combo.getNumItems(); ++i)
        items.emplace_back(combo.getItemText(i).toStdString(), combo.getItemId(i));
    const std::vector<std::pair<std::string, int>> expected{
        {"Alpha", 1}, {"Gamma", 2}, {"beta", 3}, {"Full Result List", 4}, {"From Selection", 5}};
    // The shared library may hold other packs: the three come in this order, the two fixed items last.
    std::vector<std::pair<std::string, int>> ours;
    for (const auto& item : items)
        if (item.first == "Alpha" || item.first == "Gamma" || item.first == "beta")
            ours.push_back(item);
    ASSERT_EQ(ours.size(), 3u);
    EXPECT_EQ(ours[0].first, "Alpha");
    EXPECT_EQ(ours[1].first, "Gamma");
    EXPECT_EQ(ours[2].first, "beta");
    EXPECT_EQ(items.back().first, "From Selection");
    EXPECT_EQ(items.back().second, static_cast<int>(items.size()));
    if (items.size() == 5)
    {
        EXPECT_EQ(items, expected);
    }

    Testing::SoundDesignPresetManager bare;
    SoundDesignerModeController lonely(bare, 13);
    ComboBoxSoundDesigner empty(&lonely);
    EXPECT_NO_THROW(EXPECT_FALSE(empty.FillItems()));
    EXPECT_EQ(lonely.GetStatus(), (std::pair<std::string, int>{kNoBrowserText, 0}));
}

TEST(SoundDesignerLookAndFeel, GeometryAndPicture)
{
    EXPECT_EQ(SDLookAndFeel::SlotIndent(12, 200), 0);
    EXPECT_EQ(SDLookAndFeel::SlotIndent(16, 200), 1);
    const juce::Rectangle<float> triangle = SDLookAndFeel::ToggleTriangle(20.0f).getBounds();
    EXPECT_FLOAT_EQ(triangle.getWidth(), 20.0f);
    EXPECT_NEAR(triangle.getHeight(), 17.32f, 0.01f);

    SDLookAndFeel lookAndFeel;
    juce::ScrollBar bar(true);
    Velmora::Testing::PaintedComponent panel(
        130, 60,
        [&](juce::Graphics& ioGraphics)
        {
            ioGraphics.fillAll(juce::Colour(0xFF27272D));
            // A 16-wide bar with its thumb, and a 12-wide one without, each painted in its own area.
            for (const auto& [x, width, thumb] : {std::tuple{100, 16, 20}, std::tuple{118, 12, 0}})
            {
                juce::Graphics::ScopedSaveState state(ioGraphics);
                ioGraphics.setOrigin(x, 0);
                ioGraphics.reduceClipRegion(0, 0, width, 60);
                lookAndFeel.drawScrollbar(ioGraphics, bar, 0, 0, width, 60, true, 10, thumb, false, false);
            }
        });
    juce::TextButton plain("A");
    juce::TextButton joined("B");
    juce::ToggleButton off;
    juce::ToggleButton on;
    for (juce::Component* child : std::initializer_list<juce::Component*>{&plain, &joined, &off, &on})
    {
        child->setLookAndFeel(&lookAndFeel);
        panel.addAndMakeVisible(child);
    }
    plain.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
    joined.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF47464D));
    joined.setConnectedEdges(juce::Button::ConnectedOnRight);
    joined.setEnabled(false);
    plain.setBounds(2, 2, 40, 20);
    joined.setBounds(46, 2, 40, 20);
    off.setBounds(4, 30, 20, 20);
    on.setBounds(34, 30, 20, 20);
    on.setToggleState(true, juce::dontSendNotification);
    EXPECT_TRUE(Velmora::Testing::ComponentMatchesReferencePicture(panel, "sounddesign-lookandfeel"));
    for (juce::Component* child : std::initializer_list<juce::Component*>{&plain, &joined, &off, &on})
        child->setLookAndFeel(nullptr);
}

namespace {

PresetCheckResultContainer Findings(std::initializer_list<std::pair<int, int>> inKindsAndCounts,
                                    const PresetData& inPreset)
{
    PresetCheckResultContainer container("/root");
    for (const auto& [kind, count] : inKindsAndCounts)
        for (int i = 0; i < count; ++i)
            container.Add(kind, "Finding " + std::to_string(i), inPreset);
    return container;
}

} // namespace

using SoundDesignerTabTest = SoundDesignLibrary;

TEST_F(SoundDesignerTabTest, GroupsAreSizedByTheirFindingsAndFold)
{
    SoundDesignerModeController& controller = Controller();
    TabPresetValidator tab(controller, 760.0f, 600.0f);
    const PresetData preset = Clean("Pad");
    for (const auto& [count, height] : std::vector<std::pair<int, int>>{{3, 100}, {20, 155}})
    {
        const std::vector<PresetCheckResult> results = Findings({{10, count}}, preset).GetEntries().at(10);
        GroupPresetToValidate group(10, results, true, controller, tab, 730.0f, 300.0f);
        EXPECT_EQ(group.getHeight(), height) << count;
    }
    const std::vector<PresetCheckResult> results = Findings({{10, 3}}, preset).GetEntries().at(10);
    GroupPresetToValidate group(10, results, true, controller, tab, 730.0f, 300.0f);
    int relaid = 0;
    group.mOnResize = [&] { ++relaid; };
    group.buttonClicked(&group.mFoldToggle);
    EXPECT_EQ(group.getHeight(), 20);
    EXPECT_FALSE(group.mList.isVisible());
    group.buttonClicked(&group.mFoldToggle);
    EXPECT_EQ(group.getHeight(), 100);
    EXPECT_EQ(relaid, 2);
}

TEST_F(SoundDesignerTabTest, FixButtonsAndHelpFollowTheKindAndTheMode)
{
    SoundDesignerModeController& controller = Controller();
    BottomInfoBar bar(controller, controller.mProgress, controller.mTaskState);
    TabPresetValidator tab(controller, 760.0f, 600.0f);
    const PresetData preset = Clean("Pad");
    struct Case
    {
        int mKind;
        bool mSoundDesign;
        bool mFixable;
        bool mHelp;
    };
    for (const Case& c : std::vector<Case>{{0, true, true, false},
                                           {12, true, true, true},
                                           {16, true, true, false},
                                           {17, true, false, false},
                                           {48, true, false, false},
                                           {12, false, false, true}})
    {
        mManager.mSoundDesign = c.mSoundDesign;
        const auto results = Findings({{c.mKind, 2}}, preset).GetEntries().at(c.mKind);
        GroupPresetToValidate group(c.mKind, results, c.mKind <= 16, controller, tab, 730.0f, 300.0f);
        EXPECT_EQ(group.IsFixable(), c.mFixable) << c.mKind;
        EXPECT_EQ(group.mFixAllButton.isVisible(), c.mFixable) << c.mKind;
        EXPECT_EQ(!group.mHelpText.empty(), c.mHelp) << c.mKind;
        if (c.mKind == 48)
        {
            EXPECT_EQ(group.mTitle.getText(), "Unknown kind 48 (2) ");
        }
    }
}

TEST_F(SoundDesignerTabTest, PanelsShareTheTabByWhatTheyHold)
{
    SoundDesignerModeController& controller = Controller();
    TabPresetValidator tab(controller, 760.0f, 600.0f);
    tab.mMainDisplayWidth = [] { return std::optional<int>(); };
    const PresetData preset = Clean("Pad");
    controller.GetWarnings() = Findings({{19, 2}}, preset);
    int current = 0;
    tab.OnTaskEnded(current);
    EXPECT_FALSE(tab.mErrorsGroup.isVisible());
    EXPECT_EQ(tab.mWarningsGroup.getBounds(), juce::Rectangle<int>(0, 0, 760, 560));
    EXPECT_EQ(tab.mExportButton.getBounds(), juce::Rectangle<int>(0, 560, 760, 40));

    controller.GetIssues() = Findings({{4, 1}, {22, 3}}, preset);
    tab.OnTaskEnded(current);
    EXPECT_EQ(tab.mErrorsContainer.mGroups.size(), 2u);
    EXPECT_EQ(tab.mErrorsGroup.getBounds(), juce::Rectangle<int>(0, 0, 760, 280));
    EXPECT_EQ(tab.mWarningsGroup.getBounds(), juce::Rectangle<int>(0, 280, 760, 280));

    tab.mMainDisplayWidth = [] { return std::optional<int>(1400); };
    tab.resized();
    EXPECT_EQ(tab.mErrorsGroup.getBounds(), juce::Rectangle<int>(0, 0, 380, 560));
    EXPECT_EQ(tab.mWarningsGroup.getBounds(), juce::Rectangle<int>(380, 0, 380, 560));

    int other = 1;
    controller.GetIssues().Clear();
    tab.OnTaskEnded(other);
    EXPECT_EQ(tab.mErrorsContainer.mGroups.size(), 2u) << "another tab's end does not rebuild";
}

TEST_F(SoundDesignerTabTest, TheReportWritesEveryFindingWithItsKindName)
{
    SoundDesignerModeController& controller = Controller();
    TabPresetValidator tab(controller, 760.0f, 600.0f);
    tab.mClock = [] { return std::string("Sat Dec 19 12:00:00 2026"); };
    PresetData preset = Clean("Pad, Wide");
    preset.mId.mComment = "Warm, soft pad.";
    preset.mId.mCharacteristics = {{"Characteristics", {"a", "b"}}, {"Genres", {"c"}}};
    controller.SetScope(false, false, "Deep");
    controller.GetIssues() = Findings({{48, 1}}, preset);
    controller.GetWarnings() = Findings({{19, 1}}, preset);
    const std::string path = (mFolder / "report.csv").string();
    ASSERT_TRUE(tab.WriteValidationReport(path));
    const std::string instrument(GetInstrumentInfo(13).mName);
    EXPECT_EQ(Velmora::ReadFileToString(path),
              "Validation of bank Deep on Sat Dec 19 12:00:00 2026\n\n"
              "Preset,Designer,Bank,Instrument,Type,Comment,Error Type,Error Message,Styles\n"
              "\"Pad, Wide\",Ann Smith," +
                  mPack + "," + instrument +
                  ",Template,Warm soft pad.,Unknown kind 48,Finding 0, a, b, c\n"
                  "\n"
                  "\"Pad, Wide\",Ann Smith," +
                  mPack + "," + instrument +
                  ",Template,Warm soft pad.,Comment must have at least 20 characters,Finding 0, a, b, c\n"
                  "\n");

    EXPECT_FALSE(tab.WriteValidationReport((mFolder / "missing" / "report.csv").string()));
    EXPECT_EQ(controller.GetStatus(), (std::pair<std::string, int>{"Error when trying to open file", 0}));

    // The chooser is scripted: a cancelled one writes nothing.
    int asked = 0;
    const auto previous = SetFileChooserRunner(
        [&](const FileChooserRequest& inRequest, FileChooserDone inDone)
        {
            ++asked;
            EXPECT_EQ(inRequest.mTitle, "Export validation results");
            EXPECT_EQ(inRequest.mPatterns, "*.csv");
            inDone({});
        });
    tab.ExportValidationResults();
    SetFileChooserRunner(previous);
    EXPECT_EQ(asked, 1);
}

TEST_F(SoundDesignerTabTest, FixAllRunsOneFindingPerTickAndStopsWhenCancelled)
{
    for (int i = 0; i < 4; ++i)
    {
        PresetData preset = Clean("Pad " + std::to_string(i));
        preset.mId.mLiked = true;
        Write(preset);
    }
    SoundDesignerModeController& controller = Controller();
    controller.ValidatePack();
    const std::vector<PresetCheckResult> favourites = controller.GetIssues().GetEntries().at(9);
    ASSERT_EQ(favourites.size(), 4u);
    TabPresetValidator tab(controller, 760.0f, 600.0f);
    int current = 0;
    tab.OnTaskEnded(current);
    tab.StartFixAll(favourites);
    EXPECT_EQ(controller.GetStatus(), (std::pair<std::string, int>{"Fixing...", 1}));
    EXPECT_EQ(controller.mTaskState.load(), Running);
    tab.FixAllTick();
    EXPECT_DOUBLE_EQ(controller.mProgress.load(), 0.25);
    // Meanwhile a line fix and a rebuild wait.
    tab.FixLine(favourites[3]);
    EXPECT_EQ(controller.GetIssues().GetEntries().at(9).size(), 3u);
    tab.OnTaskEnded(current);
    EXPECT_FALSE(tab.mErrorsContainer.mGroups.empty());
    tab.FixAllTick();
    EXPECT_DOUBLE_EQ(controller.mProgress.load(), 0.5);
    controller.mTaskState.store(Stopped);
    tab.FixAllTick();
    EXPECT_FALSE(tab.IsFixAllRunning());
    EXPECT_EQ(controller.GetStatus(), (std::pair<std::string, int>{"Fixing cancelled", 2}));
    EXPECT_EQ(controller.mTaskState.load(), Finished);
    EXPECT_EQ(controller.GetIssues().GetEntries().at(9).size(), 2u) << "the last two stay unfixed";

    controller.mTaskState.store(Idle);
    const std::vector<PresetCheckResult> rest = controller.GetIssues().GetEntries().at(9);
    tab.StartFixAll(rest);
    for (int i = 0; i < 3 && tab.IsFixAllRunning(); ++i)
        tab.FixAllTick();
    EXPECT_FALSE(tab.IsFixAllRunning());
    EXPECT_EQ(controller.GetStatus(), (std::pair<std::string, int>{"Fixed 2 Presets", 1}));
    EXPECT_EQ(controller.GetIssues().GetEntries().count(9), 0u);
    controller.mTaskState.store(Idle);
}

TEST_F(SoundDesignerTabTest, Picture)
{
    SoundDesignerModeController& controller = Controller();
    TabPresetValidator tab(controller, 400.0f, 300.0f);
    tab.mMainDisplayWidth = [] { return std::optional<int>(); };
    const PresetData preset = Clean("Pad");
    controller.GetIssues() = Findings({{4, 2}}, preset);
    controller.GetWarnings() = Findings({{19, 1}}, preset);
    int current = 0;
    tab.OnTaskEnded(current);
    EXPECT_TRUE(Velmora::Testing::ComponentMatchesReferencePicture(tab, "sounddesign-validation-tab"));
}

TEST_F(SoundDesignerTabTest, ADoubleClickLoadsThePresetWhereARepairMovedIt)
{
    PresetData preset = Clean("soft pad");
    preset.mId.mLiked = true;
    Write(preset);
    SoundDesignerModeController& controller = Controller();
    controller.ValidatePack();
    PresetCheckResult name = controller.GetIssues().GetEntries().at(5).front();
    ASSERT_TRUE(controller.FixFinding(name));
    ASSERT_TRUE(controller.SaveFixedPreset(name, false));

    TabPresetValidator tab(controller, 760.0f, 600.0f);
    int current = 0;
    tab.OnTaskEnded(current);
    ASSERT_EQ(tab.mErrorsContainer.mGroups.size(), 1u);
    GroupPresetToValidate& favourite = *tab.mErrorsContainer.mGroups.front();
    EXPECT_EQ(favourite.GetKind(), PresetCheckError::FavoriteFlag);
    auto* line = dynamic_cast<LinePresetToValidate*>(favourite.refreshComponentForRow(0, false, nullptr));
    ASSERT_NE(line, nullptr);
    const std::unique_ptr<LinePresetToValidate> owned(line);
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &line->mLabel, &line->mLabel, juce::Time::getCurrentTime(), {},
                                 juce::Time::getCurrentTime(), 2, false);
    line->mLabel.mouseDown(click);
    ASSERT_EQ(mBrowser->mLoads.size(), 1u);
    EXPECT_EQ(mBrowser->mLoads.front(), mBrowser->GetPresetFilePath(name.mPreset.mId));
    EXPECT_TRUE(std::filesystem::exists(mBrowser->mLoads.front()));
}
