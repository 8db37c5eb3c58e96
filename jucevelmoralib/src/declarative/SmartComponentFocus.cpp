// Keyboard focus through accessibility layers, shortcut texts and the accessibility handler.

#include "jucevelmoralib/src/declarative/AccessibilityLayersManager.h"
#include "jucevelmoralib/src/declarative/IAccessibilityLayer.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CLog.h"

#include <set>

namespace Velmora::DeclarativeUI {

namespace {

bool AcceptsFocus(SmartComponent& ioCandidate, bool inReactsWhenDisabled)
{
    if (!ioCandidate.isShowing())
        return false;
    if (!ioCandidate.isEnabled() && !inReactsWhenDisabled)
        return false;
    // A candidate without a handler is skipped.
    const juce::AccessibilityHandler* handler = ioCandidate.getAccessibilityHandler();
    if (handler == nullptr || handler->getRole() == juce::AccessibilityRole::ignored ||
        handler->getCurrentState().isIgnored())
        return false;
    // The toolkit answers no for a component disabled itself (not for one inside a disabled
    // ancestor): "wants the focus and is not itself disabled".
    return ioCandidate.getWantsKeyboardFocus();
}

} // namespace

juce::Component* SmartComponent::FindNextFocusTarget(SmartComponent* inWidget, bool inForward)
{
    if (inWidget == nullptr || inWidget->mAccessibilityLayer == nullptr)
        return nullptr;
    IAccessibilityLayer* layer = inWidget->mAccessibilityLayer;
    // One pass over every layer met: a layer that keeps yielding rejected members (one that wraps
    // around at its ends) must not hold the message thread for ever.
    std::set<IAccessibilityLayer*> met{layer};
    size_t budget = layer->GetMemberCount();
    while (budget > 0)
    {
        --budget;
        SmartComponent* candidate = layer->StepToNext(inForward);
        if (candidate == nullptr)
            return nullptr;
        if (AcceptsFocus(*candidate, candidate->mReactToMouseWhenDisabled))
            return candidate;
        IAccessibilityLayer* next = candidate->mAccessibilityLayer;
        if (next == nullptr)
            return nullptr;
        next->SetCurrent(candidate);
        if (met.insert(next).second)
            budget += next->GetMemberCount();
        layer = next;
    }
    return nullptr;
}

std::string ShortcutText(const juce::KeyPress& inKey)
{
    // Command is Ctrl's own flag here.
    return AccessibilityLayersManager::MakeShortcutKey(inKey.getModifiers().getRawFlags(), inKey.getKeyCode());
}

SmartComponent::SmartComponentAH::SmartComponentAH(juce::Component& inComponent, juce::AccessibilityRole inRole)
    : juce::AccessibilityHandler(inComponent, inRole, createActions(this)), mComponent(&inComponent)
{
}

juce::AccessibilityActions SmartComponent::SmartComponentAH::createActions(SmartComponentAH* inHandler)
{
    // Only the address is kept: the action runs once the handler is complete.
    return juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press,
                                                  [inHandler] { inHandler->Press(); });
}

void SmartComponent::SmartComponentAH::Press()
{
    if (mComponent != nullptr)
        mComponent->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
}

void SmartComponent::SetAccessibilityTexts(const std::string& inTitle, const std::string& inDescription,
                                           const std::string& inHelp, bool inNotify)
{
    setTitle(ToJuceText(inTitle));
    setDescription(ToJuceText(inDescription));
    setHelpText(ToJuceText(inHelp));
    if (inNotify)
        if (juce::AccessibilityHandler* handler = getAccessibilityHandler())
            handler->notifyAccessibilityEvent(juce::AccessibilityEvent::titleChanged);
}

std::unique_ptr<juce::AccessibilityHandler> SmartComponent::createAccessibilityHandler()
{
    return std::make_unique<SmartComponentAH>(*this, juce::AccessibilityRole::unspecified);
}

} // namespace Velmora::DeclarativeUI
