#include "jucevelmoralib/tests/core/SoundDesignTestSupport.h"

#include "jucevelmoralib/src/tools/SoundDesign/TypeaheadEditor.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::SoundDesignManager;
using Velmora::JuceVelmoraLib::Testing::SoundDesignLibrary;

namespace {

juce::MouseEvent PressOn(juce::Component& ioComponent)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &ioComponent, &ioComponent, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(),
                            1, false);
}

} // namespace

// The popup is a window of its own: these tests hold the desktop.
class TypeaheadEditorTest : public SoundDesignLibrary
{
protected:
    TypeaheadEditorTest()
    {
        mEditor = std::make_unique<TypeaheadEditor>(Controller());
        mEditor->mIsForeground = [] { return true; };
        mEditor->setBounds(10, 20, 100, 24);
    }
    ~TypeaheadEditorTest() override
    {
        mEditor.reset();
        Velmora::Testing::RunPostedMessages();
    }

    // What typing does: the text changes and the list follows (the field tells its listener later).
    void Type(const std::string& inText)
    {
        mEditor->mTextField.setText(inText, false);
        mEditor->textEditorTextChanged(mEditor->mTextField);
    }

    std::vector<std::string> Rows() const
    {
        return mEditor->mPopup != nullptr ? mEditor->mPopup->mItems : std::vector<std::string>();
    }

    Velmora::Testing::DesktopLock mDesktop;
    std::unique_ptr<TypeaheadEditor> mEditor;
};

TEST_F(TypeaheadEditorTest, TypingOffersEveryNameHoldingTheTextInAnyCase)
{
    mManager.mParamNames = {"Filter Cutoff", "Resonance", "cutoff_fine", "LowCut", "Drive"};
    Controller().mSingleInstrument = true;
    TypeaheadEditor& editor = *mEditor;
    editor.mouseDown(PressOn(editor.mTextField));
    EXPECT_EQ(Controller().GetStatus(), (std::pair<std::string, int>{"Retrieving parameters", 2}));
    EXPECT_EQ(editor.mCandidates, mManager.mParamNames);
    EXPECT_EQ(Rows(), mManager.mParamNames) << "an empty field offers every candidate";
    ASSERT_TRUE(editor.IsPopupOpen());
    EXPECT_TRUE(editor.mPopup->isOnDesktop());
    EXPECT_TRUE(editor.isTimerRunning());

    Type("CUT");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Filter Cutoff", "cutoff_fine", "LowCut"}));
    const juce::Point<int> origin = editor.getScreenPosition();
    const int rowHeight = editor.mPopup->mList.getRowHeight();
    EXPECT_EQ(editor.mPopup->getBounds(), juce::Rectangle<int>(origin.x, origin.y + 24, 250, rowHeight * 3));

    // Down moves into the list; other keys stay with the field.
    EXPECT_TRUE(editor.keyPressed(juce::KeyPress(juce::KeyPress::downKey), &editor.mTextField));
    EXPECT_EQ(editor.mPopup->mList.getSelectedRow(), 0);
    EXPECT_FALSE(editor.keyPressed(juce::KeyPress(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0),
                                   &editor.mTextField));
    EXPECT_FALSE(editor.keyPressed(juce::KeyPress('a', 0, 'a'), &editor.mTextField));
    // A letter typed while the list has the focus edits the text and refilters.
    EXPECT_TRUE(editor.keyPressed(juce::KeyPress('o', 0, 'o'), editor.mPopup.get()));
    EXPECT_EQ(editor.GetText(), "CUTo");
    editor.stopTimer();
    Velmora::Testing::RunPostedMessages();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Filter Cutoff", "cutoff_fine"}));

    Type("zzz");
    EXPECT_FALSE(editor.IsPopupOpen()) << "no match closes the list";
    EXPECT_FALSE(editor.isTimerRunning());
    EXPECT_TRUE(editor.keyPressed(juce::KeyPress(juce::KeyPress::downKey), &editor.mTextField));

    // A chosen entry becomes the text without opening the list again.
    Type("fine");
    ASSERT_TRUE(editor.IsPopupOpen());
    editor.mPopup->listBoxItemClicked(0, PressOn(editor.mPopup->mList));
    EXPECT_EQ(editor.GetText(), "cutoff_fine");
    EXPECT_FALSE(editor.IsPopupOpen());
    Velmora::Testing::RunPostedMessages();

    // A press elsewhere, or the application going to the back, closes the list.
    Type("");
    ASSERT_TRUE(editor.IsPopupOpen());
    juce::Component elsewhere;
    editor.mouseDown(PressOn(elsewhere));
    EXPECT_FALSE(editor.IsPopupOpen());
    Type("Drive");
    ASSERT_TRUE(editor.IsPopupOpen());
    editor.mIsForeground = [] { return false; };
    editor.timerCallback();
    EXPECT_FALSE(editor.IsPopupOpen());
    EXPECT_FALSE(editor.isTimerRunning());
}

TEST_F(TypeaheadEditorTest, PressesBeforeACheckAddTheHint)
{
    mManager.mParamNames = {"Cutoff"};
    TypeaheadEditor& editor = *mEditor;
    for (int i = 0; i < 3; ++i)
        editor.mouseDown(PressOn(editor.mTextField));
    EXPECT_EQ(editor.mCandidates, std::vector<std::string>(3, TypeaheadEditor::kHintText));
    EXPECT_EQ(Controller().GetStatus(), (std::pair<std::string, int>{TypeaheadEditor::kHintText, 0}));
    Type("CHECK");
    ASSERT_EQ(Rows().size(), 3u);
    editor.mPopup->listBoxItemClicked(1, PressOn(editor.mPopup->mList));
    EXPECT_EQ(editor.GetText(), "CHECK") << "the hint is not taken by a click";
    ASSERT_TRUE(editor.IsPopupOpen());
    editor.mPopup->returnKeyPressed(2);
    EXPECT_EQ(editor.GetText(), TypeaheadEditor::kHintText);

    // The check passed: the next press replaces the whole list.
    Controller().mSingleInstrument = true;
    editor.mTextField.setText("", false);
    editor.mouseDown(PressOn(editor.mTextField));
    EXPECT_EQ(editor.mCandidates, std::vector<std::string>{"Cutoff"});
}

TEST_F(TypeaheadEditorTest, AJobEndOnTheUtilitiesTabLoadsTheFirstPresetToProcess)
{
    const std::string path = Write(Clean("Alpha Pad"));
    Write(Clean("Beta Pad"));
    TypeaheadEditor& editor = *mEditor;
    int tab = 2;
    Controller().mSingleInstrument = true;
    editor.OnTaskEnded(tab);
    EXPECT_TRUE(mBrowser->mLoads.empty()) << "another tab's job loads nothing";
    tab = 1;
    Controller().mSingleInstrument = false;
    editor.OnTaskEnded(tab);
    EXPECT_TRUE(mBrowser->mLoads.empty()) << "not before a check";
    Controller().mSingleInstrument = true;
    editor.OnTaskEnded(tab);
    EXPECT_EQ(mBrowser->mLoads, std::vector<std::string>{path});
    mManager.mCurrentPresetId.mName = "Alpha Pad";
    editor.OnTaskEnded(tab);
    EXPECT_EQ(mBrowser->mLoads.size(), 1u) << "the current preset is not loaded again";

    Testing::SoundDesignPresetManager bare;
    SoundDesignerModeController lonely(bare, 13);
    lonely.mSingleInstrument = true;
    TypeaheadEditor orphan(lonely);
    EXPECT_NO_THROW(orphan.OnTaskEnded(tab));
    EXPECT_EQ(lonely.GetStatus(), (std::pair<std::string, int>{kNoBrowserText, 0}));
}
