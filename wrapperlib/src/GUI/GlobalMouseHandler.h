#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velmora::WrapperLib {

class ComputerKeyboard;

// Listens to the desktop's focus changes for the computer keyboard: a popup menu taking the focus
// swallows the key releases, so the keyboard lets go of its notes first. Message thread.
class GlobalMouseHandler : public juce::FocusChangeListener
{
public:
    explicit GlobalMouseHandler(ComputerKeyboard* inOwner) noexcept : mOwner(inOwner) {}
    // Leaves the desktop itself, whether or not the owner already took it off.
    ~GlobalMouseHandler() override;
    GlobalMouseHandler(const GlobalMouseHandler&) = delete;
    GlobalMouseHandler& operator=(const GlobalMouseHandler&) = delete;

    // Null once the owner is going away.
    void SetOwner(ComputerKeyboard* inOwner) noexcept { mOwner = inOwner; }
    ComputerKeyboard* GetOwner() const noexcept { return mOwner; }

    void globalFocusChanged(juce::Component* inFocused) override;

    // Whether the component is one of the toolkit's popup menu windows or lies inside one.
    static bool IsInsidePopupMenu(const juce::Component* inComponent) noexcept;

private:
    ComputerKeyboard* mOwner;
};

} // namespace Velmora::WrapperLib
