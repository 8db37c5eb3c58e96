#pragma once

// The undo history a widget reaches through the parameter-controller generator that built it: the UI
// builder answers with its preset manager's history; another generator may offer one by
// implementing IUndoHistorySource. Message thread only.

namespace Velmora::JuceVelmoraLib
{
class IUndoSystem;
}

namespace Velmora::DeclarativeUI
{

class IParameterControllerGenerator;

class IUndoHistorySource
{
public:
    virtual ~IUndoHistorySource() = default;
    virtual JuceVelmoraLib::IUndoSystem* GetUndoSystem() = 0;
};

// None when the generator has no history (or is null).
JuceVelmoraLib::IUndoSystem* UndoSystemOf(IParameterControllerGenerator* inGenerator);

} // namespace Velmora::DeclarativeUI
