// The digit read-out view's compositions with every tag row.
#include "jucevelmoralib/src/widgets/sliders/SliderCompositions.h"
#include "jucevelmoralib/src/widgets/sliders/views/ImageTextSlider.h"

namespace Velmora::DeclarativeUI {

template std::span<const SliderRegistryRow> SliderRegistry<ImageTextSlider>();

} // namespace Velmora::DeclarativeUI
