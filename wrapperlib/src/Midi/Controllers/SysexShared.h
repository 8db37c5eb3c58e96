#pragma once

#include "Midi/Controllers/SysexComponent.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::WrapperLib {

class IHardwareControllerHost;
class OutputHWManager;

// The build context of one screen description: its constants (plain substitution of bare names),
// the components and actions by title with their signal and slot registries, and the actions it
// owns. The tree itself belongs to the manager.
class SysexShared : public DeclarativeUI::BasicShared
{
public:
    SysexShared(OutputHWManager* inManager, IHardwareControllerHost* inController, SysexComponent* inRoot);
    ~SysexShared() override;

    // A title that is missing throws "[SYXML] '" + title + "' not found in components and actions.".
    DeclarativeUI::Signals* GetSignals(std::string_view inTitle) const override;
    DeclarativeUI::Slots* GetSlots(std::string_view inTitle) const override;
    // The skin's colour grammar over this context's constants.
    uint32_t ParseColour(std::string_view inText) const override;

    template <class T>
    using TitleMap = std::map<std::string, T*, std::less<>>;
    TitleMap<SysexComponent> mComponents;
    TitleMap<ISysexAction> mActions;
    TitleMap<DeclarativeUI::Signals> mSignalsByTitle;
    TitleMap<DeclarativeUI::Slots> mSlotsByTitle;
    std::vector<std::unique_ptr<ISysexAction>> mOwnedActions;
    OutputHWManager* mManager = nullptr;
    IHardwareControllerHost* mController = nullptr;
    SysexComponent* mRoot = nullptr;
};

} // namespace Velmora::WrapperLib
