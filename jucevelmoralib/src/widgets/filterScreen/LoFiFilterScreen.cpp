#include "jucevelmoralib/src/widgets/filterScreen/LoFiFilterScreen.h"

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/src/widgets/effects/EffectScreenWidgets.h"
#include "jucevelmoralib/src/widgets/filterScreen/IFilterScreen.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"
#include "jucevelmoralib/src/widgets/spectrum/SpectrumAnalysis.h"

#include "basictools/CException.h"
#include "basictools/mapping/MappingDisplay.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/filterScreen/LoFiFilterScreen.cpp"

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;
namespace GLU = OpenGLGraphicalUtility;

LoFiFilterScreen::LoFiFilterScreen(const std::string& inName, IParameterControllerGenerator* inGenerator,
                                   std::vector<uint32_t> inAudioIds, std::vector<uint32_t> inParamIds)
    : Spectrum(inName, inGenerator, std::move(inAudioIds), 4.0f),
      ISmartComponentListener(inName),
      mParamIds(std::move(inParamIds)),
      mClock([] { return std::chrono::system_clock::now(); })
{
    mNyquistColours.mNormal = juce::Colour(0xFFFFFFFFu);
    mNyquistColours.mOwner = this;
    mFilterCurveColours.mNormal = juce::Colour(0xFF0000FFu);
    mFilterCurveColours.mOwner = this;
    InitParamControllers(mParamIds);
}

std::unique_ptr<LoFiFilterScreen> LoFiFilterScreen::Create(const XmlNode& inNode, const std::string& inName,
                                                           SShared& ioShared)
{
    const SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    const auto idOf = [&params](const char* inRole)
    {
        const int32_t index = TitledParamIndex(params, inRole);
        // Reported at the line the messages of this screen have always named.
        if (index < 0 || static_cast<size_t>(index) >= params.mParamIds.size())
            throw CException(std::string(inRole) + " param not defined", VELMORA_LOCATION, 289);
        return params.mParamIds[static_cast<size_t>(index)];
    };
    std::vector<uint32_t> audio{idOf("audio-input"), idOf("audio-output")};
    std::vector<uint32_t> roles;
    for (const char* role : kRoleNames)
        roles.push_back(idOf(role));
    auto screen = std::make_unique<LoFiFilterScreen>(inName, ioShared.GetParameterControllerGenerator(),
                                                     std::move(audio), std::move(roles));
    screen->ReadAttributes(inNode, inName, ioShared, 2);
    return screen;
}

void LoFiFilterScreen::ReadAttributes(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                      size_t inNumStreams)
{
    Spectrum::ReadAttributes(inNode, inName, ioShared, inNumStreams);
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    mNyquistColours.InitFromXML("nyquist-color", &inNode, read.GetStyle(), ioShared, this);
    mFilterCurveColours.InitFromXML("filter-curve-color", &inNode, read.GetStyle(), ioShared, this);
    static const AttributeTable<LoFiFilterScreen> rows{
        {"nyquist-thickness", &LoFiFilterScreen::mNyquistThickness, AttributeParse::Number, 1.5f},
        {"filter-curve-thickness", &LoFiFilterScreen::mFilterCurveThickness, AttributeParse::Number, 2.0f},
    };
    rows.Read(read, *this);
}

bool LoFiFilterScreen::RegisterSlotImpl(const std::string& inName)
{
    if (inName != "SetDisplayMode")
        return Spectrum::RegisterSlotImpl(inName);
    RegisterSlot<void(const std::string&)>(inName, e_void_string,
                                           [this](const std::string& inMode)
                                           {
                                               if (inMode == "pre-filter" || inMode == "post-filter")
                                               {
                                                   mDisplayMode = inMode == "pre-filter" ? 1 : 2;
                                                   TriggerOpenGLRepaint();
                                               }
                                               else if (inMode == "idle")
                                               {
                                                   mIdleSince = mClock();
                                                   mIdlePending = true;
                                               }
                                           });
    return true;
}

void LoFiFilterScreen::UpdateFromParam(uint32_t inParamId)
{
    auto* controller = inParamId == kNoParamId ? nullptr : ControllerOf(*this, inParamId);
    const float v = controller != nullptr ? controller->GetValue() : 0.0f;
    const auto onOff = [&](bool& ioOn, bool& ioRebuild)
    {
        const bool on = v > 0.5f;
        if (on != ioOn)
        {
            ioOn = on;
            ioRebuild = on;
            TriggerOpenGLRepaint();
        }
    };
    const auto octaves = [&](float& ioOctaves, bool& ioRebuild, bool inOn)
    {
        const float o = 8.0f * v - 4.0f;
        if (o != ioOctaves)
        {
            ioOctaves = o;
            ioRebuild = inOn;
        }
    };
    if (controller == nullptr)
        return Spectrum::UpdateFromParam(inParamId);
    if (inParamId == Role(kPreFilterOn))
        onOff(mPreFilterOn, mRebuildPre);
    else if (inParamId == Role(kPostFilterOn))
        onOff(mPostFilterOn, mRebuildPost);
    else if (inParamId == Role(kPreFilterFreq))
        octaves(mPreFilterOctaves, mRebuildPre, mPreFilterOn);
    else if (inParamId == Role(kPostFilterFreq))
        octaves(mPostFilterOctaves, mRebuildPost, mPostFilterOn);
    else if (inParamId == Role(kFreq))
    {
        mNyquistFrequency = MappingTools::ToMapped(controller->GetPotardMapping(), v) * 0.5f;
        mRebuildPre = mPreFilterOn;
        mRebuildPost = mPostFilterOn;
    }
    else
        Spectrum::UpdateFromParam(inParamId);
    if (mRebuildPre || mRebuildPost)
        TriggerOpenGLRepaint();
}

void LoFiFilterScreen::timerCallback()
{
    if (!mAxisReady && !mAnalysis.GetPointFrequencies().empty())
        mAxisReady = true;
    if (mIdlePending && std::chrono::duration_cast<std::chrono::milliseconds>(mClock() - mIdleSince).count() >= 300)
    {
        mIdlePending = false;
        mDisplayMode = 0;
        TriggerOpenGLRepaint();
    }
    Spectrum::timerCallback();
}

void LoFiFilterScreen::LayoutChildren()
{
    Spectrum::LayoutChildren();
    mRebuildPre = mPreFilterOn;
    mRebuildPost = mPostFilterOn;
}

float LoFiFilterScreen::FilterCutoff(float inOctaves) const noexcept
{
    const auto& settings = mAnalysis.GetSettings();
    return std::clamp(std::exp2(inOctaves) * mNyquistFrequency, settings.mMinFrequency,
                      std::max(settings.mMinFrequency, settings.mMaxFrequency));
}

void LoFiFilterScreen::BuildCurve(float inOctaves, std::vector<float>& outStrip, std::vector<float>* outFill)
{
    const double fc4 = std::pow(double{FilterCutoff(inOctaves)}, 4.0);
    const auto& frequencies = mAnalysis.GetPointFrequencies();
    const auto h = static_cast<double>(getHeight());
    mPoints.resize(frequencies.size());
    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        const double f4 = std::pow(double{frequencies[i]}, 4.0);
        mPoints[i] = {static_cast<float>(i),
                      static_cast<float>((1.0 + (5.0 / 3.0) * std::log10(fc4 / (f4 + fc4))) * 0.9 * h)};
    }
    GLU::PolylineToBandVertices(mPoints, outStrip, GetScale() * mFilterCurveThickness);
    if (outFill != nullptr)
        BuildFillUnderCurve(mPoints, static_cast<float>(getWidth()), *outFill);
}

void LoFiFilterScreen::RebuildCurves()
{
    if (mRebuildPre)
        BuildCurve(mPreFilterOctaves, mPreFilterStrip, nullptr);
    if (mRebuildPost)
        BuildCurve(mPostFilterOctaves, mPostFilterStrip, &mPostFilterFill);
    mRebuildPre = false;
    mRebuildPost = false;
}

float LoFiFilterScreen::NyquistMarkerX() const noexcept
{
    const auto& settings = mAnalysis.GetSettings();
    const float columns = static_cast<float>(mAnalysis.GetNumPoints());
    const float low = settings.mMinFrequency;
    // The top of the spectrum's own axis.
    const float top =
        std::min(settings.mMaxFrequency, 0.5f * mAnalysis.GetSampleRate() - std::ceil(mAnalysis.GetBinWidth()));
    if (!(top > low))
        return 0.0f;
    if (settings.mLogFrequencyAxis)
        return (columns - 1.0f) * (0.30103f * FastLog2(mNyquistFrequency / low)) / (0.30103f * FastLog2(top / low));
    return (columns - 1.0f) * (mNyquistFrequency - low) / (top - low);
}

void LoFiFilterScreen::DrawPostFilter(juce::Colour inColour, float inStripAlpha)
{
    if (!mPostFilterOn)
        return;
    const float fillAlpha = std::floor(0.2f * static_cast<float>(inColour.getAlpha())) / 255.0f;
    DrawFillUnderCurve(mPostFilterFill, static_cast<float>(getWidth()), static_cast<float>(getHeight()), inColour,
                       fillAlpha);
    SetGLColour(inColour.withAlpha(inStripAlpha));
    GLU::DrawTriangleStrip(mPostFilterStrip);
}

void LoFiFilterScreen::RenderOpenGLWithinParentContext()
{
    RebuildCurves();
    Spectrum::RenderOpenGLWithinParentContext();
    if (GetContext() == nullptr || !IsShownNow())
        return;
    const juce::Colour curve = mFilterCurveColours.GetColour();
    const auto alphaOf = [&curve](float inFactor)
    { return std::min(255.0f, std::round(static_cast<float>(curve.getAlpha()) * inFactor)) / 255.0f; };
    if (mDisplayMode == 1)
    {
        DrawPostFilter(curve, alphaOf(mPreFilterOn ? 0.5f : 1.0f));
        if (mPreFilterOn)
        {
            SetGLColour(curve.withAlpha(alphaOf(1.0f)));
            GLU::DrawTriangleStrip(mPreFilterStrip);
        }
    }
    else
    {
        if (mPreFilterOn)
        {
            SetGLColour(curve.withAlpha(alphaOf(0.25f)));
            GLU::DrawTriangleStrip(mPreFilterStrip);
        }
        DrawPostFilter(curve, alphaOf(1.0f));
    }
    if (mAxisReady)
    {
        const float x = NyquistMarkerX();
        const float w = GetScale() * mNyquistThickness;
        GLU::FillRect({x - w / 2.0f, 0.0f, w, static_cast<float>(getHeight())}, mNyquistColours.GetColour());
    }
    GLU::CheckGLError(VELMORA_FILE, __LINE__);
}

void LoFiFilterScreen::mouseDown(const juce::MouseEvent& inEvent)
{
    Spectrum::mouseDown(inEvent);
    mDragReference = inEvent.getMouseDownPosition();
    inEvent.source.enableUnboundedMouseMovement(true);
}

void LoFiFilterScreen::mouseDrag(const juce::MouseEvent& inEvent)
{
    Spectrum::mouseDrag(inEvent);
    const auto pixels = FilterScreenDragStep(inEvent.getPosition(), mDragReference, mDragHorizontal, mDragVertical);
    const uint32_t param = Role(mDragHorizontal ? kFreqCont : kJitter);
    if (pixels && param != kNoParamId)
        NudgeFilterScreenParam(ControllerOf(*this, param), *pixels);
}

void LoFiFilterScreen::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    WarpMouseCursor(inEvent, {}, false);
    mDragHorizontal = false;
    mDragVertical = false;
}

} // namespace Velmora::JuceVelmoraLib
