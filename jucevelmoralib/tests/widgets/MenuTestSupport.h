#pragma once

// A popup menu as texts, for tests that catch menus before they are shown.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace Velmora::Testing {

// "id text" per item (ticked ones with " *"), "-" per separator, "# text" per section header.
inline std::vector<std::string> MenuItemTexts(const juce::PopupMenu& inMenu)
{
    std::vector<std::string> items;
    for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            items.push_back("-");
        else if (item.isSectionHeader)
            items.push_back("# " + item.text.toStdString());
        else
            items.push_back(std::to_string(item.itemID) + " " + item.text.toStdString() + (item.isTicked ? " *" : ""));
    }
    return items;
}

} // namespace Velmora::Testing
