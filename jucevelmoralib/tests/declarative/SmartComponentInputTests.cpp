// Input of smart components: the log description, the disabled gate, Return as a click, Escape and
// arrows asking every listener, links, the accessibility handler's press, shortcut texts, and Tab
// through an accessibility layer on the virtual display.

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/AccessibilityTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::SignalRecorder;

namespace {

juce::MouseEvent EventAt(SmartComponent& ioComponent, float inX, float inY)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {inX, inY}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &ioComponent, &ioComponent, juce::Time(), {inX, inY}, juce::Time(), 1, false);
}

class Heard : public ISmartComponentListener
{
public:
    explicit Heard(std::vector<std::string>& ioSeen, bool inAnswer = false)
        : ISmartComponentListener("heard"), mSeen(ioSeen), mAnswer(inAnswer)
    {
    }
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override { mSeen.push_back("clicked"); }
    void onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent&) override { mSeen.push_back("down"); }
    void onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&) override { mSeen.push_back("up"); }
    void onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent&) override { mSeen.push_back("drag"); }
    void onSmartComponentReturnKeyPressed(SmartComponent*) override { mSeen.push_back("return"); }
    bool onSmartComponentEscapeKeyPressed(SmartComponent*) override
    {
        mSeen.push_back("escape");
        return mAnswer;
    }
    bool onSmartComponentArrowKeyPressed(SmartComponent*, bool inUp) override
    {
        mSeen.push_back(inUp ? "arrow up" : "arrow down");
        return mAnswer;
    }

private:
    std::vector<std::string>& mSeen;
    bool mAnswer;
};

TEST(SmartComponentInput, DescribeForLogNamesTheComponentAndItsParent)
{
    SmartComponent panel("Panel");
    panel.setSize(400, 300);
    auto knobOwned = std::make_unique<SmartComponent>("Knob");
    auto* knob = knobOwned.get();
    knob->setBounds(10, 10, 20, 30);
    panel.addAndMakeVisible(knob);
    panel.AddSmartChild(std::move(knobOwned));
    EXPECT_EQ(knob->DescribeForLog(5, 7), "Component Knob (x:5,y:7)(w:20,h:30) Parent Panel (w:400,h:300)");
    EXPECT_EQ(panel.DescribeForLog(5, 7), "Component Panel (x:5,y:7)(w:400,h:300)");

    Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui_event", CLog::kInfo);
    knob->LogMouseEvent("Enter", EventAt(*knob, 5, 7));
    EXPECT_TRUE(log.Contains("Enter Component Knob (x:5,y:7)(w:20,h:30) Parent Panel (w:400,h:300) on component Knob"));
}

TEST(SmartComponentInput, DisabledComponentsEmitButTellNoListener)
{
    for (const bool reacts : {false, true})
    {
        Testing::LogCapture log;
        CLog::GetInstance().SetCategoryLevel("gui_event", CLog::kInfo);
        SmartComponent knob("Knob");
        knob.setSize(20, 30);
        knob.setEnabled(false);
        knob.SetReactToMouseWhenDisabled(reacts);
        std::vector<std::string> seen;
        Heard listener(seen);
        knob.AddListener(&listener);
        SignalRecorder signals;
        for (const char* name : {"MouseDown", "MouseDownVoid", "MouseClick", "ComponentDraggedY"})
            signals.Connect(knob, name);
        std::vector<std::string> opened;
        SmartComponent::SetLinkOpener([&](const std::string& inUrl) { return opened.push_back(inUrl), true; });
        knob.SetUrl("https://example.org/manual");

        knob.mouseDown(EventAt(knob, 5, 7));
        knob.mouseDrag(EventAt(knob, 5, 9));
        SmartComponent::SetLinkOpener(nullptr);
        EXPECT_EQ(signals.mSeen,
                  (std::vector<std::string>{"MouseDown Knob", "MouseDownVoid", "MouseClick 1", "ComponentDraggedY 9"}));
        EXPECT_TRUE(log.Contains("Down Component Knob (x:5,y:7)"));
        const std::vector<std::string> heard =
            reacts ? std::vector<std::string>{"down", "drag"} : std::vector<std::string>{};
        EXPECT_EQ(seen, heard) << reacts;
        EXPECT_EQ(opened.size(), reacts ? 1u : 0u) << reacts;
    }
}

TEST(SmartComponentInput, LinksOpenOnlyWebAndMailAddresses)
{
    const struct
    {
        const char* url;
        bool opens;
    } cases[] = {{"https://example.org", true}, {"HTTP://example.org", true}, {"mailto:help@example.org", true},
                 {"file:///etc/passwd", false}, {"$(touch /tmp/x)", false},   {"/usr/bin/xterm", false}};
    for (const auto& c : cases)
    {
        SmartComponent button("Link");
        button.setSize(10, 10);
        std::vector<std::string> opened;
        SmartComponent::SetLinkOpener([&](const std::string& inUrl) { return opened.push_back(inUrl), true; });
        button.SetUrl(c.url);
        button.mouseDown(EventAt(button, 1, 1));
        SmartComponent::SetLinkOpener(nullptr);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    }
}

TEST(SmartComponentInput, ClicksComeOnPressOrOnRelease)
{
    for (const bool onDown : {false, true})
    {
        SmartComponent button("b");
        button.SetClickOnMouseDown(onDown);
        std::vector<std::string> seen;
        Heard listener(seen);
        button.AddListener(&listener);
        button.mouseDown(EventAt(button, 1, 1));
        button.mouseUp(EventAt(button, 1, 1));
        EXPECT_EQ(seen, onDown ? (std::vector<std::string>{"clicked", "down", "up"})
                               : (std::vector<std::string>{"down", "clicked", "up"}));
    }
}

TEST(SmartComponentInput, ReturnIsAClickOrATellingAndPressActsAsReturn)
{
    for (const bool viaHandler : {false, true})
    {
        SmartComponent button("b");
        std::vector<std::string> seen;
        Heard listener(seen);
        button.AddListener(&listener);
        SignalRecorder signals;
        for (const char* name : {"MouseDownVoid", "MouseUpVoid", "MouseClick"})
            signals.Connect(button, name);
        const auto press = [&]
        {
            if (!viaHandler)
                return button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
            // JUCE has no screen reader on Linux: the handler is built directly.
            auto handler = button.createAccessibilityHandler();
            const auto* pressAction = &handler->getActions();
            EXPECT_TRUE(pressAction->invoke(juce::AccessibilityActionType::press));
            return true;
        };
        EXPECT_TRUE(press());
        EXPECT_EQ(seen, (std::vector<std::string>{"down", "clicked", "up"}));
        EXPECT_EQ(signals.mSeen,
                  (std::vector<std::string>{"MouseDownVoid", "MouseClick 1", "MouseUpVoid", "MouseClick 0"}));
        EXPECT_FALSE(button.GetForcedHover());

        seen.clear();
        button.SetClickOnReturn(false);
        const bool handled = press();
        EXPECT_EQ(seen, std::vector<std::string>{"return"});
        if (!viaHandler)
        {
            EXPECT_FALSE(handled);
        }
    }
}

// The accessibility texts reach the toolkit component and what its handler reports, UTF-8 kept;
// telling clients without a handler or with one is harmless, and empty texts clear the earlier ones.
TEST(SmartComponentInput, AccessibilityTextsReachTheComponentAndItsHandler)
{
    SmartComponent component("c");
    component.SetAccessibilityTexts("Filtre \xc3\xa0 peigne", "Opens the filter", "Drag to change", true);
    EXPECT_EQ(component.getTitle(), juce::String::fromUTF8("Filtre \xc3\xa0 peigne"));
    EXPECT_EQ(component.getDescription(), "Opens the filter");
    EXPECT_EQ(component.getHelpText(), "Drag to change");

    // JUCE has no screen reader on Linux: the handler is built directly.
    const auto handler = component.createAccessibilityHandler();
    EXPECT_EQ(handler->getTitle(), juce::String::fromUTF8("Filtre \xc3\xa0 peigne"));
    EXPECT_EQ(handler->getDescription(), "Opens the filter");
    EXPECT_EQ(handler->getHelp(), "Drag to change");

    component.SetAccessibilityTexts("Cutoff", {}, {}, false);
    EXPECT_EQ(handler->getTitle(), "Cutoff");
    EXPECT_TRUE(handler->getDescription().isEmpty());
    EXPECT_TRUE(handler->getHelp().isEmpty());
}

TEST(SmartComponentInput, EscapeAndArrowsAskEveryListener)
{
    const struct
    {
        int key;
        const char* word;
    } keys[] = {{juce::KeyPress::escapeKey, "escape"},
                {juce::KeyPress::upKey, "arrow up"},
                {juce::KeyPress::downKey, "arrow down"}};
    for (const auto& k : keys)
    {
        SmartComponent box("box");
        EXPECT_FALSE(box.keyPressed(juce::KeyPress(k.key))) << k.word;
        std::vector<std::string> seen;
        Heard no(seen, false);
        Heard yes(seen, true);
        box.AddListener(&no);
        box.AddListener(&yes);
        EXPECT_TRUE(box.keyPressed(juce::KeyPress(k.key))) << k.word;
        EXPECT_EQ(seen, (std::vector<std::string>{k.word, k.word}));
        box.RemoveListener(&yes);
        EXPECT_FALSE(box.keyPressed(juce::KeyPress(k.key))) << k.word;
    }
    SmartComponent box("box");
    EXPECT_FALSE(box.keyPressed(juce::KeyPress('a')));
}

TEST(SmartComponentInput, ShortcutTexts)
{
    Testing::LogCapture log;
    const struct
    {
        juce::KeyPress key;
        const char* text;
    } cases[] = {
        {juce::KeyPress('A'), "a"},
        {juce::KeyPress('s', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0), "Ctrl+Shift+s"},
        {juce::KeyPress('k', juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier, 0), "Ctrl+Alt+k"},
        {juce::KeyPress(0), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutText(c.key), c.text);
    EXPECT_TRUE(log.Contains("0 : Invalid key code, cannot create a shortcut string"));
}

// An ordered layer that stops at its ends, as the layer action does, or wraps around.
class Layer : public Testing::NeutralAccessibilityLayer
{
public:
    explicit Layer(bool inWraps = false) : mWraps(inWraps) {}
    SmartComponent* StepToNext(bool inForward) override
    {
        ++steps;
        const int next = mCurrent + (inForward ? 1 : -1);
        if (next < 0 || next >= int(members.size()))
        {
            if (!mWraps || members.empty())
                return nullptr;
            mCurrent = inForward ? 0 : int(members.size()) - 1;
        }
        else
            mCurrent = next;
        return members[size_t(mCurrent)];
    }
    void SetCurrent(SmartComponent* inMember) override
    {
        for (size_t i = 0; i < members.size(); ++i)
            if (members[i] == inMember)
                mCurrent = int(i);
    }
    size_t GetMemberCount() const override { return members.size(); }
    SmartComponent* FindFirstComponent() override { return first; }

    std::vector<SmartComponent*> members;
    SmartComponent* first = nullptr;
    int steps = 0;

private:
    int mCurrent = 0;
    bool mWraps;
};

class IgnoredComponent : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<SmartComponentAH>(*this, juce::AccessibilityRole::ignored);
    }
};

// Tab and Shift+Tab on the virtual display: members need a window to be showing and to have an
// accessibility handler.
class FocusLayer : public ::testing::Test
{
    Testing::DesktopLock desktopLock; // before any window, let go after them

protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
        window.setBounds(0, 0, 300, 60);
        const char* names[] = {"a", "hidden", "disabled", "ignored", "b"};
        for (size_t i = 0; i < 5; ++i)
        {
            std::unique_ptr<SmartComponent> owned =
                i == 3 ? std::make_unique<IgnoredComponent>(names[i]) : std::make_unique<SmartComponent>(names[i]);
            SmartComponent* member = owned.get();
            member->setBounds(int(i) * 50, 0, 40, 40);
            member->setWantsKeyboardFocus(true);
            window.addAndMakeVisible(member);
            window.AddSmartChild(std::move(owned));
            member->SetAccessibilityLayer(&layer);
            layer.members.push_back(member);
        }
        layer.members[1]->setVisible(false);
        layer.members[2]->setEnabled(false);
        layer.first = layer.members[0];
        window.addToDesktop(0);
        window.setVisible(true);
    }
    void TearDown() override
    {
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    SmartComponent window{"window"};
    Layer layer;
};

TEST_F(FocusLayer, TabSkipsHiddenDisabledAndIgnoredMembersAndStopsAtTheEnd)
{
    SmartComponent* a = layer.members[0];
    SmartComponent* b = layer.members[4];
    EXPECT_EQ(SmartComponent::FindNextFocusTarget(a, true), b);
    // At the end nothing further: Tab falls back to the first component of the tree.
    EXPECT_EQ(SmartComponent::FindNextFocusTarget(b, true), nullptr);
    layer.SetCurrent(b);
    EXPECT_EQ(SmartComponent::FindNextFocusTarget(b, false), a);
    layer.SetCurrent(a);
    EXPECT_EQ(SmartComponent::FindNextFocusTarget(a, false), nullptr);
    EXPECT_EQ(SmartComponent::FindNextFocusTarget(nullptr, true), nullptr);

    layer.SetCurrent(b);
    EXPECT_TRUE(b->keyPressed(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(a->hasKeyboardFocus(false));
    layer.SetCurrent(a);
    EXPECT_TRUE(a->keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_TRUE(b->hasKeyboardFocus(false));
}

TEST_F(FocusLayer, TheSearchGivesUpAfterOnePassOverAWrappingLayer)
{
    Layer wrapping(true);
    for (SmartComponent* member : layer.members)
    {
        member->SetAccessibilityLayer(&wrapping);
        if (member->getName() != "b" && member->getName() != "a")
            wrapping.members.push_back(member);
    }
    // Only rejected members: the search stops instead of cycling for ever.
    layer.members[0]->SetAccessibilityLayer(&wrapping);
    EXPECT_EQ(SmartComponent::FindNextFocusTarget(layer.members[0], true), nullptr);
    EXPECT_LE(wrapping.steps, 3);
    // Without a first component, Tab leaves the focus where it is.
    EXPECT_FALSE(layer.members[0]->keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
}

} // namespace
