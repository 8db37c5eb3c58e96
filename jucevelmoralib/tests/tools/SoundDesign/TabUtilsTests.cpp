#include "jucevelmoralib/tests/core/SoundDesignTestSupport.h"

#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerWindow.h"
#include "jucevelmoralib/src/tools/SoundDesign/TabUtils.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include <filesystem>
#include <functional>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::SoundDesignManager;
using Velmora::JuceVelmoraLib::Testing::SoundDesignLibrary;

namespace fs = std::filesystem;

namespace {

using Status = std::pair<std::string, int>;

class EndCounter : public ObserverSoundDesigner
{
public:
    void OnPresetSourceChanged() override {}
    void OnTaskEnded(int& /*ioTab*/) override { ++mEnds; }
    int mEnds = 0;
};

} // namespace

class TabUtilsTest : public SoundDesignLibrary
{
protected:
    struct Started
    {
        UtilityOperation mOperation;
        bool mOnWorker = false;
    };

    ~TabUtilsTest() override
    {
        mTab.reset();
        std::error_code error;
        for (const std::filesystem::path& folder : mWrittenFolders)
            std::filesystem::remove_all(folder, error);
    }

    TabUtils& Tab(bool inRecording = true)
    {
        if (mTab == nullptr)
        {
            mTab = std::make_unique<TabUtils>(Controller());
            if (inRecording)
                mTab->mStartOperation = [this](const UtilityOperation& inOperation, bool inOnWorker) {
                    mStarted.push_back({inOperation, inOnWorker});
                };
        }
        return *mTab;
    }

    // A preset of the pack with its own name and instrument, where the browser keeps it.
    std::string WriteAt(const std::string& inName, int32_t inKey)
    {
        PresetData preset = Clean(inName);
        preset.mId.mInstrumentKey = inKey;
        const std::string path = Write(preset);
        mWrittenFolders.push_back(std::filesystem::path(path).parent_path());
        return path;
    }

    void ListInResults(const std::vector<std::string>& inPaths)
    {
        Controller().SetScope(true, false, "Full Result List");
        mBrowser->GetModel()->mResultRows.clear();
        for (const std::string& path : inPaths)
        {
            ResultRow row;
            row.mFilePath = path;
            mBrowser->GetModel()->mResultRows.push_back(row);
        }
    }

    std::vector<Started> mStarted;
    std::unique_ptr<TabUtils> mTab;
    std::vector<std::filesystem::path> mWrittenFolders;
};

TEST_F(TabUtilsTest, EachControlStartsItsOperationWithTheValuesOfTheClick)
{
    TabUtils& tab = Tab();
    tab.mAffixField.setText("X ");
    tab.mParameterName.mTextField.setText("Cutoff", false);
    tab.mValueField.setText("0.5");
    tab.mInstrument.setSelectedId(21, juce::dontSendNotification);
    using Kind = UtilityOperationKind;
    struct Click
    {
        juce::Button* mButton;
        std::function<void()> mBefore;
        Kind mKind;
        bool mOnWorker;
        std::function<void(const UtilityOperation&)> mCheck;
    };
    const auto none = [] {};
    const auto macro = [](int inIndex, bool inSingle)
    {
        return [inIndex, inSingle](const UtilityOperation& inOperation)
        {
            EXPECT_EQ(inOperation.mMacroIndex, inIndex);
            EXPECT_EQ(inOperation.mSingle, inSingle);
        };
    };
    const std::vector<Click> clicks{
        {&tab.mAffixButton, none, Kind::AddOrRemoveNameAffix, true,
         [](const UtilityOperation& inOperation)
         {
             EXPECT_TRUE(inOperation.mPrefix);
             EXPECT_TRUE(inOperation.mAdd);
             EXPECT_EQ(inOperation.mAffix, "X ");
         }},
        {&tab.mAffixButton,
         [&]
         {
             tab.mAffixPosition.setSelectedId(2, juce::dontSendNotification);
             tab.mAffixAction.setSelectedId(2, juce::dontSendNotification);
         },
         Kind::AddOrRemoveNameAffix, true,
         [](const UtilityOperation& inOperation)
         {
             EXPECT_FALSE(inOperation.mPrefix);
             EXPECT_FALSE(inOperation.mAdd);
         }},
        {&tab.mFormatButton, none, Kind::FormatNameCase, true, {}},
        {&tab.mResetMacrosButtons[0], none, Kind::ResetMacros, false, macro(0, false)},
        {&tab.mResetMacrosButtons[3], none, Kind::ResetMacros, false, macro(2, true)},
        {&tab.mRenameMacrosButtons[0], none, Kind::RenameMacros, true, macro(0, false)},
        {&tab.mRenameMacrosButtons[4], none, Kind::RenameMacros, true, macro(3, true)},
        {&tab.mReformatButton, none, Kind::ReformatMacroNames, true, {}},
        {&tab.mInstrumentButton, none, Kind::SetInstrumentId, true,
         [](const UtilityOperation& inOperation)
         { EXPECT_EQ(inOperation.mInstrumentText, std::string(GetInstrumentInfo(20).mName)); }},
        {&tab.mGetSetButton, [&] { tab.mOperator.setSelectedId(4, juce::dontSendNotification); },
         Kind::FilterByParameter, true,
         [](const UtilityOperation& inOperation)
         {
             EXPECT_EQ(inOperation.mComparison, Greater);
             EXPECT_EQ(inOperation.mParameterName, "Cutoff");
             EXPECT_EQ(inOperation.mValueText, "0.5");
         }},
        {&tab.mGetSetButton, [&] { tab.mOperator.setSelectedId(3, juce::dontSendNotification); },
         Kind::FilterByParameter, true,
         [](const UtilityOperation& inOperation) { EXPECT_EQ(inOperation.mComparison, LessOrEqual); }},
        {&tab.mGetSetButton, [&] { tab.mOperator.setSelectedId(8, juce::dontSendNotification); },
         Kind::SetParameterValue, true,
         [](const UtilityOperation& inOperation) { EXPECT_EQ(inOperation.mOperatorText, "New"); }},
    };
    for (const Click& click : clicks)
    {
        click.mBefore();
        mStarted.clear();
        tab.buttonClicked(click.mButton);
        ASSERT_EQ(mStarted.size(), 1u) << click.mButton->getButtonText();
        EXPECT_EQ(mStarted.front().mOperation.mKind, click.mKind) << click.mButton->getButtonText();
        EXPECT_EQ(mStarted.front().mOnWorker, click.mOnWorker) << click.mButton->getButtonText();
        if (click.mCheck)
            click.mCheck(mStarted.front().mOperation);
    }
    // The texts were copied at the click: a later edit does not reach the started operation.
    tab.buttonClicked(&tab.mAffixButton);
    tab.mAffixField.setText("changed");
    EXPECT_EQ(mStarted.back().mOperation.mAffix, "X ");

    mStarted.clear();
    tab.mDesigners.setSelectedId(1, juce::dontSendNotification);
    tab.comboBoxChanged(&tab.mDesigners);
    ASSERT_EQ(mStarted.size(), 1u);
    EXPECT_EQ(mStarted.front().mOperation.mKind, Kind::FilterByDesigner);
    EXPECT_EQ(mStarted.front().mOperation.mDesignerText, "ALL");
}

TEST_F(TabUtilsTest, TheOperatorChoosesTheButtonAndTheValueRules)
{
    TabUtils& tab = Tab();
    EXPECT_EQ(tab.mGetSetButton.getButtonText(), "GET");
    tab.mValueField.insertTextAtCaret("0.5abc");
    EXPECT_EQ(tab.mValueField.getText(), "0.5");
    tab.mOperator.setSelectedId(8, juce::dontSendNotification);
    tab.comboBoxChanged(&tab.mOperator);
    EXPECT_EQ(tab.mGetSetButton.getButtonText(), "SET");
    tab.mValueField.insertTextAtCaret(" long text value");
    EXPECT_EQ(tab.mValueField.getText(), "0.5 long text value");
    tab.mOperator.setSelectedId(5, juce::dontSendNotification);
    tab.comboBoxChanged(&tab.mOperator);
    EXPECT_EQ(tab.mGetSetButton.getButtonText(), "GET");
    EXPECT_EQ(tab.mValueField.getText(), "0.5 long text value") << "the typed text stays";
    tab.mValueField.setText({});
    tab.mValueField.insertTextAtCaret("123456789012x");
    EXPECT_EQ(tab.mValueField.getText(), "1234567890");

    EndCounter ends;
    Controller().AddObserver(&ends);
    for (const auto& [value, accepted] : std::vector<std::pair<std::string, bool>>{
             {".", false}, {"", false}, {"1.2.3", false}, {"5.", true}, {"0.25", true}})
    {
        mStarted.clear();
        Controller().SetStatus("", kStatusSuccess);
        const int before = ends.mEnds;
        tab.mValueField.setText(value);
        tab.buttonClicked(&tab.mGetSetButton);
        EXPECT_EQ(mStarted.size(), accepted ? 1u : 0u) << value;
        if (!accepted)
        {
            EXPECT_EQ(Controller().GetStatus(), (Status{"Wrong value", 0})) << value;
            EXPECT_EQ(ends.mEnds, before + 1) << value;
        }
    }
    Controller().RemoveObserver(&ends);
}

TEST_F(TabUtilsTest, CheckDecidesWhetherThePresetsShareOneInstrument)
{
    TabUtils& tab = Tab();
    const std::string zero = WriteAt("Zero Pad", 0);
    const std::string first = WriteAt("First Pad", 13);
    const std::string second = WriteAt("Second Pad", 13);
    const std::string multiA = WriteAt("Multi A", 60);
    const std::string multiB = WriteAt("Multi B", 60);
    struct Case
    {
        std::vector<std::string> mPaths;
        bool mShared, mMulti;
        Status mStatus;
    };
    const Status shared{"All presets shared the same instrument", 1};
    const Status mixed{"All presets doesnt share the same instrument", 0};
    for (const Case& c : std::vector<Case>{{{zero, first, second}, true, false, shared},
                                           {{first, zero, second}, false, false, mixed},
                                           {{multiA, multiB}, true, true, shared},
                                           {{first, second}, true, false, shared},
                                           {{}, true, false, shared}})
    {
        ListInResults(c.mPaths);
        Controller().mMultiInstrument = !c.mMulti;
        tab.buttonClicked(&tab.mCheckButton);
        EXPECT_EQ(Controller().mSingleInstrument, c.mShared) << c.mPaths.size();
        EXPECT_EQ(Controller().mMultiInstrument, c.mMulti) << c.mPaths.size();
        EXPECT_EQ(Controller().GetStatus(), c.mStatus) << c.mPaths.size();
    }

    // A preset whose file cannot be read fails the check, naming it.
    const std::string copy = fs::path(second).replace_filename("Second Copy.preset").string();
    fs::copy_file(second, copy);
    fs::remove(second);
    ListInResults({first, copy});
    tab.buttonClicked(&tab.mCheckButton);
    EXPECT_FALSE(Controller().mSingleInstrument);
    EXPECT_FALSE(Controller().mMultiInstrument);
    EXPECT_TRUE(Controller().GetStatus().first.starts_with("Can't read preset ")) << Controller().GetStatus().first;
    EXPECT_EQ(Controller().GetStatus().second, 0);
}

// "Reset RL" runs the browser's query again: the rows an operation put in the list give way to the
// browser's own result.
TEST_F(TabUtilsTest, ResetRLShowsTheBrowsersOwnResultAgain)
{
    TabUtils& tab = Tab();
    WriteAt("Kept Pad", 13);
    const auto paths = [&]
    {
        std::vector<std::string> listed;
        for (const ResultRow& row : mBrowser->GetModel()->mResultRows)
            listed.push_back(row.mFilePath);
        return listed;
    };
    mBrowser->filterPresetList(true, false);
    const std::vector<std::string> own = paths();
    ListInResults({"/nowhere/Replaced.preset"});
    tab.buttonClicked(&tab.mRefreshButton);
    EXPECT_EQ(paths(), own);
}

TEST_F(TabUtilsTest, MacroResetRunsAtOnceOnlyWhileIdle)
{
    TabUtils& tab = Tab(false);
    EndCounter ends;
    Controller().AddObserver(&ends);
    Controller().SetScope(false, false, mPack + " none");
    Controller().mTaskState.store(Running);
    tab.buttonClicked(&tab.mResetMacrosButtons[3]);
    EXPECT_EQ(Controller().GetStatus(), (Status{kTaskRunningText, 2}));
    EXPECT_EQ(ends.mEnds, 0);
    Controller().mTaskState.store(Stopped);
    Controller().SetStatus("before", 1);
    tab.buttonClicked(&tab.mResetMacrosButtons[0]);
    EXPECT_EQ(Controller().GetStatus(), (Status{"before", 1}));
    Controller().mTaskState.store(Idle);
    tab.buttonClicked(&tab.mResetMacrosButtons[0]);
    EXPECT_EQ(Controller().GetStatus(), (Status{"Reset Macros Done", 1}));
    EXPECT_EQ(ends.mEnds, 1);
    EXPECT_EQ(Controller().mTaskState.load(), Finished);
    Controller().mTaskState.store(Idle);
    Controller().RemoveObserver(&ends);
}

// The instrument box starts with nothing chosen: SET then leaves every preset with its instrument.
TEST_F(TabUtilsTest, SetWithoutAChosenInstrumentChangesNoPreset)
{
    TabUtils& tab = Tab(false);
    const std::string path = WriteAt("Kept Pad", 13);
    Controller().SetScope(false, false, mPack);
    ASSERT_EQ(tab.mInstrument.getSelectedId(), 0);
    tab.buttonClicked(&tab.mInstrumentButton);
    ASSERT_TRUE(Velmora::Testing::PumpUntil([&] { return Controller().mTaskState.load() == Finished; },
                                            std::chrono::seconds(10)));
    EXPECT_EQ(Controller().GetStatus(), (Status{"Choose an instrument first", 0}));
    PresetData stored;
    ASSERT_TRUE(ReadPresetFile(path, stored, 0));
    EXPECT_EQ(stored.mId.mInstrumentKey, 13);
    EXPECT_TRUE(HasRow(path));
    Controller().mTaskState.store(Idle);
}

TEST_F(TabUtilsTest, HandlerFailuresBecomeTheStatus)
{
    Testing::SoundDesignPresetManager bare;
    SoundDesignerModeController lonely(bare, 13);
    lonely.SetSpellChecker(nullptr);
    TabUtils tab(lonely);
    EXPECT_EQ(lonely.GetStatus(), (Status{kNoBrowserText, 0})) << "no designers without a browser";
    for (juce::Button* button :
         std::initializer_list<juce::Button*>{&tab.mRefreshButton, &tab.mCheckButton, &tab.mGetSetButton})
    {
        lonely.SetStatus("", 1);
        EXPECT_NO_THROW(tab.buttonClicked(button)) << button->getButtonText();
        EXPECT_EQ(lonely.GetStatus(), (Status{kNoBrowserText, 0})) << button->getButtonText();
    }
    // A job failing on the worker ends with its text at level 0 too.
    tab.buttonClicked(&tab.mFormatButton);
    ASSERT_TRUE(
        Velmora::Testing::PumpUntil([&] { return lonely.mTaskState.load() == Finished; }, std::chrono::seconds(10)));
    EXPECT_EQ(lonely.GetStatus(), (Status{kNoBrowserText, 0}));
}

TEST_F(TabUtilsTest, ListsAndLayout)
{
    for (const auto& [name, designer] : std::vector<std::pair<std::string, std::string>>{
             {"Pad A", "bob"}, {"Pad B", "Zed"}, {"Pad C", "Ann Smith"}, {"Pad D", "bob"}})
    {
        PresetData preset = Clean(name);
        preset.mId.mSoundDesigner = designer;
        Write(preset);
    }
    TabUtils& tab = Tab();
    std::vector<std::string> designers;
    for (int i = 0; i < tab.mDesigners.getNumItems(); ++i)
        designers.push_back(tab.mDesigners.getItemText(i).toStdString());
    ASSERT_FALSE(designers.empty());
    EXPECT_EQ(designers.front(), "ALL");
    EXPECT_EQ(tab.mDesigners.getItemId(1), 2);
    EXPECT_EQ(tab.mDesigners.getSelectedId(), 0);
    std::vector<std::string> ours;
    for (const std::string& designer : designers)
        if (designer == "bob" || designer == "Zed" || designer == "Ann Smith")
            ours.push_back(designer);
    EXPECT_EQ(ours, (std::vector<std::string>{"Ann Smith", "Zed", "bob"}));

    EXPECT_EQ(tab.mParameterName.mPartFilter, 0) << "every part's parameters";
    EXPECT_EQ(tab.mInstrument.getSelectedId(), 0);
    EXPECT_EQ(tab.mInstrument.getTextWhenNothingSelected(), "Instrument");
    for (int i = 0; i < tab.mInstrument.getNumItems(); ++i)
    {
        const int id = tab.mInstrument.getItemId(i);
        EXPECT_LT(id, static_cast<int>(kInstrumentCount)) << "the last entry is left out";
        EXPECT_EQ(tab.mInstrument.getItemText(i).toStdString(),
                  std::string(InstrumentTable[static_cast<size_t>(id - 1)].mName));
    }
    if (!IsEffectInstrument(13))
    {
        EXPECT_FALSE(tab.HasVariationRow());
        EXPECT_FALSE(tab.mVariationLabel.isVisible());
    }

    tab.setSize(640, 320);
    EXPECT_EQ(tab.mAffixField.getBounds(), juce::Rectangle<int>(128, 0, 192, 10));
    EXPECT_EQ(tab.mAffixButton.getBounds(), juce::Rectangle<int>(576, 0, 64, 10));
    EXPECT_EQ(tab.mInstrument.getBounds(), juce::Rectangle<int>(320, 40, 256, 10));
    EXPECT_EQ(tab.mResetMacrosButtons[3].getBounds(), juce::Rectangle<int>(256, 80, 32, 10));
    EXPECT_EQ(tab.mReformatButton.getBounds(), juce::Rectangle<int>(352, 100, 96, 10));
    EXPECT_EQ(tab.mParameterLabel.getBounds(), juce::Rectangle<int>(0, 120, 640, 14));
    EXPECT_EQ(tab.mRefreshButton.getBounds(), juce::Rectangle<int>(512, 134, 64, 10));
    EXPECT_EQ(tab.mDesigners.getBounds(), juce::Rectangle<int>(128, 194, 128, 10));
}

TEST_F(TabUtilsTest, AProductWithHiddenVariationsGetsTheVariationRow)
{
    const uint32_t effect = Testing::HiddenVariationsEffect();
    ASSERT_NE(effect, 0u);
    SoundDesignerModeController controller(mManager, static_cast<int32_t>(effect));
    TabUtils tab(controller);
    std::vector<UtilityOperation> started;
    tab.mStartOperation = [&](const UtilityOperation& inOperation, bool inOnWorker)
    {
        EXPECT_TRUE(inOnWorker);
        started.push_back(inOperation);
    };
    ASSERT_TRUE(tab.HasVariationRow());
    const auto names = FindInstrumentVariations(effect)->mVariationNames;
    ASSERT_EQ(tab.mVariation.getNumItems(), static_cast<int>(names.size()));
    for (int i = 0; i < tab.mVariation.getNumItems(); ++i)
        EXPECT_EQ(tab.mVariation.getItemText(i).toStdString(), std::string(names[static_cast<size_t>(i)]));
    tab.mVariation.setSelectedItemIndex(static_cast<int>(names.size()) - 1, juce::dontSendNotification);
    tab.buttonClicked(&tab.mVariationButton);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started.front().mKind, UtilityOperationKind::ConvertToVariation);
    EXPECT_EQ(started.front().mVariationText, std::string(names.back()));

    // The product's own key (an instrument) has no such row.
    EXPECT_FALSE(Tab().HasVariationRow());
}

TEST_F(TabUtilsTest, TheWindowShowsItAsItsSecondTab)
{
    SoundDesignerWindow window(mManager, true, 1920.0f, 1080.0f);
    window.Build();
    SoundDesignManager::Tab& tabs = *window.GetTabs();
    EXPECT_EQ(tabs.getTabNames()[1], "Utilities");
    EXPECT_NE(dynamic_cast<TabUtils*>(tabs.getTabContentComponent(1)), nullptr);
}

TEST_F(TabUtilsTest, Picture)
{
    TabUtils& tab = Tab();
    tab.setSize(640, 480);
    tab.mAffixField.setText("X ");
    tab.mValueField.setText("0.5");
    EXPECT_TRUE(Velmora::Testing::ComponentMatchesReferencePicture(tab, "sounddesign-utilities-tab"));
}
