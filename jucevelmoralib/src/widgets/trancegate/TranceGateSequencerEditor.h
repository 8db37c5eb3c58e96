#pragma once

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;

// The trance gate's step editor: a ring of arcs clockwise from twelve o'clock, one per step, on or
// off, an on-step tied to the next drawing as one arc. Clicks toggle steps, drags around the ring
// fill, tie or (right button) erase runs and rewind when they turn back; every edit is written
// back to the parameters. Parameters, by name: "steps" and "ties" (data), "nb-steps" (2 to 32
// steps), "current-step", "rotate-left", "rotate-right"; the first three are required. Message
// thread only.
class TranceGateSequencerEditor : public SmartComponent, public IViewControlledWithParamList
{
public:
    static constexpr int32_t kMaxSteps = 32;
    static constexpr std::array<const char*, 6> kParamNames{"steps",        "ties",        "nb-steps",
                                                            "current-step", "rotate-left", "rotate-right"};
    enum ParamRole : size_t
    {
        kStepFlagsParam = 0,
        kLinkFlagsParam = 1,
        kStepCountParam = 2,
        kCurrentStepParam = 3,
        kRotateLeftParam = 4,
        kRotateRightParam = 5,
    };
    enum DragMode : int32_t
    {
        kNoDrag = 0,
        kFillDrag = 1,
        kTieDrag = 2,
        kEraseDrag = 3,
    };

    // Throws when "steps", "ties" or "nb-steps" is not bound.
    TranceGateSequencerEditor(const std::string& inName, IParameterControllerGenerator* inGenerator,
                              const SParameterAttribute& inParams);

    // The builder's creator for "trance-gate-sequencer-editor".
    static std::unique_ptr<TranceGateSequencerEditor> Create(const rapidxml::xml_node<>& inNode,
                                                             const std::string& inName, SShared& ioShared);

    bool RegisterSlotImpl(const std::string& inName) override;
    void UpdateFromParam(uint32_t inParamId) override;

    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    bool hitTest(int inX, int inY) override;
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

    // The step whose arc holds the point, or -1 (gaps, the ring's inside and outside).
    int32_t StepAt(juce::Point<float> inPoint) const;
    // The step an angle (radians clockwise from twelve o'clock) falls in; the last one past the end.
    int32_t StepAtAngle(float inAngle) const noexcept;
    // Rebuilds the arcs (all of them, or the runs only) and repaints.
    void RebuildGeometry(bool inFull);

    // The slot bodies.
    void DuplicateSequence();
    void RotateLeft();
    void RotateRight();
    // The pattern to its three parameters, with notification.
    void WritePattern();
    // The step count a parameter value stands for: 2 to 32.
    static int32_t StepCountFromValue(float inValue) noexcept;

    std::array<uint8_t, kMaxSteps> mStepFlags{};
    std::array<uint8_t, kMaxSteps> mLinkFlags{};
    int32_t mStepCount = kMaxSteps;
    int32_t mParamStepCount = kMaxSteps;
    std::array<uint32_t, 6> mParamIds{kNoParamId, kNoParamId, kNoParamId, kNoParamId, kNoParamId, kNoParamId};
    int32_t mCurrentStep = 0;

    struct StepArc
    {
        float mEndAngle = 0.0f;
        juce::Path mStepPath;
        // The arc of the run starting here; empty inside a run.
        juce::Path mTiePath;
    };
    std::array<StepArc, kMaxSteps> mArcs;

    int32_t mDragMode = kNoDrag;
    bool mDragBackwards = false;
    bool mRewinding = false;
    bool mBackAtPress = false;
    int32_t mHoveredStep = 0;
    bool mHovering = false;
    int32_t mPressedStep = 0;
    bool mPressedValid = false;
    bool mPressedWasOn = false;
    struct Snapshot
    {
        int32_t mStepCount = kMaxSteps;
        std::array<uint8_t, kMaxSteps> mSteps{};
        std::array<uint8_t, kMaxSteps> mTies{};
    } mSnapshot;

    juce::Colour mStepOffColour{0xFF000000u};
    juce::Colour mStepOnColour{0xFF0000FFu};
    juce::Colour mStepHoverColour{0xFF00FFFFu};
    juce::Colour mStepHoverOnColour{0xFF00FFFFu};
    juce::Colour mCurrentStepOnColour{0xFFFFC0CBu};
    juce::Colour mCurrentStepOffColour{0xFFFFC0CBu};

private:
    // The count the pattern slots work on, when it fits (1 to 32, 2n within 32 when doubling).
    bool StepCountFits(bool inDoubling) const noexcept;
    IParameterController* ControllerOf(ParamRole inRole);
    int32_t DrawnSteps() const noexcept;
    void TurnOff(int32_t inStep) noexcept;
    void ApplyDrag(int32_t inStep) noexcept;
    void RestoreFromSnapshot(int32_t inStep) noexcept;
};

} // namespace Velmora::DeclarativeUI
