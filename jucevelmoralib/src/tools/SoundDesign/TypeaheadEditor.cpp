#include "jucevelmoralib/src/tools/SoundDesign/TypeaheadEditor.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/stlutils/utils.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

TypeaheadPopupMenu::TypeaheadPopupMenu(std::string inHintText) : mList({}, this), mHintText(std::move(inHintText))
{
    mList.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(mList);
}

TypeaheadPopupMenu::~TypeaheadPopupMenu()
{
    mList.setModel(nullptr);
}

void TypeaheadPopupMenu::resized()
{
    mList.setBounds(getLocalBounds());
}

void TypeaheadPopupMenu::paintListBoxItem(int inRow, juce::Graphics& ioGraphics, int inWidth, int inHeight,
                                          bool inSelected)
{
    if (inRow < 0 || static_cast<size_t>(inRow) >= mItems.size())
        return;
    ioGraphics.fillAll(inSelected ? juce::Colours::white : juce::Colours::black);
    ioGraphics.setColour(inSelected ? juce::Colours::black : juce::Colours::white);
    ioGraphics.drawText(ToJuceText(mItems[static_cast<size_t>(inRow)]), 0, 0, inWidth, inHeight,
                        juce::Justification::left, true);
}

void TypeaheadPopupMenu::listBoxItemClicked(int inRow, const juce::MouseEvent& /*inEvent*/)
{
    if (!mChooseCallback || inRow < 0 || static_cast<size_t>(inRow) >= mItems.size())
        return;
    // The hint is no parameter name.
    if (const std::string item = mItems[static_cast<size_t>(inRow)]; item != mHintText)
        mChooseCallback(item);
}

void TypeaheadPopupMenu::returnKeyPressed(int inLastRowSelected)
{
    if (mChooseCallback && inLastRowSelected >= 0 && static_cast<size_t>(inLastRowSelected) < mItems.size())
        mChooseCallback(mItems[static_cast<size_t>(inLastRowSelected)]);
}

void TypeaheadPopupMenu::SetItems(std::vector<std::string> inItems)
{
    mItems = std::move(inItems);
    mList.updateContent();
    mList.repaint();
}

TypeaheadEditor::TypeaheadEditor(SoundDesignerModeController& inController)
    : mIsForeground([] { return juce::Process::isForegroundProcess(); }), mController(inController)
{
    addAndMakeVisible(mTextField);
    mTextField.addListener(this);
    mTextField.addMouseListener(this, true);
    mTextField.addKeyListener(this);
    mTextField.setTextToShowWhenEmpty("Parameters", juce::Colours::white);
    mController.AddObserver(this);
}

TypeaheadEditor::~TypeaheadEditor()
{
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    mController.RemoveObserver(this);
    mTextField.removeMouseListener(this);
    mTextField.removeKeyListener(this);
    mTextField.removeListener(this);
    mPopup.reset();
    mClosedPopups.clear();
}

void TypeaheadEditor::DropPopup()
{
    if (mPopup == nullptr)
        return;
    // Often called from inside the popup's own mouse or list callbacks: it is hidden now and deleted
    // once they have returned.
    mPopup->setVisible(false);
    mClosedPopups.push_back(std::move(mPopup));
    juce::MessageManager::callAsync(
        [editor = juce::Component::SafePointer<TypeaheadEditor>(this)]
        {
            if (editor != nullptr)
                editor->mClosedPopups.clear();
        });
}

void TypeaheadEditor::ClosePopup()
{
    DropPopup();
    stopTimer();
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
}

void TypeaheadEditor::Choose(std::string inItem)
{
    mTextField.setText(ToJuceText(inItem), false);
    DropPopup();
}

void TypeaheadEditor::resized()
{
    mTextField.setBounds(getLocalBounds());
}

void TypeaheadEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    if (mController.mSingleInstrument)
    {
        mController.SetStatus("Retrieving parameters", kStatusNotice);
        mCandidates.clear();
        const IPresetManager& manager = mController.GetPresetManager();
        for (const uint32_t id : manager.GetParamIds(mPartFilter, 0))
            mCandidates.push_back(manager.GetParamName(id));
        ShowMenu();
    }
    else
    {
        mCandidates.push_back(mHintText);
        mController.SetStatus(mHintText, kStatusError);
        mController.RefreshInfoBar();
    }
    // A press inside the field keeps the list; anywhere else closes it.
    if (!isParentOf(inEvent.eventComponent))
        ClosePopup();
}

void TypeaheadEditor::textEditorTextChanged(juce::TextEditor& /*inEditor*/)
{
    ShowMenu();
}

void TypeaheadEditor::ShowMenu()
{
    mMatches.clear();
    const std::string typed = ToLowerCopy(GetText());
    for (const std::string& candidate : mCandidates)
        if (typed.empty() || ToLowerCopy(candidate).find(typed) != std::string::npos)
            mMatches.push_back(candidate);
    if (mMatches.empty())
    {
        ClosePopup();
        return;
    }
    if (mPopup == nullptr)
    {
        mPopup = std::make_unique<TypeaheadPopupMenu>(mHintText);
        mPopup->setAlwaysOnTop(true);
        mPopup->setOpaque(true);
        mPopup->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        mPopup->setVisible(true);
        mPopup->mChooseCallback = [this](std::string inItem) { Choose(std::move(inItem)); };
        mPopup->addKeyListener(this);
        juce::Desktop::getInstance().addGlobalMouseListener(this);
        startTimer(kTimerMs);
    }
    const juce::Point<int> origin = getScreenPosition();
    const int rows = static_cast<int>(std::min(mMatches.size(), kMaxVisibleRows));
    mPopup->setBounds(origin.x, origin.y + getHeight(), static_cast<int>(getWidth() * 2.5),
                      mPopup->mList.getRowHeight() * rows);
    mPopup->SetItems(mMatches);
}

bool TypeaheadEditor::keyPressed(const juce::KeyPress& inKey, juce::Component* inOrigin)
{
    if (inOrigin == &mTextField)
    {
        const juce::ModifierKeys modifiers = inKey.getModifiers();
        if (inKey.getKeyCode() != juce::KeyPress::downKey || modifiers.isShiftDown() || modifiers.isCtrlDown() ||
            modifiers.isAltDown() || modifiers.isCommandDown())
            return false;
        if (mPopup != nullptr)
        {
            mPopup->toFront(true);
            mPopup->mList.grabKeyboardFocus();
            mPopup->mList.selectRow(0);
        }
        return true;
    }
    if (mPopup != nullptr && inOrigin == mPopup.get())
    {
        // Typing while the list has the focus goes on editing the text.
        mTextField.toFront(true);
        return mTextField.keyPressed(inKey);
    }
    return false;
}

void TypeaheadEditor::focusLost(FocusChangeType /*inCause*/)
{
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (mPopup != nullptr && focused != mPopup.get() && !mPopup->isParentOf(focused))
        DropPopup();
}

void TypeaheadEditor::timerCallback()
{
    if (!mIsForeground())
    {
        ClosePopup();
        return;
    }
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == this || isParentOf(focused))
        return;
    if (mPopup != nullptr && (focused == mPopup.get() || mPopup->isParentOf(focused)))
        return;
    ClosePopup();
}

void TypeaheadEditor::OnTaskEnded(int& ioCurrentTab)
{
    if (ioCurrentTab != 1 || !mController.mSingleInstrument)
        return;
    // Called from the info bar's timer: a missing browser is said, not thrown into JUCE.
    try
    {
        const std::vector<PresetDataId> presets = mController.GetWorkingSet();
        if (presets.empty())
            return;
        IPresetManager& manager = mController.GetPresetManager();
        PresetBrowserController* browser = manager.GetPresetBrowserController();
        const std::string path = browser->GetPresetFilePath(presets.front(), true);
        if (manager.mCurrentPresetId.mName == presets.front().mName)
            return;
        browser->LoadPresetFromPath(false, 0, path, 3, 0);
    }
    catch (const std::exception& inError)
    {
        mController.SetStatus(inError.what(), kStatusError);
        mController.RefreshInfoBar();
    }
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
