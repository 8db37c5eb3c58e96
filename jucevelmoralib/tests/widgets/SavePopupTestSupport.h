#pragma once

// The GUI description of a save popup with all its children (one can be left out), followed by the
// shared message popup unless the GUI has one already.

#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"

#include <string>
#include <utility>

namespace Velmora::JuceVelmoraLib::Testing {

// The popup tests' click, for fixtures of their own.
struct PopupClicks : Velmora::Testing::PopupFixture
{
    using PopupFixture::Click;
};

inline std::string SavePopupXml(const std::string& inLeftOut = "", bool inWithMessagePopup = true)
{
    const std::pair<const char*, const char*> children[] = {
        {" Toolbar_Save Title", R"(<label title="%" x="0" y="0" w="120" h="10" text-color="FFFFFFFF"/>)"},
        {" Save Preset Name Editor", R"(<textbox title="%" x="0" y="12" w="120" h="10" editable="1"/>)"},
        {" Save Author Name Editor", R"(<textbox title="%" x="0" y="24" w="58" h="10" editable="1"/>)"},
        {" Save Artist Name Editor", R"(<textbox title="%" x="62" y="24" w="58" h="10" editable="1"/>)"},
        {" Save Pack Selector", R"(<test-browser-combobox title="%" x="0" y="36" w="58" h="10">
             <textbox title="pack text" x="0" y="0" w="58" h="10" editable="1"/></test-browser-combobox>)"},
        {" Save Type Selector", R"(<test-browser-combobox title="%" x="62" y="36" w="58" h="10">
             <textbox title="type text" x="0" y="0" w="58" h="10" editable="1"/></test-browser-combobox>)"},
        {" Save Comment Name Editor", R"(<textbox title="%" x="0" y="48" w="120" h="10" editable="1"/>)"},
        {" Save Buttons Cancel", R"(<ibutton title="%" x="0" y="62" w="58" h="10" text="Cancel"/>)"},
        {" Save Buttons Ok", R"(<ibutton title="%" x="62" y="62" w="58" h="10" text="Ok"/>)"},
    };
    std::string xml = R"(<preset-save-popup title="PresetSavePopup" x="0" y="0" w="120" h="74">)";
    for (const auto& [suffix, pattern] : children)
    {
        if (inLeftOut == suffix)
            continue;
        std::string child = pattern;
        child.replace(child.find('%'), 1, std::string("PresetSavePopup") + suffix);
        xml += child;
    }
    // The message popup closes on Escape, as the editor's skin declares it.
    return xml + "</preset-save-popup>" +
           (inWithMessagePopup ? Velmora::Testing::MessagePopupXml("MessagePopup", "close-on-escape=\"1\"") : "");
}

} // namespace Velmora::JuceVelmoraLib::Testing
