// The user's preset library at its edges, through the product's instance over the bundle's own
// descriptions and factory content, each test on a data folder of its own made by the test: a
// damaged database, a folder that cannot be written, no data folder at all, a full disk, presets
// that cannot be read, and two processes that start on a new folder at the same moment. What is
// checked is what the user sees (the browser's rows, the editor's message) and what is on disk.

#include "BundleTestSupport.h"
#include "controller/gui/TessaryController.h"

#include "../../wrapperlib/tests/VST3/ControllerTestSupport.h"
#include "support/HostProcessData.h"

#include "GUI/JucedBaseView.h"
#include "VST3/BaseController.h"

#include "basictools/Resources.h"
#include "basictools/testing/DesktopLock.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ScopedEnv.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/Preset/PresetArchive.h"
#include "jucevelmoralib/src/core/Preset/PresetExchange.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseFile.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetsResultList.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"
#include "jucevelmoralib/src/presets/UserPresets/TagsController.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros must not meet JUCE's headers.
#include "jucevelmoralib/tests/WindowManagerAtoms.h"

extern char** environ;

using namespace Steinberg;
using namespace Velmora;
using JuceVelmoraLib::PresetBrowserController;
using JuceVelmoraLib::PresetDataId;
using Velmora::Testing::ScopedEnv;
using Velmora::Testing::TempFolder;
using Velmora::WrapperLib::Testing::PumpMessagesUntil;
namespace fs = std::filesystem;

namespace {

using LibraryState = PresetBrowserController::LibraryState;

constexpr const char* kChildFolderVariable = "VELMORA_LIBRARY_CHILD_FOLDER";
constexpr const char* kChildSaveVariable = "VELMORA_LIBRARY_CHILD_SAVE";
constexpr const char* kChildWaitVariable = "VELMORA_LIBRARY_CHILD_WAIT";

std::string ReadAll(const fs::path& inPath)
{
    std::ifstream stream(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& inPath, const std::string& inBytes)
{
    std::ofstream(inPath, std::ios::binary | std::ios::trunc) << inBytes;
}

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

fs::path FactoryFolder()
{
    return Tessary::Testing::BundleResources() / "factory" / "preset";
}

// The names of the bundle's factory presets.
std::set<std::string> FactoryNames()
{
    std::set<std::string> names;
    for (const fs::directory_entry& bank : fs::directory_iterator(FactoryFolder() / "Tessary V2" / "Factory"))
        for (const fs::directory_entry& file : fs::directory_iterator(bank.path()))
            names.insert(file.path().filename().string());
    return names;
}

// Every entry below a folder, as relative path -> contents ("/" for a folder).
std::map<std::string, std::string> Tree(const fs::path& inFolder)
{
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(inFolder, error), end; !error && entry != end; entry.increment(error))
        tree[fs::relative(entry->path(), inFolder).string()] = entry->is_directory() ? "/" : ReadAll(entry->path());
    return tree;
}

// A home folder's entries, without the log's folder (the XDG state folder) and the caches other
// libraries of the process keep there.
std::map<std::string, std::string> HomeTree(const fs::path& inHome)
{
    std::map<std::string, std::string> tree = Tree(inHome);
    std::erase_if(tree,
                  [](const auto& inEntry)
                  {
                      return inEntry.first.starts_with(".cache") || inEntry.first.starts_with(".local/state") ||
                             inEntry.first == ".local";
                  });
    return tree;
}

// The names at the top of the filesystem.
std::set<std::string> RootNames()
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator("/"))
        names.insert(entry.path().filename().string());
    return names;
}

class VirtualDisplay : public testing::Environment
{
public:
    void SetUp() override { mAtoms = std::make_unique<Velmora::Testing::WindowManagerAtoms>(); }
    void TearDown() override { mAtoms.reset(); }

private:
    std::unique_ptr<Velmora::Testing::WindowManagerAtoms> mAtoms;
};

[[maybe_unused]] testing::Environment* const kVirtualDisplay = testing::AddGlobalTestEnvironment(new VirtualDisplay);

// The top bar's heart.
constexpr const char* kTopHeart = "Toolbar_Preset_Favorite";

// One instance of the product as a host makes it, and its editor in a window of the host's.
class Instance
{
public:
    Instance()
    {
        FUnknown* made = Tessary::TessaryController::CreateInstance(nullptr);
        mController = IPtr<WrapperLib::BaseController>(
            dynamic_cast<WrapperLib::BaseController*>(static_cast<Vst::IEditController*>(made)), false);
        // The test program is no bundle: the instance reads the bundle's descriptions by their name.
        mController->LoadResources("Tessary");
        mInitialised = mController->initialize(nullptr) == kResultOk;
    }
    ~Instance()
    {
        CloseEditor();
        mController->setProcessing(false);
        mController->setActive(false);
        mController->terminate();
    }

    bool IsInitialised() const { return mInitialised; }
    WrapperLib::BaseController& Controller() { return *mController; }
    JuceVelmoraLib::IPresetManager& Presets() { return *mController->GetPresetManager(); }
    PresetBrowserController& Browser() { return *Presets().GetPresetBrowserController(); }

    // Until the library has been opened (and filled, when it is) and the start-up has completed.
    bool WaitForLibrary()
    {
        return PumpMessagesUntil(
            [&] { return !Browser().HasPopulationTask() && Browser().GetLibraryState() != LibraryState::kPreparing; },
            std::chrono::seconds(60));
    }

    // The result list queried again and complete. The worker's rows come within the browser's short
    // wait on an idle machine; on a loaded one they come over later ticks of its timer, and until
    // then the list holds only some rows, or none.
    bool RefreshResults()
    {
        Browser().RefreshResultsNow();
        return WaitForTheList();
    }
    // Until the list under way is complete: the one that streams in marks the loaded preset's row
    // once it holds it.
    bool WaitForTheList()
    {
        return PumpMessagesUntil([&] { return !Browser().HasPendingQueries(); }, std::chrono::seconds(60));
    }

    // The search typed, its first row the preset of that name, loaded from there as the list loads
    // it, and current once the load has come through.
    void LoadFirstFound(const std::string& inSearch, const std::string& inName)
    {
        Browser().SetSearchText(inSearch);
        ASSERT_TRUE(RefreshResults());
        ASSERT_EQ(ShownRow(inName), 0);
        ASSERT_TRUE(Browser().LoadResult(0));
        ASSERT_TRUE(PumpMessagesUntil([&] { return Presets().mCurrentPreset.mId.mName == inName; }));
    }

    // Every row of the browser's result list, by name.
    std::map<std::string, JuceVelmoraLib::ResultRow> Rows()
    {
        std::map<std::string, JuceVelmoraLib::ResultRow> rows;
        if (Browser().GetModel() == nullptr)
            return rows;
        Browser().SetSearchText("");
        EXPECT_TRUE(RefreshResults()) << "the result list did not complete within a minute";
        for (const JuceVelmoraLib::ResultRow& row : Browser().GetModel()->mResultRows)
            rows.emplace(row.mId.mName, row);
        return rows;
    }
    std::set<std::string> RowNames()
    {
        std::set<std::string> names;
        for (const auto& [name, row] : Rows())
            names.insert(name);
        return names;
    }
    int32_t RowOf(const std::string& inName)
    {
        Rows();
        const auto& rows = Browser().GetModel()->mResultRows;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].mId.mName == inName)
                return static_cast<int32_t>(i);
        return -1;
    }

    void OpenEditor()
    {
        IPlugView* made = mController->createView(Vst::ViewType::kEditor);
        ASSERT_NE(made, nullptr);
        mView = owned(made);
        // The editor takes the display's keyboard focus once it shows.
        mDesktop.emplace();
        mWindow.setSize(640, 400);
        mWindow.setOpaque(true);
        mWindow.addToDesktop(0);
        mWindow.setVisible(true);
        ASSERT_EQ(mView->attached(mWindow.getWindowHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
        PumpMessagesUntil([this] { return static_cast<WrapperLib::JucedBaseView*>(mView.get())->isShowing(); });
    }
    void CloseEditor()
    {
        if (mView)
        {
            mView->removed();
            mView = nullptr;
        }
        if (mWindow.isOnDesktop())
            mWindow.removeFromDesktop();
        mDesktop.reset();
    }

    DeclarativeUI::SmartComponent* Component(const std::string& inName)
    {
        DeclarativeUI::UIBuilder* builder = mController->GetUIBuilder(0);
        return builder != nullptr ? builder->GetComponent(inName) : nullptr;
    }
    // The message popup's text while it shows, else "".
    std::string ShownMessage()
    {
        DeclarativeUI::SmartComponent* popup = Component("MessagePopup");
        DeclarativeUI::SmartComponent* text = Component("MessagePopup Message");
        return popup != nullptr && text != nullptr && popup->isShowing() ? text->GetText() : std::string();
    }
    std::string ShownTitle()
    {
        DeclarativeUI::SmartComponent* title = Component("MessagePopup Title");
        return title != nullptr && !ShownMessage().empty() ? title->GetText() : std::string();
    }
    void ClosePopup()
    {
        if (DeclarativeUI::SmartComponent* popup = Component("MessagePopup"))
            popup->Hide();
    }

    // The editor's result list and the row it shows under that name; null, -1 without them.
    JuceVelmoraLib::PresetsResultList* ResultList()
    {
        return dynamic_cast<JuceVelmoraLib::PresetsResultList*>(Component("PRL Body"));
    }
    int ShownRow(const std::string& inName)
    {
        if (ResultList() == nullptr)
            return -1;
        const auto& shown = ResultList()->GetRows();
        const auto found =
            std::find_if(shown.begin(), shown.end(), [&](const auto& inRow) { return inRow.name == inName; });
        return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
    }
    // A click on the heart of the row shown under that name; false without such a row.
    bool ClickRowHeart(const std::string& inName)
    {
        const int row = ShownRow(inName);
        if (row < 0)
            return false;
        JuceVelmoraLib::PresetsResultList& list = *ResultList();
        const int height = list.GetRowHeight();
        const juce::Point<float> heart{static_cast<float>(list.GetHeartCentreX()),
                                       static_cast<float>(row * height + height / 2)};
        list.mouseUp(Velmora::Testing::MakeMouseEvent(list, heart, juce::ModifierKeys::leftButtonModifier, heart));
        return true;
    }
    bool RowHeartLit(const std::string& inName)
    {
        const int row = ShownRow(inName);
        return row >= 0 && ResultList()->GetRows()[static_cast<size_t>(row)].isFavorite;
    }
    // A button of the editor; null without it.
    JuceVelmoraLib::Button* EditorButton(const std::string& inName)
    {
        return dynamic_cast<JuceVelmoraLib::Button*>(Component(inName));
    }
    // A click on a component of the editor (a button of either kind) as a hand gives it, with the
    // left button unless told; false without the component.
    bool ClickButton(const std::string& inName,
                     juce::ModifierKeys::Flags inButton = juce::ModifierKeys::leftButtonModifier)
    {
        DeclarativeUI::SmartComponent* button = Component(inName);
        if (button == nullptr)
            return false;
        const juce::Point<float> middle = button->getLocalBounds().getCentre().toFloat();
        button->SimulateHover(true);
        button->mouseDown(Velmora::Testing::MakeMouseEvent(*button, middle, inButton, middle));
        button->mouseUp(Velmora::Testing::MakeMouseEvent(*button, middle, inButton, middle));
        return true;
    }

    std::vector<float> ParameterValues()
    {
        std::vector<float> values;
        for (int32 i = 0; i < mController->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info{};
            mController->getParameterInfo(i, info);
            values.push_back(static_cast<float>(mController->getParamNormalized(info.id)));
        }
        return values;
    }

    // A second of a held note: the loudest sample.
    float PlayNote()
    {
        constexpr int32 kBlock = 512;
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, 48000.0};
        EXPECT_EQ(mController->setupProcessing(setup), kResultOk);
        for (int32 bus = 0; bus < mController->getBusCount(Vst::kAudio, Vst::kOutput); ++bus)
            mController->activateBus(Vst::kAudio, Vst::kOutput, bus, true);
        EXPECT_EQ(mController->setActive(true), kResultOk);
        mController->setProcessing(true);
        WrapperLib::Testing::HostBlock block(2);
        float peak = 0.0f;
        for (int i = 0; i < 94; ++i)
        {
            block.Start(kBlock);
            if (i == 0)
            {
                block.Input().AddNoteOn(0, 60, 0.8f, 0);
                block.Data().inputEvents = &block.Input();
            }
            EXPECT_EQ(mController->process(block.Data()), kResultOk);
            block.Data().inputEvents = nullptr;
            for (size_t channel = 0; channel < 2; ++channel)
                for (const float sample : block.OutputChannel(channel))
                    peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    }

private:
    IPtr<WrapperLib::BaseController> mController;
    bool mInitialised = false;
    std::optional<Velmora::Testing::DesktopLock> mDesktop; // while the editor is open
    juce::Component mWindow;
    IPtr<IPlugView> mView;
};

// Answers the editor's popup menus while it lives, as a hand would: each menu's items are noted
// (mTexts as they read, "--" for a separator; mShown also with "> " before a submenu and " (off)"
// after a disabled item), and the first item named by mPicks' front is picked and taken off it, its
// action run once the menu has closed.
class MenuAnswers
{
public:
    MenuAnswers()
        : mPrevious(JuceVelmoraLib::SetMenuPickRunner(
              [this](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&,
                     JuceVelmoraLib::MenuPickDone inDone) { Answer(inMenu, std::move(inDone)); }))
    {
    }
    ~MenuAnswers() { JuceVelmoraLib::SetMenuPickRunner(mPrevious); }
    MenuAnswers(const MenuAnswers&) = delete;
    MenuAnswers& operator=(const MenuAnswers&) = delete;

    std::vector<std::string> mPicks;
    std::vector<std::string> mTexts;
    std::vector<std::string> mShown;

private:
    void Answer(const juce::PopupMenu& inMenu, JuceVelmoraLib::MenuPickDone inDone)
    {
        std::function<void()> action;
        int id = 0;
        for (juce::PopupMenu::MenuItemIterator it(inMenu, true); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            const std::string text = item.text.toStdString();
            mTexts.push_back(item.isSeparator ? "--" : text);
            mShown.push_back(item.isSeparator
                                 ? "--"
                                 : (item.subMenu != nullptr ? "> " : "") + text + (item.isEnabled ? "" : " (off)"));
            if (id == 0 && !item.isSeparator && !mPicks.empty() && text == mPicks.front())
            {
                action = item.action;
                id = item.itemID;
            }
        }
        if (id != 0)
            mPicks.erase(mPicks.begin());
        inDone(id);
        if (action)
            action();
    }

    JuceVelmoraLib::MenuPickRunner mPrevious;
};

class UserLibrary : public testing::Test
{
protected:
    UserLibrary()
    {
        // The editor draws with the software renderer here: the OpenGL run is the test host's.
        setenv("VELMORA_EDITOR_OPENGL", "0", 1);
        fs::create_directories(mHome.Path());
        Resources::GetInstance().AddNewResourcesPath(Tessary::Testing::BundleResources().string());
    }
    ~UserLibrary() override { unsetenv("VELMORA_EDITOR_OPENGL"); }

    fs::path Presets() const { return mFolder / "data" / "Velmora" / "Presets"; }
    fs::path Database() const { return Presets() / "db.db3"; }
    fs::path FactoryPreset(const std::string& inBank, const std::string& inName) const
    {
        return Presets() / "Tessary V2" / "Factory" / inBank / inName;
    }

    // A preset of the user's own in the presets folder, made from the factory's "Init".
    fs::path WriteUserPreset(const std::string& inName)
    {
        JuceVelmoraLib::PresetData preset;
        EXPECT_TRUE(JuceVelmoraLib::ReadPresetFile(
            (FactoryFolder() / "Tessary V2" / "Factory" / "Factory" / "Init").string(), preset, 0));
        preset.mId.mName = inName;
        preset.mId.mBank = "Mine";
        preset.mId.mFactory = false;
        const fs::path path = Presets() / "Tessary V2" / "User" / "Mine" / inName;
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(JuceVelmoraLib::WritePresetFile(path.string(), preset));
        return path;
    }

    // The next start finds no database, as on a new data folder, and fills one from the files.
    void RemoveDatabase() const
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(Presets()))
            if (entry.path().filename().string().starts_with("db.db3"))
                fs::remove(entry.path());
    }

    TempFolder mFolder{"user-library"};
    TempFolder mHome{"user-library-home"};
    ScopedEnv mData{"XDG_DATA_HOME", (mFolder / "data").string()};
    ScopedEnv mHomeVariable{"HOME", mHome.Path().string()};
    WrapperLib::Testing::ScopedTestMessageThread mMessageThread;
};

// A database cut short, written over at its head or of a layout this version does not know: the next
// start keeps it beside, under a dated name, rebuilds the library from the preset files in the
// background with every preset listed, the user's like, tag and playlist back, and the editor says
// so once.
TEST_F(UserLibrary, ADamagedDatabaseIsKeptBesideAndTheLibraryRebuiltWithTheUsersLikesAndTags)
{
    const fs::path mine = Presets() / "Tessary V2" / "User" / "Mine" / "My Lead";
    {
        WriteUserPreset("My Lead");
        Instance first;
        ASSERT_TRUE(first.IsInitialised());
        ASSERT_TRUE(first.WaitForLibrary());
        const auto rows = first.Rows();
        ASSERT_TRUE(rows.contains("My Lead"));
        ASSERT_TRUE(first.Browser().SetFavorite(std::to_string(rows.at("My Lead").mPresetKey), true, false, -1, true));
        auto* tags = dynamic_cast<JuceVelmoraLib::TagsController*>(first.Browser().GetTagsSide());
        ASSERT_NE(tags, nullptr);
        tags->AddPresetsToTag({rows.at("My Lead").mFilePath}, "Blue");
    }
    const std::string good = ReadAll(Database());
    std::set<std::string> expected = FactoryNames();
    expected.insert("My Lead");

    struct Case
    {
        const char* mName;
        std::function<void()> mDamage;
        const char* mReason;
    };
    const Case cases[] = {
        {"cut to half", [&] { fs::resize_file(Database(), good.size() / 2); }, "truncated"},
        {"head written over",
         [&]
         {
             std::fstream file(Database(), std::ios::binary | std::ios::in | std::ios::out);
             file.write(std::string(100, 'x').data(), 100);
         },
         "file is not a database"},
        {"a newer layout",
         [&]
         {
             JuceVelmoraLib::Database database(Database().string(), 1000);
             database.SetUserVersion(99);
         },
         "newer"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        RemoveDatabase();
        WriteAll(Database(), good);
        c.mDamage();
        const std::string damaged = ReadAll(Database());

        Instance instance;
        ASSERT_TRUE(instance.IsInitialised());
        ASSERT_TRUE(instance.WaitForLibrary());
        EXPECT_EQ(instance.Browser().GetLibraryState(), LibraryState::kReady);
        EXPECT_EQ(instance.RowNames(), expected) << "every preset listed again";
        const fs::path aside = Presets() / ("db.db3.damaged-" + Today());
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(ReadAll(aside), damaged) << "the old file is kept as it was";
        EXPECT_TRUE(instance.Browser().GetPresetInfoByPath(fs::canonical(mine).string()).mLiked)
            << "the like lives in the preset's file";
        EXPECT_THAT(instance.Browser().GetModel()->GetTagsOfPreset(fs::canonical(mine).string()),
                    testing::ElementsAre("Blue"))
            << "the tag lives in its file";
        EXPECT_THAT(instance.Browser().GetModel()->GetPlaylistNames(std::to_string(Tessary::Testing::kProductKey)),
                    testing::ElementsAre("Live Set"));

        instance.OpenEditor();
        EXPECT_EQ(instance.ShownTitle(), "Preset Library");
        const std::string message = instance.ShownMessage();
        EXPECT_THAT(message, testing::StartsWith("The preset database could not be read ("));
        EXPECT_THAT(message, testing::HasSubstr(c.mReason));
        EXPECT_THAT(message, testing::HasSubstr("it is being rebuilt from your preset files. The damaged file is "
                                                "kept as \"db.db3.damaged-" +
                                                Today() + "\" in " + Presets().string() + "."));
        instance.ClosePopup();
        instance.CloseEditor();
        instance.OpenEditor();
        EXPECT_EQ(instance.ShownMessage(), "") << "said once";
    }
}

// A host that scans the plug-in makes an instance and ends it at once: when that instance met the
// damaged database, set it aside and rebuilt the library, the next instance of the process, the one
// the user opens, says so once; its own start found nothing wrong.
TEST_F(UserLibrary, ADamagedDatabaseMetByAnInstanceWithoutEditorIsToldByTheNextOne)
{
    {
        Instance first;
        ASSERT_TRUE(first.IsInitialised());
        ASSERT_TRUE(first.WaitForLibrary());
    }
    fs::resize_file(Database(), fs::file_size(Database()) / 2);
    for (const fs::directory_entry& entry : fs::directory_iterator(Presets()))
        if (entry.path().filename().string().ends_with("-wal") || entry.path().filename().string().ends_with("-shm"))
            fs::remove(entry.path());
    {
        Instance scan;
        ASSERT_TRUE(scan.IsInitialised());
        ASSERT_TRUE(scan.WaitForLibrary());
        ASSERT_TRUE(fs::exists(Presets() / ("db.db3.damaged-" + Today())));
    }
    Instance instance;
    ASSERT_TRUE(instance.IsInitialised());
    ASSERT_TRUE(instance.WaitForLibrary());
    instance.OpenEditor();
    EXPECT_EQ(instance.ShownTitle(), "Preset Library");
    EXPECT_EQ(instance.ShownMessage(),
              "The preset database could not be read (file is shorter than its header says (truncated)): it is "
              "being rebuilt from your preset files. The damaged file is kept as \"db.db3.damaged-" +
                  Today() + "\" in " + Presets().string() + ".")
        << "said once";
    instance.ClosePopup();
    instance.CloseEditor();
    Instance another;
    ASSERT_TRUE(another.IsInitialised());
    ASSERT_TRUE(another.WaitForLibrary());
    another.OpenEditor();
    EXPECT_EQ(another.ShownMessage(), "") << "said once";
}

// A liked factory preset stays as shipped: its like lives in its editable record ("FactoryEdit"), so a
// library rebuilt from the files, after the database was cut short, shows its heart again, and only
// its.
TEST_F(UserLibrary, ALikedFactoryPresetKeepsItsHeartWhenTheDatabaseIsRebuilt)
{
    const fs::path chip = FactoryPreset("Low End", "Chip Bass");
    {
        Instance first;
        ASSERT_TRUE(first.IsInitialised());
        ASSERT_TRUE(first.WaitForLibrary());
        const auto rows = first.Rows();
        ASSERT_TRUE(rows.contains("Chip Bass"));
        ASSERT_TRUE(
            first.Browser().SetFavorite(std::to_string(rows.at("Chip Bass").mPresetKey), true, false, -1, true));
        EXPECT_TRUE(first.Rows().at("Chip Bass").mId.mLiked);
    }
    EXPECT_EQ(ReadAll(chip), ReadAll(FactoryFolder() / "Tessary V2" / "Factory" / "Low End" / "Chip Bass"))
        << "the factory file stays as shipped";
    EXPECT_TRUE(fs::is_regular_file(Presets() / "FactoryEdit" / "Tessary V2" / "Factory" / "Low End" / "Chip Bass"));
    fs::resize_file(Database(), fs::file_size(Database()) / 2);
    for (const char* suffix : {"-wal", "-shm"})
        fs::remove(Database().string() + suffix);

    Instance again;
    ASSERT_TRUE(again.IsInitialised());
    ASSERT_TRUE(again.WaitForLibrary());
    ASSERT_TRUE(fs::exists(Presets() / ("db.db3.damaged-" + Today()))) << "the library was rebuilt";
    std::set<std::string> hearts;
    for (const auto& [name, row] : again.Rows())
        if (row.mId.mLiked)
            hearts.insert(name);
    EXPECT_EQ(hearts, std::set<std::string>{"Chip Bass"});
    EXPECT_TRUE(again.Browser().GetPresetInfoByPath(fs::canonical(chip).string()).mLiked);
}

// A search that leaves the loaded preset out of the list puts another preset on its row: that
// preset's heart likes that preset alone, and the top bar's heart, the loaded preset's, stays out.
TEST_F(UserLibrary, AHeartClickedWhereTheLoadedPresetWasLikesThatPresetAlone)
{
    WriteUserPreset("My Lead");
    const fs::path pad = WriteUserPreset("My Pad");
    Instance instance;
    ASSERT_TRUE(instance.IsInitialised());
    ASSERT_TRUE(instance.WaitForLibrary());
    instance.OpenEditor();
    ASSERT_NO_FATAL_FAILURE(instance.LoadFirstFound("My ", "My Lead"));
    instance.Browser().SetSearchText("My Pad");
    ASSERT_TRUE(instance.RefreshResults());
    ASSERT_EQ(instance.ShownRow("My Pad"), 0);

    ASSERT_TRUE(instance.ClickRowHeart("My Pad"));
    EXPECT_TRUE(instance.RowHeartLit("My Pad"));
    PresetDataId stored;
    ASSERT_TRUE(JuceVelmoraLib::ReadPresetId(pad.string(), stored, 0));
    EXPECT_TRUE(stored.mLiked) << "My Pad is liked";
    EXPECT_FALSE(instance.Presets().mCurrentPresetId.mLiked) << "My Lead, loaded, is not";
    ASSERT_NE(instance.EditorButton(kTopHeart), nullptr);
    EXPECT_FALSE(instance.EditorButton(kTopHeart)->IsToggled()) << "the top bar's heart";
}

// The settings menu's export and import, picked as a hand picks them, each dialog answered with a
// file in a folder whose name has spaces, an accent and an ampersand: the bank goes into the archive
// there, and the archive comes back over the preset of the same name, which is listed once and
// loaded. The import's popups are titled by their kind, and from the import on neither Escape nor
// a click beside the popup closes it: only its "Ok" does.
TEST_F(UserLibrary, ABankExportedFromTheSettingsMenuIsImportedBackOverItsPreset)
{
    WriteUserPreset("My Pad");
    Instance instance;
    ASSERT_TRUE(instance.IsInitialised());
    ASSERT_TRUE(instance.WaitForLibrary());
    instance.OpenEditor();
    const fs::path folder = mFolder / "Bänke & Co";
    fs::create_directories(folder);
    const fs::path archive = folder / "My bank.zip";

    MenuAnswers menus;
    std::vector<JuceVelmoraLib::FileChooserRequest> requests;
    std::vector<std::string> titlesWhileChoosing;
    const JuceVelmoraLib::FileChooserRunner previousChoosers = JuceVelmoraLib::SetFileChooserRunner(
        [&](const JuceVelmoraLib::FileChooserRequest& inRequest, JuceVelmoraLib::FileChooserDone inDone)
        {
            requests.push_back(inRequest);
            titlesWhileChoosing.push_back(instance.ShownTitle());
            inDone(juce::Array<juce::File>{juce::File(archive.string())});
        });

    menus.mPicks = {"Mine"};
    ASSERT_TRUE(instance.ClickButton("Toolbar_Settings_Button"));
    ASSERT_EQ(requests.size(), 1u) << "the bank's save dialog";
    EXPECT_EQ(requests[0].mTitle, "Export Bank Factory/Mine") << "the kind of the current preset, the factory's Init";
    // The dialog lists the archives and proposes a name that the import's filter shows again.
    EXPECT_EQ(requests[0].mPatterns, "*.tspreset");
    EXPECT_THAT(requests[0].mStart.getFileName().toStdString(), testing::MatchesRegex(".*_Bank_Mine_.*[.]tspreset"));
    EXPECT_EQ(titlesWhileChoosing[0], "Export Bank");
    EXPECT_EQ(instance.ShownMessage(), "") << "the waiting popup has closed";
    std::vector<JuceVelmoraLib::PresetData> exported;
    std::vector<PresetDataId> unread;
    ASSERT_TRUE(JuceVelmoraLib::ReadPresetsArchive(archive, exported, unread, {}));
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0].mId.mName, "My Pad");

    menus.mPicks = {"Import..."};
    ASSERT_TRUE(instance.ClickButton("Toolbar_Settings_Button"));
    ASSERT_EQ(requests.size(), 2u) << "the open dialog";
    EXPECT_EQ(requests[1].mTitle, "Import");
    EXPECT_EQ(requests[1].mPatterns, "*.zplst;*.tspreset;") << "playlists and preset archives";
    EXPECT_EQ(titlesWhileChoosing[1], "Info");
    EXPECT_EQ(instance.ShownTitle(), "Info");
    EXPECT_EQ(instance.ShownMessage(), "Presets imported successfully.");
    ASSERT_TRUE(PumpMessagesUntil([&] { return instance.Presets().mCurrentPreset.mId.mName == "My Pad"; }))
        << "the one imported preset of this instrument is loaded";
    EXPECT_EQ(instance.RowNames().count("My Pad"), 1u) << "listed once";

    DeclarativeUI::SmartComponent* popup = instance.Component("MessagePopup");
    ASSERT_NE(popup, nullptr);
    // The key as the shown popup, which takes the focus, receives it (past Xlib's macro of the name).
#pragma push_macro("KeyPress")
#undef KeyPress
    popup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
#pragma pop_macro("KeyPress")
    EXPECT_EQ(instance.ShownMessage(), "Presets imported successfully.") << "Escape leaves it up";
    ASSERT_TRUE(instance.ClickButton("MessagePopup Buttons 1"));
    EXPECT_EQ(instance.ShownMessage(), "") << "its Ok closes it";

    JuceVelmoraLib::SetFileChooserRunner(previousChoosers);
}

// A right click on the preset's information opens the toolbar's preset menu over the current
// preset (a left click does not): a user preset can be saved in place and deleted, and taken into a
// playlist; its "+ New Playlist" asks for the new playlist's name.
TEST_F(UserLibrary, ARightClickOnThePresetInformationOffersThePresetMenu)
{
    WriteUserPreset("My Pad");
    Instance instance;
    ASSERT_TRUE(instance.IsInitialised());
    ASSERT_TRUE(instance.WaitForLibrary());
    instance.OpenEditor();
    ASSERT_NO_FATAL_FAILURE(instance.LoadFirstFound("My Pad", "My Pad"));

    MenuAnswers menus;
    const std::vector<std::string>& shown = menus.mShown;

    ASSERT_TRUE(instance.ClickButton("Preset Info Viewer"));
    EXPECT_TRUE(shown.empty()) << "a left click opens no menu";

    ASSERT_TRUE(instance.ClickButton("Preset Info Viewer", juce::ModifierKeys::rightButtonModifier));
    ASSERT_GE(shown.size(), 4u) << "no menu on the right click";
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
              (std::vector<std::string>{"Save Preset", "Save Preset As...", "Delete Preset", "--"}));
    EXPECT_NE(std::find(shown.begin(), shown.end(), "> Add To Playlist"), shown.end());
    EXPECT_EQ(shown.back(), "+ New Playlist");

    menus.mShown.clear();
    menus.mPicks = {"+ New Playlist"};
    ASSERT_TRUE(instance.ClickButton("Preset Info Viewer", juce::ModifierKeys::rightButtonModifier));
    DeclarativeUI::SmartComponent* input = instance.Component("TextInputPopup");
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->isShowing()) << "the new playlist's name is asked for";
}

// A preset of a playlist, loaded from its song: its menu offers "Delete Preset" and neither tags nor
// playlists, and "Delete Preset" asks the playlist editor to take it out of the playlist.
TEST_F(UserLibrary, ThePresetMenuOfAPlaylistPresetDeletesItFromThePlaylist)
{
    Instance instance;
    ASSERT_TRUE(instance.IsInitialised());
    ASSERT_TRUE(instance.WaitForLibrary());
    instance.OpenEditor();
    auto* playlists = dynamic_cast<JuceVelmoraLib::PlaylistController*>(instance.Browser().GetPlaylistController());
    ASSERT_NE(playlists, nullptr);
    playlists->SetPlaylist("Live Set");
    playlists->SetSelectedSongIndex(0);
    ASSERT_TRUE(playlists->LoadPresetOfSelectedSong(0));
    ASSERT_TRUE(PumpMessagesUntil([&] { return instance.Presets().mCurrentPresetId.GetPlaylistPreset() != 0; }))
        << "no playlist preset loaded";

    MenuAnswers menus;
    menus.mPicks = {"Delete Preset"};
    const std::vector<std::string>& shown = menus.mTexts;
    ASSERT_TRUE(instance.ClickButton("Preset Info Viewer", juce::ModifierKeys::rightButtonModifier));
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Delete Preset"), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Add To Playlist"), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Gray"), shown.end()) << "no tags";
    EXPECT_EQ(instance.ShownMessage(), "Are you sure you want to delete 1 Preset ?\n");
}

// The list's heart toggle puts the liked presets first; a column title's order then ends that
// order, and the toggle goes out with it.
TEST_F(UserLibrary, AColumnsOrderEndsTheLikedFirstOrderAndPutsItsToggleOut)
{
    WriteUserPreset("My Lead");
    Instance instance;
    ASSERT_TRUE(instance.IsInitialised());
    ASSERT_TRUE(instance.WaitForLibrary());
    instance.OpenEditor();
    const JuceVelmoraLib::BrowsingSettings& browsing = instance.Browser().GetModel()->mBrowsing;
    ASSERT_TRUE(instance.ClickButton("PRL Header Favorites Button"));
    ASSERT_TRUE(instance.EditorButton("PRL Header Favorites Button")->IsToggled());
    ASSERT_TRUE(browsing.mFavoritesFirst);

    ASSERT_TRUE(instance.ClickButton("PRL Header Sort Button 2"));
    EXPECT_EQ(browsing.mSortKey, JuceVelmoraLib::kSortType);
    EXPECT_FALSE(browsing.mFavoritesFirst);
    EXPECT_FALSE(instance.EditorButton("PRL Header Favorites Button")->IsToggled()) << "the toggle shown";
}

// The third column chosen from its menu is still chosen once the settings menu's "Sound Designer
// Mode" has rebuilt the editor, and in the next instance.
TEST_F(UserLibrary, TheChosenColumnOutlivesTheSoundDesignerModesRebuildAndTheInstance)
{
    // The mode is offered, and off.
    fs::create_directories(mFolder / "data" / "Velmora");
    WriteAll(mFolder / "data" / "Velmora" / "sounddesignmode.txt", "0");
    const auto shownColumn = [](Instance& ioInstance)
    {
        auto* header = dynamic_cast<JuceVelmoraLib::ResultListHeader*>(ioInstance.Component("PRL Header"));
        return header != nullptr && header->GetColumns().size() == 3 ? header->GetColumns()[2].mLabel
                                                                     : std::string("(no header)");
    };
    std::string chosen;
    {
        Instance instance;
        ASSERT_TRUE(instance.IsInitialised());
        ASSERT_TRUE(instance.WaitForLibrary());
        instance.OpenEditor();
        auto* header = dynamic_cast<JuceVelmoraLib::ResultListHeader*>(instance.Component("PRL Header"));
        ASSERT_NE(header, nullptr);
        const std::vector<std::string> options = header->GetColumns().at(2).mOptions;
        ASSERT_GE(options.size(), 2u);
        ASSERT_EQ(shownColumn(instance), options[0]);
        chosen = options[1];

        MenuAnswers menus;
        menus.mPicks = {chosen};
        ASSERT_TRUE(instance.ClickButton("PRL Header Sel Button 3"));
        ASSERT_TRUE(menus.mPicks.empty()) << "no menu of the column's choices";
        EXPECT_EQ(shownColumn(instance), chosen);

        juce::Component::SafePointer<juce::Component> before(header);
        menus.mPicks = {"Sound Designer Mode "};
        ASSERT_TRUE(instance.ClickButton("Toolbar_Settings_Button"));
        ASSERT_TRUE(menus.mPicks.empty()) << "no \"Sound Designer Mode\" in the settings menu";
        ASSERT_TRUE(PumpMessagesUntil([&] { return before == nullptr && instance.Component("PRL Header") != nullptr; }))
            << "the editor was not rebuilt";
        EXPECT_TRUE(instance.Presets().IsSoundDesignMode());
        EXPECT_EQ(shownColumn(instance), chosen) << "after the rebuild";
    }
    Instance next;
    ASSERT_TRUE(next.IsInitialised());
    ASSERT_TRUE(next.WaitForLibrary());
    next.OpenEditor();
    EXPECT_EQ(shownColumn(next), chosen) << "in the next instance";
}

// What is found where a file of the library belongs, and is met at every start unless moved: a
// folder in the place of the database, of its lock, of a factory preset or of the settings file, and
// a database damaged once more beside older damaged copies. The start moves it aside (the folder's
// files kept whole), lists every preset and says so once; the next start finds nothing to tell.
TEST_F(UserLibrary, DamageInTheLibrarysPlaceIsMovedAsideOnceAndTold)
{
    {
        Instance first;
        ASSERT_TRUE(first.WaitForLibrary());
    }
    const fs::path tmp = mFolder / "data" / "Velmora" / "tmp";
    const fs::path lock = Presets() / "db.db3.lock";
    const fs::path chip = FactoryPreset("Low End", "Chip Bass");
    const fs::path settings = tmp / "plugin.pref.xml";
    const auto folderIn = [](const fs::path& inPath)
    {
        fs::remove_all(inPath);
        fs::create_directories(inPath);
        WriteAll(inPath / "mine.txt", "mine");
    };
    struct Case
    {
        const char* mName;
        std::function<void()> mDamage;
        std::string mTitle;
        std::string mText;
        fs::path mKept;
    };
    const Case cases[] = {
        {"the database a folder", [&] { folderIn(Database()); }, "Preset Library",
         "The preset database could not be read (it is a folder, not a file): it is being rebuilt from your preset "
         "files. What the folder held is kept in \"db.db3.invalid\" in " +
             Presets().string() + ".",
         Presets() / "db.db3.invalid" / "mine.txt"},
        {"its lock a folder", [&] { folderIn(lock); }, "Preset Library",
         "A folder was in the place of the preset database's lock file (" + lock.string() +
             "): what it held is kept in \"db.db3.lock.invalid\" in " + Presets().string() +
             ", and the file was made again.",
         Presets() / "db.db3.lock.invalid" / "mine.txt"},
        {"a factory preset a folder", [&] { folderIn(chip); }, "Preset Library",
         "A folder was in the place of a factory file (" + chip.string() +
             "): what it held is kept in \"Chip Bass.invalid\" in " + chip.parent_path().string() +
             ", and the file was made again.",
         chip.string() + ".invalid/mine.txt"},
        {"the settings a folder", [&] { folderIn(settings); }, "Settings",
         "A folder was in the place of your settings file " + settings.string() +
             ": what it held is kept in \"plugin.pref.xml.invalid\" in " + tmp.string() + ".",
         settings.string() + ".invalid/mine.txt"},
        {"a database damaged again",
         [&]
         {
             for (const char* older : {"2020-01-01", "2020-01-02", "2020-01-03", "2020-01-03-2"})
                 WriteAll(Presets() / ("db.db3.damaged-" + std::string(older)), older);
             fs::resize_file(Database(), fs::file_size(Database()) / 2);
             for (const char* suffix : {"-wal", "-shm"})
                 fs::remove(Database().string() + suffix);
         },
         "Preset Library",
         "The preset database could not be read (file is shorter than its header says (truncated)): it is being "
         "rebuilt from your preset files. The damaged file is kept as \"db.db3.damaged-" +
             Today() + "\" in " + Presets().string() + ".",
         Presets() / ("db.db3.damaged-" + Today())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        c.mDamage();
        {
            Instance instance;
            ASSERT_TRUE(instance.IsInitialised());
            ASSERT_TRUE(instance.WaitForLibrary());
            EXPECT_EQ(instance.Browser().GetLibraryState(), LibraryState::kReady);
            EXPECT_EQ(instance.RowNames(), FactoryNames()) << "every preset listed";
            instance.OpenEditor();
            EXPECT_EQ(instance.ShownTitle(), c.mTitle);
            EXPECT_EQ(instance.ShownMessage(), c.mText);
            instance.ClosePopup();
        }
        EXPECT_TRUE(fs::is_regular_file(c.mKept)) << c.mKept << ": what was in the way is kept";
        for (const fs::path& file : {Database(), lock, chip})
            EXPECT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_EQ(ReadAll(chip), ReadAll(FactoryFolder() / "Tessary V2" / "Factory" / "Low End" / "Chip Bass"));
        size_t damagedCopies = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(Presets()))
            if (entry.path().filename().string().starts_with("db.db3.damaged-") &&
                !entry.path().filename().string().ends_with("-wal"))
                ++damagedCopies;
        EXPECT_LE(damagedCopies, JuceVelmoraLib::kKeptDamagedCopies) << "only the newest damaged copies stay";

        Velmora::Testing::LogCapture log;
        Instance next;
        ASSERT_TRUE(next.WaitForLibrary());
        EXPECT_EQ(next.RowNames(), FactoryNames());
        next.OpenEditor();
        EXPECT_EQ(next.ShownMessage(), "") << "nothing more to tell";
        for (const std::string& line : log.Lines())
            EXPECT_FALSE(line.find("| error") != std::string::npos && line.find("Velmora") != std::string::npos)
                << line;
    }
    EXPECT_TRUE(fs::exists(Presets() / "db.db3.damaged-2020-01-03-2"));
    EXPECT_FALSE(fs::exists(Presets() / "db.db3.damaged-2020-01-02")) << "older copies go";
}

// A settings file one entry of which cannot be read: the others are kept in their order, the original
// is kept beside, and the editor says what was dropped and where the original is.
TEST_F(UserLibrary, ASettingsFileThatDidNotReadWholeIsKeptAndTheEditorSaysWhatWasDropped)
{
    const fs::path settings = mFolder / "data" / "Velmora" / "tmp" / "plugin.pref.xml";
    const std::string original = R"(<?xml version="1.0" encoding="utf-8"?>
<preferences version="1">
	<string name="First Kept" value="one"/>
	<float name="Broken" value="half"/>
	<string name="Second Kept" value="two"/>
</preferences>
)";
    fs::create_directories(settings.parent_path());
    WriteAll(settings, original);
    {
        Instance instance;
        ASSERT_TRUE(instance.IsInitialised());
        ASSERT_TRUE(instance.WaitForLibrary());
        instance.OpenEditor();
        EXPECT_EQ(instance.ShownTitle(), "Settings");
        EXPECT_EQ(instance.ShownMessage(),
                  "Your settings file " + settings.string() +
                      " could not be read whole: <float name=\"Broken\" value=\"half\"> was dropped and the other "
                      "settings kept. The original file is kept as \"plugin.pref.xml.invalid\" in " +
                      settings.parent_path().string() + ".");
    }
    EXPECT_EQ(ReadAll(settings.string() + ".invalid"), original);
    const std::string saved = ReadAll(settings);
    const size_t first = saved.find("name=\"First Kept\" value=\"one\"");
    const size_t second = saved.find("name=\"Second Kept\" value=\"two\"");
    EXPECT_NE(first, std::string::npos) << saved;
    EXPECT_NE(second, std::string::npos) << saved;
    EXPECT_EQ(saved.find("Broken"), std::string::npos);

    Instance next;
    next.OpenEditor();
    EXPECT_EQ(next.ShownMessage(), "") << "told once";
}

// A data folder made read-only: the library is read as it is, every list and search works, and a
// save, a like and a tag are refused with a message naming the folder; nothing is written there or
// anywhere else.
TEST_F(UserLibrary, AReadOnlyDataFolderIsBrowsedAndRefusesSavesLikesAndTags)
{
    {
        WriteUserPreset("My Lead");
        Instance first;
        ASSERT_TRUE(first.WaitForLibrary());
    }
    // Readable by anyone, writable by nobody (chmod -R a-w, as a user would).
    const fs::path data = mFolder / "data";
    constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    constexpr fs::perms kReadable = fs::perms::others_read | fs::perms::group_read;
    const auto each = [&](const std::function<void(const fs::path&, bool)>& inStep)
    {
        std::vector<std::pair<fs::path, bool>> entries{{data, true}};
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data))
            entries.emplace_back(entry.path(), entry.is_directory());
        for (const auto& [path, folder] : entries)
            inStep(path, folder);
    };
    each(
        [&](const fs::path& inPath, bool inFolder)
        {
            fs::permissions(inPath,
                            kReadable | (inFolder ? fs::perms::others_exec | fs::perms::group_exec : fs::perms::none),
                            fs::perm_options::add);
            fs::permissions(inPath, kWrite, fs::perm_options::remove);
        });
    const fs::path work = mFolder / "work";
    fs::create_directories(work);
    // Root's group stays this thread's: the group's rights count as much as anyone's.
    for (const fs::path& folder : {mFolder.Path(), mHome.Path(), work})
        fs::permissions(folder, kReadable | fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    const fs::path previousWork = fs::current_path();
    fs::current_path(work);
    const auto before = Tree(data);
    const auto homeBefore = HomeTree(mHome.Path());
    const auto workBefore = Tree(work);
    std::set<std::string> expected = FactoryNames();
    expected.insert("My Lead");

    // This thread, the message thread, and the threads it starts lose root's right to write anywhere.
    const int previous = ::setfsuid(65534);
    const std::string resources = Tessary::Testing::BundleResources().string();
    if (::faccessat(AT_FDCWD, resources.c_str(), R_OK | X_OK, AT_EACCESS) != 0)
    {
        // A build tree under a folder only its owner may enter (a private temporary folder) hides the
        // bundle from the rights this test drops to; nothing of the product can be checked then.
        ::setfsuid(static_cast<uid_t>(previous));
        fs::current_path(previousWork);
        each([&](const fs::path& inPath, bool)
             { fs::permissions(inPath, fs::perms::owner_write, fs::perm_options::add); });
        GTEST_SKIP() << "the bundle at " << resources << " cannot be read without root's rights here";
    }
    {
        Instance instance;
        ASSERT_TRUE(instance.IsInitialised());
        ASSERT_TRUE(instance.WaitForLibrary());
        EXPECT_EQ(instance.Browser().GetLibraryState(), LibraryState::kReadOnly);
        EXPECT_EQ(instance.RowNames(), expected) << "every preset is listed";
        instance.Browser().SetSearchText("pad");
        ASSERT_TRUE(instance.RefreshResults());
        EXPECT_THAT(instance.Browser().GetModel()->mResultRows,
                    testing::Contains(testing::Field(&JuceVelmoraLib::ResultRow::mId,
                                                     testing::Field(&PresetDataId::mName, "Warm Pad"))))
            << "the search works";

        const std::string folder = Presets().string();
        PresetDataId save("Mine Too", "Mine", 0);
        save.mSoundDesigner = "Me";
        save.mType = "Lead";
        const JuceVelmoraLib::IPresetManager::SaveCheck check = instance.Presets().CheckPresetBeforeSave(save);
        EXPECT_FALSE(check.mOk);
        EXPECT_EQ(check.mTitle, "Read-only Preset Folder");
        EXPECT_EQ(check.mMessage, "The preset cannot be saved: the preset folder " + folder + " cannot be written.");

        instance.OpenEditor();
        const auto rows = instance.Rows();
        EXPECT_FALSE(
            instance.Browser().SetFavorite(std::to_string(rows.at("My Lead").mPresetKey), true, false, -1, true));
        EXPECT_EQ(instance.ShownTitle(), "Read-only Preset Folder");
        EXPECT_EQ(instance.ShownMessage(),
                  "The preset cannot be liked: the preset folder " + folder + " cannot be written.");
        instance.ClosePopup();
        // The heart of its row in the editor's list, clicked: the same refusal, and the heart stays out.
        instance.Browser().SetSearchText("My Lead");
        ASSERT_TRUE(instance.RefreshResults());
        ASSERT_TRUE(instance.ClickRowHeart("My Lead"));
        EXPECT_EQ(instance.ShownMessage(),
                  "The preset cannot be liked: the preset folder " + folder + " cannot be written.");
        EXPECT_FALSE(instance.RowHeartLit("My Lead")) << "the heart stays out";
        instance.ClosePopup();
        // The top bar's heart, once the preset is loaded: the same.
        ASSERT_TRUE(instance.Browser().LoadResult(instance.RowOf("My Lead")));
        ASSERT_TRUE(PumpMessagesUntil([&] { return instance.Presets().mCurrentPreset.mId.mName == "My Lead"; }));
        ASSERT_NE(instance.EditorButton(kTopHeart), nullptr);
        ASSERT_FALSE(instance.EditorButton(kTopHeart)->IsToggled());
        ASSERT_TRUE(instance.ClickButton(kTopHeart));
        EXPECT_EQ(instance.ShownMessage(),
                  "The preset cannot be liked: the preset folder " + folder + " cannot be written.");
        EXPECT_FALSE(instance.EditorButton(kTopHeart)->IsToggled()) << "the top bar's heart stays out";
        instance.ClosePopup();
        auto* tags = dynamic_cast<JuceVelmoraLib::TagsController*>(instance.Browser().GetTagsSide());
        ASSERT_NE(tags, nullptr);
        tags->AddPresetsToTag({rows.at("My Lead").mFilePath}, "Blue");
        EXPECT_EQ(instance.ShownMessage(),
                  "The preset cannot be tagged: the preset folder " + folder + " cannot be written.");
    }
    ::setfsuid(static_cast<uid_t>(previous));
    fs::current_path(previousWork);
    EXPECT_EQ(Tree(data), before) << "nothing written into the data folder";
    EXPECT_EQ(HomeTree(mHome.Path()), homeBefore) << "nor into the home folder";
    EXPECT_EQ(Tree(work), workBefore) << "nor into the working folder";
    each([&](const fs::path& inPath, bool) { fs::permissions(inPath, fs::perms::owner_write, fs::perm_options::add); });
}

// A data folder that cannot be made (its parent is a file): nothing is written anywhere, not in the
// working folder, the home folder or at the root; the instance plays, the editor says why no preset
// is listed, and the log says it once.
// The test's own working folder while it runs, the bundle's resources found, the editor painted in
// software.
class WorkingFolderScope
{
public:
    explicit WorkingFolderScope(const fs::path& inWork) : mPrevious(fs::current_path())
    {
        setenv("VELMORA_EDITOR_OPENGL", "0", 1);
        fs::create_directories(inWork);
        fs::current_path(inWork);
        Resources::GetInstance().AddNewResourcesPath(Tessary::Testing::BundleResources().string());
    }
    ~WorkingFolderScope()
    {
        fs::current_path(mPrevious);
        unsetenv("VELMORA_EDITOR_OPENGL");
    }
    WorkingFolderScope(const WorkingFolderScope&) = delete;
    WorkingFolderScope& operator=(const WorkingFolderScope&) = delete;

private:
    fs::path mPrevious;
};

class UserLibraryWithoutDataFolder : public testing::Test
{
protected:
    TempFolder mFolder{"no-data-folder"};
    const bool mBlocked = [this]
    {
        WriteAll(mFolder / "blocker", "a file where the data folder's parent should be");
        return true;
    }();
    const fs::path mWork = mFolder / "work";
    const fs::path mHome = mFolder / "home";
    ScopedEnv mData{"XDG_DATA_HOME", (mFolder / "blocker" / "share").string()};
    ScopedEnv mHomeVariable{"HOME", mHome.string()};
    // The resources are made once the environment is the test's.
    WorkingFolderScope mWorking{mWork};
    Velmora::Testing::LogCapture mLog;
    WrapperLib::Testing::ScopedTestMessageThread mMessageThread;
};

TEST_F(UserLibraryWithoutDataFolder, NothingIsWrittenAnywhereAndTheInstancePlays)
{
    fs::create_directories(mHome);
    const auto workBefore = Tree(mWork);
    const auto homeBefore = HomeTree(mHome);
    const auto blockerBefore = ReadAll(mFolder / "blocker");
    const std::set<std::string> rootBefore = RootNames();
    {
        Instance instance;
        EXPECT_TRUE(instance.IsInitialised());
        EXPECT_GT(instance.PlayNote(), 0.01f) << "it plays";
        EXPECT_TRUE(instance.Rows().empty());
        instance.OpenEditor();
        EXPECT_EQ(instance.ShownTitle(), "Preset Library");
        EXPECT_EQ(instance.ShownMessage(), "No folder for your presets could be made at " +
                                               (mFolder / "blocker" / "share" / "Velmora").string() +
                                               ": the instrument plays, but presets cannot be listed or saved.");
        PresetDataId save("Mine", "Mine", 0);
        save.mSoundDesigner = "Me";
        save.mType = "Lead";
        EXPECT_EQ(instance.Presets().CheckPresetBeforeSave(save).mMessage,
                  "The preset cannot be saved: there is no folder for your presets.");
    }
    size_t said = 0;
    for (const std::string& message : mLog.Messages())
        if (message.find("user data folder") != std::string::npos)
            ++said;
    EXPECT_EQ(said, 1u) << "the log says it once";
    EXPECT_TRUE(mLog.Contains("No presets folder at " +
                              (mFolder / "blocker" / "share" / "Velmora" / "Presets").string() +
                              ": presets can be played but not listed nor saved"))
        << "naming the folder";
    EXPECT_EQ(Tree(mWork), workBefore) << "nothing in the working folder";
    EXPECT_EQ(HomeTree(mHome), homeBefore) << "nothing in the home folder";
    EXPECT_EQ(ReadAll(mFolder / "blocker"), blockerBefore);
    EXPECT_EQ(RootNames(), rootBefore) << "nothing at the root";
}

// A host that makes an instance before the one whose editor the user opens (a scan): each instance
// meets the missing folder, and the one that ends leaves its notice to the next; the popup says it
// once.
TEST_F(UserLibraryWithoutDataFolder, AnInstanceMadeBeforeTheEditorsDoesNotRepeatTheNotice)
{
    fs::create_directories(mHome);
    {
        Instance scan;
        EXPECT_TRUE(scan.IsInitialised());
    }
    Instance instance;
    ASSERT_TRUE(instance.IsInitialised());
    instance.OpenEditor();
    EXPECT_EQ(instance.ShownTitle(), "Preset Library");
    EXPECT_EQ(instance.ShownMessage(), "No folder for your presets could be made at " +
                                           (mFolder / "blocker" / "share" / "Velmora").string() +
                                           ": the instrument plays, but presets cannot be listed or saved.");
}

// A host run with a home folder that is not there (root with HOME=/nonexistent, no XDG folders): the
// home is not made for the plug-in, which plays without a library, says so once in the editor, and
// logs the folder and why once.
class UserLibraryWithoutHome : public testing::Test
{
protected:
    TempFolder mFolder{"no-home"};
    const fs::path mWork = mFolder / "work";
    const fs::path mHome = mFolder / "nonexistent";
    ScopedEnv mHomeVariable{"HOME", mHome.string()};
    ScopedEnv mData{"XDG_DATA_HOME", std::nullopt};
    ScopedEnv mState{"XDG_STATE_HOME", std::nullopt};
    WorkingFolderScope mWorking{mWork};
    Velmora::Testing::LogCapture mLog;
    WrapperLib::Testing::ScopedTestMessageThread mMessageThread;
};

TEST_F(UserLibraryWithoutHome, TheHomeIsNotMadeAndTheInstancePlaysAndSaysWhy)
{
    const auto workBefore = Tree(mWork);
    const std::set<std::string> rootBefore = RootNames();
    const fs::path folder = mHome / ".local" / "share" / "Velmora";
    {
        Instance instance;
        EXPECT_TRUE(instance.IsInitialised());
        EXPECT_GT(instance.PlayNote(), 0.01f) << "it plays";
        EXPECT_TRUE(instance.Rows().empty());
        instance.OpenEditor();
        EXPECT_EQ(instance.ShownTitle(), "Preset Library");
        EXPECT_EQ(instance.ShownMessage(), "No folder for your presets could be made at " + folder.string() +
                                               ": the instrument plays, but presets cannot be listed or saved.");
    }
    // Other libraries of the process may keep their caches there; nothing of the plug-in is.
    EXPECT_EQ(HomeTree(mHome), (std::map<std::string, std::string>{})) << "no home made for the plug-in";
    const std::vector<std::string> messages = mLog.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "[CONF] Cannot create the user data folder " + folder.string() + ": the folder " +
                             mHome.string() + " does not exist"),
              1)
        << ::testing::PrintToString(messages);
    EXPECT_EQ(Tree(mWork), workBefore) << "nothing in the working folder";
    EXPECT_EQ(RootNames(), rootBefore) << "nothing at the root";
}

// A first start on a disk with no room for the database (each file the system writes is held below
// 96 KiB): the factory presets are copied whole, the user is told once, and no file is left half
// written. The next start, with room again, lists the whole library.
TEST_F(UserLibrary, AFullDiskIsToldOnceAndTheNextStartCompletesTheLibrary)
{
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 96 * 1024;
    // A write past the limit fails with EFBIG rather than ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    {
        Instance instance;
        EXPECT_TRUE(instance.IsInitialised());
        EXPECT_TRUE(instance.WaitForLibrary());
        instance.OpenEditor();
        message = instance.ShownMessage();
        EXPECT_TRUE(instance.Rows().empty());
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    const std::string text = "There is not enough space on the disk to write the preset library in " +
                             Presets().string() + ". Free some space: the library is completed at the next start.";
    EXPECT_EQ(message, text) << "told once, in one message";
    for (const std::string& name : FactoryNames())
    {
        bool found = false;
        for (const fs::directory_entry& bank : fs::directory_iterator(Presets() / "Tessary V2" / "Factory"))
            found = found || fs::exists(bank.path() / name);
        EXPECT_TRUE(found) << name;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Presets()))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".part")) << entry.path() << " left half written";

    Instance again;
    ASSERT_TRUE(again.WaitForLibrary());
    EXPECT_EQ(again.Browser().GetLibraryState(), LibraryState::kReady);
    EXPECT_EQ(again.RowNames(), FactoryNames());
    again.OpenEditor();
    EXPECT_EQ(again.ShownMessage(), "") << "nothing more to tell";
}

// A preset whose file cannot be read: the editor names it and says why, its row is not marked as
// loaded and the sound stays. A factory preset's copy that was damaged comes again from the bundle,
// and loads.
TEST_F(UserLibrary, AnUnreadablePresetIsNamedWithWhyAndTheSoundStays)
{
    for (const char* name : {"Cut Short", "Garbled", "Emptied", "A Folder"})
        WriteUserPreset(name);
    Instance instance;
    ASSERT_TRUE(instance.IsInitialised());
    ASSERT_TRUE(instance.WaitForLibrary());
    instance.OpenEditor();
    const int32_t initRow = instance.RowOf("Init");
    ASSERT_GE(initRow, 0);
    // Something loaded first, whose row stays the marked one. The instance starts on "Init" too, by
    // its name and without a file: the load from the row has ended once the file is the current one.
    const std::string initPath = instance.Browser().GetModel()->mResultRows[static_cast<size_t>(initRow)].mFilePath;
    instance.Browser().LoadResult(initRow);
    ASSERT_TRUE(PumpMessagesUntil([&] { return instance.Presets().mCurrentPresetFilePath == initPath; },
                                  std::chrono::seconds(30)));
    ASSERT_EQ(instance.Presets().mCurrentPreset.mId.mName, "Init");

    const fs::path user = Presets() / "Tessary V2" / "User" / "Mine";
    struct Case
    {
        const char* mName;
        std::function<void(const fs::path&)> mDamage;
        const char* mWhy;
    };
    const Case cases[] = {
        {"Cut Short", [](const fs::path& inPath) { fs::resize_file(inPath, fs::file_size(inPath) / 2); },
         "the file is damaged or cut short"},
        {"Garbled", [](const fs::path& inPath) { WriteAll(inPath, std::string(2000, '\x7f')); },
         "the file is not a preset"},
        {"Emptied", [](const fs::path& inPath) { WriteAll(inPath, ""); }, "the file is empty"},
        {"A Folder",
         [](const fs::path& inPath)
         {
             fs::remove(inPath);
             fs::create_directory(inPath);
         },
         "it is not a file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // The log says what the editor says.
        Velmora::Testing::LogCapture log;
        const std::vector<float> sound = instance.ParameterValues();
        c.mDamage(user / c.mName);
        const int32_t row = instance.RowOf(c.mName);
        ASSERT_GE(row, 0);
        ASSERT_TRUE(instance.Browser().LoadResult(row));
        ASSERT_TRUE(PumpMessagesUntil([&] { return !instance.ShownMessage().empty(); }));
        EXPECT_EQ(instance.ShownTitle(), "Preset Not Loaded");
        EXPECT_EQ(instance.ShownMessage(), "The preset \"" + std::string(c.mName) + "\" could not be read: " + c.mWhy +
                                               ". The current sound is kept.");
        // The failure marks the loaded preset's row again, or, while a list is still coming in (a
        // busy machine's), once that list holds it.
        ASSERT_TRUE(instance.WaitForTheList());
        const int32_t marked = instance.Browser().GetCurrentResultRow();
        ASSERT_GE(marked, 0);
        EXPECT_EQ(instance.Browser().GetModel()->mResultRows[static_cast<size_t>(marked)].mId.mName, "Init")
            << "the chosen row is not marked as loaded";
        EXPECT_EQ(instance.Presets().mCurrentPreset.mId.mName, "Init");
        EXPECT_EQ(instance.ParameterValues(), sound) << "the sound stays";
        // Where the file gave no text at all; a damaged record's log gives the archive reader's words.
        if (c.mWhy == std::string("the file is empty") || c.mWhy == std::string("it is not a file"))
            EXPECT_TRUE(
                log.Contains("Could not read preset " + (fs::canonical(user) / c.mName).string() + ": " + c.mWhy))
                << ::testing::PrintToString(log.Messages());
        instance.ClosePopup();
    }

    // A factory copy that was written over, newer than the bundle's: copied again, and loaded.
    const fs::path acid = FactoryPreset("Low End", "Acid Line");
    ASSERT_TRUE(fs::exists(acid));
    WriteAll(acid, "garbage");
    ASSERT_TRUE(instance.Browser().LoadResult(instance.RowOf("Acid Line")));
    ASSERT_TRUE(PumpMessagesUntil([&] { return instance.Presets().mCurrentPreset.mId.mName == "Acid Line"; }));
    EXPECT_EQ(ReadAll(acid), ReadAll(FactoryFolder() / "Tessary V2" / "Factory" / "Low End" / "Acid Line"));
    EXPECT_EQ(instance.ShownMessage(), "") << "nothing to tell: the preset loaded";
}

// Run only as a child of the test below, on the folder it names: one instance of the product, which
// must list the whole library within a minute of its start. It reports what its start did.
TEST(UserLibraryChildren, DISABLED_OneInstanceOnTheSharedFolder)
{
    const char* folder = std::getenv(kChildFolderVariable);
    ASSERT_NE(folder, nullptr) << "run by TwoProcessesStartedAtOnceOnANewFolderBuildTheLibraryOnce";
    Resources::GetInstance().AddNewResourcesPath(Tessary::Testing::BundleResources().string());
    WrapperLib::Testing::ScopedTestMessageThread messageThread;
    Instance instance;
    ASSERT_TRUE(instance.IsInitialised());
    ASSERT_TRUE(instance.WaitForLibrary());
    const std::set<std::string> names = instance.RowNames();
    std::cout << "child: rows " << names.size() << " made " << instance.Browser().HasMadeTheDatabase() << " filled "
              << instance.Browser().HasFilledTheDatabase() << " whole " << (names == FactoryNames()) << std::endl;
    EXPECT_EQ(names, FactoryNames());
}

// Run only as a child of the test below: a host process with two instances on the shared folder,
// the second started while the first is open, and a preset of the name given saved by the first
// once the file named to wait for is there (at once when none is named).
TEST(UserLibraryChildren, DISABLED_TwoInstancesSaveAPreset)
{
    const char* folder = std::getenv(kChildFolderVariable);
    const char* name = std::getenv(kChildSaveVariable);
    const char* waitFor = std::getenv(kChildWaitVariable);
    ASSERT_TRUE(folder != nullptr && name != nullptr && waitFor != nullptr)
        << "run by ProcessesWithTwoInstancesEachSavingKeepTheLibraryWhole";
    Resources::GetInstance().AddNewResourcesPath(Tessary::Testing::BundleResources().string());
    WrapperLib::Testing::ScopedTestMessageThread messageThread;
    Instance first;
    ASSERT_TRUE(first.IsInitialised());
    ASSERT_TRUE(first.WaitForLibrary());
    {
        Instance second;
        ASSERT_TRUE(second.IsInitialised());
        ASSERT_TRUE(second.WaitForLibrary());
        const std::set<std::string> names = second.RowNames();
        const std::set<std::string> factory = FactoryNames();
        EXPECT_TRUE(std::includes(names.begin(), names.end(), factory.begin(), factory.end()));
    }
    std::cout << "child: ready" << std::endl;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (*waitFor != '\0' && !fs::exists(waitFor) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    JuceVelmoraLib::PresetData preset = first.Presets().mCurrentPreset;
    preset.mId.mName = name;
    preset.mId.mBank = "Mine";
    preset.mId.mFactory = false;
    ASSERT_TRUE(first.Presets().SavePresetAsCurrent(preset, 0, 0)) << name;
    EXPECT_TRUE(first.RowNames().contains(name));
}

struct Child
{
    pid_t mPid = -1;
    int mOutput = -1;
    std::string mText;
};

Child StartChild(const fs::path& inData, const fs::path& inHome,
                 const std::string& inTest = "DISABLED_OneInstanceOnTheSharedFolder", const std::string& inSave = "",
                 const fs::path& inWaitFor = {})
{
    Child child;
    int pipe[2] = {-1, -1};
    if (::pipe(pipe) != 0)
        return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string variable = *entry;
        if (!variable.starts_with("XDG_DATA_HOME=") && !variable.starts_with("HOME=") &&
            !variable.starts_with(std::string(kChildFolderVariable) + "=") &&
            !variable.starts_with(std::string(kChildSaveVariable) + "=") &&
            !variable.starts_with(std::string(kChildWaitVariable) + "="))
            variables.push_back(variable);
    }
    variables.push_back("XDG_DATA_HOME=" + inData.string());
    variables.push_back("HOME=" + inHome.string());
    variables.push_back(std::string(kChildFolderVariable) + "=" + inData.string());
    variables.push_back(std::string(kChildSaveVariable) + "=" + inSave);
    variables.push_back(std::string(kChildWaitVariable) + "=" + inWaitFor.string());
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=UserLibraryChildren." + inTest;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* arguments[] = {program.data(), filter.data(), disabled.data(), nullptr};
    if (posix_spawn(&child.mPid, program.c_str(), &actions, nullptr, arguments, environment.data()) != 0)
        child.mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    child.mOutput = pipe[0];
    return child;
}

int FinishChild(Child& ioChild)
{
    std::array<char, 4096> buffer{};
    for (ssize_t read; (read = ::read(ioChild.mOutput, buffer.data(), buffer.size())) > 0;)
        ioChild.mText.append(buffer.data(), static_cast<size_t>(read));
    ::close(ioChild.mOutput);
    int status = 0;
    ::waitpid(ioChild.mPid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads the child's output until it holds inText (false when the child ended first).
bool ReadChildUntil(Child& ioChild, const std::string& inText)
{
    std::array<char, 4096> buffer{};
    for (ssize_t read; ioChild.mText.find(inText) == std::string::npos;)
    {
        if ((read = ::read(ioChild.mOutput, buffer.data(), buffer.size())) <= 0)
            return false;
        ioChild.mText.append(buffer.data(), static_cast<size_t>(read));
    }
    return true;
}

// Two processes, as a project with two instances opened in two hosts (or a host that runs each
// instance apart), start at the same moment on a new data folder: exactly one builds and fills the
// database, and each lists the whole library once it is ready, whichever comes first.
TEST_F(UserLibrary, TwoProcessesStartedAtOnceOnANewFolderBuildTheLibraryOnce)
{
    const fs::path data = mFolder / "shared";
    fs::create_directories(data);
    Child first = StartChild(data, mHome.Path());
    Child second = StartChild(data, mHome.Path());
    ASSERT_GT(first.mPid, 0);
    ASSERT_GT(second.mPid, 0);
    const int firstCode = FinishChild(first);
    const int secondCode = FinishChild(second);
    EXPECT_EQ(firstCode, 0) << first.mText;
    EXPECT_EQ(secondCode, 0) << second.mText;

    int made = 0;
    int filled = 0;
    for (const Child* child : {&first, &second})
    {
        const size_t at = child->mText.find("child: rows ");
        ASSERT_NE(at, std::string::npos) << child->mText;
        std::istringstream report(child->mText.substr(at + 12));
        size_t rows = 0;
        std::string word;
        int madeHere = 0, filledHere = 0, whole = 0;
        report >> rows >> word >> madeHere >> word >> filledHere >> word >> whole;
        EXPECT_EQ(rows, FactoryNames().size());
        EXPECT_EQ(whole, 1);
        made += madeHere;
        filled += filledHere;
    }
    EXPECT_EQ(made, 1) << "exactly one makes the database\n" << first.mText << second.mText;
    EXPECT_EQ(filled, 1) << "exactly one fills it\n" << first.mText << second.mText;
    // Every preset file of the factory content (the playlist's copies too) has its one row.
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(FactoryFolder() / "Tessary V2"))
        if (entry.is_regular_file() && entry.path().extension() != ".json" && entry.path().extension() != ".xml")
            ++files;
    JuceVelmoraLib::Database database((data / "Velmora" / "Presets" / "db.db3").string(), 1000);
    uint64_t rows = 0;
    database.execute("SELECT COUNT(*) FROM Preset_Id", JuceVelmoraLib::ReadSingleNumber, &rows);
    EXPECT_EQ(rows, files) << "each preset once";
}

// Host processes (a host that runs each instance apart, or two hosts) on one data folder, each with
// two instances, that start, save a preset and close around each other: the first saves after a
// second has come and gone and while a third is open, the third saves last. No process may take
// another's files for unused while it writes them (a lost preset, or a database damaged by stale
// pages). Each round, the database is whole and lists every factory preset and every preset saved
// so far. VELMORA_LIBRARY_ROUNDS runs more rounds than the two of a test run.
TEST_F(UserLibrary, ProcessesWithTwoInstancesEachSavingKeepTheLibraryWhole)
{
    const fs::path data = mFolder / "shared";
    fs::create_directories(data);
    const char* roundsText = std::getenv("VELMORA_LIBRARY_ROUNDS");
    const int rounds = roundsText != nullptr ? std::max(1, std::atoi(roundsText)) : 2;
    std::set<std::string> expected = FactoryNames();
    const auto start = [&](const std::string& inName, const fs::path& inGo)
    {
        Child child = StartChild(data, mHome.Path(), "DISABLED_TwoInstancesSaveAPreset", inName, inGo);
        EXPECT_GT(child.mPid, 0);
        EXPECT_TRUE(child.mPid <= 0 || !inGo.empty() || FinishChild(child) == 0) << inName << "\n" << child.mText;
        EXPECT_TRUE(child.mPid <= 0 || inGo.empty() || ReadChildUntil(child, "child: ready")) << child.mText;
        expected.insert(inName);
        return child;
    };
    const auto finish = [&](Child& ioChild, const fs::path& inGo)
    {
        std::ofstream{inGo};
        if (ioChild.mPid > 0)
            EXPECT_EQ(FinishChild(ioChild), 0) << ioChild.mText;
    };
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string prefix = "Saved " + std::to_string(round) + "-";
        const fs::path firstGo = mFolder / ("go" + std::to_string(round) + "-1");
        const fs::path thirdGo = mFolder / ("go" + std::to_string(round) + "-3");
        Child first = start(prefix + "1", firstGo);
        start(prefix + "2", {});
        const fs::path presets = data / "Velmora" / "Presets";
        EXPECT_TRUE(fs::exists(presets / "db.db3-wal") && fs::exists(presets / "db.db3-shm"))
            << "the process that closed removed the log and index the first one still has open";
        Child third = start(prefix + "3", thirdGo);
        finish(first, firstGo);
        finish(third, thirdGo);

        JuceVelmoraLib::Database database((data / "Velmora" / "Presets" / "db.db3").string(), 5000);
        std::string integrity;
        database.execute("PRAGMA integrity_check", JuceVelmoraLib::ReadSingleText, &integrity);
        ASSERT_EQ(integrity, "ok");
        std::vector<std::string> rows;
        database.execute("SELECT name FROM Preset_Id", JuceVelmoraLib::CollectFirstColumn, &rows);
        const std::set<std::string> names(rows.begin(), rows.end());
        std::vector<std::string> missing;
        std::set_difference(expected.begin(), expected.end(), names.begin(), names.end(), std::back_inserter(missing));
        ASSERT_EQ(missing, std::vector<std::string>{}) << "every preset listed";
    }
}

// A data folder copied elsewhere (a new machine, a backup restored) while the old one is still there:
// the copy's library lists each preset once, from the copy, as the rows hold the paths below the
// presets folder.
TEST_F(UserLibrary, ACopiedDataFolderListsEachPresetOnceFromTheCopy)
{
    // The library made in a folder of its own, by another process: this one's data folder is the copy.
    const fs::path original = mFolder / "original";
    fs::create_directories(original);
    Child child = StartChild(original, mHome.Path());
    ASSERT_GT(child.mPid, 0);
    ASSERT_EQ(FinishChild(child), 0) << child.mText;
    fs::create_directories(mFolder / "data");
    fs::copy(original / "Velmora", mFolder / "data" / "Velmora", fs::copy_options::recursive);

    const std::set<std::string> expected = FactoryNames();
    Instance instance;
    ASSERT_TRUE(instance.IsInitialised());
    ASSERT_TRUE(instance.WaitForLibrary());
    EXPECT_EQ(instance.RowNames(), expected);
    const auto& rows = instance.Browser().GetModel()->mResultRows;
    EXPECT_EQ(rows.size(), expected.size()) << "each preset once";
    const std::string copy = fs::canonical(Presets()).string() + "/";
    for (const JuceVelmoraLib::ResultRow& row : rows)
        EXPECT_TRUE(row.mFilePath.starts_with(copy)) << row.mFilePath << " lies outside the copy";

    // Every preset file (the playlist's copies too) has its one row, by its path below the folder.
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Presets() / "Tessary V2"))
        if (entry.is_regular_file() && entry.path().extension() != ".json" && entry.path().extension() != ".xml")
            ++files;
    JuceVelmoraLib::Database database(Database().string(), 1000);
    std::vector<std::string> stored;
    database.execute("SELECT file_path FROM Preset_Id", JuceVelmoraLib::CollectFirstColumn, &stored);
    EXPECT_EQ(stored.size(), files);
    for (const std::string& path : stored)
        EXPECT_FALSE(path.starts_with("/")) << path << ": kept below the presets folder";
}

// The songs of a playlist file as "Song: preset preset".
std::vector<std::string> SongTexts(const nlohmann::json& inPlaylist)
{
    std::vector<std::string> songs;
    for (const nlohmann::json& song : inPlaylist["songs"])
    {
        std::string text = song["name"].get<std::string>() + ":";
        for (const nlohmann::json& preset : song["presets"])
            text += " " + preset["name"].get<std::string>();
        songs.push_back(text);
    }
    return songs;
}

// One bad date in the user's Red tag: every other preset stays tagged, in the order tagged, and the
// browser shows them under Red; the file as it was is kept beside, and the editor says what was left
// out and where the file is, once.
TEST_F(UserLibrary, ATagFileWithOneBadDateKeepsEveryOtherPresetTaggedAndSaysWhatWasLeftOut)
{
    for (const char* name : {"My Lead", "My Pad", "My Bass"})
        WriteUserPreset(name);
    const fs::path red = Presets() / "Shared" / "Tags" / "Red.json";
    {
        Instance first;
        ASSERT_TRUE(first.IsInitialised());
        ASSERT_TRUE(first.WaitForLibrary());
        const auto rows = first.Rows();
        auto* tags = dynamic_cast<JuceVelmoraLib::TagsController*>(first.Browser().GetTagsSide());
        ASSERT_NE(tags, nullptr);
        for (const char* name : {"My Lead", "My Pad", "My Bass"})
            tags->AddPresetsToTag({rows.at(name).mFilePath}, "Red");
    }
    const auto presetNames = [&]
    {
        std::vector<std::string> names;
        const nlohmann::json tag = nlohmann::json::parse(ReadAll(red));
        for (const nlohmann::json& entry : tag["presets"])
            names.push_back(entry["name"].get<std::string>());
        return names;
    };
    std::vector<std::string> order = presetNames();
    ASSERT_GE(order.size(), 5u) << "the factory's red presets, then the user's";
    ASSERT_EQ(std::vector<std::string>(order.end() - 3, order.end()),
              (std::vector<std::string>{"My Lead", "My Pad", "My Bass"}));
    std::string damaged = ReadAll(red);
    const size_t date = damaged.rfind("\"date_added\":", damaged.find(R"("name":"My Pad")"));
    damaged.replace(date, damaged.find(',', date) - date, R"("date_added":"soon")");
    WriteAll(red, damaged);
    std::erase(order, "My Pad");
    RemoveDatabase();

    Instance instance;
    ASSERT_TRUE(instance.IsInitialised());
    ASSERT_TRUE(instance.WaitForLibrary());
    auto* tags = dynamic_cast<JuceVelmoraLib::TagsController*>(instance.Browser().GetTagsSide());
    ASSERT_NE(tags, nullptr);
    tags->SetCurrentTag("Red");
    instance.Browser().SetBrowsingMode(PresetBrowserController::kBrowseTag, true);
    EXPECT_EQ(instance.RowNames(), std::set<std::string>(order.begin(), order.end())) << "the browser's Red rows";
    EXPECT_EQ(presetNames(), order) << "the file keeps the others, in their order";
    EXPECT_EQ(ReadAll(red.string() + ".invalid"), damaged) << "the file as it was";

    instance.OpenEditor();
    EXPECT_TRUE(PumpMessagesUntil([&] { return !instance.ShownMessage().empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(instance.ShownTitle(), "Damaged Tag File");
    EXPECT_EQ(instance.ShownMessage(),
              "The tag \"Red\" could not be read whole. Left out: the preset \"My Pad\" (\"date_added\" is not a "
              "number). It keeps the " +
                  std::to_string(order.size()) +
                  " presets that could be read, in their order. The file as it was is kept as \"Red.json.invalid\" "
                  "in " +
                  (Presets() / "Shared" / "Tags").string() + ".");
    instance.ClosePopup();
    instance.CloseEditor();
    Instance again;
    ASSERT_TRUE(again.WaitForLibrary());
    again.OpenEditor();
    EXPECT_EQ(again.ShownMessage(), "") << "said once";
    EXPECT_FALSE(fs::exists(red.string() + ".invalid.2"));
}

// A set list cut short ("head -c 300" of it), met by a start on a new database: what was read keeps
// its order and the playlist its place among the playlists; only the presets the cut took come back
// from the playlist's folders, after them. The file as it was is kept beside, and the editor says so.
TEST_F(UserLibrary, APlaylistCutShortKeepsItsOrderAndItsPlaceAndSaysWhatWasLeftOut)
{
    const fs::path gig = Presets() / "Tessary V2" / "Playlists" / "Gig" / "Gig.json";
    {
        Instance first;
        ASSERT_TRUE(first.IsInitialised());
        ASSERT_TRUE(first.WaitForLibrary());
        const auto rows = first.Rows();
        auto* playlists = dynamic_cast<JuceVelmoraLib::PlaylistController*>(first.Browser().GetPlaylistController());
        ASSERT_NE(playlists, nullptr);
        std::string name = "Gig";
        std::string error;
        ASSERT_TRUE(playlists->CreatePlaylist(name, error, false,
                                              {{rows.at("Pluck Basic").mFilePath, {}},
                                               {rows.at("Warm Pad").mFilePath, {}},
                                               {rows.at("Deep Sub").mFilePath, {}}}))
            << error;
        ASSERT_TRUE(playlists->RenameSong("Gig", "Song 1", "Opener", error)) << error;
        ASSERT_TRUE(playlists->AddSong("Gig", "Closer", error, false)) << error;
        playlists->AddPresetToSong(rows.at("Riser").mFilePath, "Gig", "Closer");
        playlists->AddPresetToSong(rows.at("Acid Line").mFilePath, "Gig", "Closer");
    }
    const nlohmann::json made = nlohmann::json::parse(ReadAll(gig));
    ASSERT_EQ(made["idx"], 1) << "after the factory's Live Set";
    ASSERT_EQ(SongTexts(made),
              (std::vector<std::string>{"Opener: Pluck Basic Warm Pad Deep Sub", "Closer: Riser Acid Line"}));
    const std::string cut = ReadAll(gig).substr(0, 300);
    WriteAll(gig, cut);
    RemoveDatabase();

    Instance instance;
    ASSERT_TRUE(instance.IsInitialised());
    ASSERT_TRUE(instance.WaitForLibrary());
    // The playlists the population found are filed on the message thread after it.
    ASSERT_TRUE(PumpMessagesUntil(
        [&]
        {
            const nlohmann::json read = nlohmann::json::parse(ReadAll(gig), nullptr, false);
            return !read.is_discarded();
        },
        std::chrono::seconds(60)))
        << "the playlist was not written again";
    auto* playlists = dynamic_cast<JuceVelmoraLib::PlaylistController*>(instance.Browser().GetPlaylistController());
    ASSERT_NE(playlists, nullptr);
    playlists->ReloadPlaylists();
    std::map<std::string, int> places;
    for (const auto& info : playlists->GetPlaylists())
        places[info.name] = info.idx;
    EXPECT_EQ(places, (std::map<std::string, int>{{"Gig", 1}, {"Live Set", 0}})) << "each in its place";
    playlists->SetPlaylist("Gig");
    std::vector<std::string> shown;
    for (const JuceVelmoraLib::PlaylistRow& row : playlists->GetRows())
        shown.push_back(row.isSong ? "[" + row.songName + "]" : row.entry.name);
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 2),
              (std::vector<std::string>{"[Opener]", "Pluck Basic"}))
        << "what was read, in its order";
    EXPECT_EQ(std::set<std::string>(shown.begin() + 2, shown.begin() + 4),
              (std::set<std::string>{"Warm Pad", "Deep Sub"}))
        << "what the cut took, back from the song's folder";
    EXPECT_EQ(shown[4], "[Closer]");
    EXPECT_EQ(std::set<std::string>(shown.begin() + 5, shown.end()), (std::set<std::string>{"Riser", "Acid Line"}));
    const nlohmann::json now = nlohmann::json::parse(ReadAll(gig));
    EXPECT_EQ(now["idx"], 1);
    EXPECT_EQ(SongTexts(now).front().rfind("Opener: Pluck Basic ", 0), 0u) << SongTexts(now).front();
    EXPECT_EQ(ReadAll(gig.string() + ".invalid"), cut) << "the file as it was";

    instance.OpenEditor();
    EXPECT_TRUE(PumpMessagesUntil([&] { return !instance.ShownMessage().empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(instance.ShownTitle(), "Damaged Playlist File");
    EXPECT_EQ(instance.ShownMessage(),
              "The playlist \"Gig\" could not be read whole. Left out: everything from the preset \"Warm Pad\" of the "
              "song \"Opener\" on (the file ends after 300 bytes). It keeps the 1 song and 1 preset that could be "
              "read, in their order; the presets found in its folders that it no longer lists are added at the end "
              "of their songs. The file as it was is kept as \"Gig.json.invalid\" in " +
                  gig.parent_path().string() + ".");
}

// Run only as a child of the test below: a save of a user preset of the name given, in the folder
// given, killed as the host that made it would be, just before the rename that ends it.
TEST(UserLibraryChildren, DISABLED_ASaveKilledBeforeItsRename)
{
    const char* folder = std::getenv(kChildFolderVariable);
    const char* name = std::getenv(kChildSaveVariable);
    ASSERT_TRUE(folder != nullptr && name != nullptr)
        << "run by ASaveKilledBeforeItsRenameIsNeverListedAndGoesOnceStale";
    JuceVelmoraLib::PresetData preset;
    ASSERT_TRUE(JuceVelmoraLib::ReadPresetFile(
        (FactoryFolder() / "Tessary V2" / "Factory" / "Factory" / "Init").string(), preset, 0));
    preset.mId.mName = name;
    preset.mId.mBank = "Mine";
    preset.mId.mFactory = false;
    const fs::path path = fs::path(folder) / "Velmora" / "Presets" / "Tessary V2" / "User" / "Mine" / name;
    WriteFileThroughTemporary(path.string(), JuceVelmoraLib::WritePresetArchive(preset),
                              [](const std::string&)
                              {
                                  std::raise(SIGKILL);
                                  return true;
                              });
}

// A host killed just before the rename that ends a save leaves the preset's temporary in the user's
// folder. The browser never lists it; the next start removes it once it is stale (its process gone
// and a minute old), and leaves one that may still be another process's write for a later start.
TEST_F(UserLibrary, ASaveKilledBeforeItsRenameIsNeverListedAndGoesOnceStale)
{
    WriteUserPreset("My Lead");
    {
        Instance first;
        ASSERT_TRUE(first.IsInitialised());
        ASSERT_TRUE(first.WaitForLibrary());
    }
    const fs::path mine = Presets() / "Tessary V2" / "User" / "Mine";
    std::map<std::string, fs::path> leftovers;
    for (const char* name : {"Half Saved", "Just Killed"})
    {
        Child child = StartChild(mFolder / "data", mHome.Path(), "DISABLED_ASaveKilledBeforeItsRename", name);
        ASSERT_GT(child.mPid, 0);
        ASSERT_EQ(FinishChild(child), 128 + SIGKILL) << child.mText;
        for (const fs::directory_entry& entry : fs::directory_iterator(mine))
            if (entry.path().filename().string().starts_with(std::string(name) + ".tmp-"))
                leftovers[name] = entry.path();
        ASSERT_TRUE(leftovers.contains(name)) << "the save left its temporary";
        EXPECT_FALSE(fs::exists(mine / name));
    }
    // The host of the first was killed a while before this start, on a new database.
    fs::last_write_time(leftovers["Half Saved"],
                        fs::last_write_time(leftovers["Half Saved"]) - std::chrono::minutes(5));
    const std::string myLead = ReadAll(mine / "My Lead");
    RemoveDatabase();

    Instance instance;
    ASSERT_TRUE(instance.IsInitialised());
    ASSERT_TRUE(instance.WaitForLibrary());
    const auto rows = instance.Rows();
    EXPECT_TRUE(rows.contains("My Lead"));
    EXPECT_FALSE(rows.contains("Half Saved"));
    EXPECT_FALSE(rows.contains("Just Killed"));
    for (const auto& [name, row] : rows)
        EXPECT_EQ(row.mFilePath.find(".tmp-"), std::string::npos) << row.mFilePath;
    EXPECT_FALSE(fs::exists(leftovers["Half Saved"])) << "stale: removed";
    EXPECT_TRUE(fs::exists(leftovers["Just Killed"])) << "a moment old: left for a later start";
    EXPECT_EQ(ReadAll(mine / "My Lead"), myLead);
}

} // namespace
