#include "Midi/Controllers/SysexComponent.h"

#include "jucevelmoralib/src/declarative/AColour.h"

#include "basictools/CLog.h"

namespace Velmora::WrapperLib {

using DeclarativeUI::e_void_int;
using DeclarativeUI::e_void_string;
using DeclarativeUI::e_void_void;

const DeclarativeUI::SlotRow<SysexComponent> SysexComponent::kSlots[] = {
    {"SetText", &SysexComponent::SetTextSlot},         {"SetColor", &SysexComponent::SetColor},
    {"ResetColor", &SysexComponent::ResetColor},       {"ShowComponent", &SysexComponent::ShowComponent},
    {"HideComponent", &SysexComponent::HideComponent},
};

SysexComponent::SysexComponent(std::string_view inTitle)
    : mTitle(inTitle), mTimers(ControllerTimers::Make([this](int inTimerId) { timerCallback(inTimerId); }))
{
    RegisterSignal("Shown", e_void_void, &mShown);
    RegisterSignal("Hidden", e_void_void, &mHidden);
    RegisterSignal("VisibilityChanged", e_void_int, &mVisibilityChanged);
    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void SysexComponent::SetTextSlot(const std::string& inText)
{
    mText = inText;
    Display(true);
}

void SysexComponent::SetColor(const std::string& inText)
{
    if (inText.empty())
    {
        mHasColour = false;
        return;
    }
    SetColour(JuceVelmoraLib::AColour::ParseColourOrThrow(inText).getARGB());
    Display(true);
}

void SysexComponent::ResetColor()
{
    mHasColour = false;
}

void SysexComponent::ShowComponent(int inShow)
{
    const bool visible = inShow != 0;
    if (visible != mVisible)
    {
        mVisible = visible;
        UpdateVisibility();
    }
}

void SysexComponent::HideComponent(int inHide)
{
    const bool visible = inHide == 0;
    if (visible != mVisible)
    {
        mVisible = visible;
        UpdateVisibility();
    }
}

// The timers go first, so that no callback reaches a half-destroyed component.
SysexComponent::~SysexComponent()
{
    mTimers.reset();
    while (!mChildren.empty())
        mChildren.pop_back();
}

void SysexComponent::SendMessage(const std::vector<uint8_t>& inBytes)
{
    if (mParent != nullptr)
        mParent->SendMessage(inBytes);
}

bool SysexComponent::IsEffectivelyVisible() const noexcept
{
    for (const SysexComponent* component = this; component != nullptr; component = component->mParent)
        if (!component->mVisible)
            return false;
    return true;
}

void SysexComponent::Display(bool inRecursive)
{
    VLOG_AT("controllers", CLog::kInfo, "Display component ", mTitle);
    const bool displaysChildren = DisplaysChildren();
    if (mReady && IsEffectivelyVisible())
    {
        if (mTimers->IsRunning(kRefreshTimer))
            mDisplayPending = true;
        else if (mDisplayOnRequest && !mDisplayRequested)
            return;
        else
        {
            DisplayImpl();
            mDisplayPending = false;
            if (mDisplayOnRequest)
                mDisplayRequested = false;
            else
            {
                VLOG_AT("controllers", CLog::kDebug, "startTimer(Refresh) in ", mTitle);
                mTimers->Start(kRefreshTimer, kRefreshIntervalMs);
            }
        }
    }
    if (inRecursive && displaysChildren)
        for (const auto& child : mChildren)
            child->Display(true);
}

void SysexComponent::timerCallback(int inTimerId)
{
    if (inTimerId != kRefreshTimer)
        return;
    if (mDisplayPending)
    {
        VLOG_AT("controllers", CLog::kDebug, mTitle, " DisplayImpl() in timerCallback()");
        DisplayImpl();
        mDisplayPending = false;
    }
    mTimers->Stop(kRefreshTimer);
}

void SysexComponent::UpdateVisibility()
{
    if (!mReady)
        return;
    if (IsEffectivelyVisible())
    {
        mVisibilityChanged(1);
        mShown();
    }
    else
    {
        mVisibilityChanged(0);
        mHidden();
        mTimers->Stop(kRefreshTimer);
    }
    for (const auto& child : mChildren)
        child->UpdateVisibility();
    Display(true);
}

SysexComponent* SysexComponent::AddChild(std::unique_ptr<SysexComponent> inChild)
{
    inChild->mParent = this;
    mChildren.push_back(std::move(inChild));
    return mChildren.back().get();
}

} // namespace Velmora::WrapperLib
