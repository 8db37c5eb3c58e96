#pragma once

#include "basictools/CException.h"

#include <algorithm>
#include <cstdint>
#include <limits>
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

    // The item a normalised value shows among inCount items: clamp(trunc(v * n), 0, n - 1). NaN and
    // negative values give the first item; no float reaches the integer conversion out of range.
    static size_t IndexOf(float inValue, size_t inCount) noexcept
    {
        const float position = inValue * static_cast<float>(inCount);
        if (!(position >= 1.0f))
            return 0;
        if (position >= static_cast<float>(inCount))
            return inCount - 1;
        return static_cast<size_t>(position);
    }
    // The normalised value of item inIndex among inCount: the index over the last index (0 for one item).
    static float ValueOf(size_t inIndex, size_t inCount) noexcept
    {
        return inCount > 1 ? static_cast<float>(inIndex) / static_cast<float>(inCount - 1) : 0.0f;
    }

    // Appends the items of inOther (which may be ioList itself), its values shifted by the number of
    // values ioList had. Both lists must be automatic; a shifted value beyond 32 bits is refused.
    static void Append(ItemList& ioList, const ItemList& inOther)
    {
        if (!ioList.mAutomatic || !inOther.mAutomatic)
            VELMORA_THROW("Can't use item_list with processor_value attributes when it's not the only node.");
        const size_t count = std::min(inOther.mTexts.size(), inOther.mProcessorValues.size());
        const auto offset = static_cast<int64_t>(ioList.mProcessorValues.size());
        for (size_t i = 0; i < count; ++i)
            if (inOther.mProcessorValues[i] + offset > std::numeric_limits<int32_t>::max())
                VELMORA_THROW("Processor value out of range: " + std::to_string(inOther.mProcessorValues[i] + offset));
        // Reserved first, so that appending a list to itself reads no moved element.
        ioList.mTexts.reserve(ioList.mTexts.size() + count);
        ioList.mProcessorValues.reserve(ioList.mProcessorValues.size() + count);
        for (size_t i = 0; i < count; ++i)
        {
            ioList.mTexts.push_back(inOther.mTexts[i]);
            ioList.mProcessorValues.push_back(static_cast<int32_t>(inOther.mProcessorValues[i] + offset));
        }
    }
};

} // namespace Velmora::WrapperLib
