#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Velmora::WrapperLib {

// A parameter's value: a float, or a block of bytes (held inline up to 16 bytes, on the heap beyond).
//
// Real-time use: the noexcept members below never allocate, lock or log, except that SetFloat
// frees a heap block and moving into a heap value frees the target's block. Code on the audio
// thread keeps to TryGetFloat, SetFloat on float values, GetBytes, MutableBytes, Capacity and
// SetSizeInPlace; SetData, copies and destroying a heap value stay on the message thread.
class ParamValue
{
public:
    enum class Kind : uint8_t
    {
        Float = 1,
        HeapData = 2,
        InlineData = 3,
    };

    static constexpr size_t kInlineCapacity = 16;
    // Engines receive sizes as 32-bit numbers.
    static constexpr size_t kMaxSize = UINT32_MAX;

    ParamValue() noexcept : ParamValue(0.0f) {}
    ParamValue(float inValue) noexcept; // NOLINT: a float converts implicitly, as the callers write it
    // Data of inSize bytes; a null source gives zeros.
    ParamValue(const void* inBytes, size_t inSize);

    // The text's bytes, without a terminator.
    static ParamValue FromText(std::string_view inText);
    // Four bytes, in memory order.
    static ParamValue FromInt32(int32_t inValue) noexcept;

    ParamValue(const ParamValue& inOther);
    ParamValue& operator=(const ParamValue& inOther);
    // The source is left as the float 0.
    ParamValue(ParamValue&& ioOther) noexcept;
    ParamValue& operator=(ParamValue&& ioOther) noexcept;
    ~ParamValue();

    Kind GetKind() const noexcept { return mKind; }
    bool IsFloat() const noexcept { return mKind == Kind::Float; }
    bool IsData() const noexcept { return mKind != Kind::Float; }
    // Byte count: 4 for a float.
    size_t GetSize() const noexcept { return mSize; }
    // Bytes a data value can hold without reallocating; 0 for a float.
    size_t Capacity() const noexcept;

    // The float; a data value logs ("internal", error) and gives 0.
    float GetFloat() const;
    // The float, or nothing for a data value; never logs.
    std::optional<float> TryGetFloat() const noexcept;
    // The first four bytes as an integer (a float's bits; a shorter block is zero-filled).
    int32_t GetInt32() const noexcept;
    // The bytes as text (empty for a float).
    std::string_view AsText() const noexcept;

    // A float's bytes or the data bytes; GetSize() of them.
    const std::byte* GetBytes() const noexcept;
    // The data bytes for in-place writes; null for a float.
    std::byte* MutableBytes() noexcept;

    // Makes the value a float of size 4, freeing a heap block.
    void SetFloat(float inValue) noexcept;
    // More than 16 bytes go on the heap, reallocated when the capacity is below the size or above
    // twice the size; smaller blocks are held inline. A null source gives zeros. More than
    // kMaxSize bytes throw std::length_error and leave the value as it was.
    void SetData(const void* inBytes, size_t inSize);
    // Resizes a data value within its capacity; new bytes are zero. False (nothing changes) for a
    // float or a size beyond the capacity.
    bool SetSizeInPlace(size_t inSize) noexcept;

    // Floats by value, data by size and bytes; a float never equals data.
    bool operator==(const ParamValue& inOther) const noexcept;

private:
    void FreeHeap() noexcept;
    // Frees this value's heap block, then takes the source's value of that kind (a float, its heap
    // block, or a copy of its inline block) and leaves the source the float 0.
    void AssignFrom(Kind inKind, ParamValue&& ioSource) noexcept;

    // Side by side in one word: a descriptor holds a value, and a load makes thousands of them.
    Kind mKind = Kind::Float;
    uint32_t mSize = sizeof(float);
    union
    {
        float mFloat;
        alignas(8) std::byte mInline[kInlineCapacity];
        struct
        {
            std::byte* mData;
            size_t mCapacity;
        } mHeap;
    };
};

} // namespace Velmora::WrapperLib
