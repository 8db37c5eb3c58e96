#include "Midi/Controllers/SysexScreen.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/OutputHWManager.h"

#include "basictools/CException.h"

namespace Velmora::WrapperLib {

using DeclarativeUI::e_void_void;

namespace {

MidiControllerBrowser& RequireControllerBrowser(const OutputHWManager& inManager)
{
    if (inManager.GetBrowser() == nullptr)
        VELMORA_THROW("[SYXML] Controller browser not initialized ");
    return *inManager.GetBrowser();
}

} // namespace

SysexScreen::SysexScreen(std::string_view inTitle, const OutputHWManager& inManager)
    : SysexComponent(inTitle), mControllerBrowser(RequireControllerBrowser(inManager))
{
    RegisterSlot<void()>("DisplayScreen", e_void_void, [this] { Display(true); });
    RegisterSlot<void()>("UpdateScreenContent", e_void_void, [this] { UpdateContent(false); });
    RegisterSlot<void()>("UpdateScreenContentAndDisplay", e_void_void, [this] { UpdateContent(true); });
}

SysexScreen::~SysexScreen() = default;

} // namespace Velmora::WrapperLib
