#pragma once

#include "Params/ParamId.h"
#include "Params/ParamValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace Velmora::WrapperLib {

class IParamListener;
class ParamInterface;
struct ParamDescriptor;

// What the parameter actions of an action file ask of the edit controller. Actions receive it when
// they are built; an action that needs no controller ignores it, and the builders accept null.
class IActionController
{
public:
    // Start and length of a data parameter's current block.
    using DataBlock = std::pair<const void*, size_t>;

    virtual ~IActionController() = default;

    // The descriptor of the identifier's slot instrument; unknown identifiers get a default descriptor.
    virtual const ParamDescriptor& GetParamDescriptor(ParamId inId) const = 0;

    // Registers the listener and returns the parameter. An identifier without a parameter throws
    // std::logic_error "ParamInterface " + id + " not found".
    virtual ParamInterface& AddParamListener(ParamId inId, IParamListener& ioListener) = 0;
    // Same error as AddParamListener for an unknown identifier.
    virtual ParamInterface& GetParamInterface(ParamId inId) = 0;

    virtual float GetParamValue(ParamId inId) const = 0;
    virtual DataBlock GetParamData(ParamId inId) const = 0;

    // Stores the value and tells the listeners with that source.
    virtual void SetParamValue(ParamChangeSource inSource, ParamId inId, const ParamValue& inValue) = 0;
    // The same, except that a value of the other sort is refused and the current value changes
    // nothing: no listener hears it.
    virtual void SetParamValueIfChanged(ParamChangeSource inSource, ParamId inId, const ParamValue& inValue) = 0;

    // Hands out a change source of its own to each action that asks; one counter per controller.
    virtual ParamChangeSource TakeNextChangeSource() = 0;

    virtual bool IsInitialising() const = 0;
    virtual bool IsApplyingPresetAsState() const = 0;
    virtual bool IsBuildingGui(uint32_t inSlot) const = 0;
    virtual bool IsUndoingOrRedoing() const = 0;

    // What a samples manager needs of the preset side: whether the preset manager and its browser
    // controller exist, and the browser controller's user samples root ("" for none).
    struct PresetSamplesSetup
    {
        bool mHasPresetManager = false;
        bool mHasBrowserController = false;
        std::string mUserSamplesRoot;
    };
    virtual PresetSamplesSetup GetPresetSamplesSetup() const = 0;

protected:
    // Sources up to this one are the fixed kinds; actions start counting here.
    static constexpr ParamChangeSource kFirstActionSource = 13;
};

// Whether a change belongs to values being loaded rather than to an edit: while the controller
// initialises or loads a preset, applies a preset as its state or builds the GUI of slot 0, 1 or 2,
// and for changes of source kinds 1 and 4.
inline bool IsLoadingChange(const IActionController& inController, ParamChangeSource inSource)
{
    if (inController.IsInitialising() || inController.IsApplyingPresetAsState() || inSource == ChangeSource::kWrapper ||
        inSource == ChangeSource::kOther)
        return true;
    for (uint32_t slot = 0; slot < 3; ++slot)
        if (inController.IsBuildingGui(slot))
            return true;
    return false;
}

} // namespace Velmora::WrapperLib
