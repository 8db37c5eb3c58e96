#pragma once

#include "jucevelmoralib/src/widgets/pianoroll/PianoRoll.h"

namespace Velmora::DeclarativeUI {

class ISlider;

// The list positions of a float-parameter roll's parameter families: three head parameters, then S x N
// pitches, lengths and velocities, S step states, the track length and the switch.
struct FloatRollParamsIdx
{
    int32_t mIsRunning = 0;
    int32_t mCurrentStep = 1;
    int32_t mInStep = 2;
    int32_t mFirstPitch = 3;
    int32_t mFirstLength = 0;
    int32_t mFirstVelocity = 0;
    int32_t mFirstStepState = 0;
    int32_t mTrackLength = 0;
    int32_t mOnOff = 0;
    int32_t mCount = 0;

    static FloatRollParamsIdx Make(int32_t inSteps, int32_t inNotesPerStep) noexcept;
    // "Pitch_S12_I0" and the rest, in list order.
    static std::vector<std::string> Names(int32_t inSteps, int32_t inNotesPerStep);
};

// A step roll whose pattern lives in one parameter per note value: every step has N note slots.
class PianoRollWithFloatParams : public PianoRoll
{
public:
    using ParamsIdx = FloatRollParamsIdx;

    PianoRollWithFloatParams(const std::string& inName, IParameterControllerGenerator* inGenerator,
                             const ParamAttributesWithExpectedNames& inAttributes, uint32_t inRows, uint32_t inSteps,
                             uint32_t inNotesPerStep, const SOptions& inOptions, const ParamsIdx& inIndices);
    ~PianoRollWithFloatParams() override = default;

    static std::unique_ptr<PianoRoll> Create(const rapidxml::xml_node<>& inNode, const rapidxml::xml_node<>* inStyle,
                                             const std::string& inName, SShared& ioShared,
                                             SParameterAttribute inParams);

    void UpdateFromParam(uint32_t inParamId) override;
    void WriteModelToParams() override;
    void NotifyEditedNote() override;
    int32_t GetParam1NoteRange() const override { return 128; }
    bool AdjustNoteParam1(int32_t inRow, int32_t inStep, float inDelta) override;
    juce::Colour GetNoteColour(float inValue) const override;
    virtual void UpdateStepFromParams(uint32_t inStep, uint32_t inSlot = 0);
    void SetEditedNote(int inStep, int inSlot);

    boost::signals2::signal<void(int, int)> mNoteChangedSignal;
    Cell mEditedSlot{-1, -1}; // step, slot
    ParamsIdx mIndices;
    uint32_t mNotesPerStep;
    int32_t mPitchValueCount;
    int32_t mHighestPitch;
    bool mPitchReset = true;

private:
    int32_t SlotOf(int32_t inRow, int32_t inStep) const;
    void WriteIfDifferent(int32_t inIndex, float inValue);
};

// The velocity lane under a float-parameter roll: one child slider per note slot, shown while the slot
// holds a note, outlined while its note is edited, the outlined ones dragged together.
class VelocityRollWithFloatParams : public PianoRoll, public ISmartComponentListener
{
public:
    using ParamsIdx = FloatRollParamsIdx;

    VelocityRollWithFloatParams(const std::string& inName, IParameterControllerGenerator* inGenerator,
                                const ParamAttributesWithExpectedNames& inAttributes, uint32_t inSteps,
                                uint32_t inNotesPerStep, const SOptions& inOptions, const ParamsIdx& inIndices);
    ~VelocityRollWithFloatParams() override;

    static std::unique_ptr<VelocityRollWithFloatParams> CreateVelocityRoll(const rapidxml::xml_node<>& inNode,
                                                                           const std::string& inName,
                                                                           SShared& ioShared);

    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    void UpdateAfterChildrenLoading();
    void LayoutChildren() override;
    void UpdateFromParam(uint32_t inParamId) override;
    void WriteModelToParams() override;
    juce::Colour GetNoteColour(float inValue) const override;

    void onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDown(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseUp(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    void UpdateSlider(uint32_t inIndex);
    void ClearSliderSelection();
    void SelectSlider(uint32_t inStep, uint32_t inSlot);

    std::vector<juce::Component::SafePointer<ISlider>> mSliders;
    boost::signals2::signal<void(int, int)> mNoteChangedSignal;
    std::vector<Cell> mSelectedSliders; // step, slot
    bool mForwarding = false;
    std::vector<juce::Point<float>> mStartPoints;
    ParamsIdx mIndices;
    uint32_t mNotesPerStep;

private:
    int SliderIndexOf(const SmartComponent* inComponent) const;
    template <class Forward>
    void ForwardToSelected(SmartComponent* inComponent, const juce::MouseEvent& inEvent, Forward inForward);
};

// Velocity of a note as a colour: the steps colour with its saturation scaled by 0.6 v + 0.4.
juce::Colour VelocityTintedColour(juce::Colour inBase, float inValue);

} // namespace Velmora::DeclarativeUI
