#include "jucevelmoralib/src/widgets/effects/EnvelopeShapeScreens.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/effects/EnvelopeShapeScreens.cpp"

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;

namespace {

constexpr double kPi = 3.14159265358979323846;

float Rise(double inK, double inU)
{
    return inK == 0.0 ? static_cast<float>(inU)
                      : static_cast<float>((std::exp(inK * inU) - 1.0) / (std::exp(inK) - 1.0));
}

template <class Screen>
std::unique_ptr<Screen> CreateScreen(const rapidxml::xml_node<>& inNode, const std::string& inName, SShared& ioShared)
{
    SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::vector<int> order = EnvelopeShapeScreen::ReadShapeOrder(inNode, ioShared, Screen::kKind);
    auto screen = std::make_unique<Screen>(
        inName, ioShared.GetParameterControllerGenerator(),
        ParamAttributesWithExpectedNames(std::move(params), {"env-type", "env-param", "env-param-cont"}), Screen::kKind,
        std::move(order));
    return screen;
}

} // namespace

EnvelopeShapeScreen::EnvelopeShapeScreen(const std::string& inName, IParameterControllerGenerator* inGenerator,
                                         const ParamAttributesWithExpectedNames& inAttributes, const Kind& inKind,
                                         std::vector<int> inShapeOrder)
    : SmartComponent(inName),
      IViewControlledWithParamList(inGenerator, inAttributes, this),
      mKind(inKind),
      mShapeOrder(std::move(inShapeOrder))
{
    SetRendersOpenGL(true);
}

std::vector<int> EnvelopeShapeScreen::ReadShapeOrder(const rapidxml::xml_node<>& inNode, SShared& ioShared,
                                                     const Kind& inKind)
{
    std::vector<int> order;
    const WidgetAttributeReader read(inNode, ioShared);
    if (!read.Has("shape-order"))
    {
        for (int i = 0; i < inKind.mShapeCount; ++i)
            order.push_back(i);
        return order;
    }
    const std::string text = read.Text("shape-order");
    size_t start = 0;
    while (!text.empty() && start <= text.size())
    {
        const size_t comma = std::min(text.find(',', start), text.size());
        // Each piece as atoi reads it.
        order.push_back(CNumber<int>::Ato(std::string_view(text).substr(start, comma - start)));
        start = comma + 1;
    }
    if (text.empty() || order.empty() || static_cast<int>(order.size()) > inKind.mShapeCount)
        VELMORA_THROW_FILE(inKind.mOrderError);
    return order;
}

IParameterController* EnvelopeShapeScreen::RoleController(Role inRole)
{
    const auto& ids = GetParamIdList();
    if (inRole >= ids.size() || ids[inRole] == kNoParamId)
        return nullptr;
    const int32_t slot = GetParamIdxFromId(ids[inRole]);
    return slot < 0 ? nullptr : &GetParamControllerAt(static_cast<size_t>(slot));
}

void EnvelopeShapeScreen::PlaceVertically()
{
    const auto h = static_cast<float>(getHeight());
    const bool raised = mKind.mRaisedSinc && mShape == 4;
    mVerticalOffset = (raised ? 0.2f : 0.1f) * h;
    mVerticalScale = (raised ? 0.7f : 0.8f) * h;
}

void EnvelopeShapeScreen::LayoutChildren()
{
    PlaceVertically();
    mMargin = std::max(3.0f * GetScale(), 1.0f);
    mSpan = static_cast<float>(getWidth()) - 2.0f * mMargin;
    mRecompute = true;
}

void EnvelopeShapeScreen::InitAfterBuild()
{
    SmartComponent::InitAfterBuild();
    mRecompute = true;
}

void EnvelopeShapeScreen::UpdateFromParam(uint32_t inParamId)
{
    const auto& ids = GetParamIdList();
    if (inParamId == kNoParamId)
        return;
    if (inParamId == ids[kAmountRole])
    {
        if (auto* amount = RoleController(kAmountRole); amount != nullptr && amount->GetValue() != mAmount)
        {
            mAmount = amount->GetValue();
            mRecompute = true;
        }
        return;
    }
    if (inParamId == ids[kTypeRole])
    {
        if (auto* type = RoleController(kTypeRole))
        {
            const int index = type->GetIndex();
            if (index < 0 || static_cast<size_t>(index) >= mShapeOrder.size())
            {
                VLOG_AT("gui", CLog::kError, "[", getName().toStdString(),
                        "] env-type index past the shape order: ", index);
                return;
            }
            if (mShapeOrder[static_cast<size_t>(index)] != mShape)
            {
                mShape = mShapeOrder[static_cast<size_t>(index)];
                mRecompute = true;
                if (mKind.mRaisedSinc)
                    PlaceVertically();
            }
        }
    }
    if (mRecompute)
        TriggerOpenGLRepaint();
}

void EnvelopeShapeScreen::RebuildIfNeeded()
{
    if (!mRecompute)
        return;
    mPoints.clear();
    const int w = getWidth();
    for (int x = 0; x <= w; ++x)
    {
        const auto fx = static_cast<float>(x);
        float v = 0.0f;
        if (fx >= mMargin && fx <= mMargin + mSpan && mShape >= 0 && mShape < mKind.mShapeCount && mSpan > 0.0f)
            v = mKind.mValue(mShape, mAmount, (fx - mMargin) / mSpan);
        mPoints.emplace_back(fx, v * mVerticalScale + mVerticalOffset);
    }
    OpenGLGraphicalUtility::PolylineToBandVertices(mPoints, mStrip, 3.0f * GetScale());
    mFillPolygon.clear();
    for (const auto& point : mPoints)
        OpenGLGraphicalUtility::AddVertex(mFillPolygon, point);
    if (!mPoints.empty())
        OpenGLGraphicalUtility::AddVertex(mFillPolygon, {0.0f, mVerticalOffset});
    mRecompute = false;
}

void EnvelopeShapeScreen::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    // Nothing to draw into outside an OpenGL context.
    if (GetContext() == nullptr)
        return;
    RebuildIfNeeded();
    const auto& gl = GL();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const juce::Colour colour = GetNormalDrawable().GetBackground().GetColour();
    gl.Ortho(0.0, w, 0.0, h, -1.0, 1.0);
    if (!mFillPolygon.empty())
    {
        const float top = mVerticalOffset + mVerticalScale;
        const float r = colour.getFloatRed();
        const float g = colour.getFloatGreen();
        const float b = colour.getFloatBlue();
        const float alpha = static_cast<float>(mKind.mFillAlpha) / 255.0f;
        OpenGLGraphicalUtility::StencilFillPolygon(
            mFillPolygon.data(), static_cast<int>(mFillPolygon.size() / 2), 0, 0,
            [&]
            {
                // Fades from the top of the range to nothing at the baseline.
                gl.Begin(mKind.mQuadStrip ? GL_QUAD_STRIP : GL_QUADS);
                gl.Color4f(r, g, b, alpha);
                gl.Vertex2f(0.0f, top);
                gl.Vertex2f(w, top);
                gl.Color4f(r, g, b, 0.0f);
                gl.Vertex2f(mKind.mQuadStrip ? 0.0f : w, mVerticalOffset);
                gl.Vertex2f(mKind.mQuadStrip ? w : 0.0f, mVerticalOffset);
                gl.End();
            },
            GL_TRIANGLE_FAN);
    }
    gl.Color4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha());
    if (!mStrip.empty())
    {
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.VertexPointer(2, GL_FLOAT, 0, mStrip.data());
        gl.DrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<int>(mStrip.size() / 2));
        gl.DisableClientState(GL_VERTEX_ARRAY);
    }
}

void EnvelopeShapeScreen::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    mLastMouse = inEvent.getMouseDownPosition();
    inEvent.source.enableUnboundedMouseMovement(true);
}

void EnvelopeShapeScreen::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    if (auto* control = RoleController(kControlRole))
    {
        const float delta = static_cast<float>(mLastMouse.y - inEvent.getPosition().y) / 600.0f;
        control->SetValue(false, std::clamp(control->GetValue() + delta, 0.0f, 1.0f));
    }
    mLastMouse = inEvent.getPosition();
}

void EnvelopeShapeScreen::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    WarpMouseCursor(inEvent, {}, false);
}

const EnvelopeShapeScreen::Kind GrainShapeScreen::kKind{
    &GrainShapeScreen::Value,
    9,
    "[GrainShapeScreen] grainshapescreen should declare at most 9 shape indexes separated by ',' in the "
    "shape-order attribute",
    76,
    true,
    true};

float GrainShapeScreen::Value(int inShape, float inAmount, float inT)
{
    const double a = inAmount;
    const double t = inT;
    const double a1 = 0.999 * a + 0.001;
    const double e = std::exp(10.0 * a1);
    const double half = a / 2.0;
    const auto ramp = [&](double inU) { return 0.5 + 0.5 * std::sin(2.0 * kPi * inU / a + 1.5 * kPi); };
    switch (inShape)
    {
    case 0:
    {
        const double c = 0.998 * a + 0.001;
        return static_cast<float>(t <= c ? t / c : (t - 1.0) / (c - 1.0));
    }
    case 1:
        return static_cast<float>(t < half ? t / half : (1.0 - t < half ? (1.0 - t) / half : 1.0));
    case 2:
        return static_cast<float>(t < half ? ramp(t) : (1.0 - t < half ? ramp(1.0 - t) : 1.0));
    case 3:
    {
        const double sigma = 0.25 * a1;
        return static_cast<float>(std::exp(-(t - 0.5) * (t - 0.5) / (2.0 * sigma * sigma)));
    }
    case 4:
    {
        const double omega = kPi * (9.0 * a + 1.0);
        const double d = t - 0.5;
        if (d == 0.0)
            return 1.0f;
        const auto edge = [](double inU) { return 0.5 + 0.5 * std::sin(10.0 * kPi * inU + 1.5 * kPi); };
        const double window = t < 0.1 ? edge(t) : (1.0 - t < 0.1 ? edge(1.0 - t) : 1.0);
        return static_cast<float>(window * std::sin(omega * d) / (omega * d));
    }
    case 5:
        return static_cast<float>((std::exp(10.0 * a1 * t) - 1.0) / (e - 1.0));
    case 6:
        return static_cast<float>((std::exp(10.0 * a1 * (1.0 - t)) - 1.0) / (e - 1.0));
    case 7:
        if (t < 0.25)
            return static_cast<float>(4.0 * t);
        return t >= 1.0 ? 0.0f : static_cast<float>((std::exp(10.0 * a1 * (1.0 - t) * 4.0 / 3.0) - 1.0) / (e - 1.0));
    case 8:
        if (1.0 - t < 0.25)
            return static_cast<float>(4.0 * (1.0 - t));
        return t <= 0.0 ? 0.0f : static_cast<float>((std::exp(10.0 * a1 * t * 4.0 / 3.0) - 1.0) / (e - 1.0));
    default:
        return 0.0f;
    }
}

std::unique_ptr<GrainShapeScreen> GrainShapeScreen::Create(const rapidxml::xml_node<>& inNode,
                                                           const std::string& inName, SShared& ioShared)
{
    return CreateScreen<GrainShapeScreen>(inNode, inName, ioShared);
}

const EnvelopeShapeScreen::Kind TranceGateShapeScreen::kKind{
    &TranceGateShapeScreen::Value,
    5,
    "[TranceGateShapeScreen] TranceGateShapeScreen should declare at most 5 shape indexes separated by ',' in "
    "the shape-order attribute",
    50,
    false,
    false};

float TranceGateShapeScreen::Value(int inShape, float inAmount, float inT)
{
    const double a = inAmount;
    const double t = inT;
    const double p = 0.99 * a + 0.001;
    const double k = 7.0 - 14.0 * p;
    switch (inShape)
    {
    case 0:
        return static_cast<float>(t < p ? t / p : (t - 1.0) / (p - 1.0));
    case 1:
        return Rise(k, 1.0 - t);
    case 2:
        return Rise(k, t);
    case 3:
    {
        const double q = 0.5 - 0.4 * a;
        return static_cast<float>(t < q ? t / q : (1.0 - t < q ? (1.0 - t) / q : 1.0));
    }
    case 4:
        return t < 0.75 * a + 0.1 ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

std::unique_ptr<TranceGateShapeScreen> TranceGateShapeScreen::Create(const rapidxml::xml_node<>& inNode,
                                                                     const std::string& inName, SShared& ioShared)
{
    return CreateScreen<TranceGateShapeScreen>(inNode, inName, ioShared);
}

} // namespace Velmora::JuceVelmoraLib
