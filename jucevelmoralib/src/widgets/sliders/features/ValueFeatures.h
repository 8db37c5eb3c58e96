#pragma once

// Features that tie further parameters to a slider's value: a secondary parameter edited with a
// modifier, a ghost value span, and a sum kept between three parameters.

#include "jucevelmoralib/src/widgets/sliders/SliderComposer.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

// Shift, ctrl or the right button edits the parameter titled "secondary".
class WithSecondaryParam : public SliderFeature
{
public:
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap);
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    void Paint(juce::Graphics& ioGraphics) const;
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId);
    float AdjustDrag(const juce::MouseEvent& inEvent, uint32_t inParamId, float inValue) const;
    void GetTooltipEntries(std::vector<ParameterInfo>& ioEntries) const;
    void UpdateFromParam(uint32_t inParamId);

    uint32_t SecondaryId() const;

    juce::Colour mSecondaryColour{0xFFFFFFFFu};
    bool mShowBoth = false;
    bool mHideSecondaryTooltip = false;
    int32_t mSecondaryIndex = 0;
    bool mEditingSecondary = false;
    float mLastSecondaryValue = -1.0f;
};

// A span from the value to the slider's ghost value.
class WithGhost : public SliderFeature
{
public:
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap);
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    void Paint(juce::Graphics& ioGraphics) const;
    // The slider has stored the value: the span changes anywhere along it.
    void SetGhostValue(float inValue);

    juce::Colour mGhostColour{0x3FFFFFFFu};
};

// result = base + offset among the parameters titled "sum-base", "sum-offset" and "sum-result"
// (the first parameter when there is no result title): an offset change rewrites the result, a
// base or result change rewrites the offset.
class WithParamSum : public SliderFeature
{
public:
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap&) {}
    enum class OffsetType : int32_t
    {
        kPositive = 0,
        kNegative = 1,
        kBipolar = 2,
    };
    enum class Role
    {
        kBase,
        kOffset,
        kResult,
    };

    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    void UpdateFromParam(uint32_t inParamId);

    // A parameter as a summand, and a summand back to the parameter's raw value.
    float Summand(Role inRole);
    void WriteSummand(Role inRole, float inSummand);

    int32_t mBaseIndex = -1;
    int32_t mOffsetIndex = -1;
    int32_t mResultIndex = 0;
    OffsetType mOffsetType = OffsetType::kBipolar;
    bool mSumMappedValues = false;
    bool mWritingResult = false;
    bool mWritingOffset = false;

private:
    int32_t IndexOf(Role inRole) const;
};

} // namespace Velmora::DeclarativeUI
