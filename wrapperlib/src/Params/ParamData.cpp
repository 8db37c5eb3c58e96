#include "Params/ParamData.h"

#include <algorithm>

namespace Velmora::WrapperLib {

ParamData::ParamData(std::string_view inPath, int32_t inState, int32_t inRootIndex) noexcept
    : mPathLength(static_cast<int64_t>(std::min(inPath.size(), kMaxTextLength))),
      mState(inState),
      mRootIndex(inRootIndex)
{
    std::copy_n(inPath.data(), static_cast<size_t>(mPathLength), mPath.data());
}

} // namespace Velmora::WrapperLib
