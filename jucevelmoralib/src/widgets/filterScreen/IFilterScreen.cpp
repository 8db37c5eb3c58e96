#include "jucevelmoralib/src/widgets/filterScreen/IFilterScreen.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/ADrawable.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"
#include "jucevelmoralib/src/widgets/effects/EffectScreenWidgets.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/mapping/MappingDisplay.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/filterScreen/IFilterScreen.cpp"

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;
namespace GLU = OpenGLGraphicalUtility;

namespace {

bool IsDefaultLevelAxis(float inMin, float inMax) noexcept
{
    return inMin == -80.0f && inMax == 60.0f;
}

// The plain looks and the adaptive axis, in three runs so that every attribute is read in its place
// among those read by hand (the axes' ranges, the cutoff mapping, the fill colour): with two bad
// attributes, the first in that order is the one reported.
const AttributeTable<IFilterScreen>& ScreenLookRows()
{
    using S = IFilterScreen;
    static const AttributeTable<S> table{
        {"draw-shadows", &S::mDrawShadows, AttributeParse::Flag, false},
        {"draw-glow", &S::mDrawGlow, AttributeParse::Flag, false},
    };
    return table;
}

const AttributeTable<IFilterScreen>& ScreenAxisRows()
{
    using S = IFilterScreen;
    static const AttributeTable<S> table{
        {"adaptative-y-axis", &S::mAdaptiveYAxis, AttributeParse::Flag, false},
    };
    return table;
}

const AttributeTable<IFilterScreen>& ScreenLineRows()
{
    using S = IFilterScreen;
    static const AttributeTable<S> table{
        {"line-thickness", &S::mLineThickness, AttributeParse::Number, 4.0f},
        {"pretty-alpha-amount", &S::mPrettyAlphaAmount, AttributeParse::Number, 0.4f},
    };
    return table;
}

} // namespace

MappingTools::PotardMappingVariant LinearMappingOver(float inMin, float inMax)
{
    MappingTools::PotardMappingVariant mapping;
    mapping.SetRange(inMin, inMax);
    return mapping;
}

void BuildFillUnderCurve(const std::vector<juce::Point<float>>& inPoints, float inWidth, std::vector<float>& outPolygon)
{
    outPolygon.clear();
    for (const auto& point : inPoints)
        GLU::AddVertex(outPolygon, point);
    if (inPoints.empty())
        return;
    GLU::AddVertex(outPolygon, {inWidth, 0.0f});
    GLU::AddVertex(outPolygon, {0.0f, 0.0f});
    GLU::AddVertex(outPolygon, {0.0f, inPoints.front().y});
}

void DrawFillUnderCurve(const std::vector<float>& inPolygon, float inWidth, float inHeight, juce::Colour inColour,
                        float inTopAlpha)
{
    using namespace juce::gl;
    if (inPolygon.empty())
        return;
    const auto& gl = GL();
    GLU::StencilFillPolygon(
        inPolygon.data(), static_cast<int>(inPolygon.size() / 2), 0, 0,
        [&]
        {
            gl.Begin(GL_QUADS);
            gl.Color4f(inColour.getFloatRed(), inColour.getFloatGreen(), inColour.getFloatBlue(), inTopAlpha);
            gl.Vertex2f(0.0f, inHeight);
            gl.Vertex2f(inWidth, inHeight);
            gl.Color4f(inColour.getFloatRed(), inColour.getFloatGreen(), inColour.getFloatBlue(), 0.0f);
            gl.Vertex2f(inWidth, 0.15f * inHeight);
            gl.Vertex2f(0.0f, 0.15f * inHeight);
            gl.End();
        },
        GL_TRIANGLE_FAN);
}

juce::uint32 ParseAlphaColour(const std::string& inText) noexcept
{
    // The slots' reading: the digits up to the first other character, the low 32 bits of a wider value.
    return ColourFromSlotText(inText).getARGB();
}

ParamAttributesWithExpectedNames IFilterScreen::WithBaseNames(ParamAttributesWithExpectedNames inAttributes)
{
    inAttributes.mExpectedNames.insert(inAttributes.mExpectedNames.begin(), kBaseNames.begin(), kBaseNames.end());
    return inAttributes;
}

IFilterScreen::IFilterScreen(const std::string& inName, IParameterControllerGenerator* inGenerator,
                             ParamAttributesWithExpectedNames inAttributes)
    : SmartComponent(inName),
      IViewControlledWithParamList(inGenerator, WithBaseNames(std::move(inAttributes)), this),
      mLevelMapping(LinearMappingOver(-80.0f, 60.0f)),
      mPhaseMapping(LinearMappingOver(-3.2986722f, 3.2986722f))
{
    SetRendersOpenGL(true);
    mGlow.mSigma = 8.0f;
    mGlow.mGlowMultiplier = 1.0f;
    if (ParamAt(kResonanceCont) != kNoParamId)
        mResonanceMapping = MappingOf(ParamAt(kResonanceCont));
    else if (ParamAt(kResonance) != kNoParamId)
        mResonanceMapping = MappingOf(ParamAt(kResonance));
}

IFilterScreen::~IFilterScreen() = default;

uint32_t IFilterScreen::ParamAt(size_t inIndex) const noexcept
{
    const auto& ids = GetParamIdList();
    return inIndex < ids.size() ? ids[inIndex] : kNoParamId;
}

IParameterController* IFilterScreen::ControllerFor(uint32_t inParamId)
{
    return inParamId == kNoParamId ? nullptr : ControllerOf(*this, inParamId);
}

float IFilterScreen::NormalisedValueOf(uint32_t inParamId)
{
    const auto* controller = ControllerFor(inParamId);
    return controller == nullptr ? 0.0f : controller->GetValue();
}

int32_t IFilterScreen::DiscreteIndexOfParam(uint32_t inParamId)
{
    const auto* controller = ControllerFor(inParamId);
    return controller == nullptr ? 0 : DiscreteIndexOf(controller->GetValue(), controller->GetItemCount());
}

MappingTools::PotardMappingVariant IFilterScreen::MappingOf(uint32_t inParamId)
{
    const auto* controller = ControllerFor(inParamId);
    return controller == nullptr ? MappingTools::PotardMappingVariant() : controller->GetPotardMapping();
}

float IFilterScreen::RemapResonance(const MappingTools::PotardMappingVariant& inTarget) const noexcept
{
    return MappingTools::ToMapped(inTarget, MappingTools::MappedToNormalized(mResonanceMapping, mResonance));
}

void IFilterScreen::ReadScreenAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    ScreenLookRows().Read(read, *this);
    const float dbMin = read.Number("dB-scale-min", -80.0f);
    const float dbMax = read.Number("dB-scale-max", 60.0f);
    ScreenAxisRows().Read(read, *this);
    if (dbMin < dbMax && !IsDefaultLevelAxis(dbMin, dbMax))
        mLevelMapping = LinearMappingOver(dbMin, dbMax);
    if (mAdaptiveYAxis)
        mConfiguredLevelMax = mLevelMapping.GetMax();
    const float freqMin = read.Number("freq-min", 20.0f);
    const float freqMax = read.Number("freq-max", 20000.0f);
    // The logarithmic axis divides by the span and takes the logarithm of the left end.
    if (!(freqMin > 0.0f) || !(freqMin < freqMax) || !std::isfinite(freqMax))
        VELMORA_THROW_FILE(getName().toStdString() + " : freq-min must be above 0 and below freq-max");
    mFreqMin = freqMin;
    mFreqMax = freqMax;
    mLogFreqMin = std::log10(freqMin);
    mLogFreqSpan = std::log10(freqMax) - std::log10(freqMin);
    const bool defaultCutoff = read.Flag("default-cutoff-mapping", false);
    const uint32_t cutoffSource = ParamAt(kCutoffCont) != kNoParamId ? ParamAt(kCutoffCont) : ParamAt(kCutoff);
    if (!defaultCutoff && cutoffSource != kNoParamId)
        mCutoffMapping = MappingOf(cutoffSource);
    else
    {
        mCutoffMapping = MappingTools::PotardMappingVariant(MappingTools::ExponentialPotardMapping(6.0f));
        mCutoffMapping.SetRange(20.0f, 20000.0f);
    }
    ScreenLineRows().Read(read, *this);
    if (read.Has("alpha-color"))
        mAlphaColour = read.Colour("alpha-color", juce::Colour(kNoFillColour)).getARGB();
}

bool IFilterScreen::RegisterSlotImpl(const std::string& inName)
{
    if (inName != "SetAlphaColor")
        return SmartComponent::RegisterSlotImpl(inName);
    RegisterSlot<void(const std::string&)>(inName, e_void_string,
                                           [this](const std::string& inText)
                                           {
                                               mAlphaColour = ParseAlphaColour(inText);
                                               TriggerOpenGLRepaint();
                                           });
    return true;
}

void IFilterScreen::InitAfterBuild()
{
    SmartComponent::InitAfterBuild();
    for (const size_t role : {kCutoff, kResonance})
        if (ParamAt(role) != kNoParamId)
            UpdateFromParam(ParamAt(role));
}

void IFilterScreen::PaintBackground(juce::Graphics& ioGraphics)
{
    // With OpenGL the render draws the screen; a tree drawn in software gets the same curve here:
    // the 0 dB line, the fill under the curve fading downwards, and the curve.
    const VelmoraContext* context = GetContext();
    if (context != nullptr && context->mOpenGLContext != nullptr)
        return;
    RebuildCurve();
    if (mCurvePoints.empty())
        return;
    const auto h = static_cast<float>(getHeight());
    const ADrawable* drawable = GetCurrentDrawable();
    const juce::Colour curve = drawable != nullptr ? drawable->GetForeground().GetColour() : juce::Colour();
    const juce::Colour zeroLine = drawable != nullptr ? drawable->GetBackground().GetColour() : juce::Colour();
    const float y0 = h - HeightOf(0.0f, mLevelMapping);
    ioGraphics.setColour(zeroLine);
    ioGraphics.fillRect(0.0f, y0, static_cast<float>(getWidth()), 1.0f);
    // The points lie two per pixel, from the bottom up.
    juce::Path line;
    for (size_t i = 0; i < mCurvePoints.size(); ++i)
    {
        const juce::Point<float> at(mCurvePoints[i].x * 0.5f, h - mCurvePoints[i].y);
        if (i == 0)
            line.startNewSubPath(at);
        else
            line.lineTo(at);
    }
    juce::Path fill(line);
    fill.lineTo(mCurvePoints.back().x * 0.5f, h + 10.0f);
    fill.lineTo(mCurvePoints.front().x * 0.5f, h + 10.0f);
    fill.closeSubPath();
    const juce::Colour under = mAlphaColour == kNoFillColour ? curve : juce::Colour(mAlphaColour);
    const float alpha = std::clamp(mPrettyAlphaAmount, 0.0f, 1.0f);
    ioGraphics.setGradientFill(
        juce::ColourGradient(under.withMultipliedAlpha(alpha), 0.0f, 0.0f, under.withAlpha(0.0f), 0.0f, h, false));
    ioGraphics.fillPath(fill);
    ioGraphics.setColour(curve);
    ioGraphics.strokePath(line, juce::PathStrokeType(std::max(1.0f, 0.5f * mLineThickness * GetScale()),
                                                     juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void IFilterScreen::LayoutChildren()
{
    const size_t n = static_cast<size_t>(std::max(0, 2 * getWidth()));
    mFrequencies.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        const float t = std::min(static_cast<float>(i) / static_cast<float>(n), 1.0f);
        const float f = std::exp2((mLogFreqMin + t * mLogFreqSpan) * 3.321928f);
        mFrequencies[i] = std::clamp(f, mFreqMin, mFreqMax);
    }
    mNeedsRecompute = true;
    TriggerOpenGLRepaint();
}

void IFilterScreen::UpdateFromParam(uint32_t inParamId)
{
    if (inParamId == kNoParamId)
        return;
    if (IsParam(kCutoff, inParamId))
    {
        const float cutoff = MappingTools::ToMapped(mCutoffMapping, NormalisedValueOf(inParamId));
        if (cutoff != mCutoff)
        {
            mCutoff = cutoff;
            mNeedsRecompute = true;
            TriggerOpenGLRepaint();
            return;
        }
    }
    else if (IsParam(kResonance, inParamId))
    {
        const float resonance = MappingTools::ToMapped(mResonanceMapping, NormalisedValueOf(inParamId));
        if (resonance != mResonance)
        {
            mResonance = resonance;
            mAdaptYAxisPending = true;
            mNeedsRecompute = true;
        }
    }
    else if (IsParam(kCutoffCont, inParamId) || IsParam(kResonanceCont, inParamId))
        return;
    else
        OnDerivedParamChanged(inParamId, mNeedsRecompute);
    if (mNeedsRecompute)
        TriggerOpenGLRepaint();
}

float IFilterScreen::HeightOf(float inLevel, const MappingTools::PotardMappingVariant& inAxis) const noexcept
{
    const auto h = static_cast<float>(getHeight());
    const float lo = std::min(inAxis.GetMin(), inAxis.GetMax());
    const float hi = std::max(inAxis.GetMin(), inAxis.GetMax());
    if (inLevel < lo)
        return -10.0f;
    if (inLevel > hi)
        return h + 10.0f;
    if (std::isnan(inLevel))
        return -10.0f; // a 0/0 of a formula leaves the screen instead of spiking through it
    return h * MappingTools::MappedToNormalized(inAxis, inLevel);
}

void IFilterScreen::RebuildCurve()
{
    if (!mNeedsRecompute && !mCurveStrip.empty())
        return;
    const size_t n = mFrequencies.size();
    mLevels.assign(n, 0.0f);
    ComputeResponse(mFrequencies, mLevels);
    if (mAdaptiveYAxis && mAdaptYAxisPending)
    {
        float peak = -std::numeric_limits<float>::infinity();
        for (const float level : mLevels)
            if (level > peak)
                peak = level;
        const float top = std::max(peak + 3.0f, mConfiguredLevelMax);
        const float bottom = mLevelMapping.GetMin();
        if (bottom < top && !IsDefaultLevelAxis(bottom, top))
            mLevelMapping = LinearMappingOver(bottom, top);
    }
    mAdaptYAxisPending = false;
    const auto& axis = mShowPhase ? mPhaseMapping : mLevelMapping;
    mCurvePoints.resize(n);
    for (size_t i = 0; i < n; ++i)
        mCurvePoints[i] = {static_cast<float>(i), HeightOf(mLevels[i], axis)};
    const float scale = GetScale();
    GLU::PolylineToBandVertices(mCurvePoints, mCurveStrip, mLineThickness * scale);
    if (mDrawGlow)
        GLU::PolylineToBandVertices(mCurvePoints, mGlowStrip, 3.0f * mLineThickness * scale);
    BuildFillUnderCurve(mCurvePoints, static_cast<float>(2 * getWidth()), mFillPolygon);
    mNeedsRecompute = false;
}

void IFilterScreen::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    VelmoraContext* context = GetContext();
    if (context == nullptr)
        return;
    const auto& gl = GL();
    const auto w = static_cast<float>(2 * getWidth());
    const auto h = static_cast<float>(getHeight());
    const ADrawable* drawable = GetCurrentDrawable();
    const juce::Colour curve = drawable != nullptr ? drawable->GetForeground().GetColour() : juce::Colour();
    const juce::Colour zeroLine = drawable != nullptr ? drawable->GetBackground().GetColour() : juce::Colour();
    RebuildCurve();
    const auto colour = [&gl](juce::Colour inColour, float inAlpha)
    { gl.Color4f(inColour.getFloatRed(), inColour.getFloatGreen(), inColour.getFloatBlue(), inAlpha); };
    const auto project = [&gl, w, h]
    {
        gl.LoadIdentity();
        gl.Ortho(0.0, w, 0.0, h, -1.0, 1.0);
    };
    project();

    // The 0 dB line stays on the screen, at its edge when the axis does not reach 0 dB.
    const float y0 = h * MappingTools::MappedToNormalized(mLevelMapping, 0.0f);
    colour(zeroLine, zeroLine.getFloatAlpha());
    gl.Rectf(0.0f, y0 - 1.0f, w, y0);

    const juce::Colour fill = mAlphaColour == kNoFillColour ? curve : juce::Colour(mAlphaColour);
    const float alpha = mPrettyAlphaAmount <= 0.0f   ? 0.0f
                        : mPrettyAlphaAmount >= 1.0f ? 1.0f
                                                     : std::round(mPrettyAlphaAmount * 255.0f) / 255.0f;
    DrawFillUnderCurve(mFillPolygon, w, h, fill, alpha);

    const float scale = GetScale();
    if (mDrawGlow && !mGlowStrip.empty())
    {
        mGlow.mSigma = 8.0f * scale;
        mGlow.Apply(context, {0.0f, 0.0f, w, h},
                    [&]
                    {
                        project();
                        colour(curve, curve.getFloatAlpha());
                        GLU::DrawTriangleStrip(mGlowStrip);
                    });
        project();
    }
    colour(curve, curve.getFloatAlpha());
    GLU::DrawTriangleStrip(mCurveStrip);
    if (mDrawShadows)
        GLU::DrawEdgeFade(w, h, 60.0f * scale, 30.0f * scale, 0.6f);
    GLU::CheckGLError(VELMORA_FILE, __LINE__);
}

void IFilterScreen::OpenGLContextClosing()
{
    SmartComponent::OpenGLContextClosing();
    mGlow.ReleaseFrameBuffers();
}

void IFilterScreen::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    mLastMousePos = inEvent.getMouseDownPosition();
    inEvent.source.enableUnboundedMouseMovement(true);
}

std::optional<int> FilterScreenDragStep(juce::Point<int> inAt, juce::Point<int>& ioLast, bool& ioHorizontal,
                                        bool& ioVertical) noexcept
{
    int bias = 0;
    if (!ioHorizontal && !ioVertical)
    {
        // A dead zone around the press; leaving it only chooses the axis.
        if (std::abs(inAt.x - ioLast.x) > 15)
            bias = -1;
        else if (std::abs(inAt.y - ioLast.y) >= 16)
            bias = 2;
        else
            return std::nullopt;
        ioLast = inAt;
    }
    else
        bias = ioHorizontal ? -1 : 2;
    const int dx = inAt.x - ioLast.x;
    const int dy = ioLast.y - inAt.y;
    ioHorizontal = std::abs(dx) >= std::abs(dy) + bias;
    ioVertical = !ioHorizontal;
    ioLast = inAt;
    return ioHorizontal ? dx : dy;
}

void NudgeFilterScreenParam(IParameterController* ioController, int inPixels)
{
    // The step that chose the axis writes the value unchanged.
    if (ioController == nullptr)
        return;
    const float step = static_cast<float>(inPixels) * IFilterScreen::kDragStep;
    ioController->SetValue(true, std::clamp(ioController->GetValue() + step, 0.0f, 1.0f));
}

void IFilterScreen::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    if (const auto pixels = FilterScreenDragStep(inEvent.getPosition(), mLastMousePos, mHorizontalDrag, mVerticalDrag))
        NudgeFilterScreenParam(ControllerFor(mHorizontalDrag ? GetHorizontalDragParam() : GetVerticalDragParam()),
                               *pixels);
}

void IFilterScreen::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    mHorizontalDrag = false;
    mVerticalDrag = false;
    WarpMouseCursor(inEvent, {}, false);
}

} // namespace Velmora::JuceVelmoraLib
