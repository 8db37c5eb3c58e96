#include "Midi/Controllers/Sorvik3/Screens/SV3Screen2L.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexUIBuilder.h"
#include "Midi/OutputHWManager.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cctype>

namespace Velmora::WrapperLib {

using DeclarativeUI::e_void_int;
using DeclarativeUI::e_void_int_int;
using DeclarativeUI::e_void_string;
using DeclarativeUI::e_void_string_int;
using DeclarativeUI::e_void_string_int_int;
using DeclarativeUI::e_void_void;
using namespace SV3;

namespace {

std::optional<uint16_t> ScreenIconFromName(std::string_view inName) noexcept
{
    switch (Hash(inName))
    {
    case Hash("settings"):
        return 66;
    case Hash("delete"):
        return 70;
    case Hash("edit"):
        return 77;
    default:
        return std::nullopt;
    }
}

void ReadLineColour(const rapidxml::xml_node<>& inNode, std::string_view inName, SysexShared& ioShared,
                    SV3TextLine& ioLine)
{
    if (const auto* colour = XMLUtils::GetAttribute(inName, &inNode))
    {
        ioLine.colour = JuceVelmoraLib::AColour::GetColourFromAttribute(colour, ioShared).getARGB();
        ioLine.hasColour = true;
    }
    else
    {
        ioLine.colour = 0;
        ioLine.hasColour = false;
    }
}

} // namespace

//--- SV3Screen2L

SV3Screen2L::SV3Screen2L(const std::string& inTitle, const OutputHWManager& inManager) : SysexScreen(inTitle, inManager)
{
    RegisterSlot<void(const std::string&, int)>("SetLineText", e_void_string_int,
                                                [this](const std::string& inText, int inLine)
                                                {
                                                    if (inLine == 0)
                                                        mLine1.text = FirstLine(inText);
                                                    else if (inLine == 1)
                                                        mLine2.text = FirstLine(inText);
                                                    else
                                                        VLOG("controllers", CLog::kError,
                                                             "Cannot change line text at index=", inLine,
                                                             " on SV3Screen2L ", GetTitle());
                                                    Display(true);
                                                });
    RegisterSlot<void(int)>("DisplaySplitShortcut", e_void_int,
                            [this](int inValue)
                            {
                                if (GetTimers().IsRunning(kSplitReleaseTimer))
                                    GetTimers().Stop(kSplitReleaseTimer);
                                const bool old = mSplitShortcutShown;
                                mSplitShortcutShown = inValue > 0;
                                if (inValue <= 0 && old)
                                    GetTimers().Start(kSplitReleaseTimer, kSplitReleaseMs);
                                else
                                    UpdateContent(true);
                            });
}

SV3Screen2L::~SV3Screen2L() = default;

void SV3Screen2L::timerCallback(int inTimerId)
{
    if (inTimerId == kRefreshTimer)
        SysexComponent::timerCallback(inTimerId);
    else if (inTimerId == kSplitReleaseTimer)
    {
        GetTimers().Stop(kSplitReleaseTimer);
        UpdateContent(true);
    }
}

std::vector<uint8_t> SV3Screen2L::PageMsg() const
{
    if (mIconLeft && mIconRight)
        return TwoIconLineMsg(mLine1, mLine2, static_cast<uint8_t>(*mIconLeft), static_cast<uint8_t>(*mIconRight),
                              static_cast<uint8_t>(mSelectedIcon));
    if (mIconLeft)
        return IconLineMsg(mLine1, mLine2, static_cast<uint8_t>(*mIconLeft));
    if (mSplitShortcutStyle)
        return SplitShortcutMsg(mLine1, mLine2);
    return TwoLineMsg(mLine1, mLine2);
}

void SV3Screen2L::DisplayImpl()
{
    SendMessage(PageMsg());
}

void SV3Screen2L::ParseScreenAttributes(const rapidxml::xml_node<>& inNode, SysexShared& ioShared)
{
    mLine1.text = FirstLine(XMLUtils::GetStringAttribute(ioShared, "text-l1", &inNode, nullptr, ""));
    mLine2.text = FirstLine(XMLUtils::GetStringAttribute(ioShared, "text-l2", &inNode, nullptr, ""));
    ReadLineColour(inNode, "color-l1", ioShared, mLine1);
    ReadLineColour(inNode, "color-l2", ioShared, mLine2);
    mIconLeft = ScreenIconFromName(XMLUtils::GetStringAttribute(ioShared, "icon-left", &inNode, nullptr, ""));
    mIconRight = ScreenIconFromName(XMLUtils::GetStringAttribute(ioShared, "icon-right", &inNode, nullptr, ""));
}

//--- SV3BrowsePresetsScreen

SV3BrowsePresetsScreen::SV3BrowsePresetsScreen(const std::string& inTitle, OutputHWManager& ioManager)
    : SV3Screen2L(inTitle, ioManager), mManager(ioManager)
{
    mConnections.emplace_back(mControllerBrowser.mBrowsingDisplayChanged.connect(
        [this]
        {
            RefreshContent();
            Display(false);
        }));
    mConnections.emplace_back(mControllerBrowser.mPresetNameChanged.connect(
        [this]
        {
            RefreshPresetName();
            Display(false);
        }));
    RegisterSlot<void(int)>("SetSelectedIcon", e_void_int,
                            [this](int inIndex)
                            {
                                mSelectedIcon = static_cast<uint16_t>(inIndex >= 0 && inIndex <= 2 ? inIndex : 0);
                                Display(false);
                            });
}

SV3BrowsePresetsScreen::~SV3BrowsePresetsScreen() = default;

void SV3BrowsePresetsScreen::RefreshPresetName()
{
    std::string text = mManager.GetBrowsingPresetName(mManager.mBrowsingRecord);
    if (!mManager.mBrowsing && mManager.mPresetModified)
        text += "*";
    mLine1.text = FirstLine(text);
}

void SV3BrowsePresetsScreen::RefreshContent()
{
    RefreshPresetName();
    const auto [key1, key2] = mControllerBrowser.GetBrowsedInstrumentKeys();
    const std::optional<uint8_t> icon1 = InstrumentIconFromKey(key1);
    const std::optional<uint8_t> icon2 = InstrumentIconFromKey(key2);
    mIconLeft = icon1;
    const std::optional<uint8_t> right = mIsHotswapSlot ? (icon2 ? icon2 : icon1) : icon2;
    mIconRight = right;
    if (mIsHotswapSlot)
        return;
    if (mSplitShortcutShown)
        mLine2.text = std::string(kSplitPrompt);
    else
    {
        const JuceVelmoraLib::PresetDataId& id = mManager.mBrowsingRecord.mId;
        mLine2.text = FirstLine(id.mSubtype.empty() ? id.mType : id.mSubtype);
    }
}

void SV3BrowsePresetsScreen::UpdateContent(bool inDisplay)
{
    RefreshContent();
    if (inDisplay)
        Display(false);
}

bool SV3BrowsePresetsScreen::HandleControllerEvent(const ControllerEvent& inEvent)
{
    if (inEvent.kind == ControllerEvent::kEncoderPress)
    {
        if (!inEvent.pressed)
        {
            if (mIsHotswapSlot)
                mManager.ValidatePreset(false);
            else
                mManager.BrowsePresets(0, true);
        }
        return true;
    }
    if (inEvent.kind == ControllerEvent::kEncoderTurn)
    {
        mManager.BrowsePresets(inEvent.steps, false);
        return true;
    }
    return false;
}

//--- SV3ParamControlScreen

const DeclarativeUI::SlotRow<SV3ParamControlScreen> SV3ParamControlScreen::kSlots[] = {
    {"SetActiveControl", &SV3ParamControlScreen::SetActiveControlSlot},
    {"SetControlActiveParam", &SV3ParamControlScreen::SetControlActiveParam},
    {"SetParamValue", &SV3ParamControlScreen::SetParamValue},
};

SV3ParamControlScreen::SV3ParamControlScreen(const std::string& inTitle, OutputHWManager& ioManager,
                                             const Table& inTable)
    : SV3Screen2L(inTitle, ioManager), mTable(inTable)
{
    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void SV3ParamControlScreen::SetActiveControlSlot(int inControl)
{
    if (static_cast<uint32_t>(inControl) >= static_cast<uint32_t>(GetControlsCount()))
    {
        VLOG("controllers", CLog::kError, "[SYXML] SV3 Param Control Screen ", GetTitle(),
             " - Trying to update the active control with a non existing value ", inControl);
        return;
    }
    SetActiveControl(static_cast<uint64_t>(inControl));
    UpdateContent(true);
}

void SV3ParamControlScreen::SetControlActiveParam(int inControl, int inPage)
{
    if (static_cast<uint32_t>(inControl) >= static_cast<uint32_t>(GetControlsCount()) ||
        static_cast<uint32_t>(inPage) >= static_cast<uint32_t>(GetParamsCount()))
    {
        VLOG("controllers", CLog::kError, "[SYXML] SV3 Param Control Screen ", GetTitle(),
             " - Trying to set an active parameter that does not exists ", inPage, " for control ", inControl);
        return;
    }
    SetActiveParam(static_cast<uint64_t>(inControl), static_cast<uint64_t>(inPage));
    UpdateContent(true);
}

void SV3ParamControlScreen::SetParamValue(const std::string& inText, int inControl, int inParam)
{
    if (inControl >= 0 && static_cast<int64_t>(inParam) + 1 == GetActiveParam(static_cast<uint64_t>(inControl)))
        SetValueText(static_cast<uint64_t>(inControl), inText);
}

SV3ParamControlScreen::~SV3ParamControlScreen() = default;

void SV3ParamControlScreen::PostBuild(SysexShared& /*ioShared*/)
{
    mDefaultColour1 = mLine1.hasColour ? std::optional<uint32_t>(mLine1.colour) : std::nullopt;
    mDefaultColour2 = mLine2.hasColour ? std::optional<uint32_t>(mLine2.colour) : std::nullopt;
}

void SV3ParamControlScreen::SetActiveControl(uint64_t inControl)
{
    if (inControl < static_cast<uint64_t>(mTable.controls))
        mActiveControl = static_cast<int>(inControl);
}

int SV3ParamControlScreen::GetActiveParam(uint64_t inControl) const
{
    return inControl < static_cast<uint64_t>(mTable.controls) ? mActiveParams[inControl] : kPagesCount;
}

void SV3ParamControlScreen::SetActiveParam(uint64_t inControl, uint64_t inPage)
{
    if (inControl < static_cast<uint64_t>(mTable.controls) && inPage < kPagesCount)
        mActiveParams[inControl] = static_cast<int>(inPage);
}

bool SV3ParamControlScreen::IsMainPage(uint64_t inControl) const
{
    return inControl < static_cast<uint64_t>(mTable.controls) && mActiveParams[inControl] == 0;
}

std::string SV3ParamControlScreen::GetValueText(uint64_t inControl) const
{
    return inControl < static_cast<uint64_t>(mTable.controls) ? mValueTexts[inControl] : std::string();
}

void SV3ParamControlScreen::SetValueText(uint64_t inControl, const std::string& inText)
{
    if (inControl >= static_cast<uint64_t>(mTable.controls) || inText == mValueTexts[inControl])
        return;
    mValueTexts[inControl] = inText;
    if (static_cast<int64_t>(inControl) == mActiveControl)
        mLine1.text = FirstLine(inText);
    Display(false);
}

std::string SV3ParamControlScreen::GetParamName(int inControl, int inPage) const
{
    if (inControl < 0 || inControl >= mTable.controls || inPage < 1 || inPage > 4)
        return {};
    return std::string(mTable.pageNames[static_cast<size_t>(inControl)][static_cast<size_t>(inPage - 1)]);
}

std::string SV3ParamControlScreen::MainLine2(int inControl) const
{
    if (mTable.keyboardMainLine)
    {
        if (mSplitShortcutShown)
            return std::string(kSplitPrompt);
        const bool twoPart = OutputHWManager::IsTwoPartPreset(mControllerBrowser.GetManager().mBrowsingRecord.mId);
        return twoPart ? "EDITING PART " + std::to_string(inControl + 1) : std::string("EDITING PRESET");
    }
    return inControl == 2 ? std::string("EDITING MASTER") : "EDITING PART " + std::to_string(inControl + 1);
}

void SV3ParamControlScreen::UpdateContent(bool inDisplay)
{
    if (mActiveControl < 0 || mActiveControl >= mTable.controls)
        return;
    const int control = mActiveControl;
    const int page = mActiveParams[static_cast<size_t>(control)];
    if (page != 0)
    {
        mIconLeft.reset();
        mLine1 = {FirstLine(mValueTexts[static_cast<size_t>(control)]), 0, false};
        mLine2 = {FirstLine(GetParamName(control, page)), mDefaultColour2.value_or(0), mDefaultColour2.has_value()};
        mSplitShortcutStyle = true;
    }
    else
    {
        mIconLeft = mTable.mainIcon;
        mLine1 = {std::string(mTable.mainTitle), mDefaultColour1.value_or(0), mDefaultColour1.has_value()};
        mLine2 = {FirstLine(MainLine2(control)), 0, false};
        mSplitShortcutStyle = false;
    }
    if (inDisplay)
        Display(false);
}

bool SV3ParamControlScreen::HandleControllerEvent(const ControllerEvent& inEvent)
{
    const bool main = IsMainPage(static_cast<uint64_t>(GetActiveControl()));
    if (main && (inEvent.kind == ControllerEvent::kEncoderTurn || inEvent.kind == ControllerEvent::kEncoderPress))
        return true;
    if (inEvent.kind == ControllerEvent::kBackButton && inEvent.pressed && mBackLeavesScreen)
    {
        mControllerBrowser.EnterBrowsingPresets();
        return true;
    }
    return false;
}

namespace {

const SV3ParamControlScreen::Table kKeyboardSettings{
    2,
    {{{"LOW KEY", "HIGH KEY", "TRANSPOSE", "OCTAVE"}, {"LOW KEY", "HIGH KEY", "TRANSPOSE", "OCTAVE"}, {}}},
    "KEYBOARD SETTINGS",
    66,
    true,
};

const SV3ParamControlScreen::Table kEditPreset{
    3,
    {{{"PAN", "VOLUME", "", ""}, {"PAN", "VOLUME", "", ""}, {"BASS", "MID", "TREBLE", "VOLUME"}}},
    "EDIT PRESET",
    77,
    false,
};

} // namespace

SV3KeyboardSettingsScreen::SV3KeyboardSettingsScreen(const std::string& inTitle, OutputHWManager& ioManager)
    : SV3ParamControlScreen(inTitle, ioManager, kKeyboardSettings)
{
    mBackLeavesScreen = false;
}

SV3EditPresetScreen::SV3EditPresetScreen(const std::string& inTitle, OutputHWManager& ioManager)
    : SV3ParamControlScreen(inTitle, ioManager, kEditPreset)
{
}

//--- SV3Popup

SV3Popup::SV3Popup(const std::string& inTitle, const OutputHWManager& inManager) : SV3Screen2L(inTitle, inManager)
{
    mParamColour = mControllerBrowser.GetSlotColour(0);
    mDisplayOnRequest = true;
    RegisterSlot<void(const std::string&)>("SetParamValueColor", e_void_string,
                                           [this](const std::string& inText)
                                           { mParamColour = ParseHexColour(inText); });
    RegisterSlot<void()>("DisplayPopup", e_void_void,
                         [this]
                         {
                             mDisplayRequested = true;
                             Display(true);
                         });
}

SV3Popup::~SV3Popup() = default;

uint32_t SV3Popup::ParseHexColour(std::string_view inText) noexcept
{
    // As a colour slot reads its text: std::stoul in base 16, the low 32 bits; the fallback when it
    // does not convert.
    constexpr uint32_t kFallback = 0x00FFFFFFu;
    const CReading<unsigned long> read = CNumber<unsigned long>::Strto(inText, 16);
    return read && !read.mOutOfRange ? static_cast<uint32_t>(read.mValue) : kFallback;
}

void SV3Popup::ParsePopupAttributes(const rapidxml::xml_node<>& inNode, SysexShared& ioShared)
{
    ParseScreenAttributes(inNode, ioShared);
    switch (Hash(XMLUtils::GetStringAttribute(ioShared, "event-type", &inNode, nullptr, "")))
    {
    case Hash("param-value"):
        mPopupKind = kParam;
        break;
    case Hash("split-point"):
        mPopupKind = kSplitPoint;
        break;
    case Hash("transpose-event"):
        mPopupKind = kPartShift;
        break;
    default:
        mPopupKind = kPlain;
        break;
    }
}

bool SV3Popup::HandleControllerEvent(const ControllerEvent& inEvent)
{
    if (mPopupKind == kPartShift && inEvent.kind == ControllerEvent::kPartTranspose)
    {
        mShiftPart = inEvent.part;
        mShiftValueText = std::string(inEvent.text);
        mShiftTranspose = inEvent.transpose;
        mShiftAmount = inEvent.rawValue;
    }
    else if (mPopupKind == kSplitPoint && inEvent.kind == ControllerEvent::kSplitPoint)
    {
        mSplitNote = static_cast<uint8_t>(inEvent.splitPoint & 0xFF);
        mSplitOn = ((inEvent.splitPoint >> 8) & 0xFF) != 0;
        mLine2.text = mSplitOn ? "ON" : "OFF";
    }
    else if (mPopupKind == kParam && inEvent.kind == ControllerEvent::kParamDisplay && inEvent.paramDisplay != nullptr)
    {
        mParamAlternate = inEvent.paramDisplay->style;
        mParamName = std::string(inEvent.paramDisplay->name);
        mParamValueText = std::string(inEvent.paramDisplay->valueText);
        mParamValue = static_cast<uint8_t>(std::clamp(inEvent.paramDisplay->value, 0, 127));
    }
    else
        return false;
    mDisplayRequested = true;
    Display(true);
    return true;
}

std::vector<uint8_t> SV3Popup::PopupMessage() const
{
    switch (mPopupKind)
    {
    case kPartShift:
    {
        const SV3TextLine line1{
            FirstLine("Part " + std::to_string(mShiftPart) + (mShiftTranspose ? " - Transp" : " - Oct")), mLine1.colour,
            mLine1.hasColour};
        const SV3TextLine line2{FirstLine(mShiftValueText), mControllerBrowser.GetSlotColour(mShiftPart), true};
        const uint8_t code = mShiftAmount > 0 ? 83 : mShiftAmount == 0 ? 82 : 81;
        return PopupCodeMsg(line1, line2, code);
    }
    case kSplitPoint:
    {
        const SV3TextLine line1{
            FirstLine(mLine1.text + " " + OutputHWManager::NoteName(mSplitNote < 128 ? mSplitNote : -1)), mLine1.colour,
            mLine1.hasColour};
        return PopupMsg(line1, mLine2);
    }
    case kParam:
        return ParamPopupMsg(
            {mParamAlternate, FirstLine(mParamValueText), FirstLine(mParamName), mParamValue, mParamColour});
    default:
        return PopupMsg(mLine1, mLine2);
    }
}

void SV3Popup::DisplayImpl()
{
    SendMessage(PopupMessage());
}

} // namespace Velmora::WrapperLib
