// The information panel built from a small GUI description over a real browser controller and
// stored preset files.

#include "jucevelmoralib/src/presets/PresetBrowser/PresetInfoViewer.h"

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledComponent.h"
#include "jucevelmoralib/src/widgets/dialogs/BrowserCombobox.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/NeutralBrowserSides.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"
#include "jucevelmoralib/tests/presets/PresetBrowser/support/InfoPanelXml.h"

#include "basictools/testing/DesktopLock.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

using JuceVelmoraLib::Testing::InfoViewerXml;

class InfoManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() const override { return mDesigner; }
    bool mDesigner = false;
};

class SelectionController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    std::vector<int32_t> GetSelectedResultRows() const override { return mSelected; }
    bool LoadResult(int32_t inRow) override
    {
        mLoadedRows.push_back(inRow);
        return PresetBrowserController::LoadResult(inRow);
    }
    bool IsInfoRefreshAllowed() const override { return mRefreshAllowed; }
    std::vector<int32_t> mSelected;
    std::vector<int32_t> mLoadedRows;
    bool mRefreshAllowed = true;
};

// A playlist whose second entry, after its song's header, is current.
class OneSongPlaylist : public JuceVelmoraLib::Testing::NeutralPlaylistSide
{
public:
    int GetEntryCount() const override { return 2; }
    bool IsSongHeader(int inIndex) const override { return inIndex == 0; }
    int GetCurrentEntryIndex() const override { return 1; }
    PresetDataId GetEntryId(int inIndex) const override
    {
        return inIndex == 1 ? PresetDataId("A", "Mine", 0) : PresetDataId();
    }
    std::string GetCurrentSongName() const override { return "Intro"; }
};

// What the panel's edits tell the preset manager's listeners.
struct ManagerEvents : IPresetManager::IListener
{
    void OnPresetManagerChanged() override { mSeen.push_back("changed"); }
    void OnCurrentPresetChanged() override { mSeen.push_back("current"); }
    void OnPresetPartChanged(const PresetDataId& inId, int inSlot, int inPart) override
    {
        mSeen.push_back("part " + inId.mName + " " + std::to_string(inSlot) + " " + std::to_string(inPart));
    }
    std::vector<std::string> mSeen;
};

class InfoViewerFixture : public JuceVelmoraLib::Testing::DatabaseFixture
{
protected:
    InfoViewerFixture()
    {
        auto controller =
            std::make_unique<SelectionController>(DatabasePath(), &mManager, std::vector<std::string>{"Tessary V2"});
        mController = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        mController->Initialize(false, false, false);
        Model().UpsertInstrument(13);
        mBrowser.Add("List Packs Filter");
        mBrowser.Add("List Types Filter");
        mController->setBrowserComponent(&mBrowser);
    }
    ~InfoViewerFixture() override { mGui.reset(); }

    PresetBrowserModel& Model() { return *mController->GetModel(); }
    void Build(const std::string& inXml)
    {
        mGui.reset();
        mGui = std::make_unique<Velmora::Testing::RootedGui>(mManager, mMidi, 240, 130);
        mGui->Build(inXml);
    }
    PresetInfoViewer& Viewer() { return dynamic_cast<PresetInfoViewer&>(*mGui->mBuilder.GetComponent("Info")); }
    TextBox& Box(const std::string& inName) { return dynamic_cast<TextBox&>(*mGui->mBuilder.GetComponent(inName)); }

    struct Stored
    {
        std::string mPath;
        int32_t mKey = 0;
        PresetDataId mId;
    };
    // Written to its file and its row, and listed among the results.
    Stored Store(const std::string& inName, const std::string& inBank, bool inFactory = false,
                 const std::vector<std::string>& inGenres = {}, const std::string& inType = "Pad",
                 int32_t inInstrumentKey = 13)
    {
        PresetData preset;
        preset.mId = PresetDataId(inName, inBank, 0);
        preset.mId.mInstrumentKey = inInstrumentKey;
        preset.mId.mType = inType;
        preset.mId.mSoundDesigner = "Jo";
        preset.mId.mComment = "kept";
        preset.mId.mFactory = inFactory;
        if (!inGenres.empty())
            preset.mId.mCharacteristics["Genres"] = inGenres;
        const std::string path = mController->GetPresetFilePath(preset.mId);
        EXPECT_TRUE(WritePresetFile(path, preset)) << path;
        const int32_t key = Model().AddOrUpdatePreset(preset.mId, path, 0);
        EXPECT_GT(key, 0);
        CharacteristicKeys characteristicKeys = Model().LoadCharacteristicKeys();
        Model().LinkPresetToCharacteristics(preset.mId.mCharacteristics, std::to_string(key), characteristicKeys);
        ResultRow row;
        row.mId = preset.mId;
        row.mPresetKey = key;
        row.mFilePath = GetCanonicalPath(path, true);
        Model().mResultRows.push_back(row);
        return {row.mFilePath, key, preset.mId};
    }
    void MakeCurrent(const Stored& inPreset)
    {
        mManager.mCurrentPresetId = inPreset.mId;
        Model().mCurrentPresetPath = inPreset.mPath;
    }
    std::vector<std::string> GenresOf(const Stored& inPreset)
    {
        return JuceVelmoraLib::Testing::Column(
            Model().GetDatabase(),
            "SELECT c.name FROM Characteristics c JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id "
            "WHERE pc.preset_key = " +
                std::to_string(inPreset.mKey) + " ORDER BY c.name");
    }
    SmartFilledComponent& Tile(const std::string& inName)
    {
        return dynamic_cast<SmartFilledComponent&>(*mGui->mBuilder.GetComponent(inName));
    }
    // Type, sub-type and bank as the preset's row names them.
    std::vector<std::string> PlaceOf(const Stored& inPreset)
    {
        const auto rows = JuceVelmoraLib::Testing::Query(
            Model().GetDatabase(),
            "SELECT t.name, st.name, p.name FROM Preset_Id pi JOIN Types_V2 t ON t.key_id = pi.type_v2 JOIN "
            "Subtypes_V2 st ON st.key_id = pi.subtype_v2 JOIN Packs p ON p.key_id = pi.pack WHERE pi.key_id = " +
                std::to_string(inPreset.mKey));
        return rows.empty() ? std::vector<std::string>() : rows[0];
    }
    std::string Cell(const std::string& inSql)
    {
        return JuceVelmoraLib::Testing::Column(Model().GetDatabase(), inSql).at(0);
    }

    // Outlives the controller, which points to it.
    JuceVelmoraLib::Testing::FakeBrowserView mBrowser;
    InfoManager mManager;
    SelectionController* mController = nullptr;
    Velmora::Testing::FakeMidiAssignmentManager mMidi;
    std::unique_ptr<Velmora::Testing::RootedGui> mGui;
};

} // namespace

TEST_F(InfoViewerFixture, RequiredChildrenFailTheBuildOptionalOnesDoNot)
{
    const struct
    {
        const char* mLeftOut;
        const char* mError;
    } cases[] = {
        {"preset_viewer_characteristics",
         "Mandatory component preset_viewer_characteristics for the characteristics not found"},
        {"Preset Name Editor", "Mandatory component Preset Name Editor not found"},
        {"Preset Pack Selector", "Mandatory component Preset Pack Selector not found"},
        {"Preset Artist Editor", "no exception"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Velmora::Testing::ErrorTextOf([&] { Build(InfoViewerXml(c.mLeftOut)); }), c.mError) << c.mLeftOut;
    }
}

TEST_F(InfoViewerFixture, SeveralSelectedPresetsShareOnePanelWithoutItsNameEditor)
{
    Store("A", "Mine");
    Store("B", "Mine");
    Store("C", "Other");
    Build(InfoViewerXml());
    mController->mSelected = {0, 1, 2};
    Viewer().RefreshFromCurrentPreset();

    EXPECT_EQ(Viewer().GetRecord().mPresetKeys.size(), 3u);
    EXPECT_EQ(Box("Preset Name Editor").GetEmptyText(), "Multiple Selection (3)");
    EXPECT_EQ(Box("Preset Comments Editor").GetEmptyText(), "Multiple Selection");
    EXPECT_FALSE(Box("Preset Name Editor").isEnabled());
    EXPECT_TRUE(Box("Preset Comments Editor").isEnabled());
    EXPECT_EQ(Box("Preset Comments Editor").GetText(), "kept");
    EXPECT_EQ(Box("Preset Comments Editor").GetEditor().getText(), "kept") << "what the box shows";
    EXPECT_EQ(Box("Preset Pack Selector text").GetText(), "") << "the banks differ";
    EXPECT_EQ(Box("Preset Pack Selector text").GetEmptyText(), "Multiple Selection") << "what the bank box shows";
    EXPECT_EQ(Box("Preset Type Selector text").GetEmptyText(), "Multiple Selection");

    // One preset again: no placeholders, and its name can be edited.
    mController->mSelected = {0};
    MakeCurrent(Store("D", "Mine"));
    Viewer().RefreshFromCurrentPreset();
    EXPECT_EQ(Box("Preset Name Editor").GetEmptyText(), "");
    EXPECT_EQ(Box("Preset Pack Selector text").GetEmptyText(), "");
    EXPECT_EQ(Box("Preset Name Editor").GetText(), "D");
    EXPECT_TRUE(Box("Preset Name Editor").isEnabled());
}

TEST_F(InfoViewerFixture, ANameLosesOneTrailingStarWhenSaved)
{
    const struct
    {
        const char* mTyped;
        const char* mSaved;
        // Still being typed into an editor that takes its text only when the edit ends.
        bool mInEditor;
    } cases[] = {
        {"Pad*", "Pad", false}, {" Warm Pad ", "Warm Pad", false}, {"Lead", "Lead", false}, {" Bass ", "Bass", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mTyped);
        const Stored preset = Store("Old", "Mine");
        std::string xml = InfoViewerXml();
        if (c.mInEditor)
        {
            const std::string editor = R"(title="Preset Name Editor")";
            xml.insert(xml.find(editor) + editor.size(), R"( immediate-text-update="0")");
        }
        Build(xml);
        MakeCurrent(preset);
        Viewer().RefreshFromCurrentPreset();
        ASSERT_EQ(Viewer().GetRecord().mPresetKeys, std::vector<std::string>{std::to_string(preset.mKey)});
        TextBox& name = Box("Preset Name Editor");
        if (c.mInEditor)
        {
            name.SetEditing(true);
            name.GetEditor().selectAll();
            name.GetEditor().insertTextAtCaret(c.mTyped);
            ASSERT_EQ(name.GetText(), "Old") << "the box has not taken the typed text yet";
        }
        else
            name.SetText(c.mTyped);
        EXPECT_TRUE(Viewer().CommitEdits());
        EXPECT_EQ(Cell("SELECT name FROM Preset_Id WHERE key_id = " + std::to_string(preset.mKey)), c.mSaved);
        EXPECT_EQ(Box("Preset Name Editor").GetText(), c.mSaved);
        Model().mResultRows.clear();
    }
}

// A written edit, and a cancelled one, hand the keys to the result list without moving its selection.
TEST_F(InfoViewerFixture, EndingAnEditFromThePanelFocusesTheResultList)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    Velmora::Testing::DesktopLock desktopLock;
    const Stored preset = Store("Old", "Mine");
    Build(InfoViewerXml());
    MakeCurrent(preset);
    Viewer().RefreshFromCurrentPreset();
    mGui->mRoot.addToDesktop(0);
    mGui->mRoot.setVisible(true);
    TextBox& name = Box("Preset Name Editor");
    ASSERT_TRUE(name.isEnabled());
    name.StartEditing();
    ASSERT_TRUE(Viewer().hasKeyboardFocus(true));
    name.SetText("New");
    mBrowser.mSteps.clear();
    EXPECT_TRUE(Viewer().CommitEdits());
    EXPECT_EQ(std::count(mBrowser.mSteps.begin(), mBrowser.mSteps.end(), "focus results"), 1);

    name.StartEditing();
    mBrowser.mSteps.clear();
    Viewer().onSmartComponentEditEnded(&name, false);
    EXPECT_EQ(mBrowser.mSteps, std::vector<std::string>{"focus results"});
    mGui->mRoot.removeFromDesktop();
}

TEST_F(InfoViewerFixture, AFactoryPresetIsEditableInSoundDesignOnly)
{
    const Stored factory = Store("Factory", "Library", true);
    Build(InfoViewerXml());
    Velmora::Testing::SignalRecorder signals;
    signals.Connect(Viewer(), "DisableEdit");
    MakeCurrent(factory);
    Viewer().RefreshFromCurrentPreset();
    EXPECT_FALSE(Viewer().CanEdit());
    ASSERT_FALSE(signals.mSeen.empty());
    EXPECT_EQ(signals.mSeen.back(), "DisableEdit");
    for (const char* name : {"Preset Name Editor", "Preset Comments Editor", "Preset Sound Designer Editor"})
        EXPECT_FALSE(Box(name).isEnabled()) << name;
    // The panel's edit button does not unlock it either.
    Velmora::Testing::SlotOf<void(int)>(Viewer(), "ToggleEdit")(1);
    for (const char* name : {"Preset Name Editor", "Preset Comments Editor", "Preset Sound Designer Editor"})
        EXPECT_FALSE(Box(name).isEnabled()) << name << " after ToggleEdit";

    mManager.mDesigner = true;
    signals.mSeen.clear();
    Viewer().RefreshFromCurrentPreset();
    EXPECT_TRUE(Viewer().CanEdit());
    EXPECT_TRUE(signals.mSeen.empty());
    EXPECT_TRUE(Box("Preset Name Editor").isEnabled());
    Velmora::Testing::SlotOf<void(int)>(Viewer(), "ToggleEdit")(0);
    EXPECT_FALSE(Box("Preset Name Editor").isEnabled());
    Velmora::Testing::SlotOf<void(int)>(Viewer(), "ToggleEdit")(1);
    EXPECT_TRUE(Box("Preset Name Editor").isEnabled()) << "the button gives back what the rights allow";
}

// The panel's slots that write an edit keep to the same rights as its editors.
TEST_F(InfoViewerFixture, AFactoryPresetOutsideSoundDesignIsWrittenByNoSlot)
{
    const Stored factory = Store("Factory", "Library", true);
    Build(InfoViewerXml());
    MakeCurrent(factory);
    Viewer().RefreshFromCurrentPreset();
    ASSERT_FALSE(Viewer().CanEdit());
    const std::string comment = "SELECT comment FROM Preset_Id WHERE key_id = " + std::to_string(factory.mKey);
    const std::string before = Cell(comment);
    for (const char* slot : {"SaveChanges", "SaveAndLoadNextPreset"})
    {
        Box("Preset Comments Editor").SetText("changed");
        Velmora::Testing::SlotOf<void()>(Viewer(), slot)();
        EXPECT_EQ(Cell(comment), before) << slot;
    }
    Box("Preset Comments Editor").SetText("changed");
    Velmora::Testing::SlotOf<void(const std::string&, int)>(Viewer(), "AddOrRemoveCharacteristicsView")("Warm", 1);
    EXPECT_EQ(Cell(comment), before) << "AddOrRemoveCharacteristicsView";
    PresetData onDisk;
    ASSERT_TRUE(ReadPresetFile(factory.mPath, onDisk, 0));
    EXPECT_EQ(onDisk.mId.mComment, "kept");
}

// Built while the browser holds its refreshes back, the panel shows nothing of the preset, but the
// current preset's edit rights already hold: a factory preset cannot be typed into.
TEST_F(InfoViewerFixture, BuiltWhileRefreshesAreHeldBackThePanelStillLocksAFactoryPreset)
{
    MakeCurrent(Store("Factory", "Library", true));
    mController->mRefreshAllowed = false;
    Build(InfoViewerXml());
    EXPECT_FALSE(Viewer().CanEdit());
    for (const char* name : {"Preset Name Editor", "Preset Comments Editor", "Preset Sound Designer Editor"})
        EXPECT_FALSE(Box(name).isEnabled()) << name;
}

TEST_F(InfoViewerFixture, SavePresetEmitsSaveOnlyForANonZeroValue)
{
    Build(InfoViewerXml());
    Velmora::Testing::SignalRecorder signals;
    signals.Connect(Viewer(), "Save");
    Velmora::Testing::SlotOf<void(int)>(Viewer(), "SavePreset")(0);
    EXPECT_TRUE(signals.mSeen.empty());
    Velmora::Testing::SlotOf<void(int)>(Viewer(), "SavePreset")(1);
    EXPECT_EQ(signals.mSeen, std::vector<std::string>{"Save"});
}

TEST_F(InfoViewerFixture, TheDeleteQuestionCountsThePresetsAndOkDeletesExactlyThose)
{
    const Stored a = Store("A", "Mine");
    const Stored b = Store("B", "Mine");
    const Stored c = Store("C", "Mine");
    Build(InfoViewerXml());
    const auto text = [&](const std::string& inName) { return mGui->mBuilder.GetComponent(inName)->GetText(); };

    MakeCurrent(a);
    Viewer().RefreshFromCurrentPreset();
    Velmora::Testing::SlotOf<void()>(Viewer(), "delete-preset")();
    EXPECT_EQ(text("MessagePopup Message"), "Are you sure you want to delete 1 preset?");

    mController->mSelected = {0, 1};
    Viewer().RefreshFromCurrentPreset();
    Viewer().DeletePreset();
    EXPECT_EQ(text("MessagePopup Message"), "Are you sure you want to delete 2 presets?");
    EXPECT_EQ(text("MessagePopup Buttons 1"), "Ok");
    EXPECT_EQ(text("MessagePopup Buttons 2"), "Cancel");

    // The selection moves while the question is open: the asked-for presets go, no other.
    mController->mSelected = {1, 2};
    Viewer().GetMessagePopup()->OnComponentClicked(mGui->mBuilder.GetComponent("MessagePopup Buttons 1"));
    EXPECT_FALSE(std::filesystem::exists(a.mPath));
    EXPECT_FALSE(std::filesystem::exists(b.mPath));
    EXPECT_TRUE(std::filesystem::exists(c.mPath));
    EXPECT_EQ(JuceVelmoraLib::Testing::Column(Model().GetDatabase(), "SELECT name FROM Preset_Id"),
              std::vector<std::string>{"C"});
}

TEST_F(InfoViewerFixture, AFactoryPresetOutsideSoundDesignIsNotDeleted)
{
    const Stored factory = Store("Factory", "Library", true);
    Build(InfoViewerXml());
    MakeCurrent(factory);
    Viewer().RefreshFromCurrentPreset();
    Viewer().DeletePreset();
    EXPECT_EQ(mGui->mBuilder.GetComponent("MessagePopup Message")->GetText(),
              "You are not allowed to delete the selected presets");
    Viewer().GetMessagePopup()->OnComponentClicked(mGui->mBuilder.GetComponent("MessagePopup Buttons 1"));
    EXPECT_TRUE(std::filesystem::exists(factory.mPath));
}

TEST_F(InfoViewerFixture, AnEmptyFieldOfDifferingPresetsKeepsEachPresetsOwnValue)
{
    const Stored a = Store("A", "Mine");
    const Stored b = Store("B", "Other");
    Build(InfoViewerXml());
    mController->mSelected = {0, 1};
    Viewer().RefreshFromCurrentPreset();
    ASSERT_EQ(Box("Preset Pack Selector text").GetText(), "");
    Box("Preset Comments Editor").SetText("shared");
    EXPECT_TRUE(Viewer().CommitEdits());
    for (const Stored* preset : {&a, &b})
    {
        const std::string key = std::to_string(preset->mKey);
        EXPECT_EQ(Cell("SELECT p.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE pi.key_id = " + key),
                  preset->mId.mBank);
        EXPECT_EQ(Cell("SELECT comment FROM Preset_Id WHERE key_id = " + key), "shared");
        EXPECT_EQ(Cell("SELECT name FROM Preset_Id WHERE key_id = " + key), preset->mId.mName);
    }
}

TEST_F(InfoViewerFixture, SoundDesignKeysStepAndSwitchEditMode)
{
    const Stored first = Store("A", "Mine");
    Store("B", "Mine");
    const std::vector<ResultRow> results = Model().mResultRows;
    Build(InfoViewerXml());
    MakeCurrent(first);
    Viewer().RefreshFromCurrentPreset();
    const auto press = [&](char inKey) { return Viewer().keyPressed(juce::KeyPress(inKey, 0, inKey)); };
    EXPECT_FALSE(press('z')) << "outside sound design";
    EXPECT_TRUE(Viewer().IsInEditMode());

    mManager.mDesigner = true;
    const struct
    {
        char mKey;
        bool mHandled;
        bool mEditMode;
    } cases[] = {{'z', true, false}, {'q', true, true}, {'x', false, true}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(press(c.mKey), c.mHandled) << c.mKey;
        EXPECT_EQ(Viewer().IsInEditMode(), c.mEditMode) << c.mKey;
    }
    // The save re-ran the query; the results and the current row as the browser showed them.
    Model().mResultRows = results;
    Model().SetCurrentPreset(first.mId, first.mPath, 0);
    mController->mLoadedRows.clear();
    EXPECT_TRUE(press('d'));
    EXPECT_TRUE(press('d'));
    EXPECT_EQ(mController->mLoadedRows, (std::vector<int32_t>{1, 0})) << "the next result, the first after the last";
}

TEST_F(InfoViewerFixture, TheViewAndTheSetsShowTheCurrentPresetsCharacteristics)
{
    const Stored ambient = Store("A", "Mine", false, {"Ambient"});
    Store("B", "Mine", false, {"Techno"});
    Build(InfoViewerXml());
    MakeCurrent(ambient);
    Viewer().RefreshFromCurrentPreset();

    using Names = std::vector<std::string>;
    EXPECT_EQ(Tile("preset_viewer_characteristics").GetSelectedNames(), Names{"Ambient"});
    SmartFilledComponent& genres = Tile("Characteristics Set Genres");
    const Names all = genres.GetAllNames();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), genres.GetPlaceholderText()) << "the entry that adds a name comes last";
    EXPECT_NE(std::find(all.begin(), all.end(), "Techno"), all.end());
    EXPECT_EQ(genres.GetSelectedNames(), Names{"Ambient"});
}

TEST_F(InfoViewerFixture, TheCharacteristicsViewFollowsTheSelectionAndTheEditRights)
{
    const Stored ambient = Store("A", "Mine", false, {"Ambient"});
    Store("B", "Mine", false, {"Techno"});
    const Stored factory = Store("F", "Library", true, {"Techno"});
    Build(InfoViewerXml());
    SmartFilledComponent& view = Tile("preset_viewer_characteristics");
    SmartFilledComponent& genres = Tile("Characteristics Set Genres");

    mController->mSelected = {0, 1};
    Viewer().RefreshFromCurrentPreset();
    EXPECT_TRUE(view.IsMultipleSelection());
    EXPECT_TRUE(view.IsEditable());

    mController->mSelected = {0};
    MakeCurrent(ambient);
    Viewer().RefreshFromCurrentPreset();
    EXPECT_FALSE(view.IsMultipleSelection());
    EXPECT_TRUE(view.IsEditable());

    // An unsaved toggle in a set, then the edit rights go: the sets show the record again.
    genres.SetSelectedNames({"Techno"}, false);
    mController->mSelected = {2};
    MakeCurrent(factory);
    Viewer().RefreshFromCurrentPreset();
    EXPECT_FALSE(view.IsEditable()) << "a factory preset outside sound design";
    EXPECT_EQ(genres.GetSelectedNames(), std::vector<std::string>{"Techno"});
    genres.SetSelectedNames({"Ambient"}, false);
    mManager.mDesigner = true;
    Viewer().SetEditMode(1);
    EXPECT_TRUE(view.IsEditable());
    EXPECT_EQ(genres.GetSelectedNames(), std::vector<std::string>{"Techno"}) << "refreshed with the change";
}

TEST_F(InfoViewerFixture, CharacteristicSlotsWriteTheCurrentPreset)
{
    using Names = std::vector<std::string>;
    const struct
    {
        const char* mSlot;
        const char* mName;
        int mState;
        Names mStored;
        Names mShown;
    } cases[] = {
        {"AddOrRemoveCharacteristicsSet", "Ambient", 0, {}, {}},
        {"AddOrRemoveCharacteristicsSet", "Techno", 1, {"Ambient", "Techno"}, {"Ambient", "Techno"}},
        // The set's own click already selected it; the view follows and the edit is written.
        {"AddOrRemoveCharacteristicsView", "Techno", 1, {"Ambient", "Techno"}, {"Ambient", "Techno"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mSlot) + " " + c.mName);
        Model().mResultRows.clear();
        const Stored ambient = Store("A" + std::to_string(&c - cases), "Mine", false, {"Ambient"});
        Store("T" + std::to_string(&c - cases), "Mine", false, {"Techno"});
        Build(InfoViewerXml());
        MakeCurrent(ambient);
        Viewer().RefreshFromCurrentPreset();
        if (std::string(c.mSlot) == "AddOrRemoveCharacteristicsView")
        {
            SmartFilledComponent& genres = Tile("Characteristics Set Genres");
            genres.SetSelectedNames({"Ambient", c.mName}, false);
            genres.SelectName(c.mState, c.mName, true, false);
        }
        Velmora::Testing::SlotOf<void(const std::string&, int)>(Viewer(), c.mSlot)(c.mName, c.mState);
        EXPECT_EQ(GenresOf(ambient), c.mStored);
        EXPECT_EQ(Tile("preset_viewer_characteristics").GetSelectedNames(), c.mShown);
    }
}

TEST_F(InfoViewerFixture, SeveralPresetsChangeOnlyTheCharacteristicTheUserChanged)
{
    const Stored a = Store("A", "Mine", false, {"Ambient"});
    const Stored b = Store("B", "Mine", false, {"Ambient", "Techno"});
    Build(InfoViewerXml());
    mController->mSelected = {0, 1};
    Viewer().RefreshFromCurrentPreset();
    using Names = std::vector<std::string>;
    EXPECT_EQ(Tile("preset_viewer_characteristics").GetSelectedNames(), (Names{"Ambient", "Techno"}));

    // A comment edit leaves each preset's characteristics alone.
    Box("Preset Comments Editor").SetText("both");
    EXPECT_TRUE(Viewer().CommitEdits());
    EXPECT_EQ(GenresOf(a), Names{"Ambient"});
    EXPECT_EQ(GenresOf(b), (Names{"Ambient", "Techno"}));

    Velmora::Testing::SlotOf<void(const std::string&, int)>(Viewer(), "AddOrRemoveCharacteristicsSet")("Techno", 0);
    EXPECT_EQ(GenresOf(a), Names{"Ambient"});
    EXPECT_EQ(GenresOf(b), Names{"Ambient"});
    EXPECT_EQ(Tile("preset_viewer_characteristics").GetSelectedNames(), Names{"Ambient"});
}

TEST_F(InfoViewerFixture, AMistypedCharacteristicSetFailsTheBuild)
{
    std::string xml = InfoViewerXml();
    const std::string set = R"(<smartfilledcomponent title="Characteristics Set Genres")";
    xml.replace(xml.find(set), set.size(), R"(<textbox title="Characteristics Set Genres")");
    EXPECT_EQ(Velmora::Testing::ErrorTextOf([&] { Build(xml); }),
              "[preset-viewer] Mandatory component Characteristics Set Genres has wrong type.");
}

TEST_F(InfoViewerFixture, SavingAddsATypedBankTypeOrSubtype)
{
    using Names = std::vector<std::string>;
    const struct
    {
        const char* mBank;
        const char* mChosenType;
        const char* mTyped;
        Names mPlace;
        const char* mShown;
    } cases[] = {
        {"Fresh", "", "", {"Pad", "", "Fresh"}, ""},
        {"Mine", "Pad", "Glassy", {"Pad", "Glassy", "Mine"}, "Glassy"},
        {"Mine", "Keys", "", {"Keys", "", "Mine"}, "Keys"},
        // The type's own name typed as its sub-type means no sub-type.
        {"Mine", "Keys", "Keys", {"Keys", "", "Mine"}, "Keys"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mBank) + "/" + c.mChosenType + "/" + c.mTyped);
        Model().mResultRows.clear();
        const Stored preset = Store("P" + std::to_string(&c - cases), "Mine");
        Build(InfoViewerXml());
        MakeCurrent(preset);
        Viewer().RefreshFromCurrentPreset();
        Box("Preset Pack Selector text").SetTextBoxText(c.mBank);
        auto& types = dynamic_cast<BrowserCombobox&>(*mGui->mBuilder.GetComponent("Preset Type Selector"));
        if (*c.mChosenType != 0)
            types.mType = c.mChosenType;
        Box("Preset Type Selector text").SetTextBoxText(c.mTyped);
        ASSERT_TRUE(Viewer().CommitEdits());
        EXPECT_EQ(PlaceOf(preset), c.mPlace);
        EXPECT_EQ(Box("Preset Type Selector text").GetText(), *c.mShown != 0 ? c.mShown : c.mPlace[0]);
    }
}

// A preset saved without a type (keys 0) is edited like any other: the type chosen and the comment
// typed reach its file and its row, and with its type it is listed among the results.
TEST_F(InfoViewerFixture, APresetSavedWithoutATypeKeepsTheTypeAndCommentItIsGiven)
{
    const Stored plain = Store("Plain", "Mine", false, {}, "");
    ASSERT_EQ(Cell("SELECT type_v2 || '/' || subtype_v2 FROM Preset_Id WHERE key_id = " + std::to_string(plain.mKey)),
              "0/0");
    Model().mResultRows.clear();
    Build(InfoViewerXml());
    MakeCurrent(plain);
    Viewer().RefreshFromCurrentPreset();
    auto& types = dynamic_cast<BrowserCombobox&>(*mGui->mBuilder.GetComponent("Preset Type Selector"));
    types.mType = "Keys";
    Box("Preset Type Selector text").SetTextBoxText("");
    Box("Preset Comments Editor").SetText("now typed");
    ASSERT_TRUE(Viewer().CommitEdits());

    EXPECT_EQ(PlaceOf(plain), (std::vector<std::string>{"Keys", "", "Mine"}));
    EXPECT_EQ(Cell("SELECT comment FROM Preset_Id WHERE key_id = " + std::to_string(plain.mKey)), "now typed");
    PresetDataId stored;
    ASSERT_TRUE(ReadPresetId(plain.mPath, stored, 0));
    EXPECT_EQ(stored.mType, "Keys");
    EXPECT_EQ(stored.mComment, "now typed");
    std::vector<std::string> listed;
    for (const ResultRow& row : Model().mResultRows)
        listed.push_back(row.mId.mName);
    EXPECT_EQ(listed, std::vector<std::string>{"Plain"});
}

TEST_F(InfoViewerFixture, AKnownSubtypeTypedOverDifferingTypesNamesItsType)
{
    std::string subtype;
    for (const std::string& type : GetVocabularyTypes(13))
        if (const auto list = GetSubtypesOfType(13, type); !list.empty())
        {
            subtype = std::string(*list.begin());
            break;
        }
    ASSERT_FALSE(subtype.empty());
    const std::string type(GetTypeOfSubtype(13, subtype).value());
    const Stored a = Store("A", "Mine", false, {}, "Pad");
    const Stored b = Store("B", "Mine", false, {}, "Lead");
    Build(InfoViewerXml());
    mController->mSelected = {0, 1};
    Viewer().RefreshFromCurrentPreset();
    ASSERT_EQ(Box("Preset Type Selector text").GetText(), "") << "the types differ";
    Box("Preset Type Selector text").SetTextBoxText(subtype);
    EXPECT_TRUE(Viewer().CommitEdits());
    for (const Stored* preset : {&a, &b})
        EXPECT_EQ(PlaceOf(*preset), (std::vector<std::string>{type, subtype, "Mine"})) << preset->mId.mName;
}

// A sub-type typed alone over presets of differing types is looked up in the vocabulary of their
// instrument: an effect's "Doubler" stands under "Delay" there and under no instrument type.
TEST_F(InfoViewerFixture, ATypedSubtypeNamesItsTypeInThePresetsVocabulary)
{
    constexpr int32_t kEffectKey = 30;
    ASSERT_TRUE(IsEffectInstrument(kEffectKey));
    ASSERT_FALSE(GetTypeOfSubtype(13, "Doubler").has_value());
    const Stored a = Store("A", "Mine", false, {}, "Reverb", kEffectKey);
    const Stored b = Store("B", "Mine", false, {}, "Pitch", kEffectKey);
    Build(InfoViewerXml());
    mController->mSelected = {0, 1};
    Viewer().RefreshFromCurrentPreset();
    ASSERT_EQ(Box("Preset Type Selector text").GetText(), "") << "the types differ";
    Box("Preset Type Selector text").SetTextBoxText("Doubler");
    EXPECT_TRUE(Viewer().CommitEdits());
    for (const Stored* preset : {&a, &b})
        EXPECT_EQ(PlaceOf(*preset), (std::vector<std::string>{"Delay", "Doubler", "Mine"})) << preset->mId.mName;
}

TEST_F(InfoViewerFixture, LeavingTheDifferingTypesEmptyKeepsEachPresetsOwn)
{
    const Stored a = Store("A", "Mine", false, {}, "Pad");
    const Stored b = Store("B", "Mine", false, {}, "Lead");
    Build(InfoViewerXml());
    mController->mSelected = {0, 1};
    Viewer().RefreshFromCurrentPreset();
    Box("Preset Comments Editor").SetText("both");
    EXPECT_TRUE(Viewer().CommitEdits());
    EXPECT_EQ(PlaceOf(a), (std::vector<std::string>{"Pad", "", "Mine"}));
    EXPECT_EQ(PlaceOf(b), (std::vector<std::string>{"Lead", "", "Mine"}));
}

TEST_F(InfoViewerFixture, ThePlaylistTitleNamesTheSongOfTheShownEntry)
{
    mController->SetPlaylistController(std::make_unique<OneSongPlaylist>());
    const Stored a = Store("A", "Mine");
    const Stored b = Store("B", "Mine");
    Build(InfoViewerXml());
    const struct
    {
        const Stored* mCurrent;
        const char* mTitle;
    } cases[] = {{&a, "Intro: A"}, {&b, ""}};
    for (const auto& c : cases)
    {
        MakeCurrent(*c.mCurrent);
        Viewer().RefreshFromCurrentPreset();
        EXPECT_EQ(mGui->mBuilder.GetComponent("Preset Playlist Title")->GetText(), c.mTitle) << c.mCurrent->mId.mName;
    }
}

TEST_F(InfoViewerFixture, AnEditTellsTheListenersAndAPlaylistPresetMarksThePlaylistEdited)
{
    const struct
    {
        int mPlaylistNumber;
        std::vector<std::string> mSeen;
    } cases[] = {{0, {"current"}},
                 {3, {"current", "part A 0 -1"}},
                 // Any number but 0 read from a file marks the playlist's copy.
                 {-1, {"current", "part A 0 -1"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mPlaylistNumber);
        Model().mResultRows.clear();
        mManager.mPlaylistEdited = false;
        const Stored a = Store("A", "Mine" + std::to_string(c.mPlaylistNumber));
        Build(InfoViewerXml());
        MakeCurrent(a);
        mManager.mCurrentPresetId.mMetadata["PlaylistPreset"] = std::to_string(c.mPlaylistNumber);
        Viewer().RefreshFromCurrentPreset();
        EXPECT_EQ(Box("Preset Name Editor").isEnabled(), c.mPlaylistNumber == 0) << "a playlist copy keeps its name";
        EXPECT_EQ(mGui->mBuilder.GetComponent("Preset Pack Selector")->isEnabled(), c.mPlaylistNumber == 0)
            << "and its bank";
        ManagerEvents events;
        mManager.AddListener(&events);
        Box("Preset Comments Editor").SetText("edited");
        EXPECT_TRUE(Viewer().CommitEdits());
        mManager.RemoveListener(&events);
        EXPECT_EQ(events.mSeen, c.mSeen);
        EXPECT_EQ(mManager.mPlaylistEdited, c.mPlaylistNumber != 0);
        EXPECT_FALSE(mManager.mRefreshAfterEdit) << "raised only while the results are refreshed";
    }
}

TEST_F(InfoViewerFixture, TheSaveAfterAWrittenEditIsMarkedAsSuch)
{
    const Stored a = Store("A", "Mine");
    Build(InfoViewerXml());
    MakeCurrent(a);
    Viewer().RefreshFromCurrentPreset();
    std::vector<bool> marks;
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(Viewer().GetSignal("Save", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.value)
        ->connect([&] { marks.push_back(mManager.mSavingAfterEdit); });

    ASSERT_TRUE(Viewer().IsInEditMode());
    Velmora::Testing::SlotOf<void(int)>(Viewer(), "SavePreset")(1);
    Viewer().SetEditMode(0);
    ASSERT_FALSE(Viewer().IsInEditMode());
    Velmora::Testing::SlotOf<void(int)>(Viewer(), "SavePreset")(1);
    EXPECT_EQ(marks, (std::vector<bool>{true, false}));
    EXPECT_FALSE(mManager.mSavingAfterEdit);
}

TEST_F(InfoViewerFixture, Picture)
{
    const std::string look = R"( editable="1" bg-color="FF3A4048" text-color="FFF0F0F0" text-fontsize="13")";
    const auto box = [&](const char* inName, int inX, int inY, int inW)
    {
        return std::string(R"(<textbox title=")") + inName + R"(" x=")" + std::to_string(inX) + R"(" y=")" +
               std::to_string(inY) + R"(" w=")" + std::to_string(inW) + R"(" h="20")" + look + "/>";
    };
    const auto selector = [&](const char* inName, const char* inKind, int inX)
    {
        return std::string(R"(<browsercombobox title=")") + inName + R"(" x=")" + std::to_string(inX) +
               R"(" y="52" w="114" h="20" item-type=")" + inKind + R"(">)" +
               box((std::string(inName) + " text").c_str(), 0, 0, 96) + R"(<button title=")" + inName +
               R"( button" x="96" y="0" w="18" h="20" bg-color="FF50586A"/></browsercombobox>)";
    };
    std::string sets;
    for (const char* category : {"Styles", "Genres", "Characteristics"})
        sets += std::string(R"(<smartfilledcomponent title="Characteristics Set )") + category +
                R"(" x="0" y="0" w="10" h="10" item-h="20"/>)";
    const std::string xml =
        Velmora::Testing::MessagePopupXml() + sets +
        R"(<preset-viewer title="Info" x="0" y="0" w="240" h="128" bg-color="FF202428">)" +
        box("Preset Name Editor", 4, 4, 232) + box("Preset Sound Designer Editor", 4, 28, 114) +
        box("Preset Artist Editor", 122, 28, 114) + selector("Preset Type Selector", "Types", 4) +
        selector("Preset Pack Selector", "Packs", 122) + box("Preset Comments Editor", 4, 76, 232) +
        R"(<smartfilledcomponent title="preset_viewer_characteristics" x="4" y="100" w="232" h="24" item-h="20"
              elem-by-row="3" padding="2" item-bg-color="FF2A2A30" item-active-color="FF4060C0"
              text-color="FFDDDDDD" text-color-active="FFFFFFFF"/></preset-viewer>)";
    const Stored preset = Store("Warm Pad", "Mine", false, {"Ambient", "Drone"});
    Build(xml);
    MakeCurrent(preset);
    Viewer().RefreshFromCurrentPreset();
    EXPECT_TRUE(Velmora::Testing::ComponentMatchesReferencePicture(Viewer(), "preset_info_panel"));
}
