// The ADSR envelope: creation errors, the geometry of its points, stacking statuses, its software
// drawing, point and bend-handle editing, and what its OpenGL render sends.

#include "basictools/Resources.h"
#include "basictools/testing/TestData.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/src/declarative/graphics/GridLines.h"
#include "jucevelmoralib/src/widgets/envelopes/ADSREnvelope.h"
#include "jucevelmoralib/tests/JuceAssertionCapture.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/DispatchTestSupport.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"
#include "jucevelmoralib/tests/widgets/envelopes/EnvelopeTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

using namespace Velmora;
using JuceVelmoraLib::ADSREnvelope;
using JuceVelmoraLib::DraggablePoint;

namespace {

class ADSR : public Testing::EnvelopeFixture
{
protected:
    // An envelope over the named parameters (each declared, discrete with inItems values for the
    // phase), with the attributes.
    std::string Xml(const std::vector<std::string>& inRoles, const std::string& inAttributes = {})
    {
        std::string xml = "<adsrenvelope point-size=\"20\" fg-color=\"FFFFFFFF\" " + inAttributes + ">";
        for (const std::string& role : inRoles)
        {
            if (!mDeclared.count(role))
                Declare(role, role == "feedback_current_phase" ? 6 : 0);
            mDeclared.insert(role);
            xml += "<multiple_params param=\"" + role + "\" title=\"" + role + "\"/>";
        }
        return xml + "</adsrenvelope>";
    }
    std::unique_ptr<ADSREnvelope> Build(const std::vector<std::string>& inRoles, const std::string& inAttributes = {},
                                        int inWidth = 300, int inHeight = 100)
    {
        return Make<ADSREnvelope>(Xml(inRoles, inAttributes), inWidth, inHeight);
    }
    // Declares the parameters that are new and gives them values.
    void Values(const std::map<std::string, float>& inValues)
    {
        for (const auto& [name, value] : inValues)
        {
            if (!mDeclared.count(name))
                Declare(name);
            mDeclared.insert(name);
            SetValue(name, value);
        }
    }
    // Changes a parameter as the host does, then tells the envelope.
    void Change(ADSREnvelope& ioEnvelope, const std::string& inName, float inValue)
    {
        SetValue(inName, inValue);
        ioEnvelope.UpdateFromParam(Id(inName));
    }
    static juce::Point<int> Centre(const ADSREnvelope& inEnvelope, size_t inPoint)
    {
        return inEnvelope.GetPointAt(inPoint)->GetCentre();
    }
    // Drags a point by an offset from where it is.
    static void Drag(ADSREnvelope& ioEnvelope, size_t inPoint, juce::Point<float> inOffset,
                     juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        DraggablePoint& point = *ioEnvelope.GetPointAt(inPoint);
        const juce::Point<float> down{5.0f, 5.0f};
        point.mouseDown(Testing::MakeMouseEvent(point, down, inMods, down));
        point.mouseDrag(Testing::MakeMouseEvent(point, down + inOffset, inMods, down));
        point.mouseUp(Testing::MakeMouseEvent(point, down + inOffset, inMods, down));
    }
    float LastWrite(const std::string& inName) const
    {
        const std::vector<float> writes = WritesTo(inName);
        EXPECT_FALSE(writes.empty()) << inName;
        return writes.empty() ? -1.0f : writes.back();
    }
    static juce::Image Paint(ADSREnvelope& ioEnvelope)
    {
        juce::Image image(juce::Image::ARGB, ioEnvelope.getWidth(), ioEnvelope.getHeight(), true);
        juce::Graphics graphics(image);
        ioEnvelope.paint(graphics);
        return image;
    }

    const std::vector<std::string> kRequired{"attack", "decay", "sustain", "release"};
    std::set<std::string> mDeclared;
};

} // namespace

TEST_F(ADSR, CreationRefusesBadBindingsWithTheirTexts)
{
    struct Case
    {
        std::vector<std::string> roles;
        std::string attributes;
        std::string error;
    };
    const std::vector<Case> cases{
        {{"attack", "sustain", "release"}, "", "E: Missing required parameter ."},
        {{"attack", "decay", "sustain", "release", "feedback_phase_position", "feedback_value"},
         "",
         "(E) can't use both feedback_value and feedback_phase_position"},
        {{"attack", "decay", "sustain", "release", "feedback_current_phase"},
         "",
         "[ADSR] Feedback Current Phase must be discrete"},
        {kRequired, "feedback-type=\"Vertical-bar\"", "[ADSR] Unknown feedback type Vertical-bar"},
        {kRequired, "feedback-type=\"vertical-bar\"", ""},
    };
    for (const Case& c : cases)
    {
        std::string xml = Xml(c.roles, c.attributes);
        if (c.error == "[ADSR] Feedback Current Phase must be discrete")
            Declare("feedback_current_phase"); // a float parameter
        EXPECT_EQ(BuildError(xml), c.error) << xml;
    }
}

TEST_F(ADSR, TheRequiredParametersAloneMakeThreeStages)
{
    Values({{"attack", 0.5f}, {"decay", 0.25f}, {"sustain", 0.5f}, {"release", 1.0f}});
    auto envelope = Build(kRequired);
    EXPECT_EQ(envelope->GetStageCount(), 3);
    EXPECT_FALSE(envelope->GetPointAt(0)->isVisible());
    EXPECT_FALSE(envelope->GetPointAt(0)->isEnabled());
    EXPECT_FALSE(envelope->GetPointAt(1)->isVisible());
    EXPECT_EQ(Centre(*envelope, 1).x, 0);
    // Each stage takes at most 300 / 3 pixels; the unbound peak is drawn at the top, the unbound
    // release level at the bottom.
    EXPECT_EQ(Centre(*envelope, 2), juce::Point<int>(50, 10));
    EXPECT_EQ(Centre(*envelope, 3), juce::Point<int>(75, 100 - 45));
    EXPECT_EQ(Centre(*envelope, 4), juce::Point<int>(175, 100));
}

TEST_F(ADSR, ADelayChangeMovesTheTimeChainAndASustainChangeOnlyItsPoint)
{
    Values({{"attack", 0.2f}, {"decay", 0.2f}, {"sustain", 0.5f}, {"release", 0.2f}, {"delay", 0.2f}});
    auto envelope = Build({"attack", "decay", "sustain", "release", "delay"}, {}, 400, 100);
    ASSERT_EQ(envelope->GetStageCount(), 4);
    std::array<juce::Point<int>, 5> before{};
    for (size_t i = 0; i < 5; ++i)
        before[i] = Centre(*envelope, i);
    EXPECT_EQ(before[1].x, 20); // 400 / 4 x 0.2

    Change(*envelope, "delay", 0.6f);
    for (size_t i = 1; i < 5; ++i)
    {
        EXPECT_EQ(Centre(*envelope, i).x, before[i].x + 40) << i;
        EXPECT_EQ(Centre(*envelope, i).y, before[i].y) << i;
    }
    const juce::Point<int> moved3 = Centre(*envelope, 3);
    Change(*envelope, "sustain", 1.0f);
    EXPECT_EQ(Centre(*envelope, 3), juce::Point<int>(moved3.x, 10));
    for (size_t i : {1u, 2u, 4u})
        EXPECT_EQ(Centre(*envelope, i).x, before[i].x + 40) << i;
}

TEST_F(ADSR, RatesAndUnboundLevels)
{
    // A rate at 1 is a stage of length 0, at 0 a full stage.
    Values({{"attack", 1.0f}, {"decay", 0.0f}});
    auto envelope = Build(kRequired, "using-rates=\"1\" linear-time=\"0\" bipolar=\"1\"");
    EXPECT_EQ(Centre(*envelope, 2).x, 0);
    EXPECT_EQ(Centre(*envelope, 3).x, 100);
    // Bipolar: the unbound release level sits in the middle, the unbound peak at the top; an unbound
    // delay is no time at all.
    EXPECT_EQ(Centre(*envelope, 1).x, 0);
    EXPECT_EQ(Centre(*envelope, 4).y, 50);
    EXPECT_EQ(Centre(*envelope, 2).y, 10);
}

TEST_F(ADSR, StatusSlotReachesOnlyItsIndexAndOnlyStatusThreeTakesClicks)
{
    auto first = Build(kRequired, "index=\"1\"");
    auto second = Build(kRequired, "index=\"2\"");
    Testing::CallSlot<void(int, int)>(*first, "adsrenvelope_status", 1, 2);
    Testing::CallSlot<void(int, int)>(*second, "adsrenvelope_status", 1, 2);
    EXPECT_EQ(first->GetStatus(), 3);
    EXPECT_EQ(second->GetStatus(), 2);
    EXPECT_FALSE(second->GetPointAt(2)->isVisible());
    const juce::Point<int> peak = Centre(*second, 2);
    EXPECT_FALSE(second->hitTest(peak.x, peak.y));
    EXPECT_TRUE(first->hitTest(Centre(*first, 2).x, Centre(*first, 2).y));
    // Between the points the click goes through to what lies beneath.
    EXPECT_FALSE(first->hitTest(150, 50));
}

TEST_F(ADSR, InnerDotColourSlotParsesHexOrFallsBackToWhite)
{
    auto envelope = Build(kRequired);
    Testing::CallSlot<void(const std::string&)>(*envelope, "SetPointInnerDotColor", std::string("FF112233"));
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(envelope->GetPointAt(i)->GetStyle().mDotColour, juce::Colour(0xFF112233u)) << i;
    Testing::CallSlot<void(const std::string&)>(*envelope, "SetPointInnerDotColor", std::string("not hex"));
    EXPECT_EQ(envelope->GetPointAt(2)->GetStyle().mDotColour, juce::Colour(0x00FFFFFFu));
    // std::stoul in base 16: blanks and "0x" skipped, trailing text ignored, the low 32 bits kept.
    Testing::CallSlot<void(const std::string&)>(*envelope, "SetPointInnerDotColor", std::string(" 0xFF445566;"));
    EXPECT_EQ(envelope->GetPointAt(2)->GetStyle().mDotColour, juce::Colour(0xFF445566u));
    Testing::CallSlot<void(const std::string&)>(*envelope, "SetPointInnerDotColor", std::string("1FF445566"));
    EXPECT_EQ(envelope->GetPointAt(2)->GetStyle().mDotColour, juce::Colour(0xFF445566u));
}

// ---- Drawing ----

TEST_F(ADSR, FillAlphaFollowsTheStatus)
{
    // Attack 0, full decay to a sustain at the top, release 0: the area under the curve is a block
    // from x 0 to 100 whose lower part is far from the curve.
    Values({{"attack", 0.0f}, {"decay", 1.0f}, {"sustain", 1.0f}, {"release", 0.0f}});
    struct Case
    {
        int status;
        std::string attributes;
        uint8_t alpha;
    };
    const std::vector<Case> cases{
        {3, "draw-glow=\"0\"", 26}, {2, "", 51}, {1, "", 51}, {0, "", 0}, {3, "draw-glow=\"0\" pretty-alpha=\"1\"", 68},
    };
    for (const Case& c : cases)
    {
        auto envelope = Build(kRequired, c.attributes + " hl-color=\"FF0000FF\"", 300, 200);
        envelope->SetStatus(c.status);
        const juce::Image image = Paint(*envelope);
        // Pretty alpha fades from 0.3 (76) at the top to 0 at 90 % of the height: about 68 at row 20.
        const bool pretty = c.attributes.find("pretty") != std::string::npos;
        EXPECT_NEAR(image.getPixelAt(50, pretty ? 20 : 190).getAlpha(), c.alpha, pretty ? 2 : 0)
            << c.status << c.attributes;
    }
}

TEST_F(ADSR, GridColumnsTakeTheirWeights)
{
    EXPECT_EQ(JuceVelmoraLib::GridColumnWeight(32, 8), 1.0f);
    EXPECT_EQ(JuceVelmoraLib::GridColumnWeight(32, 4), 0.675f);
    EXPECT_EQ(JuceVelmoraLib::GridColumnWeight(32, 5), 0.35f);
    EXPECT_EQ(JuceVelmoraLib::GridColumnWeight(11, 5), 1.0f);
    EXPECT_EQ(JuceVelmoraLib::GridColumnWeight(12, 3), 1.0f);
    EXPECT_EQ(JuceVelmoraLib::GridColumnWeight(12, 4), 0.35f);
    // Curve kept to the left (see above): columns 16..32 of a 322-wide grid are clear of it.
    Values({{"attack", 0.0f}, {"decay", 1.0f}, {"sustain", 1.0f}, {"release", 0.0f}});
    auto envelope = Build(
        kRequired, "fill-below=\"0\" horizontal-grid=\"32\" vertical-grid=\"2\" grid-color=\"FFFFFFFF\"", 322, 200);
    const juce::Image image = Paint(*envelope);
    struct Column
    {
        int k;
        uint8_t alpha;
    };
    for (const Column column : {Column{16, 255}, Column{24, 255}, Column{32, 255}, Column{20, 172}, Column{28, 172},
                                Column{17, 89}, Column{31, 89}})
    {
        const int x = column.k * 10 + 1;
        EXPECT_EQ(image.getPixelAt(x, 150).getAlpha(), column.alpha) << column.k;
    }
    EXPECT_EQ(image.getPixelAt(205, 150).getAlpha(), 0) << "between the columns";
    EXPECT_EQ(image.getPixelAt(205, 100).getAlpha(), 89) << "the row";
}

// A description may ask for billions of grid lines: the widget draws one a pixel of its grid's span,
// in software as the picture of exactly that many, and in OpenGL as that many rectangles.
TEST_F(ADSR, MoreGridLinesThanPixelsDrawOneAPixel)
{
    Values({{"attack", 0.2f}, {"decay", 0.3f}, {"sustain", 0.5f}, {"release", 0.4f}});
    const auto grid = [](const std::string& inColumns, const std::string& inRows)
    { return "grid-color=\"FFFFFFFF\" horizontal-grid=\"" + inColumns + "\" vertical-grid=\"" + inRows + "\""; };
    // 300 x 100: the software grid spans 298 x 98 pixels, the OpenGL one 300 x 100.
    auto many = Build(kRequired, grid("4294967295", "4294967295"));
    auto asMany = Build(kRequired, grid("298", "98"));
    EXPECT_TRUE(Testing::SamePicture(Paint(*many), Paint(*asMany)));
    auto fewer = Build(kRequired, grid("297", "97"));
    EXPECT_FALSE(Testing::SamePicture(Paint(*asMany), Paint(*fewer))) << "counts within the span are drawn as given";

    struct Case
    {
        std::string mColumns;
        std::string mRows;
        size_t mRectangles; // the background, columns + 1, rows - 1
    };
    for (const Case& c : {Case{"4294967295", "4294967295", 1 + 301 + 99}, Case{"300", "100", 1 + 301 + 99},
                          Case{"301", "101", 1 + 301 + 99}, Case{"8", "4", 1 + 9 + 3}})
    {
        auto envelope = Build(kRequired, "feedback-type=\"hard-scanner\" " + grid(c.mColumns, c.mRows));
        JuceVelmoraLib::VelmoraContext context;
        envelope->SetContext(&context);
        Testing::GLRecorder recorder;
        envelope->RenderOpenGLWithinParentContext();
        EXPECT_EQ(recorder.CallsStartingWith("Rectf").size(), c.mRectangles) << c.mColumns << " x " << c.mRows;
        envelope->SetContext(nullptr);
    }
}

TEST_F(ADSR, PlaybackMarkerOnItsStage)
{
    Values(
        {{"attack", 0.5f}, {"decay", 0.5f}, {"sustain", 0.5f}, {"release", 0.5f}, {"feedback_phase_position", 0.5f}});
    Declare("feedback_current_phase", 6);
    mDeclared.insert("feedback_current_phase");
    auto envelope =
        Build({"attack", "decay", "sustain", "release", "feedback_current_phase", "feedback_phase_position"});
    std::optional<juce::Point<float>> marker;
    struct Case
    {
        int index; // the parameter's item; without a delay, 1 is the attack
        std::optional<juce::Point<float>> expected;
    };
    const juce::Point<float> p2 = Centre(*envelope, 2).toFloat();
    const juce::Point<float> p3 = Centre(*envelope, 3).toFloat();
    const juce::Point<float> p1 = Centre(*envelope, 1).toFloat();
    for (const Case& c : {Case{0, std::nullopt}, Case{1, (p1 + p2) / 2.0f}, Case{2, (p2 + p3) / 2.0f}, Case{3, p3}})
    {
        SetIndex("feedback_current_phase", c.index);
        envelope->UpdateFromParam(Id("feedback_current_phase"));
        envelope->BuildCurvePath(marker);
        ASSERT_EQ(marker.has_value(), c.expected.has_value()) << c.index;
        if (marker)
        {
            EXPECT_FLOAT_EQ(marker->x, c.expected->x) << c.index;
            EXPECT_FLOAT_EQ(marker->y, c.expected->y) << c.index;
        }
    }
}

TEST_F(ADSR, LevelModeOnAFlatStageWaitsAtItsEnd)
{
    // Phase 4 (sustain) starts and ends on point 3: no level can be interpolated there.
    Values({{"attack", 0.5f}, {"decay", 0.5f}, {"sustain", 0.5f}, {"release", 0.5f}, {"feedback_value", 0.5f}});
    Declare("feedback_current_phase", 6);
    mDeclared.insert("feedback_current_phase");
    SetIndex("feedback_current_phase", 3);
    auto envelope = Build({"attack", "decay", "sustain", "release", "feedback_current_phase", "feedback_value"});
    std::optional<juce::Point<float>> marker;
    envelope->BuildCurvePath(marker);
    ASSERT_TRUE(marker.has_value());
    EXPECT_TRUE(std::isfinite(marker->x));
    EXPECT_FLOAT_EQ(marker->x, static_cast<float>(Centre(*envelope, 3).x));
    EXPECT_FLOAT_EQ(marker->y, 100.0f - envelope->GetCachedValue(ADSREnvelope::kFeedbackValue));
}

TEST(ADSRCurve, BendsFollowTheExponentialAndSaturate)
{
    struct Case
    {
        float bend;
        float t;
        float expected;
    };
    const auto closed = [](float k, float t)
    { return 10.0f + 80.0f * (std::exp(k * t) - 1.0f) / (std::exp(k) - 1.0f); };
    for (const Case c : {Case{0.0f, 0.5f, 50.0f}, Case{1000.0f, 0.5f, 10.0f}, Case{-1000.0f, 0.5f, 90.0f},
                         Case{3.0f, 0.3f, closed(3.0f, 0.3f)}, Case{-3.0f, 0.3f, closed(-3.0f, 0.3f)}})
        EXPECT_NEAR(ADSREnvelope::CurveY(10.0f, 90.0f, c.bend, c.t), c.expected, 1e-3f) << c.bend;
}

// ---- Editing ----

TEST_F(ADSR, PressingAPointWritesItsNumberAsTheEditedPoint)
{
    auto withStart = Build({"attack", "decay", "sustain", "release", "delay", "amplitudeStart", "edited_point"});
    Drag(*withStart, 3, {});
    EXPECT_FLOAT_EQ(LastWrite("edited_point"), 0.75f);
    generator.mWrites.clear();
    auto plain = Build({"attack", "decay", "sustain", "release", "edited_point"});
    Drag(*plain, 3, {});
    EXPECT_NEAR(LastWrite("edited_point"), 2.0f / 3.0f, 1e-5f);
    // Point 0 without a start point does nothing at all.
    generator.mWrites.clear();
    Drag(*plain, 0, {0.0f, -20.0f});
    EXPECT_TRUE(generator.mWrites.empty());
}

TEST_F(ADSR, PlainDragsStayBetweenTheirNeighbours)
{
    Values({{"attack", 0.3f}, {"decay", 0.3f}, {"sustain", 0.5f}, {"release", 0.3f}});
    auto envelope = Build(kRequired);
    // Point 2 pulled far left stops on point 1 (attack 0); pulled past point 3 it stops there.
    Drag(*envelope, 2, {-200.0f, 0.0f});
    EXPECT_FLOAT_EQ(LastWrite("attack"), 0.0f);
    Drag(*envelope, 2, {200.0f, 0.0f});
    EXPECT_NEAR(LastWrite("attack"),
                static_cast<float>(Centre(*envelope, 3).x - Centre(*envelope, 1).x) * 3.0f / 300.0f, 1e-5f);
    // The release is held at 1 while its point may reach the right edge.
    Drag(*envelope, 4, {400.0f, 0.0f});
    EXPECT_FLOAT_EQ(LastWrite("release"), 1.0f);
    // The sustain point's height is the level: the bottom edge gives 0.
    Drag(*envelope, 3, {0.0f, 400.0f});
    EXPECT_FLOAT_EQ(LastWrite("sustain"), 0.0f);
}

TEST_F(ADSR, LinkedDragMovesOnlyTheBoundaryWithinOneStage)
{
    Values({{"attack", 0.3f}, {"decay", 0.3f}, {"sustain", 0.5f}, {"release", 0.3f}});
    auto envelope = Build(kRequired, "shift-drag-enable=\"1\"");
    const int c1 = Centre(*envelope, 1).x;
    const int c3 = Centre(*envelope, 3).x;
    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    // Far right: held at point 1 + one stage (100 px), past point 3.
    Drag(*envelope, 2, {300.0f, 0.0f}, shift);
    EXPECT_FLOAT_EQ(LastWrite("attack"), 1.0f);
    EXPECT_NEAR(LastWrite("decay"), std::max(0.0f, static_cast<float>(c3 - (c1 + 100))) * 3.0f / 300.0f, 1e-5f);
    EXPECT_EQ(envelope->mDraggedPointIndex, 2);
    ASSERT_NE(envelope->mLastDragEvent, nullptr);
}

// A drag of a point tells the host of every value it writes inside an edit gesture of that value's
// parameter, and of one gesture at a time (the edit controller keeps one): the sustain point's
// decay and level take turns. A press that moves nothing begins none.
TEST_F(ADSR, APointsDragIsAnEditGestureOfEachParameterItMoves)
{
    Values({{"attack", 0.3f}, {"decay", 0.3f}, {"sustain", 0.5f}, {"release", 0.3f}});
    auto envelope = Build(kRequired);
    const auto gesture = [&](const char* inName)
    {
        const std::string id = std::to_string(Id(inName));
        return std::vector<std::string>{"begin " + id, "end " + id};
    };
    struct Case
    {
        size_t mPoint;
        juce::Point<float> mOffset;
        std::vector<const char*> mParameters;
    };
    for (const Case& c : {Case{4, {20.0f, 0.0f}, {"release"}}, Case{2, {-10.0f, 0.0f}, {"attack"}},
                          Case{3, {20.0f, 20.0f}, {"decay", "sustain"}}})
    {
        SCOPED_TRACE(c.mPoint);
        generator.mGestures.clear();
        Drag(*envelope, c.mPoint, c.mOffset);
        std::vector<std::string> expected;
        for (const char* name : c.mParameters)
            for (const std::string& edge : gesture(name))
                expected.push_back(edge);
        EXPECT_EQ(generator.mGestures, expected);
    }
    generator.mGestures.clear();
    DraggablePoint& point = *envelope->GetPointAt(3);
    point.mouseDown(Testing::MakeMouseEvent(point, {5.0f, 5.0f}));
    point.mouseUp(Testing::MakeMouseEvent(point, {5.0f, 5.0f}));
    EXPECT_TRUE(generator.mGestures.empty());
}

// At full sustain after a short decay the sustain point lies on the peak: the corner the user sees
// is the peak's, and a press there drags the attack.
TEST_F(ADSR, AtFullSustainThePeakTakesThePressOnTheCorner)
{
    Values({{"attack", 0.2f}, {"decay", 0.0f}, {"sustain", 1.0f}, {"release", 0.3f}});
    auto envelope = Build(kRequired);
    envelope->setVisible(true);
    ASSERT_EQ(Centre(*envelope, 2), Centre(*envelope, 3));
    EXPECT_EQ(envelope->getComponentAt(Centre(*envelope, 2)), envelope->GetPointAt(2));
}

TEST_F(ADSR, RatesInvertTheDraggedLengthAndBipolarLevelsCentre)
{
    Values({{"attack", 0.7f}, {"decay", 0.3f}, {"sustain", 0.8f}, {"release", 0.3f}});
    auto envelope = Build(kRequired, "using-rates=\"1\" bipolar=\"1\"", 300, 120);
    // A longer attack is a lower rate.
    Drag(*envelope, 2, {30.0f, 0.0f});
    EXPECT_LT(LastWrite("attack"), 0.7f);
    // The vertical middle is level 0.5.
    const juce::Point<int> sustain = Centre(*envelope, 3);
    Drag(*envelope, 3, {0.0f, static_cast<float>(60 - sustain.y)});
    EXPECT_FLOAT_EQ(LastWrite("sustain"), 0.5f);
}

TEST_F(ADSR, BendHandlesSitOnTheirSegmentAndWriteTheirCurve)
{
    Values({{"attack", 0.5f}, {"decay", 0.5f}, {"sustain", 0.5f}, {"release", 0.5f}, {"att_curve", 0.0f}});
    auto envelope = Build({"attack", "decay", "sustain", "release", "att_curve"}, "allow-curve-edition=\"1\"");
    ASSERT_NE(envelope->GetSegment(0), nullptr);
    EXPECT_EQ(envelope->GetSegment(1), nullptr) << "no decay curve parameter";
    const juce::Point<int> a = Centre(*envelope, 1);
    const juce::Point<int> b = Centre(*envelope, 2);
    const int xm = a.x + (b.x - a.x) / 2;
    EXPECT_EQ(envelope->GetSegment(0)->getBounds().getCentre(),
              juce::Point<int>(xm, static_cast<int>(static_cast<float>(a.y) + static_cast<float>(b.y - a.y) *
                                                                                  static_cast<float>(xm - a.x) /
                                                                                  static_cast<float>(b.x - a.x))));
    // A bend moved by the handle goes to the curve parameter, in its real values.
    envelope->GetSegment(0)->SetBend(0.5f);
    envelope->OnBendChanged(0);
    EXPECT_FLOAT_EQ(LastWrite("att_curve"), 0.5f);
    EXPECT_FLOAT_EQ(envelope->GetMaxBend(), 1.0f);
}

// ---- OpenGL ----

TEST_F(ADSR, OpenGLRenderSendsTheScannerAndPaintDrawsNothing)
{
    Values({{"attack", 0.5f}, {"decay", 0.5f}, {"sustain", 0.5f}, {"release", 0.5f}});
    auto envelope =
        Build(kRequired, "feedback-type=\"hard-scanner\" bg-color=\"FF102030\" grid-color=\"00FFFFFF\"", 400, 100);
    EXPECT_TRUE(envelope->RendersOpenGL());
    const juce::Image image = Paint(*envelope);
    EXPECT_EQ(image.getPixelAt(200, 50).getAlpha(), 0) << "not even the background";

    const ADSREnvelope::GLSnapshot snapshot = envelope->GetPublishedSnapshot();
    // Straight stages: one vertex per point, then the padding the shader chunks read into.
    EXPECT_EQ(snapshot.mVertexCount, 5);
    EXPECT_EQ(snapshot.mVertices.size(), 2u * 5u + 128u);

    JuceVelmoraLib::VelmoraContext context;
    envelope->SetContext(&context);
    Testing::GLRecorder recorder;
    envelope->RenderOpenGLWithinParentContext();
    const auto has = [&](const std::string& inCall)
    { return std::find(recorder.Calls().begin(), recorder.Calls().end(), inCall) != recorder.Calls().end(); };
    EXPECT_TRUE(has("Uniform1i(feedback_type,1)"));
    EXPECT_TRUE(has("Uniform1f(feedback_width,100)"));
    EXPECT_TRUE(has("Ortho(0,400,0,100,-10,10)"));
    EXPECT_TRUE(has("Rectf(0,0,400,100)")) << "the background";
    EXPECT_EQ(recorder.CallsStartingWith("Rectf").size(), 1u) << "a transparent grid draws nothing";
    envelope->SetContext(nullptr);
}

TEST_F(ADSR, SoftwareEnvelopeDrawsNothingInOpenGL)
{
    auto envelope = Build(kRequired);
    EXPECT_FALSE(envelope->RendersOpenGL());
    JuceVelmoraLib::VelmoraContext context;
    envelope->SetContext(&context);
    Testing::GLRecorder recorder;
    envelope->RenderOpenGLWithinParentContext();
    EXPECT_TRUE(recorder.Calls().empty());
    envelope->SetContext(nullptr);
}

TEST_F(ADSR, PictureInSoftware)
{
    Testing::PinTestFonts();
    Values({{"attack", 0.3f},
            {"decay", 0.4f},
            {"sustain", 0.6f},
            {"release", 0.5f},
            {"dec_curve", 0.0f},
            {"feedback_phase_position", 0.5f}});
    Declare("feedback_current_phase", 6);
    mDeclared.insert("feedback_current_phase");
    SetIndex("feedback_current_phase", 2);
    auto envelope =
        Build({"attack", "decay", "sustain", "release", "feedback_current_phase", "feedback_phase_position"},
              "fake-decay-release-curve=\"4\" sustain-style=\"line\" sustain-size=\"0.5\" "
              "horizontal-grid=\"8\" vertical-grid=\"4\" grid-color=\"40FFFFFF\" bg-color=\"FF202830\" "
              "fg-color=\"FF40C0F0\" draw-glow=\"0\" line-thickness=\"2\" feedback-point-size=\"8\"",
              160, 80);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*envelope, "adsr-envelope"));
}

// The grid's frame is inset by a pixel on each side: an envelope narrower or lower than two pixels
// has no room for it and paints nothing (no rectangle of negative size reaches the graphics).
TEST_F(ADSR, AnEnvelopeTooSmallForItsFramePaintsNothing)
{
    Values({{"attack", 0.5f}, {"decay", 0.5f}, {"sustain", 0.5f}, {"release", 0.5f}});
    for (const auto& [width, height] : {std::pair{1, 50}, std::pair{50, 1}, std::pair{1, 1}})
    {
        auto envelope =
            Build(kRequired, "bg-color=\"FF102030\" grid-color=\"FFFFFFFF\" vertical-grid=\"4\"", width, height);
        juce::Image image(juce::Image::ARGB, 8, 8, true);
        Testing::JuceAssertionCapture assertions;
        {
            juce::Graphics graphics(image);
            envelope->paint(graphics);
        }
        EXPECT_EQ(assertions.Failures(), std::vector<std::string>{}) << width << " x " << height;
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0) << width << " x " << height << ": not even the background";
    }
    // Two pixels are enough for the background.
    auto envelope = Build(kRequired, "bg-color=\"FF102030\"", 2, 2);
    juce::Image image(juce::Image::ARGB, 8, 8, true);
    {
        juce::Graphics graphics(image);
        envelope->paint(graphics);
    }
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0xFF);
}

TEST_F(ADSR, RenderReadsOnlyTheHandedOverSnapshotWhileTheMessageSideChangesThread)
{
    Values({{"attack", 0.5f}, {"decay", 0.5f}, {"sustain", 0.5f}, {"release", 0.5f}});
    auto envelope = Build(kRequired, "feedback-type=\"smooth-scanner\" fake-decay-release-curve=\"3\"", 400, 100);
    JuceVelmoraLib::VelmoraContext context;
    envelope->SetContext(&context);
    Testing::GLRecorder recorder;
    std::atomic<bool> stop{false};
    std::thread render(
        [&]
        {
            while (!stop.load())
                envelope->RenderOpenGLWithinParentContext();
        });
    // Curved stages change their vertex count with every new length.
    for (int i = 0; i < 200; ++i)
        Change(*envelope, "decay", static_cast<float>(i % 10) / 10.0f);
    stop = true;
    render.join();
    envelope->SetContext(nullptr);
    for (const std::string& call : recorder.CallsStartingWith("Uniform1f(feedback_width"))
        EXPECT_EQ(call, "Uniform1f(feedback_width,100)");
}

TEST_F(ADSR, RealContextDrawsTheCurveWithItsShader)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    const std::filesystem::path resources = Velmora::Testing::TestDataFolder() / ".." / ".." / "resources";
    ASSERT_TRUE(std::filesystem::exists(resources / "shaders" / "common" / "FunctionTracer" / "fragment.glsl"));
    Resources::GetInstance().AddNewResourcesPath(std::filesystem::weakly_canonical(resources).string());

    Values({{"attack", 0.5f}, {"decay", 0.5f}, {"sustain", 0.5f}, {"release", 0.5f}});
    Testing::OnScreenView screen(200, 100);
    DeclarativeUI::ViewComp& view = screen.view;
    auto envelopeOwned = Build(kRequired,
                               "feedback-type=\"hard-scanner\" bg-color=\"FF000000\" fg-color=\"FF40C0F0\" "
                               "draw-glow=\"0\" grid-color=\"00FFFFFF\"",
                               200, 100);
    ADSREnvelope* envelope = envelopeOwned.get();
    view.addAndMakeVisible(envelope);
    view.AddSmartChild(std::move(envelopeOwned));
    envelope->LayoutChildren();
    juce::OpenGLContext* context = screen.Open({envelope});
    if (context == nullptr)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    DeclarativeUI::SignalInfo slot;
    ASSERT_TRUE(view.GetSlot("SetOpenGLRendering", slot));
    boost::any_cast<std::function<void(int)>>(slot.value)(1);

    // Points at (0, 100), (33, 10), (66, 55), (99, 100) on screen, drawn half a line width to the
    // right; y counts upwards here. The middle of the decay line, under it, above it, and beyond
    // the curve's end.
    const std::vector<Testing::Pixel> pixels =
        Testing::RenderAndReadPixels(view, *context, {{51, 67}, {51, 20}, {51, 95}, {190, 50}});
    view.ReleaseOpenGLContext();
    screen.base.removeFromDesktop();
    const Testing::Pixel line = pixels[0];
    const Testing::Pixel under = pixels[1];
    const Testing::Pixel above = pixels[2];
    const Testing::Pixel beyond = pixels[3];
    EXPECT_GT(line[1], 0x90) << "the curve in the foreground colour";
    EXPECT_GT(line[2], 0xB0);
    EXPECT_GT(under[1], 0) << "the area under the curve is filled";
    EXPECT_LT(under[1], line[1] / 2);
    EXPECT_EQ(above, (Testing::Pixel{0, 0, 0, 0xFF})) << "the background only";
    EXPECT_EQ(beyond, (Testing::Pixel{0, 0, 0, 0xFF}));
}

TEST_F(ADSR, LastPointPositionIsAskedAndSentInFrontOnly)
{
    Values({{"attack", 0.5f}, {"decay", 0.5f}, {"sustain", 0.5f}, {"release", 0.5f}});
    auto envelope = Build(kRequired);
    juce::Component parent;
    parent.setSize(400, 100);
    parent.addAndMakeVisible(*envelope);
    std::vector<double> sent;
    Testing::SignalOf<void(double)>(*envelope, "SendLastPtPosition")
        ->connect([&](double inValue) { sent.push_back(inValue); });
    // Point 4 is centred at 150, 20 wide: its right edge over the parent's width.
    Testing::CallSlot<void()>(*envelope, "LastPtPositionAsked");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_DOUBLE_EQ(sent[0], 160.0 / 400.0);
    EXPECT_FLOAT_EQ(envelope->GetLastPointPosition(), 0.4f);
    envelope->SetStatus(0);
    Testing::CallSlot<void()>(*envelope, "LastPtPositionAsked");
    EXPECT_EQ(sent.size(), 1u) << "a widget behind the others answers nothing";
    EXPECT_EQ(envelope->GetLastPointPosition(), 0.0f);
    envelope->SetStatus(3);
    EXPECT_EQ(sent.size(), 2u) << "coming to the front sends it";
    parent.removeChildComponent(envelope.get());
}

TEST_F(ADSR, CreationAttributes)
{
    auto envelope = Build(kRequired, "feedback-type=\"vertical-bar\" horizontal-grid=\"0\" vertical-grid=\"3\" "
                                     "sustain-style=\"line\"");
    EXPECT_EQ(envelope->GetFeedbackType(), 2);
    EXPECT_EQ(envelope->GetHorizontalGrid(), 1u) << "0 keeps 1";
    EXPECT_EQ(envelope->GetVerticalGrid(), 3u);
    auto beyondInt = Build(kRequired, "horizontal-grid=\"5000000000\" vertical-grid=\"5e18\"");
    EXPECT_EQ(beyondInt->GetHorizontalGrid(), 5'000'000'000u);
    EXPECT_EQ(beyondInt->GetVerticalGrid(), 5'000'000'000'000'000'000u);
    // The line style's plateau defaults to one stage: 300 x 1 / 3.
    EXPECT_FLOAT_EQ(envelope->GetSustainWidth(), 100.0f);
    EXPECT_FLOAT_EQ(envelope->GetFeedbackWidthPixels(2.0f), 75.0f) << "a quarter of the width when negative";
    shared.GetDoubleConstants()["PLATEAU"] = 0.3;
    auto named = Build(kRequired, "sustain-style=\"line\" sustain-size=\"PLATEAU * 2\"");
    EXPECT_FLOAT_EQ(named->GetSustainWidth(), 60.0f) << "300 x 0.6 / 3";
}

TEST_F(ADSR, FakeCurvesAndThePlateauShapeThePlayback)
{
    struct Case
    {
        std::string attributes;
        int index; // 2 decay, 4 release
        float position;
        float bend; // the bend the stage is drawn with
    };
    const std::vector<Case> cases{
        {"fake-decay-release-curve=\"5\"", 2, 0.5f, 5.0f},
        {"fake-decay-release-curve=\"5\"", 4, 0.5f, 5.0f},
        {"fake-decay-release-curve=\"5\" fake-release-curve=\"-3\"", 4, 0.5f, -3.0f},
        {"fake-decay-release-curve=\"5\" fake-release-curve=\"-3\"", 2, 0.5f, 5.0f},
        {"sustain-style=\"line\" sustain-size=\"0.3\"", 4, 0.0f, 0.0f},
        // The numbers are expressions over the GUI constants.
        {"fake-decay-release-curve=\"BEND\"", 2, 0.5f, 5.0f},
        {"fake-decay-release-curve=\"BEND\" fake-release-curve=\"2 - BEND\"", 4, 0.5f, -3.0f},
        {"sustain-style=\"line\" sustain-size=\"PLATEAU\"", 4, 0.5f, 0.0f},
    };
    shared.GetDoubleConstants()["BEND"] = 5.0;
    shared.GetDoubleConstants()["PLATEAU"] = 0.3;
    for (const Case& c : cases)
    {
        Values({{"attack", 0.3f},
                {"decay", 0.3f},
                {"sustain", 0.5f},
                {"release", 0.3f},
                {"feedback_phase_position", c.position}});
        if (!mDeclared.count("feedback_current_phase"))
            Declare("feedback_current_phase", 6);
        mDeclared.insert("feedback_current_phase");
        SetIndex("feedback_current_phase", c.index);
        auto envelope =
            Build({"attack", "decay", "sustain", "release", "feedback_current_phase", "feedback_phase_position"},
                  c.attributes);
        std::optional<juce::Point<float>> marker;
        envelope->BuildCurvePath(marker);
        ASSERT_TRUE(marker.has_value()) << c.attributes;
        const size_t end = c.index == 2 ? 3 : 4;
        const juce::Point<float> a = Centre(*envelope, end - 1).toFloat();
        const juce::Point<float> b = Centre(*envelope, end).toFloat();
        const float off =
            c.attributes.find("line") != std::string::npos && end == 4 ? envelope->GetSustainWidth() : 0.0f;
        const float k = c.bend;
        const float t = c.position;
        const float y = k == 0.0f ? a.y + t * (b.y - a.y) : a.y + (b.y - a.y) * std::expm1(t * k) / std::expm1(k);
        EXPECT_NEAR(marker->x, a.x + off + (b.x - a.x - off) * t, 1e-3f) << c.attributes << " " << c.index;
        EXPECT_NEAR(marker->y, y, 1e-3f) << c.attributes << " " << c.index;
    }
}

TEST_F(ADSR, AttributeMapReadsAndSetsByName)
{
    using JuceVelmoraLib::AttributeCast;
    using JuceVelmoraLib::AttributeValue;
    auto envelope = Build(kRequired, "index=\"2\" using-rates=\"1\"");
    const auto& map = envelope->GetAttributesMap();
    EXPECT_EQ(AttributeCast<int32_t>(map.GetAttribute("index").mGetter(*envelope)), 2);
    EXPECT_TRUE(AttributeCast<bool>(map.GetAttribute("using-rates").mGetter(*envelope)));
    map.GetAttribute("index").mSetter(*envelope, AttributeValue(int32_t{5}));
    EXPECT_EQ(envelope->GetIndex(), 5);
    map.GetAttribute("hl-color").mSetter(*envelope, AttributeValue(juce::Colour(0xFF00FF00u)));
    EXPECT_EQ(AttributeCast<juce::Colour>(map.GetAttribute("hl-color").mGetter(*envelope)), juce::Colour(0xFF00FF00u));
    // The parent map is that of every component.
    EXPECT_NO_THROW(map.GetAttribute("bg-image"));
}
