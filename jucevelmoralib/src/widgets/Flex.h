#pragma once

// "flex-horizontal" and "flex-vertical": a container placing its children with a juce::FlexBox
// instead of the relative placement, optionally growing or shrinking its own length to hold them
// (animated with an easing curve) and writing that length back into its parent's placement record.
// Derived containers call PerformLayout and InitFromXML. Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/graphics/Easing.h"

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace Velmora::DeclarativeUI {

class SShared;

// Sets a child's height (or width) and records it in its smart parent's child list, relative to the
// parent's current size and unscaled by its scale, so that the parent's next layout keeps it.
void SetAndRecordLength(SmartComponent& ioChild, int inLength, bool inHeight);

class Flex : public SmartComponent, public ISmartComponentListener, public juce::Timer
{
public:
    static constexpr int32_t kUnboundedLength = 100000;

    explicit Flex(const std::string& inName);
    ~Flex() override;

    static std::unique_ptr<Flex> Create(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                        bool inHorizontal);
    void InitFromXML(const XmlNode& inNode, SShared& ioShared, const XmlNode* inStyle, bool inHorizontal);

    bool IsFlexContainer() const override { return true; }
    void setVisible(bool inVisible) override;
    void InitAfterBuild() override { PerformLayout(); }
    void InitAfterAllGUILoaded(SShared& ioShared) override;
    void InitAsynchronouslyAtTheEnd() override { PerformLayout(); }
    void LayoutChildren() override { PerformLayout(); }
    // A display change lays out again before the children hear of it.
    void UpdateForDisplayScale() override;
    void NotifyVisibilityChanged(bool inShowing) override;
    void RemoveChildEntry(SmartComponent* inChild) override;
    void DeleteChildEntry(SmartComponent* inChild) override;
    // Stops listening to the named child, forgets it and deletes it.
    void RemoveSmartChild(const std::string& inName);
    void DeleteSmartChildren();
    const AttributesMap& GetAttributesMap() const override;

    void onSmartComponentResized(SmartComponent* inChild) override;
    void onSmartComponentDeleted(SmartComponent* inChild) override;
    void onSmartComponentVisibilityChanged(SmartComponent* inChild, bool inShowing) override;
    void timerCallback() override { AnimationStep(); }

    void PerformLayout();
    void AnimationStep();
    // The steady clock in milliseconds that paces the animated resize; replaceable for tests.
    using Clock = std::function<double()>;
    void SetClock(Clock inClock) { mClock = std::move(inClock); }
    void StopAnimation();
    bool IsAnimating() const noexcept { return mAnimating; }
    bool IsInitialised() const noexcept { return mInitialised; }
    bool IsLayingOut() const noexcept { return mLayingOut; }

    // The flex box's settings (juce::FlexBox enumerations) and the behaviour flags.
    juce::FlexBox mFlexBox;
    bool mIgnoreVisibleState = false;
    bool mIgnoreOwnVisibleState = false;
    bool mForceScaleResize = true;
    bool mAdaptToChildrenLength = false;
    bool mAnimateResize = false;
    int32_t mAnimationDuration = 500;
    int32_t mFramesPerSecond = 1000;
    Easing::EasingType mEasing = Easing::EasingType::OutQuad;
    // Every visible child's cross size is the container's full width (height).
    bool mFullWidth = false;
    bool mFullHeight = false;
    // Off for a derived container that places its children itself (a dynamic list's grid).
    bool mFlexPlacement = true;

    // (far item is the last, the adapted length is the height) for the current direction and wrap.
    void UpdateDerivedFlags();
    bool IsFarItemLast() const noexcept { return mFarItemIsLast; }
    bool AdaptsHeight() const noexcept { return mAdaptHeight; }

protected:
    void AdoptSmartChild(std::unique_ptr<SmartComponent> inChild) override;

private:
    int CrossSize(const SmartComponent& inChild, const ChildEntry& inEntry, bool inWidth) const;
    float LimitScale(const SmartComponent& inChild) const;
    // The parent's record of this container, then the size.
    void ApplyLength(int inLength);
    void Forget(SmartComponent* inChild);

    bool mFarItemIsLast = true;
    bool mAdaptHeight = false;
    bool mInitialised = false;
    bool mLayingOut = false;
    bool mNotedShowing = false;
    SmartComponent* mRootView = nullptr;
    std::unordered_map<SmartComponent*, bool> mChildVisibility;

    bool mAnimating = false;
    double mProgress = 0.0;
    double mProgressPerMs = 0.0;
    int mStartLength = 0;
    int mTargetLength = 0;
    int mLengthDifference = 0;
    bool mGrowing = false;
    double mLastStepMs = 0.0;
    Clock mClock;
};

} // namespace Velmora::DeclarativeUI
