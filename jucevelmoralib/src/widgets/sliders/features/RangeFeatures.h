#pragma once

// Features about the ends of a slider's range: a switch engaged by dragging past an end, and a
// highlighted region whose ends the user drags.

#include "jucevelmoralib/src/widgets/Highlightable.h"
#include "jucevelmoralib/src/widgets/sliders/SliderComposer.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {

// Past the end of the range (the minimum unless configured otherwise) a further drag engages the
// parameter titled "Switch"; the image "switch-img" replaces the view while it is engaged.
class WithSwitch : public SliderFeature
{
public:
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap);
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId);
    void UpdateFromParam(uint32_t inParamId);
    void GetTooltipEntries(std::vector<ParameterInfo>& ioEntries) const;
    void Paint(juce::Graphics& ioGraphics) const;

    float GetOnState() const { return mOnValue; }
    void SetOnState(bool inOn)
    {
        mOnValue = inOn ? 1.0f : 0.0f;
        mOffValue = 1.0f - mOnValue;
    }

    bool mEngaged = false;
    bool mSwitchOnMin = true;
    float mOnValue = 1.0f;
    float mOffValue = 0.0f;
    std::string mTooltipOn;
    std::string mTooltipOff;
    float mSwitchSensitivity = 0.0f;
    int32_t mSwitchParamIdx = -1;
    float mLastPos = 0.0f;
    // Whether the press of the gesture under way reached the switch (an earlier feature may take it).
    bool mPressSeen = false;

private:
    uint32_t SwitchId() const;
    float PointerPosition(juce::Point<float> inScreen) const;
    // The press's step: the drag is measured from it, inside a gesture of the switch parameter.
    void BeginSwitchGesture(juce::Point<float> inScreen);
    void SetEngaged(bool inEngaged);
    float MainValue();
};

// A region of the range (two floats, low then high, in a data parameter of 8 bytes titled
// "highlighted-region"; (-1, -1) is none), drawn over the slider; its ends are dragged.
class WithHighlightedRegion : public SliderFeature, public Highlightable
{
public:
    using Region = std::pair<float, float>;
    static constexpr Region kNoRegion{-1.0f, -1.0f};
    // Both ends finite and in [0, 1] (NaN fails every comparison).
    static bool IsRegionInRange(const Region& inRegion) noexcept
    {
        return inRegion.first >= 0.0f && inRegion.first <= 1.0f && inRegion.second >= 0.0f && inRegion.second <= 1.0f;
    }
    static constexpr float kMinimumWidth = 0.05f;

    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap);
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    void Paint(juce::Graphics& ioGraphics) const;
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId);
    void UpdateFromParam(uint32_t inParamId);

    uint32_t GetHighlightParamId() const override;
    void AddHighlight() override;
    void RemoveHighlight() override;

    // The region the parameter holds; kNoRegion for a block of another size.
    Region ReadRegion() const;
    bool IsShown() const;
    bool IsEditable() const;
    bool IsHovered() const;

    juce::Colour mColour{0xFFFFFF00u};
    bool mEditRange = true;
    int32_t mRegionParamIdx = -1;
    int32_t mOnParamIdx = -1;
    int32_t mEditParamIdx = -1;
    int32_t mHoverParamIdx = -1;
    Region mRegion = kNoRegion;
    bool mLastEditLow = false;
    bool mDisplayExtremities = true;
    boost::signals2::signal<void(int)> mHasHighlightSignal;
    bool mHasHighlight = false;

private:
    // A switch parameter's value above the threshold; false when there is no such entry.
    float SwitchValue(int32_t inIndex) const;
    bool SwitchAbove(int32_t inIndex, float inThreshold) const;
    Region DefaultRegion(bool inForDoubleClick);
    void SetRegion(const Region& inRegion);
};

} // namespace Velmora::DeclarativeUI
