#include "jucevelmoralib/src/presets/PresetBrowser/EditableButton.h"

#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

namespace {

bool IsContinuationByte(char inByte)
{
    return (static_cast<unsigned char>(inByte) & 0xC0u) == 0x80u;
}

} // namespace

std::string AbbreviateLabel(std::string_view inText, int inLimit)
{
    if (inLimit < 4 || inText.size() <= static_cast<size_t>(inLimit))
        return std::string(inText);
    // Names come from imported presets: a cut inside a character would give invalid UTF-8.
    size_t headEnd = static_cast<size_t>(inLimit - 4);
    while (headEnd > 0 && IsContinuationByte(inText[headEnd]))
        --headEnd;
    size_t tailStart = inText.size() - 4;
    while (tailStart < inText.size() && IsContinuationByte(inText[tailStart]))
        ++tailStart;
    return std::string(inText.substr(0, headEnd)) + "..." + std::string(inText.substr(tailStart));
}

EditableButton::EditableButton(const std::string& inName, bool inEditable)
    : Button(inName, true), MouseEnterGroup(static_cast<juce::Component&>(*this)), mEditable(inEditable)
{
}

EditableButton::~EditableButton()
{
    if (mEditor != nullptr)
        mEditor->GetEditor().removeListener(this);
}

std::unique_ptr<EditableButton> EditableButton::Create(const XmlNode& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared)
{
    const ToggleAttributes toggle = GetToggleAttribute(inNode, ioShared);
    const WidgetAttributeReader reader(inNode, ioShared);
    auto button = std::make_unique<EditableButton>(inName, reader.Flag("editable", false));
    button->SetToggleable(toggle.mToggleable);
    button->mRespectTextDisplay = reader.Flag("respect-text-display", false);
    button->SetToggleAttributes(toggle);
    button->GetBackground().SetColour(NoButtonColour());
    button->SetInputRestrictions(32, kDefaultAllowedCharacters);
    if (!button->mEditable && button->mEditor != nullptr && button->mEditor->isVisible())
        button->EndEditing();
    return button;
}

void EditableButton::SetText(std::string_view inText)
{
    mSettingText = true;
    if (mMaxDisplayChars <= 0)
    {
        SmartComponent::SetText(inText);
    }
    else
    {
        mFullText = std::string(inText);
        SmartComponent::SetText(AbbreviateLabel(inText, mMaxDisplayChars));
    }
    mSettingText = false;
}

void EditableButton::SetMaxDisplayChars(int inLimit)
{
    const std::string whole = GetText();
    mMaxDisplayChars = inLimit;
    SetText(whole);
}

const std::string& EditableButton::GetText() const
{
    if (mMaxDisplayChars > 0 && !mSettingText)
        return mFullText;
    return ADrawable::GetText();
}

bool EditableButton::IsEditingText() const
{
    return mEditor != nullptr && mEditor->isVisible();
}

void EditableButton::MakeEditor()
{
    mEditor = std::make_unique<TextBox>(getName().toStdString() + "_textEditor", TextBox::STextBoxAttribute{});
    mEditor->setEnabled(false);
    mEditor->setVisible(false);
    mEditor->SetFont(GetTextPart().GetScaledFont());
    juce::TextEditor& inner = mEditor->GetEditor();
    const juce::Colour normal = GetTextColour(false);
    inner.setColour(juce::TextEditor::highlightColourId, normal);
    inner.setColour(juce::TextEditor::highlightedTextColourId, normal.contrasting(0.8f));
    mEditor->SetTextColour(ADrawable::GetTextColour());
    mEditor->SetInputRestrictions(mMaxTextLength, ToJuceText(mAllowedCharacters));
    mEditor->SetEditable(mEditable);
    mEditor->setEnabled(mEditable);
    addChildComponent(*mEditor);
    // The box's own key handling runs from here, before the button's, in a fixed order.
    inner.removeListener(mEditor.get());
    inner.addListener(this);
    ResizeChildren();
}

void EditableButton::mouseUp(const juce::MouseEvent& inEvent)
{
    Button::mouseUp(inEvent);
    if (!mEditable)
        return;
    if (!mRespectTextDisplay)
        SetTextDisplayed(false);
    if (mEditor == nullptr)
        MakeEditor();
    const int x = static_cast<int>(GetTextX());
    mEditor->setEnabled(true);
    mEditor->setBounds(x, 0, std::max(0, getWidth() - x), getHeight());
    mEditor->setVisible(true);
    mEditor->SetEditing(true);
    mEditor->SetTextColour(ADrawable::GetTextColour());
    mEditor->StartEditing();
    repaint();
}

void EditableButton::CommitEditorText()
{
    SetText(mEditor->GetEditor().getText().toStdString());
}

void EditableButton::textEditorTextChanged(juce::TextEditor& inEditor)
{
    if (mEditor != nullptr)
        mEditor->textEditorTextChanged(inEditor);
}

void EditableButton::textEditorReturnKeyPressed(juce::TextEditor& /*inEditor*/)
{
    OnReturnKey();
}

void EditableButton::textEditorEscapeKeyPressed(juce::TextEditor& /*inEditor*/)
{
    OnEscapeKey();
}

void EditableButton::textEditorFocusLost(juce::TextEditor& /*inEditor*/)
{
    OnFocusLost();
}

void EditableButton::OnReturnKey()
{
    // A second Return pressed before the first was handled arrives after the commit, the editor
    // hidden and emptied: it would give the label an empty text.
    if (!IsEditingText())
        return;
    mEditor->textEditorReturnKeyPressed(mEditor->GetEditor());
    CommitEditorText();
    EndEditing();
    SetToggled(mToggleAfterCommit);
}

void EditableButton::OnEscapeKey()
{
    if (!IsEditingText())
        return;
    mEditor->CancelEditing();
    EndEditing();
    SetToggled(false);
}

void EditableButton::OnFocusLost()
{
    if (!IsEditingText())
        return;
    mEditor->textEditorFocusLost(mEditor->GetEditor());
    CommitEditorText();
    EndEditing();
    SetToggled(false);
}

void EditableButton::EndEditing()
{
    if (mRespectTextDisplay)
    {
        if (!IsTextDisplayed())
            SmartComponent::SetText("");
    }
    else
    {
        SetTextDisplayed(true);
    }
    if (mEditor != nullptr)
    {
        mEditor->setEnabled(false);
        mEditor->setVisible(false);
        mEditor->GetEditor().clear();
        mEditor->SetEditing(false);
    }
    ResizeChildren();
    repaint();
}

void EditableButton::SetDeleteButton(std::unique_ptr<Button> inButton)
{
    mDeleteButton = Adopt(std::move(inButton));
    if (mDeleteButton != nullptr)
        mDeleteButton->setVisible(!mDeleteOnHoverOnly);
}

void EditableButton::RemoveDeleteButton()
{
    mDeleteButton.reset();
}

void EditableButton::mouseExit(const juce::MouseEvent& inEvent)
{
    if (IsInside())
    {
        ApplyTextColours(IsToggled());
        repaint();
    }
    Button::mouseExit(inEvent);
}

void EditableButton::OnGroupMouseEnter(const juce::MouseEvent& inEvent)
{
    if (mDeleteButton != nullptr || mSecondButton != nullptr)
    {
        if (mDeleteButton != nullptr && mDeleteOnHoverOnly)
            mDeleteButton->setVisible(true);
        if (mSecondButton != nullptr)
            mSecondButton->setVisible(true);
        repaint();
    }
    Button::mouseEnter(inEvent);
}

void EditableButton::OnGroupMouseExit(const juce::MouseEvent& inEvent)
{
    if (mDeleteButton != nullptr || mSecondButton != nullptr)
    {
        if (mDeleteButton != nullptr && mDeleteOnHoverOnly)
            mDeleteButton->setVisible(false);
        if (mSecondButton != nullptr)
            mSecondButton->setVisible(false);
    }
    ApplyTextColours(IsToggled());
    repaint();
    Button::mouseExit(inEvent);
}

void EditableButton::LayoutChildren()
{
    Button::LayoutChildren();
    ResizeChildren();
}

void EditableButton::ResizeChildren()
{
    const int width = getWidth();
    const int height = getHeight();
    const int a = mIconSize == -1 ? height * 3 / 4 : mIconSize;
    const int m = std::max(0, (height - a) / 2);
    int textStart = static_cast<int>(GetTextX());
    if (mIcon != nullptr)
    {
        if (mIconX < 0)
        {
            mIcon->setBounds(m / 2, m, a, a);
            textStart = a + m;
            SetTextX(static_cast<float>(textStart));
        }
        else
        {
            mIcon->setBounds(mIconX, m, a, a);
        }
    }
    if (mEditor != nullptr)
        mEditor->setBounds(textStart, 0, std::max(0, width - textStart), height);
    if (mDeleteButton != nullptr)
        mDeleteButton->setBounds(width - m - static_cast<int>(a * 1.2), m + 1, a, a);
    if (mSecondButton != nullptr)
        mSecondButton->setBounds(width - static_cast<int>(a * 2.2) - 2 * m, m, a, a);
    if (mSideButton != nullptr)
    {
        const int e = mSideButtonSize == -1 ? a : mSideButtonSize;
        const int f = (height - e) / 2;
        mSideButton->setBounds(width - 4 * (e + f), f, 2 * e, e);
    }
    repaint();
}

} // namespace Velmora::JuceVelmoraLib
