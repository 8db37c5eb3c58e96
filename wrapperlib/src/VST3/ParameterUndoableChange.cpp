#include "VST3/ParameterUndoableChange.h"

#include "VST3/IParamManager.h"

namespace Velmora::WrapperLib {

ParameterUndoableChange::ParameterUndoableChange(ParamId inId, ParamValue inBefore, ParamValue inAfter,
                                                 IParamManager& ioController, std::string inName)
    : mId(inId),
      mBefore(std::move(inBefore)),
      mAfter(std::move(inAfter)),
      mController(ioController),
      mName(std::move(inName))
{
}

bool ParameterUndoableChange::Apply(const ParamValue& inValue)
{
    ParamValue value(inValue);
    // A host records automation only inside a gesture, and undo and redo happen with no hand on a
    // control.
    mController.SetParamValueInOwnGesture(ChangeSource::kController, mId, value);
    return true;
}

bool ParameterUndoableChange::Undo()
{
    return Apply(mBefore);
}

bool ParameterUndoableChange::Redo()
{
    return Apply(mAfter);
}

bool ParameterUndoableChange::TryMerge(const JuceVelmoraLib::UndoableChange& inNext)
{
    const auto* next = dynamic_cast<const ParameterUndoableChange*>(&inNext);
    if (next == nullptr || next->mId != mId || &next->mController != &mController)
        return false;
    mAfter = next->mAfter;
    return true;
}

} // namespace Velmora::WrapperLib
