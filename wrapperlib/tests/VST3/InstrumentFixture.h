#pragma once

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velmora::WrapperLib::Testing {

// One parameter of a test instrument, described by chained setters: Host("Cutoff").Unit("ms").
struct TestParam
{
    static TestParam Host(std::string inName) { return TestParam(std::move(inName), false); }
    static TestParam Internal(std::string inName) { return TestParam(std::move(inName), true); }

    TestParam& Default(ParamValue inValue)
    {
        mDefault = std::move(inValue);
        return *this;
    }
    // Item texts "0", "1", ...
    TestParam& Items(size_t inCount)
    {
        mItems = inCount;
        return *this;
    }
    TestParam& ItemTexts(std::vector<std::string> inTexts)
    {
        mItems = inTexts.size();
        mItemTexts = std::move(inTexts);
        return *this;
    }
    TestParam& Unit(std::string inUnit)
    {
        mUnit = std::move(inUnit);
        return *this;
    }
    TestParam& Groups(std::string inParent, std::string inGroup)
    {
        mParentGroup = std::move(inParent);
        mGroup = std::move(inGroup);
        return *this;
    }
    TestParam& Display(std::string inName)
    {
        mDisplayName = std::move(inName);
        return *this;
    }
    TestParam& Behaviour(uint64_t inFlags)
    {
        mBehaviour = inFlags;
        return *this;
    }
    TestParam& HostFlags(int32_t inFlags)
    {
        mHostFlags = inFlags;
        return *this;
    }

    std::string mName;
    bool mInternal = false;
    ParamValue mDefault{0.5f};
    size_t mItems = 0;
    // "0", "1", ... when empty.
    std::vector<std::string> mItemTexts;
    std::string mUnit;
    std::string mParentGroup;
    std::string mGroup;
    // The name when empty.
    std::string mDisplayName;
    uint64_t mBehaviour = BehaviourFlag::kDefault;
    int32_t mHostFlags = HostFlag::kCanAutomate;

private:
    TestParam(std::string inName, bool inInternal) : mName(std::move(inName)), mInternal(inInternal) {}
};

// The instrument's descriptor set in the process-wide table, host and internal parameters in the
// list's order. Sets live for the whole process: each key is made once, so a key belongs to one
// list of parameters (later calls give the set made first). A later call with other parameter names
// throws: which test ran first would otherwise decide what a test's instrument holds.
inline const ParameterDescriptors& DefineInstrument(uint32_t inKey, const std::vector<TestParam>& inParams)
{
    InstrumentParamDescArray& table = InstrumentParamDescArray::GetInstance();
    if (const ParameterDescriptors* existing = table.Find(inKey);
        existing != nullptr && existing->GetHostParamCount() + existing->GetInternalParamCount() > 0)
    {
        std::vector<std::string> wanted[2];
        for (const TestParam& param : inParams)
            wanted[param.mInternal ? 1 : 0].push_back(param.mName);
        std::vector<std::string> made[2];
        for (const ParamDescriptor& descriptor : existing->GetHostDescriptors())
            made[0].push_back(descriptor.mName);
        for (const ParamDescriptor& descriptor : existing->GetInternalDescriptors())
            made[1].push_back(descriptor.mName);
        if (wanted[0] != made[0] || wanted[1] != made[1])
            throw std::logic_error("instrument " + std::to_string(inKey) + " is already defined with other parameters");
        return *existing;
    }
    ParameterDescriptors& set = table.Create(inKey);
    for (const TestParam& param : inParams)
    {
        ParamDescriptor descriptor;
        descriptor.mName = param.mName;
        descriptor.SetDisplayName(param.mDisplayName.empty() ? param.mName : param.mDisplayName);
        descriptor.mDefaultValue = param.mDefault;
        // A data parameter holds at most its default's size, as a contents file's datasize says.
        descriptor.mDataSize = param.mDefault.IsData() ? param.mDefault.GetSize() : 0;
        descriptor.mUnit = param.mUnit;
        descriptor.SetGroupNames(param.mParentGroup, param.mGroup);
        descriptor.mBehaviourFlags = param.mBehaviour;
        descriptor.mHostFlags = param.mHostFlags;
        if (param.mItems > 0)
        {
            ItemList& items = set.NewItemList();
            for (size_t item = 0; item < param.mItems; ++item)
            {
                items.mTexts.push_back(param.mItemTexts.empty() ? std::to_string(item) : param.mItemTexts[item]);
                items.mProcessorValues.push_back(static_cast<int32_t>(item));
            }
            descriptor.mHasItems = true;
            descriptor.mItemList = &items;
        }
        const auto index =
            static_cast<ParamId>(param.mInternal ? set.GetInternalParamCount() : set.GetHostParamCount());
        set.AddDescriptor(std::move(descriptor), param.mInternal ? (index | kInternalParamBit) : index);
    }
    return set;
}

} // namespace Velmora::WrapperLib::Testing
