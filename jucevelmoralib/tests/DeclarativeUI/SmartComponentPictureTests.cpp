// The smart component as it paints: its normal, hover and disabled looks (the disabled one with
// its own background image), the selection and highlight overlays and an SVG background drawn in
// the text colour, side by side in one reference picture.

#include "../Pictures/PictureCheck.h"
#include "../Skin/SkinTestSupport.h"

#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ComponentMatchesReferencePicture;
using Testing::RenderComponent;

namespace {

constexpr int kCell = 40;
constexpr int kHeight = 30;
constexpr int kGap = 4;

constexpr std::string_view kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" viewBox=\"0 0 20 20\">"
    "<circle cx=\"11\" cy=\"11\" r=\"8\" fill=\"#000000\"/>"
    "<rect x=\"0\" y=\"0\" width=\"6\" height=\"6\" fill=\"#00ff00\"/></svg>";

class SmartComponentPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string root = std::filesystem::canonical(mTemp.Path()).string();
        Testing::WriteFile(mTemp / "skin" / "disabled.png", Testing::FlatPng(juce::Colour(0xFFC03030u), 4, 3));
        Testing::WriteFile(mTemp / "skin" / "mark.svg", kSvg);
        Resources::GetInstance().AddNewResourcesPath(root);
        mRow.setSize(6 * (kCell + kGap), kHeight);
    }

    // A rounded, bordered cell in the row.
    SmartComponent& AddCell(const std::string& inName, juce::Colour inBackground)
    {
        auto cell = std::make_unique<SmartComponent>(inName);
        cell->SetBackgroundColour(inBackground);
        cell->SetBorder(true);
        cell->GetBorderPart().SetColour(juce::Colour(0xFFE0E0E0u));
        cell->GetBorderPart().SetThickness(2.0f);
        cell->SetRoundedCorners(JuceVelmoraLib::ADrawable::kAllSides);
        cell->SetRoundedCornersSize(6.0f);
        cell->setBounds(static_cast<int>(mCells.size()) * (kCell + kGap), 0, kCell, kHeight);
        mRow.addAndMakeVisible(*cell);
        mCells.push_back(std::move(cell));
        return *mCells.back();
    }

    Testing::TempFolder mTemp;
    juce::Component mRow;
    std::vector<std::unique_ptr<SmartComponent>> mCells;
};

} // namespace

TEST_F(SmartComponentPictureTest, LooksOverlaysAndBackgrounds)
{
    const auto& map = AddCell("normal", juce::Colour(0xFF3050A0u)).GetAttributesMap();

    SmartComponent& hover = AddCell("hover", juce::Colour(0xFF3050A0u));
    map.GetAttribute("hover-color").mSetter(hover, juce::Colour(0xFF50A030u));
    hover.SimulateHover(true);

    SmartComponent& disabled = AddCell("disabled", juce::Colour(0xFF3050A0u));
    ASSERT_TRUE(disabled.SetImageAttribute("disable-bg-image", "skin/disabled.png", true));
    disabled.SetBgImageMargins(2.0f, 2.0f);
    disabled.setEnabled(false);

    SmartComponent& selected = AddCell("selected", juce::Colour(0xFFFFFFFFu));
    selected.SetSelected(true);

    SmartComponent& highlighted = AddCell("highlighted", juce::Colour(0xFF000000u));
    highlighted.SetHighlighted(true);

    SmartComponent& vector = AddCell("vector", juce::Colour(0xFF202020u));
    vector.SetTextColour(juce::Colour(0xFFFF8000u));
    ASSERT_TRUE(vector.SetImageAttribute("bg-image", "skin/mark.svg", true));

    EXPECT_EQ(disabled.GetBackgroundImageAttributeName(), "disable-bg-image");
    EXPECT_EQ(hover.GetCurrentDrawable(), &hover.GetHoverDrawable());
    EXPECT_TRUE(ComponentMatchesReferencePicture(mRow, "smartcomponent_looks"));

    // The shared vector drawable is given back its black after the paint.
    const juce::Image again = RenderComponent(mRow);
    const juce::Image cell = RenderComponent(vector);
    EXPECT_EQ(again.getPixelAt(5 * (kCell + kGap) + 21, 16).getARGB(), cell.getPixelAt(21, 16).getARGB());
    EXPECT_EQ(cell.getPixelAt(21, 16).getARGB(), 0xFFFF8000u);
}
