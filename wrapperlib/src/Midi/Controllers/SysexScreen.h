#pragma once

#include "Midi/Controllers/SysexComponent.h"
#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"

#include <string_view>

namespace Velmora::WrapperLib {

class MidiControllerBrowser;
class OutputHWManager;

// The base of every page of a controller's display: it knows the tree's browser root and offers the
// slots through which the description re-displays it or rebuilds its content. Message thread.
class SysexScreen : public SysexComponent
{
public:
    // Throws "[SYXML] Controller browser not initialized " while the manager has no browser root.
    SysexScreen(std::string_view inTitle, const OutputHWManager& inManager);
    ~SysexScreen() override;

    // Recomputes the content from the model; displays it when asked.
    virtual void UpdateContent(bool inDisplay) = 0;

protected:
    MidiControllerBrowser& mControllerBrowser;

private:
    // Slots.
    void DisplayScreen();
    void UpdateScreenContent();
    void UpdateScreenContentAndDisplay();

    static const DeclarativeUI::SlotRow<SysexScreen> kSlots[];
};

} // namespace Velmora::WrapperLib
