#include "actions/ParamSplitter.h"

#include "Params/IActionController.h"
#include "actions/ActionXmlHelpers.h"

#include "Params/ParamDescriptor.h"
#include "Params/ParamInterface.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/expression/ArithmeticExpression.h"

#include <algorithm>
#include <cmath>

namespace Velmora::WrapperLib {

namespace {

using ActionXml::ExpandedAttribute;
using ActionXml::ItemIndexOf;
using ActionXml::ValueOf;

constexpr std::string_view kCategory = "description";
constexpr size_t kMaxPatternLength = 32;

uint64_t MaskOf(const ParamSplitter::BitRange& inRange)
{
    const uint32_t width = inRange.mHigh - inRange.mLow;
    return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
}

} // namespace

ParamSplitter::Case ParamSplitter::ParseBitPattern(std::string_view inPattern)
{
    if (inPattern.size() > kMaxPatternLength)
        throw CException("[param_splitter] bit_pattern is too long: " + std::string(inPattern), "ParseBitPattern",
                         __LINE__);
    Case result;
    const auto count = static_cast<uint32_t>(inPattern.size());
    for (uint32_t i = 0; i < count; ++i)
    {
        const char c = inPattern[i];
        const uint32_t bit = count - 1 - i;
        const uint64_t mask = uint64_t{1} << bit;
        if (c == '?')
            continue;
        if (c == '1' || c == '0')
        {
            result.mFixedMask |= mask;
            if (c == '1')
                result.mFixedValues |= mask;
            continue;
        }
        auto found = result.mVariables.find(c);
        if (found == result.mVariables.end())
            result.mVariables.emplace(c, BitRange{bit, bit + 1});
        else if (found->second.mLow == bit + 1)
            found->second.mLow = bit;
        else
            throw CException("[param_splitter] pattern for variable " + std::string(1, c) + " is not continguous: " +
                                 std::string(inPattern),
                             "ParseBitPattern", __LINE__);
    }
    return result;
}

std::unique_ptr<ParamSplitter> ParamSplitter::Create(const rapidxml::xml_node<>& inElement,
                                                     const ParamNameResolver& inResolveName,
                                                     IActionController* inController,
                                                     DeclarativeUI::BasicShared& ioShared)
{
    const ParamId source = inResolveName(ExpandedAttribute("param", inElement, ioShared));
    if (source == kNoParamId)
        throw CException("[param_splitter] source param not found", "Create", __LINE__);
    // Without a controller there are no descriptors to check: the action keeps its own source and
    // listens to nothing.
    if (inController != nullptr)
    {
        const ParamDescriptor& sourceDescriptor = inController->GetParamDescriptor(source);
        if (!sourceDescriptor.mHasItems)
            throw CException("[param_splitter] source param must be discrete: " + sourceDescriptor.mName, "Create",
                             __LINE__);
    }

    std::vector<Case> cases;
    UIBuilderUtils::ForEachNode(
        inElement, ioShared, {},
        [&](const rapidxml::xml_node<>& inCase)
        {
            const std::string_view name = ActionXml::NameOf(inCase);
            if (name != "case")
                throw CException("[param_splitter] unknown node '" + std::string(name) + "'", "operator()", __LINE__);
            const std::string pattern = ExpandedAttribute("bit_pattern", inCase, ioShared);
            const std::string targetName = ExpandedAttribute("param", inCase, ioShared);
            std::string value = ExpandedAttribute("value", inCase, ioShared);
            const ParamId target = inResolveName(targetName);
            bool merge = false;
            if (const auto* attribute = XMLUtils::GetAttribute("merge", &inCase, nullptr))
                merge = ActionConstants::ParseBool(ValueOf(*attribute), "merge", "case", ioShared.GetDoubleConstants());

            Case parsed = ParseBitPattern(pattern);
            parsed.mTarget = target;
            parsed.mValue = std::move(value);
            parsed.mMerge = merge;
            if (target == kNoParamId)
                VLOG(kCategory, CLog::kWarning, "[param_splitter] unknown target param, case ignored: ", targetName);
            if (merge)
            {
                if (parsed.mVariables.size() != 1)
                    throw CException("Only 1 variable is allowed when using the `merge` attribute ", "operator()",
                                     __LINE__);
            }
            // An unknown target is never looked up: its case is ignored.
            if (merge && inController != nullptr && target != kNoParamId)
            {
                const ParamDescriptor& targetDescriptor = inController->GetParamDescriptor(target);
                if (!targetDescriptor.mHasItems)
                    throw CException("Parameter declared with attribute `merge` are required to be discrete: `" +
                                         targetDescriptor.mName + "`",
                                     "operator()", __LINE__);
                const BitRange& range = parsed.mVariables.begin()->second;
                const uint32_t width = range.mHigh - range.mLow;
                const uint64_t capacity = width >= 64 ? ~uint64_t{0} : uint64_t{1} << width;
                if (capacity < targetDescriptor.GetItemCount())
                    throw CException("The value does not fit in the bit pattern", "operator()", __LINE__);
            }
            cases.push_back(std::move(parsed));
        });

    auto action = std::make_unique<ParamSplitter>(source, std::move(cases), inController);
    if (inController == nullptr)
        return action;
    action->mOwnSource = inController->TakeNextChangeSource();
    inController->AddParamListener(source, *action);
    for (const Case& entry : action->mCases)
        if (entry.mMerge && entry.mTarget != kNoParamId)
            inController->AddParamListener(entry.mTarget, *action);
    return action;
}

ParamSplitter::ParamSplitter(ParamId inSource, std::vector<Case> inCases, IActionController* inController)
    : mSource(inSource), mCases(std::move(inCases)), mController(inController)
{
}

void ParamSplitter::ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    if (mController == nullptr || inSource == ChangeSource::kMidiCcRaw || inSource == mOwnSource || mBusy)
        return;
    if (inId == mSource)
        SplitSource(inValue);
    else if (inSource != ChangeSource::kOther && inSource != ChangeSource::kMidiCcAfterTakeover)
        MergeTarget(inId, inValue);
}

void ParamSplitter::SplitSource(const ParamValue& inValue)
{
    const uint64_t index =
        ItemIndexOf(inValue.TryGetFloat().value_or(0.0f), mController->GetParamInterface(mSource).GetNbItems());
    const auto found = std::find_if(mCases.begin(), mCases.end(), [index](const Case& inCase)
                                    { return (index & inCase.mFixedMask) == inCase.mFixedValues; });
    if (found == mCases.end() || found->mTarget == kNoParamId)
        return;
    ParamInterface& target = mController->GetParamInterface(found->mTarget);
    double result = 0.0;
    if (found->mValue == "INV")
        result = 1.0 - static_cast<double>(target.GetValue().TryGetFloat().value_or(0.0f));
    else
    {
        DoubleConstantTable variables;
        for (const auto& [name, range] : found->mVariables)
            variables["_" + std::string(1, name) + "_"] = static_cast<double>((index >> range.mLow) & MaskOf(range));
        result = ArithmeticExpression::Evaluate(found->mValue, variables);
        if (target.IsDiscrete())
        {
            const int32_t items = target.GetNbItems();
            result = items > 1 ? std::trunc(result) / (items - 1) : 0.0;
        }
    }
    result = std::clamp(result, 0.0, 1.0);
    mController->SetParamValue(mOwnSource, found->mTarget, ParamValue(static_cast<float>(result)));
}

void ParamSplitter::MergeTarget(ParamId inTarget, const ParamValue& inValue)
{
    const auto found = std::find_if(mCases.begin(), mCases.end(),
                                    [inTarget](const Case& inCase) { return inCase.mTarget == inTarget; });
    if (found == mCases.end())
        return;
    const uint64_t index =
        ItemIndexOf(inValue.TryGetFloat().value_or(0.0f), mController->GetParamInterface(inTarget).GetNbItems());
    uint64_t word = found->mFixedValues;
    for (const auto& [name, range] : found->mVariables)
    {
        const uint64_t mask = MaskOf(range);
        word = (word & ~(mask << range.mLow)) | ((index & mask) << range.mLow);
    }
    const int32_t sourceItems = mController->GetParamInterface(mSource).GetNbItems();
    const double value = sourceItems > 1 ? static_cast<double>(word) / (sourceItems - 1) : 0.0;
    mBusy = true;
    try
    {
        mController->SetParamValue(mOwnSource, mSource, ParamValue(static_cast<float>(value)));
    }
    catch (...)
    {
        mBusy = false;
        throw;
    }
    mBusy = false;
}

} // namespace Velmora::WrapperLib
