#include "controller/gui/modulations/ModulationsCache.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Velmora::JuceVelmoraLib {

namespace {
// The line a missing "nb-slots" names, as skins' authors know it.
constexpr int kSlotCountLine = 167;
} // namespace

std::unique_ptr<ModulationsCache> ModulationsCache::Create(const rapidxml::xml_node<>& inNode,
                                                           DeclarativeUI::SShared& ioShared)
{
    const auto* slots = inNode.first_attribute("nb-slots");
    xml_tools::CheckRequiredAttribute(slots, SourceLocationWithoutExtension(__FILE__), kSlotCountLine, "nb-slots", {});
    // atoi: leading digits, none give 0.
    const int32_t slotCount = xml_tools::AttributeAto<int32_t>(*slots);
    int32_t perSlot = kAmount + 1;
    if (const auto* quantize = inNode.first_attribute("quantize"))
        if (xml_tools::AttributeValueToBool(xml_tools::ValueOf(*quantize), "Modulations", "quantize"))
            perSlot = kQuantize + 1;

    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, "Modulations", ioShared, "param");
    // The hold parameter is the second one: a description without it cannot be read.
    if (params.mParamIds.size() < 2)
        VELMORA_THROW("Modulations need two parameters: the first of the matrix, then its hold parameter");
    const uint32_t first = params.mParamIds[0];
    const uint32_t hold = params.mParamIds[1];
    const int64_t count = static_cast<int64_t>(std::max(slotCount, 0)) * perSlot;
    // Every identifier of the matrix must name a parameter: an unknown first one (or a block that
    // runs past the last identifier) leaves slots without a parameter to read.
    if (first == kNoParamId || hold == kNoParamId || static_cast<int64_t>(first) > int64_t{kNoParamId} - count)
        VELMORA_THROW("Modulations parameters not found");
    std::vector<uint32_t> ids;
    ids.reserve(static_cast<size_t>(count) + 1);
    for (int64_t k = 0; k < count; ++k)
        ids.push_back(first + static_cast<uint32_t>(k));
    ids.push_back(hold);
    return std::make_unique<ModulationsCache>(ioShared.GetParameterControllerGenerator(), ids, perSlot);
}

ModulationsCache::ModulationsCache(DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                   const std::vector<uint32_t>& inParamIds, int32_t inParamsPerSlot)
    : IViewControlled(inGenerator, inParamIds, nullptr),
      mParamsPerSlot(inParamsPerSlot),
      mSlotCount(static_cast<int32_t>((inParamIds.size() - 1) / static_cast<size_t>(inParamsPerSlot))),
      mHoldParamId(inParamIds.back())
{
    RegisterSignal<void(int)>("OneDestinationChanged", DeclarativeUI::e_void_int, &mDestinationChanged);
    RegisterSignal<void(int)>("OneSourceChanged", DeclarativeUI::e_void_int, &mSourceChanged);
}

int32_t ModulationsCache::ItemCount(uint32_t inParamId)
{
    return GetParamController(inParamId).GetItemCount();
}

int32_t ModulationsCache::ItemIndex(uint32_t inParamId)
{
    const int32_t count = ItemCount(inParamId);
    if (count < 1)
        return 0;
    const float value = GetParamController(inParamId).GetValue();
    const auto index = static_cast<int64_t>(std::trunc(static_cast<double>(value) * count));
    return static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(index, count - 1), 0));
}

float ModulationsCache::ItemValue(uint32_t inParamId, int32_t inIndex)
{
    const int32_t count = ItemCount(inParamId);
    return count <= 1 ? 0.0f : std::clamp(static_cast<float>(inIndex) / static_cast<float>(count - 1), 0.0f, 1.0f);
}

bool ModulationsCache::IsEmptySlot(int32_t inSlot)
{
    return GetParamController(GetSlotParamId(inSlot, kSource)).GetValue() == 0.0f &&
           GetParamController(GetSlotParamId(inSlot, kDestination)).GetValue() == 0.0f;
}

void ModulationsCache::SetInGesture(uint32_t inParamId, float inValue)
{
    DeclarativeUI::IParameterController& main = GetParamController();
    main.BeginEdit();
    SetValueOf(inParamId, inValue, true);
    main.EndEdit();
}

void ModulationsCache::OnParamChanged(uint32_t inParamId)
{
    if (!mEnabled)
        return;
    if (inParamId == mHoldParamId)
    {
        mHoldActive = GetParamController(mHoldParamId).GetValue() > 0.5f;
        if (mHoldActive)
            return;
        if (mChangePending)
            mSourceChanged(0);
        mChangePending = false;
        return;
    }
    if (mHoldActive)
    {
        mChangePending = true;
        return;
    }
    const uint32_t first = GetParamIdFromIdx(0);
    const uint32_t slot = (inParamId - first) / static_cast<uint32_t>(mParamsPerSlot);
    // An identifier far outside the matrix still reads as an index beyond the list.
    const auto at = [&](int32_t inParam)
    {
        const int64_t index = static_cast<int64_t>(slot) * mParamsPerSlot + inParam;
        return GetParamIdFromIdx(index > INT32_MAX ? -1 : static_cast<int32_t>(index));
    };
    if (at(kSource) == inParamId)
        mSourceChanged(static_cast<int>(slot));
    else if (at(kDestination) == inParamId)
        mDestinationChanged(static_cast<int>(slot));
}

} // namespace Velmora::JuceVelmoraLib
