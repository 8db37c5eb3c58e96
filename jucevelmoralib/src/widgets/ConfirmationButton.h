#pragma once

// A parameter button whose press asks first ("confirmationbutton"): the shared message popup shows
// the button's "info-text" as a warning, "Ok" replays the held press and its release, "Cancel"
// drops it. Message thread only.

#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"

#include <memory>
#include <optional>
#include <string>

namespace Velmora::JuceVelmoraLib {

class IMessagePopup;

class ConfirmationButton : public ButtonControlled
{
public:
    ConfirmationButton(const std::string& inName, bool inToggleable,
                       DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);
    ~ConfirmationButton() override;

    static std::unique_ptr<ConfirmationButton> Create(const XmlNode& inNode, const std::string& inName,
                                                      IMidiAssignmentManager* inMidiManager,
                                                      DeclarativeUI::SShared& ioShared);

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;

    const std::string& GetMessage() const noexcept { return mMessage; }
    bool IsHoldingPress() const noexcept { return mHeldEvent.has_value(); }

private:
    // "Ok": the held press and its release, as if the user had clicked the button.
    void ReplayHeldClick();

    IMessagePopup* mPopup = nullptr;
    std::string mMessage;
    std::optional<juce::MouseEvent> mHeldEvent;
};

} // namespace Velmora::JuceVelmoraLib
