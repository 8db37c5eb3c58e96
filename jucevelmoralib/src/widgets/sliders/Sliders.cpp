#include "jucevelmoralib/src/widgets/sliders/Sliders.h"

#include "jucevelmoralib/src/DeclarativeUI/SShared.h"
#include "jucevelmoralib/src/Utils/XMLUtils.h"
#include "jucevelmoralib/src/widgets/sliders/CurveSlopeSlider.h"
#include "jucevelmoralib/src/widgets/sliders/SliderTables.h"
#include "jucevelmoralib/src/widgets/sliders/views/SlidingKnob.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftBar.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftImageKnob.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftKnob.h"
#include "jucevelmoralib/src/widgets/sliders/views/ImageSlider.h"
#include "jucevelmoralib/src/widgets/sliders/views/ImageTextSlider.h"
#include "jucevelmoralib/src/widgets/sliders/views/TextSlider.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

namespace Velmora::DeclarativeUI {

std::unique_ptr<ISlider> CreateComposition(std::string_view inView, std::string_view inType,
                                           const rapidxml::xml_node<>& inNode, const std::string& inName,
                                           JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared)
{
    std::unique_ptr<ISlider> slider;
    bool viewFound = false;
    [&]<class... Views>(SliderTypeList<Views...>)
    {
        (
            [&]
            {
                if (!viewFound && inView == Views::kViewName)
                {
                    viewFound = true;
                    slider = CreateViewComposition<Views>(inType, inNode, inName, inMidiManager, ioShared);
                }
            }(),
            ...);
    }(SliderViewTable{});
    return slider;
}

std::unique_ptr<ISlider> CreateSlider(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                      JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared)
{
    const auto* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    const auto resolve = [&](const rapidxml::xml_attribute<>& inAttribute)
    { return ioShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(inAttribute)); };

    const std::string tag(xml_tools::NameOf(inNode));
    std::string view = tag;
    if (tag == "slider")
        if (const auto* attribute = XMLUtils::GetAttribute("view", &inNode, style))
            view = resolve(*attribute);
    std::string type;
    if (const auto* attribute = XMLUtils::GetAttribute("type", &inNode, style))
        type = resolve(*attribute);

    std::unique_ptr<ISlider> slider;
    if (!type.empty() && type != "slider")
    {
        slider = CreateComposition(view, type, inNode, inName, inMidiManager, ioShared);
        if (slider == nullptr)
            VELMORA_THROW("ISlider: slider unknown. view:'" + view + "', type='" + type + "'");
    }
    else
    {
        slider = CreateComposition(view, "", inNode, inName, inMidiManager, ioShared);
        if (slider == nullptr)
            VELMORA_THROW("ISlider: view unknown:'" + view + "'");
    }
    if (ioShared.mRecordUsedTags)
    {
        ioShared.mUsedTags.insert("ISlider");
        ioShared.mUsedTags.insert(type.empty() ? view : type + "_" + view);
    }
    return slider;
}

} // namespace Velmora::DeclarativeUI
