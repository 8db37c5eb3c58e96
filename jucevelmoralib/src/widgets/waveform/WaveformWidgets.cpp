#include "jucevelmoralib/src/widgets/waveform/WaveformWidgets.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/status/Spinner.h"
#include "jucevelmoralib/src/widgets/waveform/ParamLabel.h"
#include "jucevelmoralib/src/widgets/waveform/SampleMarker.h"
#include "jucevelmoralib/src/widgets/waveform/SampleViewers.h"
#include "jucevelmoralib/src/widgets/waveform/SampleWaveformViewer.h"
#include "jucevelmoralib/src/widgets/waveform/SyncedTimeRuler.h"
#include "jucevelmoralib/src/widgets/waveform/TimeRuler.h"
#include "jucevelmoralib/src/widgets/waveform/WaveformDisplay.h"
#include "jucevelmoralib/src/widgets/waveform/ZoomRuler.h"

#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/xml_tools.h"

namespace Velmora::DeclarativeUI {

std::unique_ptr<SmartComponent> CreateWaveformWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                     const std::string& inName, SShared& ioShared,
                                                     const UIBuilder* inBuilder)
{
    using namespace JuceVelmoraLib;
    if (inTag == "timeruler")
        return TimeRuler::Create(inNode, inName, ioShared);
    if (inTag == "syncedtimeruler")
        return SyncedTimeRuler::Create(inNode, inName, ioShared);
    if (inTag == "zoomruler")
        return ZoomRuler::Create(inNode, inName, ioShared);
    if (inTag == "waveformdisplay")
        return WaveformDisplay::Create(inNode, inName, ioShared);
    if (inTag == "param-label")
        return ParamLabel::Create(inNode, inName, ioShared);
    if (inTag == "spinner")
        return Spinner::Create(inNode, inName, ioShared);
    if (inTag == "samplemarker")
        return SampleMarker::Create(inNode, inName, ioShared);
    if (inTag == "samplewaveformviewer")
        return SampleWaveformViewer::Create(inNode, inName, ioShared);
    if (inTag == "sampleviewer" || inTag == "discretesampleviewer")
    {
        auto* memory =
            inBuilder != nullptr ? dynamic_cast<MultiSampleMemory*>(inBuilder->GetSampleMemory(inNode)) : nullptr;
        const JuceVelmoraLib::WidgetAttributeReader reader(inNode, ioShared);
        // The text with its constants: "all" listens to every slot, any other text is an expression.
        XMLUtils::RequireAttribute("listen-slot", &inNode, reader.GetStyle());
        const std::string slot = reader.Text("listen-slot");
        // Truncated, and held within an int: a NaN or a huge value names no slot.
        const int64_t listened =
            slot == "all"
                ? -1
                : XMLUtils::TruncateToInt32(ArithmeticExpression::Evaluate(slot, ioShared.GetDoubleConstants()));
        if (inTag == "sampleviewer")
            return std::make_unique<SampleViewer>(inName, memory, listened);
        return std::make_unique<DiscreteSampleViewer>(inName, memory, listened);
    }
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
