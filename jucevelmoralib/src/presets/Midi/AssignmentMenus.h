#pragma once

// Every popup menu of the MIDI-assignment and macro views opens here, asynchronously (JUCE's
// showMenuAsync): no loop runs while the menu is up and the chosen item id (0 when dismissed)
// reaches the callback on the message thread. Tests install a runner that answers for the user.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Velmora::JuceVelmoraLib {

using AssignmentMenuDone = std::function<void(int)>;
using AssignmentMenuRunner =
    std::function<void(const juce::PopupMenu&, const juce::PopupMenu::Options&, AssignmentMenuDone)>;

// Installs a runner (an empty one brings JUCE's back) and returns the one it replaces.
AssignmentMenuRunner SetAssignmentMenuRunner(AssignmentMenuRunner inRunner);
void ShowAssignmentMenu(const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions,
                        AssignmentMenuDone inDone);

// A mouse exit of the main mouse source: the button that opened a menu drops its hover look.
void SendMouseExit(juce::Component& ioComponent);

} // namespace Velmora::JuceVelmoraLib
