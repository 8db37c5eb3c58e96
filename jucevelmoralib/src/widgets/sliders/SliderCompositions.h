#pragma once

// The construction of a composition; included only by the per-view translation units, which
// instantiate CreateViewComposition for their view over every tag row.

#include "jucevelmoralib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelmoralib/src/DeclarativeUI/SShared.h"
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

#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {

namespace SliderCompositionDetail {

template <class View, class Row> struct CompositionOf;
template <class View, class Tag, class... Features> struct CompositionOf<View, TagRow<Tag, Features...>>
{
    using Type = SliderComposer<View, Tag, Features...>;
};

template <class Composition>
std::unique_ptr<ISlider> Build(const rapidxml::xml_node<>& inNode, const std::string& inName,
                               JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared)
{
    SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    if (params.mParamIds.empty() || params.mParamIds.front() != params.mParamId)
    {
        params.mParamIds.insert(params.mParamIds.begin(), params.mParamId);
        params.mParamNames.insert(params.mParamNames.begin(), std::string());
    }
    ISliderAttribute attributes;
    ISliderAttribute::SetAttributes(inNode, ioShared, attributes);

    auto slider = std::make_unique<Composition>(inName, attributes, ioShared.GetParameterControllerGenerator(),
                                                params.mParamIds);
    slider->Init();
    slider->IViewControlled::InitFromXML(inNode, inName, ioShared, params, false);
    if (inMidiManager != nullptr)
        for (const auto& slot : slider->GetParamSlots())
            if (slot.mController != nullptr)
                slider->GetMidiAssignable(slot.mParamId).Init(inMidiManager, slider.get(), slot.mController.get());
    RegisterParamTooltip(slider.get(), slider.get(), ioShared.mParamTooltipListener, params);
    slider->SetSpecificAttributes(inNode, ioShared);
    slider->SetFeatureAttributes(inNode, inName, ioShared, params);
    slider->UpdateFromParam(params.mParamIds.front());
    return slider;
}

} // namespace SliderCompositionDetail

template <class View>
std::unique_ptr<ISlider> CreateViewComposition(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                               const std::string& inName,
                                               JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                               SShared& ioShared)
{
    std::unique_ptr<ISlider> slider;
    [&]<class... Rows>(SliderTypeList<Rows...>)
    {
        (
            [&]
            {
                if (slider == nullptr && inType == Rows::Tag::kType)
                    slider = SliderCompositionDetail::Build<
                        typename SliderCompositionDetail::CompositionOf<View, Rows>::Type>(inNode, inName,
                                                                                            inMidiManager, ioShared);
            }(),
            ...);
    }(SliderTagTable{});
    return slider;
}

} // namespace Velmora::DeclarativeUI
