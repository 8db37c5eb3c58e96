#pragma once

// Values the engine sends back, drawn over a slider: the fed-back value or the range of its recent
// history, and the modulation amount of a modulation destination with its assign mode.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/ModulationManagerDest.h"
#include "jucevelmoralib/src/widgets/sliders/SliderComposer.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {

// The parameter titled "feedback": a plain parameter shown as it is, or a data block whose samples
// (bytes or floats at an offset) are kept as a history and shown as a range; the optional
// parameter titled "assigned" switches the display.
class WithFeedback : public SliderFeature
{
public:
    enum class FeedbackDataType : int32_t
    {
        kFloat = 0,
        kByte = 1,
    };

    // The attributes the XML build and the map share.
    static const JuceVelmoraLib::AttributeTable<WithFeedback>& FeedbackTable();
    // "float" or "byte", exactly; any other text throws, headed by the context (the slider's name).
    static FeedbackDataType ParseFeedbackDataType(std::string_view inText, std::string_view inContext);
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap);
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    void Paint(juce::Graphics& ioGraphics) const;
    void UpdateFromParam(uint32_t inParamId);

    // The range a history gives: min, max, moving average and the recency of both ends.
    FeedbackRange ComputeRange() const;
    // Shows or hides the feedback; hiding forgets the history.
    void SetShown(bool inShown);
    // Forgets the history and the range's values.
    void ResetHistory();

    bool mReverse = false;
    bool mHideMainParam = false;
    uint32_t mSmoothWindow = 0;
    bool mOverModulation = false;
    FeedbackDataType mDataType = FeedbackDataType::kFloat;
    uint64_t mConfiguredDataOffset = 0;
    uint64_t mDataOffset = 0;
    uint64_t mDataSize = 0;
    uint64_t mHistorySize = 0;
    juce::Colour mColour{0xFFFF0000u};
    bool mHideSliderIfNotAssigned = false;
    bool mShown = true;
    bool mDisplaySpan = false;
    bool mSmoothSpan = false;
    int32_t mFeedbackParamIdx = -1;
    int32_t mAssignedParamIdx = -1;
    FeedbackRange mRange;
    std::vector<float> mHistory;
    bool mUseAssignParamAsData = false;
    uint64_t mDestIndex = 0;

protected:
    uint32_t FeedbackId() const;
    uint32_t AssignedId() const;

private:
    // Slots, on the slider.
    void ShowHideFeedback(int inOn);
    void HideShowFeedback(int inOff);
    void SetFeedbackColor(const std::string& inText);

    static const SlotRow<WithFeedback> kSlots[];

    // The bytes of this slider's samples in the data block: the configured segment when it fits,
    // else the whole block.
    std::pair<const unsigned char*, size_t> Segment() const;
    void AppendSamples();
    bool ReadAssigned();
};

// A modulation destination: in assign mode the amount of the parameter titled "mod-amount" is drawn
// as a span from the value and dragged instead of it; outside, the feedback display.
class WithModulationDisplay : public WithFeedback, public ModulationManagerDest
{
public:
    static const JuceVelmoraLib::AttributeTable<WithModulationDisplay>& ModulationTable();
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap);
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    void Paint(juce::Graphics& ioGraphics) const;
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId);
    float AdjustDrag(const juce::MouseEvent& inEvent, uint32_t inParamId, float inValue) const;
    NewValue ComputeNewValue(uint32_t inParamId, float inStart, float inDelta) const;
    void GetTooltipEntries(std::vector<ParameterInfo>& ioEntries) const;
    void UpdateFromParam(uint32_t inParamId);

    int32_t GetModAmountParamIdx() const override { return mAmountParamIdx; }
    int32_t GetModActivatedParamIdx() const override { return mActivatedParamIdx; }
    int32_t GetAssignedParamIdx() const override { return mAssignedParamIdx; }
    float GetNeutralAmount() const override { return 0.5f; }
    void SetAssigning(bool inOn) override;
    void SetDestIndex(size_t inIndex) override;
    // Where the amount span starts, and its drawn length for an amount.
    virtual float GetModBase() const;
    virtual float MapModAmount(float inAmount) const { return inAmount; }

    uint32_t AmountId() const;
    // The amount's value in the slider's direction (0.5: none).
    float AmountValue() const;
    bool IsActivated() const;
    // A tooltip value text with its sign flipped ("-" removed, or added before a positive number).
    static std::string FlipSign(const std::string& inText);

    juce::Colour mModColour{0xFFE88723u};
    juce::Colour mInactiveColour{0xFFA0A0A0u};
    juce::Colour mNoAmountColour{0xFFA0A0A0u};
    juce::Colour mHoverColour{0x00FFFFFFu};
    int mAmountClick = 0;
    int mBaseClick = juce::ModifierKeys::shiftModifier;
    bool mModReverse = false;
    bool mShowEmptyAmount = false;
    bool mUseDestIndexAsFeedbackOffset = false;
    float mRangeMultiplier = 1.0f;
    float mDeadZone = 0.075f;
    int32_t mAmountParamIdx = 0;
    int32_t mActivatedParamIdx = 0;
    bool mAssigning = false;
    bool mBipolarAmount = false;
    bool mAssignAlwaysOn = false;
    boost::signals2::signal<void(int)> mHasModulationSignal;
    float mLastAmount = 0.5f;
    bool mLastActivated = false;
    bool mShowSliderWhenAssigning = false;
    // The parameter the press chose, until the release.
    uint32_t mPressParamId = IViewControlled::kNoParamId;

private:
    void RepaintIfAmountShown();
    // Slots, on the slider.
    void SetColourOf(juce::Colour WithModulationDisplay::*inMember, const std::string& inText);
    void SetModColor(const std::string& inText);
    void SetModHoverColor(const std::string& inText);
    void SetPolarity(bool inBipolar);
    void SetAmountUnipolar();
    void SetAmountBipolar();
    void SetAmountPolarity(int inValue);
    void ShowHideModulation(int inOn);

    static const SlotRow<WithModulationDisplay> kSlots[];
};

} // namespace Velmora::DeclarativeUI
