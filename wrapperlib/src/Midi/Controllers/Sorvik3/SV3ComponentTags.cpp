#include "Midi/Controllers/Sorvik3/SV3ComponentTags.h"

#include "Midi/Controllers/Sorvik3/SV3Browser.h"
#include "Midi/Controllers/Sorvik3/SV3SysexButton.h"
#include "Midi/Controllers/Sorvik3/Screens/SV3ListScreens.h"
#include "Midi/Controllers/Sorvik3/Screens/SV3Screen2L.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/HardwareControllerHost.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/expression/ActionConstants.h"

namespace Velmora::WrapperLib {

namespace {

using XmlNode = SysexUIBuilder::XmlNode;
using Made = std::unique_ptr<SysexComponent>;

// A screen made with the manager, then given its two-line attributes.
template <class Screen>
SysexUIBuilder::ComponentFactory TwoLineScreen()
{
    return [](const XmlNode& inNode, const std::string& inTitle, SysexShared& ioShared) -> Made {
        if (ioShared.mManager == nullptr)
            return nullptr;
        auto screen = std::make_unique<Screen>(inTitle, *ioShared.mManager);
        screen->ParseScreenAttributes(inNode, ioShared);
        return screen;
    };
}

template <class Screen, class... Args>
SysexUIBuilder::ComponentFactory ListScreen(Args... inArgs)
{
    return [inArgs...](const XmlNode&, const std::string& inTitle, SysexShared& ioShared) -> Made {
        if (ioShared.mManager == nullptr)
            return nullptr;
        return std::make_unique<Screen>(inTitle, *ioShared.mManager, inArgs...);
    };
}

} // namespace

std::vector<std::pair<std::string_view, SysexUIBuilder::ComponentFactory>> SV3ComponentFactories()
{
    return {
        {"sv3_browser",
         [](const XmlNode&, const std::string& inTitle, SysexShared& ioShared) -> Made {
             if (ioShared.mManager == nullptr)
                 return nullptr;
             return std::make_unique<SV3Browser>(inTitle, *ioShared.mManager);
         }},
        {"sv3_button",
         [](const XmlNode& inNode, const std::string& inTitle, SysexShared& ioShared) -> Made {
             auto button = std::make_unique<SV3SysexButton>(inTitle);
             button->ParseAttributes(inNode, ioShared);
             return button;
         }},
        {"sv3_buttoncontrolled",
         [](const XmlNode& inNode, const std::string& inTitle, SysexShared& ioShared) -> Made {
             const std::string name = XMLUtils::GetRequiredStringAttribute(ioShared, "param", inNode);
             if (ioShared.mController == nullptr)
                 return nullptr;
             const ParamId id = ioShared.mController->FindParam(name).value_or(kNoParamId);
             auto button = std::make_unique<SV3SysexButtonControlled>(inTitle, id, *ioShared.mController);
             button->ParseAttributes(inNode, ioShared);
             return button;
         }},
        {"sv3_back_button",
         [](const XmlNode& inNode, const std::string& inTitle, SysexShared& ioShared) -> Made {
             auto button = std::make_unique<SV3BackButton>(inTitle);
             button->ParseAttributes(inNode, ioShared);
             button->SetMonostable(true);
             return button;
         }},
        {"sv3_screen2l", TwoLineScreen<SV3Screen2L>()},
        {"sv3_browse_presets",
         [](const XmlNode& inNode, const std::string& inTitle, SysexShared& ioShared) -> Made {
             if (ioShared.mManager == nullptr)
                 return nullptr;
             auto screen = std::make_unique<SV3BrowsePresetsScreen>(inTitle, *ioShared.mManager);
             screen->ParseScreenAttributes(inNode, ioShared);
             screen->SetHotswapSlot(ActionConstants::ParseBoolAttribute(
                 inNode, "is-hotswap-slot", {inNode.name(), inNode.name_size()}, false, ioShared.GetDoubleConstants()));
             return screen;
         }},
        {"sv3_keyboard_settings", TwoLineScreen<SV3KeyboardSettingsScreen>()},
        {"sv3_edit_preset", TwoLineScreen<SV3EditPresetScreen>()},
        {"sv3_popup",
         [](const XmlNode& inNode, const std::string& inTitle, SysexShared& ioShared) -> Made {
             if (ioShared.mManager == nullptr)
                 return nullptr;
             auto popup = std::make_unique<SV3Popup>(inTitle, *ioShared.mManager);
             popup->ParsePopupAttributes(inNode, ioShared);
             return popup;
         }},
        {"sv3_browse_filters", ListScreen<SV3BrowseFiltersScreen>()},
        {"sv3_playlist_view", ListScreen<SV3PlaylistView>()},
        {"sv3_more_menu", ListScreen<SV3MoreMenu>(false)},
    };
}

} // namespace Velmora::WrapperLib
