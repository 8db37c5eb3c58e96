#include "jucevelmoralib/src/presets/Midi/AssignmentMenus.h"

namespace Velmora::JuceVelmoraLib {

namespace {

AssignmentMenuRunner& CurrentMenuRunner()
{
    static AssignmentMenuRunner sRunner;
    return sRunner;
}

} // namespace

AssignmentMenuRunner SetAssignmentMenuRunner(AssignmentMenuRunner inRunner)
{
    AssignmentMenuRunner previous = std::move(CurrentMenuRunner());
    CurrentMenuRunner() = std::move(inRunner);
    return previous;
}

void ShowAssignmentMenu(const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions,
                        AssignmentMenuDone inDone)
{
    if (CurrentMenuRunner())
    {
        CurrentMenuRunner()(inMenu, inOptions, std::move(inDone));
        return;
    }
    juce::PopupMenu menu(inMenu);
    menu.showMenuAsync(inOptions, [done = std::move(inDone)](int inResult)
                       {
                           if (done)
                               done(inResult);
                       });
}

void SendMouseExit(juce::Component& ioComponent)
{
    ioComponent.mouseExit(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                                           0.0f, 0.0f, 0.0f, &ioComponent, &ioComponent, juce::Time(), {},
                                           juce::Time(), 1, false));
}

} // namespace Velmora::JuceVelmoraLib
