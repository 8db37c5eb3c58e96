#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr uint64_t kLargestShown = 4294967295u;
const juce::Colour kTransparentBlack(0x00000000u);

} // namespace

juce::String TextBox::RemoveCharactersFilter::filterNewText(juce::TextEditor& inEditor, const juce::String& inNewInput)
{
    juce::String kept = inNewInput.removeCharacters(mCharacters);
    if (mMaxLength <= 0)
        return kept;
    const int room = mMaxLength - (inEditor.getTotalNumChars() - inEditor.getHighlightedRegion().getLength());
    return room <= 0 ? juce::String() : kept.substring(0, room);
}

std::optional<uint32_t> TextBox::ParseNumber(const std::string& inText, bool inHexadecimal, const char* inOperation)
{
    // As strtoull reads it: the number the text starts with ("42abc" is 42, "0x" is 0), blanks and,
    // in base 16, a "0x" prefix first.
    const CReading<unsigned long long> read = CNumber<unsigned long long>::Strto(inText, inHexadecimal ? 16 : 10);
    const unsigned long long value = read.mValue;
    if (read.Error() == NumberTextError::kNotANumber)
    {
        // Located at the operation that read the text, not at this helper.
        CLog& log = CLog::GetInstance();
        if (log.IsEnabled("gui", CLog::kError))
            log.LogWithLocation("gui", CLog::kError, __FILE__, __LINE__, inOperation,
                                "the text entered in textbox is non ", inHexadecimal ? "hexa" : "",
                                "decimal : ", inText);
        return std::nullopt;
    }
    if (read.Error() == NumberTextError::kOutOfRange)
    {
        VLOG("gui", CLog::kWarning, "the integer entered in textbox is too big : ", inText, ".");
        return static_cast<uint32_t>(kLargestShown);
    }
    return static_cast<uint32_t>(std::min<unsigned long long>(value, kLargestShown));
}

std::string TextBox::FormatNumber(uint64_t inValue, bool inHexadecimal)
{
    if (!inHexadecimal)
        return std::to_string(inValue);
    char digits[24];
    std::snprintf(digits, sizeof(digits), "0x%llx", static_cast<unsigned long long>(inValue));
    return digits;
}

std::string TextBox::ConvertNumberText(const std::string& inText, bool inHexadecimal, const char* inOperation)
{
    const auto value = ParseNumber(inText, inHexadecimal, inOperation);
    return value ? FormatNumber(*value, inHexadecimal) : std::string();
}

TextBox::TextBox(const std::string& inName, const STextBoxAttribute& inAttributes)
    : SmartComponent(inName),
      mDataType(inAttributes.mDataType),
      mEmptyText(inAttributes.mEmptyText),
      mForceEmptyText(inAttributes.mForceEmptyText)
{
    mEditorName = DeclarativeUI::ToJuceText(inName + " TextEditor");
    SetPaintsOwnDisabledLook();
    mBackgroundColour = GetBackground().GetColour();

    mNotificationsOn = false;
    if (!inAttributes.mEditable)
    {
        CommitEditorText();
        SetEditing(false);
    }
    mNotificationsOn = true;
    mEditable = inAttributes.mEditable;
    enablementChanged();

    const int maxLength = std::max(inAttributes.mMaxLength, 0);
    switch (mDataType)
    {
    case kFileName:
        SetEditorInputFilter(std::make_unique<RemoveCharactersFilter>("\\/:*?\"<>|", maxLength));
        break;
    case kLimitedString:
        SetInputRestrictions(maxLength, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'");
        break;
    case kDecimal:
        SetInputRestrictions(maxLength, "0123456789");
        break;
    case kHexadecimal:
        SetInputRestrictions(maxLength, "0123456789ABCDEFabcdefx");
        break;
    default:
        SetInputRestrictions(maxLength, {});
        break;
    }
    mPasswordChar = inAttributes.mPasswordChar;
    for (const int id : {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                         juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId})
        SetEditorColour(id, kTransparentBlack);
    mShowScrollBar = inAttributes.mShowScrollBar;
    mScrollBarWidth = inAttributes.mScrollBarWidth;

    GetBackground().SetColour(juce::Colours::black);
    SetTextColour(juce::Colours::white);
    GetBorderPart().SetColour(juce::Colours::white);

    if (inAttributes.mHighlightColour)
        SetEditorColour(juce::TextEditor::highlightColourId, *inAttributes.mHighlightColour);
    if (inAttributes.mHighlightedTextColour)
        SetEditorColour(juce::TextEditor::highlightedTextColourId, *inAttributes.mHighlightedTextColour);
    mFocusedBorderColour = inAttributes.mFocusedBorderColour;
    mHideEditorIfNotFocused = inAttributes.mHideEditorIfNotFocused;
    mMultiline = inAttributes.mMultiline;
    mReturnStartsNewLine = inAttributes.mReturnStartsNewLine;

    SetEditing(false);
    mFitToText = inAttributes.mFitToText;
    mImmediateTextUpdate = inAttributes.mImmediateTextUpdate;
    mDiscreteOffset = inAttributes.mDiscreteOffset;
    mJustifyTextEditor = inAttributes.mJustifyTextEditor;
    mDontEditOnSimpleClick = inAttributes.mDontEditOnSimpleClick;
    if (inAttributes.mUseIBeamCursor)
        setMouseCursor(juce::MouseCursor::IBeamCursor);
}

TextBox::~TextBox()
{
    if (mListensForClicksOutside)
        juce::Desktop::getInstance().removeGlobalMouseListener(&mMouseHandler);
    if (mEditor != nullptr)
    {
        mEditor->removeListener(this);
        for (auto* listener : mEditorKeyListeners)
            mEditor->removeKeyListener(listener);
    }
}

TextBox::Editor& TextBox::MakeEditor()
{
    if (mEditor != nullptr)
        return *mEditor;
    mEditor = std::make_unique<Editor>(mEditorName);
    Editor& editor = *mEditor;
    editor.setEnabled(mEditable);
    editor.setPopupMenuEnabled(false);
    // JUCE's caret blinks on a timer of its own: it is shown only while the editor has the focus.
    editor.setCaretVisible(false);
    // The box takes every mouse event and forwards what the editor needs.
    editor.setInterceptsMouseClicks(false, false);
    editor.setWantsKeyboardFocus(false);
    editor.setEscapeAndReturnKeysConsumed(false);
    if (mInputFilter != nullptr)
        editor.setInputFilter(mInputFilter.get(), false);
    if (mPasswordChar != 0)
        editor.setPasswordCharacter(mPasswordChar);
    for (const auto& [id, colour] : mEditorColours)
        editor.setColour(id, colour);
    editor.setScrollbarsShown(mShowScrollBar);
    if (mScrollBarWidth != -1)
        editor.setScrollBarThickness(mScrollBarWidth);
    editor.setMultiLine(mMultiline, mMultiline);
    editor.setReturnKeyStartsNewLine(mReturnStartsNewLine);
    editor.setFont(mEditorFont);
    editor.setJustification(mEditorJustification);
    editor.setBorder(mEditorBorder);
    editor.setIndents(mLeftIndent, mTopIndent);
    editor.setTextToShowWhenEmpty(mPlaceholder, mPlaceholderColour);
    editor.setBounds(mEditorBounds);
    editor.setText(mContent, false);
    editor.setTitle(mEditorTitle);
    editor.setDescription(mEditorDescription);
    editor.setHelpText(mEditorHelp);
    editor.addListener(this);
    for (auto* listener : mEditorKeyListeners)
        editor.addKeyListener(listener);
    editor.setVisible(mEditorVisible);
    addChildComponent(editor);
    repaint(mEditorBounds);
    return editor;
}

juce::TextEditor* TextBox::GetLiveEditor() noexcept
{
    return mEditor.get();
}

juce::TextEditor& TextBox::GetEditor()
{
    mEditorKept = true;
    return MakeEditor();
}

void TextBox::ReleaseEditorIfIdle()
{
    mReleasePending = false;
    // An editor that still holds the keyboard focus stays: what is typed goes on into it, and it
    // goes when the focus leaves.
    if (mEditor == nullptr || mEditorKept || mEditing || EditorHasFocus())
        return;
    if (mHandlerDepth > 0)
    {
        mReleasePending = true;
        return;
    }
    ReleaseEditor();
}

void TextBox::ReleaseEditor()
{
    std::unique_ptr<Editor> editor = std::move(mEditor);
    mContent = editor->getText();
    mRestCaret = editor->getCaretPosition();
    mRestSelection = editor->getHighlightedRegion();
    mRestViewPosition = {};
    editor->removeListener(this);
    for (auto* listener : mEditorKeyListeners)
        editor->removeKeyListener(listener);
    removeChildComponent(editor.get());
    editor.reset();
    UpdateRestingView();
    UpdateClickOutsideListening();
    repaint(mEditorBounds);
}

juce::String TextBox::GetEditorText() const
{
    return mEditor != nullptr ? mEditor->getText() : mContent;
}

void TextBox::SetEditorContent(const juce::String& inText)
{
    if (mEditor != nullptr)
    {
        mContent = inText;
        mEditor->setText(inText, false);
        return;
    }
    if (inText == mContent)
        return;
    // The editor's caret: kept at the end of a single line, else where it was.
    if (mRestCaret >= mContent.length() && !mMultiline)
        mRestCaret = inText.length();
    mContent = inText;
    mRestSelection = {};
    UpdateRestingView();
    repaint(mEditorBounds);
}

void TextBox::SetEditorInputFilter(std::unique_ptr<juce::TextEditor::InputFilter> inFilter)
{
    if (mEditor != nullptr)
        mEditor->setInputFilter(inFilter.get(), false);
    mInputFilter = std::move(inFilter);
}

void TextBox::AddEditorKeyListener(juce::KeyListener* inListener)
{
    mEditorKeyListeners.push_back(inListener);
    if (mEditor != nullptr)
        mEditor->addKeyListener(inListener);
}

void TextBox::RemoveEditorKeyListener(juce::KeyListener* inListener)
{
    std::erase(mEditorKeyListeners, inListener);
    if (mEditor != nullptr)
        mEditor->removeKeyListener(inListener);
}

void TextBox::SetEditorTitle(const juce::String& inTitle)
{
    mEditorTitle = inTitle;
    if (mEditor != nullptr)
        mEditor->setTitle(inTitle);
}

void TextBox::SetAccessibilityTexts(const std::string& inTitle, const std::string& inDescription,
                                    const std::string& inHelp, bool inNotify)
{
    // The box's own too: at rest, without an editor, the box is what a screen reader finds. The
    // change is told once, by the editor while there is one.
    SmartComponent::SetAccessibilityTexts(inTitle, inDescription, inHelp, inNotify && mEditor == nullptr);
    SetEditorTitle(DeclarativeUI::ToJuceText(inTitle));
    mEditorDescription = DeclarativeUI::ToJuceText(inDescription);
    mEditorHelp = DeclarativeUI::ToJuceText(inHelp);
    if (mEditor == nullptr)
        return;
    mEditor->setDescription(mEditorDescription);
    mEditor->setHelpText(mEditorHelp);
    if (inNotify)
        if (juce::AccessibilityHandler* handler = mEditor->getAccessibilityHandler())
            handler->notifyAccessibilityEvent(juce::AccessibilityEvent::titleChanged);
}

void TextBox::SetEditorColour(int inId, juce::Colour inColour)
{
    mEditorColours[inId] = inColour;
    if (mEditor != nullptr)
        mEditor->setColour(inId, inColour);
}

juce::Colour TextBox::GetEditorColour(int inId) const
{
    if (mEditor != nullptr)
        return mEditor->findColour(inId);
    const auto found = mEditorColours.find(inId);
    return found != mEditorColours.end() ? found->second : getLookAndFeel().findColour(inId);
}

void TextBox::SetEditorFont(const juce::Font& inFont)
{
    mEditorFont = inFont;
    if (mEditor != nullptr)
        mEditor->applyFontToAllText(inFont, true);
    else
        UpdateRestingView();
}

void TextBox::SetEditorBounds(juce::Rectangle<int> inBounds)
{
    mEditorBounds = inBounds;
    if (mEditor != nullptr)
        mEditor->setBounds(inBounds);
    else
        UpdateRestingView();
}

void TextBox::SetEditorVisible(bool inVisible)
{
    mEditorVisible = inVisible;
    if (mEditor != nullptr)
        mEditor->setVisible(inVisible);
}

void TextBox::SetEditorEnabled(bool inEnabled)
{
    if (mEditor != nullptr)
        mEditor->setEnabled(inEnabled);
}

void TextBox::SetEditorMultiLine(bool inMultiline)
{
    mMultiline = inMultiline;
    if (mEditor != nullptr)
        mEditor->setMultiLine(inMultiline, inMultiline);
}

void TextBox::SetEditorReturnStartsNewLine(bool inOn)
{
    mReturnStartsNewLine = inOn;
    if (mEditor != nullptr)
        mEditor->setReturnKeyStartsNewLine(inOn);
}

bool TextBox::IsEditableAndEnabled() const
{
    return mEditable && (isEnabled() || IsReactingToMouseWhenDisabled());
}

bool TextBox::EditorHasFocus() const
{
    return mEditor != nullptr && mEditor->hasKeyboardFocus(true);
}

void TextBox::SetInputRestrictions(int inMaxLength, const juce::String& inAllowedCharacters)
{
    SetEditorInputFilter(
        std::make_unique<juce::TextEditor::LengthAndCharacterRestriction>(inMaxLength, inAllowedCharacters));
}

void TextBox::SetTextBoxText(const std::string& inText)
{
    FilterInputText(inText);
    if (IsEllipsizing())
        mFullText = inText;
    if (mEditor != nullptr)
        mEditor->moveCaretToStartOfLine(false);
    else
        SetRestingCaret(0);
}

void TextBox::SetTextBoxTextWhole(const std::string& inText)
{
    // The filter judges a set text as if typed: set aside while the program's text comes in.
    std::unique_ptr<juce::TextEditor::InputFilter> filter = TakeInputFilter();
    SetTextBoxText(inText);
    SetEditorInputFilter(std::move(filter));
}

std::unique_ptr<juce::TextEditor::InputFilter> TextBox::TakeInputFilter()
{
    if (mEditor != nullptr)
        mEditor->setInputFilter(nullptr, false);
    return std::move(mInputFilter);
}

void TextBox::SetTextColour(juce::Colour inColour)
{
    GetTextPart().SetColour(inColour);
    SetEditorColour(juce::TextEditor::textColourId, GetTextPart().GetColour());
    if (!mEmptyText.empty())
        SetEmptyText(mEmptyText);
    if (mEditor != nullptr)
    {
        // The editor's text keeps the colour it was given in: set anew, it takes the new one.
        const juce::String text = mEditor->getText();
        mEditor->setText({}, false);
        mEditor->setText(text, false);
    }
    RepaintPaintArea();
}

void TextBox::SetEmptyText(const std::string& inText)
{
    mEmptyText = inText;
    mPlaceholder = DeclarativeUI::ToJuceText(inText);
    mPlaceholderColour = GetTextPart().GetColour().withAlpha(static_cast<uint8_t>(0xB2));
    if (mEditor != nullptr)
        mEditor->setTextToShowWhenEmpty(mPlaceholder, mPlaceholderColour);
    else
        repaint(mEditorBounds);
}

void TextBox::SetFont(const juce::Font& inFont)
{
    // The editor draws with the text part's size: without it, the font's own height would be lost
    // and the text drawn at the text part's default size.
    GetTextPart().SetFont(inFont);
    GetTextPart().SetFontSize(inFont.getHeight());
    SetEditorFont(GetTextPart().GetScaledFont());
}

void TextBox::UpdateEditorTitle()
{
    SetEditorTitle(GetEditorText());
}

void TextBox::CommitEditorText()
{
    // The editor filtered the keys as they came; the rest of its text is the program's, kept whole.
    std::unique_ptr<juce::TextEditor::InputFilter> filter = TakeInputFilter();
    FilterInputText(GetEditorText().toStdString());
    SetEditorInputFilter(std::move(filter));
}

void TextBox::FilterInputText(const std::string& inText)
{
    const std::string previous = GetNormalDrawable().GetText();
    if (inText != previous)
    {
        std::string result;
        if (inText.empty())
            result.clear();
        else if (mDataType == kDecimal || mDataType == kHexadecimal)
            result = ConvertNumberText(inText, mDataType == kHexadecimal, "FilterInputText");
        else if (auto* filter = mInputFilter.get())
        {
            // As if typed into an empty editor.
            juce::TextEditor scratch;
            result = filter->filterNewText(scratch, DeclarativeUI::ToJuceText(inText)).toStdString();
        }
        else
            result = inText;
        SetText(result);
    }
    std::string display = GetNormalDrawable().GetText();
    if (mEditable && EditorHasFocus())
        display = inText;
    else
    {
        mTextShortened = false;
        if (IsEllipsizing())
        {
            const juce::Font font = mEditorFont;
            juce::String shown = DeclarativeUI::ToJuceText(display);
            bool cut = false;
            while (shown.isNotEmpty() &&
                   std::ceil(font.getStringWidthFloat(shown)) > static_cast<float>(mEditorBounds.getWidth()))
            {
                shown = shown.dropLastCharacters(1);
                cut = true;
            }
            if (cut)
            {
                const int length = shown.length();
                shown = (length < 3 ? shown : shown.substring(0, length - 3)) + "...";
                mTextShortened = true;
            }
            display = shown.toStdString();
        }
    }
    // Left alone when equal: the caret stays, and so do runs of other colours.
    if (GetEditorText() != DeclarativeUI::ToJuceText(display))
        SetEditorContent(DeclarativeUI::ToJuceText(display));
    if (mHideEditorIfNotFocused && !mEditing)
        ShowEditorForText();
    if (GetNormalDrawable().GetText() != previous)
    {
        RepaintPaintArea();
        EncodeText();
        // Once more after the value was passed on, for receivers that read the parameter.
        if (GetStringSignal(DeclarativeUI::StandardSignal::TextChanged) != nullptr)
            Emit(DeclarativeUI::StandardSignal::TextChanged, GetNormalDrawable().GetText());
    }
    if (mFitToText)
        FitWidthToText(display, 30);
}

void TextBox::ShowEditorForText()
{
    const bool empty = GetNormalDrawable().GetText().empty();
    SetEditorVisible(empty);
    SetTextDisplayed(!empty);
}

void TextBox::EncodeText()
{
    for (auto* listener : std::set(GetListeners()))
        listener->OnTextValueChanged(this);
}

void TextBox::EmitCurrentlyEditing(int inValue)
{
    if (mEditingSignal != nullptr)
        (*mEditingSignal)(inValue);
}

void TextBox::UpdateClickOutsideListening()
{
    // A click outside acts only while the box edits or its editor has the focus, so the desktop's
    // listener is held only then: while any is held, JUCE polls the pointer every 20 ms.
    const bool wanted = mEditing || EditorHasFocus();
    if (wanted == mListensForClicksOutside)
        return;
    mListensForClicksOutside = wanted;
    if (wanted)
        juce::Desktop::getInstance().addGlobalMouseListener(&mMouseHandler);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener(&mMouseHandler);
}

void TextBox::SetEditing(bool inEditing)
{
    const HandlerScope scope(*this);
    mEditing = inEditing;
    if (inEditing)
        MakeEditor();
    UpdateClickOutsideListening();
    UpdateBorderColour(inEditing);
    if (mHideEditorIfNotFocused)
    {
        const bool visible = inEditing || GetEditorText().isEmpty();
        SetEditorVisible(visible);
        SetTextDisplayed(!visible);
        if (!inEditing && visible && EditorHasFocus())
            mEditor->giveAwayKeyboardFocus();
    }
    if (inEditing && mStartEditingOnEdit)
        StartEditing();
    EmitCurrentlyEditing(inEditing ? 1 : 0);
    if (!inEditing)
        ReleaseEditorIfIdle();
}

void TextBox::StartEditing()
{
    TellEditingStarted();
    Editor& editor = MakeEditor();
    UpdateEditorTitle();
    const bool wanted = editor.isEnabled() && editor.getWantsKeyboardFocus();
    editor.setCaretVisible(true);
    editor.setWantsKeyboardFocus(true);
    if (editor.isShowing())
        editor.grabKeyboardFocus();
    editor.setWantsKeyboardFocus(wanted);
    UpdateClickOutsideListening();
    SelectAllText();
}

void TextBox::SelectAllText()
{
    if (mEditor == nullptr)
        return;
    // What is typed from here on is undone apart from the text the session started with.
    mEditor->newTransaction();
    mEditor->setCaretPosition(0);
    mEditor->moveCaretToEnd(true);
}

void TextBox::UpdateBorderColour(bool inFocused)
{
    if (inFocused)
    {
        if (mFocusedBorderColour)
            GetBorderPart().SetColour(*mFocusedBorderColour);
        else
            GetBorderPart().ClearColour();
        SetEditorColour(juce::CaretComponent::caretColourId, mFocusedBorderColour.value_or(GetTextPart().GetColour()));
    }
    else if (mUnfocusedBorderColour)
        GetBorderPart().SetColour(*mUnfocusedBorderColour);
    else
        GetBorderPart().ClearColour();
    RepaintPaintArea();
}

void TextBox::SetEditable(bool inEditable)
{
    mNotificationsOn = false;
    if (!inEditable)
    {
        CommitEditorText();
        SetEditing(false);
    }
    mNotificationsOn = true;
    SetEditorEnabled(inEditable);
    mEditable = inEditable;
    enablementChanged();
}

void TextBox::NotifyTextValidated(bool inValidated)
{
    for (auto* listener : std::set(GetListeners()))
        listener->onSmartComponentEditEnded(this, inValidated);
    if (inValidated)
        mValidatedSignal(GetNormalDrawable().GetText());
}

void TextBox::textEditorTextChanged(juce::TextEditor& inEditor)
{
    if (mImmediateTextUpdate || IsEllipsizing())
        mFullText = inEditor.getText().toStdString();
    if (mImmediateTextUpdate)
        CommitEditorText();
}

void TextBox::textEditorReturnKeyPressed(juce::TextEditor& inEditor)
{
    const HandlerScope scope(*this);
    if (!inEditor.isEnabled() || inEditor.getReturnKeyStartsNewLine())
        return;
    if (mForceEmptyText && inEditor.isEmpty())
        inEditor.setText(DeclarativeUI::ToJuceText(mEmptyText), true);
    CommitEditorText();
    SetEditing(false);
    if (mReturnSignal != nullptr)
        (*mReturnSignal)();
    NotifyTextValidated(true);
    for (auto* listener : std::set(GetListeners()))
        listener->onSmartComponentReturnKeyPressed(this);
}

void TextBox::textEditorEscapeKeyPressed(juce::TextEditor& /*inEditor*/)
{
    CancelEditing();
}

void TextBox::CancelEditing()
{
    const HandlerScope scope(*this);
    // Without an editor nothing is being typed.
    if (mEditor == nullptr || !mEditor->isEnabled())
        return;
    mEditor->setText(DeclarativeUI::ToJuceText(GetNormalDrawable().GetText()), false);
    EncodeText();
    SetEditing(false);
    if (mEscapeSignal != nullptr)
        (*mEscapeSignal)();
    NotifyTextValidated(false);
}

void TextBox::textEditorFocusLost(juce::TextEditor& inEditor)
{
    const HandlerScope scope(*this);
    inEditor.setCaretVisible(false);
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != this && focused != mEditor.get())
    {
        mEditing = false;
        EmitCurrentlyEditing(0);
    }
    UpdateClickOutsideListening();
    if (mForceEmptyText && inEditor.isEmpty())
        inEditor.setText(DeclarativeUI::ToJuceText(mEmptyText), true);
    CommitEditorText();
    if (mValidateOnFocusLost)
    {
        NotifyTextValidated(true);
        mValidateOnFocusLost = false;
    }
    if (mFocusLostSignal != nullptr)
        (*mFocusLostSignal)();
    ReleaseEditorIfIdle();
}

void TextBox::mouseDown(const juce::MouseEvent& inEvent)
{
    const HandlerScope scope(*this);
    SmartComponent::mouseDown(inEvent);
    if (!IsEditableAndEnabled())
        return;
    if (isShowing())
        StartEditing();
    if (IsEllipsizing())
        FilterInputText(mFullText);
    SetEditing(mDontEditOnSimpleClick ? mEditing : true);
    if (mEditor != nullptr)
        mEditor->mouseDown(inEvent.getEventRelativeTo(mEditor.get()));
    RepaintPaintArea();
}

void TextBox::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDoubleClick(inEvent);
    if (!IsEditableAndEnabled())
        return;
    SetEditing(true);
    if (mEditor == nullptr)
        return;
    mEditor->moveCaretToStartOfLine(false);
    mEditor->moveCaretToEnd(true);
    RepaintPaintArea();
}

void TextBox::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    if (!IsEditableAndEnabled() || mEditor == nullptr || !mEditor->isEnabled() || mEditor->isReadOnly())
        return;
    mEditor->mouseDrag(inEvent.getEventRelativeTo(mEditor.get()));
}

void TextBox::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    if (mWheelGuard)
        return;
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove(inEvent.getEventRelativeTo(parent), inWheel);
    if (!mShowScrollBar || mEditor == nullptr)
        return;
    mWheelGuard = true;
    // What the editor's scroll view does not use comes back here, where the guard drops it.
    mEditor->mouseWheelMove(inEvent.getEventRelativeTo(mEditor.get()), inWheel);
    mWheelGuard = false;
}

void TextBox::enablementChanged()
{
    GetBackground().SetColour(IsEditableAndEnabled() ? mBackgroundColour : GetDisableColour());
    const bool enabled = isEnabled();
    if (GetIntSignal(DeclarativeUI::StandardSignal::EnablementChanged) != nullptr)
        Emit(DeclarativeUI::StandardSignal::EnablementChanged, enabled ? 1 : 0);
    RepaintPaintArea();
}

void TextBox::focusGained(FocusChangeType inCause)
{
    if (mHideEditorIfNotFocused && !(mEditorVisible && EditorHasFocus()))
    {
        mEditing = true;
        MakeEditor();
        UpdateClickOutsideListening();
        EmitCurrentlyEditing(1);
        SetEditorVisible(true);
        SetTextDisplayed(false);
    }
    StartEditing();
    SmartComponent::focusGained(inCause);
    TellEditingStarted();
}

void TextBox::TellEditingStarted()
{
    for (auto* listener : std::set(GetListeners()))
        listener->OnEditingStarted(this);
}

void TextBox::focusOfChildComponentChanged(FocusChangeType)
{
    if (IsEditableAndEnabled())
    {
        if (EditorHasFocus())
        {
            UpdateBorderColour(true);
            return;
        }
        UpdateBorderColour(false);
    }
    else
    {
        if (mUnfocusedBorderColour)
            GetBorderPart().SetColour(*mUnfocusedBorderColour);
        else
            GetBorderPart().ClearColour();
        RepaintPaintArea();
    }
    if (mEditor != nullptr)
        mEditor->setCaretPosition(0);
    else
        SetRestingCaret(0);
}

void TextBox::GlobalMouseHandler::mouseUp(const juce::MouseEvent& inEvent)
{
    const HandlerScope scope(mBox);
    juce::TextEditor* editor = mBox.mEditor.get();
    if (inEvent.mouseWasDraggedSinceMouseDown() && editor != nullptr && !editor->getHighlightedRegion().isEmpty())
        return;
    const juce::Point<int> where = mBox.getLocalPoint(nullptr, inEvent.getScreenPosition());
    if (mBox.getLocalBounds().contains(where))
        return;
    if (mBox.EditorHasFocus() || mBox.mEditing)
    {
        mBox.SetValidateOnFocusLost(true);
        mBox.SetEditing(false);
    }
}

juce::Rectangle<int> TextBox::TextRectangle() const
{
    const juce::Rectangle<float> bounds = GetTextPart().GetPixelBounds();
    const auto left = static_cast<int>(std::floor(bounds.getX()));
    const auto top = static_cast<int>(std::floor(bounds.getY()));
    return {left, top, static_cast<int>(std::ceil(bounds.getRight())) - left,
            static_cast<int>(std::ceil(bounds.getBottom())) - top};
}

void TextBox::ApplyDrawableToEditor()
{
    SetTextDisplayed(false);
    if (mMultiline && GetTextPart().GetLayoutMode() == TextDrawable::kSingleLine)
        GetTextPart().SetLayoutMode(TextDrawable::kMultiline);
    SetEditorBounds(TextRectangle());
    SetEditorColour(juce::TextEditor::textColourId, GetTextPart().GetColour());
    SetEditorFont(GetTextPart().GetScaledFont());
    if (mJustifyTextEditor)
    {
        mEditorJustification = juce::Justification(GetTextPart().GetJustification());
        if (mEditor != nullptr)
            mEditor->setJustification(mEditorJustification);
    }
    if (!mEmptyText.empty())
        SetEmptyText(mEmptyText);
    if (HasBorder())
        mUnfocusedBorderColour = GetBorderPart().GetColour();
    else
    {
        mUnfocusedBorderColour.reset();
        GetBorderPart().ClearColour();
    }
    SetBorder(true);
    mBackgroundColour = GetBackground().GetColour();
    enablementChanged();
    // The build gave the drawable its own text and rectangle: show it through the editor.
    FilterInputText(GetNormalDrawable().GetText());
    if (mHideEditorIfNotFocused && !mEditing)
        ShowEditorForText();
}

void TextBox::LayoutEditor()
{
    SetEditorBounds(TextRectangle());
    // The font first: after a change of size the editor still holds the font of the old scale, and
    // the text would be centred for that one.
    const juce::Font font = GetTextPart().GetScaledFont();
    SetEditorFont(font);
    if (!mMultiline)
    {
        mEditorBorder = juce::BorderSize<int>(0);
        const int top = std::max(0, (mEditorBounds.getHeight() - static_cast<int>(std::ceil(font.getHeight()))) / 2);
        mLeftIndent = 4;
        mTopIndent = top;
        // The editor lays its view out again for a new border.
        if (mEditor == nullptr)
            UpdateRestingView();
        if (mEditor != nullptr)
        {
            mEditor->setBorder(mEditorBorder);
            if (mEditor->getLeftIndent() != mLeftIndent || mEditor->getTopIndent() != mTopIndent)
                mEditor->setIndents(mLeftIndent, mTopIndent);
        }
    }
}

void TextBox::paint(juce::Graphics& ioGraphics)
{
    SmartComponent::paint(ioGraphics);
    // Painted where the editor would lie over the box, as it would.
    if (mEditor == nullptr && mEditorVisible && !mEditorBounds.isEmpty())
        PaintRestingText(ioGraphics);
}

namespace {

// A word, a run of blanks or a line break of the editor's text, with its width in the font.
struct RestingAtom
{
    juce::String mText;
    float mWidth = 0.0f;
    bool IsWhitespace() const { return juce::CharacterFunctions::isWhitespace(mText[0]); }
    bool IsNewLine() const { return mText[0] == '\r' || mText[0] == '\n'; }
};

juce::String MaskedText(const juce::String& inText, juce::juce_wchar inPasswordChar)
{
    if (inPasswordChar == 0)
        return inText;
    return juce::String::repeatedString(juce::String::charToString(inPasswordChar), inText.length());
}

// The editor's split of a text: blanks, line breaks ("\r\n" as one) and words.
std::vector<RestingAtom> SplitAtoms(const juce::String& inText, const juce::Font& inFont,
                                    juce::juce_wchar inPasswordChar)
{
    std::vector<RestingAtom> atoms;
    auto text = inText.getCharPointer();
    while (!text.isEmpty())
    {
        int count = 0;
        auto start = text;
        if (text.isWhitespace() && *text != '\r' && *text != '\n')
        {
            do
            {
                ++text;
                ++count;
            } while (text.isWhitespace() && *text != '\r' && *text != '\n');
        }
        else if (*text == '\r')
        {
            ++text;
            ++count;
            if (*text == '\n')
            {
                ++start;
                ++text;
            }
        }
        else if (*text == '\n')
        {
            ++text;
            ++count;
        }
        else
        {
            while (!(text.isEmpty() || text.isWhitespace()))
            {
                ++text;
                ++count;
            }
        }
        RestingAtom atom;
        atom.mText = juce::String(start, static_cast<size_t>(count));
        atom.mWidth = atom.IsNewLine() ? 0.0f : inFont.getStringWidthFloat(MaskedText(atom.mText, inPasswordChar));
        atoms.push_back(std::move(atom));
    }
    return atoms;
}

// The editor's walk over its atoms: where each lands, line by line, wrapped and justified.
class RestingLayout
{
public:
    RestingLayout(const std::vector<RestingAtom>& inAtoms, const juce::Font& inFont,
                  juce::Justification inJustification, juce::Point<float> inBottomRight, float inWrapWidth)
        : mAtoms(inAtoms),
          mFont(inFont),
          mJustification(inJustification),
          mBottomRight(inBottomRight),
          mWrapWidth(inWrapWidth)
    {
        if (!mAtoms.empty())
            BeginNewLine();
        mLineHeight = mFont.getHeight();
    }

    bool Next()
    {
        if (mIndex >= mAtoms.size())
        {
            MoveToEndOfLastAtom();
            return false;
        }
        if (mAtom != nullptr)
        {
            mAtomX = mAtomRight;
            mIndexInText += mAtom->mText.length();
            if (mAtom->IsNewLine())
                BeginNewLine();
        }
        mAtom = &mAtoms[mIndex];
        mAtomRight = mAtomX + mAtom->mWidth;
        ++mIndex;
        if (ShouldWrap(mAtomRight))
        {
            if (mAtom->IsWhitespace())
                mAtomRight = std::min(mAtomRight, mWrapWidth);
            else if (!ShouldWrap(mAtom->mWidth))
            {
                BeginNewLine();
                mAtomRight = mAtomX + mAtom->mWidth;
            }
        }
        return true;
    }

    float YOffset()
    {
        if (mJustification.testFlags(juce::Justification::top) || mLineY >= mBottomRight.y)
            return 0.0f;
        while (Next())
            if (mLineY >= mBottomRight.y)
                return 0.0f;
        const float bottom = std::max(0.0f, mBottomRight.y - mLineY - mLineHeight);
        return mJustification.testFlags(juce::Justification::bottom) ? bottom : bottom * 0.5f;
    }

    int TotalTextHeight()
    {
        while (Next())
        {
        }
        float height = mLineY + mLineHeight + YOffset();
        if (mAtom != nullptr && mAtom->IsNewLine())
            height += mLineHeight;
        return juce::roundToInt(height);
    }

    int TextRight()
    {
        float right = 0.0f;
        while (Next())
            right = std::max(right, mAtomRight);
        return juce::roundToInt(right);
    }

    // Where a caret before the character lands, and the line's height.
    juce::Rectangle<float> CaretAt(int inIndex, juce::juce_wchar inPasswordChar)
    {
        while (Next())
        {
            if (mIndexInText + mAtom->mText.length() > inIndex)
                return {IndexToX(inIndex, inPasswordChar), mLineY, 2.0f, mLineHeight};
        }
        return {mAtomX, mLineY, 2.0f, mLineHeight};
    }

    const RestingAtom& Atom() const { return *mAtom; }
    float AtomX() const { return mAtomX; }
    float Baseline() const { return static_cast<float>(juce::roundToInt(mLineY + mLineHeight - mMaxDescent)); }
    juce::Range<int> AtomRange() const { return {mIndexInText, mIndexInText + mAtom->mText.length()}; }
    juce::Rectangle<int> TextBounds(juce::Range<int> inRange, juce::juce_wchar inPasswordChar) const
    {
        const float start = IndexToX(inRange.getStart(), inPasswordChar);
        const float end = IndexToX(inRange.getEnd(), inPasswordChar);
        return juce::Rectangle<float>(start, mLineY, end - start, mLineHeight).getSmallestIntegerContainer();
    }

private:
    bool ShouldWrap(float inX) const { return (inX - 0.0001f) >= mWrapWidth; }

    float IndexToX(int inIndex, juce::juce_wchar inPasswordChar) const
    {
        if (inIndex <= mIndexInText)
            return mAtomX;
        if (inIndex >= mIndexInText + mAtom->mText.length())
            return mAtomRight;
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(mFont, MaskedText(mAtom->mText, inPasswordChar), mAtomX, 0.0f);
        if (inIndex - mIndexInText >= glyphs.getNumGlyphs())
            return mAtomRight;
        return std::min(mAtomRight, glyphs.getGlyph(inIndex - mIndexInText).getLeft());
    }

    float JustifiedX(float inLineWidth) const
    {
        if (mJustification.testFlags(juce::Justification::horizontallyCentred))
            return std::max(0.0f, (mBottomRight.x - inLineWidth) * 0.5f);
        if (mJustification.testFlags(juce::Justification::right))
            return std::max(0.0f, mBottomRight.x - inLineWidth);
        return 0.0f;
    }

    void MoveToEndOfLastAtom()
    {
        if (mAtom == nullptr)
            return;
        mAtomX = mAtomRight;
        if (mAtom->IsNewLine())
        {
            mAtomX = JustifiedX(0.0f);
            mLineY += mLineHeight;
        }
    }

    void BeginNewLine()
    {
        mLineY += mLineHeight;
        mLineHeight = mFont.getHeight();
        mMaxDescent = mFont.getDescent();
        float lineWidth = 0.0f;
        float next = mAtom != nullptr ? mAtom->mWidth : 0.0f;
        size_t index = mIndex;
        while (!ShouldWrap(next))
        {
            lineWidth = next;
            if (index >= mAtoms.size())
                break;
            next += mAtoms[index].mWidth;
            if (ShouldWrap(next) || mAtoms[index].IsNewLine())
                break;
            ++index;
        }
        mAtomX = JustifiedX(lineWidth);
    }

    const std::vector<RestingAtom>& mAtoms;
    const juce::Font& mFont;
    juce::Justification mJustification;
    juce::Point<float> mBottomRight;
    float mWrapWidth;
    size_t mIndex = 0;
    int mIndexInText = 0;
    const RestingAtom* mAtom = nullptr;
    float mLineY = 0.0f;
    float mLineHeight = 0.0f;
    float mMaxDescent = 0.0f;
    float mAtomX = 0.0f;
    float mAtomRight = 0.0f;
};

// The editor's space between its scroll view's right edge and its text.
constexpr int kRightEdgeSpace = 2;

} // namespace

juce::Rectangle<int> TextBox::RestingViewArea() const
{
    return mEditorBounds.withZeroOrigin()
        .withTrimmedLeft(mEditorBorder.getLeft())
        .withTrimmedTop(mEditorBorder.getTop())
        .withTrimmedRight(mEditorBorder.getRight())
        .withTrimmedBottom(mEditorBorder.getBottom());
}

void TextBox::UpdateRestingView()
{
    // As the editor keeps its caret in view after a change: the text scrolls in the view only so far.
    if (mEditor != nullptr)
        return;
    const juce::Rectangle<int> view = RestingViewArea();
    const float maxWidth = static_cast<float>(std::max(1, view.getWidth() - mLeftIndent - kRightEdgeSpace));
    const float maxHeight = static_cast<float>(std::max(1, view.getHeight() - mTopIndent));
    const float wrapWidth = mMultiline ? maxWidth : static_cast<float>(std::numeric_limits<int>::max());
    const std::vector<RestingAtom> atoms = SplitAtoms(mContent, mEditorFont, mPasswordChar);
    const auto layout = [&] {
        return RestingLayout(atoms, mEditorFont, mEditorJustification, {maxWidth, maxHeight}, wrapWidth);
    };
    const int holderWidth = std::max(view.getWidth(), layout().TextRight() + mLeftIndent + kRightEdgeSpace);
    const int holderHeight = layout().TotalTextHeight() + mTopIndent;
    mRestCaret = std::clamp(mRestCaret, 0, mContent.length());
    const juce::Rectangle<float> anchor = layout().CaretAt(mRestCaret, mPasswordChar);
    const juce::Rectangle<int> caret = anchor.getSmallestIntegerContainer().translated(mLeftIndent, mTopIndent);
    const int width = mEditorBounds.getWidth();
    const auto proportion = [width](float inShare) { return juce::roundToInt(static_cast<float>(width) * inShare); };
    juce::Point<int> position = mRestViewPosition;
    const juce::Point<int> relative = caret.getPosition() - position;
    if (relative.x < std::max(1, proportion(0.05f)))
        position.x += relative.x - proportion(0.2f);
    else if (relative.x > std::max(0, view.getWidth() - (mMultiline ? 2 : 10)))
        position.x += relative.x + (mMultiline ? proportion(0.2f) : 10) - view.getWidth();
    position.x = std::clamp(position.x, 0, std::max(0, holderWidth + 8 - view.getWidth()));
    if (!mMultiline)
        position.y = (mEditorBounds.getHeight() - holderHeight - mTopIndent) / -2;
    else if (relative.y < 0)
        position.y = std::max(0, relative.y + position.y);
    else if (relative.y > std::max(0, view.getHeight() - caret.getHeight()))
        position.y += relative.y + 2 + caret.getHeight() - view.getHeight();
    mRestHolderSize = {holderWidth, holderHeight};
    // The view cannot move past its content.
    position.x = -std::max(std::min(0, view.getWidth() - holderWidth), std::min(0, -position.x));
    position.y = -std::max(std::min(0, view.getHeight() - holderHeight), std::min(0, -position.y));
    mRestViewPosition = position;
}

void TextBox::SetRestingCaret(int inIndex)
{
    mRestCaret = inIndex;
    if (!mRestSelection.isEmpty())
        repaint(mEditorBounds);
    mRestSelection = {};
    UpdateRestingView();
}

void TextBox::PaintRestingText(juce::Graphics& ioGraphics) const
{
    const juce::Graphics::ScopedSaveState state(ioGraphics);
    ioGraphics.reduceClipRegion(mEditorBounds);
    ioGraphics.setOrigin(mEditorBounds.getPosition());
    const juce::Rectangle<int> view = RestingViewArea();
    if (mContent.isEmpty())
    {
        const juce::Rectangle<int> area(mLeftIndent, mTopIndent, view.getWidth() - mLeftIndent,
                                        mEditorBounds.getHeight() - mTopIndent);
        if (mPlaceholder.isEmpty() || area.isEmpty())
            return;
        ioGraphics.setColour(mPlaceholderColour);
        ioGraphics.setFont(mEditorFont);
        ioGraphics.drawText(mPlaceholder, area, mEditorJustification, true);
        return;
    }
    const float maxWidth = static_cast<float>(std::max(1, view.getWidth() - mLeftIndent - kRightEdgeSpace));
    const float maxHeight = static_cast<float>(std::max(1, view.getHeight() - mTopIndent));
    const float wrapWidth = mMultiline ? maxWidth : static_cast<float>(std::numeric_limits<int>::max());
    const std::vector<RestingAtom> atoms = SplitAtoms(mContent, mEditorFont, mPasswordChar);
    const float yOffset =
        RestingLayout(atoms, mEditorFont, mEditorJustification, {maxWidth, maxHeight}, wrapWidth).YOffset();
    ioGraphics.reduceClipRegion(view);
    // The text is cut where the editor's content ends, as its holder of the text does.
    ioGraphics.setOrigin(view.getPosition() - mRestViewPosition);
    ioGraphics.reduceClipRegion(juce::Rectangle<int>(mRestHolderSize.x, mRestHolderSize.y));
    ioGraphics.setOrigin({mLeftIndent, mTopIndent});
    const auto transform = yOffset > 0.0f ? juce::AffineTransform::translation(0.0f, yOffset) : juce::AffineTransform();
    const auto found = mEditorColours.find(juce::TextEditor::textColourId);
    const juce::Colour textColour = found != mEditorColours.end() ? found->second : juce::Colours::black;
    const juce::Colour selectedColour = GetEditorColour(juce::TextEditor::highlightedTextColourId);
    if (!mRestSelection.isEmpty())
    {
        // A selection left by the last edit shows as an unfocused editor shows it.
        juce::RectangleList<int> area;
        RestingLayout walk(atoms, mEditorFont, mEditorJustification, {maxWidth, maxHeight}, wrapWidth);
        while (walk.Next())
            if (mRestSelection.intersects(walk.AtomRange()))
                area.add(walk.TextBounds(mRestSelection, mPasswordChar));
        ioGraphics.setColour(GetEditorColour(juce::TextEditor::highlightColourId).withMultipliedAlpha(0.5f));
        ioGraphics.fillPath(area.toPath(), transform);
    }
    ioGraphics.setFont(mEditorFont);
    RestingLayout layout(atoms, mEditorFont, mEditorJustification, {maxWidth, maxHeight}, wrapWidth);
    while (layout.Next())
    {
        const RestingAtom& atom = layout.Atom();
        if (mPasswordChar == 0 && atom.IsWhitespace())
            continue;
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(mEditorFont, atom.IsNewLine() ? juce::String() : MaskedText(atom.mText, mPasswordChar),
                             layout.AtomX(), layout.Baseline());
        const juce::Range<int> range = layout.AtomRange();
        if (mRestSelection.intersects(range))
        {
            // The unselected ends in the text colour, the selected middle in its own.
            if (mRestSelection.getEnd() < range.getEnd())
            {
                juce::GlyphArrangement after(glyphs);
                after.removeRangeOfGlyphs(0, mRestSelection.getEnd() - range.getStart());
                glyphs.removeRangeOfGlyphs(mRestSelection.getEnd() - range.getStart(), -1);
                ioGraphics.setColour(textColour);
                after.draw(ioGraphics, transform);
            }
            if (mRestSelection.getStart() > range.getStart())
            {
                juce::GlyphArrangement before(glyphs);
                before.removeRangeOfGlyphs(mRestSelection.getStart() - range.getStart(), -1);
                glyphs.removeRangeOfGlyphs(0, mRestSelection.getStart() - range.getStart());
                ioGraphics.setColour(textColour);
                before.draw(ioGraphics, transform);
            }
            ioGraphics.setColour(selectedColour);
        }
        else
            ioGraphics.setColour(textColour);
        glyphs.draw(ioGraphics, transform);
    }
}

void TextBox::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    LayoutEditor();
}

std::unique_ptr<juce::AccessibilityHandler> TextBox::createAccessibilityHandler()
{
    return std::make_unique<TextBoxAH>(*this);
}

bool TextBox::RegisterSignalImpl(const std::string& inName)
{
    using namespace DeclarativeUI;
    // A signal asked for again keeps its object: connections made to it stay valid.
    const auto voidSignal = [&](std::unique_ptr<boost::signals2::signal<void()>>& ioSignal)
    {
        if (ioSignal == nullptr)
            ioSignal = std::make_unique<boost::signals2::signal<void()>>();
        RegisterSignal(inName, e_void_void, ioSignal.get());
        return true;
    };
    if (inName == "TextValidatedSuccessfully")
    {
        RegisterSignal(inName, e_void_string, &mValidatedSignal);
        return true;
    }
    if (inName == "ReturnKeyPressed")
        return voidSignal(mReturnSignal);
    if (inName == "EscapeKeyPressed")
        return voidSignal(mEscapeSignal);
    if (inName == "TextEditorFocusLost")
        return voidSignal(mFocusLostSignal);
    if (inName == "CurrentlyEditing")
    {
        if (mEditingSignal == nullptr)
            mEditingSignal = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal(inName, e_void_int, mEditingSignal.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(inName);
}

const DeclarativeUI::SlotRow<TextBox> TextBox::kSlots[] = {
    {"SetTextBoxText", &TextBox::SetTextBoxTextSlot},
    {"SetEditable", &TextBox::SetEditableSlot},
    {"OpenEditor", &TextBox::OpenEditor},
};

bool TextBox::RegisterSlotImpl(const std::string& inName)
{
    return DeclarativeUI::RegisterSlotNamed(*this, kSlots, inName) || SmartComponent::RegisterSlotImpl(inName);
}

// ---- Slots ----

void TextBox::SetTextBoxTextSlot(const std::string& inText)
{
    SetTextBoxText(inText);
}

void TextBox::SetEditableSlot(int inValue)
{
    SetEditable(inValue != 0);
}

void TextBox::OpenEditor(int inValue)
{
    SetEditing(inValue != 0);
}

} // namespace Velmora::JuceVelmoraLib
