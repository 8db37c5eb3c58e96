#include "jucevelmoralib/src/widgets/indicators/Cursor.h"

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

namespace {

// lo for positions below it, else at most hi (lo wins only below it when the bounds cross).
float ClampToEdges(float inPosition, float inLow, float inHigh)
{
    return inPosition < inLow ? inLow : std::min(inPosition, inHigh);
}

} // namespace

Cursor::Cursor(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this), ISmartComponentListener(inName)
{
}

Cursor::~Cursor()
{
    if (mSelector != nullptr)
        mSelector->RemoveListener(this);
}

std::unique_ptr<Cursor> Cursor::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                       DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    auto cursor = std::make_unique<Cursor>(inName, ioShared.GetParameterControllerGenerator(), params.mParamId);
    cursor->SetAttributes(inNode, ioShared);
    return cursor;
}

void Cursor::SetAttributes(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader = WidgetAttributeReader::StyleNamedByStyle(inNode, ioShared);
    using C = Cursor;
    static const AttributeTable<C> table{
        {"horizontal", &C::mHorizontal, AttributeParse::Flag, false},
        {"margin-top", &C::mMarginTop, AttributeParse::Number, 0.0f},
        {"margin-bottom", &C::mMarginBottom, AttributeParse::Number, 0.0f},
        {"margin-left", &C::mMarginLeft, AttributeParse::Number, 0.0f},
        {"margin-right", &C::mMarginRight, AttributeParse::Number, 0.0f},
        {"cursor-thickness", &C::mThickness, AttributeParse::Number, 5.0f},
        {"cursor-color", &C::mBarColour, AttributeParse::Colour, juce::Colour(0xFF000000u)},
        {"cursor-corner-size", &C::mCornerSize, AttributeParse::Number, 0.0f},
        {"selector-hover-only", &C::mSelectorHoverOnly, AttributeParse::Flag, false},
        {"selector-clamp-to-edges", &C::mClampToEdges, AttributeParse::Flag, false},
        {"upper-overlay-color", &C::mOverlayColour, AttributeParse::Colour, juce::Colour(0x00FFFFFFu)},
    };
    table.Read(reader, *this);
    const std::string name = getName().toStdString();
    if (mHorizontal && (mMarginTop > 0.0f || mMarginBottom > 0.0f))
        throw CException(name +
                             ": you cannot use margin-top or margin-bottom attr if cursor drag direction is horizontal",
                         "SetAttributes", __LINE__);
    if (!mHorizontal && (mMarginLeft > 0.0f || mMarginRight > 0.0f))
        throw CException(name +
                             ": you cannot use margin-left or margin-right attr if cursor drag direction is vertical",
                         "SetAttributes", __LINE__);
}

void Cursor::InitAfterBuild()
{
    mSelector = GetChild(getName().toStdString() + std::string(kSelectorSuffix), false);
    if (mSelector != nullptr)
    {
        mSelector->AddListener(this);
        if (mSelectorHoverOnly)
            mSelector->Hide();
    }
    OnParamChanged(kNoParamId);
    UpdateSizes();
}

void Cursor::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    UpdateSizes();
}

void Cursor::UpdateSizes()
{
    const float s = GetScale();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    if (mHorizontal)
    {
        mBar.setSize(mThickness * s, h);
        mOverlay.setHeight(h);
    }
    else
    {
        mBar.setSize(w, mThickness * s);
        mOverlay.setWidth(w);
    }
    UpdateSelector();
}

void Cursor::UpdateSelector()
{
    const float s = GetScale();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    if (mHorizontal)
    {
        const float left = mMarginLeft * s;
        const float limit = w - mMarginRight * s;
        const float pos = (w - (left + mMarginRight * s)) * mValue + left;
        mOverlay.setX(std::min(pos, limit));
        mOverlay.setWidth(limit - mOverlay.getX());
        const float half = mBar.getWidth() / 2.0f;
        mBar.setX(mClampToEdges ? ClampToEdges(pos, left + half, limit - half) - half : pos - half);
        if (mSelector != nullptr)
        {
            const float halfSelector = static_cast<float>(mSelector->getWidth()) / 2.0f;
            const float x = mClampToEdges ? ClampToEdges(pos, left + halfSelector, limit - halfSelector) : pos;
            mSelector->setCentrePosition(static_cast<int>(x), mSelector->getY() + mSelector->getHeight() / 2);
        }
    }
    else
    {
        const float top = mMarginTop * s;
        const float limit = h - mMarginBottom * s;
        const float pos = (1.0f - mValue) * (h - (top + mMarginBottom * s)) + top;
        mOverlay.setY(std::min(pos, limit));
        mOverlay.setHeight(limit - mOverlay.getY());
        const float half = mBar.getHeight() / 2.0f;
        mBar.setY(mClampToEdges ? ClampToEdges(pos, top + half, limit - half) - half : pos - half);
        if (mSelector != nullptr)
        {
            const float halfSelector = static_cast<float>(mSelector->getHeight()) / 2.0f;
            const float y = mClampToEdges ? ClampToEdges(pos, top + halfSelector, limit - halfSelector) : pos;
            mSelector->setCentrePosition(mSelector->getX() + mSelector->getWidth() / 2, static_cast<int>(y));
        }
    }
}

void Cursor::OnParamChanged(uint32_t /*inParamId*/)
{
    if (!HasControllers())
        return;
    const float value = std::clamp(GetParamController().GetValue(), 0.0f, 1.0f);
    if (value == mValue)
        return;
    mValue = value;
    UpdateSelector();
    repaint();
}

void Cursor::PaintBackground(juce::Graphics& ioGraphics)
{
    ioGraphics.setColour(mOverlayColour);
    ioGraphics.fillRect(mOverlay);
    ioGraphics.setColour(mBarColour);
    if (mCornerSize <= 0.0f)
        ioGraphics.fillRect(mBar);
    else
        ioGraphics.fillRoundedRectangle(mBar, mCornerSize * GetScale());
}

bool Cursor::hitTest(int inX, int inY)
{
    juce::Rectangle<float> area = mBar;
    const bool barHasArea = mBar.getWidth() > 0.0f && mBar.getHeight() > 0.0f;
    if (mSelector != nullptr && mSelector->getWidth() > 0 && mSelector->getHeight() > 0)
    {
        area = mSelector->getBounds().toFloat();
        if (barHasArea)
            area = area.getUnion(mBar);
    }
    if (!(area.getWidth() > 0.0f && area.getHeight() > 0.0f))
        area = mBar;
    const auto x = static_cast<float>(inX);
    const auto y = static_cast<float>(inY);
    mHit = area.getX() <= x && area.getY() <= y && x < area.getRight() && y < area.getBottom();
    return mHit;
}

void Cursor::SetValueFromMouse(juce::Point<float> inPosition)
{
    // No parameter, or one without named items: drags do nothing.
    if (!HasControllers())
        return;
    auto& controller = GetParamController();
    const int32_t n = controller.GetItemCount();
    if (n < 2)
        return;
    const float s = GetScale();
    float raw = 0.0f;
    if (mHorizontal)
    {
        const float left = mMarginLeft * s;
        const float length = static_cast<float>(getWidth()) - left - mMarginRight * s;
        if (!(length > 0.0f))
            return;
        raw = (inPosition.x - left) * static_cast<float>(n - 1) / length;
    }
    else
    {
        const float top = mMarginTop * s;
        const float length = static_cast<float>(getHeight()) - top - mMarginBottom * s;
        if (!(length > 0.0f))
            return;
        raw = (length + top - inPosition.y) * static_cast<float>(n - 1) / length;
    }
    const float rounded = std::round(raw);
    const auto index = static_cast<int32_t>(rounded < 0.0f ? 0.0f : std::min(rounded, static_cast<float>(n - 1)));
    const float value = static_cast<float>(index) / static_cast<float>(n - 1);
    if (value == controller.GetValue())
        return;
    controller.BeginEdit();
    SetValue(value, true);
    controller.EndEdit();
}

juce::MouseCursor Cursor::DragCursor() const
{
    return mHorizontal ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor;
}

void Cursor::WarpBackToBar(const juce::MouseEvent& inEvent)
{
    const juce::Point<int> press = inEvent.getMouseDownScreenPosition();
    const juce::Point<int> barCentre = localPointToGlobal(mBar.getCentre()).roundToInt();
    WarpMouseCursor(
        inEvent, mHorizontal ? juce::Point<int>(barCentre.x, press.y) : juce::Point<int>(press.x, barCentre.y), true);
}

void Cursor::mouseEnter(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseEnter(inEvent);
    setMouseCursor(DragCursor());
    if (mSelectorHoverOnly && mSelector != nullptr)
        mSelector->Show();
}

void Cursor::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    setMouseCursor(juce::MouseCursor::NormalCursor);
    if (mSelector != nullptr && mSelectorHoverOnly && !hitTest(inEvent.x, inEvent.y))
        mSelector->Hide();
}

void Cursor::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    auto source = inEvent.source;
    source.enableUnboundedMouseMovement(true);
}

void Cursor::mouseDrag(const juce::MouseEvent& inEvent)
{
    SetValueFromMouse(inEvent.position);
    SmartComponent::mouseDrag(inEvent);
}

void Cursor::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    WarpBackToBar(inEvent);
}

void Cursor::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent == mSelector && mSelector != nullptr)
        mSelector->setMouseCursor(DragCursor());
}

void Cursor::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent != mSelector || mSelector == nullptr)
        return;
    mSelector->setMouseCursor(juce::MouseCursor::NormalCursor);
    const juce::MouseEvent relative = inEvent.getEventRelativeTo(this);
    if (mSelectorHoverOnly && !hitTest(relative.x, relative.y))
        mSelector->Hide();
}

void Cursor::onSmartComponentMouseDown(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent != mSelector || mSelector == nullptr)
        return;
    auto source = inEvent.source;
    source.enableUnboundedMouseMovement(true);
}

void Cursor::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent == mSelector && mSelector != nullptr)
        SetValueFromMouse(inEvent.getEventRelativeTo(this).position);
}

void Cursor::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent == mSelector && mSelector != nullptr)
        WarpBackToBar(inEvent);
}

void Cursor::onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent)
{
    if (inComponent == mSelector)
        mSelector = nullptr;
}

} // namespace Velmora::JuceVelmoraLib
