#pragma once

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <cstdint>
#include <string>

namespace Velmora::DeclarativeUI {

// What the builder knows of the objects that a description's shared components create. Their classes
// live with the tooltips, the status line and the sample widgets; the builder only keeps them, hands
// them to the widgets it builds, and places the message manager.

// A sample memory that sample views share; views pick one by its index ("memory-index").
class ISampleMemory
{
public:
    virtual ~ISampleMemory() = default;
    virtual int32_t GetMemoryIndex() const = 0;
};

// The text tooltip manager: watches the components that have a tooltip text.
class ITextTooltipListener : public ISmartComponentListener
{
public:
    using ISmartComponentListener::ISmartComponentListener;
    // Adds the component to the watched set (a second call changes nothing).
    virtual void Watch(SmartComponent& ioComponent) = 0;
    // The tooltip shown, if any, goes (a bubble after its short delay).
    virtual void HideTooltip() = 0;
};

class IViewControlled;

// The parameter tooltip manager: shows the parameter infos of the views registered with it.
class IParamTooltipListener : public ISmartComponentListener
{
public:
    using ISmartComponentListener::ISmartComponentListener;
    // Registers the view as the component's tooltip source; false when the component already had one
    // (the first stays) or is none.
    virtual bool WatchView(SmartComponent* inComponent, IViewControlled* inView) = 0;
    // The tooltip shown, if any, goes (a bubble after its short delay).
    virtual void HideTooltip() = 0;
};

// The message manager's switch for a GUI hosted in another program's window.
class IHostedAware
{
public:
    virtual ~IHostedAware() = default;
    virtual void SetHosted(bool inHosted) = 0;
};

} // namespace Velmora::DeclarativeUI
