#include "jucevelmoralib/src/widgets/status/StatusWidgets.h"

#include "jucevelmoralib/src/widgets/DynaList.h"
#include "jucevelmoralib/src/widgets/Flex.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/status/AutoScrollLabel.h"
#include "jucevelmoralib/src/widgets/status/Corners.h"
#include "jucevelmoralib/src/widgets/status/FileNavigator.h"
#include "jucevelmoralib/src/widgets/status/LoggerOutputView.h"
#include "jucevelmoralib/src/widgets/status/ParamTextDisplay.h"
#include "jucevelmoralib/src/widgets/status/PollingStatusBars.h"
#include "jucevelmoralib/src/widgets/status/SCList.h"
#include "jucevelmoralib/src/widgets/status/WebBrowser.h"

namespace Velmora::DeclarativeUI {

std::unique_ptr<SmartComponent> CreateStatusWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                   const std::string& inName, SShared& ioShared, UIBuilder* inBuilder)
{
    using namespace JuceVelmoraLib;
    if (inTag == "autoscroll-label")
        return AutoScrollLabel::Create(inNode, inName, ioShared);
    if (inTag == "paramtext")
        return ParamTextDisplay::Create(inNode, inName, ioShared);
    if (inTag == "progressbar")
        return ProgressBar::Create(inNode, inName, ioShared);
    if (inTag == "circularstatusbar")
        return CircularStatusBar::Create(inNode, inName, ioShared);
    if (inTag == "webbrowser")
        return std::make_unique<WebBrowser>(inName, "");
    if (inTag == "logger_output")
        return LoggerOutputView::Create(inName);
    if (inTag == "sclist")
        return SCList::Create(inNode, inName, ioShared);
    if (inTag == "file_navigator")
        return FileNavigator::Create(inNode, inName, ioShared);
    if (inTag == "scalecornercomponent")
        return ScaleCornerComponent::Create(inNode, inName, ioShared, inBuilder);
    if (inTag == "resizablecornercomponent")
        return ResizableCornerComponent::Create(inNode, inName, ioShared);
    if (inTag == "zoomablecomponent")
        return ZoomableComponent::Create(inNode, inName, ioShared);
    if (inTag == "zoomableheader")
        return ZoomableHeader::Create(inNode, inName, ioShared);
    if (inTag == "dynalist")
        return DynaList::Create(inNode, inName, ioShared);
    if (inTag == "flex-horizontal" || inTag == "flex-vertical")
        return Flex::Create(inNode, inName, ioShared, inTag == "flex-horizontal");
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
