#include "jucevelmoralib/src/widgets/trancegate/TranceGateSequencerEditor.h"

#include "jucevelmoralib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelmoralib/src/DeclarativeUI/SShared.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>

namespace Velmora::DeclarativeUI {

TranceGateSequencerEditor::TranceGateSequencerEditor(const std::string& inName,
                                                     IParameterControllerGenerator* inGenerator,
                                                     const std::vector<uint32_t>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this)
{
    for (size_t i = 0; i < mParamIds.size() && i < inParamIds.size(); ++i)
        mParamIds[i] = inParamIds[i];
}

std::unique_ptr<TranceGateSequencerEditor> TranceGateSequencerEditor::Create(const rapidxml::xml_node<>& inNode,
                                                                             const std::string& inName,
                                                                             SShared& ioShared)
{
    SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    if (params.mParamIds.empty() || params.mParamIds.front() != params.mParamId)
        params.mParamIds.insert(params.mParamIds.begin(), params.mParamId);
    auto editor = std::make_unique<TranceGateSequencerEditor>(inName, ioShared.GetParameterControllerGenerator(),
                                                              params.mParamIds);
    for (const uint32_t id : editor->mParamIds)
        if (id != kNoParamId)
            editor->OnParamChanged(id);
    return editor;
}

int32_t TranceGateSequencerEditor::StepCountFromValue(float inValue) noexcept
{
    const float scaled = 31.0f * inValue;
    // A NaN value reads as the fewest steps.
    const auto whole = scaled >= 0.0f ? static_cast<int64_t>(std::min(scaled, 31.0f)) : 0;
    return static_cast<int32_t>(std::clamp<int64_t>(whole, 0, 30)) + 2;
}

IParameterController* TranceGateSequencerEditor::ControllerOf(ParamRole inRole)
{
    const uint32_t id = mParamIds[inRole];
    if (id == kNoParamId)
        return nullptr;
    const int32_t index = GetParamIdxFromId(id);
    return index >= 0 ? &GetParamControllerAt(static_cast<size_t>(index)) : nullptr;
}

void TranceGateSequencerEditor::OnParamChanged(uint32_t inParamId)
{
    const auto copyFlags = [&](ParamRole inRole, std::array<uint8_t, kMaxSteps>& outFlags)
    {
        if (auto* controller = ControllerOf(inRole))
        {
            const auto data = controller->GetDataValue();
            const size_t size = std::min(data.mSize, outFlags.size());
            std::copy_n(static_cast<const uint8_t*>(data.mData), size, outFlags.begin());
        }
    };
    if (inParamId == mParamIds[kStepFlagsParam])
        copyFlags(kStepFlagsParam, mStepFlags);
    else if (inParamId == mParamIds[kLinkFlagsParam])
        copyFlags(kLinkFlagsParam, mLinkFlags);
    else if (inParamId == mParamIds[kStepCountParam])
        if (auto* controller = ControllerOf(kStepCountParam))
            mStepCount = mParamStepCount = StepCountFromValue(controller->GetValue());
    repaint();
}

bool TranceGateSequencerEditor::StepCountFits(bool inDoubling) const noexcept
{
    // A count outside the arrays (an editor without its parameters) leaves the pattern alone.
    return mStepCount >= 1 && (inDoubling ? 2 * mStepCount : mStepCount) <= kMaxSteps;
}

void TranceGateSequencerEditor::WritePattern()
{
    if (auto* steps = ControllerOf(kStepFlagsParam))
        steps->SetDataValue(mStepFlags.data(), mStepFlags.size(), true);
    if (auto* links = ControllerOf(kLinkFlagsParam))
        links->SetDataValue(mLinkFlags.data(), mLinkFlags.size(), true);
    if (auto* count = ControllerOf(kStepCountParam))
    {
        const int32_t steps = mStepCount;
        count->SetDataValue(&steps, sizeof(steps), true);
    }
}

void TranceGateSequencerEditor::DuplicateSequence()
{
    if (mParamStepCount > 16 || !StepCountFits(true))
        return;
    const auto n = static_cast<size_t>(mStepCount);
    std::copy_n(mStepFlags.begin(), n, mStepFlags.begin() + static_cast<std::ptrdiff_t>(n));
    std::copy_n(mLinkFlags.begin(), n, mLinkFlags.begin() + static_cast<std::ptrdiff_t>(n));
    mLinkFlags[n - 1] = 0;
    mStepCount = static_cast<int32_t>(2 * n);
    if (auto* count = ControllerOf(kStepCountParam))
    {
        const int32_t values = count->GetItemCount();
        const int32_t index = mStepCount - 2;
        count->SetValue(true, values <= 1 ? 0.0f
                                          : std::clamp(static_cast<float>(index) / static_cast<float>(values - 1),
                                                       0.0f, 1.0f));
    }
    WritePattern();
}

void TranceGateSequencerEditor::RotateLeft()
{
    if (mStepCount == 1 || !StepCountFits(false))
        return;
    const auto end = static_cast<std::ptrdiff_t>(mStepCount);
    std::rotate(mStepFlags.begin(), mStepFlags.begin() + 1, mStepFlags.begin() + end);
    std::rotate(mLinkFlags.begin(), mLinkFlags.begin() + 1, mLinkFlags.begin() + end);
    WritePattern();
}

void TranceGateSequencerEditor::RotateRight()
{
    if (mStepCount == 1 || !StepCountFits(false))
        return;
    const auto end = static_cast<std::ptrdiff_t>(mStepCount);
    std::rotate(mStepFlags.begin(), mStepFlags.begin() + end - 1, mStepFlags.begin() + end);
    std::rotate(mLinkFlags.begin(), mLinkFlags.begin() + end - 1, mLinkFlags.begin() + end);
    WritePattern();
}

bool TranceGateSequencerEditor::RegisterSlotImpl(const std::string& inName)
{
    using Void = std::function<void()>;
    using Text = std::function<void(const std::string&)>;
    const auto colour = [this](juce::Colour TranceGateSequencerEditor::*inMember)
    {
        return Text(
            [this, inMember](const std::string& inText)
            {
                this->*inMember = ColourFromSlotText(inText);
                repaint();
            });
    };
    if (inName == "DuplicateSequence")
        RegisterSlot(inName, e_void_void, Void([this] { DuplicateSequence(); }));
    else if (inName == "RotateLeft")
        RegisterSlot(inName, e_void_void, Void([this] { RotateLeft(); }));
    else if (inName == "RotateRight")
        RegisterSlot(inName, e_void_void, Void([this] { RotateRight(); }));
    else if (inName == "SetStepOnColor")
        RegisterSlot(inName, e_void_string, colour(&TranceGateSequencerEditor::mStepOnColour));
    else if (inName == "SetCurrentStepOnColor")
        RegisterSlot(inName, e_void_string, colour(&TranceGateSequencerEditor::mCurrentStepOnColour));
    else
        return SmartComponent::RegisterSlotImpl(inName);
    return true;
}

} // namespace Velmora::DeclarativeUI
