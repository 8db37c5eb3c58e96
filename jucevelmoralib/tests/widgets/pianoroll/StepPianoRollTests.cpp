// The step piano rolls over grids and over per-slot parameters, their velocity lane, the piano
// ruler and the velocity viewer.

#include "jucevelmoralib/src/widgets/pianoroll/PianoRollFloat.h"
#include "jucevelmoralib/src/widgets/pianoroll/PianoRollWidgets.h"
#include "jucevelmoralib/src/widgets/pianoroll/PianoRuler.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/sliders/Sliders.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/testing/ThrownText.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

size_t CountWrites(const std::vector<std::string>& inWrites, const std::string& inPrefix)
{
    return static_cast<size_t>(std::count_if(
        inWrites.begin(), inWrites.end(), [&](const std::string& inWrite) { return inWrite.rfind(inPrefix, 0) == 0; }));
}

class StepRollFixture : public ::testing::Test
{
protected:
    StepRollFixture()
    {
        generator.mStoreWrites = true;
        generator.mParams[1] = {"Running"};
        generator.mParams[2] = {"Step"};
        generator.mParams[3] = {"In step"};
        for (uint32_t id : {4u, 5u, 6u})
            generator.mParams[id] = {"Grid", {}, 0.0f, 0.0f, 512};
        generator.mParams[7] = {"Track length", std::vector<std::string>(32, "v")};
        generator.mParams[8] = {"Polyrhythm"};
    }

    std::unique_ptr<SmartComponent> Build(const std::string& inXml)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        const auto* node = documents.back()->GetFirstElement();
        return CreatePianoRollWidget(*node, xml_tools::NameOf(*node), "roll", shared);
    }
    std::unique_ptr<PianoRoll> Make(const std::string& inAttributes = "", const std::string& inParams = kGrids)
    {
        auto widget = Build("<pianoroll " + inAttributes + ">" + inParams + "</pianoroll>");
        auto* roll = dynamic_cast<PianoRoll*>(widget.get());
        EXPECT_NE(roll, nullptr);
        widget.release();
        std::unique_ptr<PianoRoll> owned(roll);
        owned->setBounds(0, 0, 320, 40);
        return owned;
    }

    static inline const std::string kHead = R"(<multiple_params param="1" title="IsRunning"/>
        <multiple_params param="2" title="PositionPointerCurrentStep"/><multiple_params param="3" title="PositionPointerInStep"/>)";
    static inline const std::string kGrids = kHead + R"(<multiple_params param="4" title="SequencerState"/>
        <multiple_params param="5" title="SequencerParam1State"/><multiple_params param="6" title="SequencerParam2State"/>
        <multiple_params param="7" title="TrackLength"/>)";

    Testing::FakeParameterGenerator generator;
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
};

TEST_F(StepRollFixture, TheBuilderChecksParametersAndModes)
{
    EXPECT_EQ(ThrownText([&] { Make("", kHead); }),
              "Piano Roll : unable to find mandatory parameter(s) : IsRunning, PositionPointerCurrentStep, "
              "PositionPointerInStep, SequencerState");
    EXPECT_NE(Testing::ThrownTextAt([&] { Make("", kHead); }).find(" @ PianoRoll:"), std::string::npos)
        << "the creation errors' source";
    EXPECT_EQ(ThrownText([&] { Make(R"(free-draw="true")"); }), "roll : can't be both polyphonic and free-draw mode");
    EXPECT_NO_THROW(Make(R"(free-draw="true" max-steps-per-column="1")"));
    EXPECT_EQ(ThrownText([&] { Make(R"(free-draw="true" multi-select="true" max-steps-per-column="1")"); }),
              "roll : can't have both free-draw mode and multiselect");
    EXPECT_EQ(ThrownText([&] { Make("", kGrids + R"(<multiple_params param="8" title="SequencerPolyrhythm"/>)"); }),
              "Piano Roll : Parameter TrackLength expected size is 16");
    EXPECT_EQ(ThrownText(
                  [&]
                  {
                      Make("", kHead + R"(<multiple_params param="4" title="SequencerState"/>
                                        <multiple_params param="8" title="SequencerPolyrhythm"/>)");
                  }),
              "Piano Roll Polyrhythm : Parameter TrackLength mandatory");
    generator.mParams[4].mDataSize = 500;
    EXPECT_EQ(ThrownText([&] { Make(); }), "Piano Roll : Parameter SequencerState expected size is 512");
    // The step limit decides, not the row count: one row allowed two notes per step is polyphonic.
    for (uint32_t id : {4u, 5u, 6u})
        generator.mParams[id].mDataSize = 128;
    EXPECT_NO_THROW(Make(R"(rows-count="1" free-draw="true")"));
    EXPECT_EQ(ThrownText([&] { Make(R"(rows-count="1" free-draw="true" max-steps-per-column="2")"); }),
              "roll : can't be both polyphonic and free-draw mode");
}

// The grid's size is its decimal text as atoi reads it, from the element or its style: no
// expression and no constants; "edit" is one of the four boolean words. A grid parameter of 512
// bytes fits 4 rows of 32 steps; another size names the one the text gave.
TEST_F(StepRollFixture, TheGridSizeIsItsDecimalText)
{
    shared.GetDoubleConstants()["ROWS"] = 4.0;
    const auto style = xml_tools::ParseString(R"(<s rows-count="2"/>)");
    shared.GetStyles()["S"] = style.GetFirstElement();
    const std::string kExpected256 = "Piano Roll : Parameter SequencerState expected size is 256";
    const struct
    {
        const char* mAttributes;
        std::string mError;
    } rows[] = {
        {R"(rows-count="4px")", ""},
        {R"(rows-count="2*2")", kExpected256},
        {R"(steps-count="16+16")", kExpected256},
        {R"(predefined-style="S")", kExpected256},
        {R"(rows-count="ROWS")", "Piano Roll : Parameter SequencerState expected size is 0"},
    };
    for (const auto& row : rows)
    {
        std::string error;
        try
        {
            Make(row.mAttributes);
        }
        catch (const CException& inError)
        {
            error = inError.GetText();
        }
        EXPECT_EQ(error, row.mError) << row.mAttributes;
    }
    EXPECT_NE(ThrownText([&] { Make(R"(edit="ROWS")"); }).find("edit"), std::string::npos)
        << "a constant's name is no boolean word";
}

TEST_F(StepRollFixture, APlayPositionValueSetsEveryRowAndTheSignal)
{
    auto roll = Make();
    std::vector<int> steps;
    roll->mStepChangedSignal.connect([&](int inStep) { steps.push_back(inStep); });
    generator.mParams[2].mValue = 0.5f;
    roll->UpdateFromParam(2);
    roll->UpdateFromParam(2);
    for (const float step : roll->mCurrentSteps)
        EXPECT_FLOAT_EQ(step, 15.5f);
    EXPECT_EQ(steps, std::vector<int>{15}) << "an unchanged position emits nothing";
}

TEST_F(StepRollFixture, AClickOnAnEmptyCellWritesTheGridsOnceAtRelease)
{
    auto roll = Make(R"(param1-default-val="0.25")");
    const juce::Point<float> cell(45.0f, 15.0f); // row 1, step 4
    roll->mouseMove(MakeMouseEvent(*roll, cell, {}, cell));
    roll->mouseDown(MakeMouseEvent(*roll, cell, juce::ModifierKeys::leftButtonModifier, cell));
    EXPECT_EQ(CountWrites(generator.mWrites, "data 4 "), 0u);
    roll->mouseUp(MakeMouseEvent(*roll, cell, juce::ModifierKeys::leftButtonModifier, cell));
    for (const char* prefix : {"data 4 ", "data 5 ", "data 6 "})
        EXPECT_EQ(CountWrites(generator.mWrites, prefix), 1u) << prefix;
    EXPECT_FLOAT_EQ(roll->mLengths.At(1, 4), 1.0f);
    EXPECT_FLOAT_EQ(roll->mParam1.At(1, 4), 0.25f);
    // A right click removes it again.
    const auto right = juce::ModifierKeys::rightButtonModifier;
    roll->mouseDown(MakeMouseEvent(*roll, cell, right, cell));
    roll->mouseUp(MakeMouseEvent(*roll, cell, right, cell));
    EXPECT_FLOAT_EQ(roll->mLengths.At(1, 4), 0.0f);
    // So does a Ctrl-click.
    roll->mLengths.At(1, 4) = 1.0f;
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    roll->mouseDown(MakeMouseEvent(*roll, cell, ctrl, cell));
    roll->mouseUp(MakeMouseEvent(*roll, cell, ctrl, cell));
    EXPECT_FLOAT_EQ(roll->mLengths.At(1, 4), 0.0f);
}

TEST_F(StepRollFixture, DraggingAnEndExtendsWithinTheGrid)
{
    auto roll = Make();
    roll->mLengths.At(0, 2) = 1.0f;
    const juce::Point<float> press(28.0f, 5.0f); // right third of step 2
    roll->mouseMove(MakeMouseEvent(*roll, press, {}, press));
    ASSERT_EQ(roll->mDragMode, PianoRoll::DragResizeEnd);
    roll->mouseDown(MakeMouseEvent(*roll, press, juce::ModifierKeys::leftButtonModifier, press));
    const auto far = MakeMouseEvent(*roll, {400.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, press);
    roll->mouseDrag(far);
    roll->mouseUp(far);
    EXPECT_FLOAT_EQ(roll->mLengths.At(0, 2), 30.0f) << "the end stops at the last step";
    EXPECT_EQ(roll->FindNoteStart(0, 31), 2);
}

TEST_F(StepRollFixture, StoredLengthsAreHeldToTheGrid)
{
    auto roll = Make(R"(show-param-in-step="true" show-param1-as-note="true")");
    std::vector<float> lengths(128, 0.0f);
    lengths[0] = std::numeric_limits<float>::quiet_NaN();
    lengths[1] = 1e30f;
    lengths[2] = -3.0f;
    lengths[40] = 2.0f;
    auto& state = generator.mParams[4].mData;
    state.assign(reinterpret_cast<const char*>(lengths.data()), reinterpret_cast<const char*>(lengths.data()) + 512);
    std::vector<float> values(128, std::numeric_limits<float>::infinity());
    generator.mParams[5].mData.assign(reinterpret_cast<const char*>(values.data()),
                                      reinterpret_cast<const char*>(values.data()) + 512);
    roll->UpdateFromParam(4);
    roll->UpdateFromParam(5);
    EXPECT_FLOAT_EQ(roll->mLengths.At(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(roll->mLengths.At(0, 1), 32.0f);
    EXPECT_FLOAT_EQ(roll->mLengths.At(0, 2), 0.0f);
    EXPECT_FLOAT_EQ(roll->mLengths.At(1, 8), 2.0f);
    EXPECT_FLOAT_EQ(roll->mParam1.At(1, 8), 0.0f);
    EXPECT_TRUE(Testing::RenderComponent(*roll).isValid());
}

TEST_F(StepRollFixture, TheTopQuarterOfANoteDragsItsValues)
{
    auto roll = Make();
    roll->mLengths.At(2, 3) = 2.0f;
    roll->mParam1.At(2, 3) = 0.5f;
    roll->mParam2.At(2, 3) = 0.5f;
    const juce::Point<float> top(35.0f, 21.0f); // row 2 spans 20..30
    for (const auto& [shift, expectParam2] : {std::pair{false, false}, std::pair{true, true}})
    {
        const auto mods = shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys();
        roll->mouseMove(MakeMouseEvent(*roll, top, mods, top));
        ASSERT_EQ(roll->mDragMode, shift ? PianoRoll::DragParam2 : PianoRoll::DragParam1);
        const auto down = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
        roll->mouseDown(MakeMouseEvent(*roll, top, down, top));
        const auto up = MakeMouseEvent(*roll, top.translated(0.0f, -50.0f), down, top);
        roll->mouseDrag(up);
        roll->mouseUp(up);
        const auto& grid = expectParam2 ? roll->mParam2 : roll->mParam1;
        EXPECT_NEAR(grid.At(2, 3), 0.7f, 1e-5) << shift;
        EXPECT_NEAR(grid.At(2, 4), 0.7f, 1e-5) << "over the note's whole length";
    }
}

TEST_F(StepRollFixture, EditSlotsCheckTheirTargets)
{
    auto roll = Make();
    Testing::CallSlot<void(double, int)>(*roll, "Param1TrackChanged", 0.5, 9);
    EXPECT_EQ(CountWrites(generator.mWrites, "data 5 "), 0u) << "a row outside the grid writes nothing";
    Testing::CallSlot<void(double, int)>(*roll, "Param1TrackChanged", 0.5, 3);
    EXPECT_FLOAT_EQ(roll->mParam1.At(3, 31), 0.5f);
    std::vector<int> noteOn;
    roll->mNoteOnSignal.connect([&](int inOn) { noteOn.push_back(inOn); });
    roll->NotifyEditedNote();
    EXPECT_EQ(noteOn, std::vector<int>{0});
}

TEST_F(StepRollFixture, NotesShowNamesAndThePlayLine)
{
    EXPECT_EQ(PianoRoll::NoteName(64), "E3");
    EXPECT_EQ(PianoRoll::NoteName(0), "C-2");
    EXPECT_EQ(PianoRoll::NoteName(127), "G8");
    auto roll = Make(R"(show-param-in-step="true" show-param1-as-note="true" show-param2-as-velocity="true"
                        color-key-rows="true" steps-color="FF60A0E0")");
    roll->setBounds(0, 0, 320, 80);
    roll->GetTextPart().SetColour(juce::Colours::white);
    roll->mLengths.At(0, 0) = 2.0f;
    roll->mParam1.At(0, 0) = 0.5f;
    roll->mParam2.At(0, 0) = 1.0f;
    roll->mLengths.At(2, 6) = 3.0f;
    roll->mParam1.At(2, 6) = 60.0f / 127.0f;
    roll->mParam2.At(2, 6) = 0.5f;
    generator.mParams[1].mValue = 1.0f;
    roll->UpdateFromParam(1);
    generator.mParams[2].mValue = 10.0f / 31.0f;
    roll->UpdateFromParam(2);
    generator.mParams[7].mIndex = 23;
    roll->UpdateFromParam(7);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*roll, "step-piano-roll"));
}

// ---- Rolls over per-slot parameters ----

class FloatRollFixture : public StepRollFixture
{
protected:
    // Every name of a roll of the given size bound to ids from 100, with their kinds.
    std::string Bind(int inSteps, int inNotes, int inRows, const std::string& inSkip = "")
    {
        const auto names = FloatRollParamsIdx::Names(inSteps, inNotes);
        const auto indices = FloatRollParamsIdx::Make(inSteps, inNotes);
        std::string xml;
        for (size_t i = 0; i < names.size(); ++i)
        {
            const auto id = static_cast<uint32_t>(100 + i);
            const auto index = static_cast<int32_t>(i);
            if (index >= indices.mFirstPitch && index < indices.mFirstLength)
                generator.mParams[id] = {names[i], std::vector<std::string>(static_cast<size_t>(inRows + 1), "p"),
                                         1.0f};
            else if (index >= indices.mFirstLength && index < indices.mFirstVelocity)
                generator.mParams[id] = {names[i], std::vector<std::string>(128, "l")};
            else if (index == indices.mTrackLength)
                generator.mParams[id] = {names[i], std::vector<std::string>(static_cast<size_t>(inSteps), "t")};
            else
                generator.mParams[id] = {names[i]};
            if (names[i] != inSkip)
                xml += R"(<multiple_params param=")" + std::to_string(id) + R"(" title=")" + names[i] + R"("/>)";
        }
        return xml;
    }
    uint32_t Id(const std::string& inName, int inSteps = 64, int inNotes = 6)
    {
        const auto names = FloatRollParamsIdx::Names(inSteps, inNotes);
        return static_cast<uint32_t>(100 + (std::find(names.begin(), names.end(), inName) - names.begin()));
    }
};

TEST_F(FloatRollFixture, SixtyFourStepsOfSixSlotsList1221Names)
{
    const auto names = FloatRollParamsIdx::Names(64, 6);
    const auto indices = FloatRollParamsIdx::Make(64, 6);
    ASSERT_EQ(names.size(), 1221u);
    EXPECT_EQ(names[3], "Pitch_S0_I0");
    EXPECT_EQ(names[386], "Pitch_S63_I5");
    EXPECT_EQ(names[387], "Length_S0_I0");
    EXPECT_EQ(names[771], "Velocity_S0_I0");
    EXPECT_EQ(names[1155], "StepState_S0");
    EXPECT_EQ(names[1219], "TrackLength");
    EXPECT_EQ(names[1220], "OnOff");
    EXPECT_EQ(indices.mFirstStepState, 1155);
    EXPECT_EQ(indices.mCount, 1221);
    EXPECT_EQ(
        ThrownText([&]
                   { Build(R"(<pianoroll param-type="float">)" + Bind(64, 6, 128, "Pitch_S0_I5") + "</pianoroll>"); }),
        "Piano Roll : unable to find mandatory parameter : IsRunning, PositionPointerCurrentStep, "
        "PositionPointerInStep, Pitch_S_x_Ix, Length_S_x_Ix, and Velocity_S_x_Ix");
    // Counts below one are refused; above, only what the int index of the parameter list cannot reach.
    const std::pair<const char*, const char*> counts[] = {
        {R"(steps-count="0")", "Piano Roll : rows-count, steps-count and max-steps-per-column must be at least 1"},
        {R"(rows-count="-3")", "Piano Roll : rows-count, steps-count and max-steps-per-column must be at least 1"},
        {R"(rows-count="2147483647")", "Piano Roll : rows-count: 2147483647 is beyond the limit of 2147483646"},
        {R"(steps-count="536870912" max-steps-per-column="1")",
         "Piano Roll : parameters of the list: 2147483653 is beyond the limit of 2147483647"},
        // Beyond the sizes a GUI has used, creation goes on to the parameters.
        {R"(rows-count="300" steps-count="5000" max-steps-per-column="1")",
         "Piano Roll : unable to find mandatory parameter"},
    };
    for (const auto& [attributes, text] : counts)
    {
        const std::string thrown = ThrownText(
            [&, attributes = attributes]
            { Build(std::string(R"(<pianoroll param-type="float" )") + attributes + ">" + kHead + "</pianoroll>"); });
        EXPECT_EQ(thrown.rfind(text, 0), 0u) << attributes << ": " << thrown;
    }
}

TEST_F(FloatRollFixture, AColumnIsWrittenFromTheLowestPitchAndReadBack)
{
    auto widget =
        Build(R"(<pianoroll param-type="float" length-in-half-steps="true">)" + Bind(64, 6, 128) + "</pianoroll>");
    auto& roll = dynamic_cast<PianoRollWithFloatParams&>(*widget);
    SignalInfo info;
    EXPECT_FALSE(roll.GetSlot("Param1TrackChanged", info)) << "the grid slots are not this roll's";
    roll.mLengths.At(127 - 64, 0) = 1.0f;
    roll.mLengths.At(127 - 60, 0) = 1.5f;
    roll.WriteModelToParams();
    EXPECT_FLOAT_EQ(generator.mParams[Id("Pitch_S0_I0")].mValue, 60.0f / 128.0f);
    EXPECT_FLOAT_EQ(generator.mParams[Id("Pitch_S0_I1")].mValue, 64.0f / 128.0f);
    for (int i = 2; i < 6; ++i)
        EXPECT_FLOAT_EQ(generator.mParams[Id("Pitch_S0_I" + std::to_string(i))].mValue, 1.0f) << i;
    EXPECT_FLOAT_EQ(generator.mParams[Id("Length_S0_I0")].mValue, 2.0f / 127.0f);
    EXPECT_FLOAT_EQ(generator.mParams[Id("StepState_S0")].mValue, 1.0f);
    EXPECT_FLOAT_EQ(generator.mParams[Id("StepState_S1")].mValue, 0.0f);
    // The host hands the indices back: the column reads as it was written.
    generator.mParams[Id("Pitch_S0_I0")].mIndex = 60;
    generator.mParams[Id("Length_S0_I0")].mIndex = 2;
    generator.mParams[Id("Pitch_S0_I1")].mIndex = 64;
    generator.mParams[Id("Length_S0_I1")].mIndex = 1;
    for (int i = 2; i < 6; ++i)
        generator.mParams[Id("Pitch_S0_I" + std::to_string(i))].mIndex = 128;
    roll.mLengths.mCells.assign(roll.mLengths.mCells.size(), 0.0f);
    roll.UpdateFromParam(Id("StepState_S0"));
    EXPECT_FLOAT_EQ(roll.mLengths.At(127 - 60, 0), 1.5f);
    EXPECT_FLOAT_EQ(roll.mLengths.At(127 - 64, 0), 1.0f);
    // A step state of exactly one half shows the step empty.
    generator.mParams[Id("StepState_S0")].mValue = 0.5f;
    roll.UpdateFromParam(Id("StepState_S0"));
    EXPECT_FLOAT_EQ(roll.mLengths.At(127 - 60, 0), 0.0f);
    // Out of range pairs from a signal address nothing.
    EXPECT_NO_THROW(roll.SetEditedNote(64, 0));
    EXPECT_NO_THROW(roll.SetEditedNote(0, 6));
    EXPECT_EQ(roll.mEditedSlot, (PianoRoll::Cell{-1, -1}));
}

class VelocityLaneFixture : public FloatRollFixture
{
protected:
    std::unique_ptr<VelocityRollWithFloatParams> MakeLane(int inSliders)
    {
        const std::string params = Bind(2, 2, 128);
        auto widget = Build(R"(<velocityroll steps-count="2" max-steps-per-column="2">)" + params + "</velocityroll>");
        std::unique_ptr<VelocityRollWithFloatParams> lane(dynamic_cast<VelocityRollWithFloatParams*>(widget.release()));
        lane->setName("vel");
        lane->setBounds(0, 0, 400, 100);
        const char* names[] = {"vel_Slider_S0_I0", "vel_Slider_S0_I1", "vel_Slider_S1_I0", "vel_Slider_S1_I1"};
        for (int k = 0; k < inSliders; ++k)
        {
            documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
                xml_tools::ParseString(R"(<slider param="1" type="fader" fader-size="10" fader-color="FF3080C0"/>)")));
            auto slider = CreateSlider(*documents.back()->GetFirstElement(), names[k], nullptr, shared);
            slider->setBounds(k * 100, 0, 20, 100);
            sliders.push_back(slider.get());
            lane->addAndMakeVisible(slider.get());
            lane->AddSmartChild(std::move(slider));
        }
        return lane;
    }
    float Thickness(int inSlider) const
    {
        const auto* slider = sliders[static_cast<size_t>(inSlider)];
        return static_cast<float>(slider->GetAttributesMap().GetAttribute("fader-border-thickness").mGetter(*slider));
    }
    std::vector<SmartComponent*> sliders;
};

TEST_F(VelocityLaneFixture, TheLaneNeedsEverySlider)
{
    auto lane = MakeLane(3);
    EXPECT_EQ(ThrownText([&] { lane->UpdateAfterChildrenLoading(); }), "Missing sliders");
}

TEST_F(VelocityLaneFixture, SlidersFollowTheirSlotsAndTheEditedNotes)
{
    auto lane = MakeLane(4);
    lane->UpdateAfterChildrenLoading();
    // Slot 1 of step 0 holds a note three half steps long; the step plays.
    generator.mParams[Id("Pitch_S0_I1", 2, 2)].mIndex = 64;
    generator.mParams[Id("Length_S0_I1", 2, 2)].mIndex = 3;
    generator.mParams[Id("StepState_S0", 2, 2)].mValue = 0.3f;
    generator.mParams[Id("Pitch_S0_I0", 2, 2)].mIndex = 128;
    lane->UpdateFromParam(Id("StepState_S0", 2, 2));
    EXPECT_FALSE(sliders[0]->isVisible()) << "no note in the slot";
    EXPECT_TRUE(sliders[1]->isVisible());
    EXPECT_EQ(sliders[1]->getWidth(), 400 / 2 * 4 / 2) << "its length in half steps at the width of a step";
    std::vector<std::pair<int, int>> emitted;
    lane->mNoteChangedSignal.connect([&](int inStep, int inSlot) { emitted.emplace_back(inStep, inSlot); });
    const juce::Point<float> at(5.0f, 5.0f);
    lane->onSmartComponentClicked(sliders[1],
                                  MakeMouseEvent(*sliders[1], at, juce::ModifierKeys::leftButtonModifier, at));
    EXPECT_EQ(emitted, (std::vector<std::pair<int, int>>{{-1, -1}, {0, 1}}));
    EXPECT_FLOAT_EQ(Thickness(1), 2.0f);
    lane->onSmartComponentClicked(sliders[1],
                                  MakeMouseEvent(*sliders[1], at, juce::ModifierKeys::leftButtonModifier, at));
    EXPECT_EQ(emitted.size(), 2u) << "an outlined slider clicked again emits nothing";
    Testing::CallSlot<void(int, int)>(*lane, "SetEditedNote", -1, -1);
    EXPECT_FLOAT_EQ(Thickness(1), 0.0f);
    Testing::CallSlot<void(int, int)>(*lane, "SetEditedNote", 1, 0);
    Testing::CallSlot<void(int, int)>(*lane, "SetEditedNote", 1, 1);
    Testing::CallSlot<void(int, int)>(*lane, "SetEditedNote", 7, 9);
    EXPECT_FLOAT_EQ(Thickness(2), 2.0f);
    EXPECT_FLOAT_EQ(Thickness(3), 2.0f);
    EXPECT_EQ(lane->mSelectedSliders.size(), 2u) << "a pair outside the pattern is ignored";
}

// ---- Ruler and viewer ----

TEST_F(StepRollFixture, ARulerLabelsItsCsAndDragsZoomAndScroll)
{
    PianoRuler ruler("ruler");
    ruler.mMinimumNote = 24;
    ruler.mNoteCount = 61;
    ruler.setBounds(0, 0, 40, 610);
    EXPECT_EQ(ruler.NoteOfRow(0), 84);
    EXPECT_EQ(ruler.NoteOfRow(60), 24);
    std::vector<std::string> texts;
    for (const auto& label : ruler.Labels())
        texts.push_back(label.mText);
    EXPECT_EQ(texts, (std::vector<std::string>{"C5", "C4", "C3", "C2", "C1", "C0"}));
    ruler.SetHoveredNote(60);
    const auto labels = ruler.Labels();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().mText, "C3");
    EXPECT_EQ(std::count_if(labels.begin(), labels.end(), [](const auto& inLabel) { return inLabel.mText == "C3"; }), 1)
        << "the boundary's own C3 is skipped under the hover label";

    JuceVelmoraLib::ZoomableComponent zoomable("zoom", "content", true, false, false, false);
    zoomable.setSize(100, 200);
    // The content's element declares 240 pixels; it is shown 400 high.
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
        xml_tools::ParseString(R"(<smartcomponent title="content" x="0" y="0" w="100" h="240"/>)")));
    auto contentOwned = std::make_unique<SmartComponent>("content");
    auto* content = contentOwned.get();
    SmartComponent::SetAttributes(documents.back()->GetFirstElement(), *content, shared);
    content->setBounds(0, 0, 100, 400);
    zoomable.addAndMakeVisible(content);
    zoomable.AddSmartChild(std::move(contentOwned));
    zoomable.InitAfterBuild();
    ruler.mZoomable = &zoomable;
    const juce::Point<float> press(10.0f, 50.0f);
    ruler.mouseDown(MakeMouseEvent(ruler, press, juce::ModifierKeys::leftButtonModifier, press));
    ruler.mouseDrag(MakeMouseEvent(ruler, {30.0f, 52.0f}, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_EQ(content->getHeight(), 480) << "20 px right: 20 per cent, within 4 x 240";
    ruler.mouseDrag(MakeMouseEvent(ruler, {30.0f, 37.0f}, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_EQ(content->getY(), -15 - 10) << "15 px up scrolls by 15 after the zoom moved it";
    ruler.mMaxZoom = 1.0f;
    ruler.mouseDrag(MakeMouseEvent(ruler, {50.0f, 37.0f}, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_EQ(content->getHeight(), 240) << "the limit is the declared 240, not the height shown at load";
}

TEST(VelocityViewerTests, TicksAndPairs)
{
    VelocityViewer viewer("viewer");
    viewer.setBounds(0, 0, 30, 100);
    EXPECT_EQ(viewer.TickOf(1), 90);
    EXPECT_EQ(viewer.TickOf(127), 10);
    viewer.SetSelectedVelocityRange(90, 20);
    EXPECT_EQ(viewer.mFirstVelocity, 20);
    EXPECT_EQ(viewer.mSecondVelocity, 90);
    viewer.SetSelectedVelocityRange(0, 64);
    EXPECT_EQ(viewer.mFirstVelocity, 0) << "nothing to order: nothing is drawn";
}

} // namespace
