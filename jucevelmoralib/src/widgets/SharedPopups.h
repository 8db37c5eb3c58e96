#pragma once

// What the widgets that use the shared popups share: the typed look-up of a named shared component
// ("Mandatory component <name> not found." when absent, "... has wrong type." when of another type)
// and the "Ok"/"Cancel" question.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "basictools/CException.h"

#include <functional>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::GetRequiredComponentAs;

// The component when it is registered and of the type; null otherwise.
template <class T> T* FindComponentAs(const DeclarativeUI::SShared& inShared, const std::string& inName)
{
    const auto found = inShared.GetComponents().find(inName);
    return found == inShared.GetComponents().end() ? nullptr : dynamic_cast<T*>(found->second);
}

// Shows the popup as a question of the kind with "Ok" and "Cancel"; both close it and "Ok" runs the
// action first (which guards its own lifetime). A title replaces the kind's when given.
inline void AskOkOrCancel(IMessagePopup& ioPopup, int inKind, const std::string& inMessage, std::function<void()> inOk,
                          const std::string& inTitle = {})
{
    ioPopup.SetPopupType(inKind);
    if (!inTitle.empty() && ioPopup.mTitle != nullptr)
        ioPopup.mTitle->SetText(inTitle);
    ioPopup.SetMessage(inMessage);
    ioPopup.SetButton(
        0, "Ok",
        [ok = std::move(inOk)]
        {
            ok();
            return true;
        },
        true, true);
    ioPopup.SetButton(1, "Cancel", [] { return true; }, true, true);
    ioPopup.GetComponent()->Show();
}

} // namespace Velmora::JuceVelmoraLib
