#include "jucevelmoralib/src/widgets/ConfirmationButton.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/SharedPopups.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

namespace Velmora::JuceVelmoraLib {

ConfirmationButton::ConfirmationButton(const std::string& inName, bool inToggleable,
                                       DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId)
    : ButtonControlled(inName, inToggleable, inGenerator, inParamId)
{
}

ConfirmationButton::~ConfirmationButton() = default;

std::unique_ptr<ConfirmationButton> ConfirmationButton::Create(const XmlNode& inNode, const std::string& inName,
                                                               IMidiAssignmentManager* inMidiManager,
                                                               DeclarativeUI::SShared& ioShared)
{
    auto button = CreateAs<ConfirmationButton>(inNode, inName, inMidiManager, ioShared);
    // The confirmed click happens on the press, whatever the images.
    button->SetTriggerOnMouseDown(true);
    button->mMessage = WidgetAttributeReader(inNode, ioShared).Raw("info-text");
    return button;
}

void ConfirmationButton::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    ButtonControlled::InitAfterAllGUILoaded(ioShared);
    mPopup = &GetRequiredComponentAs<IMessagePopup>(ioShared, "MessagePopup");
}

void ConfirmationButton::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!isEnabled() && !IsReactingToMouseWhenDisabled())
        return;
    mHeldEvent.reset();
    mHeldEvent.emplace(inEvent);
    if (mPopup == nullptr)
        return;
    juce::Component::SafePointer<ConfirmationButton> self(this);
    AskOkOrCancel(*mPopup, IMessagePopup::kWarningKind, mMessage,
                  [self]
                  {
                      if (self != nullptr)
                          self->ReplayHeldClick();
                  });
}

void ConfirmationButton::ReplayHeldClick()
{
    if (!mHeldEvent)
        return;
    const juce::MouseEvent event = *mHeldEvent;
    mHeldEvent.reset();
    // The pointer is on the popup by now; the replayed release counts as one on the button, so that
    // its mouse-up signals and listeners are told exactly once.
    const bool forced = GetForcedHover();
    SimulateHover(true);
    ButtonControlled::mouseDown(event);
    ButtonControlled::mouseUp(event);
    SimulateHover(forced);
}

} // namespace Velmora::JuceVelmoraLib
