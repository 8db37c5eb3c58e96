#pragma once

// Answers every menu of the assignment views with a scripted item and keeps what it was shown.

#include "jucevelmoralib/src/declarative/AsyncModal.h"

#include <string>
#include <vector>

namespace Velmora::Testing {

class ScriptedAssignmentMenus
{
public:
    ScriptedAssignmentMenus()
    {
        mPrevious = JuceVelmoraLib::SetMenuPickRunner(
            [this](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&, JuceVelmoraLib::MenuPickDone inDone)
            {
                mShown.push_back(inMenu);
                inDone(mAnswer);
            });
    }
    ~ScriptedAssignmentMenus() { JuceVelmoraLib::SetMenuPickRunner(std::move(mPrevious)); }
    ScriptedAssignmentMenus(const ScriptedAssignmentMenus&) = delete;
    ScriptedAssignmentMenus& operator=(const ScriptedAssignmentMenus&) = delete;

    // The last menu's top-level entries: "!" before a disabled one, "*" before a ticked one, a
    // sub-menu as "name>" and its item count.
    std::vector<std::string> LastItems() const
    {
        std::vector<std::string> texts;
        for (juce::PopupMenu::MenuItemIterator it(mShown.back()); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            texts.push_back(std::string(item.isEnabled ? "" : "!") + (item.isTicked ? "*" : "") +
                            item.text.toStdString() +
                            (item.subMenu != nullptr ? ">" + std::to_string(item.subMenu->getNumItems()) : ""));
        }
        return texts;
    }

    int mAnswer = 0;
    std::vector<juce::PopupMenu> mShown;

private:
    JuceVelmoraLib::MenuPickRunner mPrevious;
};

} // namespace Velmora::Testing
