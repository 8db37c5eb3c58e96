#include "jucevelmoralib/src/widgets/curves/ModulationCurve.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/curves/DirectEditors.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/curves/ModulationCurve.cpp"

namespace Velmora::JuceVelmoraLib {

namespace ModulationCurveDetail {

constexpr float kXMin = -0.055f;
// The window's width is the float just below 1.1, which puts the end handle on its rounded pixel.
constexpr float kXSpan = 1.0999999f;
constexpr float kYMax = 1.1f;
constexpr float kYSpan = 1.2f;
constexpr float kSpringTolerance = 0.0001f;

} // namespace ModulationCurveDetail
using namespace ModulationCurveDetail;

std::unique_ptr<ModulationCurve> ModulationCurve::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    DirectEditing::RequireParamCount(params, 4, "ModulationCurve", inName);
    const WidgetAttributeReader read(inNode, ioShared);
    const juce::Colour none(0x00000000u);
    // One by one, so that the first faulty colour in this order is the one reported.
    const juce::Colour line = read.Colour("line-color").value_or(none);
    const juce::Colour background = read.Colour("background-color").value_or(none);
    const juce::Colour arrow = read.Colour("arrow-color").value_or(none);
    auto curve = std::make_unique<ModulationCurve>(inName, ioShared.GetParameterControllerGenerator(), params.mParamIds,
                                                   line, background, arrow);
    DeclarativeUI::RegisterParamTooltip(curve.get(), curve.get(), ioShared.mParamTooltipListener, params);
    return curve;
}

ModulationCurve::ModulationCurve(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                 const std::vector<uint32_t>& inParamIds, juce::Colour inLine,
                                 juce::Colour inBackground, juce::Colour inArrow)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      mParamIds(inParamIds),
      mLineColour(inLine),
      mArrowColour(inArrow),
      mBackgroundColour(inBackground)
{
    SetClickOnMouseDown(true);
    UpdateFromParam(-1);
}

void ModulationCurve::UpdateFromParam(int /*inParamId*/)
{
    mStart = DirectEditing::ValueAt(*this, 0);
    mControl = {DirectEditing::ValueAt(*this, 1), DirectEditing::ValueAt(*this, 2)};
    mEnd = DirectEditing::ValueAt(*this, 3);
    repaint();
}

juce::Point<int> ModulationCurve::ToPixels(juce::Point<float> inCurvePoint) const
{
    // The values are the parameters' as they are: a pixel far off the component stays an int.
    const auto pixel = [](float inPosition)
    {
        constexpr float kLimit = 2147483520.0f; // the largest float below 2^31
        return std::isnan(inPosition) ? 0 : static_cast<int>(std::clamp(inPosition, -kLimit, kLimit));
    };
    return {pixel((inCurvePoint.x - kXMin) * static_cast<float>(getWidth() - 1) / kXSpan + 0.5f),
            pixel((kYMax - inCurvePoint.y) * static_cast<float>(getHeight() - 1) / kYSpan + 0.5f)};
}

juce::Point<float> ModulationCurve::ToCurve(juce::Point<int> inPixel) const
{
    return {kXMin + static_cast<float>(inPixel.x) * kXSpan / static_cast<float>(getWidth()),
            kYMax - static_cast<float>(inPixel.y) * kYSpan / static_cast<float>(getHeight())};
}

std::vector<size_t> ModulationCurve::PositionsOf(int inHandle) const
{
    if (inHandle == 1)
        return {0};
    if (inHandle == 2)
        return {1, 2};
    return {3};
}

void ModulationCurve::FollowPointer(juce::Point<float> inCurvePoint, bool inClamp)
{
    // A drag keeps the handle in the curve space; the press writes the pointer as it is, and the
    // parameter's write keeps it within 0..1.
    const float x = inClamp ? std::clamp(inCurvePoint.x, 0.0f, 1.0f) : inCurvePoint.x;
    const float y = inClamp ? std::clamp(inCurvePoint.y, 0.0f, 1.0f) : inCurvePoint.y;
    if (mGrabbed == 1)
        SetValueOf(mParamIds[0], y, false);
    else if (mGrabbed == 2)
    {
        SetValueOf(mParamIds[1], x, false);
        SetValueOf(mParamIds[2], y, false);
    }
    else
        SetValueOf(mParamIds[3], y, false);
    UpdateFromParam(-1);
}

void ModulationCurve::mouseDown(const juce::MouseEvent& inEvent)
{
    if (DirectEditing::IgnoresMouse(*this))
        return;
    const juce::Point<float> c = ToCurve(inEvent.getPosition());
    const float start = c.x * c.x + (mStart - c.y) * (mStart - c.y);
    const float control = c.getDistanceSquaredFrom(mControl);
    const float end = (1.0f - c.x) * (1.0f - c.x) + (mEnd - c.y) * (mEnd - c.y);
    int handle = 1;
    float best = start;
    if (control < best)
    {
        handle = 2;
        best = control;
    }
    if (end < best)
    {
        handle = 3;
        best = end;
    }
    mGrabbed = best > 0.02f ? -1 : handle;
    if (mGrabbed != -1)
    {
        DirectEditing::BeginEdits(*this, PositionsOf(mGrabbed));
        mPressPosition = c;
        FollowPointer(c, false);
    }
    SmartComponent::mouseDown(inEvent);
}

void ModulationCurve::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (DirectEditing::IgnoresMouse(*this))
        return;
    if (mGrabbed != -1)
        FollowPointer(ToCurve(inEvent.getPosition()), true);
    SmartComponent::mouseDrag(inEvent);
}

void ModulationCurve::mouseUp(const juce::MouseEvent& inEvent)
{
    if (DirectEditing::IgnoresMouse(*this))
        return;
    mPressPosition = {};
    if (mGrabbed != -1)
    {
        DirectEditing::EndEdits(*this, PositionsOf(mGrabbed));
        mGrabbed = -1;
    }
    SmartComponent::mouseUp(inEvent);
}

void ModulationCurve::PaintBackground(juce::Graphics& ioGraphics)
{
    const auto h = static_cast<float>(getHeight());
    ioGraphics.setColour(mBackgroundColour);
    ioGraphics.fillRect(getLocalBounds());
    ioGraphics.setColour(mArrowColour);
    const auto arrow = [&](juce::Point<float> inFrom, juce::Point<float> inTo)
    {
        ioGraphics.drawArrow(juce::Line<float>(ToPixels(inFrom).toFloat(), ToPixels(inTo).toFloat()), 0.01f * h,
                             0.04f * h, 0.08f * h);
    };
    arrow({0.0f, 0.0f}, {0.0f, 1.0f});
    arrow({0.0f, 0.5f}, {1.0f, 0.5f});
    ioGraphics.setColour(mLineColour);
    const float d = 0.04f * h;
    const juce::Point<float> start = ToPixels({0.0f, mStart}).toFloat();
    const juce::Point<float> end = ToPixels({1.0f, mEnd}).toFloat();
    const juce::Point<float> control = ToPixels(mControl).toFloat();
    for (const auto& centre : {start, end, control})
        ioGraphics.fillEllipse(centre.x - d / 2.0f, centre.y - d / 2.0f, d, d);
    juce::Path path;
    path.startNewSubPath(start);
    path.quadraticTo(control, end);
    ioGraphics.strokePath(path,
                          juce::PathStrokeType(0.01f * h, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// ---- Ribbon ----

std::unique_ptr<Ribbon> Ribbon::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                       DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const auto* image = inNode.first_attribute("image");
    xml_tools::CheckRequiredAttribute(image, VELMORA_FILE, __LINE__, "image", "ribbon " + inName);
    const std::string path = ioShared.BasicShared::SubstituteConstants(std::string(xml_tools::ValueOf(*image)));
    const uint32_t id = params.mParamId;
    auto ribbon = std::make_unique<Ribbon>(inName, ioShared.GetParameterControllerGenerator(), id);
    if (!path.empty() && !ribbon->SetImageAttribute("image", path, true))
        VELMORA_THROW_FILE("Can't find image " + path + " for ribbon " + inName);
    return ribbon;
}

Ribbon::Ribbon(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this), mParamId(inParamId)
{
}

Ribbon::~Ribbon()
{
    stopTimer();
}

int Ribbon::ImageWidth() const
{
    int width = 0;
    int height = 0;
    return GetImageSize("image", width, height) ? width : 0;
}

void Ribbon::mouseDown(const juce::MouseEvent& inEvent)
{
    GetParamController(mParamId).BeginEdit();
    mShown = mPressed = true;
    const int w = getWidth();
    mPressX = juce::roundToInt(inEvent.mouseDownPosition.x);
    if (static_cast<float>(mPressX) <= 0.02f * static_cast<float>(w))
        mPressX = 0;
    else if (static_cast<float>(mPressX) >= 0.98f * static_cast<float>(w))
        mPressX = w;
    repaint();
}

void Ribbon::mouseDrag(const juce::MouseEvent& inEvent)
{
    mDragging = true;
    // Below two pixels there is no span to slide over (the value would be 0 / 0).
    if (getWidth() < 2)
        return;
    const auto e = static_cast<float>(getWidth() - 1);
    const float f = std::clamp(inEvent.position.x, 0.0f, e);
    mDragImageX = static_cast<int>(f - static_cast<float>(ImageWidth()) * f / e);
    SetValue((f + e - static_cast<float>(mPressX)) / (2.0f * e), true);
    repaint();
}

void Ribbon::mouseUp(const juce::MouseEvent& /*inEvent*/)
{
    mDragging = mPressed = false;
    mReleasing = true;
    repaint();
    SetValue(0.5f, true);
    GetParamController(mParamId).EndEdit();
    startTimer(1000);
}

void Ribbon::UpdateFromParam(int /*inParamId*/)
{
    mShown = true;
    mReleasing = false;
    const float value = GetParamController(mParamId).GetValue();
    if (!mDragging && !mPressed && std::abs(value - 0.5f) < kSpringTolerance)
    {
        startTimer(1000);
        return;
    }
    repaint();
}

void Ribbon::timerCallback()
{
    stopTimer();
    if (mPressed || std::abs(GetParamController(mParamId).GetValue() - 0.5f) >= kSpringTolerance)
        return;
    mShown = false;
    mPressX = -1;
    repaint();
}

int Ribbon::ImageX()
{
    const int w = ImageWidth();
    if (mDragging)
        return mDragImageX;
    if (mPressed || mReleasing)
    {
        const auto e = static_cast<float>(std::max(getWidth() - 1, 1));
        const float h = std::clamp(static_cast<float>(mPressX), 0.0f, e);
        return static_cast<int>(h - static_cast<float>(w) * h / e);
    }
    return static_cast<int>(static_cast<float>(getWidth() - 1 - w) * GetParamController(mParamId).GetValue());
}

void Ribbon::PaintBackground(juce::Graphics& ioGraphics)
{
    const juce::Image image = GetImage("image");
    if (!mShown || !image.isValid())
        return;
    const int h = getHeight();
    ioGraphics.drawImage(image, ImageX(), 0, h, h, 0, 0, image.getWidth(), image.getHeight());
}

} // namespace Velmora::JuceVelmoraLib
