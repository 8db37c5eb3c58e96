// Reading a smart component from its GUI element: placement against the parent and the previous
// sibling, sizes from images, the common attributes and their errors, and extra drawables.

#include "jucevelmoralib/tests/declarative/SkinTestSupport.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/SmartComponentAttributes.h"

#include "basictools/CException.h"
#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include <filesystem>
#include <memory>
#include <string>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

namespace {

class FlexBox : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    bool IsFlexContainer() const override { return true; }
};

class SmartComponentXmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::WriteFile(mTemp / "wide.png", Testing::FlatPng(juce::Colour(0xFF808080u), 200, 100));
        Resources::GetInstance().AddNewResourcesPath(std::filesystem::canonical(mTemp.Path()).string());
        mParent.setSize(200, 100);
        auto siblingOwned = std::make_unique<SmartComponent>("sibling");
        auto* sibling = siblingOwned.get();
        sibling->setBounds(20, 5, 30, 40);
        mParent.addAndMakeVisible(sibling);
        mParent.AddSmartChild(std::move(siblingOwned));
    }

    // Builds a component from the element as the builder does: a toolkit child first, recorded
    // by the parent only afterwards.
    SmartComponent& Build(std::string inXml, SmartComponent* inParent = nullptr)
    {
        mTexts.push_back(std::move(inXml));
        mDocuments.push_back(std::make_unique<rapidxml::xml_document<>>());
        mDocuments.back()->parse<0>(mTexts.back().data());
        const auto* node = mDocuments.back()->first_node();
        SmartComponent& parent = inParent != nullptr ? *inParent : mParent;
        auto componentOwned = std::make_unique<SmartComponent>(node->first_attribute("name")->value());
        auto* component = componentOwned.get();
        parent.addAndMakeVisible(component);
        SmartComponent::SetAttributes(node, *component, mShared);
        parent.AddSmartChild(std::move(componentOwned));
        return *component;
    }

    std::string Error(std::string inXml, SmartComponent* inParent = nullptr)
    {
        try
        {
            Build(std::move(inXml), inParent);
        }
        catch (const CException& inError)
        {
            return inError.GetText();
        }
        return "no exception";
    }

    std::string Location(std::string inXml)
    {
        try
        {
            Build(std::move(inXml));
        }
        catch (const CException& inError)
        {
            return inError.GetLocation();
        }
        return "no exception";
    }

    Testing::TempFolder mTemp;
    SmartComponent mParent{"parent"};
    SShared mShared{&mParent, 0};
    std::vector<std::string> mTexts;
    std::vector<std::unique_ptr<rapidxml::xml_document<>>> mDocuments;
};

} // namespace

TEST_F(SmartComponentXmlTest, PlacementAgainstTheParentAndThePreviousSibling)
{
    EXPECT_EQ(Build("<c name='after' offset-x='10'/>").getBounds(), juce::Rectangle<int>(60, 5, 30, 40));
    EXPECT_EQ(Build("<c name='centred' center-x='100' y='0' w='40' h='10'/>").getX(), 80);
    EXPECT_EQ(Build("<c name='x wins' center-x='100' x='3' y='0' w='40' h='10'/>").getX(), 3);
    EXPECT_EQ(Build("<c name='rest' x='PXE' y='0' w='PW - PXE' h='10'/>").getBounds(),
              juce::Rectangle<int>(43, 0, 157, 10));
    EXPECT_EQ(Build("<c name='fill' center-x='30' y='0' w='FILL' h='10'/>").getBounds(),
              juce::Rectangle<int>(0, 0, 60, 10));
    EXPECT_EQ(Build("<c name='scaled' bg-image='wide.png' x='0' y='0' w='scale' h='50'/>").getBounds(),
              juce::Rectangle<int>(0, 0, 100, 50));
    SmartComponent& sized = Build("<c name='sized' x='0' y='0' w='20' h='10' excluded-region='c,c,10,5' "
                                  "extend-painting-bounds-by='10,0,10,0'/>");
    EXPECT_EQ(sized.GetExcludedRegion(), juce::Rectangle<float>(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_DOUBLE_EQ(sized.GetPaintingExtension().getX(), -0.5);
    EXPECT_DOUBLE_EQ(sized.GetPaintingExtension().getWidth(), 2.0);
    EXPECT_FALSE(mShared.GetDoubleConstants().contains("THIS_W"));
}

TEST_F(SmartComponentXmlTest, ModesFlagsAndPopupPosition)
{
    SmartComponent& scaled = Build("<c name='a' x='0' y='0' w='1' h='1' using-scale='true' is-resizing='1'/>");
    EXPECT_EQ(scaled.GetPlacementMode(), kUIScaled);
    EXPECT_EQ(Build("<c name='b' x='0' y='0' w='1' h='1' is-resizing='0'/>").GetPlacementMode(), kNotPlaced);
    EXPECT_EQ(Build("<c name='c' x='0' y='0' w='1' h='1'/>").GetPlacementMode(), kRelative);

    SmartComponent& popup = Build("<c name='d' x='0' y='0' w='1' h='1' popup-position='10,20' tooltip='hi' "
                                  "hide='1'/>");
    EXPECT_EQ(popup.GetTooltipPosition(), juce::Point<int>(10, 20));
    EXPECT_EQ(popup.GetTooltip(), "hi");
    EXPECT_FALSE(popup.isVisible());

    SmartComponent& mouse = Build("<c name='e' x='0' y='0' w='1' h='1' intercept-mouse='true' "
                                  "allow-click-on-children='1'/>");
    bool self = false;
    bool children = false;
    mouse.getInterceptsMouseClicks(self, children);
    bool defaultSelf = false;
    bool defaultChildren = false;
    juce::Component().getInterceptsMouseClicks(defaultSelf, defaultChildren);
    EXPECT_EQ(self, defaultSelf);
    EXPECT_EQ(children, defaultChildren);

    FlexBox flex("flex");
    flex.setSize(100, 100);
    EXPECT_EQ(Build("<c name='f' x='0' y='0' w='1' h='1' align-self='center'/>", &flex).GetAlignSelf(), 3);
}

TEST_F(SmartComponentXmlTest, ErrorsNameTheComponent)
{
    FlexBox flex("flex");
    flex.setSize(100, 100);
    const std::pair<const char*, const char*> cases[] = {
        {"<c name='n' y='0' w='1' h='1'/>", "n: Attribute (x) required not defined"},
        {"<c name='n' x='0' y='0' w='0' h='1'/>", "Width is negative or null for component n (w=0.000000)"},
        {"<c name='n' x='0' y='0' w='scale' h='scale' bg-image='wide.png'/>", "n: can't use 'scale' for both w and h."},
        {"<c name='n' x='0' y='0' w='scale' h='5'/>",
         "n: 'scale' is available only when using an image to deduce the size."},
        {"<c name='n' x='-1' y='0' w='1' h='1'/>", "Position X is negative for component n (x=-1.000000)"},
        // Unchecked bounds must still fit the toolkit's pixels.
        {"<c name='n' x='0' y='0' w='1' h='3e9' check-bounds='0'/>",
         "Bounds out of range for component n (x=0.000000,y=0.000000,w=1.000000,h=3000000000.000000)"},
        {"<c name='n' x='0' y='0' w='1' h='1' popup-position='10, 20'/>",
         "x and y position for popup must be integers for component n"},
        {"<c name='n' x='0' y='0' w='1' h='1' popup-position='10'/>",
         "Poupup position must be defined as a string \"x,y\" for component n"},
        {"<c name='n' x='0' y='0' w='1' h='1'><graphics><circle title='dot'/></graphics></c>",
         "Unknown drawable type : circle for drawable dot"},
        {"<c name='n' x='0' y='0' w='1' h='1' bg-image='missing.png'/>",
         "Can't find background image missing.png for component n"},
        {"<c name='n' x='0' y='0' w='1' h='1' excluded-region='1,2' />",
         "Excluded region must explicit x, y, w & h coordinates for component n"},
        {"<c name='n' x='0' y='0' w='1' h='1' fit-width-to-text='1' fit-height-to-text='1'/>",
         "n: fit-height-to-text and fit-width-to-text are incompatible"},
        {"<c name='n' x='0' y='0' w='1' h='1' bg-image-corners='maybe'/>",
         "Invalid argument for attribute bg-image-corners in node n: required one of 0, false, 1, true instead of : "
         "maybe"},
    };
    for (const auto& [xml, expected] : cases)
        EXPECT_EQ(Error(xml), expected) << xml;
    EXPECT_EQ(Error("<c name='n' x='0' y='0' w='1' h='1' align-self='middle'/>", &flex),
              "n: align-self 'middle' doesn't exist.");

    // Where each error says it comes from.
    const std::pair<const char*, const char*> located[] = {
        {"<c name='n' x='0' y='0' w='0' h='1'/>", "jucevelmoralib/src/DeclarativeUI/SmartComponent"},
        {"<c name='n' y='0' w='1' h='1'/>", "jucevelmoralib/src/DeclarativeUI/SmartComponent"},
        {"<c name='n' x='0' y='0' w='1' h='1'><graphics><drawable/></graphics></c>",
         "jucevelmoralib/src/DeclarativeUI/SmartComponent"},
        {"<c name='n' x='0' y='0' w='1' h='1'><graphics><circle title='dot'/></graphics></c>",
         "GetSmartComponentAttribute"},
        {"<c name='n' x='0' y='0' w='1' h='1' bg-noise='1'/>", "jucevelmoralib/src/Utils/XMLUtils"},
    };
    for (const auto& [xml, location] : located)
        EXPECT_EQ(Location(xml), location) << xml;

    mParent.GetChildEntries().back().mName = "renamed";
    EXPECT_EQ(Error("<c name='n' x='0' y='0' w='1' h='1'/>"), "Error when getting previous component of component n");
}

TEST_F(SmartComponentXmlTest, ExtraDrawablesFromGraphics)
{
    SmartComponent& component =
        Build("<c name='g' x='0' y='0' w='40' h='20'><graphics><drawable title='box'/><line title='rule'/>"
              "</graphics></c>");
    ASSERT_EQ(component.GetExtraDrawables().size(), 2u);
    EXPECT_EQ(component.GetExtraDrawables()[0]->GetTitle(), "box");
    EXPECT_EQ(component.GetExtraDrawables()[1]->GetTitle(), "rule");
    EXPECT_EQ(mShared.GetDoubleConstants().at("PW"), 40.0);
    EXPECT_FALSE(mShared.GetDoubleConstants().contains("PXE"));
}

TEST_F(SmartComponentXmlTest, TheRowsTheBuildReadsAreTheMapsOwn)
{
    // A component read without the attributes holds each row's default, and the map declares it.
    FlexBox flex("flex");
    flex.setSize(100, 100);
    const SmartComponent& plain = Build("<c name='plain' x='0' y='0' w='1' h='1'/>", &flex);
    const auto& map = plain.GetAttributesMap();
    using Rows = JuceVelmoraLib::AttributeRowFlags;
    for (const auto* table : {&SmartComponentAttributes::FlexItemTable(), &SmartComponentAttributes::LooksTable()})
        for (const auto& row : table->GetRows())
        {
            if (!HasFlag(row.GetFlags(), Rows::MapOnly))
                EXPECT_EQ(row.GetDefault().Describe(), row.GetGetter()(plain).Describe()) << row.GetName();
            if (HasFlag(row.GetFlags(), Rows::XmlOnly))
                EXPECT_EQ(map.GetDefinitions().count(row.GetName()), 0u) << row.GetName();
            else
                EXPECT_EQ(map.GetAttribute(row.GetName()).mDefault.Describe(), row.GetDefault().Describe())
                    << row.GetName();
        }

    // The map reads a text as the build does.
    mShared.GetDoubleConstants()["BIG"] = 700.0;
    SmartComponent& built = Build("<c name='m' x='0' y='0' w='1' h='1' alpha-hit-test-threshold='0.25' "
                                  "tooltip-delay-ms='BIG'/>");
    EXPECT_EQ(built.GetTooltipDelayMs(), 700);
    const auto& threshold = map.GetAttribute("alpha-hit-test-threshold");
    EXPECT_FLOAT_EQ(JuceVelmoraLib::AttributeCast<float>(threshold.mGetter(built)), 0.25f);
    EXPECT_EQ(threshold.mParser("0.25", "m").Describe(), threshold.mGetter(built).Describe());
    EXPECT_EQ(threshold.mParser("0.75 of it", "m").Describe(), JuceVelmoraLib::AttributeValue(0.75f).Describe());
    EXPECT_EQ(JuceVelmoraLib::AttributeCast<int32_t>(map.GetAttribute("align-self").mParser("stretch", "m")), 4);
}

TEST_F(SmartComponentXmlTest, TheHitThresholdIsTheDecimalTheTextStartsWith)
{
    // As the C conversion reads it: leading blanks skipped, the rest after the number ignored; no
    // expression, no constants, and 0 for a text without a number.
    mShared.GetDoubleConstants()["HALF"] = 0.5;
    const std::pair<const char*, float> cases[] = {{"0.5", 0.5f}, {" 0.75", 0.75f}, {"0.3 or so", 0.3f},
                                                   {"1/2", 1.0f}, {"HALF", 0.0f},   {"half", 0.0f}};
    int index = 0;
    for (const auto& [text, expected] : cases)
    {
        const std::string xml = "<c name='t" + std::to_string(index++) +
                                "' x='0' y='0' w='1' h='1' alpha-hit-test-threshold='" + text + "'/>";
        const SmartComponent& built = Build(xml);
        EXPECT_FLOAT_EQ(JuceVelmoraLib::AttributeCast<float>(
                            built.GetAttributesMap().GetAttribute("alpha-hit-test-threshold").mGetter(built)),
                        expected)
            << text;
    }
}

TEST_F(SmartComponentXmlTest, DisableMayNameATextConstant)
{
    mShared.GetStringConstants()["LOCKED"] = "true";
    mShared.GetDoubleConstants()["OFF"] = 0.0;
    const std::pair<const char*, bool> cases[] = {{"1", false}, {"false", true}, {"LOCKED", false}, {"OFF", true}};
    int index = 0;
    for (const auto& [text, enabled] : cases)
        EXPECT_EQ(Build("<c name='d" + std::to_string(index++) + "' x='0' y='0' w='1' h='1' disable='" + text + "'/>")
                      .isEnabled(),
                  enabled)
            << text;
    EXPECT_EQ(Error("<c name='n' x='0' y='0' w='1' h='1' disable='maybe'/>"),
              "Invalid argument for attribute disable in node c: required one of 0, false, 1, true instead of : maybe");
}
