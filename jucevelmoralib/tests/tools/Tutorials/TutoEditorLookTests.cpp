#include "jucevelmoralib/src/tools/Tutorials/TutoEditorLook.h"

#include "jucevelmoralib/src/tools/Tutorials/TutoEditorController.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Velmora;
using namespace Velmora::Tutorials;
using TutoEditor::TELookAndFeel;
using TutoEditor::TutoStepItem;

namespace {

// A button drawn with the editor's look on a transparent image.
juce::Image DrawButton(juce::TextButton& ioButton, TELookAndFeel& ioLook)
{
    ioButton.setSize(40, 20);
    ioButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF2060C0u));
    ioButton.setColour(juce::ComboBox::outlineColourId, juce::Colour(0xFF2060C0u));
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    juce::Graphics graphics(image);
    ioLook.drawButtonBackground(graphics, ioButton, ioButton.findColour(juce::TextButton::buttonColourId), false,
                                false);
    return image;
}

} // namespace

TEST(TELookAndFeel, RoundsOnlyTheEndsAwayFromAJoin)
{
    struct Case
    {
        int joins;
        bool leftCornerFilled;
        bool rightCornerFilled;
    };
    using juce::Button;
    const Case cases[] = {{0, true, true},
                          {Button::ConnectedOnLeft, true, false},
                          {Button::ConnectedOnRight, false, true},
                          {Button::ConnectedOnLeft | Button::ConnectedOnRight, true, true},
                          {Button::ConnectedOnTop, true, true}};
    TELookAndFeel look;
    for (const auto& entry : cases)
    {
        juce::TextButton button("b");
        button.setConnectedEdges(entry.joins);
        const juce::Image image = DrawButton(button, look);
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha() > 0, entry.leftCornerFilled) << entry.joins;
        EXPECT_EQ(image.getPixelAt(39, 0).getAlpha() > 0, entry.rightCornerFilled) << entry.joins;
        EXPECT_EQ(image.getPixelAt(20, 10).getAlpha(), 255) << entry.joins;
    }
    juce::TextButton disabled("d");
    disabled.setEnabled(false);
    EXPECT_EQ(DrawButton(disabled, look).getPixelAt(20, 10).getAlpha(), 128) << "half the alpha, rounded";
}

TEST(TutoStepItem, TitleIsCutAndLaidOut)
{
    const std::string sixty(60, 'x');
    std::string accents;
    for (int i = 0; i < 60; ++i)
        accents += "\xC3\xA9";
    const std::pair<std::string, juce::String> titles[] = {
        {sixty, juce::String(std::string(50, 'x'))},
        {"two\nlines", "twolines"},
        {"", ""},
        {accents, juce::String::fromUTF8(accents.c_str()).substring(0, 50)}};
    for (const auto& [title, shown] : titles)
        EXPECT_EQ(TutoEditor::StepItemTitle(title), shown) << title;

    TutoStepItem item("Step 2", nullptr, 1, false, 2, "Cutoff");
    EXPECT_EQ(item.GetNumberLabel().getText(), "Step 2: ");
    EXPECT_EQ(item.GetTitleLabel().getText(), "Cutoff");
    EXPECT_EQ(item.GetRemoveButton().getButtonText(), "Remove");
    const std::tuple<int, juce::Rectangle<int>, juce::Rectangle<int>, juce::Rectangle<int>> sizes[] = {
        {300, {20, 7, 50, 20}, {90, 7, 150, 20}, {230, 7, 50, 20}},
        {1000, {20, 7, 50, 20}, {90, 7, 400, 20}, {930, 7, 50, 20}}};
    for (const auto& [width, number, title, remove] : sizes)
    {
        item.setSize(width, 35);
        EXPECT_EQ(item.GetNumberLabel().getBounds(), number) << width;
        EXPECT_EQ(item.GetTitleLabel().getBounds(), title) << width;
        EXPECT_EQ(item.GetRemoveButton().getBounds(), remove) << width;
    }
}

TEST(TutoStepItem, ClicksSelectAndRemoveTheirStep)
{
    Testing::TempFolder folder("tutostepitem");
    const auto path = (folder / "01_T.xml").string();
    std::ofstream(path)
        << R"(<rootnode><screen cond="next" title="A"/><screen cond="next" title="B"/><screen cond="next" title="C"/></rootnode>)";
    TutoEditorController controller;
    controller.LoadTutoFromPath(path);
    const auto numbers = [&]
    {
        std::vector<size_t> result;
        for (const auto& step : controller.GetSteps())
            result.push_back(step.mIndex);
        return result;
    };
    {
        TutoStepItem item("Step 3", &controller, 2, false, 3, "C");
        item.triggerClick();
        EXPECT_TRUE(Testing::PumpUntil([&] { return controller.GetCurrentStep() == std::optional<size_t>(2); },
                                       std::chrono::milliseconds(2000)));
    }
    {
        TutoStepItem item("Step 3", &controller, 2, true, 3, "C");
        item.GetRemoveButton().triggerClick();
        EXPECT_TRUE(
            Testing::PumpUntil([&] { return controller.GetSteps().size() == 2; }, std::chrono::milliseconds(2000)));
    }
    EXPECT_EQ(numbers(), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(controller.GetCurrentStep(), std::optional<size_t>(1)) << "the previous step";
    controller.SelectStep(0);
    controller.RemoveStep(0);
    EXPECT_EQ(numbers(), (std::vector<size_t>{1}));
    EXPECT_EQ(controller.GetCurrentStep(), std::optional<size_t>(0)) << "the next one when the first goes";
    controller.RemoveStep(7);
    EXPECT_EQ(numbers(), (std::vector<size_t>{1})) << "unknown numbers change nothing";
    controller.RemoveStep(1);
    EXPECT_TRUE(controller.GetSteps().empty());
    EXPECT_FALSE(controller.GetCurrentStep().has_value());
    controller.AddStep();
    EXPECT_EQ(controller.GetSteps().size(), 1u);
}

TEST(TutoStepItemPicture, CurrentAndHovered)
{
    Testing::PinTestFonts();
    TutoStepItem item("Step 1", nullptr, 0, true, 1, "Open the filter");
    item.setSize(300, 35);
    item.mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, &item, &item, juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(item, "tuto-step-item"));
}
