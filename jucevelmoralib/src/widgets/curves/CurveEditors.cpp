#include "jucevelmoralib/src/widgets/curves/CurveEditors.h"

#include "jucevelmoralib/src/widgets/curves/BasicCurveEditor.h"
#include "jucevelmoralib/src/widgets/curves/CurveSmallView.h"
#include "jucevelmoralib/src/widgets/curves/MultiBandEQ.h"
#include "jucevelmoralib/src/widgets/curves/ParamEQEditor.h"

namespace Velmora::DeclarativeUI {

using namespace JuceVelmoraLib;

std::unique_ptr<SmartComponent> CreateCurveEditorWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                        const std::string& inName, SShared& ioShared,
                                                        bool& ioBuildChildren)
{
    if (inTag == "basiccurveeditor")
        return BasicCurveEditor::Create(inNode, inName);
    if (inTag == "velocitycurveeditor")
        return VelocityCurveEditor::Create(inNode, inName, ioShared);
    if (inTag == "curve-small-view")
        return CurveSmallView::Create(inNode, inName, ioShared);
    if (inTag == "curve-editor")
        return CurveEditor::Create(inNode, inName, ioShared);
    if (inTag == "param-eq")
        return ParamEQ::CreateParamEQ(inNode, inName, ioShared);
    if (inTag == "multibandeq")
    {
        ioBuildChildren = false;
        return MultiBandEQ::Create(inNode, inName, ioShared);
    }
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
