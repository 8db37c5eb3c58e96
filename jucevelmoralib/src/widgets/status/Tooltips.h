#pragma once

// Tooltip managers: each listens to the components registered with it and shows the tooltip of the
// one under the pointer, refreshed every 50 ms, on a display (a floating bubble or the message
// manager). `TextTooltipManager` shows components' own texts; `ParamTooltipManager` the names,
// values and descriptions of parameter-bound views. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SharedObjects.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <type_traits>
#include <vector>

namespace Velmora::JuceVelmoraLib {
class MessageManager;
}

namespace Velmora::DeclarativeUI {

// The floating bubble; fades out 50 ms after a hide was asked for, unless shown again.
class Tooltip : public juce::BubbleComponent, public juce::Timer
{
public:
    static constexpr int kHideDelayMs = 50;
    static constexpr int kFadeMs = 150;
    static constexpr int kTimerMs = 77;

    Tooltip();
    ~Tooltip() override;

    void SetText(const std::string& inText);
    const std::string& GetText() const noexcept { return mText; }
    void RequestHide();
    void CancelHide() noexcept { mHideTime = 0; }
    uint32_t GetHideTime() const noexcept { return mHideTime; }

    void getContentSize(int& outWidth, int& outHeight) override;
    void paintContent(juce::Graphics& ioGraphics, int inWidth, int inHeight) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void timerCallback() override;

    // The millisecond counter; tests replace it.
    using Clock = std::function<uint32_t()>;
    static void SetClock(Clock inClock);

private:
    static uint32_t Now();
    std::string mText;
    juce::TextLayout mLayout;
    uint32_t mHideTime = 0;
};

template <class T>
using TooltipListenerBase =
    std::conditional_t<std::is_same_v<T, SmartComponent>, ITextTooltipListener, IParamTooltipListener>;

// T: SmartComponent (the component is its own source) or IViewControlled (the bound view).
template <class T> class TooltipManager : public juce::Timer, public TooltipListenerBase<T>
{
public:
    static constexpr int kRefreshMs = 50;

    explicit TooltipManager(juce::Component* inDisplay);
    ~TooltipManager() override;

    // False when the component already had a source (the first one stays).
    bool Register(SmartComponent* inComponent, T* inSource);
    T* GetSource(SmartComponent* inComponent) const;
    SmartComponent* GetTarget() const noexcept { return mTarget; }
    juce::Component* GetDisplay() const noexcept { return mDisplay; }
    JuceVelmoraLib::MessageManager* GetMessageManager() const;
    Tooltip* GetBubble() const { return dynamic_cast<Tooltip*>(mDisplay); }

    void timerCallback() override;
    void onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&) override;
    void onSmartComponentDoubleClicked(SmartComponent* inComponent, const juce::MouseEvent&) override;
    void onSmartComponentMouseEnter(SmartComponent* inComponent, const juce::MouseEvent&) override
    {
        OnMouseEnter(inComponent);
    }
    void onSmartComponentMouseExit(SmartComponent* inComponent, const juce::MouseEvent&) override
    {
        OnMouseExit(inComponent);
    }
    void onSmartComponentMouseDrag(SmartComponent* inComponent, const juce::MouseEvent&) override
    {
        OnMouseDrag(inComponent);
    }
    void onSmartComponentMouseMove(SmartComponent* inComponent, const juce::MouseEvent&) override
    {
        OnMouseMove(inComponent);
    }
    void onSmartComponentDeleted(SmartComponent* inComponent) override;

    virtual void OnMouseDrag(SmartComponent* inComponent);
    virtual void OnMouseEnter(SmartComponent* inComponent);
    virtual void OnMouseExit(SmartComponent* inComponent);
    virtual void OnMouseMove(SmartComponent* /*inComponent*/) {}
    virtual void ShowTooltip(T* inSource) = 0;
    void Hide();
    void HideTooltip() override { Hide(); }

protected:
    void SetTarget(SmartComponent* inTarget) noexcept { mTarget = inTarget; }
    // Target = component, shown at once.
    void TrackNow(SmartComponent* inComponent);

private:
    std::map<SmartComponent*, T*> mRegistrations;
    SmartComponent* mTarget = nullptr;
    juce::Component* mDisplay = nullptr;
};

// One tooltip row as text: the name alone when there is no value text, or when values are shown
// and the mode is 0 or only names are wanted; else "name: value".
std::string TooltipEntryLabel(const ParameterInfo& inEntry, bool inShowValue, int inMode, bool inNameOnly);

class TextTooltipManager : public TooltipManager<SmartComponent>
{
public:
    using TooltipManager::TooltipManager;

    void Watch(SmartComponent& ioComponent) override { Register(&ioComponent, &ioComponent); }
    void OnMouseDrag(SmartComponent*) override {}
    void OnMouseEnter(SmartComponent* inComponent) override;
    // Also clears the manager the text was forwarded to.
    void OnMouseExit(SmartComponent* inComponent) override;
    void ShowTooltip(SmartComponent* inSource) override;
};

class ParamTooltipManager : public TooltipManager<IViewControlled>
{
public:
    // Without a message manager the manager only keeps its registrations.
    explicit ParamTooltipManager(juce::Component* inDisplay = nullptr) : TooltipManager(inDisplay) {}

    bool WatchView(SmartComponent* inComponent, IViewControlled* inView) override
    {
        return Register(inComponent, inView);
    }
    IViewControlled* GetView(SmartComponent* inComponent) const { return GetSource(inComponent); }
    // What the popup shows for the component: nothing for an unknown component or a view whose
    // tooltip is off; the description lines when the view asks for them, else the value lines.
    std::vector<ParameterInfo> GetInfos(SmartComponent* inComponent) const;
    // The status-line text for a source under the message manager's text mode (0 names, 1
    // descriptions, 2 values with descriptions); fills the text records, kept between refreshes.
    std::string BuildMessage(IViewControlled& inSource, int inMode, bool inControlled);

    void OnMouseEnter(SmartComponent* inComponent) override;
    void OnMouseExit(SmartComponent* inComponent) override;
    void OnMouseMove(SmartComponent* inComponent) override;
    void OnMouseDrag(SmartComponent* inComponent) override;
    void ShowTooltip(IViewControlled* inSource) override;

    const std::vector<ParameterInfo>& GetPopupRecords() const noexcept { return mPopupRecords; }

private:
    IViewControlled* SourceOf(SmartComponent* inComponent) const;
    void ShowDirectly(SmartComponent* inComponent);

    std::vector<ParameterInfo> mPopupRecords;
    std::vector<ParameterInfo> mTextRecords;
};

} // namespace Velmora::DeclarativeUI
