#include "Midi/Controllers/SysexShared.h"

#include "jucevelmoralib/src/declarative/AColour.h"

#include "basictools/CException.h"

namespace Velmora::WrapperLib {

namespace {

template <class T>
T* FindTitle(const SysexShared::TitleMap<T>& inMap, std::string_view inTitle)
{
    if (const auto found = inMap.find(inTitle); found != inMap.end())
        return found->second;
    VELMORA_THROW("[SYXML] '" + std::string(inTitle) + "' not found in components and actions.");
}

} // namespace

SysexShared::SysexShared(OutputHWManager* inManager, IHardwareControllerHost* inController, SysexComponent* inRoot)
    : mManager(inManager), mController(inController), mRoot(inRoot)
{
}

SysexShared::~SysexShared() = default;

DeclarativeUI::Signals* SysexShared::GetSignals(std::string_view inTitle) const
{
    return FindTitle(mSignalsByTitle, inTitle);
}

DeclarativeUI::Slots* SysexShared::GetSlots(std::string_view inTitle) const
{
    return FindTitle(mSlotsByTitle, inTitle);
}

uint32_t SysexShared::ParseColour(std::string_view inText) const
{
    return JuceVelmoraLib::AColour::ParseColour(*this, inText).getARGB();
}

} // namespace Velmora::WrapperLib
