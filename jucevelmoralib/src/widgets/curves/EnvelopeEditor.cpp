#include "jucevelmoralib/src/widgets/curves/EnvelopeEditor.h"

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/curves/DirectEditors.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"

#include "basictools/CSingleton.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib
{

namespace EnvelopeEditorDetail
{

constexpr float kGapWidth = 0.2f;
constexpr float kXSpan = 4.29f;
constexpr float kYSpan = 1.06f;
constexpr float kXMin = -0.05f;
constexpr float kYMax = 1.03f;
constexpr size_t kParamCount = 11;

} // namespace EnvelopeEditorDetail
using namespace EnvelopeEditorDetail;

std::unique_ptr<EnvelopeEditor> EnvelopeEditor::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    DirectEditing::RequireParamCount(params, kParamCount, "EnvelopeEditor", inName);
    const WidgetAttributeReader read(inNode, ioShared);
    Attributes attributes;
    attributes.mY5Locked = read.StrictFlag("y5-locked", false);
    attributes.mLineColour = read.Colour("line-color").value_or(juce::Colour(0x00000000u));
    attributes.mMousePrecision = DirectEditing::PrecisionAttribute(read, "mouse-precision", -1);
    attributes.mFineTunePrecision = DirectEditing::PrecisionAttribute(read, "mouse-precision-finetune", -5);
    auto editor = std::make_unique<EnvelopeEditor>(inName, attributes, ioShared.GetParameterControllerGenerator(),
                                                   params.mParamIds);
    DeclarativeUI::RegisterParamTooltip(editor.get(), editor.get(), ioShared.mParamTooltipListener, params);
    return editor;
}

EnvelopeEditor::EnvelopeEditor(const std::string& inName, const Attributes& inAttributes,
                               DeclarativeUI::IParameterControllerGenerator* inGenerator,
                               const std::vector<uint32_t>& inParamIds)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      mParamIds(inParamIds),
      mCurrentPrecision(inAttributes.mMousePrecision),
      mMousePrecision(inAttributes.mMousePrecision),
      mFineTunePrecision(inAttributes.mFineTunePrecision),
      mLineColour(inAttributes.mLineColour),
      mY5Locked(inAttributes.mY5Locked)
{
    SetClickOnMouseDown(true);
    UpdateFromParam(-1);
}

float EnvelopeEditor::Value(size_t inPosition)
{
    return DirectEditing::ValueAt(*this, inPosition);
}

void EnvelopeEditor::Write(size_t inPosition, float inValue)
{
    if (inPosition < mParamIds.size() && DirectEditing::ControllerAt(*this, inPosition) != nullptr)
        SetValueOf(mParamIds[inPosition], inValue, false);
}

std::vector<size_t> EnvelopeEditor::PositionsOf(int32_t inHandle) const
{
    if (inHandle == 1)
        return {0};
    const auto k = static_cast<size_t>(inHandle);
    return {2 * k - 3, 2 * k - 2};
}

void EnvelopeEditor::UpdateFromParam(int /*inParamId*/)
{
    const float level0 = Value(0);
    mLengths[0] = Value(1);
    const float level1 = Value(2);
    mLengths[1] = Value(3);
    const float level2 = Value(4);
    mLengths[2] = Value(5);
    const float level3 = Value(6);
    mReleaseSelector = static_cast<int32_t>(Value(10));
    mLengths[3] = mReleaseSelector == 0 ? Value(7) : Value(9);
    const float level4 = Value(8);
    mPoints[0] = {0.0f, level0};
    mPoints[1] = {mLengths[0], level1};
    mPoints[2] = {mPoints[1].x + mLengths[1], level2};
    mPoints[3] = {mPoints[2].x + mLengths[2], level3};
    mGapEnd = mPoints[3].x + kGapWidth;
    mPoints[4] = {mGapEnd + mLengths[3], level4};
    repaint();
}

void EnvelopeEditor::LayoutChildren()
{
    mHandleSize = static_cast<int32_t>(0.05f * static_cast<float>(getHeight()));
    UpdateFromParam(-1);
}

juce::Point<int> EnvelopeEditor::ToPixels(juce::Point<float> inPoint) const
{
    const auto w = static_cast<float>(getWidth() - 1);
    const auto h = static_cast<float>(getHeight() - 1);
    return {static_cast<int>((inPoint.x - kXMin) * w / kXSpan + 0.5f),
            static_cast<int>((kYMax - inPoint.y) * h / kYSpan + 0.5f)};
}

juce::Point<float> EnvelopeEditor::ToUnits(juce::Point<int> inPixel) const
{
    return {kXMin + static_cast<float>(inPixel.x) * kXSpan / static_cast<float>(getWidth()),
            kYMax - static_cast<float>(inPixel.y) * kYSpan / static_cast<float>(getHeight())};
}

void EnvelopeEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    if (DirectEditing::IgnoresMouse(*this))
        return;
    const juce::Point<float> e = ToUnits(inEvent.getPosition());
    int32_t nearest = 0;
    float best = e.getDistanceSquaredFrom(mPoints[0]);
    for (int32_t i = 1; i < 5; ++i)
    {
        const float d = e.getDistanceSquaredFrom(mPoints[static_cast<size_t>(i)]);
        if (d < best)
        {
            best = d;
            nearest = i;
        }
    }
    mSelectedHandle = best <= 0.01f ? nearest + 1 : -1;
    if (mSelectedHandle != -1)
    {
        DirectEditing::BeginEdits(*this, PositionsOf(mSelectedHandle));
        mStartTime = mSelectedHandle == 1 ? 0.0f : mLengths[static_cast<size_t>(mSelectedHandle - 2)];
        mStartLevel = mPoints[static_cast<size_t>(mSelectedHandle - 1)].y;
        const bool fine = IsPopupMenuClick(inEvent.mods);
        mCurrentPrecision = fine ? mFineTunePrecision : mMousePrecision;
        mPressPoint = e;
        repaint();
    }
    SmartComponent::mouseDown(inEvent);
}

void EnvelopeEditor::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (DirectEditing::IgnoresMouse(*this))
        return;
    if (mSelectedHandle != -1)
    {
        const juce::Point<float> e = ToUnits(inEvent.getPosition());
        const auto precision = static_cast<float>(mCurrentPrecision);
        const float time = DirectEditing::Clamp01(mStartTime + (mPressPoint.x - e.x) / precision);
        const float level = DirectEditing::Clamp01(mStartLevel + (mPressPoint.y - e.y) / precision);
        const auto positions = PositionsOf(mSelectedHandle);
        if (mSelectedHandle == 1)
        {
            Write(positions[0], level);
        }
        else
        {
            Write(positions[0], time);
            Write(positions[1], mSelectedHandle == 5 && mY5Locked ? mStartLevel : level);
        }
        UpdateFromParam(-1);
    }
    SmartComponent::mouseDrag(inEvent);
}

void EnvelopeEditor::mouseUp(const juce::MouseEvent& inEvent)
{
    if (DirectEditing::IgnoresMouse(*this))
        return;
    mPressPoint = {};
    if (mSelectedHandle != -1)
    {
        DirectEditing::EndEdits(*this, PositionsOf(mSelectedHandle));
        mSelectedHandle = -1;
    }
    SmartComponent::mouseUp(inEvent);
}

void EnvelopeEditor::PaintBackground(juce::Graphics& ioGraphics)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    std::array<juce::Point<float>, 5> p;
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = ToPixels(mPoints[i]).toFloat();
    const juce::Point<float> control(p[3].x + 0.3f * std::abs(p[4].x - p[3].x), p[3].y + 0.92f * (p[4].y - p[3].y));

    juce::Path outline;
    outline.startNewSubPath(p[0]);
    for (size_t i = 1; i <= 3; ++i)
        outline.lineTo(p[i]);
    outline.quadraticTo(control, p[4]);

    juce::Path area;
    area.startNewSubPath(0.0f, h);
    area.lineTo(0.0f, p[0].y);
    for (size_t i = 0; i <= 3; ++i)
        area.lineTo(p[i]);
    area.quadraticTo(control, p[4]);
    area.lineTo(w, p[4].y);

    CSingleton<ALookAndFeel>::GetInstance().StrokePathWithGlow(ioGraphics, outline, mLineColour, 0.007f * h,
                                                               0.03f * h);
    area.lineTo(w, h);
    area.closeSubPath();
    if (!area.isEmpty() && !ioGraphics.getClipBounds().isEmpty())
    {
        ioGraphics.setGradientFill(juce::ColourGradient(mLineColour.withAlpha(static_cast<uint8_t>(0x21)), 0.0f, 0.0f,
                                                        mLineColour.withAlpha(static_cast<uint8_t>(0)), 0.0f, h,
                                                        false));
        ioGraphics.fillPath(area);
    }
    for (const auto& point : mPoints)
        DrawHandle(ioGraphics, point);
}

void EnvelopeEditor::DrawHandle(juce::Graphics& ioGraphics, juce::Point<float> inPoint) const
{
    const int d = mHandleSize;
    const juce::Point<int> centre = ToPixels(inPoint);
    const auto x = static_cast<float>(centre.x - d / 2);
    const auto y = static_cast<float>(centre.y - d / 2);
    ioGraphics.setColour(mLineColour);
    ioGraphics.drawEllipse(x, y, static_cast<float>(d), static_cast<float>(d),
                           0.005f * static_cast<float>(getHeight()));
    ioGraphics.setColour(mLineColour.withAlpha(static_cast<uint8_t>(0x80)));
    ioGraphics.fillEllipse(x + 1.0f, y + 1.0f, static_cast<float>(d - 2), static_cast<float>(d - 2));
}

} // namespace Velmora::JuceVelmoraLib
