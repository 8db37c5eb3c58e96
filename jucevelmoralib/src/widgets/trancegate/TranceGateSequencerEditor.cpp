#include "jucevelmoralib/src/widgets/trancegate/TranceGateSequencerEditor.h"

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>

namespace Velmora::DeclarativeUI {

TranceGateSequencerEditor::TranceGateSequencerEditor(const std::string& inName,
                                                     IParameterControllerGenerator* inGenerator,
                                                     const SParameterAttribute& inParams)
    : SmartComponent(inName),
      IViewControlledWithParamList(
          inGenerator, ParamAttributesWithExpectedNames(inParams, {kParamNames.begin(), kParamNames.end()}), this)
{
    for (const ParamRole role : {kStepFlagsParam, kLinkFlagsParam, kStepCountParam})
        CheckRequiredParam(inName, role);
    const auto& ids = GetParamIdList();
    for (size_t i = 0; i < mParamIds.size() && i < ids.size(); ++i)
        mParamIds[i] = ids[i];
}

std::unique_ptr<TranceGateSequencerEditor> TranceGateSequencerEditor::Create(const rapidxml::xml_node<>& inNode,
                                                                             const std::string& inName,
                                                                             SShared& ioShared)
{
    const SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    auto editor =
        std::make_unique<TranceGateSequencerEditor>(inName, ioShared.GetParameterControllerGenerator(), params);
    using E = TranceGateSequencerEditor;
    using JuceVelmoraLib::AttributeParse;
    constexpr auto kKeep = JuceVelmoraLib::AttributeRowFlags::KeepWhenAbsent;
    static const JuceVelmoraLib::AttributeTable<E> kColours{
        {"step-off-color", &E::mStepOffColour, AttributeParse::Colour, juce::Colour(0xFF000000u), kKeep},
        {"step-on-color", &E::mStepOnColour, AttributeParse::Colour, juce::Colour(0xFF0000FFu), kKeep},
        {"step-hover-color", &E::mStepHoverColour, AttributeParse::Colour, juce::Colour(0xFF00FFFFu), kKeep},
        // Without its own, the hovered on step takes the hover colour.
        {"step-hover-on-color", &E::mStepHoverOnColour, AttributeParse::Colour, juce::Colour(0xFF00FFFFu), kKeep},
        {"step-current-color-on", &E::mCurrentStepOnColour, AttributeParse::Colour, juce::Colour(0xFFFFC0CBu), kKeep},
        {"step-current-color-off", &E::mCurrentStepOffColour, AttributeParse::Colour, juce::Colour(0xFFFFC0CBu), kKeep},
    };
    const JuceVelmoraLib::WidgetAttributeReader read(inNode, ioShared);
    kColours.Read(read, *editor);
    if (!read.Has("step-hover-on-color"))
        editor->mStepHoverOnColour = editor->mStepHoverColour;
    // The pattern shows at once, not at the parameters' first change. The rotations are read only
    // when they change: one left on must not rotate the stored pattern each time the editor opens.
    for (const ParamRole role : {kStepFlagsParam, kLinkFlagsParam, kStepCountParam, kCurrentStepParam})
        if (editor->mParamIds[role] != kNoParamId)
            editor->UpdateFromParam(editor->mParamIds[role]);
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

void TranceGateSequencerEditor::UpdateFromParam(uint32_t inParamId)
{
    if (inParamId == kNoParamId)
        return;
    const auto copyFlags = [&](ParamRole inRole, std::array<uint8_t, kMaxSteps>& outFlags)
    {
        if (auto* controller = ControllerOf(inRole))
        {
            const auto data = controller->GetDataValue();
            const size_t size = std::min(data.mSize, outFlags.size());
            if (size > 0)
                std::copy_n(static_cast<const uint8_t*>(data.mData), size, outFlags.begin());
        }
        RebuildGeometry(false);
    };
    if (inParamId == mParamIds[kStepFlagsParam])
        copyFlags(kStepFlagsParam, mStepFlags);
    else if (inParamId == mParamIds[kLinkFlagsParam])
        copyFlags(kLinkFlagsParam, mLinkFlags);
    else if (inParamId == mParamIds[kStepCountParam])
    {
        if (auto* controller = ControllerOf(kStepCountParam))
        {
            const int32_t count = StepCountFromValue(controller->GetValue());
            if (count != mParamStepCount)
            {
                mStepCount = mParamStepCount = count;
                RebuildGeometry(true);
            }
        }
    }
    else if (inParamId == mParamIds[kCurrentStepParam])
    {
        if (auto* controller = ControllerOf(kCurrentStepParam))
        {
            const int32_t index = controller->GetIndex();
            if (index < 0 || index >= kMaxSteps)
            {
                VLOG_AT("gui", CLog::kError, "[TranceGateSequencerEditor] current step out of range: ", index);
                return;
            }
            if (index != mCurrentStep)
            {
                mCurrentStep = index;
                repaint();
            }
        }
    }
    else if (inParamId == mParamIds[kRotateLeftParam] || inParamId == mParamIds[kRotateRightParam])
    {
        const bool left = inParamId == mParamIds[kRotateLeftParam];
        if (auto* controller = ControllerOf(left ? kRotateLeftParam : kRotateRightParam);
            controller != nullptr && controller->GetIndex() >= 1)
            left ? RotateLeft() : RotateRight();
    }
}

int32_t TranceGateSequencerEditor::DrawnSteps() const noexcept
{
    return std::clamp(mParamStepCount, 0, kMaxSteps);
}

void TranceGateSequencerEditor::RebuildGeometry(bool inFull)
{
    constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
    constexpr float kGap = 0.018849557f;
    const int32_t n = DrawnSteps();
    const float scale = GetScale();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float diameter = std::max(std::min(w, h) - 4.0f * scale, 0.0f);
    const juce::Rectangle<float> square((w - diameter) / 2.0f, (h - diameter) / 2.0f, diameter, diameter);
    const float stepAngle = n > 0 ? kTwoPi / static_cast<float>(n) : 0.0f;
    if (inFull)
    {
        float angle = 0.0f;
        for (int32_t i = 0; i < kMaxSteps; ++i)
        {
            auto& arc = mArcs[static_cast<size_t>(i)];
            arc.mStepPath.clear();
            if (i >= n)
                continue;
            arc.mStepPath.addPieSegment(square, angle + kGap, angle + stepAngle - kGap, 0.8f);
            arc.mEndAngle = angle + stepAngle;
            angle += stepAngle;
        }
    }
    for (auto& arc : mArcs)
        arc.mTiePath.clear();
    float angle = 0.0f;
    for (int32_t pos = 0; pos < n;)
    {
        int32_t last = pos;
        if (mStepFlags[static_cast<size_t>(pos)] != 0 && pos < mStepCount - 1 &&
            mLinkFlags[static_cast<size_t>(pos)] != 0)
        {
            // The run never wraps past the last step.
            last = pos + 1;
            while (last < n && last < mStepCount && mStepFlags[static_cast<size_t>(last)] != 0 &&
                   mLinkFlags[static_cast<size_t>(last - 1)] != 0)
                ++last;
            --last;
            last = std::max(last, pos);
        }
        const float span = static_cast<float>(last - pos + 1) * stepAngle;
        mArcs[static_cast<size_t>(pos)].mTiePath.addPieSegment(square, angle + kGap, angle + span - kGap, 0.8f);
        angle += span;
        pos = last + 1;
    }
    repaint();
}

void TranceGateSequencerEditor::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    RebuildGeometry(true);
}

void TranceGateSequencerEditor::PaintBackground(juce::Graphics& ioGraphics)
{
    const int32_t n = DrawnSteps();
    const juce::Graphics::ScopedSaveState saved(ioGraphics);
    const auto exclude = [&](const juce::Path& inPath)
    {
        juce::Path clip;
        clip.addRectangle(getLocalBounds().toFloat());
        clip.addPath(inPath);
        clip.setUsingNonZeroWinding(false);
        ioGraphics.reduceClipRegion(clip);
    };
    if (mCurrentStep >= 0 && mCurrentStep < n)
    {
        const auto& path = mArcs[static_cast<size_t>(mCurrentStep)].mStepPath;
        ioGraphics.setColour(mStepFlags[static_cast<size_t>(mCurrentStep)] != 0 ? mCurrentStepOnColour
                                                                                : mCurrentStepOffColour);
        ioGraphics.fillPath(path);
        exclude(path);
    }
    if (mHovering && mHoveredStep != mCurrentStep && mHoveredStep >= 0 && mHoveredStep < n)
    {
        const auto& path = mArcs[static_cast<size_t>(mHoveredStep)].mStepPath;
        ioGraphics.setColour(mStepFlags[static_cast<size_t>(mHoveredStep)] != 0 ? mStepHoverOnColour
                                                                                : mStepHoverColour);
        ioGraphics.fillPath(path);
        exclude(path);
    }
    for (int32_t i = 0; i < n; ++i)
    {
        const auto& arc = mArcs[static_cast<size_t>(i)];
        if (arc.mTiePath.isEmpty())
            continue;
        ioGraphics.setColour(mStepFlags[static_cast<size_t>(i)] != 0 ? mStepOnColour : mStepOffColour);
        ioGraphics.fillPath(arc.mTiePath);
    }
}

int32_t TranceGateSequencerEditor::StepAt(juce::Point<float> inPoint) const
{
    const int32_t n = DrawnSteps();
    for (int32_t i = 0; i < n; ++i)
        if (mArcs[static_cast<size_t>(i)].mStepPath.contains(inPoint, 1.0f))
            return i;
    return -1;
}

int32_t TranceGateSequencerEditor::StepAtAngle(float inAngle) const noexcept
{
    const int32_t n = DrawnSteps();
    for (int32_t i = 0; i < n; ++i)
        if (mArcs[static_cast<size_t>(i)].mEndAngle >= inAngle)
            return i;
    // Rounding at the end of the turn: the last step.
    return std::max(n - 1, 0);
}

bool TranceGateSequencerEditor::hitTest(int inX, int inY)
{
    return StepAt({static_cast<float>(inX), static_cast<float>(inY)}) >= 0;
}

void TranceGateSequencerEditor::mouseMove(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseMove(inEvent);
    if (mDragMode != kNoDrag)
        return;
    const int32_t step = StepAt(inEvent.position);
    if (step >= 0 && (!mHovering || step != mHoveredStep))
    {
        mHoveredStep = step;
        mHovering = true;
        repaint();
    }
    else if (step < 0 && mHovering)
    {
        mHovering = false;
        mHoveredStep = 0;
        repaint();
    }
}

void TranceGateSequencerEditor::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    if (mHovering)
    {
        mHovering = false;
        repaint();
    }
}

void TranceGateSequencerEditor::TurnOff(int32_t inStep) noexcept
{
    const auto i = static_cast<size_t>(inStep);
    mStepFlags[i] = 0;
    if (i > 0)
        mLinkFlags[i - 1] = 0;
    mLinkFlags[i] = 0;
}

void TranceGateSequencerEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    const int32_t step = StepAt(inEvent.position);
    mPressedValid = step >= 0;
    mPressedStep = std::max(step, 0);
    mPressedWasOn = mPressedValid && mStepFlags[static_cast<size_t>(mPressedStep)] != 0;
    if (!mPressedValid)
        return;
    if (!mHovering)
    {
        // The reference of the first crossing, when no move came before the press.
        mHoveredStep = mPressedStep;
        mHovering = true;
    }
    const bool right = inEvent.mods.isRightButtonDown();
    if (mPressedWasOn && right)
    {
        TurnOff(mPressedStep);
        WritePattern();
    }
    else if (!mPressedWasOn && !right)
    {
        mStepFlags[static_cast<size_t>(mPressedStep)] = 1;
        WritePattern();
    }
}

void TranceGateSequencerEditor::ApplyDrag(int32_t inStep) noexcept
{
    const auto k = static_cast<size_t>(inStep);
    if (mDragMode != kEraseDrag)
        mStepFlags[k] = 1;
    if (mDragMode == kEraseDrag)
        TurnOff(inStep);
    else if (mDragMode == kTieDrag)
    {
        if (mDragBackwards)
            mLinkFlags[k] = inStep < mStepCount - 1 ? 1 : 0;
        else if (k > 0)
            mLinkFlags[k - 1] = 1;
    }
}

void TranceGateSequencerEditor::RestoreFromSnapshot(int32_t inStep) noexcept
{
    const auto pos = static_cast<size_t>(inStep);
    mStepFlags[pos] = mSnapshot.mSteps[pos];
    if (mSnapshot.mSteps[pos] == 0)
        TurnOff(inStep);
    if (mDragBackwards)
    {
        if (pos > 0)
            mLinkFlags[pos - 1] = mSnapshot.mTies[pos - 1];
    }
    else
        mLinkFlags[pos] =
            mSnapshot.mTies[pos] != 0 && inStep < mSnapshot.mStepCount - 1 && inStep < mStepCount - 1 ? 1 : 0;
}

void TranceGateSequencerEditor::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    const int32_t n = DrawnSteps();
    if (n <= 0 || mStepCount <= 0 || mStepCount > kMaxSteps)
        return;
    constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
    const float x = inEvent.position.x - static_cast<float>(getWidth()) / 2.0f;
    const float y = static_cast<float>(getHeight()) / 2.0f - inEvent.position.y;
    const float theta = std::fmod(std::atan2(x, y) + kTwoPi, kTwoPi);
    const int32_t k = StepAtAngle(theta);
    const int32_t pos = std::clamp(mHoveredStep, 0, n - 1);
    mHoveredStep = k;
    mHovering = true;
    const int32_t prev = (pos - 1 + n) % n;
    const int32_t next = (pos + 1) % n;
    if (k != prev && k != next)
        return;
    // Steps past the edited count are drawn but not edited.
    if (k >= mStepCount || pos >= mStepCount)
        return;
    if (mDragMode == kNoDrag)
    {
        mDragMode = inEvent.mods.isRightButtonDown() ? kEraseDrag : (mPressedWasOn ? kTieDrag : kFillDrag);
        mRewinding = false;
        mBackAtPress = false;
        mDragBackwards = k == prev;
        mSnapshot = {mStepCount, mStepFlags, mLinkFlags};
        ApplyDrag(k);
        WritePattern();
        return;
    }
    if (mBackAtPress)
    {
        // Rewound to the pressed step: the drag starts over from it, in whichever direction.
        mBackAtPress = false;
        mDragBackwards = k == prev;
    }
    else if ((k == prev) != mDragBackwards)
    {
        mDragBackwards = k == prev;
        mRewinding = !mRewinding;
    }
    if (!mRewinding)
        ApplyDrag(k);
    else
    {
        RestoreFromSnapshot(pos);
        if (mPressedValid && mPressedStep == k)
        {
            mRewinding = false;
            mBackAtPress = true;
        }
    }
    WritePattern();
}

void TranceGateSequencerEditor::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    if (mDragMode == kNoDrag && mPressedWasOn && mPressedValid && inEvent.mods.isLeftButtonDown() && DrawnSteps() > 0 &&
        StepAt(inEvent.position) == mPressedStep)
    {
        TurnOff(mPressedStep);
        WritePattern();
    }
    mDragMode = kNoDrag;
    mPressedValid = false;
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
        // A continuous count reads 4 raw bytes back as a wrong value: write it as the value that
        // reads back as this count, unless the parameter holds data.
        if (count->IsDataParam())
        {
            const uint32_t steps = static_cast<uint32_t>(mStepCount);
            count->SetDataValue(&steps, sizeof(steps), true);
        }
        else
            count->SetValue(true, (static_cast<float>(mStepCount) - 2.0f + 0.5f) / 31.0f);
    }
    RebuildGeometry(false);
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
        count->SetValue(true, values <= 1
                                  ? 0.0f
                                  : std::clamp(static_cast<float>(index) / static_cast<float>(values - 1), 0.0f, 1.0f));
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
