// The curve editors' tags through the builder's widget factory.

#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/curves/BasicCurveEditor.h"
#include "jucevelmoralib/src/widgets/curves/CurveSmallView.h"
#include "jucevelmoralib/src/widgets/curves/MultiBandEQ.h"
#include "jucevelmoralib/src/widgets/curves/ParamEQEditor.h"

#include "jucevelmoralib/tests/declarative/BuilderTestSupport.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"

#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Velmora;

TEST(CurveEditorBuilds, EveryTagHasItsWidgetAndTheEqReadsItsOwnBands)
{
    Testing::RecordingPreferences presets;
    Testing::FakeMidiAssignmentManager midi;
    DeclarativeUI::SmartComponent root{"root"};
    root.setSize(600, 400);
    Testing::DeskBuilder builder{presets, midi, &root, 0};
    auto& curve = builder.generator.mParams[10];
    curve.mDataSize = 16;
    curve.mData.assign(16, '\0');
    std::string eqParams;
    for (int i = 0; i < 18; ++i)
        eqParams += "<multiple_params param=\"" + std::to_string(100 + i) + "\"/>";
    const auto document = xml_tools::ParseString(
        R"(<components>
             <basiccurveeditor title="basic" x="0" y="0" w="100" h="50"/>
             <curve-small-view title="view" x="0" y="50" w="100" h="50"><multiple_params param="10" title="Curve"/></curve-small-view>
             <curve-editor title="editor" x="0" y="100" w="100" h="50"><multiple_params param="10" title="Curve"/></curve-editor>
             <param-eq title="peq" x="100" y="0" w="200" h="100">)" +
        eqParams + R"(</param-eq>
             <multibandeq title="mbeq" x="100" y="100" w="200" h="100">
               <band type="Peak"><multiple_params param="200" title="Freq"/><multiple_params param="201" title="Gain"/></band>
             </multibandeq>
           </components>)");
    builder.BuildComponentsNode(*document.GetFirstElement(), root, 0);
    EXPECT_NE(dynamic_cast<JuceVelmoraLib::BasicCurveEditor*>(builder.GetComponent("basic")), nullptr);
    EXPECT_NE(dynamic_cast<JuceVelmoraLib::CurveSmallView*>(builder.GetComponent("view")), nullptr);
    auto* editor = dynamic_cast<JuceVelmoraLib::CurveEditor*>(builder.GetComponent("editor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetPointCount(), 4);
    EXPECT_NE(dynamic_cast<JuceVelmoraLib::ParamEQ*>(builder.GetComponent("peq")), nullptr);
    auto* eq = dynamic_cast<JuceVelmoraLib::MultiBandEQ*>(builder.GetComponent("mbeq"));
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->GetNumBands(), 1u);
    EXPECT_EQ(eq->GetFrequencies().size(), 200u) << "laid out at its size";
}

TEST(CurveEditorBuilds, AViewAndAnEditorDrawTheirCurveOnceBuilt)
{
    // Opening the editor changes no parameter, and its layout gives the widgets the sizes they were built
    // with: what they draw must come from the build itself.
    Testing::RecordingPreferences presets;
    Testing::FakeMidiAssignmentManager midi;
    DeclarativeUI::SmartComponent root{"root"};
    root.setSize(600, 400);
    Testing::DeskBuilder builder{presets, midi, &root, 0};
    auto& curve = builder.generator.mParams[10];
    const float values[] = {1.0f, 1.0f, -1.0f, -1.0f};
    curve.mDataSize = sizeof(values);
    curve.mData.resize(sizeof(values));
    std::memcpy(curve.mData.data(), values, sizeof(values));
    const auto document = xml_tools::ParseString(
        R"(<components>
             <curve-small-view title="view" x="0" y="0" w="100" h="50"><multiple_params param="10" title="Curve"/></curve-small-view>
             <curve-editor title="editor" x="0" y="100" w="100" h="50"><multiple_params param="10" title="Curve"/></curve-editor>
           </components>)");
    builder.BuildComponentsNode(*document.GetFirstElement(), root, 0);
    auto* view = dynamic_cast<JuceVelmoraLib::CurveSmallView*>(builder.GetComponent("view"));
    auto* editor = dynamic_cast<JuceVelmoraLib::CurveEditor*>(builder.GetComponent("editor"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(editor, nullptr);
    for (const juce::Path* path : {&view->GetCurvePath(), &editor->GetCurvePath()})
    {
        EXPECT_FLOAT_EQ(path->getBounds().getY(), 0.0f) << "the values 1 at the top";
        EXPECT_FLOAT_EQ(path->getBounds().getBottom(), 50.0f) << "the values -1 at the bottom";
    }
    EXPECT_FALSE(editor->GetFillPath().isEmpty());
}
