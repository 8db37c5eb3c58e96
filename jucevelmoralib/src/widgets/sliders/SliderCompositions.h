#pragma once

// The registry rows of a view's compositions; included only by the per-view translation units,
// which instantiate SliderRegistry for their view over every tag row.

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/sliders/SliderComposer.h"
#include "jucevelmoralib/src/widgets/sliders/SliderTables.h"
#include "jucevelmoralib/src/widgets/sliders/features/AppearanceFeatures.h"
#include "jucevelmoralib/src/widgets/sliders/features/AutoFade.h"
#include "jucevelmoralib/src/widgets/sliders/features/FaderFeatures.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeedbackFeatures.h"
#include "jucevelmoralib/src/widgets/sliders/features/MagnetFeatures.h"
#include "jucevelmoralib/src/widgets/sliders/features/NotificationFeatures.h"
#include "jucevelmoralib/src/widgets/sliders/features/RangeFeatures.h"
#include "jucevelmoralib/src/widgets/sliders/features/ShapingFeatures.h"
#include "jucevelmoralib/src/widgets/sliders/features/ValueFeatures.h"

#include <array>
#include <memory>
#include <span>
#include <string>

namespace Velmora::DeclarativeUI {

namespace SliderCompositionDetail {

template <class View, class Row> struct CompositionOf;
template <class View, class Tag, class... Features> struct CompositionOf<View, TagRow<Tag, Features...>>
{
    using Type = SliderComposer<View, Tag, Features...>;
};

// The only per-class step before the shared sequence: allocating the composition, whose
// constructors build the view, then the features; a throwing one unwinds what was built.
template <class Composition>
ComposedSliderAllocation Allocate(const std::string& inName, const ISliderAttribute& inAttribute,
                                  IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds)
{
    // Owned as an ISlider at once: a unique_ptr of each composition class added some thirty
    // functions per class to the registry's unit, a quarter of its code.
    auto* composition = new Composition(inName, inAttribute, inGenerator, inParamIds);
    return {std::unique_ptr<ISlider>(composition), composition};
}

} // namespace SliderCompositionDetail

// One view's registry rows, in tag-table order; instantiated once, in the view's translation unit.
template <class View> std::span<const SliderRegistryRow> SliderRegistry()
{
    static constexpr auto kRows = []<class... Rows>(SliderTypeList<Rows...>)
    {
        return std::array<SliderRegistryRow, sizeof...(Rows)>{SliderRegistryRow{
            Rows::Tag::kType,
            &SliderCompositionDetail::Allocate<typename SliderCompositionDetail::CompositionOf<View, Rows>::Type>}...};
    }(SliderTagTable{});
    return kRows;
}

} // namespace Velmora::DeclarativeUI
