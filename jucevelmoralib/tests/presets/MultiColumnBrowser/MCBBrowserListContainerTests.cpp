// A browser column over a fake browser: which rows it makes, where its separators go, how its
// selection shows.

#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserListContainer.h"

#include "jucevelmoralib/tests/widgets/ButtonTestSupport.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

class FakeBrowser : public IMCBBrowser
{
public:
    MCBItemInfo GetItemInfo(size_t inColumn, size_t inIndex) const override
    {
        return {true, inIndex % 2 == 0, true, "Item " + std::to_string(inColumn) + "." + std::to_string(inIndex)};
    }
    void OnItemClicked(size_t inColumn, size_t inIndex) override { mClicks.emplace_back(inColumn, inIndex); }
    void OnItemDoubleClicked() override {}
    void OnItemDeleteClicked(size_t /*inColumn*/, size_t /*inIndex*/) override {}
    bool OnListKeyPressed(const juce::KeyPress& /*inKey*/) override { return false; }
    void OnListMouseEnter(const juce::MouseEvent& /*inEvent*/) override {}
    void SetKeyboardNavigation(bool /*inOn*/) override {}
    std::vector<std::pair<size_t, size_t>> mClicks;
};

class MCBList : public Velmora::Testing::ButtonFixture
{
protected:
    std::unique_ptr<DeclarativeUI::SmartComponent> CreateWidget(const rapidxml::xml_node<>& inNode) override
    {
        const auto* name = inNode.first_attribute("name");
        return CreateMultiColumnBrowserWidget(inNode, inNode.name(), name != nullptr ? name->value() : "", shared);
    }

    // A list 300 x 200 of 100 x 20 rows, with row separators 100 x 2 and cell separators 2 x 20 when asked.
    std::unique_ptr<MCBBrowserListContainer> MakeList(size_t inColumns, bool inRowSeparator, bool inColumnSeparator)
    {
        auto list = Make<MCBBrowserListContainer>("<MCBBrowserlistcontainer name=\"List\" number-of-column=\"" +
                                                      std::to_string(inColumns) + "\"/>",
                                                  300, 200);
        list->SetBrowser(&browser, 1);
        list->SetItemTemplate(Make<MCBBrowserItem>(
            "<MCBBrowsertextitem name=\"Row\" list-names=\"List\" bg-color-pre-selected=\"ff102030\"/>", 100, 20));
        std::unique_ptr<MCBSeparator> row;
        std::unique_ptr<MCBSeparator> column;
        if (inRowSeparator)
            row = Make<MCBSeparator>("<MCBItemseparator name=\"RowSep\" list-names=\"List\"/>", 100, 2);
        if (inColumnSeparator)
            column =
                Make<MCBSeparator>("<MCBItemseparator name=\"ColSep\" list-names=\"List\" is-vertical=\"1\"/>", 2, 20);
        list->SetSeparatorTemplates(std::move(row), std::move(column));
        return list;
    }

    static std::vector<size_t> Created(const MCBBrowserListContainer& inList)
    {
        std::vector<size_t> created;
        for (size_t index = 0; index < inList.GetItems().size(); ++index)
            if (inList.GetItems()[index] != nullptr)
                created.push_back(index);
        return created;
    }

    static std::vector<size_t> Range(size_t inFirst, size_t inEnd)
    {
        std::vector<size_t> range;
        for (size_t index = inFirst; index < inEnd; ++index)
            range.push_back(index);
        return range;
    }

    FakeBrowser browser;
};

TEST_F(MCBList, OnlyRowsNearTheVisibleOnesAreMade)
{
    auto list = MakeList(1, false, false);
    EXPECT_EQ(list->GetColumnCount(), 1u);
    list->SetItemCount(1000);
    EXPECT_EQ(list->GetItems().size(), 1000u);
    EXPECT_EQ(Created(*list), Range(0, 30));
    EXPECT_EQ(list->GetContentBox()->getHeight(), 20000);
    EXPECT_EQ(list->GetItems()[3]->GetText(), "Item 1.3");
    EXPECT_EQ(list->GetItems()[3]->getBounds(), juce::Rectangle<int>(0, 60, 100, 20));

    list->CreateVisibleItems(500);
    auto expected = Range(0, 30);
    const auto scrolled = Range(490, 520);
    expected.insert(expected.end(), scrolled.begin(), scrolled.end());
    EXPECT_EQ(Created(*list), expected);

    list->SetItemCount(MCBBrowserListContainer::kOneFewer);
    EXPECT_EQ(list->GetItems().size(), 999u);
    EXPECT_EQ(Created(*list), Range(0, 30));
}

TEST_F(MCBList, SeparatorsStandBetweenCellsAndBetweenRows)
{
    const struct
    {
        bool rowSeparator;
        std::vector<std::string> names;
    } cases[] = {
        {true, {"ColSep_0", "ColSep_1", "RowSep_2", "ColSep_3", "ColSep_4"}},
        {false, {"ColSep_0", "ColSep_1", "ColSep_3", "ColSep_4"}}, // item 3 has none
    };
    for (const auto& c : cases)
    {
        auto list = MakeList(3, c.rowSeparator, true);
        list->SetItemCount(6);
        std::vector<std::string> names;
        for (const MCBSeparator* separator : list->GetSeparators())
            names.push_back(separator->getName().toStdString());
        EXPECT_EQ(names, c.names);
        // Item 4 sits in the second row's middle cell.
        EXPECT_EQ(list->GetItems()[4]->getX(), 100 + (c.rowSeparator ? 100 : 0));
    }
}

TEST_F(MCBList, SelectionAndPreSelectionGiveTheRowsTheirStates)
{
    auto list = MakeList(1, false, false);
    ASSERT_TRUE(list->RegisterSignalImpl("SelectedItemText"));
    ASSERT_TRUE(list->RegisterSignalImpl("PreSelectedItemText"));
    list->SetItemCount(100);

    list->SelectItemAt(2, true);
    const auto* row2 = list->GetItems()[2];
    EXPECT_TRUE(row2->IsItemSelected());
    EXPECT_EQ(list->GetPreSelectedIndex(), 2u);

    list->PreSelectItemAt(3);
    EXPECT_TRUE(row2->IsItemSelected());
    EXPECT_TRUE(list->GetItems()[3]->IsToggled());
    EXPECT_FALSE(list->GetItems()[3]->IsItemSelected());
    EXPECT_EQ(list->GetItems()[3]->GetBackgroundColour(true), juce::Colour(0xff102030u));

    // A row not made yet is made when selected; outside the slots only the index is kept.
    list->SelectItemAt(80, false);
    ASSERT_NE(list->GetItems()[80], nullptr);
    EXPECT_TRUE(list->GetItems()[80]->IsItemSelected());
    EXPECT_FALSE(row2->IsItemSelected());
    list->SelectItemAt(500, false);
    EXPECT_EQ(list->GetSelectedIndex(), 500u);
    EXPECT_FALSE(list->GetItems()[80]->IsItemSelected());

    list->Hide();
    EXPECT_TRUE(list->GetItems().empty());
    EXPECT_EQ(list->GetSelectedIndex(), MCBBrowserListContainer::kNone);
}

TEST_F(MCBList, TheActiveBackgroundSlotReadsHexadecimalText)
{
    auto list = MakeList(1, false, false);
    list->SetItemCount(3);
    const struct
    {
        const char* text;
        juce::Colour colour;
    } cases[] = {{"ff336699", juce::Colour(0xff336699u)},
                 {"0xff112233", juce::Colour(0xff112233u)},
                 {"none", NoButtonColour()},
                 // The digits end at the first other character, as the browser reads the same slot.
                 {"  ff445566;", juce::Colour(0xff445566u)},
                 {"0x80ff0000 alpha", juce::Colour(0x80ff0000u)}};
    for (const auto& c : cases)
    {
        list->SetItemsActiveBackground(c.text);
        EXPECT_EQ(list->GetItems()[1]->GetBackgroundColour(true), c.colour) << c.text;
        EXPECT_EQ(list->GetItemTemplate()->GetBackgroundColour(true), c.colour) << c.text;
    }
}

TEST_F(MCBList, AClickOnARowReachesTheBrowser)
{
    auto list = MakeList(1, false, false);
    list->SetItemCount(5);
    auto* row = list->GetItems()[2];
    row->mouseUp(
        Velmora::Testing::MakeMouseEvent(*row, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
    EXPECT_EQ(browser.mClicks, (std::vector<std::pair<size_t, size_t>>{{1, 2}}));
    EXPECT_TRUE(row->IsToggled());
}

} // namespace
