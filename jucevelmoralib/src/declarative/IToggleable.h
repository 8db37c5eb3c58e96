#pragma once

namespace Velmora::DeclarativeUI {

// A widget with an on/off state, read by the wrappers that follow it. A change of the state is
// reported to the widget's listeners as onSmartComponentToggled.
class IToggleable
{
public:
    virtual ~IToggleable() = default;
    virtual bool GetToggleState() const = 0;
};

} // namespace Velmora::DeclarativeUI
