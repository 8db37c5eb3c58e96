// The digit read-out view's compositions with every tag row.
#include "jucevelmoralib/src/widgets/sliders/SliderCompositions.h"
#include "jucevelmoralib/src/widgets/sliders/views/ImageTextSlider.h"

namespace Velmora::DeclarativeUI {

template std::unique_ptr<ISlider> CreateViewComposition<ImageTextSlider>(std::string_view,
                                                                      const rapidxml::xml_node<>&, const std::string&,
                                                                      JuceVelmoraLib::IMidiAssignmentManager*,
                                                                      SShared&);

} // namespace Velmora::DeclarativeUI
