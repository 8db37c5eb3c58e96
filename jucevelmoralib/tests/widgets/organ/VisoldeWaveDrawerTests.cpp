// The organ wave drawer: creation checks, sliders cut from a numbered strip, their leaning
// positions, drawing across the row, the command-key lock, defaults and the preview mode.

#include "jucevelmoralib/src/widgets/displays/SignalDisplays.h"
#include "jucevelmoralib/src/widgets/organ/VisoldeWaveDrawer.h"

#include "jucevelmoralib/tests/widgets/LegacySliderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Testing::MakeMouseEvent;

namespace {

using Mods = juce::ModifierKeys;
const Mods kLeft(Mods::leftButtonModifier);
const Mods kCtrlLeft(Mods::leftButtonModifier | Mods::ctrlModifier);
const Mods kShiftLeft(Mods::leftButtonModifier | Mods::shiftModifier);

class Drawer : public Testing::LegacySliderFixture
{
protected:
    Drawer()
    {
        for (int k = 1; k <= 9; ++k)
        {
            WriteFlat("bar" + std::to_string(k) + ".png", 10, 40, juce::Colours::white);
            generator.mParams[static_cast<uint32_t>(k)] = {"B" + std::to_string(k), {}, 0.25f, 0.75f};
        }
        // The strip's own file is what the names resolve against; the frames are numbered files.
        WriteFlat("bar.png", 10, 40, juce::Colours::white);
        WriteFlat("gap.png", 10, 40, juce::Colours::white);
        WriteFlat("gap1.png", 10, 40, juce::Colours::white);
        WriteFlat("gap2.png", 10, 40, juce::Colours::white);
        generator.mStoreWrites = true;
    }

    static std::string Params(int inCount)
    {
        std::string xml;
        for (int k = 1; k <= inCount; ++k)
            xml += "<multiple_params param=\"" + std::to_string(k) + "\"/>";
        return xml;
    }

    std::unique_ptr<VisoldeWaveDrawer> MakeDrawer(int inParams,
                                                  const std::string& inAttributes = R"(image="bar.png" nb-sliders="9")",
                                                  int inWidth = 200)
    {
        auto drawer = Testing::BuildLikeTheBuilder<VisoldeWaveDrawer>(
            "<visolde-wavedrawer " + inAttributes + ">" + Params(inParams) + "</visolde-wavedrawer>", inWidth, 100,
            shared, documents,
            [this](const auto& inNode, std::string_view inTag)
            { return DeclarativeUI::CreateSignalDisplayWidget(inNode, inTag, "D", shared); });
        if (drawer != nullptr)
            drawer->LayoutChildren();
        return drawer;
    }

    std::string DrawerError(int inParams, const std::string& inAttributes)
    {
        try
        {
            MakeDrawer(inParams, inAttributes);
        }
        catch (const CException& inError)
        {
            return inError.GetText();
        }
        return "no exception";
    }

    float Value(uint32_t inId) { return generator.mParams[inId].mValue; }
};

} // namespace

TEST_F(Drawer, CreationNeedsItsAttributesAndEveryFrame)
{
    EXPECT_EQ(DrawerError(9, R"(nb-sliders="9")"), "Attribute (image) required not defined");
    EXPECT_EQ(DrawerError(9, R"(image="bar.png")"), "Attribute (nb-sliders) required not defined");
    EXPECT_EQ(DrawerError(9, R"(image="bar.png" nb-sliders="-2")"), "D: nb-sliders must not be negative, not -2");
    // No count is refused below the int's limit: 5000 sliders stop only at the strip's first missing frame.
    EXPECT_EQ(DrawerError(9, R"(image="bar.png" nb-sliders="5000")"),
              "Can't find image bar.png[10] for visolde-wavedrawer D");
    EXPECT_EQ(DrawerError(9, R"(image="bar.png" nb-sliders="2147483648")"),
              "D: nb-sliders: 2147483648 is beyond the limit of 2147483647");
    EXPECT_EQ(DrawerError(9, R"(image="gap.png" nb-sliders="9")"),
              "Can't find image gap.png[3] for visolde-wavedrawer D");

    // The drawer a missing frame stopped keeps the sliders made before it, and no empty one.
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
        R"(<visolde-wavedrawer image="gap.png" nb-sliders="9">)" + Params(9) + "</visolde-wavedrawer>")));
    const auto& node = *documents.back()->GetFirstElement();
    std::unique_ptr<DeclarativeUI::SmartComponent> drawer =
        DeclarativeUI::CreateSignalDisplayWidget(node, xml_tools::NameOf(node), "D", shared);
    ASSERT_NE(drawer, nullptr);
    drawer->setBounds(0, 0, 200, 100);
    EXPECT_THROW(drawer->InitAfterBuild(), CException);
    ASSERT_EQ(drawer->getNumChildComponents(), 2);
    EXPECT_EQ(drawer->getChildComponent(0)->getName(), "DSlider1");
    EXPECT_EQ(drawer->getChildComponent(1)->getName(), "DSlider2");
}

TEST_F(Drawer, SlidersAreNamedFramesLeaningRightAsTheirValueFalls)
{
    auto drawer = MakeDrawer(9);
    ASSERT_NE(drawer, nullptr);
    ASSERT_FALSE(drawer->IsPreview());
    for (size_t i = 0; i < 9; ++i)
    {
        const auto* slider = drawer->GetSlider(i);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->getName().toStdString(), "DSlider" + std::to_string(i + 1));
        EXPECT_EQ(slider->getWidth(), 10);
        const int base = static_cast<int>(std::round(static_cast<float>(i) * 0.98f * 200.0f / 9.0f));
        EXPECT_EQ(drawer->GetSliderBaseX(i), base);
        // Value 0.25: 75 % of the way down, leaning by 1.5 % of 75 %.
        EXPECT_EQ(slider->getX(), static_cast<int>((0.015f * 0.75f + 1.0f) * static_cast<float>(base)));
        EXPECT_EQ(slider->getY(), static_cast<int>((100.0f - 40.0f) * 0.75f));
    }
    // Twice as wide: the positions stay in the reference space and the transform doubles them.
    drawer->setSize(400, 200);
    drawer->LayoutChildren();
    EXPECT_EQ(drawer->GetSlider(4)->getBoundsInParent().getX(), 2 * drawer->GetSlider(4)->getX());
    EXPECT_EQ(drawer->GetSlider(4)->getY(), static_cast<int>((100.0f - 40.0f) * 0.75f));
}

TEST_F(Drawer, DraggingDrawsAcrossTheRowAndTheCommandKeyLocksOneSlider)
{
    auto drawer = MakeDrawer(9);
    // The top edge gives 1, the bottom edge and below 0.
    EXPECT_EQ(drawer->ValueAt(0.0f), 1.0f);
    EXPECT_EQ(drawer->ValueAt(-5.0f), 1.0f);
    EXPECT_EQ(drawer->ValueAt(100.0f), 0.0f);
    EXPECT_EQ(drawer->ValueAt(150.0f), 0.0f);

    const float x1 = static_cast<float>(drawer->GetSliderBaseX(1));
    const float x5 = static_cast<float>(drawer->GetSliderBaseX(5));
    drawer->mouseDown(MakeMouseEvent(*drawer, {x1, 0.0f}, kLeft));
    EXPECT_FLOAT_EQ(Value(2), 1.0f);
    drawer->mouseDrag(MakeMouseEvent(*drawer, {x5, 75.0f}, kLeft));
    EXPECT_FLOAT_EQ(Value(6), 0.25f);
    drawer->mouseUp(MakeMouseEvent(*drawer, {x5, 75.0f}, kLeft));
    EXPECT_EQ(generator.mGestures.size(), 18u);

    // Locked at the press, the drag keeps the first slider until the key is released. The keys are
    // read as they are held now: an event that recorded the key does not lock by itself.
    const Mods saved = Mods::currentModifiers;
    drawer->mouseDown(MakeMouseEvent(*drawer, {x5, 90.0f}, kCtrlLeft));
    EXPECT_FLOAT_EQ(Value(6), 0.1f);
    drawer->mouseDrag(MakeMouseEvent(*drawer, {x1, 80.0f}, kCtrlLeft));
    EXPECT_FLOAT_EQ(Value(2), 0.2f) << "not locked: the key is not held";
    drawer->mouseUp(MakeMouseEvent(*drawer, {x1, 80.0f}, kCtrlLeft));
    Mods::currentModifiers = Mods(Mods::ctrlModifier);
    drawer->mouseDown(MakeMouseEvent(*drawer, {x1, 50.0f}, kLeft));
    drawer->mouseDrag(MakeMouseEvent(*drawer, {x5, 10.0f}, kLeft));
    EXPECT_FLOAT_EQ(Value(2), 0.9f);
    EXPECT_FLOAT_EQ(Value(6), 0.1f);
    Mods::currentModifiers = Mods();
    drawer->mouseDrag(MakeMouseEvent(*drawer, {x5, 20.0f}, kCtrlLeft));
    EXPECT_FLOAT_EQ(Value(6), 0.8f);
    drawer->mouseUp(MakeMouseEvent(*drawer, {x5, 20.0f}, kLeft));

    // A double-click resets the nearest slider; with shift held, all of them.
    drawer->mouseDoubleClick(MakeMouseEvent(*drawer, {x5, 20.0f}, kShiftLeft));
    EXPECT_FLOAT_EQ(Value(6), 0.75f);
    EXPECT_FLOAT_EQ(Value(2), 0.9f);
    Mods::currentModifiers = Mods(Mods::shiftModifier);
    drawer->mouseDoubleClick(MakeMouseEvent(*drawer, {x5, 20.0f}, kLeft));
    Mods::currentModifiers = saved;
    for (uint32_t id = 1; id <= 9; ++id)
        EXPECT_FLOAT_EQ(Value(id), 0.75f) << id;
}

TEST_F(Drawer, MoreSlidersThanParametersPreviewAtMidHeightAndIgnoreInput)
{
    auto drawer = MakeDrawer(8);
    ASSERT_TRUE(drawer->IsPreview());
    ASSERT_EQ(drawer->GetSliderCount(), 9u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(drawer->GetSlider(i)->getY(), static_cast<int>((100.0f - 40.0f) * 0.5f)) << i;
    generator.mWrites.clear();
    drawer->mouseDown(MakeMouseEvent(*drawer, {20.0f, 0.0f}, kLeft));
    drawer->mouseDrag(MakeMouseEvent(*drawer, {120.0f, 90.0f}, kLeft));
    drawer->mouseUp(MakeMouseEvent(*drawer, {120.0f, 90.0f}, kLeft));
    drawer->mouseDoubleClick(MakeMouseEvent(*drawer, {120.0f, 90.0f}, kShiftLeft));
    EXPECT_TRUE(generator.mWrites.empty());
    EXPECT_TRUE(generator.mGestures.empty());
}
