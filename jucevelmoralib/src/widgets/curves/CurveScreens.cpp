#include "jucevelmoralib/src/widgets/curves/CurveScreens.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/curves/DirectEditors.h"

#include "basictools/CException.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/mapping/MappingFactory.h"

#include <algorithm>
#include <array>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/curves/CurveScreens.cpp"

namespace Velmora::JuceVelmoraLib {

namespace CurveScreensDetail {

constexpr std::array<float, 11> kDrives{1.0f, 1.2f, 1.5f, 1.8f, 2.1f, 2.6f, 3.0f, 3.7f, 4.5f, 5.45f, 6.0f};
// A ruler is read by eye: more ticks than this are noise, and a tiny step would never end.
constexpr size_t kMaxTicks = 1000;
// Values a ruler looks at, drawn or too close to their predecessor to be: a step far smaller than the
// range, or than the float's precision where the sum stops moving, would offer billions of values,
// nearly all of them too close to draw.
constexpr size_t kMaxCandidates = 100'000;

} // namespace CurveScreensDetail
using namespace CurveScreensDetail;

// ---- ReverbScreen ----

std::unique_ptr<ReverbScreen> ReverbScreen::CreateReverbScreen(const rapidxml::xml_node<>& inNode,
                                                               const std::string& inName,
                                                               DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    DirectEditing::RequireParamCount(params, 2, "ReverbScreen", inName);
    const WidgetAttributeReader read(inNode, ioShared);
    auto screen = std::make_unique<ReverbScreen>(inName, read.Colour("color").value_or(juce::Colour(0xFF808080u)),
                                                 ioShared.GetParameterControllerGenerator(), params.mParamIds);
    DeclarativeUI::RegisterParamTooltip(screen.get(), screen.get(), ioShared.mParamTooltipListener, params);
    return screen;
}

ReverbScreen::ReverbScreen(const std::string& inName, juce::Colour inColour,
                           DeclarativeUI::IParameterControllerGenerator* inGenerator,
                           const std::vector<uint32_t>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mParamIds(inParamIds), mColour(inColour)
{
    SetClickOnMouseDown(true);
    UpdateFromParam(0);
}

void ReverbScreen::UpdateFromParam(int /*inParamId*/)
{
    mSizeValue = DirectEditing::ValueAt(*this, 0);
    mFillValue = DirectEditing::ValueAt(*this, 1);
    repaint();
}

ReverbScreen::Box ReverbScreen::ComputeBox() const
{
    const int width = getWidth();
    const int height = getHeight();
    const float d = mSizeValue * 0.5f + 0.5f;
    const auto w = static_cast<int>(static_cast<float>(width) * d);
    const auto h = static_cast<int>(static_cast<float>(height) * d);
    const auto dx = static_cast<int>(w * 0.1);
    const auto dy = static_cast<int>(h * 0.1);
    const int ox = (width - w) / 2;
    const int oy = (height - h) / 2;
    const int fw = w - dx;
    const int fh = h - dy;
    const auto bx = static_cast<int>(static_cast<float>(ox + dx) + 0.1f * static_cast<float>(fw));
    const auto bw = static_cast<int>(0.9f * static_cast<float>(fw));
    const auto bh = static_cast<int>(0.9f * static_cast<float>(fh));
    return {{ox, oy + dy, fw, fh}, {bx, oy, bw, bh}};
}

uint8_t ReverbScreen::FillAlpha() const
{
    const float half = mFillValue * 0.5f;
    if (!(half > 0.0f))
        return 0;
    if (half >= 1.0f)
        return 255;
    return static_cast<uint8_t>(std::lround(mFillValue * 127.5f));
}

void ReverbScreen::PaintBackground(juce::Graphics& ioGraphics)
{
    const Box box = ComputeBox();
    const juce::Rectangle<float> front = box.mFront.toFloat();
    const juce::Rectangle<float> back = box.mBack.toFloat();
    juce::Path path;
    path.addRectangle(front);
    path.addRectangle(back);
    path.addLineSegment({front.getTopLeft(), back.getTopLeft()}, 0.5f);
    path.addLineSegment({front.getTopRight(), back.getTopRight()}, 0.5f);
    path.addLineSegment({front.getBottomLeft(), back.getBottomLeft()}, 0.5f);
    path.addLineSegment({front.getBottomRight(), back.getBottomRight()}, 0.5f);
    ioGraphics.setColour(mColour.withAlpha(FillAlpha()));
    ioGraphics.fillPath(path);
    ioGraphics.setColour(mColour);
    ioGraphics.strokePath(path, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// ---- DistortionScreen ----

std::unique_ptr<DistortionScreen> DistortionScreen::Create(const rapidxml::xml_node<>& inNode,
                                                           const std::string& inName, DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    return std::make_unique<DistortionScreen>(inName, ioShared.GetParameterControllerGenerator(), params.mParamId);
}

DistortionScreen::DistortionScreen(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                   uint32_t inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this)
{
    UpdateFromParam(-1);
}

void DistortionScreen::UpdateFromParam(int /*inParamId*/)
{
    mValue = DirectEditing::ValueAt(*this, 0);
    repaint();
}

void DistortionScreen::LayoutChildren()
{
    const float scale = GetNormalDrawable().GetScale();
    if (scale > 0.0f)
        mThickness = 3.0f * scale;
}

float DistortionScreen::DriveOf(float inValue)
{
    if (!(inValue < 1.0f))
        return 6.0f;
    if (inValue < 0.0f)
        return 1.0f;
    const auto i = static_cast<size_t>(10.0f * inValue);
    const float f = 10.0f * inValue - static_cast<float>(i);
    return kDrives[i] + (kDrives[i + 1] - kDrives[i]) * f;
}

void DistortionScreen::PaintBackground(juce::Graphics& ioGraphics)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float t = mThickness;
    ioGraphics.setColour(GetNormalDrawable().GetBackground().GetColour());
    const float qw = (w - t) / 2.0f;
    const float qh = (h - t) / 2.0f;
    ioGraphics.fillRect(juce::Rectangle<float>(0.0f, 0.0f, qw, qh));
    ioGraphics.fillRect(juce::Rectangle<float>((w + t) / 2.0f, 0.0f, qw, qh));
    ioGraphics.fillRect(juce::Rectangle<float>((w + t) / 2.0f, (h + t) / 2.0f, qw, qh));
    ioGraphics.fillRect(juce::Rectangle<float>(0.0f, (h + t) / 2.0f, qw, qh));
    const float d = DriveOf(mValue);
    const auto a = static_cast<float>(getHeight() - static_cast<int>(t));
    const float half = a * 0.5f;
    ioGraphics.setColour(GetNormalDrawable().GetForeground().GetColour());
    const int n = getWidth();
    if (n < 1)
        return;
    juce::Path path;
    path.startNewSubPath(0.0f, (std::tanh(d) + 1.0f) * half + t);
    for (int i = 1; i < n; ++i)
        path.lineTo(static_cast<float>(i),
                    (std::tanh((1.0f - static_cast<float>(i) * (2.0f / static_cast<float>(n))) * d) + 1.0f) * half + t);
    ioGraphics.strokePath(path, juce::PathStrokeType(t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// ---- GraduationComponent ----

std::unique_ptr<GraduationComponent> GraduationComponent::Create(const rapidxml::xml_node<>& /*inNode*/,
                                                                 const std::string& inName,
                                                                 DeclarativeUI::SShared& /*ioShared*/)
{
    return std::make_unique<GraduationComponent>(inName);
}

GraduationComponent::GraduationComponent(const std::string& inName)
    : SmartComponent(inName), mMapping(MappingTools::CreatePotardMapping(1, -1, 0.0f, 1.0f, 1.0f, 0.5f))
{
}

void GraduationComponent::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* /*inStyle*/,
                                              DeclarativeUI::SShared& ioShared)
{
    if (inNode == nullptr)
        return;
    const WidgetAttributeReader read(*inNode, ioShared);
    const std::string name = getName().toStdString();
    mPadding = read.Integer("padding", 0);
    const bool hasParam = read.Has("param");
    if (hasParam)
    {
        bool internal = read.Flag("internal", false);
        const uint32_t id = ioShared.ResolveParamId(name, read.Text("param"), internal);
        if (auto* generator = ioShared.GetParameterControllerGenerator())
            if (auto controller = generator->CreateParameterController(id, 0, nullptr))
                mMapping = controller->GetPotardMapping();
    }
    // Read in this order before the check, so that a faulty one is reported first, in this order.
    const bool hasType = read.Has("mapping-type");
    const std::string type = hasType ? read.Text("mapping-type") : "linear";
    const bool hasMin = read.Has("mapping-min");
    const float min = read.Number("mapping-min", 0.0f);
    const bool hasMax = read.Has("mapping-max");
    const float max = read.Number("mapping-max", 1.0f);
    if (hasParam && (hasType || hasMin || hasMax))
        VELMORA_THROW_FILE("Graduation component " + name +
                           ": can't define mapping-type, mapping-min or mapping-max if param is defined.");
    if (hasType || hasMin || hasMax)
        mMapping = MappingTools::CreatePotardMappingFromTag(type, -1, min, max);
    if (read.Has("mapping-precision"))
    {
        const int precision = read.Integer("mapping-precision", -1);
        mMapping.SetPrecision(precision, precision);
    }
    mStep = read.Number("graduation-step", 0.1f);
    if (!(mStep > 0.0f))
        VELMORA_THROW_FILE("Graduation component " + name + ": graduation-step must be above 0.");
    mHasSubStep = read.Has("sub-graduation-step");
    mSubStep = read.Number("sub-graduation-step", mSubStep);
    if (mHasSubStep && !(mSubStep > 0.0f))
        VELMORA_THROW_FILE("Graduation component " + name + ": sub-graduation-step must be above 0.");
    mFactor = read.Number("factor", 1.0f);
    mMinDistance = read.Integer("min-distance", 15);
    mSubMinDistance = read.Integer("sub-graduation-min-distance", 5);
    if (read.Has("style"))
    {
        const std::string style = read.Text("style");
        if (style == "bottom-to-top")
            mStyle = Style::BottomToTop;
        else if (style == "top-to-bottom")
            mStyle = Style::TopToBottom;
        else if (style == "left-to-right")
            mStyle = Style::LeftToRight;
        else if (style == "right-to-left")
            mStyle = Style::RightToLeft;
        else
            VELMORA_THROW_FILE("Graduation component " + name + ": unknown style '" + style + "'.");
    }
    mDrawText = read.Flag("draw-text", true);
    mLineWidth = read.Number("graduation-line-width", 8.0f);
    mSubLineWidth = read.Number("sub-graduation-line-width", 6.0f);
    mLineDistance = read.Number("graduation-line-distance", mLineWidth * 0.5f);
    const auto colour = read.Colour("graduation-color");
    mHasColour = colour.has_value();
    if (mHasColour)
        mColour = *colour;
}

void GraduationComponent::InitAfterBuild()
{
    if (!mHasColour)
    {
        mColour = GetNormalDrawable().GetTextPart().GetColour();
        mHasColour = true;
    }
    ComputeGraduations();
}

void GraduationComponent::LayoutChildren()
{
    ComputeGraduations();
}

float GraduationComponent::ValueAt(float inPosition) const
{
    const float c = mMapping.GetMapping().Map(mMapping.IsFlipped() ? 1.0f - inPosition : inPosition);
    return mMapping.HasOwnRange() ? c : mMapping.GetMin() + (mMapping.GetMax() - mMapping.GetMin()) * c;
}

float GraduationComponent::NormOf(float inValue) const
{
    const float min = mMapping.GetMin();
    const float max = mMapping.GetMax();
    float u = inValue;
    if (!mMapping.HasOwnRange())
        u = max == min ? 0.0f : (std::clamp(inValue, std::min(min, max), std::max(min, max)) - min) / (max - min);
    float c = mMapping.GetMapping().InverseMap(u);
    if (mMapping.IsFlipped())
        c = 1.0f - c;
    return std::clamp(c, 0.0f, 1.0f);
}

void GraduationComponent::ComputeGraduations()
{
    mGraduations.clear();
    mSubGraduations.clear();
    const float s = GetScale();
    const auto axis = static_cast<float>(IsVertical() ? getHeight() : getWidth());
    const float padding = static_cast<float>(mPadding) * s;
    const float length = axis - 2.0f * padding;
    const bool forward = mStyle == Style::TopToBottom || mStyle == Style::LeftToRight;
    const float origin = forward ? padding : padding + length;
    const float direction = forward ? 1.0f : -1.0f;
    const auto posOf = [&](float inValue) { return origin + direction * NormOf(inValue) * length; };
    const float vA = ValueAt(0.0f);
    const float vB = ValueAt(1.0f);
    const bool descending = vB < vA;
    const float step = descending ? -mStep : mStep;
    const float sub = descending ? -mSubStep : mSubStep;
    const float lower = std::min(vA, vB);
    const float upper = std::max(vA, vB);
    const auto before = [descending](float inA, float inB) { return descending ? inA > inB : inA < inB; };
    const float minDistance = static_cast<float>(mMinDistance) * s;
    const float subMinDistance = static_cast<float>(mSubMinDistance) * s;
    size_t looked = 0;
    const auto full = [&]
    { return mGraduations.size() + mSubGraduations.size() >= kMaxTicks || looked >= kMaxCandidates; };
    const auto addSub = [&](float inPosition)
    {
        ++looked;
        if (mSubGraduations.empty() || std::abs(inPosition - mSubGraduations.back()) > subMinDistance)
            mSubGraduations.push_back(inPosition);
    };

    mGraduations.push_back({origin, vA * mFactor});
    if (mHasSubStep)
        for (float o = sub; before(o, step) && !full(); o += sub)
            addSub(posOf(o));
    float v = std::round(vA / step) * step;
    if (!(NormOf(v) > 0.0f))
        v += step;
    while (lower < v && v < upper && !full())
    {
        ++looked;
        const float p = posOf(v);
        if (mGraduations.empty() || std::abs(p - mGraduations.back().mPosition) > minDistance)
        {
            mGraduations.push_back({p, v * mFactor});
            if (mHasSubStep)
                for (float o = sub; (!descending && lower < o && o < upper ? o < step : o > step) && !full(); o += sub)
                    addSub(posOf(v + o));
        }
        else if (mHasSubStep)
        {
            mSubGraduations.push_back(p);
        }
        v += step;
    }
    // A run cut short still ends on the range.
    const float end = lower < v && v < upper ? origin + direction * length : posOf(v);
    if (mGraduations.size() > 1 && std::abs(end - mGraduations.back().mPosition) < minDistance)
        mGraduations.pop_back();
    mGraduations.push_back({end, vB * mFactor});
}

void GraduationComponent::DrawTick(juce::Graphics& ioGraphics, float inPosition, float inValue, bool inIsMain)
{
    const float s = GetScale();
    const auto& text = GetNormalDrawable().GetTextPart();
    const int justification = text.GetJustification();
    const auto designWidth = static_cast<float>(GetXmlBounds().getWidth() > 0 ? GetXmlBounds().getWidth() : getWidth());
    const auto len = static_cast<float>(static_cast<int>(inIsMain ? mLineWidth : mSubLineWidth));
    const float inset = inIsMain ? 0.0f : std::trunc((mLineWidth - mSubLineWidth) * 0.5f);
    float tickX = 0.0f;
    float labelX = 0.0f;
    float labelWidth = designWidth;
    if ((justification & juce::Justification::left) != 0)
    {
        tickX = inset;
        labelX = len + std::trunc(mLineDistance);
        labelWidth = designWidth - labelX;
    }
    else if ((justification & juce::Justification::right) != 0)
    {
        tickX = designWidth - len - inset;
        labelWidth = tickX - std::trunc(mLineDistance);
    }
    else
    {
        ioGraphics.setColour(mColour);
        ioGraphics.fillRect(juce::Rectangle<float>(0.0f, inPosition, len * s, 2.0f * s));
        tickX = designWidth - len;
    }
    ioGraphics.setColour(mColour);
    ioGraphics.fillRect(juce::Rectangle<float>(tickX * s, inPosition, len * s, 2.0f * s));
    if (inIsMain && mDrawText)
    {
        const juce::Font font = text.GetScaledFont();
        ioGraphics.setColour(text.GetColour());
        ioGraphics.setFont(font);
        ioGraphics.drawText(MappingTools::FormatValueWithPrecision(inValue, mMapping.GetPrecision()),
                            static_cast<int>(labelX * s), static_cast<int>(inPosition - font.getHeight() / 2.0f),
                            static_cast<int>(s * labelWidth), static_cast<int>(font.getHeight()),
                            juce::Justification(justification), false);
    }
}

void GraduationComponent::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    const auto& text = GetNormalDrawable().GetTextPart();
    if (IsVertical())
    {
        for (const auto& graduation : mGraduations)
            DrawTick(ioGraphics, graduation.mPosition, graduation.mValue, true);
        for (float position : mSubGraduations)
            DrawTick(ioGraphics, position, 0.0f, false);
        return;
    }
    const juce::Font font = text.GetScaledFont();
    ioGraphics.setFont(font);
    for (const auto& graduation : mGraduations)
    {
        ioGraphics.setColour(mColour);
        ioGraphics.fillRect(juce::Rectangle<float>(graduation.mPosition, 0.0f, 1.0f, 2.0f));
        if (!mDrawText)
            continue;
        const std::string label = MappingTools::FormatValueWithPrecision(graduation.mValue, mMapping.GetPrecision());
        const int e = static_cast<int>(std::ceil(font.getStringWidthFloat(label)));
        ioGraphics.setColour(text.GetColour());
        ioGraphics.drawText(label, static_cast<int>(graduation.mPosition - static_cast<float>(e / 2)), 0, e,
                            getHeight(), juce::Justification(text.GetJustification()), false);
    }
    for (float position : mSubGraduations)
    {
        ioGraphics.setColour(mColour);
        ioGraphics.fillRect(juce::Rectangle<float>(position, 0.0f, 1.0f, 2.0f));
    }
}

} // namespace Velmora::JuceVelmoraLib
