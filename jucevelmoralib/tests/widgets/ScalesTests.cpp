// The scale selector: the built-in table, presets onto buttons and weight bars, the root forced on,
// clicks and drags writing the mask, the build's faults, and the picture.

#include "jucevelmoralib/src/widgets/Scales.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/sliders/Sliders.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftBar.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/testing/ThrownText.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

class NoteButton : public ButtonBase
{
public:
    using ButtonBase::ButtonBase;
    bool IsToggled() const override { return on; }
    void SetToggled(bool inOn) override
    {
        on = inOn;
        GetNormalDrawable().GetBackground().SetColour(juce::Colour(inOn ? 0xFFE0A030u : 0xFF303438u));
        repaint();
    }
    bool on = false;
};

constexpr uint32_t kData = 1;
constexpr uint32_t kPreset = 2;

class ScalesFixture : public ::testing::Test
{
protected:
    ScalesFixture()
    {
        generator.mStoreWrites = true;
        std::vector<std::string> masks(4096, "m");
        generator.mParams[kData] = {"Scale data", masks, 0.0f};
        generator.mParams[kPreset] = {"Scale", {"Major", "Fifth", "Dorian", "Custom"}, 0.0f};
        for (uint32_t i = 0; i < 12; ++i)
            generator.mParams[100 + i] = {"Weight", {"1", "2", "3", "4", "5", "6"}, 0.0f};
    }

    // A selector named "sc" with its twelve note buttons side by side (20 px each) and, when asked,
    // twelve weight bars under them.
    std::unique_ptr<Scales> Make(const std::string& inAttributes, bool inPreset, int inBars = 0)
    {
        std::string xml = "<scales " + inAttributes + R"(><multiple_params param="1" title="user-scale-data"/>)";
        if (inPreset)
            xml += R"(<multiple_params param="2" title="scale-preset"/>)";
        xml += "</scales>";
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(xml)));
        auto scales = Scales::Create(*documents.back()->GetFirstElement(), "sc", shared);
        scales->setBounds(0, 0, 240, 60);
        scales->setVisible(true);
        for (size_t i = 0; i < 12; ++i)
        {
            auto buttonOwned = std::make_unique<NoteButton>(std::string("sc_") + Scales::NoteNames()[i]);
            auto* button = buttonOwned.get();
            button->setBounds(static_cast<int>(i) * 20, 0, 20, 30);
            scales->addAndMakeVisible(button);
            scales->AddSmartChild(std::move(buttonOwned));
            buttons[i] = button;
        }
        for (int i = 0; i < inBars; ++i)
        {
            documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
                xml_tools::ParseString(R"(<softbar param=")" + std::to_string(100 + i) + R"("/>)")));
            auto bar = CreateSlider(*documents.back()->GetFirstElement(), "w" + std::to_string(i), nullptr, shared);
            bar->setBounds(i * 20, 30, 20, 30);
            bars.push_back(static_cast<SoftBar*>(bar.get()));
            scales->addAndMakeVisible(bar.get());
            scales->AddSmartChild(std::move(bar));
        }
        return scales;
    }

    // The parameter reads back what was written, as the host's would, and tells the widget.
    void Sync(Scales& ioScales)
    {
        auto& data = generator.mParams[kData];
        data.mIndex = static_cast<int32_t>(std::lround(data.mValue * 4095.0f));
        ioScales.UpdateFromParam(kData);
    }
    std::vector<bool> States() const
    {
        std::vector<bool> states;
        for (const auto* button : buttons)
            states.push_back(button->on);
        return states;
    }
    static std::vector<bool> Bits(int inMask)
    {
        std::vector<bool> bits;
        for (int i = 0; i < 12; ++i)
            bits.push_back(((inMask >> i) & 1) != 0);
        return bits;
    }

    Testing::FakeParameterGenerator generator;
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    std::array<NoteButton*, 12> buttons{};
    std::vector<SoftBar*> bars;
};

TEST_F(ScalesFixture, TheTableMasksMatchTheirNotes)
{
    const auto& table = Scales::ScaleTable();
    EXPECT_EQ(table.size(), 29u);
    for (const auto& [name, scale] : table)
    {
        // Every note with a weight above 1 belongs to the mask; the root is always in it at 6.
        EXPECT_EQ(scale.mMask & 1, 1) << name;
        EXPECT_EQ(scale.mWeights[0], 6) << name;
        for (const auto weight : scale.mWeights)
            EXPECT_TRUE(weight >= 1 && weight <= 6) << name;
    }
    EXPECT_EQ(Bits(table.at("Major").mMask), Bits(0b101010110101));
    EXPECT_EQ(table.at("Maj/Min").mMask, 1177);
}

TEST_F(ScalesFixture, APresetSetsButtonsAndWeights)
{
    auto scales = Make("", true, 12);
    scales->InitAfterBuild();
    ASSERT_EQ(scales->mScales.size(), 3u) << "Major, Fifth, Dorian; Custom left out";
    generator.mParams[kPreset].mIndex = 1;
    scales->UpdateFromParam(kPreset);
    EXPECT_EQ(States(), Bits(129)) << "Fifth: C and G";
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(generator.mParams[100 + i].mValue, i == 0 || i == 7 ? 1.0f : 0.0f) << i;

    // Index 3 (the "Custom" name) is past the table: the custom scale and its weights come back.
    scales->mNoteEnabled = {true, false, true, false, false, false, false, false, false, false, false, true};
    scales->mNoteWeights = {5, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    generator.mParams[kPreset].mIndex = 3;
    scales->UpdateFromParam(kPreset);
    EXPECT_EQ(States(), Bits(0b100000000101));
    EXPECT_FLOAT_EQ(generator.mParams[102].mValue, 0.6f);
    EXPECT_FLOAT_EQ(generator.mParams[111].mValue, 0.2f);
}

TEST_F(ScalesFixture, TheRootStaysOnAndAPresetKeepsItsButtons)
{
    auto scales = Make("", false);
    scales->InitAfterBuild();
    generator.mParams[kData].mIndex = 0;
    scales->UpdateFromParam(kData);
    EXPECT_EQ(States(), Bits(1)) << "a mask of 0 keeps C on";
    generator.mParams[kData].mIndex = 0b100010000000;
    scales->UpdateFromParam(kData);
    EXPECT_EQ(States(), Bits(0b100010000001));

    auto withPreset = Make("", true);
    withPreset->InitAfterBuild();
    generator.mParams[kPreset].mIndex = 1;
    withPreset->UpdateFromParam(kPreset);
    generator.mParams[kData].mIndex = 4095;
    withPreset->UpdateFromParam(kData);
    EXPECT_EQ(States(), Bits(129)) << "the preset's buttons stay while it is shown";
}

TEST_F(ScalesFixture, ClicksWriteTheMask)
{
    auto plain = Make("", false);
    plain->InitAfterBuild();
    buttons[4]->on = true;
    plain->onSmartComponentClicked(buttons[4], MakeMouseEvent(*buttons[4], {5.0f, 5.0f}));
    EXPECT_FLOAT_EQ(generator.mParams[kData].mValue, static_cast<float>(0b10001) * 0.00024420026f);
    EXPECT_EQ(generator.mParams[kPreset].mValue, 0.0f);

    auto scales = Make("", true, 12);
    scales->InitAfterBuild();
    generator.mParams[100 + 3].mValue = 0.55f;
    generator.mParams[100 + 5].mValue = 1.0f;
    buttons[9]->on = true;
    scales->onSmartComponentClicked(buttons[9], MakeMouseEvent(*buttons[9], {5.0f, 5.0f}));
    EXPECT_FLOAT_EQ(generator.mParams[kPreset].mValue, 1.0f) << "the custom value";
    EXPECT_EQ(scales->mNoteWeights[3], 3);
    EXPECT_EQ(scales->mNoteWeights[5], 5);
    const auto written = static_cast<int>(std::lround(generator.mParams[kData].mValue * 4095.0f));
    EXPECT_EQ(Bits(written), States());

    EXPECT_EQ(Scales::WeightIndexOf(0.1f, false), 0);
    EXPECT_EQ(Scales::WeightIndexOf(0.1f, true), 5);
    EXPECT_EQ(Scales::WeightIndexOf(std::nanf(""), false), 0);
}

TEST_F(ScalesFixture, DraggingPaintsTheSourceStateAcrossButtons)
{
    auto scales = Make("", false);
    scales->InitAfterBuild();
    generator.mParams[kData].mIndex = 0b10; // C# on, the next three off
    scales->UpdateFromParam(kData);
    ASSERT_TRUE(buttons[1]->on);
    for (int target = 2; target <= 4; ++target)
    {
        // The pointer, in the source button's coordinates, over the target.
        const juce::Point<float> at{static_cast<float>(target - 1) * 20.0f + 10.0f, 10.0f};
        scales->onSmartComponentMouseDrag(buttons[1], MakeMouseEvent(*buttons[1], at));
        Sync(*scales);
    }
    EXPECT_EQ(States(), Bits(0b11111));
    // Back over the source, or off the buttons: nothing.
    const size_t writes = generator.mWrites.size();
    scales->onSmartComponentMouseDrag(buttons[1], MakeMouseEvent(*buttons[1], {10.0f, 10.0f}));
    scales->onSmartComponentMouseDrag(buttons[1], MakeMouseEvent(*buttons[1], {10.0f, 45.0f}));
    EXPECT_EQ(generator.mWrites.size(), writes);
}

TEST_F(ScalesFixture, BuildFaults)
{
    generator.mParams[50] = {"Short", {"a", "b"}, 0.0f};
    const std::pair<std::string, std::string> cases[] = {
        {R"(<scales><multiple_params param="50" title="user-scale-data"/></scales>)",
         "[Scales] : ScaleData parameter has not a valid size."},
        {R"(<scales scales-to-use="Major, Fifth"><multiple_params param="1" title="user-scale-data"/><multiple_params param="2" title="scale-preset"/></scales>)",
         "[Scales] : Scale  Fifth does not exist"},
        {R"(<scales scales-to-use="Major,,Fifth"><multiple_params param="1" title="user-scale-data"/><multiple_params param="2" title="scale-preset"/></scales>)",
         "[Scales] : Scale  does not exist"},
        {R"(<scales><multiple_params param="2" title="scale-preset"/></scales>)", "Missing required parameter"},
    };
    for (const auto& [xml, message] : cases)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(xml)));
        EXPECT_NE(ThrownText([&] { Scales::Create(*documents.back()->GetFirstElement(), "sc", shared); }).find(message),
                  std::string::npos)
            << xml;
    }
    auto listed = Make(R"(scales-to-use="Dorian,Blues")", true);
    ASSERT_EQ(listed->mScales.size(), 2u);
    EXPECT_EQ(listed->mScales[1].mMask, 1257);

    auto eleven = Make("", true, 11);
    EXPECT_EQ(ThrownText([&] { eleven->InitAfterBuild(); }),
              "[Scales] : if using weights, 12 weight sliders must be defined");
    generator.mParams[105].mItems = {"1", "2"};
    auto badBar = Make("", true, 12);
    EXPECT_EQ(ThrownText([&] { badBar->InitAfterBuild(); }),
              "[Scales] : weights sliders must use a discrete parameter with 6 values");
    auto missing = Make("", false);
    missing->DeleteChildEntry(buttons[6]);
    EXPECT_EQ(ThrownText([&] { missing->InitAfterBuild(); }), "[Scales] : component sc_F# is not a button.");
}

TEST_F(ScalesFixture, DeletedButtonsAreForgotten)
{
    auto scales = Make("", false);
    scales->InitAfterBuild();
    scales->DeleteChildEntry(buttons[3]);
    generator.mParams[kData].mIndex = 4095;
    scales->UpdateFromParam(kData);
    for (const auto& button : scales->mNoteButtons)
        EXPECT_EQ(button.getComponent(), nullptr);
    EXPECT_FALSE(buttons[1]->on) << "no button is reached after one is gone";
}

TEST_F(ScalesFixture, ScaleSelectorPicture)
{
    auto scales = Make("", true, 12);
    scales->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF181A1Cu));
    for (auto* bar : bars)
    {
        bar->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF25282Bu));
        bar->GetNormalDrawable().GetForeground().SetColour(juce::Colour(0xFF40C0F0u));
    }
    scales->InitAfterBuild();
    generator.mParams[kPreset].mIndex = 0;
    scales->UpdateFromParam(kPreset);
    for (auto* bar : bars)
        bar->UpdateFromParam(bar->GetMainParamId());
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*scales, "scale-selector"));
}

} // namespace
