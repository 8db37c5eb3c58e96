// The text slider view's compositions with every tag row.
#include "jucevelmoralib/src/widgets/sliders/SliderCompositions.h"
#include "jucevelmoralib/src/widgets/sliders/views/TextSlider.h"

namespace Velmora::DeclarativeUI {

template std::span<const SliderRegistryRow> SliderRegistry<TextSlider>();

} // namespace Velmora::DeclarativeUI
