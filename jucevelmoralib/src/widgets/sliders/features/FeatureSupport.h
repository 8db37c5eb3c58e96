#pragma once

// What the slider features share: reading a feature's attributes from the element or its
// predefined style, finding a parameter by its multi-parameter title, and a guarded slot body.

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/sliders/SliderComposer.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {

// The index of the first parameter with that title; -1 when there is none.
inline int32_t TitledParamIndex(const SParameterAttribute& inParams, std::string_view inTitle)
{
    const auto found = std::find(inParams.mParamNames.begin(), inParams.mParamNames.end(), inTitle);
    return found == inParams.mParamNames.end() ? -1 : static_cast<int32_t>(found - inParams.mParamNames.begin());
}

// The index of the first parameter with that title; throws when there is none.
// The refusal is located at the place given, this file's own unless a feature names its own.
inline int32_t RequireTitledParam(const SParameterAttribute& inParams, const std::string& inTitle,
                                  const std::string& inSliderName, std::string_view inFeature,
                                  std::string_view inPlace = SourceLocationWithoutExtension(__FILE__),
                                  int inLine = __LINE__)
{
    const int32_t index = TitledParamIndex(inParams, inTitle);
    if (index == -1)
        throw CException("(" + inSliderName + ") " + std::string(inFeature) +
                             " requires a multiple-param with title \"" + inTitle + "\" ",
                         inPlace, inLine);
    return index;
}

// The slider from a const hook: painting and tooltips read parameters through non-const services.
inline ISlider& MutableSlider(const SliderFeature& inFeature)
{
    return const_cast<SliderFeature&>(inFeature).GetSlider();
}

// Writes a raw value: ApplyValue takes slider values, so a reversed slider's target still gets the
// value itself.
inline void WriteRaw(ISlider& ioSlider, uint32_t inParamId, float inRaw)
{
    ioSlider.ApplyValueWithMapping(inParamId, true, false, ioSlider.ToSliderValue(inRaw));
}

// One tooltip line of a feature: a parameter's name and a text in a colour.
inline ParameterInfo TooltipLine(ISlider& ioSlider, uint32_t inParamId, std::string inText, uint32_t inColour)
{
    ParameterInfo info;
    info.mParamId = inParamId;
    info.mTitle = ioSlider.GetParamName(inParamId);
    info.mText = std::move(inText);
    info.mColour = inColour;
    return info;
}

// The attribute-map parser of modifier texts ("shift+left").
inline JuceVelmoraLib::AttributeDef::Parser MouseModifiersParser()
{
    return [](const std::string& inText, const std::string&)
    { return JuceVelmoraLib::AttributeValue(ISlider::ParseMouseModifiers(inText)); };
}

// The MIDI-learn overlay colour: the assignable record offers none yet.
inline constexpr juce::uint32 kNoOverlay = 0x00FFFFFFu;

// The steady clock the animations read; tests replace it.
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
inline SteadyClock SystemSteadyClock()
{
    return [] { return std::chrono::steady_clock::now(); };
}

} // namespace Velmora::DeclarativeUI
