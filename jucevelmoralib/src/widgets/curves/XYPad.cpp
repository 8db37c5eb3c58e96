#include "jucevelmoralib/src/widgets/curves/XYPad.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/curves/DirectEditors.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/curves/XYPad.cpp"

namespace Velmora::JuceVelmoraLib {

namespace XYPadDetail {

constexpr size_t kX = 0;
constexpr size_t kY = 1;
constexpr size_t kLock = 2;

// A quotient of the pad's geometry as a value: NaN (a pin as large as the pad) reads as 0.
float Fraction(float inNumerator, float inDenominator)
{
    return DirectEditing::Clamp01(inNumerator / inDenominator);
}

juce::MouseEvent PositionlessEvent(juce::Component& ioComponent)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &ioComponent, &ioComponent,
                            now, {}, now, 0, false);
}

// A decimal integer attribute ("force-lock", "time-ms"): text that is not one fails the creation.
int DecimalAttribute(const WidgetAttributeReader& inRead, std::string_view inName, const std::string& inWidget)
{
    const std::string text = inRead.Raw(inName);
    if (const auto value = WholeNumber<int>::Value(text))
        return *value;
    VELMORA_THROW_FILE(inWidget + ": \"" + std::string(inName) + "\" is not a whole number: " + text);
}

} // namespace XYPadDetail
using namespace XYPadDetail;

juce::Point<int> PinPlacement(juce::Point<int> inArea, juce::Point<int> inPin, float inX, float inY)
{
    const auto left = static_cast<int>(static_cast<float>(inArea.x - inPin.x) * inX);
    const auto top = inArea.y - (inPin.y + static_cast<int>(static_cast<float>(inArea.y - inPin.y) * inY));
    return {left, top};
}

// ---- XYPad ----

std::unique_ptr<XYPad> XYPad::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                     DeclarativeUI::SShared& ioShared)
{
    auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    if (params.mParamIds.size() < 2)
        throw CException("XYPad " + inName + ": needs to have at least X and Y params.", "Create", __LINE__);
    const WidgetAttributeReader read(inNode, ioShared);
    const bool forceLock = !read.Has("force-lock") || DecimalAttribute(read, "force-lock", "XYPad " + inName) != 0;
    const bool jump = read.StrictFlag("jump-to-mouse", true);
    const DeclarativeUI::ParamAttributesWithExpectedNames named(std::move(params),
                                                                {"XYPad X", "XYPad Y", "XYPad Lock"});
    return std::make_unique<XYPad>(inName, ioShared.GetParameterControllerGenerator(), named, forceLock, jump);
}

XYPad::XYPad(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
             const DeclarativeUI::ParamAttributesWithExpectedNames& inParams, bool inForceLock, bool inJumpToMouse)
    : SmartComponent(inName),
      IViewControlledWithParamList(inGenerator, inParams, this),
      mJumpToMouse(inJumpToMouse),
      mForceLock(inForceLock)
{
    RegisterSlot("ForceLock", DeclarativeUI::e_void_int,
                 std::function<void(int)>(
                     [this](int inOn)
                     {
                         mForceLock = inOn != 0;
                         if (mPin != nullptr)
                             mPin->setVisible(inOn != 0 || !LockBound() || Locked());
                     }));
    RegisterSlot("OpenOrClosePin", DeclarativeUI::e_void_int,
                 std::function<void(int)>(
                     [this](int inOpen)
                     {
                         if (mPin == nullptr)
                             return;
                         if (inOpen != 0)
                             mPin->setVisible(true);
                         else if (!mForceLock && LockBound() && !Locked())
                             mPin->setVisible(false);
                     }));
}

bool XYPad::LockBound() const
{
    return DirectEditing::IdAt(*this, kLock) != kNoParamId;
}

bool XYPad::Locked()
{
    return DirectEditing::ValueAt(*this, kLock) != 0.0f;
}

void XYPad::InitAfterBuild()
{
    const std::string name = getName().toStdString();
    const std::string pinName = name + " Pin";
    mPin = GetChild(pinName, false);
    if (mPin == nullptr)
        throw CException("XYPad " + name + ": needs to have a Pin smartcomponent called \"" + pinName + "\" inside it.",
                         "UpdateAfterChildrenLoading", __LINE__);
    const std::string overlayName = name + " Pin Hover";
    mPinHoverOverlay = mPin->GetChild(overlayName, true);
    if (mPinHoverOverlay == nullptr)
    {
        CLog& log = CLog::GetInstance();
        if (log.IsEnabled("gui", CLog::kWarning))
            log.LogWithLocation("gui", CLog::kWarning, VELMORA_FILE, __LINE__, "UpdateAfterChildrenLoading", "XYPad ",
                                name,
                                " has no hovered pin overlay, if you want to add one, put a smartcomponent called \"",
                                overlayName, "\"");
    }
    bool self = false;
    bool children = true;
    mPin->getInterceptsMouseClicks(self, children);
    mPin->setInterceptsMouseClicks(false, children);
    if (!mForceLock)
        mPin->setVisible(false);
    // The pad was laid out before its pin existed, and opening the editor changes no parameter.
    UpdatePinPosition();
}

void XYPad::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    UpdatePinPosition();
}

void XYPad::UpdatePinPosition()
{
    if (mPin == nullptr)
        return;
    mX = DirectEditing::ValueAt(*this, kX);
    mY = DirectEditing::ValueAt(*this, kY);
    mPin->setTopLeftPosition(PinPlacement({getWidth(), getHeight()}, {mPin->getWidth(), mPin->getHeight()}, mX, mY));
}

void XYPad::PositionToValues(int inX, int inY, float& outX, float& outY) const
{
    const auto w = static_cast<float>(mPin != nullptr ? mPin->getWidth() : 0);
    const auto h = static_cast<float>(mPin != nullptr ? mPin->getHeight() : 0);
    outX = Fraction(static_cast<float>(inX) - 0.5f * w, static_cast<float>(getWidth()) - w);
    outY = 1.0f - Fraction(static_cast<float>(inY) - 0.5f * h, static_cast<float>(getHeight()) - h);
}

void XYPad::WritePoint()
{
    // As designed, the pad writes without an edit gesture around its moves.
    SetValueOf(DirectEditing::IdAt(*this, kX), mX, false);
    SetValueOf(DirectEditing::IdAt(*this, kY), mY, false);
    UpdatePinPosition();
}

bool XYPad::HitsPin(juce::Point<int> inPosition) const
{
    if (mPin == nullptr)
        return false;
    const juce::Rectangle<int> bounds = mPin->getBoundsInParent();
    return bounds.contains(inPosition);
}

void XYPad::SetPinHovered(bool inHovered)
{
    mPinHovered = inHovered;
    if (mPinHoverOverlay != nullptr)
        mPinHoverOverlay->setVisible(inHovered);
    if (mPin != nullptr)
    {
        const juce::MouseEvent event = PositionlessEvent(*mPin);
        if (inHovered)
            mPin->mouseEnter(event);
        else
            mPin->mouseExit(event);
    }
    repaint();
}

void XYPad::FollowHover(juce::Point<int> inPosition)
{
    const bool hit = HitsPin(inPosition);
    if (hit != mPinHovered)
        SetPinHovered(hit);
}

void XYPad::mouseMove(const juce::MouseEvent& inEvent)
{
    const bool hit = HitsPin(inEvent.getPosition());
    if (hit == mPinHovered || mPin == nullptr)
        return;
    SetPinHovered(hit);
    if (hit)
        mPin->mouseEnter(inEvent);
    else
        mPin->mouseExit(inEvent);
}

void XYPad::mouseEnter(const juce::MouseEvent& inEvent)
{
    FollowHover(inEvent.getPosition());
    SmartComponent::mouseEnter(inEvent);
}

void XYPad::mouseExit(const juce::MouseEvent& inEvent)
{
    if (mPinHovered && !mDraggingPin)
        SetPinHovered(false);
    SmartComponent::mouseExit(inEvent);
}

void XYPad::mouseDown(const juce::MouseEvent& inEvent)
{
    if (mPin != nullptr)
        mPin->setVisible(true);
    if (mJumpToMouse)
    {
        PositionToValues(inEvent.x, inEvent.y, mX, mY);
        WritePoint();
    }
    SmartComponent::mouseDown(inEvent);
    FollowHover(inEvent.getPosition());
    mDraggingPin = HitsPin(inEvent.getPosition());
}

void XYPad::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (mJumpToMouse || mDraggingPin)
    {
        PositionToValues(inEvent.x, inEvent.y, mX, mY);
        WritePoint();
    }
    SmartComponent::mouseDrag(inEvent);
}

void XYPad::mouseUp(const juce::MouseEvent& inEvent)
{
    if (mPin != nullptr && !mForceLock && LockBound() && !Locked())
        mPin->setVisible(false);
    SmartComponent::mouseUp(inEvent);
    FollowHover(inEvent.getPosition());
    mDraggingPin = false;
}

void XYPad::UpdateFromParam(uint32_t inParamId)
{
    if (inParamId == kNoParamId)
        return;
    if (inParamId == DirectEditing::IdAt(*this, kX) || inParamId == DirectEditing::IdAt(*this, kY))
        UpdatePinPosition();
    else if (LockBound() && inParamId == DirectEditing::IdAt(*this, kLock) && mPin != nullptr && !mForceLock)
        mPin->setVisible(Locked());
}

juce::Point<int> XYPad::GetPopupPosition() const
{
    if (mPin == nullptr)
        return {};
    return {mPin->getX() + mPin->getWidth(), mPin->getY() + mPin->getHeight() / 2};
}

// ---- XYParameterPin ----

std::unique_ptr<XYParameterPin> XYParameterPin::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    DirectEditing::RequireParamCount(params, 2, "XYParameterPin", inName);
    const WidgetAttributeReader read(inNode, ioShared);
    auto pin = std::make_unique<XYParameterPin>(inName, ioShared.GetParameterControllerGenerator(), params.mParamIds);
    if (read.Has("time-ms"))
        pin->SetAnimationTime(DecimalAttribute(read, "time-ms", "XYParameterPin " + inName));
    pin->SetResetFromParent(read.Flag("reset-from-parent", false));
    DeclarativeUI::RegisterParamTooltip(pin.get(), pin.get(), ioShared.mParamTooltipListener, params);
    return pin;
}

XYParameterPin::XYParameterPin(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                               const std::vector<uint32_t>& inParamIds)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      ISmartComponentListener(inName + "_Listener"),
      mClock([] { return std::chrono::steady_clock::now(); })
{
    SetShouldSaveBounds(false);
}

XYParameterPin::~XYParameterPin()
{
    mTimer.reset();
}

void XYParameterPin::SetAnimationTime(int inMs)
{
    mAnimationTimeMs = std::max(inMs, 0);
    mTimer = std::make_unique<XYParameterPinTimer>(*this);
}

void XYParameterPin::UpdatePosition(bool inAnimate)
{
    if (mParent == nullptr)
        mParent = dynamic_cast<SmartComponent*>(getParentComponent());
    mX = DirectEditing::ValueAt(*this, 0);
    mY = DirectEditing::ValueAt(*this, 1);
    const juce::Point<int> target = mParent == nullptr ? juce::Point<int>()
                                                       : PinPlacement({mParent->getWidth(), mParent->getHeight()},
                                                                      {getWidth(), getHeight()}, mX, mY);
    if (mAnimationTimeMs != 0 && inAnimate && mTimer != nullptr && mPositioned)
    {
        mAnimationStart = getPosition();
        mAnimationTarget = target;
        mAnimationStartTime = mClock();
        mTimer->stopTimer();
        mTimer->startTimer(20);
        return;
    }
    mPositioned = true;
    setTopLeftPosition(target);
}

void XYParameterPin::Glide()
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(mClock() - mAnimationStartTime).count();
    const float t = static_cast<float>(elapsed) / static_cast<float>(mAnimationTimeMs);
    if (t >= 1.0f)
    {
        setTopLeftPosition(mAnimationTarget);
        mTimer->stopTimer();
        return;
    }
    const auto lerp = [t](int inFrom, int inTo)
    { return static_cast<int>(static_cast<float>(inFrom) * (1.0f - t) + static_cast<float>(inTo) * t); };
    setTopLeftPosition(lerp(mAnimationStart.x, mAnimationTarget.x), lerp(mAnimationStart.y, mAnimationTarget.y));
}

void XYParameterPinTimer::timerCallback()
{
    mPin.Glide();
}

void XYParameterPin::UpdateFromParam(int /*inParamId*/)
{
    UpdatePosition(true);
}

void XYParameterPin::parentSizeChanged()
{
    UpdatePosition(false);
}

void XYParameterPin::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    UpdatePosition(false);
}

void XYParameterPin::InitAfterAllGUILoaded(DeclarativeUI::SShared& /*ioShared*/)
{
    mParent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (mParent != nullptr && mResetFromParent && !mListeningToParent)
    {
        mParent->AddListener(this);
        mListeningToParent = true;
    }
}

void XYParameterPin::mouseEnter(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseEnter(inEvent);
    repaint();
}

void XYParameterPin::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    repaint();
}

void XYParameterPin::mouseDown(const juce::MouseEvent& inEvent)
{
    mPositionAtPress = getPosition();
    SmartComponent::mouseDown(inEvent);
}

void XYParameterPin::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (mParent != nullptr)
    {
        const juce::Point<float> offset = inEvent.position - inEvent.mouseDownPosition;
        const juce::Point<int> p = mPositionAtPress + juce::Point<int>(static_cast<int>(RoundHalfEven(offset.x)),
                                                                       static_cast<int>(RoundHalfEven(offset.y)));
        mX = Fraction(static_cast<float>(p.x), static_cast<float>(mParent->getWidth() - getWidth()));
        mY = 1.0f - Fraction(static_cast<float>(p.y), static_cast<float>(mParent->getHeight() - getHeight()));
    }
    SetValueOf(DirectEditing::IdAt(*this, 0), mX, false);
    SetValueOf(DirectEditing::IdAt(*this, 1), mY, false);
    UpdatePosition(false);
    SmartComponent::mouseDrag(inEvent);
}

void XYParameterPin::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    const DeclarativeUI::MidiAssignable& record = GetMidiAssignable(GetMainParamId());
    if (record.IsLearnModeOn() || record.IsMapModeOn() || record.IsMapModeOnForTarget() || record.IsTransferModeOn())
        return;
    if (GetParamController(GetMainParamId()).IsResetable() != 0)
    {
        for (size_t i = 0; i < 2; ++i)
            if (auto* controller = DirectEditing::ControllerAt(*this, i))
                SetValueOf(DirectEditing::IdAt(*this, i), controller->GetDefaultValue(), false);
        UpdatePosition(false);
    }
    SmartComponent::mouseDoubleClick(inEvent);
}

void XYParameterPin::onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* inComponent,
                                                   const juce::MouseEvent& inEvent)
{
    if (inComponent != nullptr && inComponent == mParent)
        mouseDoubleClick(inEvent);
}

void XYParameterPin::GetParameterInfos(std::vector<DeclarativeUI::ParameterInfo>& outInfos)
{
    outInfos.clear();
    DeclarativeUI::ParameterInfo info;
    info.mParamId = GetMainParamId();
    info.mTitle = GetParamName();
    char text[30];
    std::snprintf(text, sizeof(text), "X:%.3f, Y:%.3f", static_cast<double>(mX), static_cast<double>(mY));
    info.mText = text;
    info.mColour = GetTooltipColour();
    outInfos.push_back(std::move(info));
}

juce::Point<int> XYParameterPin::GetPopupPosition() const
{
    if (mParent == nullptr)
        return getPosition();
    const float s = GetScale();
    const juce::Component* top = getTopLevelComponent();
    const juce::Point<int> p = top->getLocalPoint(this, juce::Point<int>());
    return {static_cast<int>(static_cast<float>(p.x + getWidth()) * (1.0f / s)),
            static_cast<int>(static_cast<float>(p.y - getY()) * (1.0f / s))};
}

} // namespace Velmora::JuceVelmoraLib
