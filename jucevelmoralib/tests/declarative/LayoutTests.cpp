// Layouts built from action descriptions over a component with three children, checked by the
// bounds the children and the component end with.

#include "jucevelmoralib/src/declarative/Layout.h"
#include "jucevelmoralib/src/declarative/TabbedGroups.h"

#include "jucevelmoralib/tests/declarative/ActionTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;

namespace {

using Box = juce::Rectangle<int>;

class Layouts : public Testing::ActionFixture
{
protected:
    Layouts()
    {
        root.setBounds(0, 0, 400, 400);
        auto layoutOwned = std::make_unique<SmartComponent>("L");
        layout = layoutOwned.get();
        layout->setBounds(0, 0, 50, 100);
        root.AddSmartChild(std::move(layoutOwned));
        builder.GetShared().GetComponents()["L"] = layout;
    }

    // Children A, B, C of the layout component with these lengths along the axis (50 across).
    void Children(bool inHorizontal, std::vector<int> inLengths = {20, 30, 50})
    {
        const char* names[] = {"A", "B", "C"};
        int position = 0;
        for (size_t i = 0; i < inLengths.size(); ++i)
        {
            auto childOwned = std::make_unique<SmartComponent>(names[i]);
            auto* child = childOwned.get();
            if (inHorizontal)
                child->setBounds(position, 0, inLengths[i], 50);
            else
                child->setBounds(0, position, 50, inLengths[i]);
            position += inLengths[i];
            layout->AddSmartChild(std::move(childOwned));
            child->setVisible(true);
            items.push_back(child);
        }
    }

    Layout& Build(const std::string& inAttributes, const std::string& inItems = R"(<smartcomponent title="A"/>
        <smartcomponent title="B"/><smartcomponent title="C"/>)")
    {
        return BuildAction<Layout>(R"(<layout title="lay" component="L")" + inAttributes + ">" + inItems + "</layout>");
    }

    std::vector<Box> Bounds() const
    {
        std::vector<Box> bounds;
        for (const auto* item : items)
            bounds.push_back(item->getBounds());
        return bounds;
    }

    SmartComponent* layout = nullptr;
    std::vector<SmartComponent*> items;
};

TEST_F(Layouts, HidingAnItemMovesTheNextAndShrinksTheComponent)
{
    Children(false);
    auto& lay = Build("");
    lay.onAllGUILoaded();
    EXPECT_EQ(Bounds(), (std::vector<Box>{{0, 0, 50, 20}, {0, 20, 50, 30}, {0, 50, 50, 50}}));

    Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kInfo);
    items[1]->setVisible(false);
    EXPECT_EQ(items[2]->getY(), 20);
    EXPECT_EQ(layout->getHeight(), 70);
    EXPECT_TRUE(log.Contains("update height of layout 20 by adding component A"));
    EXPECT_TRUE(log.Contains("update height of layout 70 by adding component C"));

    items[1]->setVisible(true);
    EXPECT_EQ(Bounds(), (std::vector<Box>{{0, 0, 50, 20}, {0, 20, 50, 30}, {0, 50, 50, 50}}));
    EXPECT_EQ(layout->getHeight(), 100);
}

TEST_F(Layouts, AFixedLengthMakesTheOthersGiveWayInProportion)
{
    Children(false);
    auto& lay = Build(R"( fixed-height="1")");
    lay.onAllGUILoaded();
    items[0]->setSize(50, 40);
    EXPECT_EQ(Bounds(), (std::vector<Box>{{0, 0, 50, 40}, {0, 40, 50, 23}, {0, 63, 50, 37}}));
    EXPECT_FLOAT_EQ(lay.GetItems()[1].length, 22.5f);
    EXPECT_FLOAT_EQ(lay.GetItems()[2].length, 37.5f);
    EXPECT_EQ(layout->getHeight(), 100);

    // An item asking for more than the whole length gets all but one pixel.
    items[0]->setSize(50, 500);
    EXPECT_FLOAT_EQ(lay.GetItems()[0].length, 99.0f);
}

TEST_F(Layouts, AGrownComponentSharesItsLengthInProportion)
{
    Children(false);
    auto& lay = Build("");
    lay.onAllGUILoaded();
    layout->setSize(50, 200);
    EXPECT_EQ(Bounds(), (std::vector<Box>{{0, 0, 50, 40}, {0, 40, 50, 60}, {0, 100, 50, 100}}));
    EXPECT_EQ(layout->getHeight(), 200);
}

TEST_F(Layouts, ItemLimitsAndRatios)
{
    // Horizontal, 20 high: a flexible item capped at 50, a ratio-keeping item 40 long, a flexible one.
    layout->setBounds(0, 0, 200, 20);
    Children(true, {60, 40, 100});
    for (auto* item : items)
        item->setSize(item->getWidth(), 20);
    auto& lay = Build(R"( horizontal="1")", R"(<smartcomponent title="A" max-length="50"/>
        <smartcomponent title="B" keep-ratio="1"/><smartcomponent title="C"/>)");
    lay.onAllGUILoaded();
    // The cap holds the placed length; the stored one stays, and its excess carries to the next.
    EXPECT_EQ(Bounds(), (std::vector<Box>{{0, 0, 50, 20}, {50, 0, 40, 20}, {90, 0, 110, 20}}));
    EXPECT_FLOAT_EQ(lay.GetItems()[0].length, 60.0f);

    // Twice as high: the ratio item doubles and the flexible ones give it room.
    layout->setSize(200, 40);
    EXPECT_FLOAT_EQ(lay.GetItems()[1].length, 80.0f);
    EXPECT_EQ(Bounds(), (std::vector<Box>{{0, 0, 45, 40}, {45, 0, 80, 40}, {125, 0, 75, 40}}));
    EXPECT_EQ(layout->getWidth(), 200);
}

TEST_F(Layouts, SlotsDriveALayoutThatDoesNotListen)
{
    Children(false);
    auto& lay = Build(R"( listen-comps="0")");
    lay.onAllGUILoaded();
    items[1]->setVisible(false);
    EXPECT_EQ(items[2]->getY(), 50);
    SignalInfo info;
    ASSERT_TRUE(lay.GetSlot("resize-end", info));
    boost::any_cast<std::function<void(int)>>(info.value)(3);
    EXPECT_EQ(items[2]->getY(), 50);
    boost::any_cast<std::function<void(int)>>(info.value)(1);
    EXPECT_EQ(items[2]->getY(), 20);
    EXPECT_EQ(layout->getHeight(), 70);
}

TEST_F(Layouts, ATabGroupDrivesTheLayoutWhenItsChangeFinishes)
{
    Children(false);
    // Components a tab group shows must be known by name.
    for (auto* item : items)
        builder.GetShared().GetComponents()[item->getName().toStdString()] = item;
    documents.push_back(xml_tools::ParseString(R"(<actions><tabbed_group title="g">
        <controller component="B"/><controller component="C"/></tabbed_group></actions>)"));
    builder.BuildActionsNode(*documents.back().GetFirstElement());
    auto& lay = Build(R"( tabbed-group="g")");
    lay.onAllGUILoaded();
    EXPECT_EQ(items[2]->getY(), 50);
    EXPECT_EQ(layout->getHeight(), 50);
    // Visibility alone moves nothing; the end of the page change does.
    items[1]->setVisible(false);
    EXPECT_EQ(items[2]->getY(), 50);
    dynamic_cast<TabbedGroup*>(builder.GetShared().GetActions().at("g"))->SetActive(1, false);
    EXPECT_EQ(items[2]->getY(), 20);
    EXPECT_EQ(layout->getHeight(), 70);
}

TEST_F(Layouts, ADeletedItemMakesTheLayoutInert)
{
    Children(false);
    auto& lay = Build("");
    lay.onAllGUILoaded();
    layout->DeleteChildEntry(items[1]);
    items.erase(items.begin() + 1);
    EXPECT_TRUE(lay.GetItems().empty());
    EXPECT_EQ(lay.GetLayoutComponent(), nullptr);
    layout->setSize(50, 300);
    EXPECT_EQ(items[1]->getY(), 50);
}

TEST_F(Layouts, CreationFailures)
{
    Children(false);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(<layout title="x" component="Nope"/>)", "The layout component Nope has not been found."},
        {R"(<layout title="x" component="L" tabbed-group="Nope"/>)",
         "The tabbed group Nope of layout x has not been found."},
        {R"(<layout title="x" component="L"><smartcomponent title="Z"/></layout>)",
         "The layout child component Z has not been found. Must be a DIRECT child of layout component L"},
        {R"(<layout title="x" component="L"><smartcomponent title="A" fixed-width="1"/></layout>)",
         "Can't have items with fixed-width in a vertical layout. Prefer to use fixed-length instead of fixed-width or "
         "fixed-height."},
        {R"(<layout title="x" component="L" horizontal="1"><smartcomponent title="A" fixed-height="1"/></layout>)",
         "Can't have items with fixed-height in an horizontal layout. Prefer to use fixed-length instead of "
         "fixed-width or fixed-height."},
        {R"(<layout title="x" component="L"><smartcomponent title="A" min-width="3"/></layout>)",
         "Can't have items with min-width in a vertical layout. Prefer to use min-length instead of min-width or "
         "min-height."},
        {R"(<layout title="x" component="L" horizontal="1"><smartcomponent title="A" min-height="3"/></layout>)",
         "Can't have items with min-height in an horizontal layout. Prefer to use min-length instead of min-width or "
         "min-height."},
        {R"(<layout title="x" component="L"><smartcomponent title="A" keep-ratio="1" min-length="2"/></layout>)",
         "Layout item  A: can't have both \"keep-ratio\" and (\"fixed-length\" or \"min-length\")"},
        {R"(<layout title="x" component="L"><smartcomponent title="A"/><box/></layout>)", "[LAYOUT] Unknown node box"},
    };
    for (const auto& [xml, expected] : cases)
    {
        documents.push_back(xml_tools::ParseString("<actions>" + xml + "</actions>"));
        EXPECT_EQ(ThrownText([&] { builder.BuildActionsNode(*documents.back().GetFirstElement()); }), expected) << xml;
    }
    // Attributes shadowed by others are not read, so they are no error.
    Build(
        "",
        R"(<smartcomponent title="A" fixed-length="1" fixed-width="1"/><smartcomponent title="B" max-length="9" min-width="2"/>)");
}

} // namespace
