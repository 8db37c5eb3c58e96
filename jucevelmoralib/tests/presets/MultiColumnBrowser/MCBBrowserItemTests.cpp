// Browser rows and separators built from GUI elements as the builder builds them.

#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserItem.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBSeparator.h"

#include "jucevelmoralib/tests/widgets/ButtonTestSupport.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

class MCBItems : public Velmora::Testing::ButtonFixture
{
protected:
    std::unique_ptr<DeclarativeUI::SmartComponent> CreateWidget(const rapidxml::xml_node<>& inNode) override
    {
        const auto* name = inNode.first_attribute("name");
        return CreateMultiColumnBrowserWidget(inNode, inNode.name(), name != nullptr ? name->value() : "", shared);
    }

    std::unique_ptr<MCBBrowserItem> MakeItem(const std::string& inAttributes, int inWidth = 100, int inHeight = 20)
    {
        return Make<MCBBrowserItem>("<MCBBrowsertextitem name=\"Row\" " + inAttributes + "/>", inWidth, inHeight);
    }

    // A row made from the template the way the column makes it.
    std::unique_ptr<IMCBBrowserItem> Row(const IMCBBrowserItem& inTemplate, const std::string& inText, size_t inIndex,
                                         size_t inColumns = 1, bool inFactory = true)
    {
        auto row = inTemplate.Clone(inText);
        row->SetOwner(nullptr, inColumns);
        row->SetFactory(inFactory);
        row->InitFromTemplate(inTemplate, inIndex, {0, 0});
        row->SetItemText(inText);
        row->CreateIcons(inTemplate, true, true);
        return row;
    }

    Velmora::Testing::LogCapture mLog;
    Velmora::Testing::TempFolder mTemp{"mcbitems"};
};

TEST_F(MCBItems, ListNamesAreReadAndTheirAbsenceIsLogged)
{
    CLog::GetInstance().SetCategoryLevel("GUI", CLog::kDebug);
    auto item = MakeItem("list-names=\"Banks;Types;\"");
    EXPECT_EQ(item->GetListNames(), (std::vector<std::string>{"Banks", "Types"}));
    EXPECT_FALSE(mLog.Contains("Mandatory attribute"));

    auto bare = MakeItem("");
    EXPECT_TRUE(bare->GetListNames().empty());
    EXPECT_TRUE(mLog.Contains("Mandatory attribute list-names not found or is empty for component : Row"));
    EXPECT_EQ(bare->GetItemText(), IMCBBrowserItem::kTemplateText);
    EXPECT_TRUE(bare->IsClickOnMouseDown());
}

TEST_F(MCBItems, RowsTakeTheirCellInTheGrid)
{
    auto item = MakeItem("list-names=\"L\"");
    item->setBounds(10, 55, 100, 20);
    const struct
    {
        size_t columns;
        size_t index;
        juce::Rectangle<int> bounds;
    } cases[] = {
        {3, 4, {110, 20, 100, 20}},
        {3, 0, {10, 0, 100, 20}},
        {1, 4, {10, 80, 100, 20}},
        {2, 3, {110, 20, 100, 20}},
    };
    for (const auto& c : cases)
    {
        auto row = Row(*item, "Name", c.index, c.columns);
        EXPECT_EQ(row->getBounds(), c.bounds) << c.columns << " " << c.index;
        EXPECT_EQ(row->getName(), "Row_" + juce::String(c.index));
    }
}

TEST_F(MCBItems, RowsShowTheLastComponentOfTheirName)
{
    auto item = MakeItem("list-names=\"L\"");
    const struct
    {
        const char* name;
        const char* shown;
    } cases[] = {{"Bass", "Bass"}, {"Pads/Soft", "Soft"}, {"Pads/", "."}, {"", ""}};
    for (const auto& c : cases)
    {
        auto row = Row(*item, c.name, 0);
        EXPECT_EQ(row->GetText(), c.shown) << c.name;
        EXPECT_EQ(row->GetItemText(), c.name);
    }
}

TEST_F(MCBItems, StatesFollowSelectionAndPreSelection)
{
    auto item = MakeItem("list-names=\"L\" bg-color-pre-selected=\"ff336699\" bg-active-color=\"ff00ff00\"");
    ASSERT_TRUE(item->HasPreSelectedColours());
    auto row = Row(*item, "Keys", 0);

    row->SetState(*item, IMCBBrowserItem::PreSelected);
    EXPECT_TRUE(row->IsToggled());
    EXPECT_FALSE(row->IsItemSelected());
    EXPECT_EQ(row->GetBackgroundColour(true), juce::Colour(0xff336699u));
    // Only the background was given: the text colour stays the template's.
    EXPECT_EQ(row->GetTextColour(true), item->GetTextColour(true));

    row->SetState(*item, IMCBBrowserItem::SelectedAndPreSelected);
    EXPECT_TRUE(row->IsItemSelected());
    EXPECT_EQ(row->GetBackgroundColour(true), item->GetBackgroundColour(true));

    row->SetState(*item, IMCBBrowserItem::Normal);
    EXPECT_FALSE(row->IsToggled());
    EXPECT_FALSE(row->IsItemSelected());

    // Without pre-selected colours the pre-selection leaves the row as it is.
    auto plain = MakeItem("list-names=\"L\"");
    auto other = Row(*plain, "Keys", 0);
    other->SetState(*plain, IMCBBrowserItem::PreSelected);
    EXPECT_FALSE(other->IsToggled());
}

TEST_F(MCBItems, StatesKeepTheNameAndOnlyTheSelectedRowShowsTheActiveGlyph)
{
    auto item = MakeItem("list-names=\"L\" text-color-pre-selected=\"ff336699\"");
    auto row = Row(*item, "Keys", 0);
    row->SetIconTexts("o", "x");
    ASSERT_EQ(row->GetIconText(), "o");
    const struct
    {
        int state;
        bool on;
        const char* glyph;
    } steps[] = {
        // Pre-selected: the on-state colours, the off-state glyph.
        {IMCBBrowserItem::PreSelected, true, "o"},
        // Chosen while pre-selected: already on, the glyph follows all the same.
        {IMCBBrowserItem::SelectedAndPreSelected, true, "x"},
        {IMCBBrowserItem::Normal, false, "o"},
        {IMCBBrowserItem::Selected, true, "x"},
        {IMCBBrowserItem::Normal, false, "o"},
    };
    for (const auto& step : steps)
    {
        row->SetState(*item, step.state);
        EXPECT_EQ(row->IsToggled(), step.on) << step.state;
        EXPECT_EQ(row->GetIconText(), step.glyph) << step.state;
        EXPECT_EQ(row->GetText(), "Keys") << step.state;
    }
    // A new on-state background ("SetItemsBGActiveColor") on a selected row changes only the colour.
    row->SetState(*item, IMCBBrowserItem::Selected);
    row->SetActiveBackground(juce::Colour(0xff224466u));
    EXPECT_EQ(row->GetBackgroundColour(true), juce::Colour(0xff224466u));
    EXPECT_EQ(row->GetText(), "Keys");
    EXPECT_EQ(row->GetIconText(), "x");
}

TEST_F(MCBItems, ImagesAndIconsAreNamedByTheConversionFileOrTheLowerCaseText)
{
    const std::string folder = mTemp.Path().string();
    {
        std::ofstream conversion(folder + "/conv.txt");
        conversion << "bass synth;bass;bass icon\nkeys;ignored\nlead;lead img;lead icon;extra\n";
    }
    auto item =
        MakeItem("list-names=\"L\" icon-folder=\"" + folder + "\" item-conversion-file=\"" + folder + "/conv.txt\"");
    const auto& conversion = item->GetConversion();
    EXPECT_EQ(conversion.mImageNameByKey.at("bass synth"), "bass");
    EXPECT_EQ(conversion.mIconNameByKey.at("lead"), "lead icon");
    EXPECT_EQ(conversion.mIconNameByKey.count("keys"), 0u);

    auto factory = Row(*item, "Keys", 0, 1, true);
    auto user = Row(*item, "Keys", 0, 1, false);
    auto mapped = Row(*item, "Bass Synth", 0, 1, false);
    EXPECT_EQ(dynamic_cast<MCBBrowserItem&>(*factory).IconPathFor("keys"), folder + "/velmora.svg");
    EXPECT_EQ(dynamic_cast<MCBBrowserItem&>(*user).IconPathFor("keys"), folder + "/keys.svg");
    EXPECT_EQ(dynamic_cast<MCBBrowserItem&>(*mapped).IconPathFor("bass synth"), folder + "/bass icon.svg");
}

TEST_F(MCBItems, MissingHoverAndPreSelectedImagesFallBack)
{
    const auto folder = mTemp.Path();
    Velmora::Testing::AddDiscImage(folder);
    for (const char* name : {"keys_off.png", "keys_on.png"})
        std::filesystem::copy_file(folder / "disc.png", folder / name);
    auto item = MakeItem("list-names=\"L\" image-is-background=\"true\" image-extension=\".png\" image-folder=\"" +
                         folder.string() + "\"");
    auto row = Row(*item, "Keys", 0);
    EXPECT_NE(row->GetImageAttribute("img-off").find("keys_off.png"), std::string::npos);
    EXPECT_NE(row->GetImageAttribute("img-hover-off").find("keys_off.png"), std::string::npos);
    EXPECT_NE(row->GetImageAttribute("img-hover-on").find("keys_on.png"), std::string::npos);
    EXPECT_NE(row->GetImageAttribute("img-pre-selected").find("keys_on.png"), std::string::npos);
}

TEST_F(MCBItems, SeparatorsReadTheirListsAndStandBetweenRowsAndCells)
{
    CLog::GetInstance().SetCategoryLevel("GUI", CLog::kDebug);
    auto vertical = Make<MCBSeparator>("<MCBItemseparator name=\"Col\" list-names=\"L\" is-vertical=\"1\"/>", 2, 20);
    EXPECT_TRUE(vertical->IsVertical());
    EXPECT_EQ(vertical->GetListNames(), (std::vector<std::string>{"L"}));
    auto row = Make<MCBSeparator>("<MCBItemseparator name=\"Sep\"/>", 100, 2);
    EXPECT_TRUE(mLog.Contains("Mandatory attribute list-names not found or is empty for component : Sep"));

    const struct
    {
        const MCBSeparator* model;
        size_t index;
        size_t columns;
        juce::Rectangle<int> bounds;
    } cases[] = {
        {row.get(), 0, 1, {0, 20, 100, 2}},       {row.get(), 2, 1, {0, 64, 100, 2}},
        {row.get(), 2, 3, {0, 20, 100, 2}},      // before item 3: the second row
        {vertical.get(), 0, 3, {100, 0, 2, 20}}, // between the first two cells of the first row
        {vertical.get(), 4, 3, {200, 20, 2, 20}},
    };
    for (const auto& c : cases)
    {
        MCBSeparator separator("tmp", shared);
        separator.SetIndex(c.index);
        separator.ConfigureSeparator(*c.model, c.index, c.columns, 20, 100);
        EXPECT_EQ(separator.getBounds(), c.bounds) << c.index << " " << c.columns;
        EXPECT_EQ(separator.getName(), c.model->getName() + "_" + juce::String(c.index));
        EXPECT_EQ(separator.IsVertical(), c.model->IsVertical());
    }
}

TEST_F(MCBItems, DeclaredTemplatesAreTakenOrReportedMissing)
{
    DeclarativeUI::SmartComponent browser("Browser");
    auto innerOwned = std::make_unique<DeclarativeUI::SmartComponent>("Inner");
    auto* inner = innerOwned.get();
    browser.AddSmartChild(std::move(innerOwned));
    inner->AddSmartChild(std::make_unique<MCBSeparator>("SepTemplate", shared));
    auto taken = TakeDeclaredTemplate(browser, "SepTemplate", "separator");
    ASSERT_NE(dynamic_cast<MCBSeparator*>(taken.get()), nullptr);
    EXPECT_EQ(browser.GetChild("SepTemplate"), nullptr);
    try
    {
        TakeDeclaredTemplate(browser, "X", "item");
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& inError)
    {
        EXPECT_EQ(inError.GetText(), "The declared item template X could not be found !");
    }
}

} // namespace
