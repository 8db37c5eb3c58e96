#include "jucevelmoralib/src/widgets/status/Tooltips.h"

#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/combobox/Combobox.h"
#include "jucevelmoralib/src/widgets/status/MessageManager.h"

#include "basictools/CLog.h"

namespace Velmora::DeclarativeUI {

using JuceVelmoraLib::MessageManager;
using JuceVelmoraLib::MessageManagerControlled;

// ---- Tooltip ----

namespace {
Tooltip::Clock& ClockSlot()
{
    static Tooltip::Clock sClock;
    return sClock;
}

std::string JoinLines(const std::vector<ParameterInfo>& inRecords, bool inNamesOnly)
{
    std::string text;
    for (const auto& record : inRecords)
    {
        if (!text.empty())
            text += ", ";
        text += TooltipEntryLabel(record, true, 1, inNamesOnly);
    }
    return text;
}
} // namespace

void Tooltip::SetClock(Clock inClock)
{
    ClockSlot() = std::move(inClock);
}

uint32_t Tooltip::Now()
{
    return ClockSlot() ? ClockSlot()() : juce::Time::getMillisecondCounter();
}

Tooltip::Tooltip()
{
    setAlwaysOnTop(true);
}

Tooltip::~Tooltip()
{
    stopTimer();
}

void Tooltip::SetText(const std::string& inText)
{
    mText = inText;
    juce::AttributedString text;
    text.setJustification(juce::Justification::centred);
    text.append(ToJuceText(inText), juce::Font(14.0f));
    mLayout.createLayout(text, 256.0f, 10000000.0f);
}

void Tooltip::getContentSize(int& outWidth, int& outHeight)
{
    outWidth = static_cast<int>(mLayout.getWidth()) + 16;
    outHeight = static_cast<int>(mLayout.getHeight()) + 16;
}

void Tooltip::paintContent(juce::Graphics& ioGraphics, int inWidth, int inHeight)
{
    ioGraphics.setColour(findColour(juce::TooltipWindow::textColourId));
    mLayout.draw(ioGraphics, juce::Rectangle<float>(0.0f, 0.0f, float(inWidth), float(inHeight)));
}

void Tooltip::RequestHide()
{
    mHideTime = Now() + kHideDelayMs;
    if (!isTimerRunning())
        startTimer(kTimerMs);
}

void Tooltip::mouseDown(const juce::MouseEvent&)
{
    mHideTime = 0;
    if (!isTimerRunning())
        startTimer(kTimerMs);
}

void Tooltip::timerCallback()
{
    if (mHideTime == 0 || Now() < mHideTime)
        return;
    stopTimer();
    mHideTime = 0;
    if (isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut(this, kFadeMs);
    setVisible(false);
}

// ---- TooltipManager<T> ----

template <class T>
TooltipManager<T>::TooltipManager(juce::Component* inDisplay)
    : TooltipListenerBase<T>("Tooltip_Listener"), mDisplay(inDisplay)
{
}

template <class T> TooltipManager<T>::~TooltipManager()
{
    Hide();
    for (auto& [component, source] : mRegistrations)
        component->RemoveListener(this);
    stopTimer();
}

template <class T> bool TooltipManager<T>::Register(SmartComponent* inComponent, T* inSource)
{
    if (inComponent == nullptr || !mRegistrations.emplace(inComponent, inSource).second)
        return false;
    inComponent->AddListener(this);
    return true;
}

template <class T> T* TooltipManager<T>::GetSource(SmartComponent* inComponent) const
{
    const auto found = mRegistrations.find(inComponent);
    return found == mRegistrations.end() ? nullptr : found->second;
}

template <class T> MessageManager* TooltipManager<T>::GetMessageManager() const
{
    return dynamic_cast<MessageManager*>(mDisplay);
}

template <class T> void TooltipManager<T>::timerCallback()
{
    if (mTarget != nullptr)
    {
        const auto found = mRegistrations.find(mTarget);
        if (found == mRegistrations.end())
            VLOG_AT("gui", CLog::kError, "Component ", mTarget->getName().toStdString(),
                    " not found in map, should never happen");
        else
            ShowTooltip(found->second);
    }
    startTimer(kRefreshMs);
}

template <class T> void TooltipManager<T>::TrackNow(SmartComponent* inComponent)
{
    mTarget = inComponent;
    timerCallback();
}

template <class T> void TooltipManager<T>::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (dynamic_cast<JuceVelmoraLib::Combobox*>(inComponent) != nullptr)
    {
        Hide();
        if (mDisplay != nullptr)
        {
            mDisplay->setVisible(false);
            mDisplay->repaint();
        }
        mTarget = nullptr;
        return;
    }
    TrackNow(inComponent);
}

template <class T>
void TooltipManager<T>::onSmartComponentDoubleClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    TrackNow(inComponent);
}

template <class T> void TooltipManager<T>::OnMouseDrag(SmartComponent* inComponent)
{
    if (isTimerRunning())
        return;
    mTarget = inComponent;
    startTimer(kRefreshMs);
}

template <class T> void TooltipManager<T>::OnMouseEnter(SmartComponent* inComponent)
{
    TrackNow(inComponent);
}

template <class T> void TooltipManager<T>::OnMouseExit(SmartComponent*)
{
    Hide();
}

template <class T> void TooltipManager<T>::Hide()
{
    if (isTimerRunning())
        stopTimer();
    if (mTarget == nullptr)
        return;
    if (auto* manager = GetMessageManager())
        manager->ClearMessage();
    else if (auto* bubble = GetBubble())
        bubble->RequestHide();
    mTarget = nullptr;
}

template <class T> void TooltipManager<T>::onSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent == mTarget)
        Hide();
    mRegistrations.erase(inComponent);
}

template class TooltipManager<SmartComponent>;
template class TooltipManager<IViewControlled>;

// ---- TextTooltipManager ----

std::string TooltipEntryLabel(const ParameterInfo& inEntry, bool inShowValue, int inMode, bool inNameOnly)
{
    if (inEntry.mText.empty() || (inShowValue && (inMode == 0 || inNameOnly)))
        return inEntry.mTitle;
    return inEntry.mTitle + ": " + inEntry.mText;
}

namespace {
// The manager whose popup switches count: the main GUI's when this one delegates.
MessageManager* SwitchOwner(MessageManager* inManager)
{
    return inManager != nullptr && inManager->GetDelegate() != nullptr ? inManager->GetDelegate() : inManager;
}
} // namespace

void TextTooltipManager::OnMouseEnter(SmartComponent* inComponent)
{
    MessageManager* manager = SwitchOwner(GetMessageManager());
    if (manager != nullptr && manager->IsTextPopupActive())
    {
        if (GetSource(inComponent) != nullptr)
        {
            manager->SetPopupEnabled(true);
            manager->PlaceTooltipPopup(*inComponent);
            manager->GetPopup().startTimer(inComponent->GetTooltipDelayMs());
        }
        else
            manager->SetPopupEnabled(false);
    }
    TrackNow(inComponent);
}

void TextTooltipManager::OnMouseExit(SmartComponent* inComponent)
{
    MessageManager* own = GetMessageManager();
    MessageManager* shown = SwitchOwner(own);
    const bool tracking = GetTarget() != nullptr;
    TooltipManager::OnMouseExit(inComponent);
    if (tracking && shown != own)
        shown->ClearMessage();
}

void TextTooltipManager::ShowTooltip(SmartComponent* inSource)
{
    if (inSource == nullptr)
        return;
    // The forwarded manager shows the text, as it is the one whose popup the entering placed.
    if (auto* manager = SwitchOwner(GetMessageManager()))
    {
        manager->SetMessage(inSource->GetTooltip());
        if (manager->IsTextPopupActive())
        {
            const ParameterInfo record{IViewControlled::kNoParamId,
                                       {},
                                       inSource->GetTooltip(),
                                       manager->GetPopupTextColour().getARGB(),
                                       false,
                                       {},
                                       {}};
            manager->ShowParameterInfos({record}, inSource->GetTooltipContainer());
        }
        return;
    }
    if (auto* bubble = GetBubble())
    {
        bubble->SetText(inSource->GetTooltip());
        bubble->CancelHide();
        SmartComponent* target = GetTarget() != nullptr ? GetTarget() : inSource;
        if (!bubble->isOnDesktop())
            bubble->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
        bubble->setPosition(target, 15, 10);
        bubble->toFront(false);
        bubble->setAlpha(1.0f);
        bubble->setVisible(true);
        bubble->repaint();
    }
}

// ---- ParamTooltipManager ----

std::vector<ParameterInfo> ParamTooltipManager::GetInfos(SmartComponent* inComponent) const
{
    std::vector<ParameterInfo> infos;
    IViewControlled* view = GetView(inComponent);
    if (view == nullptr || !view->IsTooltipEnabled())
        return infos;
    if (view->IsTooltipPopup() && view->IsTooltipDescription())
        view->GetParameterDescriptionInfos(infos);
    else
        view->GetParameterInfos(infos);
    return infos;
}

std::string ParamTooltipManager::BuildMessage(IViewControlled& inSource, int inMode, bool inControlled)
{
    mTextRecords.clear();
    if (inMode == 1)
        inSource.GetParameterDescriptionInfos(mTextRecords);
    else
        inSource.GetParameterInfos(mTextRecords);
    const bool namesOnly =
        inMode == 0 || (inSource.GetComponent() != nullptr && inSource.GetComponent()->GetTooltipParamNameOnly());
    std::string message = JoinLines(mTextRecords, namesOnly);
    if (inMode != 2)
        return message;
    mTextRecords.clear();
    inSource.GetParameterDescriptionInfos(mTextRecords);
    std::string descriptions;
    for (const auto& record : mTextRecords)
    {
        if (record.mText.empty())
            continue;
        if (!descriptions.empty())
            descriptions += ", ";
        descriptions += record.mText;
    }
    if (descriptions.empty())
        return message;
    return inControlled ? descriptions : message + " [" + descriptions + "]";
}

IViewControlled* ParamTooltipManager::SourceOf(SmartComponent* inComponent) const
{
    if (auto* view = dynamic_cast<IViewControlled*>(inComponent))
        return view;
    return GetSource(inComponent);
}

void ParamTooltipManager::ShowDirectly(SmartComponent* inComponent)
{
    IViewControlled* source = SourceOf(inComponent);
    if (source == nullptr || !source->IsTooltipEnabled())
        return;
    SetTarget(inComponent);
    ShowTooltip(source);
    if (auto* controlled = dynamic_cast<MessageManagerControlled*>(GetMessageManager()))
        controlled->SetParameterView(source);
}

void ParamTooltipManager::OnMouseEnter(SmartComponent* inComponent)
{
    MessageManager* manager = GetMessageManager();
    if (manager == nullptr)
        return;
    if (manager->IsPopupActive())
    {
        if (IViewControlled* view = GetSource(inComponent))
        {
            manager->SetPopupEnabled(view->IsTooltipPopup());
            manager->PlaceTooltipPopup(*inComponent);
            manager->GetPopup().startTimer(inComponent != nullptr ? inComponent->GetTooltipDelayMs() : 350);
        }
        else
            manager->SetPopupEnabled(false);
    }
    if (dynamic_cast<MessageManagerControlled*>(manager) != nullptr)
        ShowDirectly(inComponent);
    else
        TrackNow(inComponent);
}

void ParamTooltipManager::OnMouseExit(SmartComponent* inComponent)
{
    auto* controlled = dynamic_cast<MessageManagerControlled*>(GetMessageManager());
    if (controlled == nullptr)
    {
        Hide();
        return;
    }
    if (inComponent != GetTarget())
        return;
    IViewControlled* source = SourceOf(inComponent);
    if (source == nullptr || !source->IsTooltipEnabled())
        return;
    SetTarget(nullptr);
    ShowTooltip(nullptr);
    controlled->SetParameterView(nullptr);
}

void ParamTooltipManager::OnMouseMove(SmartComponent* inComponent)
{
    if (dynamic_cast<MessageManagerControlled*>(GetMessageManager()) != nullptr && GetTarget() != nullptr)
        ShowDirectly(inComponent);
}

void ParamTooltipManager::OnMouseDrag(SmartComponent* inComponent)
{
    MessageManager* manager = GetMessageManager();
    if (manager != nullptr && manager->GetPopup().isTimerRunning())
        manager->GetPopup().stopTimer();
    if (dynamic_cast<MessageManagerControlled*>(manager) != nullptr)
        ShowDirectly(inComponent);
    else
        TooltipManager::OnMouseDrag(inComponent);
}

void ParamTooltipManager::ShowTooltip(IViewControlled* inSource)
{
    MessageManager* manager = GetMessageManager();
    if (manager == nullptr)
        return;
    if (inSource == nullptr || !inSource->IsTooltipEnabled())
    {
        manager->ClearMessage();
        return;
    }
    // Both the line and the popup follow the manager's parameter-tooltip switch.
    if (manager->IsPopupActive() && inSource->IsTooltipDescription())
    {
        const bool controlled = dynamic_cast<MessageManagerControlled*>(manager) != nullptr;
        manager->SetMessage(BuildMessage(*inSource, manager->GetDescriptionMode(), controlled));
    }
    if (inSource->IsTooltipPopup() && manager->IsPopupActive())
    {
        mPopupRecords.clear();
        inSource->GetParameterInfos(mPopupRecords);
        SmartComponent* owner = inSource->GetComponent();
        manager->ShowParameterInfos(mPopupRecords, owner != nullptr ? owner->GetTooltipContainer() : nullptr);
    }
}

} // namespace Velmora::DeclarativeUI
