// The editor's root views: the watched GUI files, the rebuild timer, the error panel, the loading
// error and its reinstall link, and a whole description with its actions shown in the view.

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/tools/Debug/DebugWindow.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/BuilderTestSupport.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/testing/DesktopLock.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/TestData.h"
#include "basictools/xml_tools.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

namespace {

namespace fs = std::filesystem;

using Testing::PumpFor;

class ProductInfo : public JuceVelmoraLib::IPresetManager
{
public:
    bool GetProductInformation(nlohmann::json& outInfo, int32_t inRecord) override
    {
        if (inRecord != 13 || url.empty())
            return false;
        outInfo = {{"ResourcesUrl", url}};
        return true;
    }
    std::string url;
};

class RecordingViewComp : public ViewComp
{
public:
    using ViewComp::ViewComp;
    std::vector<std::string> shown;

protected:
    void ShowLoadingError(const std::string& inError) override { shown.push_back(inError); }
};

class CountingBaseView : public BaseView
{
public:
    using BaseView::BaseView;
    int Rebuild() override
    {
        ++rebuilds;
        return 0;
    }
    int rebuilds = 0;
};

class RootViews : public ::testing::Test
{
protected:
    RootViews() : previous(Resources::GetInstance().GetResourcesFolder())
    {
        folder = fs::canonical(temp.Path());
        Resources::GetInstance().SetResourcesFolder(folder.string());
        fs::create_directories(folder / "tmp");
        view.setSize(100, 50);
    }
    ~RootViews() override { Resources::GetInstance().SetResourcesFolder(previous); }

    void Write(const fs::path& inPath, const std::string& inText) { std::ofstream(inPath, std::ios::binary) << inText; }
    std::string Read(const fs::path& inPath)
    {
        std::ifstream stream(inPath, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), {}};
    }

    std::string previous;
    Testing::TempFolder temp{"rootviews"};
    Testing::TempFolder elsewhere{"rootviews-outside"};
    fs::path folder;
    ProductInfo presets;
    Testing::FakeMidiAssignmentManager midi;
    RecordingViewComp view{"View"};
    Testing::DeskBuilder builder{presets, midi, &view, 0};
};

TEST_F(RootViews, WatchedFilesAreReadPairByPair)
{
    Write(folder / "tmp" / "xml_files.txt", "a;b\na;c\na;b\na;\n;b\nnothing\n");
    const BaseView base(nullptr, nullptr, true);
    EXPECT_EQ(base.GetWatchedFiles(), (std::unordered_map<std::string, std::set<std::string>>{{"a", {"b", "c"}}}));
}

TEST_F(RootViews, OnlyCopiesInsideTheResourcesFolderAreMade)
{
    const fs::path outside = fs::canonical(elsewhere.Path()) / "victim.txt";
    Write(outside, "keep me");
    Write(folder / "source.xml", "<new/>");
    Write(folder / "copy.xml", "<old/>");
    Write(folder / "tmp" / "xml_files.txt", (folder / "source.xml").string() + ";" + (folder / "copy.xml").string() +
                                                "\n" + (folder / "source.xml").string() + ";" + outside.string() +
                                                "\n" + (folder / "source.xml").string() + ";" +
                                                (folder / ".." / "escape.xml").string() + "\n" + outside.string() +
                                                ";" + (folder / "stolen.xml").string() + "\n");
    BaseView base(nullptr, nullptr, true);
    Testing::LogCapture log;
    base.RefreshCopiedXmlFiles();
    EXPECT_EQ(Read(folder / "copy.xml"), "<new/>");
    EXPECT_EQ(Read(outside), "keep me");
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.xml"));
    EXPECT_FALSE(fs::exists(folder / "stolen.xml"));
    EXPECT_TRUE(log.Contains("outside the resources folder"));
    // A missing source is logged and the next pair still handled.
    fs::remove(folder / "source.xml");
    base.RefreshCopiedXmlFiles();
    EXPECT_TRUE(log.Contains("Error while copying xml file"));
}

TEST_F(RootViews, TwoRequestsWithinTheDelayRebuildOnce)
{
    CountingBaseView base(&builder, &view, true);
    int announced = 0;
    SignalInfo info;
    ASSERT_TRUE(view.GetSignal("GuiWillRebuild", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.value)->connect([&] { ++announced; });
    builder.OpenDebugWindow(false);
    builder.GetDebugWindow()->setBounds(120, 130, 300, 400);

    // Nothing is dispatched between the two requests: the second comes well within the delay.
    base.RequestRebuild();
    base.RequestRebuild();
    EXPECT_EQ(base.rebuilds, 0);
    PumpFor(std::chrono::milliseconds(600));
    EXPECT_EQ(base.rebuilds, 1);
    EXPECT_EQ(announced, 2);
    // The debug window came back where it was.
    ASSERT_NE(builder.GetDebugWindow(), nullptr);
    EXPECT_EQ(builder.GetDebugWindow()->getBounds(), juce::Rectangle<int>(120, 130, 300, 400));
    EXPECT_EQ(builder.GetBaseView(), &base);
}

TEST_F(RootViews, TheViewShowsTheLoadingErrorAndFollowsRenderingRequests)
{
    // A description that does not exist leaves the builder with its error.
    EXPECT_FALSE(builder.BuildUI((folder / "missing.xml").string(), "", "", false, nullptr));
    {
        const BaseView gone(&builder, nullptr, true);
        EXPECT_EQ(builder.GetBaseView(), &gone);
    }
    // The builder never keeps a base view that is gone.
    EXPECT_EQ(builder.GetBaseView(), nullptr);
    BaseView base(&builder, nullptr, true);
    view.SetBaseView(&base);
    EXPECT_EQ(view.getParentComponent(), &base);
    EXPECT_EQ(base.getBounds(), juce::Rectangle<int>(0, 0, 100, 50));
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_NE(view.shown[0].find("File not existing"), std::string::npos);
    EXPECT_FALSE(base.IsGuiLoaded());

    SignalInfo slot;
    ASSERT_TRUE(view.GetSlot("SetOpenGLRendering", slot));
    const auto set = boost::any_cast<std::function<void(int)>>(slot.value);
    set(1);
    EXPECT_FALSE(view.IsRenderingEnabled());
    set(0);
    EXPECT_TRUE(view.IsRenderingEnabled());
}

// A GUI with its own message popup shows the loading error there, with "Ok" and "Reinstall", and the
// view then counts as loaded; the toolkit's alert box is not used.
TEST_F(RootViews, TheGuisOwnPopupShowsTheLoadingError)
{
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    Testing::BuildUnder(builder, view, documents, Testing::MessagePopupXml());
    auto* popup = dynamic_cast<JuceVelmoraLib::MessagePopup*>(view.GetChild("MessagePopup", true));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(builder.BuildUI((folder / "missing.xml").string(), "", "", false, nullptr));
    presets.url = "https://example.org/reinstall";
    std::vector<std::string> opened;
    view.SetUrlOpener(
        [&](const std::string& inUrl)
        {
            opened.push_back(inUrl);
            return true;
        });

    BaseView base(&builder, nullptr, true);
    view.SetBaseView(&base);
    EXPECT_TRUE(view.shown.empty()) << "no alert box";
    EXPECT_TRUE(base.IsGuiLoaded());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->mMessage->GetNormalDrawable().GetText().starts_with("Error on GUI loading: "))
        << popup->mMessage->GetNormalDrawable().GetText();
    EXPECT_NE(popup->mMessage->GetNormalDrawable().GetText().find("File not existing"), std::string::npos);
    EXPECT_EQ(popup->mButtons[0].mButton->GetNormalDrawable().GetText(), "Ok");
    EXPECT_EQ(popup->mButtons[1].mButton->GetNormalDrawable().GetText(), "Reinstall");
    ASSERT_TRUE(popup->mButtons[1].mCallback());
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/reinstall"});
}

TEST_F(RootViews, ReinstallOpensOnlyWebAddresses)
{
    BaseView base(&builder, nullptr, true);
    view.SetBaseView(&base);
    std::vector<std::string> opened;
    view.SetUrlOpener(
        [&](const std::string& inUrl)
        {
            opened.push_back(inUrl);
            return true;
        });
    for (const char* url : {"https://example.invalid/reinstall", "file:///etc/passwd", "javascript:alert(1)", "",
                            "HTTP://EXAMPLE.INVALID/"})
    {
        presets.url = url;
        EXPECT_TRUE(view.Reinstall());
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/reinstall", "HTTP://EXAMPLE.INVALID/"}));
}

// The usable height of the display the tests run on.
std::optional<int> DisplayHeight()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display == nullptr ? std::nullopt : std::optional<int>(display->userArea.getHeight());
}

TEST_F(RootViews, DistancesToTheDisplayEdge)
{
    const std::optional<int> height = DisplayHeight();
    if (!height)
        GTEST_SKIP() << "no display";
    SmartComponent outer{"outer"};
    SmartComponent inner{"inner"};
    outer.setBounds(0, 100, 300, 300);
    outer.addChildComponent(inner);
    inner.setBounds(10, 30, 50, 50);
    // The component's own y counts, not where its parents put it.
    EXPECT_EQ(inner.GetDistanceToDisplayEdge(), *height - 30);
    view.setTopLeftPosition(0, 30);
    // The root view keeps 22 pixels for the host window's title bar.
    EXPECT_EQ(view.GetDistanceToDisplayEdge(), *height - 30 - 22);
}

TEST_F(RootViews, SizesKeepThePositionAndTheHeightWithinTheDisplay)
{
    const std::optional<int> height = DisplayHeight();
    if (!height)
        GTEST_SKIP() << "no display";
    CountingBaseView base(nullptr, &view, true);
    view.SetBaseView(&base);
    view.setTopLeftPosition(7, 10);
    const int usable = *height - 10 - 22;
    const struct
    {
        int requested;
        int expected;
    } cases[] = {{300, 300}, {usable, usable}, {usable + 1, usable}, {*height + 500, usable}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        view.SetSizeKeepingPosition(640, c.requested);
        EXPECT_EQ(view.getBounds(), juce::Rectangle<int>(7, 10, 640, c.expected));
        EXPECT_EQ(view.GetRequestedHeight(), c.requested);
        EXPECT_EQ(base.getBounds(), juce::Rectangle<int>(0, 0, 640, c.expected));
        EXPECT_FALSE(view.IsResizing());
    }

    // Selecting a resolution taller than the display sizes the root view the same way.
    const auto document = xml_tools::ParseString("<resolutions><r name=\"100%\" w=\"900\" h=\"" +
                                                 std::to_string(*height + 100) + "\"/></resolutions>");
    builder.BuildResolutionsNode(document.GetFirstElement());
    builder.SetResolution("100%");
    EXPECT_EQ(view.getBounds(), juce::Rectangle<int>(7, 10, 900, usable));
    EXPECT_EQ(base.getBounds(), juce::Rectangle<int>(0, 0, 900, usable));
}

TEST_F(RootViews, ErrorPanelPicture)
{
    EXPECT_FALSE(builder.BuildUI("/nonexistent/e.xml", "", "", false, nullptr));
    BaseView base(&builder, nullptr, false);
    base.setSize(100, 50);
    const juce::Image image = Testing::RenderComponent(base);
    // The panel (25, 12, 50, 25) is black, its outline white, the rest half-transparent black.
    EXPECT_EQ(image.getPixelAt(72, 35).getARGB(), 0xFF000000u);
    EXPECT_EQ(image.getPixelAt(5, 5).getAlpha(), 0x80);
    EXPECT_EQ(image.getPixelAt(5, 5).getRed(), 0);
    EXPECT_EQ(image.getPixelAt(25, 30).getARGB(), 0xFFFFFFFFu);
    EXPECT_TRUE(Testing::MatchesReferencePicture(image, "baseview-error-panel"));
}

// The keys in the editor's window, on the virtual display: a click on a control that takes none
// leaves them with the view (the panel's first text field does not take them), and when the window
// gets the focus back (a menu had it) the field that a click focused meanwhile keeps them, where the
// toolkit would hand them back to the one it had before.
TEST(RootViewFocus, AClickedFieldKeepsTheKeysWhenTheWindowGetsTheFocusBack)
{
    const Velmora::Testing::DesktopLock desktop;
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    BaseView base(nullptr, nullptr, true);
    base.setBounds(0, 0, 300, 60);
    SmartComponent panel("panel");
    SmartComponent first("first");
    SmartComponent knob("knob");
    SmartComponent clicked("clicked");
    panel.setBounds(0, 0, 300, 60);
    base.addAndMakeVisible(panel);
    int x = 0;
    for (SmartComponent* child : {&first, &knob, &clicked})
    {
        child->setBounds(x, 0, 40, 40);
        x += 50;
        panel.addAndMakeVisible(child);
    }
    first.setWantsKeyboardFocus(true);
    clicked.setWantsKeyboardFocus(true);
    base.setWantsKeyboardFocus(true);
    base.addToDesktop(0);
    base.setVisible(true);
    base.grabKeyboardFocus();
    ASSERT_TRUE(base.hasKeyboardFocus(false)) << "the display gives the window no focus";

    knob.grabKeyboardFocus();
    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), &base) << "not the panel's first field";

    // What the components' listeners are told: to them the keys stay where the click put them.
    struct Told : ISmartComponentListener
    {
        Told() : ISmartComponentListener("Told") {}
        void onSmartComponentFocusGained(SmartComponent* inComponent) override
        {
            mEvents.push_back(Name(inComponent) + " gained");
        }
        void onSmartComponentFocusLost(SmartComponent* inComponent) override
        {
            mEvents.push_back(Name(inComponent) + " lost");
        }
        static std::string Name(SmartComponent* inComponent) { return inComponent->getName().toStdString(); }
        std::vector<std::string> mEvents;
    } told;
    for (SmartComponent* child : {static_cast<SmartComponent*>(&base), &first, &clicked})
        child->AddListener(&told);

    juce::ComponentPeer& peer = *base.getPeer();
    for (SmartComponent* before : {static_cast<SmartComponent*>(&base), &first})
    {
        SCOPED_TRACE(before->getName().toStdString());
        before->grabKeyboardFocus();
        peer.handleFocusLoss();
        clicked.grabKeyboardFocus();
        told.mEvents.clear();
        peer.handleFocusGain();
        EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), &clicked);
        EXPECT_FALSE(first.hasKeyboardFocus(false));
        EXPECT_EQ(told.mEvents, std::vector<std::string>{});
    }
    for (SmartComponent* child : {static_cast<SmartComponent*>(&base), &first, &clicked})
        child->RemoveListener(&told);
    base.removeFromDesktop();
}

// A description with its actions, built into a view hosted by a base view, before and after the
// rebuild announcement.
TEST(RootViewPicture, TestSkinWithItsActions)
{
    const fs::path data = Velmora::Testing::TestDataFolder() / "gui-test-skin";
    Resources::GetInstance().AddNewResourcesPath(data.string());
    JuceVelmoraLib::IPresetManager presets;
    Testing::FakeMidiAssignmentManager midi;
    ViewComp view("View");
    view.setSize(120, 60);
    Testing::WithFakeParameters<UIBuilder> builder(presets, midi, &view, 0);
    ASSERT_TRUE(builder.BuildUIFromXML((data / "gui_xml" / "test-skin.xml").string(), nullptr))
        << builder.GetLastError();
    BaseView base(&builder, &view, false);
    view.SetBaseView(&base);
    ASSERT_TRUE(base.IsGuiLoaded());
    EXPECT_FALSE(builder.GetComponent("pageA")->isVisible());
    EXPECT_TRUE(builder.GetComponent("pageB")->isVisible());
    EXPECT_TRUE(view.IsRenderingEnabled());
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(base, "test-skin-actions"));

    view.EmitGuiWillRebuild();
    EXPECT_FALSE(view.IsRenderingEnabled());
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(base, "test-skin-actions"));
}

} // namespace
