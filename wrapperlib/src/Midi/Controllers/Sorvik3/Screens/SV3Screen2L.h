#pragma once

#include "Midi/Controllers/Sorvik3/SV3Message.h"
#include "Midi/Controllers/SysexScreen.h"
#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"

#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/connection.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::WrapperLib {

// The two-line page of the SV3 display: two texts with optional colours and up to two icons. Timer
// 1 delays the end of the split-point prompt by 250 ms. Message thread.
class SV3Screen2L : public SysexScreen
{
public:
    static constexpr int kSplitReleaseTimer = 1;
    static constexpr int kSplitReleaseMs = 250;
    static constexpr std::string_view kSplitPrompt = "PRESS A KEY TO SET SPLIT POINT";

    SV3Screen2L(const std::string& inTitle, const OutputHWManager& inManager);
    ~SV3Screen2L() override;

    void timerCallback(int inTimerId) override;
    void DisplayImpl() override;
    void UpdateContent(bool /*inDisplay*/) override {}

    // "text-l1", "text-l2", "color-l1", "color-l2", "icon-left", "icon-right".
    void ParseScreenAttributes(const rapidxml::xml_node<>& inNode, SysexShared& ioShared);

    // The message DisplayImpl sends.
    std::vector<uint8_t> PageMsg() const;
    const SV3::SV3TextLine& GetLine1() const noexcept { return mLine1; }
    const SV3::SV3TextLine& GetLine2() const noexcept { return mLine2; }

protected:
    bool mSplitShortcutShown = false;
    SV3::SV3TextLine mLine1;
    SV3::SV3TextLine mLine2;
    std::optional<uint16_t> mIconLeft;
    std::optional<uint16_t> mIconRight;
    uint16_t mSelectedIcon = 0;
    bool mSplitShortcutStyle = false;
};

// The browsed preset: the encoder browses and loads presets, or, for a hot-swap page, chooses the
// preset of one part.
class SV3BrowsePresetsScreen : public SV3Screen2L
{
public:
    SV3BrowsePresetsScreen(const std::string& inTitle, OutputHWManager& ioManager);
    ~SV3BrowsePresetsScreen() override;

    bool HandleControllerEvent(const ControllerEvent& inEvent) override;
    void UpdateContent(bool inDisplay) override;

    void RefreshPresetName();
    void RefreshContent();
    void SetHotswapSlot(bool inOn) noexcept { mIsHotswapSlot = inOn; }

private:
    OutputHWManager& mManager;
    bool mIsHotswapSlot = false;
    std::vector<boost::signals2::scoped_connection> mConnections;
};

// The pages that edit a few settings per control (a part or the master) with the encoder: a main
// page per control and one page per setting. What differs between the screens is one table row.
class SV3ParamControlScreen : public SV3Screen2L
{
public:
    static constexpr int kMaxControls = 3;
    static constexpr int kPagesCount = 5;

    struct Table
    {
        int controls = 2;
        // Names of pages 1 to 4 per control.
        std::array<std::array<std::string_view, 4>, kMaxControls> pageNames;
        std::string_view mainTitle;
        uint8_t mainIcon = 0;
        // Keyboard settings: the split prompt, then the part when two-part; else the control's name.
        bool keyboardMainLine = false;
    };

    SV3ParamControlScreen(const std::string& inTitle, OutputHWManager& ioManager, const Table& inTable);
    ~SV3ParamControlScreen() override;

    void PostBuild(SysexShared& ioShared) override;
    bool HandleControllerEvent(const ControllerEvent& inEvent) override;
    void UpdateContent(bool inDisplay) override;

    int GetActiveControl() const noexcept { return mActiveControl; }
    int GetControlsCount() const noexcept { return mTable.controls; }
    void SetActiveControl(uint64_t inControl);
    // kPagesCount for a control out of range.
    int GetActiveParam(uint64_t inControl) const;
    int GetParamsCount() const noexcept { return kPagesCount; }
    void SetActiveParam(uint64_t inControl, uint64_t inPage);
    bool IsMainPage(uint64_t inControl) const;
    std::string GetValueText(uint64_t inControl) const;
    void SetValueText(uint64_t inControl, const std::string& inText);
    std::string GetParamName(int inControl, int inPage) const;

private:
    // Slots.
    void SetActiveControlSlot(int inControl);
    void SetControlActiveParam(int inControl, int inPage);
    void SetParamValue(const std::string& inText, int inControl, int inParam);

    static const DeclarativeUI::SlotRow<SV3ParamControlScreen> kSlots[];

    std::string MainLine2(int inControl) const;

    const Table& mTable;
    std::optional<uint32_t> mDefaultColour1;
    std::optional<uint32_t> mDefaultColour2;

protected:
    // Back returns the browser to its presets.
    bool mBackLeavesScreen = true;

private:
    int mActiveControl = 0;
    std::array<int, kMaxControls> mActiveParams{};
    std::array<std::string, kMaxControls> mValueTexts;
};

// Key range, transpose and octave of the two parts.
class SV3KeyboardSettingsScreen final : public SV3ParamControlScreen
{
public:
    SV3KeyboardSettingsScreen(const std::string& inTitle, OutputHWManager& ioManager);
};

// Pan and volume of the parts, tone and volume of the master.
class SV3EditPresetScreen final : public SV3ParamControlScreen
{
public:
    SV3EditPresetScreen(const std::string& inTitle, OutputHWManager& ioManager);
};

// A page that stays silent until the manager reports its kind of event (a parameter turned on the
// controller, the split point, a part's shift), then shows it once.
class SV3Popup final : public SV3Screen2L
{
public:
    enum PopupKind : int
    {
        kPlain = 0,
        kParam = 1,
        kSplitPoint = 2,
        kPartShift = 3,
    };

    SV3Popup(const std::string& inTitle, const OutputHWManager& inManager);
    ~SV3Popup() override;

    void DisplayImpl() override;
    bool HandleControllerEvent(const ControllerEvent& inEvent) override;
    // "event-type" after the two-line attributes.
    void ParsePopupAttributes(const rapidxml::xml_node<>& inNode, SysexShared& ioShared);

    std::vector<uint8_t> PopupMessage() const;
    PopupKind GetKind() const noexcept { return mPopupKind; }
    uint32_t GetParamColour() const noexcept { return mParamColour; }
    // From the start of the text; 0x00FFFFFF when it does not start with a number that fits.
    static uint32_t ParseHexColour(std::string_view inText) noexcept;

private:
    PopupKind mPopupKind = kPlain;
    bool mParamAlternate = false;
    std::string mParamName;
    std::string mParamValueText;
    uint8_t mParamValue = 0;
    uint32_t mParamColour = 0;
    uint8_t mSplitNote = 0;
    bool mSplitOn = false;
    int mShiftPart = 0;
    std::string mShiftValueText;
    bool mShiftTranspose = false;
    int mShiftAmount = 0;
};

} // namespace Velmora::WrapperLib
