// Slot 0's host parameters as the host's unit tree (HostParameterUnits builds it into the SDK base
// class's table), and their groups and sections.

#include "VST3/BaseController.h"

namespace Velmora::WrapperLib {

using namespace Steinberg;

std::vector<ParamGroup> BaseController::BuildParamGroups()
{
    return GroupParameters(mSlotTables.LiveHostParameters().GetCount(),
                           [this](int32_t inIndex) -> const ParamDescriptor&
                           { return GetParamDescriptor(static_cast<ParamId>(inIndex)); });
}

void BaseController::RemoveAllUnits()
{
    // Last first, as they were added: a program list leaves its unit's listener set before it goes.
    while (!programLists.empty())
    {
        if (programLists.back())
            programLists.back()->removeDependent(this);
        programLists.pop_back();
    }
    programIndexMap.clear();
    while (!units.empty())
        units.pop_back();
    mHostUnits.Clear();
}

void BaseController::CreateUnits()
{
    // The units and program lists go to the SDK base class's own table, which only the controller
    // reaches.
    mHostUnits.Create(
        {[this](Vst::Unit* inUnit) { addUnit(inUnit); }, [this](Vst::ProgramList* inList) { addProgramList(inList); }});
}

} // namespace Velmora::WrapperLib
