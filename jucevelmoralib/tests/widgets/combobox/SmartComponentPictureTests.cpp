// The smart component as it paints: its normal, hover and disabled looks (the disabled one with
// its own background image), the selection and highlight overlays and an SVG background drawn in
// the text colour, side by side in one reference picture.

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/SkinTestSupport.h"

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/combobox/ComboboxView.h"

#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ComponentMatchesReferencePicture;
using Testing::RenderComponent;

namespace {

// The combobox face with nothing over it: it paints its disabled overlay in its own painting.
class PlainComboboxView : public JuceVelmoraLib::ComboboxView
{
public:
    using ComboboxView::ComboboxView;
    void PaintOverlay(juce::Graphics& /*ioGraphics*/) override {}
};

constexpr int kCell = 40;
constexpr int kHeight = 30;
constexpr int kGap = 4;

constexpr std::string_view kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" viewBox=\"0 0 20 20\">"
    "<circle cx=\"11\" cy=\"11\" r=\"8\" fill=\"#000000\"/>"
    "<rect x=\"0\" y=\"0\" width=\"6\" height=\"6\" fill=\"#00ff00\"/></svg>";
// A ring: its inside is "none", which the toolkit keeps as transparent black.
constexpr std::string_view kRingSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" viewBox=\"0 0 20 20\">"
    "<circle cx=\"10\" cy=\"10\" r=\"7\" fill=\"none\" stroke=\"#000000\" stroke-width=\"2\"/></svg>";

class SmartComponentPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string root = std::filesystem::canonical(mTemp.Path()).string();
        Testing::WriteFile(mTemp / "skin" / "disabled.png", Testing::FlatPng(juce::Colour(0xFFC03030u), 4, 3));
        Testing::WriteFile(mTemp / "skin" / "mark.svg", kSvg);
        Testing::WriteFile(mTemp / "skin" / "ring.svg", kRingSvg);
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

// A disabled component (by itself or through its parent) whose disabled colour was set is covered
// by it once its own painting is done, also one whose class paints the overlay in its own painting;
// without a colour set it keeps its look.
TEST_F(SmartComponentPictureTest, ADisabledComponentIsCoveredByItsDisabledColourOnce)
{
    const juce::Colour background(0xFF3050A0u);
    const juce::Colour overlay(0x80FF0000u);
    struct Case
    {
        const char* mName;
        bool mCombobox;
        bool mEnabled;
        bool mParentEnabled;
        std::optional<juce::Colour> mColour; // none: never set
        bool mCovered;
    };
    const Case cases[] = {
        {"disabled", false, false, true, overlay, true},
        {"enabled", false, true, true, overlay, false},
        {"parent disabled", false, true, false, overlay, true},
        {"overlay switched off", false, false, true, juce::Colour(0x00FFFFFFu), false},
        {"combobox, disabled", true, false, true, overlay, true},
        {"no colour set", false, false, true, std::nullopt, false},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        juce::Component parent;
        parent.setSize(kCell, kHeight);
        std::unique_ptr<SmartComponent> component =
            entry.mCombobox ? std::make_unique<PlainComboboxView>("combo") : std::make_unique<SmartComponent>("plain");
        component->SetBackgroundColour(background);
        if (entry.mColour)
            component->SetDisableColour(*entry.mColour);
        component->setBounds(0, 0, kCell, kHeight);
        parent.addAndMakeVisible(*component);
        component->setEnabled(entry.mEnabled);
        parent.setEnabled(entry.mParentEnabled);
        const juce::Image image = RenderComponent(*component);
        const juce::Colour expected = entry.mCovered ? background.overlaidWith(*entry.mColour) : background;
        const juce::Colour seen = image.getPixelAt(4, kHeight - 4);
        EXPECT_NEAR(seen.getRed(), expected.getRed(), 2);
        EXPECT_NEAR(seen.getGreen(), expected.getGreen(), 2);
        EXPECT_NEAR(seen.getBlue(), expected.getBlue(), 2);
    }
}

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

// Components sharing one SVG background, each tinting its black with its own text colour: a colour
// the picture already holds, or no text colour at all (transparent, as the picture's "none" inside),
// leaves the shared picture as it was for the next component.
TEST_F(SmartComponentPictureTest, ATintedSvgBackgroundLeavesTheSharedPictureAsItWas)
{
    const auto svgCell = [this](const char* inName, const char* inFile, std::optional<juce::Colour> inText)
    {
        auto cell = std::make_unique<SmartComponent>(inName);
        cell->setBounds(0, 0, 20, 20);
        cell->SetBackgroundColour(juce::Colour(0xFF202020u));
        if (inText)
            cell->SetTextColour(*inText);
        EXPECT_TRUE(cell->SetImageAttribute("bg-image", inFile, true));
        mCells.push_back(std::move(cell));
        return mCells.back().get();
    };
    const juce::Colour orange(0xFFFF8000u);
    const juce::Colour green(0xFF00FF00u);

    SmartComponent* greenTint = svgCell("green tint", "skin/mark.svg", green);
    SmartComponent* orangeTint = svgCell("orange tint", "skin/mark.svg", orange);
    EXPECT_EQ(RenderComponent(*greenTint).getPixelAt(2, 2), green);
    const juce::Image afterGreen = RenderComponent(*orangeTint);
    EXPECT_EQ(afterGreen.getPixelAt(2, 2), green) << "the green square keeps its colour";
    EXPECT_EQ(afterGreen.getPixelAt(11, 11), orange);

    SmartComponent* untinted = svgCell("untinted", "skin/ring.svg", std::nullopt);
    SmartComponent* tinted = svgCell("tinted", "skin/ring.svg", orange);
    EXPECT_EQ(RenderComponent(*untinted).getPixelAt(10, 10), juce::Colour(0xFF202020u));
    const juce::Image afterUntinted = RenderComponent(*tinted);
    EXPECT_EQ(afterUntinted.getPixelAt(10, 10), juce::Colour(0xFF202020u)) << "the ring's inside stays empty";
    EXPECT_EQ(afterUntinted.getPixelAt(10, 1), orange);
}
