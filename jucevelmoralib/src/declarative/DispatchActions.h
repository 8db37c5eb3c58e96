#pragma once

// Non-visual actions that watch components or parameters on behalf of others: the data dispatcher
// (a data parameter split into blocks, or one value forwarded), mouse forwarding from a mask to
// targets, and the first-visible listener. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;

class DataDispatcher : public IViewControlled, public ISmartComponentListener
{
public:
    static constexpr uint32_t kGap = 0xFFFFFFFFu;

    struct Block
    {
        uint32_t mTarget = kGap;
        int32_t mSize = 4;
    };

    // The tag "data_dispatcher". Errors throw CException.
    static std::unique_ptr<DataDispatcher> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                  SShared& ioShared);
    // One block and one check flag per "data_block" child.
    static void GetDispatchDataBlocks(const rapidxml::xml_node<>& inNode, SShared& ioShared,
                                      std::vector<Block>& ioBlocks, std::vector<uint8_t>& ioCheckFlags);

    DataDispatcher(IParameterControllerGenerator* inGenerator, const std::string& inName, uint32_t inSource,
                   bool inBlockMode, std::vector<Block> inBlocks, std::vector<uint8_t> inCheckFlags);

    void SetForwardCondition(float inIfDestEquals, float inDestOffset) noexcept
    {
        mIfDestEquals = inIfDestEquals;
        mDestOffset = inDestOffset;
    }
    void SetRebuildOnTargetChange(bool inRebuild) noexcept { mRebuild = inRebuild; }

    void OnParamChanged(uint32_t inParamId) override;

    const std::vector<Block>& GetBlocks() const noexcept { return mBlocks; }

private:
    void ForwardBlocks();
    void ForwardValue();
    void UpdateViewWhenChildrenChange();

    uint32_t mSource;
    bool mBlockMode;
    std::vector<Block> mBlocks;
    std::vector<uint8_t> mCheckFlags;
    float mIfDestEquals = -1.0f;
    float mDestOffset = 0.0f;
    bool mRebuild = false;
    bool mUpdating = false;
};

// Hands the presses, drags and releases of a mask on to targets, split by button: the popup click
// (right button or Ctrl, flags 0x22) to the right-click targets, then the left button to the others.
class MouseDispatcher : public ISmartComponentListener
{
public:
    enum EventType : int32_t
    {
        kRightClick = 0,
        kLeftButton = 1,
    };

    static std::unique_ptr<MouseDispatcher> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   SShared& ioShared);

    MouseDispatcher(const std::string& inName, SmartComponent& ioMask);
    void AddTarget(juce::Component& ioTarget, EventType inType);

    void onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseUp(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(SmartComponent* inComponent) override;

    bool IsInert() const noexcept { return mMask == nullptr; }

private:
    enum class Forward
    {
        kDown,
        kUp,
        kDrag,
    };
    void Dispatch(const juce::MouseEvent& inEvent, Forward inForward);

    struct Target
    {
        // Targets are not listened to: one that goes away is skipped.
        juce::Component::SafePointer<juce::Component> mComponent;
        EventType mType;
    };
    SmartComponent* mMask;
    std::vector<Target> mTargets;
};

// Emits "sendfirstvisible" with the position of the first visible component of its list whenever
// one of them is shown or hidden.
class MultiComponentListener : public ISmartComponentListener, public Signals, public Slots
{
public:
    static std::unique_ptr<MultiComponentListener> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                          SShared& ioShared);

    explicit MultiComponentListener(const std::string& inName);
    void AddComponent(SmartComponent& ioComponent);

    void onSmartComponentVisibilityChanged(SmartComponent* inComponent, bool inShowing) override;
    void onSmartComponentDeleted(SmartComponent* inComponent) override;

    size_t GetWatchedCount() const noexcept { return mWatched.size(); }

private:
    std::vector<SmartComponent*> mWatched;
    boost::signals2::signal<void(int)> mFirstVisible;
};

} // namespace Velmora::DeclarativeUI
