#include "basictools/mapping/PotardMappingVariant.h"

namespace Velmora::MappingTools {

PotardMappingVariant::PotardMappingVariant() noexcept
{
    AdoptDefault();
}

PotardMappingVariant::PotardMappingVariant(const IPotardMapping* inCustom) noexcept
{
    if (inCustom != nullptr)
        mStorage = inCustom;
    AdoptStorage();
    if (const auto ownRange = mActive->GetOwnRange())
        mRange = *ownRange;
}

PotardMappingVariant::PotardMappingVariant(const PotardMappingVariant& inOther) noexcept
{
    TakeFrom(inOther);
}

PotardMappingVariant& PotardMappingVariant::operator=(const PotardMappingVariant& inOther) noexcept
{
    if (this != &inOther)
        TakeFrom(inOther);
    return *this;
}

PotardMappingVariant::PotardMappingVariant(PotardMappingVariant&& ioOther) noexcept
{
    TakeFrom(ioOther);
    ioOther.Reset();
}

PotardMappingVariant& PotardMappingVariant::operator=(PotardMappingVariant&& ioOther) noexcept
{
    if (this != &ioOther)
    {
        TakeFrom(ioOther);
        ioOther.Reset();
    }
    return *this;
}

void PotardMappingVariant::CopyAlternative(const PotardMappingVariant& inOther) noexcept
{
    if (this == &inOther)
        return;
    // Most parameters map linearly, and the linear curve holds nothing: both linear, nothing to copy.
    if (mStorage.index() == 0 && inOther.mStorage.index() == 0)
        mActive = &std::get<LinearPotardMapping>(mStorage);
    else
    {
        mStorage = inOther.mStorage;
        mActive = ActiveOf(mStorage);
    }
    // The same curve has the same own-range answer: no need to ask it again.
    mOwnRange = inOther.mOwnRange;
    mRange = inOther.mRange;
}

void PotardMappingVariant::TakeFrom(const PotardMappingVariant& inOther) noexcept
{
    CopyAlternative(inOther);
    mPrecision = inOther.mPrecision;
    mFinePrecision = inOther.mFinePrecision;
    mFlipped = inOther.mFlipped;
}

void PotardMappingVariant::Reset() noexcept
{
    if (mStorage.index() != 0)
        mStorage.emplace<LinearPotardMapping>();
    AdoptDefault();
    mRange = MappingRange();
    mPrecision = -1;
    mFinePrecision = -1;
    mFlipped = false;
}

const IPotardMapping* PotardMappingVariant::ActiveOf(const Storage& inStorage) noexcept
{
    return std::visit(
        [](const auto& inHeld) -> const IPotardMapping*
        {
            if constexpr (std::is_pointer_v<std::decay_t<decltype(inHeld)>>)
                return inHeld;
            else
                return &inHeld;
        },
        inStorage);
}

void PotardMappingVariant::AdoptStorage() noexcept
{
    mActive = ActiveOf(mStorage);
    mOwnRange = mActive->HasOwnRange();
}

void PotardMappingVariant::AdoptDefault() noexcept
{
    // Every descriptor starts with, and every move leaves, the linear curve: asked without a
    // virtual call.
    const LinearPotardMapping& linear = std::get<LinearPotardMapping>(mStorage);
    mActive = &linear;
    mOwnRange = linear.LinearPotardMapping::GetOwnRange().has_value();
}

} // namespace Velmora::MappingTools
