// The widget factory reaches the direct-manipulation editors and the screens from a GUI description,
// their own attributes and children included.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/curves/CurveScreens.h"
#include "jucevelmoralib/src/widgets/curves/Histogram.h"
#include "jucevelmoralib/src/widgets/curves/StepSequencer.h"

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora;

namespace {

class NoPresetManager : public JuceVelmoraLib::IPresetManager
{
};

class DirectEditorRows : public ::testing::Test
{
protected:
    DirectEditorRows() : builder(presets, midi, &root, 0)
    {
        root.setSize(400, 300);
        builder.GetShared().SetSyntaxVersion(2);
    }

    void Build(const std::string& inXml)
    {
        documents.push_back(xml_tools::ParseString(inXml));
        builder.BuildComponentsNode(*documents.back().GetFirstElement(), root, 0);
    }

    NoPresetManager presets;
    Testing::FakeMidiAssignmentManager midi;
    DeclarativeUI::SmartComponent root{"root"};
    Testing::WithFakeParameters<DeclarativeUI::UIBuilder> builder;
    std::vector<xml_tools::XmlDocumentHolder> documents;
};

} // namespace

TEST_F(DirectEditorRows, TheBuilderMakesTheWidgetsWithTheirAttributesAndChildren)
{
    Build(R"(<components>
        <step-sequencer title="seq" x="0" y="0" w="40" h="100" max-step="2" min-step="1" link="0" accent="0">
            <multiple_params param="1"/><multiple_params param="2"/>
            <slider title="seq0" x="0" y="0" w="20" h="100" param="10"/>
            <slider title="seq1" x="20" y="0" w="20" h="100" param="11"/>
        </step-sequencer>
        <graduation title="ruler" x="40" y="0" w="20" h="100" graduation-step="0.3"/>
        <histogram title="bars" x="60" y="0" w="40" h="20" bars-count="2">
            <multiple_params param="3"/><multiple_params param="4"/>
        </histogram>
        <reverb-screen title="room" x="100" y="0" w="40" h="40">
            <multiple_params param="5"/><multiple_params param="6"/>
        </reverb-screen>
    </components>)");
    EXPECT_NE(dynamic_cast<JuceVelmoraLib::StepSequencer*>(builder.GetComponent("seq")), nullptr);
    EXPECT_NE(dynamic_cast<JuceVelmoraLib::Histogram*>(builder.GetComponent("bars")), nullptr);
    auto* ruler = dynamic_cast<JuceVelmoraLib::GraduationComponent*>(builder.GetComponent("ruler"));
    ASSERT_NE(ruler, nullptr);
    const std::vector<float> expected{100.0f, 70.0f, 40.0f, 0.0f};
    ASSERT_EQ(ruler->GetGraduations().size(), expected.size()) << "its own attributes were read";
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(ruler->GetGraduations()[i].mPosition, expected[i], 1e-3f) << i;
    EXPECT_NE(dynamic_cast<JuceVelmoraLib::ReverbScreen*>(builder.GetComponent("room")), nullptr);
}

TEST_F(DirectEditorRows, AnXYPadsPinStartsWhereItsParametersPutIt)
{
    // The pad is laid out before its pin exists, and opening the editor changes no parameter: the
    // build itself must place the pin.
    builder.generator.mParams[20].mValue = 0.5f;
    builder.generator.mParams[21].mValue = 0.5f;
    Build(R"(<components>
        <xypad title="pad" x="0" y="0" w="200" h="100">
            <multiple_params param="20" title="XYPad X"/><multiple_params param="21" title="XYPad Y"/>
            <smartcomponent title="pad Pin" x="0" y="0" w="20" h="20"/>
        </xypad>
    </components>)");
    ASSERT_NE(builder.GetComponent("pad Pin"), nullptr);
    EXPECT_EQ(builder.GetComponent("pad Pin")->getPosition(), juce::Point<int>(90, 40));
}
