#pragma once

// A key of an image keyboard: a toggle bound to the key's own parameter whose on state only follows
// that parameter. Presses go to the keyboard listening to it (a click never toggles the key), which
// plays the note by writing the parameter.

#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"

#include <string>

namespace Velmora::JuceVelmoraLib {

class KeyboardKey : public ButtonControlled
{
public:
    // Throws on a discrete parameter: it would read the soft velocities near the top of a key as off.
    KeyboardKey(const std::string& inName, unsigned inNote, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                uint32_t inParamId, std::string_view inKeyboardKind = "Keyboard");
    ~KeyboardKey() override;

    void mouseDown(const juce::MouseEvent& inEvent) override { SmartComponent::mouseDown(inEvent); }
    void mouseUp(const juce::MouseEvent& inEvent) override { SmartComponent::mouseUp(inEvent); }

    unsigned GetNote() const noexcept { return mNote; }

private:
    unsigned mNote;
};

} // namespace Velmora::JuceVelmoraLib
