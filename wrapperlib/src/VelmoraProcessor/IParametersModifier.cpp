#include "VelmoraProcessor/IParametersModifier.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/InstrumentTable.h"

namespace Velmora::WrapperLib {

IParametersModifier::IParametersModifier()
{
    // Descriptor look-ups of the product's own instrument always find its (possibly empty) set.
    InstrumentParamDescArray::GetInstance().Create(kProductInstrumentKey);
}

IParametersModifier::~IParametersModifier() = default;

bool IParametersModifier::GetInternalParamData(ParamId /*inId*/, int32_t& outLength, const void*& outData,
                                               bool& outChanged) const
{
    outLength = 0;
    outData = nullptr;
    outChanged = false;
    return false;
}

VersionnedPresetConverter& IParametersModifier::GetPresetConverter()
{
    static VersionnedPresetConverter sConverter;
    return sConverter;
}

void IParametersModifier::SwapSlotTables(uint32_t inSlot, bool inFlag)
{
    if (inFlag)
        mReservedParamIds.SwapSlot(mLoadingReservedParamIds, inSlot);
}

const ReservedParamIds& IParametersModifier::GetReservedParamIds(int32_t inTableSet) const noexcept
{
    return inTableSet == 1 ? mLoadingReservedParamIds : mReservedParamIds;
}

ReservedParamIds& IParametersModifier::GetReservedParamIds(int32_t inTableSet) noexcept
{
    return inTableSet == 1 ? mLoadingReservedParamIds : mReservedParamIds;
}

bool IParametersModifier::IsMidiControllerParam(ParamId inId) const noexcept
{
    return GetReservedParamIds(GetCurrentRecordSet()).IsMidiControllerParam(inId);
}

bool IParametersModifier::IsMidiControllerRowParam(uint32_t inRow, ParamId inId) const noexcept
{
    return GetReservedParamIds(GetCurrentRecordSet()).IsMidiControllerRowParam(inRow, inId);
}

} // namespace Velmora::WrapperLib
