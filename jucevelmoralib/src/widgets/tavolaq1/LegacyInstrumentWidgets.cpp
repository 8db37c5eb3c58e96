#include "jucevelmoralib/src/widgets/tavolaq1/LegacyInstrumentWidgets.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/tavolaq1/BrowsableVelocityEditor.h"
#include "jucevelmoralib/src/widgets/tavolaq1/DeprecatedCurveEditors.h"
#include "jucevelmoralib/src/widgets/tavolaq1/DeprecatedParamEQ.h"

namespace Velmora::DeclarativeUI {

std::unique_ptr<SmartComponent> CreateLegacyInstrumentWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                             const std::string& inName, SShared& ioShared,
                                                             std::string_view inInstrumentName)
{
    if (inTag == "browsablevelocityeditor")
        return JuceVelmoraLib::BrowsableVelocityEditor::CreateBrowsableVelocityEditor(inNode, inName, ioShared);
    if (ioShared.GetSlotIndex() == 0 || inInstrumentName != "Tavola Q")
        return nullptr;
    if (inTag == "velocitycurveeditor")
        return JuceVelmoraLib::DeprecatedVelocityCurveEditor::CreateDeprecatedVelocityCurveEditor(inNode, inName,
                                                                                                  ioShared);
    if (inTag == "param-eq")
        return JuceVelmoraLib::DeprecatedParamEQ::CreateDeprecatedParamEQ(inNode, inName, ioShared);
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
