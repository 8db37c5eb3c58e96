#pragma once

#include "Midi/Controllers/ControllerEvent.h"
#include "Midi/Controllers/ControllerTimers.h"
#include "Midi/Controllers/SVN3Browser.h"
#include "Midi/HardwareControllerHost.h"

#include "Params/ParamId.h"
#include "Params/Undo/IUndoSystem.h"

#include "jucevelmoralib/src/core/Preset/IOutputHWManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowseDisplay.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib {

class MidiControllerBrowser;
class SysexComponent;
class SysexShared;

// The edit controller's agent for the maker's hardware controllers: what their display shows
// (browsed preset, filters, part pages, a popup for a parameter turned on the controller), what
// their buttons and encoder do, and their LEDs. It writes no MIDI: display messages go into the
// reserved data parameter "Hardware Display" and LED states into reserved parameters, which the
// parameter feedback sends. Controllers with a screen description get a screen tree; the compact
// "SorVik Nano mk3" gets the browsing states; every other one plain field texts.
//
// Every entry point the edit controller or a timer calls catches what the pages throw and logs it
// (a missing browser controller, a malformed colour), so nothing reaches JUCE's loop. Message
// thread only.
class OutputHWManager : public JuceVelmoraLib::IOutputHWManager, public JuceVelmoraLib::IUndoSystem::Listener
{
public:
    enum TimerId : int
    {
        kRestoreTimer = 0,
        kPopupTimer = 1,
        kPopupRepeatTimer = 2,
        kTooltipTimer = 3,
        kLikedTimer = 5,
        kScreensTimer = 6,
        kPartLEDTimer = 7,
        kLoadTimer = 8,
        kDisplayLockTimer = 9,
    };
    static constexpr int kRestoreMs = 2000;
    static constexpr int kTooltipMs = 300;
    static constexpr int kLikedMs = 2000;
    static constexpr int kPartLEDMs = 100;
    static constexpr int kLoadDelayMs = 300;

    static constexpr std::string_view kCompactController = "SorVik Nano mk3";
    static constexpr std::string_view kPemBrin3 = "PemBrin 3";
    static constexpr std::string_view kSorVikMk3 = "SorVik mk3";

    // The screen types of the compact controller.
    enum ScreenType : uint8_t
    {
        kTitleScreen = 1,
        kButtonsScreen = 3,
        kSplitPromptScreen = 18,
        kPopupStyleScreen = 20,
        kPopupScreen = 21,
        kTwoLineScreen = 23,
        kRemovePartScreen = 26,
        kFilterScreen = 27,
        kBrowsingLoadedScreen = 28,
        kKeyRangeScreen = 29,
        kPartSettingScreen = 30,
        kBrowsingScreen = 31,
    };

    // Without a host: no edit controller, every display and LED operation does nothing.
    explicit OutputHWManager(IHardwareControllerHost* inHost = nullptr);
    ~OutputHWManager() override;
    OutputHWManager(const OutputHWManager&) = delete;
    OutputHWManager& operator=(const OutputHWManager&) = delete;

    //--- The playlists' questions: no Part of the hardware pages shows a playlist position, so the
    // playlist texts keep their plain marker.
    bool ShowsPlaylistPosition() const override { return false; }
    void ShowPlaylistPosition(const PlaylistPosition& /*inPosition*/) override {}
    bool IsModelWithoutMarker() const override { return false; }
    bool IsModelWithLeadingMarker() const override { return false; }

    //--- What the preset browser forwards to the connected controller.
    void ShowPreset(const JuceVelmoraLib::PresetData& inPreset) override;
    void ResendCurrentPreset(bool inResetState) override;
    void WriteBrowseDisplay(const JuceVelmoraLib::BrowseDisplay& inDisplay) override;
    // The browser reached the preset list of its menu tree: its highlighted preset is shown.
    void OnFilterBrowsingEnded() override;
    void SelectMappingSlot() override;
    // The browser selects a first result, then the manager enters its preset browsing.
    void StartPresetBrowsing() override;
    // The "SorVik mk3" picks the category on its filter page.
    bool BrowsesFromCategoryList() const override { return IsSorVikMk3(); }
    // With a screen tree: its "RefreshFilters" signal.
    void RefreshBrowsing() override;

    //--- Undo history.
    void OnUndoSystemChanged() override
    {
        Guarded("OnUndoSystemChanged", [this] { UpdateUndoRedoLEDs(); });
    }

    //--- Display pages.
    virtual void UpdateBrowsingDisplay(const JuceVelmoraLib::PresetData& inRecord, bool inResetState,
                                       bool inClearBrowsing);
    virtual void RefreshBrowsingDisplay(bool inResetState);
    virtual void ShowFilterInfo(const JuceVelmoraLib::BrowseDisplay& inInfo);
    virtual void ShowSplitPoint(int inNote, bool inOn);
    virtual bool ShowLiked(bool inLiked, const JuceVelmoraLib::PresetDataId& inPreset);
    virtual void ShowPartsEditing();
    virtual void ShowPartOctave(int inPart);
    virtual void ShowPartMidiChannel(int inPart);
    virtual void ShowRemovePart2Prompt();
    virtual void ValidatePreset(bool inPressed);
    virtual void BrowseFilter(int inSteps, float inValue, bool inFlag);
    virtual void ValidateFilter(bool inPressed);
    virtual void OnCurrentPartChanged();
    virtual bool NotifyBrowserPartSelection(int inPart);
    virtual void SetFilterBrowsing(bool inOn);
    // "F ".
    std::string GetLikedMarker() const override { return "F "; }
    virtual void ShowPartTarget(int inIndex);
    virtual void SelectFirstPart();
    void ReturnToPresetBrowsing() override;
    void SetLikedMode(bool inOn) override;
    virtual bool IsSorVikNanoMk3() const { return IsController(kCompactController); }
    virtual bool IsPemBrin3() const { return IsController(kPemBrin3); }
    virtual bool IsSorVikMk3() const { return IsController(kSorVikMk3); }
    virtual bool CanSelectFilteringMode() const;
    // The flag is returned when the browser is in filter-browsing mode without a selection.
    virtual bool RefreshControllerDisplay(bool inFlag);
    // Whether a described controller's display shows this instance (its port is open).
    bool NeedsDisplayRefresh() const;
    // Draws the current screen again: the filter page in filter browsing, else the browsing page.
    void RefreshDisplay() { RefreshControllerDisplay(false); }
    virtual void RefreshFilters();
    virtual void timerCallback(int inTimerId);
    virtual void UpdateUndoRedoLEDs();

    //--- Entry points of the edit controller (hardware controls and reserved parameters).
    virtual void DisplayParameterChange(ParamId inParamId, int inControlNumber, bool inStyle, bool inApplied,
                                        float inValue);
    void OnBrowseEncoderTurn(int inSteps, float inValue);
    void OnBrowseEncoderPress(bool inPressed);
    void OnDisplayButton(int inIndex, bool inPressed);
    void OnBackButton(bool inPressed);
    void UpdateUndoRedoLEDState(bool inUndo, bool inPressed);
    void UpdateHardwarePresetParam(bool inPressed);
    virtual void SendSoftConnect(bool inActive);
    void OnSoftConnect();
    void ShowSplitPointPrompt();
    void SelectPart(int32_t inSlot) override;
    void ShowTwoLineMessage(const std::string& inLine1, const std::string& inLine2, int inIcon);
    void ShowPartTranspose(int inPart, const std::string& inValue, bool inTranspose, int inRawValue);
    void ShowSelectedPreset();
    // The browser's state at a position of its view (a result row) on the hardware: the preset
    // there on the browsing page; nothing outside the rows.
    void ShowBrowserPosition(int32_t inRow);
    // "_Q" on the "PemBrin 3".
    virtual void ResetPemBrin3Display();

    //--- Operations of the screen tree and its screens.
    void RemoveSlotOnCurrentPreset(int inSlot);
    std::vector<std::string> GetPlaylistNames();
    void SetSplitPointMode(bool inOn);
    void SetControlPartShortcuts(int inPart, bool inOn);
    std::string GetBrowsingPresetName(const JuceVelmoraLib::PresetData& inRecord);
    // True when it acted: the highlighted entry was applied, or the compact controller went back.
    bool ValidateFilterSelection();
    void BrowsePresets(int inSteps, bool inLoadAfterDelay);
    void SetFilterCategory(int inCategory);
    // (first, second) of the playlist page.
    std::pair<std::string, std::string> GetPlaylistLines(bool inBrowsing, bool inWithEntry);
    static std::string CentreText(std::string_view inText, int inWidth);
    // C-2 for 0, C3 for 60, G8 for 127.
    static std::string NoteName(int inNote);

    //--- The screen tree (built from the controller's screen description).
    // False when the description did not build or built no browser root; true for a controller
    // without a description.
    bool BuildSysexBrowser(const std::string& inName, bool inReload);
    // The root's constructor registers itself here.
    void RegisterBrowser(MidiControllerBrowser* inBrowser) noexcept { mBrowser = inBrowser; }
    MidiControllerBrowser* GetBrowser() const noexcept { return mBrowser; }
    SysexComponent* GetScreenTreeRoot() const noexcept { return mOwnedBrowser.get(); }
    SysexShared* GetSysexShared() const noexcept { return mSysexShared.get(); }
    // Offers the event to the tree depth first; true when a component consumed it.
    bool DispatchControllerEvent(const ControllerEvent& inEvent);

    //--- Internal operations, open for the pages and their tests.
    void SendDisplay(const std::vector<uint8_t>& inBytes, bool inRemember);
    void SendDisplay(std::string_view inText, bool inRemember);
    void SetScreens(std::vector<uint8_t> inScreen, std::vector<uint8_t> inTitle, std::vector<uint8_t> inButtons);
    void SetHardwareScreenButtonLEDState(int inIndex, int inState);
    void UpdatePartLEDState();
    void UpdateShortcutLEDColors();
    void UpdateShortcutLEDColor(std::string_view inValueParam, std::string_view inLedParam, bool inPlus);

    // Message builders of the compact controller and of the older ones.
    using Fields = std::vector<std::pair<uint8_t, std::string>>;
    static std::vector<uint8_t> ScreenMessage(uint8_t inType, const Fields& inFields, bool inFinalByte = false);
    static std::vector<uint8_t> FieldMessage(const Fields& inFields);
    static std::vector<uint8_t> TitleMessage(uint16_t inIcon, const std::string& inText);
    std::vector<uint8_t> ButtonsMessage() const;
    // The icon codes of an instrument category; (0, 0) for a name not in the table.
    std::pair<uint16_t, uint16_t> CategoryIcons(const std::string& inName) const;
    // Mode 1, instrument 60 or 1, both part instruments set.
    static bool IsTwoPartPreset(const JuceVelmoraLib::PresetDataId& inId) noexcept;
    // GetMapControllerTabValue times 3, truncated, clamped to 0..2.
    int GetPartUnderControl() const;

    IHardwareControllerHost* GetHost() const noexcept { return mHost; }
    ControllerTimers& GetTimers() noexcept { return *mTimers; }
    SVN3Browser& GetSVN3Browser() noexcept { return mSVN3Browser; }
    // The number of the compact controller's current browsing state; -1 before it has one.
    int GetRowKind() const
    {
        const SVN3Browser::State* state = mSVN3Browser.GetCurrentState();
        return state != nullptr ? state->GetId() : -1;
    }
    // Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without one.
    IHardwareBrowser& RequireBrowser() const;
    const std::vector<uint8_t>& GetLastDisplayText() const noexcept { return mLastDisplayText; }
    const std::optional<ParamDisplayRecord>& GetParamDisplay() const noexcept { return mParamDisplay; }

    // Runs an entry point's body; what it throws is logged under the function's name.
    template <class Body> void Guarded(std::string_view inFunction, Body&& inBody) noexcept
    {
        try
        {
            inBody();
        }
        catch (const std::exception& error)
        {
            LogEntryFailure(inFunction, error.what());
        }
        catch (...)
        {
            LogEntryFailure(inFunction, "unknown exception");
        }
    }

    //--- State shared with the states, the screens and the pages.
    bool mInFilterCategoryChange = false;
    int mFilterCategory = 0;
    std::array<JuceVelmoraLib::BrowseDisplay, 5> mFilterSelections;
    JuceVelmoraLib::PresetData mBrowsingRecord;
    bool mBrowsing = false;
    bool mPresetModified = false;
    std::string mPartTargetText;
    int mShortcutPart = 0;
    bool mShortcutsOn = false;
    int mPartRangeCursor = 0;
    bool mPartRangeEditing = false;
    int mPartLEDState = 0;
    uint8_t mMaxNameLength = 14;
    uint8_t mRefreshPeriodMs = 33;
    uint8_t mDisplayLockMs = 200;

private:
    bool IsController(std::string_view inName) const;
    // The preset manager's current preset; an empty one without a preset manager.
    JuceVelmoraLib::PresetData LoadedPreset() const;
    bool IsCompactWithoutTree() const { return mBrowser == nullptr && IsSorVikNanoMk3(); }
    void LogEntryFailure(std::string_view inFunction, std::string_view inWhat) const noexcept;
    std::optional<ParamId> Param(std::string_view inName) const;
    void WriteParam(ParamId inId, float inValue);
    void PopupRefresh(int inTimerId);
    void BuildPopup(float inValue);
    void SendPopup();
    bool IsExcludedControl() const noexcept;
    void RestoreDisplay();
    void UpdateBrowsingFlag(const JuceVelmoraLib::PresetData& inRecord, bool inClearBrowsing);
    void UpdateTreeBrowsing(bool inResetState);
    void UpdateCompactBrowsing(const JuceVelmoraLib::PresetData& inRecord, bool inResetState);
    void UpdateLegacyBrowsing(const JuceVelmoraLib::PresetData& inRecord);
    void ShowLegacyFilter(const JuceVelmoraLib::BrowseDisplay& inInfo, bool inArrowsOnCategory, bool inArrowsOnEntry,
                          int inIcon);
    void SetButtonLEDsToLit();
    void SendScreens();

    IHardwareControllerHost* mHost = nullptr;
    std::vector<uint8_t> mLastDisplayText;
    std::vector<uint8_t> mPopupMessage;
    std::array<std::vector<uint8_t>, 3> mScreens;
    std::string mParamName;
    std::string mParamValueText;
    int mParamControlNumber = 0;
    bool mParamStyle = false;
    ParamId mTooltipTextParamId = kNoParamId;
    ParamId mDisplayedParamId = 0;
    ParamId mTooltipUpdateParamId = 0;
    int mTooltipItem = 0;
    bool mNameChanged = true;
    std::chrono::steady_clock::time_point mLastAnnounceTime = std::chrono::steady_clock::now();
    bool mResendPending = false;
    bool mPartLEDPending = false;
    bool mFilterBrowsing = false;
    std::optional<ParamDisplayRecord> mParamDisplay;
    int mUndoLEDState = 0;
    int mRedoLEDState = 0;
    std::unique_ptr<SysexShared> mSysexShared;
    std::unique_ptr<SysexComponent> mOwnedBrowser;
    MidiControllerBrowser* mBrowser = nullptr;
    std::map<std::string, std::pair<uint16_t, uint16_t>, std::less<>> mCategoryIcons;
    SVN3Browser mSVN3Browser;
    // Declared last: no timer fires into members that are gone.
    std::unique_ptr<ControllerTimers> mTimers;
};

} // namespace Velmora::WrapperLib
