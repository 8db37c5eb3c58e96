#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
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
    const char* start = inText.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(start, &end, inHexadecimal ? 16 : 10);
    if (end == start)
    {
        VLOG_AT("gui", CLog::kError, "[", inOperation, "] the text entered in textbox is non ",
                inHexadecimal ? "hexa" : "", "decimal : ", inText);
        return std::nullopt;
    }
    if (errno == ERANGE)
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
      mEditor(DeclarativeUI::ToJuceText(inName + " TextEditor")),
      mDataType(inAttributes.mDataType),
      mEmptyText(inAttributes.mEmptyText),
      mForceEmptyText(inAttributes.mForceEmptyText)
{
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
    mEditor.setEnabled(mEditable);
    enablementChanged();
    addAndMakeVisible(mEditor);
    mEditor.setPopupMenuEnabled(false);
    // JUCE's caret blinks on a timer of its own in every editor, focused or not: it exists only
    // while the editor has the focus, so an idle box wakes nothing.
    mEditor.setCaretVisible(false);
    mEditor.addListener(this);
    // The box takes every mouse event and forwards what the editor needs.
    mEditor.setInterceptsMouseClicks(false, false);
    mEditor.setWantsKeyboardFocus(false);

    const int maxLength = std::max(inAttributes.mMaxLength, 0);
    switch (mDataType)
    {
    case kFileName:
        mEditor.setInputFilter(new RemoveCharactersFilter("\\/:*?\"<>|", maxLength), true);
        break;
    case kLimitedString:
        SetInputRestrictions(maxLength,
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'");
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
    if (inAttributes.mPasswordChar != 0)
        mEditor.setPasswordCharacter(inAttributes.mPasswordChar);
    for (const int id : {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                         juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId})
        mEditor.setColour(id, kTransparentBlack);
    mShowScrollBar = inAttributes.mShowScrollBar;
    mScrollBarWidth = inAttributes.mScrollBarWidth;
    mEditor.setScrollbarsShown(mShowScrollBar);
    if (mScrollBarWidth != -1)
        mEditor.setScrollBarThickness(mScrollBarWidth);

    GetBackground().SetColour(juce::Colours::black);
    SetTextColour(juce::Colours::white);
    GetBorderPart().SetColour(juce::Colours::white);

    if (inAttributes.mHighlightColour)
        mEditor.setColour(juce::TextEditor::highlightColourId, *inAttributes.mHighlightColour);
    if (inAttributes.mHighlightedTextColour)
        mEditor.setColour(juce::TextEditor::highlightedTextColourId, *inAttributes.mHighlightedTextColour);
    mFocusedBorderColour = inAttributes.mFocusedBorderColour;
    mHideEditorIfNotFocused = inAttributes.mHideEditorIfNotFocused;
    mEditor.setMultiLine(inAttributes.mMultiline, inAttributes.mMultiline);
    mEditor.setReturnKeyStartsNewLine(inAttributes.mReturnStartsNewLine);

    SetEditing(false);
    mFitToText = inAttributes.mFitToText;
    mImmediateTextUpdate = inAttributes.mImmediateTextUpdate;
    mDiscreteOffset = inAttributes.mDiscreteOffset;
    mJustifyTextEditor = inAttributes.mJustifyTextEditor;
    mDontEditOnSimpleClick = inAttributes.mDontEditOnSimpleClick;
    mEditor.setEscapeAndReturnKeysConsumed(false);
    if (inAttributes.mUseIBeamCursor)
        setMouseCursor(juce::MouseCursor::IBeamCursor);
}

TextBox::~TextBox()
{
    if (mListensForClicksOutside)
        juce::Desktop::getInstance().removeGlobalMouseListener(&mMouseHandler);
    mEditor.removeListener(this);
}

bool TextBox::IsEditableAndEnabled() const
{
    return mEditable && (isEnabled() || IsReactingToMouseWhenDisabled());
}

bool TextBox::EditorHasFocus() const
{
    return mEditor.hasKeyboardFocus(true);
}

void TextBox::SetInputRestrictions(int inMaxLength, const juce::String& inAllowedCharacters)
{
    mEditor.setInputRestrictions(inMaxLength, inAllowedCharacters);
}

void TextBox::SetTextBoxText(const std::string& inText)
{
    FilterInputText(inText);
    if (IsEllipsizing())
        mFullText = inText;
    mEditor.moveCaretToStartOfLine(false);
}

void TextBox::SetTextColour(juce::Colour inColour)
{
    GetTextPart().SetColour(inColour);
    mEditor.setColour(juce::TextEditor::textColourId, GetTextPart().GetColour());
    if (!mEmptyText.empty())
        SetEmptyText(mEmptyText);
    const juce::String text = mEditor.getText();
    mEditor.setText({}, false);
    mEditor.setText(text, false);
    RepaintPaintArea();
}

void TextBox::SetEmptyText(const std::string& inText)
{
    mEmptyText = inText;
    mEditor.setTextToShowWhenEmpty(DeclarativeUI::ToJuceText(inText), GetTextPart().GetColour().withAlpha(static_cast<uint8_t>(0xB2)));
}

void TextBox::SetFont(const juce::Font& inFont)
{
    // The editor draws with the text part's size: without it, the font's own height would be lost
    // and the text drawn at the text part's default size.
    GetTextPart().SetFont(inFont);
    GetTextPart().SetFontSize(inFont.getHeight());
    mEditor.applyFontToAllText(GetTextPart().GetScaledFont(), true);
}

void TextBox::UpdateEditorTitle()
{
    mEditor.setTitle(mEditor.getText());
}

void TextBox::CommitEditorText()
{
    FilterInputText(mEditor.getText().toStdString());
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
        else if (auto* filter = mEditor.getInputFilter())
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
            const juce::Font font = mEditor.getFont();
            juce::String shown = DeclarativeUI::ToJuceText(display);
            bool cut = false;
            while (shown.isNotEmpty() && std::ceil(font.getStringWidthFloat(shown)) > static_cast<float>(mEditor.getWidth()))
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
    if (mEditor.getText() != DeclarativeUI::ToJuceText(display))
        mEditor.setText(DeclarativeUI::ToJuceText(display), false);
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
    mEditor.setVisible(empty);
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
    const bool wanted = mEditing || mEditor.hasKeyboardFocus(true);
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
    mEditing = inEditing;
    UpdateClickOutsideListening();
    UpdateBorderColour(inEditing);
    if (mHideEditorIfNotFocused)
    {
        const bool visible = inEditing || mEditor.getText().isEmpty();
        mEditor.setVisible(visible);
        SetTextDisplayed(!visible);
        if (!inEditing && visible && mEditor.hasKeyboardFocus(true))
            mEditor.giveAwayKeyboardFocus();
    }
    if (inEditing && mStartEditingOnEdit)
        StartEditing();
    EmitCurrentlyEditing(inEditing ? 1 : 0);
}

void TextBox::StartEditing()
{
    TellEditingStarted();
    UpdateEditorTitle();
    const bool wanted = mEditor.isEnabled() && mEditor.getWantsKeyboardFocus();
    mEditor.setCaretVisible(true);
    mEditor.setWantsKeyboardFocus(true);
    if (mEditor.isShowing())
        mEditor.grabKeyboardFocus();
    mEditor.setWantsKeyboardFocus(wanted);
    UpdateClickOutsideListening();
    SelectAllText();
}

void TextBox::SelectAllText()
{
    // What is typed from here on is undone apart from the text the session started with.
    mEditor.newTransaction();
    mEditor.setCaretPosition(0);
    mEditor.moveCaretToEnd(true);
}

void TextBox::UpdateBorderColour(bool inFocused)
{
    if (inFocused)
    {
        if (mFocusedBorderColour)
            GetBorderPart().SetColour(*mFocusedBorderColour);
        else
            GetBorderPart().ClearColour();
        mEditor.setColour(juce::CaretComponent::caretColourId, mFocusedBorderColour.value_or(GetTextPart().GetColour()));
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
    mEditor.setEnabled(inEditable);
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

void TextBox::textEditorEscapeKeyPressed(juce::TextEditor& inEditor)
{
    if (!inEditor.isEnabled())
        return;
    inEditor.setText(DeclarativeUI::ToJuceText(GetNormalDrawable().GetText()), false);
    EncodeText();
    SetEditing(false);
    if (mEscapeSignal != nullptr)
        (*mEscapeSignal)();
    NotifyTextValidated(false);
}

void TextBox::textEditorFocusLost(juce::TextEditor& inEditor)
{
    inEditor.setCaretVisible(false);
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != this && focused != &mEditor)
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
}

void TextBox::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    if (!IsEditableAndEnabled())
        return;
    if (isShowing())
        StartEditing();
    if (IsEllipsizing())
        FilterInputText(mFullText);
    SetEditing(mDontEditOnSimpleClick ? mEditing : true);
    mEditor.mouseDown(inEvent.getEventRelativeTo(&mEditor));
    RepaintPaintArea();
}

void TextBox::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDoubleClick(inEvent);
    if (!IsEditableAndEnabled())
        return;
    SetEditing(true);
    mEditor.moveCaretToStartOfLine(false);
    mEditor.moveCaretToEnd(true);
    RepaintPaintArea();
}

void TextBox::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    if (!IsEditableAndEnabled() || !mEditor.isEnabled() || mEditor.isReadOnly())
        return;
    mEditor.mouseDrag(inEvent.getEventRelativeTo(&mEditor));
}

void TextBox::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    if (mWheelGuard)
        return;
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove(inEvent.getEventRelativeTo(parent), inWheel);
    if (!mShowScrollBar)
        return;
    mWheelGuard = true;
    // What the editor's scroll view does not use comes back here, where the guard drops it.
    mEditor.mouseWheelMove(inEvent.getEventRelativeTo(&mEditor), inWheel);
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
    if (mHideEditorIfNotFocused && !(mEditor.isVisible() && EditorHasFocus()))
    {
        mEditing = true;
        UpdateClickOutsideListening();
        EmitCurrentlyEditing(1);
        mEditor.setVisible(true);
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
        if (mEditor.hasKeyboardFocus(true))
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
    mEditor.setCaretPosition(0);
}

void TextBox::GlobalMouseHandler::mouseUp(const juce::MouseEvent& inEvent)
{
    juce::TextEditor& editor = mBox.mEditor;
    if (inEvent.mouseWasDraggedSinceMouseDown() && !editor.getHighlightedRegion().isEmpty())
        return;
    const juce::Point<int> where = mBox.getLocalPoint(nullptr, inEvent.getScreenPosition());
    if (mBox.getLocalBounds().contains(where))
        return;
    if (editor.hasKeyboardFocus(true) || mBox.mEditing)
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
    if (mEditor.isMultiLine() && GetTextPart().GetLayoutMode() == TextDrawable::kSingleLine)
        GetTextPart().SetLayoutMode(TextDrawable::kMultiline);
    mEditor.setBounds(TextRectangle());
    mEditor.setColour(juce::TextEditor::textColourId, GetTextPart().GetColour());
    mEditor.applyFontToAllText(GetTextPart().GetScaledFont(), true);
    if (mJustifyTextEditor)
        mEditor.setJustification(juce::Justification(GetTextPart().GetJustification()));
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
    mEditor.setBounds(TextRectangle());
    // The font first: after a change of size the editor still holds the font of the old scale, and
    // the text would be centred for that one.
    const juce::Font font = GetTextPart().GetScaledFont();
    mEditor.applyFontToAllText(font, true);
    if (!mEditor.isMultiLine())
    {
        mEditor.setBorder(juce::BorderSize<int>(0));
        const int top = std::max(0, (mEditor.getHeight() - static_cast<int>(std::ceil(font.getHeight()))) / 2);
        if (mEditor.getLeftIndent() != 4 || mEditor.getTopIndent() != top)
            mEditor.setIndents(4, top);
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

bool TextBox::RegisterSlotImpl(const std::string& inName)
{
    using namespace DeclarativeUI;
    if (inName == "SetTextBoxText")
        RegisterSlot(inName, e_void_string,
                     std::function<void(const std::string&)>([this](const std::string& inText) { SetTextBoxText(inText); }));
    else if (inName == "SetEditable")
        RegisterSlot(inName, e_void_int, std::function<void(int)>([this](int inValue) { SetEditable(inValue != 0); }));
    else if (inName == "OpenEditor")
        RegisterSlot(inName, e_void_int, std::function<void(int)>([this](int inValue) { SetEditing(inValue != 0); }));
    else
        return SmartComponent::RegisterSlotImpl(inName);
    return true;
}

} // namespace Velmora::JuceVelmoraLib
