#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Velmora::WrapperLib {

// The items of a discrete parameter: one text and one processor value per item.
// Lists belong to their instrument's descriptor set; descriptors only point to them.
struct ItemList
{
    std::vector<std::string> mTexts;
    std::vector<int32_t> mProcessorValues;
    // True while no item gave its processor value explicitly (the values are the positions).
    bool mAutomatic = true;

    size_t GetCount() const noexcept { return mTexts.size(); }
};

} // namespace Velmora::WrapperLib
