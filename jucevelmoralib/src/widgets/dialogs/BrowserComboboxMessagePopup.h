#pragma once

// The popup that asks into which pack something is saved: a message popup whose body is the preset
// browser's editable combobox ("BrowserComboboxMessagePopup Save Pack Selector"). The user picks an
// entry or types a name and confirms with Ok or Return; the name (the default one when the box is
// empty) goes to the owner's confirm callback. Message thread only.

#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class BrowserCombobox;

class BrowserComboboxMessagePopup : public ATopLevelMessagePopup, public juce::Timer
{
public:
    static constexpr int kFlags = kCloseOnEscape | kDarkeningParent | kCenterOnOpening;
    static constexpr std::string_view kSelectorName = "BrowserComboboxMessagePopup Save Pack Selector";

    explicit BrowserComboboxMessagePopup(const std::string& inName);
    ~BrowserComboboxMessagePopup() override;

    // The creator of "combobox-popup".
    static std::unique_ptr<BrowserComboboxMessagePopup> Create(const XmlNode& inNode, const std::string& inName,
                                                               DeclarativeUI::SShared& ioShared);

    void UpdateAfterChildrenLoading() override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void Show() override;
    void Hide() override;
    const std::string& GetPopupTypeName() const override;
    void onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent* inSender) override { Confirm(inSender); }
    // Acts for the popup itself and the combobox's text box (compared by name).
    virtual void Confirm(DeclarativeUI::SmartComponent* inSender);
    void timerCallback() override;
    // The text box's text, else the default name.
    std::string GetChosenName();

    std::string mDefaultName;
    BrowserCombobox* mCombobox = nullptr;
    std::function<void(const std::string&)> mConfirmCallback;

protected:
    void OnTopLevelClicked(DeclarativeUI::SmartComponent* inSender) override;
};

} // namespace Velmora::JuceVelmoraLib
