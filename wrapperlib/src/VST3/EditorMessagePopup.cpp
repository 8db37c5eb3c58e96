#include "VST3/EditorMessagePopup.h"

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

namespace Velmora::WrapperLib {

namespace {

JuceVelmoraLib::IMessagePopup* PopupOf(DeclarativeUI::SmartComponent* inComponent)
{
    return dynamic_cast<JuceVelmoraLib::IMessagePopup*>(inComponent);
}

} // namespace

bool EditorMessagePopup::Attach(const DeclarativeUI::UIBuilder& inBuilder)
{
    DeclarativeUI::SmartComponent* component = inBuilder.GetComponent(kComponentName);
    mComponent = PopupOf(component) != nullptr ? component : nullptr;
    return mComponent != nullptr;
}

void EditorMessagePopup::SetPopupType(int32_t inKind)
{
    if (JuceVelmoraLib::IMessagePopup* popup = PopupOf(mComponent))
        popup->SetPopupType(inKind);
}

bool EditorMessagePopup::SetTitleText(const std::string& inText)
{
    JuceVelmoraLib::IMessagePopup* popup = PopupOf(mComponent);
    if (popup == nullptr || popup->mTitle == nullptr)
        return false;
    popup->mTitle->SetText(inText);
    return true;
}

std::string EditorMessagePopup::GetTitleText() const
{
    const JuceVelmoraLib::IMessagePopup* popup = PopupOf(mComponent);
    return popup != nullptr && popup->mTitle != nullptr ? popup->mTitle->GetText() : std::string();
}

bool EditorMessagePopup::SetTextComponent(const std::string& inText, bool inVisible)
{
    JuceVelmoraLib::IMessagePopup* popup = PopupOf(mComponent);
    if (popup == nullptr || popup->mMessage == nullptr)
        return false;
    popup->mMessage->setVisible(inVisible);
    popup->mMessage->SetText(inText);
    return true;
}

void EditorMessagePopup::SetMessage(const std::string& inText)
{
    if (JuceVelmoraLib::IMessagePopup* popup = PopupOf(mComponent))
        popup->SetMessage(inText);
}

void EditorMessagePopup::SetButton(int32_t inIndex, const std::string& inLabel, ButtonAction inAction,
                                   bool inVisible, bool inClosesPopup)
{
    if (JuceVelmoraLib::IMessagePopup* popup = PopupOf(mComponent); popup != nullptr && inIndex >= 0)
        popup->SetButton(static_cast<unsigned>(inIndex), inLabel, inAction, inVisible, inClosesPopup);
}

void EditorMessagePopup::Show()
{
    if (mComponent != nullptr)
        mComponent->Show();
}

void EditorMessagePopup::Close()
{
    if (mComponent != nullptr)
        mComponent->Hide();
}

} // namespace Velmora::WrapperLib
