// The zone laid over a keyboard: its checks, the markers' reach, drags and the split parameters.

#include "jucevelmoralib/src/widgets/keyboards/KeyboardWidgets.h"
#include "jucevelmoralib/src/widgets/keyboards/RangeSelector.h"

#include "jucevelmoralib/tests/widgets/curves/CurveTestSupport.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::RangeSelector;
using Testing::MakeMouseEvent;

namespace {

class RangeSelectors : public Testing::CurveFixture
{
protected:
    RangeSelectors()
    {
        // Parameter names are their numbers.
        shared.SetParamResolver(
            [](std::string_view, std::string_view inName, bool&)
            {
                uint32_t id = DeclarativeUI::SShared::kUnknownParamId;
                std::from_chars(inName.data(), inName.data() + inName.size(), id);
                return id;
            });
        generator.mParams[0].mValue = 0.1f;
        generator.mParams[1].mValue = 0.9f;
    }
    std::unique_ptr<RangeSelector> Make(const std::string& inAttributes = {})
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
            xml_tools::ParseString("<rangeselector param-id-start=\"0\" param-id-stop=\"1\" " + inAttributes + "/>")));
        auto widget =
            DeclarativeUI::CreateKeyboardWidget(*documents.back()->GetFirstElement(), "rangeselector", "Z", shared);
        auto* typed = dynamic_cast<RangeSelector*>(widget.get());
        EXPECT_NE(typed, nullptr);
        widget.release();
        std::unique_ptr<RangeSelector> selector(typed);
        selector->setSize(101, 40);
        auto childOwned = std::make_unique<DeclarativeUI::SmartComponent>("Z_Child");
        auto* child = childOwned.get();
        child->setBounds(0, 0, 101, 40);
        selector->addAndMakeVisible(*child);
        selector->AddSmartChild(std::move(childOwned));
        selector->InitAfterBuild();
        selector->InitAfterAllGUILoaded(shared);
        selector->LayoutChildren();
        return selector;
    }
    std::string CreateError(const std::string& inXml)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        try
        {
            DeclarativeUI::CreateKeyboardWidget(*documents.back()->GetFirstElement(), "rangeselector", "Z", shared);
        }
        catch (const CException& inError)
        {
            return inError.GetText();
        }
        return {};
    }
    void Press(RangeSelector& ioSelector, juce::Point<float> inAt)
    {
        ioSelector.mouseDown(MakeMouseEvent(ioSelector, inAt, juce::ModifierKeys::leftButtonModifier, inAt));
    }
};

} // namespace

TEST_F(RangeSelectors, RangesAreCheckedAtCreation)
{
    EXPECT_NE(CreateError("<rangeselector param-id-start=\"0\"/>").find("param-id-stop"), std::string::npos);
    generator.mParams[0].mValue = 0.95f;
    EXPECT_EQ(CreateError("<rangeselector param-id-start=\"0\" param-id-stop=\"1\"/>"),
              "Value param 1 is lower than value param 0");
    generator.mParams[0].mValue = -0.5f;
    EXPECT_EQ(CreateError("<rangeselector param-id-start=\"0\" param-id-stop=\"1\"/>"),
              "Param Value should be normalized -0.500000");
    generator.mParams[0].mValue = 0.1f;
    EXPECT_EQ(CreateError("<rangeselector param-id-start=\"0\" param-id-stop=\"1\"/>"), "");
}

// "internal" is a number like the others: an expression over the numeric constants, above 0 naming
// internal parameters; a text constant's name is no term of it.
TEST_F(RangeSelectors, InternalIsAnExpressionOverTheNumericConstants)
{
    std::vector<bool> flags;
    shared.SetParamResolver(
        [&](std::string_view, std::string_view inName, bool& ioInternal)
        {
            flags.push_back(ioInternal);
            return inName == "0" ? 0u : 1u;
        });
    shared.GetDoubleConstants()["ON"] = 1.0;
    shared.GetStringConstants()["YES"] = "1";
    const struct
    {
        const char* mInternal;
        bool mExpected;
    } rows[] = {{"ON*2-1", true}, {"ON-1", false}, {"0.5", false}, {"2", true}};
    for (const auto& row : rows)
    {
        flags.clear();
        EXPECT_EQ(CreateError(std::string("<rangeselector internal=\"") + row.mInternal +
                              "\" param-id-start=\"0\" param-id-stop=\"1\"/>"),
                  "");
        EXPECT_EQ(flags, std::vector<bool>(2, row.mExpected)) << row.mInternal;
    }
    EXPECT_EQ(CreateError("<rangeselector internal=\"YES\" param-id-start=\"0\" param-id-stop=\"1\"/>")
                  .rfind("Unknown constant: YES", 0),
              0u);
}

TEST_F(RangeSelectors, MarkersAreGrabbedWithinReachAndDraggedWithoutCrossing)
{
    auto selector = Make();
    // The start marker sits at x 10 (0.1 x 100).
    Press(*selector, {19.0f, 10.0f});
    EXPECT_TRUE(selector->IsDragging()) << "9 beside and 10 down";
    selector->mouseUp(MakeMouseEvent(*selector, {19.0f, 10.0f}, {}, {19.0f, 10.0f}));
    Press(*selector, {20.0f, 0.0f});
    EXPECT_FALSE(selector->IsDragging()) << "10 beside";
    Press(*selector, {10.0f, 11.0f});
    EXPECT_FALSE(selector->IsDragging()) << "11 down";

    Press(*selector, {10.0f, 0.0f});
    ASSERT_EQ(selector->GetGrabbedParam(), 0u);
    generator.mWrites.clear();
    selector->mouseDrag(
        MakeMouseEvent(*selector, {95.0f, 0.0f}, juce::ModifierKeys::leftButtonModifier, {10.0f, 0.0f}));
    EXPECT_EQ(selector->GetGrabbedParam(), 1u) << "past the stop the stop follows";
    EXPECT_EQ(WritesTo(1), (std::vector<float>{0.95f}));
    EXPECT_TRUE(WritesTo(0).empty());
    EXPECT_EQ(generator.mGestures.size(), 2u) << "one gesture";
    selector->mouseDrag(
        MakeMouseEvent(*selector, {300.0f, 0.0f}, juce::ModifierKeys::leftButtonModifier, {10.0f, 0.0f}));
    EXPECT_EQ(WritesTo(1).back(), 1.0f);

    // Presses on the child arrive in the child's coordinates and are converted.
    auto* child = selector->getChildComponent(0);
    child->setBounds(20, 0, 81, 40);
    selector->mouseUp(MakeMouseEvent(*selector, {0.0f, 0.0f}, {}, {0.0f, 0.0f}));
    generator.mParams[1].mValue = 0.9f;
    Press(*selector, juce::Point<float>(10.0f, 0.0f));
    EXPECT_FALSE(selector->IsDragging()) << "x 10 of the selector is 18 left of the start at 28";
    selector->mouseDown(MakeMouseEvent(*child, {10.0f, 0.0f}, juce::ModifierKeys::leftButtonModifier, {10.0f, 0.0f}));
    EXPECT_TRUE(selector->IsDragging()) << "x 10 of the child is the start";
}

TEST_F(RangeSelectors, SplitParametersAreCopiedIntoTheEndsAndAbsentOnesAreNone)
{
    auto selector = Make("split-param-stop=\"5\"");
    generator.mParams[5].mValue = 0.25f;
    generator.mWrites.clear();
    selector->OnParamChanged(5);
    EXPECT_EQ(WritesTo(1), (std::vector<float>{0.25f}));
    // Parameter 0 is the start: no split parameter is recorded as 0.
    selector->OnParamChanged(0);
    EXPECT_EQ(WritesTo(0), (std::vector<float>{}));
}

TEST_F(RangeSelectors, MarkerPicturesServeInTheOrderGiven)
{
    Testing::TempFolder folder{"rangemarkers"};
    const std::string picture = (folder.Path() / "marker.png").string();
    {
        juce::Image image(juce::Image::ARGB, 6, 40, true);
        juce::Graphics(image).fillAll(juce::Colours::blue);
        juce::FileOutputStream stream{juce::File(picture)};
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    const std::string missing = (folder.Path() / "missing.png").string();
    const auto paint = [](RangeSelector& ioSelector)
    {
        juce::Image image(juce::Image::ARGB, ioSelector.getWidth(), ioSelector.getHeight(), true);
        juce::Graphics graphics(image);
        ioSelector.PaintSelectionOverlay(graphics);
        return image;
    };
    const juce::Colour blue = juce::Colours::blue;
    const juce::Colour red(0xFFFF0000u);
    // Start at 10, stop at 90. The second picture alone marks the start; the stop falls back.
    {
        auto selector = Make("selector-img-path2=\"" + picture + "\" selector-color=\"FFFF0000\"");
        const juce::Image image = paint(*selector);
        EXPECT_EQ(image.getPixelAt(12, 20), blue);
        EXPECT_EQ(image.getPixelAt(90, 20), red);
    }
    // A first picture that cannot be had draws nothing; the second still marks the stop.
    {
        auto selector = Make("selector-img-path1=\"" + missing + "\" selector-img-path2=\"" + picture +
                             "\" selector-color=\"FFFF0000\"");
        const juce::Image image = paint(*selector);
        EXPECT_EQ(image.getPixelAt(10, 2).getAlpha(), 0) << "no fallback marker at the start";
        EXPECT_EQ(image.getPixelAt(87, 20), blue);
    }
}
