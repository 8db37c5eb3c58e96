#include "jucevelmoralib/src/widgets/envelopes/ADSREnvelope.h"

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/IParameterController.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/FunctionTrace.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/GridLines.h"
#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/Rounding.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::IParameterController;
using JuceVelmoraLib::AttributeReader;

namespace {

constexpr float kUncomputed = FLT_MAX;
// The render's chunks read 128 floats from each chunk start.
constexpr size_t kVertexPadding = 128;

// The segments' start and end points of each playback phase (1 delay .. 5 release).
constexpr std::array<std::array<size_t, 2>, 6> kPhaseEnds{{{0, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 3}, {3, 4}}};

uint8_t AlphaByte(float inAlpha)
{
    if (inAlpha <= 0.0f)
        return 0;
    if (inAlpha >= 1.0f)
        return 255;
    return static_cast<uint8_t>(RoundHalfEven(inAlpha * 255.0f));
}

} // namespace

const std::vector<std::string>& ADSREnvelope::ExpectedNames()
{
    static const std::vector<std::string> sNames{"attack",
                                                 "decay",
                                                 "sustain",
                                                 "release",
                                                 "delay",
                                                 "att_curve",
                                                 "dec_curve",
                                                 "rel_curve",
                                                 "peak",
                                                 "initialPeak",
                                                 "releaseLevel",
                                                 "feedback_current_phase",
                                                 "feedback_phase_position",
                                                 "edited_point",
                                                 "amplitudeStart",
                                                 "feedback_value"};
    return sNames;
}

// ---- Attribute rows ----

class ADSREnvelopeAttributes
{
public:
    // The plain attributes, in the order the widget editor lists those it offers.
    static const AttributeTable<ADSREnvelope>& Rows()
    {
        using E = ADSREnvelope;
        constexpr AttributeRowFlags kKeep = AttributeRowFlags::KeepWhenAbsent;
        constexpr AttributeRowFlags kXml = AttributeRowFlags::XmlOnly;
        // The sustain style and size are read by the style's name, which the map does not offer.
        constexpr AttributeRowFlags kMap = AttributeRowFlags::MapOnly;
        static const AttributeTable<E> table{
            {"sustain-style", &E::mSustainStyle, AttributeParse::Number, int32_t(E::kSustainNone), kMap},
            {"sustain-size", &E::mSustainSize, AttributeParse::Number, 0.0f, kMap},
            {"using-rates", &E::mUsingRates, AttributeParse::Flag, false},
            {"linear-time", &E::mLinearTime, AttributeParse::Flag, true},
            {"default-color", &E::mDefaultColour, AttributeParse::Colour, juce::Colour(0x4C6551D0u), kKeep},
            {"hl-color", &E::mHighlightColour, AttributeParse::Colour, juce::Colour(0x0000A8FFu), kKeep},
            {"draw-glow", &E::mDrawGlow, AttributeParse::Flag, true},
            {"shift-drag-enable", &E::mShiftDragEnable, AttributeParse::Flag, false},
            {"fill-below", &E::mFillBelow, AttributeParse::Flag, true, kXml},
            {"pretty-alpha", &E::mPrettyAlpha, AttributeParse::Flag, false, kXml},
            {"bipolar", &E::mBipolar, AttributeParse::Flag, false, kXml},
            {"line-thickness", &E::mLineThickness, AttributeParse::Number, 4.0f, kXml},
            {"pretty-alpha-amount", &E::mPrettyAlphaAmount, AttributeParse::Number, 0.3f, kXml},
            {"allow-curve-edition", &E::mAllowCurveEdition, AttributeParse::Flag, false, kXml},
            {"grid-color", &E::mGridColour, AttributeParse::Colour, juce::Colour(0x00FFFFFFu), kKeep | kXml},
            {"seg-pt-color", &E::mSegmentPointColour, AttributeParse::Colour, juce::Colour(0x00FFFFFFu), kXml},
            {"feedback-color", &E::mFeedbackColour, AttributeParse::Colour, juce::Colour(0xFFFFFFFFu), kKeep | kXml},
            {"feedback-width", &E::mFeedbackWidth, AttributeParse::Number, -1.0f, kXml},
        };
        return table;
    }
};

// ---- Creation ----

std::unique_ptr<ADSREnvelope> ADSREnvelope::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    const int index = read.Has("index") ? read.Integer("index", -1) : -1;
    const std::string sustain = read.Text("sustain-style", "none");
    int32_t sustainStyle = kSustainNone;
    float sustainSize = 0.0f;
    if (sustain == "img")
        sustainStyle = kSustainImage;
    else if (sustain == "line")
    {
        sustainStyle = kSustainLine;
        sustainSize = static_cast<float>(read.Double("sustain-size", 1.0));
    }

    DeclarativeUI::ParamAttributesWithExpectedNames params(
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param"), ExpectedNames());
    auto envelope =
        std::make_unique<ADSREnvelope>(inName, ioShared.GetParameterControllerGenerator(), std::move(params), false);
    DraggablePoint::ReadStyleAttributes(*envelope, &inNode, ioShared);

    ADSREnvelope& e = *envelope;
    e.mEditorIndex = index;
    e.mSustainStyle = sustainStyle;
    e.mSustainSize = sustainSize;
    ADSREnvelopeAttributes::Rows().Read(read, e);
    if (read.Has("fake-decay-release-curve"))
        e.mFakeDecayReleaseCurve = static_cast<float>(read.Double("fake-decay-release-curve", 0.0));
    e.mFakeReleaseCurve = static_cast<float>(read.Double("fake-release-curve", 0.0));
    // The raw text as strtof reads it (no constants, no expressions).
    if (read.Has("widgets-scale"))
        e.mWidgetsScale = CNumber<float>::Ato(read.Raw("widgets-scale"));
    const uint64_t columns = read.Unsigned64("horizontal-grid", 1);
    const uint64_t rows = read.Unsigned64("vertical-grid", 1);
    e.mHorizontalGrid = columns == 0 ? 1 : columns;
    e.mVerticalGrid = rows == 0 ? 1 : rows;
    e.mFeedbackPointSize = read.Number("feedback-point-size", e.mWidgetsScale * 25.6f);
    e.mPointSize = read.Number("point-size", e.mWidgetsScale * 64.0f);
    const std::string type = read.Text("feedback-type");
    if (type == "smooth-scanner")
        e.mFeedbackType = 0;
    else if (type == "hard-scanner")
        e.mFeedbackType = 1;
    else if (type == "vertical-bar")
        e.mFeedbackType = 2;
    else if (!type.empty())
        throw CException("[ADSR] Unknown feedback type " + type, "ADSREnvelope::Create", __LINE__);
    return envelope;
}

const DeclarativeUI::SlotRow<ADSREnvelope> ADSREnvelope::kSlots[] = {
    {"adsrenvelope_status", &ADSREnvelope::OnStatus},
    {"LastPtPositionAsked", &ADSREnvelope::LastPtPositionAsked},
    {"SetPointInnerDotColor", &ADSREnvelope::SetPointInnerDotColor},
};

ADSREnvelope::ADSREnvelope(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                           DeclarativeUI::ParamAttributesWithExpectedNames&& inParams, bool /*inUnused*/)
    : SmartComponent(inName), IViewControlledWithParamList(inGenerator, inParams, this)
{
    SetPaintsOwnDisabledLook();
    for (size_t k = 0; k < 4; ++k)
        CheckRequiredParam(inName, k);
    if (GetParamIdList().size() > kFeedbackValue && IsBound(kFeedbackPhasePosition) && IsBound(kFeedbackValue))
        throw CException("(" + inName + ") can't use both feedback_value and feedback_phase_position",
                         "ADSREnvelope::ADSREnvelope", __LINE__);

    using namespace DeclarativeUI;
    DeclarativeUI::RegisterSlots(*this, kSlots);
    RegisterSignal("SendLastPtPosition", e_void_double, &mLastPointPositionSignal);

    mHasDelay = IsBound(kDelay);
    mHasStartPoint = mHasDelay && IsBound(kAmplitudeStart);
    mCachedValues.fill(kUncomputed);

    for (size_t i = 0; i < mPoints.size(); ++i)
    {
        mPoints[i] = std::make_unique<DraggablePoint>("Point " + std::to_string(i), this, static_cast<int>(i),
                                                      juce::Point<int>(), 26);
        addChildComponent(mPoints[i].get());
    }
    // The peak lies over the points after it: at full sustain the sustain point meets it at the top,
    // and a press on the corner the user sees drags the attack.
    mPoints[2]->toFront(false);
    mPoints[1]->setVisible(mHasDelay || IsBound(kInitialPeak));
    for (size_t i = 2; i < 5; ++i)
        mPoints[i]->setVisible(true);
    if (!mHasStartPoint)
    {
        mPoints[0]->setVisible(false);
        mPoints[0]->setEnabled(false);
    }
    if (IsBound(kFeedbackPhase) && !GetParamController(IdOf(kFeedbackPhase)).IsDiscrete())
        throw CException("[ADSR] Feedback Current Phase must be discrete", "ADSREnvelope::ADSREnvelope", __LINE__);
}

// ---- Slots ----

void ADSREnvelope::OnStatus(int inIndex, int inStatus)
{
    if (mEditorIndex - 1 == inIndex)
        SetStatus(inStatus);
}

void ADSREnvelope::LastPtPositionAsked()
{
    if ((mStatus == 2 || mStatus == 3) && isVisible())
        EmitLastPointPosition();
}

void ADSREnvelope::SetPointInnerDotColor(const std::string& inText)
{
    const juce::Colour colour = HexColour(inText);
    for (auto& point : mPoints)
    {
        DraggablePoint::Style style = point->GetStyle();
        style.mDotColour = colour;
        style.mDotSize = mPointStyle.mDotSize;
        point->ApplyStyle(style);
        point->repaint();
    }
}

ADSREnvelope::~ADSREnvelope()
{
    for (auto& point : mPoints)
        if (point != nullptr)
            removeChildComponent(point.get());
}

bool ADSREnvelope::RegisterSlotImpl(const std::string& inName)
{
    if (inName != "SetSegmentPointColor")
        return SmartComponent::RegisterSlotImpl(inName);
    RegisterSlot<void(const std::string&)>("SetSegmentPointColor", DeclarativeUI::e_void_string,
                                           [this](const std::string& inText)
                                           { SetSegmentPointColourFromText(inText); });
    return true;
}

void ADSREnvelope::SetSegmentPointColourFromText(const std::string& inText)
{
    for (BendableSegment* segment : mSegments)
        if (segment != nullptr)
            segment->SetColour(HexColour(inText));
    repaint();
}

void ADSREnvelope::InitAfterBuild()
{
    for (auto& point : mPoints)
        point->ApplyStyle(mPointStyle);
    if (mSustainStyle == kSustainImage && !mPoints[3]->GetStyle().mDisplayImage)
        mPoints[3]->SetDisplayImage(true);
    if (mAllowCurveEdition)
    {
        if (mSegmentPointColour == juce::Colour(0x00FFFFFFu))
            mSegmentPointColour = mPointStyle.mColour;
        for (size_t i = 0; i < mSegments.size(); ++i)
        {
            if (!IsBound(kAttackCurve + i))
                continue;
            auto segment = std::make_unique<BendableSegment>(getName().toStdString() + " Segments " + std::to_string(i),
                                                             this, static_cast<int>(i));
            segment->setVisible(true);
            addAndMakeVisible(segment.get());
            segment->setSize(50, 50);
            segment->SetColour(mSegmentPointColour);
            segment->SetDisplayOnHover(true);
            mSegments[i] = AddSmartChild(std::move(segment));
        }
    }
    SetRendersOpenGL(mFeedbackType != 3);
    mReferenceHeight = getHeight();
    SetStatus(3);
    LayoutChildren();
}

// ---- Parameters ----

uint32_t ADSREnvelope::IdOf(size_t inRole) const
{
    const std::vector<uint32_t>& ids = GetParamIdList();
    return inRole < ids.size() ? ids[inRole] : kNoParamId;
}

IParameterController* ADSREnvelope::ControllerOf(size_t inRole)
{
    const uint32_t id = IdOf(inRole);
    return id == kNoParamId ? nullptr : &GetParamController(id);
}

float ADSREnvelope::ToReal(size_t inRole, float inNormalised)
{
    IParameterController* controller = ControllerOf(inRole);
    return controller != nullptr ? MappingTools::ToMapped(controller->GetPotardMapping(), inNormalised) : inNormalised;
}

float ADSREnvelope::FromReal(size_t inRole, float inReal)
{
    IParameterController* controller = ControllerOf(inRole);
    return controller != nullptr ? MappingTools::MappedToNormalized(controller->GetPotardMapping(), inReal) : inReal;
}

void ADSREnvelope::SetParamValue(size_t inRole, bool inNotifyBack, float inValue)
{
    if (!IsBound(inRole))
        return;
    if (mPointDragging)
    {
        // The controller tells the host of one gesture at a time: a point that moves two parameters
        // (the sustain point's decay and level) closes one gesture before it opens the other, and a
        // value that did not change opens none.
        IParameterController* controller = ControllerOf(inRole);
        if (controller == nullptr || controller->GetValue() == inValue)
            return;
        if (mGestureRole != inRole)
        {
            EndPointGesture();
            controller->BeginEdit();
            mGestureRole = inRole;
        }
    }
    SetValueOf(IdOf(inRole), inValue, inNotifyBack);
}

void ADSREnvelope::EndPointGesture()
{
    if (mGestureRole == kRoleCount)
        return;
    if (IParameterController* controller = ControllerOf(mGestureRole))
        controller->EndEdit();
    mGestureRole = kRoleCount;
}

void ADSREnvelope::Tell(size_t inRole)
{
    if (IParameterController* controller = ControllerOf(inRole))
        EmitValueWithId(IdOf(inRole), controller->GetValue());
}

void ADSREnvelope::UpdateFromParam(uint32_t inParamId)
{
    for (size_t k = 0; k < kRoleCount; ++k)
        if (IdOf(k) == inParamId && inParamId != kNoParamId && UpdateCachedValue(k))
            ApplyCachedValue(k, false);
    MarkChanged();
}

bool ADSREnvelope::UpdateCachedValue(size_t inRole)
{
    IParameterController* controller = inRole < kRoleCount ? ControllerOf(inRole) : nullptr;
    if (controller == nullptr)
        return false;
    const float v = controller->GetValue();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto n = static_cast<float>(GetStageCount());
    const float span = w - mSustainWidth;
    float result = 0.0f;
    switch (inRole)
    {
    case kAttack:
    case kDecay:
    case kRelease:
    case kDelay:
    {
        const float full = mLinearTime ? ToReal(inRole, 1.0f) : 1.0f;
        const float real = mLinearTime ? ToReal(inRole, v) : v;
        const float length = mUsingRates ? full - real : real;
        result = full != 0.0f ? span * length / (n * full) : 0.0f;
        break;
    }
    case kSustain:
    case kPeak:
    case kInitialPeak:
    case kReleaseLevel:
    case kAmplitudeStart:
    case kFeedbackValue:
    {
        const auto d = static_cast<float>(mPoints[0]->getHeight());
        const float a = mBipolar ? d : d / 2.0f;
        const float b = mBipolar ? d / 2.0f : 0.0f;
        result = (h - a) * v + b;
        break;
    }
    case kAttackCurve:
    case kDecayCurve:
    case kReleaseCurve:
        result = ToReal(inRole, v);
        if (std::abs(result) < 0.00001f)
            result = 0.0f;
        break;
    case kFeedbackPhase:
    {
        const int index = controller->GetIndex();
        result = static_cast<float>(index != 0 && !mHasDelay ? index + 1 : index);
        break;
    }
    case kFeedbackPhasePosition:
        result = v;
        break;
    default:
        break;
    }
    const bool changed = result != mCachedValues[inRole];
    mCachedValues[inRole] = result;
    return changed;
}

bool ADSREnvelope::IsLevel(size_t inRole)
{
    switch (inRole)
    {
    case kSustain:
    case kPeak:
    case kInitialPeak:
    case kReleaseLevel:
    case kAmplitudeStart:
    case kFeedbackValue:
        return true;
    default:
        return false;
    }
}

void ADSREnvelope::SetPointX(size_t inPoint, float inValue)
{
    DraggablePoint& point = *mPoints[inPoint];
    point.SetCentrePosition({static_cast<int>(inValue), point.GetCentre().y});
    if (getWidth() > 0 && getHeight() > 0)
        point.UpdateRelativePosition();
}

void ADSREnvelope::SetPointY(size_t inPoint, float inValue)
{
    DraggablePoint& point = *mPoints[inPoint];
    point.SetCentrePosition({point.GetCentre().x, getHeight() - static_cast<int>(inValue)});
    if (getWidth() > 0 && getHeight() > 0)
        point.UpdateRelativePosition();
}

void ADSREnvelope::ApplyCachedValue(size_t inRole, bool inSingle)
{
    if (inRole >= kRoleCount)
        return;
    // A value not computed yet (the layout applies the roles in order) places its point as 0.
    std::array<float, kRoleCount> c = mCachedValues;
    for (float& value : c)
        if (value == kUncomputed)
            value = 0.0f;
    const auto chainFrom = [&](size_t inStart)
    {
        // The chain of times: each point follows the one before it.
        size_t k = inStart;
        while (true)
        {
            switch (k)
            {
            case kDelay:
                SetPointX(1, c[kDelay]);
                k = kAttack;
                break;
            case kAttack:
                SetPointX(2, static_cast<float>(static_cast<int>(c[kAttack]) + mPoints[1]->GetCentre().x));
                OnSegmentChanged(0);
                k = kDecay;
                break;
            case kDecay:
                SetPointX(3, static_cast<float>(static_cast<int>(c[kDecay]) + mPoints[2]->GetCentre().x));
                OnSegmentChanged(1);
                k = kRelease;
                break;
            default:
                SetPointX(
                    4, static_cast<float>(static_cast<int>(c[kRelease] + mSustainWidth) + mPoints[3]->GetCentre().x));
                OnSegmentChanged(2);
                return;
            }
            if (inSingle)
                return;
        }
    };
    switch (inRole)
    {
    case kDelay:
    case kAttack:
    case kDecay:
    case kRelease:
        chainFrom(inRole);
        break;
    case kSustain:
        SetPointY(3, c[kSustain]);
        break;
    case kPeak:
        SetPointY(2, c[kPeak]);
        break;
    case kInitialPeak:
        SetPointY(1, c[kInitialPeak]);
        break;
    case kReleaseLevel:
        if (!mHasStartPoint)
            SetPointY(0, c[kReleaseLevel]);
        SetPointY(4, c[kReleaseLevel]);
        break;
    case kAmplitudeStart:
        SetPointY(0, c[kAmplitudeStart]);
        chainFrom(kDelay);
        break;
    default:
        break;
    }
    if (mAllowCurveEdition)
    {
        switch (inRole)
        {
        case kAttack:
        case kPeak:
            OnSegmentChanged(0);
            OnSegmentChanged(1);
            break;
        case kDecay:
        case kSustain:
        case kDecayCurve:
            OnSegmentChanged(1);
            OnSegmentChanged(2);
            break;
        case kRelease:
        case kReleaseCurve:
        case kReleaseLevel:
            OnSegmentChanged(2);
            break;
        case kDelay:
        case kAttackCurve:
        case kInitialPeak:
            OnSegmentChanged(0);
            break;
        default:
            break;
        }
    }
    repaint();
}

// ---- Layout and status ----

void ADSREnvelope::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    mSustainWidth = w * mSustainSize / static_cast<float>(GetStageCount());
    const float scaledSize = mPointSize * GetScale();
    for (auto& point : mPoints)
        point->setSize(static_cast<int>(scaledSize), static_cast<int>(scaledSize));
    for (size_t k = 0; k < kRoleCount; ++k)
    {
        if (IsBound(k))
            UpdateCachedValue(k);
        else
            mCachedValues[k] = k == kPeak ? h - scaledSize / 2.0f : (mBipolar && IsLevel(k) ? h / 2.0f : 0.0f);
        ApplyCachedValue(k, false);
    }
    SetPointX(0, 0.0f);
    MarkChanged();
}

void ADSREnvelope::MarkChanged()
{
    mVerticesDirty = true;
    if (mFeedbackType != 3)
    {
        PublishOpenGLSnapshot();
        TriggerOpenGLRepaint();
    }
    repaint();
}

void ADSREnvelope::enablementChanged()
{
    SmartComponent::enablementChanged();
    MarkChanged();
}

void ADSREnvelope::SetStatus(int inStatus)
{
    mStatus = inStatus;
    if (inStatus >= 1 && inStatus <= 3)
        toFront(false);
    else if (inStatus == 0)
        toBack();
    if (inStatus == 3 && isVisible())
        EmitLastPointPosition();
    for (auto& point : mPoints)
    {
        point->setVisible(inStatus == 3);
        point->setEnabled(inStatus == 3);
    }
    if (!mHasStartPoint)
    {
        // Without a start point, point 0 stays out of reach in every status.
        mPoints[0]->setVisible(false);
        mPoints[0]->setEnabled(false);
    }
    if (!mHasDelay)
        mPoints[1]->setVisible(false);
    MarkChanged();
}

void ADSREnvelope::EmitLastPointPosition()
{
    const DraggablePoint& last = *mPoints[4];
    const juce::Component* parent = getParentComponent();
    const double position = last.getX() > 0 && parent != nullptr && parent->getWidth() > 0
                                ? static_cast<double>(last.getX() + last.getWidth()) / parent->getWidth()
                                : 0.3;
    mLastPointPositionSignal(position);
}

float ADSREnvelope::GetLastPointPosition() const
{
    const DraggablePoint& last = *mPoints[4];
    const juce::Component* parent = getParentComponent();
    if ((mStatus != 2 && mStatus != 3) || !isVisible() || last.getX() <= 0 || parent == nullptr ||
        parent->getWidth() <= 0)
        return 0.0f;
    return static_cast<float>(last.getX() + last.getWidth()) / static_cast<float>(parent->getWidth());
}

DraggablePoint* ADSREnvelope::GetPoint(int inIndex)
{
    return inIndex >= 1 && inIndex <= 4 ? mPoints[static_cast<size_t>(inIndex)].get() : nullptr;
}

bool ADSREnvelope::hitTest(int inX, int inY)
{
    if (mStatus != 3)
        return false;
    for (const auto& point : mPoints)
        if (point->getBounds().contains(inX, inY))
            return true;
    if (mAllowCurveEdition)
        for (const BendableSegment* segment : mSegments)
            if (segment != nullptr && segment->getBounds().contains(inX, inY))
                return true;
    return false;
}

// ---- Curve ----

float ADSREnvelope::CurveY(float inFromY, float inToY, float inBend, float inT)
{
    if (inBend == 0.0f)
        return inFromY + (inToY - inFromY) * inT;
    if (inBend >= 1000.0f || inBend <= -1000.0f)
        return inBend > 0.0f ? inFromY : inToY;
    const float y = inBend < 0.0f
                        ? inFromY + (inToY - inFromY) * std::expm1(inBend * inT) / std::expm1(inBend)
                        : inToY + (inFromY - inToY) * std::expm1(-inBend * (1.0f - inT)) / std::expm1(-inBend);
    return std::clamp(y, std::min(inFromY, inToY), std::max(inFromY, inToY));
}

juce::Point<int> ADSREnvelope::CentreOf(size_t inPoint) const
{
    return mPoints[inPoint]->GetCentre();
}

float ADSREnvelope::BendOf(size_t inPoint) const
{
    const auto& c = mCachedValues;
    switch (inPoint)
    {
    case 2:
        return IsBound(kAttackCurve) ? c[kAttackCurve] : 0.0f;
    case 3:
        return IsBound(kDecayCurve) ? c[kDecayCurve] : mFakeDecayReleaseCurve;
    case 4:
        if (IsBound(kReleaseCurve))
            return c[kReleaseCurve];
        return mFakeReleaseCurve != 0.0f ? mFakeReleaseCurve : mFakeDecayReleaseCurve;
    default:
        return 0.0f;
    }
}

template <class Sink> std::optional<juce::Point<float>> ADSREnvelope::TraceCurve(float inOffsetX, Sink&& inSink) const
{
    const auto& c = mCachedValues;
    const auto phase = c[kFeedbackPhase] == kUncomputed ? 0 : static_cast<int>(c[kFeedbackPhase]);
    const bool hasMarker = phase >= 1 && phase <= 5;
    const size_t end = hasMarker ? kPhaseEnds[static_cast<size_t>(phase)][1] : 0;
    const size_t start = hasMarker ? kPhaseEnds[static_cast<size_t>(phase)][0] : 0;
    const bool levelMode = IsBound(kFeedbackValue);
    const float level = static_cast<float>(getHeight()) - (c[kFeedbackValue] == kUncomputed ? 0.0f : c[kFeedbackValue]);
    const float line = mSustainStyle == kSustainLine ? mSustainWidth : 0.0f;

    float ex = static_cast<float>(CentreOf(0).x) + inOffsetX;
    float ey = static_cast<float>(CentreOf(0).y);
    inSink(ex, ey);
    float crossingX = static_cast<float>(CentreOf(end).x);
    const auto lineTo = [&](float inX, float inY)
    {
        ex = inX;
        ey = inY;
        inSink(inX, inY);
    };
    for (size_t j = 1; j <= 4; ++j)
    {
        const juce::Point<float> target = CentreOf(j).toFloat();
        const float k = BendOf(j);
        if (j == 4 && mSustainStyle == kSustainLine)
            lineTo(static_cast<float>(CentreOf(3).x) + line + inOffsetX, static_cast<float>(CentreOf(3).y));
        const float dx = target.x - ex;
        if (k == 0.0f || dx <= 0.0f)
        {
            lineTo(target.x + inOffsetX, target.y);
            continue;
        }
        const float fromX = ex;
        const float fromY = ey;
        const float lc = std::clamp(level, std::min(fromY, target.y), std::max(fromY, target.y));
        float previous = fromY;
        const auto n = static_cast<int>(dx);
        for (int i = 1; i <= n; ++i)
        {
            const float y = CurveY(fromY, target.y, k, static_cast<float>(i) / dx);
            if (hasMarker && j == end && ((previous <= lc && lc < y) || (y <= lc && lc < previous)))
                crossingX = fromX + static_cast<float>(i);
            previous = y;
            lineTo(fromX + inOffsetX + static_cast<float>(i), y);
        }
    }
    if (!hasMarker)
        return std::nullopt;
    if (phase == 4)
        crossingX = static_cast<float>(CentreOf(3).x);
    const juce::Point<float> a = CentreOf(start).toFloat();
    const juce::Point<float> b = CentreOf(end).toFloat();
    const float off = end == 4 && mSustainStyle == kSustainLine ? mSustainWidth : 0.0f;
    const float k = BendOf(end);
    if (!levelMode)
    {
        const float pos = c[kFeedbackPhasePosition] == kUncomputed ? 0.0f : c[kFeedbackPhasePosition];
        const float x = a.x + off + ((b.x - a.x) - off) * pos;
        const float y = k == 0.0f ? a.y + pos * (b.y - a.y) : a.y + (b.y - a.y) * std::expm1(pos * k) / std::expm1(k);
        return juce::Point<float>(x, y);
    }
    if (k != 0.0f)
        return juce::Point<float>(crossingX, level);
    // A flat stage has no single x for a level: the marker waits at the stage's end.
    if (b.y == a.y)
        return juce::Point<float>(b.x, level);
    return juce::Point<float>(a.x + off + ((b.x - a.x) - off) * (level - a.y) / (b.y - a.y), level);
}

juce::Path ADSREnvelope::BuildCurvePath(std::optional<juce::Point<float>>& outMarker) const
{
    juce::Path path;
    bool first = true;
    outMarker = TraceCurve(0.0f,
                           [&](float inX, float inY)
                           {
                               if (first)
                                   path.startNewSubPath(inX, inY);
                               else
                                   path.lineTo(inX, inY);
                               first = false;
                           });
    return path;
}

// ---- Software drawing ----

juce::Colour ADSREnvelope::BackgroundColour() const
{
    const ADrawable* drawable = GetCurrentDrawable();
    return (drawable != nullptr ? drawable : static_cast<const ADrawable*>(this))->GetBackground().GetColour();
}

juce::Colour ADSREnvelope::ForegroundColour() const
{
    const ADrawable* drawable = GetCurrentDrawable();
    return (drawable != nullptr ? drawable : static_cast<const ADrawable*>(this))->GetForeground().GetColour();
}

bool ADSREnvelope::UsesDisabledColour() const
{
    return !isEnabled() && GetDisableColour().getAlpha() != 0;
}

void ADSREnvelope::paint(juce::Graphics& ioGraphics)
{
    // The grid's frame is inset by one pixel on each side: a widget narrower or lower than that draws nothing.
    if (mFeedbackType != 3 || getWidth() < 2 || getHeight() < 2)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float hs = h / static_cast<float>(std::max(1, mReferenceHeight));
    const juce::Colour foreground = ForegroundColour();
    ioGraphics.fillAll(BackgroundColour());

    const uint64_t n = DrawnGridCount(mHorizontalGrid, w - 2.0f);
    for (uint64_t k = 0; k <= n; ++k)
    {
        ioGraphics.setColour(ScaleAlpha(mGridColour, GridColumnWeight(n, k)));
        const float x = static_cast<float>(k) * (w - 2.0f) / static_cast<float>(n) + 1.0f;
        ioGraphics.drawRect(x, 1.0f, 2.0f, h - 2.0f, 1.0f);
    }
    ioGraphics.setColour(ScaleAlpha(mGridColour, 0.35f));
    const uint64_t m = DrawnGridCount(mVerticalGrid, h - 2.0f);
    for (uint64_t j = 1; j < m; ++j)
        ioGraphics.drawRect(1.0f, static_cast<float>(j) * (h - 2.0f) / static_cast<float>(m) + 1.0f, w - 2.0f, 2.0f,
                            1.0f);

    juce::Colour curve = mDefaultColour;
    if (UsesDisabledColour())
        curve = GetDisableColour();
    else if (mStatus == 3)
        curve = foreground;
    else if (mStatus == 2)
        curve = mHighlightColour.withAlpha(uint8_t{0x99});
    else if (mStatus == 1)
        curve = foreground.withAlpha(uint8_t{0x4C});

    std::optional<juce::Point<float>> marker;
    const juce::Path path = BuildCurvePath(marker);

    if (mFillBelow && mStatus >= 1 && mStatus <= 3)
    {
        juce::Path area(path);
        area.lineTo(static_cast<float>(CentreOf(4).x), h);
        area.lineTo(0.0f, h);
        area.closeSubPath();
        const float alpha = mPrettyAlpha ? mPrettyAlphaAmount : (mStatus == 3 ? 0.1f : 0.2f);
        const juce::Colour fill = (mStatus == 2 ? mHighlightColour : foreground).withAlpha(AlphaByte(alpha));
        if (mPrettyAlpha)
            ioGraphics.setGradientFill(
                juce::ColourGradient(fill, 0.0f, 0.0f, fill.withAlpha(uint8_t{0}), 0.0f, 0.9f * h, false));
        else
            ioGraphics.setColour(fill);
        ioGraphics.fillPath(area);
    }

    if (mStatus == 3 && mDrawGlow)
        CSingleton<ALookAndFeel>::GetInstance().StrokePathWithGlow(ioGraphics, path, curve, mLineThickness * hs,
                                                                   32.0f * hs);
    else
    {
        ioGraphics.setColour(curve);
        ioGraphics.strokePath(
            path, juce::PathStrokeType(mLineThickness * hs, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    if (marker.has_value())
    {
        juce::Colour colour = ScaleAlpha(foreground, 0.4f);
        if (mStatus == 3)
            colour = foreground;
        else if (mStatus == 2)
            colour = ScaleAlpha(mHighlightColour, 0.4f);
        const float d = hs * mFeedbackPointSize;
        ioGraphics.setColour(colour);
        ioGraphics.fillEllipse(marker->x - d / 2.0f, marker->y - d / 2.0f, d, d);
    }
}

// ---- OpenGL drawing ----

float ADSREnvelope::GetFeedbackWidthPixels(float inScale) const
{
    return mFeedbackWidth < 0.0f ? static_cast<float>(getWidth()) * 0.25f : mFeedbackWidth * inScale;
}

void ADSREnvelope::PublishOpenGLSnapshot()
{
    GLSnapshot& s = mBuilding;
    const float scale = GetScale();
    const float ox = scale * 0.5f * mLineThickness;
    const auto h = static_cast<float>(getHeight());
    s.mVertices.clear();
    const auto marker = TraceCurve(ox,
                                   [&](float inX, float inY)
                                   {
                                       s.mVertices.push_back(inX);
                                       s.mVertices.push_back(h - inY);
                                   });
    const auto phase =
        mCachedValues[kFeedbackPhase] == kUncomputed ? -1 : static_cast<int>(mCachedValues[kFeedbackPhase]);
    s.mFeedbackMarker = {};
    if (marker.has_value())
        s.mFeedbackMarker = *marker;
    else if (phase == 0)
        s.mFeedbackMarker = CentreOf(0).toFloat();
    s.mVertexCount = static_cast<int>(s.mVertices.size() / 2);
    s.mVertices.insert(s.mVertices.end(), kVertexPadding, 0.0f);
    if (const juce::Component* parent = getParentComponent(); parent != nullptr)
        s.mBoundsInParent = getBoundsInParent().toFloat();
    else
        s.mBoundsInParent = getLocalBounds().toFloat();
    s.mBackground = BackgroundColour();
    s.mGrid = mGridColour;
    s.mCurve = UsesDisabledColour() ? GetDisableColour() : ForegroundColour();
    s.mFeedback = mFeedbackColour;
    s.mColumns = mHorizontalGrid;
    s.mRows = mVerticalGrid;
    s.mScale = scale;
    s.mLineThickness = mLineThickness;
    s.mFeedbackWidth = GetFeedbackWidthPixels(scale);
    s.mDrawGlow = mDrawGlow;
    s.mFeedbackType = mFeedbackType;
    {
        const std::lock_guard<std::mutex> lock(mSnapshotMutex);
        std::swap(mPending, mBuilding);
        mHasPending = true;
    }
    mVerticesDirty = false;
}

ADSREnvelope::GLSnapshot ADSREnvelope::GetPublishedSnapshot() const
{
    const std::lock_guard<std::mutex> lock(mSnapshotMutex);
    return mPending;
}

void ADSREnvelope::RenderOpenGLWithinParentContext()
{
    if (mFeedbackType == 3)
        return;
    {
        const std::lock_guard<std::mutex> lock(mSnapshotMutex);
        if (mHasPending)
        {
            // Three snapshots go round, so neither side allocates once their buffers have grown.
            std::swap(mRendered, mPending);
            mHasPending = false;
        }
    }
    const GLSnapshot& s = mRendered;
    VelmoraContext* context = GetContext();
    if (context == nullptr || s.mVertexCount == 0)
        return;
    const auto& gl = GL();
    const float w = s.mBoundsInParent.getWidth();
    const float h = s.mBoundsInParent.getHeight();
    const float t = s.mScale * s.mLineThickness;
    gl.MatrixMode(juce::gl::GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(0.0, w, 0.0, h, -10.0, 10.0);
    gl.Color4f(s.mBackground.getFloatRed(), s.mBackground.getFloatGreen(), s.mBackground.getFloatBlue(),
               s.mBackground.getFloatAlpha());
    gl.Rectf(0.0f, 0.0f, w, h);
    if (s.mGrid.getAlpha() != 0)
    {
        const uint64_t columns = DrawnGridCount(s.mColumns, w);
        for (uint64_t k = 0; k <= columns; ++k)
        {
            const juce::Colour colour = ScaleAlpha(s.mGrid, GridColumnWeight(columns, k));
            gl.Color4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha());
            const float x = static_cast<float>(k) * w / static_cast<float>(columns);
            gl.Rectf(x, 0.0f, x + 2.0f, h);
        }
        const juce::Colour row = ScaleAlpha(s.mGrid, 0.35f);
        gl.Color4f(row.getFloatRed(), row.getFloatGreen(), row.getFloatBlue(), row.getFloatAlpha());
        const uint64_t rows = DrawnGridCount(s.mRows, h);
        for (uint64_t j = 1; j < rows; ++j)
        {
            const float y = static_cast<float>(j) * h / static_cast<float>(rows);
            gl.Rectf(0.0f, y, w, y + 2.0f);
        }
    }
    const auto now = std::chrono::steady_clock::now();
    mShaderTime +=
        static_cast<float>(std::chrono::duration_cast<std::chrono::microseconds>(now - mLastRenderTime).count()) *
        0.000001f;
    mLastRenderTime = now;
    FunctionTraceLook look;
    look.mTime = mShaderTime;
    look.mThickness = t;
    look.mGlowSize = s.mDrawGlow ? 6.0f * s.mScale : 0.0f;
    look.mColour = s.mCurve;
    look.mCurveFeedback = look.mFillFeedback = true;
    look.mFeedbackWidth = s.mFeedbackWidth;
    look.mFeedbackX0 = look.mFeedbackX1 = s.mFeedbackMarker.x;
    look.mFeedbackColour = s.mFeedback;
    look.mFeedbackType = s.mFeedbackType == 3 ? 0 : s.mFeedbackType;
    look.mMarginBottom = 1.0f;
    DrawFunctionTrace(*context, s.mVertices, s.mVertexCount, static_cast<int>(std::ceil(std::max(t, look.mGlowSize))),
                      s.mBoundsInParent, look);
}

// ---- Editing ----

void ADSREnvelope::PointPressed(DraggablePoint& /*ioPoint*/, int inIndex, juce::Point<int> /*inCentre*/,
                                const juce::MouseEvent& /*inEvent*/)
{
    if (inIndex == 0 && !mHasStartPoint)
        return;
    if (IsBound(kEditedPoint))
    {
        const int e = inIndex + (mHasStartPoint ? 1 : 0) - 1;
        SetParamValue(kEditedPoint, false, static_cast<float>(e) / static_cast<float>(GetStageCount()));
        if (auto* signal = GetDiscreteSignal())
            (*signal)(e);
    }
    if (inIndex > 0)
        mDragAnchorX = static_cast<float>(CentreOf(static_cast<size_t>(inIndex - 1)).x);
    EndPointGesture();
    mPointDragging = true;
}

void ADSREnvelope::PointDragged(DraggablePoint& /*ioPoint*/, int inIndex, juce::Point<int> inCentre,
                                const juce::MouseEvent& inEvent)
{
    if (inIndex < 0 || inIndex > 4 || (inIndex == 0 && !mHasStartPoint))
        return;
    const auto i = static_cast<size_t>(inIndex);
    const bool linked = mShiftDragEnable && inEvent.mods.isShiftDown();
    const int w = getWidth();
    const auto h = static_cast<float>(getHeight());
    const auto n = static_cast<float>(GetStageCount());
    const float span = static_cast<float>(w) - mSustainWidth;
    const auto cx = [this](size_t inPoint) { return CentreOf(inPoint).x; };

    int newX = 0;
    if (i >= 1)
    {
        const int hi = !linked && i <= 3 ? cx(i + 1) : w;
        newX = inCentre.x >= hi ? hi : std::max(inCentre.x, cx(i - 1));
        if (linked)
        {
            const int s = static_cast<int>(span / n);
            int lo = 0;
            int up = 0;
            switch (i)
            {
            case 1:
                lo = cx(2) - s;
                up = s;
                break;
            case 2:
                lo = cx(3) - s;
                up = cx(1) + s;
                break;
            case 3:
                lo = cx(4) - s;
                up = cx(2) + s;
                break;
            default:
                lo = cx(3);
                up = cx(3) + s;
                break;
            }
            lo = std::clamp(lo, 0, w);
            up = std::clamp(up, 0, w);
            newX = newX >= up ? up : std::max(newX, lo);
        }
    }

    static constexpr std::array<size_t, 5> kMain{kRoleCount, kDelay, kAttack, kDecay, kRelease};
    static constexpr std::array<size_t, 5> kSecond{kRoleCount, kAttack, kDecay, kRelease, kRoleCount};
    const float line = mSustainStyle == kSustainLine ? mSustainWidth : 0.0f;
    const float mainOff = i == 4 ? line : 0.0f;
    const float secondOff = i == 3 ? line : 0.0f;
    const auto fraction = [&](float inPixels)
    { return span > 0.0f ? std::clamp(inPixels * n / span, 0.0f, 1.0f) : 0.0f; };
    float main = fraction((static_cast<float>(newX) - mDragAnchorX) - mainOff);
    float second = 0.0f;
    if (linked)
    {
        const int next = i <= 3 ? cx(i + 1) : w;
        second = fraction(static_cast<float>(next - newX) - secondOff);
    }

    mDraggedPointX =
        static_cast<int>(static_cast<float>(w) * 0.25f * main + (i >= 1 ? static_cast<float>(cx(i - 1)) : 0.0f));
    mDraggedPointIndex = inIndex;
    mLastDragEvent = std::make_unique<juce::MouseEvent>(inEvent);

    if (mUsingRates)
    {
        main = 1.0f - main;
        second = 1.0f - second;
    }
    const auto d = static_cast<float>(mPoints[i]->getHeight());
    const float a = mBipolar ? d : d / 2.0f;
    const float b = mBipolar ? d / 2.0f : 0.0f;
    const float level =
        h - a != 0.0f ? std::clamp(((h - static_cast<float>(inCentre.y)) - b) / (h - a), 0.0f, 1.0f) : 0.0f;
    if (mLinearTime && i >= 1)
    {
        main = FromReal(kMain[i], ToReal(kMain[i], 1.0f) * main);
        if (linked && kSecond[i] != kRoleCount)
            second = FromReal(kSecond[i], ToReal(kSecond[i], 1.0f) * second);
    }

    // A linked drag writes the following stage quietly and places the dragged point itself; a plain
    // one lets the change come back.
    const auto writeStage = [&](size_t inMain, size_t inSecond)
    {
        if (linked)
        {
            SetParamValue(inSecond, false, second);
            UpdateCachedValue(inSecond);
        }
        SetParamValue(inMain, !linked, main);
        if (linked)
        {
            UpdateCachedValue(inMain);
            ApplyCachedValue(inMain, true);
        }
    };
    switch (i)
    {
    case 0:
        if (IsBound(kAmplitudeStart))
        {
            SetParamValue(kAmplitudeStart, true, level);
            Tell(kAmplitudeStart);
        }
        break;
    case 1:
        if (IsBound(kDelay))
        {
            if (linked)
            {
                SetParamValue(kAttack, false, second);
                UpdateCachedValue(kAttack);
            }
            SetParamValue(kDelay, !linked, main);
            if (linked)
            {
                UpdateCachedValue(kDelay);
                SetPointX(1, static_cast<float>(static_cast<int>(mCachedValues[kDelay])));
                if (mAllowCurveEdition)
                    OnSegmentChanged(0);
                repaint();
            }
            Tell(kDelay);
            if (linked)
                Tell(kAttack);
        }
        if (IsBound(kInitialPeak))
        {
            SetParamValue(kInitialPeak, true, level);
            Tell(kInitialPeak);
        }
        break;
    case 2:
        writeStage(kAttack, kDecay);
        Tell(kAttack);
        if (linked)
            Tell(kDecay);
        if (IsBound(kPeak))
        {
            SetParamValue(kPeak, true, level);
            Tell(kPeak);
        }
        break;
    case 3:
        writeStage(kDecay, kRelease);
        SetParamValue(kSustain, true, level);
        Tell(kDecay);
        if (linked)
            Tell(kRelease);
        Tell(kSustain);
        break;
    default:
        SetParamValue(kRelease, true, main);
        Tell(kRelease);
        if (IsBound(kReleaseLevel))
        {
            SetParamValue(kReleaseLevel, true, level);
            Tell(kReleaseLevel);
        }
        break;
    }
    MarkChanged();
    const auto listeners = GetListeners();
    for (DeclarativeUI::ISmartComponentListener* listener : listeners)
        listener->onSmartComponentMouseDrag(this, inEvent);
}

void ADSREnvelope::PointReleased(DraggablePoint& /*ioPoint*/, int inIndex, juce::Point<int> /*inCentre*/,
                                 const juce::MouseEvent& inEvent)
{
    EndPointGesture();
    mPointDragging = false;
    if (inIndex <= 0)
        return;
    const auto listeners = GetListeners();
    for (DeclarativeUI::ISmartComponentListener* listener : listeners)
        listener->onSmartComponentMouseUp(this, inEvent);
}

int ADSREnvelope::GetPointScreenY(int inPointIndex)
{
    if (inPointIndex > 2)
        return getHeight();
    const DraggablePoint& point = *mPoints[static_cast<size_t>(std::max(inPointIndex, 0) + 1)];
    return point.getY() + point.getWidth() / 2;
}

float ADSREnvelope::GetMaxBend()
{
    for (size_t role : {kAttackCurve, kDecayCurve, kReleaseCurve})
        if (IParameterController* controller = ControllerOf(role))
            return controller->GetPotardMapping().GetMax();
    return 0.95f;
}

void ADSREnvelope::CommitSegmentBend(int inSegmentIndex)
{
    if (inSegmentIndex < 0 || inSegmentIndex > 2 || mSegments[static_cast<size_t>(inSegmentIndex)] == nullptr)
        return;
    const size_t role = kAttackCurve + static_cast<size_t>(inSegmentIndex);
    SetParamValue(role, true, FromReal(role, mSegments[static_cast<size_t>(inSegmentIndex)]->GetBend()));
}

void ADSREnvelope::OnSegmentDragged(BendableSegment& ioSegment, int inIndex, juce::Point<int> /*inPosition*/,
                                    const juce::MouseEvent& inEvent)
{
    ioSegment.DragBend(IsPopupMenuClick(inEvent.mods), BendableSegment::DragOffsetOf(inEvent));
    CommitSegmentBend(inIndex);
}

void ADSREnvelope::OnSegmentPressed(BendableSegment& ioSegment, int /*inIndex*/, juce::Point<int> /*inPosition*/,
                                    const juce::MouseEvent& inEvent)
{
    ioSegment.SetLastDragOffset(BendableSegment::DragOffsetOf(inEvent));
}

void ADSREnvelope::OnSegmentChanged(int inSegmentIndex)
{
    if (inSegmentIndex < 0 || inSegmentIndex > 2)
        return;
    BendableSegment* segment = mSegments[static_cast<size_t>(inSegmentIndex)];
    if (segment == nullptr)
        return;
    const float maxBend = GetMaxBend();
    const float cached = mCachedValues[kAttackCurve + static_cast<size_t>(inSegmentIndex)];
    const float bend = cached == kUncomputed ? 0.0f : std::clamp(cached, -maxBend, maxBend);
    segment->SetBend(bend);
    const juce::Point<int> a = CentreOf(static_cast<size_t>(inSegmentIndex) + 1);
    const juce::Point<int> b = CentreOf(static_cast<size_t>(inSegmentIndex) + 2);
    const int xm = a.x + (b.x - a.x) / 2;
    const float ym = b.x == a.x ? (static_cast<float>(a.y) + static_cast<float>(b.y)) / 2.0f
                                : CurveY(static_cast<float>(a.y), static_cast<float>(b.y), bend,
                                         static_cast<float>(xm - a.x) / static_cast<float>(b.x - a.x));
    segment->setCentrePosition(xm, static_cast<int>(ym));
    if (getWidth() > 0 && getHeight() > 0)
        segment->UpdateRelativePosition();
}

// ---- Attribute map ----

const AttributesMap& ADSREnvelope::GetAttributesMap() const
{
    static const AttributesMap sMap = [this]
    {
        AttributesMap map("adsrenvelope", SmartComponent::GetAttributesMap());
        map.Def(
            "index", AttributeType::Int, int32_t(0),
            [](const AttributesHolder& inHolder)
            { return AttributeValue(static_cast<int32_t>(AttributesMap::Cast<ADSREnvelope>(inHolder).GetIndex())); },
            [](AttributesHolder& ioHolder, const AttributeValue& inValue)
            { AttributesMap::Cast<ADSREnvelope>(ioHolder).SetIndex(AttributeCast<int32_t>(inValue)); });
        ADSREnvelopeAttributes::Rows().EnterInto(map);
        return map;
    }();
    return sMap;
}

} // namespace Velmora::JuceVelmoraLib
