// The curve slope view's compositions with every tag row.
#include "jucevelmoralib/src/widgets/sliders/CurveSlopeSlider.h"
#include "jucevelmoralib/src/widgets/sliders/SliderCompositions.h"

namespace Velmora::DeclarativeUI {

template std::span<const SliderRegistryRow> SliderRegistry<CurveSlopeSlider>();

} // namespace Velmora::DeclarativeUI
