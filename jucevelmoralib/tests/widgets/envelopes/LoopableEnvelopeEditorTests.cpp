// The loopable envelope editor: the loop indices kept valid through insertions, removals, pin drags
// and outside parameter changes, and the look of its band.

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/envelopes/EnvelopeTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Velmora;
using JuceVelmoraLib::LoopableMultipointEnvelopEditor;
using ::testing::HasSubstr;

namespace {

class LoopableEnvelopeEditor : public Testing::EnvelopeFixture
{
protected:
    // inCount of inMax points, loop inStart..inEnd, shown or as a sustain point.
    std::unique_ptr<LoopableMultipointEnvelopEditor> Editor(int inCount, int inMax, int inStart, int inEnd,
                                                            bool inShown, const std::string& inAttributes = {})
    {
        SpreadPoints(inCount, inMax);
        Declare("Env Sustain Point", inMax);
        SetIndex("Env Sustain Point", inEnd);
        Declare("Env Loop Start", inMax);
        SetIndex("Env Loop Start", inStart);
        Declare("Env Display Sust Point");
        SetValue("Env Display Sust Point", inShown ? 1.0f : 0.0f);
        return Counted<LoopableMultipointEnvelopEditor>(
            "loopablemultisegment", inCount, inMax, inAttributes,
            {"Env Sustain Point", "Env Loop Start", "Env Display Sust Point"});
    }

    // Moves a discrete parameter as the host would, then tells the editor.
    void Change(LoopableMultipointEnvelopEditor& ioEditor, const std::string& inName, int inIndex)
    {
        SetIndex(inName, inIndex);
        ioEditor.UpdateFromParam(Id(inName));
    }
};

} // namespace

TEST_F(LoopableEnvelopeEditor, BuildReadsTheLoopFromItsParameters)
{
    auto editor = Editor(6, 6, 2, 3, true);
    EXPECT_TRUE(editor->IsLoopShown());
    EXPECT_EQ(editor->GetLoopStart(), 2);
    EXPECT_EQ(editor->GetLoopEnd(), 3);
    EXPECT_TRUE(editor->GetStartPin().isVisible());
    EXPECT_EQ(editor->GetStartPin().getX(), editor->CentreOf(2).x);
    EXPECT_EQ(editor->GetEndPin().getRight(), editor->CentreOf(3).x);
}

TEST_F(LoopableEnvelopeEditor, RemovingPointsKeepsTheLoopOnItsPoints)
{
    struct Case
    {
        int mStart;
        int mEnd;
        int mRemoved;
        int mNewStart;
        int mNewEnd;
    };
    for (const Case& c : {Case{2, 3, 1, 1, 2}, Case{2, 3, 3, 2, 3}, Case{3, 4, 4, 2, 3}})
    {
        SCOPED_TRACE(c.mRemoved);
        auto editor = Editor(6, 6, c.mStart, c.mEnd, true);
        editor->RemovePoint(c.mRemoved, true);
        ASSERT_EQ(editor->GetNumPoints(), 5);
        EXPECT_EQ(editor->GetLoopStart(), c.mNewStart);
        EXPECT_EQ(editor->GetLoopEnd(), c.mNewEnd);
        if (c.mNewStart != c.mStart)
        {
            ASSERT_FALSE(WritesTo("Env Loop Start").empty());
            EXPECT_NEAR(WritesTo("Env Loop Start").back(), static_cast<float>(c.mNewStart) / 5.0f, 1e-5f);
            EXPECT_NEAR(WritesTo("Env Sustain Point").back(), static_cast<float>(c.mNewEnd) / 5.0f, 1e-5f);
        }
        generator.mWrites.clear();
    }
}

TEST_F(LoopableEnvelopeEditor, ASustainPastTheLastLoopPointIsPulledBackWithAWarning)
{
    Testing::LogCapture log;
    auto editor = Editor(5, 5, 1, 2, true);
    Change(*editor, "Env Sustain Point", 4);
    EXPECT_EQ(editor->GetLoopEnd(), 3);
    EXPECT_NEAR(WritesTo("Env Sustain Point").back(), 3.0f / 4.0f, 1e-5f);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_THAT(messages.back(), HasSubstr("[MSEG] Pt 3"));
    EXPECT_THAT(messages.back(), HasSubstr("LoopEndChanged"));
}

TEST_F(LoopableEnvelopeEditor, AHiddenLoopTakesTheLastPointAsTheSustainBeforeItSilently)
{
    Testing::LogCapture log;
    auto editor = Editor(5, 5, 1, 2, false);
    Change(*editor, "Env Sustain Point", 4);
    EXPECT_EQ(editor->GetLoopEnd(), 3);
    EXPECT_NEAR(WritesTo("Env Sustain Point").back(), 3.0f / 4.0f, 1e-5f);
    EXPECT_TRUE(editor->PointAt(3)->GetStyle().mDisplayImage);
    EXPECT_FALSE(editor->PointAt(2)->GetStyle().mDisplayImage);
    for (const std::string& message : log.Messages())
        EXPECT_THAT(message, ::testing::Not(HasSubstr("[MSEG]")));
}

TEST_F(LoopableEnvelopeEditor, ALoopStartThatWouldBeNegativeIsTheFirstPoint)
{
    auto editor = Editor(5, 5, 2, 3, true);
    Change(*editor, "Env Sustain Point", 0);
    EXPECT_EQ(editor->GetLoopStart(), 0);
    EXPECT_EQ(editor->GetLoopEnd(), 1);
    EXPECT_NEAR(WritesTo("Env Loop Start").back(), 0.0f, 1e-5f);
    EXPECT_NEAR(WritesTo("Env Sustain Point").back(), 1.0f / 4.0f, 1e-5f);
}

TEST_F(LoopableEnvelopeEditor, LoopStartMovedOntoTheEnd)
{
    for (const bool empty : {false, true})
    {
        SCOPED_TRACE(empty);
        auto editor = Editor(6, 6, 1, 3, true, empty ? "support-empty-loop=\"true\"" : "");
        Change(*editor, "Env Loop Start", 3);
        EXPECT_EQ(editor->GetLoopStart(), 3);
        EXPECT_EQ(editor->GetLoopEnd(), empty ? 3 : 4);
    }
}

TEST_F(LoopableEnvelopeEditor, EndPinStopsAfterTheStartAndBeforeTheLastPoint)
{
    auto editor = Editor(6, 6, 2, 3, true);
    JuceVelmoraLib::LooperPin& pin = editor->GetEndPin();
    const juce::Point<float> press(2.0f, 2.0f);
    pin.mouseDown(Testing::MakeMouseEvent(pin, press, juce::ModifierKeys::leftButtonModifier, press));
    // Far left of the start pin, then onto the last point.
    pin.mouseDrag(Testing::MakeMouseEvent(pin, {-300.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_EQ(editor->GetLoopEnd(), 3);
    pin.mouseDrag(Testing::MakeMouseEvent(pin, {400.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_EQ(editor->GetLoopEnd(), 4);
    pin.mouseUp(Testing::MakeMouseEvent(pin, {400.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_NEAR(WritesTo("Env Sustain Point").back(), 4.0f / 5.0f, 1e-5f);
}

TEST_F(LoopableEnvelopeEditor, InsertingBeforeTheLoopShiftsIt)
{
    auto editor = Editor(4, 6, 1, 2, true);
    ASSERT_EQ(editor->InsertPoint(10, 80, 0.5f, 0.5f, true), 1);
    EXPECT_EQ(editor->GetLoopStart(), 2);
    EXPECT_EQ(editor->GetLoopEnd(), 3);
    // Growing through the count leaves the loop alone.
    Change(*editor, "EnvelopLastActivePointIndex", 5);
    EXPECT_EQ(editor->GetNumPoints(), 6);
    EXPECT_EQ(editor->GetLoopStart(), 2);
    EXPECT_EQ(editor->GetLoopEnd(), 3);
}

TEST_F(LoopableEnvelopeEditor, StatusHidesThePins)
{
    auto editor = Editor(6, 6, 2, 3, true);
    editor->SetStatus(1);
    EXPECT_FALSE(editor->GetStartPin().isVisible());
    EXPECT_FALSE(editor->GetEndPin().isEnabled());
    editor->SetStatus(3);
    EXPECT_TRUE(editor->GetStartPin().isVisible());
    EXPECT_TRUE(editor->GetEndPin().isEnabled());
}

TEST_F(LoopableEnvelopeEditor, PictureWithTheLoopBand)
{
    Testing::PinTestFonts();
    auto editor = Editor(5, 5, 1, 3, true, "loop-color=\"4080FF80\" pin-size=\"0.1\" draw-glow=\"false\"");
    SetValue("C1", 0.2f);
    editor->UpdateFromParam(Id("C1"));
    ASSERT_EQ(editor->GetStartPin().getX(), editor->CentreOf(1).x);
    ASSERT_EQ(editor->GetEndPin().getRight(), editor->CentreOf(3).x);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*editor, "envelope-loop-band"));
}

TEST_F(LoopableEnvelopeEditor, RebuiltPointsKeepTheSustainImageAndTheSegmentColour)
{
    // Points of the element's "no colour" take the envelope's; the hidden loop shows its sustain point.
    auto editor = Editor(5, 5, 1, 3, false, "pt-color=\"00FFFFFF\"");
    ASSERT_TRUE(editor->PointAt(3)->GetStyle().mDisplayImage);
    // Showing the randomness markers makes every point anew.
    Testing::CallSlot<void(int)>(*editor, "ShowRandom", 1);
    ASSERT_NE(editor->MarkerAt(0), nullptr);
    for (int i = 0; i < editor->GetNumPoints(); ++i)
    {
        EXPECT_EQ(editor->PointAt(i)->GetStyle().mDisplayImage, i == 3) << i;
        EXPECT_EQ(editor->PointAt(i)->GetColour().getARGB(), 0xFF40C0F0u) << i;
    }
}
