#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "basictools/CException.h"

#include <algorithm>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/dialogs/MessagePopup.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

namespace {

// Characters of the skin's icon font, as UTF-8.
const std::string kSaveIcon = "\xEE\xA8\x9C";   // U+EA1C
const std::string kDeleteIcon = "\xEE\xA8\x8A"; // U+EA0A
const std::string kInfoIcon = "\xEE\xA4\x8E";   // U+E90E

} // namespace

void IMessagePopup::Checkbox::Reset()
{
    mEnabled = false;
    if (mContainer != nullptr)
        mContainer->Hide();
    if (mText != nullptr)
        mText->SetText("");
    mCallback = [] { return true; };
    mButtonIndices.clear();
}

IMessagePopup::~IMessagePopup() = default;

void IMessagePopup::InitPopup()
{
    SmartComponent& component = *GetComponent();
    const std::string name = component.getName().toStdString();
    const std::string& type = GetPopupTypeName();
    if (name.find(type) == std::string::npos)
        VELMORA_THROW_FILE("Popup title must have the format \"<some optional string> " + type + "\"");
    mTitle = component.GetChild(name + " Title");
    mTitleIcon = component.GetChild(name + " Title Icon");
    mMessage = component.GetChild(name + " Message");
    if (mTitle == nullptr || mMessage == nullptr)
        VELMORA_THROW_FILE("Missing mandatory component in IMessagePopup");
    mSeparator = component.GetChild(name + " Separator");
    mHeightWithoutMessage = component.getHeight() - mMessage->getHeight();
    mCheckbox.mContainer = component.GetChild(name + " Checkbox Container");
    if (mCheckbox.mContainer != nullptr)
    {
        mCheckbox.mCheckboxButton = dynamic_cast<IButton*>(component.GetChild(name + " Checkbox"));
        mCheckbox.mText = component.GetChild(name + " Checkbox Text");
    }
    for (size_t i = 0; i < 3; ++i)
    {
        mButtons[i].mButton = dynamic_cast<IButton*>(component.GetChild(name + " Buttons " + std::to_string(i + 1)));
        if (mButtons[i].mButton != nullptr)
            if (auto* listener = dynamic_cast<DeclarativeUI::ISmartComponentListener*>(&component))
                mButtons[i].mButton->AddListener(listener);
    }
    SetPopupType(kInfoKind);
}

void IMessagePopup::SetPopupType(int inType)
{
    const char* word = "Info";
    const std::string* icon = &kInfoIcon;
    switch (inType)
    {
    case kSaveKind:
        word = "Save";
        icon = &kSaveIcon;
        break;
    case kDeleteKind:
        word = "Delete";
        icon = &kDeleteIcon;
        break;
    case kErrorKind:
        word = "Error";
        break;
    case kWarningKind:
        word = "Warning";
        break;
    default:
        break;
    }
    if (mTitle != nullptr)
    {
        mTitle->SetText(word);
        if (mTitleIcon != nullptr)
            mTitleIcon->SetText(*icon);
    }
    if (mMessage != nullptr)
    {
        mMessage->Hide();
        mMessage->SetText("");
        FitToMessage("");
    }
    const auto closes = [] { return true; };
    SetButton(0, "Ok", closes, true, true);
    SetButton(1, "", closes, true, true);
    SetButton(2, "", closes, true, true);
    mCheckbox.Reset();
    mIsWaiting = false;
    bool first = true;
    for (PopupButton& button : mButtons)
    {
        if (button.mButton == nullptr)
            continue;
        if (!first)
            button.mButton->Hide();
        first = false;
    }
}

void IMessagePopup::SetButton(unsigned inIndex, const std::string& inText, const std::function<bool()>& inCallback,
                              bool inVisible, bool inClosesPopup)
{
    if (inIndex > 2 || mButtons[inIndex].mButton == nullptr)
        return;
    PopupButton& entry = mButtons[inIndex];
    entry.mButton->SetText(inText);
    entry.mText = inText;
    entry.mButton->Show();
    entry.mButton->setVisible(inVisible);
    entry.mCallback = inCallback;
    entry.mClosesPopup = inClosesPopup;
}

void IMessagePopup::SetMessage(const std::string& inText)
{
    if (mMessage == nullptr)
        return;
    mMessage->setVisible(!inText.empty());
    mMessage->SetText(inText);
    FitToMessage(inText);
}

void IMessagePopup::FitToMessage(const std::string& inText)
{
    if (!mAutoResize || mMessage == nullptr)
        return;
    SmartComponent& popup = *GetComponent();
    mIsResizing = true;
    const juce::Font font = mMessage->GetTextPart().GetScaledFont();
    juce::GlyphArrangement glyphs;
    const juce::Justification justification(mMessage->GetTextPart().GetJustification());
    glyphs.addJustifiedText(font, ToJuceText(inText), 0.0f, 0.0f, static_cast<float>(mMessage->getWidth()),
                            justification.getOnlyHorizontalFlags());
    const float textHeight = glyphs.getBoundingBox(0, -1, true).getHeight();
    const int messageHeight = static_cast<int>(0.15f * static_cast<float>(mHeightWithoutMessage) + textHeight);
    mMessage->SetHeight(messageHeight);
    mMessage->SetFont(font, false);
    int distances[3] = {0, 0, 0};
    for (size_t i = 0; i < 3; ++i)
        if (mButtons[i].mButton != nullptr)
            distances[i] = popup.getHeight() - mButtons[i].mButton->getY();
    const int popupHeight = messageHeight + mHeightWithoutMessage;
    popup.SetHeight(popupHeight);
    if (dynamic_cast<SmartComponent*>(popup.getParentComponent()) != nullptr)
        popup.UpdateRelativePosition();
    popup.UpdateDrawableBounds();
    for (SmartComponent* part : {mTitle, mSeparator, mMessage})
        if (part != nullptr)
            part->UpdateRelativePosition();
    for (size_t i = 0; i < 3; ++i)
    {
        IButton* button = mButtons[i].mButton;
        if (button == nullptr)
            continue;
        button->setTopLeftPosition(button->getX(), popupHeight - distances[i]);
        button->UpdateRelativePosition();
    }
    mIsResizing = false;
    popup.RepaintPaintArea();
}

void IMessagePopup::OnComponentClicked(SmartComponent* inSender)
{
    size_t index = 3;
    for (size_t i = 0; i < 3; ++i)
        if (mButtons[i].mButton != nullptr && mButtons[i].mButton == inSender)
            index = i;
    bool mayClose = false;
    if (index < 3)
        mayClose = mButtons[index].mCallback() && mButtons[index].mClosesPopup;
    if (mCheckbox.mEnabled && mCheckbox.mCheckboxButton != nullptr && mCheckbox.mCheckboxButton->IsToggled() &&
        std::find(mCheckbox.mButtonIndices.begin(), mCheckbox.mButtonIndices.end(), static_cast<int>(index)) !=
            mCheckbox.mButtonIndices.end())
        mCheckbox.mCallback();
    if (index < 3 && mayClose)
        GetComponent()->Hide();
}

void IMessagePopup::RecordHeightWithoutMessage()
{
    const SmartComponent& popup = *GetComponent();
    mHeightWithoutMessage = popup.getHeight() - (mMessage != nullptr ? mMessage->getHeight() : 0);
}

// ---- ATopLevelMessagePopup ----

ATopLevelMessagePopup::ATopLevelMessagePopup(const std::string& inName, int inFlags)
    : ATopLevelComponent(inName, inFlags)
{
    SetPlacementMode(DeclarativeUI::kUIScaled);
}

void ATopLevelMessagePopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    InitPopup();
}

void ATopLevelMessagePopup::LayoutChildren()
{
    if (mIsResizing)
        return;
    ATopLevelComponent::LayoutChildren();
    RecordHeightWithoutMessage();
}

// ---- MessagePopup ----

MessagePopup::MessagePopup(const std::string& inName) : ATopLevelMessagePopup(inName, kFlags) {}

MessagePopup::~MessagePopup() = default;

std::unique_ptr<MessagePopup> MessagePopup::Create(const XmlNode& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared)
{
    auto popup = MakeFromXML<MessagePopup>(inNode, inName, ioShared);
    static const AttributeTable<IMessagePopup> rows{
        {"auto-resize", &IMessagePopup::mAutoResize, AttributeParse::Flag, true, AttributeRowFlags::KeepWhenAbsent},
    };
    rows.Read(WidgetAttributeReader(inNode, ioShared), *popup);
    return popup;
}

void MessagePopup::InitPopup()
{
    IMessagePopup::InitPopup();
    mDetails = dynamic_cast<TextBox*>(GetChild(getName().toStdString() + "_Message_Details"));
}

bool MessagePopup::keyPressed(const juce::KeyPress& inKey)
{
    const juce::ModifierKeys mods = inKey.getModifiers();
    const bool anyModifier = mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
    if (inKey.getKeyCode() != juce::KeyPress::escapeKey || anyModifier || !HasFlag(kCloseOnEscape))
        return ATopLevelMessagePopup::keyPressed(inKey);
    // A shown "Cancel" or "No" declines, and a lone shown button acknowledges: hiding without its
    // callback would leave the asker waiting for an answer that never comes. Beside other answers
    // ("Reinstall" next to "Ok") Escape picks none and only closes, as before.
    const auto declines = [](const PopupButton& inEntry) { return inEntry.mText == "Cancel" || inEntry.mText == "No"; };
    IButton* answer = nullptr;
    IButton* lone = nullptr;
    int shown = 0;
    for (const PopupButton& entry : mButtons)
        if (entry.mButton != nullptr && entry.mButton->isVisible())
        {
            ++shown;
            lone = entry.mButton;
            if (declines(entry))
                answer = entry.mButton;
        }
    if (answer == nullptr && shown == 1)
        answer = lone;
    if (answer == nullptr)
        return ATopLevelMessagePopup::keyPressed(inKey);
    OnComponentClicked(answer);
    return true;
}

void MessagePopup::SetPopupType(int inType)
{
    IMessagePopup::SetPopupType(inType);
    if (mDetails != nullptr)
    {
        mDetails->Hide();
        mDetails->SetTextBoxText("");
    }
}

const std::string& MessagePopup::GetPopupTypeName() const
{
    static const std::string sName = "MessagePopup";
    return sName;
}

} // namespace Velmora::JuceVelmoraLib
