// The feedback display (plain values and data-block histories), the modulation amount (drawing,
// dead zones, which parameter a gesture edits, tooltip) and the destination role driven by a fake
// modulation manager; and the picture of a knob showing an amount over a feedback range.

#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "jucevelmoralib/src/declarative/ModulationManagerDest.h"
#include "jucevelmoralib/src/widgets/sliders/SliderCompositions.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeedbackFeatures.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iomanip>
#include <sstream>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

constexpr int kShift = juce::ModifierKeys::shiftModifier;
constexpr int kCtrl = juce::ModifierKeys::ctrlModifier;
constexpr int kLeft = juce::ModifierKeys::leftButtonModifier;

std::vector<char> FloatBytes(std::initializer_list<float> inValues)
{
    std::vector<char> bytes(inValues.size() * sizeof(float));
    std::memcpy(bytes.data(), std::data(inValues), bytes.size());
    return bytes;
}

std::vector<char> Bytes(std::initializer_list<int> inValues)
{
    std::vector<char> bytes;
    for (const int value : inValues)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

// A view that records what the features ask it to paint and repaint.
class RecordingView : public ISlider
{
public:
    static constexpr std::string_view kViewName = "recording";
    using ISlider::ISlider;

    bool IsBipolar() const override { return mBipolarView; }
    void PaintValueSpan(juce::Graphics&, juce::Colour inColour, juce::Colour, bool inFlag, float inStart,
                        float inLength) override
    {
        Record("span", inColour, {inFlag ? 1.0f : 0.0f, inStart, inLength});
    }
    void PaintValueMarker(juce::Graphics&, juce::Colour inColour, juce::Colour, uint32_t inParamId,
                          float inValue) override
    {
        Record("marker", inColour, {static_cast<float>(inParamId), inValue});
    }
    void PaintRange(juce::Graphics&, const FeedbackRange& inRange, juce::Colour inColour, juce::Colour,
                    uint32_t) override
    {
        Record("range", inColour, {inRange.mMin, inRange.mMax, inRange.mAverage});
    }
    void RepaintValueChange(float inOld, float inNew) override { Record("repaint", {}, {inOld, inNew}); }
    void RepaintRangeChange(const FeedbackRange&, const FeedbackRange& inNew) override
    {
        Record("repaint-range", {}, {inNew.mMin, inNew.mMax, inNew.mAverage});
    }

    // The calls since the last look, each "kind colour numbers...".
    std::vector<std::string> Take() { return std::exchange(mCalls, {}); }
    std::vector<std::string> Painted()
    {
        Take();
        juce::Image image(juce::Image::ARGB, 4, 4, true);
        juce::Graphics graphics(image);
        Paint(graphics);
        return Take();
    }

    bool mBipolarView = false;

private:
    void Record(const char* inKind, juce::Colour inColour, std::initializer_list<float> inNumbers)
    {
        std::ostringstream text;
        text << inKind;
        if (inColour != juce::Colour())
            text << " " << inColour.toDisplayString(true).toStdString();
        text << std::fixed << std::setprecision(3);
        for (const float number : inNumbers)
            text << " " << number;
        mCalls.push_back(text.str());
    }

    std::vector<std::string> mCalls;
};

struct RecordingTag
{
    static constexpr std::string_view kType = "recording";
};

class Feedbacks : public Testing::SliderFixture
{
protected:
    Feedbacks()
    {
        generator.mParams[1] = {"Cutoff", {}, 0.5f, 0.5f};
        generator.mParams[2] = {"Meter", {}, 0.0f, 0.0f, 16};
        generator.mParams[2].mData.assign(16, 0);
        generator.mParams[3] = {"Assigned", {}, 1.0f};
        generator.mParams[4] = {"Amount", {}, 0.5f, 0.5f, 0, 0, "25 %"};
        generator.mParams[5] = {"Active", {}, 1.0f};
        generator.mParams[6] = {"Plain", {}, 0.3f};
    }

    void SetBlock(uint32_t inId, std::vector<char> inBytes)
    {
        generator.mParams[inId].mDataSize = inBytes.size();
        generator.mParams[inId].mData = std::move(inBytes);
    }

    // A slider of the recording view with the given features.
    template <class... Features> std::unique_ptr<ISlider> Compose(const std::string& inXml)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        auto slider = BuildComposedSlider(
            &SliderCompositionDetail::Allocate<SliderComposer<RecordingView, RecordingTag, Features...>>,
            *documents.back()->GetFirstElement(), "s", nullptr, shared);
        slider->setBounds(0, 0, 100, 200);
        return slider;
    }
    static RecordingView& View(ISlider& ioSlider) { return dynamic_cast<RecordingView&>(ioSlider); }
    static WithFeedback& Feedback(ISlider& ioSlider) { return dynamic_cast<WithFeedback&>(ioSlider); }
    static WithModulationDisplay& Modulation(ISlider& ioSlider)
    {
        return dynamic_cast<WithModulationDisplay&>(ioSlider);
    }

    std::unique_ptr<ISlider> FeedbackOn(uint32_t inParam, const std::string& inAttributes = {},
                                        const std::string& inChildren = {})
    {
        return Compose<WithFeedback>(R"(<slider param="1" )" + inAttributes + R"(><multiple_params param=")" +
                                     std::to_string(inParam) + R"(" title="feedback"/>)" + inChildren + "</slider>");
    }

    static constexpr const char* kAmount = R"(<multiple_params param="4" title="mod-amount"/>)";
    std::unique_ptr<ISlider> Modulated(const std::string& inAttributes = {}, const std::string& inChildren = {})
    {
        return Compose<WithModulationDisplay>(R"(<slider param="1" )" + inAttributes + ">" + kAmount + inChildren +
                                              "</slider>");
    }
};

TEST_F(Feedbacks, BuildErrorsNameTheSlider)
{
    const std::string feedback = R"(<multiple_params param="2" title="feedback"/>)";
    struct Case
    {
        std::string mXml;
        std::string mMessage;
        const char* mWhere = nullptr; // the feature's unit the error names; null: not checked
    };
    const Case cases[] = {
        {R"(<slider param="1" type="feedback" feedback-data-size="6">)" + feedback + "</slider>",
         "s: feedback-data-size must be a multiple of 4 for float data-type. Got 6 bytes.",
         "widgets/sliders/features/WithFeedback"},
        {R"(<slider param="1" type="feedback" feedback-data-type="int">)" + feedback + "</slider>",
         "s: feedback-data-type unknown: int"},
        {R"(<slider param="1" type="feedback" feedback-data-offset="12" feedback-data-size="8">)" + feedback +
             "</slider>",
         "s: bad data size. Param has size 16, feedback-data-offset is 12, feedback-data-size is 8(total: 20).",
         "widgets/sliders/features/WithFeedback"},
        // Offsets and sizes are 64-bit: nothing wraps to a small number that would fit.
        {R"(<slider param="1" type="feedback" feedback-data-offset="4294967296">)" + feedback + "</slider>",
         "s: bad data size. Param has size 16, feedback-data-offset is 4294967296, feedback-data-size is 0(total: "
         "4294967296)."},
        {R"(<slider param="1" type="feedback" feedback-data-offset="-1" feedback-data-size="4">)" + feedback +
             "</slider>",
         "s: bad data size. Param has size 16, feedback-data-offset is 18446744073709551615, feedback-data-size is "
         "4(total: 18446744073709551619)."},
        {R"(<slider param="1" type="modulation"/>)",
         "(s) : WithModulationDisplay requires a multiple-param with title \"mod-amount\" ",
         "widgets/sliders/features/WithModulationDisplay"},
        {R"(<slider param="1" type="modulation" mod-amount-click="shift++cmd">)" + std::string(kAmount) + "</slider>",
         "unknown mouse modifier ''"},
        // The clicks and the amount's entry are read before the numbers and switches.
        {R"(<slider param="1" type="modulation" mod-dead-zone="wide" mod-reverse="maybe"/>)",
         "(s) : WithModulationDisplay requires a multiple-param with title \"mod-amount\" "},
        {R"(<slider param="1" type="modulation" mod-base-click="shift+meta" mod-range-multiplier="twice">)" +
             std::string(kAmount) + "</slider>",
         "unknown mouse modifier 'meta'"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ThrownText([&] { Build(c.mXml); }), c.mMessage) << c.mXml;
        if (c.mWhere != nullptr)
            EXPECT_EQ(Testing::ThrownLocation([&] { Build(c.mXml); }), c.mWhere) << c.mXml;
    }
}

TEST_F(Feedbacks, TheAttributeMapParsesModifiersAndDataTypes)
{
    auto slider = Build(std::string(R"(<slider param="1" type="modulation">)") + kAmount + "</slider>");
    const auto& map = slider->GetAttributesMap();
    const auto set = [&](const char* inName, const std::string& inText)
    {
        const auto& definition = map.GetAttribute(inName);
        definition.mSetter(*slider, definition.mParser(inText, "s"));
    };
    set("mod-base-click", "cmd");
    set("feedback-data-type", "byte");
    EXPECT_EQ(Modulation(*slider).mBaseClick, ISlider::kCommandFlag);
    EXPECT_EQ(Modulation(*slider).mDataType, WithFeedback::FeedbackDataType::kByte);
    EXPECT_EQ(ThrownText([&] { set("feedback-data-type", "Float"); }), "s: feedback-data-type unknown: Float");
    for (const char* name : {"feedback-color", "feedback-history-size", "feedback-data-offset", "mod-dead-zone",
                             "mod-range-multiplier", "use-dest-index-as-feedback-offset"})
        EXPECT_NO_THROW(map.GetAttribute(name)) << name;
    EXPECT_THROW(map.GetAttribute("show-slider-when-assigning"), std::out_of_range);
}

TEST_F(Feedbacks, TheXmlBuildAndTheMapShareOneDeclaration)
{
    // Built without the attributes, every member holds its row's default, and the map declares it.
    auto slider = Modulated();
    const auto& map = slider->GetAttributesMap();
    using Rows = JuceVelmoraLib::AttributeRowFlags;
    const auto check = [&](const auto& inTable, const auto& inRecord)
    {
        for (const auto& row : inTable.GetRows())
        {
            EXPECT_EQ(row.GetGetter()(inRecord).Describe(), row.GetDefault().Describe()) << row.GetName();
            if (HasFlag(row.GetFlags(), Rows::XmlOnly))
                EXPECT_THROW(map.GetAttribute(row.GetName()), std::out_of_range) << row.GetName();
            else
                EXPECT_EQ(map.GetAttribute(row.GetName()).mDefault.Describe(), row.GetDefault().Describe())
                    << row.GetName();
        }
    };
    check(WithFeedback::FeedbackTable(), Feedback(*slider));
    check(WithModulationDisplay::ModulationTable(), Modulation(*slider));

    // A value read from the element is the one the map hands out.
    shared.GetDoubleConstants()["WINDOW"] = 6.0;
    auto read = Modulated(R"(feedback-smooth-window="WINDOW" mod-dead-zone="0.5" feedback-reverse="1")");
    const auto value = [&](const char* inName)
    { return read->GetAttributesMap().GetAttribute(inName).mGetter(*read).Describe(); };
    EXPECT_EQ(value("feedback-smooth-window"), "6");
    EXPECT_EQ(value("mod-dead-zone"), "0.500000");
    EXPECT_EQ(value("feedback-reverse"), "1");
}

TEST_F(Feedbacks, DataBlocksFillTheHistoryWithTheNewestSamples)
{
    // Floats at offset 4 of 16 bytes: 12 kept, 3 floats per update.
    auto floats = FeedbackOn(2, R"(feedback-data-offset="4")");
    auto& feature = Feedback(*floats);
    EXPECT_EQ(feature.mHistorySize, 12u);
    EXPECT_EQ(feature.mDataSize, 12u);
    SetBlock(2, FloatBytes({9.0f, 0.25f, 0.5f, 0.75f}));
    floats->UpdateFromParam(2);
    EXPECT_EQ(feature.mHistory, (std::vector<float>{0.25f, 0.5f, 0.75f}));

    // Bytes, the whole block per update, b / 255; the oldest go once the history is full.
    SetBlock(7, Bytes({0, 51, 102, 153, 204, 255, 1, 2}));
    auto bytes = FeedbackOn(7, R"(feedback-data-type="byte" feedback-history-size="20")");
    auto& byteFeature = Feedback(*bytes);
    bytes->UpdateFromParam(7);
    ASSERT_EQ(byteFeature.mHistory.size(), 8u);
    EXPECT_NEAR(byteFeature.mHistory[1], 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(byteFeature.mHistory[5], 1.0f);
    bytes->UpdateFromParam(7);
    bytes->UpdateFromParam(7);
    ASSERT_EQ(byteFeature.mHistory.size(), 20u);
    EXPECT_NEAR(byteFeature.mHistory.front(), 204.0f / 255.0f, 1e-6f);

    // An update bringing more samples than the history holds keeps the newest.
    auto short3 = FeedbackOn(7, R"(feedback-data-type="byte" feedback-history-size="3")");
    short3->UpdateFromParam(7);
    EXPECT_EQ(Feedback(*short3).mHistory, (std::vector<float>{1.0f, 1.0f / 255.0f, 2.0f / 255.0f}));

    // A plain parameter with a history: one sample per update.
    auto plain = FeedbackOn(6, R"(feedback-history-size="2")");
    for (const float value : {0.3f, 0.4f, 0.5f})
    {
        generator.mParams[6].mValue = value;
        plain->UpdateFromParam(6);
    }
    EXPECT_EQ(Feedback(*plain).mHistory, (std::vector<float>{0.4f, 0.5f}));
}

TEST_F(Feedbacks, TheRangeScansTheHistoryFromTheNewest)
{
    auto slider = FeedbackOn(2, R"(feedback-data-offset="4")");
    auto& feature = Feedback(*slider);
    struct Case
    {
        std::vector<float> mHistory;
        uint64_t mSize;
        uint32_t mWindow;
        bool mReverse;
        FeedbackRange mRange;
    };
    const std::vector<float> five = {0.1f, 0.5f, 0.2f, 0.5f, 0.2f};
    const Case cases[] = {
        {{}, 4, 0, false, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        // One sample: no range (min above max).
        {{0.4f}, 4, 0, false, {1.0f, 0.0f, 0.4f, 1.0f, 1.0f}},
        // The oldest (0.1) takes no part; on ties the newest wins.
        {five, 5, 0, false, {0.2f, 0.5f, 0.3f, 1.0f, 0.8f}},
        {five, 10, 0, false, {0.2f, 0.5f, 0.3f, 1.0f, 0.9f}},
        {five, 5, 2, false, {0.2f, 0.5f, 0.35f, 1.0f, 0.8f}},
        {five, 5, 0, true, {0.8f, 0.5f, 0.7f, 1.0f, 0.8f}},
    };
    for (const auto& c : cases)
    {
        feature.mHistory = c.mHistory;
        feature.mHistorySize = c.mSize;
        feature.mSmoothWindow = c.mWindow;
        feature.mReverse = c.mReverse;
        const FeedbackRange range = feature.ComputeRange();
        const std::string context = std::to_string(c.mHistory.size()) + " samples, H " + std::to_string(c.mSize);
        EXPECT_NEAR(range.mMin, c.mRange.mMin, 1e-6f) << context;
        EXPECT_NEAR(range.mMax, c.mRange.mMax, 1e-6f) << context;
        EXPECT_NEAR(range.mAverage, c.mRange.mAverage, 1e-6f) << context;
        EXPECT_NEAR(range.mMinRecency, c.mRange.mMinRecency, 1e-6f) << context;
        EXPECT_NEAR(range.mMaxRecency, c.mRange.mMaxRecency, 1e-6f) << context;
    }
}

TEST_F(Feedbacks, ChangesRepaintOnlyWhatChanged)
{
    auto slider = FeedbackOn(6);
    auto& view = View(*slider);
    view.Take();
    slider->UpdateFromParam(6);
    EXPECT_EQ(view.Take(), (std::vector<std::string>{"repaint -1.000 0.300"}));
    slider->UpdateFromParam(6);
    EXPECT_TRUE(view.Take().empty());
    generator.mParams[6].mValue = 0.4f;
    slider->UpdateFromParam(6);
    EXPECT_EQ(view.Take(), (std::vector<std::string>{"repaint 0.300 0.400"}));
    // Other parameters leave the feedback alone.
    slider->UpdateFromParam(3);
    EXPECT_TRUE(view.Take().empty());

    // A history repaints its range, only when it changed.
    SetBlock(7, Bytes({51, 102}));
    auto history = FeedbackOn(7, R"(feedback-data-type="byte" feedback-history-size="4")");
    auto& historyView = View(*history);
    historyView.Take();
    history->UpdateFromParam(7);
    EXPECT_EQ(historyView.Take(), (std::vector<std::string>{"repaint-range 0.400 0.400 0.300"}));
    history->UpdateFromParam(7);
    EXPECT_EQ(historyView.Take(), (std::vector<std::string>{"repaint-range 0.200 0.400 0.300"}));
}

TEST_F(Feedbacks, TheAssignedParameterSwitchesTheDisplay)
{
    generator.mParams[3].mValue = 0.0f;
    SetBlock(7, Bytes({10, 20}));
    const std::string assigned = R"(<multiple_params param="3" title="assigned"/>)";
    auto slider = FeedbackOn(
        7, R"(feedback-data-type="byte" feedback-history-size="4" hide-slider-if-not-assigned="true")", assigned);
    auto& feature = Feedback(*slider);
    slider->setVisible(true);
    slider->UpdateFromParam(7);
    EXPECT_EQ(feature.mHistory.size(), 2u);
    // Not above 0.5: hidden, and the history forgotten.
    generator.mParams[3].mValue = 0.5f;
    slider->UpdateFromParam(3);
    EXPECT_FALSE(feature.mShown);
    EXPECT_FALSE(slider->isVisible());
    EXPECT_TRUE(feature.mHistory.empty());
    EXPECT_FLOAT_EQ(feature.mRange.mAverage, -1.0f);
    // Nothing is gathered while hidden.
    slider->UpdateFromParam(7);
    EXPECT_TRUE(feature.mHistory.empty());
    generator.mParams[3].mValue = 1.0f;
    slider->UpdateFromParam(3);
    EXPECT_TRUE(feature.mShown);
    EXPECT_TRUE(slider->isVisible());

    // The slots switch it too; showing again starts a new history.
    slider->UpdateFromParam(7);
    Testing::CallSlot<void(int)>(*slider, "ShowHideFeedback", 0);
    EXPECT_TRUE(feature.mHistory.empty());
    Testing::CallSlot<void(int)>(*slider, "HideShowFeedback", 0);
    EXPECT_TRUE(feature.mShown);
    slider->UpdateFromParam(7);
    EXPECT_EQ(feature.mHistory.size(), 2u);
    Testing::CallSlot<void(const std::string&)>(*slider, "SetFeedbackColor", std::string("FF00FF00"));
    EXPECT_EQ(feature.mColour, juce::Colour(0xFF00FF00u));

    // One byte per destination: the destination's byte decides; one beyond the block is not assigned.
    SetBlock(8, Bytes({0, 0, 1, 0}));
    auto perDestination =
        FeedbackOn(6, R"(use-assign-param-as-data="true")", R"(<multiple_params param="8" title="assigned"/>)");
    auto& destination = Feedback(*perDestination);
    for (const auto& [index, shown] : {std::pair<uint64_t, bool>{0, false}, {2, true}, {9, false}})
    {
        destination.mDestIndex = index;
        perDestination->UpdateFromParam(8);
        EXPECT_EQ(destination.mShown, shown) << index;
    }
}

TEST_F(Feedbacks, ThePaintLayerFollowsTheSettings)
{
    auto plain = FeedbackOn(6);
    EXPECT_EQ(View(*plain).Painted(), (std::vector<std::string>{"marker FFFF0000 6.000 0.300"}));
    auto reversed = FeedbackOn(6, R"(feedback-reverse="true" feedback-display-span="true")");
    EXPECT_EQ(View(*reversed).Painted(), (std::vector<std::string>{"span FFFF0000 0.000 0.000 0.700"}));
    View(*reversed).mBipolarView = true;
    EXPECT_EQ(View(*reversed).Painted(), (std::vector<std::string>{"span FFFF0000 0.000 0.500 0.200"}));
    // Disabled: the slider's own value in the feedback colour.
    plain->setEnabled(false);
    EXPECT_EQ(View(*plain).Painted(), (std::vector<std::string>{"marker FFFF0000 6.000 0.500"}));

    // A history: the last sample of the block until the first update, then the range.
    SetBlock(7, Bytes({51, 102, 204}));
    auto history = FeedbackOn(7, R"(feedback-data-type="byte")");
    EXPECT_EQ(View(*history).Painted(), (std::vector<std::string>{"marker FFFF0000 7.000 0.800"}));
    history->UpdateFromParam(7);
    EXPECT_EQ(View(*history).Painted(), (std::vector<std::string>{"range FFFF0000 0.400 0.800 0.467"}));
    auto span = FeedbackOn(7, R"(feedback-data-type="byte" feedback-display-span="true" feedback-smooth-span="true")");
    span->UpdateFromParam(7);
    EXPECT_EQ(View(*span).Painted(),
              (std::vector<std::string>{"range FFFF0000 0.000 0.800 0.467", "span FFFF0000 0.000 0.000 0.467"}));
    // A segment shorter than one float has no sample to show.
    SetBlock(9, Bytes({1, 2}));
    auto tooShort = FeedbackOn(9);
    EXPECT_TRUE(View(*tooShort).Painted().empty());
    // Hidden, nothing.
    Testing::CallSlot<void(int)>(*history, "ShowHideFeedback", 0);
    EXPECT_TRUE(View(*history).Painted().empty());
}

TEST_F(Feedbacks, TheAmountHasDeadZonesAtZeroAndAtTheEnds)
{
    auto slider = Modulated();
    struct Case
    {
        float mMain, mStart, mDelta, mValue;
        bool mReanchor;
    };
    const Case cases[] = {
        // Crossing zero: held for one dead zone, re-anchored once clearly past.
        {0.5f, 0.6f, -0.15f, 0.5f, false},
        {0.5f, 0.6f, -0.2f, 0.475f, true},
        {0.5f, 0.4f, 0.15f, 0.5f, false},
        {0.5f, 0.4f, 0.2f, 0.525f, true},
        {0.5f, 0.5f, 0.005f, 0.505f, false},
        {0.5f, 0.5f, 0.02f, 0.52f, true},
        // Reaching the top of the range (modulated value 1 at amount 0.75).
        {0.5f, 0.7f, 0.1f, 0.75f, false},
        {0.5f, 0.7f, 0.2f, 0.825f, true},
        // A main value near an end switches the edge zones off for drags across zero, not for others.
        {0.99f, 0.45f, 0.2f, 0.575f, true},
        {0.99f, 0.505f, 0.05f, 0.505f, false},
    };
    for (const auto& c : cases)
    {
        generator.mParams[1].mValue = c.mMain;
        const auto [value, reanchor] = slider->ComputeNewValue(4, c.mStart, c.mDelta);
        EXPECT_NEAR(value, c.mValue, 1e-6f) << c.mMain << " " << c.mStart << " " << c.mDelta;
        EXPECT_EQ(reanchor, c.mReanchor) << c.mMain << " " << c.mStart << " " << c.mDelta;
    }
    // The main parameter, and a zero dead zone, are left to the slider.
    EXPECT_FLOAT_EQ(slider->ComputeNewValue(1, 0.6f, -0.2f).value, 0.4f);
    auto plain = Modulated(R"(mod-dead-zone="0")");
    EXPECT_FLOAT_EQ(plain->ComputeNewValue(4, 0.6f, -0.2f).value, 0.4f);
}

TEST_F(Feedbacks, MagnetsShapeTheValueAndTheDeadZonesTheAmount)
{
    // Magnetism comes first in the tag and leaves the amount to the modulation display.
    auto slider = Build(std::string(R"(<slider param="1" type="magneticmodfader" fader-size="10">)") + kAmount +
                        R"(<magnet-values norm-values="0.25"/></slider>)");
    Modulation(*slider).SetAssigning(true);
    EXPECT_EQ(slider->ComputeNewValue(4, 0.6f, -0.15f), (NewValue{0.5f, false}));
    EXPECT_FLOAT_EQ(slider->ComputeNewValue(1, 0.2f, 0.1f).value, 0.25f);
}

TEST_F(Feedbacks, InAssignModeAPlainDragEditsTheAmount)
{
    // A main value of 0.2 puts the top edge of the modulated value at the amount 0.9.
    generator.mParams[1].mValue = 0.2f;
    generator.mParams[4].mValue = 0.6f;
    auto slider = Build(std::string(R"(<slider param="1" type="modulation">)") + kAmount + "</slider>");
    Testing::CallSlot<void(int)>(*slider, "ShowHideModulation", 1);
    Press(*slider);
    DragUp(*slider, 25.0f);
    // Shift pressed meanwhile: the drag stays on what the press chose.
    DragUp(*slider, 50.0f, juce::ModifierKeys(kShift | kLeft));
    slider->mouseUp(MakeMouseEvent(*slider, kPress.translated(0, -50), juce::ModifierKeys(kShift | kLeft), kPress));
    // A plain drag moves the amount as fast as the value (the slider's own sensitivity).
    const float amount = 0.6f + 50.0f * 0.004f;
    EXPECT_NEAR(Value(4), amount, 1e-6f);
    EXPECT_FLOAT_EQ(Value(1), 0.2f);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 4", "end 4"}));

    // Shift edits the base.
    generator.mGestures.clear();
    Press(*slider, juce::ModifierKeys(kShift | kLeft));
    DragUp(*slider, 25.0f, juce::ModifierKeys(kShift | kLeft));
    Release(*slider, 25.0f);
    EXPECT_NEAR(Value(1), 0.3f, 1e-6f);
    EXPECT_NEAR(Value(4), amount, 1e-6f);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));

    // Assign mode switched on during a drag of the value leaves the drag on the value.
    generator.mGestures.clear();
    Testing::CallSlot<void(int)>(*slider, "ShowHideModulation", 0);
    Press(*slider);
    Testing::CallSlot<void(int)>(*slider, "ShowHideModulation", 1);
    DragUp(*slider, 25.0f);
    Release(*slider, 25.0f);
    EXPECT_NEAR(Value(1), 0.4f, 1e-6f);
    EXPECT_NEAR(Value(4), amount, 1e-6f);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));

    // The amount: the slider's own sensitivity; with ctrl or the right button a fine one of 1/375
    // per pixel, whatever "fine-tune" says; both inverted by "mod-reverse". The main one is left
    // alone.
    const auto sensitivity = [&](ISlider& ioSlider, int inMods, uint32_t inId)
    {
        return ioSlider.GetDragSensitivity(MakeMouseEvent(ioSlider, kPress, juce::ModifierKeys(inMods), kPress), inId,
                                           0.6f);
    };
    EXPECT_FLOAT_EQ(sensitivity(*slider, kLeft, 4), 0.004f);
    EXPECT_FLOAT_EQ(sensitivity(*slider, kCtrl | kLeft, 4), 0.0026666668f);
    EXPECT_FLOAT_EQ(sensitivity(*slider, juce::ModifierKeys::rightButtonModifier, 4), 0.0026666668f);
    EXPECT_FLOAT_EQ(sensitivity(*slider, kCtrl | kLeft, 1), 0.00025f);
    auto reversed = Build(std::string(R"(<slider param="1" type="modulation" mod-reverse="true" fine-tune="false" )") +
                          R"(sensitivity="0.01">)" + kAmount + "</slider>");
    Testing::CallSlot<void(int)>(*reversed, "ShowHideModulation", 1);
    EXPECT_FLOAT_EQ(sensitivity(*reversed, kLeft, 4), -0.01f);
    EXPECT_FLOAT_EQ(sensitivity(*reversed, kCtrl | kLeft, 4), -0.0026666668f);
    Testing::CallSlot<void(int)>(*reversed, "ShowHideModulation", 0);
    EXPECT_FLOAT_EQ(sensitivity(*reversed, kCtrl | kLeft, 4), 0.01f);

    // A fine drag of the amount: 60 pixels with ctrl held move it by 60/375.
    generator.mParams[4].mValue = 0.6f;
    generator.mGestures.clear();
    Press(*slider, juce::ModifierKeys(kCtrl | kLeft));
    DragUp(*slider, 30.0f, juce::ModifierKeys(kCtrl | kLeft));
    DragUp(*slider, 60.0f, juce::ModifierKeys(kCtrl | kLeft));
    Release(*slider, 60.0f);
    EXPECT_NEAR(Value(4), 0.6f + 60.0f * 0.0026666668f, 1e-5f);
    EXPECT_FLOAT_EQ(Value(1), 0.4f);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 4", "end 4"}));
}

TEST_F(Feedbacks, ClickModifiersChooseTheEditedParameter)
{
    struct Case
    {
        const char* mAttributes;
        int mMods;
        uint32_t mEdited;
    };
    const Case cases[] = {
        {"", kLeft, 4},
        {"", kShift | kLeft, 1},
        // An empty text keeps the default (shift for the base).
        {R"(mod-base-click="")", kShift | kLeft, 1},
        // Equal counts: the base wins.
        {R"(mod-amount-click="shift" mod-base-click="shift")", kShift | kLeft, 1},
        {R"(mod-amount-click="shift" mod-base-click="shift")", kLeft, 1},
        {R"(mod-amount-click="shift+alt" mod-base-click="shift")", kShift | juce::ModifierKeys::altModifier, 4},
        // "cmd" is ctrl here; both words are needed.
        {R"(mod-amount-click="cmd+left")", kCtrl | kLeft, 4},
        {R"(mod-amount-click="cmd+left")", kLeft, 1},
    };
    for (const auto& c : cases)
    {
        auto slider = Modulated(c.mAttributes);
        auto& feature = Modulation(*slider);
        feature.SetAssigning(true);
        uint32_t id = 1;
        EXPECT_FALSE(feature.HandleMouseEvent(ISlider::MouseEventKind::Move,
                                              MakeMouseEvent(*slider, kPress, juce::ModifierKeys(c.mMods)), id));
        EXPECT_EQ(id, c.mEdited) << c.mAttributes << " " << c.mMods;
        // Outside assign mode every gesture edits the main value.
        feature.SetAssigning(false);
        id = 1;
        feature.HandleMouseEvent(ISlider::MouseEventKind::Move,
                                 MakeMouseEvent(*slider, kPress, juce::ModifierKeys(c.mMods)), id);
        EXPECT_EQ(id, 1u) << c.mAttributes;
    }
}

TEST_F(Feedbacks, InAssignModeTheAmountIsDrawnFromTheValue)
{
    const std::string activated = R"(<multiple_params param="5" title="mod-activated"/>
                                     <multiple_params param="6" title="feedback"/>)";
    auto slider = Modulated(R"(feedback-over-modulation="true")", activated);
    auto& view = View(*slider);
    auto& feature = Modulation(*slider);
    // Outside assign mode, the feedback only.
    EXPECT_EQ(view.Painted(), (std::vector<std::string>{"marker FFFF0000 6.000 0.300"}));
    feature.SetAssigning(true);
    EXPECT_EQ(slider->mDisplayState, 2);
    // No amount: nothing at all, not even the feedback.
    EXPECT_TRUE(view.Painted().empty());
    generator.mParams[4].mValue = 0.75f;
    EXPECT_EQ(view.Painted(),
              (std::vector<std::string>{"span FFE88723 0.000 0.500 0.500", "marker FFFF0000 6.000 0.300"}));
    generator.mParams[5].mValue = 0.0f;
    EXPECT_EQ(view.Painted().front(), "span FFA0A0A0 0.000 0.500 0.500");
    generator.mParams[5].mValue = 1.0f;
    Testing::CallSlot<void()>(*slider, "SetAmountBipolar");
    Testing::CallSlot<void(const std::string&)>(*slider, "SetModColor", std::string("FF112233"));
    EXPECT_EQ(view.Painted().front(), "span FF112233 1.000 0.500 0.500");
    Testing::CallSlot<void(int)>(*slider, "SetAmountPolarity", 0);
    feature.SetAssigning(false);
    EXPECT_EQ(slider->mDisplayState, 0);

    // Scaled and reversed spans; an empty amount drawn when asked.
    auto scaled = Modulated(R"(mod-range-multiplier="0.5" mod-reverse="true")");
    Modulation(*scaled).SetAssigning(true);
    EXPECT_EQ(View(*scaled).Painted(), (std::vector<std::string>{"span FFE88723 0.000 0.500 -0.250"}));
    generator.mParams[4].mValue = 0.5f;
    auto empty = Modulated(R"(show-empty-amount="true")");
    Modulation(*empty).SetAssigning(true);
    EXPECT_EQ(View(*empty).Painted(), (std::vector<std::string>{"span FFA0A0A0 0.000 0.500 0.000"}));
}

TEST_F(Feedbacks, InAssignModeTheTooltipAddsTheAmount)
{
    generator.mParams[1].mValueText = "1 kHz";
    auto slider = Modulated();
    std::vector<ParameterInfo> infos;
    slider->GetParameterInfos(infos);
    EXPECT_EQ(infos.size(), 1u);
    Modulation(*slider).SetAssigning(true);
    slider->GetParameterInfos(infos);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[1].mParamId, 4u);
    EXPECT_EQ(infos[1].mTitle, "Amount");
    EXPECT_EQ(infos[1].mText, "25 %");
    EXPECT_EQ(infos[1].mColour, 0xFFE88723u);

    const std::pair<const char*, const char*> flips[] = {
        {"25 %", "-25 %"}, {"-25 %", "25 %"}, {"0", "0"}, {"0.0 dB", "0.0 dB"}, {"off", "off"}};
    for (const auto& [text, flipped] : flips)
        EXPECT_EQ(WithModulationDisplay::FlipSign(text), flipped) << text;
    auto reversed = Modulated(R"(mod-reverse="true")");
    Modulation(*reversed).SetAssigning(true);
    reversed->GetParameterInfos(infos);
    EXPECT_EQ(infos.back().mText, "-25 %");
}

// The modulation manager as far as a destination sees it: registration with an index, the amount
// slot rebound to the matrix entry of the selected source, then assign mode on or off.
class FakeModulationManager
{
public:
    void Register(juce::Component& ioWidget, size_t inIndex)
    {
        auto* view = dynamic_cast<IViewControlled*>(&ioWidget);
        auto* destination = dynamic_cast<ModulationManagerDest*>(&ioWidget);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(destination, nullptr);
        destination->SetDestIndex(inIndex);
        mDestinations.push_back({view, destination});
    }
    // The matrix amount of (source, destination) for every destination.
    void SelectSource(const std::function<uint32_t(size_t)>& inAmountOf)
    {
        for (size_t i = 0; i < mDestinations.size(); ++i)
        {
            auto [view, destination] = mDestinations[i];
            view->SetParamIdAt(destination->GetModAmountParamIdx(), inAmountOf(i), true);
            destination->SetAssigning(true);
        }
    }
    void ClearSource()
    {
        for (auto& [view, destination] : mDestinations)
            destination->SetAssigning(false);
    }

    std::vector<std::pair<IViewControlled*, ModulationManagerDest*>> mDestinations;
};

TEST_F(Feedbacks, TheManagerDrivesAssignMode)
{
    generator.mParams[10] = {"Matrix 1", {}, 0.8f, 0.5f};
    generator.mParams[11] = {"Matrix 2", {}, 0.5f, 0.5f};
    auto first = Build(std::string(R"(<slider param="1" type="modulation">)") + kAmount + "</slider>");
    auto second = Build(std::string(R"(<slider param="1" type="modulation">)") + kAmount + "</slider>");
    std::vector<int> firstSignals;
    std::vector<int> secondSignals;
    Modulation(*first).mHasModulationSignal.connect([&](int inOn) { firstSignals.push_back(inOn); });
    Modulation(*second).mHasModulationSignal.connect([&](int inOn) { secondSignals.push_back(inOn); });
    auto& interface = dynamic_cast<ModulationManagerDest&>(*first);
    EXPECT_EQ(interface.GetModAmountParamIdx(), 1);
    EXPECT_EQ(interface.GetModActivatedParamIdx(), -1);
    EXPECT_EQ(interface.GetAssignedParamIdx(), -1);
    EXPECT_FLOAT_EQ(interface.GetNeutralAmount(), 0.5f);

    FakeModulationManager manager;
    manager.Register(*first, 0);
    manager.Register(*second, 1);
    manager.SelectSource([](size_t inDestination) { return inDestination == 0 ? 10u : 11u; });
    EXPECT_EQ(first->GetParamIdFromIdx(1), 10u);
    EXPECT_TRUE(Modulation(*first).mAssigning);
    // A non-zero amount signals 1, a zero one 0; a second switch on changes nothing.
    EXPECT_EQ(firstSignals, (std::vector<int>{1}));
    EXPECT_EQ(secondSignals, (std::vector<int>{0}));
    interface.SetAssigning(true);
    EXPECT_EQ(firstSignals, (std::vector<int>{1}));
    // Amount changes while assigning signal each time.
    generator.mParams[11].mValue = 0.7f;
    second->UpdateFromParam(11);
    EXPECT_EQ(secondSignals, (std::vector<int>{0, 1}));
    manager.ClearSource();
    EXPECT_EQ(firstSignals, (std::vector<int>{1, 0}));
    EXPECT_FALSE(Modulation(*second).mAssigning);

    // Always on: the slot cannot switch it off.
    auto always = Build(std::string(R"(<slider param="1" type="modulation" mod-assign-always-on="true">)") + kAmount +
                        "</slider>");
    EXPECT_TRUE(Modulation(*always).mAssigning);
    Testing::CallSlot<void(int)>(*always, "ShowHideModulation", 0);
    EXPECT_TRUE(Modulation(*always).mAssigning);
}

TEST_F(Feedbacks, EachDestinationReadsItsSliceOfTheFeedbackBlock)
{
    std::vector<char> block(40, 0);
    for (int i = 28; i < 36; ++i)
        block[static_cast<size_t>(i)] = static_cast<char>(i);
    SetBlock(12, block);
    auto slider = Modulated(R"(use-dest-index-as-feedback-offset="true" feedback-data-type="byte"
                                feedback-data-offset="4" feedback-data-size="8")",
                            R"(<multiple_params param="12" title="feedback"/>)");
    auto& feature = Modulation(*slider);
    slider->UpdateFromParam(12);
    EXPECT_EQ(feature.mHistory.size(), 8u);
    dynamic_cast<ModulationManagerDest&>(*slider).SetDestIndex(3);
    EXPECT_EQ(feature.mDataOffset, 28u);
    EXPECT_EQ(feature.mDestIndex, 3u);
    EXPECT_TRUE(feature.mHistory.empty());
    slider->UpdateFromParam(12);
    ASSERT_EQ(feature.mHistory.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(feature.mHistory[i], static_cast<float>(28 + i) / 255.0f, 1e-6f) << i;
    // A destination whose slice lies beyond the block reads the whole block instead of past it.
    dynamic_cast<ModulationManagerDest&>(*slider).SetDestIndex(100);
    slider->UpdateFromParam(12);
    EXPECT_EQ(feature.mHistory.size(), 36u);
    EXPECT_NEAR(feature.mHistory.back(), 0.0f, 1e-6f);
}

TEST_F(Feedbacks, AHiddenUnassignedSliderShowsWhileAssigning)
{
    generator.mParams[3].mValue = 0.0f;
    auto slider = Modulated(R"(hide-slider-if-not-assigned="true" show-slider-when-assigning="true")",
                            R"(<multiple_params param="3" title="assigned"/>)");
    auto& feature = Modulation(*slider);
    slider->setVisible(true);
    slider->UpdateFromParam(3);
    EXPECT_FALSE(slider->isVisible());
    feature.SetAssigning(true);
    EXPECT_TRUE(slider->isVisible());
    EXPECT_EQ(slider->mDisplayState, 2);
    feature.SetAssigning(false);
    EXPECT_FALSE(slider->isVisible());
    EXPECT_EQ(slider->mDisplayState, 0);
}

TEST_F(Feedbacks, KnobWithAnAmountOverAFeedbackRangePicture)
{
    generator.mParams[1].mValue = 0.35f;
    generator.mParams[4].mValue = 0.7f;
    SetBlock(12, Bytes({0}));
    auto slider = Build(R"(<softknob param="1" type="modulation" feedback-data-type="byte"
                                      feedback-history-size="6" feedback-over-modulation="true"
                                      feedback-color="FFF0F0F0" center-color="FF404850">
                             <multiple_params param="4" title="mod-amount"/>
                             <multiple_params param="12" title="feedback"/></softknob>)",
                        100, 100);
    slider->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF303030u));
    slider->GetNormalDrawable().GetForeground().SetColour(juce::Colour(0xFF40C0F0u));
    slider->InitAfterBuild();
    // One sample per update: the engine's value walking around 0.45.
    for (const int sample : {0, 90, 150, 110, 130, 120})
    {
        SetBlock(12, Bytes({sample}));
        slider->UpdateFromParam(12);
    }
    auto& feature = Modulation(*slider);
    feature.SetAssigning(true);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*slider, "knob-modulation-feedback"));
}

} // namespace
