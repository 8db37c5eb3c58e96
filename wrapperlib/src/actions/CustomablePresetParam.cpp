#include "actions/CustomablePresetParam.h"

#include "Params/IActionController.h"
#include "actions/ActionXmlHelpers.h"

#include "Params/ParamInterface.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/FlagScope.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

using ActionXml::ExpandedAttribute;

constexpr std::string_view kTag = "customablepresetparam";

bool ReadBool(const rapidxml::xml_node<>& inElement, std::string_view inName, const DoubleConstantTable& inConstants)
{
    const rapidxml::xml_attribute<>* attribute = XMLUtils::GetAttribute(inName, &inElement, nullptr);
    return attribute != nullptr &&
           ActionConstants::ParseBool(ActionXml::ValueOf(*attribute), inName, kTag, inConstants);
}

// The identifier the last child of that name gives; kNoParamId without one.
ParamId ReadLastParam(const rapidxml::xml_node<>& inElement, std::string_view inTag,
                      const ParamNameResolver& inResolveName, DeclarativeUI::BasicShared& ioShared)
{
    ParamId id = kNoParamId;
    UIBuilderUtils::ForEachNode(inElement, ioShared, inTag,
                                [&](const rapidxml::xml_node<>& inChild)
                                { id = inResolveName(ExpandedAttribute("name", inChild, ioShared)); });
    return id;
}

CustomablePresetParam::Values ReadPreset(const rapidxml::xml_node<>& inPreset, DeclarativeUI::BasicShared& ioShared)
{
    const DoubleConstantTable& constants = ioShared.GetDoubleConstants();
    CustomablePresetParam::Values values;
    if (const rapidxml::xml_attribute<>* text = XMLUtils::GetAttribute("values", &inPreset, nullptr))
    {
        for (const std::string& piece : SplitString(
                 ioShared.BasicShared::SubstituteConstants(ActionXml::ValueOf(*text)), ",", SplitMode::AnyCharacter))
            values.push_back(static_cast<float>(ArithmeticExpression::Evaluate(piece, constants)));
        return values;
    }
    UIBuilderUtils::ForEachNode(
        inPreset, ioShared, "value",
        [&](const rapidxml::xml_node<>& inValue)
        {
            values.push_back(XMLUtils::GetRequiredFloatAttribute("value", &inValue, nullptr, constants,
                                                                 XMLUtils::kNoFloatMaximum, {}));
        },
        UIBuilderUtils::SetNumericConstants);
    return values;
}

} // namespace

std::unique_ptr<CustomablePresetParam> CustomablePresetParam::Create(const rapidxml::xml_node<>& inElement,
                                                                     std::string_view /*inTag*/,
                                                                     const ParamNameResolver& inResolveName,
                                                                     IActionController* inController,
                                                                     DeclarativeUI::BasicShared& ioShared)
{
    const bool noRecall = ReadBool(inElement, "no-recall", ioShared.GetDoubleConstants());

    const ParamId presetParam = ReadLastParam(inElement, "preset_param", inResolveName, ioShared);
    if (presetParam == kNoParamId)
        VELMORA_THROW("[CustomablePresetParam] should declare one preset_param node");

    std::vector<ParamId> affected;
    UIBuilderUtils::ForEachNode(inElement, ioShared, "param",
                                [&](const rapidxml::xml_node<>& inParam)
                                { affected.push_back(inResolveName(ExpandedAttribute("name", inParam, ioShared))); });

    const ParamId lockParam = ReadLastParam(inElement, "lock_param", inResolveName, ioShared);

    std::vector<Values> presets;
    UIBuilderUtils::ForEachNode(inElement, ioShared, "preset",
                                [&](const rapidxml::xml_node<>& inPreset)
                                {
                                    Values values = ReadPreset(inPreset, ioShared);
                                    if (values.size() != affected.size())
                                        VELMORA_THROW("[CustomablePresetParam] not enough or too many values given in "
                                                      "preset node according to the number of affected parameter "
                                                      "given");
                                    presets.push_back(std::move(values));
                                });

    if (inController == nullptr)
        VELMORA_THROW("[CustomablePresetParam] a controller is needed to register with the parameters");

    auto action = std::make_unique<CustomablePresetParam>(presetParam, std::move(affected), std::move(presets),
                                                          noRecall, lockParam, inController);
    // From here a failure destroys the action, whose listener base leaves what it joined.
    for (const ParamId id : action->mAffected)
        inController->AddParamListener(id, *action);
    const ParamInterface& preset = inController->AddParamListener(presetParam, *action);
    if (lockParam != kNoParamId)
        inController->AddParamListener(lockParam, *action);

    if (!preset.IsDiscrete())
        VELMORA_THROW("[CustomablePresetParam] preset param must be discrete");
    // Unsigned, so that a selector without items always fails.
    action->mItemCount = static_cast<size_t>(std::max(preset.GetNbItems(), 0));
    if (action->mPresets.size() < action->mItemCount - 1)
        VELMORA_THROW("[CustomablePresetParam] not enough preset nodes were given");
    action->mRemembered.assign(action->mAffected.size(), 0.0f);
    action->mClearOnLoading =
        ReadBool(inElement, "clear-recall-values-on-preset-loading", ioShared.GetDoubleConstants());
    return action;
}

CustomablePresetParam::CustomablePresetParam(ParamId inPresetParam, std::vector<ParamId> inAffected,
                                             std::vector<Values> inPresets, bool inNoRecall, ParamId inLockParam,
                                             IActionController* inController)
    : mPresetParam(inPresetParam),
      mAffected(std::move(inAffected)),
      mController(inController),
      mPresets(std::move(inPresets)),
      mNoRecall(inNoRecall),
      mLockParam(inLockParam)
{
}

float CustomablePresetParam::CurrentValue(ParamId inId) const
{
    // A data value reads as 0, logged by GetFloat.
    return mController->GetParamInterface(inId).GetValue().GetFloat();
}

uint32_t CustomablePresetParam::CurrentItem() const
{
    return ActionXml::ItemIndexOf(CurrentValue(mPresetParam), static_cast<int64_t>(mItemCount));
}

void CustomablePresetParam::RememberCurrentValues()
{
    for (size_t k = 0; k < mAffected.size() && k < mRemembered.size(); ++k)
        mRemembered[k] = CurrentValue(mAffected[k]);
}

void CustomablePresetParam::ApplyItem(ParamChangeSource inSource)
{
    const uint32_t item = CurrentItem();
    const FlagScope applying(mApplying);
    if (mLocked)
        return;
    const Values* values = nullptr;
    if (item + 1 == mItemCount)
        values = mNoRecall ? nullptr : &mRemembered;
    else if (item < mPresets.size())
        values = &mPresets[item];
    if (values == nullptr)
        return;
    for (size_t k = 0; k < mAffected.size() && k < values->size(); ++k)
        mController->SetParamValue(inSource, mAffected[k], ParamValue((*values)[k]));
}

void CustomablePresetParam::ParamChanged(ParamId inId, const ParamValue& /*inValue*/, ParamChangeSource inSource)
{
    if (mController == nullptr)
        return;
    if (inId == mLockParam)
        mLocked = std::trunc(CurrentValue(mLockParam) * 2.0f) > 0.0f;

    if (IsLoadingChange(*mController, inSource))
    {
        if (mClearOnLoading)
            std::fill(mRemembered.begin(), mRemembered.end(), 0.0f);
        else
            RememberCurrentValues();
        return;
    }
    if (mController->IsUndoingOrRedoing())
        return;

    if (inId == mPresetParam)
        ApplyItem(inSource);

    if (mApplying || std::find(mAffected.begin(), mAffected.end(), inId) == mAffected.end())
        return;
    if (!mNoRecall)
        RememberCurrentValues();
    if (CurrentItem() + 1 != mItemCount)
        mController->SetParamValue(inSource, mPresetParam, ParamValue(1.0f));
}

} // namespace Velmora::WrapperLib
