#pragma once

// The face the modulation manager reaches on a modulation destination: which slots of the widget's
// parameter list it rebinds to the selected source's matrix entries, which destination the widget
// is, and assign mode, in which the widget shows and edits the amount.

#include <cstddef>
#include <cstdint>

namespace Velmora::DeclarativeUI {

class ModulationManagerDest
{
public:
    virtual int32_t GetModAmountParamIdx() const = 0;
    // -1 when the widget has no activation slot.
    virtual int32_t GetModActivatedParamIdx() const = 0;
    virtual int32_t GetAssignedParamIdx() const = 0;
    virtual void SetDestIndex(size_t inIndex) = 0;
    // The amount value that means no modulation.
    virtual float GetNeutralAmount() const = 0;
    virtual void SetAssigning(bool inOn) = 0;

protected:
    ModulationManagerDest() = default;
    ~ModulationManagerDest() = default;
    ModulationManagerDest(const ModulationManagerDest&) = default;
    ModulationManagerDest& operator=(const ModulationManagerDest&) = default;
};

} // namespace Velmora::DeclarativeUI
