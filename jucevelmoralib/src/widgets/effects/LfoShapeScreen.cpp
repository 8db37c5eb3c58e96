#include "jucevelmoralib/src/widgets/effects/LfoShapeScreen.h"

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/FunctionTrace.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/effects/EffectScreenWidgets.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/mapping/MappingDisplay.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/LfoShapeScreen.cpp"

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
// The location the screen's errors name.
constexpr std::string_view kLfoShapeSource = VELMORA_LOCATION;

// The plain looks; the waveform list and the feedback, whose defaults follow the size and the
// foreground, are read by hand.
const AttributeTable<LfoShapeScreen>& LfoShapeRows()
{
    using L = LfoShapeScreen;
    static const AttributeTable<L> table{
        {"unipolar", &L::mUnipolar, AttributeParse::Flag, false},
        {"draw-alpha", &L::mDrawAlpha, AttributeParse::Flag, true},
        {"draw-glow", &L::mDrawGlow, AttributeParse::Flag, true},
        {"fade-color", &L::mFadeColour, AttributeParse::Colour, juce::Colour(0xFFFFFFFFu)},
        {"draw-snh", &L::mDrawSampleAndHold, AttributeParse::Flag, true},
        {"line-thickness", &L::mLineThickness, AttributeParse::Number, 1.0f, AttributeRowFlags::KeepWhenAbsent},
    };
    return table;
}

} // namespace

std::unique_ptr<LfoShapeScreen> LfoShapeScreen::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                       SShared& ioShared)
{
    const SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    return std::make_unique<LfoShapeScreen>(inName, ioShared.GetParameterControllerGenerator(), params.mParamIds,
                                            params.mParamNames);
}

LfoShapeScreen::LfoShapeScreen(const std::string& inName, IParameterControllerGenerator* inGenerator,
                               std::vector<uint32_t> inParamIds, const std::vector<std::string>& inParamNames)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this)
{
    SetPaintsOwnDisabledLook();
    if (inParamIds.size() > kRoleCount)
        throw CException("[LfoShapeScreen] Too many parameters.", kLfoShapeSource, __LINE__);
    SetRendersOpenGL(true);
    mRoleIds.fill(kNoParamId);
    for (size_t i = 0; i < inParamNames.size() && i < inParamIds.size(); ++i)
        for (size_t role = 0; role < kRoleCount; ++role)
            if (inParamNames[i] == kRoleNames[role])
                mRoleIds[role] = inParamIds[i];
    for (size_t i = 0; i < GetParamSlots().size(); ++i)
        SetParamActive(static_cast<int32_t>(i), true);
    RegisterSlot<void()>("DisplayFadeCurve", e_void_void,
                         [this]
                         {
                             mFadeShown = true;
                             repaint();
                             TriggerOpenGLRepaint();
                         });
    RegisterSlot<void()>("HideFadeCurve", e_void_void,
                         [this]
                         {
                             mFadeShown = false;
                             repaint();
                             TriggerOpenGLRepaint();
                         });
}

float LfoShapeScreen::ShapeValue(int32_t inShape, float inB) noexcept
{
    switch (inShape)
    {
    case kSine:
        return std::sin(kTwoPi * inB - kTwoPi / 4.0f);
    case kTriangle:
        return inB <= 0.5f ? 4.0f * inB - 1.0f : 3.0f - 4.0f * inB;
    case kSquare:
    case kSampleAndHold:
        return inB <= 0.5f ? 1.0f : -1.0f;
    case kSaw:
        return 1.0f - 2.0f * inB;
    case kRamp:
        return 2.0f * inB - 1.0f;
    default:
        return 0.0f;
    }
}

void LfoShapeScreen::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, SShared& ioShared)
{
    SmartComponent::SetWidgetAttributes(inNode, inStyle, ioShared);
    if (inNode == nullptr)
        return;
    const WidgetAttributeReader read(*inNode, ioShared);
    LfoShapeRows().Read(read, *this);
    if (read.Has("waveforms"))
    {
        const std::string text = read.Text("waveforms");
        std::vector<int32_t> list;
        size_t start = 0;
        while (!text.empty() && start <= text.size())
        {
            const size_t comma = std::min(text.find(',', start), text.size());
            const std::string name = text.substr(start, comma - start);
            const auto found = std::find(kShapeNames.begin(), kShapeNames.end(), name);
            if (found == kShapeNames.end())
                throw CException(getName().toStdString() + ": waveforms: '" + name + "' not found.", kLfoShapeSource,
                                 __LINE__);
            list.push_back(static_cast<int32_t>(found - kShapeNames.begin()));
            start = comma + 1;
        }
        // The curve needs at least one shape: an empty list keeps the default one.
        if (!list.empty())
            mShapeList = std::move(list);
        else
            VLOG_AT("gui", CLog::kError, "[LfoShapeScreen] ", getName().toStdString(),
                    ": empty waveforms, default kept");
    }
    mFeedbackColour = read.Colour("feedback-color").value_or(GetNormalDrawable().GetForeground().GetColour());
    mFeedbackWidth = read.Number("feedback-width", static_cast<float>(getWidth()) / 2.0f);
    const auto height = static_cast<float>(getHeight());
    const float pointSize = read.Number("feedback-point-size", 0.08f * height);
    mFeedbackPointRatio = height > 0.0f ? pointSize * 0.5f / height : mFeedbackPointRatio;
    if (const std::string type = read.Text("feedback-type"); !type.empty())
    {
        static constexpr std::array<const char*, 4> kTypes{"smooth-scanner", "hard-scanner", "vertical-bar", "point"};
        const auto found = std::find(kTypes.begin(), kTypes.end(), type);
        if (found == kTypes.end())
            throw CException("[FunctionEditor] Unknown feedback type " + type, kLfoShapeSource, __LINE__);
        mFeedbackType = static_cast<int32_t>(found - kTypes.begin());
    }
}

void LfoShapeScreen::InitAfterBuild()
{
    SmartComponent::InitAfterBuild();
    const float scale = GetScale();
    if (scale > 0.0f)
        mLineThickness /= scale;
}

void LfoShapeScreen::LayoutChildren()
{
    const int n = std::max(getWidth(), 0);
    for (int32_t shape = 0; shape < kShapeCount; ++shape)
    {
        auto& table = mTables[static_cast<size_t>(shape)];
        table.resize(static_cast<size_t>(n));
        float b = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            table[static_cast<size_t>(k)] = ShapeValue(shape, b);
            b = std::min(b + 1.0f / static_cast<float>(n), 1.0f);
        }
    }
    mCurve.assign(static_cast<size_t>(n), 0.0f);
    mCurveOffset = 0.1f * static_cast<float>(getHeight());
    mCurveScale = 0.8f * static_cast<float>(getHeight());
    mRecompute = true;
    TriggerOpenGLRepaint();
}

IParameterController* LfoShapeScreen::RoleController(size_t inRole)
{
    if (mRoleIds[inRole] == kNoParamId)
        return nullptr;
    const int32_t slot = GetParamIdxFromId(mRoleIds[inRole]);
    return slot < 0 ? nullptr : &GetParamControllerAt(static_cast<size_t>(slot));
}

void LfoShapeScreen::OnParamChanged(uint32_t inParamId)
{
    if (inParamId == kNoParamId)
        return;
    const auto found = std::find(mRoleIds.begin(), mRoleIds.end(), inParamId);
    if (found == mRoleIds.end())
        return;
    const auto role = static_cast<size_t>(found - mRoleIds.begin());
    auto* controller = RoleController(role);
    if (controller == nullptr)
        return;
    const float v = controller->GetValue();
    const auto store = [&](auto& ioField, auto inValue)
    {
        if (ioField != inValue)
        {
            ioField = inValue;
            mRecompute = true;
        }
    };
    switch (role)
    {
    case kShape:
        store(mShapePosition, v * static_cast<float>(mShapeList.size() - 1));
        break;
    case kSymmetry:
        store(mSymmetry, v);
        break;
    case kShapeEdit:
    case kSymmetryEdit:
        return;
    case kUnipolar:
        store(mUnipolar, v > 0.0f);
        break;
    case kPhase:
        store(mPhase, v);
        break;
    case kSetting:
    {
        const int32_t setting = controller->GetIndex();
        if (setting == mSetting)
            break;
        mSetting = setting;
        mRecompute = true;
        for (size_t k = 0; k < 3; ++k)
            if (auto* value = RoleController(kSmooth + k))
                mSettingValues[k] = static_cast<int32_t>(k) == setting ? value->GetValue() : value->GetDefaultValue();
        break;
    }
    case kSmooth:
    case kFade:
    {
        const size_t k = role - kSmooth;
        if (static_cast<int32_t>(k) != mSetting || mSettingValues[k] == v)
            break;
        mSettingValues[k] = v;
        if (role == kSmooth)
            mRecompute = true;
        else if (mFadeShown)
            TriggerOpenGLRepaint();
        break;
    }
    case kKeyTrack:
        return;
    case kPhaseFeedback:
        if (mPhaseFeedback != v)
        {
            mPhaseFeedback = v;
            TriggerOpenGLRepaint();
        }
        break;
    case kValueFeedback:
        if (mValueFeedback != v)
        {
            mValueFeedback = v;
            if (mSampleAndHoldBlend > 0.0f)
                TriggerOpenGLRepaint();
        }
        break;
    default:
        break;
    }
    if (mRecompute)
        TriggerOpenGLRepaint();
}

void LfoShapeScreen::RebuildCurve()
{
    const auto length = static_cast<int>(mCurve.size());
    const int n = static_cast<int>(mShapeList.size());
    if (n == 0)
        return;
    // A position past the end of the list draws the last shape.
    const float position = std::clamp(mShapePosition, 0.0f, static_cast<float>(n - 1));
    const int i = static_cast<int>(position);
    const int32_t shapeA = mShapeList[static_cast<size_t>(i)];
    const int32_t shapeB = mShapeList[static_cast<size_t>(std::min(i + 1, n - 1))];
    const float p = std::fmod(position, 1.0f);
    const auto tableOf = [&](int32_t inShape) -> const std::vector<float>&
    { return mTables[static_cast<size_t>(std::clamp<int32_t>(inShape, 0, kShapeCount - 1))]; };
    const auto& tableA = tableOf(shapeA);
    const auto& tableB = tableOf(shapeB);
    const auto l = static_cast<float>(length);
    const auto smooth = [](int32_t inShape) { return inShape == kSine || inShape == kTriangle; };
    float m = 0.0f;
    if (smooth(shapeA) && smooth(shapeB))
        m = l / 4.0f;
    else if (smooth(shapeA))
        m = p < 0.5f ? (1.0f - 2.0f * p) * l / (4.0f * (1.0f - p)) : 0.0f;
    else if (smooth(shapeB))
        m = p < 0.5f ? p * l / 2.0f : l / 4.0f;
    if (length > 0 && static_cast<int>(tableA.size()) == length && static_cast<int>(tableB.size()) == length)
    {
        const float c = mSymmetry * l;
        for (int j = 0; j < length; ++j)
        {
            const float u = std::fmod(2.0f * mSymmetry * m + static_cast<float>(j) + mPhase * l, l);
            const float w = u < c ? u * (l / 2.0f) / c : l / 2.0f + (u - c) * (l / 2.0f) / (l - c);
            const int k = static_cast<int>(w);
            const float f = w - static_cast<float>(k);
            const auto k0 = static_cast<size_t>(((k % length) + length) % length);
            const auto k1 = static_cast<size_t>((((k + 1) % length) + length) % length);
            const float a = tableA[k0] * (1.0f - f) + tableA[k1] * f;
            const float b = tableB[k0] * (1.0f - f) + tableB[k1] * f;
            mCurve[static_cast<size_t>(j)] = a + (b - a) * p;
        }
        if (const float s = mSettingValues[0]; s > 0.0f)
        {
            float d = s;
            if (auto* controller = RoleController(kSmooth))
                d = MappingTools::ToMapped(controller->GetPotardMapping(), s);
            const float tau = std::max(0.5f * d, 0.000001f);
            const float g = 1.0f - std::exp(-1.0f / (tau * l));
            float y = 0.0f;
            for (auto& value : mCurve)
            {
                y += (value - y) * g;
                value = y;
            }
        }
    }
    mVertices.clear();
    mVertices.reserve(2 * static_cast<size_t>(length) + 128);
    for (int j = 0; j < length; ++j)
    {
        mVertices.push_back(static_cast<float>(j));
        mVertices.push_back((mCurve[static_cast<size_t>(j)] * 0.5f + 0.5f) * mCurveScale + mCurveOffset);
    }
    mVertexCount = length;
    mVertices.insert(mVertices.end(), 128, 0.0f);
    mSampleAndHoldBlend = shapeA == kSampleAndHold ? 1.0f : (shapeB == kSampleAndHold ? p : 0.0f);
    mRecompute = false;
}

juce::Colour LfoShapeScreen::CurveColour() const
{
    // isEnabled also answers for the ancestors.
    return !isEnabled() && GetDisableColour().getAlpha() != 0 ? GetDisableColour()
                                                              : GetNormalDrawable().GetForeground().GetColour();
}

void LfoShapeScreen::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    if (mRecompute)
        RebuildCurve();
    const auto& gl = GL();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float s = GetScale();
    const juce::Colour colour = CurveColour();
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(0.0, w, 0.0, h, -10.0, 10.0);
    const juce::Colour border = GetNormalDrawable().GetBorderPart().GetColour();
    const auto borderAlpha = static_cast<float>(std::min(std::lround(border.getAlpha() * 0.8f), 255L)) / 255.0f;
    gl.Color4f(border.getFloatRed(), border.getFloatGreen(), border.getFloatBlue(), borderAlpha);
    const float y0 = mUnipolar ? mCurveOffset - 3.0f * s : h / 2.0f;
    const float half = mLineThickness * 0.5f * s;
    gl.Rectf(0.0f, y0 + half, w, y0 - half);
    float feedback = 0.0f;
    if (mPhaseFeedback != 0.0f)
    {
        feedback = mPhaseFeedback - mPhase;
        if (feedback < 0.0f)
            feedback += 1.0f;
    }
    const bool drawCurve = !(mSampleAndHoldBlend == 1.0f && !mDrawSampleAndHold);
    VelmoraContext* context = GetContext();
    if (drawCurve && context != nullptr)
    {
        const auto now = std::chrono::steady_clock::now();
        mRunningTime +=
            static_cast<float>(std::chrono::duration_cast<std::chrono::microseconds>(now - mLastRender).count()) *
            1e-6f;
        mLastRender = now;
        FunctionTraceLook look;
        look.mTime = mRunningTime;
        look.mLooped = true;
        look.mThickness = 3.0f * s;
        look.mGlowSize = mDrawGlow ? 6.0f * s : 0.0f;
        look.mBipolar = !mUnipolar;
        look.mColour = colour;
        look.mCurveFeedback = look.mFillFeedback = mFeedbackType != kPointFeedback;
        look.mFeedbackWidth = mFeedbackWidth >= 0.0f ? mFeedbackWidth * s : w / 4.0f;
        look.mFeedbackX0 = look.mFeedbackX1 = feedback * w;
        look.mFeedbackColour = mFeedbackColour;
        look.mFeedbackType = mFeedbackType == kPointFeedback ? 0 : mFeedbackType;
        look.mMarginBottom = (h - mCurveScale) / 2.0f;
        const auto margin = static_cast<int>(std::ceil(std::max(3.0f * s, look.mGlowSize)));
        DrawFunctionTrace(*context, mVertices, mVertexCount, margin, getLocalBounds().toFloat(), look);
    }
    const auto length = static_cast<int>(mCurve.size());
    if (mPhaseFeedback != 0.0f && mFeedbackType == kPointFeedback && length > 0 && h > 0.0f)
    {
        const float x = feedback * w;
        float y = 0.0f;
        if (mSampleAndHoldBlend == 0.0f)
        {
            const int k = static_cast<int>(x) % length;
            const int k1 = k + 1 == length ? 0 : k + 1;
            const float v =
                mCurve[static_cast<size_t>(k)] +
                (mCurve[static_cast<size_t>(k1)] - mCurve[static_cast<size_t>(k)]) * (x - static_cast<float>(k));
            y = (v * 0.5f + 0.5f) * mCurveScale + mCurveOffset;
        }
        else if (mUnipolar)
            y = (2.0f * mValueFeedback - 1.0f) * mCurveScale + mCurveOffset;
        else
            y = ((2.0f * mValueFeedback - 1.0f) * mCurveScale + h) / 2.0f;
        OpenGLGraphicalUtility::FillEllipse({x, y}, mFeedbackPointRatio * h, mFeedbackPointRatio * h, colour);
    }
    if (mFadeShown)
    {
        gl.Color4f(mFadeColour.getFloatRed(), mFadeColour.getFloatGreen(), mFadeColour.getFloatBlue(),
                   mFadeColour.getFloatAlpha());
        gl.Begin(GL_QUADS);
        gl.Vertex2f(0.0f, 0.0f);
        gl.Vertex2f(mSettingValues[2] * w, h);
        gl.Vertex2f(w, h);
        gl.Vertex2f(w, 0.0f);
        gl.End();
    }
}

void LfoShapeScreen::PaintBackground(juce::Graphics& ioGraphics)
{
    // With OpenGL the frame draws the screen; the toolkit lays this layer over it, so it stays empty.
    const VelmoraContext* context = GetContext();
    if (context != nullptr && context->mOpenGLContext != nullptr)
        return;
    if (mRecompute || mVertexCount == 0)
        RebuildCurve();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float s = GetScale();
    const juce::Colour colour = CurveColour();
    const juce::Colour border = GetNormalDrawable().GetBorderPart().GetColour();
    ioGraphics.setColour(border.withMultipliedAlpha(0.8f));
    const float y0 = h - (mUnipolar ? mCurveOffset - 3.0f * s : h / 2.0f);
    ioGraphics.fillRect(0.0f, y0 - 0.5f * mLineThickness * s, w, mLineThickness * s);
    const int length = mVertexCount;
    if (length < 2 || (mSampleAndHoldBlend == 1.0f && !mDrawSampleAndHold))
        return;
    // The vertices hold one point per pixel column, from the bottom up.
    juce::Path curve;
    for (int j = 0; j < length; ++j)
    {
        const juce::Point<float> at(mVertices[static_cast<size_t>(2 * j)] * w / static_cast<float>(length),
                                    h - mVertices[static_cast<size_t>(2 * j + 1)]);
        if (j == 0)
            curve.startNewSubPath(at);
        else
            curve.lineTo(at);
    }
    ioGraphics.setColour(colour);
    ioGraphics.strokePath(curve, juce::PathStrokeType(std::max(1.0f, 1.5f * s), juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::rounded));
}

bool LfoShapeScreen::IgnoresMouse() const
{
    return !isEnabled() && !IsReactingToMouseWhenDisabled();
}

void LfoShapeScreen::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    if (IgnoresMouse())
        return;
    mLastMouse = inEvent.getMouseDownPosition();
    inEvent.source.enableUnboundedMouseMovement(true);
}

void LfoShapeScreen::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    if (IgnoresMouse())
        return;
    const juce::Point<int> at = inEvent.getPosition();
    int bias = 0;
    if (!mHorizontalDrag && !mVerticalDrag)
    {
        if (std::abs(at.x - mLastMouse.x) > 15)
            bias = -1;
        else if (std::abs(at.y - mLastMouse.y) >= 16)
            bias = 2;
        else
            return;
        mLastMouse = at;
    }
    if (mHorizontalDrag)
        bias = -1;
    else if (mVerticalDrag)
        bias = 2;
    const int dx = at.x - mLastMouse.x;
    const int dy = mLastMouse.y - at.y;
    mHorizontalDrag = std::abs(dx) >= std::abs(dy) + bias;
    mVerticalDrag = !mHorizontalDrag;
    mLastMouse = at;
    // An unbound edit role writes nothing: the view's main parameter is not an edit target.
    if (auto* controller = RoleController(mHorizontalDrag ? kSymmetryEdit : kShapeEdit))
    {
        const float delta = static_cast<float>(mHorizontalDrag ? dx : dy) / 600.0f;
        controller->SetValue(true, std::clamp(controller->GetValue() + delta, 0.0f, 1.0f));
    }
}

void LfoShapeScreen::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    if (IgnoresMouse())
        return;
    mHorizontalDrag = mVerticalDrag = false;
    WarpMouseCursor(inEvent, {}, false);
}

} // namespace Velmora::JuceVelmoraLib
