#include "jucevelmoralib/src/widgets/curves/VocalFilter.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/curves/DirectEditors.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"

#include "basictools/CException.h"

#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/curves/VocalFilter.cpp"

namespace Velmora::JuceVelmoraLib {

namespace VocalFilterDetail {

constexpr float kTurn = 0.785379f;
const char* const kRoles[] = {"X0", "Y0", "X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4"};

juce::Point<float> Turn(juce::Point<float> inPoint, float inScale, float inAngle)
{
    const juce::Point<float> d = inPoint - juce::Point<float>(0.5f, 0.5f);
    const float c = std::cos(inAngle);
    const float s = std::sin(inAngle);
    return juce::Point<float>(0.5f, 0.5f) + juce::Point<float>(d.x * c - d.y * s, d.x * s + d.y * c) * inScale;
}

} // namespace VocalFilterDetail
using namespace VocalFilterDetail;

// ---- VocalFilterComponentXY ----

std::unique_ptr<VocalFilterComponentXY> VocalFilterComponentXY::Create(const rapidxml::xml_node<>& inNode,
                                                                       const std::string& inName,
                                                                       DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    DirectEditing::RequireParamCount(params, 2, "VocalFilterComponentXY", inName);
    return std::make_unique<VocalFilterComponentXY>(inName, params.mParamIds,
                                                    ioShared.GetParameterControllerGenerator());
}

VocalFilterComponentXY::VocalFilterComponentXY(const std::string& inName, const std::vector<uint32_t>& inParamIds,
                                               DeclarativeUI::IParameterControllerGenerator* inGenerator)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      mParamIds(inParamIds),
      mGenerator(inGenerator)
{
    RegisterSlot("initcurrentxy", DeclarativeUI::e_void_void, std::function<void()>([this] { InitCurrentXY(); }));
}

void VocalFilterComponentXY::UpdateFromParam(int /*inParamId*/)
{
    // Also while off screen: a panel that is shown again tells its own component, not the filter.
    ReadPoint();
    repaint();
}

void VocalFilterComponentXY::ReadPoint()
{
    mX = DirectEditing::ValueAt(*this, 0);
    mY = 1.0f - DirectEditing::ValueAt(*this, 1);
}

void VocalFilterComponentXY::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (isShowing())
        UpdateFromParam(-1);
}

void VocalFilterComponentXY::InitAfterBuild()
{
    mReferenceHeight = getHeight();
}

void VocalFilterComponentXY::LayoutChildren()
{
    const double w = getWidth();
    const double h = getHeight();
    for (auto& entry : GetChildEntries())
        entry.mChild->setSize(static_cast<int>(w * entry.mRelative.w + 0.5),
                              static_cast<int>(h * entry.mRelative.h + 0.5));
    UpdateFromParam(-1);
}

void VocalFilterComponentXY::mouseDown(const juce::MouseEvent& inEvent)
{
    mDragging = true;
    SmartComponent::mouseDown(inEvent);
}

void VocalFilterComponentXY::mouseUp(const juce::MouseEvent& inEvent)
{
    mDragging = false;
    SmartComponent::mouseUp(inEvent);
}

void VocalFilterComponentXY::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!mDragging)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const juce::Point<float> c(w / 2.0f, h / 2.0f);
    juce::Point<float> m = inEvent.getPosition().toFloat();
    const juce::Point<float> d = m - c;
    const float r2 = (w / 2.0f) * (h / 2.0f);
    const float d2 = d.x * d.x + d.y * d.y;
    if (d2 > r2)
        m = c + d * std::sqrt(r2 / d2);
    // The disc reaches past the shorter side of a long component: the values go out as they are, and
    // the parameter's write keeps them within 0..1.
    mX = m.x / w;
    mY = m.y / h;
    SetValueOf(mParamIds[0], mX, false);
    SetValueOf(mParamIds[1], 1.0f - mY, false);
    UpdateFromParam(-1);
    SmartComponent::mouseDrag(inEvent);
}

void VocalFilterComponentXY::InitCurrentXY()
{
    // A filter never laid out has not read its parameters yet.
    ReadPoint();
    if (mX != 0.5f || mY != 0.5f)
        return;
    // A preset or a stored state being loaded sets the point itself.
    if (const auto* builder = dynamic_cast<const DeclarativeUI::UIBuilder*>(mGenerator);
        builder != nullptr && builder->GetPresetManager().IsLoadingState())
        return;
    mX = mY = 0.6f;
    SetValueOf(mParamIds[0], 0.6f, false);
    SetValueOf(mParamIds[1], 1.0f - 0.6f, false);
    UpdateFromParam(-1);
}

void VocalFilterComponentXY::ResetToDefault(bool inNotify)
{
    for (const auto& slot : GetParamSlots())
        if (slot.mController != nullptr)
            slot.mController->SetValue(inNotify, slot.mController->GetDefaultValue());
    for (const auto& entry : GetChildEntries())
        if (auto* view = dynamic_cast<IViewControlled*>(entry.mChild.get()))
            view->ResetToDefault(inNotify);
}

void VocalFilterComponentXY::PaintBackground(juce::Graphics& ioGraphics)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float s = mReferenceHeight > 0 ? h / static_cast<float>(mReferenceHeight) : 1.0f;
    const juce::Colour colour = GetNormalDrawable().GetForeground().GetColour();
    const float dot = 24.0f * s;
    const juce::Point<float> p((w - dot) * mX, (h - dot) * mY);
    const juce::Point<float> centre(std::trunc(w / 2.0f), std::trunc(h / 2.0f));
    const float r = centre.getDistanceFrom(p + juce::Point<float>(12.0f * s, 12.0f * s));
    const juce::Rectangle<float> circle(centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    ioGraphics.setColour(colour);
    ioGraphics.drawEllipse(circle, 2.0f * s);
    ioGraphics.setColour(colour.withAlpha(static_cast<uint8_t>(0x33)));
    ioGraphics.fillEllipse(circle);
    ioGraphics.setColour(colour.withAlpha(static_cast<uint8_t>(0xCC)));
    ioGraphics.fillEllipse(p.x, p.y, dot, dot);
}

// ---- EnvelopeMixer ----

std::unique_ptr<EnvelopeMixer> EnvelopeMixer::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const WidgetAttributeReader read(inNode, ioShared);
    SEnvelopeMixerAttribute attributes;
    if (read.Has("img-path"))
    {
        const std::string prefix = read.Text("img-path");
        for (int i = 0; i < 5; ++i)
            for (const char* state : {"Off.png", "On.png"})
                attributes.mImagePaths.push_back(prefix + std::to_string(i) + state);
    }
    attributes.mMousePrecision = DirectEditing::PrecisionAttribute(read, "mouse-precision", -1);
    attributes.mFineTunePrecision = DirectEditing::PrecisionAttribute(read, "mouse-precision-finetune", -5);
    attributes.mComputeCoeff = read.StrictFlag("compute-coeff", false);
    attributes.mLineColour = read.Colour("line-color").value_or(juce::Colour(0x00000000u));
    attributes.mHighlightLineColour = read.Colour("hl-line-color").value_or(juce::Colour(0x00000000u));
    for (size_t k = 0; k < 10; ++k)
        if (k >= params.mParamIds.size() || params.mParamIds[k] == DeclarativeUI::IViewControlled::kNoParamId)
            VELMORA_THROW_FILE(std::string("EnvelopeMixer::Create : unable to find parameter attached to ") +
                               kRoles[k]);
    if (attributes.mComputeCoeff)
        DirectEditing::RequireParamCount(params, 14, "EnvelopeMixer", inName);
    auto mixer = std::make_unique<EnvelopeMixer>(inName, attributes, ioShared.GetParameterControllerGenerator(),
                                                 params.mParamIds);
    for (size_t i = 0; i < attributes.mImagePaths.size(); ++i)
        if (!mixer->SetImageAttribute("img-path" + std::to_string(i), attributes.mImagePaths[i], true))
            VELMORA_THROW_FILE("Can't find image " + attributes.mImagePaths[i] + " for envelopemixer " + inName);
    DeclarativeUI::RegisterParamTooltip(mixer.get(), mixer.get(), ioShared.mParamTooltipListener, params);
    return mixer;
}

EnvelopeMixer::EnvelopeMixer(const std::string& inName, const SEnvelopeMixerAttribute& inAttributes,
                             DeclarativeUI::IParameterControllerGenerator* inGenerator,
                             const std::vector<uint32_t>& inParamIds)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      mAttributes(inAttributes),
      mParamIds(inParamIds),
      mCurrentPrecision(inAttributes.mMousePrecision)
{
    SetClickOnMouseDown(true);
    for (int n = 1; n <= 4; ++n)
    {
        const auto index = static_cast<size_t>(n - 1);
        RegisterSlot("segment-" + std::to_string(n) + "-hl", DeclarativeUI::e_void_void,
                     std::function<void()>(
                         [this, index]
                         {
                             mSegmentHighlighted[index] = true;
                             repaint();
                         }));
        RegisterSlot("segment-" + std::to_string(n) + "-no-hl", DeclarativeUI::e_void_void,
                     std::function<void()>(
                         [this, index]
                         {
                             mSegmentHighlighted[index] = false;
                             repaint();
                         }));
    }
    UpdateFromParam(-1);
}

void EnvelopeMixer::UpdateFromParam(int /*inParamId*/)
{
    for (size_t k = 0; k < mValues.size(); ++k)
        mValues[k] = DirectEditing::ValueAt(*this, k);
    repaint();
}

void EnvelopeMixer::InitAfterBuild()
{
    int w = 0;
    int h = 0;
    if (GetImageSize("img-path0", w, h) && getWidth() > 0 && getHeight() > 0)
        mImageSize = {static_cast<float>(w) / static_cast<float>(getWidth()),
                      static_cast<float>(h) / static_cast<float>(getHeight())};
    else
        mImageSize = {};
}

juce::Point<int> EnvelopeMixer::ToPixels(juce::Point<float> inValue) const
{
    const juce::Point<float> view = Turn(inValue, 0.70710677f, -kTurn);
    return {static_cast<int>(static_cast<float>(getWidth() - 1) * (view.x - mViewX.getStart()) / mViewSpan.x + 0.5f),
            static_cast<int>(static_cast<float>(getHeight() - 1) * (view.y - mViewY.getStart()) / mViewSpan.y + 0.5f)};
}

juce::Point<float> EnvelopeMixer::ToValues(juce::Point<int> inPixel) const
{
    const juce::Point<float> view(
        mViewX.getStart() + static_cast<float>(inPixel.x) * mViewSpan.x / static_cast<float>(getWidth()),
        mViewY.getStart() + static_cast<float>(inPixel.y) * mViewSpan.y / static_cast<float>(getHeight()));
    return Turn(view, 1.4142135f, kTurn);
}

int EnvelopeMixer::HighlightedSegment() const
{
    for (size_t i = 0; i < mSegmentHighlighted.size(); ++i)
        if (mSegmentHighlighted[i])
            return static_cast<int>(i) + 1;
    return 0;
}

void EnvelopeMixer::mouseDown(const juce::MouseEvent& inEvent)
{
    if (DirectEditing::IgnoresMouse(*this))
        return;
    const juce::Point<float> v = ToValues(inEvent.getPosition());
    int nearest = 0;
    float best = 0.0f;
    for (int k = 0; k < 5; ++k)
    {
        const juce::Point<float> point(mValues[static_cast<size_t>(2 * k)], mValues[static_cast<size_t>(2 * k + 1)]);
        const float d = v.getDistanceSquaredFrom(point);
        if (k == 0 || d < best)
        {
            best = d;
            nearest = k;
        }
    }
    if (best > 0.013f)
    {
        mGrabbedPoint = -1;
    }
    else
    {
        mGrabbedPoint = nearest + 1;
        const auto k = static_cast<size_t>(nearest);
        DirectEditing::BeginEdits(*this, {2 * k, 2 * k + 1});
        mPressValues = {mValues[2 * k], mValues[2 * k + 1]};
        const bool fine = IsPopupMenuClick(inEvent.mods);
        mCurrentPrecision = fine ? mAttributes.mFineTunePrecision : mAttributes.mMousePrecision;
        mPressPosition = v;
        repaint();
    }
    SmartComponent::mouseDown(inEvent);
}

void EnvelopeMixer::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (DirectEditing::IgnoresMouse(*this))
        return;
    if (mGrabbedPoint > 0)
    {
        const juce::Point<float> v = ToValues(inEvent.getPosition());
        const float f = 1.0f / static_cast<float>(mCurrentPrecision);
        const float x = DirectEditing::Clamp01((mPressPosition.x - v.x) * f + mPressValues.x);
        const float y = DirectEditing::Clamp01((mPressPosition.y - v.y) * f + mPressValues.y);
        const auto k = static_cast<size_t>(mGrabbedPoint - 1);
        SetValueOf(IdAt(2 * k), x, false);
        SetValueOf(IdAt(2 * k + 1), y, false);
        if (mAttributes.mComputeCoeff)
        {
            // The weights describe the position just written, whenever the parameters report back.
            SetValueOf(IdAt(10), (1.0f - x) * (1.0f - y), false);
            SetValueOf(IdAt(11), x * (1.0f - y), false);
            SetValueOf(IdAt(12), x * y, false);
            SetValueOf(IdAt(13), (1.0f - x) * y, false);
        }
        mValues[2 * k] = DirectEditing::ValueAt(*this, 2 * k);
        mValues[2 * k + 1] = DirectEditing::ValueAt(*this, 2 * k + 1);
        repaint();
    }
    SmartComponent::mouseDrag(inEvent);
}

void EnvelopeMixer::mouseUp(const juce::MouseEvent& inEvent)
{
    if (DirectEditing::IgnoresMouse(*this))
        return;
    mPressPosition = {};
    if (mGrabbedPoint >= 1 && mGrabbedPoint <= 5)
    {
        const auto k = static_cast<size_t>(mGrabbedPoint - 1);
        DirectEditing::EndEdits(*this, {2 * k, 2 * k + 1});
    }
    if (mGrabbedPoint > 0)
    {
        mGrabbedPoint = -1;
        repaint();
    }
    SmartComponent::mouseUp(inEvent);
}

void EnvelopeMixer::PaintBackground(juce::Graphics& ioGraphics)
{
    const float thickness = 0.007f * static_cast<float>(getHeight());
    std::array<juce::Point<float>, 5> p;
    for (size_t k = 0; k < p.size(); ++k)
        p[k] = ToPixels({mValues[2 * k], mValues[2 * k + 1]}).toFloat();
    const int highlighted = HighlightedSegment();
    for (int n = 1; n <= 4; ++n)
    {
        ioGraphics.setColour(n == highlighted ? mAttributes.mHighlightLineColour : mAttributes.mLineColour);
        ioGraphics.drawLine(juce::Line<float>(p[static_cast<size_t>(n - 1)], p[static_cast<size_t>(n)]), thickness);
    }
    for (int k = 0; k < 5; ++k)
        DrawPoint(ioGraphics, k, k + 1 == mGrabbedPoint, mValues[static_cast<size_t>(2 * k)],
                  mValues[static_cast<size_t>(2 * k + 1)]);
}

void EnvelopeMixer::DrawPoint(juce::Graphics& ioGraphics, int inPoint, bool inGrabbed, float inX, float inY)
{
    const juce::Image image = GetImage("img-path" + std::to_string(2 * inPoint + (inGrabbed ? 0 : 1)));
    if (!image.isValid())
        return;
    const auto w = static_cast<int>(static_cast<float>(getWidth()) * mImageSize.x);
    const auto h = static_cast<int>(static_cast<float>(getHeight()) * mImageSize.y);
    const juce::Point<int> centre = ToPixels({inX, inY});
    ioGraphics.drawImage(image, centre.x - w / 2, centre.y - h / 2, w, h, 0, 0, image.getWidth(), image.getHeight());
}

} // namespace Velmora::JuceVelmoraLib
