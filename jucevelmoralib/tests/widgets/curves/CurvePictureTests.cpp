// The looks of the point and curve editors, against reference pictures.

#include "jucevelmoralib/src/widgets/curves/BendableSegment.h"
#include "jucevelmoralib/src/widgets/curves/CurveSmallView.h"
#include "jucevelmoralib/src/widgets/curves/MultiBandEQ.h"
#include "jucevelmoralib/src/widgets/curves/ParamEQEditor.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/curves/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::DraggablePoint;
using Testing::MakeMouseEvent;

namespace {

class PointPanel : public DeclarativeUI::SmartComponent, public DraggablePoint::Owner
{
public:
    PointPanel() : SmartComponent("panel") { setBounds(0, 0, 180, 40); }
    void PointDragged(DraggablePoint&, int, juce::Point<int>, const juce::MouseEvent&) override {}
    void PaintBackground(juce::Graphics& ioGraphics) override { ioGraphics.fillAll(juce::Colour(0xFF202830u)); }
};

using CurvePictures = Testing::CurveFixture;

} // namespace

TEST_F(CurvePictures, Points)
{
    PointPanel panel;
    std::vector<std::unique_ptr<juce::Component>> children;
    const auto add = [&](DraggablePoint::Style inStyle, int inX)
    {
        panel.mPointStyle = inStyle;
        auto point = std::make_unique<DraggablePoint>("p", &panel, 0, juce::Point<int>(inX, 20), 26);
        panel.addAndMakeVisible(*point);
        children.push_back(std::move(point));
    };
    DraggablePoint::Style style;
    style.mColour = juce::Colour(0xFF40C0F0u);
    add(style, 20);
    style.mFilled = true;
    add(style, 50);
    style.mShape = 1;
    add(style, 80);
    style.mShape = 0;
    style.mFilled = false;
    style.mCircled = true;
    style.mDotSize = 0.3f;
    style.mDotColour = juce::Colours::white;
    add(style, 115);
    auto segment = std::make_unique<JuceVelmoraLib::BendableSegment>("b", nullptr, 0);
    segment->SetColour(juce::Colour(0xFFF0A040u));
    segment->setTopLeftPosition(142, 1);
    panel.addAndMakeVisible(*segment);
    children.push_back(std::move(segment));
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(panel, "curve-points"));
}

TEST_F(CurvePictures, CurveEditorWithAPreview)
{
    std::vector<float> curve(48);
    for (size_t i = 0; i < curve.size(); ++i)
        curve[i] = 0.6f * std::sin(static_cast<float>(i) * 0.2f);
    SetCurve(10, curve);
    auto editor = Make<JuceVelmoraLib::CurveEditor>(
        R"(<curve-editor color="FF60D0A0"><multiple_params param="10" title="Curve"/></curve-editor>)", 192, 80);
    editor->UpdateFromParam(10);
    Testing::CallSlot<void(int)>(*editor, "SetActive", static_cast<int>(JuceVelmoraLib::CurveEditor::StraightLine));
    const juce::Point<float> press(40.0f, 70.0f);
    editor->mouseDown(MakeMouseEvent(*editor, press, juce::ModifierKeys::leftButtonModifier, press));
    editor->mouseDrag(MakeMouseEvent(*editor, {150.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*editor, "curve-editor-preview"));
}

TEST_F(CurvePictures, ParametricEQ)
{
    for (uint32_t i = 0; i < 18; ++i)
        generator.mParams[100 + i].mValue = 0.5f;
    for (uint32_t on : {2u, 6u, 10u, 14u, 17u})
        generator.mParams[100 + on].mValue = 1.0f;
    generator.mParams[100].mValue = 0.15f;
    generator.mParams[101].mValue = 0.7f;
    generator.mParams[107].mValue = 0.45f;
    generator.mParams[108].mValue = 0.2f;
    generator.mParams[109].mValue = 0.8f;
    generator.mParams[116].mValue = 0.6f;
    auto eq = Make<JuceVelmoraLib::ParamEQ>(R"(<param-eq color="FFF0C040" freq-lines="4">)" +
                                                Testing::CurveFixture::ParamList(100, 18) + "</param-eq>",
                                            240, 120);
    eq->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF181818u));
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*eq, "param-eq"));
}

TEST_F(CurvePictures, MultiBandEQ)
{
    const auto band = [](const char* inType, uint32_t inFirst)
    {
        return std::string("<band type=\"") + inType +
               R"(" default-freq-mapping="1" default-gain-mapping="1" default-q-mapping="1">)" +
               Testing::CurveFixture::ParamList(inFirst, 3, {"Freq", "Gain", "Q"}) + "</band>";
    };
    auto eq = Make<JuceVelmoraLib::MultiBandEQ>(R"(<multibandeq grid-color="FF505050" pt-color="FFFFFFFF">)" +
                                                    band("LowShelf", 200) + band("Peak", 210) + band("HiShelf", 220) +
                                                    "</multibandeq>",
                                                240, 101);
    eq->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF101418u));
    eq->GetNormalDrawable().GetForeground().SetColour(juce::Colour(0xFF70A0FFu));
    eq->GetBand(0).SetFrequencyAndGain(120.0f, 6.0f);
    eq->GetBand(1).SetFrequencyAndGain(1500.0f, -9.0f);
    eq->GetBand(2).SetFrequencyAndGain(8000.0f, 4.0f);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*eq, "multiband-eq"));
}
