#include "jucevelmoralib/src/tools/Tutorials/TutoEditorController.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoZoneSelection.h"

#include "basictools/testing/FailingReads.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/xml_print.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace Velmora;
using namespace Velmora::Tutorials;

namespace {

class TutoWriterTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& inText, const std::string& inName = "01_T.xml")
    {
        const auto path = (folder / inName).string();
        std::ofstream(path, std::ios::binary) << inText;
        return path;
    }
    std::string Saved() const { return ReadFileToString(path); }
    void LoadText(const std::string& inText)
    {
        path = Write(inText);
        controller.LoadTutoFromPath(path);
        ASSERT_TRUE(controller.IsLoaded());
    }

    Testing::TempFolder folder{"tutowriter"};
    TutoEditorController controller;
    std::string path;
};

TutoZone Zone(juce::Rectangle<int> inScaled, std::string inId = "", std::string inParent = "")
{
    TutoZone zone;
    zone.mScaledRect = inScaled;
    zone.mRect = inScaled;
    zone.mId = std::move(inId);
    zone.mParent = std::move(inParent);
    return zone;
}

} // namespace

TEST_F(TutoWriterTest, SaveRewritesTheModelAndKeepsWhatItDoesNotModel)
{
    LoadText("<?xml version=\"1.0\"?>\n<!-- note -->\n<rootnode>\n"
             "<screen focus=\"f1;;f2\" cond=\"next\" title=\"T\" text=\"First\" preset=\"p.vstpreset\">"
             "<tooltip id=\"1\" text=\"tip\"/>"
             "<signal dest=\"Zeta\" slot=\"SwitchOff\" value=\"0.5\" extra=\"e\"/>"
             "<signal dest=\"Alpha\" slot=\"SwitchOn\"/>"
             "<signal dest=\"Other\" slot=\"Custom\" value=\"2\"/>"
             "<body text=\"b\" style=\"unknown\"/>"
             "<body path=\"img.png\" style=\"image\" align=\"left\"/>"
             "<zone x=\"1\" y=\"2\" w=\"3\" h=\"4\" id=\"2\" hide=\"1\"/>"
             "<zone x=\"5\" id=\"broken\"/>"
             "</screen>\n"
             "<screen components=\"a;;b\" listeners=\"\" title=\"Two\" text=\"t\"/>\n"
             "<screen components=\"\" cond=\"\" title=\"Three\"/>\n"
             "</rootnode>\n");
    ASSERT_EQ(controller.GetSteps().size(), 3u);
    ASSERT_TRUE(controller.WriteTutoFile());
    EXPECT_EQ(Saved(), "<rootnode>\n"
                       "\t<screen cond=\"next\" title=\"T\" preset=\"p.vstpreset\" listeners=\"f1;f2\">\n"
                       "\t\t<tooltip id=\"1\" text=\"tip\"/>\n"
                       "\t\t<signal dest=\"Other\" slot=\"Custom\" value=\"2\"/>\n"
                       "\t\t<body text=\"b\" style=\"unknown\"/>\n"
                       "\t\t<zone x=\"5\" id=\"broken\"/>\n"
                       "\t\t<signal dest=\"Alpha\" slot=\"SwitchOn\" value=\"1\"/>\n"
                       "\t\t<signal dest=\"Zeta\" slot=\"SwitchOff\" value=\"0.5\" extra=\"e\"/>\n"
                       "\t\t<body text=\"First\" style=\"body\"/>\n"
                       "\t\t<body path=\"img.png\" style=\"image\" align=\"left\"/>\n"
                       "\t\t<zone x=\"1\" y=\"2\" w=\"3\" h=\"4\" id=\"2\" hide=\"1\"/>\n"
                       "\t</screen>\n"
                       "\t<screen components=\"a;b\" listeners=\"\" title=\"Two\">\n"
                       "\t\t<body text=\"t\" style=\"body\"/>\n"
                       "\t</screen>\n"
                       "\t<screen components=\"\" cond=\"\" title=\"Three\"/>\n"
                       "</rootnode>\n");

    // What was written reads back as the same model.
    const auto before = controller.GetSteps();
    controller.LoadTutoFromPath(path);
    ASSERT_EQ(controller.GetSteps().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
    {
        const auto& step = controller.GetSteps()[i];
        EXPECT_EQ(step.mListeners, (i == 0 ? std::vector<std::string>{"f1", "f2"} : before[i].mListeners)) << i;
        EXPECT_EQ(step.mSignals, before[i].mSignals) << i;
        EXPECT_EQ(step.mBodyItems, before[i].mBodyItems) << i;
        ASSERT_EQ(step.mZones.size(), before[i].mZones.size()) << i;
        for (size_t z = 0; z < step.mZones.size(); ++z)
            EXPECT_EQ(step.mZones[z].mRect, before[i].mZones[z].mRect);
    }
}

// Only the first of a repeated attribute counts; the later ones must not take its place in the file.
TEST_F(TutoWriterTest, ARepeatedAttributeCountsOnceAndTheSavedFileReadsBackAsTheSameSteps)
{
    struct Case
    {
        const char* screen;
        std::vector<std::string> components;
        std::vector<std::string> listeners;
        std::vector<TutoEditor::BodyItem> body;
    };
    const int32_t bodyStyle = static_cast<int32_t>(TutoTextKind::Body);
    const Case cases[] = {
        {R"(<screen cond="next" title="A" text="first" x="1" text="second"/>)", {}, {}, {{"first", bodyStyle}}},
        {R"(<screen title="A" focus="x" focus="y"/>)", {"x"}, {}, {}},
        {R"(<screen cond="next" focus="x" focus="y" text="t"/>)", {}, {"x"}, {{"t", bodyStyle}}},
    };
    for (const auto& entry : cases)
    {
        LoadText(std::string("<rootnode>") + entry.screen + "</rootnode>");
        for (const bool reread : {false, true})
        {
            ASSERT_EQ(controller.GetSteps().size(), 1u) << entry.screen;
            const auto& step = controller.GetSteps().front();
            EXPECT_EQ(step.mComponents, entry.components) << entry.screen << (reread ? " (reread)" : "");
            EXPECT_EQ(step.mListeners, entry.listeners) << entry.screen << (reread ? " (reread)" : "");
            EXPECT_EQ(step.mBodyItems, entry.body) << entry.screen << (reread ? " (reread)" : "");
            ASSERT_TRUE(controller.WriteTutoFile());
            controller.LoadTutoFromPath(path);
        }
        const auto saved = Saved();
        EXPECT_EQ(saved.find("second"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("focus"), std::string::npos) << saved;
    }
}

TEST(TutoStepWriter, NameListsGoIntoTheirAttributes)
{
    struct Case
    {
        const char* screen;
        std::vector<std::string> components;
        std::vector<std::string> listeners;
        const char* expected;
    };
    const Case cases[] = {
        {R"(<screen title="A" text="t"/>)", {"c1", "", "c2"}, {}, R"(<screen title="A" components="c1;c2" text="t"/>)"},
        {R"(<screen title="A" cond="next"/>)", {}, {"l"}, R"(<screen title="A" cond="next" listeners="l"/>)"},
        {R"(<screen components="x;y" title="A"/>)", {""}, {""}, R"(<screen components="" title="A"/>)"},
        {R"(<screen focus="x" title="A" focus="y"/>)", {}, {}, R"(<screen title="A"/>)"},
        {R"(<screen listeners="old" components="old"/>)",
         {"n"},
         {"", "m", ""},
         R"(<screen listeners="m" components="n"/>)"},
    };
    for (const auto& entry : cases)
    {
        auto holder = xml_tools::ParseString(entry.screen);
        TutoEditor::StepController step;
        step.mScreenNode = holder.GetFirstElement();
        step.mComponents = entry.components;
        step.mListeners = entry.listeners;
        step.WriteComponentsAndListeners(holder.GetDocument(), 1.0f);
        EXPECT_EQ(xml_tools::PrintNode(*step.mScreenNode, xml_tools::kPrintNoIndenting), entry.expected)
            << entry.screen;
    }
}

TEST_F(TutoWriterTest, ZonesAreWrittenInDesignUnitsAtTheSelectionScale)
{
    LoadText(R"(<rootnode><screen cond="next" title="A"><zone x="0" y="0" w="1" h="1"/></screen></rootnode>)");
    JuceVelmoraLib::VelmoraContext context;
    context.mUIScale = 2.0f;
    TutoZoneSelection selection("Zones");
    selection.SetContext(&context);
    DeclarativeUI::SmartComponent parent("Panel");
    auto withComponent = Zone({7, 9, 3, 3}, "");
    withComponent.mParentComponent = &parent;
    withComponent.mOffsetY = -4;
    selection.SetZones({Zone({21, 40, 99, 10}, "3"), Zone({-21, 41, 1, 0}, "", "Named"), withComponent});
    controller.SetZoneSelection(&selection);
    ASSERT_TRUE(controller.WriteTutoFile());
    controller.SetZoneSelection(nullptr);
    const auto saved = Saved();
    EXPECT_NE(saved.find(R"(<zone x="10" y="20" w="49" h="5" id="3"/>)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"(<zone x="-10" y="20" w="0" h="0" id="" parent="Named" offset-y="0"/>)"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find(R"(<zone x="3" y="4" w="1" h="1" id="" parent="Panel" offset-y="-4"/>)"), std::string::npos)
        << saved;
    EXPECT_EQ(saved.find("w=\"1\" h=\"1\"/>"), std::string::npos) << "the file's zone is replaced by the step's";
}

TEST_F(TutoWriterTest, ValuesAreEscapedAndQuotedSafely)
{
    LoadText(
        "<rootnode><screen cond=\"next\" title='say \"hi\"' text=\"a&#10;&amp;b \xC3\xA9 &lt;x&gt;\"/></rootnode>");
    ASSERT_TRUE(controller.WriteTutoFile());
    const auto saved = Saved();
    EXPECT_NE(saved.find(R"(title='say "hi"')"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"(<body text="a&#10;&amp;b &#xe9; &lt;x&gt;" style="body"/>)"), std::string::npos) << saved;
}

TEST_F(TutoWriterTest, UnknownSlotsAndStylesAreLoggedAndLeftOut)
{
    LoadText(
        R"(<rootnode><screen cond="next" title="A"><signal dest="Keep" slot="SwitchOn"/><signal dest="Gone" slot="SwitchOff"/>)"
        R"(<body text="x" style="header"/><body text="y" style="tips"/></screen></rootnode>)");
    controller.SetSignalSlot("Gone", 7);
    controller.SetBodyItemStyle(1, 42);
    Testing::LogCapture log;
    ASSERT_TRUE(controller.WriteTutoFile());
    EXPECT_TRUE(log.Contains("[StepController::WriteComponentsAndListeners] Slot not found : 7"));
    EXPECT_TRUE(log.Contains("[StepController::WriteComponentsAndListeners] Style not found : 42"));
    const auto saved = Saved();
    EXPECT_NE(saved.find(R"(<signal dest="Keep" slot="SwitchOn" value="1"/>)"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Gone"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"(<body text="x" style="header"/>)"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("\"y\""), std::string::npos) << saved;
}

TEST_F(TutoWriterTest, NothingIsWrittenWithoutAFileOrWhenThePrintFails)
{
    EXPECT_FALSE(controller.WriteTutoFile()) << "nothing loaded";
    LoadText(R"(<rootnode><screen cond="next" title="A"/></rootnode>)");
    std::filesystem::remove(path);
    EXPECT_FALSE(controller.WriteTutoFile());
    EXPECT_FALSE(std::filesystem::exists(path)) << "the writer never creates a tutorial";

    // Text that is not UTF-8 cannot be printed: the file stays as it was.
    const std::string original = R"(<rootnode><screen cond="next" title="A"/></rootnode>)";
    LoadText(original);
    controller.SetCurrentStepTitle("A");
    controller.AddBodyItem();
    controller.SetBodyItemText(0, "bad \xFF byte");
    Testing::LogCapture log;
    EXPECT_FALSE(controller.WriteTutoFile());
    EXPECT_EQ(Saved(), original);
    EXPECT_TRUE(log.Contains("[WriteTutoFile] Could not write the tutorial "));
}

// A read that fails for a moment leaves an empty document, which a save would print over the
// tutorial: it is refused, and the next load finds every step.
TEST_F(TutoWriterTest, ATutorialWhoseReadFailedIsNotWrittenOver)
{
    const std::string original = R"(<rootnode><screen cond="next" title="A"/><screen title="B"/></rootnode>)";
    path = Write(original);
    Testing::LogCapture log;
    {
        Testing::FailingReads failing(path);
        controller.LoadTutoFromPath(path);
    }
    EXPECT_TRUE(controller.GetSteps().empty());
    EXPECT_TRUE(log.Contains("[LoadTutoFromPath] Could not read the tutorial " + path + "; it is left as it is"));
    EXPECT_FALSE(controller.WriteTutoFile());
    EXPECT_TRUE(log.Contains("[WriteTutoFile] Not saved: the tutorial " + path + " could not be read"));
    EXPECT_EQ(Saved(), original);

    controller.LoadTutoFromPath(path);
    EXPECT_EQ(controller.GetSteps().size(), 2u);
    EXPECT_TRUE(controller.WriteTutoFile());
}

// A title typed for a step whose screen has none is saved; an empty title adds nothing.
TEST_F(TutoWriterTest, ATitleGivenToAStepWithoutOneIsSaved)
{
    LoadText(R"(<rootnode><screen cond="next" components="a"/><screen cond="next"/></rootnode>)");
    ASSERT_EQ(controller.GetSteps().size(), 2u);
    EXPECT_TRUE(controller.SetCurrentStepTitle(""));
    controller.SelectStep(1);
    EXPECT_TRUE(controller.SetCurrentStepTitle("Second & last"));
    ASSERT_TRUE(controller.WriteTutoFile());
    EXPECT_EQ(Saved(), "<rootnode>\n"
                       "\t<screen cond=\"next\" components=\"a\"/>\n"
                       "\t<screen cond=\"next\" title=\"Second &amp; last\"/>\n"
                       "</rootnode>\n");
    controller.LoadTutoFromPath(path);
    ASSERT_EQ(controller.GetSteps().size(), 2u);
    EXPECT_EQ(controller.GetSteps()[1].mTitle, "Second & last");
}

// A file that does not parse leaves an empty document too: saving it would empty the file the author
// still has to mend by hand.
TEST_F(TutoWriterTest, ATutorialThatDoesNotParseIsNotWrittenOver)
{
    const std::string original = R"(<rootnode><screen cond="next" title="A"/><screen title="B"></rootnode>)";
    path = Write(original);
    Testing::LogCapture log;
    controller.LoadTutoFromPath(path);
    EXPECT_TRUE(log.Contains("[LoadTutoFromPath] Failed to load tutorial" + path + " : "));
    EXPECT_TRUE(controller.GetSteps().empty());
    EXPECT_FALSE(controller.WriteTutoFile());
    EXPECT_TRUE(log.Contains("[WriteTutoFile] Not saved: the tutorial " + path + " could not be read"));
    EXPECT_EQ(Saved(), original);

    const std::string mended = R"(<rootnode><screen cond="next" title="A"/><screen title="B"/></rootnode>)";
    Write(mended);
    controller.LoadTutoFromPath(path);
    EXPECT_EQ(controller.GetSteps().size(), 2u);
    EXPECT_TRUE(controller.WriteTutoFile());
    EXPECT_NE(Saved().find("title=\"B\""), std::string::npos);
}

TEST(TutoMigration, RewritesOnlyTheEmptyZoneElementsOfParentedZones)
{
    DeclarativeUI::SmartComponent panel("Main \"Panel\"");
    auto parented = [&](juce::Rectangle<int> inRect, std::string inId)
    {
        TutoZone zone = Zone(inRect, std::move(inId));
        zone.mParentComponent = &panel;
        zone.mOffsetY = -5;
        return zone;
    };
    const std::string rewritten =
        R"(<zone x="10" y="20" w="30" h="40" id="a&amp;b" parent="Main &quot;Panel&quot;" offset-y="-5" />)";
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<TutoZone> zones;
        std::string expected;
    };
    const Case cases[] = {
        {"empty element",
         "<s><zone x=\"1\" y=\"2\" w=\"3\" h=\"4\"/></s>",
         {parented({10, 20, 30, 40}, "a&b")},
         "<s>" + rewritten + "</s>"},
        {"named parent stays byte for byte",
         "<s><zone  x=\"1\"  parent=\"P\"/><zone x=\"2\"/></s>",
         {Zone({1, 1, 1, 1}, "", "P"), parented({10, 20, 30, 40}, "a&b")},
         "<s><zone  x=\"1\"  parent=\"P\"/>" + rewritten + "</s>"},
        {"more zones than elements",
         "<zone x=\"1\"/>",
         {parented({10, 20, 30, 40}, "a&b"), parented({1, 1, 1, 1}, "")},
         rewritten},
        {"not an empty element",
         "<zone x=\"1\"><t/></zone><zone x=\"2\"/>",
         {parented({10, 20, 30, 40}, "a&b")},
         "<zone x=\"1\"><t/></zone><zone x=\"2\"/>"},
        {"unclosed at the end", "<zone x=\"1\" /", {parented({10, 20, 30, 40}, "a&b")}, "<zone x=\"1\" /"},
        {"a quoted >", "<zone id=\"a>b\"/>", {parented({10, 20, 30, 40}, "a&b")}, rewritten},
    };
    for (const auto& entry : cases)
    {
        std::string text = entry.text;
        TutoEditorController::MigrateZonesInText(text, 0, entry.zones);
        EXPECT_EQ(text, entry.expected) << entry.name;
    }
    std::string text = "<zone x=\"1\"/><zone x=\"2\"/>";
    TutoEditorController::MigrateZonesInText(text, 5, {parented({10, 20, 30, 40}, "a&b")});
    EXPECT_EQ(text, "<zone x=\"1\"/>" + rewritten) << "the search starts at the position given";
    std::string beyond = "<zone/>";
    TutoEditorController::MigrateZonesInText(beyond, 100, {parented({1, 1, 1, 1}, "")});
    EXPECT_EQ(beyond, "<zone/>");
}

TEST(TutoDateStamp, FormatsLocalTimeWithEnglishMonthNames)
{
    struct Case
    {
        int year, month, day, hour, minute, second;
        const char* expected;
    };
    const Case cases[] = {{2021, 3, 7, 14, 5, 9, "07-March_14-05-09"}, {2026, 12, 31, 0, 0, 0, "31-December_00-00-00"}};
    for (const auto& entry : cases)
    {
        std::tm local{};
        local.tm_year = entry.year - 1900;
        local.tm_mon = entry.month - 1;
        local.tm_mday = entry.day;
        local.tm_hour = entry.hour;
        local.tm_min = entry.minute;
        local.tm_sec = entry.second;
        local.tm_isdst = -1;
        EXPECT_EQ(TutoEditorController::MakeDateStamp(std::mktime(&local)), entry.expected);
    }
    TutoEditorController controller;
    controller.SetClock([] { return std::time_t{0}; });
    EXPECT_EQ(controller.MakeDateStamp(), TutoEditorController::MakeDateStamp(0));
}

TEST_F(TutoWriterTest, ZonesGetTheLandmarkUnderThemOrTheirNamedParent)
{
    DeclarativeUI::SmartComponent root("root");
    root.setBounds(0, 0, 400, 300);
    DeclarativeUI::SShared shared(&root, 0);
    std::map<std::string, DeclarativeUI::SmartComponent*> parts;
    const std::pair<const char*, juce::Rectangle<int>> layout[] = {{"Toolbar_Container", {0, 0, 400, 40}},
                                                                   {"Main Viewport", {0, 40, 400, 220}},
                                                                   {"Toolbar_bottom_BG", {0, 260, 400, 40}},
                                                                   {"Named", {50, 100, 10, 10}}};
    for (const auto& [name, bounds] : layout)
    {
        auto partOwned = std::make_unique<DeclarativeUI::SmartComponent>(name);
        auto* part = partOwned.get();
        part->setBounds(bounds);
        root.addChildComponent(part);
        root.AddSmartChild(std::move(partOwned));
        parts[name] = part;
        if (std::string_view(name) != "Named")
            shared.GetComponents()[name] = part;
    }
    LoadText(R"(<rootnode><screen cond="next" title="A"/></rootnode>)");
    TutoZoneSelection selection("Zones");
    controller.SetZoneSelection(&selection);
    controller.SetShared(&shared);
    struct Case
    {
        TutoZone zone;
        const char* parent;
        int32_t offset;
    };
    // Offsets from the parent's top in the root, where the overlay places the zone again.
    const Case cases[] = {
        {Zone({0, 10, 5, 5}), "Toolbar_Container", 10},
        {Zone({0, 30, 5, 40}), "Main Viewport", 30 - 40},
        {Zone({0, 255, 5, 40}), "Toolbar_bottom_BG", 255 - 260},
        {Zone({0, 150, 5, 5}, "", "Named"), "Named", 150 - 100},
        {Zone({0, 150, 5, 5}, "", "Missing"), nullptr, 0},
    };
    std::vector<TutoZone> zones;
    for (const auto& entry : cases)
        zones.push_back(entry.zone);
    selection.SetZones(zones);
    controller.ResolveZoneParents();
    const auto& resolved = controller.GetSteps().at(0).mZones;
    ASSERT_EQ(resolved.size(), std::size(cases)) << "the working copy is stored into the step";
    for (size_t i = 0; i < resolved.size(); ++i)
    {
        EXPECT_EQ(resolved[i].mParentComponent, cases[i].parent != nullptr ? parts[cases[i].parent] : nullptr) << i;
        EXPECT_EQ(resolved[i].mOffsetY, cases[i].offset) << i;
    }
    controller.SetZoneSelection(nullptr);
    controller.SetShared(nullptr);
}
