#pragma once

#include "basictools/mapping/IPotardMapping.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/mapping/PotardMappingVariant.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class ISmartComponentListener;
class IViewControlled;
class MidiAssignable;
class SmartComponent;

// The value a parameter takes from the editor: within 0..1, and none for a value that is not finite.
// Widgets pass their values as they compute them (a drag past an edge, a press in a margin); the
// implementations of IParameterController::SetValue clean them here, once, before the host and the
// engine see them.
inline std::optional<float> ToParameterValue(float inValue) noexcept
{
    if (!std::isfinite(inValue))
        return std::nullopt;
    return std::clamp(inValue, 0.0f, 1.0f);
}

// A widget's handle on one parameter of the edit controller: reads its value and description,
// writes it, and takes part in MIDI learn. The controller side implements it; the GUI only calls.
class IParameterController
{
public:
    // The bytes of a data value; null for a float value.
    struct DataView
    {
        const void* mData = nullptr;
        size_t mSize = 0;
    };

    virtual ~IParameterController() = default;

    virtual float GetValue() const = 0;
    virtual DataView GetDataValue() const = 0;
    virtual std::string GetStringValue() const = 0;
    virtual bool HasName() const = 0;
    virtual bool IsDiscrete() const = 0;
    virtual int32_t GetItemCount() const = 0;
    virtual int32_t GetIndex() const = 0;
    virtual float GetDisplayValue() const = 0;
    virtual uint8_t IsResetable() const = 0;
    virtual float GetDefaultValue() const = 0;
    virtual int32_t GetProcessorIndex() const = 0;
    virtual const std::string& GetName() const = 0;
    virtual const std::string& GetDisplayName() const = 0;
    virtual std::string GetMidiPrefixName() const = 0;
    virtual std::string GetValueText() const = 0;
    virtual const std::string& GetTextDescription() const = 0;
    virtual const std::string& GetUnit() const = 0;
    virtual std::vector<std::string> GetItems() const = 0;
    virtual const MappingTools::IPotardMapping* GetMapping() const = 0;
    // The whole display mapping (curve, range, precisions, flipped flag). By default the curve alone
    // over 0..1.
    virtual MappingTools::PotardMappingVariant GetPotardMapping() const
    {
        return MappingTools::PotardMappingVariant(GetMapping());
    }
    virtual bool IsMidiAssignable() const = 0;
    virtual bool IsMappable() const = 0;
    virtual bool IsMacroAssignable() const = 0;
    virtual bool IsParamTransferTarget() const = 0;
    virtual bool IsNotMeterValue() const = 0;
    virtual bool IsBypass() const = 0;
    virtual bool IsDataParam() const = 0;
    virtual size_t GetDataSize() const = 0;
    virtual bool IsAudioSamplePath() const = 0;
    virtual bool IsAudioSampleObject() const = 0;
    virtual bool BeginEdit() = 0;
    virtual bool EndEdit() = 0;
    virtual bool SelectForMidiLearn(bool inFirst, bool inSecond) = 0;
    virtual void SetDataValue(const void* inData, size_t inSize, bool inNotify) = 0;
    virtual void SetValue(bool inNotify, float inValue) = 0;
    virtual bool IsSelectedForMidiLearn() const = 0;
    // What the parameter's descriptor reports as its auxiliary identifier (all ones: none, which is
    // what every descriptor of this system reports); tooltips compare it to notice that the parameter
    // they show changed.
    virtual uint32_t GetAuxId() const { return 0xFFFFFFFFu; }
    // The identifier of the parameter the controller stands for (all ones: none).
    virtual uint32_t GetParamId() const { return 0xFFFFFFFFu; }
    // The MIDI-learn record whose marks this controller keeps up to date (null: none). The record
    // must outlive the controller or be detached first; the views' slot records move, so only
    // the owner of a record that stays in place attaches it.
    virtual void SetMidiAssignable(MidiAssignable* inState) = 0;
    // Forwards to the edit controller: no parameter selected for MIDI learn; whether the controller
    // is applying a preset or a state; whether its preset manager is loading.
    virtual void UnselectForMidiLearn() = 0;
    virtual bool IsControllerBusy() const = 0;
    virtual bool IsPresetManagerBusy() const = 0;

    // A value other than the current one, given as shown (after the mapping) and written with
    // inPrecision, followed by the unit as this parameter shows it. The edit controller overrides
    // it to convert compound units ("1.20 kHz" for 1200 Hz).
    virtual std::string GetTextForShownValue(float inShownValue, int inPrecision) const
    {
        const std::string& unit = GetUnit();
        return MappingTools::FormatValueWithPrecision(inShownValue, inPrecision) + (unit.empty() ? "" : " " + unit);
    }

    // The descriptor's behaviour bits (saved in state 1, saved in presets 2, not setting the preset
    // modified 8, ...); by default a parameter saved in both.
    virtual uint64_t GetBehaviourFlags() const { return 0x3; }
    // One answer for A/B comparison and panel presets: a parameter whose only kept bit is "not
    // setting modified" is a display helper that neither keeps.
    static constexpr bool IsCompareCandidateFlags(uint64_t inFlags) noexcept { return (inFlags & 0xBu) != 0x8u; }
    bool IsCompareCandidate() const { return IsCompareCandidateFlags(GetBehaviourFlags()); }
    virtual bool IsCompareExcluded() const { return false; }
};

// Makes parameter controllers for widgets (the UI builder implements it).
class IParameterControllerGenerator
{
public:
    virtual ~IParameterControllerGenerator() = default;

    // The caller owns the result.
    virtual std::unique_ptr<IParameterController> CreateParameterController(uint32_t inParamId, uint32_t inWord,
                                                                            ISmartComponentListener* inListener) = 0;
    // Rebinds the controller to another parameter (nothing for null); all ones releases its binding.
    virtual void RetargetParameterController(IParameterController* ioController, uint32_t inParamId) = 0;
    virtual void DumpParametersInfos(bool inAll) = 0;

    // A controller for a parameter-bound view: it reports the parameter's changes to the view's
    // OnParamChanged. By default, a plain controller.
    virtual std::unique_ptr<IParameterController> CreateController(uint32_t inParamId, SmartComponent* /*inComponent*/,
                                                                   IViewControlled* /*inView*/)
    {
        return CreateParameterController(inParamId, 0, nullptr);
    }
};

} // namespace Velmora::DeclarativeUI
