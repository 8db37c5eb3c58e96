#include "jucevelmoralib/src/widgets/legacy/OpenGLSlider.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/src/widgets/legacy/SliderCreation.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

namespace GLU = OpenGLGraphicalUtility;

namespace {
constexpr float kPi = 3.14159265358979f;
} // namespace

OpenGLSlider::Angles OpenGLSlider::ComputeAngles(float inValue, bool inBipolar)
{
    Angles angles;
    angles.theta = 2.0f * kPi / 3.0f + inValue * 5.0f * kPi / 3.0f;
    // The pointer leans into the range so that it stays inside it at both ends.
    const float width = 2.0f * kPi / 50.0f;
    angles.pointerStart = angles.theta - inValue * width;
    angles.pointerEnd = angles.theta + (1.0f - inValue) * width;
    const float from = inBipolar ? 3.0f * kPi / 2.0f : 2.0f * kPi / 3.0f;
    angles.arcStart = std::min(from, angles.theta);
    angles.arcEnd = std::max(from, angles.theta);
    angles.hasArc = angles.arcStart < angles.arcEnd;
    return angles;
}

std::unique_ptr<OpenGLSlider> OpenGLSlider::Create(const XmlNode& inNode, const std::string& inName,
                                                   IMidiAssignmentManager* inMidiManager,
                                                   DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params = SliderCreation::ReadParams(inNode, inName, ioShared);
    const SSliderAttribute record = ReadSliderAttributes(inNode, ioShared, false);
    auto knob =
        std::make_unique<OpenGLSlider>(inName, record, ioShared.GetParameterControllerGenerator(), params.mParamIds);
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    knob->mDiscColour = read.Colour("disc_color", juce::Colour(0x00000000u));
    knob->mBipolar = read.Has("bipolar") && read.Double("bipolar", 0.0) != 0.0;
    SliderCreation::BindParameters(*knob, inNode, inName, inMidiManager, ioShared, params);
    return knob;
}

OpenGLSlider::OpenGLSlider(const std::string& inName, const SSliderAttribute& inAttribute,
                           DeclarativeUI::IParameterControllerGenerator* inGenerator,
                           const std::vector<uint32_t>& inParamIds)
    : Slider(inName, inAttribute, inGenerator, inParamIds)
{
    SetRendersOpenGL(true);
}

void OpenGLSlider::UpdateFromParam(uint32_t inParamId)
{
    Slider::UpdateFromParam(inParamId);
    repaint();
}

float OpenGLSlider::GetShownValue()
{
    const uint32_t id = GetMainParamId();
    if (id == kNoParamId)
        return 0.0f;
    const DeclarativeUI::IParameterController& controller = GetParamController(id);
    float value = controller.GetValue();
    if (mNbSteps > 0)
    {
        const int32_t items = controller.GetItemCount();
        const int32_t index =
            items < 1 ? 0 : std::max(0, std::min(items - 1, static_cast<int32_t>(value * static_cast<float>(items))));
        value = mNbSteps == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(mNbSteps - 1);
    }
    return IsReversed() ? 1.0f - value : value;
}

void OpenGLSlider::RenderOpenGLWithinParentContext()
{
    if (GetContext() == nullptr)
        return;
    using namespace juce::gl;
    const auto& gl = GL();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    gl.Ortho(0.0, w, 0.0, h, -10.0, 10.0);
    const float f = GetShownValue();
    const Angles angles = ComputeAngles(f, mBipolar);

    juce::Colour ring(kRingColour);
    juce::Colour gap(kGapColour);
    juce::Colour disc = mDiscColour;
    const uint32_t id = GetMainParamId();
    auto* learn = id != kNoParamId ? &GetMidiAssignable(id) : nullptr;
    if (learn != nullptr)
        if (const juce::Colour overlay = learn->GetOverlayColour(); overlay.getAlpha() != 0)
        {
            const juce::Colour opaque = overlay.withAlpha(static_cast<juce::uint8>(255));
            ring = ring.interpolatedWith(opaque, 0.5f);
            gap = gap.interpolatedWith(opaque, 0.5f);
            disc = disc.interpolatedWith(opaque, 0.5f);
        }

    const juce::Point<float> centre(0.5f * w, 0.53515625f * w);
    // The marker dots: discs of 15 sectors.
    const auto dot = [&](juce::Point<float> inCentre)
    { GLU::FillArcBand(15, disc, disc, inCentre, 0.0f, 0.03125f * w, 0.0f, 2.0f * kPi); };
    GLU::FillArcBand(40, ring, ring, centre, 0.1953125f * w, 0.3671875f * w, 0.0f, 2.0f * kPi);
    GLU::FillArcBand(40, gap, gap, centre, 0.1953125f * w, 0.3671875f * w, kPi / 3.0f, 2.0f * kPi / 3.0f);
    dot({0.24609375f * w, 0.91796875f * w});
    dot({0.75390625f * w, 0.91796875f * w});
    if (angles.hasArc)
    {
        GLU::FillArcBand(40, ring, disc.interpolatedWith(ring, 0.7f), centre, 0.29296875f * w, 0.3203125f * w,
                         angles.arcStart, angles.arcEnd);
        GLU::FillArcBand(40, disc, disc, centre, 0.3203125f * w, 0.3671875f * w, angles.arcStart, angles.arcEnd);
    }
    if (mBipolar)
        dot({0.5f * w, 0.0390625f * w});
    GLU::FillArcBand(2, disc, disc, centre, 0.25390625f * w, 0.3671875f * w, angles.pointerStart, angles.pointerEnd);

    if (learn != nullptr && learn->IsLearnModeOn() && (learn->IsLearnTarget() || learn->HasLearnTarget()) &&
        learn->HasOverlay())
    {
        gl.LineWidth(4.0f);
        gl.Color4f(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Begin(GL_LINE_LOOP);
        gl.Vertex2f(0.0f, 0.0f);
        gl.Vertex2f(0.0f, h);
        gl.Vertex2f(w, h);
        gl.Vertex2f(w, 0.0f);
        gl.End();
    }
}

} // namespace Velmora::JuceVelmoraLib
