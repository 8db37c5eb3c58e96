#include "jucevelmoralib/src/widgets/waveform/TimeRuler.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/waveform/TimeGraduation.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <cmath>
#include <regex>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/TimeRuler.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

TimeRuler::DisplayLookup& DisplayLookupFunction()
{
    static TimeRuler::DisplayLookup sLookup;
    return sLookup;
}

int Truncate(float inValue)
{
    return std::isfinite(inValue) ? static_cast<int>(std::clamp(inValue, -2.0e9f, 2.0e9f)) : 0;
}

} // namespace

TimeRuler::DisplayLookup TimeRuler::SetDisplayLookup(DisplayLookup inLookup)
{
    return std::exchange(DisplayLookupFunction(), std::move(inLookup));
}

std::optional<juce::Rectangle<int>> TimeRuler::FindDisplay(juce::Point<int> inScreenPoint)
{
    if (const auto& lookup = DisplayLookupFunction())
        return lookup(inScreenPoint);
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        if (display.totalArea.contains(inScreenPoint))
            return display.totalArea;
    return std::nullopt;
}

const DeclarativeUI::SlotRow<TimeRuler> TimeRuler::kSlots[] = {
    {"AutoZoom", &TimeRuler::AutoZoomSlot},         {"ResetZoom", &TimeRuler::ResetZoomSlot},
    {"NewZoom", &TimeRuler::NewZoomSlot},           {"SetMaxValue", &TimeRuler::SetMaxValueSlot},
    {"SetMaxValueInt", &TimeRuler::SetMaxValueInt},
};

TimeRuler::TimeRuler(const std::string& inName, float inMaximumTime, int inRulerHeight, float inDefaultZoom)
    : SmartComponent(inName),
      mMaxTime(inMaximumTime),
      mRulerHeight(inRulerHeight),
      mDefaultZoom(std::max(1.0f, inDefaultZoom)),
      mSteps(DefaultGraduationSteps())
{
    using namespace DeclarativeUI;
    RegisterSignal("AutoZoomReset", e_void_void, &mAutoZoomResetSignal);
    RegisterSignal("ZoomChanged", e_void_double_double, &mZoomChanged);
    DeclarativeUI::RegisterSlots(*this, kSlots);
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

// ---- Slots ----

void TimeRuler::AutoZoomSlot(double inValue)
{
    AutoZoom(inValue);
}

void TimeRuler::ResetZoomSlot()
{
    ResetZoom(0.0f);
}

void TimeRuler::NewZoomSlot(double inVisible, double inStart)
{
    NewZoom(inVisible, inStart);
}

void TimeRuler::SetMaxValueSlot(double inValue)
{
    SetMaxValue(inValue);
}

void TimeRuler::SetMaxValueInt(int inValue)
{
    SetMaxValue(inValue);
}

TimeRuler::~TimeRuler() = default;

std::unique_ptr<TimeRuler> TimeRuler::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    if (!reader.Has("max_time"))
        VELMORA_THROW_FILE("Time Ruler - undefined max time value");
    if (!reader.Has("ruler_height"))
        VELMORA_THROW_FILE("Time Ruler - undefined ruler height");
    if (reader.Has("max-zoom-factor") && reader.Has("min-time-interval"))
        VELMORA_THROW_FILE("TimeRuler '" + inName + "': " + "max-zoom-factor" + " and " + "min-time-interval" +
                           " are mutually exclusive.");
    // std::stof of the text: one that is not a number throws its std::invalid_argument.
    const float maximumTime =
        CNumber<float>::Sto(xml_tools::ValueOf(XMLUtils::RequireAttribute("max_time", &inNode, reader.GetStyle())));
    auto ruler = std::make_unique<TimeRuler>(inName, maximumTime, Truncate(reader.Number("ruler_height", 0.0f)),
                                             reader.Number("default_zoom", 1.0f));
    ReadTimeRulerFlags(*ruler, inNode, ioShared);
    // Below 1 the clamp of every zoom would give the maximum itself: a zoom that shows less than all.
    if (reader.Has("max-zoom-factor"))
        ruler->mMaxZoom = std::max(1, Truncate(reader.Number("max-zoom-factor", 256.0f)));
    if (reader.Has("min-time-interval"))
    {
        ruler->mMinTimeInterval = reader.Number("min-time-interval", -1.0f);
        if (ruler->mMinTimeInterval > 0.0f)
            ruler->mMaxZoom = std::max(1, Truncate(ruler->mMaxTime / ruler->mMinTimeInterval));
    }
    ruler->mDisplayMouse = reader.StrictFlag("display-mouse", true);
    ruler->SetSpecificZoomLevels(reader.Text("specific-zoom-levels"));
    return ruler;
}

void ReadTimeRulerFlags(TimeRuler& ioRuler, const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    if (reader.Has("zoom_reset"))
    {
        ioRuler.mZoomReset = reader.StrictFlag("zoom_reset", false);
        ioRuler.mAutoZoomReset = reader.StrictFlag("auto_zoom_reset", false);
    }
    ioRuler.mTrackpadScroll = reader.StrictFlag("trackpad-scroll", false);
    ioRuler.mTrackpadZoom = reader.StrictFlag("trackpad-zoom", false);
}

void TimeRuler::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared)
{
    const juce::Colour text = GetTextColour();
    mMarkerTextColour =
        AColour::GetOptionalColourAttribute("marker-text-color", inNode, inStyle, ioShared).value_or(text);
    mMarkerLineColour =
        AColour::GetOptionalColourAttribute("marker-line-color", inNode, inStyle, ioShared).value_or(text);
}

void TimeRuler::SetSpecificZoomLevels(const std::string& inText)
{
    static const std::regex sList(R"(([0-9]+(\.[0-9]+)?,\s*)*([0-9]+(\.[0-9]+)?))");
    if (inText.empty() || !std::regex_match(inText, sList))
        return;
    mSteps.clear();
    size_t start = 0;
    while (start <= inText.size())
    {
        const size_t comma = inText.find(',', start);
        // The pattern above admits only plain decimals, read in the classic notation.
        mSteps.push_back(
            WholeNumber<float>::Parse(std::string_view(inText).substr(start, comma - start), "zoom level"));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

int TimeRuler::GetBandHeight() const
{
    return Truncate(static_cast<float>(getHeight()) * mBandRatio);
}

void TimeRuler::EmitZoomChanged()
{
    if (mEmitting)
        return;
    mEmitting = true;
    const double width = getWidth();
    mZoomChanged(1.0 / static_cast<double>(mZoom), width > 0.0 ? static_cast<double>(-Offset()) / width : 0.0);
    mEmitting = false;
}

void TimeRuler::SetOffset(int inOffset)
{
    setTopLeftPosition(inOffset, getY());
}

void TimeRuler::ApplyZoom(float inZoom)
{
    float zoom = std::max(inZoom, 1.0f);
    zoom = std::min(zoom, static_cast<float>(mMaxZoom));
    if (!std::isfinite(zoom))
        zoom = 1.0f;
    mZoom = zoom;
    const int width = Truncate(static_cast<float>(mViewWidth) * zoom);
    const int candidate = -Truncate(static_cast<float>(width) * mAnchorFraction - static_cast<float>(mAnchorPosition));
    const int offset = std::max(mViewWidth - width, std::min(candidate, 0));
    mZooming = true;
    setSize(width, getHeight());
    setBounds(offset, getY(), width, getHeight());
    mZooming = false;
}

void TimeRuler::ResetZoom(float inZoom)
{
    ApplyZoom(inZoom > 0.0f ? inZoom : mDefaultZoom);
    SetOffset(0);
    mAnchorFraction = 0.0f;
    mAnchorPosition = 0;
    EmitZoomChanged();
}

void TimeRuler::AutoZoom(double inValue)
{
    if (inValue == 0.0 || std::isnan(inValue))
    {
        ResetZoom(0.0f);
        return;
    }
    ResetZoom(1.0f / static_cast<float>(inValue * static_cast<double>(1.05f)));
}

void TimeRuler::NewZoom(double inVisible, double inStart)
{
    ApplyZoom(std::min(static_cast<float>(mMaxZoom), std::max(1.0f, 1.0f / static_cast<float>(inVisible))));
    SetOffset(0);
    mAnchorFraction = 0.0f;
    mAnchorPosition = 0;
    const int d = Truncate(static_cast<float>(getWidth()) * -static_cast<float>(inStart));
    SetOffset(std::max(mViewWidth - getWidth(), std::min(d, 0)));
    mAnchorPosition += d;
    repaint();
}

void TimeRuler::SetMaxValue(double inValue)
{
    mMaxTime = static_cast<float>(inValue);
    if (mMinTimeInterval > 0.0f)
    {
        mMaxZoom = std::max(1, Truncate(mMaxTime / mMinTimeInterval));
        if (static_cast<float>(mMaxZoom) < mZoom)
            ApplyZoom(mZoom);
    }
    repaint();
}

std::optional<juce::Point<int>> TimeRuler::PointerOf(const juce::MouseEvent& inEvent, juce::Point<float> inPosition,
                                                     bool inPress) const
{
    const auto display = FindDisplay(inEvent.getMouseDownScreenPosition());
    if (!display)
        return std::nullopt;
    const juce::Point<int> screen = localPointToGlobal(inPosition).roundToInt();
    if (mDisplayMouse)
        return juce::Point<int>{screen.x, juce::roundToInt(inPosition.y)};
    juce::ignoreUnused(inPress);
    return juce::Point<int>{std::clamp(screen.x - display->getX(), 0, display->getWidth()), screen.y};
}

void TimeRuler::mouseDown(const juce::MouseEvent& inEvent)
{
    if (juce::roundToInt(inEvent.position.y) >= GetBandHeight())
        return;
    mPressedInBand = true;
    const int x = juce::roundToInt(inEvent.position.x);
    mAnchorFraction = getWidth() > 0 ? static_cast<float>(x) / static_cast<float>(getWidth()) : 0.0f;
    mAnchorPosition = x + Offset();
    const auto pointer = PointerOf(inEvent, inEvent.position, true);
    if (!pointer)
        return;
    mLastX = pointer->x;
    mLastY = pointer->y;
    if (!mDisplayMouse)
        inEvent.source.enableUnboundedMouseMovement(true, false);
}

void TimeRuler::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!mPressedInBand)
        return;
    const auto pointer = PointerOf(inEvent, inEvent.position, false);
    if (!pointer)
        return;
    const int dx = pointer->x - mLastX;
    const int dy = pointer->y - mLastY;
    mLastX = pointer->x;
    if (std::abs(dx) > std::abs(dy))
    {
        SetOffset(std::max(mViewWidth - getWidth(), std::min(Offset() + dx, 0)));
        mAnchorPosition += dx;
        mLastY = pointer->y;
        mDragging = true;
        EmitZoomChanged();
        return;
    }
    if (!mDragging && std::abs(dy) < GetBandHeight() / 2)
    {
        EmitZoomChanged();
        return;
    }
    const int step = mDragging ? dy : 0;
    ApplyZoom(mZoom * (1.0f + 0.01f * static_cast<float>(step)));
    mLastY = pointer->y;
    mDragging = true;
    EmitZoomChanged();
}

void TimeRuler::mouseUp(const juce::MouseEvent& inEvent)
{
    mPressedInBand = false;
    mDragging = false;
    if (!mDisplayMouse)
        WarpMouseCursor(inEvent, {}, false);
}

void TimeRuler::mouseDoubleClick(const juce::MouseEvent& /*inEvent*/)
{
    if (!mZoomReset)
        return;
    if (mAutoZoomReset)
        mAutoZoomResetSignal();
    else
        ResetZoom(0.0f);
    EmitZoomChanged();
}

void TimeRuler::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    if (mTrackpadScroll)
    {
        const int d = Truncate(inWheel.deltaX * 300.0f);
        SetOffset(std::max(mViewWidth - getWidth(), std::min(Offset() + d, 0)));
        mAnchorPosition += d;
        EmitZoomChanged();
    }
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove(inEvent.getEventRelativeTo(parent), inWheel);
}

void TimeRuler::mouseMagnify(const juce::MouseEvent& inEvent, float inScale)
{
    if (mTrackpadZoom)
    {
        const float x = inEvent.position.x;
        mAnchorFraction = getWidth() > 0 ? x / static_cast<float>(getWidth()) : 0.0f;
        mAnchorPosition = Truncate(x) + Offset();
        ApplyZoom(mZoom * inScale);
        EmitZoomChanged();
    }
    if (auto* parent = getParentComponent())
        parent->mouseMagnify(inEvent.getEventRelativeTo(parent), inScale);
}

void TimeRuler::InitAfterBuild()
{
    mBandRatio = getHeight() > 0 ? static_cast<float>(mRulerHeight) / static_cast<float>(getHeight()) : 1.0f;
    mViewWidth = mLastWidth = getWidth();
    mLastHeight = getHeight();
    ResetZoom(0.0f);
}

void TimeRuler::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    EmitZoomChanged();
}

void TimeRuler::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const int width = getWidth();
    const int height = getHeight();
    if (height == mLastHeight && (mZooming || width == mLastWidth))
    {
        mLastWidth = width;
        return;
    }
    mAnchorPosition =
        mViewWidth > 0 ? static_cast<int32_t>(static_cast<int64_t>(mAnchorPosition) * width / mViewWidth) : 0;
    mLastHeight = height;
    mLastWidth = width;
    mViewWidth = width;
    ApplyZoom(mZoom);
}

void TimeRuler::PaintBand(juce::Graphics& ioGraphics)
{
    ioGraphics.setColour(GetBackground().GetColour());
    ioGraphics.fillRect(0, 0, getWidth(), GetBandHeight());
}

void TimeRuler::PaintBackground(juce::Graphics& ioGraphics)
{
    PaintBand(ioGraphics);
    PaintTimeGraduation(ioGraphics);
}

void TimeRuler::PaintTimeGraduation(juce::Graphics& ioGraphics)
{
    if (mMaxTime == 0.0f)
        return;
    const juce::Font font = GetTextPart().GetScaledFont();
    ioGraphics.setFont(font);
    GraduationInput input;
    input.mSteps = mSteps;
    input.mPixelsPerUnit = static_cast<float>(getWidth()) / mMaxTime;
    input.mLabelWidth = GraduationLabelWidth(font, mMaxTime);
    input.mFontHeight = font.getHeight();
    input.mHeight = GetBandHeight();
    const GraduationSteps steps = ChooseGraduationSteps(mSteps, input.mPixelsPerUnit, input.mLabelWidth);
    const auto clip = ioGraphics.getClipBounds();
    std::tie(input.mFirst, input.mLast) = TimeRulerCandidateRange(mMaxTime, input.mPixelsPerUnit, input.mLabelWidth,
                                                                  steps.mMajor, clip.getX(), clip.getWidth());
    DrawGraduationTicks(ioGraphics, ComputeGraduationTicks(input), mMarkerTextColour, mMarkerLineColour);
}

} // namespace Velmora::JuceVelmoraLib
