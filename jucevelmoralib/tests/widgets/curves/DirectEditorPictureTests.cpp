// The looks of the step sequencer, the XY pad, the histogram and the three screens, against
// reference pictures.

#include "jucevelmoralib/src/widgets/curves/CurveScreens.h"
#include "jucevelmoralib/src/widgets/curves/Histogram.h"
#include "jucevelmoralib/src/widgets/curves/StepSequencer.h"
#include "jucevelmoralib/src/widgets/curves/XYPad.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/curves/DirectEditorTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmora;

namespace {

using DirectEditorPictures = Testing::DirectEditorFixture;

} // namespace

TEST_F(DirectEditorPictures, StepSequencer)
{
    std::string steps;
    for (int i = 0; i < 8; ++i)
    {
        steps += "<slider title=\"s" + std::to_string(i) + "\" x=\"" + std::to_string(4 + 20 * i) +
                 R"(" y="0" w="18" h="60" param=")" + std::to_string(10 + i) + R"(" bg-color="FF303848"/>)";
        SetValue(10 + static_cast<uint32_t>(i), 0.1f * static_cast<float>(i + 1));
    }
    SetValue(1, 5.0f / 7.0f);
    SetValue(2, 0.3f);
    auto sequencer = Testing::DirectEditorFixture::Make<JuceVelmoraLib::StepSequencer>(
        R"(<step-sequencer max-step="8" min-step="1" link="0" accent="0" horizontal-grid="8" vertical-grid="4"
               grid-color="FF606060" current-color="FFF0A040" axis-color="FF40C0F0">)" +
            ParamList(1, 2) + steps + "</step-sequencer>",
        164, 60);
    sequencer->UpdateFromParam(1);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*sequencer, "step-sequencer"));
}

TEST_F(DirectEditorPictures, XYPad)
{
    SetValue(1, 0.25f);
    SetValue(2, 0.75f);
    auto pad = Make<JuceVelmoraLib::XYPad>(
        R"(<xypad title="P" bg-color="FF182028"><multiple_params param="1" title="XYPad X"/>
               <multiple_params param="2" title="XYPad Y"/>
               <smartcomponent title="P Pin" x="0" y="0" w="12" h="12" bg-color="FFE0E060"/></xypad>)",
        80, 60);
    pad->LayoutChildren();
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*pad, "xy-pad"));
}

TEST_F(DirectEditorPictures, Histogram)
{
    auto bars = Make<JuceVelmoraLib::Histogram>(
        R"(<histogram bars-count="8" bg-color="FF101820" fg-color="FF50D0A0">)" + ParamList(100, 8) + "</histogram>",
        80, 50);
    Testing::CallSlot<void()>(*bars, "SawtoothHarmonics");
    Testing::CallSlot<void(int)>(*bars, "SwitchRestriction", 1);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*bars, "histogram"));
}

TEST_F(DirectEditorPictures, Screens)
{
    SetValue(1, 0.6f);
    SetValue(2, 0.8f);
    SetValue(3, 0.5f);
    auto room = Make<JuceVelmoraLib::ReverbScreen>(
        R"(<reverb-screen color="FF80C0FF">)" + ParamList(1, 2) + "</reverb-screen>", 60, 60);
    auto drive = Make<JuceVelmoraLib::DistortionScreen>(
        R"(<distortion-screen param="3" bg-color="FF202830" fg-color="FFF06040"/>)", 60, 60);
    auto ruler = Make<JuceVelmoraLib::GraduationComponent>(
        R"(<graduation graduation-color="FFFFFFFF" draw-text="0" sub-graduation-step="0.05"/>)", 20, 60);
    Testing::PaintedComponent panel(140, 60,
                                    [&](juce::Graphics& ioGraphics)
                                    {
                                        ioGraphics.fillAll(juce::Colour(0xFF000000u));
                                        ioGraphics.drawImageAt(Testing::RenderComponent(*room), 0, 0);
                                        ioGraphics.drawImageAt(Testing::RenderComponent(*drive), 60, 0);
                                        ioGraphics.drawImageAt(Testing::RenderComponent(*ruler), 120, 0);
                                    });
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(panel, "curve-screens"));
}
