// The hardware-controller manager without a screen tree: the compact controller's popup, pages and
// browsing states, and the plain field texts of the other controllers.

#include "ControllerTestSupport.h"

#include "Midi/OutputHWManager.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::JuceVelmoraLib::PresetData;
using Velmora::JuceVelmoraLib::PresetDataId;
using Velmora::Testing::LogCapture;

namespace {

constexpr const char* kCompact = "SorVik Nano mk3";
constexpr const char* kOlder = "Keystation 49";

// The fields of a display message (a screen message when inTyped), by number.
std::map<int, std::string> FieldsOf(const std::vector<uint8_t>& inMessage, bool inTyped)
{
    std::map<int, std::string> fields;
    size_t i = inTyped ? 1 : 0;
    while (i < inMessage.size())
    {
        const int number = inMessage[i++];
        std::string text;
        while (i < inMessage.size() && inMessage[i] != 0)
            text.push_back(static_cast<char>(inMessage[i++]));
        ++i;
        fields[number] = text;
    }
    return fields;
}

std::vector<uint8_t> Text(std::string_view inText)
{
    return {inText.begin(), inText.end()};
}

PresetDataId Preset(const std::string& inName, const std::string& inBank = "Factory")
{
    PresetDataId id(inName, inBank, 0);
    id.mInstrumentKey = 13;
    return id;
}

class HardwareManager : public testing::Test
{
protected:
    HardwareManager()
    {
        mHost.AddDisplay();
        for (int i = 1; i <= 4; ++i)
            mHost.AddParam("HardwareDisplayLEDControl" + std::to_string(i), 0.0f, {"off", "on", "bright", "pressed"});
        mHost.AddParam("HardwarePartLEDControl", 0.0f, {"0", "1", "2", "3", "4", "5", "6"});
        mHost.AddParam("HardwareUndoLEDControl", 0.0f, {"off", "on", "pressed"});
        mHost.AddParam("HardwareRedoLEDControl", 0.0f, {"off", "on", "pressed"});
        mHost.AddParam("HardwareSendSoftConnect");
        mHost.mLoaded.mId = Preset("Loaded");
    }

    std::unique_ptr<OutputHWManager> Make(const std::string& inController)
    {
        mHost.mDescription.mName = inController;
        return std::make_unique<OutputHWManager>(&mHost);
    }

    std::vector<std::string>& BrowserCalls() { return mHost.mBrowser->mCalls; }

    // Declared first: every timer made by the test runs on it, and it goes last.
    ManualControllerClock mClock;
    FakeHardwareHost mHost;
};

TEST_F(HardwareManager, CompactControllerPopupIsScreen21WithNameValueTextAndValueByte)
{
    const ParamId shape = mHost.AddParam("Wave Shape", 0.0f, {"Sine", "Saw"});
    auto manager = Make(kCompact);
    manager->DisplayParameterChange(shape, 74, false, true, 0.75f);
    const std::vector<uint8_t> expected = {21,  1, 'W', 'a', 'v', 'e', ' ', 'S', 'h', 'a', 'p',
                                           'e', 0, 2,   'S', 'a', 'w', 0,   3,   95,  0,   1};
    ASSERT_EQ(mHost.Displays().size(), 1u);
    EXPECT_EQ(mHost.Displays()[0], expected);

    // The style flag of take-over mode 4 selects screen 20.
    mClock.Advance(300);
    manager->DisplayParameterChange(shape, 74, true, true, 0.75f);
    EXPECT_EQ(mHost.Displays().back()[0], 20);
}

TEST_F(HardwareManager, CompactControllerShortensNamesOfFourteenCharacters)
{
    struct Case
    {
        std::string mName;
        std::string mShown;
    };
    for (const Case& entry : {Case{"Fourteen chars", "Fourteen char..."}, Case{"Thirteen char", "Thirteen char"},
                              Case{"A much longer parameter name", "A much longer..."}})
    {
        SCOPED_TRACE(entry.mName);
        const ParamId id = mHost.AddParam(entry.mName, 0.0f, {"On"});
        auto manager = Make(kCompact);
        mHost.mWrites.clear();
        manager->DisplayParameterChange(id, 20, false, true, 0.0f);
        ASSERT_FALSE(mHost.Displays().empty());
        EXPECT_EQ(FieldsOf(mHost.Displays()[0], true)[1], entry.mShown);
    }
}

TEST_F(HardwareManager, SecondKnobWithin200MsIsIgnoredThenTakesTheDisplay)
{
    const ParamId first = mHost.AddParam("First", 0.0f, {"One"});
    const ParamId second = mHost.AddParam("Second", 0.0f, {"Two"});
    auto manager = Make(kOlder);
    manager->DisplayParameterChange(first, 20, false, true, 0.0f);
    mClock.Advance(100);
    manager->DisplayParameterChange(second, 21, false, true, 0.0f);
    mClock.Advance(50);
    for (const auto& display : mHost.Displays())
        EXPECT_EQ(FieldsOf(display, false)[1], "First");

    mClock.Advance(100);
    manager->DisplayParameterChange(second, 21, false, true, 0.0f);
    EXPECT_EQ(FieldsOf(mHost.Displays().back(), false)[1], "Second");
}

TEST_F(HardwareManager, SustainPedalSendsNoPopupButRestartsTheRestore)
{
    const ParamId sustain = mHost.AddParam("Sustain", 0.0f, {"Off", "On"});
    auto manager = Make(kOlder);
    manager->ShowSplitPoint(60, true);
    manager->DisplayParameterChange(sustain, 20, false, true, 1.0f);
    mClock.Advance(1500);
    const size_t before = mHost.Displays().size();
    manager->DisplayParameterChange(sustain, 64, false, true, 0.0f);
    mClock.Advance(1900);
    EXPECT_EQ(mHost.Displays().size(), before);
    mClock.Advance(100);
    ASSERT_EQ(mHost.Displays().size(), before + 1);
    EXPECT_EQ(mHost.Displays().back(), Text("Split Point:\nC3"));
}

TEST_F(HardwareManager, OlderControllerPopupCarriesControlNumberAndValueByte)
{
    const ParamId shape = mHost.AddParam("Shape", 0.0f, {"Sine", "Saw"});
    auto manager = Make(kOlder);
    manager->DisplayParameterChange(shape, 74, false, true, 0.75f);
    const std::vector<uint8_t> expected = {1,   'S', 'h', 'a', 'p', 'e', 0,  2,  'S', 'a',
                                           'w', 0,   3,   0,   4,   'c', 74, 95, ';', 0};
    EXPECT_EQ(mHost.Displays().at(0), expected);
}

TEST_F(HardwareManager, PopupValueTextFollowsUnitsTakeOverAndMacros)
{
    struct Case
    {
        const char* mUnit;
        bool mApplied;
        std::string mSuffix;
    };
    for (const Case& entry :
         {Case{"ms-s", true, " ms"}, Case{"s-ms", true, " s"}, Case{"dB", true, " dB"}, Case{"", false, "*"}})
    {
        SCOPED_TRACE(entry.mUnit);
        const ParamId gain = mHost.AddParam("Gain");
        mHost.Descriptor(gain).mUnit = entry.mUnit;
        auto manager = Make(kOlder);
        mHost.mWrites.clear();
        manager->DisplayParameterChange(gain, 7, false, entry.mApplied, 0.5f);
        const std::string text = FieldsOf(mHost.Displays().at(0), false)[2];
        EXPECT_TRUE(text.ends_with(entry.mSuffix)) << text;
        EXPECT_TRUE(text.starts_with("0.5")) << text;
    }

    const ParamId macro = mHost.AddParam("Macro 1");
    mHost.mMapped[macro] = {std::nullopt, ""};
    auto manager = Make(kOlder);
    mHost.mWrites.clear();
    manager->DisplayParameterChange(macro, 7, false, true, 0.5f);
    const auto fields = FieldsOf(mHost.Displays().at(0), false);
    EXPECT_EQ(fields.at(1), "Unassigned");
    EXPECT_EQ(fields.at(2), "63");
}

// A control on a macro or a hardware-mapping slot shows the parameter at the end of its proxies,
// however many stand in between; proxies that lead back to one of them show no target.
TEST_F(HardwareManager, MappingProxiesShowTheParameterAtTheEndOfTheirChain)
{
    struct Case
    {
        const char* mCase;
        size_t mProxies;
        bool mRing;
        std::string mName;
        std::string mValue;
    };
    for (const Case& entry :
         {Case{"one macro", 1, false, "Cutoff", "High"}, Case{"nine proxies deep", 9, false, "Cutoff", "High"},
          Case{"two proxies in a ring", 2, true, "Unassigned", "95"}})
    {
        SCOPED_TRACE(entry.mCase);
        const ParamId cutoff = mHost.AddParam("Cutoff", 0.0f, {"Low", "High"});
        std::vector<ParamId> proxies;
        for (size_t i = 0; i < entry.mProxies; ++i)
            proxies.push_back(mHost.AddParam("Proxy " + std::to_string(i)));
        for (size_t i = 0; i < proxies.size(); ++i)
        {
            const bool last = i + 1 == proxies.size();
            const ParamId next = !last ? proxies[i + 1] : entry.mRing ? proxies[0] : cutoff;
            mHost.mMapped[proxies[i]] = {next, mHost.Descriptor(next).mName};
        }
        auto manager = Make(kOlder);
        mHost.mWrites.clear();
        manager->DisplayParameterChange(proxies[0], 7, false, true, 0.75f);
        const auto fields = FieldsOf(mHost.Displays().at(0), false);
        EXPECT_EQ(fields.at(1), entry.mName);
        EXPECT_EQ(fields.at(2), entry.mValue);
    }
}

// A parameter whose slot the controller does not have is told with the slot and the slot count, as
// every slot look-up of the parameters tells it, and still shows.
TEST_F(HardwareManager, APopupOfASlotBeyondTheControllersIsLoggedWithTheSlotAndCount)
{
    const ParamId far = mHost.AddParam("Far Away", 0.0f, {"On"}, 5);
    auto manager = Make(kOlder);
    LogCapture log;
    manager->DisplayParameterChange(far, 7, false, true, 0.0f);
    EXPECT_TRUE(log.Contains("out of range slot id \n[LOG] ## outSlotId = 5\n[LOG] ## mSlotNb = 3"));
    EXPECT_EQ(FieldsOf(mHost.Displays().back(), false)[1], "Far Away");
}

TEST_F(HardwareManager, SplitPointPagesAndNoteNames)
{
    auto manager = Make(kOlder);
    manager->ShowSplitPoint(60, true);
    manager->ShowSplitPoint(60, false);
    EXPECT_EQ(mHost.Displays(),
              (std::vector<std::vector<uint8_t>>{Text("Split Point:\nC3"), Text("Split Point:\nOff")}));
    EXPECT_EQ(manager->GetLastDisplayText(), Text("Split Point:\nOff"));

    for (const auto& [note, name] :
         std::vector<std::pair<int, std::string>>{{0, "C-2"}, {59, "B2"}, {60, "C3"}, {61, "C#3"}, {127, "G8"}})
        EXPECT_EQ(OutputHWManager::NoteName(note), name);
}

TEST_F(HardwareManager, CentreTextPadsToTheWidth)
{
    struct Case
    {
        const char* mText;
        int mWidth;
        const char* mCentred;
    };
    for (const Case& entry :
         {Case{"ABC", 14, "     ABC "}, Case{"ABCD", 14, "     ABCD"}, Case{"ABCDEFGHIJKLM", 14, "ABCDEFGHIJKLM "},
          Case{"ABCDEFGHIJKLMNOPQ", 14, "ABCDEFGHIJKLMN"}, Case{"", 16, "        "}})
        EXPECT_EQ(OutputHWManager::CentreText(entry.mText, entry.mWidth), entry.mCentred) << entry.mText;
}

TEST_F(HardwareManager, CompactBrowsingScreenIs28ForTheLoadedFileAnd31Otherwise)
{
    auto manager = Make(kCompact);
    PresetData loaded;
    loaded.mId = mHost.mLoaded.mId;
    loaded.mId.mType = "Bass";
    PresetData other;
    other.mId = Preset("Other");
    other.mId.mType = "Keys";
    other.mId.mSubtype = "";
    mHost.mWrites.clear();
    manager->UpdateBrowsingDisplay(loaded, false, false);
    mClock.Advance(50);
    manager->UpdateBrowsingDisplay(other, false, false);
    std::vector<std::vector<uint8_t>> screens;
    for (const auto& display : mHost.Displays())
        if (display[0] == 28 || display[0] == 31)
            screens.push_back(display);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0][0], 28);
    EXPECT_EQ(screens[1][0], 31);
    // Without a subtype the type shows, with its category icon.
    const auto fields = FieldsOf(screens[1], true);
    EXPECT_EQ(fields.at(1), "Other");
    EXPECT_EQ(fields.at(2), "Keys");
    EXPECT_EQ(fields.at(3), std::string(1, 25));
}

TEST_F(HardwareManager, OlderControllerMarksTheLoadedPresetWithAStar)
{
    auto manager = Make(kOlder);
    PresetData other;
    other.mId = Preset("Other");
    manager->UpdateBrowsingDisplay(other, false, false);
    EXPECT_EQ(FieldsOf(mHost.Displays().back(), false)[1], " Other");
    manager->UpdateBrowsingDisplay(mHost.mLoaded, false, false);
    EXPECT_EQ(FieldsOf(mHost.Displays().back(), false)[1], "*Loaded");
}

// The browser's state at a position of its view: the preset of that result row on the browsing
// page; a position outside the rows shows nothing.
TEST_F(HardwareManager, TheBrowsersPositionShowsThePresetOfThatRow)
{
    auto manager = Make(kOlder);
    mHost.mBrowser->mRows = {Preset("First"), Preset("Second")};
    manager->ShowBrowserPosition(1);
    ASSERT_FALSE(mHost.Displays().empty());
    EXPECT_EQ(FieldsOf(mHost.Displays().back(), false)[1], " Second");
    const size_t shown = mHost.Displays().size();
    for (const int32_t outside : {2, -1})
        manager->ShowBrowserPosition(outside);
    EXPECT_EQ(mHost.Displays().size(), shown);
}

TEST_F(HardwareManager, KeyRangePageTitlesTheSplitPoint)
{
    const ParamId low1 = mHost.AddParam("Slot1_LowNote");
    const ParamId high1 = mHost.AddParam("Slot1_HighNote");
    const ParamId low2 = mHost.AddParam("Slot2_LowNote");
    const ParamId high2 = mHost.AddParam("Slot2_HighNote");
    struct Case
    {
        std::array<int, 4> mNotes;
        std::string mTitle;
    };
    for (const Case& entry : {Case{{0, 59, 60, 127}, "Split Point: B2"}, Case{{60, 127, 0, 59}, "Split Point: C3"},
                              Case{{0, 70, 60, 127}, "Multi Part"}})
    {
        SCOPED_TRACE(entry.mTitle);
        const std::array<ParamId, 4> ids{low1, high1, low2, high2};
        for (size_t i = 0; i < 4; ++i)
            mHost.SetParamValue(ids[i], ParamValue((static_cast<float>(entry.mNotes[i]) + 0.5f) / 128.0f));
        auto manager = Make(kCompact);
        mHost.mWrites.clear();
        manager->ShowPartsEditing();
        EXPECT_EQ(manager->GetRowKind(), SVN3Browser::kEditingParts);
        // Title: type 1, field 1 the icon byte, field 2 the text.
        std::string title;
        for (const auto& display : mHost.Displays())
            if (display.size() > 5 && display[0] == 1)
                title.assign(display.begin() + 5, display.end() - 1);
        EXPECT_EQ(title, entry.mTitle);
    }
}

TEST_F(HardwareManager, LikedNoticeFollowsTheControllerFlag)
{
    auto manager = Make(kOlder);
    EXPECT_TRUE(manager->ShowLiked(true, Preset("Warm Pad")));
    EXPECT_EQ(FieldsOf(mHost.Displays().back(), false)[1], "Liked Warm Pad");

    mHost.mDescription.mFlags = MidiControllerDesc::kDontDisplayLikeAnimation;
    mHost.mWrites.clear();
    EXPECT_FALSE(manager->ShowLiked(false, Preset("Warm Pad")));
    EXPECT_TRUE(mHost.Displays().empty());
}

TEST_F(HardwareManager, OlderControllersShowTheFilterWithArrowsAndMarks)
{
    Velmora::JuceVelmoraLib::BrowseDisplay info;
    info.mItem = "Bass";
    info.mTitle = "Types";
    info.mIsCurrent = true;
    struct Case
    {
        const char* mController;
        std::map<int, std::string> mFields;
    };
    const std::vector<Case> cases = {
        {kOlder, {{1, "<    Types >"}, {2, "     *Bass "}, {3, "<    Types >"}}},
        {"PemBrin 3", {{1, "Types"}, {2, "<    *Bass >"}, {3, "Types"}, {4, "i\x01"}}},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mController);
        auto manager = Make(entry.mController);
        mHost.mWrites.clear();
        manager->ShowFilterInfo(info);
        EXPECT_EQ(FieldsOf(mHost.Displays().at(0), false), entry.mFields);
        EXPECT_EQ(manager->GetLastDisplayText(), mHost.Displays().at(0));
    }
}

TEST_F(HardwareManager, FilterCategoriesSelectTheBrowsersCategories)
{
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {0, {"ClearAllFilters 0", "SetCurrentFilterCategory 1"}},
        {1, {"ClearAllFilters 1", "SetGenreTitle Genres", "SetCurrentFilterCategory 4"}},
        {2, {"ClearAllFilters 0", "BrowseBanks"}},
        {3, {"ClearAllFilters 0", "SetCurrentFilterCategory 0"}},
    };
    auto manager = Make(kOlder);
    for (const auto& [category, calls] : cases)
    {
        BrowserCalls().clear();
        manager->SetFilterCategory(category);
        EXPECT_EQ(BrowserCalls(), calls) << category;
        EXPECT_EQ(manager->mFilterCategory, category);
    }
    LogCapture log;
    manager->SetFilterCategory(7);
    EXPECT_EQ(manager->mFilterCategory, 3);
    EXPECT_TRUE(log.Contains("OutputHWManager - Filter category not implemented : 7"));
}

TEST_F(HardwareManager, OnlyParts1And2AreRemoved)
{
    auto manager = Make(kOlder);
    LogCapture log;
    manager->RemoveSlotOnCurrentPreset(3);
    EXPECT_TRUE(log.Contains("OutputHWManager - Trying to remove a slot that does not exists : 3"));
    EXPECT_TRUE(BrowserCalls().empty());
    manager->RemoveSlotOnCurrentPreset(2);
    EXPECT_EQ(BrowserCalls(), std::vector<std::string>{"LoadPresetFromPath 0 2 '' 3"});
}

TEST_F(HardwareManager, DisplayMessagesAreCutToTheParametersSize)
{
    FakeHardwareHost host;
    host.AddDisplay(4);
    OutputHWManager manager(&host);
    manager.SendDisplay("Split Point:\nC3", true);
    EXPECT_EQ(host.Displays(), std::vector<std::vector<uint8_t>>{Text("Spli")});
    // What is remembered for the restore is the whole page.
    EXPECT_EQ(manager.GetLastDisplayText(), Text("Split Point:\nC3"));
}

TEST_F(HardwareManager, PartTargetZeroRefreshesTheBrowsingPageOnly)
{
    auto manager = Make(kOlder);
    manager->mPartTargetText = "Adding Part 2";
    manager->ShowPartTarget(0);
    EXPECT_EQ(manager->mPartTargetText, "Adding Part 2");
    EXPECT_EQ(FieldsOf(mHost.Displays().back(), false)[1], "*Loaded");
}

// The browser's resend of the current preset: the loaded preset, and nothing at all while the edit
// controller has no preset manager.
TEST_F(HardwareManager, ResendShowsTheLoadedPresetOnlyWithAPresetManager)
{
    struct Case
    {
        bool mHasPresetManager;
        std::vector<std::string> mLine1s;
    };
    for (const Case& c : {Case{true, {"*Loaded"}}, Case{false, {}}})
    {
        mHost.mHasPresetManager = c.mHasPresetManager;
        auto manager = Make(kOlder);
        mHost.mWrites.clear();
        manager->ResendCurrentPreset(false);
        std::vector<std::string> line1s;
        for (const auto& display : mHost.Displays())
            line1s.push_back(FieldsOf(display, false)[1]);
        EXPECT_EQ(line1s, c.mLine1s) << "preset manager " << c.mHasPresetManager;
    }
}

TEST_F(HardwareManager, ScreenTriplesWithin33MsAreSentOnceTheTimerExpires)
{
    auto manager = Make(kCompact);
    mHost.mWrites.clear();
    manager->SetScreens(Text("A"), {}, {});
    manager->SetScreens(Text("B"), {}, {});
    EXPECT_EQ(mHost.Displays(), std::vector<std::vector<uint8_t>>{Text("A")});
    mClock.Advance(33);
    EXPECT_EQ(mHost.Displays(), (std::vector<std::vector<uint8_t>>{Text("A"), Text("B")}));
}

TEST_F(HardwareManager, SoftDisconnectOnlyOutsideTheStandaloneForAMutePort)
{
    struct Case
    {
        const char* mHostName;
        bool mCanSpeak;
        bool mDisconnects;
    };
    for (const Case& entry :
         {Case{"Some DAW", false, true}, Case{"Standalone Velmora", false, false}, Case{"Some DAW", true, false}})
    {
        SCOPED_TRACE(entry.mHostName);
        mHost.mHostName = entry.mHostName;
        mHost.mPortCanSpeak = entry.mCanSpeak;
        mHost.mCalls.clear();
        mHost.mWrites.clear();
        auto manager = Make(kOlder);
        manager->SendSoftConnect(false);
        EXPECT_EQ(mHost.Writes("HardwareSendSoftConnect"), std::vector<float>{0.0f});
        EXPECT_EQ(mHost.mCalls,
                  entry.mDisconnects ? std::vector<std::string>{"SoftDisconnect"} : std::vector<std::string>{});
    }
}

TEST_F(HardwareManager, LEDsOfTheWrongItemCountAreNotWritten)
{
    FakeHardwareHost host;
    host.AddParam("HardwareDisplayLEDControl1", 0.0f, {"off", "on", "bright"});
    host.mDescription.mName = kCompact;
    OutputHWManager manager(&host);
    LogCapture log;
    manager.SetHardwareScreenButtonLEDState(0, 1);
    EXPECT_TRUE(host.mWrites.empty());
    EXPECT_TRUE(log.Contains("OutputHWManager hardware screen button LED States don't match with parameter values "
                             "items nb for HardwareDisplayLEDControl1"));
}

TEST_F(HardwareManager, UndoLEDIsWrittenOncePerChange)
{
    auto manager = Make(kOlder);
    mHost.mCanUndo = true;
    manager->OnUndoSystemChanged();
    manager->OnUndoSystemChanged();
    EXPECT_EQ(mHost.Writes("HardwareUndoLEDControl"), std::vector<float>{0.5f});
    manager->UpdateUndoRedoLEDState(true, true);
    mHost.mCanUndo = false;
    manager->OnUndoSystemChanged();
    EXPECT_EQ(mHost.Writes("HardwareUndoLEDControl"), (std::vector<float>{0.5f, 1.0f, 0.0f}));
    EXPECT_TRUE(mHost.Writes("HardwareRedoLEDControl").empty());
}

//--- The compact controller's browsing states.

TEST_F(HardwareManager, FirstStateFillsButtonsWithoutLEDs)
{
    auto manager = Make(kCompact);
    EXPECT_TRUE(mHost.mWrites.empty());
    EXPECT_EQ(manager->GetRowKind(), SVN3Browser::kBrowsingPresets);
    EXPECT_EQ(manager->GetSVN3Browser().GetButtons()[0].label, "Types");
    EXPECT_EQ(manager->GetSVN3Browser().GetButtons()[1].icon, 29);
    EXPECT_EQ(manager->GetSVN3Browser().GetButtons()[2].icon, 58);
}

TEST_F(HardwareManager, Button0TwiceEntersTheFiltersOnceThenValidates)
{
    for (const bool filterBrowsing : {false, true})
    {
        SCOPED_TRACE(filterBrowsing);
        mHost.mBrowser->mFilterBrowsing = filterBrowsing;
        auto manager = Make(kCompact);
        BrowserCalls().clear();
        manager->OnDisplayButton(0, true);
        manager->OnDisplayButton(0, false);
        EXPECT_EQ(manager->GetRowKind(), SVN3Browser::kBrowsingFilters);
        manager->OnDisplayButton(0, true);
        // A browser outside filter mode applies the entry; one in it goes back to browsing.
        const bool applied =
            std::find(BrowserCalls().begin(), BrowserCalls().end(), "ApplyFilterEntry") != BrowserCalls().end();
        EXPECT_EQ(applied, !filterBrowsing);
        EXPECT_EQ(manager->GetRowKind(),
                  filterBrowsing ? SVN3Browser::kBrowsingPresets : SVN3Browser::kBrowsingFilters);
    }
}

TEST_F(HardwareManager, LeavingTheFiltersValidatesUnlessThroughTheValidateButton)
{
    for (const int button : {0, 1})
    {
        SCOPED_TRACE(button);
        mHost.mBrowser->mFilterBrowsing = true;
        auto manager = Make(kCompact);
        manager->OnDisplayButton(0, true);
        mHost.mCalls.clear();
        manager->OnDisplayButton(button, true);
        EXPECT_EQ(manager->GetRowKind(), SVN3Browser::kBrowsingPresets);
        const bool validated =
            std::find(mHost.mCalls.begin(), mHost.mCalls.end(), "ValidateFilter 0") != mHost.mCalls.end();
        EXPECT_EQ(validated, button == 1);
    }
}

TEST_F(HardwareManager, KeyRangeCursorWrapsAround)
{
    auto manager = Make(kCompact);
    manager->ShowPartsEditing();
    manager->mPartRangeCursor = 3;
    manager->OnBrowseEncoderTurn(1, 0.0f);
    EXPECT_EQ(manager->mPartRangeCursor, 0);
    manager->OnBrowseEncoderTurn(-1, 0.0f);
    EXPECT_EQ(manager->mPartRangeCursor, 3);
    EXPECT_TRUE(mHost.mCalls.empty());
}

TEST_F(HardwareManager, PartPageHighlightsTheModeButton)
{
    auto manager = Make(kCompact);
    manager->ShowPartsEditing();
    manager->OnDisplayButton(2, true);
    SVN3Browser& browser = manager->GetSVN3Browser();
    ASSERT_EQ(manager->GetRowKind(), SVN3Browser::kEditingPart2);
    EXPECT_EQ(browser.GetButtons()[2].highlight, 2);
    manager->OnDisplayButton(3, true);
    EXPECT_EQ(browser.GetButtons()[2].highlight, 1);
    EXPECT_EQ(browser.GetButtons()[3].highlight, 2);
    mClock.Advance(50);
    const size_t screens = mHost.Displays().size();
    manager->OnDisplayButton(3, true);
    mClock.Advance(50);
    EXPECT_EQ(mHost.Displays().size(), screens);
    EXPECT_EQ(browser.GetButtons()[3].highlight, 2);
}

TEST_F(HardwareManager, RemovePromptKeepsTheEncoderFromBrowsing)
{
    auto manager = Make(kCompact);
    manager->ShowPartsEditing();
    manager->OnDisplayButton(3, true);
    ASSERT_EQ(manager->GetRowKind(), SVN3Browser::kRemovePart2);
    manager->OnBrowseEncoderTurn(1, 0.0f);
    manager->OnBrowseEncoderPress(true);
    EXPECT_TRUE(mHost.mCalls.empty());
    manager->OnDisplayButton(1, true);
    EXPECT_EQ(BrowserCalls().front(), "LoadPresetFromPath 0 2 '' 3");
    EXPECT_EQ(manager->GetRowKind(), SVN3Browser::kBrowsingPresets);
}

TEST_F(HardwareManager, PressedLitButtonShowsBrightThenItsLitState)
{
    auto manager = Make(kCompact);
    manager->OnDisplayButton(2, true);
    manager->OnDisplayButton(2, false);
    const std::vector<float> writes = mHost.Writes("HardwareDisplayLEDControl3");
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[writes.size() - 2], 0.5f);
    EXPECT_EQ(writes.back(), 0.25f);
    EXPECT_EQ(BrowserCalls().front(), "MoveSelection -1");
}

TEST_F(HardwareManager, ChoosingThePartKeepsTheSlotOnlyForTheFilters)
{
    for (const int button : {0, 1})
    {
        SCOPED_TRACE(button);
        mHost.mBrowser->mTargetPart = 1;
        auto manager = Make(kCompact);
        manager->ShowPartTarget(1);
        ASSERT_EQ(manager->GetRowKind(), SVN3Browser::kAddingOrReplacingPart);
        EXPECT_EQ(manager->mPartTargetText, "Adding Part 1");
        mHost.mCalls.clear();
        manager->OnDisplayButton(button, true);
        const bool selectedFirst =
            std::find(mHost.mCalls.begin(), mHost.mCalls.end(), "SelectSlot 0 0") != mHost.mCalls.end();
        EXPECT_EQ(selectedFirst, button == 1);
    }
}

TEST_F(HardwareManager, ControllingThePartOfATwoPartPreset)
{
    mHost.mLoaded.mId.mMode = 1;
    mHost.mLoaded.mId.mInstrumentKey = 60;
    mHost.mLoaded.mId.SetInstrumentPart1(13);
    mHost.mLoaded.mId.SetInstrumentPart2(14);
    mHost.mMapControllerTab = 0.7f;
    auto manager = Make(kCompact);
    manager->OnCurrentPartChanged();
    EXPECT_EQ(manager->GetRowKind(), SVN3Browser::kControllingPart);
    EXPECT_EQ(manager->mPartLEDState, 3);
    EXPECT_EQ(mHost.Writes("HardwarePartLEDControl").front(), 3 * 0.14285715f);
    const auto fields = FieldsOf(mHost.Displays().back(), true);
    EXPECT_EQ(mHost.Displays().back()[0], 23);
    EXPECT_EQ(fields.at(1), "Controlling P2");
    EXPECT_EQ(fields.at(2), "Long press to edit");
}

TEST_F(HardwareManager, MissingBrowserIsLoggedAtTheEntryPoints)
{
    mHost.mBrowser.reset();
    auto manager = Make(kCompact);
    LogCapture log;
    // The delayed load of a browsing step fires with no browser to load from.
    manager->GetTimers().Start(OutputHWManager::kLoadTimer, OutputHWManager::kLoadDelayMs);
    EXPECT_NO_THROW(mClock.Advance(300));
    EXPECT_TRUE(log.Contains("The preset Browser Controller hasn't been created yet"));
    EXPECT_NO_THROW(manager->OnDisplayButton(1, true));
    EXPECT_THROW(manager->RefreshControllerDisplay(true), std::runtime_error);
}

} // namespace
