#include "Params/BaseParameter.h"

#include "Params/ParamListenerRegistry.h"

#include <cstring>
#include <limits>
#include <utility>

namespace Velmora::WrapperLib {

BaseParameter::BaseParameter(ParamId inId, ParamName inDisplayName, bool inHasItems, const ItemList* inItems,
                             ParamUnit inUnit, float inDefault, ParamListenerRegistry& ioRegistry,
                             const ParamValue& inInitialValue)
    : mId(inId),
      mDefault(inDefault),
      mDisplayName(inDisplayName.GetLasting()),
      mUnit(inUnit.Share()),
      mItems(inItems),
      mRegistry(ioRegistry),
      mValue(inInitialValue),
      mDiscrete(inHasItems)
{
    if (mDisplayName == nullptr)
    {
        mOwnNames = std::make_unique<OwnNames>(OwnNames{std::string(inDisplayName.GetText()), {}});
        mDisplayName = &mOwnNames->mGiven;
    }
}

int32_t BaseParameter::GetNbItems() const noexcept
{
    if (mItems == nullptr)
        return 0;
    const size_t count = mItems->GetCount();
    return count > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                            : static_cast<int32_t>(count);
}

void BaseParameter::SetValue(const void* inBytes, size_t inSize, ParamChangeSource inSource)
{
    ParamValue value;
    if (mValue.IsFloat() && inSize == sizeof(float) && inBytes != nullptr)
    {
        float number = 0.0f;
        std::memcpy(&number, inBytes, sizeof(number));
        value.SetFloat(number);
    }
    else
    {
        value.SetData(inBytes, inSize);
    }
    Store(std::move(value), inSource, false);
    // This path keeps the mark after telling the listeners.
    mChanged = true;
    mRegistry.Notify(mId, ParamValue(mValue), inSource);
}

void BaseParameter::SetValue(const ParamValue& inValue, ParamChangeSource inSource, bool inNotify)
{
    Store(ParamValue(inValue), inSource, inNotify);
}

void BaseParameter::SetValue(ParamValue&& ioValue, ParamChangeSource inSource, bool inNotify)
{
    Store(std::move(ioValue), inSource, inNotify);
}

void BaseParameter::Store(ParamValue&& ioValue, ParamChangeSource inSource, bool inNotify)
{
    if (ioValue.IsData() || !(ioValue == mValue))
        mChanged = true;
    mValue = std::move(ioValue);
    mValueSet = true;
    OnValueSet(mValue, inSource);
    if (inNotify)
        Announce(inSource);
}

void BaseParameter::Announce(ParamChangeSource inSource)
{
    // Listeners get a copy, and the mark is cleared first: one of them may store a new value into
    // this parameter meanwhile, which keeps its own mark.
    const ParamValue value(mValue);
    mChanged = false;
    mRegistry.Notify(mId, value, inSource);
}

void BaseParameter::Preview(const ParamValue& inValue, ParamChangeSource inSource)
{
    mRegistry.Notify(mId, inValue, inSource);
}

void BaseParameter::OnValueSet(const ParamValue& /*inValue*/, ParamChangeSource /*inSource*/) {}

void BaseParameter::SetName(std::string_view inName)
{
    if (mOwnNames == nullptr)
        mOwnNames = std::make_unique<OwnNames>();
    mOwnNames->mRenamed = std::string(inName);
}

void BaseParameter::SetDefault(float inDefault)
{
    mDefault = inDefault;
}

} // namespace Velmora::WrapperLib
