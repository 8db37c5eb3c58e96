#pragma once

#include "Params/Undo/IUndoSystem.h"

namespace Velmora::JuceVelmoraLib {

// Access to the controller's undo history, for widgets that show or move it.
class IUndoSystemGetter
{
public:
    virtual ~IUndoSystemGetter() = default;

    virtual IUndoSystem& GetUndoSystem() = 0;

    // Plain set operations on the history's listeners: adding one twice has no effect.
    virtual void AddUndoSystemListener(IUndoSystem::Listener* inListener) { GetUndoSystem().AddListener(inListener); }
    virtual void RemoveUndoSystemListener(IUndoSystem::Listener* inListener)
    {
        GetUndoSystem().RemoveListener(inListener);
    }
};

} // namespace Velmora::JuceVelmoraLib
