#include "VelmoraProcessor/ProcessorDescriptors.h"

#include "basictools/CLog.h"
#include "basictools/CSingleton.h"

namespace Velmora::WrapperLib {

namespace {
constexpr std::string_view kCategory = "description";
} // namespace

ProcessorDescriptors& ProcessorDescriptors::GetInstance()
{
    return CSingleton<ProcessorDescriptors>::GetInstance();
}

ProcessorDescriptors::ProcessorDescriptors() = default;
ProcessorDescriptors::~ProcessorDescriptors() = default;

bool ProcessorDescriptors::Add(const std::string& inFullName, const std::string& inInstanceName, bool inIsMain)
{
    if (inFullName.empty() || inInstanceName.empty())
    {
        VLOG(kCategory, CLog::kError, "empty id or type of descriptor");
        return false;
    }
    std::lock_guard lock(mMutex);
    mDescriptors.push_back({inFullName, inInstanceName, static_cast<int32_t>(mDescriptors.size()), inIsMain});
    return true;
}

const ProcessorDescriptor* ProcessorDescriptors::FindLocked(std::string_view inName) const
{
    for (const auto& descriptor : mDescriptors)
        if (descriptor.mProcessorInstanceName == inName)
            return &descriptor;
    return nullptr;
}

const ProcessorDescriptor& ProcessorDescriptors::FindByInstanceName(std::string_view inName) const
{
    {
        std::lock_guard lock(mMutex);
        if (const auto* found = FindLocked(inName))
            return *found;
    }
    VLOG(kCategory, CLog::kError, "ProcessorDescriptors: processor not found: ", inName);
    return mDefault;
}

const ProcessorDescriptor& ProcessorDescriptors::GetMainProcessor() const
{
    {
        std::lock_guard lock(mMutex);
        for (const auto& descriptor : mDescriptors)
            if (descriptor.mIsMain)
                return descriptor;
    }
    VLOG(kCategory, CLog::kError, "ProcessorDescriptors: main processor not found.");
    return mDefault;
}

bool ProcessorDescriptors::HasInstanceName(std::string_view inName) const
{
    std::lock_guard lock(mMutex);
    return FindLocked(inName) != nullptr;
}

const ProcessorDescriptor& ProcessorDescriptors::FindByFullName(std::string_view inText) const
{
    {
        std::lock_guard lock(mMutex);
        for (const auto& descriptor : mDescriptors)
            if (descriptor.mProcessorFullName.find(inText) != std::string::npos)
                return descriptor;
    }
    VLOG(kCategory, CLog::kError, "The processor fullname has not been found in any libpath xml tags for ", inText);
    return mDefault;
}

void ProcessorDescriptors::AddUnchecked(ProcessorDescriptor inDescriptor)
{
    std::lock_guard lock(mMutex);
    mDescriptors.push_back(std::move(inDescriptor));
}

size_t ProcessorDescriptors::GetCount() const
{
    std::lock_guard lock(mMutex);
    return mDescriptors.size();
}

std::vector<ProcessorDescriptor> ProcessorDescriptors::GetDescriptors() const
{
    std::lock_guard lock(mMutex);
    return {mDescriptors.begin(), mDescriptors.end()};
}

} // namespace Velmora::WrapperLib
