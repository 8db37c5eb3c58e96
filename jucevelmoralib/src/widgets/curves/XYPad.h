#pragma once

// Two parameters edited as a point on a plane: the pad, a surface whose pin child marks the point
// and follows the mouse, and the parameter pin, a component dragged by its own body inside its
// parent, which glides to new values. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI
{
class SShared;
}

namespace Velmora::JuceVelmoraLib
{

// Where a pin of size inPin sits in an area of size inArea for the values (x, y): x 0 at the left,
// y 1 at the top.
juce::Point<int> PinPlacement(juce::Point<int> inArea, juce::Point<int> inPin, float inX, float inY);

class XYPad : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    static std::unique_ptr<XYPad> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                         DeclarativeUI::SShared& ioShared);

    XYPad(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
          const DeclarativeUI::ParamAttributesWithExpectedNames& inParams, bool inForceLock, bool inJumpToMouse);

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void InitAfterBuild() override;
    void LayoutChildren() override;
    void UpdateFromParam(uint32_t inParamId) override;
    virtual void PositionToValues(int inX, int inY, float& outX, float& outY) const;
    juce::Point<int> GetPopupPosition() const;

    void UpdatePinPosition();
    void SetPinHovered(bool inHovered);

    SmartComponent* GetPin() const noexcept { return mPin; }
    SmartComponent* GetPinHoverOverlay() const noexcept { return mPinHoverOverlay; }
    bool IsPinHovered() const noexcept { return mPinHovered; }
    bool IsForceLock() const noexcept { return mForceLock; }

private:
    bool LockBound() const;
    bool Locked();
    bool HitsPin(juce::Point<int> inPosition) const;
    void WritePoint();
    void FollowHover(juce::Point<int> inPosition);

    bool mJumpToMouse;
    SmartComponent* mPin = nullptr;
    SmartComponent* mPinHoverOverlay = nullptr;
    float mX = 0.0f;
    float mY = 0.0f;
    bool mForceLock;
    bool mDraggingPin = false;
    bool mPinHovered = false;
};

class XYParameterPin;

class XYParameterPinTimer : public juce::Timer
{
public:
    explicit XYParameterPinTimer(XYParameterPin& ioPin) : mPin(ioPin) {}
    ~XYParameterPinTimer() override { stopTimer(); }
    void timerCallback() override;

private:
    XYParameterPin& mPin;
};

class XYParameterPin : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::IViewControlled,
                       public DeclarativeUI::ISmartComponentListener
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static std::unique_ptr<XYParameterPin> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    XYParameterPin(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                   const std::vector<uint32_t>& inParamIds);
    ~XYParameterPin() override;

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void parentSizeChanged() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    juce::Point<int> GetPopupPosition() const;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* inComponent,
                                       const juce::MouseEvent& inEvent) override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(static_cast<int>(inParamId)); }
    virtual void UpdateFromParam(int inParamId);
    void GetParameterInfos(std::vector<DeclarativeUI::ParameterInfo>& outInfos) override;

    void UpdatePosition(bool inAnimate);
    // A glide of inMs milliseconds (0: none).
    void SetAnimationTime(int inMs);
    void SetResetFromParent(bool inOn) noexcept { mResetFromParent = inOn; }
    // The steady clock the glide reads (the system's unless a test sets one).
    void SetClock(Clock inClock) { mClock = std::move(inClock); }
    XYParameterPinTimer* GetTimer() const noexcept { return mTimer.get(); }
    float GetX() const noexcept { return mX; }
    float GetY() const noexcept { return mY; }

private:
    friend class XYParameterPinTimer;
    void Glide();

    std::unique_ptr<XYParameterPinTimer> mTimer;
    SmartComponent* mParent = nullptr;
    float mX = 0.0f;
    float mY = 0.0f;
    int mAnimationTimeMs = 0;
    juce::Point<int> mAnimationStart;
    juce::Point<int> mAnimationTarget;
    bool mPositioned = false;
    std::chrono::steady_clock::time_point mAnimationStartTime{};
    juce::Point<int> mPositionAtPress;
    bool mResetFromParent = false;
    bool mListeningToParent = false;
    Clock mClock;
};

} // namespace Velmora::JuceVelmoraLib
