// The plain view's compositions with every tag row.
#include "jucevelmoralib/src/widgets/sliders/SliderCompositions.h"

namespace Velmora::DeclarativeUI {

template std::span<const SliderRegistryRow> SliderRegistry<ISlider>();

} // namespace Velmora::DeclarativeUI
