#pragma once

// What a widget knows of its accessibility layer: the ordered members it steps through with Tab,
// and, through the layer's manager, the shortcut table and the first component of the layer tree.
// The GUI actions implement it.

#include <cstddef>
#include <string>

namespace juce {
class KeyPress;
}

namespace Velmora::DeclarativeUI {

class SmartComponent;

class IAccessibilityLayer
{
public:
    virtual ~IAccessibilityLayer() = default;

    // Steps from the current member in the direction; null when there is no further member.
    virtual SmartComponent* StepToNext(bool inForward) = 0;
    virtual void SetCurrent(SmartComponent* inMember) = 0;
    virtual size_t GetMemberCount() const = 0;
    // A member's place in the Tab order (-1: not a member), and inserting one there; false when the
    // index is outside 0..count or the layer takes no members from its widgets.
    virtual int IndexOfMember(const SmartComponent* inMember) const = 0;
    virtual bool InsertMember(SmartComponent* inMember, int inIndex) = 0;
    // The manager's: the component a shortcut text names (null: none), and the first component
    // of the layer tree (null: none). A layer without a manager answers null.
    virtual SmartComponent* FindShortcut(const std::string& inKeyText) = 0;
    virtual SmartComponent* FindFirstComponent() = 0;
    virtual bool HasManager() const = 0;
};

// The shortcut text of a key press: "Ctrl+", "Shift+", "Alt+" as held, then the key's character in
// lower case. Command reads as Ctrl. A key code of 0 or below gives "" and a log line.
std::string ShortcutText(const juce::KeyPress& inKey);

} // namespace Velmora::DeclarativeUI
