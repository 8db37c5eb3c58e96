#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/widgets/combobox/ChoiceAndTextWidgets.h"
#include "jucevelmoralib/src/widgets/combobox/Combobox.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/ButtonTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Velmora::JuceVelmoraLib {
namespace {

using Testing::RunPostedMessages;
using Testing::SignalRecorder;
using Testing::SlotOf;

struct MenuEntry
{
    int mId = 0;
    std::string mText;
    bool mEnabled = true;
    bool mTicked = false;
    bool operator==(const MenuEntry&) const = default;
};

std::ostream& operator<<(std::ostream& ioStream, const MenuEntry& inEntry)
{
    return ioStream << inEntry.mId << " '" << inEntry.mText << "'" << (inEntry.mEnabled ? "" : " grey")
                    << (inEntry.mTicked ? " ticked" : "");
}

// The plain entries of a menu level (headers, separators and sub-menus left out).
std::vector<MenuEntry> EntriesOf(const juce::PopupMenu& inMenu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it(inMenu, false); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader || item.isSeparator || item.subMenu != nullptr)
            continue;
        entries.push_back({item.itemID, item.text.toStdString(), item.isEnabled, item.isTicked});
    }
    return entries;
}

const juce::PopupMenu* SubMenuOf(const juce::PopupMenu& inMenu, const std::string& inTitle)
{
    for (juce::PopupMenu::MenuItemIterator it(inMenu, false); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text.toStdString() == inTitle)
            return it.getItem().subMenu.get();
    return nullptr;
}

class Comboboxes : public Testing::ButtonFixture
{
protected:
    Comboboxes()
    {
        generator.mStoreWrites = true;
        SetItems(1, {"Sine", "Saw", "Square", "Noise", "Pulse"});
        previousShower = JuceVelmoraLib::SetMenuPickRunner(
            [this](juce::PopupMenu inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
            {
                shownMenus.push_back(std::move(inMenu));
                pendingPick = std::move(inDone);
            });
    }
    ~Comboboxes() override { JuceVelmoraLib::SetMenuPickRunner(std::move(previousShower)); }

    std::unique_ptr<DeclarativeUI::SmartComponent> CreateWidget(const rapidxml::xml_node<>& inNode) override
    {
        return DeclarativeUI::CreateChoiceOrTextWidget(inNode, xml_tools::NameOf(inNode), "c", nullptr, shared);
    }

    void SetItems(uint32_t inId, std::vector<std::string> inItems, float inValue = 0.0f)
    {
        generator.mParams[inId] = Testing::FakeParameter("P" + std::to_string(inId), std::move(inItems), inValue);
    }
    // The parameter's value arriving as a change notification.
    void SetValue(Combobox& ioBox, float inValue, uint32_t inId = 1)
    {
        generator.mParams[inId].mValue = inValue;
        ioBox.OnParamChanged(inId);
    }
    std::unique_ptr<Combobox> MakeBox(const std::string& inXml, int inWidth = 100, int inHeight = 20)
    {
        return Make<Combobox>(inXml, inWidth, inHeight);
    }
    static std::string Face(Combobox& inBox) { return inBox.GetNormalDrawable().GetText(); }

    JuceVelmoraLib::MenuPickRunner previousShower;
    std::vector<juce::PopupMenu> shownMenus;
    std::function<void(int)> pendingPick;
};

TEST_F(Comboboxes, TheFaceShowsTheItemOfTheValueAndLogsValuesOutsideTheRange)
{
    auto box = MakeBox(R"(<combobox param="1"/>)");
    struct Case
    {
        float mValue;
        const char* mFace;
        const char* mLog;
    };
    const Case cases[] = {
        {0.5f, "Square", nullptr},
        {1.0f, "Pulse", nullptr},
        {0.999f, "Pulse", nullptr},
        {0.2f, "Saw", nullptr},
        {-0.1f, "Sine", "Combobox updated to a negative value"},
        {std::numeric_limits<float>::quiet_NaN(), "Sine", "Combobox updated to a negative value"},
        {1.2f, "Pulse", "Combobox updated to a > 1 value"},
    };
    for (const Case& c : cases)
    {
        SetValue(*box, 0.25f);
        Testing::LogCapture log;
        SetValue(*box, c.mValue);
        EXPECT_EQ(Face(*box), c.mFace) << c.mValue;
        if (c.mLog != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.mLog)) << c.mValue;
            EXPECT_TRUE(log.Contains("getName() = c")) << c.mValue;
        }
        else
            EXPECT_TRUE(log.Lines().empty()) << c.mValue;
    }
}

TEST_F(Comboboxes, TheFaceCutsShowsTheDefaultTextOrNothingButAlwaysReportsTheItem)
{
    SetItems(1, {"Sawtooth", "Sq"});
    struct Case
    {
        const char* mAttributes;
        float mValue;
        const char* mFace;
        // The text setter reports a changed face; the face then reports the item text in any case.
        std::vector<std::string> mReported;
    };
    const Case cases[] = {
        {R"(nb-char-max="3")", 0.0f, "Saw", {"TextChanged Saw", "TextChanged Saw"}},
        {R"(nb-char-max="3")", 1.0f, "Sq", {"TextChanged Sq", "TextChanged Sq"}},
        {R"(nb-char-max="-1")", 0.0f, "Sawtooth", {"TextChanged Sawtooth", "TextChanged Sawtooth"}},
        {R"(nb-char-max="8")", 0.0f, "Sawtooth", {"TextChanged Sawtooth", "TextChanged Sawtooth"}},
        {R"(nb-char-max="3" default-text="Wave")", 0.0f, "Wave", {"TextChanged Saw"}},
        {R"(text-displayed="0" text="keep")", 0.0f, "keep", {"TextChanged Sawtooth"}},
    };
    for (const Case& c : cases)
    {
        auto box = MakeBox(std::string("<combobox param=\"1\" ") + c.mAttributes + "/>");
        SignalRecorder recorder;
        recorder.Connect(*box, "TextChanged");
        SetValue(*box, 1.0f - c.mValue);
        recorder.mSeen.clear();
        SetValue(*box, c.mValue);
        EXPECT_EQ(Face(*box), c.mFace) << c.mAttributes;
        EXPECT_EQ(recorder.mSeen, c.mReported) << c.mAttributes;
    }
    // The face is the component's text: it is fitted to it like any component's.
    auto fitted = MakeBox(R"(<combobox param="1" fit-width-to-text="1"/>)", 10, 20);
    SetValue(*fitted, 1.0f);
    const int sqWidth = fitted->getWidth();
    EXPECT_GT(sqWidth, 10);
    SetValue(*fitted, 0.0f);
    EXPECT_GT(fitted->getWidth(), sqWidth);
    // A cut never splits a character: the face and the signal keep whole characters.
    SetItems(1, {"S\xC3\xA4ge", "Sq"});
    auto cut = MakeBox(R"(<combobox param="1" nb-char-max="2"/>)");
    SignalRecorder recorder;
    recorder.Connect(*cut, "TextChanged");
    SetValue(*cut, 1.0f);
    recorder.mSeen.clear();
    SetValue(*cut, 0.0f);
    EXPECT_EQ(Face(*cut), "S");
    EXPECT_EQ(recorder.mSeen, (std::vector<std::string>{"TextChanged S", "TextChanged S"}));
}

TEST_F(Comboboxes, AFaceThatDoesNotFollowTheParameterStillShowsItsOwnAttributes)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(nb-char-max="3")", "Saw"},
        {R"(default-text="Wave")", "Wave"},
        {R"(renamed-elements="Sawtooth,Ramp")", "Ramp"},
        {R"(display-order="1_0" nb-char-max="3")", "Saw"},
        {R"(display-order="1_0" default-text="Wave")", "Wave"},
    };
    for (const auto& [attributes, face] : cases)
    {
        SetItems(1, {"Sawtooth", "Square"}, 0.0f);
        auto box = MakeBox(std::string(R"(<combobox param="1" update-selected-text="0" )") + attributes + "/>");
        EXPECT_EQ(Face(*box), face) << attributes;
        // It then keeps its text through the parameter's changes.
        SetValue(*box, 1.0f);
        EXPECT_EQ(Face(*box), face) << attributes;
    }
}

TEST_F(Comboboxes, ItemListGrammars)
{
    struct Case
    {
        int mValues;
        const char* mAttributes;
        std::vector<int32_t> mMainList;
        const char* mError;
    };
    const char* const notWellFormed =
        "display-order 0_1_2_3 attribute on component c not well formed (idxVstX_idxVstY_...)";
    const Case cases[] = {
        {3, R"(display-order="_1__0_")", {1, 0}, nullptr},
        {8, R"(display-order="0_2-4_7")", {0, 2, 3, 4, 7}, nullptr},
        {8, R"(display-order="5-3")", {}, nullptr},
        {8, R"(display-order="1-3-5")", {}, "display-order 1-3-5 attribute on component c not well formed"},
        {3, R"(display-order="0_1_2_3")", {}, notWellFormed},
        // A range far wider than the values fails at once instead of being spelt out first.
        {3,
         R"(display-order="0-2000000000")",
         {},
         "display-order 0-2000000000 attribute on component c not well formed (idxVstX_idxVstY_...)"},
        // Every range is checked before any is spelt out: the malformed one is named, not the count.
        {3, R"(display-order="0-9_1-3-5")", {}, "display-order 0-9_1-3-5 attribute on component c not well formed"},
        {3, R"(display-order="0_3")", {}, "display-order attribute on component c out of order for indexParam 3"},
        // The flags after the lists are read after them.
        {3,
         R"(display-order="0_3" show-popup="maybe" update-selected-text="maybe")",
         {},
         "display-order attribute on component c out of order for indexParam 3"},
        // A piece that is no number fails in std::stoi, whose exception goes on unchanged.
        {3, R"(display-order="0_x")", {}, "stoi"},
        {3, R"(display-order="a-2")", {}, "stoi"},
        {3, R"(display-order="1x_0")", {1, 0}, nullptr},
        {3, R"(exclude-elements="Off")", {1, 2}, nullptr},
        {3, R"(exclude-elements="Off,,Auto")", {1}, nullptr},
        {3, R"(exclude-elements="off")", {}, "c: exclude-elements: 'off' not found in text array."},
        {3, R"(disable-elements="Nope")", {}, "c: disable-elements: 'Nope' not found in text array."},
        {3,
         R"(display-order="0" exclude-elements="Off")",
         {},
         "c: display-order and exclude-elements are not compatible"},
        {3, R"(renamed-elements="Off;On,O")", {}, "c: renamed-elements badly formatted"},
        {3, R"(renamed-elements="Of,O")", {}, "c: renamed-elements: 'Of' not found in text array."},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> items{"Off", "On", "Auto"};
        for (int i = 3; i < c.mValues; ++i)
            items.push_back("V" + std::to_string(i));
        SetItems(1, items);
        const std::string xml = std::string("<combobox param=\"1\" ") + c.mAttributes + "/>";
        if (c.mError != nullptr)
        {
            EXPECT_EQ(BuildError(xml), c.mError) << c.mAttributes;
            continue;
        }
        auto box = MakeBox(xml);
        const auto& order = box->GetDisplayToParam();
        EXPECT_EQ(std::vector<int32_t>(order.begin(), order.begin() + static_cast<long>(box->GetNbMainListItems())),
                  c.mMainList)
            << c.mAttributes;
        EXPECT_EQ(box->GetNbDisplayedItems(), c.mMainList.size()) << c.mAttributes;
    }
}

TEST_F(Comboboxes, SubMenusTakeTheDisplayPositionsAfterTheMainList)
{
    SetItems(1, {"A", "B", "C", "D", "E", "F"}, 0.6f);
    auto box = MakeBox(R"(<combobox param="1" display-order="0_1">
        <submenu display-order="4"/>
        <submenu title="More" display-order="2-5"/>
    </combobox>)");
    ASSERT_EQ(box->GetSubMenus().size(), 1u);
    EXPECT_EQ(box->GetSubMenus()[0].mDisplayIndices, (std::vector<int32_t>{2, 3, 4, 5}));
    EXPECT_EQ(box->GetDisplayToParam(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    const juce::PopupMenu menu = box->BuildDropDownMenu();
    EXPECT_EQ(EntriesOf(menu), (std::vector<MenuEntry>{{1, "A"}, {2, "B"}}));
    const juce::PopupMenu* more = SubMenuOf(menu, "More");
    ASSERT_NE(more, nullptr);
    // 0.6 of six values is D, display index 3.
    EXPECT_EQ(EntriesOf(*more), (std::vector<MenuEntry>{{3, "C"}, {4, "D", true, true}, {5, "E"}, {6, "F"}}));
    box->HandleMenuResult(6);
    EXPECT_EQ(WritesTo(1), std::vector<float>{1.0f});

    EXPECT_EQ(BuildError(R"(<combobox param="1"><submenu title="More" display-order="2-5"/></combobox>)"),
              "display-order 2-5 attribute on component c out of order for indexParam 6");
    // A sub-menu's pieces are read one by one: a full display fails at the first, whatever follows.
    EXPECT_EQ(BuildError(R"(<combobox param="1"><submenu title="More" display-order="2_x"/></combobox>)"),
              "display-order 2_x attribute on component c out of order for indexParam 6");
}

TEST_F(Comboboxes, TheMenuTicksGreysAndAddsTheAdditionalEntry)
{
    SetItems(1, {"A", "B", "C", "D"}, 0.3f);
    SetItems(2, {"off", "on"}, 0.7f);
    auto box = MakeBox(R"(<combobox disable-elements="B,D" header-name="Pick">
        <multiple_params param="1" title="main-param"/>
        <multiple_params param="2" title="additional-param"/>
    </combobox>)");
    ASSERT_TRUE(box->HasAdditionalParam());
    const juce::PopupMenu menu = box->BuildDropDownMenu();
    juce::PopupMenu::MenuItemIterator first(menu, false);
    ASSERT_TRUE(first.next());
    EXPECT_TRUE(first.getItem().isSectionHeader);
    EXPECT_EQ(first.getItem().text, "Pick");
    // B is the current value: never greyed.
    EXPECT_EQ(EntriesOf(menu),
              (std::vector<MenuEntry>{
                  {1, "A"}, {2, "B", true, true}, {3, "C"}, {4, "D", false, false}, {5, "P2", true, true}}));
    box->HandleMenuResult(5);
    generator.mParams[2].mValue = 0.3f;
    box->HandleMenuResult(5);
    EXPECT_EQ(WritesTo(2), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_TRUE(generator.mGestures.empty());
    EXPECT_EQ(box->GetDisplayValue(), 1);

    SetItems(3, {"only"});
    EXPECT_EQ(BuildError(R"(<combobox><multiple_params param="1" title="main-param"/>
        <multiple_params param="3" title="additional-param"/></combobox>)"),
              "IViewControlled - The parameter P3(attached to c) have 1 discrete values but this not match to the "
              "component nb values (2)");
}

TEST_F(Comboboxes, TheMenusHeaderNamesTheParameterAsTheMusicianReadsIt)
{
    SetItems(1, {"Sine", "Saw"});
    const auto header = [&](const std::string& inXml)
    {
        auto box = MakeBox(inXml);
        const juce::PopupMenu menu = box->BuildDropDownMenu();
        juce::PopupMenu::MenuItemIterator first(menu, false);
        return first.next() && first.getItem().isSectionHeader ? first.getItem().text.toStdString() : std::string();
    };
    generator.mParams[1].mDisplayName = "Osc 1 Wave";
    EXPECT_EQ(header(R"(<combobox param="1"/>)"), "Osc 1 Wave") << "the display name, not the identifier";
    EXPECT_EQ(header(R"(<combobox param="1" header-name="Wave"/>)"), "Wave") << "the element's own header first";
    generator.mParams[1].mDisplayName.clear();
    EXPECT_EQ(header(R"(<combobox param="1"/>)"), "P1") << "the identifier where no display name is given";
}

TEST_F(Comboboxes, AValueLeftOutOfTheOrderTicksNothingAndKeepsItsText)
{
    SetItems(1, {"A", "B", "C"}, 0.5f);
    auto box = MakeBox(R"(<combobox param="1" display-order="2_0" header="0"/>)");
    EXPECT_EQ(box->GetDisplayValue(), -1);
    EXPECT_EQ(Face(*box), "B");
    EXPECT_EQ(EntriesOf(box->BuildDropDownMenu()), (std::vector<MenuEntry>{{1, "C"}, {2, "A"}}));
    // Renamed texts are for the face only; "SetItemText" changes both.
    auto renamed = MakeBox(R"(<combobox param="1" renamed-elements="A,Sin;B,Saw ;B,Bee"/>)");
    EXPECT_EQ(Face(*renamed), "Bee");
    SetItems(1, {"A", "B", "C"}, 0.0f);
    renamed->OnParamChanged(1);
    EXPECT_EQ(Face(*renamed), "Sin");
    SlotOf<void(const std::string&, int)>(*renamed, "SetItemText")("Cee", 2);
    EXPECT_EQ(EntriesOf(renamed->BuildDropDownMenu()),
              (std::vector<MenuEntry>{{1, "A", true, true}, {2, "B"}, {3, "Cee"}}));
}

TEST_F(Comboboxes, PicksWriteInsideOneGestureAndReportTheItem)
{
    SetItems(1, {"A", "B", "C", "D", "E"}, 0.0f);
    auto box = MakeBox(R"(<combobox param="1" display-order="3_1_4"/>)");
    SignalRecorder recorder;
    for (const char* name : {"ClickOnItem", "ClickOnItemString", "SwitchIdx"})
        recorder.Connect(*box, name);
    box->HandleMenuResult(2);
    EXPECT_EQ(WritesTo(1), std::vector<float>{0.25f});
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));
    // The fake stores the value without telling the view; the notification follows.
    box->OnParamChanged(1);
    EXPECT_EQ(recorder.mSeen, (std::vector<std::string>{"ClickOnItem 1", "ClickOnItemString A", "SwitchIdx 1"}));

    // The current entry again: a gesture without a write, unless forced.
    generator.mGestures.clear();
    generator.mWrites.clear();
    box->HandleMenuResult(2);
    EXPECT_TRUE(WritesTo(1).empty());
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));
    auto forced = MakeBox(R"(<combobox param="1" force-notify-param="1"/>)");
    forced->HandleMenuResult(2);
    EXPECT_EQ(WritesTo(1), std::vector<float>{0.25f});

    // Dismissed: nothing at all.
    generator.mGestures.clear();
    recorder.mSeen.clear();
    generator.mWrites.clear();
    box->HandleMenuResult(0);
    EXPECT_TRUE(recorder.mSeen.empty());
    EXPECT_TRUE(generator.mGestures.empty());
    EXPECT_TRUE(generator.mWrites.empty());
}

TEST_F(Comboboxes, APickAfterTheComboboxWasDeletedDoesNothing)
{
    auto box = MakeBox(R"(<combobox param="1"/>)");
    box->mouseDown(Testing::MakeMouseEvent(*box, {5.0f, 5.0f}));
    ASSERT_EQ(shownMenus.size(), 1u);
    ASSERT_TRUE(pendingPick);
    box.reset();
    pendingPick(3);
    EXPECT_TRUE(WritesTo(1).empty());
    EXPECT_TRUE(generator.mGestures.empty());
}

TEST_F(Comboboxes, APressOpensTheMenuUnlessTakenDisabledOrSwitchedOff)
{
    struct Case
    {
        const char* mXml;
        bool mTaken;
        bool mEnabled;
        bool mOpens;
        // The parameter's slot released (a rebinding owner let it go): the press is only logged.
        bool mReleased = false;
    };
    const Case cases[] = {
        {R"(<combobox param="1"/>)", false, true, true},
        {R"(<combobox param="1"/>)", true, true, false},
        {R"(<combobox param="1"/>)", false, false, false},
        {R"(<combobox param="1" show-popup="0"/>)", false, true, false},
        {R"(<combobox param="1"/>)", false, true, false, true},
    };
    for (const Case& c : cases)
    {
        shownMenus.clear();
        auto box = MakeBox(c.mXml);
        box->setEnabled(c.mEnabled);
        generator.mTakesPress = c.mTaken;
        if (c.mReleased)
            box->SetParamIdAt(0, DeclarativeUI::IViewControlled::kNoParamId, false);
        Testing::LogCapture log;
        EXPECT_NO_THROW(box->mouseDown(Testing::MakeMouseEvent(*box, {5.0f, 5.0f}))) << c.mXml;
        EXPECT_EQ(shownMenus.size(), c.mOpens ? 1u : 0u) << c.mXml << c.mTaken << c.mEnabled;
        EXPECT_EQ(log.Contains("[mouseDown] invalid controller for param 4294967295"), c.mReleased) << c.mXml;
    }
}

TEST_F(Comboboxes, SlotsStepSwitchDisableAndRecolour)
{
    SetItems(1, {"A", "B", "C", "D", "E"}, 0.5f);
    auto box = MakeBox(R"(<combobox param="1" display-order="4_0_2" disable-elements="E"/>)");
    const auto next = SlotOf<void()>(*box, "SetNextItem");
    const auto previous = SlotOf<void()>(*box, "SetPreviousItem");
    // C is the last displayed entry: the next is the first, E (disabled entries are not skipped);
    // the previous of E is C again.
    next();
    box->OnParamChanged(1);
    EXPECT_EQ(Face(*box), "E");
    previous();
    box->OnParamChanged(1);
    EXPECT_EQ(Face(*box), "C");
    EXPECT_EQ(WritesTo(1), (std::vector<float>{1.0f, 0.5f}));

    // Nothing displayed: stepping does nothing.
    auto empty = MakeBox(R"(<combobox param="1" display-order="3-2"/>)");
    generator.mWrites.clear();
    SlotOf<void()>(*empty, "SetNextItem")();
    SlotOf<void()>(*empty, "SetPreviousItem")();
    EXPECT_TRUE(generator.mWrites.empty());

    const auto switchTo = SlotOf<void(int)>(*box, "SwitchToIdx");
    generator.mGestures.clear();
    for (const auto& [index, value] : std::vector<std::pair<int, float>>{{2, 0.5f}, {9, 1.0f}, {-3, 0.0f}})
    {
        generator.mWrites.clear();
        switchTo(index);
        EXPECT_EQ(WritesTo(1), std::vector<float>{value}) << index;
    }
    EXPECT_TRUE(generator.mGestures.empty());
    SetItems(1, {"one"}, 0.0f);
    auto single = MakeBox(R"(<combobox param="1"/>)");
    generator.mWrites.clear();
    SlotOf<void(int)>(*single, "SwitchToIdx")(1);
    EXPECT_EQ(WritesTo(1), std::vector<float>{0.0f});

    SetItems(1, {"A", "B", "C", "D", "E"}, 0.0f);
    const auto disable = SlotOf<void(int, int)>(*box, "SetItemDisabled");
    const std::vector<bool> before{false, false, false, false, true};
    disable(-1, 1);
    disable(5, 1);
    EXPECT_EQ(box->GetDisabledItems(), before);
    disable(2, 7);
    disable(4, 0);
    EXPECT_EQ(box->GetDisabledItems(), (std::vector<bool>{false, false, true, false, false}));
    SlotOf<void(int)>(*box, "SetAllItemDisabled")(1);
    EXPECT_EQ(box->GetDisabledItems(), std::vector<bool>(5, true));

    const auto colour = SlotOf<void(const std::string&)>(*box, "SetDropDownColor");
    colour("80ff0000");
    EXPECT_EQ(box->GetDropDownColour().getARGB(), 0x80FF0000u);
    colour("red");
    EXPECT_EQ(box->GetDropDownColour().getARGB(), 0x00FFFFFFu);
    SlotOf<void(const std::string&)>(*box, "SetDropDownColorHover")(" 0xff00ff00");
    EXPECT_EQ(box->GetDropDownHoverColour().getARGB(), 0xFF00FF00u);
    // Six digits: alpha 0.
    SlotOf<void(const std::string&)>(*box, "SetTextColorHover")("00ff00");
    EXPECT_EQ(box->GetHoverDrawable().GetTextColour().getARGB(), 0x0000FF00u);
}

TEST_F(Comboboxes, RenamedElementsAndItemTextsThroughSlots)
{
    SetItems(1, {"Saw", "Sqr"}, 0.0f);
    auto box = MakeBox(R"(<combobox param="1"/>)");
    SignalRecorder recorder;
    recorder.Connect(*box, "SwitchIdx");
    const auto rename = SlotOf<void(const std::string&)>(*box, "AddRenamedElements");
    struct Case
    {
        const char* mList;
        const char* mFace;
        const char* mLog;
    };
    const Case cases[] = {
        {"", "Saw", nullptr},
        {";;;", "Saw", nullptr},
        // A bad piece is the slot's to report, an unknown item text the replacement's.
        {"Saw,A,B", "Saw",
         "[AddRenamedElements] Combobox \n[LOG] ## getName() = c received a badly formatted replacement text: Saw,A,B"},
        {"Tri,T", "Saw",
         "[AddMainViewReplacementText] Combobox \n[LOG] ## getName() = c received a non valid replacement text: Tri"},
        {"Saw,,Sawtooth;Sqr", "Sawtooth",
         "[AddRenamedElements] Combobox \n[LOG] ## getName() = c received a badly formatted replacement text: Sqr"},
    };
    for (const Case& c : cases)
    {
        Testing::LogCapture log;
        rename(c.mList);
        EXPECT_EQ(Face(*box), c.mFace) << c.mList;
        if (c.mLog == nullptr)
            EXPECT_TRUE(log.Lines().empty()) << c.mList;
        else
            EXPECT_TRUE(log.Contains(c.mLog)) << c.mList;
    }
    recorder.mSeen.clear();
    // An item text shows at once, but a replacement of the same item still wins.
    SlotOf<void(const std::string&, int)>(*box, "SetItemText")("Ramp", 0);
    EXPECT_EQ(Face(*box), "Sawtooth");
    EXPECT_EQ(recorder.mSeen, std::vector<std::string>{"SwitchIdx 0"});
    SlotOf<void(const std::string&, int)>(*box, "SetItemText")("Square", 1);
    SetValue(*box, 1.0f);
    EXPECT_EQ(Face(*box), "Square");

    // A signal asked for again is the same object: the first connection still hears it.
    SignalRecorder second;
    second.Connect(*box, "SwitchIdx");
    recorder.mSeen.clear();
    SetValue(*box, 0.0f);
    EXPECT_EQ(recorder.mSeen, std::vector<std::string>{"SwitchIdx 0"});
    EXPECT_EQ(second.mSeen, std::vector<std::string>{"SwitchIdx 0"});
}

TEST_F(Comboboxes, TheGlyphLeavesRoomAndFollowsItsAttributes)
{
    SetItems(1, {"Sine"});
    EXPECT_EQ(Testing::ThrownTextAt(
                  [&]
                  {
                      MakeBox(R"(<combobox param="1" display-drop-down="1" responsive-drop-down="1"
        dropdown-icon-offset-x="2" drop-down-font="DejaVu Sans"/>)");
                  }),
              "Incompatible attributes ('dropdown-icon-offset-x' and 'responsive-drop-down') on component c"
              " @ SetUpDropDown:93");
    EXPECT_EQ(BuildError(R"(<combobox param="1" display-drop-down="1" drop-down-font="no-such-font.ttf"/>)"),
              "Font no-such-font.ttf not existing on folder fonts/");
    // The font is read after the glyph's size and before its placement and colours.
    EXPECT_EQ(BuildError(R"(<combobox param="1" display-drop-down="1" drop-down-font="no-such-font.ttf"
        responsive-drop-down="maybe" drop-down-color="nocolour"/>)"),
              "Font no-such-font.ttf not existing on folder fonts/");
    // Without "display-drop-down" the glyph's attributes are not read.
    auto plain = MakeBox(R"(<combobox param="1" drop-down-color="ffff0000"/>)");
    EXPECT_FALSE(plain->IsDropDownDisplayed());
    EXPECT_EQ(plain->GetDropDownColour().getARGB(), ComboboxView::kNoColour);

    auto right = MakeBox(R"(<combobox param="1" display-drop-down="1" drop-down-font="DejaVu Sans"
        custom-dropdown-icon="v" text-ellipsize="0" drop-down-size="10" dropdown-icon-offset-x="2"/>)",
                         100, 20);
    EXPECT_TRUE(right->GetTextPart().IsEllipsized());
    EXPECT_FLOAT_EQ(right->GetTextWidth(), 88.0f);
    EXPECT_EQ(right->GetDropDownBox().getRight(), 98);

    auto left = MakeBox(R"(<combobox param="1" display-drop-down="1" drop-down-font="DejaVu Sans"
        custom-dropdown-icon="v" drop-down-on-left="1" text-x="4"/>)",
                        100, 20);
    for (int i = 0; i < 3; ++i)
    {
        SetValue(*left, 0.0f);
        left->LayoutChildren();
    }
    // The glyph as high as the box takes 20 pixels before the configured x of 4.
    EXPECT_FLOAT_EQ(left->GetTextX(), 24.0f);
    EXPECT_FLOAT_EQ(left->GetTextWidth(), 76.0f);
    EXPECT_EQ(left->GetDropDownBox().getX(), 0);

    // A glyph of size 0 has an empty box and leaves the text its whole width.
    auto none = MakeBox(R"(<combobox param="1" display-drop-down="1" drop-down-font="DejaVu Sans"
        custom-dropdown-icon="v" drop-down-size="0"/>)",
                        100, 20);
    EXPECT_EQ(none->GetDropDownBox().getWidth(), 0);
    EXPECT_FLOAT_EQ(none->GetTextWidth(), 100.0f);
}

TEST_F(Comboboxes, TheAttributeMapReadsAndWritesTheModel)
{
    auto box = MakeBox(R"(<combobox param="1" item-height="30" header="0"/>)", 100, 20);
    const AttributesMap& map = box->GetAttributesMap();
    EXPECT_EQ(map.GetName(), "combobox");
    EXPECT_EQ(&map, &box->GetAttributesMap());
    EXPECT_FALSE(AttributeCast<bool>(map.GetAttribute("header").mGetter(*box)));
    EXPECT_EQ(AttributeCast<int32_t>(map.GetAttribute("item-height").mGetter(*box)), 30);
    map.GetAttribute("item-height").mSetter(*box, AttributeValue(int32_t{60}));
    map.GetAttribute("default-text").mSetter(*box, AttributeValue(std::string("Choose")));
    EXPECT_EQ(AttributeCast<std::string>(map.GetAttribute("default-text").mGetter(*box)), "Choose");
    // The ratio stays the one of the build.
    EXPECT_FLOAT_EQ(box->GetItemHeightRatio(), 1.5f);

    // "item-height" is an expression cut to an integer, held at the int range's ends.
    const std::pair<const char*, int32_t> heights[] = {{"2.9*10", 29},
                                                       {"-7.5", -7},
                                                       {"1e20", std::numeric_limits<int32_t>::max()},
                                                       {"-1e20", std::numeric_limits<int32_t>::min()}};
    for (const auto& [text, height] : heights)
    {
        auto sized = MakeBox(std::string(R"(<combobox param="1" item-height=")") + text + R"("/>)");
        EXPECT_EQ(AttributeCast<int32_t>(map.GetAttribute("item-height").mGetter(*sized)), height) << text;
    }
}

TEST_F(Comboboxes, IconEntriesAreOwnedByTheMenuAndMarkTheCurrentOne)
{
    SetItems(1, {"A", "B"}, 1.0f);
    auto box = MakeBox(R"(<combobox param="1" uses-icon="1" bg-active-color="ff00ff00" item-height="30"/>)", 80, 20);
    juce::PopupMenu menu = box->BuildDropDownMenu();
    std::vector<ComboboxIconEntry*> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
        if (auto* entry = dynamic_cast<ComboboxIconEntry*>(it.getItem().customComponent.get()))
        {
            entries.push_back(entry);
            EXPECT_FALSE(it.getItem().isTicked);
        }
    ASSERT_EQ(entries.size(), 2u);
    int width = 0;
    int height = 0;
    entries[1]->getIdealSize(width, height);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 30);
    EXPECT_FALSE(entries[0]->GetItem().mSelected);
    EXPECT_TRUE(entries[1]->GetItem().mSelected);
    EXPECT_EQ(entries[1]->GetItem().GetBackground().GetColour().getARGB(), 0xFF00FF00u);
    EXPECT_EQ(entries[0]->GetItem().GetNormalDrawable().GetText(), "A");
}

// An icon entry as the menu would highlight it.
class HighlightedIconItem : public ComboboxIconItem
{
public:
    using ComboboxIconItem::ComboboxIconItem;
    bool IsHighlightedInMenu() const override { return mHighlighted; }
    bool mHighlighted = false;
};

TEST_F(Comboboxes, AnIconEntryUnderTheMouseTakesTheHoverColourUnlessItIsTheChosenOne)
{
    struct Case
    {
        bool mHighlighted;
        bool mSelected;
        juce::uint32 mFill;
    };
    const Case cases[] = {
        {false, false, 0xFF202020u}, {true, false, 0xFF00FF00u}, {true, true, 0xFFFF0000u}, {false, true, 0xFFFF0000u}};
    for (const Case& c : cases)
    {
        HighlightedIconItem item("Saw");
        item.setSize(20, 10);
        item.SetHoverColour(juce::Colour(0xFF00FF00u));
        // The background the combobox gives the chosen entry, else the item's own.
        item.GetBackground().SetColour(juce::Colour(c.mSelected ? 0xFFFF0000u : 0xFF202020u));
        item.mSelected = c.mSelected;
        item.mHighlighted = c.mHighlighted;
        juce::Image image(juce::Image::ARGB, 20, 10, true);
        juce::Graphics graphics(image);
        item.PaintBackground(graphics);
        EXPECT_EQ(image.getPixelAt(2, 2).getARGB(), c.mFill) << c.mHighlighted << c.mSelected;
    }
}

TEST_F(Comboboxes, TheMenuOpensOnTheDesktopAndADismissPicksNothing)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    JuceVelmoraLib::SetMenuPickRunner(previousShower);
    auto box = MakeBox(R"(<combobox param="1"/>)");
    box->addToDesktop(0);
    box->setVisible(true);
    SlotOf<void()>(*box, "OpenDropDown")();
    for (int i = 0; i < 20 && !juce::PopupMenu::dismissAllActiveMenus(); ++i)
        RunPostedMessages();
    RunPostedMessages();
    EXPECT_TRUE(generator.mWrites.empty());
    EXPECT_TRUE(generator.mGestures.empty());
    box->removeFromDesktop();
    // A rebuild while the menu is open: the pick comes to a deleted combobox.
    auto second = MakeBox(R"(<combobox param="1"/>)");
    second->addToDesktop(0);
    SlotOf<void()>(*second, "OpenDropDown")();
    second.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    RunPostedMessages();
    EXPECT_TRUE(generator.mWrites.empty());
}

TEST_F(Comboboxes, FacePicture)
{
    SetItems(1, {"Sawtooth", "Square"});
    DeclarativeUI::SmartComponent panel("panel");
    panel.setSize(120, 24);
    panel.GetBackground().SetColour(juce::Colour(0xFF202428u));
    auto box = MakeBox(R"(<combobox param="1" display-drop-down="1" drop-down-font="DejaVu Sans"
        custom-dropdown-icon="v" drop-down-size="12" dropdown-icon-offset-x="4" dropdown-icon-offset-y="4"
        drop-down-color="FFE0A030" bg-color="FF3A4048" text-color="FFF0F0F0" text-justify="l" text-x="6"
        text-fontsize="13"/>)",
                       116, 20);
    panel.addAndMakeVisible(*box);
    box->setTopLeftPosition(2, 2);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(panel, "combobox-face"));
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
