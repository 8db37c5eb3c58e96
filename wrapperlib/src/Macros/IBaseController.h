#pragma once

#include "Params/ParamId.h"
#include "Samples/PresetSampleFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::WrapperLib {

// The controller as the GUI, the actions and the hardware-controller code see it. The controller
// is only ever destroyed as a whole, never through this face.
class IBaseController
{
public:
    // Families of the reserved parameters (see ReservedParamIds.h for their numbers).
    enum class ReservedFamily
    {
        kReservedInternal,  // numbers 0-68
        kReservedHost,      // numbers 0-33
        kMandatoryInternal, // numbers 0-24
    };

    virtual ~IBaseController() = default;

    // Finds the description files named after the plug-in's file.
    virtual void LoadResources(const std::string& inPluginFileName) = 0;
    // The result of applying the initial preset (1 until initialisation sets it).
    virtual uint8_t GetInitialStateResult() const = 0;
    // Whether the audio thread processed since the last call; the flag is cleared in the same step.
    virtual bool TakeProcessCalledFlag() = 0;
    // The identifier of the reserved parameter of that family and number in the slot; none when
    // the number or the slot is out of range or the instrument lacks it.
    virtual std::optional<ParamId> GetReservedParamId(ReservedFamily inFamily, uint32_t inNumber,
                                                      uint32_t inSlot) const = 0;
    // Brackets a value the mapping code writes on the user's behalf: the host's and the undo gesture.
    virtual void BeginEdit(uint32_t inSource, uint32_t inId) = 0;
    virtual void EndEdit(uint32_t inSource, uint32_t inId) = 0;
    // Whether a widget or an encoder is editing a parameter at the moment.
    virtual bool IsEditingParam() const = 0;
    // The title the host shows for a parameter, as its mapping names it.
    virtual void SetParamTitle(uint32_t inId, const std::string& inTitle) = 0;
    // Before a preset goes to a hardware instrument: converts it when asked, then appends the sample
    // files it uses (and points its records at where they travel).
    virtual void PrepareToSendToHardware(JuceVelmoraLib::PresetData& ioPreset, std::vector<FileToExport>& ioFiles,
                                         bool inConvert) = 0;
};

} // namespace Velmora::WrapperLib
