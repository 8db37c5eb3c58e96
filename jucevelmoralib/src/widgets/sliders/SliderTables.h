#pragma once

// The two tables of the slider framework: views, and tags with their features in order. Every view
// composes with every tag row.

#include "jucevelmoralib/src/widgets/sliders/ISlider.h"

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {
class IMidiAssignmentManager;
}

namespace Velmora::DeclarativeUI {

class SShared;
class CurveSlopeSlider;
class SoftKnob;
class SoftBar;
class SlidingKnob;
class SoftImageKnob;
class TextSlider;
class ImageSlider;
class ImageTextSlider;
class WithNoFeature;
class WithNotifyOnMouseUp;
class WithMouseDownParam;
class WithFader;
class WithFaderRandom;
class WithFaderRandomAndTooltip;
class WithAutoFoldFader;
class WithAutoFade;
class WithSecondaryParam;
class WithGhost;
class WithParamSum;
class WithSwitch;
class WithHighlightedRegion;
class WithFeedback;
class WithModulationDisplay;
class WithMagnetism;
class WithMappedSensitivity;
class WithDiscretization;
class WithParamConstrainer;
class WithCustomResetValue;
class WithHideOnDefaultValue;
class WithVaryingColor;

// A feature's name as the tables write it (empty for features outside the tables).
template <class F> inline constexpr std::string_view kSliderFeatureName{};
#define VELMORA_SLIDER_FEATURE_NAME(Name)                                                                              \
    template <> inline constexpr std::string_view kSliderFeatureName<Name>                                             \
    {                                                                                                                  \
#Name                                                                                                          \
    }
VELMORA_SLIDER_FEATURE_NAME(WithNoFeature);
VELMORA_SLIDER_FEATURE_NAME(WithNotifyOnMouseUp);
VELMORA_SLIDER_FEATURE_NAME(WithMouseDownParam);
VELMORA_SLIDER_FEATURE_NAME(WithFader);
VELMORA_SLIDER_FEATURE_NAME(WithFaderRandom);
VELMORA_SLIDER_FEATURE_NAME(WithFaderRandomAndTooltip);
VELMORA_SLIDER_FEATURE_NAME(WithAutoFoldFader);
VELMORA_SLIDER_FEATURE_NAME(WithAutoFade);
VELMORA_SLIDER_FEATURE_NAME(WithSecondaryParam);
VELMORA_SLIDER_FEATURE_NAME(WithGhost);
VELMORA_SLIDER_FEATURE_NAME(WithParamSum);
VELMORA_SLIDER_FEATURE_NAME(WithSwitch);
VELMORA_SLIDER_FEATURE_NAME(WithHighlightedRegion);
VELMORA_SLIDER_FEATURE_NAME(WithFeedback);
VELMORA_SLIDER_FEATURE_NAME(WithModulationDisplay);
VELMORA_SLIDER_FEATURE_NAME(WithMagnetism);
VELMORA_SLIDER_FEATURE_NAME(WithMappedSensitivity);
VELMORA_SLIDER_FEATURE_NAME(WithDiscretization);
VELMORA_SLIDER_FEATURE_NAME(WithParamConstrainer);
VELMORA_SLIDER_FEATURE_NAME(WithCustomResetValue);
VELMORA_SLIDER_FEATURE_NAME(WithHideOnDefaultValue);
VELMORA_SLIDER_FEATURE_NAME(WithVaryingColor);
#undef VELMORA_SLIDER_FEATURE_NAME

// Tags: empty types named by the rows; kType is what the GUI XML writes in "type".
#define VELMORA_SLIDER_TAG(Name, Type)                                                                                 \
    struct Name                                                                                                        \
    {                                                                                                                  \
        static constexpr std::string_view kType = Type;                                                                \
    }
VELMORA_SLIDER_TAG(NoFeature, "");
VELMORA_SLIDER_TAG(Fader, "fader");
VELMORA_SLIDER_TAG(Double, "double");
VELMORA_SLIDER_TAG(Modulation, "modulation");
VELMORA_SLIDER_TAG(Feedback, "feedback");
VELMORA_SLIDER_TAG(FaderFeedback, "faderfeedback");
VELMORA_SLIDER_TAG(Ghost, "ghost");
VELMORA_SLIDER_TAG(GhostFader, "ghostfader");
VELMORA_SLIDER_TAG(Magnetic, "magnetic");
VELMORA_SLIDER_TAG(DoubleMagnetic, "doublemagnetic");
VELMORA_SLIDER_TAG(MagneticFader, "magneticfader");
VELMORA_SLIDER_TAG(MagneticModulation, "magneticmodulation");
VELMORA_SLIDER_TAG(MagneticModFader, "magneticmodfader");
VELMORA_SLIDER_TAG(HiddenAndVarying, "hiddenandvarying");
VELMORA_SLIDER_TAG(MagneticHiddenAndVarying, "magnetichiddenandvarying");
VELMORA_SLIDER_TAG(MappedSensitivity, "mapped_sensitivity");
VELMORA_SLIDER_TAG(DoubleAndModulation, "doubleandmod");
VELMORA_SLIDER_TAG(ModulationFader, "modfader");
VELMORA_SLIDER_TAG(DoubleModulationFader, "doublemodfader");
VELMORA_SLIDER_TAG(Constrained, "constrained");
VELMORA_SLIDER_TAG(CustomReset, "customreset");
VELMORA_SLIDER_TAG(CustomResetFader, "customresetfader");
VELMORA_SLIDER_TAG(Switch, "switch");
VELMORA_SLIDER_TAG(Discretized, "discretized");
VELMORA_SLIDER_TAG(DiscretizedMappedSensitivity, "discretizedmappedsensitivity");
VELMORA_SLIDER_TAG(Highlight, "highlight");
VELMORA_SLIDER_TAG(ModulationHighlight, "modulationhighlight");
VELMORA_SLIDER_TAG(ModulationHighlightDiscretized, "modulationhighlightdiscretized");
VELMORA_SLIDER_TAG(MagneticModulationHighlightDiscretized, "magneticmodulationhighlightdiscretized");
VELMORA_SLIDER_TAG(MagneticModulationHighlight, "magneticmodulationhighlight");
VELMORA_SLIDER_TAG(MouseUpNotifier, "mouseupnotifier");
VELMORA_SLIDER_TAG(MagneticSwitch, "magneticswitch");
VELMORA_SLIDER_TAG(MagneticFaderSwitch, "magneticfaderswitch");
VELMORA_SLIDER_TAG(ModulationDiscretized, "modulationdiscretized");
VELMORA_SLIDER_TAG(MouseDownParam, "mousedownparam");
VELMORA_SLIDER_TAG(RandomFader, "randomfader");
VELMORA_SLIDER_TAG(MagneticRandomFader, "magneticrandomfader");
// The type string is written without the n of "random".
VELMORA_SLIDER_TAG(RandomFaderAndTooltip, "radomfaderandtooltip");
VELMORA_SLIDER_TAG(ParameterSum, "parametersum");
VELMORA_SLIDER_TAG(MagneticDiscretized, "magneticdiscretized");
VELMORA_SLIDER_TAG(MagneticFeedback, "magneticfeedback");
VELMORA_SLIDER_TAG(MagneticHiddenAndVaryingFeedback, "magnetichiddenandvaryingfeedback");
VELMORA_SLIDER_TAG(ConstrainedFader, "constrainedfader");
VELMORA_SLIDER_TAG(MagneticConstrainedFader, "magneticconstrainedfader");
VELMORA_SLIDER_TAG(AutoFade, "autofade");
VELMORA_SLIDER_TAG(AutoFold, "autofold");
#undef VELMORA_SLIDER_TAG

template <class... Types> struct SliderTypeList
{
    static constexpr std::size_t kSize = sizeof...(Types);
};

template <class TagType, class... Features> struct TagRow
{
    using Tag = TagType;
};

// Tag rows: the tag and its features in the order the composition derives from and calls them;
// the rows stand in the order the dispatch tries the types.
using SliderTagTable = SliderTypeList<
    TagRow<NoFeature, WithNoFeature>, TagRow<Fader, WithFader>, TagRow<Double, WithSecondaryParam>,
    TagRow<Modulation, WithModulationDisplay>, TagRow<Feedback, WithFeedback>,
    TagRow<FaderFeedback, WithFeedback, WithFader>, TagRow<Ghost, WithGhost>,
    TagRow<GhostFader, WithGhost, WithFader, WithDiscretization>, TagRow<Magnetic, WithMagnetism>,
    TagRow<DoubleMagnetic, WithSecondaryParam, WithMagnetism>, TagRow<MagneticFader, WithMagnetism, WithFader>,
    TagRow<MagneticModulation, WithMagnetism, WithModulationDisplay>,
    TagRow<MagneticModFader, WithMagnetism, WithModulationDisplay, WithFader>,
    TagRow<HiddenAndVarying, WithHideOnDefaultValue, WithVaryingColor>,
    TagRow<MagneticHiddenAndVarying, WithMagnetism, WithHideOnDefaultValue, WithVaryingColor>,
    TagRow<MappedSensitivity, WithMappedSensitivity>,
    TagRow<DoubleAndModulation, WithModulationDisplay, WithSecondaryParam>,
    TagRow<ModulationFader, WithModulationDisplay, WithFader>,
    TagRow<DoubleModulationFader, WithModulationDisplay, WithFader, WithSecondaryParam>,
    TagRow<Constrained, WithParamConstrainer>, TagRow<CustomReset, WithCustomResetValue>,
    TagRow<CustomResetFader, WithCustomResetValue, WithFader>, TagRow<Switch, WithSwitch>,
    TagRow<Discretized, WithDiscretization>,
    TagRow<DiscretizedMappedSensitivity, WithDiscretization, WithMappedSensitivity>,
    TagRow<Highlight, WithHighlightedRegion>, TagRow<ModulationHighlight, WithModulationDisplay, WithHighlightedRegion>,
    TagRow<ModulationHighlightDiscretized, WithModulationDisplay, WithHighlightedRegion, WithDiscretization>,
    TagRow<MagneticModulationHighlightDiscretized, WithModulationDisplay, WithHighlightedRegion, WithDiscretization,
           WithMagnetism>,
    TagRow<MagneticModulationHighlight, WithMagnetism, WithModulationDisplay, WithHighlightedRegion>,
    TagRow<MouseUpNotifier, WithNotifyOnMouseUp>, TagRow<MagneticSwitch, WithMagnetism, WithSwitch>,
    TagRow<MagneticFaderSwitch, WithMagnetism, WithFader, WithSwitch>,
    TagRow<ModulationDiscretized, WithModulationDisplay, WithDiscretization>,
    TagRow<MouseDownParam, WithMouseDownParam>, TagRow<RandomFader, WithFaderRandom>,
    TagRow<MagneticRandomFader, WithMagnetism, WithFaderRandom>,
    TagRow<RandomFaderAndTooltip, WithFaderRandomAndTooltip>, TagRow<ParameterSum, WithParamSum>,
    TagRow<MagneticDiscretized, WithMagnetism, WithDiscretization>,
    TagRow<MagneticFeedback, WithMagnetism, WithFeedback>,
    TagRow<MagneticHiddenAndVaryingFeedback, WithMagnetism, WithHideOnDefaultValue, WithVaryingColor, WithFeedback>,
    TagRow<ConstrainedFader, WithParamConstrainer, WithFader>,
    TagRow<MagneticConstrainedFader, WithMagnetism, WithParamConstrainer, WithFader>, TagRow<AutoFade, WithAutoFade>,
    TagRow<AutoFold, WithAutoFoldFader>>;

// View rows, in the order the dispatch tries the view names: each view class carries its name
// (kViewName).
using SliderViewTable = SliderTypeList<ISlider, SoftBar, SoftKnob, SoftImageKnob, SlidingKnob, ImageSlider, TextSlider,
                                       ImageTextSlider, CurveSlopeSlider>;

class ComposedSliderParts;
class IParameterControllerGenerator;

// A new composition, before any attribute is read: the slider and its per-class construction part.
struct ComposedSliderAllocation
{
    std::unique_ptr<ISlider> mSlider;
    ComposedSliderParts* mParts = nullptr;
};
using SliderAllocator = ComposedSliderAllocation (*)(const std::string&, const ISliderAttribute&,
                                                     IParameterControllerGenerator*, const std::vector<uint32_t>&);

// One registry row: a type string (matched as exact bytes) and its composition's allocation.
struct SliderRegistryRow
{
    std::string_view mType;
    SliderAllocator mAllocate;
};

// The registry of one view, a row per tag; defined in that view's translation unit.
template <class View> std::span<const SliderRegistryRow> SliderRegistry();

} // namespace Velmora::DeclarativeUI
