#pragma once

// A message popup that asks for a name: one text box ("TextInputPopup Text Entry"), Ok and Cancel.
// The caller gives a validator; the popup closes when it accepts the text. Ok trims the text, Return
// in the box passes it as typed. Half a second after showing, the box enters editing with the caret
// at the end. Message thread only.

#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class TextBox;

// The characters a name typed into a popup may hold.
inline constexpr std::string_view kPopupNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

// What a box holds now: the editor's text while the user is still typing.
std::string CurrentText(TextBox& inBox);

class TextInputPopup : public ATopLevelMessagePopup, public juce::Timer
{
public:
    static constexpr int kFlags = kDarkeningParent;
    static constexpr int kEditingDelayMs = 500;

    explicit TextInputPopup(const std::string& inName);
    ~TextInputPopup() override;

    // The creator of "text-input-popup".
    static std::unique_ptr<TextInputPopup> Create(const XmlNode& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    // An empty inAllowedCharacters lets the field take any character.
    void Setup(const std::function<bool(const std::string&)>& inValidate, const std::string& inDefaultText,
               const std::string& inTitle, const std::string& inTitleIcon, int inMaxLength,
               std::string_view inAllowedCharacters = kPopupNameCharacters);
    void SetCancelCallback(const std::function<void()>& inCallback);

    void UpdateAfterChildrenLoading() override;
    void Show() override;
    void Hide() override;
    const std::string& GetPopupTypeName() const override;
    void onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent* inSender) override { OnReturnKey(inSender); }
    bool onSmartComponentEscapeKeyPressed(DeclarativeUI::SmartComponent* inSender) override
    {
        return OnEscapeKey(inSender);
    }
    virtual void OnReturnKey(DeclarativeUI::SmartComponent* inSender);
    virtual bool OnEscapeKey(DeclarativeUI::SmartComponent* inSender);
    void timerCallback() override;

    TextBox* mTextBox = nullptr;
    std::function<bool(const std::string&)> mValidateCallback;
    std::function<void()> mCancelCallback;

protected:
    void OnTopLevelClicked(DeclarativeUI::SmartComponent* inSender) override;

private:
    bool AcceptTrimmedText();
};

} // namespace Velmora::JuceVelmoraLib
