#include "GUI/GlobalMouseHandler.h"

#include "GUI/ComputerKeyboard.h"
#include "VST3/MessageThread.h"

#include <string_view>
#include <typeinfo>

namespace Velmora::WrapperLib {

GlobalMouseHandler::~GlobalMouseHandler()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

bool GlobalMouseHandler::IsInsidePopupMenu(const juce::Component* inComponent) noexcept
{
    // The toolkit keeps its menu window class private: it is recognised by its name ("menu") and
    // its type, so that a widget merely named "menu" does not count. The focus may land on the
    // window or on one of its items.
    for (const juce::Component* component = inComponent; component != nullptr;
         component = component->getParentComponent())
    {
        const std::string_view type = typeid(*component).name();
        if (component->getName() == "menu" && type.find("PopupMenu") != std::string_view::npos &&
            type.find("MenuWindow") != std::string_view::npos)
            return true;
    }
    return false;
}

void GlobalMouseHandler::globalFocusChanged(juce::Component* inFocused)
{
    if (inFocused == nullptr || mOwner == nullptr)
        return;
    GuardBoundary("GlobalMouseHandler::globalFocusChanged", 0,
                  [&]
                  {
                      if (IsInsidePopupMenu(inFocused))
                          mOwner->ReleaseAllNotes();
                      return 0;
                  });
}

} // namespace Velmora::WrapperLib
