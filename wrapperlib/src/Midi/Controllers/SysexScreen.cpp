#include "Midi/Controllers/SysexScreen.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/OutputHWManager.h"

#include "basictools/CException.h"

namespace Velmora::WrapperLib {

using DeclarativeUI::e_void_void;

namespace {

// Where a screen built before its browser has always been reported.
constexpr std::string_view kErrorSource = "SysexScreen";
constexpr int kNoBrowserLine = 10;

MidiControllerBrowser& RequireControllerBrowser(const OutputHWManager& inManager)
{
    if (inManager.GetBrowser() == nullptr)
        throw CException("[SYXML] Controller browser not initialized ", kErrorSource, kNoBrowserLine);
    return *inManager.GetBrowser();
}

} // namespace

const DeclarativeUI::SlotRow<SysexScreen> SysexScreen::kSlots[] = {
    {"DisplayScreen", &SysexScreen::DisplayScreen},
    {"UpdateScreenContent", &SysexScreen::UpdateScreenContent},
    {"UpdateScreenContentAndDisplay", &SysexScreen::UpdateScreenContentAndDisplay},
};

SysexScreen::SysexScreen(std::string_view inTitle, const OutputHWManager& inManager)
    : SysexComponent(inTitle), mControllerBrowser(RequireControllerBrowser(inManager))
{
    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void SysexScreen::DisplayScreen()
{
    Display(true);
}

void SysexScreen::UpdateScreenContent()
{
    UpdateContent(false);
}

void SysexScreen::UpdateScreenContentAndDisplay()
{
    UpdateContent(true);
}

SysexScreen::~SysexScreen() = default;

} // namespace Velmora::WrapperLib
