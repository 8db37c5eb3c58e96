#include "Params/ParamDescriptor.h"

namespace Velmora::WrapperLib {

std::optional<int32_t> ParamDescriptor::GetPreProcessorParamId() const noexcept
{
    const int64_t id = mPreProcessorParamId.Load();
    if (id == kNoPreProcessorParamId)
        return std::nullopt;
    return static_cast<int32_t>(id);
}

void ParamDescriptor::SetPreProcessorParamId(std::optional<int32_t> inId) noexcept
{
    mPreProcessorParamId = inId ? static_cast<int64_t>(*inId) : kNoPreProcessorParamId;
}

const ParamDescriptor& ParamDescriptor::GetDefault() noexcept
{
    // Built on first use (InstrumentParamDescArray asks for it when it is created, before any audio
    // thread can) and never destroyed, like the process-wide tables that hand it out.
    static const ParamDescriptor* const sDefault = new ParamDescriptor();
    return *sDefault;
}

} // namespace Velmora::WrapperLib
