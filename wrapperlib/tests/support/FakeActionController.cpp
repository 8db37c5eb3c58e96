#include "FakeActionController.h"

#include <cstring>
#include <stdexcept>

namespace Velmora::WrapperLib::Testing {

class FakeActionController::Param : public ParamInterface
{
public:
    Param(ParamId inId, ParamDescriptor&& ioDescriptor, ParamListenerRegistry& ioRegistry)
        : mId(inId), mDescriptor(std::move(ioDescriptor)), mValue(mDescriptor.mDefaultValue), mRegistry(ioRegistry)
    {
    }

    ParamId GetId() const noexcept override { return mId; }
    const ParamValue& GetValue() const noexcept override { return mValue; }
    bool IsDiscrete() const noexcept override { return mDescriptor.mHasItems; }
    int32_t GetNbItems() const noexcept override { return static_cast<int32_t>(mDescriptor.GetItemCount()); }
    bool IsValueSet() const noexcept override { return mValueSet; }
    void ClearValueSet() noexcept override { mValueSet = false; }
    bool IsChanged() const noexcept override { return mChanged; }
    void SetChanged(bool inChanged) noexcept override { mChanged = inChanged; }

    void SetValue(const void* inBytes, size_t inSize, ParamChangeSource inSource) override
    {
        if (!mDescriptor.IsDataParameter() && inSize == sizeof(float))
        {
            float value = 0.0f;
            std::memcpy(&value, inBytes, sizeof(float));
            Store(ParamValue(value), inSource);
        }
        else
            Store(ParamValue(inBytes, inSize), inSource);
    }

    void Store(const ParamValue& inValue, ParamChangeSource inSource)
    {
        mValue = inValue;
        mValueSet = true;
        mChanged = true;
        mRegistry.Notify(mId, mValue, inSource);
    }

    const ParamDescriptor& GetDescriptor() const { return mDescriptor; }

private:
    ParamId mId;
    ParamDescriptor mDescriptor;
    ParamValue mValue;
    ParamListenerRegistry& mRegistry;
    bool mValueSet = false;
    bool mChanged = false;
};

FakeActionController::FakeActionController() = default;

// The actions may outlive the parameters in a test; the registry's destructor detaches them.
FakeActionController::~FakeActionController() = default;

FakeActionController::Param& FakeActionController::Declare(ParamId inId, const std::string& inName,
                                                           ParamDescriptor&& ioDescriptor)
{
    ioDescriptor.mName = inName;
    auto param = std::make_unique<Param>(inId, std::move(ioDescriptor), mRegistry);
    Param& result = *param;
    mParams[inId] = std::move(param);
    return result;
}

void FakeActionController::AddDiscrete(ParamId inId, const std::string& inName, size_t inItemCount, float inValue)
{
    auto items = std::make_unique<ItemList>();
    for (size_t i = 0; i < inItemCount; ++i)
    {
        items->mTexts.push_back("item " + std::to_string(i));
        items->mProcessorValues.push_back(static_cast<int32_t>(i));
    }
    ParamDescriptor descriptor;
    descriptor.mHasItems = true;
    descriptor.mItemList = items.get();
    descriptor.mDefaultValue = ParamValue(inValue);
    mItemLists.push_back(std::move(items));
    Declare(inId, inName, std::move(descriptor));
}

void FakeActionController::AddFloat(ParamId inId, const std::string& inName, float inValue)
{
    ParamDescriptor descriptor;
    descriptor.mDefaultValue = ParamValue(inValue);
    Declare(inId, inName, std::move(descriptor));
}

void FakeActionController::AddData(ParamId inId, const std::string& inName, size_t inSize)
{
    ParamDescriptor descriptor;
    const std::vector<std::byte> zeros(inSize);
    descriptor.mDefaultValue = ParamValue(zeros.data(), zeros.size());
    descriptor.mDataSize = inSize;
    Declare(inId, inName, std::move(descriptor));
}

void FakeActionController::AddFromDescriptor(ParamId inId, const ParamDescriptor& inDescriptor)
{
    ParamDescriptor copy = inDescriptor;
    Declare(inId, inDescriptor.mName, std::move(copy));
}

std::function<ParamId(const std::string&)> FakeActionController::Resolver() const
{
    return [this](const std::string& inName)
    {
        for (const auto& [id, param] : mParams)
            if (param->GetDescriptor().mName == inName)
                return id;
        return kNoParamId;
    };
}

std::map<ParamId, size_t> FakeActionController::DumpListeners() const
{
    std::map<ParamId, size_t> result;
    for (const auto& [id, param] : mParams)
    {
        const ParamListenerRegistry::ListenerEntry* entry = mRegistry.FindEntry(id);
        if (entry != nullptr && !entry->Empty())
            result[id] = entry->Size();
    }
    return result;
}

FakeActionController::Param* FakeActionController::Find(ParamId inId) const
{
    const auto found = mParams.find(inId);
    return found == mParams.end() ? nullptr : found->second.get();
}

const ParamDescriptor& FakeActionController::GetParamDescriptor(ParamId inId) const
{
    const Param* param = Find(inId);
    return param != nullptr ? param->GetDescriptor() : ParamDescriptor::GetDefault();
}

ParamInterface& FakeActionController::GetParamInterface(ParamId inId)
{
    Param* param = Find(inId);
    if (param == nullptr)
        throw std::logic_error("ParamInterface " + std::to_string(inId) + " not found");
    return *param;
}

ParamInterface& FakeActionController::AddParamListener(ParamId inId, IParamListener& ioListener)
{
    ParamInterface& param = GetParamInterface(inId);
    mRegistry.AddListener(inId, ioListener);
    return param;
}

float FakeActionController::GetParamValue(ParamId inId) const
{
    const Param* param = Find(inId);
    if (param == nullptr)
        return 0.0f;
    return param->GetValue().TryGetFloat().value_or(0.0f);
}

IActionController::DataBlock FakeActionController::GetParamData(ParamId inId) const
{
    const Param* param = Find(inId);
    if (param == nullptr || !param->GetValue().IsData())
        return {nullptr, 0};
    return {param->GetValue().GetBytes(), param->GetValue().GetSize()};
}

void FakeActionController::SetParamValue(ParamChangeSource inSource, ParamId inId, const ParamValue& inValue)
{
    mChanges.push_back({inSource, inId, inValue});
    if (Param* param = Find(inId))
        param->Store(inValue, inSource);
}

void FakeActionController::SetParamValueIfChanged(ParamChangeSource inSource, ParamId inId, const ParamValue& inValue)
{
    if (const Param* param = Find(inId))
        if (param->GetValue().IsData() != inValue.IsData() || param->GetValue() == inValue)
            return;
    SetParamValue(inSource, inId, inValue);
}

} // namespace Velmora::WrapperLib::Testing
