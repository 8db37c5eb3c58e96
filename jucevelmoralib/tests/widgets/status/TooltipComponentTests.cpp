// The tooltip bubble: its width, the side it takes and keeps, the popup position, the container form
// and the marker file's extra text; one picture of the text form.

#include "jucevelmoralib/src/widgets/status/TooltipComponent.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/tips/TipsAndFilesTestSupport.h"

#include <filesystem>
#include <fstream>

namespace Velmora::JuceVelmoraLib {
namespace {

using DeclarativeUI::ParameterInfo;
using DeclarativeUI::SmartComponent;

ParameterInfo Info(std::string inText, uint32_t inColour = 0x00FFFFFFu, bool inSelected = false)
{
    ParameterInfo record;
    record.mText = std::move(inText);
    record.mColour = inColour;
    record.mFlag = inSelected;
    return record;
}

class Tooltips : public Testing::TipsFixture
{
protected:
    Tooltips()
    {
        Testing::PinTestFonts();
        root.addChildComponent(tooltip);
        tooltip.setSize(0, 30);
        tooltip.GetTextPart().SetFontSize(14.0f);
    }
    ~Tooltips() override { root.removeChildComponent(&tooltip); }

    SmartComponent& Target(const std::string& inAttributes)
    {
        Build("<component title=\"Target\" " + inAttributes + "/>");
        return Get<SmartComponent>("Target");
    }
    int TextWidth(const std::string& inText)
    {
        return static_cast<int>(std::ceil(tooltip.GetTextPart().GetScaledFont().getStringWidthFloat(inText)));
    }

    TooltipComponent tooltip{"Message Manager_Pop"};
};

TEST_F(Tooltips, TheWidthFollowsTheHeightAndTheText)
{
    EXPECT_EQ(TooltipComponent::WidthFor(30.0f, 20), 70);
    EXPECT_EQ(TooltipComponent::WidthFor(30.0f, 60), 91);
    auto& target = Target(R"(x="10" y="10" w="20" h="20" tooltip-offset-x="0" tooltip-offset-y="0")");
    tooltip.SetTarget(&target);
    tooltip.SetContent({Info("Cutoff 1200 Hz")});
    EXPECT_EQ(tooltip.getWidth(), TooltipComponent::WidthFor(30.0f, TextWidth("Cutoff 1200 Hz")));
    EXPECT_EQ(tooltip.getHeight(), 30);
    // On the right, 5 pixels away, centred on the target.
    EXPECT_EQ(tooltip.getPosition(), juce::Point<int>(35, 5));
    EXPECT_FALSE(tooltip.IsOnLeft());
}

TEST_F(Tooltips, WithoutRoomOnTheRightItStaysLeftUntilANewTarget)
{
    auto& target =
        Target(R"(x="350" y="40" w="40" h="20" tooltip-offset-x="0" tooltip-offset-x-left="0" tooltip-offset-y="0")");
    tooltip.SetTarget(&target);
    tooltip.SetContent({Info("A long value text")});
    EXPECT_TRUE(tooltip.IsOnLeft());
    EXPECT_EQ(tooltip.getRight(), 345);
    EXPECT_EQ(tooltip.getY(), 35);
    // A short text would fit on the right now; the side stays.
    tooltip.SetContent({Info("1")});
    EXPECT_TRUE(tooltip.IsOnLeft());
    EXPECT_EQ(tooltip.getRight(), 345);
    target.setTopLeftPosition(100, 40);
    tooltip.SetContent({Info("1")});
    EXPECT_TRUE(tooltip.IsOnLeft());
    tooltip.SetTarget(&target);
    tooltip.SetContent({Info("1")});
    EXPECT_FALSE(tooltip.IsOnLeft());
    EXPECT_EQ(tooltip.getX(), 145);
}

TEST_F(Tooltips, ATargetThatAsksForTheLeftGetsIt)
{
    auto& target = Target(
        R"(x="100" y="40" w="40" h="20" tooltip-on-left="1" tooltip-offset-x="0" tooltip-offset-x-left="0" tooltip-offset-y="0")");
    tooltip.SetTarget(&target);
    tooltip.SetContent({Info("Left")});
    EXPECT_TRUE(tooltip.IsOnLeft());
    EXPECT_EQ(tooltip.getRight(), 95);
    const auto first = tooltip.getBounds();
    tooltip.SetContent({Info("Left")});
    EXPECT_EQ(tooltip.getBounds(), first);
}

TEST_F(Tooltips, APopupPositionPlacesTheTextFormAtTheTargetsCorner)
{
    auto& target = Target(R"(x="100" y="40" w="40" h="20" popup-position="7,-3")");
    tooltip.SetTarget(&target);
    tooltip.SetContent({Info("Here")});
    EXPECT_EQ(tooltip.getPosition(), juce::Point<int>(107, 37));
}

TEST_F(Tooltips, RecordsTextsAndColours)
{
    auto& target = Target(R"(x="10" y="10" w="20" h="20")");
    tooltip.SetTarget(&target);
    tooltip.SetColours(juce::Colours::white, juce::Colour(0xFF202020u));
    tooltip.SetContent({Info("first", 0xFF00FF00u), Info("second", 0x00FFFFFFu, true)});
    EXPECT_EQ(tooltip.GetText(), "second");
    EXPECT_EQ(tooltip.GetTextColour(), juce::Colours::white);
    EXPECT_EQ(tooltip.GetBackground().GetColour(), juce::Colour(0xFF202020u));
    tooltip.SetContent({Info("green", 0xFF00FF00u)});
    EXPECT_EQ(tooltip.GetTextColour(), juce::Colour(0xFF00FF00u));
    const auto bounds = tooltip.getBounds();
    tooltip.SetContent({Info("")});
    EXPECT_EQ(tooltip.GetText(), "green");
    EXPECT_EQ(tooltip.getBounds(), bounds);
}

TEST_F(Tooltips, TheMarkerFileAddsTheNameAndTheRawValue)
{
    const std::filesystem::path marker = TooltipComponent::MarkerPath();
    EXPECT_EQ(marker.filename(), "tooltipmode.txt");
    EXPECT_EQ(marker.parent_path().filename(), "Velmora");
    EXPECT_FALSE(tooltip.IsTooltipMode());
    std::filesystem::create_directories(marker.parent_path());
    std::ofstream(marker).close();
    TooltipComponent withMode("Mode_Pop");
    std::filesystem::remove(marker);
    ASSERT_TRUE(withMode.IsTooltipMode());
    root.addChildComponent(withMode);
    withMode.setSize(0, 30);
    ParameterInfo record = Info("50 %");
    record.mValue = "0.500000";
    record.mName = "Cutoff";
    withMode.SetContent({record});
    EXPECT_EQ(withMode.GetText(), "50 % [Cutoff:0.500000]");
    record.mValue.clear();
    withMode.SetContent({record});
    EXPECT_EQ(withMode.GetText(), "50 %");
    root.removeChildComponent(&withMode);
}

TEST_F(Tooltips, AContainerIsAddedOnceAndFilled)
{
    Build(
        R"(<component title="Card" x="0" y="0" w="80" h="40"><label title="Card_param_value" x="0" y="0" w="80" h="20"/></component>)"
        R"(<component title="Target" x="100" y="40" w="40" h="20"/>)");
    auto& card = Get<SmartComponent>("Card");
    tooltip.SetTarget(&Get<SmartComponent>("Target"));
    tooltip.SetTemplate(&card);
    tooltip.SetTemplate(nullptr);
    EXPECT_FALSE(card.isVisible());
    tooltip.SetTemplate(&card);
    EXPECT_EQ(tooltip.GetContainerCount(), 1u);
    EXPECT_EQ(card.getParentComponent(), &tooltip);
    EXPECT_TRUE(card.isVisible());
    ParameterInfo record = Info("3 dB");
    record.mTitle = "Gain";
    tooltip.SetContent({record});
    EXPECT_EQ(Get<SmartComponent>("Card_param_value").GetText(), "3 dB");
    EXPECT_EQ(tooltip.getBounds().getWidth(), 80);
    EXPECT_EQ(tooltip.GetText(), "");
    EXPECT_EQ(tooltip.GetBackground().GetColour(), juce::Colour(0x00FFFFFFu));
}

TEST_F(Tooltips, AContainerGoneBeforeTheTooltipIsForgotten)
{
    Build(
        R"(<component title="Holder" x="0" y="0" w="80" h="40"><component title="Card" x="0" y="0" w="80" h="40"/></component>)"
        R"(<component title="Target" x="100" y="40" w="40" h="20"/>)");
    auto& holder = Get<SmartComponent>("Holder");
    tooltip.SetTarget(&Get<SmartComponent>("Target"));
    tooltip.SetTemplate(holder.GetChild("Card"));
    holder.DeleteChildEntry(holder.GetChild("Card"));
    builder.GetShared().GetComponents().erase("Card");
    EXPECT_EQ(tooltip.GetCurrentContainer(), nullptr);
    tooltip.SetContent({Info("text again")});
    EXPECT_EQ(tooltip.GetText(), "text again");
}

TEST_F(Tooltips, TheTextFormPicture)
{
    auto& target = Target(R"(x="10" y="5" w="20" h="20" tooltip-offset-x="0" tooltip-offset-y="0")");
    tooltip.SetTarget(&target);
    tooltip.SetColours(juce::Colours::white, juce::Colour(0xFF303848u));
    tooltip.SetContent({Info("-12.0 dB")});
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(tooltip, "tooltip-text-form"));
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
