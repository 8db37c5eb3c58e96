#pragma once

// The text entry widget: draws its own background, border and text through its drawable. The
// toolkit's text editor exists only while the user edits (every toolkit editor makes the desktop
// poll the pointer for its whole life); at rest the box paints the text as that editor lays it out.
// Five data types (free text, file name, restricted text, decimal, hexadecimal) filter and convert
// what is typed; a placeholder shows while empty; the editor may hide while not editing. Message
// thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class TextBox : public DeclarativeUI::SmartComponent, public juce::TextEditor::Listener
{
public:
    enum DataType : int32_t
    {
        kString = 0,
        kFileName = 1,
        kLimitedString = 2,
        kDecimal = 3,
        kHexadecimal = 4,
    };

    struct STextBoxAttribute
    {
        DataType mDataType = kString;
        bool mEditable = false;
        bool mUseIBeamCursor = false;
        bool mShowScrollBar = false;
        int32_t mScrollBarWidth = -1;
        bool mMultiline = false;
        bool mReturnStartsNewLine = false;
        bool mImmediateTextUpdate = true;
        juce::juce_wchar mPasswordChar = 0;
        int32_t mMaxLength = 0;
        std::optional<juce::Colour> mHighlightColour;
        std::optional<juce::Colour> mHighlightedTextColour;
        std::optional<juce::Colour> mFocusedBorderColour;
        std::string mEmptyText;
        bool mForceEmptyText = false;
        int32_t mDiscreteOffset = 0;
        bool mJustifyTextEditor = false;
        bool mHideEditorIfNotFocused = false;
        bool mDontEditOnSimpleClick = false;
        bool mFitToText = false;
    };

    // Removes a set of characters from what is typed, then holds the editor's length.
    class RemoveCharactersFilter : public juce::TextEditor::InputFilter
    {
    public:
        RemoveCharactersFilter(juce::String inCharacters, int inMaxLength)
            : mCharacters(std::move(inCharacters)), mMaxLength(inMaxLength)
        {
        }
        juce::String filterNewText(juce::TextEditor& inEditor, const juce::String& inNewInput) override;

    private:
        juce::String mCharacters;
        int mMaxLength;
    };

    // Told of every mouse release in the application: a release outside the box ends editing.
    class GlobalMouseHandler : public juce::MouseListener
    {
    public:
        explicit GlobalMouseHandler(TextBox& inBox) : mBox(inBox) {}
        void mouseUp(const juce::MouseEvent& inEvent) override;

    private:
        TextBox& mBox;
    };

    class TextBoxAH : public SmartComponentAH
    {
    public:
        explicit TextBoxAH(TextBox& inBox) : SmartComponentAH(inBox, juce::AccessibilityRole::editableText) {}
    };

    // The attribute record of a node (node, then its predefined style).
    static STextBoxAttribute GetTextBoxAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    TextBox(const std::string& inName, const STextBoxAttribute& inAttributes);
    ~TextBox() override;

    // The overridable operations.
    virtual void SetTextBoxText(const std::string& inText);
    // A text the program gives, shown whole: the input filter holds only what the user types.
    void SetTextBoxTextWhole(const std::string& inText);
    void SetTextColour(juce::Colour inColour) override;
    virtual void SetValidateOnFocusLost(bool inValidate) { mValidateOnFocusLost = inValidate; }
    void textEditorTextChanged(juce::TextEditor& inEditor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& inEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& inEditor) override;
    // Escape: the shown text comes back, editing ends, "EscapeKeyPressed" fires and the text counts as
    // not validated; nothing without an editor or while it is disabled.
    void CancelEditing();
    void textEditorFocusLost(juce::TextEditor& inEditor) override;
    virtual void NotifyTextValidated(bool inValidated);
    using ADrawable::SetFont;
    virtual void SetFont(const juce::Font& inFont);
    virtual void UpdateEditorTitle();
    // Filters or converts a new text and shows it.
    virtual void FilterInputText(const std::string& inText);
    virtual void EncodeText();

    void SetEditing(bool inEditing);
    void StartEditing();
    void CommitEditorText();
    void SelectAllText();
    void SetEditable(bool inEditable);
    void SetEmptyText(const std::string& inText);
    void SetInputRestrictions(int inMaxLength, const juce::String& inAllowedCharacters);
    void ApplyDrawableToEditor();
    void LayoutEditor();

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;
    void enablementChanged() override;
    void focusGained(FocusChangeType inCause) override;
    void focusOfChildComponentChanged(FocusChangeType inCause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    void InitAfterBuild() override { ApplyDrawableToEditor(); }
    void LayoutChildren() override;
    // The editor's texts: what a screen reader reads of the field being typed into.
    void SetAccessibilityTexts(const std::string& inTitle, const std::string& inDescription, const std::string& inHelp,
                               bool inNotify) override;
    void paint(juce::Graphics& ioGraphics) override;
    const AttributesMap& GetAttributesMap() const override;

    // The toolkit editor, made when missing and then kept for the box's life: for owners that
    // configure or drive the editor directly. The box itself makes one only while editing.
    juce::TextEditor& GetEditor();
    // The editor while one exists (editing, or kept), else null; never makes one.
    juce::TextEditor* GetLiveEditor() noexcept;
    bool HasEditor() const noexcept { return mEditor != nullptr; }
    // The editor's text: the live editor's, else what it would start with.
    juce::String GetEditorText() const;
    // Replaces the editor's text without telling the listeners.
    void SetEditorContent(const juce::String& inText);
    void SetEditorInputFilter(std::unique_ptr<juce::TextEditor::InputFilter> inFilter);
    juce::TextEditor::InputFilter* GetEditorInputFilter() const noexcept { return mInputFilter.get(); }
    // Key listeners of the editor, attached to each editor the box makes.
    void AddEditorKeyListener(juce::KeyListener* inListener);
    void RemoveEditorKeyListener(juce::KeyListener* inListener);
    void SetEditorTitle(const juce::String& inTitle);
    bool EditorHasFocus() const;
    GlobalMouseHandler& GetMouseHandler() noexcept { return mMouseHandler; }
    // The mouse handler is the desktop's listener (while editing or focused).
    bool ListensForClicksOutside() const noexcept { return mListensForClicksOutside; }
    bool IsEditing() const noexcept { return mEditing; }
    bool IsEditable() const noexcept { return mEditable; }
    bool IsTextShortened() const noexcept { return mTextShortened; }
    int32_t GetDataType() const noexcept { return mDataType; }
    int32_t GetDiscreteOffset() const noexcept { return mDiscreteOffset; }
    const std::string& GetEmptyText() const noexcept { return mEmptyText; }
    void SetStartEditingOnEdit(bool inOn) noexcept { mStartEditingOnEdit = inOn; }

    // A number of a decimal or hexadecimal box as the box shows it: the value limited to
    // 4294967295; empty (with the error log under inOperation) when no digit can be read.
    static std::string ConvertNumberText(const std::string& inText, bool inHexadecimal, const char* inOperation);
    // The number of a text, as ConvertNumberText reads it; nothing when no digit can be read.
    static std::optional<uint32_t> ParseNumber(const std::string& inText, bool inHexadecimal, const char* inOperation);
    static std::string FormatNumber(uint64_t inValue, bool inHexadecimal);

protected:
    bool IsImmediateTextUpdate() const noexcept { return mImmediateTextUpdate; }
    bool IsEditableAndEnabled() const;
    void UpdateClickOutsideListening();
    bool AreNotificationsOn() const noexcept { return mNotificationsOn; }
    // The whole text a press restores in an ellipsizing box.
    void SetFullText(std::string inText) { mFullText = std::move(inText); }
    const std::string& GetFullText() const noexcept { return mFullText; }
    bool IsHideMode() const noexcept { return mHideEditorIfNotFocused; }
    bool IsForceEmptyText() const noexcept { return mForceEmptyText; }
    bool IsEllipsizing() const { return GetTextPart().IsEllipsized(); }
    // In hide mode, when not editing: the editor shows exactly while the shown text is empty.
    void ShowEditorForText();
    void EmitCurrentlyEditing(int inValue);
    void TellEditingStarted();

private:
    // Slots, registered when a connection first asks for them.
    void SetTextBoxTextSlot(const std::string& inText);
    void SetEditableSlot(int inValue);
    void OpenEditor(int inValue);

    static const DeclarativeUI::SlotRow<TextBox> kSlots[];

    // Detaches the input filter from the box and its editor, for the caller to give back.
    std::unique_ptr<juce::TextEditor::InputFilter> TakeInputFilter();
    void UpdateBorderColour(bool inFocused);
    juce::Rectangle<int> TextRectangle() const;
    // The toolkit's editor with its undo-transaction start reachable: editing sessions begin one.
    class Editor : public juce::TextEditor
    {
    public:
        using juce::TextEditor::newTransaction;
        using juce::TextEditor::TextEditor;
    };
    Editor& MakeEditor();
    // Ends the editor once the box neither edits nor holds the focus in it; inside a handler of
    // the box, when that handler returns.
    void ReleaseEditorIfIdle();
    void ReleaseEditor();
    void SetEditorColour(int inId, juce::Colour inColour);
    juce::Colour GetEditorColour(int inId) const;
    void SetEditorFont(const juce::Font& inFont);
    void SetEditorBounds(juce::Rectangle<int> inBounds);
    void SetEditorVisible(bool inVisible);
    void SetEditorEnabled(bool inEnabled);
    void SetEditorMultiLine(bool inMultiline);
    void SetEditorReturnStartsNewLine(bool inOn);
    // What the editor would paint at rest: its text as it lays it out, or the placeholder.
    void PaintRestingText(juce::Graphics& ioGraphics) const;
    // The editor's scroll view within its bounds, and where its view onto the text stands.
    juce::Rectangle<int> RestingViewArea() const;
    void UpdateRestingView();
    void SetRestingCaret(int inIndex);
    // Counts the box's handlers on the stack: the editor outlives the outermost one.
    struct HandlerScope
    {
        explicit HandlerScope(TextBox& inBox) : mBox(inBox) { ++mBox.mHandlerDepth; }
        ~HandlerScope()
        {
            if (--mBox.mHandlerDepth == 0 && mBox.mReleasePending)
                mBox.ReleaseEditorIfIdle();
        }
        TextBox& mBox;
    };

    std::unique_ptr<Editor> mEditor;
    bool mEditorKept = false;
    int mHandlerDepth = 0;
    bool mReleasePending = false;
    // The editor's settings, given to every editor the box makes.
    juce::String mEditorName;
    juce::String mContent;
    juce::String mEditorTitle;
    juce::String mEditorDescription;
    juce::String mEditorHelp;
    std::unique_ptr<juce::TextEditor::InputFilter> mInputFilter;
    juce::juce_wchar mPasswordChar = 0;
    bool mMultiline = false;
    bool mReturnStartsNewLine = false;
    juce::Font mEditorFont;
    juce::Justification mEditorJustification{juce::Justification::topLeft};
    juce::String mPlaceholder;
    juce::Colour mPlaceholderColour;
    juce::BorderSize<int> mEditorBorder{1, 1, 1, 3};
    int mLeftIndent = 4;
    int mTopIndent = 4;
    juce::Rectangle<int> mEditorBounds;
    int mRestCaret = 0;
    juce::Range<int> mRestSelection;
    juce::Point<int> mRestViewPosition;
    juce::Point<int> mRestHolderSize;
    bool mEditorVisible = true;
    std::map<int, juce::Colour> mEditorColours;
    std::vector<juce::KeyListener*> mEditorKeyListeners;
    DataType mDataType;
    bool mEditable = false;
    bool mShowScrollBar = false;
    int32_t mScrollBarWidth = -1;
    bool mWheelGuard = false;
    std::string mEmptyText;
    bool mForceEmptyText = false;
    std::string mFullText;
    bool mImmediateTextUpdate = true;
    bool mStartEditingOnEdit = true;
    int32_t mDiscreteOffset = 0;
    bool mTextShortened = false;
    bool mJustifyTextEditor = false;
    bool mHideEditorIfNotFocused = false;
    bool mFitToText = false;
    bool mDontEditOnSimpleClick = false;
    bool mEditing = false;
    bool mValidateOnFocusLost = false;
    bool mNotificationsOn = true;
    std::optional<juce::Colour> mFocusedBorderColour;
    std::optional<juce::Colour> mUnfocusedBorderColour;
    juce::Colour mBackgroundColour;
    GlobalMouseHandler mMouseHandler{*this};
    bool mListensForClicksOutside = false;
    boost::signals2::signal<void(const std::string&)> mValidatedSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mReturnSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mEscapeSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mFocusLostSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mEditingSignal;
    friend class TextBoxAttributes;
};

} // namespace Velmora::JuceVelmoraLib
