#pragma once

// A row of step sliders (the node's children) edited as one sequence: free drawing, straight lines
// and erasing across the steps, the current and accented steps coloured, linked steps widened to
// their neighbour, a background grid, the play trail and the inactive steps shaded. Message thread
// only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class IMidiAssignmentManager;

class StepSequencer : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlled,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    struct SStepSequencerAttribute
    {
        juce::Colour mAccentColour{0x00000000u};
        juce::Colour mCurrentColour{0x00000000u};
        juce::Colour mAxisColour{0x00000000u};
        bool mDrawGradient = true;
        float mGradientAlpha = 0.3f;
        float mResetValue = 0.5f;
        float mStepMargin = 4.0f;
        bool mGlowOnAxis = false;
        uint64_t mMaxStep = 0;
        uint64_t mMinStep = 0;
        bool mLink = true;
        bool mAccent = true;
        bool mAutoLayout = false;
        bool mUniformStepsColour = false;
        juce::Colour mGridColour{0x00000000u};
        uint64_t mHorizontalGrid = 1;
        uint64_t mVerticalGrid = 1;
    };

    enum EditMode : int32_t
    {
        Draw = 0,
        Line = 1,
        Erase = 2,
        PassThrough = 3,
    };

    static std::unique_ptr<StepSequencer> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                 IMidiAssignmentManager* inMidiManager,
                                                 DeclarativeUI::SShared& ioShared);

    StepSequencer(const std::string& inName, const SStepSequencerAttribute& inAttributes,
                  DeclarativeUI::IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds);
    ~StepSequencer() override;

    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void PaintSelectionOverlay(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    // The steps' mouse notifications: press, drag and release on a step slider.
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* inStep, const juce::MouseEvent& inEvent) override
    {
        OnStepMouseDown(inStep, inEvent);
    }
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* inStep, const juce::MouseEvent& inEvent) override
    {
        OnStepMouseDrag(inStep, inEvent);
    }
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* inStep, const juce::MouseEvent& inEvent) override
    {
        OnStepMouseUp(inStep, inEvent);
    }
    void OnStepMouseDown(DeclarativeUI::SmartComponent* inStep, const juce::MouseEvent& inEvent);
    void OnStepMouseDrag(DeclarativeUI::SmartComponent* inStep, const juce::MouseEvent& inEvent);
    void OnStepMouseUp(DeclarativeUI::SmartComponent* inStep, const juce::MouseEvent& inEvent);
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    virtual void UpdateFromParam(uint32_t inParamId);

    void SetStepValue(size_t inIndex, float inValue);
    void ShiftSteps(bool inRight);
    // The step under x (the sequencer's coordinates).
    size_t StepAt(int inX) const;
    // The value a step shows: the slider's value in its own orientation.
    float StepValue(size_t inIndex);

    int32_t GetEditMode() const noexcept { return mEditMode; }
    uint64_t GetCurrentStep() const noexcept { return mCurrentStep; }
    uint64_t GetActiveLength() const noexcept { return mActiveLength; }
    uint64_t GetHorizontalGrid() const noexcept { return mHorizontalGrid; }
    uint64_t GetVerticalGrid() const noexcept { return mVerticalGrid; }
    const std::vector<uint8_t>& GetHorizontalChoices() const noexcept { return mHorizontalChoices; }
    const std::vector<uint8_t>& GetVerticalChoices() const noexcept { return mVerticalChoices; }
    const SStepSequencerAttribute& GetAttributes() const noexcept { return mAttributes; }

private:
    // Slots.
    void SelectCurrentTool(int inTool);
    void EraseAll();
    void Randomize();
    void ShiftLeft();
    void ShiftRight();

    static const DeclarativeUI::SlotRow<StepSequencer> kSlots[];

    void ApplyEdit(int inX, int inY);
    void SyncFromParameters();
    void UpdateStepLooks();
    void LoadGridChoices(size_t inRoleIndex, std::vector<uint8_t>& ioList);
    void SetStepsOwnDrag(bool inOn);
    void EndGestures(const DeclarativeUI::SmartComponent* inExcept);
    // Runs a slot's edit; outside a mouse gesture its gestures end when it returns.
    template <class F> void SlotEdit(F&& inEdit);
    DeclarativeUI::SmartComponent* StepChild(size_t inIndex) const;
    float ParamValue(size_t inRoleIndex);

    SStepSequencerAttribute mAttributes;
    uint64_t mStepCount;
    uint64_t mMinStep;
    std::vector<uint32_t> mParamIds;
    uint64_t mLengthIndex = 0;
    uint64_t mCurrentIndex = 1;
    uint64_t mLinkBase = 1;
    uint64_t mAccentBase = 1;
    uint64_t mHorizontalGridIndex = 2;
    uint64_t mVerticalGridIndex = 3;
    std::vector<float> mLinkValues;
    std::vector<float> mAccentValues;
    std::vector<int> mUnlinkedWidths;
    uint64_t mCurrentStep = 0;
    uint64_t mActiveLength = 0;
    int32_t mEditMode = Draw;
    int32_t mSavedTool = Draw;
    size_t mPressIndex = 0;
    float mPressValue = 0.0f;
    size_t mDragIndex = 0;
    float mDragValue = 0.0f;
    std::vector<DeclarativeUI::SmartComponent*> mGestures;
    // The pressed step: its slider began its own gesture at the press and ends it at the release.
    DeclarativeUI::SmartComponent* mPressedStep = nullptr;
    bool mInMouseGesture = false;
    uint64_t mHorizontalGrid;
    uint64_t mVerticalGrid;
    std::vector<uint8_t> mHorizontalChoices;
    std::vector<uint8_t> mVerticalChoices;
    juce::Colour mStepBackgroundColour;
    juce::Colour mDefaultStepColour;
    juce::Colour mInactiveColour;
};

} // namespace Velmora::JuceVelmoraLib
