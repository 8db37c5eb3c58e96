// The data dispatcher, mouse forwarding from a mask and the first-visible listener.

#include "jucevelmoralib/src/declarative/DispatchActions.h"
#include "jucevelmoralib/tests/declarative/DispatchTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownLocation;
using Testing::ThrownText;

namespace {

std::vector<char> Bytes(std::initializer_list<int> inBytes)
{
    std::vector<char> bytes;
    for (const int byte : inBytes)
        bytes.push_back(static_cast<char>(byte));
    return bytes;
}

class DataDispatcherTest : public Testing::DispatchFixture
{
protected:
    DataDispatcherTest()
    {
        auto& params = builder.generator.mParams;
        params[1] = Testing::FakeParameter("Source");
        params[2] = Testing::FakeParameter("Float");
        params[3] = Testing::FakeParameter("Byte");
        params[4] = Testing::FakeParameter("Data", {}, 0.0f, 0.0f, 8);
    }

    void SetSource(std::vector<char> inBytes)
    {
        auto& source = builder.generator.mParams[1];
        source.mDataSize = inBytes.size();
        source.mData = std::move(inBytes);
    }

    std::vector<std::string> Writes()
    {
        std::vector<std::string> writes;
        writes.swap(builder.generator.mWrites);
        return writes;
    }

    static constexpr const char* kBlocks = R"(<data_dispatcher title="DD" param="1">
        <data_block forward_to="2"/><data_block forward_to="3" block_size="1"/><data_block forward_to="4" block_size="8"/>
        </data_dispatcher>)";
};

std::vector<char> WithFloat(float inValue, std::vector<char> inRest)
{
    std::vector<char> bytes(sizeof(float));
    std::memcpy(bytes.data(), &inValue, sizeof(float));
    bytes.insert(bytes.end(), inRest.begin(), inRest.end());
    return bytes;
}

} // namespace

TEST_F(DataDispatcherTest, BlocksGoToTheirTargetsByType)
{
    SetSource(WithFloat(0.25f, Bytes({51, 1, 2, 3, 4, 5, 6, 7, 255})));
    Build(kBlocks);
    auto* dispatcher = Find<DataDispatcher>("DD");
    ASSERT_NE(dispatcher, nullptr);
    dispatcher->OnParamChanged(1);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"value 2 0.250000", "value 3 0.200000", "data 4 01020304050607ff"}));
}

TEST_F(DataDispatcherTest, BlocksBeyondTheSourceAreLoggedAndLeftAlone)
{
    Testing::LogCapture capture;
    SetSource(WithFloat(0.25f, Bytes({51, 1, 2, 3, 4, 5, 6, 7})));
    Build(kBlocks);
    Find<DataDispatcher>("DD")->OnParamChanged(1);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"value 2 0.250000", "value 3 0.200000"}));
    EXPECT_TRUE(
        capture.Contains("[UpdateViewFromModel] Data Dispatcher : there is more target blocks than available data !"));
    // The line names where it was written: file, line, then the operation.
    const auto lines = capture.Lines();
    EXPECT_TRUE(std::any_of(
        lines.begin(), lines.end(),
        [](const std::string& inLine)
        {
            return std::regex_search(
                inLine, std::regex(R"(DataDispatcher\.cpp:[0-9]+ \[UpdateViewFromModel\] Data Dispatcher)"));
        }));
}

TEST_F(DataDispatcherTest, SkipsAndCheckFlags)
{
    auto bytes = WithFloat(0.5f, Bytes({9, 9}));
    const auto second = WithFloat(0.75f, {});
    bytes.insert(bytes.end(), second.begin(), second.end());
    SetSource(bytes);
    builder.generator.mParams[3].mValue = 0.75f;
    Build(R"(<data_dispatcher title="DD" param="1"><data_block forward_to="2" check_value="0"/><data_block skip="2"/>
               <data_block forward_to="3"/></data_dispatcher>)");
    builder.generator.mParams[2].mValue = 0.5f;
    Find<DataDispatcher>("DD")->OnParamChanged(1);
    // Written although equal (check off); the second float, read at offset 6, equals its target: skipped.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"value 2 0.500000"}));
}

TEST_F(DataDispatcherTest, RebuildWritesTheTargetsBackByteExactly)
{
    Testing::LogCapture capture;
    builder.generator.mParams[2].mValue = 0.5f;
    builder.generator.mParams[4].mData = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    builder.generator.mParams[4].mDataSize = 11;
    SetSource(Bytes({0, 0, 0, 0, 0, 0, 0, 0}));
    Build(R"(<data_dispatcher title="DD" param="1" build_data_when_children_changed="true">
               <data_block forward_to="2"/><data_block forward_to="4" block_size="2"/></data_dispatcher>
             <data_dispatcher title="Big" param="1" build_data_when_children_changed="true">
               <data_block forward_to="4" block_size="11"/></data_dispatcher>)");
    Find<DataDispatcher>("DD")->OnParamChanged(2);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"data 1 0000003f01020000"}));
    EXPECT_FALSE(capture.Contains("more target blocks"));
    // 11 bytes over 8: refused whole, although it fits in 4-byte words; nothing is copied past the end.
    Find<DataDispatcher>("Big")->OnParamChanged(4);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"data 1 0000000000000000"}));
    EXPECT_TRUE(capture.Contains("[UpdateViewWhenChildrenChange] Data Dispatcher : there is more target blocks"));
}

TEST_F(DataDispatcherTest, ARebuiltByteBlockHoldsWhatItsTargetReadsBack)
{
    auto& params = builder.generator.mParams;
    params[2].mValue = 0.25f;
    params[3].mValue = 0.2f;
    SetSource(WithFloat(0.0f, Bytes({0})));
    Build(R"(<data_dispatcher title="DD" param="1" build_data_when_children_changed="true">
               <data_block forward_to="2"/><data_block forward_to="3" block_size="1"/></data_dispatcher>)");
    auto* dispatcher = Find<DataDispatcher>("DD");
    struct Case
    {
        float value;
        const char* written;
    };
    for (const auto& [value, written] :
         std::vector<Case>{{200.0f / 255.0f, "c8"}, {0.0f, "00"}, {1.0f, "ff"}, {0.5f, "80"}})
    {
        params[3].mValue = value;
        dispatcher->OnParamChanged(3);
        EXPECT_EQ(Writes(), (std::vector<std::string>{std::string("data 1 0000803e") + written})) << value;
    }
    // Read back, the byte gives its target the value it was built from.
    params[3].mValue = 0.0f;
    SetSource(WithFloat(0.25f, Bytes({200})));
    dispatcher->OnParamChanged(1);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"value 3 0.784314"}));
}

TEST_F(DataDispatcherTest, ForwardModeStepsDiscreteTargets)
{
    auto& params = builder.generator.mParams;
    params[5] = Testing::FakeParameter("Src", {"a", "b", "c"}, 1.0f, 0.0f, 0, 2);
    params[6] = Testing::FakeParameter("Dst", {"0", "1", "2", "3", "4"}, 0.0f, 0.0f, 0, 0);
    Build(R"(<data_dispatcher title="F" param="5" forward_to="6" dest_offset="1"/>
             <data_dispatcher title="G" param="5" forward_to="6" dest_offset="1" if_dest_equals="1"/>
             <data_dispatcher title="H" param="5" forward_to="6" dest_offset="7"/>)");
    Find<DataDispatcher>("F")->OnParamChanged(5);
    Find<DataDispatcher>("G")->OnParamChanged(5);
    // Held to the last step rather than written past 1.
    Find<DataDispatcher>("H")->OnParamChanged(5);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"value 6 0.750000", "value 6 1.000000"}));
}

TEST_F(DataDispatcherTest, ForwardModeCopiesContinuousValues)
{
    auto& params = builder.generator.mParams;
    params[5] = Testing::FakeParameter("Src", {}, 0.3f);
    params[6] = Testing::FakeParameter("Dst", {}, 0.1f);
    Build(R"(<data_dispatcher title="F" param="5" forward_to="6" dest_offset="3"/>)");
    Find<DataDispatcher>("F")->OnParamChanged(5);
    Find<DataDispatcher>("F")->OnParamChanged(6);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"value 6 0.300000"}));
}

TEST_F(DataDispatcherTest, CreationFailures)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(<data_dispatcher title="X" param="1"/>)", "No parameter attribute for node data_dispatcher"},
        {R"(<data_dispatcher title="X" param="1"><other/></data_dispatcher>)", "[DATA DISPATCHER] Unknown node other"},
        {R"(<data_dispatcher title="X" param="1"><data_block/></data_dispatcher>)",
         "No parameter attribute for node data_block"},
        {R"(<data_dispatcher title="X" param="1"><data_block skip="-2"/></data_dispatcher>)",
         "skip must not be negative"},
        {R"(<data_dispatcher title="X" param="1"><data_block forward_to="2" block_size="0"/></data_dispatcher>)",
         "block_size must be positive"},
        {R"(<data_dispatcher title="X" param="1"><data_block forward_to="2" check_value="256"/></data_dispatcher>)",
         "attribute check_value too big: 256 (max 255)"},
        {R"(<data_dispatcher title="X" param="1" forward_to="2" build_data_when_children_changed=""/>)",
         "Attribute empty for node data_dispatcher"},
        // Plain decimals: neither a leading number nor an expression nor a constant's name.
        {R"(<data_dispatcher title="X" param="1" forward_to="2" dest_offset="1px"/>)",
         "attribute \"dest_offset\" of <data_dispatcher>: \"1px\" is not a number"},
        {R"(<data_dispatcher title="X" param="1" forward_to="2" if_dest_equals="1+1"/>)",
         "attribute \"if_dest_equals\" of <data_dispatcher>: \"1+1\" is not a number"},
        {R"(<data_dispatcher title="X" param="1" forward_to="2" dest_offset="PW"/>)", "\"PW\" is not a number"},
    };
    for (const auto& [xml, expected] : cases)
    {
        SCOPED_TRACE(xml);
        const std::string text = ThrownText([&, &xml = xml] { Build(xml); });
        EXPECT_NE(text.find(expected), std::string::npos) << text;
    }
    // The refusals name the action's own source.
    EXPECT_EQ(ThrownLocation([&] { Build(R"(<data_dispatcher title="X" param="1"><other/></data_dispatcher>)"); }),
              "jucevelmoralib/src/actions/DataDispatcher");
}

// ---- Mouse forwarding ----

namespace {

class MouseRecorder : public SmartComponent
{
public:
    MouseRecorder(std::vector<std::string>& ioLog, const std::string& inName) : SmartComponent(inName), mLog(ioLog) {}
    void mouseDown(const juce::MouseEvent&) override { Note("down"); }
    void mouseUp(const juce::MouseEvent&) override { Note("up"); }
    void mouseDrag(const juce::MouseEvent&) override { Note("drag"); }

private:
    void Note(const std::string& inWhat) { mLog.push_back(getName().toStdString() + ":" + inWhat); }
    std::vector<std::string>& mLog;
};

juce::MouseEvent EventOn(juce::Component& ioComponent, juce::ModifierKeys inMods)
{
    const juce::Point<float> at{5.0f, 5.0f};
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, inMods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &ioComponent, &ioComponent,
                            juce::Time(), at, juce::Time(), 1, false);
}

class MouseDispatcherTest : public Testing::DispatchFixture
{
protected:
    MouseDispatcherTest()
    {
        for (const char* name : {"Mask", "R1", "L1", "L2"})
        {
            auto& component = *mouse.emplace_back(std::make_unique<MouseRecorder>(log, name));
            parent.addAndMakeVisible(component);
            builder.GetShared().GetComponents()[name] = &component;
        }
        mask = mouse.front().get();
        mask->SetClickOnMouseDown(true);
    }
    ~MouseDispatcherTest() override { parent.removeAllChildren(); }

    juce::Component parent;
    std::vector<std::unique_ptr<MouseRecorder>> mouse;
    MouseRecorder* mask = nullptr;
};

} // namespace

TEST_F(MouseDispatcherTest, PopupClicksReachRightTargetsFirstThenLeftOnes)
{
    Build(R"(<mouse_dispatcher title="M" mask-name="Mask">
               <smartcomponent title="L1" event_type="left"/><smartcomponent title="R1" event_type="right_click"/>
               <smartcomponent title="L2" event_type=""/></mouse_dispatcher>)");
    using Mods = juce::ModifierKeys;
    auto* dispatcher = Find<MouseDispatcher>("M");
    ASSERT_NE(dispatcher, nullptr);
    dispatcher->onSmartComponentClicked(mask, EventOn(*mask, Mods(Mods::leftButtonModifier | Mods::ctrlModifier)));
    EXPECT_EQ(Take(), (std::vector<std::string>{"R1:down", "L1:down", "L2:down"}));
    dispatcher->onSmartComponentMouseUp(mask, EventOn(*mask, Mods(Mods::rightButtonModifier)));
    EXPECT_EQ(Take(), (std::vector<std::string>{"R1:up"}));
    dispatcher->onSmartComponentMouseDrag(mask, EventOn(*mask, Mods(Mods::leftButtonModifier)));
    EXPECT_EQ(Take(), (std::vector<std::string>{"L1:drag", "L2:drag"}));
    // The mask is raised again after every target.
    EXPECT_EQ(parent.getChildComponent(parent.getNumChildComponents() - 1), mask);
}

TEST_F(MouseDispatcherTest, DeletedMaskMakesItInert)
{
    Build(
        R"(<mouse_dispatcher title="M" mask-name="Mask"><smartcomponent title="L1" event_type="left"/></mouse_dispatcher>)");
    auto* dispatcher = Find<MouseDispatcher>("M");
    builder.GetShared().GetComponents().erase("Mask");
    mouse.erase(mouse.begin());
    EXPECT_TRUE(dispatcher->IsInert());
}

// Each refusal with its text and the place it names: the action's source, or the step that refused.
TEST_F(MouseDispatcherTest, CreationFailures)
{
    const std::string dispatcherSource = "jucevelmoralib/src/actions/MouseDispatcher";
    const std::string listenerSource = "jucevelmoralib/src/actions/MultiComponentListener";
    struct Case
    {
        std::string mXml;
        std::string mText;
        std::string mLocation;
    };
    const std::vector<Case> cases = {
        {R"(<mouse_dispatcher title="M"/>)", "Attribute (mask-name) required not defined", dispatcherSource},
        {R"(<mouse_dispatcher title="M" mask-name="Ghost"/>)", "Maskcomponent Ghost not found for MouseDispatcher M",
         "Create"},
        {R"(<mouse_dispatcher title="M" mask-name="Mask"><other/></mouse_dispatcher>)",
         "[MOUSE DISPATCHER] Unknown node other", "GetDispatcherTargets"},
        {R"(<mouse_dispatcher title="M" mask-name="Mask"><smartcomponent title="Ghost" event_type="x"/></mouse_dispatcher>)",
         "The MouseDispatcher target component Ghost has not been found.", dispatcherSource},
        {R"(<mouse_dispatcher title="M" mask-name="Mask"><smartcomponent event_type="x"/></mouse_dispatcher>)",
         "Attribute (title) required not defined", dispatcherSource},
        {R"(<mouse_dispatcher title="M" mask-name="Mask"><smartcomponent title="L1"/></mouse_dispatcher>)",
         "Attribute (event_type) required not defined", dispatcherSource},
        {R"(<multicomponentlistener title="W"><smartcomponent/></multicomponentlistener>)",
         "Attribute (title) required not defined", listenerSource},
        {R"(<multicomponentlistener title="W"><x/></multicomponentlistener>)",
         "[MultiComponentListener] Unknown node x", "Create"},
        {R"(<multicomponentlistener title="W"><smartcomponent title="Ghost"/></multicomponentlistener>)",
         "The component Ghost has not been found.", listenerSource},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.mXml);
        const std::string text = ThrownText([&] { Build(entry.mXml); });
        EXPECT_NE(text.find(entry.mText), std::string::npos) << text;
        EXPECT_EQ(ThrownLocation([&] { Build(entry.mXml); }), entry.mLocation);
    }
}

// ---- First visible ----

TEST_F(MouseDispatcherTest, FirstVisiblePanelIsSignalled)
{
    for (auto& component : mouse)
        component->setVisible(false);
    mouse[2]->setVisible(true);
    Build(R"(<multicomponentlistener title="V"><smartcomponent title="R1"/><smartcomponent title="L1"/>
               <smartcomponent title="L2"/></multicomponentlistener>)");
    auto* listener = Find<MultiComponentListener>("V");
    ASSERT_NE(listener, nullptr);
    std::vector<int> emitted;
    Testing::SignalOf<void(int)>(*listener, "sendfirstvisible")
        ->connect([&](int inIndex) { emitted.push_back(inIndex); });
    mouse[1]->setVisible(true);
    mouse[1]->setVisible(false);
    mouse[2]->setVisible(false);
    EXPECT_EQ(emitted, (std::vector<int>{0, 1}));

    // One watched component gone: the listener stops.
    builder.GetShared().GetComponents().erase("L2");
    mouse.pop_back();
    EXPECT_EQ(listener->GetWatchedCount(), 0u);
    mouse[1]->setVisible(true);
    EXPECT_EQ(emitted.size(), 2u);

    const std::string text = ThrownText(
        [&]
        { Build(R"(<multicomponentlistener title="W"><smartcomponent title="Ghost"/></multicomponentlistener>)"); });
    EXPECT_EQ(text, "The component Ghost has not been found.");
    EXPECT_NE(ThrownText([&] { Build(R"(<multicomponentlistener title="W"><x/></multicomponentlistener>)"); })
                  .find("[MultiComponentListener] Unknown node x"),
              std::string::npos);
}

// Each copy of the node names its components through its own aliases; the description's constants
// are left as they were for what follows.
TEST_F(MouseDispatcherTest, CopiesOfTheNodeKeepTheirAliasesToThemselves)
{
    auto& constants = builder.GetShared().GetStringConstants();
    constants["PANEL"] = "R1";
    Build(R"(<multicomponentlistener title="V">
               <replace from="0" to="0"><item src="PANEL" dest="L1"/><item src="PANEL" dest="L2"/></replace>
               <smartcomponent title="${PANEL}"/></multicomponentlistener>)");
    auto* listener = Find<MultiComponentListener>("V");
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->GetWatchedCount(), 2u);
    EXPECT_EQ(constants["PANEL"], "R1");
}
