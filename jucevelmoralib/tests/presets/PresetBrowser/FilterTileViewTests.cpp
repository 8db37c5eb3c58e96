// The editable chip and the filter tile built from GUI elements: label shortening, in-place
// editing, child placement, the tile's attribute record, its grid, flow and paged layouts, its
// item images and its selection rules.

#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/AccessibilityLayer.h"
#include "jucevelmoralib/src/presets/PresetBrowser/ActiveFiltersComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/EditableButton.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowserWidgets.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SearchFilters.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SimpleFilledComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartSearchBar.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"
#include "jucevelmoralib/tests/declarative/AccessibilityTestSupport.h"
#include "jucevelmoralib/tests/widgets/ButtonTestSupport.h"

#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <set>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Velmora::Testing::CallSlot;
using Velmora::Testing::MakeMouseEvent;

namespace {

void Click(DeclarativeUI::SmartComponent& ioComponent)
{
    const juce::Point<float> corner(5.0f, 5.0f);
    ioComponent.SimulateHover(true);
    ioComponent.mouseDown(MakeMouseEvent(ioComponent, corner, juce::ModifierKeys::leftButtonModifier, corner));
    ioComponent.mouseUp(MakeMouseEvent(ioComponent, corner, juce::ModifierKeys::leftButtonModifier, corner));
    ioComponent.SimulateHover(false);
}

class FilterViewFixture : public Velmora::Testing::ButtonFixture
{
protected:
    std::unique_ptr<DeclarativeUI::SmartComponent> CreateWidget(const rapidxml::xml_node<>& inNode) override
    {
        return CreatePresetBrowserWidget(inNode, xml_tools::NameOf(inNode), "Types Filter", mNoBrowser, shared);
    }
    // A preset manager without a browser controller.
    JuceVelmoraLib::Testing::UsageRecorder mNoBrowser;

    std::unique_ptr<EditableButton> Chip(const std::string& inAttributes = "", int inWidth = 200, int inHeight = 40)
    {
        return Make<EditableButton>("<editablebutton " + inAttributes + "/>", inWidth, inHeight);
    }
    std::unique_ptr<SimpleFilledComponent> Tile(const std::string& inAttributes, int inWidth = 100)
    {
        auto tile = Make<SimpleFilledComponent>("<simplefilledcomponent " + inAttributes + "/>", inWidth, 20);
        tile->InitAfterAllGUILoaded(shared);
        return tile;
    }
    SimpleFilledComponent::SFilledComponentData Read(const std::string& inXml)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        return SimpleFilledComponent::ReadFilledComponentData(*documents.back()->GetFirstElement(), shared);
    }
    static std::vector<std::string> Names(int inCount)
    {
        std::vector<std::string> names;
        for (int i = 0; i < inCount; ++i)
            names.push_back("N" + std::to_string(i));
        return names;
    }
    template <class Signature, class Function>
    static void Listen(DeclarativeUI::SmartComponent& ioComponent, const std::string& inName, Function&& inFunction)
    {
        DeclarativeUI::SignalInfo info;
        ASSERT_TRUE(ioComponent.GetSignal(inName, info)) << inName;
        boost::any_cast<boost::signals2::signal<Signature>*>(info.value)->connect(std::forward<Function>(inFunction));
    }
};

bool IsValidUtf8(const std::string& inText)
{
    return juce::CharPointer_UTF8::isValidString(inText.c_str(), static_cast<int>(inText.size()));
}

} // namespace

// ---- Editable button ----

TEST_F(FilterViewFixture, LongLabelsAreShortenedToHeadDotsAndTailWhileTheWholeTextStaysReadable)
{
    const std::string twoByte = "\xC3\x84"; // one character, two bytes
    std::string evenTwoByte;
    for (int i = 0; i < 8; ++i)
        evenTwoByte += twoByte;
    const struct
    {
        int mLimit;
        std::string mText;
        std::string mShown;
    } cases[] = {
        {12, "ABCDEFGHIJKLMNOP", "ABCDEFGH...MNOP"},
        {12, "ABCDEFGHIJKL", "ABCDEFGHIJKL"},
        {4, "ABCDEFGHIJKLMNOP", "...MNOP"},
        {3, "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {0, "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        // The head would end inside a character: it ends before it.
        {12, "a" + evenTwoByte, "a" + twoByte + twoByte + twoByte + "..." + twoByte + twoByte},
        // The tail would start inside a character: it starts after it.
        {12, evenTwoByte + "a", twoByte + twoByte + twoByte + twoByte + "..." + twoByte + "a"},
    };
    for (const auto& test : cases)
    {
        auto chip = Chip();
        chip->SetMaxDisplayChars(test.mLimit);
        chip->SetText(test.mText);
        EXPECT_EQ(chip->GetDisplayedText(), test.mShown) << test.mLimit << " " << test.mText;
        EXPECT_TRUE(IsValidUtf8(chip->GetDisplayedText())) << test.mText;
        EXPECT_EQ(chip->GetText(), test.mText) << "callers compare by the whole text";
    }

    // A label given before the limit is shortened when the limit comes, and given back without it.
    auto labelled = Chip("text=\"ABCDEFGHIJKLMNOP\"");
    labelled->SetMaxDisplayChars(12);
    EXPECT_EQ(labelled->GetDisplayedText(), "ABCDEFGH...MNOP");
    EXPECT_EQ(labelled->GetText(), "ABCDEFGHIJKLMNOP");
    labelled->SetMaxDisplayChars(0);
    EXPECT_EQ(labelled->GetDisplayedText(), "ABCDEFGHIJKLMNOP");
}

TEST_F(FilterViewFixture, EditingCommitsOnReturnAndEscapeKeepsTheLabelAndSwitchesOff)
{
    auto plain = Chip();
    Click(*plain);
    EXPECT_EQ(plain->GetEditorBox(), nullptr) << "a button that is not editable opens no editor";
    EXPECT_TRUE(plain->IsToggled());

    auto chip = Chip("editable=\"1\" text=\"Bass\"");
    chip->SetToggleAfterCommit(true);
    Click(*chip);
    TextBox* box = chip->GetEditorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(chip->IsEditingText());
    EXPECT_FALSE(chip->IsTextDisplayed()) << "the editor covers the label";
    EXPECT_EQ(box->getName(), "Types Filter_textEditor");

    box->GetEditor().setText("Lead", false);
    chip->textEditorEscapeKeyPressed(box->GetEditor());
    EXPECT_EQ(chip->GetText(), "Bass");
    EXPECT_FALSE(chip->IsToggled());
    EXPECT_FALSE(chip->IsEditingText());
    EXPECT_TRUE(chip->IsTextDisplayed());

    Click(*chip);
    EXPECT_EQ(chip->GetEditorBox(), box) << "the editor is made once and kept";
    box->GetEditor().setText("Lead", false);
    chip->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_EQ(chip->GetText(), "Lead");
    EXPECT_TRUE(chip->IsToggled()) << "Return gives the commit's toggle state";
    EXPECT_FALSE(chip->IsEditingText());

    // The editor refuses what the chip does not allow.
    Click(*chip);
    box->GetEditor().setText("", false);
    box->GetEditor().insertTextAtCaret("a/b");
    EXPECT_EQ(box->GetEditor().getText().toStdString(), "ab");
}

TEST_F(FilterViewFixture, ChildrenArePlacedFromTheHeightAndHoverShowsTheDeleteButton)
{
    auto chip = Chip("", 200, 40);
    chip->SetDeleteOnHoverOnly(true);
    chip->SetIcon(std::make_unique<juce::Component>());
    chip->SetDeleteButton(std::make_unique<Button>("delete", false));
    chip->SetSecondButton(std::make_unique<juce::Component>());
    chip->SetSideButton(std::make_unique<juce::Component>());
    chip->ResizeChildren();
    EXPECT_EQ(chip->GetIcon()->getBounds(), juce::Rectangle<int>(2, 5, 30, 30));
    EXPECT_EQ(chip->GetDeleteButton()->getBounds(), juce::Rectangle<int>(200 - 41, 6, 30, 30));
    EXPECT_EQ(chip->GetSecondButton()->getBounds(), juce::Rectangle<int>(200 - 66 - 10, 5, 30, 30));
    EXPECT_EQ(chip->GetSideButton()->getBounds(), juce::Rectangle<int>(200 - 140, 5, 60, 30));
    EXPECT_FLOAT_EQ(chip->GetTextX(), 35.0f) << "the label starts after the icon";

    EXPECT_FALSE(chip->GetDeleteButton()->isVisible());
    const auto event = MakeMouseEvent(*chip, {5.0f, 5.0f});
    chip->OnGroupMouseEnter(event);
    EXPECT_TRUE(chip->GetDeleteButton()->isVisible());
    EXPECT_TRUE(chip->GetSecondButton()->isVisible());
    chip->OnGroupMouseExit(event);
    EXPECT_FALSE(chip->GetDeleteButton()->isVisible());
    EXPECT_FALSE(chip->GetSecondButton()->isVisible());
}

// ---- Tile attributes ----

TEST_F(FilterViewFixture, OnlyTheItemHeightGivesTheDefaultsAndItsAbsenceIsAnError)
{
    const auto data = Read(R"(<simplefilledcomponent item-h="20"/>)");
    EXPECT_EQ(data.mItemHeight, 20);
    EXPECT_EQ(data.mElementsByRow, 0) << "flow layout";
    EXPECT_EQ(data.mMaxRows, 0) << "no paging";
    EXPECT_EQ(data.mPadding, 0);
    for (const juce::Colour colour : {data.mItemActiveColour, data.mTextColourActive, data.mItemBgColour,
                                      data.mSeparatorColour, data.mTitleTextSelectedColour})
        EXPECT_EQ(colour, NoButtonColour());
    EXPECT_EQ(data.mNotMatching, SimpleFilledComponent::kObscure);
    EXPECT_TRUE(data.mMultipleSelection);
    EXPECT_TRUE(data.mMultipleSelectionUsingCommand);
    EXPECT_TRUE(data.mCloseOnClick);
    EXPECT_EQ(data.mImageType, "png");
    EXPECT_FLOAT_EQ(data.mHighlightAlpha, 0.6f);
    EXPECT_FLOAT_EQ(data.mTitleFontSizeRatio, 1.0f);
    EXPECT_EQ(data.mTitleJustification, 36);

    try
    {
        Read(R"(<simplefilledcomponent padding="4"/>)");
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& inError)
    {
        EXPECT_EQ(inError.GetText(), "Attribute (item-h) required not defined");
        EXPECT_EQ(inError.GetLocation(), "PresetBrowser/SmartFilledComponent");
        EXPECT_EQ(inError.GetLine(), 1438);
    }
}

TEST_F(FilterViewFixture, AttributesReadTheirOwnRules)
{
    shared.GetStringConstants()["ON"] = "1";
    const struct
    {
        std::string mAttributes;
        std::function<bool(const SimpleFilledComponent::SFilledComponentData&)> mCheck;
        const char* mWhat;
    } cases[] = {
        {R"(not-matching="hide")", [](const auto& d) { return d.mNotMatching == 2; }, "hide"},
        {R"(not-matching="show")", [](const auto& d) { return d.mNotMatching == 0; }, "show"},
        {R"(not-matching="dim")", [](const auto& d) { return d.mNotMatching == 1; }, "an unknown word keeps 1"},
        {R"(last-element="1")", [](const auto& d) { return d.mLastElement && d.mLastElementName.empty(); },
         "last element without a name"},
        {R"(last-element-name="More")", [](const auto& d) { return !d.mLastElement && d.mLastElementName.empty(); },
         "the name alone is not read"},
        {R"(last-element="1" last-element-name="More")",
         [](const auto& d) { return d.mLastElement && d.mLastElementName == "More"; }, "both"},
        {R"(nb-char-before-ellipsize="x12")", [](const auto& d) { return d.mCharsBeforeEllipsize == 0; },
         "not a number reads 0"},
        {R"(nb-char-before-ellipsize="12")", [](const auto& d) { return d.mCharsBeforeEllipsize == 12; }, "12"},
        {R"(separator="2-1" cross="0")", [](const auto& d) { return d.mSeparator && !d.mCross; },
         "numbers above 0 are true"},
        {R"(separator="ON" last-element="ON-1")", [](const auto& d) { return d.mSeparator && !d.mLastElement; },
         "numbers after the text constants"},
        {R"(padding="2*3")", [](const auto& d) { return d.mPadding == 6; }, "integer expressions"},
        {R"(text-color-active="FF00FF00")",
         [](const auto& d) { return d.mTextColourActive == juce::Colour(0xFF00FF00u); }, "colours"},
    };
    for (const auto& test : cases)
        EXPECT_TRUE(test.mCheck(Read("<simplefilledcomponent item-h=\"20\" " + test.mAttributes + "/>"))) << test.mWhat;

    // The node's own attribute wins over its style's; the style fills the rest, "item-h" included.
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
        xml_tools::ParseString(R"(<predefined-style title="Chips" item-h="30" padding="3" not-matching="hide"/>)")));
    shared.GetStyles()["Chips"] = documents.back()->GetFirstElement();
    const auto styled = Read(R"(<simplefilledcomponent predefined-style="Chips" padding="5"/>)");
    EXPECT_EQ(styled.mPadding, 5);
    EXPECT_EQ(styled.mItemHeight, 30);
    EXPECT_EQ(styled.mNotMatching, SimpleFilledComponent::kHide);

    auto three = Tile(R"(item-h="20" title-bounds="1,2,3")");
    EXPECT_EQ(three->GetData().mTitleBounds, "1,2,3") << "kept as text";
    EXPECT_TRUE(three->GetTitleBounds().empty()) << "but gives no bounds";
    auto four = Tile(R"(item-h="20" title-bounds="1,2,3,4")");
    EXPECT_EQ(four->GetTitleBounds(), (std::vector<int>{1, 2, 3, 4}));
}

// ---- Tile layout ----

TEST_F(FilterViewFixture, GridColumnsFillTheWidthAndTheHeightFollowsTheRows)
{
    auto grid = Tile(R"(item-h="20" elem-by-row="3" padding="5")", 100);
    grid->SetNames(Names(3), 0, true);
    std::vector<int> xs;
    for (size_t i = 0; i < 3; ++i)
    {
        xs.push_back(grid->GetItems()[i]->getX());
        EXPECT_EQ(grid->GetItems()[i]->getWidth(), 30);
    }
    EXPECT_EQ(xs, (std::vector<int>{0, 35, 70}));

    const struct
    {
        const char* mAttributes;
        int mNames;
        int mHeight;
    } heights[] = {
        {R"(item-h="20" elem-by-row="1" padding="4")", 2, 54},
        {R"(item-h="20" elem-by-row="1" padding="4" bottom-padding="1")", 2, 76},
        {R"(item-h="20" elem-by-row="1" padding="4")", 0, 1},
    };
    for (const auto& test : heights)
    {
        auto tile = Tile(test.mAttributes);
        tile->SetNames(Names(test.mNames), 0, true);
        EXPECT_EQ(tile->getHeight(), test.mHeight) << test.mAttributes << " " << test.mNames;
    }
}

TEST_F(FilterViewFixture, SeparatorsLieBetweenTheRowsOfVisibleItems)
{
    auto grid = Tile(R"(item-h="20" elem-by-row="2" padding="4" separator="1" separator-color="FF808080")", 100);
    grid->SetNames(Names(4), 0, true);
    const auto& separators = grid->GetSeparators();
    ASSERT_EQ(separators.size(), 2u);
    EXPECT_TRUE(separators[0]->isVisible());
    EXPECT_EQ(separators[0]->getBounds(), juce::Rectangle<int>(0, grid->GetItems()[2]->getY() - 2, 100, 2));
    EXPECT_FALSE(separators[1]->isVisible()) << "no row follows the last";
    grid->SetNames(Names(2), 0, true);
    EXPECT_FALSE(separators[0]->isVisible());
}

TEST_F(FilterViewFixture, TitlesOutsideTheItemsFollowTheirItems)
{
    auto grid = Tile(R"(item-h="20" elem-by-row="2" padding="4" display-title-out-of-element="1"
                        title-bounds="2,22,40,12" text-color-active="FFFFFFFF")",
                     100);
    grid->SetNames({"Bass", "Pad", "Lead"}, 0, true);
    for (size_t i = 0; i < 3; ++i)
    {
        const auto* title = grid->GetItemTitle(i);
        ASSERT_NE(title, nullptr) << i;
        const auto& item = *grid->GetItems()[i];
        EXPECT_EQ(title->getName().toStdString(), "Types Filter title " + item.GetText());
        EXPECT_EQ(title->GetText(), item.GetText());
        EXPECT_EQ(title->getBounds(), juce::Rectangle<int>(item.getX() + 2, item.getY() + 22, 40, 12)) << i;
        EXPECT_TRUE(title->isVisible());
    }
    grid->SetNames({"Keys"}, 0, true);
    EXPECT_EQ(grid->GetItemTitle(0)->getName().toStdString(), "Types Filter title Keys") << "renamed with its item";
    EXPECT_FALSE(grid->GetItemTitle(1)->isVisible()) << "a hidden item's title goes too";

    auto untitled = Tile(R"(item-h="20" display-title-out-of-element="1" title-bounds="2,22,40")", 100);
    untitled->SetNames({"Bass"}, 0, true);
    EXPECT_EQ(untitled->GetItemTitle(0), nullptr) << "three bounds give no title";
}

TEST_F(FilterViewFixture, PagesStepByOneLessThanARowAndReportTheirEnds)
{
    auto paged = Tile(R"(item-h="20" elem-by-row="4" max-rows="1")", 200);
    std::vector<std::string> events;
    Listen<void(int)>(*paged, "DisableNext", [&](int inValue) { events.push_back("next " + std::to_string(inValue)); });
    Listen<void(int)>(*paged, "DisablePrevious",
                      [&](int inValue) { events.push_back("previous " + std::to_string(inValue)); });
    paged->SetNames(Names(10), 0, true);
    const auto shown = [&]
    {
        std::vector<int> visible;
        for (size_t i = 0; i < paged->GetItemCount(); ++i)
            if (paged->GetItems()[i]->isVisible())
                visible.push_back(static_cast<int>(i));
        return visible;
    };
    EXPECT_EQ(paged->GetFirstVisibleIndex(), 0);
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3}));

    events.clear();
    for (const int expected : {3, 6, 6})
    {
        CallSlot<void()>(*paged, "ScrollNext");
        EXPECT_EQ(paged->GetFirstVisibleIndex(), expected);
    }
    EXPECT_EQ(shown(), (std::vector<int>{6, 7, 8, 9}));
    EXPECT_EQ(events.back(), "next 1");
    for (const int expected : {3, 0})
    {
        CallSlot<void()>(*paged, "ScrollPrevious");
        EXPECT_EQ(paged->GetFirstVisibleIndex(), expected);
    }
    EXPECT_EQ(events[events.size() - 2], "previous 1");

    CallSlot<void(int)>(*paged, "ShowAll", 1);
    EXPECT_EQ(shown().size(), 10u) << "every row";
    CallSlot<void(int)>(*paged, "ShowAll", 0);
    EXPECT_EQ(shown().size(), 4u);
}

TEST_F(FilterViewFixture, FlowRowsWrapWithoutCuttingAndEmptyNamesTakeNoSpace)
{
    auto flow = Tile(R"(item-h="20" padding="2")", 100);
    flow->SetNames({"A", "", "A much longer name than the tile", "B"}, 0, true);
    const auto& items = flow->GetItems();
    EXPECT_FALSE(items[1]->isVisible());
    EXPECT_EQ(items[0]->getPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(items[2]->getX(), 0) << "a new row";
    EXPECT_GT(items[2]->getWidth(), 100) << "not cut to the tile";
    EXPECT_EQ(items[2]->getY(), 22);
    EXPECT_EQ(flow->GetRowCount(), 3u);

    // A first name wider than the tile leaves no empty row above it.
    flow->SetNames({"A much longer name than the tile", "B"}, 0, true);
    EXPECT_EQ(items[0]->getPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(items[1]->getPosition(), juce::Point<int>(0, 22));
    EXPECT_EQ(flow->GetRowCount(), 2u);
    EXPECT_EQ(flow->getHeight(), 2 * 21 + 3 * 2) << "two rows tall";
}

TEST_F(FilterViewFixture, ItemImagesAreFoundOnceTheyAppearAndNamesMustBeOneComponent)
{
    const auto folder = std::filesystem::temp_directory_path() / ("filter-tile-images-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "tiles");
    Velmora::Testing::AddDiscImage(folder);
    std::filesystem::copy_file(folder / "disc.png", folder / "tiles" / "default.png");
    auto tile = Tile(R"(item-h="20" image-path="tiles/")");

    const std::string fallback = tile->GetImagePathForName("Pad", false, true);
    EXPECT_NE(fallback.find("default.png"), std::string::npos) << fallback;
    EXPECT_EQ(tile->GetImagePathForName("Bass", false, false), "");
    std::filesystem::copy_file(folder / "disc.png", folder / "tiles" / "Bass.png");
    EXPECT_NE(tile->GetImagePathForName("Bass", false, false).find("Bass.png"), std::string::npos)
        << "a missing image is not remembered";
    for (const char* name : {"../disc", "a/../../disc", "..", ""})
        EXPECT_EQ(tile->GetImagePathForName(name, false, true), "") << name;
    std::filesystem::remove_all(folder);
}

// A resized item shows its name's picture, and an item that takes a name without one shows none
// rather than the picture of its earlier name.
TEST_F(FilterViewFixture, AResizedItemLosesThePictureOfItsEarlierName)
{
    const auto folder = std::filesystem::temp_directory_path() / ("filter-tile-pictures-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "tiles");
    Velmora::Testing::AddDiscImage(folder);
    std::filesystem::copy_file(folder / "disc.png", folder / "tiles" / "Bass.png");
    auto tile = Tile(R"(item-h="20" image-path="tiles/" element-resize="1" element-bounds="2,2,16,16")");
    tile->SetNames({"Bass"}, 0, true);
    EditableButton& item = *tile->GetItems()[0];
    EXPECT_NE(item.GetImageAttribute("bg-image").find("Bass.png"), std::string::npos);
    item.SetImageAttribute("bg-image-hover", (folder / "disc.png").string(), false);

    tile->SetNames({"Keys"}, 0, true);
    EXPECT_EQ(item.GetImageAttribute("bg-image"), "");
    EXPECT_EQ(item.GetImageAttribute("bg-image-hover"), "");
    std::filesystem::remove_all(folder);
}

// A resized element is drawn round, with the tile's own outline instead of the item border.
TEST_F(FilterViewFixture, AResizedElementIsRoundAndOutlinedAsTheTile)
{
    const struct
    {
        const char* mTileBorder;
        float mItemBorder;
    } cases[] = {
        {R"(border="1" border-thickness="2")", 2.0f}, {R"(border="1" border-thickness="0.05")", 0.1f}, {"", 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mTileBorder);
        auto tile = Tile(
            std::string(R"(item-h="20" item-border-thickness="5" element-resize="1" element-bounds="2,2,16,16" )") +
            c.mTileBorder);
        tile->SetNames({"Bass", "Keys"}, 0, true);
        for (const auto& item : tile->GetItems())
        {
            EXPECT_EQ(item->getBounds().getWidth(), 16);
            EXPECT_FLOAT_EQ(item->GetRoundedCornersSize(), 200.0f);
            EXPECT_FLOAT_EQ(item->GetBorderPart().GetThickness(), c.mItemBorder);
        }
    }
}

// ---- Tile selection ----

namespace {

class PartlyKnownTile : public SimpleFilledComponent
{
public:
    using SimpleFilledComponent::SimpleFilledComponent;
    bool IsNameKnown(const std::string& inName) const override { return inName != "Unknown"; }
};

} // namespace

TEST_F(FilterViewFixture, ObscuredNamesAreDimmedAndDisabledUnlessSelected)
{
    PartlyKnownTile tile("Tile", Read(R"(<simplefilledcomponent item-h="20"/>)"));
    tile.setBounds(0, 0, 300, 20);
    tile.SetTextColour(juce::Colour(0xFFFFFFFFu));
    tile.SetNames({"Known", "Unknown"}, 0, true);
    const auto& items = tile.GetItems();
    EXPECT_EQ(items[1]->ADrawable::GetTextColour().getAlpha(), 0x66);
    EXPECT_FALSE(items[1]->isEnabled());
    EXPECT_EQ(items[0]->ADrawable::GetTextColour().getAlpha(), 0xFF);
    EXPECT_TRUE(items[0]->isEnabled());

    tile.SetSelectedNames({"Unknown"}, false);
    tile.RefreshItem(1);
    EXPECT_TRUE(items[1]->isEnabled()) << "a selected name stays usable";
}

TEST_F(FilterViewFixture, ThePlaceholderIsNeverSelectedAndAddingANameKeepsNoDuplicate)
{
    auto tile = Tile(R"(item-h="20")", 300);
    std::vector<std::pair<std::string, int>> changes;
    Listen<void(const std::string&, int)>(*tile, "AddOrRemoveNames",
                                          [&](const std::string& inName, int inState)
                                          { changes.emplace_back(inName, inState); });
    tile->SetNames({"Warm", " + "}, 0, true);
    EXPECT_TRUE(tile->GetItems()[1]->IsEditable()) << "the placeholder is typed into";
    EXPECT_FALSE(tile->GetItems()[0]->IsEditable());
    tile->SetSelectedNames({"Warm", " + "}, false);
    EXPECT_EQ(tile->GetSelectedNames(), (std::vector<std::string>{"Warm"}));
    tile->SelectName(1, " + ", false, true);
    EXPECT_TRUE(changes.empty());

    // The user typed "Dark" into the placeholder, then "Warm" into the next one.
    tile->GetItems()[1]->SetText("Dark");
    tile->AddName("Dark");
    EXPECT_EQ(tile->GetAllNames(), (std::vector<std::string>{"Warm", "Dark", " + "}));
    tile->GetItems()[2]->SetText("Warm");
    tile->AddName("Warm");
    EXPECT_EQ(tile->GetAllNames(), (std::vector<std::string>{"Warm", "Dark", " + "})) << "no duplicate";
    EXPECT_EQ(changes, (std::vector<std::pair<std::string, int>>{{"Dark", 1}, {"Warm", 1}}));
}

TEST_F(FilterViewFixture, SlotsFillSelectAndRecolourTheItems)
{
    auto tile = Tile(R"(item-h="20")", 300);
    std::vector<int> empty;
    Listen<void(int)>(*tile, "IsEmpty", [&](int inValue) { empty.push_back(inValue); });
    std::vector<std::string> clicked;
    Listen<void(const std::string&)>(*tile, "ElementClickedString",
                                     [&](const std::string& inName) { clicked.push_back(inName); });
    CallSlot<void(const std::string&)>(*tile, "FillWithNames", std::string("Bass,Pad"));
    EXPECT_EQ(tile->GetSelectedNames(), (std::vector<std::string>{"Bass", "Pad"})) << "every name shown is selected";
    CallSlot<void()>(*tile, "ClearSelection");
    EXPECT_TRUE(tile->GetSelectedNames().empty());
    CallSlot<void(const std::string&)>(*tile, "FillWithNames", std::string(""));
    EXPECT_EQ(empty, (std::vector<int>{0, 1}));

    CallSlot<void(const std::string&)>(*tile, "FillWithNames", std::string("Bass"));
    CallSlot<void(const std::string&)>(*tile, "SetTextColorActive", std::string("FF00FF00"));
    EXPECT_EQ(tile->GetItems()[0]->GetTextColour(true), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(tile->GetItems()[0]->ADrawable::GetTextColour(), juce::Colour(0xFF00FF00u)) << "selected: shown now";
    CallSlot<void(const std::string&)>(*tile, "SetTextColorActive", std::string("green"));
    EXPECT_EQ(tile->GetItems()[0]->GetTextColour(true), NoButtonColour());

    tile->SetSelectedNames({}, false);
    Click(*tile->GetItems()[0]);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Bass"}));
    EXPECT_EQ(tile->GetSelectedNames(), (std::vector<std::string>{"Bass"}));
}

TEST_F(FilterViewFixture, ABorderedTileGivesItsItemsBorderColours)
{
    struct Case
    {
        const char* mAttributes;
        juce::Colour mActive;
        juce::Colour mHover;
    };
    const Case cases[] = {
        {"", NoButtonColour(), juce::Colour()}, // no border: no hover border is applied
        {R"(border="1" border-thickness="2")", juce::Colour(0xFF00FF00u), juce::Colour(0x8000FF00u)},
        {R"(border="1" border-thickness="2" border-color-active="FFFF0000")", juce::Colour(0xFFFF0000u),
         juce::Colour(0x80FF0000u)},
        {R"(border="1" border-thickness="2" border-hover-color="FF0000FF")", juce::Colour(0xFF00FF00u),
         juce::Colour(0xFF0000FFu)},
    };
    for (const Case& check : cases)
    {
        auto tile =
            Tile(std::string(R"(item-h="20" text-color-active="FF00FF00" highlight-alpha="0.5" )") + check.mAttributes);
        CallSlot<void(const std::string&)>(*tile, "FillWithNames", std::string("Bass"));
        EditableButton& item = *tile->GetItems()[0];
        EXPECT_EQ(item.GetBorderColour(true), check.mActive) << check.mAttributes;
        item.SetToggled(false);
        EXPECT_EQ(item.GetHoverDrawable().GetBorderPart().GetColour(), check.mHover) << check.mAttributes;
    }

    // A new active text colour becomes the border colour of a bordered tile without its own one.
    auto tile = Tile(R"(item-h="20" border="1" border-thickness="2" highlight-alpha="0.5")");
    CallSlot<void(const std::string&)>(*tile, "FillWithNames", std::string("Bass"));
    CallSlot<void(const std::string&)>(*tile, "SetTextColorActive", std::string("FF0000FF"));
    EXPECT_EQ(tile->GetItems()[0]->GetBorderColour(true), juce::Colour(0xFF0000FFu));
}

TEST_F(FilterViewFixture, ArrowKeysSkipHiddenAndDisabledItems)
{
    PartlyKnownTile tile("Tile", Read(R"(<simplefilledcomponent item-h="20"/>)"));
    tile.setBounds(0, 0, 300, 20);
    tile.SetNames({"A", "Unknown", "B", "C"}, 0, true);
    tile.GetItems()[2]->setVisible(false);
    tile.MoveKeyboardFocus(true);
    EXPECT_EQ(tile.GetKeyboardIndex(), 3u) << "past the disabled and the hidden item";
    tile.MoveKeyboardFocus(true);
    EXPECT_EQ(tile.GetKeyboardIndex(), 3u) << "the last item stays";
    EXPECT_TRUE(tile.keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_EQ(tile.GetKeyboardIndex(), 0u);

    EXPECT_TRUE(tile.keyPressed(juce::KeyPress(juce::KeyPress::endKey)));
    EXPECT_EQ(tile.GetKeyboardIndex(), 3u);
    EXPECT_TRUE(tile.keyPressed(juce::KeyPress(juce::KeyPress::homeKey)));
    EXPECT_EQ(tile.GetKeyboardIndex(), 0u);
    tile.SetKeyboardIndex(2);
    EXPECT_TRUE(tile.keyPressed(juce::KeyPress(juce::KeyPress::tabKey))) << "Tab from an item pulls focus back";
    EXPECT_EQ(tile.GetKeyboardIndex(), 0u);
    // "FocusFirstButton" goes to the first shown item, wherever the keys were.
    tile.SetKeyboardIndex(3);
    CallSlot<void(int)>(tile, "FocusFirstButton", 7);
    EXPECT_EQ(tile.GetKeyboardIndex(), 0u);

    EXPECT_EQ(tile.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::button);
    tile.SetArrowKeyNavigation(false);
    EXPECT_EQ(tile.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::ignored)
        << "screen readers then reach the items one by one";
    EXPECT_FALSE(tile.keyPressed(juce::KeyPress(juce::KeyPress::homeKey)));
}

TEST_F(FilterViewFixture, WithoutArrowKeysTheItemsJoinTheTilesLayerRightAfterIt)
{
    DeclarativeUI::AccessibilityLayer layer(nullptr, "Browser", DeclarativeUI::LayerDescription{});
    DeclarativeUI::SmartComponent before("Before");
    DeclarativeUI::SmartComponent after("After");
    PartlyKnownTile tile("Tile", Read(R"(<simplefilledcomponent item-h="20"/>)"));
    tile.setBounds(0, 0, 300, 20);
    ASSERT_TRUE(layer.AddComponent(&before, 0));
    ASSERT_TRUE(layer.AddComponent(&tile, 1));
    ASSERT_TRUE(layer.AddComponent(&after, 2));
    const auto listed = [&layer]
    {
        std::vector<std::string> names;
        for (const auto* member : layer.GetComponents())
            names.push_back(member->getName().toStdString());
        return names;
    };

    tile.SetNames({"A", "B"}, 0, true);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Before", "Tile", "After"})) << "arrow keys reach the items";

    tile.SetArrowKeyNavigation(false);
    tile.SetNames({"A", "B"}, 0, true);
    tile.SetNames({"B", "A", "C"}, 0, true);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Before", "Tile", "Tile filters button 0", "Tile filters button 1",
                                                  "Tile filters button 2", "After"}))
        << "in item order, each once";
    EXPECT_EQ(tile.GetItems()[2]->GetAccessibilityLayer(), &layer);
    EXPECT_EQ(layer.IndexOfMember(tile.GetItems()[1].get()), 3);
    EXPECT_FALSE(layer.InsertMember(&before, 0)) << "a member is not inserted twice";
    EXPECT_FALSE(layer.InsertMember(nullptr, 0));
    EXPECT_EQ(layer.IndexOfMember(nullptr), -1);
}

TEST_F(FilterViewFixture, EmptyingATileWhoseItemsAreLayerMembersTabsOutOfEachItem)
{
    // Counts the Tab steps asked of it and finds no further member.
    struct StepCounter : Velmora::Testing::NeutralAccessibilityLayer
    {
        DeclarativeUI::SmartComponent* StepToNext(bool) override
        {
            ++steps;
            return nullptr;
        }
        size_t GetMemberCount() const override { return members.size(); }
        int IndexOfMember(const DeclarativeUI::SmartComponent* inMember) const override
        {
            const auto found = std::find(members.begin(), members.end(), inMember);
            return found == members.end() ? -1 : static_cast<int>(found - members.begin());
        }
        bool InsertMember(DeclarativeUI::SmartComponent* inMember, int inIndex) override
        {
            members.insert(members.begin() + inIndex, inMember);
            inMember->SetAccessibilityLayer(this);
            return true;
        }
        std::vector<DeclarativeUI::SmartComponent*> members;
        int steps = 0;
    } layer;
    PartlyKnownTile tile("Tile", Read(R"(<simplefilledcomponent item-h="20"/>)"));
    tile.setBounds(0, 0, 300, 20);
    tile.SetArrowKeyNavigation(false);
    layer.members.push_back(&tile);
    tile.SetAccessibilityLayer(&layer);
    tile.SetNames({"A", "B", "C"}, 0, true);
    ASSERT_EQ(layer.members.size(), 4u);
    tile.SetNames({"A"}, 0, true);
    EXPECT_EQ(layer.steps, 0) << "items left behind keep the focus where it is";
    tile.SetNames({}, 0, true);
    EXPECT_EQ(layer.steps, 1) << "the one shown item hands the focus on";
    tile.SetAccessibilityLayer(nullptr);
    for (auto* member : layer.members)
        member->SetAccessibilityLayer(nullptr);
}

TEST_F(FilterViewFixture, TheSharedPopupsAreFoundOnceTheGuiIsBuiltAndMayBeAbsent)
{
    const auto tile = Tile(R"(item-h="20")");
    EXPECT_EQ(tile->GetMessagePopup(), nullptr) << "a GUI without popups keeps working";
    EXPECT_EQ(tile->GetTextInputPopup(), nullptr);

    MessagePopup message("MessagePopup");
    TextInputPopup input("TextInputPopup");
    DeclarativeUI::SmartComponent plain("plain");
    auto& components = shared.GetComponents();
    components["MessagePopup"] = &message;
    components["TextInputPopup"] = &input;
    const auto found = Tile(R"(item-h="20")");
    EXPECT_EQ(found->GetMessagePopup(), &message);
    EXPECT_EQ(found->GetTextInputPopup(), &input);

    components["TextInputPopup"] = &plain;
    EXPECT_EQ(Tile(R"(item-h="20")")->GetTextInputPopup(), nullptr) << "another type is not the text input";
    components["MessagePopup"] = &plain;
    EXPECT_EQ(Velmora::Testing::ThrownText([this] { Tile(R"(item-h="20")"); }),
              "Mandatory component MessagePopup has wrong type.");
    components.erase("MessagePopup");
    components.erase("TextInputPopup");
}

TEST_F(FilterViewFixture, TheControllersHighlightMovesFromItemToItem)
{
    SmartFilledView tile("Tile", Read(R"(<simplefilledcomponent item-h="20"/>)"));
    tile.setBounds(0, 0, 300, 20);
    tile.SetItems({"A", "B", "C"}, false, true);
    EXPECT_FALSE(tile.IsHighlightActive());
    for (const int index : {1, 2, 7, -1})
        tile.HighlightTile(index);
    EXPECT_TRUE(tile.IsHighlightActive());
    EXPECT_EQ(tile.GetHighlightedIndex(), 2) << "indices outside the items are ignored";
    tile.ClearHighlight();
    EXPECT_FALSE(tile.IsHighlightActive());
    EXPECT_EQ(tile.GetTileCount(), 3);
}

TEST_F(FilterViewFixture, APreviewTileLeavesTheSelectionAlone)
{
    auto tile = Tile(R"(item-h="20" preview-panel="1")", 300);
    tile->SetNames({"Bass", "Pad"}, 0, true);
    Click(*tile->GetItems()[0]);
    EXPECT_FALSE(tile->GetItems()[0]->IsToggled());
    EXPECT_TRUE(tile->GetSelectedNames().empty());
}

// ---- Search bar ----

TEST_F(FilterViewFixture, TheSearchIsPublishedOnceAfterAPauseAndTheFieldRefusesOtherCharacters)
{
    auto bar = Make<SmartSearchBar>(R"(<smartsearchbar refresh-delay="250"/>)", 200, 24);
    EXPECT_EQ(bar->GetRefreshDelay(), 250);
    std::vector<std::string> events;
    Listen<void(int)>(*bar, "IsEmpty", [&](int inValue) { events.push_back("IsEmpty " + std::to_string(inValue)); });
    Listen<void()>(*bar, "SearchChanged", [&] { events.push_back("SearchChanged"); });
    Listen<void(const std::string&)>(*bar, "SearchChangedString",
                                     [&](const std::string& inText) { events.push_back("String " + inText); });

    for (const char* key : {"p", "a", "d"})
        bar->GetEditor().insertTextAtCaret(key);
    Velmora::Testing::RunPostedMessages();
    EXPECT_EQ(events, (std::vector<std::string>{"IsEmpty 0", "IsEmpty 0", "IsEmpty 0"}));
    EXPECT_TRUE(bar->isTimerRunning(SmartSearchBar::kRefreshTimer));
    bar->timerCallback(SmartSearchBar::kRefreshTimer);
    EXPECT_FALSE(bar->isTimerRunning(SmartSearchBar::kRefreshTimer));
    EXPECT_EQ(events, (std::vector<std::string>{"IsEmpty 0", "IsEmpty 0", "IsEmpty 0", "SearchChanged", "String pad"}));

    events.clear();
    CallSlot<void()>(*bar, "ClearSearchBar");
    Velmora::Testing::RunPostedMessages();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "IsEmpty 1");
    EXPECT_TRUE(bar->isTimerRunning(SmartSearchBar::kRefreshTimer));
    bar->timerCallback(SmartSearchBar::kRefreshTimer);
    EXPECT_EQ(events.back(), "String ") << "the cleared search is published too";

    bar->GetEditor().insertTextAtCaret("a/b,c" + std::string(40, 'x'));
    const std::string kept = bar->GetShownText();
    EXPECT_EQ(kept.size(), 32u);
    EXPECT_EQ(kept.substr(0, 4), "abcx") << "\"/\" and \",\" are refused";
    Velmora::Testing::RunPostedMessages();
    bar->stopTimer(SmartSearchBar::kRefreshTimer);
}

// Without "immediate-text-update" the typed text becomes the field's at Return: only then is it searched.
TEST_F(FilterViewFixture, AFieldThatTakesTheTextAtReturnSearchesOnlyThen)
{
    auto bar = Make<SmartSearchBar>(R"(<smartsearchbar immediate-text-update="0"/>)", 200, 24);
    std::vector<std::string> events;
    Listen<void(int)>(*bar, "IsEmpty", [&](int inValue) { events.push_back("IsEmpty " + std::to_string(inValue)); });
    Listen<void(const std::string&)>(*bar, "SearchChangedString",
                                     [&](const std::string& inText) { events.push_back("String " + inText); });

    for (const char* key : {"p", "a", "d"})
    {
        bar->GetEditor().insertTextAtCaret(key);
        Velmora::Testing::RunPostedMessages();
    }
    EXPECT_TRUE(events.empty()) << events.front();
    EXPECT_FALSE(bar->isTimerRunning(SmartSearchBar::kRefreshTimer));

    bar->textEditorReturnKeyPressed(bar->GetEditor());
    EXPECT_EQ(events, std::vector<std::string>{"IsEmpty 0"});
    ASSERT_TRUE(bar->isTimerRunning(SmartSearchBar::kRefreshTimer));
    bar->timerCallback(SmartSearchBar::kRefreshTimer);
    EXPECT_EQ(events, (std::vector<std::string>{"IsEmpty 0", "String pad"}));
    bar->stopTimer(SmartSearchBar::kReturnTimer);
}

TEST_F(FilterViewFixture, TheLargestRefreshDelayStillArmsTheReturnTimer)
{
    // The attribute's maximum leaves no room for the 5 ms that Return waits beyond the delay.
    auto bar = Make<SmartSearchBar>(R"(<smartsearchbar refresh-delay="2147483647"/>)", 200, 24);
    ASSERT_EQ(bar->GetRefreshDelay(), std::numeric_limits<int>::max());
    bar->textEditorReturnKeyPressed(bar->GetEditor());
    EXPECT_TRUE(bar->isTimerRunning(SmartSearchBar::kReturnTimer));
    EXPECT_EQ(bar->getTimerInterval(SmartSearchBar::kReturnTimer), std::numeric_limits<int>::max());
    bar->stopTimer(SmartSearchBar::kReturnTimer);
}

TEST_F(FilterViewFixture, TheBrowsersSearchWidgetsNeedItsController)
{
    for (const char* xml : {"<smartsearchbarpresetbrowser/>", "<search-result-dialog/>"})
    {
        try
        {
            Make(xml);
            ADD_FAILURE() << xml << " was built without a browser controller";
        }
        catch (const std::runtime_error& inError)
        {
            EXPECT_STREQ(inError.what(), "The preset Browser Controller hasn't been created yet") << xml;
        }
    }
}

TEST_F(FilterViewFixture, TypingIntoThePlusChipAddsAndSelectsTheName)
{
    auto tile = Make<EditableSmartFilledComponent>(
        R"(<editablesmartfilledcomponent item-h="20" edit-width="80" edit-text-color="FFFF0000"/>)", 300, 20);
    tile->InitAfterAllGUILoaded(shared);
    tile->SetNames({"Warm", " + "}, 0, true);
    EditableButton& plus = *tile->GetItems()[1];
    const auto type = [&](const std::string& inText)
    {
        Click(plus);
        ASSERT_NE(plus.GetEditorBox(), nullptr);
        plus.GetEditorBox()->GetEditor().setText(juce::String::fromUTF8(inText.c_str()), false);
    };

    type("Dark");
    EXPECT_EQ(plus.getWidth(), 80) << "the chip widens while typed into";
    EXPECT_EQ(plus.ADrawable::GetTextColour(), juce::Colour(0xFFFF0000u));
    plus.textEditorReturnKeyPressed(plus.GetEditorBox()->GetEditor());
    EXPECT_EQ(tile->GetAllNames(), (std::vector<std::string>{"Warm", "Dark", " + "}));
    EXPECT_EQ(tile->GetSelectedNames(), (std::vector<std::string>{"Dark"}));

    EditableButton& next = *tile->GetItems()[2];
    Click(next);
    next.GetEditorBox()->GetEditor().setText("", false);
    next.textEditorReturnKeyPressed(next.GetEditorBox()->GetEditor());
    EXPECT_EQ(next.GetText(), " + ") << "an empty commit gives the placeholder back";
    EXPECT_EQ(next.getWidth(), 2 * next.getHeight()) << "no longer the edit width: the flow's narrowest chip";
    EXPECT_EQ(tile->GetAllNames(), (std::vector<std::string>{"Warm", "Dark", " + "}));
}

// Typed on the keyboard into the " + " chip of a tile in a window: Return commits once; a second
// Return that comes before the first was handled (a bounce, a held key) leaves the new name's chip
// as it is. A click elsewhere commits what was typed too, and Escape drops it.
TEST_F(FilterViewFixture, ThePlusChipTakesTheKeyboardAndCommitsOnce)
{
    Velmora::Testing::DesktopLock desktopLock;
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    auto tile = Make<EditableSmartFilledComponent>(
        R"(<editablesmartfilledcomponent item-h="20" edit-width="80" edit-text-color="FFFF0000"/>)", 300, 20);
    tile->InitAfterAllGUILoaded(shared);
    juce::TextEditor elsewhere;
    juce::Component window;
    window.setSize(300, 60);
    window.addAndMakeVisible(*tile);
    elsewhere.setBounds(0, 30, 100, 20);
    window.addAndMakeVisible(elsewhere);
    window.addToDesktop(0);
    window.setVisible(true);
    const auto keys = [&](const std::vector<juce::KeyPress>& inKeys)
    {
        for (const juce::KeyPress& key : inKeys)
            window.getPeer()->handleKeyPress(key);
        Velmora::Testing::PumpFor(std::chrono::milliseconds(50));
    };
    const auto typed = [](const std::string& inText)
    {
        std::vector<juce::KeyPress> presses;
        for (const char c : inText)
            presses.emplace_back(c, juce::ModifierKeys{}, static_cast<juce::juce_wchar>(c));
        return presses;
    };
    const juce::KeyPress enter(juce::KeyPress::returnKey);
    using Names = std::vector<std::string>;
    tile->SetNames({"Warm", " + "}, 0, true);

    Click(*tile->GetItems()[1]);
    ASSERT_TRUE(tile->GetItems()[1]->GetEditorBox()->EditorHasFocus());
    std::vector<juce::KeyPress> presses = typed("Dark");
    presses.push_back(enter);
    presses.push_back(enter);
    keys(presses);
    EXPECT_EQ(tile->GetAllNames(), (Names{"Warm", "Dark", " + "}));
    EXPECT_EQ(tile->GetItems()[1]->GetDisplayedText(), "Dark");

    Click(*tile->GetItems()[2]);
    keys(typed("Soft"));
    elsewhere.grabKeyboardFocus();
    Velmora::Testing::PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(tile->GetAllNames(), (Names{"Warm", "Dark", "Soft", " + "})) << "a click elsewhere commits";

    Click(*tile->GetItems()[3]);
    presses = typed("Gone");
    presses.emplace_back(juce::KeyPress::escapeKey);
    keys(presses);
    EXPECT_EQ(tile->GetAllNames(), (Names{"Warm", "Dark", "Soft", " + "}));
    EXPECT_EQ(tile->GetItems()[3]->GetDisplayedText(), " + ");
    EXPECT_FALSE(tile->GetItems()[3]->IsToggled());
    window.removeFromDesktop();
}

// ---- Active-filter strip ----

TEST_F(FilterViewFixture, TheActiveFilterStripHidesALoneLastElementAndGivesEachChipADeleteCross)
{
    auto strip = Make<ActiveFiltersComponent>(
        R"(<activefilterscomponent item-h="20" cross="1" last-element="1" last-element-name="Clear all"/>)", 300, 20);
    strip->InitAfterAllGUILoaded(shared);
    int lastClicks = 0;
    Listen<void()>(*strip, "LastAdditionalElementClicked", [&] { ++lastClicks; });

    strip->SetItems({}, false, true);
    ASSERT_EQ(strip->GetItemCount(), 1u);
    EXPECT_FALSE(strip->GetItems()[0]->isVisible()) << "nothing to clear";

    strip->SetItems({"Bass", "Pad"}, false, true);
    const auto& chips = strip->GetItems();
    ASSERT_EQ(strip->GetItemCount(), 3u);
    EXPECT_TRUE(chips[2]->isVisible());
    EXPECT_EQ(chips[2]->GetText(), "Clear all");
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(chips[i]->IsToggled()) << "chips are not toggles";
        ASSERT_NE(chips[i]->GetDeleteButton(), nullptr);
        EXPECT_EQ(chips[i]->GetDeleteButton()->getName(), chips[i]->getName() + " delete");
    }
    EXPECT_EQ(chips[2]->GetDeleteButton(), nullptr) << "the last element has no cross";
    EXPECT_FLOAT_EQ(chips[0]->GetTextX(), -24.0f) << "a chip's label keeps clear of its cross";
    EXPECT_FLOAT_EQ(chips[2]->GetTextX(), 0.0f);
    EXPECT_EQ(strip->GetSelectedNames(), (std::vector<std::string>{})) << "untoggled chips select nothing";
    EXPECT_TRUE(strip->IsNameSelected("Bass"));

    Click(*chips[2]);
    EXPECT_EQ(lastClicks, 1);
    EXPECT_EQ(strip->GetItemCount(), 3u) << "the last element removes nothing";

    strip->SetItems({"Bass"}, false, true);
    ASSERT_EQ(strip->GetItemCount(), 2u);
    EXPECT_EQ(chips[1]->GetText(), "Clear all");
    EXPECT_FLOAT_EQ(chips[1]->GetTextX(), 0.0f) << "the chip that became the last element has no cross to clear";
}

TEST_F(FilterViewFixture, AHighlightedItemIsScrolledIntoItsZoomableContainersView)
{
    auto tileOwned = std::make_unique<SimpleFilledComponent>(
        "Long", Read(R"(<simplefilledcomponent item-h="20" elem-by-row="1"/>)"));
    auto* tile = tileOwned.get();
    tile->setBounds(0, 0, 100, 20);
    tile->SetBuilt(true);
    tile->SetNames(Names(20), 0, true);
    ASSERT_GT(tile->getHeight(), 300);
    JuceVelmoraLib::ZoomableComponent container("Zoom", "Long", false, false, false, false);
    container.setBounds(0, 0, 100, 60);
    container.addAndMakeVisible(tile);
    container.AddSmartChild(std::move(tileOwned));
    container.InitAfterBuild();
    tile->ScrollToItem(19);
    EXPECT_EQ(container.GetViewport().getViewPositionY(), 0) << "no container before the GUI is built";
    tile->InitAfterAllGUILoaded(shared);
    ASSERT_EQ(tile->GetZoomableContainer(), &container);
    tile->HighlightItem(19);
    EXPECT_GT(container.GetViewport().getViewPositionY(), 0) << "the last row comes into view";
    tile->ScrollToItem(-1);
    tile->ScrollToItem(20);
}

TEST_F(FilterViewFixture, TheTilesDrawablesBecomeTemplatesCopiedIntoEveryItem)
{
    SimpleFilledComponent tile("Templated",
                               Read(R"(<simplefilledcomponent item-h="20" elem-by-row="3" padding="5"/>)"));
    tile.setBounds(0, 0, 100, 20);
    tile.AddExtraDrawable(std::make_unique<JuceVelmoraLib::ADrawable>());
    tile.InitAfterBuild();
    EXPECT_TRUE(tile.GetExtraDrawables().empty()) << "the tile keeps none itself";
    ASSERT_EQ(tile.GetDrawableTemplates().size(), 1u);
    tile.SetBuilt(true);
    tile.SetNames({"Bass", "Pad"}, 0, true);
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& drawables = tile.GetItems()[i]->GetExtraDrawables();
        ASSERT_EQ(drawables.size(), 1u) << i;
        EXPECT_NE(drawables[0].get(), tile.GetDrawableTemplates()[0].get()) << "each item has its own copy";
    }
    const juce::Rectangle<float> cell = tile.GetDrawableTemplates()[0]->GetPixelBounds();
    EXPECT_NEAR(cell.getWidth(), 30.0f, 1e-4f) << "one cell: (100 - 2 x 5) / 3 wide";
    EXPECT_FLOAT_EQ(cell.getHeight(), 20.0f) << "an item high";
    EXPECT_EQ(cell.getPosition(), juce::Point<float>());
}

TEST_F(FilterViewFixture, TheActiveFiltersAreDescribedByTheirDistinctSortedNames)
{
    EXPECT_EQ(DescribeActiveFilters(nullptr), "Currently no active filters.");
    auto strip = Make<ActiveFiltersComponent>(R"(<activefilterscomponent item-h="20"/>)", 300, 20);
    strip->SetItems({}, false, true);
    EXPECT_EQ(DescribeActiveFilters(strip.get()), "Currently no active filters.");
    strip->SetItems({"Pad", "Bass", "Pad", " + "}, false, true);
    EXPECT_EQ(DescribeActiveFilters(strip.get()), "Currently 2 Active filters : Bass, Pad, ");
}

// The cross is an icon glyph: it is drawn in the skin's glyph font, not in the chip's text font.
TEST_F(FilterViewFixture, AChipsCrossUsesTheGlyphFont)
{
    const std::filesystem::path serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    if (!std::filesystem::exists(serif))
        GTEST_SKIP() << "fonts-dejavu-core is missing";
    Velmora::Testing::TempFolder resources{"chip-cross-font"};
    std::filesystem::create_directories(resources / "fonts");
    std::filesystem::copy_file(serif, resources / "fonts" / "Velmora.ttf");
    Resources::GetInstance().AddNewResourcesPath(resources.Path().string());
    CSingleton<AFont>::DestroyInstance();
    auto strip = Make<ActiveFiltersComponent>(R"(<activefilterscomponent item-h="20" cross="1"/>)", 300, 20);
    strip->InitAfterAllGUILoaded(shared);
    strip->SetItems({"Bass"}, false, true);
    ASSERT_EQ(strip->GetItemCount(), 1u);
    const Button* cross = strip->GetItems()[0]->GetDeleteButton();
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->GetTextPart().GetFont().getTypefaceName().toStdString(), "DejaVu Serif");
    strip.reset();
    CSingleton<AFont>::DestroyInstance();
}

// ---- Pictures ----

TEST_F(FilterViewFixture, GridTileOverAnActiveFilterStripPicture)
{
    auto strip = Make<ActiveFiltersComponent>(
        R"(<activefilterscomponent item-h="18" padding="3" text-color="FFDDDDDD" title-text-color="FFFFFFFF"
                                   item-bg-color="FF3A3A48" rounded-corners="15" item-rounded-corners-size="6"
                                   cross="1" last-element="1" last-element-name="Clear"/>)",
        240, 24);
    auto tile = std::make_unique<PartlyKnownTile>(
        "Grid", Read(R"(<simplefilledcomponent item-h="20" elem-by-row="3" padding="4" item-bg-color="FF2A2A30"
                                             item-active-color="FF4060C0" text-color-active="FFFFFFFF"
                                             item-disable-color="60000000"/>)"));
    tile->SetTextColour(juce::Colour(0xFFDDDDDDu));
    tile->setBounds(0, 30, 240, 20);
    tile->SetBuilt(true);
    strip->InitAfterAllGUILoaded(shared);
    strip->SetItems({"Bass", "Pad"}, false, true);
    tile->SetNames({"Bass", "Unknown", "Lead", "Pad", "Keys", "Pluck"}, 0, true);
    tile->SetSelectedNames({"Bass", "Pad"}, false);
    for (size_t i = 0; i < tile->GetItemCount(); ++i)
        tile->RefreshItem(i);
    tile->GetItems()[4]->setEnabled(false);

    Velmora::Testing::PaintedComponent panel(
        240, 82, [](juce::Graphics& ioGraphics) { ioGraphics.fillAll(juce::Colour(0xFF18181Cu)); });
    panel.addAndMakeVisible(*strip);
    panel.addAndMakeVisible(*tile);
    EXPECT_TRUE(Velmora::Testing::ComponentMatchesReferencePicture(panel, "filter-tile-grid-and-strip"));
}

// ---- A tile bound to its filter controller ----

namespace {

class BrowserWithTile : public JuceVelmoraLib::Testing::FakeBrowserView
{
public:
    ISmartFilledView* FindFilterView(const std::string& inName) override
    {
        if (inName == "Active Filters")
            return mStrip;
        if (inName == "List Subtypes Filter" && mSubtypes != nullptr)
            return mSubtypes;
        return inName == "Grid Types Filter" ? mTile : FakeBrowserView::FindFilterView(inName);
    }
    SmartFilledComponent* mTile = nullptr;
    SmartFilledComponent* mSubtypes = nullptr;
    ActiveFiltersComponent* mStrip = nullptr;
};

using BoundFilterTile = JuceVelmoraLib::Testing::FilterFixture;
using Names = std::vector<std::string>;

} // namespace

TEST_F(BoundFilterTile, TheTileShowsItsControllersNamesAndSelectsThroughIt)
{
    StartUp();
    SimpleFilledComponent::SFilledComponentData data;
    data.mItemHeight = 20;
    data.mElementsByRow = 3;
    SmartFilledComponent tile("Grid Types Filter", data);
    tile.setBounds(0, 0, 300, 20);
    EXPECT_EQ(tile.GetSelectedNames(), Names{}) << "without a controller: the plain tile";
    BrowserWithTile browser;
    browser.Add("Grid Packs Filter");
    browser.mTile = &tile;
    mController.setBrowserComponent(&browser);
    ASSERT_EQ(tile.GetController(), &mController.mTypesFilter);
    EXPECT_EQ(tile.GetAllNames(), (Names{"Bass", "Keys", "Pad"}));
    ASSERT_EQ(tile.GetItemCount(), 3u);
    EXPECT_EQ(tile.GetItems()[2]->GetText(), "Pad");

    const int refreshes = mController.mRefreshes;
    Click(*tile.GetItems()[0]);
    EXPECT_EQ(mController.mTypesFilter.GetSelection(), (std::set<std::string>{"Bass"}));
    EXPECT_EQ(tile.GetSelectedNames(), Names{"Bass"});
    EXPECT_TRUE(tile.GetItems()[0]->IsToggled());
    EXPECT_GT(mController.mRefreshes, refreshes) << "the browser filters again";
    EXPECT_EQ(browser.mClicks.size(), 1u);

    Click(*tile.GetItems()[0]);
    EXPECT_TRUE(mController.mTypesFilter.GetSelection().empty()) << "a second click deselects";
    EXPECT_FALSE(tile.GetItems()[0]->IsToggled());
    mController.mTypesFilter.ClearViews();
}

// Clearing, the keyboard highlight and a typed name of a bound tile all go through its controller.
TEST_F(BoundFilterTile, ClearingHighlightingAndAddingANameGoThroughTheController)
{
    StartUp();
    SimpleFilledComponent::SFilledComponentData data;
    data.mItemHeight = 20;
    data.mElementsByRow = 3;
    data.mItemBgColour = juce::Colour(0xFF202020u);
    SmartFilledComponent tile("Grid Types Filter", data);
    tile.setBounds(0, 0, 300, 20);
    BrowserWithTile browser;
    browser.Add("Grid Packs Filter");
    browser.mTile = &tile;
    mController.setBrowserComponent(&browser);
    ASSERT_EQ(tile.GetItemCount(), 3u);

    Click(*tile.GetItems()[0]);
    ASSERT_EQ(mController.mTypesFilter.GetSelection(), (std::set<std::string>{"Bass"}));
    const int refreshes = mController.mRefreshes;
    tile.ClearSelection(true);
    EXPECT_TRUE(mController.mTypesFilter.GetSelection().empty());
    EXPECT_FALSE(tile.GetItems()[0]->IsToggled());
    EXPECT_GT(mController.mRefreshes, refreshes) << "the browser filters again";

    mController.mTypesFilter.SetHighlightedIndex(1);
    for (size_t i = 0; i < tile.GetItemCount(); ++i)
        tile.RefreshItem(i);
    EXPECT_EQ(tile.GetItems()[1]->GetBackground().GetColour(), juce::Colour(0x66FFFFFFu))
        << "no hover colour given: translucent white";
    EXPECT_EQ(tile.GetItems()[0]->GetBackground().GetColour(), juce::Colour(0xFF202020u));

    tile.AddName("Lead");
    EXPECT_EQ(mController.mTypesFilter.GetItems(), (Names{"Bass", "Keys", "Pad", "Lead"}));
    EXPECT_EQ(tile.GetSelectedNames(), Names{"Lead"});
    EXPECT_TRUE(tile.IsNameKnown("Lead"));
    ASSERT_EQ(tile.GetItemCount(), 4u) << "the controller's refresh shows it";
    EXPECT_EQ(tile.GetItems()[3]->GetText(), "Lead");
    EXPECT_TRUE(tile.GetItems()[3]->IsToggled());
    mController.mTypesFilter.ClearViews();
}

// A preview tile's click asks the controller to describe the item beside its row, selecting nothing;
// a plain click gives the keys to the result list.
TEST_F(BoundFilterTile, APreviewClickDescribesTheItemAndAClickFocusesTheResults)
{
    StartUp();
    SimpleFilledComponent::SFilledComponentData data;
    data.mItemHeight = 20;
    data.mElementsByRow = 2;
    data.mPreviewPanel = true;
    SmartFilledComponent tile("Grid Types Filter", data);
    tile.setBounds(0, 0, 300, 20);
    BrowserWithTile browser;
    browser.Add("Grid Packs Filter");
    browser.mTile = &tile;
    mController.setBrowserComponent(&browser);
    ASSERT_EQ(tile.GetItemCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const juce::Rectangle<int> bounds = tile.GetItems()[i]->getBounds();
        Click(*tile.GetItems()[i]);
        ASSERT_EQ(browser.mDescriptions.size(), i + 1);
        const juce::Point<int> centre = bounds.getCentre();
        EXPECT_EQ(browser.mDescriptions.back(), tile.GetItems()[i]->GetText() + ":  @" + std::to_string(centre.x) +
                                                    "," + std::to_string(centre.y) + " ")
            << i;
    }
    EXPECT_TRUE(mController.mTypesFilter.GetSelection().empty());
    EXPECT_TRUE(browser.mClicks.empty());
    mController.mTypesFilter.ClearViews();
}

TEST_F(BoundFilterTile, AChipOfTheActiveFilterStripRemovesItsFilter)
{
    StartUp();
    SimpleFilledComponent::SFilledComponentData data;
    data.mItemHeight = 20;
    SmartFilledComponent tile("Grid Types Filter", data);
    ActiveFiltersComponent strip("Active Filters", data);
    for (SimpleFilledComponent* row :
         {static_cast<SimpleFilledComponent*>(&tile), static_cast<SimpleFilledComponent*>(&strip)})
    {
        row->setBounds(0, 0, 300, 20);
        row->SetBuilt(true);
    }
    BrowserWithTile browser;
    browser.Add("Grid Packs Filter");
    browser.mTile = &tile;
    browser.mStrip = &strip;
    mController.setBrowserComponent(&browser);
    ASSERT_EQ(strip.GetActiveFilters(), &mController.GetActiveFilters());

    mController.mTypesFilter.SelectItem("Pad", false, true, false);
    mController.mTypesFilter.SelectItem("Bass", true, true, false);
    mController.GetActiveFilters().RefreshActiveFilters();
    ASSERT_EQ(strip.GetItemCount(), 2u);
    EXPECT_EQ(strip.GetAllNames(), (Names{"Bass", "Pad"}));
    EXPECT_EQ(DescribeActiveFilters(&strip), "Currently 2 Active filters : Bass, Pad, ");

    Click(*strip.GetItems()[1]);
    EXPECT_EQ(mController.mTypesFilter.GetSelection(), (std::set<std::string>{"Bass"})) << "Pad's filter is gone";
    mController.GetActiveFilters().RefreshActiveFilters();
    EXPECT_EQ(strip.GetItemCount(), 1u);
    mController.mTypesFilter.ClearViews();
    mController.GetActiveFilters().Connect(nullptr, nullptr, nullptr);
}

// The subtypes' own row lists the chosen types' subtypes, one chosen from the search's suggestions
// among them: that subtype has its chip, as a type has, and the chip removes its filter.
TEST_F(BoundFilterTile, AChosenSubtypeHasItsChipAndTheChipRemovesIt)
{
    StartUp();
    SimpleFilledComponent::SFilledComponentData data;
    data.mItemHeight = 20;
    SmartFilledComponent types("Grid Types Filter", data);
    SmartFilledComponent subtypes("List Subtypes Filter", data);
    ActiveFiltersComponent strip("Active Filters", data);
    for (SimpleFilledComponent* row :
         {static_cast<SimpleFilledComponent*>(&types), static_cast<SimpleFilledComponent*>(&subtypes),
          static_cast<SimpleFilledComponent*>(&strip)})
    {
        row->setBounds(0, 0, 300, 20);
        row->SetBuilt(true);
    }
    BrowserWithTile browser;
    browser.Add("Grid Packs Filter");
    browser.mTile = &types;
    browser.mSubtypes = &subtypes;
    browser.mStrip = &strip;
    mController.setBrowserComponent(&browser);

    ApplySearchSuggestion(mController, {SearchFilters::kSubtype, "Sub Bass"});
    mController.GetActiveFilters().RefreshActiveFilters();
    EXPECT_EQ(mController.mSubtypesFilter.GetSelection(), (std::set<std::string>{"Sub Bass"}));
    EXPECT_EQ(subtypes.GetSelectedNames(), Names{"Sub Bass"}) << "the row shows Bass's subtypes";
    ASSERT_EQ(strip.GetAllNames(), Names{"Sub Bass"});
    EXPECT_EQ(mController.GetResultCount(), 8) << "presets 21 to 28";

    Click(*strip.GetItems()[0]);
    EXPECT_TRUE(mController.mSubtypesFilter.GetSelection().empty());
    mController.GetActiveFilters().RefreshActiveFilters();
    EXPECT_EQ(strip.GetItemCount(), 0u);
    mController.mTypesFilter.ClearViews();
    mController.mSubtypesFilter.ClearViews();
    mController.GetActiveFilters().Connect(nullptr, nullptr, nullptr);
}

TEST_F(BoundFilterTile, TheDefaultSelectionIsAppliedThroughTheControllerOnceTheGuiIsBuilt)
{
    StartUp();
    SimpleFilledComponent::SFilledComponentData data;
    data.mItemHeight = 20;
    data.mDefaultSelected = "Keys";
    SmartFilledComponent tile("Grid Types Filter", data);
    tile.setBounds(0, 0, 300, 20);
    BrowserWithTile browser;
    browser.Add("Grid Packs Filter");
    browser.mTile = &tile;
    mController.setBrowserComponent(&browser);
    std::vector<std::string> selected;
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(tile.GetSignal("SelectedNames", info));
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.value)
        ->connect([&](const std::string& inNames) { selected.push_back(inNames); });
    DeclarativeUI::SShared shared{nullptr, 0, nullptr};
    tile.InitAfterAllGUILoaded(shared);
    EXPECT_EQ(mController.mTypesFilter.GetSelection(), (std::set<std::string>{"Keys"}));
    EXPECT_EQ(selected, Names{"Keys"});
    EXPECT_TRUE(tile.IsBuilt());
    mController.mTypesFilter.ClearViews();
}

// ---- Search suggestions ----

TEST_F(BoundFilterTile, SuggestionsListMatchingTypesSubtypesStylesAndBanksOfShownPresets)
{
    ASSERT_EQ(
        mModel->GetDatabase().execute("INSERT INTO Characteristics (key_id, name, type_key) VALUES (4, 'Pads', 1);"
                                      "INSERT INTO Preset_Characteristics (key_id, preset_key, characteristic_key) "
                                      "VALUES (6, 30, 4);"),
        0);
    using S = SearchSuggestion;
    const struct
    {
        const char* mText;
        std::vector<SearchSuggestion> mExpected;
    } cases[] = {
        {"pad", {S{SearchFilters::kType, "Pad"}, S{SearchFilters::kStyle, "Pads"}}},
        {"ROCK'N", {S{SearchFilters::kStyle, "Rock'n"}, S{SearchFilters::kBank, "Rock'n Roll"}}},
        {"zzz", {}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(FindSearchSuggestions(mController, test.mText), test.mExpected) << test.mText;

    // "%" and "_" are LIKE's own wildcards; each category gives at most its few rows.
    const auto all = FindSearchSuggestions(mController, "%");
    std::map<int, int> perCategory;
    for (const SearchSuggestion& suggestion : all)
        ++perCategory[suggestion.mCategory];
    EXPECT_EQ(perCategory, (std::map<int, int>{{1, 3}, {2, 2}, {3, 3}, {4, 2}}));
    EXPECT_EQ(FindSearchSuggestions(mController, "p_d").front(), (S{SearchFilters::kType, "Pad"}));

    // Hidden presets suggest nothing.
    ASSERT_EQ(mModel->GetDatabase().execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE key_id = 30;"), 0);
    EXPECT_TRUE(FindSearchSuggestions(mController, "pad").empty());
}

TEST_F(BoundFilterTile, ChoosingASuggestionTogglesItsFilter)
{
    StartUp();
    ApplySearchSuggestion(mController, {SearchFilters::kType, "Bass"});
    ApplySearchSuggestion(mController, {SearchFilters::kBank, "Factory"});
    EXPECT_EQ(mController.mTypesFilter.GetSelection(), (std::set<std::string>{"Bass"}));
    EXPECT_EQ(mController.mBanksFilter.GetSelection(), (std::set<std::string>{"Factory"}));
    ApplySearchSuggestion(mController, {SearchFilters::kType, "Bass"});
    EXPECT_TRUE(mController.mTypesFilter.GetSelection().empty()) << "an active filter is removed";
    ApplySearchSuggestion(mController, {SearchFilters::kStoreBank, "Any"});
    EXPECT_STREQ(SearchFilters::GetDisplayName(SearchFilters::kStorePreset), "Store (Preset)");
    EXPECT_EQ(SearchFilters::GetSection(SearchFilters::kStorePreset), 5);
}
