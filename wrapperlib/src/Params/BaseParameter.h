#pragma once

#include "Params/ItemList.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamInterface.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::WrapperLib {

class ParamListenerRegistry;

// The name a parameter is made with: a text it copies, or, through Lasting, a text that outlives
// it (a descriptor's: descriptors never move nor die, nor are they renamed), which it points to
// instead. An instance makes thousands of parameters, and a copy of each name is an allocation.
class ParamName
{
public:
    ParamName(std::string_view inText) noexcept : mText(inText) {}   // NOLINT: reads as the text
    ParamName(const char* inText) noexcept : mText(inText) {}        // NOLINT: reads as the text
    ParamName(const std::string& inText) noexcept : mText(inText) {} // NOLINT: reads as the text
    static ParamName Lasting(const std::string& inText) noexcept
    {
        ParamName name(inText);
        name.mLasting = &inText;
        return name;
    }

    std::string_view GetText() const noexcept { return mText; }
    // The text to point to, or null when it must be copied.
    const std::string* GetLasting() const noexcept { return mLasting; }

private:
    std::string_view mText;
    const std::string* mLasting = nullptr;
};

// The unit a parameter is made with: a text, or a descriptor's unit, already kept once per process.
class ParamUnit
{
public:
    ParamUnit(std::string_view inText) noexcept : mText(inText) {}   // NOLINT: reads as the text
    ParamUnit(const char* inText) noexcept : mText(inText) {}        // NOLINT: reads as the text
    ParamUnit(const std::string& inText) noexcept : mText(inText) {} // NOLINT: reads as the text
    ParamUnit(const SharedText& inShared) noexcept : mText(inShared.Get()), mShared(&inShared) {} // NOLINT

    std::string_view GetText() const noexcept { return mText; }
    SharedText Share() const { return mShared != nullptr ? *mShared : SharedText(mText); }

private:
    std::string_view mText;
    const SharedText* mShared = nullptr;
};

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

    const std::string& GetName() const noexcept
    {
        return mOwnNames != nullptr && mOwnNames->mRenamed ? *mOwnNames->mRenamed : *mDisplayName;
    }
    virtual void SetName(std::string_view inName);
    // The name given at construction.
    const std::string& GetDisplayName() const noexcept { return *mDisplayName; }
    // Kept once per process, as a descriptor's unit is: thousands of parameters share a few.
    const std::string& GetUnit() const noexcept { return mUnit.Get(); }
    // Our own unit text only: the units the host was shown stay as they were.
    virtual void SetUnit(std::string_view inUnit) { mUnit = inUnit; }
    // The item texts, or null for a parameter without items.
    const ItemList* GetItemList() const noexcept { return mItems; }

    float GetDefault() const noexcept { return mDefault; }
    virtual void SetDefault(float inDefault);

    ParamListenerRegistry& GetRegistry() const noexcept { return mRegistry; }

protected:
    // inItems is owned by the instrument's descriptor set and outlives the parameter.
    BaseParameter(ParamId inId, ParamName inDisplayName, bool inHasItems, const ItemList* inItems, ParamUnit inUnit,
                  float inDefault, ParamListenerRegistry& ioRegistry, const ParamValue& inInitialValue);

private:
    void Store(ParamValue&& ioValue, ParamChangeSource inSource, bool inNotify);

    // Laid out without padding: an instance makes thousands of parameters, and the pages they take
    // are most of what making them costs.
    // The names the parameter holds itself: a copy of the name given at construction when it was not
    // a lasting one, and the name SetName gave.
    struct OwnNames
    {
        std::string mGiven;
        std::optional<std::string> mRenamed;
    };

    ParamId mId;
    float mDefault;
    // The name given at construction: the lasting text, or mOwnNames->mGiven.
    const std::string* mDisplayName;
    // None while the parameter goes by a lasting name it was given: most do.
    std::unique_ptr<OwnNames> mOwnNames;
    SharedText mUnit;
    const ItemList* mItems;
    ParamListenerRegistry& mRegistry;
    ParamValue mValue;
    bool mDiscrete;
    bool mValueSet = false;
    bool mChanged = false;
};

} // namespace Velmora::WrapperLib
