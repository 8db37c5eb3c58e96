#include "jucevelmoralib/src/widgets/modulation/ModulationParamControllers.h"

#include "jucevelmoralib/src/widgets/modulation/ModulationEditor.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;

IParameterController* ControllerOf(IViewControlled& inView, uint32_t inParamId)
{
    if (inParamId == IViewControlled::kNoParamId)
        return nullptr;
    for (const auto& slot : inView.GetParamSlots())
        if (slot.mParamId == inParamId && slot.mController != nullptr)
            return slot.mController.get();
    return nullptr;
}

float ValueOf(IViewControlled& inView, uint32_t inParamId)
{
    const IParameterController* controller = ControllerOf(inView, inParamId);
    return controller != nullptr ? controller->GetValue() : std::numeric_limits<float>::quiet_NaN();
}

bool IsNeutralAmount(float inValue) noexcept
{
    return std::isnan(inValue) || inValue == 0.5f;
}

uint32_t MatrixCell(uint32_t inFirst, uint32_t inSrc, uint32_t inDest, uint32_t inSrcCount, uint32_t inDestCount,
                    std::string_view inOwner)
{
    if (inFirst == IViewControlled::kNoParamId)
        return IViewControlled::kNoParamId;
    if (inSrc >= inSrcCount)
    {
        VLOG("param", CLog::kError, inOwner, ": out of range src index.");
        return IViewControlled::kNoParamId;
    }
    if (inDest >= inDestCount)
    {
        VLOG("param", CLog::kError, inOwner, ": out of range dest index.");
        return IViewControlled::kNoParamId;
    }
    return inFirst + inSrc + inSrcCount * inDest;
}

namespace {

bool HasAffixes(const std::string& inName, std::string_view inPrefix, std::string_view inSuffix)
{
    return inName.size() > inPrefix.size() + inSuffix.size() && inName.starts_with(inPrefix) &&
           inName.ends_with(inSuffix);
}

std::string SlotName(uint32_t inDest, std::string_view inRole, uint32_t inSlot)
{
    return "dest" + std::to_string(inDest) + "-INTERNAL-" + std::string(inRole) + "-" + std::to_string(inSlot);
}

} // namespace

ModulationSlotsParamController::Counts ModulationSlotsParamController::ResolveCounts(
    const SParameterAttribute& inDeclared, int32_t inNbDest, int32_t inNbSrc, int32_t inSrcLimit)
{
    const auto countNames = [&](std::string_view inPrefix, std::string_view inSuffix)
    {
        return static_cast<uint32_t>(std::count_if(inDeclared.mParamNames.begin(), inDeclared.mParamNames.end(),
                                                   [&](const std::string& inName)
                                                   { return HasAffixes(inName, inPrefix, inSuffix); }));
    };
    Counts counts;
    counts.mDest = inNbDest >= 0 ? static_cast<uint32_t>(inNbDest) : countNames("dest", "-amount-first");
    counts.mSrc = inNbSrc >= 0 ? static_cast<uint32_t>(inNbSrc) : countNames("src", "-activated");
    counts.mSlots = inSrcLimit >= 0 ? static_cast<uint32_t>(inSrcLimit) : 1u;
    const uint64_t declared = inDeclared.mParamIds.size();
    const uint64_t withActivation = 3ull * counts.mDest + counts.mSrc;
    counts.mActivation = declared == withActivation;
    if (declared != 2ull * counts.mDest && !counts.mActivation)
        throw CException("[ModulationSlotsParamController] Must declare " + std::to_string(2ull * counts.mDest) +
                             " or  " + std::to_string(withActivation) + " param ids",
                         "GetParamAttributesWithExpectedNames", 50);
    return counts;
}

ParamAttributesWithExpectedNames ModulationSlotsParamController::Extend(const SParameterAttribute& inDeclared,
                                                                        const Counts& inCounts)
{
    ParamAttributesWithExpectedNames result(inDeclared, {});
    auto& expected = result.mExpectedNames;
    if (inCounts.mActivation)
        for (uint32_t i = 0; i < inCounts.mSrc; ++i)
            expected.push_back("src" + std::to_string(i) + "-activated");
    for (uint32_t d = 0; d < inCounts.mDest; ++d)
    {
        const std::string dest = "dest" + std::to_string(d);
        expected.push_back(dest + "-amount-first");
        expected.push_back(dest + "-src-first");
        if (inCounts.mActivation)
            expected.push_back(dest + "-activated-first");
    }
    const uint32_t stride = inCounts.mActivation ? 3u : 2u;
    const size_t base = inCounts.mActivation ? inCounts.mSrc : 0u;
    static constexpr std::string_view kRoles[] = {"amount", "src", "bypass"};
    // The further slots of a destination are the first slot's identifiers plus the slot number.
    for (uint32_t k = 1; k < inCounts.mSlots; ++k)
        for (uint32_t d = 0; d < inCounts.mDest; ++d)
            for (uint32_t j = 0; j < stride; ++j)
            {
                const size_t at = base + stride * d + j;
                const uint32_t first = inDeclared.mParamIds[at];
                result.mParamIds.push_back(first == kNoParam ? kNoParam : first + k);
                const std::string name = SlotName(d, kRoles[j], k);
                result.mParamNames.push_back(name);
                expected.push_back(name);
            }
    return result;
}

ModulationSlotsParamController::ModulationSlotsParamController(IParameterControllerGenerator* inGenerator,
                                                               SmartComponent* inOwner,
                                                               const SParameterAttribute& inDeclared, int32_t inNbDest,
                                                               int32_t inNbSrc, int32_t inSrcLimit)
    : ModulationSlotsParamController(inGenerator, inOwner, inDeclared,
                                     ResolveCounts(inDeclared, inNbDest, inNbSrc, inSrcLimit))
{
}

ModulationSlotsParamController::ModulationSlotsParamController(IParameterControllerGenerator* inGenerator,
                                                               SmartComponent* inOwner,
                                                               const SParameterAttribute& inDeclared,
                                                               const Counts& inCounts)
    : IViewControlledWithParamList(inGenerator, Extend(inDeclared, inCounts), inOwner),
      mDestCount(inCounts.mDest),
      mSrcCount(inCounts.mSrc),
      mSlotCount(inCounts.mSlots),
      mHasActivationParams(inCounts.mActivation)
{
    const std::string owner = inOwner != nullptr ? inOwner->getName().toStdString() : std::string();
    const size_t required = mHasActivationParams ? 3u * mDestCount + mSrcCount : 2u * mDestCount;
    for (size_t i = 0; i < required; ++i)
        CheckRequiredParam(owner, i);
}

ModulationSlotsParamController::~ModulationSlotsParamController() = default;

size_t ModulationSlotsParamController::Position(uint32_t inSlot, uint32_t inDest, uint32_t inJ) const
{
    const size_t stride = mHasActivationParams ? 3u : 2u;
    const size_t base = mHasActivationParams ? mSrcCount : 0u;
    return base + stride * (size_t(mDestCount) * inSlot + inDest) + inJ;
}

uint32_t ModulationSlotsParamController::At(size_t inPosition) const
{
    const auto& ids = GetParamIdList();
    return inPosition < ids.size() ? ids[inPosition] : kNoParam;
}

uint32_t ModulationSlotsParamController::GetActivationParamId(uint32_t inSlot, uint32_t inDest) const
{
    return mHasActivationParams ? At(Position(inSlot, inDest, 2)) : kNoParam;
}

uint32_t ModulationSlotsParamController::GetSourceActivationParamId(uint32_t inSrc) const
{
    return mHasActivationParams && inSrc < mSrcCount ? At(inSrc) : kNoParam;
}

void ModulationSlotsParamController::CollectAssignments()
{
    mAssignments.clear();
    for (uint32_t d = 0; d < mDestCount; ++d)
        for (uint32_t k = 0; k < mSlotCount; ++k)
        {
            const IParameterController* selector = ControllerOf(*this, GetSourceParamId(k, d));
            if (selector == nullptr || selector->GetIndex() <= 0)
                continue;
            if (IsNeutralAmount(ValueOf(*this, GetAmountParamId(k, d))))
                continue;
            mAssignments.push_back({selector->GetIndex() - 1, static_cast<int32_t>(d), static_cast<int32_t>(k)});
        }
}

const std::vector<std::string>& ModulationMatrixParamController::ExpectedNames()
{
    static const std::vector<std::string> sNames{
        "first-amount",    "first-activated", "first-curve",    "first-source-activated",   "first-min-range",
        "first-max-range", "dest-names",      "preset-loading", "__internal-param-getter__"};
    return sNames;
}

ModulationMatrixParamController::ModulationMatrixParamController(IParameterControllerGenerator* inGenerator,
                                                                 SmartComponent* inOwner,
                                                                 const SParameterAttribute& inDeclared,
                                                                 int32_t inNbDest, int32_t inNbSrc)
    : IViewControlledWithParamList(inGenerator, ParamAttributesWithExpectedNames(inDeclared, ExpectedNames()), inOwner),
      mDestCount(CountOf(inNbDest)),
      mSrcCount(CountOf(inNbSrc))
{
    if (inNbDest < 0)
        if (const IParameterController* names = ControllerOf(*this, IdAt(kDestNames)))
            mDestCount = static_cast<uint32_t>(std::max(names->GetItemCount(), 0));
}

ModulationMatrixParamController::~ModulationMatrixParamController() = default;

uint32_t ModulationMatrixParamController::IdAt(size_t inPosition) const
{
    const auto& ids = GetParamIdList();
    return inPosition < ids.size() ? ids[inPosition] : kNoParamId;
}

uint32_t ModulationMatrixParamController::Cell(size_t inPosition, uint32_t inSrc, uint32_t inDest) const
{
    return MatrixCell(IdAt(inPosition), inSrc, inDest, mSrcCount, mDestCount, "ModulationMatrixParamController");
}

uint32_t ModulationMatrixParamController::GetSourceActivationParamId(uint32_t inSrc) const
{
    const uint32_t first = IdAt(kFirstSourceActivated);
    return first == kNoParamId ? kNoParamId : first + inSrc;
}

float ModulationMatrixParamController::ReadAmount(uint32_t inParamId)
{
    if (inParamId == kNoParamId)
        return std::numeric_limits<float>::quiet_NaN();
    SetParamIdAt(kParamGetter, inParamId, true);
    return ValueOf(*this, inParamId);
}

void ModulationMatrixParamController::UpdateFromParam(uint32_t inParamId)
{
    const uint32_t loading = IdAt(kPresetLoading);
    if (loading == kNoParamId || inParamId != loading)
        return;
    OnPresetLoadingChanged(ValueOf(*this, loading) > 0.5f);
}

} // namespace Velmora::JuceVelmoraLib
