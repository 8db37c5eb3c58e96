// The trance-gate step editor's named slots: doubling and rotating the pattern, what they write,
// the colour texts, and counts outside the arrays.

#include "jucevelmoralib/src/widgets/trancegate/TranceGateSequencerEditor.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

namespace {

class TranceGateSlots : public ::testing::Test
{
protected:
    TranceGateSlots()
    {
        generator.mStoreWrites = true;
        generator.mParams[10] = {"Steps", {}, 0.0f, 0.0f, 32};
        generator.mParams[11] = {"Links", {}, 0.0f, 0.0f, 32};
        std::vector<std::string> counts;
        for (int i = 2; i <= 32; ++i)
            counts.push_back(std::to_string(i));
        generator.mParams[12] = {"Step count", counts, 0.0f};
    }

    // An editor over the three parameters, with the step count parameter at n steps.
    std::unique_ptr<TranceGateSequencerEditor> Editor(int inSteps, std::vector<uint8_t> inSteps0 = {},
                                                      std::vector<uint8_t> inLinks = {})
    {
        generator.mParams[12].mValue = static_cast<float>(inSteps - 2) / 30.0f + 0.001f;
        inSteps0.resize(32);
        inLinks.resize(32);
        generator.mParams[10].mData.assign(inSteps0.begin(), inSteps0.end());
        generator.mParams[11].mData.assign(inLinks.begin(), inLinks.end());
        document = std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
            R"(<trance-gate-sequencer-editor><multiple_params param="10" title="steps"/>)"
            R"(<multiple_params param="11" title="ties"/><multiple_params param="12" title="nb-steps"/>)"
            R"(</trance-gate-sequencer-editor>)"));
        auto editor = TranceGateSequencerEditor::Create(*document->GetFirstElement(), "gate", shared);
        generator.mWrites.clear();
        return editor;
    }

    static std::vector<int> OnSteps(const std::array<uint8_t, 32>& inFlags)
    {
        std::vector<int> on;
        for (int i = 0; i < 32; ++i)
            if (inFlags[static_cast<size_t>(i)] != 0)
                on.push_back(i);
        return on;
    }

    Testing::FakeParameterGenerator generator;
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    std::unique_ptr<xml_tools::XmlDocumentHolder> document;
};

TEST_F(TranceGateSlots, DuplicateSequenceDoublesThePattern)
{
    std::vector<uint8_t> steps(8);
    steps[0] = steps[7] = 1;
    std::vector<uint8_t> links(8);
    links[7] = 1;
    auto editor = Editor(8, steps, links);
    ASSERT_EQ(editor->mStepCount, 8);
    Testing::CallSlot<void()>(*editor, "DuplicateSequence");
    EXPECT_EQ(editor->mStepCount, 16);
    EXPECT_EQ(OnSteps(editor->mStepFlags), (std::vector<int>{0, 7, 8, 15}));
    EXPECT_EQ(OnSteps(editor->mLinkFlags), (std::vector<int>{15}));
    // The count's index 14 first, then the pattern: steps, links, the count as the value of 16 steps.
    ASSERT_EQ(generator.mWrites.size(), 4u);
    EXPECT_EQ(generator.mWrites[0], "value 12 " + std::to_string(14.0f / 30.0f));
    EXPECT_EQ(generator.mWrites[1].rfind("data 10 01000000000000010100000000000001", 0), 0u) << generator.mWrites[1];
    EXPECT_EQ(generator.mWrites[2].rfind("data 11 ", 0), 0u);
    EXPECT_EQ(generator.mWrites[3], "value 12 " + std::to_string(14.5f / 31.0f));

    // 17 steps and more do not fit doubled.
    auto long17 = Editor(17, steps);
    Testing::CallSlot<void()>(*long17, "DuplicateSequence");
    EXPECT_EQ(long17->mStepCount, 17);
    EXPECT_TRUE(generator.mWrites.empty());
}

TEST_F(TranceGateSlots, RotationsStayInsideTheStepCount)
{
    std::vector<uint8_t> steps{1, 0, 0, 0, 1};
    auto editor = Editor(4, steps);
    Testing::CallSlot<void()>(*editor, "RotateLeft");
    EXPECT_EQ(OnSteps(editor->mStepFlags), (std::vector<int>{3, 4})) << "step 4 lies beyond the count";
    EXPECT_EQ(generator.mWrites.size(), 3u);
    Testing::CallSlot<void()>(*editor, "RotateRight");
    EXPECT_EQ(OnSteps(editor->mStepFlags), (std::vector<int>{0, 4}));
}

TEST_F(TranceGateSlots, RotationParametersLeftOnDoNotRotateWhenTheEditorOpens)
{
    // A rotation parameter left at "on" (a toggle pressed an odd number of times): opening the
    // editor shows the stored pattern and writes nothing; only a change of it rotates.
    generator.mParams[14] = {"Rotate left", {"off", "on"}, 1.0f, 0.0f, 0, 1};
    generator.mParams[15] = {"Rotate right", {"off", "on"}, 0.0f};
    generator.mParams[12].mValue = 2.0f / 30.0f + 0.001f;
    std::vector<uint8_t> steps{1, 0, 0, 0};
    steps.resize(32);
    generator.mParams[10].mData.assign(steps.begin(), steps.end());
    generator.mParams[11].mData.assign(32, 0);
    document = std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
        R"(<trance-gate-sequencer-editor><multiple_params param="10" title="steps"/>)"
        R"(<multiple_params param="11" title="ties"/><multiple_params param="12" title="nb-steps"/>)"
        R"(<multiple_params param="14" title="rotate-left"/><multiple_params param="15" title="rotate-right"/>)"
        R"(</trance-gate-sequencer-editor>)"));
    auto editor = TranceGateSequencerEditor::Create(*document->GetFirstElement(), "gate", shared);
    ASSERT_EQ(editor->mStepCount, 4);
    EXPECT_EQ(OnSteps(editor->mStepFlags), (std::vector<int>{0}));
    EXPECT_TRUE(generator.mWrites.empty()) << generator.mWrites.front();

    editor->OnParamChanged(14);
    EXPECT_EQ(OnSteps(editor->mStepFlags), (std::vector<int>{3}));
    generator.mParams[15].mIndex = 1;
    editor->OnParamChanged(15);
    EXPECT_EQ(OnSteps(editor->mStepFlags), (std::vector<int>{0}));
}

TEST_F(TranceGateSlots, CountsOutsideTheArraysLeaveThePatternAlone)
{
    // A count outside the arrays: the slots must not reach past the 32 steps.
    auto editor = Editor(2);
    auto& bare = *editor;
    for (const int count : {0, -3, 33, 1000})
    {
        bare.mStepCount = count;
        bare.mParamStepCount = 2;
        bare.mStepFlags.fill(0);
        bare.mStepFlags[0] = 1;
        bare.DuplicateSequence();
        bare.RotateLeft();
        bare.RotateRight();
        EXPECT_EQ(bare.mStepCount, count);
        EXPECT_EQ(OnSteps(bare.mStepFlags), (std::vector<int>{0})) << count;
    }
    bare.mStepCount = 16;
    bare.DuplicateSequence();
    EXPECT_EQ(bare.mStepCount, 32);
    EXPECT_EQ(TranceGateSequencerEditor::StepCountFromValue(1.0f), 32);
    EXPECT_EQ(TranceGateSequencerEditor::StepCountFromValue(-1.0f), 2);
    EXPECT_EQ(TranceGateSequencerEditor::StepCountFromValue(std::nanf("")), 2);
}

TEST_F(TranceGateSlots, ParametersAreBoundByNameAndThreeAreRequired)
{
    const std::pair<const char*, const char*> cases[] = {
        // "nb-steps" missing.
        {R"(<trance-gate-sequencer-editor><multiple_params param="10" title="steps"/>)"
         R"(<multiple_params param="11" title="ties"/></trance-gate-sequencer-editor>)",
         "gate: Missing required parameter ."},
        // Declared in another order, bound by name all the same; an unknown name is refused.
        {R"(<trance-gate-sequencer-editor><multiple_params param="12" title="nb-steps"/>)"
         R"(<multiple_params param="10" title="steps"/><multiple_params param="11" title="ties"/>)"
         R"(<multiple_params param="13" title="speed"/></trance-gate-sequencer-editor>)",
         "gate : unsupported parameter speed"},
    };
    generator.mParams[13] = {"Speed", {}, 0.0f};
    for (const auto& [text, message] : cases)
    {
        document = std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(text));
        try
        {
            TranceGateSequencerEditor::Create(*document->GetFirstElement(), "gate", shared);
            ADD_FAILURE() << text;
        }
        catch (const CException& inError)
        {
            EXPECT_EQ(inError.GetText(), message);
        }
    }
    document = std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
        R"(<trance-gate-sequencer-editor><multiple_params param="12" title="nb-steps"/>)"
        R"(<multiple_params param="10" title="steps"/><multiple_params param="11" title="ties"/>)"
        R"(</trance-gate-sequencer-editor>)"));
    auto editor = TranceGateSequencerEditor::Create(*document->GetFirstElement(), "gate", shared);
    EXPECT_EQ(editor->mParamIds[TranceGateSequencerEditor::kStepFlagsParam], 10u);
    EXPECT_EQ(editor->mParamIds[TranceGateSequencerEditor::kStepCountParam], 12u);
}

TEST_F(TranceGateSlots, ColoursFromText)
{
    auto editor = Editor(8);
    const std::pair<const char*, juce::uint32> cases[] = {
        {"ff00ff00", 0xFF00FF00u}, {" 0xFF102030", 0xFF102030u}, {"red", 0x00FFFFFFu}};
    for (const auto& [text, argb] : cases)
    {
        Testing::CallSlot<void(const std::string&)>(*editor, "SetStepOnColor", std::string(text));
        EXPECT_EQ(editor->mStepOnColour.getARGB(), argb) << text;
        Testing::CallSlot<void(const std::string&)>(*editor, "SetCurrentStepOnColor", std::string(text));
        EXPECT_EQ(editor->mCurrentStepOnColour.getARGB(), argb) << text;
    }
    // Other names stay the component's own.
    SignalInfo info;
    EXPECT_TRUE(editor->GetSlot("SetBackgroundImage", info));
    EXPECT_FALSE(editor->GetSlot("Rotate", info));
}

} // namespace
