#include "jucevelmoralib/src/presets/PresetBrowser/SmartSearchBarPresetBrowser.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/PresetBrowser/ActiveFiltersComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SearchResultDialog.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CLog.h"

namespace Velmora::JuceVelmoraLib {

namespace {

bool HasModifier(const juce::KeyPress& inKey)
{
    return inKey.getModifiers().isAnyModifierKeyDown();
}

} // namespace

std::unique_ptr<SmartSearchBarPresetBrowser> SmartSearchBarPresetBrowser::Create(const XmlNode& inNode,
                                                                                 const std::string& inName,
                                                                                 IPresetManager& ioManager,
                                                                                 DeclarativeUI::SShared& ioShared)
{
    STextBoxAttribute attributes = GetTextBoxAttribute(inNode, ioShared);
    attributes.mEditable = true;
    PresetBrowserController& browser = RequireBrowserController(ioManager);
    auto bar = std::make_unique<SmartSearchBarPresetBrowser>(inName, attributes, ioShared.GetRootView(), browser);
    const WidgetAttributeReader reader(inNode, ioShared);
    bar->SetRefreshDelay(XMLUtils::GetIntAttribute("refresh-delay", &inNode, reader.GetStyle(), 400,
                                                   ioShared.GetDoubleConstants(), XMLUtils::kNoIntMaximum));
    return bar;
}

SmartSearchBarPresetBrowser::SmartSearchBarPresetBrowser(const std::string& inName,
                                                         const STextBoxAttribute& inAttributes,
                                                         juce::Component* inDialogParent,
                                                         PresetBrowserController& ioBrowser)
    : SmartSearchBar(inName, inAttributes), mDialogParent(inDialogParent), mBrowser(ioBrowser)
{
}

bool SmartSearchBarPresetBrowser::RegisterSignalImpl(const std::string& inName)
{
    if (inName == "FilterValidatedVoid")
        RegisterSignal(inName, DeclarativeUI::e_void_void, &mFilterValidatedVoid);
    else if (inName == "FilterValidated")
        RegisterSignal(inName, DeclarativeUI::e_void_int, &mFilterValidated);
    else if (inName == "DeleteKeyPressed")
        RegisterSignal(inName, DeclarativeUI::e_void_void, &mDeleteKeyPressed);
    else
        return SmartSearchBar::RegisterSignalImpl(inName);
    return true;
}

void SmartSearchBarPresetBrowser::Attach(SearchResultDialog* inDialog, ActiveFiltersComponent* inStrip)
{
    mDialog = inDialog;
    mStrip = inStrip;
    if (mDialog != nullptr)
        mDialog->SetSearchBar(this);
}

void SmartSearchBarPresetBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    auto& dialog =
        DeclarativeUI::GetRequiredComponentAs<SearchResultDialog>(ioShared, SearchResultDialog::kComponentName);
    Attach(&dialog, dynamic_cast<ActiveFiltersComponent*>(mBrowser.GetActiveFilters().GetView()));
    if (mDialogParent != nullptr)
        mDialogParent->addChildComponent(dialog);
    SmartComponent::LayoutChildren();
}

std::string SmartSearchBarPresetBrowser::DescribeFilters() const
{
    return DescribeActiveFilters(mStrip);
}

void SmartSearchBarPresetBrowser::HideDialog()
{
    if (mDialog != nullptr)
        mDialog->HideDialog();
}

void SmartSearchBarPresetBrowser::mouseDown(const juce::MouseEvent& inEvent)
{
    mSuggestionsDismissed = false;
    if (!GetShownText().empty())
        ShowResultsUnderField(GetShownText());
    TextBox::mouseDown(inEvent);
}

void SmartSearchBarPresetBrowser::RefreshSearch()
{
    const std::string text = GetShownText();
    if (text.empty() || mDialog == nullptr || mSuggestionsDismissed)
    {
        HideDialog();
        return;
    }
    ShowResultsUnderField(text);
}

void SmartSearchBarPresetBrowser::ShowResultsUnderField(const std::string& inText)
{
    if (mDialog == nullptr)
        return;
    const juce::Point<int> corner = mDialogParent != nullptr
                                        ? mDialogParent->getLocalPoint(this, juce::Point<int>(0, getHeight()))
                                        : getBounds().getBottomLeft();
    mDialog->ShowResults(inText, corner.x, corner.y, getWidth());
}

void SmartSearchBarPresetBrowser::EmitValidated()
{
    mFilterValidated(1);
    mFilterValidated(0);
    mFilterValidatedVoid();
}

void SmartSearchBarPresetBrowser::LoadFirstResult()
{
    mBrowser.SelectFirstResultAndLoad();
    if (IPresetBrowserView* view = mBrowser.GetBrowserView(); view != nullptr && view->HasResultList())
        view->FocusFirstResultRow();
}

void SmartSearchBarPresetBrowser::ValidateSearch()
{
    if (mDialog != nullptr && mDialog->IsShown())
    {
        if (mDialog->IsHighlightActive())
        {
            if (SearchResultComponent* item = mDialog->GetHighlightedItem())
            {
                ApplySuggestion(*item);
                LoadFirstResult();
            }
            return;
        }
        HideDialog();
    }
    EmitValidated();
    LoadFirstResult();
}

void SmartSearchBarPresetBrowser::ApplySuggestion(SearchResultComponent& ioItem)
{
    // The tile dies with the next search: keep what is needed of it.
    const SearchSuggestion suggestion = ioItem.GetSuggestion();
    if (mDialog != nullptr)
    {
        mDialog->SetHighlight(true, -1);
        mDialog->RefreshItemColours();
        mDialog->HideDialog();
    }
    EmitValidated();
    ApplySearchSuggestion(mBrowser, suggestion);
    SetTextBoxText("");
    EmitIsEmpty(1);
    timerCallback(kRefreshTimer);
}

void SmartSearchBarPresetBrowser::UpdateEditorTitle()
{
    const std::string text = GetShownText();
    std::string title = "Search editor, " + DescribeFilters();
    if (text.empty())
        title += " Type in to search presets then press Enter to apply filter, use arrow keys to select filters or "
                 "tab to exit the editor. ";
    else
        title += " Press Enter to filter by current name : " + text +
                 ", type in to change it, use arrow keys to select filters or tab to exit the editor. ";
    SetEditorTitle(ToJuceText(title));
}

void SmartSearchBarPresetBrowser::focusGained(FocusChangeType inCause)
{
    HideDialog();
    const juce::String title = ToJuceText("Preset Searchbar : " + DescribeFilters());
    setTitle(title);
    setDescription({});
    setHelpText({});
    UpdateEditorTitle();
    // Gaining the focus does not start editing by itself: Return does.
    SmartComponent::focusGained(inCause);
}

void SmartSearchBarPresetBrowser::focusLost(FocusChangeType inCause)
{
    // The listeners are not told, but the field holds the keys no more: kept as their holder, it
    // would take them back from the next control given them.
    SettleKeysOnFocusLost(inCause);
    if (EditorHasFocus())
        RefreshSearch();
}

void SmartSearchBarPresetBrowser::focusOfChildComponentChanged(FocusChangeType inCause)
{
    // A press on another control (a row of the list) takes the focus before its click ends, and the
    // text box's click outside never comes: the suggestions close once the focus has left the field
    // for anything but them.
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool inDialog = mDialog != nullptr && (focused == mDialog || mDialog->isParentOf(focused));
    if (focused != nullptr && focused != this && !isParentOf(focused) && !inDialog)
        HideDialog();
    SmartSearchBar::focusOfChildComponentChanged(inCause);
}

void SmartSearchBarPresetBrowser::textEditorEscapeKeyPressed(juce::TextEditor& inEditor)
{
    mSuggestionsDismissed = true;
    HideDialog();
    StartEditing();
    TextBox::textEditorEscapeKeyPressed(inEditor);
}

void SmartSearchBarPresetBrowser::textEditorTextChanged(juce::TextEditor& inEditor)
{
    mSuggestionsDismissed = false;
    SmartSearchBar::textEditorTextChanged(inEditor);
}

void SmartSearchBarPresetBrowser::SetValidateOnFocusLost(bool inValidate)
{
    if (inValidate)
        HideDialog();
    SmartSearchBar::SetValidateOnFocusLost(inValidate);
}

void SmartSearchBarPresetBrowser::HandOverToStrip(bool inLeft)
{
    if (mStrip != nullptr && mStrip->GetItemCount() > 0)
        mStrip->FocusFirstOrLastItem(!inLeft);
    else
        mBrowser.Announce("No active filter");
}

bool SmartSearchBarPresetBrowser::keyPressed(const juce::KeyPress& inKey, juce::Component* /*inOrigin*/)
{
    const IPresetBrowserView* view = mBrowser.GetBrowserView();
    if (mDialog == nullptr || view == nullptr || !view->HasResultList())
    {
        VLOG("gui", CLog::kError, "Missing components in SmartSearchBarPresetBrowser::keyPressed.");
        return false;
    }
    const int code = inKey.getKeyCode();
    const bool modifier = HasModifier(inKey);
    juce::TextEditor* editor = GetLiveEditor();
    const bool inEditor = editor != nullptr && editor->hasKeyboardFocus(true);
    if (!inEditor)
    {
        if (code == juce::KeyPress::returnKey && !modifier)
        {
            StartEditing();
            return true;
        }
        if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
        {
            mDeleteKeyPressed();
            return true;
        }
        if ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) && !modifier)
        {
            HandOverToStrip(code == juce::KeyPress::leftKey);
            return true;
        }
    }
    else
    {
        const int caret = editor->getCaretPosition();
        const int length = editor->getTotalNumChars();
        if (!modifier && ((code == juce::KeyPress::leftKey && caret == 0) ||
                          (code == juce::KeyPress::rightKey && caret >= length - 1)))
            HandOverToStrip(code == juce::KeyPress::leftKey);
        if (code == juce::KeyPress::tabKey)
        {
            editor->giveAwayKeyboardFocus();
            GrabFocusIfShowing(*this);
            return true;
        }
    }
    if (!modifier)
    {
        if (code == juce::KeyPress::escapeKey && mDialog->IsShown())
        {
            mSuggestionsDismissed = true;
            HideDialog();
            StartEditing();
            return true;
        }
        if (code == juce::KeyPress::upKey)
            return true;
        if (code == juce::KeyPress::downKey)
        {
            if (mDialog->IsShown())
                mDialog->MoveHighlightDown();
            else if (inEditor)
                mBrowser.Announce("No filter found");
            return true;
        }
    }
    return SmartComponent::keyPressed(inKey);
}

} // namespace Velmora::JuceVelmoraLib
