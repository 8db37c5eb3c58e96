#pragma once

#include "Params/ParamId.h"
#include "Params/ParamValue.h"
#include "Params/Undo/UndoableChange.h"

#include <string>

namespace Velmora::WrapperLib {

class IParamManager;

// One recorded parameter change: undo sets the value before, redo the value after, both through
// the controller's value path with source 2 in a host gesture of their own, so the host and the
// engine follow. The history is busy meanwhile, so applying records nothing.
class ParameterUndoableChange final : public JuceVelmoraLib::UndoableChange
{
public:
    ParameterUndoableChange(ParamId inId, ParamValue inBefore, ParamValue inAfter, IParamManager& ioController,
                            std::string inName);

    bool Undo() override;
    bool Redo() override;
    std::string GetDescription() const override { return mName; }
    // A later change of the same parameter folds in: this one then leads from its own value
    // before to that change's value after.
    bool TryMerge(const JuceVelmoraLib::UndoableChange& inNext) override;

    ParamId GetParamId() const noexcept { return mId; }
    const ParamValue& GetValueBefore() const noexcept { return mBefore; }
    const ParamValue& GetValueAfter() const noexcept { return mAfter; }

private:
    bool Apply(const ParamValue& inValue);

    ParamId mId;
    ParamValue mBefore;
    ParamValue mAfter;
    IParamManager& mController;
    std::string mName;
};

} // namespace Velmora::WrapperLib
