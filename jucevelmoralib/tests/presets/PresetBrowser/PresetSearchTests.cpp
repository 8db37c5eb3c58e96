// The preset search field with its suggestion dialog, over the filter fixture's database.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/src/presets/PresetBrowser/ActiveFiltersComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SearchResultDialog.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartSearchBarPresetBrowser.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include <boost/signals2/signal.hpp>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

using Names = std::vector<std::string>;

// A browser view with a result list that counts how often it was asked to take the focus.
class BrowserWithResults : public JuceVelmoraLib::Testing::FakeBrowserView
{
public:
    ISmartFilledView* FindFilterView(const std::string& inName) override
    {
        return inName == "Grid Types Filter" ? mTypes : FakeBrowserView::FindFilterView(inName);
    }
    SmartFilledComponent* mTypes = nullptr;
    bool HasResultList() const override { return mHasList; }
    void FocusFirstResultRow() override { ++mResultFocus; }
    bool mHasList = true;
    int mResultFocus = 0;
};

constexpr int kRowHeight = 50;

class PresetSearch : public JuceVelmoraLib::Testing::FilterFixture
{
protected:
    PresetSearch() : mDialog("SearchResultDialog", mController), mBar("Search", Attributes(), &mRoot, mController)
    {
        StartUp();
        mTypes.setBounds(0, 0, 300, 20);
        mBrowser.mTypes = &mTypes;
        mBrowser.Add("Grid Packs Filter");
        mController.setBrowserComponent(&mBrowser);
        mController.SetAnnouncer([this](const std::string& inText) { mSpoken.push_back(inText); });
        mRoot.setSize(800, 600);
        mRoot.addAndMakeVisible(mBar);
        mBar.setBounds(20, 10, 300, 30);
        // Eight frames, each holding its row of tiles.
        mDialog.setSize(600, 8 * kRowHeight);
        for (const char* name : {"Instrument", "Type", "Subtype", "Style", "Banks", "Lumaket", "Designer", "Artist"})
        {
            auto zoneOwned = std::make_unique<DeclarativeUI::SmartComponent>(std::string(name) + " Filter Zone");
            auto* zone = zoneOwned.get();
            auto sectionOwned = std::make_unique<DeclarativeUI::SmartComponent>(std::string(name) + " Filter Result");
            auto* section = sectionOwned.get();
            zone->setBounds(0, kRowHeight * static_cast<int>(mDialog.GetChildEntries().size()), 600, kRowHeight);
            section->setBounds(0, 0, 600, 45);
            zone->addAndMakeVisible(section);
            zone->AddSmartChild(std::move(sectionOwned));
            mDialog.addAndMakeVisible(zone);
            mDialog.AddSmartChild(std::move(zoneOwned));
        }
        mDialog.SetTextColour(juce::Colour(0xFFEEEEEEu));
        mDialog.mItemBgColour = juce::Colour(0xFF30303Au);
        mDialog.mItemTextColour = juce::Colour(0xFFDDDDDDu);
        mDialog.mItemTextColourActive = juce::Colour(0xFF40C060u);
        mDialog.GetHoverDrawable().SetBackgroundColour(juce::Colour(0xFF5070D0u));
        mDialog.UpdateAfterChildrenLoading();
        mRoot.addChildComponent(mDialog);
        mBar.Attach(&mDialog, nullptr);

        Listen<void(int)>("FilterValidated",
                          [this](int inValue) { mEvents.push_back("FilterValidated " + std::to_string(inValue)); });
        Listen<void()>("FilterValidatedVoid", [this] { mEvents.push_back("FilterValidatedVoid"); });
        Listen<void()>("DeleteKeyPressed", [this] { mEvents.push_back("DeleteKeyPressed"); });
        Listen<void(int)>("IsEmpty", [this](int inValue) { mEvents.push_back("IsEmpty " + std::to_string(inValue)); });
        Listen<void(const std::string&)>("SearchChangedString",
                                         [this](const std::string& inText) { mEvents.push_back("Search " + inText); });
    }
    ~PresetSearch() override
    {
        mBar.stopTimer(SmartSearchBar::kRefreshTimer);
        mBar.stopTimer(SmartSearchBar::kReturnTimer);
        mController.mTypesFilter.ClearViews();
        mController.ClearPresetBrowserView();
    }
    static SimpleFilledComponent::SFilledComponentData TypesData()
    {
        SimpleFilledComponent::SFilledComponentData data;
        data.mItemHeight = 20;
        return data;
    }

    // A built strip of active filters holding those names.
    static std::unique_ptr<ActiveFiltersComponent> MakeStrip(const Names& inNames)
    {
        auto strip = std::make_unique<ActiveFiltersComponent>("Active Filters", TypesData());
        strip->setBounds(0, 0, 300, 20);
        strip->SetBuilt(true);
        strip->SetItems(inNames, false, true);
        return strip;
    }

    static TextBox::STextBoxAttribute Attributes()
    {
        TextBox::STextBoxAttribute attributes;
        attributes.mEditable = true;
        return attributes;
    }
    template <class Signature, class Function> void Listen(const std::string& inName, Function&& inFunction)
    {
        DeclarativeUI::SignalInfo info;
        ASSERT_TRUE(mBar.GetSignal(inName, info)) << inName;
        boost::any_cast<boost::signals2::signal<Signature>*>(info.value)->connect(std::forward<Function>(inFunction));
    }
    // Types the text and lets the typing pause elapse.
    void Type(const std::string& inText)
    {
        mBar.GetEditor().setText(inText, true);
        Velmora::Testing::RunPostedMessages();
        mBar.timerCallback(SmartSearchBar::kRefreshTimer);
        mEvents.clear();
    }
    Names ShownNames() const
    {
        Names names;
        for (const SearchResultComponent* item : mDialog.GetResultItems())
            names.push_back(item->GetText());
        return names;
    }
    std::vector<int> VisibleZones() const
    {
        std::vector<int> zones;
        for (int section = 0; section < SearchResultDialog::kSectionCount; ++section)
            if (mDialog.GetZone(section)->isVisible())
                zones.push_back(section);
        return zones;
    }
    bool Press(int inKey, juce::ModifierKeys inModifiers = {})
    {
        return mBar.keyPressed(juce::KeyPress(inKey, inModifiers, 0), &mBar);
    }

    SmartFilledComponent mTypes{"Grid Types Filter", TypesData()};
    BrowserWithResults mBrowser;
    DeclarativeUI::SmartComponent mRoot{"Root"};
    SearchResultDialog mDialog;
    SmartSearchBarPresetBrowser mBar;
    std::vector<std::string> mEvents;
    std::vector<std::string> mSpoken;
};

} // namespace

TEST_F(PresetSearch, TypingShowsOneRowPerMatchingCategoryUnderTheField)
{
    Type("pad");
    ASSERT_TRUE(mDialog.IsShown());
    EXPECT_TRUE(mDialog.isVisible());
    EXPECT_EQ(ShownNames(), (Names{"Pad"}));
    ASSERT_EQ(
        mModel->GetDatabase().execute("INSERT INTO Characteristics (key_id, name, type_key) VALUES (4, 'Pads', 1);"
                                      "INSERT INTO Preset_Characteristics (key_id, preset_key, characteristic_key) "
                                      "VALUES (6, 30, 4);"),
        0);
    Type("pad");
    EXPECT_EQ(ShownNames(), (Names{"Pad", "Pads"}));
    EXPECT_EQ(VisibleZones(), (std::vector<int>{1, 3})) << "the type and the style rows only";
    EXPECT_EQ(mDialog.getHeight(), 2 * kRowHeight);
    EXPECT_EQ(mDialog.getPosition(), juce::Point<int>(20, 40)) << "under the field, in the root's coordinates";
    EXPECT_EQ(mDialog.getWidth(), 300) << "as wide as the field without a width of its own";
    EXPECT_EQ(mDialog.GetResultItems()[1]->getTitle(), "Filter by style : Pads. Press Enter to add this filter");
    EXPECT_EQ(mDialog.GetResultItems()[0]->getWidth(), 16 * 3 + 30);

    Type("rock'n");
    EXPECT_EQ(ShownNames(), (Names{"Rock'n", "Rock'n Roll"})) << "a quote is a plain character";
    for (const char* nothing : {"zzz", ""})
    {
        Type(nothing);
        EXPECT_FALSE(mDialog.IsShown()) << nothing;
        EXPECT_FALSE(mDialog.isVisible()) << nothing;
    }
}

// The dialog is built at the description's size and shown at the editor's: at half the size its
// rows are half as high, so two rows of suggestions cover two rows' worth of the list, not four.
TEST_F(PresetSearch, TheRowsFollowTheEditorsSize)
{
    ASSERT_EQ(
        mModel->GetDatabase().execute("INSERT INTO Characteristics (key_id, name, type_key) VALUES (4, 'Pads', 1);"
                                      "INSERT INTO Preset_Characteristics (key_id, preset_key, characteristic_key) "
                                      "VALUES (6, 30, 4);"),
        0);
    VelmoraContext context;
    for (const float scale : {0.5f, 1.5f, 1.0f})
    {
        SCOPED_TRACE(scale);
        context.mUIScale = scale;
        mDialog.SetContext(&context);
        Type("pad");
        EXPECT_EQ(mDialog.getHeight(), 2 * juce::roundToInt(kRowHeight * scale));
        EXPECT_EQ(mDialog.GetZone(3)->getY(), juce::roundToInt(kRowHeight * scale)) << "the second row";
        mDialog.SetContext(nullptr);
    }
}

TEST_F(PresetSearch, ATileThatDoesNotFitItsRowIsDropped)
{
    // 100 px rows: the first tile of a row always fits, a second (16 px a byte + 30, 10 apart) never.
    mDialog.mSearchResultWidth = 100;
    Type("_");
    EXPECT_EQ(mDialog.getWidth(), 100);
    std::map<int, int> perRow;
    for (const SearchResultComponent* item : mDialog.GetResultItems())
        ++perRow[SearchFilters::GetSection(item->GetSuggestion().mCategory)];
    EXPECT_EQ(perRow, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
    EXPECT_EQ(mDialog.getHeight(), 4 * kRowHeight);
}

TEST_F(PresetSearch, ReturnWithoutAHighlightValidatesTheTextAndLoadsTheFirstResult)
{
    Type("pad");
    ASSERT_TRUE(mDialog.IsShown());
    ASSERT_GT(mController.GetResultCount(), 0);
    mBar.ValidateSearch();
    EXPECT_EQ(mEvents, (Names{"FilterValidated 1", "FilterValidated 0", "FilterValidatedVoid"}));
    EXPECT_FALSE(mDialog.IsShown());
    ASSERT_EQ(mController.mLoadRequests.size(), 1u);
    EXPECT_EQ(mController.mLoadRequests[0], mModel->mResultRows[0].mFilePath);
    EXPECT_EQ(mController.GetCurrentResultRow(), 0);
    EXPECT_EQ(mBrowser.mResultFocus, 1);
    EXPECT_TRUE(mController.mTypesFilter.GetSelection().empty()) << "the typed text is no filter";
}

// A chosen suggestion filters the list, whose first preset then plays as a click on its row plays it.
TEST_F(PresetSearch, ReturnOnAHighlightedSuggestionAppliesItAndEmptiesTheField)
{
    Type("pad");
    mDialog.MoveHighlightDown();
    ASSERT_TRUE(mDialog.IsHighlightActive());
    mBar.ValidateSearch();
    EXPECT_EQ(mController.mTypesFilter.GetSelection(), (std::set<std::string>{"Pad"}));
    EXPECT_EQ(mBar.GetShownText(), "");
    EXPECT_FALSE(mDialog.IsShown());
    EXPECT_EQ(mDialog.GetHighlightIndex(), -1) << "the highlight matches no tile any more";
    ASSERT_EQ(mController.mLoadRequests.size(), 1u);
    EXPECT_EQ(mController.mLoadRequests[0], mModel->mResultRows[0].mFilePath) << "the first Pad preset";
    EXPECT_EQ(mController.GetCurrentResultRow(), 0);
    ASSERT_GE(mEvents.size(), 4u);
    EXPECT_EQ(Names(mEvents.begin(), mEvents.begin() + 3),
              (Names{"FilterValidated 1", "FilterValidated 0", "FilterValidatedVoid"}));
    EXPECT_EQ(mEvents.back(), "Search ") << "the empty search is published at once";
    EXPECT_NE(std::find(mEvents.begin(), mEvents.end(), "IsEmpty 1"), mEvents.end());
    EXPECT_FALSE(mBar.isTimerRunning(SmartSearchBar::kRefreshTimer));
    EXPECT_EQ(mBrowser.mResultFocus, 1);

    // A click on a tile does the same: choosing Pad again removes its filter.
    Type("pad");
    ASSERT_FALSE(mDialog.GetResultItems().empty());
    SearchResultComponent& tile = *mDialog.GetResultItems()[0];
    // Screen readers present a tile as a button.
    const auto handler = tile.createAccessibilityHandler();
    ASSERT_NE(dynamic_cast<SearchResultComponent::SearchResultComponentAH*>(handler.get()), nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::button);
    tile.mouseDown(
        Velmora::Testing::MakeMouseEvent(tile, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
    EXPECT_TRUE(mController.mTypesFilter.GetSelection().empty());
    ASSERT_EQ(mController.mLoadRequests.size(), 2u);
    EXPECT_EQ(mController.mLoadRequests[1], mModel->mResultRows[0].mFilePath) << "the first preset of all";
    EXPECT_EQ(mBrowser.mResultFocus, 2);
}

// Escape inside the typing pause, in the editor or on the field over open suggestions: the pause
// still due filters the list but brings back no suggestions; the next change of the text does.
TEST_F(PresetSearch, EscapeKeepsTheSuggestionsClosedThroughTheTypingPauseStillDue)
{
    for (const bool dialogOpen : {false, true})
    {
        SCOPED_TRACE(dialogOpen ? "Escape on the field" : "Escape in the editor");
        Type(dialogOpen ? "pa" : "");
        ASSERT_EQ(mDialog.IsShown(), dialogOpen);
        mBar.GetEditor().setText("pad", true);
        Velmora::Testing::RunPostedMessages();
        if (dialogOpen)
            EXPECT_TRUE(Press(juce::KeyPress::escapeKey));
        else
            mBar.textEditorEscapeKeyPressed(mBar.GetEditor());
        EXPECT_FALSE(mDialog.IsShown());
        mEvents.clear();
        mBar.timerCallback(SmartSearchBar::kRefreshTimer);
        EXPECT_FALSE(mDialog.IsShown());
        EXPECT_FALSE(mDialog.isVisible());
        EXPECT_NE(std::find(mEvents.begin(), mEvents.end(), "Search " + mBar.GetShownText()), mEvents.end())
            << "the list follows the text";
        Type("pa");
        EXPECT_TRUE(mDialog.IsShown()) << "typing again opens them";
        Type("");
    }
}

TEST_F(PresetSearch, AskingForTheTextAtTheNextFocusLossClosesTheSuggestionsAndReportsOnce)
{
    Type("pad");
    ASSERT_TRUE(mDialog.IsShown());
    TextBox& box = mBar;
    box.SetValidateOnFocusLost(false);
    EXPECT_TRUE(mDialog.IsShown()) << "withdrawing the request leaves them open";
    box.SetValidateOnFocusLost(true);
    EXPECT_FALSE(mDialog.IsShown());

    struct Reports : DeclarativeUI::ISmartComponentListener
    {
        Reports() : ISmartComponentListener("reports") {}
        void onSmartComponentEditEnded(DeclarativeUI::SmartComponent*, bool inCommitted) override
        {
            committed.push_back(inCommitted);
        }
        std::vector<bool> committed;
    } reports;
    mBar.AddListener(&reports);
    mBar.textEditorFocusLost(mBar.GetEditor());
    mBar.textEditorFocusLost(mBar.GetEditor());
    EXPECT_EQ(reports.committed, std::vector<bool>{true}) << "served at the first loss of focus only";
    mBar.RemoveListener(&reports);
}

// A press on another control takes the focus from the field before its click ends: the suggestions
// close then (they stayed over the list after a row was chosen). The focus going to a suggestion
// itself, as Down gives it, keeps them.
TEST_F(PresetSearch, TheFocusLeavingTheFieldForAnotherControlClosesTheSuggestions)
{
    Velmora::Testing::DesktopLock desktopLock;
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    DeclarativeUI::SmartComponent list("Result List");
    list.setWantsKeyboardFocus(true);
    list.setBounds(20, 200, 300, 200);
    mRoot.addAndMakeVisible(list);
    mRoot.addToDesktop(0);
    mRoot.setVisible(true);
    mBar.StartEditing();
    ASSERT_TRUE(mBar.EditorHasFocus());
    Type("pad");
    ASSERT_TRUE(mDialog.IsShown());
    mDialog.MoveHighlightDown();
    ASSERT_TRUE(mDialog.GetResultItems().front()->hasKeyboardFocus(false));
    EXPECT_TRUE(mDialog.IsShown()) << "the focus on a suggestion";

    mBar.StartEditing();
    Type("pad");
    ASSERT_TRUE(mDialog.IsShown());
    list.grabKeyboardFocus();
    ASSERT_TRUE(list.hasKeyboardFocus(false));
    EXPECT_FALSE(mDialog.IsShown()) << "the focus on the list";
    EXPECT_FALSE(mDialog.isVisible());

    // A field that takes the keys itself (a member of an accessibility layer, reached by Tab or a
    // click) hands them to its editor on Return; the list then given them keeps them.
    mBar.setWantsKeyboardFocus(true);
    mBar.grabKeyboardFocus();
    ASSERT_TRUE(mBar.hasKeyboardFocus(false));
    EXPECT_TRUE(Press(juce::KeyPress::returnKey));
    ASSERT_TRUE(mBar.EditorHasFocus());
    list.grabKeyboardFocus();
    EXPECT_TRUE(list.hasKeyboardFocus(false)) << "the field took the keys back";
    mRoot.removeChildComponent(&list);
    mRoot.removeFromDesktop();
}

// To its listeners the bar is a text box: they hear the editing session start and each change of
// its value, the search signals coming on top; the same value again tells nothing.
TEST_F(PresetSearch, ListenersHearTheSessionStartAndEachChangeOfTheValue)
{
    struct Log : DeclarativeUI::ISmartComponentListener
    {
        Log() : ISmartComponentListener("log") {}
        void OnEditingStarted(DeclarativeUI::SmartComponent*) override { mSeen.push_back("started"); }
        void OnTextValueChanged(DeclarativeUI::SmartComponent* inBox) override
        {
            mSeen.push_back("changed " + inBox->GetNormalDrawable().GetText());
        }
        std::vector<std::string> mSeen;
    } log;
    mBar.AddListener(&log);
    mBar.StartEditing();
    Type("pad");
    mBar.SetTextBoxText("lead");
    mBar.SetTextBoxText("lead");
    mBar.ClearSearchBar();
    EXPECT_EQ(log.mSeen, (std::vector<std::string>{"started", "changed pad", "changed lead", "changed "}));
    mBar.RemoveListener(&log);
}

TEST_F(PresetSearch, DownJumpsToTheNextRowAndUpReturnsToTheFieldFromTheFirst)
{
    mDialog.mSearchResultWidth = 1000;
    Type("_");
    ASSERT_EQ(mDialog.GetResultItems().size(), 10u) << "\"_\" matches any name: 3 types, 2 subtypes, 3 styles, 2 banks";
    std::vector<int> downs;
    for (int i = 0; i < 5; ++i)
    {
        mDialog.MoveHighlightDown();
        downs.push_back(mDialog.GetHighlightIndex());
    }
    EXPECT_EQ(downs, (std::vector<int>{0, 3, 5, 8, 9}));
    EXPECT_EQ(mDialog.SectionOfHighlight(), 4);
    EXPECT_EQ(mDialog.GetResultItems()[9]->GetBackground().GetColour(), juce::Colour(0xFF5070D0u))
        << "the highlighted tile wears the hover colour";
    EXPECT_EQ(mDialog.GetResultItems()[8]->GetBackground().GetColour(), mDialog.mItemBgColour);

    const auto up = [this] { return mDialog.keyPressed(juce::KeyPress(juce::KeyPress::upKey)); };
    std::vector<int> ups;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(up());
        ups.push_back(mDialog.GetHighlightIndex());
    }
    EXPECT_EQ(ups, (std::vector<int>{5, 3, 0})) << "each Up goes to the first tile of the row above";
    EXPECT_TRUE(up());
    EXPECT_FALSE(mDialog.IsHighlightActive()) << "Up from the first row hands back to the field";

    // Keys the dialog does not use go to the field: here Backspace.
    EXPECT_TRUE(mDialog.keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_EQ(mEvents.back(), "DeleteKeyPressed");
}

TEST_F(PresetSearch, TheFieldsKeysOutsideTheEditor)
{
    const struct
    {
        int mKey;
        bool mUsed;
        const char* mEvent;
        const char* mSpoken;
    } cases[] = {
        {juce::KeyPress::backspaceKey, true, "DeleteKeyPressed", ""},
        {juce::KeyPress::deleteKey, true, "DeleteKeyPressed", ""},
        {juce::KeyPress::leftKey, true, "", "No active filter"},
        {juce::KeyPress::rightKey, true, "", "No active filter"},
        {juce::KeyPress::upKey, true, "", ""},
        // Down with the dialog hidden is used, and spoken only from the editor.
        {juce::KeyPress::downKey, true, "", ""},
    };
    for (const auto& test : cases)
    {
        mEvents.clear();
        mSpoken.clear();
        EXPECT_EQ(Press(test.mKey), test.mUsed) << test.mKey;
        EXPECT_EQ(mEvents, std::string(test.mEvent).empty() ? Names{} : Names{test.mEvent}) << test.mKey;
        EXPECT_EQ(mSpoken, std::string(test.mSpoken).empty() ? Names{} : Names{test.mSpoken}) << test.mKey;
    }

    // Without the browser's result list the field uses no key.
    mBrowser.mHasList = false;
    mEvents.clear();
    EXPECT_FALSE(Press(juce::KeyPress::backspaceKey));
    EXPECT_TRUE(mEvents.empty());
}

TEST_F(PresetSearch, LeftAndRightHandOverToTheActiveFilterStrip)
{
    const auto strip = MakeStrip({"Bass", "Pad"});
    mBar.Attach(&mDialog, strip.get());
    EXPECT_TRUE(Press(juce::KeyPress::leftKey));
    EXPECT_TRUE(mSpoken.empty()) << "the strip has filters";
    mBar.UpdateEditorTitle();
    EXPECT_EQ(mBar.GetEditor().getTitle().toStdString(),
              "Search editor, Currently 2 Active filters : Bass, Pad,  Type in to search presets then press Enter to "
              "apply filter, use arrow keys to select filters or tab to exit the editor. ");
    mBar.Attach(&mDialog, nullptr);
}

// What a screen reader says of the field: its own title on focus, and the editor's guidance from
// the moment Return on the field starts editing, following the text and the active filters.
TEST_F(PresetSearch, TheSpokenTitlesFollowTheTextAndTheActiveFilters)
{
    const auto strip = MakeStrip({"Pad", "Bass"});
    const struct
    {
        const char* mText;
        bool mStrip;
        const char* mFilters;
        const char* mEditorGuidance;
    } cases[] = {
        {"", false, "Currently no active filters.",
         " Type in to search presets then press Enter to apply filter, use arrow keys to select filters or tab to "
         "exit the editor. "},
        {"pad", true, "Currently 2 Active filters : Bass, Pad, ",
         " Press Enter to filter by current name : pad, type in to change it, use arrow keys to select filters or "
         "tab to exit the editor. "},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.mText);
        mBar.Attach(&mDialog, test.mStrip ? strip.get() : nullptr);
        Type(test.mText);
        mBar.focusGained(juce::Component::focusChangedDirectly);
        EXPECT_EQ(mBar.getTitle().toStdString(), std::string("Preset Searchbar : ") + test.mFilters);
        ASSERT_FALSE(mBar.EditorHasFocus());
        EXPECT_TRUE(Press(juce::KeyPress::returnKey)) << "Return on the field starts editing";
        EXPECT_EQ(mBar.GetEditor().getTitle().toStdString(),
                  std::string("Search editor, ") + test.mFilters + test.mEditorGuidance);
    }
    mBar.Attach(&mDialog, nullptr);
}

TEST_F(PresetSearch, TheDialogIsFoundByNameAndTypeOnceTheGuiIsBuilt)
{
    DeclarativeUI::SShared shared{nullptr, 0, nullptr};
    const auto error = [&]
    {
        try
        {
            mBar.InitAfterAllGUILoaded(shared);
        }
        catch (const CException& inError)
        {
            return inError.GetText();
        }
        return std::string("no exception");
    };
    EXPECT_EQ(error(), "Mandatory component SearchResultDialog not found.");
    DeclarativeUI::SmartComponent other("SearchResultDialog");
    shared.GetComponents()["SearchResultDialog"] = &other;
    EXPECT_EQ(error(), "Mandatory component SearchResultDialog has wrong type.");
    shared.GetComponents()["SearchResultDialog"] = &mDialog;
    EXPECT_EQ(error(), "no exception");
    EXPECT_EQ(mBar.GetResultDialog(), &mDialog);
    EXPECT_EQ(mDialog.GetSearchBar(), &mBar);
    EXPECT_EQ(mDialog.getParentComponent(), &mRoot);

    SearchResultDialog incomplete("SearchResultDialog", mController);
    try
    {
        incomplete.UpdateAfterChildrenLoading();
        ADD_FAILURE() << "a dialog without its rows was accepted";
    }
    catch (const std::runtime_error& inError)
    {
        EXPECT_STREQ(inError.what(), "SearchResultDialog not all mandatory Results component have been found.");
    }
}

TEST_F(PresetSearch, OpenSuggestionDialogPicture)
{
    mDialog.SetBackgroundColour(juce::Colour(0xFF202028u));
    mDialog.mSearchResultWidth = 600;
    Type("_");
    mDialog.MoveHighlightDown();
    mDialog.MoveHighlightDown();
    ASSERT_TRUE(mDialog.IsShown());
    EXPECT_TRUE(Velmora::Testing::ComponentMatchesReferencePicture(mDialog, "search-suggestion-dialog"));
}
