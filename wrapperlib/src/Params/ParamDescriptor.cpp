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

const std::string& ParamDescriptor::RareText(std::string ParamRareTexts::*inText) const noexcept
{
    static const std::string sNone;
    const ParamRareTexts* texts = mRareTexts.Get();
    return texts != nullptr ? texts->*inText : sNone;
}

void ParamDescriptor::SetRareText(std::string ParamRareTexts::*inText, std::string&& inValue)
{
    if (inValue.empty() && mRareTexts.Get() == nullptr)
        return;
    mRareTexts.GetOrCreate().*inText = std::move(inValue);
}

const ParamDescriptor& ParamDescriptor::GetDefault() noexcept
{
    // Built on first use (InstrumentParamDescArray asks for it when it is created, before any audio
    // thread can), so it is destroyed after the tables that hand it out. Not on the heap: a module
    // that leaves the host's process must leave nothing behind.
    static const ParamDescriptor sDefault;
    return sDefault;
}

} // namespace Velmora::WrapperLib
