// The five-point envelope editor: which handle a press takes, what a drag writes, the drag divisors.

#include "jucevelmoralib/src/widgets/curves/EnvelopeEditor.h"

#include "jucevelmoralib/tests/widgets/curves/DirectEditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Velmora;
using JuceVelmoraLib::EnvelopeEditor;

namespace {

// 429 x 106 pixels make one pixel 0.01 envelope units on both axes: x = -0.05 + px / 100 and
// y = 1.03 - py / 100.
class EnvelopeEditors : public Testing::DirectEditorFixture
{
protected:
    EnvelopeEditors()
    {
        // Points (0, 0.5), (0.5, 1), (1, 0.6), (1.5, 0.6) and, after the 0.2 gap, (2.2, 0).
        const float values[] = {0.5f, 0.5f, 1.0f, 0.5f, 0.6f, 0.5f, 0.6f, 0.5f, 0.0f, 0.3f, 0.0f};
        for (uint32_t i = 0; i < 11; ++i)
            SetValue(10 + i, values[i]);
    }

    std::unique_ptr<EnvelopeEditor> Editor(const std::string& inAttributes = {})
    {
        return Make<EnvelopeEditor>("<envelopeeditor " + inAttributes + ">" + ParamList(10, 11) + "</envelopeeditor>",
                                    429, 106);
    }
    static juce::Point<float> PixelOf(float inX, float inY)
    {
        return {std::round((inX + 0.05f) * 100.0f), std::round((1.03f - inY) * 100.0f)};
    }
};

} // namespace

TEST_F(EnvelopeEditors, APressTakesTheNearestHandleWithinATenthOfAUnit)
{
    struct Case
    {
        juce::Point<float> mAt;
        int32_t mHandle;
        std::vector<std::string> mGestures;
    };
    const Case cases[] = {
        {PixelOf(0.5f, 0.91f), 2, {"begin 11", "begin 12"}},
        {PixelOf(0.5f, 0.89f), -1, {}},
        {PixelOf(1.25f, 0.2f), -1, {}},
        {PixelOf(0.0f, 0.5f), 1, {"begin 10"}},
        {PixelOf(2.2f, 0.0f), 5, {"begin 17", "begin 18"}},
    };
    for (const Case& c : cases)
    {
        generator.mGestures.clear();
        generator.mWrites.clear();
        auto editor = Editor();
        Press(*editor, c.mAt);
        EXPECT_EQ(editor->GetSelectedHandle(), c.mHandle) << c.mAt.toString();
        EXPECT_EQ(generator.mGestures, c.mGestures) << c.mAt.toString();
        EXPECT_TRUE(generator.mWrites.empty()) << "a press writes nothing";
        Release(*editor, c.mAt, c.mAt);
        EXPECT_EQ(editor->GetSelectedHandle(), -1);
        EXPECT_EQ(generator.mGestures.size(), 2 * c.mGestures.size()) << "every gesture ends at the release";
    }
}

TEST_F(EnvelopeEditors, TheLastHandleDragsItsLengthAndLevelUnlessTheLevelIsLocked)
{
    for (const bool locked : {false, true})
    {
        SetValue(17, 0.5f);
        SetValue(18, 0.0f);
        auto editor = Editor(locked ? R"(y5-locked="true")" : "");
        const juce::Point<float> press = PixelOf(2.2f, 0.0f);
        Press(*editor, press);
        Drag(*editor, press, PixelOf(2.3f, 0.5f));
        EXPECT_NEAR(Value(17), 0.6f, 1e-4f) << locked;
        EXPECT_NEAR(Value(18), locked ? 0.0f : 0.5f, 1e-4f) << locked;
        EXPECT_FLOAT_EQ(Value(16), 0.6f) << "the other handles stay";
        EXPECT_NEAR(editor->GetPoints()[4].x, 2.3f, 1e-4f);
        Release(*editor, press, PixelOf(2.3f, 0.5f));
    }
}

TEST_F(EnvelopeEditors, AZeroPrecisionDragsWithTheDefaultAndTextReadsAsZero)
{
    struct Case
    {
        std::string mAttributes;
        juce::ModifierKeys mMods;
        float mLevel;
    };
    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
    const juce::ModifierKeys fine(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const Case cases[] = {
        {R"(mouse-precision="-1")", left, 0.7f},
        {R"(mouse-precision="0")", left, 0.7f},
        {"", fine, 0.54f},
        {R"(mouse-precision-finetune="-2")", fine, 0.6f},
        {R"(mouse-precision="1")", left, 0.3f},
        // A plain decimal as atoi reads it: text that is no number is 0, the default.
        {R"(mouse-precision="x")", left, 0.7f},
        {R"(mouse-precision-finetune="zero")", fine, 0.54f},
        {R"(mouse-precision="1 step")", left, 0.3f},
    };
    for (const Case& c : cases)
    {
        SetValue(10, 0.5f);
        auto editor = Editor(c.mAttributes);
        const juce::Point<float> press = PixelOf(0.0f, 0.5f);
        Press(*editor, press, c.mMods);
        Drag(*editor, press, PixelOf(0.0f, 0.7f), c.mMods);
        EXPECT_NEAR(Value(10), c.mLevel, 1e-4f) << c.mAttributes;
        Release(*editor, press, PixelOf(0.0f, 0.7f), c.mMods);
    }
}

TEST_F(EnvelopeEditors, TheSwitchShowsTheAlternativeLastLengthAndShortListsAreRefused)
{
    SetValue(20, 1.0f);
    auto editor = Editor();
    EXPECT_NEAR(editor->GetPoints()[4].x, 1.7f + 0.3f, 1e-5f);
    EXPECT_NE(BuildError("<envelopeeditor>" + ParamList(10, 10) + "</envelopeeditor>"), "");
    EXPECT_NE(BuildError(R"(<envelopeeditor y5-locked="yes">)" + ParamList(10, 11) + "</envelopeeditor>"), "");
}
