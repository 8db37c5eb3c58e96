// The preset library as the instance meets it: its notices shown in the editor's message popup.

#include "VST3/BaseController.h"

#include "VST3/IMessagePopup.h"

#include "basictools/CLog.h"

#include <string>
#include <utility>

namespace Velmora::WrapperLib {

void BaseController::ShowLibraryNotice(const std::string& inTitle, const std::string& inText)
{
    const bool waiting = !mWaitingLibraryText.empty();
    if (!waiting)
        mWaitingLibraryTitle = inTitle;
    mWaitingLibraryText += (waiting ? "\n\n" : "") + inText;
    if (waiting)
        return;
    const auto show = [](BaseController& ioController)
    {
        IMessagePopup* popup = ioController.HasMainUIBuilder() ? ioController.FindMessagePopup() : nullptr;
        if (popup == nullptr)
        {
            VLOG("gui", CLog::kWarning, "No message popup to show: ", ioController.mWaitingLibraryText);
            ioController.mWaitingLibraryText.clear();
            return;
        }
        const std::string text = std::exchange(ioController.mWaitingLibraryText, {});
        popup->SetPopupType(IMessagePopup::kErrorKind);
        popup->SetTitleText(ioController.mWaitingLibraryTitle);
        if (popup->SetTextComponent(text, true))
            popup->SetMessage(text);
        popup->SetButton(0, "Ok", [] { return true; }, true, true);
        popup->SetButton(1, "", {}, false, false);
        popup->Show();
    };
    if (HasMainUIBuilder())
        show(*this);
    else
        DeferEditorTask(show);
}

} // namespace Velmora::WrapperLib
