// The browser controller's steps reach the real browser panel, information panel and toolbar built
// from a GUI description over real preset files, and a tag chosen by hardware browsing filters the
// list through the real tags controller. Return in the search field loads once what the field
// chooses, and the list then only selects and takes the focus.

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseFile.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/ModulationManager.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/src/presets/PresetBrowser/BrowserToolbarPreset.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowser.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowserTimer.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetInfoViewer.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SearchResultDialog.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"
#include "jucevelmoralib/src/presets/UserPresets/TagsController.h"
#include "jucevelmoralib/src/presets/UserPresets/TagsListComponent.h"
#include "jucevelmoralib/src/presets/UserPresets/UserPresetsWidgets.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "basictools/testing/PermissionOverride.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/SyntheticPresets.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"
#include "jucevelmoralib/tests/presets/PresetBrowser/support/InfoPanelXml.h"
#include "jucevelmoralib/tests/widgets/SavePopupTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"
#include "jucevelmoralib/tests/widgets/lists/ListTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string_view>
#include <thread>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

using JuceVelmoraLib::Testing::InfoViewerXml;

std::string ButtonXml(const std::string& inName, int inX)
{
    return R"(<button title=")" + inName + R"(" x=")" + std::to_string(inX) + R"(" y="0" w="8" h="8"/>)";
}

// The search field that suggests filters as the user types, with its suggestion dialog.
std::string SuggestingSearchXml()
{
    std::string dialog = R"(<search-result-dialog title="SearchResultDialog" x="0" y="0" w="300" h="240">)";
    int y = 0;
    for (const char* name : {"Instrument", "Type", "Subtype", "Style", "Banks", "Lumaket", "Designer", "Artist"})
    {
        dialog += std::string(R"(<smartcomponent title=")") + name + R"( Filter Zone" x="0" y=")" + std::to_string(y) +
                  R"(" w="300" h="30"><smartcomponent title=")" + name +
                  R"( Filter Result" x="0" y="0" w="300" h="28"/></smartcomponent>)";
        y += 30;
    }
    return dialog + "</search-result-dialog>";
}

// The dialog as the editor declares it: its frames stacked by a vertical flexible layout, each row
// of tiles a horizontal one with its caption before it.
std::string FlexSuggestingSearchXml()
{
    std::string dialog =
        R"(<search-result-dialog title="SearchResultDialog" search-result-width="400" x="0" y="0" w="400" h="240">)"
        R"(<flex-vertical title="Rows" x="0" y="0" w="400" h="240" align-items="stretch">)";
    for (const char* name : {"Instrument", "Type", "Subtype", "Style", "Banks", "Lumaket", "Designer", "Artist"})
        dialog += std::string(R"(<smartcomponent title=")") + name + R"( Filter Zone" x="0" y="0" w="400" h="64">)" +
                  R"(<smartcomponent title=")" + name + R"( Caption" x="0" y="0" w="200" h="64"/>)" +
                  R"(<flex-horizontal title=")" + name +
                  R"( Filter Result" align-items="center" x="200" y="0" w="200" h="64"/></smartcomponent>)";
    return dialog + "</flex-vertical></search-result-dialog>";
}

// The browser panel with its list, search bar and page buttons; the information panel; the toolbar.
// The search bar is a plain text box unless the suggesting one is asked for; the side panel's tag list
// only when asked for.
std::string GuiXml(bool inSuggestingSearch = false, bool inTagList = false, bool inFlexRows = false)
{
    std::string browser = R"(<presetbrowser title="Browser" x="0" y="0" w="400" h="300">
        <smartfilledcomponent title="List Packs Filter" x="0" y="0" w="10" h="10" item-h="20"/>
        <smartfilledcomponent title="List Types Filter" x="0" y="0" w="10" h="10" item-h="20"/>
        <presetbrowserresultlistheader title="PRL Header" x="0" y="0" w="400" h="10" )" +
                          Velmora::Testing::ListLookAttributes() + R"(>
          <button title="PRL Header Favorites Button" x="0" y="0" w="5" h="5"/>
          <button title="PRL Header Featured Button" x="10" y="0" w="5" h="5"/>
        </presetbrowserresultlistheader>
        <presetbrowserresultlist title="PRL Body" x="0" y="10" w="400" h="200" )" +
                          Velmora::Testing::ListLookAttributes() + "/>";
    browser += inSuggestingSearch ? R"(<smartsearchbarpresetbrowser title="searchbar" x="0" y="210" w="200" h="20"/>)"
                                  : R"(<textbox title="searchbar" x="0" y="210" w="50" h="10" editable="1"/>)";
    int x = 0;
    for (const char* name : {"Liked Sounds Button", "All Sounds Button", "Types Filter Button"})
        browser += ButtonXml(name, x += 10);
    browser += "</presetbrowser>";

    std::string toolbar = R"(<browser_toolbar_preset title="Toolbar" x="0" y="0" w="100" h="30">)";
    for (const char* name :
         {"Toolbar_Preset_Preset", "Toolbar_Settings_Button", "Toolbar_Preset_Next", "Toolbar_Preset_Previous"})
        toolbar += std::string(R"(<button title=")") + name + R"(" x="0" y="0" w="20" h="20"/>)";
    toolbar += ButtonXml("Toolbar_Preset_Favorite", 30) + ButtonXml("Toolbar_Preset_Lib", 40);
    toolbar += "</browser_toolbar_preset>";
    // The toolbar's save popup; the information panel brings the message popup.
    const std::string tags =
        inTagList ? R"(<tagslistcomponent title="Tags List" x="0" y="0" w="200" h="10" item-h="20"/>)" : "";
    const std::string dialog = inFlexRows ? FlexSuggestingSearchXml() : SuggestingSearchXml();
    return InfoViewerXml() + (inSuggestingSearch ? dialog : std::string()) + browser + toolbar + tags +
           JuceVelmoraLib::Testing::SavePopupXml("", false);
}

// The product's browser controller; a test may have every list stream in a batch a tick. It keeps
// the paths it was asked to load.
class WiringController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void StreamABatchATick()
    {
        mQueryWait = {};
        mQueryTickBudget = {};
    }
    void OnPresetLoadRequested(const std::string& inPath) override { mLoads.push_back(inPath); }
    std::vector<std::string> mLoads;
};

// The browser's preferences, and the usage events it records ("category/event").
class UsageKeeper : public JuceVelmoraLib::Testing::PreferenceKeeper
{
public:
    using PreferenceKeeper::PreferenceKeeper;
    void RecordUsageEvent(std::string_view inCategory, std::string_view inEvent, const nlohmann::json&, int) override
    {
        mUsage.push_back(std::string(inCategory) + "/" + std::string(inEvent));
    }
    std::vector<std::string> mUsage;
};

class ViewsWiring : public JuceVelmoraLib::Testing::DatabaseFixture
{
protected:
    // inPosting: the controller's posts go through the message loop, as in the plug-in.
    explicit ViewsWiring(bool inPosting = false)
        : mManager(inPosting ? IPresetManager::Poster([](IPresetManager::Task inTask)
                                                      { juce::MessageManager::callAsync(std::move(inTask)); })
                             : IPresetManager::Poster())
    {
        OpenLibrary();
        mPrevious = JuceVelmoraLib::SetMenuPickRunner(
            [this](juce::PopupMenu inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
            {
                mMenus.push_back(std::move(inMenu));
                inDone(mMenuAnswer);
            });
    }
    ~ViewsWiring() override
    {
        JuceVelmoraLib::SetMenuPickRunner(mPrevious);
        mGui.reset();
    }

    PresetBrowserModel& Model() { return *mController->GetModel(); }
    void OpenLibrary()
    {
        mController = nullptr;
        mManager.SetPresetBrowserController(nullptr);
        auto controller =
            std::make_unique<WiringController>(DatabasePath(), &mManager, std::vector<std::string>{"Tessary V2"});
        mController = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        // The product's sides: its tags controller and its playlist controller.
        InstallBrowserSides(*mController, mManager);
        mController->Initialize(true, false, false);
    }
    // The library's files made readable by every user, its folder no more writable (until
    // MakeLibraryWritable), for a user without root's override of the rights.
    void MakeLibraryReadOnly()
    {
        namespace fs = std::filesystem;
        // The user's rights keep root's group: the group's bits count for them.
        const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        for (const auto& entry : fs::directory_iterator(mFolder.Path()))
            if (entry.is_regular_file())
                fs::permissions(entry.path(), readable, fs::perm_options::add);
        fs::permissions(mFolder.Path(),
                        readable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    }
    void MakeLibraryWritable() { std::filesystem::permissions(mFolder.Path(), std::filesystem::perms::owner_all); }
    // The library opened again by a user who may not write its folder: it is browsed as it is.
    void ReopenLibraryReadOnly()
    {
        MakeLibraryReadOnly();
        {
            Velmora::Testing::ScopedUserFileRights user;
            OpenLibrary();
        }
        MakeLibraryWritable();
        ASSERT_EQ(mController->GetLibraryState(), PresetBrowserController::LibraryState::kReadOnly);
    }
    void Build(bool inSuggestingSearch = false, bool inTagList = false, bool inFlexRows = false)
    {
        mGui = std::make_unique<Velmora::Testing::RootedGui>(mManager, mMidi, 400, 300);
        mGui->Build(GuiXml(inSuggestingSearch, inTagList, inFlexRows));
        // The editor's description joins the list's selection to the information panel.
        mGui->mDocuments.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
            R"(<actions><connect signal="ResultListSelectionChanged" src="Browser" slot="UpdateInfo" )"
            R"(dest="Info"/></actions>)")));
        mGui->mBuilder.BuildActionsNode(*mGui->mDocuments.back()->GetFirstElement());
    }
    DeclarativeUI::SmartComponent& Component(const std::string& inName) { return *mGui->mBuilder.GetComponent(inName); }
    template <class T> T& As(const std::string& inName) { return dynamic_cast<T&>(Component(inName)); }
    PresetBrowserResultList& List() { return *As<PresetBrowser>("Browser").GetResultList(); }

    // A user preset's file and row; the result query lists it.
    std::string Store(const std::string& inName, const std::string& inComment = {}, const std::string& inArtist = {},
                      const std::string& inBank = "Mine")
    {
        PresetData preset;
        preset.mId = PresetDataId(inName, inBank, 0);
        preset.mId.mInstrumentKey = 13;
        preset.mId.mType = "Pad";
        preset.mId.mSubtype = "Warm";
        preset.mId.mSoundDesigner = "Jo";
        preset.mId.mComment = inComment;
        preset.mId.mArtist = inArtist;
        const std::string path = mController->GetPresetFilePath(preset.mId);
        EXPECT_TRUE(WritePresetFile(path, preset)) << path;
        Model().UpsertInstrument(13);
        EXPECT_GT(Model().AddOrUpdatePreset(preset.mId, path, 0), 0);
        return path;
    }
    std::vector<std::string> ResultNames()
    {
        std::vector<std::string> names;
        for (const ResultRow& row : Model().mResultRows)
            names.push_back(row.mId.mName);
        return names;
    }
    // The names of the list's selected rows, in the list's selection order.
    std::vector<std::string> SelectedNames()
    {
        std::vector<std::string> names;
        for (const int row : List().GetSelection())
            names.push_back(row >= 0 && row < List().GetNumRows() ? List().GetRows()[static_cast<size_t>(row)].name
                                                                  : "row " + std::to_string(row));
        return names;
    }
    // A release on the row's middle, at 40 pixels from its left unless told: the list selects on releases.
    void Release(int inRow, juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier, int inX = 40)
    {
        mTime += 1000;
        const int height = List().GetRowHeight();
        const juce::Point<float> at{static_cast<float>(inX), static_cast<float>(inRow * height + height / 2)};
        List().mouseUp(Velmora::Testing::MakeMouseEvent(List(), at, inMods, at, mTime));
    }
    // Return in the search field, and the delay after it elapsed.
    void PressReturnInTheSearchField()
    {
        auto& bar = As<SmartSearchBarPresetBrowser>("searchbar");
        bar.textEditorReturnKeyPressed(bar.GetEditor());
        ASSERT_TRUE(bar.isTimerRunning(SmartSearchBar::kReturnTimer));
        bar.timerCallback(SmartSearchBar::kReturnTimer);
    }
    // Typing in the search field, and the typing pause elapsed.
    void TypeInTheSearchField(const std::string& inText)
    {
        auto& bar = As<SmartSearchBarPresetBrowser>("searchbar");
        bar.GetEditor().setText(inText, true);
        Velmora::Testing::RunPostedMessages();
        bar.timerCallback(SmartSearchBar::kRefreshTimer);
    }
    // The built GUI in a window, so that the keyboard focus can move; false without a display.
    bool ShowOnScreen()
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            return false;
        mGui->mRoot.addToDesktop(0);
        mGui->mRoot.setVisible(true);
        return true;
    }
    bool WasClicked() const
    {
        return std::find(mManager.mUsage.begin(), mManager.mUsage.end(), "Preset/Clicked") != mManager.mUsage.end();
    }
    static void Click(DeclarativeUI::SmartComponent& ioButton)
    {
        ioButton.SimulateHover(true);
        ioButton.mouseDown(Velmora::Testing::MakeMouseEvent(ioButton, {4.0f, 4.0f}));
        ioButton.mouseUp(Velmora::Testing::MakeMouseEvent(ioButton, {4.0f, 4.0f}));
    }

    UsageKeeper mManager;
    WiringController* mController = nullptr;
    Velmora::Testing::FakeMidiAssignmentManager mMidi;
    std::unique_ptr<Velmora::Testing::RootedGui> mGui;
    JuceVelmoraLib::MenuPickRunner mPrevious;
    std::vector<juce::PopupMenu> mMenus;
    int mMenuAnswer = 0;
    int64_t mTime = 0;
};

} // namespace

TEST_F(ViewsWiring, ThreeShiftClickedRowsShowAsSeveralInTheInfoPanelAndAreDeleted)
{
    std::vector<std::string> paths;
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"})
        paths.push_back(Store(name));
    Build();
    mController->filterPresetList(true, true);
    ASSERT_EQ(ResultNames(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta", "Echo"}));
    ASSERT_EQ(List().GetNumRows(), 5);

    Release(1);
    Release(3, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(List().GetSelection(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(mController->GetSelectedResultRows(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_FALSE(mController->IsSingleSelection());
    EXPECT_EQ(As<TextBox>("Preset Name Editor").GetEmptyText(), "Multiple Selection (3)");
    EXPECT_FALSE(As<TextBox>("Preset Name Editor").isEnabled()) << "several presets keep their own names";

    // The list's context menu asks, and "Ok" deletes the three.
    mMenuAnswer = 100000;
    Release(2, juce::ModifierKeys::rightButtonModifier);
    ASSERT_FALSE(mMenus.empty());
    EXPECT_EQ(Component("MessagePopup Message").GetText(), "Are you sure you want to delete 3 presets?");
    Click(Component("MessagePopup Buttons 1"));

    for (size_t i : {1u, 2u, 3u})
        EXPECT_FALSE(std::filesystem::exists(paths[i])) << paths[i];
    EXPECT_TRUE(std::filesystem::exists(paths[0]));
    EXPECT_TRUE(std::filesystem::exists(paths[4]));
    EXPECT_EQ(JuceVelmoraLib::Testing::Column(Model().GetDatabase(), "SELECT name FROM Preset_Id ORDER BY name"),
              (std::vector<std::string>{"Alpha", "Echo"}));
    EXPECT_EQ(ResultNames(), (std::vector<std::string>{"Alpha", "Echo"}));
    EXPECT_EQ(List().GetNumRows(), 2);
}

// Two presets show the comment and the artist that only one of them has (an empty text counts as
// not known); an edit of another field leaves each preset's own comment and artist in its file.
TEST_F(ViewsWiring, AnEditOfSeveralPresetsWritesNoOtherPresetsCommentOrArtist)
{
    const std::string plain = Store("Alpha");
    const std::string noted = Store("Bravo", "Bright and wide", "Mia");
    Build();
    mController->filterPresetList(true, true);
    Release(0);
    Release(1, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    ASSERT_EQ(mController->GetSelectedResultRows(), (std::vector<int32_t>{0, 1}));
    ASSERT_EQ(As<TextBox>("Preset Comments Editor").GetText(), "Bright and wide");
    ASSERT_EQ(As<TextBox>("Preset Artist Editor").GetText(), "Mia");

    As<TextBox>("Preset Sound Designer Editor").SetTextBoxText("Kim");
    ASSERT_TRUE(As<PresetInfoViewer>("Info").CommitEdits());

    const auto identityIn = [](const std::string& inPath)
    {
        PresetData preset;
        EXPECT_TRUE(ReadPresetFile(inPath, preset, 1)) << inPath;
        return preset.mId;
    };
    const PresetDataId alpha = identityIn(plain);
    EXPECT_EQ(alpha.mSoundDesigner, "Kim");
    EXPECT_EQ(alpha.mComment, "") << "the other preset's comment";
    EXPECT_EQ(alpha.mArtist, "") << "the other preset's artist";
    const PresetDataId bravo = identityIn(noted);
    EXPECT_EQ(bravo.mSoundDesigner, "Kim");
    EXPECT_EQ(bravo.mComment, "Bright and wide");
    EXPECT_EQ(bravo.mArtist, "Mia");
}

// Sorted by designer, the three selected presets move up when the information panel gives them
// another designer; their names differ, so the list keeps them selected where they now are (the
// current preset's row alone would be left), and the panel still shows the three.
TEST_F(ViewsWiring, AnEditOfSeveralPresetsKeepsThemSelectedWhereTheyMove)
{
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"})
        Store(name);
    Build();
    Model().mBrowsing.mSortKey = kSortSoundDesigner;
    Model().mBrowsing.mSecondarySortKey = kSortPresetName;
    mController->filterPresetList(true, true);
    ASSERT_EQ(ResultNames(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta", "Echo"}));
    Release(1);
    Release(3, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    ASSERT_EQ(SelectedNames(), (std::vector<std::string>{"Bravo", "Charlie", "Delta"}));
    ASSERT_EQ(Model().mCurrentPreset.mName, "Bravo");

    As<TextBox>("Preset Sound Designer Editor").SetTextBoxText("Al");
    ASSERT_TRUE(As<PresetInfoViewer>("Info").CommitEdits());

    EXPECT_EQ(ResultNames(), (std::vector<std::string>{"Bravo", "Charlie", "Delta", "Alpha", "Echo"}));
    EXPECT_EQ(List().GetSelection(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Bravo", "Charlie", "Delta"}));
    EXPECT_EQ(mController->GetSelectedResultRows(), (std::vector<int32_t>{0, 1, 2})) << "the controller's copy";
    EXPECT_EQ(As<TextBox>("Preset Name Editor").GetEmptyText(), "Multiple Selection (3)");
    EXPECT_EQ(As<TextBox>("Preset Sound Designer Editor").GetText(), "Al");
}

// A query asked to keep the selection finds the selected presets again in the new rows, and those no
// longer among them leave the selection; one asked to reselect selects the current preset's row.
TEST_F(ViewsWiring, AQueryKeepsTheSelectionByPresetOrSelectsTheCurrentOne)
{
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"})
        Store(name);
    Build();
    const struct
    {
        bool mReselect;
        std::vector<std::string> mSelected;
    } cases[] = {{false, {"Bravo", "Charlie"}}, {true, {"Charlie"}}};
    Velmora::Testing::SignalRecorder signals;
    signals.Connect(As<PresetBrowser>("Browser"), "ResultListSelectionChanged");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mReselect ? "reselecting" : "keeping");
        Model().mSearchText.clear();
        mController->filterPresetList(true, true);
        // Charlie is current; Charlie, Delta and Bravo are selected, in that order.
        Release(2);
        Release(3, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier));
        Release(1, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier));
        ASSERT_EQ(SelectedNames(), (std::vector<std::string>{"Charlie", "Delta", "Bravo"}));
        ASSERT_EQ(Model().mCurrentPreset.mName, "Charlie");

        // Only Bravo and Charlie hold an "r".
        Model().mSearchText = "r";
        mController->filterPresetList(true, c.mReselect);
        ASSERT_EQ(ResultNames(), (std::vector<std::string>{"Bravo", "Charlie"}));
        auto selected = SelectedNames();
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, c.mSelected);
        EXPECT_EQ(mController->GetSelectedResultRows().size(), c.mSelected.size());

        // The same rows again: the selection stays, and the information panel hears of it once.
        const std::vector<int> before = List().GetSelection();
        signals.mSeen.clear();
        mController->filterPresetList(true, c.mReselect);
        EXPECT_EQ(List().GetSelection(), before);
        EXPECT_EQ(signals.mSeen.size(), 1u);
    }
}

// In a library whose lists stream in from the query thread, a query that keeps the selection selects
// each selected preset as its row comes in, in the selection's order, and never the current preset
// instead; a selected preset the new list leaves out never comes back. One that reselects selects
// the current preset's row once it is in.
TEST_F(ViewsWiring, StreamedRowsKeepTheSelectedPresetsOrSelectTheCurrentOne)
{
    // The generated tags take the first keys, which the product's own tags hold.
    ASSERT_EQ(Model().GetDatabase().execute("UPDATE Tags_V2 SET key_id = key_id + 100"), 0);
    ASSERT_EQ(
        JuceVelmoraLib::Testing::FillSyntheticPresets(Model(), PresetBrowserController::kWorkerLibrarySize + 1000), 0);
    Build();
    mController->StreamABatchATick();
    const auto complete = [this](const std::function<void()>& inAfterTick)
    {
        for (int tick = 0; tick < 4000 && mController->HasPendingQueries(); ++tick)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            mController->timerCallback(PresetBrowserController::kQueryResultsTimer);
            inAfterTick();
        }
        ASSERT_FALSE(mController->HasPendingQueries());
    };
    const auto rowOf = [this](int32_t inKey)
    {
        const std::vector<ResultRow>& rows = Model().mResultRows;
        for (size_t row = 0; row < rows.size(); ++row)
            if (rows[row].mPresetKey == inKey)
                return static_cast<int>(row);
        return -1;
    };
    mController->filterPresetList(true, true);
    ASSERT_NO_FATAL_FAILURE(complete([] {}));
    ASSERT_GT(Model().mResultRows.size(), 5000u);

    // Sorted by name: "Preset 1..." first, "Preset 9..." last. Preset 50 is current; 5, 3000, 7 and
    // 800 are selected, in that order; 3000 is then hidden.
    ASSERT_TRUE(mController->SelectResultByPath("/gen/50"));
    const std::vector<int32_t> chosen = {5, 3000, 7, 800};
    std::vector<int> rows;
    for (const int32_t key : chosen)
        rows.push_back(rowOf(key));
    List().SetSelectedRows(rows, false);
    ASSERT_EQ(mController->GetSelectedResultRows().size(), 4u);
    ASSERT_EQ(Model().GetDatabase().execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE key_id = 3000"), 0);
    const std::vector<int32_t> kept = {5, 7, 800};

    size_t partial = 0;
    const auto expectKept = [&]
    {
        if (List().GetNumRows() != static_cast<int>(Model().mResultRows.size()))
            return;
        std::vector<int> want;
        for (const int32_t key : kept)
            if (const int row = rowOf(key); row >= 0)
                want.push_back(row);
        partial += want.size() < kept.size() ? 1 : 0;
        ASSERT_EQ(List().GetSelection(), want) << Model().mResultRows.size() << " rows in";
    };
    mController->filterPresetList(true, false);
    ASSERT_TRUE(mController->HasPendingQueries());
    ASSERT_NO_FATAL_FAILURE(complete(expectKept));
    EXPECT_GT(partial, 0u) << "some ticks showed a part of the selection";
    EXPECT_EQ(rowOf(3000), -1);
    std::vector<int> want;
    for (const int32_t key : kept)
        want.push_back(rowOf(key));
    EXPECT_EQ(List().GetSelection(), want);
    EXPECT_EQ(mController->GetSelectedResultRows(), std::vector<int32_t>(want.begin(), want.end()));

    mController->filterPresetList(true, true);
    ASSERT_NO_FATAL_FAILURE(complete(
        [&]
        {
            const int current = rowOf(50);
            if (List().GetNumRows() == static_cast<int>(Model().mResultRows.size()))
            {
                EXPECT_EQ(List().GetSelection(), current < 0 ? std::vector<int>{} : std::vector<int>{current});
            }
        }));
    EXPECT_EQ(List().GetSelection(), std::vector<int>{rowOf(50)});
}

TEST_F(ViewsWiring, TheControllersStepsReachThePanelAndTheToolbar)
{
    for (const char* name : {"Alpha", "Bravo", "Charlie"})
        Store(name);
    Build();
    mController->filterPresetList(true, true);
    auto& browser = As<PresetBrowser>("Browser");
    Velmora::Testing::SignalRecorder signals;
    for (const char* name : {"OpenGuiPageLibrary", "OpenGuiPageInstrument", "FlashMidiLed", "ChangeMidiController",
                             "ShowLinkMidiControllerBtn", "ShowHideResultButton"})
        signals.Connect(browser, name);

    mController->SelectResultRow(2, true);
    EXPECT_EQ(List().GetSelection(), std::vector<int>{2});
    mController->SelectResultRow(-1, true);
    EXPECT_TRUE(List().GetSelection().empty());

    PresetDataId bravo = Model().mResultRows[1].mId;
    mController->MarkResultRowsLiked(bravo, true);
    ASSERT_EQ(List().GetNumRows(), 3);
    EXPECT_TRUE(List().GetRows()[1].isFavorite);
    EXPECT_FALSE(List().GetRows()[0].isFavorite);

    mController->SetToolbarLiked(true);
    EXPECT_TRUE(As<JuceVelmoraLib::Button>("Toolbar_Preset_Favorite").IsToggled());
    mController->SetToolbarLiked(false);
    EXPECT_FALSE(As<JuceVelmoraLib::Button>("Toolbar_Preset_Favorite").IsToggled());

    As<TextBox>("searchbar").SetTextBoxText("Pad");
    mController->ClearSearchAndActiveFilters();
    EXPECT_EQ(As<TextBox>("searchbar").GetText(), "");

    mController->OpenLibraryPage();
    mController->OpenInstrumentPage();
    mController->EmitFlashMidiLed(1);
    mController->mBrowseOptions.ShowControllerName = true;
    mController->SetHardwareControllerName("Keys A");
    mController->mBrowseOptions.ShowControllerName = false;
    mController->SetHardwareControllerName("Keys B");
    mController->SetHardwareIndicator(2);
    mController->mTypesFilter.OnItemClicked(false);
    EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"OpenGuiPageLibrary", "OpenGuiPageInstrument", "FlashMidiLed",
                                                       "ChangeMidiController Keys A", "ChangeMidiController ",
                                                       "ShowLinkMidiControllerBtn 2", "ShowHideResultButton 0"}));

    // The panel goes: no selection and no step reaches it any more.
    Release(0);
    Release(2, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    ASSERT_EQ(mController->GetSelectedResultRows().size(), 3u);
    mGui.reset();
    EXPECT_EQ(mController->GetBrowserView(), nullptr);
    EXPECT_TRUE(mController->GetSelectedResultRows().empty());
    EXPECT_TRUE(mController->IsSingleSelection());
    EXPECT_NO_THROW(mController->SelectResultRow(1, true));
    EXPECT_FALSE(mController->PressButtonIfOff("Liked Sounds Button"));
}

// A typing pause that ends once the focus has left the field still opens the suggestions; a
// preset chosen in the list closes them, so that they do not stay over the list.
// The toolbar shows a bank in the browser only while the browser filters by bank; the bank's tile
// then toggles as a click on it does, and the rows follow it.
TEST_F(ViewsWiring, TheToolbarShowsABankInTheBrowserByTogglingItsTile)
{
    Store("Alpha", {}, {}, "Left");
    Store("Bravo", {}, {}, "Right");
    Store("Charlie", {}, {}, "Right");
    Build();
    mController->filterPresetList(true, true);
    auto& toolbar = As<BrowserToolbarPreset>("Toolbar");
    auto& banks = mController->mBanksFilter;

    toolbar.ShowBankInBrowser("Right", false);
    EXPECT_TRUE(banks.GetSelection().empty()) << "no bank filter, nothing to show it in";
    EXPECT_EQ(List().GetNumRows(), 3);

    banks.SelectItem("Left", false, true, true);
    ASSERT_EQ(List().GetNumRows(), 1);
    toolbar.ShowBankInBrowser("Right", false);
    EXPECT_EQ(banks.GetSelection(), std::set<std::string>{"Right"});
    EXPECT_EQ(List().GetNumRows(), 2);
    toolbar.ShowBankInBrowser("Right", false);
    EXPECT_TRUE(banks.GetSelection().empty()) << "the shown bank's tile toggles off";
    EXPECT_EQ(List().GetNumRows(), 3);
}

TEST_F(ViewsWiring, ChoosingAPresetInTheListClosesTheSearchSuggestions)
{
    for (const char* name : {"Alpha", "Bravo"})
        Store(name);
    Build(true);
    mController->filterPresetList(true, true);
    auto& bar = As<SmartSearchBarPresetBrowser>("searchbar");
    auto& dialog = As<SearchResultDialog>("SearchResultDialog");
    bar.GetEditor().setText("pa", true);
    Velmora::Testing::RunPostedMessages();
    bar.timerCallback(SmartSearchBar::kRefreshTimer);
    ASSERT_TRUE(dialog.IsShown());
    ASSERT_FALSE(dialog.GetResultItems().empty());
    EXPECT_EQ(dialog.GetResultItems().front()->GetText(), "Pad");

    Release(1);
    EXPECT_EQ(Model().mCurrentPreset.mName, "Bravo") << "the row was loaded";
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_FALSE(dialog.isVisible());
    bar.stopTimer(SmartSearchBar::kRefreshTimer);
}

// Return in the search field loads the first result once: the list then selects that row and takes
// the focus without a click of its own (which loaded the row again and counted as a click).
TEST_F(ViewsWiring, ReturnInTheSearchFieldLoadsTheFirstResultOnceAndFocusesTheList)
{
    Velmora::Testing::DesktopLock desktopLock;
    const std::string alpha = Store("Alpha");
    Store("Bravo");
    Build(true);
    if (!ShowOnScreen())
        GTEST_SKIP() << "needs a display";
    mController->filterPresetList(true, true);
    ASSERT_EQ(List().GetNumRows(), 2);
    Release(1);
    ASSERT_EQ(Model().mCurrentPreset.mName, "Bravo");
    mController->mLoads.clear();
    mManager.mUsage.clear();

    TypeInTheSearchField("a");
    PressReturnInTheSearchField();
    EXPECT_EQ(mController->mLoads, std::vector<std::string>{alpha}) << "loaded once";
    EXPECT_EQ(Model().mCurrentPreset.mName, "Alpha");
    EXPECT_FALSE(WasClicked());
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"Alpha"});
    EXPECT_TRUE(List().hasKeyboardFocus(false));
    mGui->mRoot.removeFromDesktop();
}

// While a playlist plays, Return loads its highlighted entry, and that entry stays the loaded one:
// the list's first row is selected and focused, not loaded over it.
TEST_F(ViewsWiring, ReturnInTheSearchFieldWhileAPlaylistPlaysLeavesItsEntryLoaded)
{
    Velmora::Testing::DesktopLock desktopLock;
    Store("Alpha");
    const std::string bravo = Store("Bravo");
    Build(true);
    if (!ShowOnScreen())
        GTEST_SKIP() << "needs a display";
    mController->filterPresetList(true, true);
    auto* playlists = dynamic_cast<PlaylistController*>(mController->GetPlaylistController());
    ASSERT_NE(playlists, nullptr) << "the product's playlist controller";
    std::string name = "Gig";
    std::string error;
    ASSERT_TRUE(playlists->CreatePlaylist(name, error, false, {{bravo, {}}})) << error;
    playlists->SetPlaylist("Gig");
    playlists->SetPlaylistOpened(true);
    ASSERT_TRUE(mController->IsPlaylistActive());
    int entry = -1;
    for (int index = 0; index < playlists->GetEntryCount() && entry < 0; ++index)
        if (!playlists->IsSongHeader(index))
            entry = index;
    ASSERT_GE(entry, 0);
    playlists->SelectEntryAt(entry, true);
    mController->mLoads.clear();

    PressReturnInTheSearchField();
    ASSERT_EQ(mController->mLoads.size(), 1u);
    EXPECT_EQ(std::filesystem::path(mController->mLoads[0]).filename(), std::filesystem::path(bravo).filename());
    EXPECT_EQ(playlists->GetCurrentEntryIndex(), entry) << "the playlist's entry is still the current one";
    EXPECT_FALSE(WasClicked());
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"Alpha"});
    EXPECT_TRUE(List().hasKeyboardFocus(false));
    mGui->mRoot.removeFromDesktop();
}

// A chosen suggestion filters the list, whose first preset then loads as a click on its row loads it,
// and the list selects that row and takes the focus: the row it marks is the preset that plays, a
// click on the suggestion and Return on the highlighted one alike.
TEST_F(ViewsWiring, AChosenSuggestionLoadsTheFirstRowAndFocusesIt)
{
    Velmora::Testing::DesktopLock desktopLock;
    for (const char* name : {"Alpha", "Bravo"})
        Store(name);
    Build(true);
    if (!ShowOnScreen())
        GTEST_SKIP() << "needs a display";
    mController->filterPresetList(true, true);
    auto& dialog = As<SearchResultDialog>("SearchResultDialog");
    const struct
    {
        const char* mHow;
        std::function<void()> mChoose;
    } cases[] = {
        {"a click on the suggestion",
         [&] {
             dialog.GetResultItems().front()->mouseDown(Velmora::Testing::MakeMouseEvent(dialog, {2.0f, 2.0f}));
         }},
        {"Return on the highlighted suggestion",
         [&]
         {
             dialog.MoveHighlightDown();
             PressReturnInTheSearchField();
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mHow);
        mController->ClearAllFilters(true);
        Release(1);
        ASSERT_EQ(Model().mCurrentPreset.mName, "Bravo");
        mController->mLoads.clear();
        mManager.mUsage.clear();
        TypeInTheSearchField("pa");
        ASSERT_TRUE(dialog.IsShown());
        ASSERT_EQ(dialog.GetResultItems().front()->GetText(), "Pad");

        c.mChoose();
        EXPECT_EQ(mController->mTypesFilter.GetSelection(), (std::set<std::string>{"Pad"}));
        EXPECT_EQ(As<SmartSearchBarPresetBrowser>("searchbar").GetShownText(), "");
        ASSERT_EQ(mController->mLoads.size(), 1u);
        EXPECT_EQ(std::filesystem::path(mController->mLoads[0]).filename(), "Alpha");
        EXPECT_EQ(Model().mCurrentPreset.mName, "Alpha") << "the first row's preset is the current one";
        EXPECT_EQ(SelectedNames(), std::vector<std::string>{"Alpha"});
        EXPECT_TRUE(List().hasKeyboardFocus(false));
    }
    mGui->mRoot.removeFromDesktop();
}

// In the editor's rows, which are flexible layouts, the suggestions stand a gap apart and a tile
// high, centred in their row, at every size of the editor, and a row takes every tile that fits
// where the row places it: they were laid edge to edge and as high as the row, so two rows of tiles
// read as one block, and below full size a tile that fitted was dropped.
TEST_F(ViewsWiring, SuggestionsInFlexibleRowsStandApartAndCentred)
{
    Store("Alpha", {}, {}, "Lab");
    Store("Bravo", {}, {}, "Max");
    Build(true, false, true);
    mController->filterPresetList(true, true);
    auto& dialog = As<SearchResultDialog>("SearchResultDialog");
    for (const float scale : {1.0f, 0.5f})
    {
        SCOPED_TRACE(scale);
        VelmoraContext context;
        context.mUIScale = scale;
        // The editor's size reaches every component of the dialog, as the builder gives it.
        const std::function<void(juce::Component&, VelmoraContext*)> setContext =
            [&](juce::Component& ioComponent, VelmoraContext* inContext)
        {
            if (auto* smart = dynamic_cast<DeclarativeUI::SmartComponent*>(&ioComponent))
                smart->SetContext(inContext);
            for (juce::Component* child : ioComponent.getChildren())
                setContext(*child, inContext);
        };
        setContext(dialog, &context);
        TypeInTheSearchField("a");
        ASSERT_TRUE(dialog.IsShown());
        std::vector<std::string> names;
        for (const SearchResultComponent* item : dialog.GetResultItems())
            names.push_back(item->GetText());
        ASSERT_EQ(names, (std::vector<std::string>{"Pad", "Warm", "Lab", "Max"}));
        const auto& items = dialog.GetResultItems();
        EXPECT_EQ(items[3]->getX(), items[2]->getRight() + juce::roundToInt(10 * scale)) << "a gap after each tile";
        for (const SearchResultComponent* item : items)
        {
            const int rowHeight = item->getParentComponent()->getHeight();
            EXPECT_EQ(rowHeight, juce::roundToInt(64 * scale)) << item->GetText();
            EXPECT_NEAR(item->getHeight(), 45 * scale, 1.0) << item->GetText() << ": a tile high";
            EXPECT_NEAR(item->getY(), (rowHeight - item->getHeight()) / 2, 1) << item->GetText() << ": centred";
        }
        setContext(dialog, nullptr);
    }
    As<SmartSearchBarPresetBrowser>("searchbar").stopTimer(SmartSearchBar::kRefreshTimer);
}

TEST_F(ViewsWiring, TheNamedButtonsArePressedOnceWhenOffAndSeenOnScreen)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    Velmora::Testing::DesktopLock desktopLock;
    Build();
    mGui->mRoot.addToDesktop(0);
    mGui->mRoot.setVisible(true);
    auto& liked = As<JuceVelmoraLib::Button>("Liked Sounds Button");
    EXPECT_FALSE(mController->IsViewButtonShownAndOn("Liked Sounds Button"));
    EXPECT_TRUE(mController->PressButtonIfOff("Liked Sounds Button"));
    EXPECT_TRUE(liked.IsToggled());
    EXPECT_TRUE(mController->IsViewButtonShownAndOn("Liked Sounds Button"));
    EXPECT_TRUE(mController->PressButtonIfOff("Liked Sounds Button"));
    EXPECT_TRUE(liked.IsToggled()) << "a button that is on is not pressed again";
    EXPECT_TRUE(mController->PressButtonIfOff("Toolbar_Preset_Lib")) << "the toolbar's buttons too";
    EXPECT_TRUE(As<JuceVelmoraLib::Button>("Toolbar_Preset_Lib").IsToggled());
    EXPECT_FALSE(mController->PressButtonIfOff("No Such Button"));
    mController->HoverBrowseView("Types Filter Button", true);
    EXPECT_TRUE(Component("Types Filter Button").IsHighlighted());
    mController->HoverBrowseView("Types Filter Button", false);
    EXPECT_FALSE(Component("Types Filter Button").IsHighlighted());
    liked.setVisible(false);
    EXPECT_FALSE(mController->IsViewButtonShownAndOn("Liked Sounds Button")) << "on but hidden";
    mGui->mRoot.removeFromDesktop();
    mGui.reset();
}

TEST_F(ViewsWiring, ATagChosenByHardwareBrowsingFiltersTheList)
{
    const std::string alpha = Store("Alpha");
    Store("Bravo");
    const std::string charlie = Store("Charlie");
    auto* tags = dynamic_cast<TagsController*>(mController->GetTagsSide());
    ASSERT_NE(tags, nullptr) << "the product's tags controller";
    tags->AddPresetsToTag({alpha, charlie}, "Orange");
    tags->Reload();
    Build();
    mController->filterPresetList(true, true);
    ASSERT_EQ(ResultNames().size(), 3u);

    // The hardware opens "My Favorites", turns to the tag and validates it.
    mController->SetCurrentFilterCategory(static_cast<int32_t>(BrowseNodeKind::MyFavorites), true);
    const BrowseNode* favorites = mController->GetCurrentBrowseNode();
    ASSERT_NE(favorites, nullptr);
    ASSERT_EQ(favorites->mKind, BrowseNodeKind::MyFavorites);
    int steps = 0;
    while (mController->GetBrowseDisplay().mItem != "Orange" && steps++ < 10)
        mController->BrowseTurn(PresetBrowserController::BrowseStep{1, 0.0f}, false);
    ASSERT_EQ(mController->GetBrowseDisplay().mItem, "Orange");
    mController->BrowseValidate(0, true);

    EXPECT_EQ(tags->GetCurrentTag(), "Orange");
    EXPECT_EQ(mController->GetBrowsingMode(), PresetBrowserController::kBrowseTag);
    EXPECT_EQ(ResultNames(), (std::vector<std::string>{"Alpha", "Charlie"}));
    EXPECT_EQ(List().GetNumRows(), 2);
}

// A tag clicked in the tag list shows its presets; another tag clicked then shows its own.
TEST_F(ViewsWiring, ATagClickedInTheTagListShowsItsPresets)
{
    const std::string alpha = Store("Alpha");
    const std::string bravo = Store("Bravo");
    const std::string charlie = Store("Charlie");
    auto* tags = dynamic_cast<TagsController*>(mController->GetTagsSide());
    ASSERT_NE(tags, nullptr);
    tags->AddPresetsToTag({alpha, charlie}, "Orange");
    tags->AddPresetsToTag({bravo}, "Red");
    tags->Reload();
    Build(false, true);
    Velmora::Testing::RunPostedMessages();
    mController->filterPresetList(true, true);
    ASSERT_EQ(ResultNames().size(), 3u);

    auto& tagList = As<TagsListComponent>("Tags List");
    const auto item = [&](const std::string& inTag) -> DeclarativeUI::SmartComponent&
    {
        for (const auto& entry : tagList.GetItems())
            if (dynamic_cast<TagDetailComponent&>(*entry).mTag.name == inTag)
                return *entry;
        ADD_FAILURE() << "no item for " << inTag;
        return *tagList.GetItems().front();
    };
    const struct
    {
        const char* mTag;
        std::vector<std::string> mRows;
    } cases[] = {{"Orange", {"Alpha", "Charlie"}}, {"Red", {"Bravo"}}, {"Orange", {"Alpha", "Charlie"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mTag);
        DeclarativeUI::SmartComponent& entry = item(c.mTag);
        const juce::Point<float> middle = entry.getLocalBounds().getCentre().toFloat();
        entry.SimulateHover(true);
        entry.mouseDown(
            Velmora::Testing::MakeMouseEvent(entry, middle, juce::ModifierKeys::leftButtonModifier, middle));
        entry.mouseUp(Velmora::Testing::MakeMouseEvent(entry, middle, juce::ModifierKeys::leftButtonModifier, middle));
        entry.SimulateHover(false);
        EXPECT_EQ(mController->GetBrowsingMode(), PresetBrowserController::kBrowseTag);
        EXPECT_EQ(tags->GetCurrentTag(), c.mTag);
        EXPECT_EQ(ResultNames(), c.mRows);
        EXPECT_EQ(List().GetNumRows(), static_cast<int>(c.mRows.size()));
        Velmora::Testing::RunPostedMessages();
    }
}

// The tag view shows a tag's presets: presets dropped on that tag join the list at once, and a preset
// taken off it leaves.
TEST_F(ViewsWiring, PresetsDroppedOnOrTakenOffTheShownTagJoinOrLeaveTheList)
{
    const std::string alpha = Store("Alpha");
    const std::string bravo = Store("Bravo");
    Store("Charlie");
    auto* tags = dynamic_cast<TagsController*>(mController->GetTagsSide());
    ASSERT_NE(tags, nullptr);
    tags->AddPresetsToTag({alpha}, "Orange");
    tags->Reload();
    Build(false, true);
    Velmora::Testing::RunPostedMessages();
    mController->filterPresetList(true, true);
    ASSERT_EQ(ResultNames().size(), 3u);

    // The browser's tag view, showing "Orange".
    tags->SetCurrentTag("Orange", false);
    Velmora::Testing::SlotOf<void()>(As<PresetBrowser>("Browser"), "SetTagsMode")();
    ASSERT_EQ(mController->GetBrowsingMode(), PresetBrowserController::kBrowseTag);
    ASSERT_EQ(ResultNames(), std::vector<std::string>{"Alpha"});

    // Bravo, dragged from the list, dropped on the "Orange" entry of the tag list.
    auto& tagList = As<TagsListComponent>("Tags List");
    const auto& items = tagList.GetItems();
    const auto orange = std::find_if(items.begin(), items.end(),
                                     [](const auto& inItem)
                                     { return dynamic_cast<TagDetailComponent&>(*inItem).mTag.name == "Orange"; });
    ASSERT_NE(orange, items.end());
    List().SetExplicitPresets({DraggedPreset{bravo, {}}});
    const juce::DragAndDropTarget::SourceDetails drop(juce::var(juce::String(kRowPresetDrag.data())), &List(),
                                                      (*orange)->getBounds().getCentre());
    ASSERT_TRUE(tagList.isInterestedInDragSource(drop));
    tagList.itemDragEnter(drop);
    tagList.itemDragMove(drop);
    tagList.itemDropped(drop);

    EXPECT_EQ(Model().GetTagsOfPreset(bravo), std::vector<std::string>{"Orange"});
    EXPECT_EQ(ResultNames(), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(List().GetNumRows(), 2);

    // The list's own tag menu takes Alpha off the tag: it leaves the list as well.
    const std::vector<PresetBrowserModel::TagInfo> menuTags = Model().GetTagInfos(false);
    const auto ticked = std::find_if(menuTags.begin(), menuTags.end(),
                                     [](const PresetBrowserModel::TagInfo& inTag) { return inTag.mName == "Orange"; });
    ASSERT_NE(ticked, menuTags.end());
    mMenuAnswer = 2 + static_cast<int>(ticked - menuTags.begin()); // the tags follow "Tags..."
    Release(0, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE(Model().GetTagsOfPreset(alpha).empty());
    EXPECT_EQ(ResultNames(), std::vector<std::string>{"Bravo"});
    EXPECT_EQ(List().GetNumRows(), 1);
}

namespace {

// The library's folders as an ordinary user meets them (see ScopedUserFileRights, which keeps root's
// group): open to them, but for the preset folders they may only read; everything as it was afterwards.
class UserRightsOnLibrary
{
public:
    UserRightsOnLibrary(const std::filesystem::path& inRoot, const std::vector<std::filesystem::path>& inReadOnly)
    {
        namespace fs = std::filesystem;
        const auto open = [&](const fs::path& inPath, fs::perms inPerms)
        {
            mKept.emplace_back(inPath, fs::status(inPath).permissions());
            fs::permissions(inPath, inPerms);
        };
        const fs::perms readWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
        open(inRoot, fs::perms::all);
        for (const auto& entry : fs::recursive_directory_iterator(inRoot))
            open(entry.path(), entry.is_directory() ? fs::perms::all : readWrite);
        for (const fs::path& folder : inReadOnly)
            fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    }
    ~UserRightsOnLibrary()
    {
        std::error_code ignored;
        for (auto it = mKept.rbegin(); it != mKept.rend(); ++it)
            std::filesystem::permissions(it->first, it->second, ignored);
    }
    UserRightsOnLibrary(const UserRightsOnLibrary&) = delete;
    UserRightsOnLibrary& operator=(const UserRightsOnLibrary&) = delete;

private:
    std::vector<std::pair<std::filesystem::path, std::filesystem::perms>> mKept;
};

} // namespace

// Presets whose folder the user may not write stay, and the list says which once its question has
// closed; the others go as before.
TEST_F(ViewsWiring, TheListsDeletionSaysWhichPresetsCouldNotBeDeleted)
{
    const std::string gone = Store("Gone");
    const std::string kept = Store("Kept", {}, {}, "Locked");
    const std::string other = Store("Other", {}, {}, "Locked");
    Build();
    mController->filterPresetList(true, true);
    ASSERT_EQ(ResultNames(), (std::vector<std::string>{"Gone", "Kept", "Other"}));
    auto& popup = As<MessagePopup>("MessagePopup");
    const auto message = [&] { return Component("MessagePopup Message").GetText(); };

    Release(0);
    Release(2, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    mMenuAnswer = 100000; // "Delete Preset"
    Release(1, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ(message(), "Are you sure you want to delete 3 presets?");
    {
        UserRightsOnLibrary rights(mFolder.Path(), {std::filesystem::path(kept).parent_path()});
        Velmora::Testing::ScopedUserFileRights user;
        Click(Component("MessagePopup Buttons 1"));
    }
    EXPECT_FALSE(popup.isVisible()) << "the question closed";
    Velmora::Testing::RunPostedMessages();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(message(), "The presets Kept and Other could not be deleted.");
    EXPECT_EQ(Component("MessagePopup Title").GetText(), "Error");
    EXPECT_FALSE(std::filesystem::exists(gone));
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_TRUE(std::filesystem::exists(other));

    // A deletion that went through is followed by nothing.
    popup.Hide();
    Store("Next");
    mController->filterPresetList(true, true);
    ASSERT_EQ(ResultNames(), std::vector<std::string>{"Next"});
    Release(0, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ(message(), "Are you sure you want to delete 1 preset?");
    Click(Component("MessagePopup Buttons 1"));
    Velmora::Testing::RunPostedMessages();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(ResultNames().empty());
}

// The information panel's deletion says the same of a preset it could not delete.
TEST_F(ViewsWiring, ThePanelsDeletionSaysWhenThePresetCouldNotBeDeleted)
{
    const std::string kept = Store("Kept", {}, {}, "Locked");
    Build();
    mController->filterPresetList(true, true);
    Release(0);
    ASSERT_EQ(Model().mCurrentPreset.mName, "Kept");
    // The preset manager's load of the row, which the panel shows.
    mManager.mCurrentPresetId = Model().mCurrentPreset;
    As<PresetInfoViewer>("Info").RefreshFromCurrentPreset();
    As<PresetInfoViewer>("Info").DeletePreset();
    ASSERT_EQ(Component("MessagePopup Message").GetText(), "Are you sure you want to delete 1 preset?");
    {
        UserRightsOnLibrary rights(mFolder.Path(), {std::filesystem::path(kept).parent_path()});
        Velmora::Testing::ScopedUserFileRights user;
        Click(Component("MessagePopup Buttons 1"));
    }
    EXPECT_FALSE(Component("MessagePopup").isVisible());
    Velmora::Testing::RunPostedMessages();
    EXPECT_TRUE(Component("MessagePopup").isVisible());
    EXPECT_EQ(Component("MessagePopup Message").GetText(), "The preset Kept could not be deleted.");
    EXPECT_TRUE(std::filesystem::exists(kept));
}

// A library that cannot be written refuses in its own words before either deletion asks anything.
TEST_F(ViewsWiring, AReadOnlyLibraryRefusesDeletionsBeforeAnyQuestion)
{
    const std::string kept = Store("Kept");
    ReopenLibraryReadOnly();
    Build();
    mController->filterPresetList(true, true);
    ASSERT_EQ(ResultNames(), std::vector<std::string>{"Kept"});
    std::vector<std::string> told;
    mController->SetNoticeSink([&](const PresetBrowserController::Notice& inNotice)
                               { told.push_back(inNotice.mText); });
    Velmora::Testing::RunPostedMessages();
    told.clear();
    Release(0);
    mManager.mCurrentPresetId = Model().mCurrentPreset;
    As<PresetInfoViewer>("Info").RefreshFromCurrentPreset();
    const std::string refusal =
        "The preset cannot be deleted: the preset folder " + mController->GetLibraryFolder() + " cannot be written.";

    struct Case
    {
        const char* mName;
        std::function<void()> mDelete;
    };
    const Case cases[] = {{"the list's menu",
                           [&]
                           {
                               mMenuAnswer = 100000;
                               Release(0, juce::ModifierKeys::rightButtonModifier);
                           }},
                          {"the information panel", [&] { As<PresetInfoViewer>("Info").DeletePreset(); }}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        told.clear();
        Component("MessagePopup Message").SetText("");
        c.mDelete();
        EXPECT_EQ(told, std::vector<std::string>{refusal});
        EXPECT_EQ(Component("MessagePopup Message").GetText(), "") << "no question";
        EXPECT_FALSE(Component("MessagePopup").isVisible());
        EXPECT_TRUE(std::filesystem::exists(kept));
    }
}

// A heart clicked where the like cannot be kept in the preset's file (the library cannot be written,
// the file went since it was listed) stays as it was, on the row and in the top bar; the result rows
// and the database keep it too, which would otherwise list the preset as liked until the next
// population reads the file again.
TEST_F(ViewsWiring, AHeartThatCannotBeKeptInTheFileStaysOut)
{
    struct Library
    {
        const char* mName;
        bool mReadOnly; // else the file goes once the list shows it
    };
    struct Heart
    {
        const char* mName;
        std::function<void()> mClick;
        std::function<bool()> mLit;
    };
    const Library libraries[] = {{"a read-only library", true}, {"a file gone since it was listed", false}};
    const Heart hearts[] = {{"the row's heart",
                             [&] { Release(0, juce::ModifierKeys::leftButtonModifier, List().GetHeartCentreX()); },
                             [&] { return List().GetRows()[0].isFavorite; }},
                            {"the top bar's heart", [&] { Click(Component("Toolbar_Preset_Favorite")); },
                             [&] { return As<JuceVelmoraLib::Button>("Toolbar_Preset_Favorite").IsToggled(); }}};
    for (const Library& library : libraries)
        for (const Heart& heart : hearts)
        {
            SCOPED_TRACE(std::string(library.mName) + ", " + heart.mName);
            mGui.reset();
            OpenLibrary();
            ASSERT_EQ(Model().GetDatabase().execute("DELETE FROM Preset_Id"), 0);
            const std::string path = Store("Held");
            if (library.mReadOnly)
                ReopenLibraryReadOnly();
            Build();
            mController->filterPresetList(true, true);
            ASSERT_EQ(ResultNames(), std::vector<std::string>{"Held"});
            const std::string key = std::to_string(Model().mResultRows[0].mPresetKey);
            Release(0);
            mManager.mCurrentPresetId = Model().mCurrentPreset;
            if (!library.mReadOnly)
                std::filesystem::remove(path);
            std::vector<std::string> told;
            mController->SetNoticeSink([&](const PresetBrowserController::Notice& inNotice)
                                       { told.push_back(inNotice.mText); });
            Velmora::Testing::RunPostedMessages();
            told.clear();

            heart.mClick();
            EXPECT_FALSE(heart.mLit()) << "the heart shown";
            EXPECT_FALSE(Model().mResultRows[0].mId.mLiked);
            EXPECT_FALSE(mManager.mCurrentPresetId.mLiked);
            EXPECT_EQ(JuceVelmoraLib::Testing::Column(Model().GetDatabase(),
                                                      "SELECT favorite FROM Preset_Id WHERE key_id = " + key),
                      std::vector<std::string>{"0"});
            if (library.mReadOnly)
            {
                EXPECT_EQ(told, std::vector<std::string>{"The preset cannot be liked: the preset folder " +
                                                         mController->GetLibraryFolder() + " cannot be written."});
            }
        }
}

// The loaded preset's row number stays the current row's while a search leaves it out of the list:
// liking the preset that now stands there likes that one alone, not the loaded preset in the top bar.
TEST_F(ViewsWiring, AHeartOnTheRowWhereTheLoadedPresetWasLeavesTheLoadedPresetAlone)
{
    Store("Alpha");
    const std::string bravo = Store("Bravo");
    Build();
    mController->filterPresetList(true, true);
    ASSERT_EQ(ResultNames(), (std::vector<std::string>{"Alpha", "Bravo"}));
    Release(0);
    mManager.mCurrentPresetId = Model().mCurrentPreset;
    mController->SetSearchText("Bravo");
    mController->filterPresetList(true, true);
    ASSERT_EQ(ResultNames(), std::vector<std::string>{"Bravo"});

    Release(0, juce::ModifierKeys::leftButtonModifier, List().GetHeartCentreX());
    EXPECT_TRUE(List().GetRows()[0].isFavorite);
    PresetDataId stored;
    ASSERT_TRUE(ReadPresetId(bravo, stored, 0));
    EXPECT_TRUE(stored.mLiked) << "Bravo is liked";
    EXPECT_EQ(mManager.mCurrentPresetId.mName, "Alpha");
    EXPECT_FALSE(mManager.mCurrentPresetId.mLiked) << "the loaded preset is not";
    EXPECT_FALSE(As<JuceVelmoraLib::Button>("Toolbar_Preset_Favorite").IsToggled()) << "the top bar's heart";

    // Back in the list, the loaded preset's own heart is the top bar's.
    mController->SetSearchText("");
    mController->filterPresetList(true, true);
    ASSERT_EQ(ResultNames(), (std::vector<std::string>{"Alpha", "Bravo"}));
    Release(0, juce::ModifierKeys::leftButtonModifier, List().GetHeartCentreX());
    EXPECT_TRUE(mManager.mCurrentPresetId.mLiked);
    EXPECT_TRUE(As<JuceVelmoraLib::Button>("Toolbar_Preset_Favorite").IsToggled());
}

// Ctrl+L clicks the top bar's heart wherever the pointer is: the loaded preset is liked in its file and
// shown so, and the next one takes the like back.
TEST_F(ViewsWiring, TheLikeKeyTogglesTheLoadedPresetsHeartWhereverThePointerIs)
{
    const std::string alpha = Store("Alpha");
    Build();
    mController->filterPresetList(true, true);
    ASSERT_EQ(ResultNames(), std::vector<std::string>{"Alpha"});
    Release(0);
    mManager.mCurrentPresetId = Model().mCurrentPreset;
    auto& toolbar = As<BrowserToolbarPreset>("Toolbar");
    auto& heart = As<JuceVelmoraLib::Button>("Toolbar_Preset_Favorite");
    ASSERT_FALSE(heart.IsHovered());
    for (const bool liked : {true, false})
    {
        SCOPED_TRACE(liked ? "first key" : "second key");
        EXPECT_TRUE(toolbar.keyPressed(juce::KeyPress('l', juce::ModifierKeys::commandModifier, 'l')));
        EXPECT_EQ(heart.IsToggled(), liked);
        EXPECT_EQ(mManager.mCurrentPresetId.mLiked, liked);
        PresetDataId stored;
        ASSERT_TRUE(ReadPresetId(alpha, stored, 0));
        EXPECT_EQ(stored.mLiked, liked);
        EXPECT_FALSE(heart.IsHovered()) << "the click leaves no hover behind";
    }
}

namespace {

// The library opened as the plug-in opens it: on its task, with the controller's posts and timer on
// the message loop. The test holds the library's lock as another instance would, and so keeps the
// task from the file until it lets go.
class ViewsWiringWhileTheLibraryOpens : public ViewsWiring
{
protected:
    ViewsWiringWhileTheLibraryOpens() : ViewsWiring(true) {}
    ~ViewsWiringWhileTheLibraryOpens() override
    {
        mGui.reset();
        mController = nullptr;
        mManager.SetPresetBrowserController(nullptr);
        Velmora::Testing::RunPostedMessages();
    }

    // inMeanwhile runs while no controller holds the file; the lock is taken before the task starts.
    void OpenLibraryHeld(const std::function<void()>& inMeanwhile = {})
    {
        mController = nullptr;
        mManager.SetPresetBrowserController(nullptr);
        if (inMeanwhile)
            inMeanwhile();
        const std::atomic<bool> never{false};
        ASSERT_EQ(mHeld.Acquire(DatabasePath(), never), DatabaseFileLock::Result::kLocked);
        auto controller =
            std::make_unique<WiringController>(DatabasePath(), &mManager, std::vector<std::string>{"Tessary V2"});
        mController = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        InstallBrowserSides(*mController, mManager);
        DriveTimersFromMessageLoop(*mController);
        mController->Initialize(true, true, false);
    }
    // The names of the rows the list shows.
    std::vector<std::string> ShownNames()
    {
        std::vector<std::string> names;
        for (const SBrowserRow& row : List().GetRows())
            if (!row.name.empty())
                names.push_back(row.name);
        return names;
    }
    std::string CountText() { return As<PresetBrowser>("Browser").GetHeader()->GetCountText(); }
    bool PopupShown() { return Component("MessagePopup").isVisible(); }
    std::string PopupText() { return Component("MessagePopup Message").GetText(); }

    DatabaseFileLock mHeld;
};

constexpr auto kOpeningLimit = std::chrono::seconds(30);
constexpr const char* kReinstall = "Some critical files are corrupted. Please reinstall your plugin.";

} // namespace

// A host that opens the editor before it plays meets the library still opening: nothing is said of
// damage, the list says that it is loading, and the presets show once it is open, with no click.
TEST_F(ViewsWiringWhileTheLibraryOpens, ThreadAnEditorBuiltWhileTheLibraryOpensShowsItLoadingThenItsRows)
{
    Store("Alpha");
    Store("Bravo");
    OpenLibraryHeld();
    Build();
    Velmora::Testing::RunPostedMessages();
    ASSERT_EQ(mController->GetLibraryState(), PresetBrowserController::LibraryState::kPreparing);
    EXPECT_FALSE(PopupShown()) << PopupText();
    EXPECT_EQ(CountText(), "Loading presets...");
    EXPECT_EQ(ShownNames(), std::vector<std::string>{});

    mHeld.Release();
    EXPECT_TRUE(Velmora::Testing::PumpUntil(
        [&] {
            return ShownNames() == std::vector<std::string>{"Alpha", "Bravo"};
        },
        kOpeningLimit))
        << ShownNames().size() << " row(s)";
    EXPECT_TRUE(Velmora::Testing::PumpUntil([&] { return !mController->HasPopulationTask(); }, kOpeningLimit));
    Velmora::Testing::RunPostedMessages();
    EXPECT_EQ(CountText(), "2 presets");
    EXPECT_FALSE(PopupShown()) << PopupText();
}

// The task ends before anything on the message thread has looked at it (the library opened and, just
// filled by another instance, needed no population): whether the status timer's tick or the task's
// announcements come first, the completion shows the library's rows and their count.
TEST_F(ViewsWiringWhileTheLibraryOpens, ThreadALibraryThatOpenedBeforeAnyLookShowsItsRowsWhateverLooksFirst)
{
    Store("Alpha");
    Store("Bravo");
    const std::vector<std::string> rows{"Alpha", "Bravo"};
    struct Case
    {
        const char* mName;
        bool mTickFirst;
    };
    for (const Case& test : {Case{"the status timer's tick", true}, Case{"the task's announcements", false}})
    {
        SCOPED_TRACE(test.mName);
        mGui.reset();
        OpenLibraryHeld();
        Build();
        Velmora::Testing::RunPostedMessages();
        ASSERT_EQ(CountText(), "Loading presets...");

        // The message thread is held meanwhile, as by a host busy elsewhere: the announcements wait.
        mHeld.Release();
        const auto limit = std::chrono::steady_clock::now() + kOpeningLimit;
        while (!mController->HasPopulationTaskEnded() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(mController->HasPopulationTaskEnded());
        if (test.mTickFirst)
        {
            mController->timerCallback(PresetBrowserController::kStatusTimer);
            EXPECT_FALSE(mController->HasPopulationTask()) << "the tick completed the task";
        }
        EXPECT_TRUE(Velmora::Testing::PumpUntil([&] { return ShownNames() == rows; }, kOpeningLimit))
            << ShownNames().size() << " row(s)";
        Velmora::Testing::RunPostedMessages();
        EXPECT_EQ(CountText(), "2 presets");
        EXPECT_FALSE(PopupShown()) << PopupText();
    }
}

// A library this user may only read, opened while the editor is up (another instance held its lock):
// its rows and their count show as a writable one's do, though nothing is filled in it.
TEST_F(ViewsWiringWhileTheLibraryOpens, ThreadAnEditorBuiltWhileALibraryOnlyReadOpensShowsItsRows)
{
    namespace fs = std::filesystem;
    Store("Alpha");
    Store("Bravo");
    MakeLibraryReadOnly();
    struct Writable
    {
        std::function<void()> mMake;
        ~Writable() { mMake(); }
    } writable{[this] { MakeLibraryWritable(); }};
    // The lock file stays usable, so that the task waits for the other instance's lock.
    const std::string lock = DatabaseFileLock::LockPath(DatabasePath());
    ASSERT_TRUE(fs::exists(lock));
    fs::permissions(lock, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    {
        // The task takes the rights of the thread that launches it.
        Velmora::Testing::ScopedUserFileRights user;
        OpenLibraryHeld();
    }
    Build();
    Velmora::Testing::RunPostedMessages();
    EXPECT_EQ(CountText(), "Loading presets...");

    mHeld.Release();
    const std::vector<std::string> rows{"Alpha", "Bravo"};
    EXPECT_TRUE(Velmora::Testing::PumpUntil([&] { return ShownNames() == rows; }, kOpeningLimit))
        << ShownNames().size() << " row(s)";
    EXPECT_TRUE(Velmora::Testing::PumpUntil([&] { return !mController->HasPopulationTask(); }, kOpeningLimit));
    Velmora::Testing::RunPostedMessages();
    EXPECT_EQ(mController->GetLibraryState(), PresetBrowserController::LibraryState::kReadOnly);
    EXPECT_EQ(CountText(), "2 presets");
    EXPECT_FALSE(PopupShown()) << PopupText();
}

// A database that cannot be opened (its name a link to itself, which no file can take the place of)
// is said as soon as the opening fails, once, and at once by an editor built after that.
TEST_F(ViewsWiringWhileTheLibraryOpens, ThreadALibraryThatFailsToOpenAfterTheEditorWasBuiltIsSaidOnce)
{
    OpenLibraryHeld(
        [&]
        {
            for (const char* suffix : {"", "-wal", "-shm"})
                std::filesystem::remove(DatabasePath() + suffix);
            std::filesystem::create_symlink(std::filesystem::path(DatabasePath()).filename(), DatabasePath());
        });
    Build();
    Velmora::Testing::RunPostedMessages();
    EXPECT_FALSE(PopupShown()) << PopupText();
    EXPECT_EQ(CountText(), "Loading presets...");

    mHeld.Release();
    ASSERT_TRUE(Velmora::Testing::PumpUntil([&] { return PopupShown(); }, kOpeningLimit));
    EXPECT_EQ(PopupText(), kReinstall);
    EXPECT_EQ(mController->GetLibraryState(), PresetBrowserController::LibraryState::kUnavailable);
    EXPECT_EQ(CountText(), "0 preset");

    // Closed by the user, it does not come back while the start-up ends.
    Click(Component("MessagePopup Buttons 1"));
    ASSERT_FALSE(PopupShown());
    EXPECT_TRUE(Velmora::Testing::PumpUntil([&] { return !mController->HasPopulationTask(); }, kOpeningLimit));
    mController->timerCallback(PresetBrowserController::kStatusTimer);
    Velmora::Testing::RunPostedMessages();
    EXPECT_FALSE(PopupShown()) << PopupText();

    mGui.reset();
    Build();
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(PopupText(), kReinstall);
    EXPECT_TRUE(std::filesystem::is_symlink(DatabasePath())) << "nothing is made over it";
}

// The instance ends while its library waits for another's lock: the stopped opening found nothing
// wrong with the library, and the editor still open says nothing of damage.
TEST_F(ViewsWiringWhileTheLibraryOpens, ThreadAnInstanceEndingWhileItsLibraryWaitsSaysNothingOfDamage)
{
    OpenLibraryHeld();
    Build();
    Velmora::Testing::RunPostedMessages();
    mController->EndLibraryStart();
    Velmora::Testing::RunPostedMessages();
    EXPECT_FALSE(mController->HasPopulationTask());
    EXPECT_FALSE(PopupShown()) << PopupText();
}
