// The text slider: the value text's rules, its attributes and slots, the typed entry (lists by
// their names, ranges, the editor's life), the click rules, the paint layers and the picture.

#include "jucevelmoralib/tests/presets/PresetBrowser/BuiltGuiFixture.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "jucevelmoralib/src/widgets/sliders/views/TextSlider.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;
using Testing::ThrownTextAt;

namespace {

// The slider's hand-offs are calls posted to the message thread: the desktop listener it adds after
// a press, and the text editor's notices of a change, of Return and of a lost focus. This delivers
// every call posted so far, however long the machine takes; a pump of a fixed 10 ms delivered none
// when the test was descheduled past it, and the write that Return makes then never came.
void Pump()
{
    Testing::RunPostedMessages();
}

class TextSliders : public Testing::SliderFixture
{
protected:
    TextSliders()
    {
        generator.mParams[1] = {"Level", {}, 0.25f, 0.5f};
        generator.mParams[2] = {"Steps", {"1", "2", "4", "8"}, 0.0f};
        generator.mParams[3] = {"Steps down", {"8", "4", "2", "1"}, 0.0f};
        generator.mParams[4] = {"Shape", {"Sine", "Saw", "Square", "Noise"}, 0.0f};
        generator.mParams[5] = {"Odd", {"3", "1", "2"}, 0.0f};
        auto& cutoff = generator.mParams[6] = {"Cutoff", {}, 0.5f};
        cutoff.mMapping.SetRange(20.0f, 20000.0f);
        cutoff.mUnit = "Hz";
    }

    std::unique_ptr<TextSlider> Text(const std::string& inXml, int inWidth = 80, int inHeight = 20)
    {
        auto slider = Build(inXml, inWidth, inHeight);
        auto* text = dynamic_cast<TextSlider*>(slider.get());
        EXPECT_NE(text, nullptr) << inXml;
        slider.release();
        std::unique_ptr<TextSlider> owned(text);
        owned->InitAfterBuild();
        return owned;
    }

    static std::string Shown(TextSlider& inSlider) { return inSlider.GetNormalDrawable().GetText(); }

    // Focus by a press, type the characters, then Return.
    void Type(TextSlider& ioSlider, const std::string& inKeys, bool inReturn = true)
    {
        ioSlider.mouseDown(
            MakeMouseEvent(ioSlider, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
        ioSlider.mouseUp(MakeMouseEvent(ioSlider, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
        // The first key reaches the slider; once the editor is open, it holds the focus.
        const auto press = [&](const juce::KeyPress& inKey)
        {
            if (ioSlider.IsEditing())
                ioSlider.GetEditor().keyPressed(inKey);
            else
                ioSlider.keyPressed(inKey);
            Pump();
        };
        for (const char c : inKeys)
            press(juce::KeyPress(c, juce::ModifierKeys(), static_cast<juce::juce_wchar>(c)));
        if (inReturn)
            press(juce::KeyPress(juce::KeyPress::returnKey));
    }
};

// Typing needs a window on a display: the editor takes the keyboard focus.
class TextSliderTyping : public TextSliders
{
    Testing::DesktopLock desktopLock; // before any window, let go after them

protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
        window.setBounds(0, 0, 200, 100);
        window.addToDesktop(0);
        window.setVisible(true);
    }
    void TearDown() override
    {
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    std::unique_ptr<TextSlider> OnScreen(const std::string& inXml)
    {
        // The slider asks for the keyboard focus itself, as the editor builds it.
        auto slider = Text(inXml);
        window.addAndMakeVisible(*slider);
        return slider;
    }

    juce::Component window;
};

TEST_F(TextSliders, TheTextFollowsTheRulesInOrder)
{
    generator.mParams[1].mValueText = "quarter";
    generator.mParams[1].mUnit = "dB";
    generator.mParams[4].mIndex = 2;
    generator.mParams[4].mUnit = "wave";
    const std::tuple<const char*, float, const char*> cases[] = {
        // An exact key wins over everything else, without unit; the value beside it is a number.
        {R"(<textslider param="1" text-for-value="0.25;Quarter" display-unit="1" display-param-text="1"/>)", 0.25f,
         "Quarter"},
        {R"(<textslider param="1" text-for-value="0.25;Quarter" precision-displayed="2"/>)", 0.26f, "0.26"},
        // The parameter's own text, never with a unit.
        {R"(<textslider param="1" display-param-text="1" display-unit="1"/>)", 0.25f, "quarter"},
        // A list's name, then the unit; the view's unit replaces the parameter's.
        {R"(<textslider param="4" display-unit="true"/>)", 0.0f, "Square wave"},
        {R"(<textslider param="4" display-unit="true" unit="form"/>)", 0.0f, "Square form"},
        // The mapped value with the unit.
        {R"(<textslider param="6" display-unit="1" precision-displayed="1"/>)", 0.5f, "10010.0 Hz"},
        {R"(<textslider param="6" precision-displayed="0"/>)", 1.0f, "20000"},
        // Without display mapping: the normalized value; unit and its attributes are not read.
        {R"(<textslider param="1" display-mapping="0" precision-displayed="0" display-unit="x"/>)", 1.0f, "1"},
        {R"(<textslider param="1" display-mapping="false"/>)", 0.25f, "0.250"},
        // The prefix goes in front of every made text.
        {R"(<textslider param="6" text-prefix="F " precision-displayed="0" unit="k" display-unit="1"/>)", 0.0f,
         "F 20 k"},
        // The key is an expression, matched by its float.
        {R"(<textslider param="1" text-for-value="1/4;Q" text-for-value="1;Full"/>)", 0.25f, "Q"},
        {R"(<textslider param="1" text-for-value="1/4;Q" text-for-value="1;Full;x"/>)", 1.0f, "Full;x"},
    };
    for (const auto& [xml, value, expected] : cases)
    {
        for (auto& [id, param] : generator.mParams)
            if (id != 4)
                param.mValue = value;
        auto slider = Text(xml);
        EXPECT_EQ(Shown(*slider), expected) << xml;
    }
}

// Built as the builder builds it (the element's own attributes applied after the factory, which
// reset the component's text), a text slider shows its value before the value ever changes.
TEST_F(TextSliders, ABuiltSliderShowsItsValueFromTheStart)
{
    generator.mParams[1].mValueText = "0 %";
    const std::pair<const char*, const char*> cases[] = {
        {R"(<textslider param="1" display-param-text="1" text-justify="34"/>)", "0 %"},
        {R"(<textslider param="4"/>)", "Sine"},
        {R"(<textslider param="6" precision-displayed="0" display-unit="1"/>)", "10010 Hz"},
    };
    for (const auto& [xml, expected] : cases)
    {
        auto slider = Testing::BuildLikeTheBuilder<TextSlider>(
            xml, 80, 20, shared, documents,
            [&](const rapidxml::xml_node<>& inNode, std::string_view inName)
            { return std::unique_ptr<SmartComponent>(CreateSlider(inNode, std::string(inName), nullptr, shared)); });
        EXPECT_EQ(Shown(*slider), expected) << xml;
    }
}

TEST_F(TextSliders, TheDisplayedUnitIsReadOnlyWhenAsked)
{
    EXPECT_TRUE(Text(R"(<textslider param="1" display-unit="false" unit="x"/>)")->mUnit == "x");
    EXPECT_TRUE(Text(R"(<textslider param="1" unit="x"/>)")->mUnit.empty());
    EXPECT_TRUE(Text(R"(<textslider param="1" display-mapping="0" display-unit="1" unit="x"/>)")->mUnit.empty());
}

TEST_F(TextSliders, SlotsChangeTheTextAndTheArrowsAtOnce)
{
    auto slider = Text(R"(<textslider param="1" precision-displayed="1"/>)");
    EXPECT_EQ(Shown(*slider), "0.2");
    generator.mParams[1].mValue = 0.5f;
    slider->UpdateFromParam(1);
    EXPECT_EQ(Shown(*slider), "0.5");
    Testing::CallSlot<void(int)>(*slider, "DisplayMapping", 0);
    EXPECT_EQ(Shown(*slider), "0.5");
    generator.mParams[1].mValueText = "half";
    Testing::CallSlot<void(int)>(*slider, "DisplayMapping", 1);
    EXPECT_EQ(Shown(*slider), "0.5");

    for (const auto& [text, argb] : std::vector<std::pair<std::string, juce::uint32>>{{"FF00A0FF", 0xFF00A0FFu},
                                                                                      {"  0x8000ff00", 0x8000FF00u},
                                                                                      {"xyz", 0x00FFFFFFu},
                                                                                      {"1FF00A0FF", 0xFF00A0FFu}})
    {
        Testing::CallSlot<void(const std::string&)>(*slider, "SetArrowsColor", text);
        EXPECT_EQ(slider->mArrowsColour.getARGB(), argb) << text;
    }
}

// A slot bound to another parameter shows that parameter's text at once, also when its value equals
// the one shown before.
TEST_F(TextSliders, RebindingTheSlotShowsTheNewParametersText)
{
    auto slider = Text(R"(<textslider param="1" display-unit="true"/>)");
    EXPECT_EQ(Shown(*slider), "0.250");
    generator.mParams[6].mValue = 0.25f;
    Testing::CallSlot<void(int, int)>(*slider, "SetParamIdForIndex", 0, 6);
    EXPECT_EQ(Shown(*slider), "5015.000 Hz");
    // A list: its name, and its names read for typed numbers.
    generator.mParams[4].mValue = 0.25f;
    generator.mParams[4].mIndex = 1;
    Testing::CallSlot<void(int, int)>(*slider, "SetParamIdForIndex", 0, 4);
    EXPECT_EQ(Shown(*slider), "Saw");
    EXPECT_FALSE(slider->mItemNamesNumeric);
    generator.mParams[2].mValue = 0.25f;
    generator.mParams[2].mIndex = 1;
    Testing::CallSlot<void(int, int)>(*slider, "SetParamIdForIndex", 0, 2);
    EXPECT_EQ(Shown(*slider), "2");
    EXPECT_TRUE(slider->mItemNamesNumeric);
    EXPECT_EQ(slider->mItemNamesOrder, TextSlider::ItemOrder::Ascending);
}

TEST_F(TextSliders, MalformedAttributesStopTheBuild)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<textslider param="1" text-for-value="0.5 Centre"/>)",
         "text-for-value attribute malformed in s. Should be "
         "'value_in_float;text'. @ widgets/sliders/views/TextSlider:279"},
        {R"(<textslider param="1" text-for-value=""/>)",
         "text-for-value attribute malformed in s. Should be 'value_in_float;text'."},
        {R"(<textslider param="1" display-arrows="1"/>)", "arrows-color"},
        {R"(<textslider param="1" display-arrows="1" arrows-color="FFFFFFFF" arrows-font="no-such-font.ttf"/>)",
         "Font no-such-font.ttf not existing on folder fonts/"},
        {R"(<textslider param="1" display-mapping="yes"/>)", "display-mapping"},
    };
    for (const auto& [xml, message] : cases)
        EXPECT_NE(ThrownTextAt([&, &xml = xml] { Build(xml); }).find(message), std::string::npos) << xml;
}

TEST_F(TextSliders, ItemNamesAreScannedForNumbersAndOrder)
{
    const std::tuple<uint32_t, bool, TextSlider::ItemOrder> cases[] = {
        {2, true, TextSlider::ItemOrder::Ascending},
        {3, true, TextSlider::ItemOrder::Descending},
        {5, true, TextSlider::ItemOrder::Unordered},
        // Names that are not numbers keep the order the scan starts from; it is never used.
        {4, false, TextSlider::ItemOrder::Ascending},
        {1, false, TextSlider::ItemOrder::Unordered},
    };
    for (const auto& [id, numeric, order] : cases)
    {
        auto slider = Text(R"(<textslider param=")" + std::to_string(id) + R"("/>)");
        EXPECT_EQ(slider->mItemNamesNumeric, numeric) << id;
        EXPECT_EQ(slider->mItemNamesOrder, order) << id;
    }
    // Painting another parameter scans its names.
    auto slider = Text(R"(<textslider param="1"><multiple_params param="3"/></textslider>)");
    generator.mParams[3].mIndex = 1;
    slider->SetParamIdxToPaint(1);
    EXPECT_EQ(slider->mItemNamesOrder, TextSlider::ItemOrder::Descending);
    EXPECT_EQ(Shown(*slider), "4");

    // The features follow the newly painted parameter too: the varying colour takes its value.
    auto varying = Text(R"(<textslider param="1" type="hiddenandvarying" neutral-color="FF808080"
                                       positive-color="FFFF0000" negative-color="FF0000FF">
                             <multiple_params param="6"/></textslider>)");
    const auto fill = [&] { return varying->GetNormalDrawable().GetBackground().GetColour().getARGB(); };
    EXPECT_EQ(fill(), 0xFF4040BFu);
    varying->SetParamIdxToPaint(1);
    EXPECT_EQ(fill(), 0xFF808080u);
    EXPECT_EQ(Shown(*varying), "10010.000");
}

TEST_F(TextSliders, TypedNumbersPickValues)
{
    // {parameter, typed, value written; -1 when nothing is}
    const std::tuple<uint32_t, float, float> cases[] = {
        {2, 3.0f, 2.0f / 3.0f},                         // ascending names: the first at least 3 is 4
        {2, 9.0f, 1.0f},                                // none: the last
        {2, -4.0f, 0.0f},       {3, 3.0f, 2.0f / 3.0f}, // descending: the first at most 3 is 2
        {4, 2.0f, 2.0f / 3.0f},                         // names that are not numbers: an index
        {4, -5.0f, 0.0f},       {4, 9.0f, 3.0f},        // past the end; the slider brings it back to the last value
        {5, 1.0f, 0.5f},                                // unordered: exact match only
        {5, 4.0f, -1.0f},       {6, 50000.0f, 1.0f},    // a range clamps
        {6, 5.0f, 0.0f},        {6, 10010.0f, 0.5f},
    };
    for (const auto& [id, typed, expected] : cases)
    {
        auto slider = Text(R"(<textslider param=")" + std::to_string(id) + R"("/>)");
        float value = -1.0f;
        if (!slider->ValueForTypedNumber(id, typed, value))
            value = -1.0f;
        if (id == 4 && typed == 9.0f)
            EXPECT_FLOAT_EQ(value, 3.0f) << typed;
        else
            EXPECT_NEAR(value, expected, 1e-6f) << id << " " << typed;
    }
}

TEST_F(TextSliders, LeadingNumbersAndTypedCharacters)
{
    const std::pair<const char*, float> numbers[] = {
        {"-", 0.0f}, {"12.5k", 12.5f}, {"", 0.0f}, {"-3", -3.0f}, {"x4", 0.0f}};
    for (const auto& [text, value] : numbers)
        EXPECT_FLOAT_EQ(TextSlider::LeadingNumber(text), value) << text;
    EXPECT_EQ(TextSlider::NumberCharactersOf("a-1.5e3 Hz"), "-1.53");
}

TEST_F(TextSliders, AMouseDownTakesTheFocusAndFeaturesStayOffTheText)
{
    generator.mParams[1].mValue = 0.5f;
    auto slider = Text(R"(<textslider param="1" precision-displayed="1"/>)", 100, 30);
    slider->mouseDown(MakeMouseEvent(*slider, {50.0f, 15.0f}, juce::ModifierKeys::leftButtonModifier, {50.0f, 15.0f}));
    EXPECT_TRUE(slider->IsFocused());
    EXPECT_FALSE(slider->CanFeaturesHandleMouse()) << "the press is on the centred text";
    slider->mouseUp(MakeMouseEvent(*slider, {50.0f, 15.0f}, juce::ModifierKeys::leftButtonModifier, {50.0f, 15.0f}));
    slider->mouseDown(MakeMouseEvent(*slider, {2.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier, {2.0f, 2.0f}));
    EXPECT_TRUE(slider->CanFeaturesHandleMouse());
    slider->mouseUp(MakeMouseEvent(*slider, {2.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier, {2.0f, 2.0f}));

    EXPECT_TRUE(slider->getWantsKeyboardFocus());
    auto locked = Text(R"(<textslider param="1" kbd-editable="0"/>)");
    EXPECT_FALSE(locked->getWantsKeyboardFocus());
    locked->mouseDown(MakeMouseEvent(*locked, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
    EXPECT_FALSE(locked->IsFocused());
    locked->mouseUp(MakeMouseEvent(*locked, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
}

TEST_F(TextSliders, TheGlobalListenerIsAddedLaterAndNotForAGoneSlider)
{
    auto slider = Text(R"(<textslider param="1"/>)");
    slider->mouseDown(MakeMouseEvent(*slider, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
    EXPECT_FALSE(slider->IsGlobalMouseListener());
    slider->mouseUp(MakeMouseEvent(*slider, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
    Pump();
    EXPECT_TRUE(slider->IsGlobalMouseListener());
    // A click on another component ends the entry and the listening.
    juce::Component other;
    other.setBounds(0, 0, 10, 10);
    slider->mouseDown(MakeMouseEvent(other, {1.0f, 1.0f}, juce::ModifierKeys::leftButtonModifier, {1.0f, 1.0f}));
    EXPECT_FALSE(slider->IsGlobalMouseListener());
    EXPECT_FALSE(slider->IsFocused());

    // Deleted before the posted call runs: the call does nothing (else the desktop would keep a freed
    // listener, which ASan reports at the next mouse event).
    auto gone = Text(R"(<textslider param="1"/>)");
    gone->mouseDown(MakeMouseEvent(*gone, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
    gone->mouseUp(MakeMouseEvent(*gone, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
    gone.reset();
    Pump();
}

TEST_F(TextSliders, OwnEventsTwiceWhileListeningGloballyDragOnce)
{
    auto slider = Text(R"(<textslider param="1" kbd-editable="0"/>)", 100, 200);
    Press(*slider);
    Release(*slider);
    Pump();
    ASSERT_TRUE(slider->IsGlobalMouseListener());
    generator.mGestures.clear();
    // The component's call and the desktop's copy of the same press.
    Press(*slider);
    Press(*slider);
    DragUp(*slider, 10.0f);
    Release(*slider, 10.0f);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));
}

TEST_F(TextSliders, AQuickClickOnlyTakesTheFocus)
{
    const auto click = [&](TextSlider& ioSlider, int64_t inLengthMs)
    {
        const juce::Point<float> at{5.0f, 5.0f};
        ioSlider.mouseDown(MakeMouseEvent(ioSlider, at, juce::ModifierKeys::leftButtonModifier, at, 1000));
        const juce::MouseEvent up(juce::Desktop::getInstance().getMainMouseSource(), at,
                                  juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, 0.0f,
                                  0.0f, 0.0f, 0.0f, &ioSlider, &ioSlider, juce::Time(1000 + inLengthMs), at,
                                  juce::Time(1000), 1, false);
        ioSlider.mouseUp(up);
    };
    auto quick = Text(R"(<textslider param="1" show-text-editor-on-click="1"/>)");
    click(*quick, 133);
    EXPECT_TRUE(quick->IsFocused());
    EXPECT_FALSE(quick->IsEditing());
    auto slow = Text(R"(<textslider param="1" show-text-editor-on-click="1"/>)");
    click(*slow, 134);
    EXPECT_TRUE(slow->IsEditing());
    EXPECT_TRUE(slow->GetEditor().getText().isEmpty());
    EXPECT_FALSE(slow->GetNormalDrawable().IsTextDisplayed()) << "the editor replaces the text";
    auto plain = Text(R"(<textslider param="1"/>)");
    click(*plain, 500);
    EXPECT_FALSE(plain->IsEditing());
}

TEST_F(TextSliderTyping, TypingOpensTheEditorAndReturnWrites)
{
    auto slider = OnScreen(R"(<textslider param="2"/>)");
    // The press gives the slider the window's keyboard focus, where the typed keys go.
    slider->mouseDown(MakeMouseEvent(*slider, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
    slider->mouseUp(MakeMouseEvent(*slider, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
    EXPECT_TRUE(slider->hasKeyboardFocus(false));
    Type(*slider, "7", false);
    EXPECT_TRUE(slider->IsEditing());
    EXPECT_EQ(slider->GetEditor().getText(), "7");
    EXPECT_TRUE(slider->GetEditor().isVisible());
    // Letters never reach the editor; at most six characters do.
    slider->GetEditor().keyPressed(juce::KeyPress('a', juce::ModifierKeys(), 'a'));
    for (const char c : std::string("123456"))
        slider->GetEditor().keyPressed(juce::KeyPress(c, juce::ModifierKeys(), static_cast<juce::juce_wchar>(c)));
    EXPECT_EQ(slider->GetEditor().getText(), "712345");
    slider->textEditorEscapeKeyPressed(slider->GetEditor());
    EXPECT_FALSE(slider->IsEditing());
    Pump();
    EXPECT_TRUE(WritesTo(2).empty());

    // List names 1, 2, 4, 8: 3 selects 4, 9 selects 8; each write is one host gesture.
    Type(*slider, "3");
    ASSERT_EQ(WritesTo(2).size(), 1u);
    EXPECT_NEAR(WritesTo(2).front(), 2.0f / 3.0f, 1e-5f);
    EXPECT_FALSE(slider->IsEditing());
    Type(*slider, "9");
    ASSERT_EQ(WritesTo(2).size(), 2u);
    EXPECT_FLOAT_EQ(WritesTo(2).back(), 1.0f);
    ASSERT_GE(generator.mGestures.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(generator.mGestures.end() - 2, generator.mGestures.end()),
              (std::vector<std::string>{"begin 2", "end 2"}));
    EXPECT_EQ(std::count(generator.mGestures.begin(), generator.mGestures.end(), "begin 2"),
              std::count(generator.mGestures.begin(), generator.mGestures.end(), "end 2"));

    // A range 20..20000: 50000 sets the maximum, 5 the minimum.
    auto cutoff = OnScreen(R"(<textslider param="6"/>)");
    Type(*cutoff, "50000");
    ASSERT_EQ(WritesTo(6).size(), 1u);
    EXPECT_FLOAT_EQ(WritesTo(6).back(), 1.0f);
    Type(*cutoff, "5");
    ASSERT_EQ(WritesTo(6).size(), 2u);
    EXPECT_FLOAT_EQ(WritesTo(6).back(), 0.0f);
}

TEST_F(TextSliderTyping, OtherKeysEndTheFocusAndUnmatchedNamesKeepTheEntry)
{
    auto slider = OnScreen(R"(<textslider param="5"/>)");
    Type(*slider, "4");
    EXPECT_TRUE(slider->IsEditing()) << "no name is 4";
    EXPECT_TRUE(WritesTo(5).empty());
    slider->textEditorFocusLost(slider->GetEditor());
    EXPECT_FALSE(slider->IsEditing());

    Type(*slider, "", false);
    ASSERT_TRUE(slider->IsFocused());
    slider->keyPressed(juce::KeyPress('x', juce::ModifierKeys(), 'x'));
    EXPECT_FALSE(slider->IsFocused());
    EXPECT_FALSE(slider->IsEditing());
}

TEST_F(TextSliders, PaintLayers)
{
    auto slider = Text(R"(<textslider param="1" span-height="0.25"/>)", 100, 20);
    juce::Image image(juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g(image);
        // b over a fully transparent a is b.
        slider->PaintValueSpan(g, juce::Colour(0x00000000u), juce::Colour(0xFFFF0000u), true, 0.0f, 0.5f);
    }
    // cx 50, L = 49 * 0.5: the main bar from 50 to 74.5 at rows 14..18, the mirror half as thick.
    EXPECT_EQ(image.getPixelAt(60, 16).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(image.getPixelAt(80, 16).getARGB(), 0u);
    EXPECT_EQ(image.getPixelAt(40, 17).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(image.getPixelAt(40, 14).getARGB(), 0u);

    juce::Image range(juce::Image::ARGB, 100, 20, true);
    slider->mFuzzyMarkerSpan = true;
    {
        juce::Graphics g(range);
        slider->PaintRange(g, {0.8f, 0.2f, 0.5f, 1.0f, 1.0f}, juce::Colours::white, juce::Colours::white, 1);
    }
    EXPECT_EQ(range.getPixelAt(50, 16).getARGB(), 0u) << "max below min draws nothing";
    {
        juce::Graphics g(range);
        slider->PaintRange(g, {0.2f, 0.6f, 0.5f, 1.0f, 1.0f}, juce::Colours::white, juce::Colours::white, 1);
    }
    EXPECT_EQ(range.getPixelAt(40, 16).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(range.getPixelAt(70, 16).getARGB(), 0u);
}

TEST_F(TextSliders, ArrowsNarrowTheTextAndTheMarkerHalvesIt)
{
    auto arrows = Text(
        R"(<textslider param="1" display-arrows="1" arrows-color="FFFFFFFF" arrows-size="10" arrows-font="DejaVu Sans"/>)",
        100, 20);
    EXPECT_FLOAT_EQ(arrows->GetNormalDrawable().GetTextWidth(), 95.0f);
    auto tall = Text(R"(<textslider param="1" display-arrows="1" arrows-color="00000000" arrows-font="DejaVu Sans"/>)",
                     100, 20);
    EXPECT_FLOAT_EQ(tall->GetNormalDrawable().GetTextWidth(), 90.0f) << "no size: the height, even when invisible";
    auto marker = Text(R"(<textslider param="1" value-marker="1"/>)", 100, 21);
    EXPECT_FLOAT_EQ(marker->GetNormalDrawable().GetTextHeight(), 11.0f);

    // An arrow size beyond the int range gives a box held at the int's end: the glyph lands off the
    // slider, which shows as it does with the arrows invisible.
    const auto render = [&](const char* inColour)
    {
        auto vast = Text(std::string(R"(<textslider param="1" display-arrows="1" arrows-font="DejaVu Sans")") +
                             R"( arrows-size="1e20" arrows-color=")" + inColour + R"("/>)",
                         100, 20);
        vast->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF202830u));
        return Testing::RenderComponent(*vast);
    };
    EXPECT_TRUE(Testing::SamePicture(render("FFFFFFFF"), render("00000000")));
}

TEST_F(TextSliders, TextSliderPicture)
{
    generator.mParams[6].mValue = 0.25f;
    auto slider = Text(R"(<textslider param="6" display-unit="1" precision-displayed="0"/>)", 100, 24);
    slider->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF202830u));
    slider->GetNormalDrawable().SetTextColour(juce::Colour(0xFFF0C040u));
    slider->UpdateFromParam(6);
    slider->mouseDown(MakeMouseEvent(*slider, {2.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier, {2.0f, 2.0f}));
    slider->mouseUp(MakeMouseEvent(*slider, {2.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier, {2.0f, 2.0f}));
    ASSERT_TRUE(slider->IsFocused());
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*slider, "text-slider"));
}

} // namespace

// Built as the editor builds it: "text-color-hover" is weighed after the looks are read, so only a
// hover text colour of the hover look's own keeps it out.
using BuiltTextSliders = Testing::BuiltGui<>;

TEST_F(BuiltTextSliders, TheHoverTextColourYieldsOnlyToTheHoverLooksOwn)
{
    builder.generator.mParams[3] = {"Level", {}, 0.25f, 0.5f};
    const std::pair<const char*, uint32_t> cases[] = {
        {R"(text-color="FFFF0000" text-color-hover="FF00FF00")", 0xFF00FF00u},
        {R"(text-color-hover="FF00FF00" hover-bg-color="FF000000")", 0xFF00FF00u},
        {R"(text-color="FFFF0000" text-color-hover="FF00FF00" hover-text-color="FF0000FF")", 0xFF0000FFu},
        // The same colour as the normal look's is no colour of the hover look's own.
        {R"(text-color="FFFF0000" text-color-hover="FF00FF00" hover-text-color="FFFF0000")", 0xFF00FF00u},
    };
    int index = 0;
    for (const auto& [attributes, hover] : cases)
    {
        const std::string name = "t" + std::to_string(index++);
        Build(R"(<textslider title=")" + name + R"(" param="3" x="0" y="0" w="40" h="20" )" + attributes + "/>");
        EXPECT_EQ(Get<TextSlider>(name).GetHoverDrawable().GetTextColour().getARGB(), hover) << attributes;
    }
}
