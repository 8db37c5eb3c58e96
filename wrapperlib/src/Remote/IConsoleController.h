#pragma once

#include "Params/ParamId.h"

#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace Velmora {
class IPerformanceManager;
}

namespace Velmora::JuceVelmoraLib {
class IPresetManager;
}

namespace Velmora::DeclarativeUI {
class UIBuilder;
class ViewComp;
} // namespace Velmora::DeclarativeUI

namespace Velmora::WrapperLib {

class ParamInterface;
class ParamValue;
struct ParamDescriptor;

// The edit controller as the remote console sees it. Message thread, like every console command.
// The controller is only ever destroyed as a whole, never through this face.
class IConsoleController
{
public:
    virtual ~IConsoleController() = default;

    virtual uint32_t GetSlotCount() const = 0;
    // The instrument key of the slot in the table set in force; 0 for none.
    virtual uint32_t GetSlotInstrumentId(uint32_t inSlot) const = 0;
    // The default descriptor for an identifier beyond the slots or unknown.
    virtual const ParamDescriptor& GetParamDescriptor(ParamId inId) const = 0;
    virtual float GetParamValue(ParamId inId) const = 0;
    // Throws std::logic_error (or a subclass) for an identifier without a parameter.
    virtual ParamInterface& GetParamInterface(ParamId inId) = 0;
    // As a widget's change: from another thread it is posted to the message thread.
    virtual bool SetParamValue(uint32_t inSource, uint32_t inId, ParamValue& ioValue) = 0;

    // Null until initialisation builds it.
    virtual JuceVelmoraLib::IPresetManager* GetConsolePresetManager() const = 0;
    // Null when the developer tools are not there.
    virtual IPerformanceManager* GetConsolePerformanceManager() = 0;

    // The macro and mirrored parameters: every source of the mapping tables of slots 0 to 2.
    virtual void CollectMacroParamIds(std::unordered_set<ParamId>& outIds) const = 0;
    // The inIndex-th parameter the source drives; false when there is none.
    virtual bool GetMacroTarget(ParamId inSource, size_t inIndex, ParamId& outTarget) const = 0;

    // Whether the stand-alone application listens; inside a plug-in host it does not.
    virtual bool HasStandaloneHost() const = 0;
    // One whole MIDI message to the stand-alone application, sent at once.
    virtual void SendMidiToStandaloneHost(const uint8_t* inBytes, size_t inSize) = 0;

    // Smooth transitions between presets: on takes the content's engine-cache settings ("auto"
    // when it names none), off none. Nothing without an engine host.
    virtual void SetSmoothPresetTransition(bool inOn) = 0;

    // The main slot's UI builder and the editor's root view; none before the editor's description is
    // loaded.
    virtual DeclarativeUI::UIBuilder* GetMainUIBuilder() const = 0;
    virtual DeclarativeUI::ViewComp* GetConsoleRootView() const = 0;

    // This product's own key in the instrument table.
    virtual uint32_t GetProductInstrumentKey() const { return 13; }
};

} // namespace Velmora::WrapperLib
