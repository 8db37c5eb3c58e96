// The status line: the scrolling label, the message manager (plain and engine-bound), the parameter
// text display and the tooltip managers. Timers are driven by calling their callbacks.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/status/AutoScrollLabel.h"
#include "jucevelmoralib/src/widgets/status/MessageManager.h"
#include "jucevelmoralib/src/widgets/status/ParamTextDisplay.h"
#include "jucevelmoralib/src/widgets/status/Tooltips.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/presets/PresetBrowser/BuiltGuiFixture.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using namespace Velmora::JuceVelmoraLib;

namespace {

class KnobView : public SmartComponent, public IViewControlled
{
public:
    KnobView(const std::string& inName, IParameterControllerGenerator* inGenerator, uint32_t inId)
        : SmartComponent(inName), IViewControlled(inGenerator, {inId}, this)
    {
    }
    void OnParamChanged(uint32_t) override {}
};

// As the builder attaches a child: a record and a toolkit child.
void Adopt(SmartComponent& ioParent, std::unique_ptr<SmartComponent> inChild)
{
    SmartComponent* child = ioParent.AddSmartChild(std::move(inChild));
    ioParent.addAndMakeVisible(child);
}

std::unique_ptr<AutoScrollLabel> LabelFrom(const std::string& inXml, SShared& ioShared)
{
    const auto doc = xml_tools::ParseString(inXml);
    return AutoScrollLabel::Create(*doc.GetFirstElement(), "l", ioShared);
}

// A label as wide as its text less the given pixels.
std::unique_ptr<AutoScrollLabel> LabelShort(SShared& ioShared, const std::string& inXml, float inShortBy)
{
    auto label = LabelFrom(inXml, ioShared);
    label->setSize(400, 20);
    label->SetText("a text that is a good deal wider than the label");
    label->setSize(static_cast<int>(label->GetMeasuredTextWidth() + 0.5f - inShortBy), 20);
    label->Measure();
    return label;
}

class StatusLine : public ::testing::Test
{
protected:
    StatusLine()
    {
        root.setSize(400, 300);
        Adopt(root, std::move(label));
        labelPointer = dynamic_cast<AutoScrollLabel*>(root.GetChild("Toolbar_bottom_Description", false));
        labelPointer->setBounds(0, 280, 400, 20);
    }

    // A manager placed in the root, with the root's description label.
    template <class M> M& Place(std::unique_ptr<M> inManager)
    {
        M& manager = *inManager;
        Adopt(root, std::move(inManager));
        manager.RefreshState();
        manager.SetDescriptionLabel(labelPointer);
        manager.SetPopupParent(&root);
        manager.mIsShowingTooltip.connect([this](int inValue) { showing.push_back(inValue); });
        return manager;
    }

    Testing::FakeParameterGenerator generator;
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    SmartComponent root{"root"};
    std::unique_ptr<AutoScrollLabel> label = std::make_unique<AutoScrollLabel>("Toolbar_bottom_Description");
    AutoScrollLabel* labelPointer = nullptr;
    std::vector<int> showing;
};

TEST_F(StatusLine, ScrollAttributesOutOfRangeKeepTheirDefaults)
{
    struct Case
    {
        const char* xml;
        float period, delay;
        bool reverse;
        const char* warning;
    };
    const Case cases[] = {
        {R"(<l scroll-period="5"/>)", 60.0f, 500.0f, true,
         "Scroll Period for component : l is out of range. Using default value of 60"},
        {R"(<l scroll-delay="2500"/>)", 60.0f, 500.0f, true,
         "Scroll Delay for component : l is out of range. Using default value of 500"},
        {R"(<l scroll-period="1000" scroll-delay="0" reverse-scroll="false"/>)", 1000.0f, 0.0f, false, nullptr},
        {R"(<l/>)", 60.0f, 500.0f, true, nullptr},
    };
    for (const Case& c : cases)
    {
        Testing::LogCapture log;
        const auto made = LabelFrom(c.xml, shared);
        EXPECT_EQ(made->GetScrollPeriod(), c.period) << c.xml;
        EXPECT_EQ(made->GetScrollDelay(), c.delay) << c.xml;
        EXPECT_EQ(made->IsReverseScroll(), c.reverse) << c.xml;
        if (c.warning != nullptr)
            EXPECT_TRUE(log.Contains(c.warning)) << c.xml;
        else
            EXPECT_TRUE(log.Lines().empty()) << c.xml;
    }
}

TEST_F(StatusLine, ScrollingSlidesOnePixelPerTickAfterTheDelayAndTurnsBack)
{
    auto made = LabelShort(shared, "<l/>", 60.0f);
    made->StartScrolling();
    EXPECT_NEAR(made->GetScrollDistance(), -60.0f, 0.5f);
    EXPECT_NEAR(made->GetScrollDuration(), 3600.0f, 30.0f);
    EXPECT_TRUE(made->isTimerRunning());
    const float duration = made->GetScrollDuration();
    // Nine ticks rest at the start (elapsed 0..480 < 500), then one pixel per tick.
    for (int i = 0; i < 9; ++i)
        made->timerCallback();
    EXPECT_EQ(made->GetOffset(), 0.0f);
    made->timerCallback(); // elapsed 540
    made->timerCallback(); // elapsed 600
    EXPECT_NEAR(made->GetOffset(), made->GetScrollDistance() * (100.0f / duration), 1e-3f);
    EXPECT_EQ(made->GetTextX(), made->GetOffset());
    // Forward until elapsed passes 1.5 x delay + duration, then back to 0.5 x delay.
    int ticks = 11;
    while (made->GetDirection() > 0.0f && ticks < 1000)
    {
        made->timerCallback();
        ++ticks;
    }
    EXPECT_GT(made->GetElapsed(), 750.0f + duration);
    EXPECT_EQ(made->GetOffset(), made->GetScrollDistance());
    while (made->GetDirection() < 0.0f && ticks < 2000)
    {
        made->timerCallback();
        ++ticks;
    }
    EXPECT_LE(made->GetElapsed(), 250.0f);
    made->ResetScrolling();
    EXPECT_FALSE(made->isTimerRunning());
    EXPECT_EQ(made->GetOffset(), 0.0f);
    EXPECT_EQ(made->GetTextX(), 0.0f);
    EXPECT_EQ(made->GetTextWidth(), static_cast<float>(made->getWidth()));
}

TEST_F(StatusLine, WithoutReverseTheTextStaysAtTheEnd)
{
    auto made = LabelShort(shared, R"(<l reverse-scroll="false"/>)", 10.0f);
    made->StartScrolling();
    for (int i = 0; i < 200; ++i)
        made->timerCallback();
    EXPECT_EQ(made->GetDirection(), 1.0f);
    EXPECT_EQ(made->GetOffset(), made->GetScrollDistance());
}

TEST_F(StatusLine, AFittingTextDoesNotScroll)
{
    auto made = LabelShort(shared, "<l/>", 0.0f);
    made->setSize(static_cast<int>(std::ceil(made->GetMeasuredTextWidth())), 20);
    made->Measure();
    EXPECT_FALSE(made->NeedsScrolling());
    made->StartScrolling();
    EXPECT_FALSE(made->isTimerRunning());
}

// A short notice written over a description that has slid halfway: it shows from its start, not
// at the description's offset with its first letters cut off.
TEST_F(StatusLine, ATextThatFitsReplacingASlidTextIsShownAtRest)
{
    auto& manager = Place(std::make_unique<MessageManager>("Message Manager", false));
    const float width = static_cast<float>(labelPointer->getWidth());
    manager.SetMessage("A description far wider than the status line at the bottom of the editor, which has to "
                       "slide for the whole of it to be read");
    ASSERT_TRUE(labelPointer->isTimerRunning());
    for (int i = 0; i < 20; ++i)
        labelPointer->timerCallback();
    ASSERT_LT(labelPointer->GetTextX(), 0.0f);
    manager.ShowTimedMessage("Undo: Cutoff", 2000);
    ASSERT_FALSE(labelPointer->NeedsScrolling());
    labelPointer->timerCallback();
    EXPECT_EQ(labelPointer->GetOffset(), 0.0f);
    EXPECT_EQ(labelPointer->GetTextX(), 0.0f);
    EXPECT_EQ(labelPointer->GetTextWidth(), width);
}

// A lead byte at the end of a text made JUCE's copy read past it; such a text measures as its
// repaired form, with a mark (U+FFFD) for the broken sequence.
TEST_F(StatusLine, ATextThatIsNotWholeUtf8MeasuresAsItsRepairedForm)
{
    auto made = LabelFrom("<l/>", shared);
    made->setSize(400, 20);
    const auto width = [&](const std::string& inText)
    {
        made->SetText(inText);
        made->Measure();
        return made->GetMeasuredTextWidth();
    };
    const std::string mark = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"abc\xF0", "abc" + mark}, {"\xC3", mark}, {"ok\xE2\x82", "ok" + mark}};
    for (const auto& [broken, repaired] : cases)
    {
        SCOPED_TRACE(repaired);
        const float expected = width(repaired);
        EXPECT_GT(expected, width(""));
        EXPECT_FLOAT_EQ(width(broken), expected);
        EXPECT_FALSE(made->NeedsScrolling());
    }
}

TEST_F(StatusLine, ATimedMessageBlocksOthersUntilItEnds)
{
    auto& manager = Place(std::make_unique<MessageManager>("Message Manager", false));
    auto& mainGui = Place(std::make_unique<MessageManager>("Main", false));
    manager.SetDelegate(&mainGui);
    mainGui.ShowTimedMessage("main notice", 2000);

    manager.ShowTimedMessage("Undo: Cutoff", 2000);
    EXPECT_EQ(labelPointer->GetText(), "Undo: Cutoff");
    manager.SetMessage("hovered");
    manager.ClearMessage();
    EXPECT_EQ(labelPointer->GetText(), "Undo: Cutoff");
    EXPECT_TRUE(manager.IsTimedMessageShowing());

    showing.clear();
    manager.timerCallback(MessageManager::kTimedMessageTimer);
    EXPECT_EQ(labelPointer->GetText(), "");
    // Ours, then the main GUI's through the delegate.
    EXPECT_EQ(showing, (std::vector<int>{0, 0}));
    EXPECT_FALSE(mainGui.IsTimedMessageShowing());
    manager.SetMessage("hovered");
    EXPECT_EQ(labelPointer->GetText(), "hovered");
}

TEST_F(StatusLine, AManagerWithoutASmartParentIsABuildError)
{
    juce::Component plain;
    MessageManager manager("Message Manager", false);
    plain.addChildComponent(manager);
    EXPECT_NE(Testing::ThrownText([&] { manager.RefreshState(); })
                  .find("The parent component of toplevel Message Manager should be a smartcomponent"),
              std::string::npos);
    plain.removeChildComponent(&manager);
}

// The bubble has no parent until it is first shown: the context's creation and closing reach it
// through the manager, so that it renders from its texture from the start and frees it in time.
TEST_F(StatusLine, TheUnshownBubbleGetsAndFreesItsTextureThroughTheManager)
{
    MessageManager& manager = Place(std::make_unique<MessageManager>("Message Manager", false));
    TooltipComponent& popup = manager.GetPopup();
    ASSERT_EQ(popup.getParentComponent(), nullptr);
    EXPECT_FALSE(manager.IsPopupCacheCreated());
    root.NewOpenGLContextCreated();
    EXPECT_NE(popup.GetCachedTexture(), nullptr);
    EXPECT_TRUE(manager.IsPopupCacheCreated());
    root.OpenGLContextClosing();
    EXPECT_EQ(popup.GetCachedTexture(), nullptr);
    EXPECT_EQ(popup.getCachedComponentImage(), nullptr);
}

TEST_F(StatusLine, ThePopupSwitchesAreBooleansOfTheDescription)
{
    shared.GetDoubleConstants()["ON"] = 1.0;
    shared.GetDoubleConstants()["OFF"] = 0.0;
    struct Case
    {
        const char* mValue;
        bool mOn;
    };
    const Case cases[] = {{"1", true},  {"true", true},   {"${ON}", true},
                          {"0", false}, {"false", false}, {"${OFF}", false}};
    for (const Case& c : cases)
        for (const char* attribute : {"popup-active", "text-popup-active"})
        {
            MessageManager manager("Message Manager", false);
            const bool parameters = std::string_view(attribute) == "popup-active";
            const auto doc =
                xml_tools::ParseString(std::string("<messagemanager ") + attribute + "=\"" + c.mValue + "\"/>");
            manager.ReadAttributes(*doc.GetFirstElement(), shared);
            const bool read = parameters ? manager.IsPopupActive() : manager.IsTextPopupActive();
            EXPECT_EQ(read, c.mOn) << attribute << "=" << c.mValue;
        }
    // A value that is no boolean stops the build instead of switching the popups off unseen.
    MessageManager manager("Message Manager", false);
    const auto doc = xml_tools::ParseString(R"(<messagemanager popup-active="yes"/>)");
    EXPECT_NE(Testing::ThrownText([&] { manager.ReadAttributes(*doc.GetFirstElement(), shared); }).find("popup-active"),
              std::string::npos);
}

TEST_F(StatusLine, TheEngineAnswersTheHoveredParameter)
{
    generator.mParams[100] = {"Request"};
    generator.mParams[101] = {"Answer"};
    generator.mParams[7] = {"Cutoff", {}, 0.25f};
    KnobView knob("knob", &generator, 7);
    auto& manager = Place(
        std::make_unique<MessageManagerControlled>("Message Manager", &generator, std::vector<uint32_t>{100, 101}));
    manager.SetParameterView(&knob);
    EXPECT_EQ(manager.GetValueText(), "waitingforengine");
    EXPECT_EQ(manager.GetValueAsText(), "0.250000");
    EXPECT_TRUE(manager.isTimerRunning(MessageManager::kParamRefreshTimer));
    manager.timerCallback(MessageManager::kParamRefreshTimer);
    ASSERT_FALSE(generator.mWrites.empty());
    EXPECT_EQ(generator.mWrites.back(), "value 100 7.000000");

    // Hovering the same parameter again changes nothing; the answer waits for its message.
    manager.SetParameterView(&knob);
    generator.mParams[101].mValueText = "440@";
    manager.UpdateViewFromModel(101);
    EXPECT_EQ(labelPointer->GetText(), "");
    manager.SetMessage("Hz");
    EXPECT_EQ(labelPointer->GetText(), "440, Hz");

    manager.SetParameterView(nullptr);
    EXPECT_EQ(manager.GetHoveredParamId(), IViewControlled::kNoParamId);
    EXPECT_FALSE(manager.isTimerRunning(MessageManager::kParamRefreshTimer));
    EXPECT_EQ(labelPointer->GetText(), "");
}

TEST_F(StatusLine, ModeTwoWithTheControlledManagerShowsNothingWhileWaiting)
{
    generator.mParams[100] = {"Request"};
    generator.mParams[101] = {"Answer", {}, 0.0f, 0.0f, 0, 0, "440 Hz"};
    generator.mParams[7] = {"Cutoff"};
    KnobView knob("knob", &generator, 7);
    auto& manager = Place(
        std::make_unique<MessageManagerControlled>("Message Manager", &generator, std::vector<uint32_t>{100, 101}));
    manager.SetDescriptionMode(2);
    manager.SetParameterView(&knob);
    manager.SetMessage("Filter cutoff");
    EXPECT_EQ(labelPointer->GetText(), "");
    manager.UpdateViewFromModel(101);
    manager.SetMessage("Filter cutoff");
    EXPECT_EQ(labelPointer->GetText(), "Cutoff: 440 Hz [Filter cutoff]");
}

TEST_F(StatusLine, ParameterTooltipTextModes)
{
    generator.mParams[7] = {"Cutoff", {}, 0.0f, 0.0f, 0, 0, "440 Hz", "Filter cutoff"};
    auto& manager = Place(std::make_unique<MessageManager>("Message Manager", false));
    ParamTooltipManager tooltips(&manager);
    KnobView knob("knob", &generator, 7);
    root.addChildComponent(knob);
    ASSERT_TRUE(tooltips.Register(&knob, &knob));
    const std::pair<int, const char*> cases[] = {
        {0, "Cutoff"}, {1, "Cutoff: Filter cutoff"}, {2, "Cutoff: 440 Hz [Filter cutoff]"}};
    for (const auto& [mode, text] : cases)
    {
        manager.SetDescriptionMode(mode);
        tooltips.OnMouseEnter(&knob);
        EXPECT_EQ(labelPointer->GetText(), text) << mode;
        EXPECT_EQ(tooltips.GetTarget(), &knob);
        EXPECT_TRUE(tooltips.isTimerRunning());
        tooltips.OnMouseExit(&knob);
        EXPECT_EQ(labelPointer->GetText(), "");
        EXPECT_FALSE(tooltips.isTimerRunning());
    }
    // The manager's parameter-tooltip switch off: no description on the line either.
    std::string off = R"(<messagemanager popup-active="0"/>)";
    rapidxml::xml_document<> document;
    document.parse<0>(off.data());
    manager.ReadAttributes(*document.first_node(), shared);
    tooltips.OnMouseEnter(&knob);
    EXPECT_EQ(labelPointer->GetText(), "");
    tooltips.OnMouseExit(&knob);
    // A view whose tooltip is off shows nothing; a deleted view is forgotten.
    knob.SetTooltipEnabled(false);
    tooltips.OnMouseEnter(&knob);
    EXPECT_EQ(labelPointer->GetText(), "");
    SmartComponent* address = nullptr;
    {
        KnobView gone("gone", &generator, 7);
        address = &gone;
        tooltips.Register(&gone, &gone);
        EXPECT_EQ(tooltips.GetView(address), &gone);
    }
    EXPECT_EQ(tooltips.GetView(address), nullptr);
    root.removeChildComponent(&knob);
}

TEST_F(StatusLine, TextTooltipsGoToTheLineAndThePopup)
{
    auto& manager = Place(std::make_unique<MessageManager>("Message Manager", false));
    const auto doc = xml_tools::ParseString(
        R"(<messagemanager text-popup-active="1" popup-bg-color="FF102030" popup-text-color="FFE0D0C0"/>)");
    manager.ReadAttributes(*doc.GetFirstElement(), shared);
    TextTooltipManager tooltips(&manager);
    auto buttonOwned = std::make_unique<SmartComponent>("button");
    auto* button = buttonOwned.get();
    Adopt(root, std::move(buttonOwned));
    button->setBounds(10, 10, 40, 20);
    SmartComponent::SetAttributes(
        xml_tools::ParseString(R"(<b x="10" y="10" w="40" h="20" tooltip="Opens the browser"/>)").GetFirstElement(),
        *button, shared);
    tooltips.Watch(*button);
    tooltips.OnMouseEnter(button);
    EXPECT_EQ(labelPointer->GetText(), "Opens the browser");
    EXPECT_TRUE(manager.IsPopupEnabled());
    ASSERT_EQ(manager.GetPopup().GetRecords().size(), 1u);
    EXPECT_EQ(manager.GetPopup().GetRecords()[0].mText, "Opens the browser");
    // The entry is text: it takes the text colour, never the background's.
    EXPECT_EQ(manager.GetPopup().GetRecords()[0].mColour, 0xFFE0D0C0u);
    EXPECT_EQ(manager.GetPopup().getParentComponent(), &root);
    // It appears at the first refresh after the component's delay has passed.
    EXPECT_FALSE(manager.GetPopup().isVisible());
    tooltips.timerCallback();
    EXPECT_FALSE(manager.GetPopup().isVisible());
    manager.GetPopup().timerCallback();
    EXPECT_FALSE(manager.GetPopup().isVisible());
    tooltips.timerCallback();
    EXPECT_TRUE(manager.GetPopup().isVisible());
    tooltips.OnMouseExit(button);
    EXPECT_FALSE(manager.GetPopup().isVisible());
}

// The description's text font is the bubble's: its typeface and its size, and the text form of the
// bubble is one and a half of its lines high.
TEST_F(StatusLine, TheBubbleWritesInTheManagersFont)
{
    const auto doc = xml_tools::ParseString(R"(<messagemanager x="0" y="0" w="10" h="10" text-fontsize="11"/>)");
    auto& manager = Place(MessageManager::Create(*doc.GetFirstElement(), "Message Manager", shared));
    const juce::Font font = manager.GetPopup().GetTextPart().GetScaledFont();
    EXPECT_EQ(font.getTypefaceName(), manager.GetTextPart().GetScaledFont().getTypefaceName());
    EXPECT_FLOAT_EQ(font.getHeight(), 11.0f);

    manager.SetPopupEnabled(true);
    manager.ShowParameterInfos({{7, "Cutoff", "50 %", 0x00FFFFFFu, false, {}, {}}}, nullptr);
    EXPECT_EQ(manager.GetPopup().getHeight(), 16);
}

// A target that was never registered is reported at its place in the code, once per refresh.
TEST_F(StatusLine, AnUnregisteredTargetIsLoggedWithItsPlace)
{
    auto& manager = Place(std::make_unique<MessageManager>("Message Manager", false));
    TextTooltipManager tooltips(&manager);
    auto strangerOwned = std::make_unique<SmartComponent>("stranger");
    auto* stranger = strangerOwned.get();
    Adopt(root, std::move(strangerOwned));
    Testing::LogCapture log;
    tooltips.OnMouseEnter(stranger);
    const auto messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Tooltips.cpp:", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find(" [timerCallback] Component stranger not found in map, should never happen"),
              std::string::npos)
        << messages[0];
    EXPECT_EQ(labelPointer->GetText(), "");
}

// A bubble shown in a container for one widget must not keep that container for the next widget:
// the delay only ends, and the first update after it chooses the next widget's form.
TEST_F(StatusLine, AfterTheDelayTheBubbleTakesTheNewTargetsForm)
{
    auto& manager = Place(std::make_unique<MessageManager>("Message Manager", false));
    manager.SetPopupEnabled(true);
    SmartComponent card("Card");
    card.setSize(80, 30);
    Adopt(card, std::make_unique<SmartComponent>("Card_param_value"));
    const ParameterInfo record{7, "Cutoff", "50 %", 0x00FFFFFFu, false, {}, {}};

    manager.ShowParameterInfos({record}, &card);
    TooltipComponent& popup = manager.GetPopup();
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetCurrentContainer(), &card);

    // The next widget has no container; its delay runs while updates arrive.
    manager.ClearMessage();
    popup.startTimer(350);
    manager.ShowParameterInfos({record}, nullptr);
    EXPECT_FALSE(popup.isVisible());
    popup.timerCallback();
    EXPECT_FALSE(popup.isVisible());
    manager.ShowParameterInfos({record}, nullptr);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetCurrentContainer(), nullptr);
    EXPECT_FALSE(card.isVisible());
}

TEST_F(StatusLine, TextTooltipsOfAForwardingManagerGoToTheOneItForwardsTo)
{
    auto& main = Place(std::make_unique<MessageManager>("Main", false));
    const auto doc = xml_tools::ParseString(R"(<messagemanager text-popup-active="1" popup-text-color="FFE0D0C0"/>)");
    main.ReadAttributes(*doc.GetFirstElement(), shared);
    auto& local = Place(std::make_unique<MessageManager>("Message Manager", false));
    auto localLabelOwned = std::make_unique<AutoScrollLabel>("Local_Description");
    auto* localLabel = localLabelOwned.get();
    Adopt(root, std::move(localLabelOwned));
    local.SetDescriptionLabel(localLabel);
    local.SetDelegate(&main);
    TextTooltipManager tooltips(&local);
    auto buttonOwned = std::make_unique<SmartComponent>("button");
    auto* button = buttonOwned.get();
    Adopt(root, std::move(buttonOwned));
    SmartComponent::SetAttributes(
        xml_tools::ParseString(R"(<b x="10" y="10" w="40" h="20" tooltip="Opens the browser"/>)").GetFirstElement(),
        *button, shared);
    tooltips.Watch(*button);
    tooltips.OnMouseEnter(button);
    // The popup placed on entering is the one that gets the entry; the text goes beside it.
    EXPECT_TRUE(main.IsPopupEnabled());
    ASSERT_EQ(main.GetPopup().GetRecords().size(), 1u);
    EXPECT_EQ(main.GetPopup().GetRecords()[0].mText, "Opens the browser");
    EXPECT_EQ(labelPointer->GetText(), "Opens the browser");
    EXPECT_EQ(localLabel->GetText(), "");
    main.GetPopup().timerCallback();
    tooltips.timerCallback();
    ASSERT_TRUE(main.GetPopup().isVisible());
    // Leaving clears it where it was shown.
    tooltips.OnMouseExit(button);
    EXPECT_EQ(labelPointer->GetText(), "");
    EXPECT_FALSE(main.GetPopup().isVisible());
}

TEST_F(StatusLine, ParamTextShowsValueOrDataText)
{
    generator.mParams[3] = {"Mode", {}, 0.0f, 0.0f, 0, 0, "12 dB"};
    generator.mParams[4] = {"Name", {}, 0.0f, 0.0f, 8};
    generator.mParams[4].mData = {'P', 'a', 'd', '\0', 'x', 'y', 'z', 'w'};
    ParamTextDisplay value("v", &generator, 3);
    value.UpdateViewFromModel(IViewControlled::kNoParamId);
    EXPECT_EQ(value.GetText(), "12 dB");
    generator.mParams[3].mValueText = "24 dB";
    value.UpdateViewFromModel(99);
    EXPECT_EQ(value.GetText(), "24 dB");
    ParamTextDisplay data("d", &generator, 4);
    data.UpdateViewFromModel(4);
    EXPECT_EQ(data.GetText(), "Pad");
}

// Built from an element that styles its text: the value shows from the start, not after the
// parameter's first change.
using BuiltStatusLine = Testing::BuiltGui<>;

TEST_F(BuiltStatusLine, ParamTextStyledByItsElementShowsTheValueOnceBuilt)
{
    builder.generator.mParams[3] = {"Voices", {}, 0.0f, 0.0f, 0, 0, "0"};
    Build(R"(<paramtext title="v" param="3" text-color="FFFFFFFF" text-justify="34" x="0" y="0" w="40" h="20"/>)");
    EXPECT_EQ(Get<ParamTextDisplay>("v").GetText(), "0");
}

// The bubble: a desktop window, shown at once, faded 50 ms after leaving unless shown again.
TEST_F(StatusLine, TooltipBubbleShowsAtOnceAndFadesAfterLeaving)
{
    Testing::DesktopLock desk;
    uint32_t now = 1000;
    Tooltip::SetClock([&] { return now; });
    {
        SmartComponent window("window");
        window.setBounds(100, 100, 300, 200);
        window.addToDesktop(0);
        window.setVisible(true);
        Tooltip bubble;
        TextTooltipManager tooltips(&bubble);
        auto aOwned = std::make_unique<SmartComponent>("a");
        auto* a = aOwned.get();
        auto bOwned = std::make_unique<SmartComponent>("b");
        auto* b = bOwned.get();
        Adopt(window, std::move(aOwned));
        Adopt(window, std::move(bOwned));
        a->setBounds(10, 10, 50, 20);
        b->setBounds(10, 60, 50, 20);
        SmartComponent::SetAttributes(
            xml_tools::ParseString(R"(<a x="10" y="10" w="50" h="20" tooltip="Alpha"/>)").GetFirstElement(), *a,
            shared);
        SmartComponent::SetAttributes(
            xml_tools::ParseString(R"(<b x="10" y="60" w="50" h="20" tooltip="Beta"/>)").GetFirstElement(), *b, shared);
        tooltips.Watch(*a);
        tooltips.Watch(*b);

        tooltips.OnMouseEnter(a);
        EXPECT_TRUE(bubble.isVisible());
        EXPECT_TRUE(bubble.isOnDesktop());
        EXPECT_EQ(bubble.GetText(), "Alpha");

        // Leaving then entering b within 50 ms: no fade, the new text.
        tooltips.OnMouseExit(a);
        EXPECT_EQ(bubble.GetHideTime(), 1050u);
        now = 1040;
        bubble.timerCallback();
        EXPECT_TRUE(bubble.isVisible());
        tooltips.OnMouseEnter(b);
        EXPECT_EQ(bubble.GetHideTime(), 0u);
        now = 1200;
        bubble.timerCallback();
        EXPECT_TRUE(bubble.isVisible());
        EXPECT_EQ(bubble.GetText(), "Beta");

        tooltips.OnMouseExit(b);
        now = 1249;
        bubble.timerCallback();
        EXPECT_TRUE(bubble.isVisible());
        now = 1250;
        bubble.timerCallback();
        EXPECT_FALSE(bubble.isVisible());
        EXPECT_TRUE(juce::Desktop::getInstance().getAnimator().isAnimating());
        // The fade ends on a timer tick after its time: a loaded machine may deliver that tick late.
        EXPECT_TRUE(Testing::PumpUntil([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); },
                                       std::chrono::seconds(10)));
        bubble.removeFromDesktop();
        window.removeFromDesktop();
    }
    Tooltip::SetClock({});
}

} // namespace
