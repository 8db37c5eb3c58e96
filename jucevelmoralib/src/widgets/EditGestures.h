#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class IViewControlled;
}

namespace Velmora::JuceVelmoraLib {

// Ends the host edit gestures a press began, each once, and forgets them; a controller that cannot
// be had is logged under "gui" ("<who>: cannot end the edit of <id>: ...").
void EndEditGestures(DeclarativeUI::IViewControlled& ioView, std::vector<uint32_t>& ioOpen, const std::string& inWho);

} // namespace Velmora::JuceVelmoraLib
