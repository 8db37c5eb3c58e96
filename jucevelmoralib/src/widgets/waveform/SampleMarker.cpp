#include "jucevelmoralib/src/widgets/waveform/SampleMarker.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/waveform/SampleMarker.cpp"

namespace Velmora::JuceVelmoraLib {

const std::array<const char*, SampleMarker::kRoleCount>& SampleMarker::RoleNames()
{
    static const std::array<const char*, kRoleCount> sNames{"Sample Start", "Sample End",    "Loop Start", "Loop End",
                                                            "Loop Active",  "Tune Position", "Feedback"};
    return sNames;
}

const DeclarativeUI::SlotRow<SampleMarker> SampleMarker::kSlots[] = {
    {"DeactivateConstraints", &SampleMarker::DeactivateConstraints},
    {"ActivateConstraints", &SampleMarker::ActivateConstraints},
    {"MarkerChanged", &SampleMarker::MarkerChanged},
    {"TrimStartHover", &SampleMarker::TrimStartHover},
    {"TrimEndHover", &SampleMarker::TrimEndHover},
    {"LoopStartHover", &SampleMarker::LoopStartHover},
    {"LoopEndHover", &SampleMarker::LoopEndHover},
    {"NoHover", &SampleMarker::NoHover},
    {"LockUpdate", &SampleMarker::LockUpdate},
    {"SampleLength", &SampleMarker::SetSampleLength},
    {"SampleLengthAndSR", &SampleMarker::SetSampleLengthAndRate},
    {"SendOptimalZoom", &SampleMarker::SendOptimalZoom},
    {"NewZoom", &SampleMarker::NewZoom},
};

SampleMarker::SampleMarker(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                           const std::vector<uint32_t>& inParamIds, const std::vector<std::string>& inParamNames)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this)
{
    using namespace DeclarativeUI;
    mRoles.fill(-1);
    mMarkerColours.fill(juce::Colour(0xFFFFFFFFu));
    for (size_t i = 0; i < inParamNames.size() && i < inParamIds.size(); ++i)
        for (size_t role = 0; role < kRoleCount; ++role)
            if (inParamNames[i] == RoleNames()[role])
                mRoles[role] = static_cast<int32_t>(i);
    RegisterSignal("OptimalZoom", e_void_double_double, &mOptimalZoom);
    RegisterSlots(*this, kSlots);
    SetRendersOpenGL(true);
}

namespace {

// The plain rows; the minimum loop width is cut to whole samples and the marker colours are
// declared for the map with their own setters.
const AttributeTable<SampleMarker>& SampleMarkerRows()
{
    using M = SampleMarker;
    using Shape = M::LoopShape;
    constexpr AttributeRowFlags kKeep = AttributeRowFlags::KeepWhenAbsent;
    // Any text but "full" draws the half shape.
    const AttributeTextParser<Shape> shape{[](const std::string& inText, const std::string&, std::string_view)
                                           { return inText == "full" ? Shape::kFull : Shape::kHalf; }};
    static const AttributeTable<M> table{
        {"min-loop-w-in-ms", &M::mMinLoopMs, AttributeParse::Number, 1.0f},
        {"marker-height-ratio", &M::mHeightRatio, AttributeParse::Number, 0.15f},
        {"sample-marker-color", &M::mSampleMarkerColour, AttributeParse::Colour, juce::Colour(0xFFFFFFFFu), kKeep},
        {"loop-marker-color", &M::mLoopMarkerColour, AttributeParse::Colour, juce::Colour(0xFFFFFFFFu), kKeep},
        {"fill-outside-markers", &M::mFillOutsideMarkers, AttributeParse::Flag, true},
        {"hide-loop-markers-when-unactive", &M::mHideLoopWhenInactive, AttributeParse::Flag, false},
        {"marker-hover-color", &M::mHoverColour, AttributeParse::Colour, juce::Colour(0x00FFFFFFu), kKeep},
        {"preserve-loop-size", &M::mPreserveLoopSize, AttributeParse::Flag, false},
        {"with-bottom-line", &M::mWithBottomLine, AttributeParse::Flag, false},
        {"loop-fill-color", &M::mLoopFillColour, AttributeParse::Colour, juce::Colour(0x00FFFFFFu), kKeep},
        {"loop-markers-shape", &M::mLoopShape, shape, Shape::kHalf},
    };
    return table;
}

} // namespace

// ---- Slots ----

void SampleMarker::DeactivateConstraints()
{
    mConstraintsOff = true;
}

void SampleMarker::ActivateConstraints()
{
    mConstraintsOff = false;
}

void SampleMarker::MarkerChanged(int inId, float inValue)
{
    ApplyMarkerValue(static_cast<uint32_t>(inId), false, inValue);
    RequestRepaint();
}

void SampleMarker::Hover(Marker inMarker)
{
    mHovered = inMarker;
    RequestRepaint();
}

void SampleMarker::TrimStartHover()
{
    Hover(kTrimStart);
}

void SampleMarker::TrimEndHover()
{
    Hover(kTrimEnd);
}

void SampleMarker::LoopStartHover()
{
    Hover(kLoopStart);
}

void SampleMarker::LoopEndHover()
{
    Hover(kLoopEnd);
}

void SampleMarker::NoHover()
{
    Hover(kNone);
}

void SampleMarker::LockUpdate(int inOn)
{
    mUpdateLock = inOn != 0;
}

std::unique_ptr<SampleMarker> SampleMarker::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    if (params.mParamIds.empty())
        VELMORA_THROW_FILE("Missing parameters for component '" + inName + "' ");
    const WidgetAttributeReader reader(inNode, ioShared);
    if (reader.Has("min-loop-w") && reader.Has("min-loop-w-in-ms"))
        VELMORA_THROW_FILE(std::string("[SampleMarker] Attributes") + "min-loop-w" + " and " + "min-loop-w-in-ms" +
                           " are exclusive for component " + inName);
    auto marker = std::make_unique<SampleMarker>(inName, ioShared.GetParameterControllerGenerator(), params.mParamIds,
                                                 params.mParamNames);
    marker->mMinLoopSamples = static_cast<int32_t>(reader.Number("min-loop-w", 0.0f));
    SampleMarkerRows().Read(reader, *marker);
    marker->mMarkerColours = {marker->mSampleMarkerColour, marker->mSampleMarkerColour, marker->mLoopMarkerColour,
                              marker->mLoopMarkerColour};
    return marker;
}

const SampleMarker::AttributesMap& SampleMarker::GetAttributesMap() const
{
    static const AttributesMap sMap = [this]
    {
        AttributesMap map("samplemarker", SmartComponent::GetAttributesMap());
        using Getter = juce::Colour (*)(const SampleMarker&);
        using Setter = void (*)(SampleMarker&, juce::Colour);
        const auto define = [&map](std::string_view inName, juce::Colour inDefault, Getter inGet, Setter inSet)
        {
            map.Def(
                inName, AttributeType::Colour, inDefault,
                [inGet](const AttributesHolder& inHolder)
                { return AttributeValue(inGet(AttributesMap::Cast<SampleMarker>(inHolder))); },
                [inSet](AttributesHolder& ioHolder, const AttributeValue& inValue)
                { inSet(AttributesMap::Cast<SampleMarker>(ioHolder), static_cast<juce::Colour>(inValue)); });
        };
        define(
            "sample-marker-color", juce::Colour(0xFFFFFFFFu),
            [](const SampleMarker& inMarker) { return inMarker.mSampleMarkerColour; },
            [](SampleMarker& ioMarker, juce::Colour inColour)
            {
                ioMarker.mSampleMarkerColour = inColour;
                ioMarker.mMarkerColours[kTrimStart] = ioMarker.mMarkerColours[kTrimEnd] = inColour;
                ioMarker.RequestRepaint();
            });
        define(
            "loop-marker-color", juce::Colour(0xFFFFFFFFu),
            [](const SampleMarker& inMarker) { return inMarker.mLoopMarkerColour; },
            [](SampleMarker& ioMarker, juce::Colour inColour)
            {
                ioMarker.mLoopMarkerColour = inColour;
                ioMarker.mMarkerColours[kLoopStart] = ioMarker.mMarkerColours[kLoopEnd] = inColour;
                ioMarker.RequestRepaint();
            });
        define(
            "marker-hover-color", juce::Colour(0x00FFFFFFu),
            [](const SampleMarker& inMarker) { return inMarker.mHoverColour; },
            [](SampleMarker& ioMarker, juce::Colour inColour)
            {
                ioMarker.mHoverColour = inColour;
                ioMarker.RequestRepaint();
            });
        define(
            "loop-fill-color", juce::Colour(0x00FFFFFFu),
            [](const SampleMarker& inMarker) { return inMarker.mLoopFillColour; },
            [](SampleMarker& ioMarker, juce::Colour inColour)
            {
                ioMarker.mLoopFillColour = inColour;
                ioMarker.RequestRepaint();
            });
        return map;
    }();
    return sMap;
}

void SampleMarker::RequestRepaint()
{
    TriggerOpenGLRepaint();
}

float SampleMarker::XOf(float inValue) const
{
    return (inValue - mZoomStart) * mDrawWidth / mZoomWidth + mMargin;
}

float SampleMarker::ValueOf(float inX) const
{
    return (inX - mMargin) * mZoomWidth / mDrawWidth + mZoomStart;
}

void SampleMarker::SetHovered(int32_t inMarker)
{
    mHovered = inMarker;
    RequestRepaint();
}

void SampleMarker::GetMargin(float& outMargin, float /*inWidth*/, float /*inHeight*/)
{
    outMargin = 0.0f;
}

float SampleMarker::ClampPosition(float inValue)
{
    return std::clamp(inValue, 0.0f, 1.0f);
}

void SampleMarker::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    GetMargin(mMargin, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    mDrawWidth = static_cast<float>(getWidth()) - 2.0f * mMargin;
    RebuildAllMarkerShapes();
}

void SampleMarker::RebuildMarkerShape(int32_t inMarker)
{
    const float x = XOf(mPositions[static_cast<size_t>(inMarker)]);
    const auto height = static_cast<float>(getHeight());
    const float h = height * mHeightRatio;
    const float tip = mLoopShape == LoopShape::kFull ? height - h / 2.0f : height;
    Triangle& shape = mShapes[static_cast<size_t>(inMarker)];
    switch (inMarker)
    {
    case kTrimStart:
        shape = {{{x, h}, {x + h, h / 2.0f}, {x, 0.0f}}};
        break;
    case kTrimEnd:
        shape = {{{x, h}, {x - h, h / 2.0f}, {x, 0.0f}}};
        break;
    case kLoopStart:
        shape = {{{x, height - h}, {x, height}, {x + h, tip}}};
        break;
    default:
        shape = {{{x, height - h}, {x, height}, {x - h, tip}}};
        break;
    }
}

void SampleMarker::RebuildAllMarkerShapes()
{
    for (int32_t marker = kTrimStart; marker <= kLoopEnd; ++marker)
        RebuildMarkerShape(marker);
    RequestRepaint();
}

int32_t SampleMarker::FindMarkerAt(float inX, float inY) const
{
    const bool hidden = LoopMarkersHidden();
    const auto inside = [&](const Triangle& inShape)
    {
        const juce::Point<float> v0 = inShape[2] - inShape[0];
        const juce::Point<float> v1 = inShape[1] - inShape[0];
        const juce::Point<float> v2 = juce::Point<float>{inX, inY} - inShape[0];
        const float d00 = v0.getDotProduct(v0), d01 = v0.getDotProduct(v1), d11 = v1.getDotProduct(v1);
        const float d20 = v2.getDotProduct(v0), d21 = v2.getDotProduct(v1);
        const float denominator = d00 * d11 - d01 * d01;
        if (denominator == 0.0f)
            return false;
        const float u = (d11 * d20 - d01 * d21) / denominator;
        const float v = (d00 * d21 - d01 * d20) / denominator;
        return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
    };
    int32_t candidate = kNone;
    for (int32_t marker = kTrimStart; marker <= kLoopEnd && candidate == kNone; ++marker)
        if ((marker < kLoopStart || !hidden) && inside(mShapes[static_cast<size_t>(marker)]))
            candidate = marker;
    const auto height = static_cast<float>(getHeight());
    if (candidate == kNone)
    {
        const bool top = hidden || inY <= height / 2.0f;
        for (const int32_t marker :
             top ? std::array<int32_t, 2>{kTrimStart, kTrimEnd} : std::array<int32_t, 2>{kLoopStart, kLoopEnd})
            if (std::abs(XOf(mPositions[static_cast<size_t>(marker)]) - inX) < height * mHeightRatio)
            {
                candidate = marker;
                break;
            }
    }
    const float x0 = XOf(mPositions[kTrimStart]);
    if (candidate == kTrimStart && x0 == 0.0f && XOf(mPositions[kTrimEnd]) <= x0 + 1.5f)
        return kTrimEnd;
    if (candidate == kLoopStart)
    {
        const float loopStart = XOf(mPositions[kLoopStart]);
        if (loopStart + 1.5f < XOf(mPositions[kLoopEnd]) || x0 + 1.5f < loopStart)
            return kLoopStart;
        return kLoopEnd;
    }
    return candidate;
}

void SampleMarker::WriteRole(Role inRole, float inValue, bool inNotify)
{
    const uint32_t id = GetParamIdFromIdx(mRoles[inRole]);
    if (id == kNoParamId || GetParamIdxFromId(id) < 0)
        return;
    GetParamController(id).SetValue(inNotify, inValue);
}

void SampleMarker::Push(Role inRole, float inValue)
{
    mPositions[inRole] = inValue;
    RebuildMarkerShape(static_cast<int32_t>(inRole));
    WriteRole(inRole, inValue);
}

int32_t SampleMarker::RoleOfIndex(int32_t inIndex) const
{
    for (size_t role = 0; role < kRoleCount; ++role)
        if (mRoles[role] == inIndex)
            return static_cast<int32_t>(role);
    return -1;
}

void SampleMarker::DragTo(float inX)
{
    if (mHovered < kTrimStart || mHovered > kLoopEnd)
        return;
    const float p = ClampPosition(ValueOf(inX));
    const float d = mMinDistance;
    float& s = mPositions[kTrimStart];
    float& e = mPositions[kTrimEnd];
    float& ls = mPositions[kLoopStart];
    float& le = mPositions[kLoopEnd];
    const auto pushLoop = [&](Role inRole, float inValue)
    {
        Push(inRole, inValue);
        mLoopPushedWhileInactive = !mLoopActive;
    };
    float value = 0.0f;
    switch (mHovered)
    {
    case kTrimStart:
        value = std::min({e - d, 1.0f, p});
        if (mRoles[kRoleLoopStart] >= 0 && value > ls)
            pushLoop(kRoleLoopStart, value);
        if (mRoles[kRoleLoopEnd] >= 0 && value + d > le)
            pushLoop(kRoleLoopEnd, value + d);
        if (mPreserveLoopSize)
            Push(kRoleLoopEnd, std::min(ls + mPreservedLoopSize, e));
        break;
    case kTrimEnd:
        value = p < s + d ? std::max(0.0f, s + d) : std::min(1.0f, p);
        if (mRoles[kRoleLoopStart] >= 0 && value - d < ls)
            pushLoop(kRoleLoopStart, value - d);
        if (mRoles[kRoleLoopEnd] >= 0 && value < le)
            pushLoop(kRoleLoopEnd, value);
        break;
    case kLoopStart:
    {
        const float l = std::max(s, p);
        if (mPreserveLoopSize)
            Push(kRoleLoopEnd, std::min(l + mPreservedLoopSize, e));
        value = std::min(std::max(0.0f, le - d), l);
        break;
    }
    default:
        value = std::max(std::min(ls + d, 1.0f), std::min(e, p));
        break;
    }
    Push(static_cast<Role>(mHovered), value);
    mPreservedLoopSize = std::max(le - ls, d);
    RequestRepaint();
}

void SampleMarker::ApplyMarkerValue(uint32_t inParamId, bool inForcedWrite, float inValue)
{
    const int32_t index = GetParamIdxFromId(inParamId);
    if (index < 0 || mConstraintsOff)
        return;
    const int32_t role = RoleOfIndex(index);
    const float d = mMinDistance;
    float& s = mPositions[kTrimStart];
    float& e = mPositions[kTrimEnd];
    float& ls = mPositions[kLoopStart];
    float& le = mPositions[kLoopEnd];
    float value = inValue;
    switch (role)
    {
    case kRoleTrimStart:
        value = inValue < 0.0f ? 0.0f : std::min(std::max(e - d, 0.0f), inValue);
        if (value > ls)
            Push(kRoleLoopStart, value);
        if (value > le)
            Push(kRoleLoopEnd, value);
        s = value;
        break;
    case kRoleTrimEnd:
    {
        const float lower = std::min(s + d, 1.0f);
        value = inValue < lower ? lower : std::min(1.0f, inValue);
        if (value < le)
            Push(kRoleLoopEnd, value);
        if (value < ls)
            Push(kRoleLoopStart, value);
        e = value;
        break;
    }
    case kRoleLoopStart:
        value = std::max(std::min(le - d, inValue), s);
        ls = value;
        break;
    case kRoleLoopEnd:
        value = std::min(std::max(ls + d, inValue), e);
        le = value;
        break;
    default:
        return;
    }
    RebuildMarkerShape(role);
    if (inForcedWrite || value != inValue)
        WriteRole(static_cast<Role>(role), value);
    RequestRepaint();
}

void SampleMarker::UpdateFromParam(uint32_t inParamId)
{
    const int32_t index = GetParamIdxFromId(inParamId);
    if (index < 0)
        return;
    const float value = GetParamController(inParamId).GetValue();
    switch (RoleOfIndex(index))
    {
    case kRoleLoopActive:
    {
        const bool wasActive = mLoopActive;
        mLoopActive = value > 0.0f;
        if (mLoopActive && !wasActive && mHideLoopWhenInactive && mLoopPushedWhileInactive)
        {
            WriteRole(kRoleLoopStart, mPositions[kTrimStart], true);
            WriteRole(kRoleLoopEnd, mPositions[kTrimEnd], true);
            mLoopPushedWhileInactive = false;
        }
        RequestRepaint();
        return;
    }
    case kRoleFeedback:
        mFeedbackPosition = value;
        RequestRepaint();
        return;
    case kRoleTunePosition:
        mTunePosition = value;
        RequestRepaint();
        return;
    default:
        break;
    }
    for (size_t role = kRoleTrimStart; role <= kRoleLoopEnd; ++role)
        if (mRoles[role] >= 0)
        {
            const uint32_t id = GetParamIdFromIdx(mRoles[role]);
            if (id != kNoParamId)
                mPositions[role] = GetParamController(id).GetValue();
        }
    for (int32_t marker = kTrimStart; marker <= kLoopEnd; ++marker)
        RebuildMarkerShape(marker);
    if (mUpdateLock)
        return;
    mUpdateLock = true;
    ApplyMarkerValue(inParamId, false, value);
    mUpdateLock = false;
    mPreservedLoopSize = std::max(mPositions[kLoopEnd] - mPositions[kLoopStart], mMinDistance);
    RequestRepaint();
}

void SampleMarker::NewZoom(double inWidth, double inStart)
{
    mZoomStart = static_cast<float>(inStart);
    mZoomWidth = static_cast<float>(inWidth);
    OnZoomChanged();
    RebuildAllMarkerShapes();
}

void SampleMarker::SetSampleLength(int inFrames)
{
    mMinDistance =
        inFrames < 1 ? 0.0f : std::min(static_cast<float>(mMinLoopSamples) / static_cast<float>(inFrames), 1.0f);
}

void SampleMarker::SetSampleLengthAndRate(double inFrames, double inSampleRate)
{
    mMinDistance =
        inFrames < 1.0
            ? 0.0f
            : std::min(static_cast<float>(inSampleRate * 0.001 * static_cast<double>(mMinLoopMs) / inFrames), 1.0f);
}

void SampleMarker::SendOptimalZoom()
{
    mOptimalZoom(static_cast<double>(mPositions[kTrimEnd] - mPositions[kTrimStart]),
                 static_cast<double>(mPositions[kTrimStart]));
}

bool SampleMarker::hitTest(int inX, int inY)
{
    bool self = true;
    bool children = true;
    getInterceptsMouseClicks(self, children);
    if (!self && !AChildTakesTheClick(*this, inX, inY))
        return false;
    const int32_t marker = FindMarkerAt(static_cast<float>(inX), static_cast<float>(inY));
    return marker >= kTrimStart && marker <= kLoopEnd;
}

void SampleMarker::mouseMove(const juce::MouseEvent& inEvent)
{
    mHovered = FindMarkerAt(inEvent.position.x, inEvent.position.y);
    setMouseCursor(mHovered < kNone ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    RequestRepaint();
}

void SampleMarker::mouseExit(const juce::MouseEvent& /*inEvent*/)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mHovered = kNone;
    RequestRepaint();
}

void SampleMarker::mouseDrag(const juce::MouseEvent& inEvent)
{
    DragTo(inEvent.position.x);
}

void SampleMarker::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDoubleClick(inEvent);
    if (mHovered < kTrimStart || mHovered > kLoopEnd || mRoles[static_cast<size_t>(mHovered)] < 0)
        return;
    const uint32_t id = GetParamIdFromIdx(mRoles[static_cast<size_t>(mHovered)]);
    if (id != kNoParamId)
        ApplyMarkerValue(id, true, GetParamController(id).GetDefaultValue());
}

void SampleMarker::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    const auto& gl = GL();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    gl.Ortho(0.0, w, h, 0.0, -1.0, 1.0);
    BeforeRender(w, h);
    const auto fill = [&](float inX1, float inY1, float inX2, float inY2, juce::Colour inColour)
    {
        OpenGLGraphicalUtility::FillRect(
            juce::Rectangle<float>::leftTopRightBottom(std::min(inX1, inX2), std::min(inY1, inY2), std::max(inX1, inX2),
                                                       std::max(inY1, inY2)),
            inColour);
    };
    const float xs = XOf(mPositions[kTrimStart]);
    const float xe = XOf(mPositions[kTrimEnd]);
    if (mFillOutsideMarkers)
    {
        juce::Colour shade = GetBackground().GetColour();
        if (shade == juce::Colour(0x00FFFFFFu))
            shade = juce::Colour(0xD3D3D3u).withAlpha(static_cast<uint8_t>(0x33));
        fill(0.0f, 0.0f, xs, h, shade);
        fill(xe, 0.0f, w, h, shade);
    }
    const VelmoraContext* context = GetContext();
    const float displayScale = context != nullptr && context->mRenderScale > 0.0f ? context->mRenderScale : 1.0f;
    const float lineWidth = std::max(1.0f / displayScale, 2.0f * GetScale());
    const float m = lineWidth / 2.0f;
    const bool loopShown = mLoopActive || !mHideLoopWhenInactive;
    const float xls = XOf(mPositions[kLoopStart]);
    const float xle = XOf(mPositions[kLoopEnd]);
    if (loopShown && mLoopFillColour != juce::Colour(0x00FFFFFFu) && !(xle < 0.0f || xls > w))
        fill(xls, 0.0f, xle, h, mLoopFillColour);
    std::array<juce::Colour, 4> colours{};
    for (int32_t marker = kTrimStart; marker <= kLoopEnd; ++marker)
    {
        juce::Colour colour = mMarkerColours[static_cast<size_t>(marker)];
        if (marker == mHovered)
            colour = mHoverColour != juce::Colour(0x00FFFFFFu) ? mHoverColour
                                                               : colour.interpolatedWith(juce::Colours::white, 0.5f);
        if (marker >= kLoopStart && !mLoopActive)
            colour = colour.withAlpha(static_cast<uint8_t>(0x66));
        colours[static_cast<size_t>(marker)] = colour;
        if (marker >= kLoopStart && !loopShown)
            continue;
        const float x = XOf(mPositions[static_cast<size_t>(marker)]);
        fill(x - m, 0.0f, x + m, h, colour);
        gl.Color4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha());
        gl.Begin(GL_TRIANGLES);
        for (const juce::Point<float>& point : mShapes[static_cast<size_t>(marker)])
            gl.Vertex2f(point.x, point.y);
        gl.End();
    }
    if (mWithBottomLine && !(xe < 0.0f || xs > w))
        fill(xs, h, xe, h - lineWidth, mMarkerColours[kTrimStart]);
    if (mRoles[kRoleTunePosition] >= 0)
    {
        const float x = XOf(mTunePosition);
        fill(x - m, 0.0f, x + m, h, juce::Colours::white.withAlpha(0.4f));
    }
    if (mFeedbackPosition != 0.0f && mFeedbackPosition != 1.0f)
    {
        const float x = XOf(mFeedbackPosition);
        fill(x - m, 0.0f, x + m, h, mMarkerColours[kTrimStart].withAlpha(0.8f));
    }
    AfterRender(w, h);
}

} // namespace Velmora::JuceVelmoraLib
