#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"

#include "jucevelmoralib/src/declarative/graphics/CirclePath.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/stlutils/Rounding.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

juce::Colour ScaleAlpha(juce::Colour inColour, float inFactor)
{
    const float scaled = RoundHalfEven(static_cast<float>(inColour.getAlpha()) * inFactor);
    return inColour.withAlpha(static_cast<uint8_t>(std::clamp(scaled, 0.0f, 255.0f)));
}

DraggablePoint::DraggablePoint(const std::string& inName, Owner* inOwner, int inIndex, juce::Point<int> inCentre,
                               int inNominalSize)
    : SmartComponent(inName), mOwner(inOwner), mIndex(inIndex), mNominalSize(inNominalSize), mDiameter(kRestingDiameter)
{
    setBounds(getX(), getY(), inNominalSize, inNominalSize);
    setTopLeftPosition(static_cast<int>(static_cast<float>(inCentre.x) - static_cast<float>(getWidth()) * 0.5f),
                       static_cast<int>(static_cast<float>(inCentre.y) - static_cast<float>(getWidth()) * 0.5f));
    SetRepaintsOnMouseActivity(true);
    SetTextDisplayed(false);
    RepaintDrawable(*this);
    if (inOwner != nullptr)
        ApplyStyle(inOwner->mPointStyle);
}

DraggablePoint::~DraggablePoint()
{
    stopTimer();
}

void DraggablePoint::ReadStyleAttributes(Owner& ioOwner, const rapidxml::xml_node<>* inNode,
                                         DeclarativeUI::SShared& ioShared)
{
    static const rapidxml::xml_node<> kNone(rapidxml::node_element);
    const JuceVelmoraLib::AttributeReader read(inNode != nullptr ? inNode : &kNone, ioShared);
    Style& style = ioOwner.mPointStyle;
    const std::string shape = read.Text("pt-shape", "circle");
    if (shape == "circle")
        style.mShape = 0;
    else if (shape == "square")
        style.mShape = 1;
    style.mColour = read.Colour("pt-color", style.mColour);
    style.mFillColour = read.Colour("pt-fill-color", style.mFillColour);
    style.mFlatDesign = read.Flag("flat-design", false);
    style.mImagePath = read.Text("pt-img");
    style.mFilled = read.Flag("pt-fill", false);
    style.mCircled = read.Flag("circled-pt", false);
    style.mCircledColour = read.Colour("circled-pt-color", juce::Colour(0x00FFFFFFu));
    style.mDisplayImage = read.Flag("diplay-pt-img", false);
    style.mDisplayOnHover = read.Flag("display-pt-on-hover", false);
    style.mShadow = read.Flag("display-pt-shadow", false);
    style.mShadowColour = read.Colour("pt-shadow-color", juce::Colour(0xFF000000u));
    style.mShadowSize = read.Number("pt-shadow-size", 1.5f);
    style.mShadowX = read.Number("pt-shadow-x", 0.0f);
    style.mShadowY = read.Number("pt-shadow-y", 0.0f);
    style.mBorderThickness = read.Number("pt-border-thickness", 2.0f);
    style.mDotColour = read.Colour("pt-dot-color", juce::Colour(0x00000000u));
    style.mDotSize = read.Number("pt-dot-size", 0.0f);
}

void DraggablePoint::ApplyStyle(const Style& inStyle)
{
    Style copy = inStyle;
    copy.mImagePath.clear();
    if (!(copy == mStyle))
    {
        mStyle = copy;
        repaint();
    }
    SetImageAttribute("bg-image", inStyle.mImagePath, true);
    repaint();
}

void DraggablePoint::SetCentrePosition(juce::Point<int> inCentre)
{
    if (inCentre == GetCentre())
        return;
    const float half = static_cast<float>(getWidth()) * 0.5f;
    setBounds(static_cast<int>(static_cast<float>(inCentre.x) - half),
              static_cast<int>(static_cast<float>(inCentre.y) - half), getWidth(), getHeight());
}

float DraggablePoint::Scale() const
{
    return mNominalSize > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mNominalSize) : 1.0f;
}

juce::Point<int> DraggablePoint::Clamped(juce::Point<int> inCentre) const
{
    int x = std::max(inCentre.x, 0);
    int y = std::max(inCentre.y, 0);
    if (const auto* owner = dynamic_cast<const juce::Component*>(mOwner))
    {
        x = std::min(x, owner->getWidth());
        y = std::min(y, owner->getHeight());
    }
    return {x, y};
}

bool DraggablePoint::ShowsHovered() const
{
    return GetForcedHover() || isMouseOverOrDragging();
}

void DraggablePoint::StartAnimation()
{
    if (!isTimerRunning())
        startTimer(20);
}

void DraggablePoint::mouseEnter(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseEnter(inEvent);
    if (mOwner != nullptr)
        mOwner->PointEntered(*this, mIndex, inEvent);
    mGrowing = true;
    StartAnimation();
}

void DraggablePoint::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    if (mOwner != nullptr)
        mOwner->PointExited(*this, mIndex, inEvent);
    mShrinking = true;
    StartAnimation();
}

void DraggablePoint::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    mDragOrigin = GetCentre();
    if (mOwner != nullptr)
        mOwner->PointPressed(*this, mIndex, Clamped(mDragOrigin), inEvent);
}

void DraggablePoint::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    const juce::Point<float> travel = inEvent.position - inEvent.mouseDownPosition;
    const float factor = inEvent.mods.isCtrlDown() ? 0.25f : 1.0f;
    const auto offset = [factor](float inTravel) { return static_cast<int>(RoundHalfEven(inTravel) * factor); };
    const juce::Point<int> centre = Clamped(mDragOrigin + juce::Point<int>(offset(travel.x), offset(travel.y)));
    if (mOwner != nullptr)
        mOwner->PointDragged(*this, mIndex, centre, inEvent);
}

void DraggablePoint::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    if (mOwner != nullptr)
        mOwner->PointReleased(*this, mIndex, Clamped(GetCentre()), inEvent);
}

void DraggablePoint::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    if (mOwner != nullptr)
        mOwner->PointDoubleClicked(*this, mIndex, inEvent);
}

void DraggablePoint::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    if (juce::Component* parent = getParentComponent())
        parent->mouseWheelMove(inEvent.getEventRelativeTo(parent), inWheel);
    if (mOwner != nullptr)
        mOwner->PointWheelMoved(*this, mIndex, inEvent, inWheel);
}

bool DraggablePoint::hitTest(int /*inX*/, int /*inY*/)
{
    return isEnabled() || IsReactingToMouseWhenDisabled();
}

void DraggablePoint::LayoutChildren()
{
    if (mNominalSize > 0)
        mDiameter = static_cast<float>(getHeight()) * kRestingDiameter / static_cast<float>(mNominalSize);
}

void DraggablePoint::timerCallback()
{
    const float s = Scale();
    bool finished = true;
    if (mGrowing)
    {
        mDiameter += 1.0f;
        if (mDiameter > kHoverDiameter * s)
        {
            mDiameter = kHoverDiameter * s;
            mGrowing = false;
        }
        else
            finished = false;
    }
    else if (mShrinking)
    {
        mDiameter -= 1.0f;
        if (mDiameter < kRestingDiameter * s)
        {
            mDiameter = kRestingDiameter * s;
            mShrinking = false;
        }
    }
    if (finished && !mShrinking)
        stopTimer();
    repaint();
}

void DraggablePoint::PaintBackground(juce::Graphics& ioGraphics)
{
    const bool hovered = ShowsHovered();
    if (mStyle.mDisplayOnHover && !hovered)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float s = Scale();
    const float d = mDiameter;
    const float border = mStyle.mBorderThickness * s;
    const float x0 = (w - d) / 2.0f;

    if (mStyle.mShadow && mStyle.mColour.getAlpha() != 0)
    {
        const juce::Point<float> centre(w / 2.0f + mStyle.mShadowX * d, h / 2.0f + mStyle.mShadowY * d);
        ioGraphics.setGradientFill(juce::ColourGradient(mStyle.mShadowColour, centre,
                                                        mStyle.mShadowColour.withAlpha(uint8_t{0}),
                                                        centre.translated(mStyle.mShadowSize * d, 0.0f), true));
        ioGraphics.fillRect(0.0f, 0.0f, w, h);
    }

    const juce::Colour point = mStyle.mColour;
    juce::Colour fill = mStyle.mFillColour.getARGB() == 0x00FFFFFFu ? point : mStyle.mFillColour;
    if (!mStyle.mFilled)
        fill = fill.withAlpha(static_cast<uint8_t>(hovered ? 0x99 : 0x4C));
    const juce::Image image = GetImage("bg-image");

    if (mStyle.mShape == 1)
    {
        if (image.isValid())
            ioGraphics.drawImage(image, juce::Rectangle<int>(static_cast<int>(x0), static_cast<int>(x0),
                                                             static_cast<int>(d), static_cast<int>(d))
                                            .toFloat());
        else
        {
            ioGraphics.setColour(point);
            ioGraphics.drawRect(juce::Rectangle<float>(x0, x0, d, d), border);
            ioGraphics.setColour(fill);
            ioGraphics.fillRect(x0 + border / 2.0f, x0 + border / 2.0f, d - border, d - border);
        }
    }
    else if (mStyle.mShape == 0)
    {
        if (image.isValid() && mStyle.mDisplayImage)
        {
            const float k = d + 2.0f * border;
            const float k0 = (w - k) / 2.0f;
            juce::Graphics::ScopedSaveState state(ioGraphics);
            ioGraphics.reduceClipRegion(CirclePath({w / 2.0f, h / 2.0f}, k));
            ioGraphics.drawImage(image,
                                 juce::Rectangle<float>(std::floor(k0), std::floor(k0), std::ceil(k), std::ceil(k)));
        }
        else
        {
            ioGraphics.setColour(fill);
            if (mStyle.mFlatDesign)
                ioGraphics.fillEllipse(x0, x0, d, d);
            else
                ioGraphics.fillEllipse(x0 + border / 2.0f, x0 + border / 2.0f, d - border, d - border);
            if (mStyle.mDotSize > 0.0f && mStyle.mDotColour.getAlpha() != 0)
            {
                const float dot = d * mStyle.mDotSize;
                ioGraphics.setColour(mStyle.mDotColour);
                ioGraphics.fillEllipse((w - dot) / 2.0f, (h - dot) / 2.0f, dot, dot);
            }
            ioGraphics.setColour(point);
            ioGraphics.drawEllipse(x0, x0, d, d, border);
        }
        if (mStyle.mCircled)
        {
            const juce::Colour ring =
                ScaleAlpha(mStyle.mCircledColour.getARGB() == 0x00FFFFFFu ? point : mStyle.mCircledColour, 0.6f);
            const float r = kRingDiameter * s;
            ioGraphics.setColour(ring);
            ioGraphics.drawEllipse((w - r) / 2.0f, (h - r) / 2.0f, r, r, border * 2.0f / 3.0f);
        }
    }

    if (IsTextDisplayed() && !GetText().empty())
    {
        ioGraphics.setFont(ioGraphics.getCurrentFont().withHeight(std::clamp(d * 0.8f, 0.1f, 10000.0f)));
        ioGraphics.setColour(point);
        ioGraphics.drawFittedText(ToJuceText(GetText()), 0, 0, getWidth(), getHeight(), juce::Justification::centred, 1,
                                  0.0f);
    }
}

} // namespace Velmora::JuceVelmoraLib
