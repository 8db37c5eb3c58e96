#include "jucevelmoralib/src/widgets/displays/SignalDisplays.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/OpenGLRenderedSmartComponent.h"
#include "jucevelmoralib/src/widgets/displays/FeedbackTracer.h"
#include "jucevelmoralib/src/widgets/displays/Oscilloscope.h"
#include "jucevelmoralib/src/widgets/displays/StreamTracers.h"
#include "jucevelmoralib/src/widgets/displays/VuMeters.h"
#include "jucevelmoralib/src/widgets/organ/VisoldeWaveDrawer.h"
#include "jucevelmoralib/src/widgets/spectrum/EQSpectrum.h"
#include "jucevelmoralib/src/widgets/spectrum/Spectrum.h"

namespace Velmora::DeclarativeUI {

using namespace JuceVelmoraLib;

std::unique_ptr<SmartComponent> CreateSignalDisplayWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                          const std::string& inName, SShared& ioShared)
{
    const auto meter = [&](auto inMeter) -> std::unique_ptr<SmartComponent>
    {
        inMeter->SetAttributes(inNode, ioShared);
        return inMeter;
    };
    if (inTag == OpenGLRenderedSmartComponent::kTag)
        return std::make_unique<OpenGLRenderedSmartComponent>(inName);
    if (inTag == "softvumeter")
        return meter(std::make_unique<SoftVuMeter>(inName, ioShared.GetParameterControllerGenerator(),
                                                   IVuMeter::ReadParamId(inNode, inName, ioShared)));
    if (inTag == "imagevumeter")
        return meter(std::make_unique<ImageVuMeter>(inName, ioShared.GetParameterControllerGenerator(),
                                                    IVuMeter::ReadParamId(inNode, inName, ioShared)));
    if (inTag == "vumeter")
        return VuMeter::Create(inNode, inName, ioShared);
    if (inTag == "vumeterclip")
        return VuMeterClip::Create(inNode, inName, ioShared);
    if (inTag == "vumeterpeak")
        return VuMeterPeakDisplay::Create(inNode, inName, ioShared);
    if (inTag == "oscilloscope")
        return Oscilloscope::CreateAs<Oscilloscope>(inNode, inName, ioShared);
    if (inTag == "opengl_oscilloscope")
        return Oscilloscope::CreateAs<OpenGLOscilloscope>(inNode, inName, ioShared);
    if (inTag == "feedbacktracer")
        return FeedbackTracer::Create(inNode, inName, ioShared);
    if (inTag == "streamfeedbacktracer")
        return StreamFeedbackTracer::Create(inNode, inName, ioShared);
    if (inTag == "env-follower-visualizer")
        return EnvFollowerVisualizer::Create(inNode, inName, ioShared);
    if (inTag == "circular-bands-view")
        return CircularBandsViewer::Create(inNode, inName, ioShared);
    if (inTag == "spectrum")
        return Spectrum::Create(inNode, inName, ioShared);
    if (inTag == "eq_spectrum")
        return EQSpectrum::Create(inNode, inName, ioShared);
    if (inTag == "visolde-wavedrawer")
        return VisoldeWaveDrawer::Create(inNode, inName, ioShared);
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
