#pragma once

// The mix-in of views that need the shared popups: finds "MessagePopup", "TextInputPopup" and
// mProgressBarPrefix + "ProgressBarPopup" among the built components, and opens an information
// message in one call. Owns none of them. Message thread only.

#include <functional>
#include <string>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class MessagePopup;
class TextInputPopup;
class ProgressBarPopup;

class IMessagePopup;

// The popup of that kind with the title (none: the kind's own), the message and an "Ok" that closes it.
void ShowMessagePopup(IMessagePopup& ioPopup, int inKind, const std::string& inTitle, const std::string& inMessage);
// The error message, opened once the question whose button is answering has closed (it closes when the
// button's callback returns); inPopup gives the popup then, null when its view has gone. Nothing for an
// empty message.
void ShowErrorAfterTheQuestion(std::function<IMessagePopup*()> inPopup, std::string inMessage);

class PopupsHelper
{
public:
    virtual ~PopupsHelper();

    // From the derived view's InitAfterAllGUILoaded; a name of another class leaves its pointer null.
    virtual void InitPopups(DeclarativeUI::SShared& ioShared);
    // Nothing without the message popup; waiting shows no button.
    void OpenMessagePopup(const std::string& inTitle, const std::string& inMessage, bool inWait);

    MessagePopup* mMessagePopup = nullptr;
    TextInputPopup* mTextInputPopup = nullptr;
    ProgressBarPopup* mProgressBarPopup = nullptr;
    std::string mProgressBarPrefix;
};

} // namespace Velmora::JuceVelmoraLib
