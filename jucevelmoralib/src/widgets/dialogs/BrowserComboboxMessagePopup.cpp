#include "jucevelmoralib/src/widgets/dialogs/BrowserComboboxMessagePopup.h"

#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/dialogs/BrowserCombobox.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "basictools/CException.h"

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/dialogs/BrowserComboboxMessagePopup.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

bool HasModifier(const juce::KeyPress& inKey)
{
    const juce::ModifierKeys mods = inKey.getModifiers();
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
}

} // namespace

BrowserComboboxMessagePopup::BrowserComboboxMessagePopup(const std::string& inName)
    : ATopLevelMessagePopup(inName, kFlags)
{
}

BrowserComboboxMessagePopup::~BrowserComboboxMessagePopup()
{
    stopTimer();
    if (mCombobox != nullptr)
    {
        mCombobox->RemoveListener(this);
        if (TextBox* box = mCombobox->GetTextBox())
            box->RemoveListener(this);
    }
}

std::unique_ptr<BrowserComboboxMessagePopup> BrowserComboboxMessagePopup::Create(const XmlNode& inNode,
                                                                                 const std::string& inName,
                                                                                 DeclarativeUI::SShared& ioShared)
{
    return MakeFromXML<BrowserComboboxMessagePopup>(inNode, inName, ioShared);
}

void BrowserComboboxMessagePopup::UpdateAfterChildrenLoading()
{
    ATopLevelMessagePopup::UpdateAfterChildrenLoading();
    mCombobox = dynamic_cast<BrowserCombobox*>(GetChild(kSelectorName));
    // The line this build error has always been reported at.
    constexpr int kComboboxLine = 108;
    if (mCombobox == nullptr)
        throw CException("Missing mandatory BrowserCombobox in BrowserComboboxMessagePopup", VELMORA_LOCATION,
                         kComboboxLine);
    SetButton(
        0, "Ok",
        [this]
        {
            if (mConfirmCallback)
                mConfirmCallback(GetChosenName());
            return true;
        },
        true, true);
    SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mCombobox->AddListener(this);
    TextBox* box = mCombobox->GetTextBox();
    if (box != nullptr)
    {
        box->AddListener(this);
        box->SetInputRestrictions(32, juce::String(std::string(kPopupNameCharacters)));
    }
    if (mButtons[0].mButton != nullptr)
        mButtons[0].mButton->AddListener(this);
}

std::string BrowserComboboxMessagePopup::GetChosenName()
{
    TextBox* box = mCombobox != nullptr ? mCombobox->GetTextBox() : nullptr;
    const std::string typed = box != nullptr ? CurrentText(*box) : std::string();
    return typed.empty() ? mDefaultName : typed;
}

void BrowserComboboxMessagePopup::Confirm(DeclarativeUI::SmartComponent* inSender)
{
    if (inSender == nullptr)
        return;
    const juce::String name = inSender->getName();
    TextBox* box = mCombobox != nullptr ? mCombobox->GetTextBox() : nullptr;
    if (name != getName() && (box == nullptr || name != box->getName()))
        return;
    if (mConfirmCallback)
        mConfirmCallback(GetChosenName());
    Hide();
}

bool BrowserComboboxMessagePopup::keyPressed(const juce::KeyPress& inKey)
{
    if (!HasModifier(inKey))
    {
        if (inKey.getKeyCode() == juce::KeyPress::escapeKey && HasFlag(kCloseOnEscape))
        {
            Hide();
            return true;
        }
        if (inKey.getKeyCode() == juce::KeyPress::returnKey)
        {
            Confirm(this);
            return true;
        }
    }
    return SmartComponent::keyPressed(inKey) || HasFlag(kCaptureAllKeys);
}

void BrowserComboboxMessagePopup::OnTopLevelClicked(DeclarativeUI::SmartComponent* inSender)
{
    if (inSender != nullptr && (inSender == mButtons[0].mButton || inSender == mButtons[1].mButton))
        OnComponentClicked(inSender);
}

void BrowserComboboxMessagePopup::Show()
{
    ATopLevelMessagePopup::Show();
    if (mCombobox != nullptr)
        startTimer(500);
}

void BrowserComboboxMessagePopup::timerCallback()
{
    stopTimer();
    if (TextBox* box = mCombobox != nullptr ? mCombobox->GetTextBox() : nullptr)
        box->SetEditing(true);
    if (isShowing())
        grabKeyboardFocus();
}

void BrowserComboboxMessagePopup::Hide()
{
    stopTimer();
    ATopLevelMessagePopup::Hide();
}

const std::string& BrowserComboboxMessagePopup::GetPopupTypeName() const
{
    static const std::string sName = "BrowserComboboxMessagePopup";
    return sName;
}

} // namespace Velmora::JuceVelmoraLib
