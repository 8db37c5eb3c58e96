#pragma once

// Tab groups: buttons that select pages, a discrete parameter that selects them, pages that slide
// in and out, and a frame that follows the shown page's size. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/graphics/Easing.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

// Makes each button of a set a tab selector: one connection is active at a time, its button on and
// its pages shown, the others' buttons off and their pages hidden (brought to the front or
// inverted in the other modes). One connection alone is a single toggle, with an optional off
// component shown while the toggle is off.
class TabbedGroup : public ISmartComponentListener, public Signals, public Slots, public IGuiLoadedListener
{
public:
    struct Connection
    {
        ButtonBase* mButton = nullptr;
        std::vector<SmartComponent*> mPages;
    };

    static std::unique_ptr<TabbedGroup> Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                               SShared& ioShared);
    explicit TabbedGroup(const std::string& inTitle);
    ~TabbedGroup() override;

    // Appends connection d with its slots; the first connection starts active. Once an off component
    // is given, no other connection may follow.
    void AddConnection(ButtonBase* inButton, std::vector<SmartComponent*> inPages, SmartComponent* inOff);

    virtual void CheckParameter() {}
    // Throws "Idx <i> not valid for tabbed button group <name>" for an index outside the connections.
    virtual void SetActive(int32_t inIndex, bool inByClick);
    virtual void OnButtonActivated(SmartComponent* inComponent);
    virtual void SetToggleState(bool inOn);
    virtual void LoadAttributes(const rapidxml::xml_node<>& inNode, const std::string& inTitle, SShared& ioShared);

    void HidePage(int32_t inIndex);
    void ShowPage(int32_t inIndex);
    void AllVisible();
    void SetPrevious();

    const std::vector<Connection>& GetConnections() const noexcept { return mConnections; }
    SmartComponent* GetOffComponent() const noexcept { return mOff; }
    bool IsSingleToggle() const noexcept { return mConnections.size() == 1; }
    bool IsSetActiveOnShow() const noexcept { return mSetActiveOnShow; }
    int32_t GetPreviousIndex() const noexcept { return mPrevious; }

    void onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&) override;
    void onSmartComponentMouseEnter(SmartComponent* inComponent, const juce::MouseEvent&) override;
    void onSmartComponentDeleted(SmartComponent* inComponent) override;
    void onAllGUILoaded() override {}
    // The guard's log lines name the group.
    std::string GuardOwnerName() const override { return GetListenerName(); }

protected:
    // The slots' activation: an invalid index throws to the slot's guard.
    void SetActiveFromSlot(int32_t inIndex);
    void EmitIndexSignals(int32_t inIndex, bool inByClick);
    void EmitChangeFinished() { mChangeFinished(); }
    void EmitSwitchVisible(int32_t inIndex) { mSwitchVisible(inIndex); }
    void EmitChangeFinishedForComponent(int32_t inIndex) { mChangeFinishedForComponent(inIndex); }
    int32_t GetAllOffIndex() const noexcept { return mAllOffIndex; }

private:
    bool IsValid(int32_t inIndex) const noexcept
    {
        return inIndex >= 0 && inIndex < static_cast<int32_t>(mConnections.size());
    }
    void Listen(SmartComponent* inComponent);
    void SetPageShown(SmartComponent* inPage, bool inShown) const;
    bool IsButtonOfAConnection(const SmartComponent* inComponent) const;
    void HideOnPages();
    void ResetActive();

    static const SignalRow<TabbedGroup> kSignals[];
    static const SlotRow<TabbedGroup> kSlots[];

    boost::signals2::signal<void(int)> mSwitchVisible;
    boost::signals2::signal<void(int)> mSwitchVisibleByClick;
    boost::signals2::signal<void()> mChangeFinished;
    boost::signals2::signal<void(int)> mChangeFinishedForComponent;
    std::vector<Connection> mConnections;
    SmartComponent* mOff = nullptr;
    bool mSelectOnMouseEntry = false;
    int32_t mAllOffIndex = -1;
    bool mSetActiveOnShow = true;
    bool mBringToFront = false;
    bool mBringControlsToFront = false;
    bool mCloseInsteadOfOpen = false;
    int32_t mPrevious = -1;
};

// A tab group that one discrete parameter drives: the parameter's index selects the page and a
// click on a button writes the parameter.
class TabbedGroupControlled : public TabbedGroup, public IViewControlled
{
public:
    static std::unique_ptr<TabbedGroupControlled> Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                                         SShared& ioShared);
    TabbedGroupControlled(const std::string& inTitle, IParameterControllerGenerator* inGenerator, uint32_t inParamId);

    void onAllGUILoaded() override;
    void CheckParameter() override;
    void SetActive(int32_t inIndex, bool inByClick) override;
    void OnButtonActivated(SmartComponent* inComponent) override;
    void LoadAttributes(const rapidxml::xml_node<>& inNode, const std::string& inTitle, SShared& ioShared) override;
    virtual void SyncToParameter();
    void OnParamChanged(uint32_t inParamId) override;

    // clamp(trunc(v * n), 0, n - 1), 0 for a parameter without values.
    int32_t GetParameterIndex();
    // i / (n - 1), 0 for one value.
    float GetValueForIndex(int32_t inIndex);
    bool IsGuiLoaded() const noexcept { return mGuiLoaded; }

protected:
    bool IsFrozen() const noexcept { return mGuiLoaded && mNoChangeAfterInit; }
    // Begin, the value with notification, end.
    void WriteValue(float inValue);
    // The plain group's activation; an invalid index throws.
    void SetActiveBase(int32_t inIndex);

private:
    void ActivateParameter(int inIndex);
    void ResetParameter();
    void RefreshParameter();

    static const SlotRow<TabbedGroupControlled> kSlots[];

    bool mGuiLoaded = false;
    bool mNoChangeAfterInit = false;
};

// A controlled group whose pages slide out and in over ticks of 50 ms, eased, optionally the short
// way round, blurring the pages that can blur. Only the first page of a connection slides.
class SlidingTabbedGroupControlled : public TabbedGroupControlled, public juce::Timer
{
public:
    static constexpr int32_t kTickMs = 50;

    static std::unique_ptr<SlidingTabbedGroupControlled> Create(const rapidxml::xml_node<>& inNode,
                                                                const std::string& inTitle, SShared& ioShared);
    using TabbedGroupControlled::TabbedGroupControlled;
    ~SlidingTabbedGroupControlled() override;

    void onAllGUILoaded() override;
    // The target always comes from the parameter.
    void SetActive(int32_t inIndex, bool inByClick) override;
    void LoadAttributes(const rapidxml::xml_node<>& inNode, const std::string& inTitle, SShared& ioShared) override;
    void SyncToParameter() override;
    void OnParamChanged(uint32_t inParamId) override;
    void timerCallback() override;

    int32_t GetStepCount() const noexcept { return mStepCount; }
    int32_t GetCurrentIndex() const noexcept { return mCurrent; }
    int32_t GetTargetIndex() const noexcept { return mTarget; }
    bool IsBackward() const noexcept { return mBackward; }

private:
    SmartComponent* FirstPage(int32_t inIndex) const;
    void Stop();

    int32_t mSlideMs = 0;
    int32_t mStepCount = 1;
    Easing::EasingType mEasing = Easing::EasingType::Linear;
    int32_t mCurrent = 0;
    int32_t mTarget = 0;
    int32_t mStep = 0;
    float mLastEased = 0.0f;
    bool mBackward = true;
    bool mInitialised = false;
    bool mCircular = false;
    bool mHorizontal = false;
};

// Resizes a base component (the frame of the pages) to the shown page plus fixed margins.
class ResizableTabbedGroupBase
{
public:
    virtual ~ResizableTabbedGroupBase() = default;
    // A width or height of 0 or less takes the component's own.
    virtual void SetBaseComponent(SmartComponent* inComponent, int32_t inWidth, int32_t inHeight);

    // "base-component", "base-w", "base-h", "resize-flags"; an unknown component leaves none.
    void ReadResizeAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared);
    void ResizeTo(SmartComponent* inPage);
    SmartComponent* GetBaseComponent() const noexcept { return mBase; }
    SmartComponent* GetCurrentPage() const noexcept { return mCurrentPage; }
    int32_t GetResizeFlags() const noexcept { return mFlags; }

protected:
    explicit ResizableTabbedGroupBase(ISmartComponentListener& ioListener) : mListener(ioListener) {}
    // The off component when shown, else the first shown page in connection order.
    static SmartComponent* VisiblePage(const TabbedGroup& inGroup);
    // The page the plain group shows for an index.
    static SmartComponent* PageFor(const TabbedGroup& inGroup, int32_t inIndex);
    void OnResized(const TabbedGroup& inGroup, SmartComponent* inComponent);
    // True when it was the base component, which is then forgotten.
    bool ForgetBase(SmartComponent* inComponent);

private:
    ISmartComponentListener& mListener;
    SmartComponent* mBase = nullptr;
    int32_t mBaseWidth = 0;
    int32_t mBaseHeight = 0;
    int32_t mFlags = 2;
    SmartComponent* mCurrentPage = nullptr;
    bool mResizing = false;
};

class ResizableTabbedGroup : public TabbedGroup, public ResizableTabbedGroupBase
{
public:
    static std::unique_ptr<ResizableTabbedGroup> Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                                        SShared& ioShared);
    explicit ResizableTabbedGroup(const std::string& inTitle)
        : TabbedGroup(inTitle), ResizableTabbedGroupBase(static_cast<ISmartComponentListener&>(*this))
    {
    }

    void onSmartComponentResized(SmartComponent* inComponent) override;
    void onSmartComponentDeleted(SmartComponent* inComponent) override;
    void onAllGUILoaded() override;
    void SetActive(int32_t inIndex, bool inByClick) override;
    void OnButtonActivated(SmartComponent* inComponent) override;
    void SetToggleState(bool inOn) override;
};

class ResizableTabbedGroupControlled : public TabbedGroupControlled, public ResizableTabbedGroupBase
{
public:
    static std::unique_ptr<ResizableTabbedGroupControlled> Create(const rapidxml::xml_node<>& inNode,
                                                                  const std::string& inTitle, SShared& ioShared);
    ResizableTabbedGroupControlled(const std::string& inTitle, IParameterControllerGenerator* inGenerator,
                                   uint32_t inParamId)
        : TabbedGroupControlled(inTitle, inGenerator, inParamId),
          ResizableTabbedGroupBase(static_cast<ISmartComponentListener&>(*this))
    {
    }

    void onSmartComponentResized(SmartComponent* inComponent) override;
    void onSmartComponentDeleted(SmartComponent* inComponent) override;
    void SyncToParameter() override;
    void OnParamChanged(uint32_t /*inParamId*/) override { SyncToParameter(); }
};

} // namespace Velmora::DeclarativeUI
