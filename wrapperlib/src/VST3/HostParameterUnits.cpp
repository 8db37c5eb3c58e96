#include "VST3/HostParameterUnits.h"

#include "VST3/BaseController.h"
#include "VST3/HostParameterList.h"
#include "VST3/ParamGroups.h"
#include "VST3/SlotTables.h"
#include "VST3/Vst3Text.h"
#include "VST3/VstParam.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include <public.sdk/source/vst/vsteditcontroller.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

constexpr int32_t kProgramsPerList = 128;
constexpr Vst::UnitID kFirstGroupUnit = HostParameterUnits::kMidiChannelCount + 1;

Vst::Unit* MakeUnit(std::string_view inName, Vst::UnitID inId, Vst::UnitID inParent, Vst::ProgramListID inList)
{
    Vst::String128 name{};
    CopyToString128(inName, name);
    return new Vst::Unit(name, inId, inParent, inList);
}

void WriteProgramName(int32_t inIndex, Vst::String128 outName)
{
    CopyToString128("ProgramChange " + std::to_string(inIndex + 1), outName);
}

// A channel's 128 programs, "ProgramChange 1" on: the names are written when the host reads them,
// and held only once one is changed or the list's parameter is made. Sixteen lists of 128 held
// names were some four thousand allocations for each instance, most of which no host reads.
class ChannelProgramList final : public Vst::ProgramList
{
public:
    ChannelProgramList(const Vst::String128 inName, Vst::ProgramListID inId, Vst::UnitID inUnit)
        : ProgramList(inName, inId, inUnit)
    {
        info.programCount = kProgramsPerList;
    }

    tresult getProgramName(int32 inIndex, Vst::String128 outName) override
    {
        if (IsHeld())
            return ProgramList::getProgramName(inIndex, outName);
        if (inIndex < 0 || inIndex >= info.programCount)
            return kResultFalse;
        WriteProgramName(inIndex, outName);
        return kResultTrue;
    }
    tresult setProgramName(int32 inIndex, const Vst::String128 inName) override
    {
        Hold();
        return ProgramList::setProgramName(inIndex, inName);
    }
    tresult getProgramInfo(int32 inIndex, Vst::CString inAttribute, Vst::String128 outValue) override
    {
        // No program has an attribute until one is set, which holds the names first.
        return IsHeld() ? ProgramList::getProgramInfo(inIndex, inAttribute, outValue) : kResultFalse;
    }
    bool setProgramInfo(int32 inIndex, Vst::CString inAttribute, const Vst::String128 inValue) override
    {
        Hold();
        return ProgramList::setProgramInfo(inIndex, inAttribute, inValue);
    }
    int32 addProgram(const Vst::String128 inName) override
    {
        Hold();
        return ProgramList::addProgram(inName);
    }
    Vst::Parameter* getParameter() override
    {
        Hold();
        return ProgramList::getParameter();
    }

private:
    bool IsHeld() const noexcept { return !programNames.empty(); }
    // The list as the base class holds it, the same names in the same order.
    void Hold()
    {
        if (IsHeld())
            return;
        programNames.reserve(static_cast<size_t>(info.programCount));
        programInfos.resize(static_cast<size_t>(info.programCount));
        for (int32_t program = 0; program < info.programCount; ++program)
        {
            Vst::String128 name{};
            WriteProgramName(program, name);
            programNames.emplace_back(name);
        }
    }
};

} // namespace

void HostParameterUnits::Create(const Table& inTable)
{
    mUnitOfIndex.assign(static_cast<size_t>(mTables.LiveHostParameters().GetCount()), Vst::kRootUnitId);
    inTable.mAddUnit(MakeUnit("Root", Vst::kRootUnitId, Vst::kNoParentUnitId, Vst::kNoProgramListId));

    // The program-change parameters: one per MIDI channel, from "VST_ProgramChange_0" on. Slot 0's
    // identifiers are also the container's indexes.
    if (const std::optional<ParamId> first = mController.GetReservedParamId(
            BaseController::ReservedFamily::kReservedHost, ReservedHost::kVstProgramChange0, 0))
    {
        for (int32_t channel = 0; channel < kMidiChannelCount; ++channel)
        {
            const std::string number = std::to_string(channel + 1);
            const Vst::UnitID unit = channel + 1;
            inTable.mAddUnit(MakeUnit("Program Ch" + number, unit, Vst::kRootUnitId, channel));
            const int64_t index = static_cast<int64_t>(*first) + channel;
            if (index >= 0 && index < mTables.LiveHostParameters().GetCount() &&
                mTables.LiveHostParameters().GetByIndex(static_cast<int32>(index)) != nullptr)
                mUnitOfIndex[static_cast<size_t>(index)] = unit;

            Vst::String128 listName{};
            CopyToString128("ProgramList Ch" + number, listName);
            inTable.mAddProgramList(new ChannelProgramList(listName, channel, unit));
        }
    }

    Vst::UnitID nextUnit = kFirstGroupUnit;
    for (const ParamGroup& group : mController.BuildParamGroups())
    {
        const Vst::UnitID groupUnit = nextUnit++;
        inTable.mAddUnit(MakeUnit(group.mName, groupUnit, Vst::kRootUnitId, Vst::kNoProgramListId));
        for (const ParamSection& section : group.mSections)
        {
            Vst::UnitID sectionUnit = groupUnit;
            if (group.mSections.size() >= 2)
            {
                sectionUnit = nextUnit++;
                inTable.mAddUnit(MakeUnit(section.mName, sectionUnit, groupUnit, Vst::kNoProgramListId));
            }
            for (const ParamSectionEntry& entry : section.mEntries)
            {
                if (mTables.LiveHostParameters().GetByIndex(entry.mIndex) == nullptr)
                    throw std::out_of_range("No host parameter " + std::to_string(entry.mIndex) + " for unit " +
                                            section.mName);
                mUnitOfIndex[static_cast<size_t>(entry.mIndex)] = sectionUnit;
            }
        }
    }
    // Both lists: the first preset load makes the loading one the host's.
    Place(mTables.LiveHostParameters());
    Place(mTables.LoadingHostParameters());
}

void HostParameterUnits::Place(HostParameterList& ioList) const noexcept
{
    const auto count = std::min(static_cast<size_t>(ioList.GetCount()), mUnitOfIndex.size());
    for (size_t index = 0; index < count; ++index)
        if (VstParam* parameter = ioList.GetByIndex(static_cast<int32>(index)))
            parameter->SetUnitId(mUnitOfIndex[index]);
}

tresult HostParameterUnits::UnitOfEventChannel(Vst::MediaType inType, Vst::BusDirection inDir, int32 inBusIndex,
                                               int32 inChannel, Vst::UnitID& outUnitId) noexcept
{
    if (inType != Vst::kEvent || inDir != Vst::kInput || inBusIndex != 0 || inChannel < 0 ||
        inChannel >= kMidiChannelCount)
        return kResultFalse;
    outUnitId = inChannel + 1;
    return kResultTrue;
}

} // namespace Velmora::WrapperLib
