#pragma once

#include <cstdint>
#include <string_view>

namespace Velmora::JuceVelmoraLib {
class MidiConfigManager;
}

namespace Velmora::WrapperLib {

class IBaseController;

// The macro and parameter-mapping manager of one controller. Until macros exist it keeps its
// links and answers as a manager without mappings: initialisation succeeds, reloads and clears do
// nothing, no mapping is linked.
class ParamMappingMgr
{
public:
    ParamMappingMgr(IBaseController& ioController, JuceVelmoraLib::MidiConfigManager& ioMidiConfigManager) noexcept
        : mController(ioController), mMidiConfigManager(ioMidiConfigManager)
    {
    }
    ParamMappingMgr(const ParamMappingMgr&) = delete;
    ParamMappingMgr& operator=(const ParamMappingMgr&) = delete;

    bool Init(uint32_t /*inInstrumentKey*/) noexcept { return true; }
    void ReloadSlot(uint32_t /*inSlot*/, std::string_view /*inText*/) noexcept {}
    void ClearSlot(uint32_t /*inSlot*/) noexcept {}
    void SetMappingsActive(bool /*inActive*/) noexcept {}
    // The link flag of a slot's mapping record, read by linked edits.
    bool IsSlotLinked(uint32_t /*inSlot*/) const noexcept { return false; }

    IBaseController& GetController() const noexcept { return mController; }
    JuceVelmoraLib::MidiConfigManager& GetMidiConfigManager() const noexcept { return mMidiConfigManager; }

private:
    IBaseController& mController;
    JuceVelmoraLib::MidiConfigManager& mMidiConfigManager;
};

} // namespace Velmora::WrapperLib
