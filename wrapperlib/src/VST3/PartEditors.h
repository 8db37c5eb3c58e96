#pragma once

#include <cstdint>
#include <string>

namespace Velmora::WrapperLib {

class BaseController;

// The GUIs of parts 1 and 2 inside the main GUI (message thread): a part's GUI built from its
// instrument's GUI description into "Slot <n> View", with its toolbars and settings panel moved into
// the main GUI's places for them, its tear-down with every moved piece handed back, and the opening
// of a part behind its splash. It works on the controller's public face, its editor host's root and
// builders and its editors' visibility.
class PartEditors
{
public:
    explicit PartEditors(BaseController& ioController) : mController(ioController) {}
    PartEditors(const PartEditors&) = delete;
    PartEditors& operator=(const PartEditors&) = delete;

    // Builds the part's GUI from "<instrument>_gui.xml" into "Slot <n> View", moves its toolbars and
    // settings panel into the main GUI's places for them and colours the slot's controls. True when
    // the view was built and every toolbar fitted (a light view of a variation instrument: true at
    // once). Callers tear the slot down first.
    bool Build(uint32_t inSlot, const std::string& inInstrumentName, bool inLight, bool inCheckLetterCase);
    // Hands the moved pieces back to the part's builder, cuts the main view's connections to the
    // part, deletes the builder and the part's view; with inNotify "GUI Visible" becomes 0 (not while
    // terminating). Without a main view only the slot's GUI instrument name is forgotten.
    void Destroy(uint32_t inSlot, bool inNotify);
    // Shows part 1 or 2: "CurrentSlotEdited", a rebuild of the part's GUI when its instrument changed
    // (behind the splash, painted during a 100 ms wait that returns to the message loop), then
    // "SlotLoaded" and the splash hidden. A call while a rebuild waits runs after it.
    // std::runtime_error without the preset browser controller.
    void Open(uint32_t inPart);
    // The same, with a failure logged here: it never reaches the caller.
    void OpenOrLog(uint32_t inPart);
    // Builds the part's GUI again from its instrument's GUI description, when the editor shows one
    // and no opening of a part GUI is waiting; a failed build is torn down and logged.
    void Rebuild(uint32_t inPart);
    bool IsOpening() const noexcept { return mOpening; }

private:
    BaseController& mController;
    // Open's rebuild waits for its splash; a part asked for meanwhile (-1: none).
    bool mOpening = false;
    int32_t mQueuedPart = -1;
};

} // namespace Velmora::WrapperLib
