// The browser's result list, its header and the preset drop target, over a real browser controller
// whose result rows the tests set.

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/ModulationManager.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/PresetBrowser/BankSubMenu.h"
#include "jucevelmoralib/src/presets/PresetBrowser/DropPresetComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetsResultList.h"
#include "jucevelmoralib/src/presets/UserPresets/TagsController.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/NeutralBrowserSides.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"
#include "jucevelmoralib/tests/widgets/lists/ListTestSupport.h"

#include "basictools/testing/ThrownText.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Velmora::Testing::MakeMouseEvent;

namespace {

class SoundDesignManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() const override { return mSoundDesign; }
    bool mSoundDesign = false;
};

struct FavoritesRecorder : public PresetsResultList::IListener
{
    void OnFavoritesChanged(const std::unordered_map<int, SBrowserRow>& inRows) override
    {
        std::vector<int> keys;
        for (const auto& entry : inRows)
            keys.push_back(entry.first);
        std::sort(keys.begin(), keys.end());
        mChanges.push_back(keys);
    }
    std::vector<std::vector<int>> mChanges;
};

// A list whose dragged rows the test chooses, as the base list fixes them when a drag starts.
class TestPresetList : public PresetsResultList
{
public:
    using PresetsResultList::PresetsResultList;
    void SetDraggedRows(std::vector<int> inRows) { mDraggedRows = std::move(inRows); }
    void SetDragging(bool inDragging) { mDragging = inDragging; }
};

// Records the deletions instead of deleting files.
class DeletingController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    bool DeletePreset(const std::string&, const std::string& inPath) override
    {
        mDeleted.push_back(inPath);
        return true;
    }
    std::vector<std::string> mDeleted;
};

// A product's context-menu side: an extra menu of the test's, whose rows it records, and further
// bank menus after the standard one.
class ProductMenus : public BrowserContextMenus
{
public:
    using BrowserContextMenus::BrowserContextMenus;
    MenuEntryNode GetResultListSubMenu(std::optional<int> inRow, int inRowNumber) override
    {
        mExtraAsked.emplace_back(inRow, inRowNumber);
        return mExtra;
    }
    MenuEntryNode GetBanksSubMenu(const std::vector<std::string>& inPaths, MessagePopup* inMessagePopup,
                                  TextInputPopup* inTextInputPopup) override
    {
        MenuEntryNode menus = BrowserContextMenus::GetBanksSubMenu(inPaths, inMessagePopup, inTextInputPopup);
        menus.mSubMenus.insert(mMoreBanks.begin(), mMoreBanks.end());
        return menus;
    }
    std::vector<std::pair<std::optional<int>, int>> mExtraAsked;
    MenuEntryNode mExtra;
    std::map<std::string, juce::PopupMenu> mMoreBanks;
};

class ResultListFixture : public JuceVelmoraLib::Testing::DatabaseFixture
{
protected:
    ResultListFixture() : mController(DatabasePath(), &mManager, {"Tessary V2"})
    {
        mController.Initialize(false, false, false);
        mModel = mController.GetModel();
        mList.setBounds(0, 0, 400, 200);
        mList.SetTextColour(juce::Colour(0xFFFFFFFFu));
        mList.InitAfterBuild();
        mList.AddListener(&mFavorites);
        mPrevious = JuceVelmoraLib::SetMenuPickRunner(
            [this](juce::PopupMenu inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
            {
                mMenus.push_back(std::move(inMenu));
                inDone(mAnswer);
            });
    }
    ~ResultListFixture() override { JuceVelmoraLib::SetMenuPickRunner(mPrevious); }

    // n rows named "Preset i" of bank "Mine", with result records behind them.
    void FillRows(int inCount, bool inFactory = false)
    {
        std::vector<SBrowserRow> rows;
        mModel->mResultRows.clear();
        for (int i = 0; i < inCount; ++i)
        {
            SBrowserRow row;
            row.name = "Preset " + std::to_string(i);
            row.typeText = "Pad";
            rows.push_back(row);
            ResultRow result;
            result.mId = PresetDataId(row.name, "Mine", 0);
            result.mId.mFactory = inFactory;
            result.mPresetKey = i + 1;
            result.mFilePath = "/presets/Mine/" + row.name + ".tpreset";
            mModel->mResultRows.push_back(result);
        }
        mList.SetRows(std::move(rows));
    }
    // The row's middle, at x.
    juce::Point<float> At(int inRow, int inX) const
    {
        return {static_cast<float>(inX), static_cast<float>(inRow * mList.GetRowHeight() + mList.GetRowHeight() / 2)};
    }
    void Release(int inRow, int inX, juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        mTime += 1000;
        mList.mouseUp(MakeMouseEvent(mList, At(inRow, inX), inMods, At(inRow, inX), mTime));
    }
    std::vector<std::string> MenuTexts(const juce::PopupMenu& inMenu)
    {
        std::vector<std::string> texts;
        for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
            if (!it.getItem().isSeparator)
                texts.push_back(it.getItem().text.toStdString());
        return texts;
    }

    SoundDesignManager mManager;
    DeletingController mController;
    PresetBrowserModel* mModel = nullptr;
    TestPresetList mList{"PRL Body",
                         std::make_unique<PresetsResultListController>(&mController),
                         Velmora::Testing::MakeListInfos(),
                         PresetsResultList::ThreeColumns,
                         juce::Colour(),
                         std::string()};
    FavoritesRecorder mFavorites;
    JuceVelmoraLib::MenuPickRunner mPrevious;
    std::vector<juce::PopupMenu> mMenus;
    int mAnswer = 0;
    int64_t mTime = 10000;
};

} // namespace

TEST_F(ResultListFixture, PresetCountFollowsTheRows)
{
    Velmora::Testing::SignalRecorder signals;
    TestPresetList fresh("fresh", std::make_unique<PresetsResultListController>(&mController),
                         Velmora::Testing::MakeListInfos(), PresetsResultList::NameOnly, juce::Colour(), {});
    signals.Connect(fresh, "NbPresetsChanged");
    EXPECT_EQ(fresh.GetNumRows(), 1) << "a new list holds one empty row";
    fresh.UpdatePresetCount();
    const struct
    {
        int mRows;
        const char* mText;
    } cases[] = {{0, "0 preset"}, {1, "1 preset"}, {2, "2 presets"}, {12, "12 presets"}};
    std::vector<std::string> expected = {"NbPresetsChanged 1 preset"};
    for (const auto& c : cases)
    {
        fresh.SetRows(std::vector<SBrowserRow>(static_cast<size_t>(c.mRows)));
        expected.push_back(std::string("NbPresetsChanged ") + c.mText);
    }
    EXPECT_EQ(signals.mSeen, expected);
}

TEST_F(ResultListFixture, HeartClicksLikeTheRowOrTheWholeSelectionAndKeepTheSelection)
{
    FillRows(6);
    mList.SetSelectedRows({1, 2}, false);
    const int heart = mList.GetHeartCentreX();
    ASSERT_TRUE(mList.IsInHeartZone(heart));
    ASSERT_FALSE(mList.IsInHeartZone(200));

    Release(4, heart);
    EXPECT_TRUE(mList.GetRows()[4].isFavorite);
    EXPECT_FALSE(mList.GetRows()[1].isFavorite || mList.GetRows()[2].isFavorite);
    EXPECT_EQ(mList.GetSelection(), (std::vector<int>{1, 2})) << "a heart click selects nothing";
    ASSERT_EQ(mFavorites.mChanges.size(), 1u);
    EXPECT_EQ(mFavorites.mChanges.back(), std::vector<int>{4});

    Release(2, heart);
    EXPECT_TRUE(mList.GetRows()[1].isFavorite && mList.GetRows()[2].isFavorite);
    EXPECT_EQ(mFavorites.mChanges.back(), (std::vector<int>{1, 2}));
    EXPECT_EQ(mList.GetSelection(), (std::vector<int>{1, 2}));

    Release(5, 200);
    EXPECT_EQ(mList.GetSelection(), std::vector<int>{5}) << "elsewhere a click selects";
    EXPECT_FALSE(mList.GetRows()[5].isFavorite);
}

TEST_F(ResultListFixture, CommandLTogglesTheSelectionFromItsFirstRow)
{
    FillRows(8);
    mList.GetMutableRows()[3].isFavorite = true;
    mList.SetSelectedRows({3, 5}, false);
    EXPECT_TRUE(mList.keyPressed(juce::KeyPress('L', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE(mList.GetRows()[3].isFavorite);
    EXPECT_FALSE(mList.GetRows()[5].isFavorite);
    ASSERT_EQ(mFavorites.mChanges.size(), 1u);
    EXPECT_EQ(mFavorites.mChanges.back(), (std::vector<int>{3, 5}));

    EXPECT_FALSE(mList.keyPressed(
                     juce::KeyPress('L', juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier, 0)) &&
                 mList.GetRows()[3].isFavorite)
        << "with alt held it is no shortcut";
    mList.SetSelectedRows({}, false);
    mList.keyPressed(juce::KeyPress('L', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ(mFavorites.mChanges.size(), 1u) << "nothing selected, nothing liked";
}

// A like set elsewhere (the top bar's heart) reaches the first row of that name whose type text
// matches: the type before " >" or, given a subtype, the subtype after "> ".
TEST_F(ResultListFixture, ALikeFromElsewhereMarksTheFirstRowOfThatPreset)
{
    std::vector<SBrowserRow> rows(4);
    const std::pair<const char*, const char*> shown[] = {
        {"A", "Pad"}, {"A", "Keys > Warm"}, {"B", "Keys"}, {"B", "Bass > Sub"}};
    for (size_t i = 0; i < rows.size(); ++i)
        std::tie(rows[i].name, rows[i].typeText) = shown[i];
    mList.SetRows(rows);
    const struct
    {
        const char* mName;
        const char* mType;
        const char* mSubtype;
        int mLiked; // -1: none
    } cases[] = {
        {"A", "Pad", "", 0},       {"A", "Keys", "", 1},         {"A", "Keys", "Warm", 1},
        {"A", "Lead", "Warm", 1},  {"B", "Keys", "Keys", 2},     {"B", "Bass", "", 3},
        {"B", "Bass", "Sub ", -1}, {"A", "Keys > Warm", "", -1}, {"C", "Pad", "", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mName) + " " + c.mType + " " + c.mSubtype);
        mList.SetRows(rows);
        mList.SetFavoriteByPreset(c.mName, c.mType, c.mSubtype, true);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(mList.GetRows()[static_cast<size_t>(r)].isFavorite, r == c.mLiked) << "row " << r;
    }
    mList.SetFavoriteByPreset("A", "Pad", "", true);
    mList.SetFavoriteByPreset("A", "Pad", "", false);
    EXPECT_FALSE(mList.GetRows()[0].isFavorite);
    EXPECT_TRUE(mFavorites.mChanges.empty()) << "told by the listeners, the list tells them nothing";
}

namespace {
class SteppedPlaylist : public JuceVelmoraLib::Testing::NeutralPlaylistSide
{
public:
    bool IsPlaying() const override { return true; }
    int GetEntryCount() const override { return 3; }
    int GetCurrentEntryIndex() const override { return mCurrent; }
    void SetCurrentEntryIndex(int inIndex) override { mCurrent = inIndex; }
    void SelectEntryAt(int inIndex, bool) override { mCurrent = inIndex; }
    int mCurrent = 1;
};
} // namespace

// While a playlist is played, the arrows step its entries before the list sees them.
TEST_F(ResultListFixture, TheBrowserControllerHearsTheKeysFirst)
{
    auto owned = std::make_unique<SteppedPlaylist>();
    SteppedPlaylist& playlist = *owned;
    mController.SetPlaylistController(std::move(owned));
    EXPECT_TRUE(mList.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(playlist.mCurrent, 2);
    EXPECT_TRUE(mList.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(playlist.mCurrent, 1);
}

// The spoken text names the files as they are on disk, extension included.
TEST_F(ResultListFixture, ATagToggleAnnouncesTheFilesAndWhatHappenedToTheTag)
{
    std::vector<std::string> said;
    mController.SetAnnouncer([&](const std::string& inText) { said.push_back(inText); });
    PresetsResultList::SelectionTagsInfo info;
    info.paths = {"/p/Mine/Warm Pad.tpreset", "/p/Mine/Lead.v2.tpreset"};
    info.tags = {"Warm"};
    const PresetBrowserModel::TagInfo warm{"Warm", "Warm", "E41D1D"};
    EXPECT_TRUE(mList.ToggleTag(warm, info));
    EXPECT_TRUE(mList.ToggleTag({"Cold", "Cold", "1D1DE4"}, info));
    EXPECT_EQ(said, (std::vector<std::string>{"Preset Warm Pad.tpreset, Lead.v2.tpreset removed from tag Warm",
                                              "Preset Warm Pad.tpreset, Lead.v2.tpreset added to tag Cold"}));
    EXPECT_FALSE(mList.ToggleTag(warm, {})) << "nothing selected";
    EXPECT_EQ(said.size(), 2u);
}

namespace {
// The tag the browser browses, "Liked" on the liked presets' page.
class BrowsedTag : public JuceVelmoraLib::Testing::NeutralTagsSide
{
public:
    void SetCurrentTag(const std::string& inName) override { mCurrentTag = inName; }
};

struct DeleteRecorder : public ResultList::IListener
{
    void OnDeleteRequested(const std::vector<int>& inRows) override { mRequests.push_back(inRows); }
    std::vector<std::vector<int>> mRequests;
};
} // namespace

// Ctrl (or Cmd) with a digit toggles the tag at that place of the tag list on the selection, Delete
// the browsed tag. On the liked presets' page, whose "Liked" is no tag, Delete is the list's own key:
// nothing is tagged, nothing announced.
TEST_F(ResultListFixture, TagKeysToggleATagOfTheListOnTheSelection)
{
    mModel->InsertTag("Blue", "Blue", 1, true, "1D1DE4");
    mModel->InsertTag("Red", "Red", 0, false, "E41D1D");
    FillRows(4);
    auto owned = std::make_unique<BrowsedTag>();
    BrowsedTag& browsed = *owned;
    mController.SetTagsSide(std::move(owned));
    std::vector<std::string> said;
    mController.SetAnnouncer([&](const std::string& inText) { said.push_back(inText); });
    DeleteRecorder deletes;
    mList.AddListener(&deletes);
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const juce::KeyPress del(juce::KeyPress::deleteKey);
    const juce::KeyPress pad2(juce::KeyPress::numberPad2, ctrl, 0);
    const juce::KeyPress ctrlAlt1('1', ctrl | juce::ModifierKeys::altModifier, 0);
    const std::string both = "Preset Preset 0.tpreset, Preset 2.tpreset ";
    const struct
    {
        const char* mWhat;
        std::vector<int> mSelection;
        std::string mBrowsed;
        juce::KeyPress mKey;
        bool mConsumed;
        std::string mSaid;
        size_t mDeleteRequests;
    } cases[] = {
        {"ctrl 1, first by index", {0, 2}, "", juce::KeyPress('1', ctrl, 0), true, both + "added to tag Red", 0},
        {"keypad 2", {0, 2}, "", pad2, true, both + "added to tag Blue", 0},
        {"ctrl 3, past the tags", {0, 2}, "", juce::KeyPress('3', ctrl, 0), true, "", 0},
        {"ctrl alt 1", {0, 2}, "", ctrlAlt1, false, "", 0},
        {"ctrl 1, nothing selected", {}, "", juce::KeyPress('1', ctrl, 0), false, "", 0},
        {"delete on a tag's page", {0, 2}, "Blue", del, true, both + "added to tag Blue", 0},
        {"delete on the liked page", {0, 2}, "Liked", del, true, "", 1},
        {"delete, no tag browsed", {1}, "", del, true, "", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        said.clear();
        deletes.mRequests.clear();
        mList.SetSelectedRows(c.mSelection, false);
        browsed.SetCurrentTag(c.mBrowsed);
        EXPECT_EQ(mList.keyPressed(c.mKey), c.mConsumed);
        EXPECT_EQ(said, c.mSaid.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.mSaid});
        EXPECT_EQ(deletes.mRequests.size(), c.mDeleteRequests);
    }
    mList.RemoveListener(&deletes);
}

// What a screen reader says of the list: the count, after the browsed tag when the list takes the
// focus, or the last selected row with its like.
TEST_F(ResultListFixture, AccessibleTitleNamesTheCountOrTheLastSelectedRow)
{
    FillRows(4);
    mList.GetMutableRows()[1].isFavorite = true;
    auto owned = std::make_unique<TagsController>(&mController);
    TagsController& tags = *owned;
    mController.SetTagsSide(std::move(owned));
    const struct
    {
        std::vector<int> mSelection;
        const char* mBrowsed;
        const char* mTitle;
    } cases[] = {
        {{}, "", "4 presets found"},
        {{}, "Liked", "Liked presets, 4 presets found"},
        {{3, 1}, "", "Preset 1, liked"},
        {{1, 3}, "Liked", "Preset 3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mTitle);
        mList.SetSelectedRows(c.mSelection, false);
        tags.SetCurrentTag(c.mBrowsed, false);
        mList.focusGained(juce::Component::focusChangedDirectly);
        EXPECT_EQ(mList.getTitle().toStdString(), c.mTitle);
    }
}

// A preset's name and type come from its file or the database and may not be whole UTF-8: the
// list paints and announces them with a mark where each broken sequence was, as their repaired
// forms (the toolkit's own copy of the broken bytes ran past its buffer).
TEST_F(ResultListFixture, ANameThatIsNotWholeUtf8ShowsAMarkWhereEachSequenceIsBroken)
{
    const std::string mark = "\xEF\xBF\xBD";
    const auto show = [this](const std::string& inName, const std::string& inType)
    {
        SBrowserRow row;
        row.name = inName;
        row.typeText = inType;
        ResultRow result;
        result.mId = PresetDataId(inName, "Mine", 0);
        result.mPresetKey = 1;
        result.mFilePath = "/presets/Mine/" + inName + ".tpreset";
        mModel->mResultRows = {result};
        mList.SetRows({row});
        mList.SetSelectedRows({0}, false);
        mList.UpdateAccessibleTitle({}, true);
        return Velmora::Testing::RenderComponent(mList);
    };
    const struct
    {
        std::string mName;
        std::string mShownName;
        std::string mType;
        std::string mShownType;
    } cases[] = {
        {"Warm\xC3", "Warm" + mark, "Pad", "Pad"},
        {"\xED\xA0\x80 Bass", mark + " Bass", "Bass\xF0\x9F", "Bass" + mark},
        {"Lead\xFF\xFE!", "Lead" + mark + mark + "!", "\x80", mark},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mShownName);
        const juce::Image broken = show(c.mName, c.mType);
        EXPECT_EQ(mList.getTitle().toStdString(), c.mShownName);
        const juce::Image repaired = show(c.mShownName, c.mShownType);
        EXPECT_TRUE(Velmora::Testing::SamePicture(broken, repaired));
    }
}

TEST_F(ResultListFixture, ContextMenuOffersDeletionOnlyWhereItIsAllowed)
{
    const struct
    {
        bool mFactory;
        bool mSoundDesign;
        bool mDelete;
    } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases)
    {
        FillRows(4, c.mFactory);
        mManager.mSoundDesign = c.mSoundDesign;
        mMenus.clear();
        Release(1, 200, juce::ModifierKeys::rightButtonModifier);
        ASSERT_EQ(mMenus.size(), 1u);
        const std::vector<std::string> texts = MenuTexts(mMenus.back());
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Delete Preset"), c.mDelete ? 1 : 0)
            << "factory " << c.mFactory << ", sound design " << c.mSoundDesign;
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Tags..."), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Add To Playlist"), texts.end());
        EXPECT_EQ(mList.GetSelection(), std::vector<int>{1}) << "the clicked row is selected first";
    }
    // "Tags..." is the disabled item 1.
    for (juce::PopupMenu::MenuItemIterator it(mMenus.back()); it.next();)
        if (it.getItem().text == "Tags...")
        {
            EXPECT_TRUE(it.getItem().itemID == 1 && !it.getItem().isEnabled);
        }
}

// The controller's extra menu is asked for the row under the mouse (none inside a kept multiple
// selection) and each of its bank menus with an active item is shown under its own title.
TEST_F(ResultListFixture, ContextMenuShowsTheControllersMenusUnderTheirTitles)
{
    FillRows(4);
    Release(1, 200, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ(mMenus.size(), 1u);
    EXPECT_EQ(MenuTexts(mMenus.back()).back(), "Copy To Bank") << "the standard side, installed on first use";

    auto side = std::make_unique<ProductMenus>(mController);
    ProductMenus& product = *side;
    mController.SetContextMenuSide(std::move(side));
    mMenus.clear();
    mList.SetSelectedRows({}, false);
    product.mExtra.mLabel = "Extras";
    product.mExtra.mMenu.addItem(7, "Reveal");
    product.mMoreBanks["Move To Bank"].addItem(8, "Elsewhere");
    product.mMoreBanks["Nowhere"].addItem(9, "Off", false);

    Release(2, 200, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ(mMenus.size(), 1u);
    std::vector<std::string> texts = MenuTexts(mMenus.back());
    const auto position = [&](const char* inText)
    { return std::find(texts.begin(), texts.end(), inText) - texts.begin(); };
    EXPECT_LT(position("Add To Playlist"), position("Extras"));
    EXPECT_LT(position("Extras"), position("Copy To Bank"));
    EXPECT_LT(position("Copy To Bank"), position("Move To Bank"));
    EXPECT_EQ(position("Nowhere"), static_cast<std::ptrdiff_t>(texts.size())) << "no active item, not shown";

    mList.SetSelectedRows({0, 2}, false);
    Release(0, 200, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(product.mExtraAsked, (std::vector<std::pair<std::optional<int>, int>>{{2, 2}, {std::nullopt, 0}}));

    // Without an active item the extra menu stays out.
    product.mExtra.mMenu = {};
    product.mExtra.mMenu.addItem(7, "Reveal", false);
    Release(3, 200, juce::ModifierKeys::rightButtonModifier);
    texts = MenuTexts(mMenus.back());
    EXPECT_EQ(position("Extras"), static_cast<std::ptrdiff_t>(texts.size()));
}

// The row under the mouse is the one the base list's click takes: below the last row there is none,
// and the menu is not shown for a selected row elsewhere.
TEST_F(ResultListFixture, ARightClickBelowTheRowsShowsNoMenu)
{
    FillRows(4);
    mList.SetSelectedRows({1}, false);
    Release(4, 200, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE(mMenus.empty());
    EXPECT_EQ(mList.GetSelection(), std::vector<int>{1});
    Release(3, 200, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(mMenus.size(), 1u);
    EXPECT_EQ(mList.GetSelection(), std::vector<int>{3});
}

TEST_F(ResultListFixture, DeleteQuestionDeletesExactlyThePresetsItNamed)
{
    FillRows(3);
    mList.SetSelectedRows({0, 2}, false);
    mAnswer = 100000; // the menu's "Delete Preset"
    Release(0, 200, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(mList.GetSelection(), (std::vector<int>{0, 2})) << "a right click inside the selection keeps it";
    ASSERT_EQ(mMenus.size(), 1u);
    EXPECT_EQ(MenuTexts(mMenus.back()).front(), "Delete Preset");
    EXPECT_TRUE(mController.mDeleted.empty()) << "no popup, no question, no deletion";

    Velmora::Testing::FakeMidiAssignmentManager midi;
    DeclarativeUI::SmartComponent root("root");
    root.setSize(101, 100);
    Velmora::Testing::PopupBuilder builder(mManager, midi, &root, 0);
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    Velmora::Testing::BuildUnder(builder, root, documents, Velmora::Testing::MessagePopupXml());
    mList.InitPopups(builder.GetShared());
    ASSERT_NE(mList.mMessagePopup, nullptr);
    Release(0, 200, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(mList.mMessagePopup->GetChild("MessagePopup Message")->GetText(),
              "Are you sure you want to delete 2 presets?");
    mList.SetSelectedRows({1}, false);
    auto* ok = builder.GetComponent("MessagePopup Buttons 1");
    ASSERT_NE(ok, nullptr);
    ok->SimulateHover(true);
    ok->mouseDown(MakeMouseEvent(*ok, {5.0f, 4.0f}));
    ok->mouseUp(MakeMouseEvent(*ok, {5.0f, 4.0f}));
    EXPECT_EQ(mController.mDeleted,
              (std::vector<std::string>{"/presets/Mine/Preset 0.tpreset", "/presets/Mine/Preset 2.tpreset"}))
        << "the presets the question named, not the selection of the moment";
}

TEST(PresetsResultListHeaderCounts, CountTextsFollowSelectionAndResults)
{
    Velmora::Testing::SignalRecorder signals;
    PresetsResultListHeader header("PRL Header", Velmora::Testing::MakeListInfos());
    signals.Connect(header, "NumSelectedText");
    signals.Connect(header, "NumSelectedShowResultsText");
    const struct
    {
        int mSelected;
        int mPresets;
        const char* mText;
    } cases[] = {{0, 12, "12 presets"},
                 {3, 1, "1 preset ( 3 selected )"},
                 {1, 1, "1 preset"},
                 {5, 0, "0 preset ( 5 selected )"}};
    for (const auto& c : cases)
    {
        signals.mSeen.clear();
        header.SetCounts(c.mSelected, c.mPresets);
        EXPECT_EQ(header.GetCountText(), c.mText);
        EXPECT_EQ(signals.mSeen, (std::vector<std::string>{std::string("NumSelectedText ") + c.mText,
                                                           "NumSelectedShowResultsText Show results (" +
                                                               std::to_string(c.mPresets) + ")"}));
    }
}

TEST(PresetsResultListHeaderColumns, ColumnSetsAndTheirMandatoryButtons)
{
    PresetsResultListHeader header("PRL Header", Velmora::Testing::MakeListInfos());
    header.SetTwoColumns(true);
    ASSERT_EQ(header.GetColumns().size(), 2u);
    EXPECT_EQ(header.GetColumns()[1].mLabel, "TYPE");
    header.SetTwoColumns(false);
    ASSERT_EQ(header.GetColumns().size(), 3u);
    EXPECT_EQ(header.GetColumns()[2].mOptions, (std::vector<std::string>{"DESIGNER", "BANK"}));

    header.setBounds(0, 0, 400, 30);
    EXPECT_EQ(Velmora::Testing::ThrownText([&] { header.UpdateAfterChildrenLoading(); }),
              "PRL component is missing : PRL Header Favorites Button");
    header.AddSmartChild(std::make_unique<Button>("PRL Header Favorites Button", true));
    EXPECT_EQ(Velmora::Testing::ThrownText([&] { header.UpdateAfterChildrenLoading(); }),
              "PRL component is missing : PRL Header Featured Button");
    header.AddSmartChild(std::make_unique<Button>("PRL Header Featured Button", true));
    header.UpdateAfterChildrenLoading();
    EXPECT_NE(header.GetFeaturedButton(), nullptr);
    EXPECT_EQ(header.GetRandomButton(), nullptr) << "the random button is optional";
}

namespace {
struct ToggleRecorder : public PresetsResultListHeader::IListener
{
    void OnFavoritesToggled(bool inOn, bool inFromUser) override
    {
        mSeen.push_back(std::string("favorites ") + (inOn ? "on" : "off") + (inFromUser ? " by the user" : ""));
    }
    void OnFeaturedToggled(bool inOn, bool inFromUser) override
    {
        mSeen.push_back(std::string("featured ") + (inOn ? "on" : "off") + (inFromUser ? " by the user" : ""));
    }
    std::vector<std::string> mSeen;
};
} // namespace

// The heart and the star above the list are toggles whose clicks tell the browser their state.
TEST(PresetsResultListHeaderButtons, TheFilterButtonsTellTheirStateByTheUser)
{
    PresetsResultListHeader header("PRL Header", Velmora::Testing::MakeListInfos());
    header.SetTwoColumns(false);
    header.setBounds(0, 0, 400, 30);
    for (const char* name : {"PRL Header Favorites Button", "PRL Header Featured Button"})
    {
        auto button = std::make_unique<Button>(name, true);
        button->setBounds(0, 0, 20, 20);
        header.AddSmartChild(std::move(button));
    }
    header.UpdateAfterChildrenLoading();
    ToggleRecorder recorder;
    header.AddListener(&recorder);
    const auto click = [](Button* ioButton)
    {
        ioButton->SimulateHover(true);
        ioButton->mouseDown(MakeMouseEvent(*ioButton, {5.0f, 5.0f}));
        ioButton->mouseUp(MakeMouseEvent(*ioButton, {5.0f, 5.0f}));
    };
    click(header.GetFavoritesButton());
    click(header.GetFeaturedButton());
    click(header.GetFavoritesButton());
    EXPECT_EQ(recorder.mSeen, (std::vector<std::string>{"favorites on by the user", "featured on by the user",
                                                        "favorites off by the user"}));
    header.RemoveListener(&recorder);
}

//--- Drags and drops -------------------------------------------------------------------------------

namespace {

class DropFixture : public ResultListFixture
{
protected:
    DropFixture() { CLog::GetInstance().SetCategoryLevel("gui", CLog::kNotice); }

    std::unique_ptr<DropPresetComponent> MakeTarget(const std::string& inAttributes)
    {
        mDocuments.push_back(xml_tools::ParseString("<droppresetcomponent title=\"Drop\" " + inAttributes + "/>"));
        return DropPresetComponent::Create(*mDocuments.back().GetFirstElement(), "Drop", mShared);
    }
    juce::DragAndDropTarget::SourceDetails Details() { return {juce::var("ROW_PRESET_DRAG"), &mList, {5, 5}}; }

    DeclarativeUI::SShared mShared{nullptr, 0};
    std::vector<xml_tools::XmlDocumentHolder> mDocuments;
};

// A container that starts no real drag: tests have no mouse source dragging.
class QuietContainer : public juce::Component, public juce::DragAndDropContainer
{
};

} // namespace

TEST_F(DropFixture, TwoDraggedRowsAnnounceOnlyTheListAndReachOnlyDragOnlyTargets)
{
    FillRows(4);
    Velmora::Testing::SignalRecorder signals;
    for (const char* name : {"StartDraggingPreset", "StartDraggingPresetRestricted", "StartDraggingPresetList"})
        signals.Connect(mList, name);
    QuietContainer container;
    juce::Point<int> offset;
    mList.SetDraggedRows({1, 2});
    mList.StartRowDrag(container, juce::Image(), offset);
    EXPECT_EQ(signals.mSeen, std::vector<std::string>{"StartDraggingPresetList 2"});

    auto normal = MakeTarget("slot=\"2\"");
    auto dragOnly = MakeTarget("drag_only=\"false\"");
    EXPECT_FALSE(normal->IsDragOnly());
    EXPECT_TRUE(dragOnly->IsDragOnly()) << "the attribute's presence is what counts";
    EXPECT_FALSE(normal->isInterestedInDragSource(Details()));
    EXPECT_TRUE(dragOnly->isInterestedInDragSource(Details()));
    // A list the source prepared counts in place of its rows until it is taken.
    mList.SetExplicitPresets({DraggedPreset{"/presets/One", {}}});
    EXPECT_EQ(mList.CountDraggedPresets(), 1);
    EXPECT_TRUE(normal->isInterestedInDragSource(Details()));
    EXPECT_EQ(mList.TakeDraggedPresets().size(), 1u);
    EXPECT_EQ(mList.CountDraggedPresets(), 2) << "the dragged rows again";
    EXPECT_FALSE(normal->isInterestedInDragSource(Details()));

    Velmora::Testing::SignalRecorder hover;
    for (const char* name : {"DragEnter", "DragIsOver", "DragEnteredOnDragOnly"})
        hover.Connect(*dragOnly, name);
    dragOnly->itemDragEnter(Details());
    EXPECT_EQ(hover.mSeen, (std::vector<std::string>{"DragEnter", "DragIsOver 1", "DragEnteredOnDragOnly 1"}));
    EXPECT_EQ(dragOnly->GetCurrentColour().getARGB(), DropPresetComponent::kUnsetColour);

    signals.mSeen.clear();
    mList.SetDraggedRows({3});
    mList.StartRowDrag(container, juce::Image(), offset);
    EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"StartDraggingPresetList 1", "StartDraggingPreset",
                                                       "StartDraggingPresetRestricted"}));
}

TEST_F(DropFixture, OneRowDroppedOnASlotAsksForThatSlotsLoad)
{
    FillRows(4);
    auto target = MakeTarget("slot=\"2\" fg_drag_color=\"FF00FF00\"");
    std::vector<std::pair<std::string, int>> loads;
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(target->GetSignal("SlotToLoad", info));
    boost::any_cast<boost::signals2::signal<void(const std::string&, int)>*>(info.value)
        ->connect([&](const std::string& inPath, int inSlot) { loads.emplace_back(inPath, inSlot); });

    mList.SetDraggedRows({1});
    ASSERT_TRUE(target->isInterestedInDragSource(Details()));
    target->itemDragEnter(Details());
    EXPECT_EQ(target->GetCurrentColour(), juce::Colour(0xFF00FF00u));
    target->itemDropped(Details());
    const std::string path = "/presets/Mine/Preset 1.tpreset";
    EXPECT_EQ(loads, (std::vector<std::pair<std::string, int>>{{path, 2}}));
    EXPECT_TRUE(mLog.Contains("drop on slot 2 preset " + path)) << "logged";
    EXPECT_EQ(target->GetCurrentColour(), target->GetNormalColour());

    loads.clear();
    target->DisableDropPreset(1);
    target->itemDropped(Details());
    EXPECT_TRUE(loads.empty()) << "drops disabled";
    target->DisableDropPreset(0);
    mList.SetDraggedRows({});
    target->itemDropped(Details());
    EXPECT_TRUE(loads.empty()) << "no dragged row: not interested";
}

// The slot a drop asks for is the one written, a negative one included: the load it is connected to
// judges it.
TEST_F(DropFixture, TheSlotAskedForIsTheOneWritten)
{
    FillRows(4);
    const std::pair<const char*, int> rows[] = {{"", 0}, {"slot=\"3\"", 3}, {"slot=\"-1\"", -1}};
    for (const auto& [attributes, slot] : rows)
    {
        auto target = MakeTarget(attributes);
        std::vector<int> loads;
        DeclarativeUI::SignalInfo info;
        ASSERT_TRUE(target->GetSignal("SlotToLoad", info));
        boost::any_cast<boost::signals2::signal<void(const std::string&, int)>*>(info.value)
            ->connect([&](const std::string&, int inSlot) { loads.push_back(inSlot); });
        mList.SetDraggedRows({1});
        target->itemDropped(Details());
        EXPECT_EQ(loads, std::vector<int>{slot}) << attributes;
    }
}

TEST_F(DropFixture, DraggedPresetsAreReadFromTheirFilesInDragOrder)
{
    FillRows(4);
    // Rows 0 and 2 have files whose comments the rows do not carry; row 1's file is gone and row 3
    // has no bank.
    for (int row : {0, 2})
    {
        ResultRow& result = mModel->mResultRows[static_cast<size_t>(row)];
        PresetData preset;
        preset.mId = result.mId;
        preset.mId.mComment = "from file " + std::to_string(row);
        result.mFilePath = (mFolder / (result.mId.mName + ".tpreset")).string();
        ASSERT_TRUE(WritePresetFile(result.mFilePath, preset));
    }
    mModel->mResultRows[1].mFilePath = (mFolder / "gone.tpreset").string();
    mModel->mResultRows[3].mId.mBank.clear();

    mList.SetDraggedRows({2, 1, 3, 0});
    const std::vector<DraggedPreset> presets = mList.GetDraggedPresets();
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].path, mModel->mResultRows[2].mFilePath);
    EXPECT_EQ(presets[0].data.mId.mComment, "from file 2");
    EXPECT_EQ(presets[1].path, mModel->mResultRows[0].mFilePath);
    EXPECT_EQ(presets[1].data.mId.mComment, "from file 0");
    EXPECT_EQ(mList.GetDraggedPresetPath(), mModel->mResultRows[2].mFilePath) << "the first dragged row's";
}

TEST_F(DropFixture, DragEndRunsItsCallbackOnceAfterTheReleaseAndNotOnAGoneList)
{
    Velmora::Testing::SignalRecorder signals;
    signals.Connect(mList, "PresetDropped");
    int ends = 0;
    mList.mDragEnded = [&] { ++ends; };
    mList.SetDragging(true);
    Release(0, 200);
    EXPECT_EQ(signals.mSeen, std::vector<std::string>{"PresetDropped"});
    EXPECT_EQ(ends, 0) << "posted, not run inside the release";
    Velmora::Testing::RunPostedMessages();
    EXPECT_EQ(ends, 1);
    Velmora::Testing::RunPostedMessages();
    EXPECT_EQ(ends, 1) << "one-shot";

    {
        TestPresetList gone("gone", std::make_unique<PresetsResultListController>(&mController),
                            Velmora::Testing::MakeListInfos(), PresetsResultList::NameOnly, juce::Colour(), {});
        gone.setBounds(0, 0, 100, 100);
        gone.mDragEnded = [&] { ++ends; };
        gone.SetDragging(true);
        gone.mouseUp(MakeMouseEvent(gone, {5.0f, 5.0f}));
    }
    Velmora::Testing::RunPostedMessages();
    EXPECT_EQ(ends, 1) << "the list went before the posted end ran";
}

//--- Picture ---------------------------------------------------------------------------------------

TEST(PresetsResultListPicture, RowsWithHeartsAndTheFeaturedMarkUnderTheHeader)
{
    DeclarativeUI::SmartComponent frame("frame");
    frame.setBounds(0, 0, 300, 110);
    frame.SetBackgroundColour(juce::Colour(0xFF202428u));
    PresetsResultListHeader header("PRL Header", Velmora::Testing::MakeListInfos());
    header.SetTwoColumns(false);
    header.SetTextColour(juce::Colour(0xFFFFFFFFu));
    header.setBounds(0, 0, 300, 30);
    header.AddSmartChild(std::make_unique<Button>("PRL Header Favorites Button", true));
    header.AddSmartChild(std::make_unique<Button>("PRL Header Featured Button", true));
    PresetsResultList list("PRL Body", std::make_unique<PresetsResultListController>(nullptr),
                           Velmora::Testing::MakeListInfos(), PresetsResultList::ThreeColumns, juce::Colour(), {});
    list.SetTextColour(juce::Colour(0xFFE0E0E0u));
    list.setBounds(0, 30, 300, 80);
    header.InitAfterBuild();
    list.InitAfterBuild();
    frame.addAndMakeVisible(header);
    frame.addAndMakeVisible(list);
    list.SetRows({{"Warm Pad", "Pad > Soft", "Ann", false, true, false, true},
                  {"Deep Bass", "Bass", "Bo", false, false, true, true},
                  {"Glass Bell", "Keys > Bell", "Cy", false, false, false, false}});
    header.LayoutChildren();
    header.SetCounts(0, 3);
    list.SetSelectedRows({1}, false);
    EXPECT_TRUE(Velmora::Testing::ComponentMatchesReferencePicture(frame, "preset_result_list_with_header"));
}
