#pragma once

// The information panel's GUI description with its message popup and characteristic sets, as the
// panel's tests and the browser's wiring tests build it.

#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"

#include <string>

namespace Velmora::JuceVelmoraLib::Testing {

inline std::string InfoEditorXml(const std::string& inName)
{
    return R"(<textbox title=")" + inName + R"(" x="0" y="0" w="50" h="10" editable="1"/>)";
}

inline std::string InfoSelectorXml(const std::string& inName, const char* inKind)
{
    return R"(<browsercombobox title=")" + inName + R"(" x="0" y="0" w="60" h="10" item-type=")" + inKind +
           R"("><textbox title=")" + inName + R"( text" x="0" y="0" w="50" h="10" editable="1"/><button title=")" +
           inName + R"( button" x="50" y="0" w="10" h="10"/></browsercombobox>)";
}

// The panel "Info" with every child but the one named.
inline std::string InfoViewerXml(const std::string& inLeftOut = "")
{
    std::string children;
    if (inLeftOut != "preset_viewer_characteristics")
        children +=
            R"(<smartfilledcomponent title="preset_viewer_characteristics" x="0" y="0" w="10" h="10" item-h="20"/>)";
    for (const char* name :
         {"Preset Name Editor", "Preset Sound Designer Editor", "Preset Artist Editor", "Preset Comments Editor"})
        if (inLeftOut != name)
            children += InfoEditorXml(name);
    children += R"(<label title="Preset Playlist Title" x="0" y="0" w="50" h="10"/>)";
    if (inLeftOut != "Preset Type Selector")
        children += InfoSelectorXml("Preset Type Selector", "Types");
    if (inLeftOut != "Preset Pack Selector")
        children += InfoSelectorXml("Preset Pack Selector", "Packs");
    std::string sets;
    for (const char* category : {"Styles", "Genres", "Characteristics"})
        sets += std::string(R"(<smartfilledcomponent title="Characteristics Set )") + category +
                R"(" x="0" y="0" w="10" h="10" item-h="20"/>)";
    return Velmora::Testing::MessagePopupXml() + sets + R"(<preset-viewer title="Info" x="0" y="0" w="100" h="100">)" +
           children + "</preset-viewer>";
}

} // namespace Velmora::JuceVelmoraLib::Testing
