#include "jucevelmoralib/src/widgets/SliderSideWidgets.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/GLAnimatedImage.h"
#include "jucevelmoralib/src/widgets/Scales.h"
#include "jucevelmoralib/src/widgets/trancegate/TranceGateSequencerEditor.h"

namespace Velmora::DeclarativeUI {

std::unique_ptr<SmartComponent> CreateSliderSideWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                       const std::string& inName, SShared& ioShared)
{
    if (inTag == "scales")
        return Scales::Create(inNode, inName, ioShared);
    if (inTag == GLAnimatedImage::kTag)
        return std::make_unique<GLAnimatedImage>(inName);
    if (inTag == "trance-gate-sequencer-editor")
        return TranceGateSequencerEditor::Create(inNode, inName, ioShared);
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
