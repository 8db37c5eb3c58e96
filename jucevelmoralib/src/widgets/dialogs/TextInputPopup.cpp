#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"

#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Blanks.h"

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/dialogs/TextInputPopup.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

// The C "space" class only: a byte of 0x80 or more is part of a character, never trimmed.
} // namespace

std::string CurrentText(TextBox& inBox)
{
    return inBox.IsEditing() ? inBox.GetEditorText().toStdString() : inBox.GetText();
}

TextInputPopup::TextInputPopup(const std::string& inName) : ATopLevelMessagePopup(inName, kFlags) {}

TextInputPopup::~TextInputPopup()
{
    stopTimer();
}

std::unique_ptr<TextInputPopup> TextInputPopup::Create(const XmlNode& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared)
{
    return MakeFromXML<TextInputPopup>(inNode, inName, ioShared);
}

void TextInputPopup::UpdateAfterChildrenLoading()
{
    ATopLevelMessagePopup::UpdateAfterChildrenLoading();
    mTextBox = dynamic_cast<TextBox*>(GetChild(mNamePrefix + "TextInputPopup Text Entry"));
    // The line this build error has always been reported at.
    constexpr int kTextBoxLine = 99;
    if (mTextBox == nullptr)
        throw CException("Missing mandatory TextBox in TextInputPopup", VELMORA_LOCATION, kTextBoxLine);
    SetButton(
        0, "Ok", [this] { return AcceptTrimmedText(); }, true, true);
    SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mTextBox->AddListener(this);
}

bool TextInputPopup::AcceptTrimmedText()
{
    if (!mValidateCallback)
        return true;
    return mValidateCallback(TrimBlanks(CurrentText(*mTextBox)));
}

void TextInputPopup::Setup(const std::function<bool(const std::string&)>& inValidate, const std::string& inDefaultText,
                           const std::string& inTitle, const std::string& inTitleIcon, int inMaxLength,
                           std::string_view inAllowedCharacters)
{
    if (mTitle != nullptr)
    {
        mTitle->SetText(inTitle);
        if (mTitleIcon != nullptr)
            mTitleIcon->SetText(inTitleIcon);
    }
    if (mTextBox != nullptr)
    {
        // The caller's name comes in whole, not cut to this use's rule nor the one before it.
        mTextBox->SetInputRestrictions(inMaxLength, juce::String(std::string(inAllowedCharacters)));
        mTextBox->SetTextBoxTextWhole(inDefaultText);
    }
    mValidateCallback = inValidate;
    if (mCancelCallback)
        SetCancelCallback({});
}

void TextInputPopup::SetCancelCallback(const std::function<void()>& inCallback)
{
    mCancelCallback = inCallback;
    if (mCancelCallback)
        SetButton(
            1, "Cancel",
            [this]
            {
                mCancelCallback();
                return true;
            },
            true, true);
    else
        SetButton(
            1, "Cancel", [] { return true; }, true, true);
}

void TextInputPopup::OnReturnKey(DeclarativeUI::SmartComponent* inSender)
{
    if (inSender != mTextBox || mTextBox == nullptr)
        return;
    if (!mValidateCallback || mValidateCallback(CurrentText(*mTextBox)))
        Hide();
}

bool TextInputPopup::OnEscapeKey(DeclarativeUI::SmartComponent*)
{
    Hide();
    return true;
}

void TextInputPopup::OnTopLevelClicked(DeclarativeUI::SmartComponent* inSender)
{
    if (inSender != mTextBox)
        OnComponentClicked(inSender);
}

void TextInputPopup::Show()
{
    ATopLevelMessagePopup::Show();
    if (mTextBox != nullptr)
        startTimer(kEditingDelayMs);
}

void TextInputPopup::timerCallback()
{
    stopTimer();
    if (mTextBox == nullptr)
        return;
    mTextBox->SetEditing(true);
    if (mTextBox->IsEditable() && mTextBox->isEnabled())
    {
        if (juce::TextEditor* editor = mTextBox->GetLiveEditor())
            editor->setCaretPosition(editor->getTotalNumChars());
        mTextBox->repaint();
    }
}

void TextInputPopup::Hide()
{
    stopTimer();
    ATopLevelMessagePopup::Hide();
    if (mTextBox != nullptr)
        mTextBox->SetEditing(false);
}

const std::string& TextInputPopup::GetPopupTypeName() const
{
    static const std::string sName = "TextInputPopup";
    return sName;
}

} // namespace Velmora::JuceVelmoraLib
