// The SV3 family's screen tree: display messages and icons, the browser's states and colours, the
// buttons, the two-line pages and popups, and the lists, over the "Test" screen description.

#include "ControllerTestSupport.h"

#include "Midi/Controllers/Sorvik3/SV3Browser.h"
#include "Midi/Controllers/Sorvik3/SV3Message.h"
#include "Midi/Controllers/Sorvik3/SV3SysexButton.h"
#include "Midi/Controllers/Sorvik3/Screens/SV3ListScreens.h"
#include "Midi/Controllers/Sorvik3/Screens/SV3Screen2L.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/OutputHWManager.h"

#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TestData.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::SV3;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;
using FilterList = IHardwareBrowser::FilterList;

namespace {

using Messages = std::vector<std::vector<uint8_t>>;

using Velmora::WrapperLib::Testing::Hex;

std::vector<std::string> Hex(const Messages& inMessages)
{
    std::vector<std::string> texts;
    for (const auto& message : inMessages)
        texts.push_back(Hex(message));
    return texts;
}

ControllerEvent Event(uint32_t inKind, bool inPressed = false, int inSteps = 0)
{
    ControllerEvent event;
    event.kind = inKind;
    event.pressed = inPressed;
    event.steps = inSteps;
    return event;
}

ControllerEvent Turn(int inSteps)
{
    return Event(ControllerEvent::kEncoderTurn, false, inSteps);
}

ControllerEvent EncoderPress(bool inPressed)
{
    return Event(ControllerEvent::kEncoderPress, inPressed);
}

JuceVelmoraLib::BrowseDisplay Info(const std::string& inEntry, const std::string& inCategory)
{
    JuceVelmoraLib::BrowseDisplay info;
    info.mItem = inEntry;
    info.mTitle = inCategory;
    return info;
}

TEST(SV3Messages, EncodeFieldsAsTheDisplayReadsThem)
{
    EXPECT_EQ(Hex(GlobalColourMsg(0xFF00BCFAu)), "00 00 01 5D 7C 00");
    SV3Message message{9, {0x55}, {}};
    message.Set(3, Text{"\xC3\xA9"}).Set(1, Value14{300}).Set(2, Colour{0x00FFFFFFu}).Set(0, Byte{200});
    EXPECT_EQ(Hex(message.Encode()), "09 55 00 C8 00 01 02 2C 00 02 7F 7F 7F 00 03 43 29 00");
    EXPECT_EQ(Hex(ButtonOffMsg(7)), "08 00 00 00");
    EXPECT_EQ(Hex(TwoLineMsg({"A", 0xFF000000u, true}, {"B", 0, false})),
              "0C 00 41 00 01 01 00 02 01 01 01 00 03 42 00 04 00 00");
}

TEST(SV3Messages, IconTables)
{
    const std::vector<std::pair<std::string, int>> types = {
        {"Bass", 1}, {"Brass & Winds", 2}, {"Sound Effects", 11}, {"Vocal", 14}, {"Bass ", 15}, {"", 15}, {"bass", 15}};
    for (const auto& [name, icon] : types)
        EXPECT_EQ(TypeIconFromName(name), icon) << name;
    EXPECT_EQ(InstrumentIconFromKey(0), std::nullopt);
    EXPECT_EQ(InstrumentIconFromKey(1), 18);
    EXPECT_EQ(InstrumentIconFromKey(60), 18);
    EXPECT_EQ(InstrumentIconFromKey(97), 88);
    EXPECT_EQ(InstrumentIconFromKey(98), 59);
    EXPECT_EQ(InstrumentIconFromKey(200), 59);
}

TEST(SV3Messages, PopupColourTextsReadAsHexadecimal)
{
    const std::vector<std::pair<std::string, uint32_t>> cases = {{"ff2aff86", Part2Colour},
                                                                 {"0xFF2AFF86", Part2Colour},
                                                                 {"  ff2aff86zz", Part2Colour},
                                                                 {"red", 0x00FFFFFFu},
                                                                 {"", 0x00FFFFFFu},
                                                                 {"1ff2aff86", Part2Colour},
                                                                 {std::string(17, 'f'), 0x00FFFFFFu},
                                                                 {"0x", 0}};
    for (const auto& [text, colour] : cases)
        EXPECT_EQ(SV3Popup::ParseHexColour(text), colour) << text;
}

// The "Test" description, built by the manager as for a chosen controller.
class SV3Tree : public testing::Test
{
protected:
    SV3Tree()
    {
        Resources::GetInstance().AddNewResourcesPath(
            std::filesystem::absolute(Velmora::Testing::TestDataFolder()).string());
        mHost.AddDisplay(512);
        mVolume = mHost.AddParam("Master Volume", 0.25f);
        mHost.Descriptor(mVolume).mUnit = "dB";
        mHost.Descriptor(mVolume).mDefaultValue = ParamValue(0.75f);
        mArp = mHost.AddParam("Arp On", 0.0f, {"Off", "On"});
        mHost.mDescription.mName = "Test";
        mHost.mBrowser->mPlaylists = {"Live", "Studio"};
        EXPECT_TRUE(mManager.BuildSysexBrowser("Test", false));
        EXPECT_NE(mManager.GetBrowser(), nullptr);
        mHost.mWrites.clear();
    }
    template <class T = SysexComponent> T& Get(const std::string& inTitle)
    {
        return dynamic_cast<T&>(*mManager.GetSysexShared()->mComponents.at(inTitle));
    }
    SV3Browser& Browser() { return dynamic_cast<SV3Browser&>(*mManager.GetBrowser()); }
    Messages Displays() const { return mHost.Displays(); }
    size_t GlobalColourCount() const
    {
        size_t count = 0;
        for (const auto& message : mHost.Displays())
            count += !message.empty() && message[0] == 0 ? 1 : 0;
        return count;
    }
    void Show(const std::string& inTitle)
    {
        Get("Lists").SetVisible(true);
        Get("Lists").UpdateVisibility();
        (void)inTitle;
    }

    ManualControllerClock mClock;
    FakeHardwareHost mHost;
    ParamId mVolume = 0;
    ParamId mArp = 0;
    OutputHWManager mManager{&mHost};
};

TEST_F(SV3Tree, TheDescriptionBuildsEveryComponent)
{
    const auto& components = mManager.GetSysexShared()->mComponents;
    for (const char* title : {"Browser", "Browse", "Volume", "Arp", "Back", "SplitPopup", "FilterList", "MoreMenu",
                              "Playlists", "Keyboard", "EditPreset", "BrowsePresets"})
        EXPECT_TRUE(components.contains(title)) << title;
    EXPECT_EQ(Browser().GetState(), SV3Browser::BrowsingPresets);
    EXPECT_EQ(Get<SV3PlaylistView>("Playlists").GetList().mItems.size(), 2u);
    EXPECT_EQ(Get<SV3Popup>("SplitPopup").GetKind(), SV3Popup::kSplitPoint);
}

TEST_F(SV3Tree, ATextModeButtonSendsItsLabel)
{
    // "Browse" is the tab group's active state: on, text mode, no active colour.
    EXPECT_TRUE(Get<SysexButton>("Browse").IsToggled());
    EXPECT_EQ(Hex(Get<SV3SysexButton>("Browse").ButtonMsg()),
              "01 00 01 00 01 01 00 02 00 00 05 42 72 6F 77 73 65 00 06 00");
    // Off in icon mode: the code of "active-tab" off, the icon as key 3, no text keys.
    EXPECT_EQ(Hex(Get<SV3SysexButton>("Filters").ButtonMsg()), "02 00 05 00 02 00 00 03 16 00");
    // Hiding a button turns its light off.
    mHost.mWrites.clear();
    Get("Pulse").SetVisible(false);
    Get("Pulse").UpdateVisibility();
    EXPECT_EQ(Hex(Displays()), std::vector<std::string>{"03 00 00 00"});
}

TEST_F(SV3Tree, AParameterStateButtonWritesOnceWhenTheHardwareTogglesIt)
{
    auto& arp = Get<SV3SysexButtonControlled>("Arp");
    mManager.OnDisplayButton(5, true);
    mManager.OnDisplayButton(5, false);
    EXPECT_TRUE(arp.IsToggled());
    EXPECT_EQ(mHost.Writes("Arp On"), std::vector<float>{1.0f});
    // The parameter turned off elsewhere turns the button off without writing again.
    mHost.SetParamValue(mArp, ParamValue(0.0f));
    EXPECT_FALSE(arp.IsToggled());
    EXPECT_EQ(mHost.Writes("Arp On"), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(arp.GetLineText(0), "");
}

TEST_F(SV3Tree, AControlledButtonWithoutItsParameterIsRefusedWhereItHasAlwaysBeenReported)
{
    EXPECT_EQ(Velmora::Testing::ThrownTextAt([this] { SV3SysexButtonControlled("Ghost", kNoParamId, mHost); }),
              "SV3SysexButtonControlled - Unknown parameter for comp Ghost @ SV3SysexButtonControlled:136");
}

TEST_F(SV3Tree, AValueButtonFollowsItsParameterAndTakesTheEncoderWhileOn)
{
    auto& volume = Get<SV3SysexButtonControlled>("Volume");
    EXPECT_TRUE(volume.GetValueText().ends_with(" dB")) << volume.GetValueText();
    std::vector<std::string> sent;
    SignalOf<void(const std::string&, int)>(volume, "SendParamValueAndIndex")
        .connect([&sent](const std::string& inText, int inIndex)
                 { sent.push_back(inText + "@" + std::to_string(inIndex)); });
    const std::string before = volume.GetValueText();
    mHost.SetParamValue(mVolume, ParamValue(1.0f));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0], before + "@4");
    EXPECT_EQ(volume.GetLineText(0), volume.GetValueText());

    // Off, the encoder is not the button's; on, it moves the parameter.
    EXPECT_FALSE(volume.HandleControllerEvent(Turn(-1)));
    volume.SetToggled(true, true);
    mHost.mWrites.clear();
    EXPECT_TRUE(volume.HandleControllerEvent(Turn(-127)));
    EXPECT_EQ(mHost.Writes("Master Volume"), std::vector<float>{0.0f});
    // Hidden by an ancestor, it goes back to the display-button handling.
    Get("Browser").SetVisible(false);
    EXPECT_FALSE(volume.HandleControllerEvent(Turn(1)));
    Get("Browser").SetVisible(true);
    // A long press restores the default.
    mHost.mWrites.clear();
    mManager.OnDisplayButton(4, true);
    mClock.Advance(500);
    EXPECT_EQ(mHost.Writes("Master Volume"), std::vector<float>{0.75f});
}

TEST_F(SV3Tree, TheBackButtonIsOnWhileHeld)
{
    auto& back = Get<SysexButton>("Back");
    mManager.OnBackButton(true);
    EXPECT_TRUE(back.IsToggled());
    mManager.OnBackButton(false);
    EXPECT_FALSE(back.IsToggled());
    EXPECT_FALSE(back.HandleControllerEvent(Event(ControllerEvent::kDisplayButton)));
}

TEST_F(SV3Tree, StateChangesEndingOnOneColourSendOneGlobalColour)
{
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("controllers", CLog::kDebug);
    Browser().EnterEditingPreset();
    Browser().EnterKeyboardSettings();
    EXPECT_EQ(GlobalColourCount(), 1u);
    // A switch of state writes SetState's own line.
    EXPECT_TRUE(log.Contains("SV3Browser.cpp:93 [SetState] Set state 5"));
    EXPECT_TRUE(log.Contains("SV3Browser.cpp:265 [UpdateGlobalColor] Set global color: "));
    EXPECT_EQ(Hex(Displays().front()), Hex(GlobalColourMsg(Part1Colour)));
    EXPECT_EQ(mHost.mBrowser->mCalls,
              (std::vector<std::string>{"EditPresetActive 1", "EditPresetActive 0", "KeyboardSettingsActive 1"}));
    // The same state again changes nothing at all.
    std::vector<int> states;
    Browser().mStateChanged.connect([&states](int inState) { states.push_back(inState); });
    Browser().SetState(SV3Browser::KeyboardSettings, false);
    EXPECT_TRUE(log.Contains("SV3Browser.cpp:93 [SetState] Set state 4"));
    Browser().SetState(9, false);
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(Browser().GetState(), SV3Browser::KeyboardSettings);
}

TEST_F(SV3Tree, HotSwappedSlotsColourTheStatesAndUndoReloadsTheBackupOnce)
{
    FakeHardwareBrowser& browser = *mHost.mBrowser;
    browser.mHotswappedSlot = 2;
    Browser().OnControlledSlotChanged(1);
    EXPECT_EQ(Hex(Displays().back()), Hex(GlobalColourMsg(Part2Colour)));
    Browser().SetState(SV3Browser::BrowsingFilters, false);
    browser.mHotswappedSlot = 1;
    Browser().UpdateGlobalColor();
    EXPECT_EQ(Hex(Displays().back()), Hex(GlobalColourMsg(Part1Colour)));
    Browser().EnterBrowsingPresets();

    Browser().OnHotswappedSlotChanged(1);
    EXPECT_EQ(Browser().GetState(), SV3Browser::SelectingPartPreset);
    EXPECT_EQ(Browser().GetSavedPresetPath(), "/backups/1.preset");
    browser.mCalls.clear();
    EXPECT_TRUE(Browser().UndoState());
    EXPECT_EQ(Browser().GetState(), SV3Browser::BrowsingPresets);
    EXPECT_EQ(browser.mCalls, std::vector<std::string>{"LoadPresetFromPath 1 0 '/backups/1.preset' 3"});
    EXPECT_TRUE(Browser().GetSavedPresetPath().empty());
}

TEST_F(SV3Tree, RemovingPart2SwallowsTurnsAndRemovesOnRelease)
{
    Browser().EnterRemovingPart2();
    mManager.OnBrowseEncoderTurn(3, 0.0f);
    mManager.OnBrowseEncoderPress(true);
    EXPECT_TRUE(mHost.mCalls.empty());
    EXPECT_EQ(Browser().GetState(), SV3Browser::RemovingPart2);
    mHost.mBrowser->mCalls.clear();
    mManager.OnBrowseEncoderPress(false);
    EXPECT_EQ(mHost.mBrowser->mCalls, std::vector<std::string>{"LoadPresetFromPath 0 2 '' 3"});
    EXPECT_EQ(Browser().GetState(), SV3Browser::BrowsingPresets);
    EXPECT_TRUE(mHost.mCalls.empty());
}

TEST_F(SV3Tree, PopupsShowTheirEventsOnce)
{
    mHost.mWrites.clear();
    mManager.ShowSplitPoint(60, true);
    EXPECT_EQ(Hex(Displays()), std::vector<std::string>{Hex(PopupMsg({"text-l1 C3"}, {"ON"}))});
    mManager.ShowPartTranspose(2, "-1", false, -1);
    EXPECT_EQ(Hex(Displays().back()), Hex(PopupCodeMsg({"Part 2 - Oct"}, {"-1", Part2Colour, true}, 81)));
    // A redraw of the tree leaves the popups silent.
    mHost.mWrites.clear();
    mClock.Advance(100);
    Get("SplitPopup").Display(false);
    EXPECT_TRUE(Displays().empty());
    // The slot colour reaches the parameter popup as text.
    auto& popup = Get<SV3Popup>("ParamPopup");
    Browser().mControlledSlotColorChanged("ff2aff86");
    EXPECT_EQ(popup.GetParamColour(), Part2Colour);
    SlotOf<void()>(popup, "DisplayPopup")();
    EXPECT_EQ(Hex(Displays().back()), "1C 00 00 01 00 02 00 00 03 01 00 04 15 7F 43 00");
}

TEST_F(SV3Tree, SlotColoursOfTheSettingsPages)
{
    // Single-part preset: the keyboard settings look at the preset, the preset edit does not.
    Browser().EnterKeyboardSettings();
    SlotOf<void(int)>(Browser(), "SetKeyboardSettingsSlot")(0);
    EXPECT_EQ(Hex(Displays().back()), Hex(GlobalColourMsg(NoPartColour)));
    Browser().EnterEditingPreset();
    SlotOf<void(int)>(Browser(), "SetEditPresetControl")(1);
    EXPECT_EQ(Hex(Displays().back()), Hex(GlobalColourMsg(Part2Colour)));
    SlotOf<void(int)>(Browser(), "SetEditPresetControl")(0);
    EXPECT_EQ(Hex(Displays().back()), Hex(GlobalColourMsg(Part1Colour)));
    LogCapture log;
    SlotOf<void(int)>(Browser(), "SetCurrentFilterCategory")(6);
    EXPECT_TRUE(log.Contains("[SV3Browser] Trying to set a filter category that does not exists. 6"));
    EXPECT_EQ(Browser().GetCurrentFilterCategory(), 0);
}

TEST_F(SV3Tree, TwoLinePagesAndThePresetPage)
{
    auto& page = Get<SV3Screen2L>("Presets");
    LogCapture log;
    SlotOf<void(const std::string&, int)>(page, "SetLineText")("A\nB", 0);
    EXPECT_EQ(page.GetLine1().text, "A");
    SlotOf<void(const std::string&, int)>(page, "SetLineText")("C", 2);
    EXPECT_TRUE(log.Contains("Cannot change line text at index=2 on SV3Screen2L Presets"));
    EXPECT_EQ(Hex(page.PageMsg()), Hex(TwoLineMsg({"A"}, {""})));

    Show("Lists");
    auto& presets = Get<SV3BrowsePresetsScreen>("BrowsePresets");
    mHost.mBrowser->mCalls.clear();
    EXPECT_TRUE(presets.HandleControllerEvent(Turn(2)));
    EXPECT_TRUE(presets.HandleControllerEvent(EncoderPress(true)));
    EXPECT_TRUE(presets.HandleControllerEvent(EncoderPress(false)));
    mClock.Advance(300);
    EXPECT_EQ(mHost.mBrowser->mCalls,
              (std::vector<std::string>{"MoveSelection 2", "MoveSelection 0", "LoadSelectedResult"}));
    // A hot-swap page with part 2 empty shows part 1's instrument twice and validates into the part.
    mHost.mLoaded.mId.mInstrumentKey = 60;
    mHost.mLoaded.mId.SetInstrumentPart1(3);
    presets.SetHotswapSlot(true);
    presets.UpdateContent(false);
    EXPECT_NE(Hex(presets.PageMsg()).find("06 27 00 07 27 00"), std::string::npos) << Hex(presets.PageMsg());
    mHost.mCalls.clear();
    EXPECT_TRUE(presets.HandleControllerEvent(EncoderPress(false)));
    EXPECT_EQ(mHost.mCalls, std::vector<std::string>{"ValidatePreset 0"});
    // The selected icon is the last field (key 8).
    const auto selected = [&presets] { return presets.PageMsg()[presets.PageMsg().size() - 2]; };
    SlotOf<void(int)>(presets, "SetSelectedIcon")(2);
    EXPECT_EQ(selected(), 2u);
    SlotOf<void(int)>(presets, "SetSelectedIcon")(3);
    EXPECT_EQ(selected(), 0u);
}

TEST_F(SV3Tree, ParameterPagesShowTheirSettings)
{
    Show("Lists");
    auto& keyboard = Get<SV3KeyboardSettingsScreen>("Keyboard");
    LogCapture log;
    SlotOf<void(int, int)>(keyboard, "SetControlActiveParam")(0, 5);
    EXPECT_TRUE(log.Contains("[SYXML] SV3 Param Control Screen Keyboard - Trying to set an active parameter that "
                             "does not exists 5 for control 0"));
    SlotOf<void(int, int)>(keyboard, "SetControlActiveParam")(0, 4);
    EXPECT_EQ(keyboard.GetLine2().text, "OCTAVE");
    EXPECT_EQ(keyboard.GetLine2().colour, Part2Colour);
    SlotOf<void(const std::string&, int, int)>(keyboard, "SetParamValue")("-12", 0, 3);
    EXPECT_EQ(keyboard.GetLine1().text, "-12");
    SlotOf<void(const std::string&, int, int)>(keyboard, "SetParamValue")("+3", 0, 2);
    EXPECT_EQ(keyboard.GetLine1().text, "-12");
    SlotOf<void(int, int)>(keyboard, "SetControlActiveParam")(0, 0);
    EXPECT_EQ(keyboard.GetLine1().text, "KEYBOARD SETTINGS");
    EXPECT_EQ(keyboard.GetLine2().text, "EDITING PRESET");
    EXPECT_EQ(Hex(keyboard.PageMsg()).substr(0, 2), "10");
    // Back stays on the keyboard settings; the preset-edit page leaves.
    const ControllerEvent back = Event(ControllerEvent::kBackButton, true);
    EXPECT_FALSE(keyboard.HandleControllerEvent(back));

    auto& edit = Get<SV3EditPresetScreen>("EditPreset");
    SlotOf<void(int)>(edit, "SetActiveControl")(2);
    SlotOf<void(int, int)>(edit, "SetControlActiveParam")(2, 1);
    EXPECT_EQ(edit.GetLine2().text, "BASS");
    SlotOf<void(int, int)>(edit, "SetControlActiveParam")(2, 0);
    EXPECT_EQ(edit.GetLine2().text, "EDITING MASTER");
    EXPECT_TRUE(edit.HandleControllerEvent(Turn(1)));
    Browser().EnterEditingPreset();
    EXPECT_TRUE(edit.HandleControllerEvent(back));
    EXPECT_EQ(Browser().GetState(), SV3Browser::BrowsingPresets);
}

TEST_F(SV3Tree, TheSplitPromptEndsOnly250MsAfterTheLastRelease)
{
    Show("Lists");
    auto& keyboard = Get<SV3KeyboardSettingsScreen>("Keyboard");
    const auto shortcut = SlotOf<void(int)>(keyboard, "DisplaySplitShortcut");
    shortcut(1);
    EXPECT_EQ(keyboard.GetLine2().text, SV3Screen2L::kSplitPrompt);
    shortcut(0);
    mClock.Advance(200);
    shortcut(1);
    mClock.Advance(200);
    EXPECT_EQ(keyboard.GetLine2().text, SV3Screen2L::kSplitPrompt);
    shortcut(0);
    mClock.Advance(249);
    EXPECT_EQ(keyboard.GetLine2().text, SV3Screen2L::kSplitPrompt);
    mClock.Advance(1);
    EXPECT_EQ(keyboard.GetLine2().text, "EDITING PRESET");
}

// A list page of twenty lines under the fixture's browser.
class TwentyLines : public SV3ListView<std::monostate>
{
public:
    explicit TwentyLines(const OutputHWManager& inManager) : SV3ListView("Twenty", "Title", inManager)
    {
        for (int i = 0; i < 20; ++i)
            mList.mItems.push_back({"L" + std::to_string(i), {}, std::nullopt});
    }
};

TEST_F(SV3Tree, ListsScrollWithAsFewMessagesAsTheyCan)
{
    auto* list = static_cast<TwentyLines*>(Browser().AddChild(std::make_unique<TwentyLines>(mManager)));
    list->SetReady();
    const auto& state = list->GetList();
    const auto line = [&state](uint8_t inType, size_t inLine, std::optional<size_t> inCursor)
    { return Hex(state.LineMsg(inType, inLine, inCursor)); };
    struct Case
    {
        size_t mFrom;
        size_t mTo;
        std::vector<std::string> mExpected;
    };
    const std::vector<Case> cases = {
        {3, 4, {line(21, 7, 4)}},
        {2, 3, {Hex(state.ScrollMsg(3))}},
        {10, 4, {line(22, 6, 4), line(22, 5, {}), line(22, 4, {}), line(22, 3, {}), line(22, 2, {}), line(22, 1, {})}},
        {0,
         7,
         {Hex(state.TitleMsg()), line(21, 4, 7), line(21, 5, 7), line(21, 6, 7), line(21, 7, 7), line(21, 8, 7),
          line(21, 9, 7), line(21, 10, 7)}},
        {19, 19, {}},
        // At the end of the list the page no longer moves: the cursor alone.
        {16, 17, {Hex(state.ScrollMsg(17))}},
        {19, 18, {Hex(state.ScrollMsg(18))}},
        {17, 15, {line(22, 12, 15)}},
        {15, 19, {line(21, 19, 19)}},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(std::to_string(entry.mFrom) + " to " + std::to_string(entry.mTo));
        list->GetList().mCursor = entry.mFrom;
        mHost.mWrites.clear();
        EXPECT_TRUE(list->HandleControllerEvent(Turn(static_cast<int>(entry.mTo) - static_cast<int>(entry.mFrom) +
                                                     (entry.mFrom == 19 && entry.mTo == 19 ? 5 : 0))));
        EXPECT_EQ(state.mCursor, entry.mTo);
        EXPECT_EQ(Hex(Displays()), entry.mExpected);
    }
    EXPECT_EQ(Hex(state.TitleMsg()), "14 00 54 69 74 6C 65 00 02 00 14 00");
    list->GetList().mCursor = 2;
    EXPECT_TRUE(list->HandleControllerEvent(Turn(-5)));
    EXPECT_EQ(state.mCursor, 0u);

    // Five lines all fit one page: every move is the cursor alone.
    list->GetList().mItems.resize(5);
    for (const auto& [from, to] : std::vector<std::pair<size_t, size_t>>{{3, 4}, {0, 4}, {4, 3}, {4, 0}})
    {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to) + " of five");
        list->GetList().mCursor = from;
        mHost.mWrites.clear();
        EXPECT_TRUE(list->HandleControllerEvent(Turn(static_cast<int>(to) - static_cast<int>(from))));
        EXPECT_EQ(Hex(Displays()), std::vector<std::string>{Hex(state.ScrollMsg(to))});
    }
}

// Every message of a list page is logged under its own name: the title with its side-icon flag, each
// line with its label, the cursor-only message with nothing.
TEST_F(SV3Tree, ListMessagesAreLoggedUnderTheirNames)
{
    auto* list = static_cast<TwentyLines*>(Browser().AddChild(std::make_unique<TwentyLines>(mManager)));
    list->SetReady();
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("controllers", CLog::kDebug);
    const auto logged = [&log]
    {
        std::vector<std::string> located;
        for (const std::string& message : log.Messages())
            located.push_back(message.substr(message.find(" [") + 1));
        log.Clear();
        return located;
    };
    struct Case
    {
        size_t mFrom;
        size_t mTo;
        std::vector<std::string> mExpected;
    };
    const std::vector<Case> cases = {
        {3, 4, {"[AppendMsg] L7"}},
        {2, 3, {"[ScrollMsg] "}},
        {6, 4, {"[PrependMsg] L2", "[PrependMsg] L1"}},
        {0,
         7,
         {"[FullRefresh] Visible range [4, 11[", "[TitleMsg] Titlehas side icon: 0", "[AppendMsg] L4", "[AppendMsg] L5",
          "[AppendMsg] L6", "[AppendMsg] L7", "[AppendMsg] L8", "[AppendMsg] L9", "[AppendMsg] L10"}},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(std::to_string(entry.mFrom) + " to " + std::to_string(entry.mTo));
        list->GetList().mCursor = entry.mFrom;
        log.Clear();
        EXPECT_TRUE(list->HandleControllerEvent(Turn(static_cast<int>(entry.mTo) - static_cast<int>(entry.mFrom))));
        EXPECT_EQ(logged(), entry.mExpected);
    }
}

TEST_F(SV3Tree, FilterInfoChoosesTheFilterList)
{
    FakeHardwareBrowser& browser = *mHost.mBrowser;
    browser.mFilterNames[FilterList::kTypes] = {"Bass", "Keys", ""};
    browser.mFilterNames[FilterList::kCharacteristics] = {"Dark", "Warm"};
    browser.mSubtypes["Bass"] = {"Synth Bass", "Upright"};
    Show("Lists");
    auto& filters = Get<SV3BrowseFiltersScreen>("FilterList");
    EXPECT_EQ(filters.GetList().mItems.size(), 2u);
    EXPECT_EQ(filters.GetList().mItems[1].mIcon, 5);

    Browser().mFilterInfoSignal(Info("Warm", "Characteristics"));
    EXPECT_EQ(filters.GetFilteringMode(), SV3BrowseFiltersScreen::kGenres);
    EXPECT_EQ(filters.GetList().mTitle, "GENRES");
    EXPECT_EQ(filters.GetList().mCursor, 1u);
    EXPECT_FALSE(mManager.mInFilterCategoryChange);

    LogCapture log;
    Browser().mFilterInfoSignal(Info("x", "Sound Banks"));
    EXPECT_EQ(filters.GetList().mTitle, "BANKS");
    EXPECT_FALSE(filters.HasItems());
    Browser().mFilterInfoSignal(Info("x", "Moods"));
    EXPECT_TRUE(log.Contains("Cannot set filtering mode to Moods: unknown mode"));
    Browser().mFilterInfoSignal(Info("", "Types"));
    Browser().mFilterInfoSignal(Info("Upright", "Bass"));
    EXPECT_EQ(filters.GetFilteringMode(), SV3BrowseFiltersScreen::kSubtypes);
    EXPECT_EQ(filters.GetList().mTitle, "Bass");
    EXPECT_EQ(filters.GetList().mSideIcon, 1);
    EXPECT_EQ(filters.GetList().mCursor, 1u);
    // Back to the types without the category-change mark.
    Browser().mFilterInfoSignal(Info("Keys", "Types"));
    EXPECT_EQ(filters.GetFilteringMode(), SV3BrowseFiltersScreen::kTypes);
    EXPECT_FALSE(mManager.mInFilterCategoryChange);
    // The encoder goes to the manager; the list waits for the report.
    mHost.mCalls.clear();
    EXPECT_TRUE(filters.HandleControllerEvent(Turn(1)));
    EXPECT_EQ(mHost.mCalls, std::vector<std::string>{"BrowseFilter 1"});
    EXPECT_EQ(filters.GetList().mCursor, 1u);
}

TEST_F(SV3Tree, AnEmptyFilterListShowsTheNoticeAndBackUndoes)
{
    Show("Lists");
    auto& filters = Get<SV3BrowseFiltersScreen>("FilterList");
    mHost.mWrites.clear();
    filters.DisplayImpl();
    EXPECT_EQ(Hex(Displays()), std::vector<std::string>{Hex(
                                   NoticeMsg({"No presets found", 0xFF000000u, true}, {"CLEAR BROWSING FILTERS"}))});
    Browser().SetState(SV3Browser::BrowsingFilters, false);
    const ControllerEvent back = Event(ControllerEvent::kBackButton, true);
    EXPECT_TRUE(filters.HandleControllerEvent(back));
    EXPECT_EQ(Browser().GetState(), SV3Browser::BrowsingPresets);
}

TEST_F(SV3Tree, TheMoreMenuListsThePresetsActions)
{
    auto& menu = Get<SV3MoreMenu>("MoreMenu");
    const auto labels = [&menu]
    {
        std::vector<std::string> texts;
        for (const auto& item : menu.GetList().mItems)
            texts.push_back(item.mLabel);
        return texts;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"EDIT PRESET", "ADD PART 2", "KEYBOARD SETTINGS"}));
    // Hidden, the flag is not taken.
    SlotOf<void(int)>(menu, "SetIsMulti")(1);
    EXPECT_FALSE(menu.IsMulti());
    mHost.mLoaded.mId.mName = "Warm Pad";
    mHost.mLoaded.mId.mMode = 1;
    mHost.mLoaded.mId.mInstrumentKey = 60;
    mHost.mLoaded.mId.SetInstrumentPart1(3);
    mHost.mLoaded.mId.SetInstrumentPart2(4);
    Show("Lists");
    EXPECT_TRUE(menu.IsMulti());
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"EDIT PRESET", "REPLACE PARTS", "REMOVE PART 2", "KEYBOARD SETTINGS"}));
    EXPECT_EQ(menu.GetList().mTitle, "WARM PAD");
    // Selecting runs the line's action on the browser.
    EXPECT_TRUE(menu.HandleControllerEvent(Turn(2)));
    EXPECT_TRUE(menu.HandleControllerEvent(EncoderPress(true)));
    EXPECT_EQ(Browser().GetState(), SV3Browser::BrowsingPresets);
    EXPECT_TRUE(menu.HandleControllerEvent(EncoderPress(false)));
    EXPECT_EQ(Browser().GetState(), SV3Browser::RemovingPart2);
}

} // namespace
