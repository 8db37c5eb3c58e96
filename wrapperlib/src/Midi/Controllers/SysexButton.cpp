#include "Midi/Controllers/SysexButton.h"

#include "Midi/Controllers/SysexShared.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ActionConstants.h"

#include <cmath>
#include <limits>

namespace Velmora::WrapperLib {

using DeclarativeUI::e_void_int;
using DeclarativeUI::e_void_int_int;
using DeclarativeUI::e_void_string;
using DeclarativeUI::e_void_void;

uint64_t SysexAttributes::ReadUnsigned(const rapidxml::xml_node<>& inNode, std::string_view inName,
                                       const SysexShared& inShared)
{
    const double value = XMLUtils::GetRequiredAttribute<double>(inName, &inNode, nullptr, inShared.GetDoubleConstants(),
                                                                std::numeric_limits<double>::max(), "",
                                                                XMLUtils::ContextPrefix::kWhenNotEmpty);
    if (!std::isfinite(value))
        VELMORA_THROW("attribute " + std::string(inName) + " is not a number");
    if (value >= 18446744073709551616.0 || value < -9223372036854775808.0)
        VELMORA_THROW("attribute " + std::string(inName) + " out of range");
    // Negative values wrap as an unsigned long would.
    return value < 0 ? static_cast<uint64_t>(static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
}

const DeclarativeUI::SlotRow<SysexButton> SysexButton::kSlots[] = {
    {"Press", &SysexButton::Press},
    {"SetTextActive", &SysexButton::SetTextActive},
    {"SetColorActive", &SysexButton::SetColorActive},
};

SysexButton::SysexButton(std::string_view inTitle, std::optional<uint64_t> inIndex)
    : SysexComponent(inTitle), mIndex(inIndex)
{
    mDisplaysChildren = false;
    RegisterSignal("ToggleOn", e_void_void, &mToggleOn);
    RegisterSignal("ToggleOff", e_void_void, &mToggleOff);
    RegisterSignal("ToggleStatus", e_void_int, &mToggleStatus);
    RegisterSignal("ButtonPressed", e_void_int, &mButtonPressed);
    RegisterSignal("ButtonLongPressed", e_void_void, &mButtonLongPressed);
    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void SysexButton::Press(int inOn, int inNotify)
{
    SetToggled(inOn > 0, inNotify > 0);
}

void SysexButton::SetTextActive(const std::string& inText)
{
    mTextActive = inText;
    Display(true);
}

void SysexButton::SetColorActive(const std::string& inText)
{
    if (inText.empty())
    {
        mHasColorActive = false;
        return;
    }
    mColorActive = JuceVelmoraLib::AColour::ParseColourOrThrow(inText).getARGB();
    mHasColorActive = true;
}

SysexButton::~SysexButton() = default;

void SysexButton::SetToggled(bool inOn, bool inNotify)
{
    if (inOn == mToggled)
        return;
    mToggled = inOn;
    if (inNotify)
    {
        mToggleStatus(inOn ? 1 : 0);
        if (inOn)
            mToggleOn();
        else
            mToggleOff();
    }
    VLOG("controllers", CLog::kInfo, "SysexButton ", GetTitle(), inOn ? " on" : " off");
    Display(true);
}

bool SysexButton::HandleControllerEvent(const ControllerEvent& inEvent)
{
    if (inEvent.kind != ControllerEvent::kDisplayButton || !mIndex ||
        inEvent.buttonIndex != static_cast<uint32_t>(*mIndex))
        return false;
    const bool pressed = inEvent.pressed;
    if (!pressed && !(mLongPressed && mActionOnLongPress))
    {
        if (mMonostable)
        {
            SetToggled(true, true);
            SetToggled(false, true);
        }
        else
            SetToggled(!mToggled, true);
    }
    mButtonPressed(pressed ? 1 : 0);
    mLongPressed = false;
    if (pressed)
        GetTimers().Start(kLongPressTimer, kLongPressMs);
    else if (GetTimers().IsRunning(kLongPressTimer))
        GetTimers().Stop(kLongPressTimer);
    return true;
}

void SysexButton::timerCallback(int inTimerId)
{
    if (inTimerId == kRefreshTimer)
        SysexComponent::timerCallback(inTimerId);
    else if (inTimerId == kLongPressTimer)
    {
        GetTimers().Stop(kLongPressTimer);
        OnLongPress();
        mButtonLongPressed();
    }
}

void SysexButton::OnLongPress()
{
    mLongPressed = true;
}

void SysexButton::ParseAttributes(const rapidxml::xml_node<>& inNode, SysexShared& ioShared)
{
    if (XMLUtils::GetAttribute("index", &inNode) != nullptr)
        mIndex = SysexAttributes::ReadUnsigned(inNode, "index", ioShared);
    mTextActive = XMLUtils::GetStringAttribute(ioShared, "text-active", &inNode, nullptr, GetText());
    if (const auto* colour = XMLUtils::GetAttribute("color-active", &inNode))
    {
        mColorActive = JuceVelmoraLib::AColour::GetColourFromAttribute(colour, ioShared).getARGB();
        mHasColorActive = true;
    }
    else
    {
        mColorActive = HasColour() ? GetColour() : 0;
        mHasColorActive = HasColour();
    }
    const std::string_view node(inNode.name(), inNode.name_size());
    mMonostable =
        ActionConstants::ParseBoolAttribute(inNode, "monostable", node, mMonostable, ioShared.GetDoubleConstants());
    mActionOnLongPress = ActionConstants::ParseBoolAttribute(inNode, "action-on-long-press", node, mActionOnLongPress,
                                                             ioShared.GetDoubleConstants());
}

} // namespace Velmora::WrapperLib
