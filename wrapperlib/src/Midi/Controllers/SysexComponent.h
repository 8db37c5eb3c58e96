#pragma once

#include "Midi/Controllers/ControllerEvent.h"
#include "Midi/Controllers/ControllerTimers.h"

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::WrapperLib {

class SysexShared;

// One element of a hardware controller's screen tree: a title, a text, a colour, a visibility that
// depends on its ancestors, owned children, named signals and slots for the description's
// connections, a redraw throttled to one per 66 ms, and the way up to the browser root for its
// System Exclusive messages. What it draws is its subclass's (DisplayImpl). Message thread.
class SysexComponent : public DeclarativeUI::Signals, public DeclarativeUI::Slots
{
public:
    static constexpr int kRefreshTimer = 0;
    static constexpr int kRefreshIntervalMs = 66;

    explicit SysexComponent(std::string_view inTitle);
    ~SysexComponent() override;
    SysexComponent(const SysexComponent&) = delete;
    SysexComponent& operator=(const SysexComponent&) = delete;

    virtual void timerCallback(int inTimerId);
    // Once the whole tree and its actions exist.
    virtual void PostBuild(SysexShared& /*ioShared*/) {}
    virtual void SetReady() { mReady = true; }
    virtual void DisplayImpl() {}
    virtual bool DisplaysChildren() const { return mDisplaysChildren; }
    // True when consumed.
    virtual bool HandleControllerEvent(const ControllerEvent& /*inEvent*/) { return false; }
    // Up to the parent; the root without a parent drops it.
    virtual void SendMessage(const std::vector<uint8_t>& inBytes);

    void Display(bool inRecursive);
    // After mVisible changed.
    void UpdateVisibility();
    SysexComponent* AddChild(std::unique_ptr<SysexComponent> inChild);

    // Its own flag and every ancestor's.
    bool IsEffectivelyVisible() const noexcept;
    const std::string& GetTitle() const noexcept { return mTitle; }
    const std::string& GetText() const noexcept { return mText; }
    void SetText(std::string inText) { mText = std::move(inText); }
    uint32_t GetColour() const noexcept { return mColour; }
    bool HasColour() const noexcept { return mHasColour; }
    void SetColour(uint32_t inColour) noexcept
    {
        mColour = inColour;
        mHasColour = true;
    }
    void ClearColour() noexcept
    {
        mColour = 0;
        mHasColour = false;
    }
    bool IsVisible() const noexcept { return mVisible; }
    void SetVisible(bool inVisible) noexcept { mVisible = inVisible; }
    bool IsReady() const noexcept { return mReady; }
    SysexComponent* GetParent() const noexcept { return mParent; }
    const std::vector<std::unique_ptr<SysexComponent>>& GetChildren() const noexcept { return mChildren; }
    ControllerTimers& GetTimers() noexcept { return *mTimers; }
    // "Shown" and "Hidden", for subclasses that react to their own visibility.
    boost::signals2::signal<void()>& ShownSignal() noexcept { return mShown; }
    boost::signals2::signal<void()>& HiddenSignal() noexcept { return mHidden; }

protected:
    bool mDisplayRequested = false;
    bool mDisplaysChildren = true;
    bool mDisplayOnRequest = false;

private:
    // Slots.
    void SetTextSlot(const std::string& inText);
    void SetColor(const std::string& inText);
    void ResetColor();
    void ShowComponent(int inShow);
    void HideComponent(int inHide);

    static const DeclarativeUI::SlotRow<SysexComponent> kSlots[];

    std::string mTitle;
    std::string mText;
    uint32_t mColour = 0;
    bool mHasColour = false;
    bool mVisible = true;
    bool mReady = false;
    SysexComponent* mParent = nullptr;
    std::vector<std::unique_ptr<SysexComponent>> mChildren;
    bool mDisplayPending = false;
    boost::signals2::signal<void()> mShown;
    boost::signals2::signal<void()> mHidden;
    boost::signals2::signal<void(int)> mVisibilityChanged;
    std::unique_ptr<ControllerTimers> mTimers;
};

// The base of the tree description's non-visual objects (tab groups); the build context owns them.
class ISysexAction : public DeclarativeUI::Signals, public DeclarativeUI::Slots
{
public:
    explicit ISysexAction(std::string_view inTitle) : mTitle(inTitle) {}
    ~ISysexAction() override = default;
    virtual void PostBuild(SysexShared& /*ioShared*/) {}
    const std::string& GetTitle() const noexcept { return mTitle; }

private:
    std::string mTitle;
};

} // namespace Velmora::WrapperLib
