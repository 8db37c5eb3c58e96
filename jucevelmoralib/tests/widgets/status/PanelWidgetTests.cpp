// Progress bars, the component list, the log view, the web view and the file navigator, built from
// small GUI elements as the builder's factory builds them.

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/status/FileNavigator.h"
#include "jucevelmoralib/src/widgets/status/LoggerOutputView.h"
#include "jucevelmoralib/src/widgets/status/PollingStatusBars.h"
#include "jucevelmoralib/src/widgets/status/SCList.h"
#include "jucevelmoralib/src/widgets/status/StatusWidgets.h"
#include "jucevelmoralib/src/widgets/status/WebBrowser.h"

#include "jucevelmoralib/tests/JuceAssertionCapture.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/platform/HostInfo.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using namespace Velmora::JuceVelmoraLib;

namespace {

class PanelWidgets : public ::testing::Test
{
protected:
    template <class Widget>
    std::unique_ptr<Widget> Build(const std::string& inXml, int inWidth = 100, int inHeight = 20)
    {
        return Testing::BuildLikeTheBuilder<Widget>(inXml, inWidth, inHeight, shared, documents,
                                                    [this](const rapidxml::xml_node<>& inNode, std::string_view inTag)
                                                    { return CreateStatusWidget(inNode, inTag, "w", shared); });
    }

    Testing::FakeParameterGenerator generator;
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
};

// ---- progress bars ----

TEST_F(PanelWidgets, PercentageTextsRoundHalfAwayFromZero)
{
    auto bar = Build<ProgressBar>(R"(<progressbar/>)");
    struct Case
    {
        double value;
        const char* status;
        bool concatenate;
        const char* text;
    };
    const Case cases[] = {
        {0.125, "", false, "13%"},           {0.124, "", false, "12%"}, {0.5, "Loading", true, "Loading: 50%"},
        {2.0, "Loading", true, "Loading: "}, {0.5, "", true, "50%"},    {-1.0, "", false, ""}};
    for (const Case& c : cases)
    {
        bar->mConcatenate = c.concatenate;
        double value = c.value;
        bar->Start(&value, true, c.status);
        EXPECT_EQ(bar->GetText(), c.text) << c.value;
        bar->Stop();
    }
}

TEST_F(PanelWidgets, SetProgressDoesNotPollAndAnExternalValueDoes)
{
    auto bar = Build<ProgressBar>(R"(<progressbar concatenate-percent-and-status="true"/>)");
    bar->setVisible(true);
    Testing::CallSlot<void(double)>(*bar, "SetProgress", 0.5);
    EXPECT_EQ(bar->GetText(), "50%");
    EXPECT_FALSE(bar->isTimerRunning(IStatusBar::kPollingTimer));
    EXPECT_EQ(bar->GetFilledSpan(), juce::Range<float>(0.0f, 50.0f));

    double external = 0.25;
    bar->mStatus = "Loading";
    bar->Start(&external, true, "Loading");
    EXPECT_EQ(bar->GetText(), "Loading: 25%");
    EXPECT_TRUE(bar->isTimerRunning(IStatusBar::kPollingTimer));
    external = 0.75;
    bar->timerCallback(IStatusBar::kPollingTimer);
    EXPECT_EQ(bar->GetText(), "Loading: 75%");
    bar->setVisible(false);
    EXPECT_FALSE(bar->isTimerRunning(IStatusBar::kPollingTimer));
    bar->setVisible(true);
    EXPECT_TRUE(bar->isTimerRunning(IStatusBar::kPollingTimer));
    bar->Stop();
    EXPECT_FALSE(bar->IsRunning());
    EXPECT_FALSE(bar->isTimerRunning(IStatusBar::kPollingTimer));
}

TEST_F(PanelWidgets, TheIndeterminateSweepFollowsTheInjectedClock)
{
    auto bar = Build<ProgressBar>(R"(<progressbar/>)");
    double value = -1.0;
    bar->Start(&value, true, "");
    int64_t now = 0;
    ProgressBar::SetClock([&] { return now; });
    const std::pair<int64_t, juce::Range<float>> cases[] = {{0, {0.0f, 0.0f}},
                                                            {500'000, {0.0f, 35.0f}},    // t 0.35
                                                            {1'000'000, {30.0f, 70.0f}}, // t 0.7: 40 % wide
                                                            {2'500'000, {0.0f, 35.0f}},  // every 2 s again
                                                            {1'999'000, {99.93f, 100.0f}}};
    for (const auto& [micros, span] : cases)
    {
        now = micros;
        EXPECT_NEAR(bar->GetFilledSpan().getStart(), span.getStart(), 0.01f) << micros;
        EXPECT_NEAR(bar->GetFilledSpan().getEnd(), span.getEnd(), 0.01f) << micros;
    }
    ProgressBar::SetClock({});
}

TEST_F(PanelWidgets, ACircularBarNeedsItsRadiusAndThickness)
{
    EXPECT_NE(Testing::ThrownText([&] { Build<CircularStatusBar>(R"(<circularstatusbar radius="10"/>)"); })
                  .find("Attribute (thickness) required not defined"),
              std::string::npos);
    auto bar = Build<CircularStatusBar>(R"(<circularstatusbar radius="10" thickness="2"/>)", 40, 40);
    EXPECT_EQ(bar->mRadius, 10.0f);
    EXPECT_EQ(bar->mThickness, 2.0f);
}

TEST_F(PanelWidgets, ProgressBarPictures)
{
    Testing::PinTestFonts();
    ProgressBar::SetClock([] { return int64_t{1'000'000}; });
    juce::Component panel;
    panel.setSize(150, 80);
    auto half = Build<ProgressBar>(R"(<progressbar bg-color="FF202020" fg-color="FF40A0FF" text-color="FFFFFFFF"/>)");
    auto sweep = Build<ProgressBar>(R"(<progressbar bg-color="FF202020" fg-color="FF40A0FF"/>)");
    auto quarter = Build<CircularStatusBar>(
        R"(<circularstatusbar radius="10" thickness="2" bg-color="FF202020" fg-color="FFFFA000"/>)", 30, 30);
    auto text = Build<CircularStatusBar>(
        R"(<circularstatusbar radius="10" thickness="2" bg-color="FF202020" text-color="FFFFFFFF"/>)", 30, 30);
    double h = 0.5, s = -1.0, q = 0.25, t = 1.5;
    half->Start(&h, true, "");
    sweep->Start(&s, true, "");
    quarter->Start(&q, true, "");
    text->Start(&t, false, "..");
    panel.addAndMakeVisible(*half);
    panel.addAndMakeVisible(*sweep);
    panel.addAndMakeVisible(*quarter);
    panel.addAndMakeVisible(*text);
    half->setTopLeftPosition(0, 0);
    sweep->setTopLeftPosition(0, 25);
    quarter->setTopLeftPosition(0, 50);
    text->setTopLeftPosition(40, 50);
    // The quarter arc: from the top, clockwise, radius 10 about (15, 15).
    const juce::Image arc = Testing::RenderComponent(*quarter);
    EXPECT_GT(arc.getPixelAt(16, 5).getRed(), 0xC0);  // just after the top
    EXPECT_GT(arc.getPixelAt(22, 8).getRed(), 0xC0);  // top right
    EXPECT_LT(arc.getPixelAt(22, 22).getRed(), 0x40); // bottom right
    EXPECT_LT(arc.getPixelAt(8, 22).getRed(), 0x40);  // bottom left
    EXPECT_LT(arc.getPixelAt(8, 8).getRed(), 0x40);   // top left
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(panel, "status-progress-bars"));
    ProgressBar::SetClock({});
}

// ---- component list ----

class ComponentList : public PanelWidgets
{
protected:
    SCList& MakeList(int inRows, const std::string& inAttributes = "")
    {
        list = Build<SCList>("<sclist " + inAttributes + "/>", 100, std::max(inRows, 1) * 10);
        for (int n = 1; n <= inRows; ++n)
        {
            auto rowOwned = std::make_unique<SmartComponent>("w_Item_" + std::to_string(n));
            auto* row = rowOwned.get();
            list->AddSmartChild(std::move(rowOwned));
            list->addAndMakeVisible(row);
            row->setBounds(0, (n - 1) * 10, 100, 10);
            auto cleanOwned = std::make_unique<SmartComponent>("w_Item_" + std::to_string(n) + "_Clean");
            auto* clean = cleanOwned.get();
            row->AddSmartChild(std::move(cleanOwned));
            row->addAndMakeVisible(clean);
        }
        list->InitAfterBuild();
        SignalInfo info;
        EXPECT_TRUE(list->GetSignal("SCList_LastActive", info));
        boost::any_cast<boost::signals2::signal<void(const std::string&, int)>*>(info.value)
            ->connect([this](const std::string& inName, int inIndex) { lastActive.emplace_back(inName, inIndex); });
        EXPECT_TRUE(list->GetSignal("SCList_CleanItem", info));
        boost::any_cast<boost::signals2::signal<void(const std::string&, int)>*>(info.value)
            ->connect([this](const std::string&, int inIndex) { cleaned.push_back(inIndex); });
        return *list;
    }

    std::unique_ptr<SCList> list;
    std::vector<std::pair<std::string, int>> lastActive;
    std::vector<int> cleaned;
};

TEST_F(ComponentList, SingleRangeAndToggleSelection)
{
    auto& l = MakeList(8, R"(active-color="FF00FF00")");
    ASSERT_EQ(l.GetRows().size(), 8u);
    l.Click(l.GetRows()[5], {});
    EXPECT_EQ(l.GetRows()[5]->GetBackground().GetColour(), juce::Colour(0xFF00FF00));
    lastActive.clear();
    l.Click(l.GetRows()[2], juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(l.GetSelectedIndices(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(l.GetLastActiveIndex(), 5);
    EXPECT_EQ(lastActive, (std::vector<std::pair<std::string, int>>{{"w", 5}}));

    // Command toggles: row 7 joins and becomes active; removing it hands back to the latest.
    l.Click(l.GetRows()[7], juce::ModifierKeys::commandModifier);
    EXPECT_EQ(l.GetLastActiveIndex(), 7);
    l.Click(l.GetRows()[7], juce::ModifierKeys::commandModifier);
    EXPECT_EQ(l.GetLastActiveIndex(), 5);
    EXPECT_NE(l.GetRows()[7]->GetBackground().GetColour(), juce::Colour(0xFF00FF00));

    // A clean button reports its row and leaves the selection alone.
    l.Click(l.GetRows()[3]->GetChild("w_Item_4_Clean", false), {});
    EXPECT_EQ(cleaned, (std::vector<int>{3}));
    EXPECT_EQ(l.GetLastActiveIndex(), 5);
}

TEST_F(ComponentList, EmptySelectionRules)
{
    auto& strict = MakeList(3, R"(allow-empty-selection="false")");
    strict.Click(strict.GetRows()[1], {});
    strict.Click(strict.GetRows()[1], juce::ModifierKeys::commandModifier);
    EXPECT_EQ(strict.GetSelectedIndices(), (std::vector<int>{1}));
    auto& loose = MakeList(3);
    loose.Click(loose.GetRows()[1], {});
    lastActive.clear();
    loose.Click(loose.GetRows()[1], juce::ModifierKeys::commandModifier);
    EXPECT_TRUE(loose.GetSelectedIndices().empty());
    EXPECT_EQ(loose.GetLastActiveIndex(), -1);
    EXPECT_TRUE(lastActive.empty());
}

TEST_F(ComponentList, KeysStepWithinTheVisibleRows)
{
    auto& l = MakeList(25);
    l.SelectItem(3, false);
    EXPECT_TRUE(l.HandleNavigationKey(juce::KeyPress::pageDownKey));
    EXPECT_EQ(l.GetLastActiveIndex(), 6);
    l.ClearSelection();
    l.SelectItem(2, false);
    l.HandleNavigationKey(juce::KeyPress::pageUpKey);
    EXPECT_EQ(l.GetLastActiveIndex(), 0);
    // Hidden rows at the end bound the down key.
    for (int i = 20; i < 25; ++i)
        l.GetRows()[static_cast<size_t>(i)]->setVisible(false);
    EXPECT_EQ(l.GetVisibleRowCount(), 20u);
    l.SelectItem(19, false);
    l.HandleNavigationKey(juce::KeyPress::downKey);
    EXPECT_EQ(l.GetLastActiveIndex(), 19);
    EXPECT_FALSE(l.HandleNavigationKey(juce::KeyPress::leftKey));
}

TEST_F(ComponentList, IndicesOutsideTheRowsAreIgnored)
{
    auto& l = MakeList(3, R"(active-color="FF00FF00")");
    Testing::CallSlot<void(int)>(l, "SCList_UpdateLastActive", 3);
    EXPECT_EQ(l.GetLastActiveIndex(), -1);
    EXPECT_TRUE(l.GetSelectedIndices().empty());
    Testing::CallSlot<void(int)>(l, "SCList_UpdateLastActive", 1);
    EXPECT_EQ(l.GetSelectedIndices(), (std::vector<int>{1}));
    l.ClearSelection();
    auto& none = MakeList(0);
    lastActive.clear();
    none.HandleNavigationKey(juce::KeyPress::downKey);
    EXPECT_EQ(none.GetLastActiveIndex(), -1);
    EXPECT_EQ(lastActive, (std::vector<std::pair<std::string, int>>{{"w", -1}})) << "no row is told as -1";
}

TEST_F(ComponentList, ANegativeIndexSelectsNoRowAndIsToldAsMinusOne)
{
    auto& l = MakeList(3, R"(active-color="FF00FF00")");
    l.Click(l.GetRows()[1], {});
    lastActive.clear();
    Testing::CallSlot<void(int)>(l, "SCList_UpdateLastActive", -4);
    EXPECT_EQ(l.GetLastActiveIndex(), -1);
    EXPECT_EQ(l.GetSelectedIndices(), (std::vector<int>{-1}));
    EXPECT_EQ(lastActive, (std::vector<std::pair<std::string, int>>{{"w", -1}}));
    EXPECT_NE(l.GetRows()[1]->GetBackground().GetColour(), juce::Colour(0xFF00FF00)) << "the old row lost its colour";
    l.SelectItem(-1, false);
    EXPECT_EQ(lastActive.size(), 1u) << "without notification nothing is told";
    l.ClearSelection();
    EXPECT_TRUE(l.GetSelectedIndices().empty());
}

TEST_F(ComponentList, FittingStacksTheVisibleRows)
{
    auto& l = MakeList(3, R"(fit-on-child-resize="1")");
    l.GetRows()[1]->setVisible(false);
    l.GetRows()[0]->setSize(100, 15);
    EXPECT_EQ(l.GetRows()[2]->getY(), 15);
    EXPECT_EQ(l.getHeight(), 25);
    Testing::LogCapture log;
    l.ReorganizeToFit(9);
    EXPECT_TRUE(log.Contains("SCList: ReorganizeToFit called with invalid index 9 (size = 3)"));
}

// ---- log view ----

TEST_F(PanelWidgets, LogLinesAreColouredByTheirLevel)
{
    LoggerOutputView view("log");
    view.setSize(300, 80);
    const std::pair<const char*, int> lines[] = {{"| gui | warning | slow\n", 3},
                                                 {"| gui | debug   | fast\n", 0},
                                                 {"| gui | debug   | an error inside\n", 4},
                                                 {"| gui | except  | thrown\n", 5},
                                                 {"  continued\n", 5}};
    for (const auto& [line, level] : lines)
        view.Write(line);
    view.InsertPendingLines();
    juce::CodeDocument::Iterator source(view.GetDocument());
    LoggerOutputView::CodeTok tokeniser;
    for (const auto& [line, level] : lines)
        EXPECT_EQ(tokeniser.readNextToken(source), level) << line;
    const auto scheme = tokeniser.getDefaultColourScheme();
    EXPECT_EQ(scheme.types[3].colour, juce::Colour(0xFFFFA500));
    EXPECT_EQ(scheme.types[0].colour, juce::Colour(0xFF0000FF));
    EXPECT_FALSE(view.GetDocument().getUndoManager().canUndo());
}

TEST_F(PanelWidgets, DestroyingAViewDetachesOnlyItself)
{
    Testing::LogCapture capture;
    auto first = LoggerOutputView::Create("first");
    auto second = LoggerOutputView::Create("second");
    EXPECT_EQ(CLog::GetInstance().GetOutput(), second.get());
    first.reset();
    EXPECT_EQ(CLog::GetInstance().GetOutput(), second.get());
    second.reset();
    EXPECT_EQ(CLog::GetInstance().GetOutput(), nullptr);
    CLog::GetInstance().LogConcat("gui", CLog::kError, "after the views");
}

TEST_F(PanelWidgets, ThreadWritersNeverWaitForTheMessageThread)
{
    Testing::LogCapture capture;
    auto view = LoggerOutputView::Create("log");
    constexpr int kLines = 300;
    // The writer finishes while the message thread runs no loop at all.
    auto writer = std::async(std::launch::async,
                             []
                             {
                                 for (int i = 0; i < kLines; ++i)
                                     CLog::GetInstance().LogConcat("gui", CLog::kError, "line ", i);
                             });
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ASSERT_TRUE(
        Testing::PumpUntil([&] { return view->GetDocument().getNumLines() > kLines; }, std::chrono::seconds(10)));
    for (int i = 0; i < kLines; ++i)
        EXPECT_TRUE(view->GetDocument().getLine(i).trimEnd().endsWith("line " + juce::String(i))) << i;
    view.reset();
}

TEST_F(PanelWidgets, LogViewPicture)
{
    Testing::PinTestFonts();
    LoggerOutputView view("log");
    view.setSize(200, 80);
    view.LayoutChildren();
    view.GetEditor().setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), 13.0f, juce::Font::plain));
    view.GetEditor().setLineNumbersShown(false);
    view.Write("warning slow\n");
    view.Write("debug fast\n");
    view.Write("error broken\n");
    view.InsertPendingLines();
    view.GetEditor().setReadOnly(true); // no caret in the picture
    view.GetEditor().scrollToLine(0);
    EXPECT_EQ(view.GetDocument().getNumLines(), 4);
    // The editor refreshes its lines from posted updates.
    Testing::PumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(view, "status-log-view"));
}

// ---- web view ----

TEST_F(PanelWidgets, WebViewKeepsWebAddressesOnly)
{
    auto web = Build<WebBrowser>(R"(<webbrowser/>)", 120, 40);
    EXPECT_EQ(web->GetText(), "Loading...");
    EXPECT_TRUE(web->GetUrl().empty());
    SignalInfo info;
    EXPECT_TRUE(web->GetSignal("newurl", info));
    EXPECT_TRUE(web->GetSignal("newurlfinished", info));
    web->GoToURL("https://example.org/a", {"X-One: 1", "X-Two: 2"});
    EXPECT_EQ(web->GetUrl(), "https://example.org/a");
    EXPECT_EQ(web->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    Testing::LogCapture log;
    for (const char* refused : {"file:///etc/passwd", "mailto:a@b.c", "javascript:x", "; rm -rf /"})
    {
        web->SetUrl(refused);
        EXPECT_TRUE(web->GetUrl().empty()) << refused;
    }
    EXPECT_TRUE(log.Contains("Web view address refused"));
    std::vector<std::string> opened;
    SmartComponent::SetLinkOpener(
        [&](const std::string& inUrl)
        {
            opened.push_back(inUrl);
            return true;
        });
    web->SetUrl("http://example.org/b");
    web->mouseDown(Testing::MakeMouseEvent(*web, {5.0f, 5.0f}));
    SmartComponent::SetLinkOpener({});
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.org/b"}));
}

TEST_F(PanelWidgets, WebViewPicture)
{
    Testing::PinTestFonts();
    auto web = Build<WebBrowser>(R"(<webbrowser text-color="FF000000"/>)", 120, 40);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*web, "status-web-view"));
}

// ---- file navigator ----

class FileNavigation : public PanelWidgets
{
protected:
    FileNavigation()
    {
        previous = SetFileChooserRunner(
            [this](const FileChooserRequest& inRequest, FileChooserDone inDone)
            {
                requests.push_back(inRequest);
                inDone(answer);
            });
        folder = juce::File(juce::String(temp.Path().string()));
        a = folder.getChildFile("a.wav");
        b = folder.getChildFile("b.wav");
        a.create();
        b.create();
        generator.mParams[5] = {"Folder", {}, 0.0f, 0.0f, FileNavigator::kFolderBlockSize};
    }
    ~FileNavigation() override { SetFileChooserRunner(std::move(previous)); }

    template <class Signature>
    void Connect(FileNavigator& ioNavigator, const std::string& inName, std::function<Signature> inSlot)
    {
        SignalInfo info;
        ASSERT_TRUE(ioNavigator.GetSignal(inName, info)) << inName;
        boost::any_cast<boost::signals2::signal<Signature>*>(info.value)->connect(inSlot);
    }

    Testing::TempFolder temp{"filenavigator"};
    juce::File folder, a, b;
    FileChooserRunner previous;
    std::vector<FileChooserRequest> requests;
    juce::Array<juce::File> answer;
};

TEST_F(FileNavigation, TwoChosenFilesAreJoinedThenTheVoidSignal)
{
    auto navigator = Build<FileNavigator>(R"(<file_navigator param="5"/>)");
    std::vector<std::string> events;
    Connect<void(const std::string&)>(*navigator, "MultiFileChanged",
                                      [&](const std::string& inText) { events.push_back("multi " + inText); });
    Connect<void()>(*navigator, "FileChangedVoid", [&] { events.push_back("void"); });
    answer = {a, b};
    navigator->OpenMultiFileBrowser(true);
    const std::string joined = a.getFullPathName().toStdString() + ";" + b.getFullPathName().toStdString() + ";";
    EXPECT_EQ(events, (std::vector<std::string>{"multi " + joined, "void"}));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mTitle, "Please select one or multiple files to load...");
    EXPECT_NE(requests[0].mFlags & juce::FileBrowserComponent::canSelectMultipleItems, 0);
}

TEST_F(FileNavigation, TheFolderIsStoredPaddedAndTheNextChooserStartsThere)
{
    auto navigator = Build<FileNavigator>(R"(<file_navigator param="5" file-navigator-title="Pick"/>)");
    EXPECT_EQ(navigator->GetFolderTitle(), "Please select a folder to load...");
    std::vector<std::string> files;
    Connect<void(const std::string&)>(*navigator, "FileChanged",
                                      [&](const std::string& inPath) { files.push_back(inPath); });
    answer = {a};
    bool taken = false;
    navigator->OpenFileBrowser(true, [&](bool inTaken) { taken = inTaken; });
    EXPECT_TRUE(taken);
    EXPECT_EQ(files, (std::vector<std::string>{a.getFullPathName().toStdString()}));
    EXPECT_EQ(requests.back().mTitle, "Pick");
    ASSERT_FALSE(generator.mWrites.empty());
    const std::string& write = generator.mWrites.back();
    // "data 5 <hex>": the folder's bytes, then zeros to 256.
    const std::string folderPath = folder.getFullPathName().toStdString();
    EXPECT_EQ(write.size(), std::string("data 5 ").size() + 2 * FileNavigator::kFolderBlockSize);
    EXPECT_EQ(write.substr(write.size() - 2), "00");
    generator.mParams[5].mData.assign(folderPath.begin(), folderPath.end());
    generator.mParams[5].mData.resize(FileNavigator::kFolderBlockSize, '\0');
    navigator->UpdateViewFromModel(5);
    EXPECT_EQ(navigator->GetCurrentFolder(), folder);
    navigator->OpenFileBrowser(true);
    EXPECT_EQ(requests.back().mStart, folder);

    // A cancelled chooser changes nothing.
    answer.clear();
    taken = true;
    navigator->OpenFolderBrowser(true, [&](bool inTaken) { taken = inTaken; });
    EXPECT_FALSE(taken);
}

// A folder below the base whose full path is exactly inBytes long.
juce::File FolderOfLength(const juce::File& inBase, size_t inBytes)
{
    juce::File deep = inBase;
    for (size_t have = deep.getFullPathName().toStdString().size(); have < inBytes;)
    {
        // A separator and at most 100 letters a step, never leaving one byte, which no step can take.
        size_t letters = std::min<size_t>(inBytes - have - 1, 100);
        if (inBytes - have - 1 - letters == 1)
            --letters;
        deep = deep.getChildFile(std::string(letters, 'd'));
        have = deep.getFullPathName().toStdString().size();
    }
    return deep;
}

// Readers of the folder block stop at its first zero or at its end: a folder may fill all 256 bytes.
// One byte more is refused rather than cut into another folder's name; the file is still taken.
TEST_F(FileNavigation, TheFolderBlockTakesAFolderOfUpToItsSize)
{
    generator.mStoreWrites = true;
    for (const size_t length : {size_t{255}, FileNavigator::kFolderBlockSize, size_t{257}})
    {
        SCOPED_TRACE(length);
        const juce::File deep = FolderOfLength(folder, length);
        ASSERT_EQ(deep.getFullPathName().toStdString().size(), length);
        ASSERT_TRUE(deep.createDirectory());
        const juce::File file = deep.getChildFile("c.wav");
        ASSERT_TRUE(file.create());
        auto navigator = Build<FileNavigator>(R"(<file_navigator param="5"/>)");
        answer = {file};
        generator.mWrites.clear();
        generator.mParams[5].mData.clear();
        Testing::LogCapture log;
        bool taken = false;
        navigator->OpenFileBrowser(true, [&](bool inTaken) { taken = inTaken; });
        EXPECT_TRUE(taken);
        EXPECT_EQ(navigator->GetSelectedPath(), file.getFullPathName().toStdString());
        const std::string path = deep.getFullPathName().toStdString();
        if (length <= FileNavigator::kFolderBlockSize)
        {
            ASSERT_EQ(generator.mWrites.size(), 1u);
            std::vector<char> block(path.begin(), path.end());
            block.resize(FileNavigator::kFolderBlockSize, '\0');
            EXPECT_EQ(generator.mParams[5].mData, block);
            navigator->UpdateViewFromModel(5);
            EXPECT_EQ(navigator->GetCurrentFolder(), deep) << "read back to the block's end";
        }
        else
        {
            EXPECT_TRUE(generator.mWrites.empty());
            EXPECT_TRUE(log.Contains(": folder path bytes: 257 is beyond the limit of 256: " + path));
        }
    }
}

// The openers are the navigator's virtual operations: a navigator that opens its own way is reached by
// the selector's click and by the slots.
TEST_F(FileNavigation, TheOpenersAreVirtual)
{
    struct OwnOpeners : FileNavigator
    {
        using FileNavigator::FileNavigator;
        void OpenFileBrowser(bool inNotify, ResultDone inDone) override
        {
            calls.push_back(std::string("file ") + (inNotify ? "1" : "0"));
            Deliver(inDone, true);
        }
        void OpenMultiFileBrowser(bool, ResultDone) override { calls.push_back("multi"); }
        void OpenFolderBrowser(bool, ResultDone) override { calls.push_back("folder"); }
        std::vector<std::string> calls;
    };
    OwnOpeners navigator("nav", "*", &generator, 5);
    FileNavigator& base = navigator;
    bool taken = false;
    base.OpenFileBrowser(false, [&](bool inTaken) { taken = inTaken; });
    EXPECT_TRUE(taken);
    Testing::CallSlot<void()>(navigator, "OpenFileBrowser");
    Testing::CallSlot<void()>(navigator, "OpenMultiFileBrowser");
    Testing::CallSlot<void()>(navigator, "OpenFolderBrowser");
    EXPECT_EQ(navigator.calls, (std::vector<std::string>{"file 0", "file 1", "multi", "folder"}));
    EXPECT_TRUE(requests.empty()) << "no chooser of the base opened";
}

TEST_F(FileNavigation, TheFirstExistingDefaultPathAndUseDefaultPath)
{
    const std::string xml = R"(<file_navigator default-path="/no/such/folder" default-path=")" +
                            folder.getFullPathName().toStdString() + R"("/>)";
    auto navigator = Build<FileNavigator>(xml);
    EXPECT_EQ(navigator->GetDefaultFolder(), folder);
    Testing::CallSlot<void(int)>(*navigator, "UseDefaultPath", 1);
    answer.clear();
    navigator->OpenFolderBrowser(true);
    EXPECT_EQ(requests.back().mStart, folder);
    Testing::CallSlot<void(int)>(*navigator, "UseDefaultPath", 0);
    navigator->OpenFolderBrowser(true);
    EXPECT_EQ(requests.back().mStart, navigator->GetCurrentFolder());
    std::string programData;
    if (GetSystemFolder(0, programData))
    {
        EXPECT_EQ(shared.GetStringConstants().at("__PROGRAM_DATA__"), programData);
    }
}

// A relative default path is read against the working folder, without a toolkit assertion; an empty
// one names nothing.
TEST_F(FileNavigation, RelativeDefaultPathsAreReadAgainstTheWorkingFolder)
{
    const std::string xml = R"(<file_navigator default-path="" default-path="no-such-folder-here" )"
                            R"(default-path="." default-path=")" +
                            folder.getFullPathName().toStdString() + R"("/>)";
    Testing::JuceAssertionCapture assertions;
    auto navigator = Build<FileNavigator>(xml);
    EXPECT_EQ(navigator->GetDefaultFolder(), juce::File::getCurrentWorkingDirectory());
    EXPECT_EQ(assertions.Failures(), std::vector<std::string>{});
}

// Without "selector-name" the look-up still runs (for the empty name) and says that it found nothing.
TEST_F(FileNavigation, ANavigatorWithoutASelectorSaysItFoundNone)
{
    Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kInfo);
    auto navigator = Build<FileNavigator>(R"(<file_navigator param="5"/>)");
    EXPECT_TRUE(log.Contains("Child  not found for component"));
}

} // namespace
