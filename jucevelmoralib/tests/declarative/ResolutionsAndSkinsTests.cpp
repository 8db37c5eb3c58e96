// The editor's sizes against the size parameter, and the skins found among the resource folders.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/tests/declarative/BuilderTestSupport.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;

namespace {

// The display and the image manager through seams: one display of scale 1 under the virtual server.
class SizedBuilder : public Testing::WithFakeParameters<UIBuilder>
{
public:
    using UIBuilder::DiscoverSkins;
    using WithFakeParameters::WithFakeParameters;

    std::optional<DisplayArea> display = DisplayArea{1600, 1200, 1.0f};
    std::vector<std::string> imageSets;
    int rebuilds = 0;

protected:
    std::optional<DisplayArea> FindRootDisplay() const override { return display; }
    void SetImageSet(const std::string& inPath) override { imageSets.push_back(inPath); }
    void RequestSkinRebuild() override { ++rebuilds; }
};

class CountingListener : public UIBuilder::ResolutionListener
{
public:
    void OnResolutionChanged() override { ++count; }
    int count = 0;
};

class Sizes : public ::testing::Test
{
protected:
    explicit Sizes(int32_t inSlot = 0) : builder(presets, midi, &root, inSlot)
    {
        folder = std::filesystem::canonical(temp.Path());
        Resources::GetInstance().AddNewResourcesPath(folder.string());
        root.SetContext(&context);
        root.setSize(10, 10);
        builder.GetShared().SetSyntaxVersion(2);
        builder.AddResolutionListener(&listener);
    }

    void Resolutions(const std::string& inXml)
    {
        documents.push_back(xml_tools::ParseString(inXml));
        builder.BuildResolutionsNode(documents.back().GetFirstElement());
    }

    void SizeParameter(std::vector<std::string> inItems, int32_t inIndex = 0)
    {
        builder.generator.mParams[12] = {"GUI Size", std::move(inItems), 0.0f, 0.0f, 0, inIndex, "x"};
        documents.push_back(xml_tools::ParseString(R"(<constants><string name="__SIZE__" param="12"/></constants>)"));
        builder.BuildConstantsAndMacrosNode(documents.back().GetFirstElement(), true);
    }

    void Write(const std::string& inName, const std::string& inText)
    {
        std::filesystem::create_directories((folder / inName).parent_path());
        std::ofstream(folder / inName, std::ios::binary) << inText;
    }

    Testing::TempFolder temp{"sizes"};
    std::filesystem::path folder;
    Testing::RecordingPreferences presets;
    Testing::FakeMidiAssignmentManager midi;
    JuceVelmoraLib::VelmoraContext context;
    SmartComponent root{"root"};
    CountingListener listener;
    std::vector<xml_tools::XmlDocumentHolder> documents;
    SizedBuilder builder;
};

TEST_F(Sizes, SelectingAResolutionScalesTheRoot)
{
    builder.GetShared().GetDoubleConstants()["BASE"] = 333.5;
    Resolutions(R"(<resolutions><r name="90%" w="900" h="600"/><r name="100%" w="1000" h="BASE*2"/></resolutions>)");
    ASSERT_EQ(builder.GetShared().mResolutions.size(), 2u);
    EXPECT_EQ(builder.GetShared().mResolutions[1].mHeight, 667);
    EXPECT_EQ(builder.GetShared().mResolutions[0].mPath, "90%");

    builder.SetResolution("90%");
    EXPECT_FLOAT_EQ(builder.GetShared().mScaleRatio, 0.9f);
    EXPECT_FLOAT_EQ(context.mUIScale, 0.9f);
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(0, 0, 900, 600));
    EXPECT_EQ(builder.imageSets, (std::vector<std::string>{"90%"}));

    builder.SetResolution("100%");
    EXPECT_FLOAT_EQ(builder.GetShared().mScaleRatio, 1.0f);
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(0, 0, 1000, 667));
    EXPECT_EQ(listener.count, 2);

    // An unknown name keeps the root at the last size and tells nobody; an empty one is not logged.
    Testing::LogCapture log;
    root.setSize(1, 1);
    builder.SetResolution("");
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(0, 0, 1000, 667));
    EXPECT_EQ(builder.GetShared().mCurrentResolution, "");
    EXPECT_FALSE(log.Contains("not found in UIBuilder"));
    builder.SetResolution("75%");
    EXPECT_TRUE(log.Contains("Resolution 75% not found in UIBuilder"));
    EXPECT_EQ(listener.count, 2);
}

TEST_F(Sizes, APercentageIsTheNumberTheNameStartsWith)
{
    // Whatever follows the number before the last character is not read, as std::stoi reads it.
    Resolutions(R"(<resolutions><r name="50 wide%" path=" 100 px%" w="500" h="300"/>)"
                R"(<r name="100%" path="200%" w="1000" h="600"/></resolutions>)");
    builder.display = UIBuilder::DisplayArea{1600, 1200, 2.0f};
    builder.SetResolution("50 wide%");
    EXPECT_FLOAT_EQ(builder.GetShared().mScaleRatio, 0.5f);
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(0, 0, 500, 300));
    EXPECT_EQ(builder.imageSets, (std::vector<std::string>{" 100 px%"}));

    // A last entry without a number fails as the standard conversion does.
    Resolutions(R"(<resolutions><r name="50%" w="500" h="300"/><r name="Full" w="1000" h="600"/></resolutions>)");
    EXPECT_THROW(builder.SetResolution("50%"), std::invalid_argument);
}

TEST_F(Sizes, AResolutionNamedWithoutAPercentageIsLoggedAndLeavesTheViewAlone)
{
    Resolutions(
        R"(<resolutions><r name="Large" path="120%" w="1200" h="800"/><r name="100%" w="1000" h="600"/></resolutions>)");
    builder.SetResolution("100%");
    builder.imageSets.clear();

    Testing::LogCapture log;
    EXPECT_NO_THROW(builder.SetResolution("Large"));
    EXPECT_TRUE(log.Contains("Resolution Large Invalid name, should be of type 90% "));
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(0, 0, 1000, 600));
    EXPECT_FLOAT_EQ(builder.GetShared().mScaleRatio, 1.0f);
    EXPECT_TRUE(builder.imageSets.empty());
}

TEST_F(Sizes, SteppingThroughTheList)
{
    Resolutions(
        R"(<resolutions><r name="50%" w="500" h="300"/><r name="75%" w="750" h="450"/><r name="100%" w="1000" h="600"/></resolutions>)");
    // Previous with an unlisted current resolution selects the last entry; next then does nothing.
    EXPECT_TRUE(builder.SelectPreviousResolution());
    EXPECT_EQ(builder.GetShared().mCurrentResolution, "100%");
    EXPECT_FALSE(builder.SelectNextResolution());
    EXPECT_TRUE(builder.SelectPreviousResolution());
    EXPECT_TRUE(builder.SelectPreviousResolution());
    EXPECT_EQ(builder.GetShared().mCurrentResolution, "50%");
    EXPECT_FALSE(builder.SelectPreviousResolution());
    EXPECT_EQ(root.getWidth(), 500);
}

TEST_F(Sizes, TheSizeParameterFollowsAndMustMatch)
{
    SizeParameter({"90%", "100%"});
    Resolutions(
        R"(<resolutions><r name="90%" path="100%" w="900" h="600"/><r name="100%" path="200%" w="1000" h="667"/></resolutions>)");
    EXPECT_EQ(builder.imageSets, (std::vector<std::string>{"200%"}));
    builder.SetResolution("100%");
    EXPECT_EQ(builder.generator.mWrites, (std::vector<std::string>{"value 12 1.000000"}));

    EXPECT_EQ(
        ThrownText([&] { Resolutions(R"(<resolutions><r name="100%"/><r name="90%"/></resolutions>)"); }),
        "The resolutions node doesn't match the size parameter: Got \"90%\" in param, \"100%\" in resolution node.");
    EXPECT_EQ(ThrownText([&] { Resolutions(R"(<resolutions><r name="90%"/></resolutions>)"); }),
              "The resolutions node doesn't match the size parameter: The number of resolutions is not the same.");
    EXPECT_NE(ThrownText([&] { Resolutions(R"(<resolutions><r w="1"/></resolutions>)"); }).find("name"),
              std::string::npos);
}

TEST_F(Sizes, ImageSetsFollowTheDisplayScale)
{
    Resolutions(
        R"(<resolutions><r name="50%" path="100%" w="500" h="300"/><r name="100%" path="200%" w="1000" h="600"/></resolutions>)");
    builder.display = UIBuilder::DisplayArea{3000, 2000, 2.0f};
    builder.SetResolution("50%");
    builder.SetResolution("100%");
    builder.SetImageResolutionSwitching(false);
    builder.SetResolution("50%");
    EXPECT_EQ(builder.imageSets, (std::vector<std::string>{"100%", "200%"}));
}

TEST_F(Sizes, FittingTheScreen)
{
    SizeParameter({"100%", "200%"}, 1);
    Resolutions(R"(<resolutions><r name="100%" w="1000" h="700"/><r name="200%" w="2000" h="1400"/></resolutions>)");
    // The stored 200% does not fit; 100% does (1000 < 1200 * 2, 700 < 800), 200% not (1400 >= 800).
    builder.SelectResolutionForArea(1200, 800, 2.0f);
    EXPECT_EQ(builder.GetShared().mCurrentResolution, "100%");

    builder.display = UIBuilder::DisplayArea{2500, 1500, 1.0f};
    builder.SelectResolutionForDisplay();
    EXPECT_EQ(builder.GetShared().mCurrentResolution, "200%");
    ASSERT_TRUE(builder.GetRootDisplay().has_value());
    EXPECT_EQ(builder.GetRootDisplay()->mWidth, 2500);

    // What the settings page offers: the sizes that fit, measured as the choice for a display does.
    const struct
    {
        ResolutionRecord mSize;
        UIBuilder::DisplayArea mDisplay;
        bool mFits;
    } cases[] = {
        {{"100%", "", 1000, 640}, {1920, 1040, 1.0f}, true},
        {{"150%", "", 1500, 960}, {1920, 1040, 1.0f}, true},
        {{"200%", "", 2000, 1280}, {1920, 1040, 1.0f}, false},
        {{"150%", "", 1500, 1040}, {1920, 1040, 1.0f}, false}, // as high as the screen: no room for a title
        {{"200%", "", 2000, 1280}, {1280, 1400, 2.0f}, true},  // the width against the display's pixels
    };
    for (const auto& c : cases)
        EXPECT_EQ(UIBuilder::FitsDisplay(c.mSize, c.mDisplay), c.mFits)
            << c.mSize.mWidth << "x" << c.mSize.mHeight << " on " << c.mDisplay.mWidth << "x" << c.mDisplay.mHeight;
}

// ---- Skins ----

class Skins : public Sizes
{
protected:
    Skins()
    {
        Write(
            "gui_xml/skins/Dark.xml",
            R"(<rootnode syntax_version="2"><skin display-name="Dark Mode"><subskin filename="DarkLite"/></skin></rootnode>)");
        Write("gui_xml/skins/DarkLite.xml", R"(<rootnode syntax_version="2"/>)");
        Write("gui_xml/skins/Light.XML", R"(<rootnode syntax_version="2"><skin/></rootnode>)");
        Write("gui_xml/skins/Old.xml", R"(<rootnode syntax_version="1"/>)");
        Write("gui_xml/skins/notes.txt", "not a skin");
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& skin : builder.GetShared().mSkins)
            names.push_back(skin.mName + "|" + skin.mDisplayName + "|" + skin.mSubskin);
        return names;
    }

    std::string SkinConstant()
    {
        const auto& texts = builder.GetShared().GetStringConstants();
        const auto found = texts.find("__SKIN__");
        return found == texts.end() ? "<none>" : found->second;
    }
};

TEST_F(Skins, DiscoveryListsSkinFilesButNotSubskins)
{
    builder.DiscoverSkins();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Dark|Dark Mode|DarkLite", "Light|Light|"}));
    EXPECT_EQ(builder.GetShared().mCurrentSkin, "");
    EXPECT_EQ(SkinConstant(), "<none>");

    // A stored subskin selects the skin that uses it.
    presets.mPreferences["0/__SKIN__"] = "DarkLite";
    builder.DiscoverSkins();
    EXPECT_EQ(builder.GetShared().mCurrentSkin, "Dark");
    EXPECT_EQ(SkinConstant(), "Dark");
}

TEST_F(Skins, ARemovedStoredSkinFallsBackToTheDescriptionsDefault)
{
    presets.mPreferences["0/__SKIN__"] = "Gone";
    Testing::LogCapture log;
    builder.DiscoverSkins();
    EXPECT_TRUE(log.Contains("Stored skin Gone no longer exists"));
    EXPECT_EQ(builder.GetShared().mCurrentSkin, "");
    EXPECT_EQ(SkinConstant(), "<none>");

    documents.push_back(xml_tools::ParseString(R"(<constants><string name="__SKIN__" value="Light"/></constants>)"));
    builder.BuildConstantsAndMacrosNode(documents.back().GetFirstElement(), true);
    EXPECT_EQ(builder.GetShared().mCurrentSkin, "Light");
    EXPECT_EQ(presets.mPreferences.at("0/__SKIN__"), "Light");
}

TEST_F(Skins, ASkinsLookAndFeelReachesTheMenusAtTheEditorsScale)
{
    auto& lookAndFeel = CSingleton<JuceVelmoraLib::ALookAndFeel>::GetInstance();
    const juce::Colour background = lookAndFeel.findColour(juce::PopupMenu::backgroundColourId);
    const float pointHeight = lookAndFeel.GetConstant("popupmenu-item-height");
    Write("gui_xml/skins/Menus.xml", R"(<rootnode syntax_version="2"><lookandfeel>
        <colour name="popupmenu-bg" value="FF112233"/><constants name="popupmenu-item-height" value="20"/>
        </lookandfeel></rootnode>)");
    builder.GetShared().mScaleRatio = 0.5f;
    documents.push_back(
        xml_tools::ParseString(R"(<constants><xmlfile filename="gui_xml/skins/Menus.xml"/></constants>)"));
    builder.BuildConstantsAndMacrosNode(documents.back().GetFirstElement(), true);
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xFF112233u));
    EXPECT_FLOAT_EQ(lookAndFeel.getPopupMenuFont().getHeight(), lookAndFeel.GetBaseFont().getHeight() * 0.5f)
        << "the font follows the skin's size at the editor's scale at once";
    EXPECT_NEAR(lookAndFeel.GetBaseFont().getHeightInPoints(), 20.0f, 0.01f);

    // The process keeps one look-and-feel: the next tests find it as it was.
    Write("gui_xml/skins/Back.xml",
          "<rootnode syntax_version=\"2\"><lookandfeel><colour name=\"popupmenu-bg\" value=\"" +
              background.toDisplayString(true).toStdString() +
              "\"/><constants name=\"popupmenu-item-height\" value=\"" + std::to_string(pointHeight) +
              "\"/></lookandfeel></rootnode>");
    builder.GetShared().mScaleRatio = 1.0f;
    documents.push_back(
        xml_tools::ParseString(R"(<constants><xmlfile filename="gui_xml/skins/Back.xml"/></constants>)"));
    builder.BuildConstantsAndMacrosNode(documents.back().GetFirstElement(), true);
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::backgroundColourId), background);
}

TEST_F(Skins, SkinFilesMustNameTheirSubskins)
{
    Write("gui_xml/skins/Broken.xml", R"(<rootnode syntax_version="2"><skin><subskin/></skin></rootnode>)");
    EXPECT_EQ(ThrownText([&] { builder.DiscoverSkins(); }), "Missing attribut filename which is mandatory for subskin");
}

TEST_F(Skins, SettingASkinStoresItAndRebuildsWhenAsked)
{
    builder.DiscoverSkins();
    builder.SetSkin("Nope", true);
    EXPECT_TRUE(presets.mPreferences.empty());
    builder.SetSkin("Light", false);
    EXPECT_EQ(presets.mPreferences.at("0/__SKIN__"), "Light");
    EXPECT_EQ(builder.rebuilds, 0);
    builder.SetSkin("Dark", true);
    EXPECT_EQ(presets.mPreferences.at("0/__SKIN__"), "Dark");
    EXPECT_EQ(builder.rebuilds, 1);
}

TEST_F(Skins, SecondSlotTakesTheOnlySkinOrNone)
{
    Testing::RecordingPreferences stored;
    stored.mPreferences["0/__SKIN__"] = "Gone";
    SizedBuilder second(stored, midi, nullptr, 1);
    second.GetShared().SetSyntaxVersion(2);
    second.DiscoverSkins();
    EXPECT_EQ(second.GetShared().mCurrentSkin, "");
    EXPECT_EQ(second.GetShared().GetStringConstants().at("__SKIN__"), "");

    std::filesystem::remove(folder / "gui_xml/skins/Light.XML");
    second.DiscoverSkins();
    EXPECT_EQ(second.GetShared().mCurrentSkin, "Dark");
}

} // namespace
