#include "Params/ParamData.h"

#include <algorithm>

namespace Velmora::WrapperLib {

ParamData::ParamData(std::string_view inText, int32_t inFirst, int32_t inSecond) noexcept
    : mLength(static_cast<uint32_t>(std::min(inText.size(), kMaxTextLength))), mFirst(inFirst), mSecond(inSecond)
{
    std::copy_n(inText.data(), mLength, mText.data());
}

} // namespace Velmora::WrapperLib
