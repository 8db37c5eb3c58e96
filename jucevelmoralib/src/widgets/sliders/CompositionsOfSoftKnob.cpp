// The knob view's compositions with every tag row.
#include "jucevelmoralib/src/widgets/sliders/SliderCompositions.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftKnob.h"

namespace Velmora::DeclarativeUI {

template std::span<const SliderRegistryRow> SliderRegistry<SoftKnob>();

} // namespace Velmora::DeclarativeUI
