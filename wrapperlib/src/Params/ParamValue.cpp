#include "Params/ParamValue.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

void CopyOrZero(std::byte* outTarget, const void* inSource, size_t inSize) noexcept
{
    if (inSize == 0)
        return;
    if (inSource != nullptr)
        std::memmove(outTarget, inSource, inSize);
    else
        std::memset(outTarget, 0, inSize);
}

} // namespace

// The whole block starts zeroed, so moves copy defined bytes whatever the kind.
ParamValue::ParamValue(float inValue) noexcept : mInline{}
{
    mFloat = inValue;
}

ParamValue::ParamValue(const void* inBytes, size_t inSize) : ParamValue(0.0f)
{
    SetData(inBytes, inSize);
}

ParamValue ParamValue::FromText(std::string_view inText)
{
    return ParamValue(inText.data(), inText.size());
}

ParamValue ParamValue::FromInt32(int32_t inValue) noexcept
{
    // Four bytes always fit inline: nothing here allocates.
    ParamValue value;
    value.mKind = Kind::InlineData;
    value.mSize = sizeof(inValue);
    std::memset(value.mInline, 0, kInlineCapacity);
    std::memcpy(value.mInline, &inValue, sizeof(inValue));
    return value;
}

ParamValue::ParamValue(const ParamValue& inOther) : ParamValue(0.0f)
{
    *this = inOther;
}

ParamValue& ParamValue::operator=(const ParamValue& inOther)
{
    if (this == &inOther)
        return *this;
    if (inOther.IsFloat())
        SetFloat(inOther.mFloat);
    else
        SetData(inOther.GetBytes(), inOther.mSize);
    return *this;
}

ParamValue::ParamValue(ParamValue&& ioOther) noexcept : ParamValue(0.0f)
{
    AssignFrom(ioOther.mKind, std::move(ioOther));
}

ParamValue& ParamValue::operator=(ParamValue&& ioOther) noexcept
{
    if (this != &ioOther)
        AssignFrom(ioOther.mKind, std::move(ioOther));
    return *this;
}

void ParamValue::AssignFrom(Kind inKind, ParamValue&& ioSource) noexcept
{
    FreeHeap();
    mKind = inKind;
    mSize = ioSource.mSize;
    // The float, the heap block's pointer and capacity, or the inline bytes: the whole block.
    std::memcpy(static_cast<void*>(mInline), static_cast<const void*>(ioSource.mInline), kInlineCapacity);
    ioSource.mKind = Kind::Float;
    ioSource.mSize = sizeof(float);
    ioSource.mFloat = 0.0f;
}

ParamValue::~ParamValue()
{
    FreeHeap();
}

size_t ParamValue::Capacity() const noexcept
{
    switch (mKind)
    {
    case Kind::Float:
        return 0;
    case Kind::InlineData:
        return kInlineCapacity;
    case Kind::HeapData:
        return mHeap.mCapacity;
    }
    return 0;
}

float ParamValue::GetFloat() const
{
    if (IsFloat())
        return mFloat;
    VLOG("internal", CLog::kError, "GetFloat called on a ParamValue containing data.");
    return 0.0f;
}

std::optional<float> ParamValue::TryGetFloat() const noexcept
{
    if (IsFloat())
        return mFloat;
    return std::nullopt;
}

int32_t ParamValue::GetInt32() const noexcept
{
    int32_t value = 0;
    std::memcpy(&value, GetBytes(), std::min<size_t>(mSize, sizeof(value)));
    return value;
}

std::string_view ParamValue::AsText() const noexcept
{
    if (IsFloat())
        return {};
    return {reinterpret_cast<const char*>(GetBytes()), mSize};
}

const std::byte* ParamValue::GetBytes() const noexcept
{
    switch (mKind)
    {
    case Kind::Float:
        return reinterpret_cast<const std::byte*>(&mFloat);
    case Kind::InlineData:
        return mInline;
    case Kind::HeapData:
        return mHeap.mData;
    }
    return nullptr;
}

std::byte* ParamValue::MutableBytes() noexcept
{
    if (IsFloat())
        return nullptr;
    return const_cast<std::byte*>(GetBytes());
}

void ParamValue::SetFloat(float inValue) noexcept
{
    FreeHeap();
    mKind = Kind::Float;
    mSize = sizeof(float);
    mFloat = inValue;
}

void ParamValue::SetData(const void* inBytes, size_t inSize)
{
    if (inSize > kMaxSize)
        throw std::length_error("a parameter value holds at most 4294967295 bytes");
    const auto size = static_cast<uint32_t>(inSize);
    if (inSize <= kInlineCapacity)
    {
        // The source may lie in this value's own block: copy it out before freeing.
        std::byte staged[kInlineCapacity] = {};
        CopyOrZero(staged, inBytes, inSize);
        FreeHeap();
        mKind = Kind::InlineData;
        mSize = size;
        std::memcpy(mInline, staged, kInlineCapacity);
        return;
    }
    if (mKind == Kind::HeapData && mHeap.mCapacity >= inSize && mHeap.mCapacity - inSize <= inSize)
    {
        CopyOrZero(mHeap.mData, inBytes, inSize);
        mSize = size;
        return;
    }
    // Allocate and fill before freeing, so a failure or an overlapping source leaves the value whole.
    std::byte* block = new std::byte[inSize];
    CopyOrZero(block, inBytes, inSize);
    FreeHeap();
    mKind = Kind::HeapData;
    mSize = size;
    mHeap.mData = block;
    mHeap.mCapacity = inSize;
}

bool ParamValue::SetSizeInPlace(size_t inSize) noexcept
{
    if (IsFloat() || inSize > Capacity())
        return false;
    std::byte* bytes = MutableBytes();
    if (inSize > mSize)
        std::memset(bytes + mSize, 0, inSize - mSize);
    // Within the capacity, which SetData kept within kMaxSize.
    mSize = static_cast<uint32_t>(inSize);
    return true;
}

bool ParamValue::operator==(const ParamValue& inOther) const noexcept
{
    if (IsFloat() || inOther.IsFloat())
        return IsFloat() && inOther.IsFloat() && mFloat == inOther.mFloat;
    return mSize == inOther.mSize && (mSize == 0 || std::memcmp(GetBytes(), inOther.GetBytes(), mSize) == 0);
}

void ParamValue::FreeHeap() noexcept
{
    if (mKind != Kind::HeapData)
        return;
    delete[] mHeap.mData;
    mKind = Kind::Float;
    mSize = sizeof(float);
    mFloat = 0.0f;
}

} // namespace Velmora::WrapperLib
