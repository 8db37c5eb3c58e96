#pragma once

#include "Params/ItemList.h"
#include "Params/ParamInterface.h"

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::WrapperLib {

class ParamListenerRegistry;

// What the internal and the host-visible parameter objects share: names, unit, items, default,
// the value with its two marks, and the registry that tells the parameter's listeners.
//
// SetValue stores a value and sets the changed mark when the value differs from the stored one
// (a byte block always counts as a change); with notify it tells the listeners and clears the mark.
// Callers that store without notifying (loads) leave the mark for a later Announce.
//
// A parameter lives on the thread that owns its table set: the message thread for the live set, the
// preset loader for the loading set (whose notifications the registry queues for the message thread).
class BaseParameter : public ParamInterface
{
public:
    ~BaseParameter() override = default;
    BaseParameter(const BaseParameter&) = delete;
    BaseParameter& operator=(const BaseParameter&) = delete;

    ParamId GetId() const noexcept override { return mId; }
    const ParamValue& GetValue() const noexcept override { return mValue; }
    bool IsDiscrete() const noexcept override { return mDiscrete; }
    int32_t GetNbItems() const noexcept override;

    bool IsValueSet() const noexcept override { return mValueSet; }
    void ClearValueSet() noexcept override { mValueSet = false; }
    bool IsChanged() const noexcept override { return mChanged; }
    void SetChanged(bool inChanged) noexcept override { mChanged = inChanged; }

    void SetValue(const void* inBytes, size_t inSize, ParamChangeSource inSource) override;
    void SetValue(const ParamValue& inValue, ParamChangeSource inSource, bool inNotify);
    // The caller's value is left as the float 0.
    void SetValue(ParamValue&& ioValue, ParamChangeSource inSource, bool inNotify);
    // Tells the listeners the current value with the source and clears the changed mark.
    void Announce(ParamChangeSource inSource);
    // Tells the listeners a value the parameter does not take (a control's position that its
    // pick-up mode may still refuse): the value and the marks stay as they are.
    void Preview(const ParamValue& inValue, ParamChangeSource inSource);

    // Runs after every store, before the listeners are told. Callers that store through another
    // path call it themselves; calling it again has no further effect.
    virtual void OnValueSet(const ParamValue& inValue, ParamChangeSource inSource);

    const std::string& GetName() const noexcept { return mName; }
    virtual void SetName(std::string_view inName);
    // The name given at construction.
    const std::string& GetDisplayName() const noexcept { return mDisplayName ? *mDisplayName : mName; }
    const std::string& GetUnit() const noexcept { return mUnit; }
    // Our own unit text only: the units the host was shown stay as they were.
    virtual void SetUnit(std::string_view inUnit) { mUnit = inUnit; }
    // The item texts, or null for a parameter without items.
    const ItemList* GetItemList() const noexcept { return mItems; }

    float GetDefault() const noexcept { return mDefault; }
    virtual void SetDefault(float inDefault);

    ParamListenerRegistry& GetRegistry() const noexcept { return mRegistry; }

protected:
    // inItems is owned by the instrument's descriptor set and outlives the parameter.
    BaseParameter(ParamId inId, std::string_view inDisplayName, bool inHasItems, const ItemList* inItems,
                  std::string_view inUnit, float inDefault, ParamListenerRegistry& ioRegistry,
                  const ParamValue& inInitialValue);

private:
    void Store(ParamValue&& ioValue, ParamChangeSource inSource, bool inNotify);

    // Laid out without padding: an instance makes thousands of parameters, and the pages they take
    // are most of what making them costs.
    ParamId mId;
    float mDefault;
    std::string mName;
    // The name given at construction, kept apart only once SetName replaced it: most names are too
    // long to be held within the string, and a second copy of each would double their allocations.
    std::unique_ptr<const std::string> mDisplayName;
    std::string mUnit;
    const ItemList* mItems;
    ParamListenerRegistry& mRegistry;
    ParamValue mValue;
    bool mDiscrete;
    bool mValueSet = false;
    bool mChanged = false;
};

} // namespace Velmora::WrapperLib
