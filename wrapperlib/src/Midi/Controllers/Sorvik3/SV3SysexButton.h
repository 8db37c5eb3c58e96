#pragma once

#include "Midi/Controllers/SysexButton.h"
#include "Midi/MidiControllerParamListener.h"

#include "Params/ParamId.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::WrapperLib {

class IHardwareControllerHost;

// One of the eight display buttons of the SV3 keyboards: texts or an icon, a colour and a display
// style per toggled state. Valid indices are 0 to 7 (buttons 1 to 8). Message thread.
class SV3SysexButton : public SysexButton
{
public:
    explicit SV3SysexButton(std::string_view inTitle);
    ~SV3SysexButton() override;

    // Refuses an index above 7: its message type would be another page's.
    void PostBuild(SysexShared& ioShared) override;
    void DisplayImpl() override;
    // The SysexButton attributes, then "style", "icon" and "icon-active".
    void ParseAttributes(const rapidxml::xml_node<>& inNode, SysexShared& ioShared) override;
    // Line 0 is empty; the other line is the toggled text when there is one, else the text.
    virtual std::string GetLineText(int inLine) const;

    // The button's page message, empty without an index.
    std::vector<uint8_t> ButtonMsg() const;

protected:
    uint32_t mStyle = 0;
    std::optional<uint16_t> mIconInactive;
    std::optional<uint16_t> mIconActive;
};

// A display button bound to one parameter: it shows the parameter's value text, or, with
// "param-control-state", toggles a two-state parameter and follows it; while toggled the encoder
// controls the parameter.
class SV3SysexButtonControlled : public SV3SysexButton, public IMidiControllerParamListener
{
public:
    // Throws for the all-ones identifier (an unknown parameter).
    SV3SysexButtonControlled(std::string_view inTitle, ParamId inParamId, IHardwareControllerHost& ioHost);
    ~SV3SysexButtonControlled() override;

    void PostBuild(SysexShared& ioShared) override;
    bool HandleControllerEvent(const ControllerEvent& inEvent) override;
    void SetToggled(bool inOn, bool inNotify) override;
    void ParseAttributes(const rapidxml::xml_node<>& inNode, SysexShared& ioShared) override;
    void OnLongPress() override;
    std::string GetLineText(int inLine) const override;
    void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) override;

    const std::string& GetValueText() const noexcept { return mValueText; }

private:
    void SendValueText();

    std::string mValueText;
    ParamId mButtonParamId;
    bool mShowUnit = false;
    bool mParamControlState = false;
    boost::signals2::signal<void(const std::string&, int)> mSendParamValueAndIndex;
    boost::signals2::signal<void()> mResetControl;
};

// The Back button: on while held. Always monostable.
class SV3BackButton : public SysexButton
{
public:
    explicit SV3BackButton(std::string_view inTitle) : SysexButton(inTitle, std::nullopt) {}
    bool HandleControllerEvent(const ControllerEvent& inEvent) override;
};

} // namespace Velmora::WrapperLib
