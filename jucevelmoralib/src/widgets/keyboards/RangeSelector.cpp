#include "jucevelmoralib/src/widgets/keyboards/RangeSelector.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/curves/CurveSmallView.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardSelectorModel.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/RangeSelector.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {
constexpr std::string_view kRangeSelectorSource = VELMORA_LOCATION;

std::string SixDecimals(float inValue)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.6f", static_cast<double>(inValue));
    return text;
}
} // namespace

std::unique_ptr<RangeSelector> RangeSelector::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared)
{
    // The element's own attributes: no style.
    const JuceVelmoraLib::AttributeReader own(&inNode, ioShared, false);
    const auto text = [&](const char* inAttribute) -> std::optional<std::string>
    { return own.Has(inAttribute) ? std::optional<std::string>(own.Text(inAttribute)) : std::nullopt; };
    bool internal = own.Integer("internal", 0) > 0;
    const auto resolve = [&](const std::string& inParam)
    {
        bool flag = internal;
        return ioShared.ResolveParamId(inName, inParam, flag);
    };
    std::vector<uint32_t> ids;
    for (const char* required : {"param-id-start", "param-id-stop"})
    {
        own.Required(required, {}, kRangeSelectorSource, __LINE__);
        ids.push_back(resolve(*text(required)));
    }
    uint32_t splitStop = kNoParamId;
    uint32_t splitStart = kNoParamId;
    if (const auto stop = text("split-param-stop"))
        ids.push_back(splitStop = resolve(*stop));
    if (const auto start = text("split-param-start"))
        ids.push_back(splitStart = resolve(*start));
    auto selector =
        std::make_unique<RangeSelector>(inName, ioShared.GetParameterControllerGenerator(), ids, splitStop, splitStart);
    const float start = selector->ValueOf(0);
    const float stop = selector->ValueOf(1);
    if (!(start >= 0.0f && start <= 1.0f))
        throw CException("Param Value should be normalized " + SixDecimals(start), kRangeSelectorSource, __LINE__);
    if (stop < start)
        throw CException("Value param " + std::to_string(ids[1]) + " is lower than value param " +
                             std::to_string(ids[0]),
                         kRangeSelectorSource, __LINE__);
    if (!(stop <= 1.0f))
        throw CException("Param Value should be normalized " + SixDecimals(stop), kRangeSelectorSource, __LINE__);
    for (const char* image : {"selector-img-path1", "selector-img-path2"})
        if (const auto path = text(image))
        {
            selector->SetImageAttribute(image, *path, false);
            selector->mMarkerImages.emplace_back(image);
        }
    if (const auto* colour = own.Find("selector-color"))
        selector->SetMarkerColour(AColour::GetColourFromAttribute(colour, ioShared));
    return selector;
}

RangeSelector::RangeSelector(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                             const std::vector<uint32_t>& inParamIds, uint32_t inSplitStop, uint32_t inSplitStart)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      mSplitStop(inSplitStop),
      mSplitStart(inSplitStart)
{
}

RangeSelector::~RangeSelector()
{
    if (mChild != nullptr)
        mChild->removeMouseListener(this);
}

float RangeSelector::ValueOf(int inIndex)
{
    return GetParamController(GetParamIdFromIdx(inIndex)).GetValue();
}

void RangeSelector::InitAfterBuild()
{
    const std::string childName = getName().toStdString() + "_Child";
    mChild = GetChild(childName, false);
    if (mChild == nullptr)
        throw CException("Midi Zone should have a keyboard child name " + childName, kRangeSelectorSource, __LINE__);
    mChild->addMouseListener(this, true);
}

void RangeSelector::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    mReferenceWidth = std::max(getWidth(), 1);
}

void RangeSelector::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    mGrabDistance = static_cast<float>(getWidth()) * 10.0f / static_cast<float>(mReferenceWidth);
}

float RangeSelector::ValueToX(float inValue) const
{
    if (mChild == nullptr)
        return 0.0f;
    return static_cast<float>(mChild->getX()) + inValue * static_cast<float>(mChild->getWidth() - 1);
}

void RangeSelector::PaintMarker(juce::Graphics& ioGraphics, std::string_view inImage, float inX, bool inStop)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    if (!inImage.empty())
    {
        // A picture that cannot be had draws nothing, as a picture of no size would.
        const juce::Image image = GetImage(inImage);
        if (!image.isValid())
            return;
        const auto imageWidth = static_cast<float>(image.getWidth());
        const float x = std::clamp(inStop ? inX - imageWidth : inX, 0.0f, std::max(0.0f, width - imageWidth));
        // Pictures are drawn whole, not at the opacity of the shading's colour.
        ioGraphics.setOpacity(1.0f);
        ioGraphics.drawImage(image, juce::Rectangle<float>(x, 0.0f, imageWidth, height));
        return;
    }
    ioGraphics.setColour(mMarkerColour);
    juce::Path triangle;
    triangle.addTriangle(inX - 7.0f, 0.0f, inX + 7.0f, 0.0f, inX, 10.0f);
    ioGraphics.fillPath(triangle);
    if (height > 0.0f)
        ioGraphics.fillRect(juce::Rectangle<float>(inX, 0.0f, 1.0f, height));
}

void RangeSelector::PaintSelectionOverlay(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintSelectionOverlay(ioGraphics);
    if (mChild == nullptr)
        return;
    const float start = std::trunc(ValueToX(ValueOf(0)));
    const float stop = std::trunc(ValueToX(ValueOf(1)));
    ioGraphics.setColour(juce::Colour(0x80555555u));
    ioGraphics.fillRect(juce::Rectangle<float>(0.0f, 0.0f, start, static_cast<float>(getHeight())));
    ioGraphics.fillRect(
        juce::Rectangle<float>(stop, 0.0f, static_cast<float>(getWidth()) - stop, static_cast<float>(getHeight())));
    // With only the second picture given, it marks the start.
    PaintMarker(ioGraphics, mMarkerImages.size() > 0 ? mMarkerImages[0] : std::string(), start, false);
    PaintMarker(ioGraphics, mMarkerImages.size() > 1 ? mMarkerImages[1] : std::string(), stop, true);
}

void RangeSelector::mouseDown(const juce::MouseEvent& inEvent)
{
    // Presses on the child arrive in its coordinates.
    const juce::MouseEvent event = inEvent.getEventRelativeTo(this);
    mDragging = false;
    const RangeGrab grab =
        GrabRangeMarker(event.position.x, event.position.y, ValueToX(ValueOf(0)), ValueToX(ValueOf(1)), mGrabDistance);
    if (grab == RangeGrab::kNone)
        return;
    mGrabbed = GetParamIdFromIdx(grab == RangeGrab::kStart ? 0 : 1);
    mDragging = true;
    if (auto* drawable = dynamic_cast<DeclarativeUI::IDrawableComponent*>(mChild))
        drawable->mDrawingEnabled = false;
}

void RangeSelector::WriteGesture(uint32_t inParamId, float inValue)
{
    DeclarativeUI::IParameterController& controller = GetParamController(inParamId);
    controller.BeginEdit();
    SetValueOf(inParamId, inValue, false);
    controller.EndEdit();
}

void RangeSelector::mouseDrag(const juce::MouseEvent& inEvent)
{
    const juce::MouseEvent event = inEvent.getEventRelativeTo(this);
    if (mDragging && mChild != nullptr)
    {
        const double span = static_cast<double>(mChild->getWidth() - 1);
        const auto v = std::clamp(
            span > 0.0 ? static_cast<float>((static_cast<double>(event.position.x) - mChild->getX()) / span) : 0.0f,
            0.0f, 1.0f);
        const uint32_t start = GetParamIdFromIdx(0);
        const uint32_t stop = GetParamIdFromIdx(1);
        if (mGrabbed == start && ValueOf(1) < v)
            mGrabbed = stop;
        else if (mGrabbed == stop && ValueOf(0) > v)
            mGrabbed = start;
        VLOG_AT("gui", CLog::kNotice, "Drag (", getName().toStdString(), ": val = ", v, " for param ", mGrabbed);
        WriteGesture(mGrabbed, v);
    }
    repaint();
}

void RangeSelector::mouseUp(const juce::MouseEvent&)
{
    mDragging = false;
    if (auto* drawable = dynamic_cast<DeclarativeUI::IDrawableComponent*>(mChild))
        drawable->mDrawingEnabled = true;
}

void RangeSelector::OnParamChanged(uint32_t inParamId)
{
    int target = -1;
    if (mSplitStop != kNoParamId && inParamId == mSplitStop)
        target = 1;
    else if (mSplitStart != kNoParamId && inParamId == mSplitStart)
        target = 0;
    if (target >= 0)
    {
        mGrabbed = GetParamIdFromIdx(target);
        WriteGesture(mGrabbed, GetParamController(inParamId).GetValue());
    }
    repaint();
}

} // namespace Velmora::JuceVelmoraLib
