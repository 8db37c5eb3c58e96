#pragma once

// Features that change how a gesture turns into a value: a sensitivity that follows the value,
// rounding to equally spaced display values, limits held by two other parameters, and a custom
// double-click reset.

#include "jucevelmoralib/src/widgets/sliders/SliderComposer.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/mapping/PotardMappingVariant.h"

#include <string>
#include <utility>

namespace Velmora::DeclarativeUI {

// The drag sensitivity read from a curve of the value between a minimum and a maximum.
class WithMappedSensitivity : public SliderFeature
{
public:
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap);
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    float AdjustDrag(const juce::MouseEvent& inEvent, uint32_t inParamId, float inValue) const;

    bool mBipolar = false;
    MappingTools::PotardMappingVariant mSensitivityMapping;
};

// Dragged values rounded to "steps" equally spaced display values, optionally only while one of
// the "apply-discretization-only-on" keys or buttons is held.
class WithDiscretization : public SliderFeature
{
public:
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap);
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    NewValue ComputeNewValue(uint32_t inParamId, float inStart, float inDelta) const;

    int32_t mSteps = -1;
    int mModifiers = 0;
};

// Keeps the value below the parameter titled "constrain-upper" and above "constrain-lower", each
// with a margin.
class WithParamConstrainer : public SliderFeature
{
public:
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap);
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    void UpdateFromParam(uint32_t inParamId);
    NewValue ComputeNewValue(uint32_t inParamId, float inStart, float inDelta) const;

    float mUpperMargin = 0.0f;
    float mLowerMargin = 0.0f;
    int32_t mUpperIndex = -1;
    int32_t mLowerIndex = -1;
    float mUpperLimit = 1.0f;
    float mLowerLimit = 0.0f;

private:
    uint32_t IdAt(int32_t inIndex) const;
};

// A double-click resets to "custom-reset-value" instead of the parameter's default.
class WithCustomResetValue : public SliderFeature
{
public:
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap);
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId);

    float mCustomResetValue = 0.5f;
    bool mUseCustomReset = true;
};

} // namespace Velmora::DeclarativeUI
