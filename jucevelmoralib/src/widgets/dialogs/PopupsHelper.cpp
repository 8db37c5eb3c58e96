#include "jucevelmoralib/src/widgets/dialogs/PopupsHelper.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/ProgressBarPopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"

namespace Velmora::JuceVelmoraLib {

namespace {

template <class Popup> Popup* FindPopup(const DeclarativeUI::SShared& inShared, const std::string& inName)
{
    const auto& components = inShared.GetComponents();
    const auto found = components.find(inName);
    return found == components.end() ? nullptr : dynamic_cast<Popup*>(found->second);
}

} // namespace

PopupsHelper::~PopupsHelper() = default;

void PopupsHelper::InitPopups(DeclarativeUI::SShared& ioShared)
{
    mMessagePopup = FindPopup<MessagePopup>(ioShared, "MessagePopup");
    mTextInputPopup = FindPopup<TextInputPopup>(ioShared, "TextInputPopup");
    mProgressBarPopup = FindPopup<ProgressBarPopup>(ioShared, mProgressBarPrefix + "ProgressBarPopup");
}

void ShowMessagePopup(IMessagePopup& ioPopup, int inKind, const std::string& inTitle, const std::string& inMessage)
{
    ioPopup.SetPopupType(inKind);
    if (!inTitle.empty() && ioPopup.mTitle != nullptr)
        ioPopup.mTitle->SetText(inTitle);
    ioPopup.SetMessage(inMessage);
    ioPopup.SetButton(
        0, "Ok", [] { return true; }, true, true);
    ioPopup.GetComponent()->Show();
}

void ShowErrorAfterTheQuestion(std::function<IMessagePopup*()> inPopup, std::string inMessage)
{
    if (inMessage.empty())
        return;
    juce::MessageManager::callAsync(
        [popup = std::move(inPopup), message = std::move(inMessage)]
        {
            if (IMessagePopup* shown = popup())
                ShowMessagePopup(*shown, IMessagePopup::kErrorKind, {}, message);
        });
}

void PopupsHelper::OpenMessagePopup(const std::string& inTitle, const std::string& inMessage, bool inWait)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetPopupType(IMessagePopup::kInfoKind);
    if (mMessagePopup->mTitle != nullptr)
        mMessagePopup->mTitle->SetText(inTitle);
    mMessagePopup->SetMessage(inMessage);
    const auto closes = [] { return true; };
    if (inWait)
    {
        mMessagePopup->SetButton(0, "Please wait", closes, false, true);
        mMessagePopup->mIsWaiting = true;
    }
    else
        mMessagePopup->SetButton(0, "Ok", closes, true, true);
    mMessagePopup->Show();
}

} // namespace Velmora::JuceVelmoraLib
