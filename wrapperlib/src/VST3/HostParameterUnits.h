#pragma once

#include <pluginterfaces/base/ftypes.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Steinberg::Vst {
class ProgramList;
class Unit;
} // namespace Steinberg::Vst

namespace Velmora::WrapperLib {

class BaseController;
class HostParameterList;
class SlotTables;

// Slot 0's host parameters as the host's unit tree (message thread): the root, a unit with its
// program list for each MIDI channel, a unit per group and per section of several, and the unit of
// each host parameter by index, placed on the parameters of both lists and again after each
// exchange. The units and program lists themselves go to the edit controller's own table, which its
// SDK base class keeps and only the controller reaches: it hands the adders in.
class HostParameterUnits
{
public:
    // MIDI channel k of the event input is unit k + 1.
    static constexpr int32_t kMidiChannelCount = 16;

    // The controller's unit table, which takes each unit and program list it is handed.
    struct Table
    {
        std::function<void(Steinberg::Vst::Unit*)> mAddUnit;
        std::function<void(Steinberg::Vst::ProgramList*)> mAddProgramList;
    };

    HostParameterUnits(BaseController& ioController, SlotTables& ioTables) noexcept
        : mController(ioController), mTables(ioTables)
    {
    }
    HostParameterUnits(const HostParameterUnits&) = delete;
    HostParameterUnits& operator=(const HostParameterUnits&) = delete;

    // Publishes the tree once into the table: a program list of 128 programs for each of the 16 MIDI
    // channels when the program-change parameters exist, then the groups and sections; every host
    // parameter of slot 0 is placed in its unit. A group entry outside the parameter container
    // throws std::out_of_range.
    void Create(const Table& inTable);
    // Forgets the unit of every index (the table's units are the controller's to release).
    void Clear() noexcept { mUnitOfIndex.clear(); }
    // Gives each host parameter of the list the unit Create placed its index in.
    void Place(HostParameterList& ioList) const noexcept;
    // The unit of a channel of the event input; kResultFalse for any other bus or channel.
    static Steinberg::tresult UnitOfEventChannel(Steinberg::Vst::MediaType inType, Steinberg::Vst::BusDirection inDir,
                                                 Steinberg::int32 inBusIndex, Steinberg::int32 inChannel,
                                                 Steinberg::Vst::UnitID& outUnitId) noexcept;

private:
    BaseController& mController;
    SlotTables& mTables;
    // The unit of each of slot 0's host parameters, by index; empty before Create.
    std::vector<Steinberg::Vst::UnitID> mUnitOfIndex;
};

} // namespace Velmora::WrapperLib
