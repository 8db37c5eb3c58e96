#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace Velmora::WrapperLib {

class BaseController;

// Gives slots 1 and 2 their instrument (the loader's worker or the message thread): its parameter
// description (parsed once per process), its parameters and actions, MIDI configuration, preferences
// folder and engine; what message-thread parties must do is posted there in order. It works on the
// controller's public face, its slot records and its engine host.
class SlotInstrumentLoader
{
public:
    explicit SlotInstrumentLoader(BaseController& ioController) : mController(ioController) {}
    SlotInstrumentLoader(const SlotInstrumentLoader&) = delete;
    SlotInstrumentLoader& operator=(const SlotInstrumentLoader&) = delete;

    // The same key reloads nothing; key 0 empties the slot. Slot 0 only gets the main processor's
    // engine back when the engine host asks for its engines again.
    void SetInstrument(uint32_t inSlot, uint32_t inInstrumentKey);
    // Parses "<name with version>.xml" from the resource folders unless any instance did: (parsed,
    // path); (false, "") when there is no such file.
    std::pair<bool, std::string> LoadParamFile(uint32_t inInstrumentKey);
    // Puts an engine of the processor (-1: none) for the key into the slot's engine record: with
    // the loading set (inTableSet 1) into the next record, which the load's swap wait brings in;
    // with the live set into the current record under the slot's process lock, then bound to the
    // slot's parameters. Nothing without an engine host.
    void PlaceEngine(uint32_t inSlot, uint8_t inTableSet, int32_t inProcessorId, uint32_t inInstrumentKey);
    // The per-user folder of an instrument: program data + "/Velmora/" + name.
    static std::string UserFolder(std::string_view inName);

private:
    BaseController& mController;
};

} // namespace Velmora::WrapperLib
