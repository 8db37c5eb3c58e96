// The preset library as the instance meets it: its notices shown in the editor's message popup.

#include "VST3/BaseController.h"

#include <string>

namespace Velmora::WrapperLib {

void BaseController::ShowLibraryNotice(const std::string& inTitle, const std::string& inText)
{
    if (!mLibraryNotices.Add(inTitle, inText))
        return;
    const auto show = [](BaseController& ioController) {
        ioController.mLibraryNotices.ShowIn(ioController.HasMainUIBuilder() ? ioController.FindMessagePopup()
                                                                            : nullptr);
    };
    if (HasMainUIBuilder())
        show(*this);
    else
        DeferEditorTask(show);
}

} // namespace Velmora::WrapperLib
