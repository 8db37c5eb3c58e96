#include "jucevelmoralib/src/tools/Tutorials/TutorialReader.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Velmora;
using namespace Velmora::Tutorials;

namespace {

// Tutorial files in a temporary folder, read with a context that knows the parameters "cutoff" (7)
// and "res" (8).
class TutorialReader : public ::testing::Test
{
protected:
    TutorialReader()
        : mShared(nullptr, 0, nullptr,
                  [](std::string_view, std::string_view inName, bool&) {
                      return inName == "cutoff" ? 7u : inName == "res" ? 8u : DeclarativeUI::SShared::kUnknownParamId;
                  })
    {
        mShared.mStrictParamNames = true;
        std::filesystem::create_directories(mPresets / "Synth");
        std::ofstream(mPresets / "Synth" / "Lead.pref") << "x";
    }

    void Write(const std::string& inName, const std::string& inText)
    {
        std::ofstream(mFolder / (inName + ".xml")) << inText;
    }

    void Read()
    {
        mTutorials.clear();
        auto files = ListTutorialFiles(mFolder.Path().string());
        GetTutosAndParams(files, mTutorials, mHasCategories, mParams, mNews, mShared, mPresets.string());
    }

    const Tutorial* Find(const std::string& inName) const
    {
        for (const auto& tutorial : mTutorials)
            if (tutorial.mName == inName)
                return &tutorial;
        return nullptr;
    }

    Testing::TempFolder mFolder{"tutorials"};
    Testing::TempFolder mPresetRoot{"tutopresets"};
    std::filesystem::path mPresets = mPresetRoot.Path();
    DeclarativeUI::SShared mShared;
    std::vector<Tutorial> mTutorials;
    std::vector<uint32_t> mParams;
    std::string mNews;
    bool mHasCategories = true;
};

constexpr const char* kOneStep = R"(<rootnode><screen cond="next" title="Hello"/></rootnode>)";

} // namespace

TEST_F(TutorialReader, CategoriesCarryOverInNameOrder)
{
    Write("01_A", R"(<rootnode><category title="Synth"/><screen cond="next"/></rootnode>)");
    Write("02_B", kOneStep);
    Write("00_C", kOneStep);
    Testing::LogCapture log;
    Read();
    ASSERT_EQ(mTutorials.size(), 3u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"00_C", "Main Panel"}, {"01_A", "Synth"}, {"02_B", "Synth"}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(mTutorials[i].mName, expected[i].first);
        EXPECT_EQ(mTutorials[i].mCategory, expected[i].second);
        EXPECT_EQ(mTutorials[i].mPath, (mFolder / (expected[i].first + ".xml")).string());
    }
    EXPECT_TRUE(mHasCategories);
}

TEST_F(TutorialReader, EmptyFolderAndFilesWithoutRootGiveNothing)
{
    Testing::LogCapture log;
    Read();
    EXPECT_TRUE(mTutorials.empty());
    EXPECT_FALSE(mHasCategories);
    Write("01_Empty", "");
    Write("02_Other", "<other/>");
    Read();
    EXPECT_TRUE(mTutorials.empty());
    EXPECT_FALSE(log.Contains("Tutorials -"));
}

TEST_F(TutorialReader, SetSetScreenDropsThatFileOnly)
{
    Write("01_Bad", R"(<rootnode><set/><set/><screen cond="next"/></rootnode>)");
    Write("02_Good", kOneStep);
    Testing::LogCapture log;
    Read();
    ASSERT_EQ(mTutorials.size(), 1u);
    EXPECT_EQ(mTutorials[0].mName, "02_Good");
    EXPECT_TRUE(log.Contains("[GetTutosAndParams] Tutorials - The node 'Set' isn't followed by a node 'Screen'01_Bad"));
}

TEST_F(TutorialReader, SetValuesAndSignalsBelongToTheNextShownScreen)
{
    Write("01_T", R"(<rootnode>
        <set>
          <multiple_params param="cutoff" title="SetToMapped:0.5"/>
          <multiple_params param="res" title="SetTo: 0.25xyz"/>
          <multiple_params param="cutoff" title="0.5"/>
          <signal dest="Osc" slot="Select" value="7|9"/>
        </set>
        <screen cond="next" skip="1"/>
        <screen cond="next" title="Two" text="Plain ${X}">
          <signal dest="Env" slot="Open"/>
          <body style="header" text="Head"/>
          <body style="image" path="bitmap/tutorials/a.png"/>
          <body style="tips" text="hidden" hide="1"/>
        </screen>
        <set/>
      </rootnode>)");
    Read();
    ASSERT_EQ(mTutorials.size(), 1u);
    const auto& actions = mTutorials[0].mActions;
    ASSERT_EQ(actions.size(), 2u);
    const std::vector<TutoParamValue> values = {{7, 0.5f, true}, {8, 0.25f, false}};
    EXPECT_EQ(actions[0].mParamValues, values);
    const std::vector<TutoPreSignal> signals = {{"Osc", "Select", "7|9"}, {"Env", "Open", ""}};
    EXPECT_EQ(actions[0].mPreSignals, signals);
    EXPECT_EQ(mParams, (std::vector<uint32_t>{7, 8, 7}));
    const std::vector<TutoText> texts = {{TutoTextKind::Title, "Two"},
                                         {TutoTextKind::Body, "Plain ${X}"},
                                         {TutoTextKind::Header, "Head"},
                                         {TutoTextKind::Image, "bitmap/tutorials/a.png"}};
    EXPECT_EQ(actions[0].mScreen.mTexts, texts);
    EXPECT_EQ(actions[0].mScreen.mCondition, TutoCondition::Next);
    // The trailing set leaves a default step.
    EXPECT_EQ(actions[1].mScreen.mCondition, TutoCondition::None);
    EXPECT_TRUE(actions[1].mScreen.mTexts.empty());
}

// Text written between the elements is no element: it neither breaks a set from its screen nor adds a step.
TEST_F(TutorialReader, TextBetweenElementsIsNoStep)
{
    Write("01_T", R"(<rootnode>stray<set><multiple_params param="cutoff" title="SetTo:1"/></set>words
        <screen cond="next" title="One"/>more text</rootnode>)");
    Testing::LogCapture log;
    Read();
    ASSERT_EQ(mTutorials.size(), 1u);
    ASSERT_EQ(mTutorials[0].mActions.size(), 1u);
    EXPECT_EQ(mTutorials[0].mActions[0].mScreen.mTitle, "One");
    EXPECT_EQ(mTutorials[0].mActions[0].mParamValues, (std::vector<TutoParamValue>{{7, 1.0f, false}}));
    EXPECT_FALSE(log.Contains("Tutorials -"));
}

TEST_F(TutorialReader, ParamTitles)
{
    struct Case
    {
        const char* title;
        bool hasValue;
        float value;
        bool mapped;
    };
    const Case cases[] = {{"SetToMapped:0.5", true, 0.5f, true},
                          {"SetTo:0.25", true, 0.25f, false},
                          {"SetToMapped:-1.5e1x", true, -15.0f, true},
                          {"Any:abc", true, 0.0f, false},
                          {"0.5", false, 0.0f, false},
                          {"SetToMapped", false, 0.0f, false},
                          {"SetTo: +.5", true, 0.5f, false},
                          {"SetTo:1e-60", true, 0.0f, false}};
    for (const auto& entry : cases)
    {
        float value = 0.0f;
        bool mapped = false;
        EXPECT_EQ(ParseParamTitle(entry.title, value, mapped), entry.hasValue) << entry.title;
        if (entry.hasValue)
        {
            EXPECT_FLOAT_EQ(value, entry.value) << entry.title;
            EXPECT_EQ(mapped, entry.mapped) << entry.title;
        }
    }
    EXPECT_EQ(LeadingDecimal("  -12px"), -12);
    EXPECT_EQ(LeadingDecimal("abc"), 0);
    EXPECT_EQ(LeadingDecimal("99999999999"), 2147483647);
}

TEST_F(TutorialReader, FaultsDropTheTutorialWithTheirMessage)
{
    struct Case
    {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {R"(<screen cond="Next"/>)", "Tutorials - The specified condition is unknownNext 01_T"},
        {R"(<screen/>)", "Tutorials - No condition has been specified to go to the next step : 01_T 01_T"},
        {R"(<screen cond=""/>)", "Tutorials - No condition has been specified to go to the next step : 01_T 01_T"},
        {R"(<screen cond="next" preset="Synth/None.pref"/>)", "Tutorials - Preset not found  : Synth/None.pref 01_T"},
        {R"(<screen cond="next" preset="../x/Lead.pref"/>)", "Tutorials - Preset not found  : ../x/Lead.pref 01_T"},
        {R"(<screen cond="next" preset="/etc"/>)", "Tutorials - Preset not found  : /etc 01_T"},
        {R"(<screen cond="next"><body style="bold" text="x"/></screen>)",
         "Tutorials - Style doesn't exists  : bold 01_T"},
        {R"(<screen cond="next" title="S"><zone x="1" y="2" w="3"/></screen>)",
         "Tutorials - A zone is missing a mandatory argument for step S 01_T"},
        {R"(<screen cond="next"><tooltip id="1"/></screen>)",
         "Tutorials - A tooltip is missing a mandatory argument for step 01_T 01_T"},
        {R"(<screen cond="next"><tooltip id="1" text="a"/><tooltip id="1" text="b" x="1" y="2"/></screen>)",
         "Tutorials - This tooltip already has empty coords 01_T 01_T"},
        {R"(<screen cond="next"><zone x="1" y="2" w="3" h="4" parent="Main Viewport" offset-y="abc"/></screen>)",
         "Tutorials - Error parsing the XML document 01_T\n"},
        {R"(<screen cond="next"><zone x="1" y="2" w="3" h="4" parent="P" offset-y="99999999999"/></screen>)",
         "Tutorials - Error parsing the XML document 01_T\n"},
        {R"(<screen cond="next" is-news-tuto="maybe"/>)", "Tutorials - Error parsing the XML document 01_T\n"},
        {R"(<set><multiple_params param="unknown" title="SetTo:1"/></set><screen cond="next"/>)",
         "Tutorials - Error parsing the XML document 01_T\n"},
        {R"(<screen cond="next"><body style="header"/></screen>)", "Tutorials - Error parsing the XML document 01_T\n"},
        {R"(<screen cond="next" skip="99999999999"/>)", "Tutorials - Error parsing the XML document 01_T\n"},
        {R"(<screen cond="next")", "Tutorials - Error parsing the XML document 01_T\n"},
    };
    for (const auto& entry : cases)
    {
        Write("01_T", std::string("<rootnode>") + entry.body + "</rootnode>");
        Testing::LogCapture log;
        Read();
        EXPECT_TRUE(mTutorials.empty()) << entry.body;
        EXPECT_TRUE(log.Contains(entry.message)) << entry.body;
    }
}

TEST_F(TutorialReader, PresetsInsideTheFolderOrAbsoluteFilesAreKept)
{
    const std::string absolute = (mPresets / "Synth" / "Lead.pref").string();
    Write("01_T", R"(<rootnode><screen cond="next" preset="Synth/Lead.pref"/><screen cond="next" preset=")" + absolute +
                      R"("/></rootnode>)");
    Read();
    ASSERT_EQ(mTutorials.size(), 1u);
    EXPECT_EQ(mTutorials[0].mActions[0].mPreset, "Synth/Lead.pref");
    EXPECT_EQ(mTutorials[0].mActions[1].mPreset, absolute);
}

// The editor's own form: the presets folder followed directly by "/<instrument>/Tutorials/<name>".
TEST_F(TutorialReader, EditorPresetsBelowThePresetsFolderAreKept)
{
    std::filesystem::create_directories(mPresets / "Instr" / "Tutorials");
    std::ofstream(mPresets / "Instr" / "Tutorials" / "01_T_Step1") << "x";
    Write("01_T", R"(<rootnode><screen cond="next" preset="/Instr/Tutorials/01_T_Step1"/></rootnode>)");
    Read();
    ASSERT_EQ(mTutorials.size(), 1u);
    EXPECT_EQ(mTutorials[0].mActions[0].mPreset, "/Instr/Tutorials/01_T_Step1") << "kept as written";
}

TEST_F(TutorialReader, ZonesAndTooltips)
{
    Write("01_T", R"(<rootnode><screen cond="next" title="Z" components="a;b">
        <zone id="1" x="10" y="20px" w="30" h="40"/>
        <zone x="1" y="1" w="1" h="1" hide="-1"/>
        <zone x="5" y="6" w="7" h="8" offset-y="9"/>
        <zone x="5" y="6" w="7" h="8" parent="Main Viewport" offset-y="-12"/>
        <zone x="5" y="6" w="7" h="8" parent="Main Viewport" offset-y=" 4px"/>
        <tooltip id="1" text="one\ntwo"/>
        <tooltip id="1" text="placed" x="3" y="4" w="50"/>
        <tooltip id="2" text="half" x="3" y="4"/>
      </screen></rootnode>)");
    Read();
    ASSERT_EQ(mTutorials.size(), 1u);
    const auto& screen = mTutorials[0].mActions[0].mScreen;
    EXPECT_EQ(screen.mComponents, "a;b");
    ASSERT_EQ(screen.mZones.size(), 4u);
    EXPECT_EQ(screen.mZones[0].mId, "1");
    EXPECT_EQ(screen.mZones[0].mRect, juce::Rectangle<int>(10, 20, 30, 40));
    EXPECT_EQ(screen.mZones[1].mOffsetY, 0);
    EXPECT_EQ(screen.mZones[2].mParent, "Main Viewport");
    EXPECT_EQ(screen.mZones[2].mOffsetY, -12);
    EXPECT_EQ(screen.mZones[3].mOffsetY, 4) << "the number the text starts with";
    const auto& first = screen.mTooltips.at("1");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].mText, "one\ntwo");
    EXPECT_TRUE(first[0].mHasNoCoords);
    EXPECT_EQ(first[0].mZone.mRect, juce::Rectangle<int>());
    EXPECT_EQ(first[1].mZone.mRect, juce::Rectangle<int>(3, 4, 50, 1));
    EXPECT_TRUE(screen.mTooltips.at("2")[0].mHasNoCoords);
}

TEST_F(TutorialReader, NewsTutorialIsTheLastThatSaysSoEvenWhenDropped)
{
    Write("01_A", R"(<rootnode><screen cond="next" is-news-tuto="true"/></rootnode>)");
    Write("02_B", R"(<rootnode><screen cond="next" is-news-tuto="1"/><screen cond="x"/></rootnode>)");
    Write("03_C", R"(<rootnode><screen cond="next" is-news-tuto="false"/></rootnode>)");
    Testing::LogCapture log;
    Read();
    EXPECT_EQ(mNews, "02_B");
    EXPECT_EQ(mTutorials.size(), 2u);
}

// A tutorial of any size is read: many screens, a large file, a long loop of values.
TEST_F(TutorialReader, LargeTutorialsAreReadWhole)
{
    std::string screens;
    for (size_t i = 0; i < 1500; ++i)
        screens += R"(<screen cond="next"/>)";
    Write("01_Screens", "<rootnode>" + screens + "</rootnode>");
    Write("02_Big", "<rootnode><screen cond=\"next\"/>" + std::string(size_t{2} << 20, ' ') + "</rootnode>");
    std::string loop =
        R"(<set><for src="i" from="0" to="20000"><multiple_params param="cutoff" title="SetTo:1"/></for></set>)";
    Write("03_Loop", "<rootnode>" + loop + R"(<screen cond="next"/></rootnode>)");
    Testing::LogCapture log;
    Read();
    std::vector<std::string> names;
    for (const auto& tutorial : mTutorials)
        names.push_back(tutorial.mName);
    EXPECT_EQ(names, (std::vector<std::string>{"01_Screens", "02_Big", "03_Loop"}));
    EXPECT_FALSE(log.Contains("Error parsing the XML document"));
}

TEST(TutorialModel, CopiesAreIndependent)
{
    Action action;
    action.mPreSignals = {{"a", "s", "1"}, {"b", "s", "2"}, {"c", "s", "3"}};
    action.mParamValues = {{1, 0.5f, true}, {2, 0.25f, false}};
    Action copy = action;
    action.mPreSignals[0].mDest = "changed";
    action.mParamValues.pop_back();
    EXPECT_EQ(copy.mPreSignals[0].mDest, "a");
    EXPECT_EQ(copy.mPreSignals.size(), 3u);
    EXPECT_EQ(copy.mParamValues.size(), 2u);
    EXPECT_EQ(copy.mScreen.mCondition, TutoCondition::None);
}
