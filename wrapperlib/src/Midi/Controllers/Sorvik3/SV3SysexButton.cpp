#include "Midi/Controllers/Sorvik3/SV3SysexButton.h"

#include "Midi/Controllers/Sorvik3/SV3Message.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexUIBuilder.h"
#include "Midi/HardwareControllerHost.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ActionConstants.h"

#include <array>

namespace Velmora::WrapperLib {

using DeclarativeUI::e_void_string_int;
using DeclarativeUI::e_void_void;
using namespace SV3;

namespace {

uint32_t StyleFromName(std::string_view inName) noexcept
{
    switch (Hash(inName))
    {
    case Hash("folded"):
        return 1;
    case Hash("active"):
        return 2;
    case Hash("active-tab"):
        return 3;
    case Hash("active-tab-colored"):
        return 4;
    case Hash("on"):
        return 5;
    default:
        return 0;
    }
}

std::optional<uint16_t> IconFromName(std::string_view inName) noexcept
{
    switch (Hash(inName))
    {
    case Hash("arrow-top"):
        return 1;
    case Hash("arrow-bottom"):
        return 2;
    case Hash("validate"):
        return 15;
    case Hash("delete"):
        return 16;
    case Hash("favorite-empty"):
        return 17;
    case Hash("favorite-filled"):
        return 18;
    case Hash("search"):
        return 22;
    case Hash("edit"):
        return 24;
    default:
        return std::nullopt;
    }
}

// [style][icon mode][toggled].
constexpr std::array<std::array<std::array<uint8_t, 2>, 2>, 6> kDisplayCodes = {{
    {{{1, 1}, {10, 12}}},
    {{{4, 6}, {4, 6}}},
    {{{2, 3}, {2, 3}}},
    {{{5, 7}, {5, 7}}},
    {{{5, 6}, {5, 6}}},
    {{{3, 3}, {11, 11}}},
}};

// Where an unknown parameter of a controlled button has always been reported.
constexpr std::string_view kControlledSource = "SV3SysexButtonControlled";
constexpr int kUnknownParamLine = 136;

constexpr std::string_view kIndexCondition = "[SV3SysexButton] Index assignment must be within 1..8 (inclusive)";

void CheckIndex(const SysexButton& inButton)
{
    if (!inButton.GetIndex() || *inButton.GetIndex() <= 7)
        return;
    // Its readers know this failure by the unit's path and line, not by the file name alone.
    constexpr std::string_view kIndexSource = "wrapperlib/src/Midi/Controllers/Sorvik3/SV3SysexButton";
    constexpr int kIndexLine = 36;
    CLog::GetInstance().LogConcat("midi", CLog::kError, "Condition failed  => ", kIndexCondition,
                                  "\nin file : ", kIndexSource, ":", kIndexLine, "\n(title=", inButton.GetTitle(), ")");
    // Sent anyway its message would be another page's (index 11 is the two-line page).
    VELMORA_THROW(std::string(kIndexCondition) + " (title=" + inButton.GetTitle() + ")");
}

} // namespace

//--- SV3SysexButton

SV3SysexButton::SV3SysexButton(std::string_view inTitle) : SysexButton(inTitle, std::nullopt)
{
    HiddenSignal().connect(
        [this]
        {
            if (!IsReady() || !mIndex)
                return;
            SendMessage(ButtonOffMsg(*mIndex));
            GetTimers().Stop(kRefreshTimer);
        });
}

SV3SysexButton::~SV3SysexButton() = default;

void SV3SysexButton::PostBuild(SysexShared& /*ioShared*/)
{
    CheckIndex(*this);
}

std::string SV3SysexButton::GetLineText(int inLine) const
{
    if (inLine == 0)
        return {};
    return mToggled && !mTextActive.empty() ? mTextActive : GetText();
}

std::vector<uint8_t> SV3SysexButton::ButtonMsg() const
{
    if (!mIndex)
        return {};
    SV3Message message{static_cast<uint8_t>(*mIndex + 1), {}, {}};
    const bool iconMode = mIconInactive.has_value();
    message.Set(0, Byte{kDisplayCodes[mStyle < 6 ? mStyle : 0][iconMode ? 1 : 0][mToggled ? 1 : 0]});
    const bool hasColour = mToggled ? mHasColorActive : HasColour();
    const uint32_t colour = mToggled ? mColorActive : GetColour();
    const std::optional<uint16_t>& icon = mToggled ? mIconActive : mIconInactive;
    if (!iconMode)
    {
        const std::string line1 = GetLineText(1);
        const std::string line0 = GetLineText(0);
        message.Set(1, Byte{static_cast<uint8_t>((line1.empty() ? 0 : 1) + (line0.empty() ? 0 : 1))});
        message.Set(5, Text{line1.substr(0, 10)});
        message.Set(6, Text{line0.substr(0, 10)});
    }
    message.Set(2, Byte{static_cast<uint8_t>(hasColour ? 1 : 0)});
    if (icon)
        message.Set(3, Byte{static_cast<uint8_t>(*icon)});
    if (hasColour)
        message.Set(4, Colour{colour});
    return message.Encode();
}

void SV3SysexButton::DisplayImpl()
{
    if (mIndex)
        SendMessage(ButtonMsg());
}

void SV3SysexButton::ParseAttributes(const rapidxml::xml_node<>& inNode, SysexShared& ioShared)
{
    SysexButton::ParseAttributes(inNode, ioShared);
    mStyle = StyleFromName(XMLUtils::GetStringAttribute(ioShared, "style", &inNode, nullptr, ""));
    mIconInactive = IconFromName(XMLUtils::GetStringAttribute(ioShared, "icon", &inNode, nullptr, ""));
    mIconActive = IconFromName(XMLUtils::GetStringAttribute(ioShared, "icon-active", &inNode, nullptr, ""));
    if (!mIconActive && mIconInactive)
        mIconActive = mIconInactive;
}

//--- SV3SysexButtonControlled

SV3SysexButtonControlled::SV3SysexButtonControlled(std::string_view inTitle, ParamId inParamId,
                                                   IHardwareControllerHost& ioHost)
    : SV3SysexButton(inTitle), IMidiControllerParamListener(ioHost), mButtonParamId(inParamId)
{
    if (inParamId == kNoParamId)
        throw CException("SV3SysexButtonControlled - Unknown parameter for comp " + GetTitle(), kControlledSource,
                         kUnknownParamLine);
    mHost.AddParamListener(inParamId, *this);
    RegisterSignal("SendParamValueAndIndex", e_void_string_int, &mSendParamValueAndIndex);
    RegisterSignal("ResetControl", e_void_void, &mResetControl);
    ShownSignal().connect(
        [this]
        {
            if (!mParamControlState && mToggled)
                SendValueText();
        });
}

SV3SysexButtonControlled::~SV3SysexButtonControlled() = default;

void SV3SysexButtonControlled::SendValueText()
{
    if (mIndex && !mValueText.empty())
        mSendParamValueAndIndex(mValueText, static_cast<int>(*mIndex));
}

void SV3SysexButtonControlled::PostBuild(SysexShared& ioShared)
{
    SV3SysexButton::PostBuild(ioShared);
    mValueText = FormatValueText(mButtonParamId, ParamValue(mHost.GetParamValue(mButtonParamId)), mShowUnit);
}

void SV3SysexButtonControlled::ParseAttributes(const rapidxml::xml_node<>& inNode, SysexShared& ioShared)
{
    SV3SysexButton::ParseAttributes(inNode, ioShared);
    const std::string_view node(inNode.name(), inNode.name_size());
    mShowUnit = ActionConstants::ParseBoolAttribute(inNode, "unit", node, mShowUnit, ioShared.GetDoubleConstants());
    mParamControlState = ActionConstants::ParseBoolAttribute(inNode, "param-control-state", node, mParamControlState,
                                                             ioShared.GetDoubleConstants());
}

void SV3SysexButtonControlled::SetToggled(bool inOn, bool inNotify)
{
    SysexButton::SetToggled(inOn, inNotify);
    if (!mParamControlState)
    {
        if (inOn)
            SendValueText();
        return;
    }
    if ((mHost.GetParamValue(mButtonParamId) > 0.5f) == inOn)
        return;
    mHost.SetParamValue(mButtonParamId, ParamValue(inOn ? 1.0f : 0.0f));
}

void SV3SysexButtonControlled::OnLongPress()
{
    mLongPressed = true;
    if (const ParamDescriptor* descriptor = mHost.GetDescriptor(mButtonParamId))
        mHost.SetParamValue(mButtonParamId, descriptor->mDefaultValue);
}

std::string SV3SysexButtonControlled::GetLineText(int inLine) const
{
    if (inLine == 0)
        return mButtonParamId == kNoParamId || mParamControlState ? std::string() : mValueText;
    return SV3SysexButton::GetLineText(inLine);
}

void SV3SysexButtonControlled::ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource /*inSource*/)
{
    if (inId != mButtonParamId)
        return;
    if (mParamControlState)
    {
        SetToggled(inValue.GetFloat() > 0.5f, true);
        return;
    }
    std::string text = FormatValueText(inId, inValue, mShowUnit);
    if (text == mValueText)
        return;
    mValueText = std::move(text);
    if (mIndex)
        mSendParamValueAndIndex(mValueText, static_cast<int>(*mIndex));
    Display(false);
}

bool SV3SysexButtonControlled::HandleControllerEvent(const ControllerEvent& inEvent)
{
    if (IsEffectivelyVisible() && mToggled && !mParamControlState)
    {
        if (inEvent.kind == ControllerEvent::kEncoderPress)
        {
            mResetControl();
            return true;
        }
        if (inEvent.kind == ControllerEvent::kEncoderTurn)
        {
            mHost.IncrementParamFromController(mButtonParamId, inEvent.steps, inEvent.value);
            return true;
        }
    }
    return SysexButton::HandleControllerEvent(inEvent);
}

//--- SV3BackButton

bool SV3BackButton::HandleControllerEvent(const ControllerEvent& inEvent)
{
    if (inEvent.kind != ControllerEvent::kBackButton)
        return false;
    SetToggled(inEvent.pressed, true);
    return true;
}

} // namespace Velmora::WrapperLib
