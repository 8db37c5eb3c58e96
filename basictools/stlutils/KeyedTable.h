#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace Velmora {

// Constant tables as arrays of rows made at compile time: no static initialiser can read them before
// they exist, and any thread reads them without locks.

// One row of a table that maps a key to a value.
template <typename Key, typename Value> struct KeyedRow
{
    Key mKey;
    Value mValue;
};

// A table in the order of an ordered map: rising keys, texts compared byte by byte as unsigned.
template <typename Key, typename Value> using KeyedTable = std::span<const KeyedRow<Key, Value>>;

using WordList = std::span<const std::string_view>;
using WordMap = KeyedTable<std::string_view, std::string_view>;
using WordListMap = KeyedTable<std::string_view, WordList>;
using NestedWordMap = KeyedTable<std::string_view, WordMap>;

// The value of the row holding the key exactly; null when none does.
template <typename Key, typename Value, typename Probe>
constexpr const Value* FindInTable(KeyedTable<Key, Value> inTable, const Probe& inKey) noexcept
{
    for (const KeyedRow<Key, Value>& row : inTable)
        if (row.mKey == inKey)
            return &row.mValue;
    return nullptr;
}

// Whether the keys rise strictly, as an ordered map visits them.
template <typename Key, typename Value> constexpr bool IsInKeyOrder(KeyedTable<Key, Value> inTable) noexcept
{
    for (size_t i = 1; i < inTable.size(); ++i)
        if (!(inTable[i - 1].mKey < inTable[i].mKey))
            return false;
    return true;
}

constexpr bool HoldsWord(WordList inList, std::string_view inWord) noexcept
{
    for (const std::string_view word : inList)
        if (word == inWord)
            return true;
    return false;
}

} // namespace Velmora
