#pragma once

#include "Params/ParamId.h"
#include "Params/ParamValue.h"

#include <cstddef>
#include <cstdint>

namespace Velmora::WrapperLib {

// One parameter as the controller's look-ups hand it out: its identifier, its current value, its
// shape (discrete or continuous) and two marks.
// - The value-set mark is set whenever a value is given to the parameter.
// - The changed mark says that the value changed since it was last announced to the listeners.
class ParamInterface
{
public:
    virtual ~ParamInterface() = default;

    virtual ParamId GetId() const noexcept = 0;
    virtual const ParamValue& GetValue() const noexcept = 0;
    // Fixed at construction.
    virtual bool IsDiscrete() const noexcept = 0;
    // The length of the item list; 0 for a continuous parameter.
    virtual int32_t GetNbItems() const noexcept = 0;

    virtual bool IsValueSet() const noexcept = 0;
    virtual void ClearValueSet() noexcept = 0;
    virtual bool IsChanged() const noexcept = 0;
    virtual void SetChanged(bool inChanged) noexcept = 0;

    // Stores the bytes as the value, sets the changed mark (which stays set) and tells the listeners
    // with the source. A float parameter given four bytes reads them as its float.
    virtual void SetValue(const void* inBytes, size_t inSize, ParamChangeSource inSource) = 0;
};

} // namespace Velmora::WrapperLib
