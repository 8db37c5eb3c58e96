// The image slider views' compositions with every tag row.
#include "jucevelmoralib/src/widgets/sliders/SliderCompositions.h"
#include "jucevelmoralib/src/widgets/sliders/views/ImageSlider.h"

namespace Velmora::DeclarativeUI {

template std::span<const SliderRegistryRow> SliderRegistry<ImageSlider>();

} // namespace Velmora::DeclarativeUI
