#pragma once

// What the slider compositions must be, written down independently of the production tables:
// every tag with its type string and features in base order, every feature with the operations it
// takes part in and the attributes it publishes, and the view names. The matrix test compares the
// built sliders with these rows; never derive them from SliderTables.h.

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::Testing::SliderOracle {

struct TagRow
{
    std::string_view mTag;
    std::string_view mType;
    std::vector<std::string_view> mFeatures;
};

inline const std::vector<TagRow>& Tags()
{
    static const std::vector<TagRow> kRows = {
        {"NoFeature", "", {"WithNoFeature"}},
        {"Fader", "fader", {"WithFader"}},
        {"Double", "double", {"WithSecondaryParam"}},
        {"Modulation", "modulation", {"WithModulationDisplay"}},
        {"Feedback", "feedback", {"WithFeedback"}},
        {"FaderFeedback", "faderfeedback", {"WithFeedback", "WithFader"}},
        {"Ghost", "ghost", {"WithGhost"}},
        {"GhostFader", "ghostfader", {"WithGhost", "WithFader", "WithDiscretization"}},
        {"Magnetic", "magnetic", {"WithMagnetism"}},
        {"DoubleMagnetic", "doublemagnetic", {"WithSecondaryParam", "WithMagnetism"}},
        {"MagneticFader", "magneticfader", {"WithMagnetism", "WithFader"}},
        {"MagneticModulation", "magneticmodulation", {"WithMagnetism", "WithModulationDisplay"}},
        {"MagneticModFader", "magneticmodfader", {"WithMagnetism", "WithModulationDisplay", "WithFader"}},
        {"HiddenAndVarying", "hiddenandvarying", {"WithHideOnDefaultValue", "WithVaryingColor"}},
        {"MagneticHiddenAndVarying",
         "magnetichiddenandvarying",
         {"WithMagnetism", "WithHideOnDefaultValue", "WithVaryingColor"}},
        {"MappedSensitivity", "mapped_sensitivity", {"WithMappedSensitivity"}},
        {"DoubleAndModulation", "doubleandmod", {"WithModulationDisplay", "WithSecondaryParam"}},
        {"ModulationFader", "modfader", {"WithModulationDisplay", "WithFader"}},
        {"DoubleModulationFader", "doublemodfader", {"WithModulationDisplay", "WithFader", "WithSecondaryParam"}},
        {"Constrained", "constrained", {"WithParamConstrainer"}},
        {"CustomReset", "customreset", {"WithCustomResetValue"}},
        {"CustomResetFader", "customresetfader", {"WithCustomResetValue", "WithFader"}},
        {"Switch", "switch", {"WithSwitch"}},
        {"Discretized", "discretized", {"WithDiscretization"}},
        {"DiscretizedMappedSensitivity",
         "discretizedmappedsensitivity",
         {"WithDiscretization", "WithMappedSensitivity"}},
        {"ModulationDiscretized", "modulationdiscretized", {"WithModulationDisplay", "WithDiscretization"}},
        {"Highlight", "highlight", {"WithHighlightedRegion"}},
        {"ModulationHighlight", "modulationhighlight", {"WithModulationDisplay", "WithHighlightedRegion"}},
        {"ModulationHighlightDiscretized",
         "modulationhighlightdiscretized",
         {"WithModulationDisplay", "WithHighlightedRegion", "WithDiscretization"}},
        {"MagneticModulationHighlightDiscretized",
         "magneticmodulationhighlightdiscretized",
         {"WithModulationDisplay", "WithHighlightedRegion", "WithDiscretization", "WithMagnetism"}},
        {"MagneticModulationHighlight",
         "magneticmodulationhighlight",
         {"WithMagnetism", "WithModulationDisplay", "WithHighlightedRegion"}},
        {"MouseUpNotifier", "mouseupnotifier", {"WithNotifyOnMouseUp"}},
        {"MagneticSwitch", "magneticswitch", {"WithMagnetism", "WithSwitch"}},
        {"MagneticFaderSwitch", "magneticfaderswitch", {"WithMagnetism", "WithFader", "WithSwitch"}},
        {"MouseDownParam", "mousedownparam", {"WithMouseDownParam"}},
        {"RandomFader", "randomfader", {"WithFaderRandom"}},
        {"MagneticRandomFader", "magneticrandomfader", {"WithMagnetism", "WithFaderRandom"}},
        {"ParameterSum", "parametersum", {"WithParamSum"}},
        {"MagneticDiscretized", "magneticdiscretized", {"WithMagnetism", "WithDiscretization"}},
        {"MagneticFeedback", "magneticfeedback", {"WithMagnetism", "WithFeedback"}},
        {"RandomFaderAndTooltip", "radomfaderandtooltip", {"WithFaderRandomAndTooltip"}},
        {"MagneticHiddenAndVaryingFeedback",
         "magnetichiddenandvaryingfeedback",
         {"WithMagnetism", "WithHideOnDefaultValue", "WithVaryingColor", "WithFeedback"}},
        {"MagneticConstrainedFader",
         "magneticconstrainedfader",
         {"WithMagnetism", "WithParamConstrainer", "WithFader"}},
        {"ConstrainedFader", "constrainedfader", {"WithParamConstrainer", "WithFader"}},
        {"AutoFade", "autofade", {"WithAutoFade"}},
        {"AutoFold", "autofold", {"WithAutoFoldFader"}},
    };
    return kRows;
}

// The operations a feature takes part in (its own hook or one it inherits), and its attribute block.
enum Hook : unsigned
{
    kHit = 1u << 0,
    kPaint = 1u << 1,
    kUpdate = 1u << 2,
    kGhost = 1u << 3,
    kEntries = 1u << 4,
    kMouse = 1u << 5,
    kWheel = 1u << 6,
    kAdjust = 1u << 7,
    kValue = 1u << 8,
};

struct FeatureRow
{
    std::string_view mFeature;
    unsigned mHooks;
    std::vector<std::string_view> mAttributes;
};

inline std::vector<std::string_view> Join(std::initializer_list<std::vector<std::string_view>> inBlocks)
{
    std::vector<std::string_view> all;
    for (const auto& block : inBlocks)
        all.insert(all.end(), block.begin(), block.end());
    return all;
}

inline const std::vector<std::string_view>& FaderBlock()
{
    static const std::vector<std::string_view> kBlock = {"fader-image",
                                                         "fader-image-hover",
                                                         "fader-image-disabled",
                                                         "fader-size",
                                                         "fader-moustache-box-external-size",
                                                         "fader-shape",
                                                         "fader-hover-size-ratio",
                                                         "fader-color",
                                                         "fader-border-color",
                                                         "fader-hover-border-color",
                                                         "fader-glow",
                                                         "fader-glow-size",
                                                         "fader-border-thickness",
                                                         "fader-hover-border-thickness",
                                                         "fader-corners-size",
                                                         "jump-to-mouse",
                                                         "fader-with-text",
                                                         "enable-hit-test",
                                                         "fader-padding-width",
                                                         "fader-padding-height",
                                                         "fader-display-arrows",
                                                         "fader-display-arrows-hover-only",
                                                         "fader-arrows-size",
                                                         "fader-arrows-color",
                                                         "fader-arrow-next-icon",
                                                         "fader-arrow-prev-icon",
                                                         "fader-arrows-spacing",
                                                         "fader-hit-box-expand"};
    return kBlock;
}

inline const std::vector<std::string_view>& FeedbackBlock()
{
    static const std::vector<std::string_view> kBlock = {
        "feedback-hide-main-param", "feedback-color",           "feedback-reverse",
        "feedback-display-span",    "feedback-history-size",    "feedback-smooth-window",
        "feedback-data-type",       "feedback-data-offset",     "feedback-data-size",
        "feedback-over-modulation", "use-assign-param-as-data", "hide-slider-if-not-assigned"};
    return kBlock;
}

inline const std::vector<FeatureRow>& Features()
{
    static const std::vector<FeatureRow> kRows = {
        {"WithNoFeature", 0u, {}},
        {"WithFader", kHit | kPaint | kMouse | kAdjust, FaderBlock()},
        {"WithFaderRandom", kHit | kPaint | kMouse | kAdjust | kUpdate, {}},
        {"WithFaderRandomAndTooltip", kHit | kPaint | kMouse | kAdjust | kUpdate, {}},
        {"WithAutoFoldFader", kHit | kPaint | kMouse | kAdjust,
         Join({FaderBlock(), {"fader-padding-fold-height", "fader-padding-fold-width", "fold-animation-duration-ms"}})},
        {"WithGhost", kPaint | kGhost, {"ghost-color"}},
        {"WithSecondaryParam",
         kPaint | kMouse | kAdjust | kUpdate | kEntries,
         {"show-both-params", "secondary-color", "hide-secondary-tooltip"}},
        {"WithFeedback", kPaint | kUpdate, FeedbackBlock()},
        {"WithModulationDisplay", kPaint | kMouse | kAdjust | kValue | kUpdate | kEntries,
         Join({FeedbackBlock(),
               {"mod-color", "mod-inactive-color", "mod-no-amount-color", "mod-hover-color", "mod-amount-click",
                "mod-base-click", "mod-reverse", "mod-range-multiplier", "mod-dead-zone", "show-empty-amount",
                "use-dest-index-as-feedback-offset", "mod-assign-always-on"}})},
        {"WithMagnetism", kMouse | kWheel | kValue | kEntries, {}},
        {"WithHideOnDefaultValue", kPaint | kUpdate, {"hidding-color"}},
        {"WithVaryingColor",
         kUpdate,
         {"min-alpha", "max-alpha", "alpha-origin", "positive-color", "neutral-color", "negative-color"}},
        {"WithMappedSensitivity", kAdjust, {"bipolar-sensitivity"}},
        {"WithParamConstrainer", kValue | kUpdate, {"constrain-upper-margin", "constrain-lower-margin"}},
        {"WithCustomResetValue", kMouse, {"custom-reset-value"}},
        {"WithSwitch",
         kPaint | kMouse | kUpdate | kEntries,
         {"switch-img", "switch-sensitivity", "switch-on-min", "switch-on-state", "tooltip-on", "tooltip-off"}},
        {"WithDiscretization", kValue, {"steps", "apply-discretization-only-on"}},
        {"WithHighlightedRegion",
         kPaint | kMouse | kUpdate,
         {"highlight-color", "highlight-edit-range", "highlight-display-extremities"}},
        {"WithNotifyOnMouseUp", kMouse, {}},
        {"WithMouseDownParam", kMouse, {}},
        {"WithParamSum", kUpdate, {}},
        {"WithAutoFade", kUpdate, {"fade-in-time-ms", "idle-time-ms", "fade-out-time-ms", "hide-when-transparent"}},
    };
    return kRows;
}

inline const FeatureRow* FindFeature(std::string_view inName)
{
    for (const auto& row : Features())
        if (row.mFeature == inName)
            return &row;
    return nullptr;
}

// Feature attributes per type, counted by hand from the features' blocks (fader 28, feedback 12,
// modulation 24 with the feedback's, switch 6, secondary 3, ...): the same for every view.
inline const std::vector<std::pair<std::string_view, size_t>>& FeatureAttributeCounts()
{
    static const std::vector<std::pair<std::string_view, size_t>> kCounts = {
        {"fader", 28},
        {"double", 3},
        {"modulation", 24},
        {"feedback", 12},
        {"faderfeedback", 40},
        {"ghost", 1},
        {"ghostfader", 31},
        {"magnetic", 0},
        {"doublemagnetic", 3},
        {"magneticfader", 28},
        {"magneticmodulation", 24},
        {"magneticmodfader", 52},
        {"hiddenandvarying", 7},
        {"magnetichiddenandvarying", 7},
        {"mapped_sensitivity", 1},
        {"doubleandmod", 27},
        {"modfader", 52},
        {"doublemodfader", 55},
        {"constrained", 2},
        {"customreset", 1},
        {"customresetfader", 29},
        {"switch", 6},
        {"discretized", 2},
        {"discretizedmappedsensitivity", 3},
        {"modulationdiscretized", 26},
        {"highlight", 3},
        {"modulationhighlight", 27},
        {"modulationhighlightdiscretized", 29},
        {"magneticmodulationhighlightdiscretized", 29},
        {"magneticmodulationhighlight", 27},
        {"mouseupnotifier", 0},
        {"magneticswitch", 6},
        {"magneticfaderswitch", 34},
        {"mousedownparam", 0},
        {"randomfader", 0},
        {"magneticrandomfader", 0},
        {"parametersum", 0},
        {"magneticdiscretized", 2},
        {"magneticfeedback", 12},
        {"radomfaderandtooltip", 0},
        {"magnetichiddenandvaryingfeedback", 19},
        {"magneticconstrainedfader", 30},
        {"constrainedfader", 30},
        {"autofade", 4},
        {"autofold", 31}};
    return kCounts;
}

// The view names, each the name of its attribute map.
inline const std::vector<std::string_view>& Views()
{
    static const std::vector<std::string_view> kNames = {"slider",     "curveslopeslider", "softknob",
                                                         "softbar",    "slidingknob",      "softimageknob",
                                                         "textslider", "imageslider",      "imagetextslider"};
    return kNames;
}

// Texts that select nothing, and the view texts that name no view.
inline const std::vector<std::string_view>& UnknownTypes()
{
    static const std::vector<std::string_view> kTypes = {"Fader",
                                                         "fader ",
                                                         " fader",
                                                         "FADER",
                                                         "randomfaderandtooltip",
                                                         "mappedsensitivity",
                                                         "mapped-sensitivity",
                                                         "doubleandmodulation",
                                                         "modulationfader",
                                                         "doublemodulationfader",
                                                         "magneticmodulationfader",
                                                         "nofeature",
                                                         "fade",
                                                         "autofold2"};
    return kTypes;
}

inline const std::vector<std::string_view>& UnknownViews()
{
    static const std::vector<std::string_view> kViews = {"SoftBar", "softbar ",   "Slider",
                                                         "knob",    "curveslope", "imagetext"};
    return kViews;
}

} // namespace Velmora::Testing::SliderOracle
